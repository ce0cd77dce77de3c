/*
 * Recognises the layout of an object-tree file, counts progress and turns saved names back into
 * objects. ReadFileType judges a file by the attributes of its first object. References are queued
 * by AddPendingReference and created together by ResolvePendingReferences, which looks up parents
 * and targets through FindObjectByName and so needs the tree to be complete by then. Names that
 * lead nowhere become lines of errorText_.
 */
#include "VynStd/ObjectTreeFile.h"

#include <H5Cpp.h>

#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/OperationHost.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynStd/OutputFolder.h"
#include "math/HDF5GroupObject.h"

using AMath::DataIO::CHDF5GroupObject;

bool CHDF_VynObject::CanOpen(const std::string& fileName) {
  CHDF5GroupObject group;
  return group.CanOpenFile(fileName);
}

// Needs total_ to be set before the first step; with a total of 0 steps are counted but nothing is
// shown. The fraction is cut off: with 250 steps, the first two give 0 and the third gives 1.2,
// which is shown as 1.
void CHDF_VynObject::StepProgress() {
  done_ += 1;
  if (total_ == 0) return;
  const auto percentage = static_cast<int32_t>(static_cast<double>(done_) / static_cast<double>(total_) * 100.0);
  // A jump of two or more (fewer than 100 steps) is never shown, so nothing
  // appears until the end.
  if (percentage != lastPercentage_ + 1) return;
  ShowProgress(percentage);
  lastPercentage_ = percentage;
}

std::string CHDF_VynObject::ReadFileType(const std::string& fileName) {
  CHDF5GroupObject wrapper;
  if (!wrapper.CanOpenFile(fileName)) return std::string();
  const std::string name = wrapper.GetObjectNameInFile(fileName, 0);
  if (name.empty()) return std::string();
  H5::Group group = wrapper.OpenGroupInFile(fileName, "/" + name);
  if (group.getId() <= 0) return std::string();
  const int count = wrapper.GetNumAttributes(group);
  // The number of attributes is tested before any name, so a group with three attributes is
  // TreeDeprecated even if one of them is "FileType".
  if (count == 3) return "TreeDeprecated";
  std::string type;
  for (int i = 0; i < count; ++i) {
    H5::Attribute attribute = wrapper.OpenAttribute(group, static_cast<unsigned>(i));
    if (attribute.getId() <= 0) continue;
    if (wrapper.GetAttributeName(attribute) != "FileType") continue;
    wrapper.ReadStringAttribute(attribute, type);
    break;
  }
  return type;
}

VynOutputFolder* CHDF_VynObject::CreateOutputFolder(VynFolder* owner, ACollectedStr name,
                                                    AMemberAttributes attributes) {
  return NewMember<VynOutputFolder>(owner, name, std::move(attributes));
}

void CHDF_VynObject::AddPendingReference(std::string parentName, std::string name, std::string targetName) {
  pending_.push_back(std::make_unique<PendingReference>(
      PendingReference{std::move(parentName), std::move(name), std::move(targetName)}));
}

// A failed entry does not stop the others. Without a root, each entry fails at its parent, so the
// target lookup below always has a root.
bool CHDF_VynObject::ResolvePendingReferences() {
  bool ok = true;
  VynFolder* root = PendingLookupRoot();
  for (std::unique_ptr<PendingReference>& entry : pending_) {
    VynObject* parent = root ? FindObjectByName(root, entry->parentName) : nullptr;
    auto* parentFolder = parent && parent->IsFolder() ? dynamic_cast<VynFolder*>(parent) : nullptr;
    if (!parentFolder) {
      errorText_ += "Cannot find parent object " + entry->parentName + "\n";
      ok = false;
      continue;
    }
    VynObject* target = FindObjectByName(root, entry->targetName);
    if (!target) {
      errorText_ += "Cannot find reference " + entry->targetName + "\n";
      ok = false;
      continue;
    }
    AMemberAttributes attributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal);
    auto* reference =
        new VynRefObject(parentFolder, ACollectedStr::Get(entry->name), attributes, target->GetRuntimeClass());
    reference->SetRuntimeClass(VynRefObject::RuntimeClass());
    reference->SetTarget(target);
  }
  // Failed entries are dropped too, so a second call finds nothing to do and returns true.
  pending_.clear();
  return ok;
}

void CHDF_VynObject::BeginProgress(const char* title) { GetOperationHost().BeginProgress(title, 100, 0, 100); }

void CHDF_VynObject::ShowProgress(int32_t percentage) { GetOperationHost().ShowProgress(percentage); }

void CHDF_VynObject::ShowProgressDone() { GetOperationHost().ShowProgressDone(); }

VynObject* FindObjectByName(const VynFolder* folder, const std::string& name) {
  if (!folder || name.empty()) return nullptr;
  // Complete names start at the root of the folder's own tree, whichever
  // model the application has current.
  const auto* root = dynamic_cast<const VynFolder*>(folder->GetRoot());
  const std::string top = root ? std::string(root->GetName().CStr()) : std::string();
  // With the root "Main", "Main.A.B" is looked up as "A.B" from the root, while "MainX.A" has no
  // dot after the match and falls through to the lookup from folder.
  if (root && !top.empty() && name.compare(0, top.size(), top) == 0) {
    if (name.size() == top.size()) return const_cast<VynFolder*>(root);
    if (name[top.size()] == '.') return root->FindMember(name.data() + top.size() + 1, name.size() - top.size() - 1);
  }
  return folder->FindMember(name.data(), name.size());
}

std::string Reroot(const std::string& text, const std::string& from, const std::string& to) {
  if (from == to) return text;
  if (from.empty()) return to + text;
  // Only the saved root itself or a name below it: "Main.A" does not begin
  // "Main.AB.x", and a root name inside another name is no root.
  if (text.compare(0, from.size(), from) != 0) return text;
  if (text.size() > from.size() && text[from.size()] != '.') return text;
  // The remainder keeps its leading dot: "Main.A.x" moved from "Main.A" to "Main.B" is "Main.B"
  // plus ".x". A text equal to from leaves an empty remainder and gives just to.
  return to + text.substr(from.size());
}
