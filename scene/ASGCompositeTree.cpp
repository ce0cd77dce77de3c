// The composite's children, OpenSceneGraph building, the per-step refresh,
// bounding spheres, links and captured display states.
#include <algorithm>
#include <cmath>
#include <osg/Group>
#include <osg/MatrixTransform>

#include "VynScript/ObjectNames.h"
#include "VynScript/VynFolder.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGWidget.h"
#include "scene/OSGLinkGeode.h"
#include "scene/PlacedTransform.h"

namespace asg {

namespace {

// The box of a node whose spheres span no volume.
constexpr std::array<double, 6> kUnitBox{0.5, 0.5, 0.5, -0.5, -0.5, -0.5};

ASGCompositeObject* AsComposite(ASGObject* node) { return dynamic_cast<ASGCompositeObject*>(node); }

// The largest scale factor of the matrix's linear part. Its rows carry the
// factors of a scale applied before the rotation and its columns those of a
// scale applied after it, so the larger of the two maxima is the factor in
// either order. Matrixd::getScale reads the columns only, which for a
// non-uniform scale before a rotation gives less than the largest factor
// and a sphere that no longer holds its geometry.
double LargestStretch(const osg::Matrixd& m) {
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double row = m(i, 0) * m(i, 0) + m(i, 1) * m(i, 1) + m(i, 2) * m(i, 2);
    const double column = m(0, i) * m(0, i) + m(1, i) * m(1, i) + m(2, i) * m(2, i);
    largest = std::max({largest, row, column});
  }
  return std::sqrt(largest);
}

}  // namespace

// ---- Children ----

bool ASGCompositeObject::AddChild(ASGObject* child) {
  if (!child) return false;
  for (const auto& existing : children_)
    if (existing.get() == child) return false;
  children_.emplace_back(child);
  pending_.push_back(child);
  // A composite is visible through its children.
  CountVisibilityChange();
  // The new child still waits for its first re-apply.
  CountMaterialChange();
  return true;
}

void ASGCompositeObject::AttachPendingChildren() {
  for (ASGObject* child : pending_) group_->addChild(child->GetNode());
  pending_.clear();
}

bool ASGCompositeObject::RemoveChildFromLists(ASGObject* child) {
  pending_.erase(std::remove(pending_.begin(), pending_.end(), child), pending_.end());
  const auto found =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (found == children_.end()) return false;
  found->release();
  children_.erase(found);
  CountVisibilityChange();
  std::erase(sphereDisplay_, child);
  return true;
}

bool ASGCompositeObject::RemoveChild(ASGObject* child) {
  const auto found =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (found == children_.end()) return false;
  if (container_) container_->Deselect(child, 2);
  group_->removeChild(child->GetNode());
  pending_.erase(std::remove(pending_.begin(), pending_.end(), child), pending_.end());
  std::erase(sphereDisplay_, child);
  children_.erase(found);
  CountVisibilityChange();
  return true;
}

void ASGCompositeObject::DeleteChildren() {
  pending_.clear();
  sphereDisplay_.clear();
  children_.clear();
  CountVisibilityChange();
}

std::vector<ASGObject*> ASGCompositeObject::GetChildren() const {
  std::vector<ASGObject*> out;
  out.reserve(children_.size());
  for (const auto& child : children_) out.push_back(child.get());
  return out;
}

ASGWidget* ASGCompositeObject::FindWidget(osg::Geode* geode) const {
  auto* link = dynamic_cast<OSGLinkGeode*>(geode);
  const ASGObject* owner = link ? link->GetOwner() : nullptr;
  if (!owner) return nullptr;
  for (const auto& widget : widgets_)
    for (const ASGObject* part : widget->GetParts())
      if (part && part->Contains(owner)) return widget.get();
  return singleWidget_ && Contains(owner) ? singleWidget_.get() : nullptr;
}

void ASGCompositeObject::AddWidget(ASGWidget* widget) { widgets_.emplace_back(widget); }

void ASGCompositeObject::SetWidget(ASGWidget* widget) { singleWidget_.reset(widget); }

// ---- Building ----

osg::Node* ASGCompositeObject::BuildNode() {
  group_->removeChildren(0, group_->getNumChildren());
  for (const auto& child : children_) group_->addChild(child->BuildNode());
  pending_.clear();
  built_ = true;
  return transform_;
}

