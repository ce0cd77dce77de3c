#pragma once
/// The include tree of one load: one item per opened file, nested as the
/// files include each other, and the list of distinct file names whose
/// positions are the file indices of the object-tree dumps.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class AScannerInput;
class AIncludeTree2Gen;

/// Identity of a file on disk, so that two spellings of one file compare equal.
struct AFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const AFileIdentity&, const AFileIdentity&) = default;
};

/// The identity of the file a model path names (character references
/// decoded); none when it cannot be found.
std::optional<AFileIdentity> FindFileIdentity(const std::string& path);

/// One opened file.
class AIncludeTreeItem2Gen {
 public:
  const std::string& GetName() const { return name_; }
  /// The file's text while it is being read; none once it was read to its end.
  const std::shared_ptr<const std::string>& GetText() const { return text_; }
  int32_t GetLineInParent() const { return lineInParent_; }
  size_t GetOffsetInParent() const { return offsetInParent_; }
  bool IsVirtual() const { return virtual_; }
  /// The file index, or -1 when the name was opened before.
  int32_t GetIndex() const { return index_; }
  std::shared_ptr<AIncludeTreeItem2Gen> GetParent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<AIncludeTreeItem2Gen>>& GetChildren() const { return children_; }

 private:
  friend class AIncludeTree2Gen;
  AIncludeTree2Gen* tree_ = nullptr;
  std::string name_;
  std::shared_ptr<const std::string> text_;
  std::optional<AFileIdentity> identity_;
  int32_t lineInParent_ = 0;
  size_t offsetInParent_ = 0;
  bool virtual_ = false;
  int32_t index_ = -1;
  std::weak_ptr<AIncludeTreeItem2Gen> parent_;
  std::vector<std::shared_ptr<AIncludeTreeItem2Gen>> children_;
};

/// The tree and its file list; every operation takes the tree's mutex.
class AIncludeTree2Gen {
 public:
  /// Opens the file as a child of the current item (or as the root) and points
  /// the scanner input at its text. Answers false, changing nothing, when the
  /// file is already open further up the chain: the same name, or the same
  /// file on disk under another spelling.
  bool PushFile(AScannerInput& input, const std::string& name, std::shared_ptr<const std::string> text, bool isVirtual);
  /// Returns the scanner input to the parent file where it left it; answers
  /// whether there was a parent.
  bool PopFile(AScannerInput& input);
  /// The index of the name in the file list; -1 when absent.
  int32_t GetFileIndex(const std::string& name) const;
  /// Number of files open along the current chain.
  int32_t GetDepth() const;
  void Reset();

  std::shared_ptr<AIncludeTreeItem2Gen> GetRoot() const;
  std::shared_ptr<AIncludeTreeItem2Gen> GetCurrent() const;
  std::vector<std::string> GetFileList() const;

 private:
  bool IsOpenAbove(const std::string& name, const std::optional<AFileIdentity>& identity) const;

  mutable std::recursive_mutex mutex_;
  std::vector<std::string> files_;
  /// Index of each name of files_: a model of thousands of files looks its
  /// names up once per include and per scope.
  std::unordered_map<std::string, int32_t> fileIndex_;
  std::shared_ptr<AIncludeTreeItem2Gen> root_;
  std::shared_ptr<AIncludeTreeItem2Gen> current_;
};
