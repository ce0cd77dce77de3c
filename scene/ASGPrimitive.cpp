#include "scene/ASGPrimitive.h"

#include <cmath>
#include <osg/Drawable>
#include <osg/Material>
#include <osg/MatrixTransform>

#include "base/Check.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

namespace {
uint64_t materialChanges = 0;
uint64_t visibilityChanges = 1;
}  // namespace

uint64_t MaterialChangeCount() { return materialChanges; }

void CountMaterialChange() { ++materialChanges; }

uint64_t VisibilityChangeCount() { return visibilityChanges; }

void CountVisibilityChange() {
  if (++visibilityChanges == 0) visibilityChanges = 1;
}

// ---- State object ----

ASGStateObject::ASGStateObject(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : container_(container), groupFlag_(groupFlag), parent_(parent) {}

osg::Node* ASGStateObject::GetNode() {
  built_ = true;
  return BuildNode();
}

void ASGStateObject::SetSphereSize(double size) {
  if (boundsOwed_) PayBounds();
  for (BoundingSphere& sphere : bounds_) sphere.size = size;
  ++boundEdits_;
}

ASGObject* ASGStateObject::GetLinkedNode() { return parent_ ? parent_->GetLinkedNode() : nullptr; }

ASGObject* ASGStateObject::GetIllustrator() { return parent_ ? parent_->GetIllustrator() : nullptr; }

std::string ASGStateObject::GetLinkedObjectName() {
  ASGObject* linked = GetLinkedNode();
  return linked ? linked->GetLinkedObjectName() : std::string();
}

// ---- Primitive: life ----

ASGPrimitive::ASGPrimitive(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGStateObject(container, parent, groupFlag) {
  geode_ = new OSGLinkGeode(this);
  geode_->ref();
  transform_ = new osg::MatrixTransform;
  transform_->ref();
  transform_->addChild(geode_);
  SetDrawnMatrix(transform_->getMatrix().ptr());
}

ASGPrimitive::~ASGPrimitive() {
  if (drawable_) drawable_->unref();
  if (material_) material_->unref();
  if (backGeode_) backGeode_->unref();
  geode_->unref();
  transform_->unref();
}

std::span<const double, 16> ASGPrimitive::GetPoseMatrix() const {
  const_cast<ASGPrimitive*>(this)->PayMatrix();
  return std::span<const double, 16>(GetDrawnMatrix(), 16);
}

void ASGPrimitive::ReplaceTransform(osg::MatrixTransform* transform, const double* poseMatrix) {
  OSMIRA_DEMAND(transform_->getNumParents() == 0, "a primitive's transform is replaced before it is attached");
  transform->ref();
  transform->setNodeMask(transform_->getNodeMask());
  transform->setDataVariance(transform_->getDataVariance());
  transform->setStateSet(transform_->getStateSet());
  for (unsigned i = 0; i < transform_->getNumChildren(); ++i) transform->addChild(transform_->getChild(i));
  transform_->removeChildren(0, transform_->getNumChildren());
  transform_->unref();
  transform_ = transform;
  SetDrawnMatrix(poseMatrix ? poseMatrix : transform_->getMatrix().ptr());
}

void ASGPrimitive::SetDrawable(osg::Drawable* drawable) {
  if (drawable == drawable_) return;
  CountMaterialChange();
  if (drawable) drawable->ref();
  if (drawable_) drawable_->unref();
  drawable_ = drawable;
  // A new drawable's state set holds nothing of ours yet.
  materialOn_ = nullptr;
  polygonOn_ = nullptr;
}

void ASGPrimitive::SetMaterialAttribute(osg::Material* material) {
  if (material == material_) return;
  CountMaterialChange();
  if (material) material->ref();
  if (material_) material_->unref();
  material_ = material;
  materialPushed_ = false;
  materialOn_ = nullptr;
}

uint32_t ASGPrimitive::ContainerView() const {
  ASGContainer* container = GetContainer();
  return container ? container->GetCurrentView() : 0;
}

// ---- Records ----

ViewState& ASGPrimitive::FindOrCreate(uint32_t view) {
  if (view < kStampedViews && records_[view]) return *records_[view];
  ViewState* record = nullptr;
  auto found = viewStates_.find(static_cast<int32_t>(view));
  if (found != viewStates_.end()) {
    record = &found->second;
  } else {
    ViewState state = view == 1 ? ViewState::Defaults() : FindOrCreate(1);
    state.view = static_cast<int32_t>(view);
    record = &viewStates_.emplace(static_cast<int32_t>(view), state).first->second;
  }
  if (view < kStampedViews) records_[view] = record;
  return *record;
}

ViewState& ASGPrimitive::Record(uint32_t view) {
  DropStamp(view);
  // Handed out for writing, the visible flag included.
  CountVisibilityChange();
  return FindOrCreate(view);
}

void ASGPrimitive::StampShown(uint32_t view) {
  if (view >= kStampedViews) return;
  if (appliedStamp_ == 0) {
    // Stamps are never reused: after a wrap none of the old ones may match.
    if (++lastStamp_ == 0) {
      recordStamps_.fill(0);
      lastStamp_ = 1;
    }
    appliedStamp_ = lastStamp_;
  }
  recordStamps_[view] = appliedStamp_;
}

// A store answers whether it changed the record: a record left as it was
// keeps its stamp, so the switches of views after a step that set the same
// colours again still read no record.
template <class Store, class Apply>
void ASGPrimitive::ChangeRecords(uint32_t view, bool unlink, Store store, Apply apply) {
  const uint32_t shown = ContainerView();
  // A container nobody switched (view 0, no viewer) never makes its nodes
  // show their view: the first change made while it shows the primitive's
  // view does, so that this change and every later one for view 1 is drawn
  // and the record exists before the first refresh asks for it.
  if (!viewShown_ && shown == currentView_) SetCurrentView(shown);
  // Only a changed visible flag changes what IsVisible answers: a step
  // that sets colours again leaves the nodes' answers standing.
  const auto changed = [&store](ViewState& record) {
    const bool visible = record.visible;
    if (!store(record)) return false;
    if (record.visible != visible) CountVisibilityChange();
    return true;
  };
  ViewState& record = FindOrCreate(view);
  if (changed(record)) DropStamp(view);
  if (view == shown) apply();
  if (view != 1) {
    if (unlink) record.followsAllViews = false;
    return;
  }
  for (auto& [index, other] : viewStates_) {
    if (index == 1 || !other.followsAllViews) continue;
    if (changed(other)) DropStamp(static_cast<uint32_t>(index));
    if (static_cast<uint32_t>(index) == shown) apply();
  }
}

namespace {

template <class T>
bool Replace(T& stored, const T& value) {
  if (stored == value) return false;
  stored = value;
  return true;
}

// Opacities compare as the material does: a NaN always counts as a change.
bool ReplaceOpacity(MaterialState& material, double opacity) {
  if (material.Opacity() == opacity) return false;
  material.Opacity() = opacity;
  return true;
}

}  // namespace

void ASGPrimitive::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  if (mode > 1) return;
  ChangeRecords(
      view, true, [&](ViewState& r) { return Replace(r.visible, visible); }, [&] { ApplyVisible(visible); });
}

void ASGPrimitive::SetWireframe(bool on, uint32_t view) {
  ChangeRecords(
      view, true, [&](ViewState& r) { return Replace(r.wireframe, on); }, [&] { ApplyWireframe(on); });
}

void ASGPrimitive::SetMaterial(const MaterialState& material, uint32_t view, uint32_t) {
  ChangeRecords(
      view, true, [&](ViewState& r) { return Replace(r.material, material); }, [&] { ApplyMaterial(material); });
}

void ASGPrimitive::SetTransparency(double opacity, uint32_t view, uint32_t mode) {
  if (mode > 1) return;
  ChangeRecords(
      view, true, [&](ViewState& r) { return ReplaceOpacity(r.material, opacity); }, [&] { ApplyOpacity(opacity); });
}

// A shared-material highlight is a selection mark, not a look of its own,
// so it leaves the view following view 1.
void ASGPrimitive::SetMaterialOverride(bool on, uint32_t view) {
  ChangeRecords(
      view, false, [&](ViewState& r) { return Replace(r.sharedMaterial, on); }, [&] { SetUseSharedMaterial(on); });
}

void ASGPrimitive::SetColor(const double rgb[3], double specularMix, uint32_t view) {
  MaterialState material;
  for (int i = 0; i < 3; ++i) {
    material.Ambient()[i] = rgb[i];
    material.Diffuse()[i] = rgb[i];
    material.Specular()[i] = rgb[i] + specularMix * (1.0 - rgb[i]);
    material.Emission()[i] = 0.0;
  }
  material.Shininess() = 0.7;
  material.Opacity() = FindOrCreate(view).material.GetOpacity();
  SetMaterial(material, view, 0);
}

bool ASGPrimitive::IsVisible(uint32_t view) const {
  return const_cast<ASGPrimitive*>(this)->FindOrCreate(view).visible;
}

bool ASGPrimitive::IsMaterialOverride() const {
  return const_cast<ASGPrimitive*>(this)->FindOrCreate(2).sharedMaterial;
}

bool ASGPrimitive::FollowsAllViews(uint32_t view) const {
  if (view < kStampedViews && records_[view]) return records_[view]->followsAllViews;
  auto found = viewStates_.find(static_cast<int32_t>(view));
  return found != viewStates_.end() && found->second.followsAllViews;
}

// ---- Bounds ----

void ASGPrimitive::AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) {
  if (visibleOnly && !IsVisible(currentView_)) return;
  for (const BoundingSphere& sphere : GetBoundList()) {
    if (sphere.size >= minSize) list.push_back(sphere);
  }
}