osg::Node* ASGCompositeObject::GetNode() { return built_ ? transform_ : BuildNode(); }

void ASGCompositeObject::ForgetSpheresInFullUpdate() {
  if (container_ && container_->IsFullUpdate()) cacheValid_[0] = cacheValid_[1] = false;
}

void ASGCompositeObject::Update(bool full, bool flag2, bool flag3) {
  if (children_.empty()) return;
  ForgetSpheresInFullUpdate();
  // A refresh that changes nothing is bound by fetching each child: ask for
  // the next one while this one updates.
  const size_t count = children_.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 < count) __builtin_prefetch(children_[i + 1].get());
    children_[i]->Update(full, flag2, flag3);
  }
  // A walk of the boxes made by a child during this update (a label asking
  // for the model's centre) filled this node's caches while the children
  // after it still stood where the last step left them.
  ForgetSpheresInFullUpdate();
}

void ASGCompositeObject::FinishDeferredWork() {
  for (const auto& child : children_) child->FinishDeferredWork();
}

void ASGCompositeObject::CreateGeometryRecursive(uint32_t mode) {
  const bool propagates = PropagatesToChildren(mode);
  if (propagates) CreateGeometry();
  for (const auto& child : children_)
    if (ASGCompositeObject* composite = AsComposite(child.get()))
      composite->CreateGeometryRecursive(propagates ? 0 : mode);
}

void ASGCompositeObject::ReleaseGeometryRecursive(uint32_t mode) {
  const bool propagates = PropagatesToChildren(mode);
  if (propagates) ReleaseGeometry();
  for (const auto& child : children_)
    if (ASGCompositeObject* composite = AsComposite(child.get()))
      composite->ReleaseGeometryRecursive(propagates ? 0 : mode);
}

// ---- Bounding spheres ----

void ASGCompositeObject::AppendBoundingSpheres(std::vector<BoundingSphere>& list, bool visibleOnly, double minSize) {
  const int slot = visibleOnly ? 1 : 0;
  if (minSize <= 0 && cacheValid_[slot]) {
    list.insert(list.end(), sphereCache_[slot].begin(), sphereCache_[slot].end());
    return;
  }
  for (const auto& child : children_) child->AppendBoundingSpheres(list, visibleOnly, minSize);
}

std::vector<BoundingSphere> ASGCompositeObject::GetBoundingSpheres(bool visibleOnly, double minSize) {
  const int slot = visibleOnly ? 1 : 0;
  const bool refill = minSize <= 0;
  if (refill && cacheValid_[slot]) return sphereCache_[slot];
  if (refill) sphereCache_[slot].clear();
  // A transform drawing with the place its node keeps holds no matrix of
  // its own.
  const auto* placed = dynamic_cast<const APlacedTransform*>(transform_);
  const osg::Matrixd matrix = placed ? placed->GetDrawnMatrix() : transform_->getMatrix();
  const double factor = LargestStretch(matrix);
  std::vector<BoundingSphere> result;
  for (const auto& child : children_) {
    for (BoundingSphere sphere : child->GetBoundingSpheres(visibleOnly, minSize)) {
      sphere.radius *= factor;
      // Row vectors: the point times the matrix.
      const osg::Vec3d centre = matrix.preMult(osg::Vec3d(sphere.centre[0], sphere.centre[1], sphere.centre[2]));
      sphere.centre = {centre.x(), centre.y(), centre.z()};
      result.push_back(sphere);
      if (refill) sphereCache_[slot].push_back(sphere);
    }
  }
  if (refill) cacheValid_[slot] = true;
  return result;
}

void ASGCompositeObject::SetSphereSize(double size) {
  for (const auto& child : children_) child->SetSphereSize(size);
  cacheValid_[0] = cacheValid_[1] = false;
}

void ASGCompositeObject::InvalidateSpheres() {
  for (const auto& child : children_) child->InvalidateSpheres();
  cacheValid_[0] = cacheValid_[1] = false;
}

void ASGCompositeObject::InvalidateSphereCachesUpward() {
  for (ASGCompositeObject* node = this; node; node = node->parent_) node->cacheValid_[0] = node->cacheValid_[1] = false;
}

