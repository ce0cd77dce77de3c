// Name and path lookups and the wildcard collections of folders.
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/FirstByKeyIndex.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"

namespace {

// Below this many members a scan is as fast as a hash look-up and costs no
// memory; model folders are mostly this small.
constexpr size_t kIndexThreshold = 24;

constexpr std::string_view kMain = "Main";
constexpr std::string_view kMainDot = "Main.";

bool StartsWith(const char* text, size_t length, std::string_view prefix) {
  return length >= prefix.size() && std::memcmp(text, prefix.data(), prefix.size()) == 0;
}

// The folder an object leads to in a path: a folder itself, or the folder an
// engaged redirection (a reference) holds; null otherwise.
const VynFolder* FolderOf(const VynObject* object) {
  if (object && object->GetRedirection()) object = *object->GetRedirection();
  return object && object->IsFolder() ? static_cast<const VynFolder*>(object) : nullptr;
}

bool NameMatches(const VynObject* member, const char* pattern, size_t length) {
  const std::string_view name = member->GetName().Str();
  return MatchWildcard(name.data(), name.size(), pattern, length);
}

// Appends the members of the list that the pattern names; a "." leads into
// the member folders (through references) of the part before it.
void MatchMembers(std::vector<VynObject*>& out, const std::vector<VynObject*>& members, const char* pattern,
                  size_t length) {
  const void* dot = std::memchr(pattern, '.', length);
  if (!dot) {
    for (VynObject* member : members)
      if (NameMatches(member, pattern, length)) out.push_back(member);
    return;
  }
  const size_t head = static_cast<size_t>(static_cast<const char*>(dot) - pattern);
  std::vector<VynObject*> found;
  MatchMembers(found, members, pattern, head);
  for (const VynObject* object : found)
    if (const VynFolder* folder = FolderOf(object))
      MatchMembers(out, folder->GetMembers(), pattern + head + 1, length - head - 1);
}

std::string_view NameOf(const VynObject* member) { return member->GetName().Str(); }
size_t HomeOf(std::string_view name) { return std::hash<std::string_view>()(name); }

}  // namespace

VynObject* VynFolder::NameIndex::Find(std::string_view name) const {
  return VynParse::FindFirstByKey(slots, mask, name, NameOf, HomeOf);
}

void VynFolder::NameIndex::AddFirst(VynObject* member) {
  VynParse::AddFirstByKey(slots, mask, filled, member, 64, NameOf, HomeOf);
}

VynFolder::NameIndex* VynFolder::UpdatedIndex() const {
  if (!index_) {
    if (indexSuspended_ || members_.size() < kIndexThreshold) return nullptr;
    index_ = std::make_unique<NameIndex>();
  }
  // Members appended since the last look-up; the first of a name stays.
  for (; index_->indexed < members_.size(); ++index_->indexed) index_->AddFirst(members_[index_->indexed]);
  return index_.get();
}

VynObject* VynFolder::FindDirectMember(const char* name, size_t length) const {
  const std::string_view key(name, length);
  if (NameIndex* index = UpdatedIndex()) return index->Find(key);
  for (VynObject* member : members_)
    if (member->GetName().Str() == key) return member;
  return nullptr;
}

