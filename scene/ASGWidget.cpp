/*
 * Keeps the state of a manipulator drag and supplies the geometry for turning about one axis. A
 * drag runs through BeginDrag, Drag and EndDrag, which record the interaction state; in this base
 * only EndDrag notifies the observers, and derived widgets supply the real motion. The frame
 * conversions come from the owner's place in the scene graph, while the circle projector turns a
 * pointer ray into a point on a ring and two such points into a rotation.
 */
#include "scene/ASGWidget.h"

#include <algorithm>
#include <cmath>
#include <osg/Group>
#include <osg/Notify>
#include <osg/Transform>
#include <osgManipulator/Dragger>

#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/SceneGeometry.h"

namespace asg {

// ---- Widget base ----

ASGWidget::ASGWidget(ASGContainer* container, ASGCompositeObject* owner) : owner_(owner), container_(container) {}

ASGWidget::~ASGWidget() = default;

void ASGWidget::NotifyObservers() {
  // Index loop: an observer may add another while it is notified.
  for (size_t i = 0; i < observers_.size(); ++i)
    if (observers_[i]) observers_[i]->Notify(this);
}

bool ASGWidget::AddPart(ASGObject* part) {
  if (std::find(parts_.begin(), parts_.end(), part) != parts_.end()) return false;
  parts_.push_back(part);
  return true;
}

osgManipulator::Projector* ASGWidget::SetupProjector(osg::Camera*, ASGObject*, bool&) { return nullptr; }

// Either way the node gets one keeper: the owner node, or the widget's own list when there is
// none.
void ASGWidget::Hang(ASGObject* node) {
  if (owner_)
    owner_->AddChild(node);
  else
    unowned_.emplace_back(node);
}

void ASGWidget::SetPlane(ASGPlane* plane) { plane_.reset(plane); }

osg::NodePath ASGWidget::OwnerPath() const {
  osg::NodePath path;
  if (!owner_ || !owner_->GetGroup()) return path;
  // The visitor climbs from the group, so the path starts at the owner and ends at the topmost
  // node. Group, transform, root becomes transform, group once the root is dropped and the order
  // reversed, as OSG expects it from the top down.
  FindNodePathToRootVisitor visitor(path);
  owner_->GetGroup()->accept(visitor);
  // The topmost node is the scene's root transform, which the viewer
  // applies itself.
  if (!path.empty()) path.pop_back();
  std::reverse(path.begin(), path.end());
  return path;
}

// Worked out anew on each call, so it follows an owner that has moved.
osg::Matrixd ASGWidget::GetLocalToWorld() { return osg::computeLocalToWorld(OwnerPath(), true); }

osg::Matrixd ASGWidget::GetWorldToLocal() { return osg::computeWorldToLocal(OwnerPath(), true); }

osg::Vec3d ASGWidget::Drag(const osg::Vec3d&, const osg::Vec3d&) {
  state_ = kStep;
  return osg::Vec3d(0.0, 0.0, 0.0);
}

void ASGWidget::BeginDrag(const osg::Vec3d&) {
  state_ = kBegin;
  dragging_ = true;
}

void ASGWidget::EndDrag(const osg::Vec3d&) {
  // State and flag are set first, so that an observer asking during the notification already sees
  // the drag as ended.
  state_ = kEnd;
  dragging_ = false;
  NotifyObservers();
}

// The interaction state keeps its last value; only the dragging flag is cleared.
void ASGWidget::Reset() { dragging_ = false; }

void ASGWidget::MarkMoved() {
  if (!container_) return;
  container_->SetSceneChanged(true);
  container_->SetWidgetMoved(true);
}

// ---- Circle projector ----

OSGCircleProjector::OSGCircleProjector(const osg::Vec3d& centre, const osg::Quat& orientation, double radius) {
  SetCircle(centre, orientation, radius);
}

void OSGCircleProjector::SetCircle(const osg::Vec3d& centre, const osg::Quat& orientation, double radius) {
  centre_ = centre;
  orientation_ = orientation;
  radius_ = radius;
  // Has to precede the plane, which is built from this normal.
  normal_ = orientation * osg::Vec3d(0.0, 0.0, 1.0);
  plane_ = osg::Plane(normal_, centre_);
}

bool OSGCircleProjector::project(const osgManipulator::PointerInfo& pi, osg::Vec3d& projectedPoint) const {
  if (!plane_.valid()) {
    if (osg::isNotifyEnabled(osg::WARN))
      osg::notify(osg::WARN) << "Warning: Invalid plane set. CircleProjector::project() failed." << std::endl;
    return false;
  }
  osg::Vec3d nearPoint, farPoint;
  pi.getNearFarPoints(nearPoint, farPoint);
  nearPoint = nearPoint * getWorldToLocal();
  farPoint = farPoint * getWorldToLocal();
  const osg::Vec3d d = farPoint - nearPoint;

  // Subtracting the transformed origin removes the translation, leaving only the direction.
  osg::Vec3d worldNormal = normal_ * getLocalToWorld() - osg::Vec3d(0.0, 0.0, 0.0) * getLocalToWorld();
  if (worldNormal.length() > 0.0) worldNormal.normalize();
  // Seen edge on, the circle's own plane would take the hit far away or not
  // at all: the plane facing the eye keeps the ring draggable.
  const osg::Plane plane = std::abs(pi.getEyeDir() * worldNormal) < 0.05 ? osg::Plane(pi.getEyeDir(), centre_) : plane_;
  const osg::Vec3d n(plane[0], plane[1], plane[2]);
  const double denominator = n * d;
  // A ray parallel to the plane meets it nowhere.
  if (denominator == 0.0 || !std::isfinite(denominator)) return false;
  // Solves n * (near - d * t) + plane[3] = 0. For the plane z = 0, near (1, 0, 10) and far (1, 0,
  // -10), t is -0.5 and the hit is (1, 0, 0); with radius 2 the projected point is (2, 0, 0).
  const double t = (n * nearPoint + plane[3]) / denominator;
  const osg::Vec3d hit = nearPoint - d * t;

  const osg::Vec3d r = hit - centre_;
  const double length = r.length();
  // A hit exactly on the centre has no direction to push along, so the circle's own x direction
  // stands in.
  projectedPoint = length > 0.0 ? r * (radius_ / length) : orientation_ * osg::Vec3d(radius_, 0.0, 0.0);
  return true;
}

osg::Quat OSGCircleProjector::GetRotation(const osg::Vec3d& p1, const osg::Vec3d& p2, bool p1OnCircle,
                                          bool p2OnCircle) const {
  osg::Quat rotation;
  // Both points are relative to the centre and so serve directly as directions. The turn is the
  // shorter one, at most 180 degrees.
  if (p1OnCircle && p2OnCircle) rotation.makeRotate(p1, p2);
  return rotation;
}

}  // namespace asg