void ASGCompositeObject::ShowBoundingSpheres() {
  const std::vector<ASGObject*> shown = std::move(sphereDisplay_);
  sphereDisplay_.clear();
  for (ASGObject* sphere : shown) RemoveChild(sphere);
  // The caches may still hold the spheres of the display just removed.
  cacheValid_[0] = cacheValid_[1] = false;
  // The new spheres sit under this node's transform, so they take the
  // children's spheres in this node's frame; the node's own spheres are in
  // its parent's frame and would be moved by the transform a second time.
  std::vector<BoundingSphere> spheres;
  for (const auto& child : children_) {
    std::vector<BoundingSphere> own = child->GetBoundingSpheres(false, 0.0);
    spheres.insert(spheres.end(), own.begin(), own.end());
  }
  const double blue[3] = {0.3, 0.3, 0.9};
  for (const BoundingSphere& bound : spheres) {
    auto* sphere = new ASGPrimitiveSphere(container_, this, true);
    sphere->SetDetailRatio(0.4);
    sphere->AssignViewStates(viewStates_);
    sphere->SetPosition(bound.centre[0], bound.centre[1], bound.centre[2]);
    sphere->SetRadius(std::max(bound.radius, 0.01));
    AddChild(sphere);
    sphere->SetParent(this);
    sphere->SetColor(blue, 1.0, 1);
    sphere->SetTransparency(0.6, 1, 0);
    sphere->SetCurrentView(CurrentView());
    sphereDisplay_.push_back(sphere);
  }
  // A node already in the OpenSceneGraph tree shows them at once.
  if (built_) AttachPendingChildren();
  cacheValid_[0] = cacheValid_[1] = false;
}

std::array<double, 6> ASGCompositeObject::GetBoundingBox(bool visibleOnly, double minSize) {
  std::array<double, 3> high{-1e50, -1e50, -1e50};
  std::array<double, 3> low{1e50, 1e50, 1e50};
  for (const BoundingSphere& sphere : GetBoundingSpheres(visibleOnly, minSize)) {
    for (int i = 0; i < 3; ++i) {
      high[i] = std::max(high[i], sphere.centre[i] + sphere.radius);
      low[i] = std::min(low[i], sphere.centre[i] - sphere.radius);
    }
  }
  if (high[0] > low[0] && high[1] > low[1] && high[2] > low[2])
    return {high[0], high[1], high[2], low[0], low[1], low[2]};
  return kUnitBox;
}

// ---- Links ----

ASGObject* ASGCompositeObject::GetLinkedNode() {
  if (dynamic_cast<ASGLink*>(this)) return this;
  return parent_ ? parent_->GetLinkedNode() : nullptr;
}

ASGObject* ASGCompositeObject::GetIllustrator() { return parent_ ? parent_->GetIllustrator() : nullptr; }

std::string ASGCompositeObject::GetLinkedObjectName() {
  const auto* link = dynamic_cast<ASGLink*>(GetLinkedNode());
  return link && link->GetLinkedObject() ? GetCompleteName(link->GetLinkedObject()) : std::string();
}

// ---- Display states ----

DisplayState ASGCompositeObject::CaptureDisplayState() {
  DisplayState record;
  for (const auto& child : children_) {
    ASGCompositeObject* composite = AsComposite(child.get());
    if (!composite || composite->GetGroupFlag()) continue;
    DisplayState childRecord = composite->CaptureDisplayState();
    if (!childRecord.name.empty()) record.children.push_back(std::move(childRecord));
  }
  return record;
}

DisplayState ASGComposite::CaptureDisplayState() {
  DisplayState record = ASGCompositeObject::CaptureDisplayState();
  record.name = GetLinkedObject() ? GetCompleteName(GetLinkedObject()) : std::string();
  return record;
}

bool ASGCompositeObject::RestoreDisplayState(const DisplayState& record, const std::vector<VynObject*>& objects) {
  bool restored = true;
  std::string name;
  for (const DisplayState& child : record.children) {
    for (VynObject* object : objects) {
      if (!object || !object->IsFolder() || GetCompleteName(object, name) != child.name) continue;
      if (ASGCompositeObject* node = static_cast<VynFolder*>(object)->GetSceneNode())
        restored = node->RestoreDisplayState(child, objects) && restored;
    }
  }
  return restored;
}

void ASGCompositeObject::RememberDisplayState() {
  for (const auto& child : children_)
    if (ASGCompositeObject* composite = AsComposite(child.get()); composite && !composite->GetGroupFlag())
      composite->RememberDisplayState();
}

}  // namespace asg
