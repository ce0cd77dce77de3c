/*
 * Keeps one display record per view for an inner scene node and passes changes down its subtree. A
 * setter edits the record through ChangeRecords and then calls the children; RefreshViewState
 * derives from the children whether the record follows view 1. Missing records are copied from
 * view 1. The map owns the records, records_ only points into it, and shown_ is a separate copy
 * that has to be renewed after an edit.
 */
#include "scene/ASGCompositeObject.h"

#include <algorithm>
#include <osg/Group>
#include <osg/MatrixTransform>

#include "base/Check.h"
#include "scene/ASGContainer.h"
#include "scene/ASGWidget.h"

namespace asg {

ViewState ViewState::Defaults() {
  ViewState state;
  const double grey = static_cast<double>(0.6f);
  for (int i = 0; i < 3; ++i) {
    state.material.Ambient()[i] = grey;
    state.material.Diffuse()[i] = grey;
    state.material.Specular()[i] = 1.0;
    state.material.Emission()[i] = 0.0;
  }
  state.material.Shininess() = 0.7;
  state.material.Opacity() = 1.0;
  return state;
}

ASGCompositeObject::ASGCompositeObject(ASGContainer* container, ASGCompositeObject* parent, bool creationFlag,
                                       bool groupFlag)
    : container_(container),
      transform_(new osg::MatrixTransform),
      parent_(parent),
      creationFlag_(creationFlag),
      groupFlag_(groupFlag),
      group_(new osg::Group) {
  // The node holds its OpenSceneGraph objects by reference count, so a
  // graph handed out (a written file, a viewer) may outlive the node.
  group_->ref();
  transform_->ref();
  group_->setDataVariance(osg::Object::DYNAMIC);
  transform_->setDataVariance(osg::Object::DYNAMIC);
  transform_->addChild(group_);
}

ASGCompositeObject::~ASGCompositeObject() {
  // Children are destroyed while this node still holds its group and transform.
  DeleteChildren();
  group_->unref();
  transform_->unref();
}

void ASGCompositeObject::ReplaceTransform(osg::MatrixTransform* transform) {
  // A parent attached earlier would keep the old transform, because nothing here updates parents.
  OSMIRA_DEMAND(!built_ && transform_->getNumParents() == 0, "a node's transform is replaced before it is attached");
  transform->ref();
  transform->setNodeMask(transform_->getNodeMask());
  transform->setDataVariance(transform_->getDataVariance());
  transform->setMatrix(transform_->getMatrix());
  transform->addChild(group_);
  transform_->removeChild(group_);
  transform_->unref();
  transform_ = transform;
}

uint32_t ASGCompositeObject::CurrentView() const { return container_ ? container_->GetCurrentView() : nodeView_; }

ViewState* ASGCompositeObject::FindRecord(uint32_t view) const {
  // Only hits are cached: a miss leaves the slot null, so a record created later is still found
  // through the map.
  if (view < kCachedViews && records_[view]) return records_[view];
  auto found = viewStates_.find(static_cast<int32_t>(view));
  if (found == viewStates_.end()) return nullptr;
  auto* record = const_cast<ViewState*>(&found->second);
  if (view < kCachedViews) records_[view] = record;
  return record;
}

ViewState& ASGCompositeObject::GetViewState(uint32_t view) {
  ++recordEdits_;
  if (ViewState* found = FindRecord(view)) return *found;
  // The recursion is one level deep: a missing view 3 copies view 1, which is itself created from
  // the defaults when missing.
  ViewState state = view == 1 ? ViewState::Defaults() : GetViewState(1);
  state.view = static_cast<int32_t>(view);
  ViewState* record = &viewStates_.emplace(static_cast<int32_t>(view), state).first->second;
  if (view < kCachedViews) records_[view] = record;
  return *record;
}

// Changes the view's record, the shown copy when that view is current, and
// for view 1 every record that still follows it.
template <class Change>
void ASGCompositeObject::ChangeRecords(uint32_t view, Change change) {
  // GetViewState creates the record if needed and counts the edit. With records 1, 2 and 3 of
  // which only 2 follows, a change to view 1 reaches 1 and 2, while a change to view 2 reaches 2
  // alone.
  change(GetViewState(view));
  if (view == 1) {
    for (auto& [index, state] : viewStates_)
      if (index != 1 && state.followsAllViews) change(state);
  }
  // Done whichever view was edited, since the current view may be a follower just changed.
  if (const ViewState* current = FindRecord(CurrentView())) shown_ = *current;
}

template <class Pass>
void ASGCompositeObject::PassByMode(uint32_t mode, Pass pass) {
  // Mode 1 reaches only children with the group flag and stays 1. Otherwise every child is called:
  // mode 0 stays 0, and a mode this node does not propagate travels on unchanged.
  for (const auto& child : children_) {
    if (mode == 1) {
      if (child->GetGroupFlag()) pass(*child, 1u);
    } else {
      pass(*child, PropagatesToChildren(mode) ? 0u : mode);
    }
  }
}

void ASGCompositeObject::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  if (mode < 2) ChangeRecords(view, [visible](ViewState& s) { s.visible = visible; });
  // Building comes before the pass below, so that children it adds receive the visibility too; the
  // flag keeps the next show from building again.
  if (visible && !lazilyBuilt_ && PropagatesToChildren(mode)) {
    LazyBuild();
    lazilyBuilt_ = true;
  }
  PassByMode(mode, [&](ASGObject& child, uint32_t m) { child.SetVisible(visible, view, m); });
  RefreshViewState(view);
}