std::vector<BoundingSphere> ASGPrimitive::GetBoundingSpheres(bool visibleOnly, double minSize) {
  if (!visibleOnly && minSize <= 0.0) return GetBoundList();
  std::vector<BoundingSphere> list;
  AppendBoundingSpheres(list, visibleOnly, minSize);
  return list;
}

void ASGPrimitive::ComputeBound() {
  const osg::BoundingSphere& sphere = geode_->getBound();
  ClearBoundList();
  const osg::Vec3d centre = osg::Vec3d(sphere.center()) * osg::Matrixd(GetPoseMatrix().data());
  AddBoundEntry(BoundingSphere{{centre.x(), centre.y(), centre.z()}, sphere.radius(), 0.0});
}

// ---- Switching views ----

bool ASGPrimitive::AppliedDiffers(const ViewState& record) const {
  if (applied_.visible != record.visible || applied_.wireframe != record.wireframe ||
      applied_.sharedMaterial != record.sharedMaterial)
    return true;
  for (size_t i = 0; i < record.material.values.size(); ++i) {
    if (std::abs(applied_.material.values[i] - record.material.values[i]) > 0.001) return true;
  }
  return false;
}

void ASGPrimitive::ApplyRecord(const ViewState& record) {
  ApplyVisible(record.visible);
  ApplyWireframe(record.wireframe);
  ApplyMaterial(record.material);
  SetUseSharedMaterial(record.sharedMaterial);
}

