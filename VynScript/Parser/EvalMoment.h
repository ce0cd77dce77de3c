#pragma once
/// The catalogue of evaluation-moment groups, for printing: named nodes
/// under the root "Osmira", each with the codes of its place in the tree.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

/// A named node of the moment catalogue.
class AEvalMoment {
 public:
  /// A node under parent (null: the root) at its own index there.
  AEvalMoment(const char* name, const AEvalMoment* parent, int32_t index);
  AEvalMoment(const AEvalMoment&) = delete;
  AEvalMoment& operator=(const AEvalMoment&) = delete;
  virtual ~AEvalMoment() = default;

  /// Writes the full name, "[", the codes joined by ".", "]" and a line end.
  virtual void Write(std::ostream& os) const;
  /// The parent's full name, "." when that is not empty, then the name.
  std::string GetFullName() const;
  const std::string& GetName() const { return name_; }
  /// The parent's codes followed by the node's own index.
  const std::vector<int32_t>& GetCodes() const { return codes_; }
  const AEvalMoment* GetParent() const { return parent_; }

 private:
  std::string name_;
  std::vector<int32_t> codes_;
  const AEvalMoment* parent_;
};

/// A node with children, indexed by their own index; writing it writes the
/// group and then each child.
class AEvalMomentGroup : public AEvalMoment {
 public:
  using AEvalMoment::AEvalMoment;
  void Write(std::ostream& os) const override;
  /// A new child at the next index.
  AEvalMoment& AddChild(const char* name);
  AEvalMomentGroup& AddGroup(const char* name);
  const std::vector<std::unique_ptr<AEvalMoment>>& GetChildren() const { return children_; }

 private:
  std::vector<std::unique_ptr<AEvalMoment>> children_;
};

/// The catalogue, built once on first use: Osmira with System, Workspace,
/// Model (Const, Config, Runtime) and nullptr.
const AEvalMomentGroup& GetEvalMomentCatalogue();