int32_t VynFolder::IndexOfMember(const char* name, size_t length) const {
  const std::string_view key(name, length);
  if (key.find('.') != std::string_view::npos) return -1;
  for (size_t i = 0; i < members_.size(); ++i) {
    if (members_[i]->GetName().Str() != key) continue;
    if (i > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw std::overflow_error("member position does not fit a 32-bit int");
    return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t VynFolder::IndexOfMember(const char* name) const { return IndexOfMember(name, std::strlen(name)); }

VynObject* VynFolder::FindMember(const char* path, size_t length) const {
  // The leading dots (up to the owner) and "Main." prefixes are taken in a
  // loop: a path of a few hundred thousand of them must not use the stack.
  const VynFolder* at = this;
  for (;;) {
    if (length > 0 && path[0] == '.') {
      at = at->GetOwner();
      if (!at) return nullptr;
      ++path, --length;
    } else if (StartsWith(path, length, kMainDot)) {
      at = GetModelRoot();
      if (!at) return nullptr;
      path += kMainDot.size(), length -= kMainDot.size();
    } else {
      break;
    }
  }
  if (StartsWith(path, length, kMain) && (length == kMain.size() || path[4] == ' ' || path[4] == '\0'))
    return GetModelRoot();
  return at->FindMemberPath(path, length);
}

VynObject* VynFolder::FindMemberPath(const char* path, size_t length) const {
  const VynFolder* current = this;
  for (;;) {
    const void* dot = std::memchr(path, '.', length);
    if (!dot) return current->FindDirectMember(path, length);
    const size_t head = static_cast<size_t>(static_cast<const char*>(dot) - path);
    current = FolderOf(current->FindDirectMember(path, head));
    if (!current) return nullptr;
    path += head + 1;
    length -= head + 1;
  }
}

VynObject* VynFolder::FindMemberByPath(NamePathIterator first, NamePathIterator last) const {
  if (first == last) return nullptr;
  const std::string& name = *first++;
  VynObject* member = FindDirectMember(name.data(), name.size());
  if (!member || first == last) return member;
  return member->FindMemberByPath(first, last);
}

VynObject* VynFolder::FindMemberByPathThroughRefs(NamePathIterator first, NamePathIterator last) const {
  if (first == last) return nullptr;
  const std::string& name = *first++;
  VynObject* member = FindDirectMember(name.data(), name.size());
  if (!member || first == last) return member;
  return member->FindMemberByPathThroughRefs(first, last);
}

VynObject* VynFolder::FindMemberByName(const ACollectedStr& name) const {
  // Equal interned names share one pooled text, so equal bytes mean the same
  // name: large folders look the bytes up in their index.
  if (UpdatedIndex()) return FindDirectMember(name.CStr(), name.Length());
  for (VynObject* member : members_)
    if (member->GetName() == name) return member;
  return nullptr;
}

VynObject* VynFolder::FindMemberRecursive(const ACollectedStr& name) const {
  for (VynObject* member : members_) {
    if (member->GetName() == name) return member;
    if (VynObject* found = member->FindMemberRecursive(name)) return found;
  }
  return nullptr;
}

VynObject* VynFolder::FindObject(const char* path) const {
  if (path[0] == '.') return GetOwner() ? GetOwner()->FindObject(path + 1) : nullptr;
  return FindMember(path, std::strlen(path));
}

void VynFolder::CollectObjects(std::vector<VynObject*>& out, const char* pattern) const {
  if (pattern[0] == '.') {
    if (GetOwner()) GetOwner()->CollectObjects(out, pattern + 1);
    return;
  }
  CollectObjectsByName(out, pattern);
}

void VynFolder::CollectObjectsByName(std::vector<VynObject*>& out, const char* pattern) const {
  const size_t length = std::strlen(pattern);
  // Only "Main." and "Main" name the model root; "MainX*" matches members here.
  if (StartsWith(pattern, length, kMainDot)) {
    if (const VynFolder* root = GetModelRoot()) root->CollectObjectsByName(out, pattern + kMainDot.size());
    return;
  }
  if (std::string_view(pattern, length) == kMain) {
    if (VynFolder* root = GetModelRoot()) out.push_back(root);
    return;
  }
  MatchMembers(out, members_, pattern, length);
}

void VynFolder::CollectObjectsRecursive(std::vector<VynObject*>& out, const char* pattern, int32_t maximumDepth,
                                        int32_t depth) const {
  CollectObjectsByName(out, pattern);
  if (maximumDepth != -1 && depth >= maximumDepth) return;
  for (const VynObject* member : members_)
    if (member->IsFolder())
      static_cast<const VynFolder*>(member)->CollectObjectsRecursive(out, pattern, maximumDepth, depth + 1);
}
