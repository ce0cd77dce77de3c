// The container's operations on lists of model objects, and model-view
// definitions applied to a view through them.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/DrawObject.h"
#include "VynStd/ModelViewDefinition.h"
#include "VynStd/ObjectLayer.h"
#include "base/ErrorHook.h"
#include "base/LogStream.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"

namespace asg {

namespace {

// The script application's state once a model is loaded.
constexpr int32_t kModelLoaded = 3;

// Null, a non-folder and a folder without a node all give null, so callers need one test. The
// folder check must come before the static cast.
ASGCompositeObject* NodeOf(VynObject* object) {
  return object && object->IsFolder() ? static_cast<VynFolder*>(object)->GetSceneNode() : nullptr;
}

VynDrawObject* AsDrawing(VynObject* object) {
  return object && object->IsKindOf(VynDrawObject::RuntimeClass()) ? static_cast<VynDrawObject*>(object) : nullptr;
}

// Runs action on the drawing the object is, or else on each of its members
// that is a drawing; only drawings with a node take part.
template <class Action>
void ForEachDrawing(VynObject* object, Action action) {
  // A drawing ends the search even when it has no node, so its own members are not visited. For
  // another folder the direct members are tried, without going deeper: two drawings of which one
  // has a node give one call.
  if (VynDrawObject* drawing = AsDrawing(object)) {
    if (ASGCompositeObject* node = drawing->GetSceneNode()) action(*drawing, *node);
    return;
  }
  if (!object || !object->IsFolder()) return;
  for (VynObject* member : static_cast<VynFolder*>(object)->GetMembers())
    if (VynDrawObject* drawing = AsDrawing(member))
      if (ASGCompositeObject* node = drawing->GetSceneNode()) action(*drawing, *node);
}

// Kinds 2 to 7 map to table entries 0 to 5, so kind 4 reads entry 2, "VynJoint". The two early
// returns keep the index inside the table; a new class name needs the upper limit raised as well.
bool PassesKind(const VynObject& object, int32_t kind) {
  static const char* const kClassNames[] = {"VynSeg",       "VynMuscle",     "VynJoint",
                                            "VynForceBase", "VynKinMeasure", "VynRefFrame"};
  if (kind <= 1) return true;
  if (kind > 7) return false;
  return object.IsKindOfName(ACollectedStr::Get(kClassNames[kind - 2]));
}

// A layer's objects in the order of their complete names: the set itself has
// no order, and selections and dumps must not change from run to run.
std::vector<VynObject*> GroupedObjects(VynObject& object) {
  std::vector<VynObject*> out;
  if (const auto* set = object.GetLayerObjects()) out.assign(set->begin(), set->end());
  // Each name is worked out once before sorting, not again in every comparison.
  std::vector<std::pair<std::string, VynObject*>> named;
  named.reserve(out.size());
  for (VynObject* member : out) named.emplace_back(GetCompleteName(member), member);
  std::sort(named.begin(), named.end());
  for (size_t i = 0; i < named.size(); ++i) out[i] = named[i].second;
  return out;
}

// The cast yields null both for a missing root and for one of another type, and either counts as
// not loaded.
bool IsModelLoaded() {
  const auto* main = dynamic_cast<const VynMainFolder*>(GetModelRoot());
  return main && main->GetLoadState() == kModelLoaded;
}

// A missing or too short array reads as off, so definitions may leave arrays out. With two
// elements, index 2 gives false without reading a state.
bool ElementOn(const VynSwitch* switches, int32_t index) {
  return switches && index < switches->GetData()->GetNumberOfElements() && switches->GetStateValue(index) == 1;
}

}  // namespace

// Appends to the list without clearing it, parents before members. The filter decides what is
// listed, not where the search goes: a folder that fails it is still searched for matching ones.
// Grouped objects are added whatever their kind and are not searched themselves, so an object that
// is both grouped and a member can appear twice.
void ASGContainer::CollectObjects(VynFolder* root, std::vector<VynObject*>& list, int32_t kind) const {
  if (!root) return;
  if (PassesKind(*root, kind)) {
    list.push_back(root);
    for (VynObject* grouped : GroupedObjects(*root))
      if (grouped && grouped->IsFolder()) list.push_back(grouped);
  }
  for (VynObject* member : root->GetMembers())
    if (member && member->IsFolder()) CollectObjects(static_cast<VynFolder*>(member), list, kind);
}

void ASGContainer::HideObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode) {
  for (VynObject* object : list) {
    ForEachDrawing(object, [&](VynDrawObject&, ASGCompositeObject& node) {
      node.SetVisible(false, view, mode);
      // Hiding also drops the node from the selection, so view 2 keeps no hidden drawing in its
      // list.
      Deselect(&node, view);
    });
  }
  sceneChanged_ = true;
}

void ASGContainer::ShowObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode) {
  // IsShowing reports true while the nodes are being switched, so code reached from SetVisible can
  // tell this call from others.
  showing_ = true;
  if (modelNode_) modelNode_->SetSubtreeMark(false);
  for (VynObject* object : list) {
    ForEachDrawing(object, [&](VynDrawObject& drawing, ASGCompositeObject& node) {
      // What the model declares hidden stays hidden.
      if (drawing.GetVisible() && drawing.GetVisible()->IsOn()) node.SetVisible(true, view, mode);
    });
  }
  sceneChanged_ = true;
  if (modelNode_) modelNode_->SetSubtreeMark(false);
  showing_ = false;
}