void ASGPrimitive::SetCurrentView(uint32_t view) {
  // The view a primitive starts at is shown on the first call all the same.
  if (view == currentView_ && viewShown_) return;
  // A stamped view has a record, so the shown view's is not created here.
  const bool leftStamped = currentView_ < kStampedViews && recordStamps_[currentView_] != 0;
  if (leftStamped && view < kStampedViews && recordStamps_[view] == appliedStamp_ && appliedStamp_ != 0) {
    currentView_ = view;
    return;
  }
  FindOrCreate(currentView_);
  // Both records exist from here on, so no insertion moves this one.
  const ViewState& record = FindOrCreate(view);
  // Before applying: a tube shown here may set its material again.
  viewShown_ = true;
  if (AppliedDiffers(record)) ApplyRecord(record);
  if (!AppliedDiffers(record)) StampShown(view);
  currentView_ = view;
}

void ASGPrimitive::CopyViewStates(const ViewStateMap& map, uint32_t view) {
  currentView_ = view;
  AssignViewStates(map);
  const ViewState record = FindOrCreate(view);
  viewShown_ = true;
  if (AppliedDiffers(record)) ApplyRecord(record);
  if (!AppliedDiffers(record)) StampShown(view);
}

void ASGPrimitive::AssignViewStates(const ViewStateMap& map) {
  recordStamps_.fill(0);
  records_.fill(nullptr);
  viewShown_ = false;
  if (&map != &viewStates_) viewStates_ = map;
  CountVisibilityChange();
}

void ASGPrimitive::ResetViewState(uint32_t view, uint32_t mode) {
  if (mode > 1 || view == 1) return;
  ViewState copy = Record(1);
  copy.view = static_cast<int32_t>(view);
  ViewState& record = Record(view);
  record = copy;
  if (view == ContainerView()) ApplyRecord(copy);
}

void ASGPrimitive::SetVisibleInAllViews(bool on) {
  std::vector<int32_t> views;
  for (const auto& entry : viewStates_) views.push_back(entry.first);
  for (int32_t view : views) SetVisible(on, static_cast<uint32_t>(view), 0);
}

void ASGPrimitive::CopyVisibility(const ViewStateMap& map) {
  for (const auto& [index, record] : map) SetVisible(record.visible, static_cast<uint32_t>(record.view), 0);
}

// ---- Vector helpers ----

double Distance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Length(d);
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool Normalize(double v[3]) {
  const double length = Length(v);
  if (!(length > 0.0)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

}  // namespace asg
