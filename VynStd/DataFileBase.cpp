/*
 * Ties an object's file reading to the evaluation of the model through a counter, and walks a
 * folder tree for the objects of one class. The constructor makes the counter depend on the file
 * name and registers UpdateData as the function that computes it. The two functions at the end run
 * the shared walk with a fresh collector and cast what it found.
 */
#include "VynStd/DataFileBase.h"

#include <algorithm>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OutputFileBase.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynDataFileBase)

VynDataFileBase::VynDataFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynFolder(owner, name, std::move(attributes)) {
  updData_ = NewIntVarMember(
      {this, "UpdData", AMemberAttributes::Denied, AMemberAttributes::DesignVar, AMemberAttributes::System});
  fileName_ = NewFileVarMember({this, "FileName", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar});
  // The counter has no expression: evaluating it reads the file, after the
  // file name is known.
  updData_->AddDependency(fileName_);
  // UpdateData is virtual, so this member pointer reaches the override of a derived reader.
  updData_->SetUpdateFunction(this, &VynDataFileBase::UpdateData);
}

VynDataFileBase::~VynDataFileBase() = default;

int32_t VynDataFileBase::GetUpdDataCount() const {
  int value = 0;
  updData_->GetData()->GetInt(value, 0);
  return value;
}

// Takes the count from 0 to 1, then 2 and so on. An override that neither calls this nor sets the
// counter itself leaves the count as it was.
void VynDataFileBase::UpdateData() { updData_->GetData()->SetInt(GetUpdDataCount() + 1, 0); }

VynMatrix* NewMatrixMember(const AMemberDeclaration& declaration) { return NewMember<VynMatrix>(declaration); }

namespace {

/// A reference stands for its target (null when it has none).
VynObject* Resolve(VynObject* object) {
  // A target may itself be a reference, hence the loop.
  while (object && object->IsRefObject()) {
    const auto& target = object->GetRedirection();
    object = target ? *target : nullptr;
  }
  return object;
}

// The stack gives back its last entry first, so members A, B, C go on as C, B, A and A is handled
// first. A's own members then land above B, which gives the pre-order.
void PushMembersReversed(const VynFolder& folder, std::vector<VynObject*>& stack) {
  const auto& members = folder.GetMembers();
  stack.insert(stack.end(), members.rbegin(), members.rend());
}

}  // namespace

void CollectObjectsOfClassInTree(VynFolder* root, const VynRuntimeClass* wanted, AClassCollector& collector) {
  OSMIRA_DEMAND(root != nullptr && wanted != nullptr, "collecting below no folder or for no class");
  std::vector<VynObject*> stack;
  // Marking the root keeps a reference that leads back to it from walking it again.
  collector.visited.insert(root);
  PushMembersReversed(*root, stack);
  while (!stack.empty()) {
    VynObject* object = Resolve(stack.back());
    stack.pop_back();
    if (!object) continue;
    // Listing and entering use separate sets, because a folder can itself be of the wanted class
    // and then needs both.
    if (object->IsKindOf(wanted) && collector.added.insert(object).second) collector.result.push_back(object);
    if (object->IsFolder() && collector.visited.insert(object).second) {
      PushMembersReversed(static_cast<const VynFolder&>(*object), stack);
    }
  }
}

std::vector<VynValue*> CollectValuesInTree(VynFolder* root, std::optional<size_t> count) {
  AClassCollector collector;
  if (count) collector.result.reserve(*count);
  CollectObjectsOfClassInTree(root, VynValue::RuntimeClass(), collector);
  std::vector<VynValue*> values;
  values.reserve(collector.result.size());
  // The walk lists only objects that passed IsKindOf for this class, which is what makes the
  // unchecked cast valid.
  for (VynObject* object : collector.result) values.push_back(static_cast<VynValue*>(object));
  return values;
}

std::vector<VynOutputFileBase*> CollectOutputFilesInTree(VynFolder* root, std::optional<size_t> count) {
  AClassCollector collector;
  if (count) collector.result.reserve(*count);
  CollectObjectsOfClassInTree(root, VynOutputFileBase::RuntimeClass(), collector);
  std::vector<VynOutputFileBase*> files;
  files.reserve(collector.result.size());
  for (VynObject* object : collector.result) files.push_back(static_cast<VynOutputFileBase*>(object));
  return files;
}