// Works on the node of the listed object itself, not on the drawings among its members as hiding
// and showing do. Deselecting in a second pass makes the cleared override the last thing applied
// to each node, after all resets are done.
void ASGContainer::ResetObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode) {
  for (VynObject* object : list)
    if (ASGCompositeObject* node = NodeOf(object)) node->ResetViewState(view, mode);
  for (VynObject* object : list)
    if (ASGCompositeObject* node = NodeOf(object)) Deselect(node, view);
  sceneChanged_ = true;
}

void ASGContainer::SetTransparentObjects(const std::vector<VynObject*>& list, double transparency, uint32_t view,
                                         uint32_t mode) {
  for (VynObject* object : list) {
    ForEachDrawing(object, [&](VynDrawObject&, ASGCompositeObject& node) {
      // The node is given one minus the argument, so 0.25 arrives as 0.75. Nodes not visible in
      // this view are passed over, which makes the order of showing and this step matter.
      if (node.IsVisible(view)) node.SetTransparency(1.0 - transparency, view, mode);
    });
  }
}

// Selects the folder's own node. Select may still refuse it, when the node doesn't propagate the
// mode or is already listed in view 2.
void ASGContainer::SelectObjects(const std::vector<VynObject*>& list, uint32_t view, uint32_t mode) {
  for (VynObject* object : list)
    if (ASGCompositeObject* node = NodeOf(object)) Select(node, view, mode);
}

void ASGContainer::DeselectObjects(const std::vector<VynObject*>& list, uint32_t view) {
  for (VynObject* object : list)
    if (ASGCompositeObject* node = NodeOf(object)) Deselect(node, view);
}

template <class Definition>
void ASGContainer::ApplyDefinitionSteps(Definition& definition, uint32_t view) {
  // Before the model has finished loading the definition is dropped silently; it is not kept for
  // later.
  if (!IsModelLoaded()) return;
  std::vector<VynObject*> list;
  if (definition.GetHideAllFirst() && definition.GetHideAllFirst()->IsOn()) {
    CollectObjects(GetModelRoot(), list, 0);
    HideObjects(list, view, 1);
    // HideObjects has deselected the drawings; this also covers listed folders that are not
    // drawings but have a node. The list stays filled, so a first sequence element that is no
    // layer acts on all of it.
    DeselectObjects(list, view);
  }
  const VynSwitch* arrays[] = {definition.GetReset(),
                               definition.GetHide(),
                               definition.GetShowModelDefined(),
                               definition.GetShowAutoGenerated(),
                               definition.GetTransparent(),
                               definition.GetSelect()};
  // When no array has more than one element, element 0 applies to every group. As soon as one
  // array is longer, all are read by group index: with one reset element and three hide elements,
  // the reset reaches group 0 alone.
  const bool single = std::all_of(std::begin(arrays), std::end(arrays),
                                  [](const VynSwitch* s) { return !s || s->GetData()->GetNumberOfElements() <= 1; });
  const VynObjectPtrArray* sequence = definition.GetDrawGroupSequence();
  const int32_t groups = sequence ? sequence->GetData()->GetNumberOfElements() : 0;
  for (int32_t i = 0; i < groups; ++i) {
    // An element that is no layer keeps the previous group's list.
    if (VynObjectLayer* layer = AsObjectLayer(sequence->GetData()->At(i).object)) {
      list.clear();
      for (VynObject* grouped : GroupedObjects(*layer))
        if (grouped && grouped->IsFolder()) list.push_back(grouped);
    }
    const int32_t k = single ? 0 : i;
    // The order carries meaning. Reset comes first so that it can't undo the later steps, and
    // showing follows hiding so that it wins when both are on. Transparency needs nodes that are
    // already visible, and selection comes last because reset and hide deselect.
    if (ElementOn(arrays[0], k)) ResetObjects(list, view, 1);
    if (ElementOn(arrays[1], k)) HideObjects(list, view, 1);
    if (ElementOn(arrays[2], k)) ShowObjects(list, view, 1);
    if (ElementOn(arrays[3], k)) ShowObjects(list, view, 1);
    if (ElementOn(arrays[4], k)) SetTransparentObjects(list, 0.5, view, 1);
    if (ElementOn(arrays[5], k)) SelectObjects(list, view, 1);
  }
}

template <class Definition>
void ASGContainer::ApplyDefinition(Definition* definition, uint32_t view) {
  if (!definition) return;
  // Taken outside the try block, so the lock is held through the error output too.
  LockGuard guard(updateLock_);
  try {
    ApplyDefinitionSteps(*definition, view);
  } catch (const AUsrIO::AStdUsrMsg& message) {
    {
      // The inner braces close the log stream before the next line is printed to the same channel.
      LogStream log(message.GetChannel());
      message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
    }
    FormatAndPrint(message.GetChannel(), "  %s\n", "Model View Definition");
    std::fflush(stdout);
  } catch (...) {
    // The exception's text has to be fetched inside the handler, while the exception is still
    // current. Groups handled before the failure keep their changes; nothing is rolled back.
    ASystemMessages::AError_UnknownError failure(CurrentExceptionText(), "Model View Definition",
                                                 "Setting ModelView Definition failed.");
    {
      LogStream log(failure.GetChannel());
      failure.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
    }
    FormatAndPrint(failure.GetChannel(), "  %s\n", "Model View Definition");
    std::fflush(stdout);
  }
}

// Both public functions share one template, which relies on the two definition classes offering
// getters of the same names. A getter used in the steps must therefore exist in both.
void ASGContainer::ApplyModelViewDefinition(VynModelViewDefinition* definition, uint32_t view) {
  ApplyDefinition(definition, view);
}

void ASGContainer::ApplyProjectModelView(VynProjectModelViewDefinition* definition, uint32_t view) {
  ApplyDefinition(definition, view);
}

}  // namespace asg
