// The records of a Flat file checked against the arrays, then matched to
// an existing tree or built as a new one. Objects are found through a hash
// of each folder's members, so a record costs no walk over its folder.
#include <H5Cpp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnArrBase.h"
#include "VynStd/ObjectTreeFlatType.h"
#include "VynStd/OutputFolder.h"
#include "base/LogSystem.h"

namespace {

// Counted in steps down from the first record at depth 0: a record at depth 1000 is kept, one at
// 1001 is skipped with its descendants. It also bounds the climb in GetRecordCompleteName.
constexpr int32_t kMaxDepth = 1000;
constexpr double kMaxExtent = 2147483647.0;

}  // namespace

void CHDF_VynObject_VynDataFlat::CheckArraysPresent() {
  bool floats = false;
  bool ints = false;
  for (const Record& record : records_) {
    floats = floats || record.kind == Kind::kFloat;
    ints = ints || record.kind == Kind::kInt;
  }
  if (floats && !hasFloats_) errorText_ += "Records point into VynFloats, which the file does not hold.\n";
  if (ints && !hasInts_) errorText_ += "Records point into VynInts, which the file does not hold.\n";
}

// One forward pass is enough because a parent must have a lower index than its child, so its valid
// flag and depth are final when the child is reached. A broken record thereby breaks its whole
// subtree. Afterwards the puid of a valid record, other than the first, can index records_
// directly; MatchRecords and BuildTree rely on that.
void CHDF_VynObject_VynDataFlat::CheckRecords() {
  std::vector<int32_t> depth(records_.size(), 0);
  for (size_t i = 0; i < records_.size(); ++i) {
    Record& record = records_[i];
    std::string reason;
    const auto own = static_cast<int64_t>(i);
    if (i == 0) {
      if (record.puid != -1) reason = "the first record has the parent index " + std::to_string(record.puid);
    } else if (record.puid < 0 || record.puid >= own) {
      reason = "parent index " + std::to_string(record.puid) + " outside 0 to " + std::to_string(own - 1);
    } else if (!records_[record.puid].valid) {
      reason = "its parent record is broken";
    } else if ((depth[i] = depth[record.puid] + 1) > kMaxDepth) {
      reason = "nested deeper than 1000 levels";
    }
    if (reason.empty()) reason = CheckValueRecord(record);
    if (reason.empty()) continue;
    record.valid = false;
    recordLines_ += "Record " + std::to_string(i) + " (" + record.name + ") is skipped: " + reason + ".\n";
  }
}

// Returns the empty text when the block fits. A block holds its extents first, then its elements:
// dims 2 and length 8 with extents 2 and 3 leave 8 - 2 = 6 elements, and 2 * 3 = 6 agrees. A
// scalar has dims 0 and length 1, as the product of no extents is 1. CopyBlock reads the arrays
// without range checks and depends on this one.
std::string CHDF_VynObject_VynDataFlat::CheckValueRecord(const Record& record) const {
  if (record.kind != Kind::kFloat && record.kind != Kind::kInt) return std::string();
  const bool isFloat = record.kind == Kind::kFloat;
  const int64_t size = isFloat ? static_cast<int64_t>(floats_.size()) : static_cast<int64_t>(ints_.size());
  if (record.dims < 0 || record.dims > record.length)
    return "dims " + std::to_string(record.dims) + " outside 0 to length " + std::to_string(record.length);
  // Summed in 64 bits, because startIndex 2147483647 plus length 1 would overflow an int32_t
  // before the comparison.
  if (record.startIndex < 0 || int64_t{record.startIndex} + record.length > size)
    return "block at " + std::to_string(record.startIndex) + " of length " + std::to_string(record.length) +
           " outside the array of " + std::to_string(size);
  int64_t product = 1;
  for (int32_t k = 0; k < record.dims; ++k) {
    const size_t at = static_cast<size_t>(record.startIndex) + k;
    const double extent = isFloat ? std::trunc(floats_[at]) : static_cast<double>(ints_[at]);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // before the integer cast below.
    if (!(extent >= 0.0 && extent <= kMaxExtent)) return "extent " + std::to_string(k) + " is not a valid size";
    // Both factors are at most 2147483647 here, so the product stays below 2 to the 62nd and
    // cannot overflow before it is tested.
    product *= static_cast<int64_t>(extent);
    if (product > kMaxExtent) return "the extents multiply past 2147483647";
  }
  if (product != int64_t{record.length} - record.dims)
    return "the extents give " + std::to_string(product) + " elements, the block holds " +
           std::to_string(int64_t{record.length} - record.dims);
  return std::string();
}

