/*
 * Checks the place of a script object in the tree: which classes may own it, and how many members
 * of given classes a folder must hold. The shared base keeps the list of classes, and the derived
 * types keep further vectors that use the same index, so adding and removing must change them
 * together. Validation first compares these lists with the description of the runtime class, then
 * looks at the tree and raises a message at the first broken rule. Counting and collecting members
 * share one recursive search.
 */
#include "VynScript/ObjectSpecs.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "VynScript/ObjectMessages.h"
#include "VynScript/VynFolder.h"

namespace {

// Larger values stop at 2147483647; a plain cast of 3000000000 would turn negative.
int32_t ClampToInt32(uint64_t value) {
  return static_cast<int32_t>(std::min<uint64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Counts (and collects) the members of one class below a folder. A folder
// met again, through references, adds the count it had once more; one that
// is still being searched adds nothing, so reference cycles end.
class MemberCounter {
 public:
  MemberCounter(const VynRuntimeClass* record, std::vector<VynObject*>* out) : record_(record), out_(out) {}

  size_t Count(const VynFolder* folder, int32_t depth) {
    // The entry is made with 0 before the members are searched. That 0 is what a reference cycle
    // finds when it comes back to this folder, and it ends the recursion.
    auto [it, fresh] = counts_.try_emplace(folder, 0);
    if (!fresh) return it->second;
    size_t count = 0;
    for (VynObject* member : folder->GetMembers()) {
      // A redirected member stands for its target, so class test, collection and descent all use
      // the target. A redirection to nothing is skipped.
      VynObject* object = member->GetRedirection() ? *member->GetRedirection() : member;
      if (!object) continue;
      if (object->IsKindOf(record_)) {
        ++count;
        if (out_) out_->push_back(object);
      }
      // A folder that matched the class is still searched below. Depth 0 stops here, 1 allows one
      // more level, and a negative depth is passed on unchanged and so never runs out.
      if (object->IsFolder() && depth != 0)
        count += Count(static_cast<const VynFolder*>(object), depth > 0 ? depth - 1 : depth);
    }
    // The entry is looked up again because the recursion may have inserted folders and rehashed
    // the map, which invalidates the iterator from above.
    counts_[folder] = count;
    return count;
  }

 private:
  const VynRuntimeClass* record_;
  std::vector<VynObject*>* out_;
  std::unordered_map<const VynFolder*, size_t> counts_;
};

}  // namespace

bool AObjectSpecs::AddClass(const VynRuntimeClass* record) {
  if (IndexOfClass(record) >= 0) return false;
  classes_.push_back(record);
  return true;
}

int64_t AObjectSpecs::IndexOfClass(const VynRuntimeClass* record) const {
  auto it = std::find(classes_.begin(), classes_.end(), record);
  return it == classes_.end() ? -1 : it - classes_.begin();
}

const ARuntimeClassEx* AObjectSpecs::GetClassDescription() const {
  const VynRuntimeClass* record = object_ ? object_->GetRuntimeClass() : nullptr;
  return record ? record->ClassEx : nullptr;
}

void AObjectSpecs::ReportClassMismatch() const {
  throw VynErrorInObject_IncompleteCppCodedError(object_, "ARuntimeClassEx validation faled.", 5);
}

void AAcceptedOwners::CheckConsistency() const {
  const ARuntimeClassEx* description = GetClassDescription();
  if (!description) return;
  const std::vector<AAcceptedOwnerEntry>& table = description->acceptedOwners;
  if (table.size() != classes_.size()) ReportClassMismatch();
  // The sizes were compared first and a mismatch throws, so both lists can be indexed here. The
  // order of the classes has to agree as well, not just the set.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].record != classes_[i] || (table[i].orDerived != 0) != (orDerived_[i] != 0)) ReportClassMismatch();
}

void AExpectedMembers::CheckConsistency() const {
  const ARuntimeClassEx* description = GetClassDescription();
  if (!description) return;
  const std::vector<AExpectedMemberEntry>& table = description->expectedMembers;
  if (table.size() != classes_.size()) ReportClassMismatch();
  for (size_t i = 0; i < table.size(); ++i) {
    const AExpectedMemberEntry& e = table[i];
    // Going through 32 unsigned bits makes a table value of -1 compare as 4294967295, not as a
    // 64-bit all-ones number.
    if (e.record != classes_[i] || static_cast<uint64_t>(static_cast<uint32_t>(e.minimum)) != minimum_[i] ||
        static_cast<uint64_t>(static_cast<uint32_t>(e.maximum)) != maximum_[i] || e.depth != depth_[i])
      ReportClassMismatch();
  }
}

void AAcceptedOwners::Validate() {
  CheckConsistency();
  if (classes_.empty()) return;
  const VynFolder* owner = GetObject()->GetOwner();
  const VynRuntimeClass* ownerClass = owner ? owner->GetRuntimeClass() : nullptr;
  // An empty list has already accepted whatever owner there is. With entries present, an object
  // without an owner skips the loop and is reported.
  for (size_t i = 0; i < classes_.size() && ownerClass; ++i) {
    if (orDerived_[i] ? ownerClass->IsKindOf(classes_[i]) : ownerClass == classes_[i]) return;
  }
  std::string accepted;
  for (size_t i = 0; i < classes_.size(); ++i) accepted += (i ? ", " : "") + GetExpectationText(i);
  AErrorInObject_OwnerNotAccepted(GetObject(), accepted.c_str()).Raise();
}

void AAcceptedOwners::Add(const VynRuntimeClass* record, bool orDerived) {
  if (AddClass(record)) {
    orDerived_.push_back(orDerived ? 1 : 0);
    return;
  }
  // Adding a class again can only narrow it: once an exact match was asked for, a later call that
  // allows derived classes changes nothing.
  if (!orDerived) orDerived_[static_cast<size_t>(IndexOfClass(record))] = 0;
}

void AAcceptedOwners::Remove(const VynRuntimeClass* record) {
  const int64_t index = IndexOfClass(record);
  if (index < 0) return;
  classes_.erase(classes_.begin() + index);
  orDerived_.erase(orDerived_.begin() + index);
}

void AAcceptedOwners::Clear() {
  classes_.clear();
  orDerived_.clear();
}

std::string AAcceptedOwners::GetExpectationText(size_t index) const {
  return classes_.at(index)->ClassName + (IsOrDerived(index) ? " or derived" : "");
}

AExpectedMembers::AExpectedMembers(VynFolder* folder) : AObjectSpecs(folder), folder_(folder) {}

void AExpectedMembers::Validate() {
  CheckConsistency();
  for (size_t i = 0; i < classes_.size(); ++i) {
    const size_t found = CountMembers(i, nullptr);
    // A maximum of 0 sets no upper limit. The comparison uses the full 64-bit numbers; clamping is
    // only for the message.
    if (found >= minimum_[i] && (maximum_[i] == 0 || found <= maximum_[i])) continue;
    const AMemberExpectation expectation{classes_[i], ClampToInt32(minimum_[i]), ClampToInt32(maximum_[i]), depth_[i]};
    AErrorInObject_MemberExpectationNotSatisfied(folder_, &expectation, AMemberCount{ClampToInt32(found), true})
        .Raise();
  }
}

size_t AExpectedMembers::Collect(const VynRuntimeClass* record, std::vector<VynObject*>& out) const {
  CheckConsistency();
  const int64_t index = IndexOfClass(record);
  if (index < 0) return classes_.size();
  return CountMembers(static_cast<size_t>(index), &out);
}

void AExpectedMembers::Add(const VynRuntimeClass* record, uint64_t minimum, uint64_t maximum, int32_t depth) {
  if (AddClass(record)) {
    minimum_.push_back(minimum);
    maximum_.push_back(maximum);
    depth_.push_back(depth);
    return;
  }
  const size_t i = static_cast<size_t>(IndexOfClass(record));
  // A repeated class tightens its range: 1 with no limit, then 2 to 5, then 1 to 3 ends as 2 to 3.
  // A new maximum of 0 does not lift an existing limit. The depth is not combined; the last call
  // wins.
  minimum_[i] = std::max(minimum_[i], minimum);
  if (maximum_[i] == 0 || (maximum != 0 && maximum < maximum_[i])) maximum_[i] = maximum;
  depth_[i] = depth;
}

void AExpectedMembers::Remove(const VynRuntimeClass* record) {
  const int64_t index = IndexOfClass(record);
  if (index < 0) return;
  // The four vectors share one index, so leaving one out would shift the limits of the classes
  // behind it.
  classes_.erase(classes_.begin() + index);
  minimum_.erase(minimum_.begin() + index);
  maximum_.erase(maximum_.begin() + index);
  depth_.erase(depth_.begin() + index);
}

std::string AExpectedMembers::GetCountRangeText(size_t index) const {
  const uint64_t minimum = minimum_.at(index);
  const uint64_t maximum = maximum_.at(index);
  std::string text = std::to_string(minimum);
  if (maximum == 0)
    text += "..Inf";
  else if (maximum != minimum)
    text += ".." + std::to_string(maximum);
  return text;
}

size_t AExpectedMembers::CountMembers(size_t index, std::vector<VynObject*>* out) const {
  // A new counter is made for the search because its stored counts hold only for one class and one
  // starting depth.
  return MemberCounter(classes_[index], out).Count(folder_, depth_[index]);
}
