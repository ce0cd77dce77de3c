/*
 * Builds the tree of standard view definitions from the global root and the model, and resolves a
 * definition's name to its object. A rebuild drops the old tree, announces the model's layers to
 * the global views they name, and then collects definitions, those of the global root first. The
 * lookup by name is static and works on the roots it is given, so it does not depend on a rebuild.
 */
#include "VynStd/ModelViewRegistry.h"

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynFolder.h"
#include "VynStd/DrawScene.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "VynStd/SystemValuesViews.h"

namespace {

constexpr char kGlobalPrefix[] = "Global.";
// Leaves out the terminating zero that sizeof counts, giving 7.
constexpr size_t kGlobalPrefixLength = sizeof(kGlobalPrefix) - 1;

// Walks the folders in member order: a standard definition becomes an entry
// of the list it is met in and collects the definitions below it; any other
// folder is walked with the same list.
void CollectDefinitions(const VynFolder& folder, std::vector<ModelViewRegistry::Entry>& list) {
  for (VynObject* member : folder.GetMembers()) {
    if (!member || !member->IsFolder()) continue;
    auto* sub = static_cast<VynFolder*>(member);
    if (member->IsKindOf(VynStandardModelViewDefinition::RuntimeClass())) {
      ModelViewRegistry::Entry entry;
      entry.definition = static_cast<VynStandardModelViewDefinition*>(member);
      // The nested list is filled before the entry is moved into its parent's list. A plain folder
      // F holding view V, which holds view W, yields V with W below it; F leaves no trace.
      CollectDefinitions(*sub, entry.entries);
      list.push_back(std::move(entry));
    } else {
      CollectDefinitions(*sub, list);
    }
  }
}

void RegisterLayers(VynFolder& modelRoot) {
  std::vector<VynObject*> layers;
  CollectObjectLayers(&modelRoot, layers);
  for (VynObject* object : layers) {
    auto* layer = static_cast<VynObjectLayer*>(object);
    const AObjectPtrData* views = layer->GetStandardViewDefinitions()->GetData();
    for (int32_t i = 0; views && i < views->GetNumberOfElements(); ++i) {
      VynObject* view = views->At(i).object;
      // One reference is followed here, not a chain; anything that is then not a globals view
      // definition is passed over.
      if (view && view->IsRefObject()) view = view->GetReferenceTarget();
      if (auto* globals = dynamic_cast<VynStandardModelViewDefinitionGlobals*>(view)) globals->AddDrawGroup(layer);
    }
  }
}

VynStandardModelViewDefinition* AsStandardDefinition(VynObject* object) {
  if (object && object->IsRefObject()) object = object->GetReferenceTarget();
  if (!object || !object->IsKindOf(VynStandardModelViewDefinition::RuntimeClass())) return nullptr;
  return static_cast<VynStandardModelViewDefinition*>(object);
}

}  // namespace

void ModelViewRegistry::Rebuild(VynFolder* globalRoot, VynFolder* modelRoot) {
  if (!modelRoot) return;
  Clear();
  RegisterLayers(*modelRoot);
  if (globalRoot) CollectDefinitions(*globalRoot, tree_);
  CollectDefinitions(*modelRoot, tree_);
  built_ = true;
}

void ModelViewRegistry::Clear() {
  tree_.clear();
  current_ = nullptr;
  built_ = false;
}

void ModelViewRegistry::Reset() {
  Clear();
  currentName_.clear();
}

VynStandardModelViewDefinition* ModelViewRegistry::Find(const std::string& name, VynFolder* globalRoot,
                                                        VynFolder* modelRoot) {
  // The searches run from narrow to wide and stop at the first standard definition. An object of
  // another class counts as not found, so the search goes on. A name shorter than the prefix
  // simply compares unequal.
  VynObject* found = nullptr;
  if (globalRoot && name.compare(0, kGlobalPrefixLength, kGlobalPrefix) == 0)
    found = AsStandardDefinition(globalRoot->FindObject(name.c_str() + kGlobalPrefixLength));
  if (!found && globalRoot) found = AsStandardDefinition(globalRoot->FindObject(name.c_str()));
  if (!found && modelRoot) found = AsStandardDefinition(modelRoot->FindObject(name.c_str()));
  return static_cast<VynStandardModelViewDefinition*>(found);
}