void ASGCompositeObject::SetColor(const double rgb[3], double specularMix, uint32_t view) {
  ChangeRecords(view, [&](ViewState& s) {
    for (int i = 0; i < 3; ++i) {
      s.material.Ambient()[i] = rgb[i];
      s.material.Diffuse()[i] = rgb[i];
      // Moves each channel towards white: 0.2 with a mix of 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
      s.material.Specular()[i] = rgb[i] + (1.0 - rgb[i]) * specularMix;
      s.material.Emission()[i] = 0.0;
    }
    s.material.Shininess() = 0.7;
  });
  // Through GetChildren: a node may keep children of its own colour out of
  // the walk (a point cloud's labels take their font's colour).
  for (ASGObject* child : GetChildren()) child->SetColor(rgb, specularMix, view);
  RefreshViewState(view);
}

void ASGCompositeObject::SetWireframe(bool on, uint32_t view) {
  ChangeRecords(view, [on](ViewState& s) { s.wireframe = on; });
  for (const auto& child : children_) child->SetWireframe(on, view);
  RefreshViewState(view);
}

void ASGCompositeObject::SetMaterial(const MaterialState& material, uint32_t view, uint32_t mode) {
  // Replaces the whole material, opacity included, whatever the mode; mode is only handed to the
  // children.
  ChangeRecords(view, [&material](ViewState& s) { s.material = material; });
  for (ASGObject* child : GetChildren()) child->SetMaterial(material, view, mode);
  RefreshViewState(view);
}

void ASGCompositeObject::SetTransparency(double opacity, uint32_t view, uint32_t mode) {
  // The value is stored as opacity, with 1.0 as the default. From mode 2 up this node's own record
  // stays untouched.
  if (mode < 2) ChangeRecords(view, [opacity](ViewState& s) { s.material.Opacity() = opacity; });
  PassByMode(mode, [&](ASGObject& child, uint32_t m) { child.SetTransparency(opacity, view, m); });
  RefreshViewState(view);
}

void ASGCompositeObject::SetMaterialOverride(bool on, uint32_t view) {
  ChangeRecords(view, [on](ViewState& s) { s.sharedMaterial = on; });
  for (const auto& child : children_) child->SetMaterialOverride(on, view);
}

void ASGCompositeObject::ResetViewState(uint32_t view, uint32_t mode) {
  if (view == 1) return;
  if (mode < 2) {
    ViewState& state = GetViewState(view);
    state = GetViewState(1);
    // The assignment also copied view 1's index, so the record's own is put back.
    state.view = static_cast<int32_t>(view);
  }
  PassByMode(mode, [&](ASGObject& child, uint32_t m) { child.ResetViewState(view, m); });
  RefreshViewState(view);
}

bool ASGCompositeObject::IsMaterialOverride() const {
  // Only view 2 answers, and a missing record reads as false instead of being created.
  const ViewState* found = FindRecord(2);
  return found && found->sharedMaterial;
}

void ASGCompositeObject::ReapplyMaterial() {
  for (const auto& child : children_) child->ReapplyMaterial();
}

void ASGCompositeObject::RefreshViewState(uint32_t view) {
  ViewState* found = FindRecord(view);
  if (!found) return;
  bool follows = true;
  for (const auto& child : children_) {
    // Children are refreshed before they are asked, so the answer rises from below. One child that
    // does not follow settles the result, yet the rest are still refreshed; without children the
    // node follows.
    child->RefreshViewState(view);
    if (follows && !child->FollowsAllViews(view)) follows = false;
  }
  found->followsAllViews = follows;
  if (view == CurrentView()) shown_.followsAllViews = follows;
}

bool ASGCompositeObject::FollowsAllViews(uint32_t view) const {
  const ViewState* found = FindRecord(view);
  return found && found->followsAllViews;
}

void ASGCompositeObject::CopyViewStates(const ViewStateMap& map, uint32_t view) {
  nodeView_ = view;
  if (&map != &viewStates_) {
    // The cached pointers lead into map nodes that the assignment may free, so they are dropped
    // first.
    records_.fill(nullptr);
    viewStates_ = map;
    ++recordEdits_;
  }
  for (const auto& child : children_) child->CopyViewStates(map, view);
  shown_ = GetViewState(view);
}

void ASGCompositeObject::SetCurrentView(uint32_t view) {
  shown_ = GetViewState(view);
  nodeView_ = view;
  for (const auto& child : children_) child->SetCurrentView(view);
}

// The node's own visible flag is not consulted, so a node without children is not visible.
bool ASGCompositeObject::IsVisible(uint32_t view) const {
  return std::any_of(children_.begin(), children_.end(), [view](const auto& c) { return c->IsVisible(view); });
}

bool ASGCompositeObject::Contains(const ASGObject* node) const {
  if (node == this) return true;
  return std::any_of(children_.begin(), children_.end(), [node](const auto& c) { return c->Contains(node); });
}

void ASGCompositeObject::SetSubtreeMark(bool mark) {
  subtreeMark_ = mark;
  for (const auto& child : children_) child->SetSubtreeMark(mark);
}

void ASGCompositeObject::ExportVRML(std::ostream& os) {
  for (const auto& child : children_) child->ExportVRML(os);
}

void ASGCompositeObject::ExportX3D(std::ostream& os) {
  for (const auto& child : children_) child->ExportX3D(os);
}

void ASGCompositeObject::SetNodeMaskVisible(bool on) { transform_->setNodeMask(on ? 0xFFFFFFFFu : 0u); }

}  // namespace asg
