/*
 * Works on object trees in two ways. System folders are prepared and configured through the pick
 * list each keeps of its System sub-folders, while KeepDefaultsOfTree and ResetTree reach every
 * member through WalkTree. AddReferenceMember stands apart and puts a reference under a unique
 * name into a folder.
 */
#include "VynScript/SystemFolder.h"

#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"

VYN_IMPLEMENT_CLASS(VynSystemFolder)
VYN_IMPLEMENT_CLASS(VynGlobalBase)

VynSystemFolder::VynSystemFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFolder(owner, name, std::move(attributes)), systemFolders_(new VynSystemFolderPick(this)) {}

// The pick list is not deleted here: it registered with this folder when it was made, and the
// folder owns it.
VynSystemFolder::~VynSystemFolder() = default;

// The folder comes before its sub-folders, so sub-folders that its Prepare adds are picked up by
// the loop.
void VynSystemFolder::PrepareTree() {
  Prepare();
  for (size_t i = 0; i < systemFolders_->Size(); ++i) systemFolders_->GetAt(i)->PrepareTree();
}

void VynSystemFolder::ConfigureSystemFolder() {
  // Size and GetAt refresh a stale list, so a sub-folder that changes this
  // folder's members is followed.
  for (size_t i = 0; i < systemFolders_->Size(); ++i) {
    // Fetched once, so both calls reach the same folder even if Prepare changes the list. Unlike
    // in PrepareTree, the folder the call starts on is not prepared.
    VynSystemFolder* folder = systemFolders_->GetAt(i);
    folder->Prepare();
    folder->ConfigureSystemFolder();
  }
}

namespace {

AMemberAttributes GlobalAttributes() {
  return AMemberAttributes(AMemberAttributes::Obligatory, AMemberAttributes::Const, AMemberAttributes::Normal);
}

}  // namespace

VynGlobalBase::VynGlobalBase(VynFolder*, ACollectedStr, AMemberAttributes) : VynGlobalBase() {}

VynGlobalBase::VynGlobalBase()
    : VynSystemFolder(nullptr, ACollectedStr("Global"), GlobalAttributes()),
      functions_(new VynFunctionPick(this)),
      enumStates_(new VynEnumStatePick(this)),
      path_(NewFolderMember({this, "Path", AMemberAttributes::Optional, AMemberAttributes::Const})) {}

VynGlobalBase::~VynGlobalBase() = default;

namespace {

// Depth first by membership; references are visited but not followed.
template <class Visit>
void WalkTree(VynObject* object, const Visit& visit) {
  visit(object);
  // Stopping at references keeps a reference to an enclosing folder from causing endless
  // recursion.
  if (!object->IsFolder() || object->IsRefObject()) return;
  auto* folder = static_cast<VynFolder*>(object);
  // Count and members are read anew at each step, since a visit may change them.
  for (size_t i = 0; i < folder->GetMemberCount(); ++i) WalkTree(folder->GetMembers()[i], visit);
}

}  // namespace

void KeepDefaultsOfTree(VynFolder* root) {
  if (root == nullptr) return;
  WalkTree(root, [](VynObject* object) {
    if (VynValue* value = AsVynValue(object)) value->TakeSnapshot();
  });
}

void ResetTree(VynFolder* root) {
  if (root == nullptr) return;
  WalkTree(root, [](VynObject* object) { object->Reset(); });
}

bool AddReferenceMember(VynObject* target, VynFolder* folder, bool allowDuplicates, const char* name) {
  const std::string base = name != nullptr ? std::string(name) : std::string(target->GetName().Str());
  const auto& members = folder->GetMembers();
  if (!allowDuplicates) {
    for (VynObject* member : members) {
      if (member == target || (member->IsRefObject() && member->GetReferenceTarget() == target)) return false;
    }
  }
  std::string candidate = base;
  for (int32_t k = 0;;) {
    bool taken = false;
    for (VynObject* member : members) {
      if (member->GetName().Str() == candidate) {
        taken = true;
        break;
      }
    }
    if (!taken) break;
    // The suffix goes on the base name, not on the last candidate: with "Box" and "Box_0" taken,
    // the loop tries "Box", "Box_0" and settles on "Box_1".
    candidate = base + "_" + std::to_string(k++);
  }
  AMemberAttributes attributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal);
  auto* reference = new VynRefObject(folder, ACollectedStr(candidate.c_str()), attributes, target->GetRuntimeClass());
  reference->SetRuntimeClass(VynRefObject::RuntimeClass());
  reference->SetTarget(target);
  return true;
}