// Climbs to the first record collecting names, then appends them in reverse to the complete name
// of folder_, which stands in for the first record's own name. Record 2 named x under record 1
// named A gives that name plus .A.x. Each step must lead to a lower index, so the climb ends.
std::string CHDF_VynObject_VynDataFlat::GetRecordCompleteName(size_t index) const {
  std::vector<const std::string*> names;
  size_t at = index;
  while (at < records_.size() && records_[at].puid >= 0 && static_cast<size_t>(records_[at].puid) < at &&
         names.size() <= static_cast<size_t>(kMaxDepth)) {
    names.push_back(&records_[at].name);
    at = static_cast<size_t>(records_[at].puid);
  }
  std::string out = GetCompleteName(folder_);
  for (auto name = names.rbegin(); name != names.rend(); ++name) out += "." + **name;
  return out;
}

// The first lookup in a folder hashes all its members and later ones reuse that map, so a member
// added afterwards must be entered by hand, as BuildTree does. Of two members with one name the
// first is kept, since emplace does not overwrite. A null parent gives null, which carries a
// missing folder down to everything below it.
VynObject* CHDF_VynObject_VynDataFlat::FindChild(VynObject* parent, const std::string& name) {
  if (!parent || !parent->IsFolder()) return nullptr;
  auto [entry, added] = children_.try_emplace(parent);
  if (added) {
    const auto* folder = dynamic_cast<const VynFolder*>(parent);
    if (!folder) return nullptr;
    entry->second.reserve(folder->GetMemberCount());
    for (VynObject* member : folder->GetMembers()) entry->second.emplace(member->GetName().CStr(), member);
  }
  const auto found = entry->second.find(name);
  return found == entry->second.end() ? nullptr : found->second;
}

// The caller must already know that value is a VynFloat or VynInt matching the record's kind; the
// cast and the raw byte copies do not test it.
void CHDF_VynObject_VynDataFlat::CopyBlock(VynObject* value, const Record& record, bool keepShape) {
  AData* data = static_cast<VynValue*>(value)->GetData();
  if (!data) return;
  const bool isFloat = record.kind == Kind::kFloat;
  const size_t start = static_cast<size_t>(record.startIndex);
  if (!keepShape) {
    std::vector<int32_t> list;
    for (int32_t k = 0; k < record.dims; ++k)
      list.push_back(isFloat ? static_cast<int32_t>(floats_[start + k]) : ints_[start + k]);
    list.push_back(-2);
    try {
      data->SetDimensions(list.data());
    } catch (const std::exception& error) {
      errorText_ += GetCompleteName(value) + " cannot take the saved shape: " + error.what() + "\n";
      return;
    }
  }
  // The smaller count wins, which matters when the shape is kept: 6 saved elements into a value of
  // 4 copy the first 4, and 4 into a value of 6 leave its last 2 untouched.
  const int64_t count =
      std::min<int64_t>(int64_t{record.length} - record.dims, std::max(data->GetDimensions()->GetElementCount(), 0));
  void* elements = data->GetElements();
  if (count <= 0 || !elements) return;
  const size_t first = start + static_cast<size_t>(record.dims);
  if (isFloat)
    std::memcpy(elements, floats_.data() + first, static_cast<size_t>(count) * sizeof(double));
  else
    std::memcpy(elements, ints_.data() + first, static_cast<size_t>(count) * sizeof(int32_t));
}

bool CHDF_VynObject_VynDataFlat::Load(const std::string& fileName) {
  BeginProgress("Loading");
  if (ReadFile(fileName)) MatchRecords(folder_);
  ShowProgressDone();
  return errorText_.empty();
}

// objects[i] is what record i stands for in the existing tree, or null when nothing was found. The
// first record is folder itself, whatever its saved name. Only values and references count as
// mismatches; a missing folder shows through the values below it, which then have a null parent.
bool CHDF_VynObject_VynDataFlat::MatchRecords(VynFolder* folder) {
  errorText_ = recordLines_;
  int32_t mismatches = 0;
  // A target inside the saved tree is found inside the loading one, as the
  // Tree layout does: a load into another study's output would otherwise
  // point it into the saved study's tree (or at nothing without that study).
  const std::string currentRoot = GetCompleteName(folder);
  std::vector<VynObject*> objects(records_.size(), nullptr);
  for (size_t i = 0; i < records_.size(); ++i) {
    StepProgress();
    const Record& record = records_[i];
    if (!record.valid) continue;
    objects[i] = i == 0 ? folder : FindChild(objects[record.puid], record.name);
    VynObject* object = objects[i];
    bool matched = true;
    if (record.kind == Kind::kFloat) {
      matched = object && VynFloat::IsFloat(object);
      if (matched) CopyBlock(object, record, false);
    } else if (record.kind == Kind::kInt) {
      matched = object && VynInt::IsInt(object);
      if (matched) CopyBlock(object, record, false);
    } else if (record.kind == Kind::kRef) {
      matched = object && VynRefObject::IsRef(object);
      if (matched) {
        const std::string target =
            savedRootName_.empty() ? record.refTarget : Reroot(record.refTarget, savedRootName_, currentRoot);
        static_cast<VynRefObject*>(object)->SetTarget(FindObjectByName(folder, target));
      }
    }
    if (matched) continue;
    mismatches += 1;
    errorText_ += GetRecordCompleteName(i) + " has no match object in the VYNDATA file.\n";
  }
  // The text may still hold lines of skipped records or refused shapes, and these make the result
  // false too; only mismatches are written to the log.
  if (mismatches == 0) return errorText_.empty();
  LogSystem::Instance().Write("SYSTEM", errorText_ + "\n", LOG_ERROR);
  return false;
}

