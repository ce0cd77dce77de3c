#include "VynScript/Parser/IncludeTree.h"

#include <sys/stat.h>

#include "VynScript/Parser/ModelFileAccess.h"
#include "VynScript/Parser/ScannerInput.h"

std::optional<AFileIdentity> FindFileIdentity(const std::string& path) {
  const std::optional<std::string> native = NativeModelPath(path);
  struct stat st {};
  if (!native || ::stat(native->c_str(), &st) != 0) return std::nullopt;
  return AFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool AIncludeTree2Gen::IsOpenAbove(const std::string& name, const std::optional<AFileIdentity>& identity) const {
  for (auto item = current_; item; item = item->parent_.lock()) {
    if (item->name_ == name) return true;
    if (identity && item->identity_ == identity) return true;
  }
  return false;
}

bool AIncludeTree2Gen::PushFile(AScannerInput& input, const std::string& name, std::shared_ptr<const std::string> text,
                                bool isVirtual) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::optional<AFileIdentity> identity;
  if (!isVirtual) identity = FindFileIdentity(name);
  if (IsOpenAbove(name, identity)) return false;

  const int32_t found = GetFileIndex(name);
  auto item = std::make_shared<AIncludeTreeItem2Gen>();
  item->tree_ = this;
  item->name_ = name;
  item->text_ = std::move(text);
  item->identity_ = identity;
  item->virtual_ = isVirtual;
  // The virtual file is never listed, so it has no index of its own.
  item->index_ = found >= 0 || isVirtual ? -1 : static_cast<int32_t>(files_.size());
  if (current_) {
    item->lineInParent_ = input.GetLine();
    item->offsetInParent_ = input.GetOffset();
    item->parent_ = current_;
    current_->children_.push_back(item);
  } else {
    root_ = item;
  }
  current_ = item;
  if (found < 0 && !isVirtual) {
    fileIndex_.emplace(name, static_cast<int32_t>(files_.size()));
    files_.push_back(name);
  }
  input.Set(item->text_, &ACollectedStr::Get(name), 1);
  return true;
}

bool AIncludeTree2Gen::PopFile(AScannerInput& input) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!current_) {
    input.Clear();
    return false;
  }
  const std::shared_ptr<AIncludeTreeItem2Gen> parent = current_->parent_.lock();
  if (parent) {
    AScannerInput parentText;
    parentText.Set(parent->text_, nullptr, 0);
    input.Resume(current_->offsetInParent_, parentText, &ACollectedStr::Get(parent->name_), current_->lineInParent_);
  } else {
    input.Set(std::make_shared<const std::string>(), &ACollectedStr::Get(""), current_->lineInParent_);
  }
  // Nothing reads a file's text once it is read to its end, and a big model's
  // texts would otherwise stay for as long as the model.
  current_->text_.reset();
  current_ = parent;
  return parent != nullptr;
}

int32_t AIncludeTree2Gen::GetFileIndex(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = fileIndex_.find(name);
  return found == fileIndex_.end() ? -1 : found->second;
}

int32_t AIncludeTree2Gen::GetDepth() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int32_t depth = 0;
  for (auto item = current_; item; item = item->parent_.lock()) ++depth;
  return depth;
}

void AIncludeTree2Gen::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  current_.reset();
  root_.reset();
  files_.clear();
  fileIndex_.clear();
}

std::shared_ptr<AIncludeTreeItem2Gen> AIncludeTree2Gen::GetRoot() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return root_;
}

std::shared_ptr<AIncludeTreeItem2Gen> AIncludeTree2Gen::GetCurrent() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return current_;
}

std::vector<std::string> AIncludeTree2Gen::GetFileList() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return files_;
}