// References come last because a target may be a record further down the file. When BuildTree
// returns false they stay unresolved, while the members it created remain.
bool CHDF_VynObject_VynDataFlat::LoadAsNewTree(const std::string& fileName, const TEvaluationMoment* evalMoment) {
  if (!ReadFile(fileName)) return false;
  if (!BuildTree(evalMoment)) return false;
  return ResolvePendingReferences();
}

bool CHDF_VynObject_VynDataFlat::BuildTree(const TEvaluationMoment* evalMoment) {
  errorText_ = recordLines_;
  bool result = recordLines_.empty();
  if (records_.empty()) return result;
  if (!records_[0].valid) return false;
  const TEvaluationMoment moment = evalMoment ? *evalMoment : AMemberAttributes::Const;
  const AMemberAttributes attributes(AMemberAttributes::Denied, moment, AMemberAttributes::Normal);
  newRoot_ = CreateOutputFolder(folder_, ACollectedStr::Get(records_[0].name), attributes);
  // From here on folder_ is the new root, so GetRecordCompleteName gives names inside the new
  // tree.
  folder_ = newRoot_;
  currentRootName_ = GetCompleteName(newRoot_);
  std::vector<VynObject*> objects(records_.size(), nullptr);
  objects[0] = newRoot_;
  for (size_t i = 1; i < records_.size(); ++i) {
    const Record& record = records_[i];
    if (!record.valid || record.kind == Kind::kAbsent || record.kind == Kind::kOther) continue;
    VynObject* parent = objects[record.puid];
    auto* parentFolder = parent && parent->IsFolder() ? dynamic_cast<VynFolder*>(parent) : nullptr;
    if (!parentFolder) {
      errorText_ += "Cannot find " + GetRecordCompleteName(record.puid) + " before " + GetRecordCompleteName(i) + "\n";
      result = false;
      continue;
    }
    if (record.kind == Kind::kRef) {
      const std::string target =
          savedRootName_.empty() ? record.refTarget : Reroot(record.refTarget, savedRootName_, currentRootName_);
      AddPendingReference(GetCompleteName(parentFolder), record.name, target);
      continue;
    }
    VynObject* existing = FindChild(parentFolder, record.name);
    VynObject* created = nullptr;
    const ACollectedStr name = ACollectedStr::Get(record.name);
    if (!existing && record.kind == Kind::kFolder) created = NewMember<VynFolder>(parentFolder, name, attributes);
    if (!existing && record.kind == Kind::kFloat) created = CreateFloatVarMember(parentFolder, name, attributes);
    if (!existing && record.kind == Kind::kInt) created = CreateIntVarMember(parentFolder, name, attributes);
    // FindChild has just hashed this folder, so its map lacks the new member. Once entered, a
    // second record of the same name finds it and does not create it twice.
    if (created) children_[parentFolder].emplace(created->GetName().CStr(), created);
    objects[i] = existing ? existing : created;
    if (record.kind == Kind::kFolder) continue;
    const bool fits = record.kind == Kind::kFloat ? VynFloat::IsFloat(objects[i]) : VynInt::IsInt(objects[i]);
    if (!fits) {
      errorText_ += GetRecordCompleteName(i) + " has no match object in the VYNDATA file.\n";
      result = false;
      continue;
    }
    const AData* data = static_cast<VynValue*>(objects[i])->GetData();
    const ADimensions* shape = data ? data->GetDimensions() : nullptr;
    // A value that already has dimensions keeps them and takes as many elements as fit; one
    // without takes the saved shape.
    const bool keepShape = shape && shape->GetDimensionCount() > 0;
    CopyBlock(objects[i], record, keepShape);
  }
  return result;
}
