// The rotate and translate widgets.
#include "scene/ASGManipulators.h"

#include <osg/Camera>
#include <osgManipulator/Projector>

#include "scene/ASGContainer.h"
#include "scene/ASGWidgetParts.h"
#include "scene/SceneGeometry.h"

namespace asg {

// Makes an indicator as a child of the widget and builds its parts at once instead of waiting for
// a first showing, so the widget can set its rotation or vector from the start.
template <class Indicator>
Indicator* ASGWidget::NewIndicator(double largest, double smallest) {
  auto* indicator = new Indicator(container_, this, largest, smallest, owner_);
  Hang(indicator);
  indicator->LazyBuild();
  // Indicators appear only in the main view, and only during a drag.
  indicator->SetVisible(false, 1, 0);
  return indicator;
}

namespace {

// Euler parameters here are stored with w first, while osg::Quat takes x, y, z, w: {1, 0, 0, 0}
// becomes Quat(0, 0, 0, 1), the identity.
osg::Quat QuatOf(const std::array<double, 4>& q) { return osg::Quat(q[1], q[2], q[3], q[0]); }
std::array<double, 4> EulerOf(const osg::Quat& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The axis of a ring or angle kind; null for kinds without one.
const osg::Vec3d* AxisOfKind(int32_t kind) {
  // Static, because callers keep a pointer into the array after the call returns.
  static const osg::Vec3d kAxes[3] = {osg::Vec3d(1, 0, 0), osg::Vec3d(0, 1, 0), osg::Vec3d(0, 0, 1)};
  return kind >= 0 && kind <= 2 ? &kAxes[kind] : nullptr;
}

}  // namespace

// ---- Rotate widget ----

ASGRotateWidget::ASGRotateWidget(ASGContainer* container, ASGCompositeObject* owner, const RotateWidgetConfig& config,
                                 double largest, double smallest)
    : ASGWidget(container, owner), axisMode_(config.axisMode), kinds_(config.kinds) {
  for (int32_t k = 1; k <= 3; ++k) {
    if (!config.rings[k - 1]) continue;
    // In axis mode the ring's number and its axis are independent: kinds {2, 0, 1} make ring 1
    // turn about z, ring 2 about x and ring 3 about y.
    const int32_t given = kinds_[k - 1];
    // In axis mode a ring of no axis still shows as the x ring.
    const int32_t kind = axisMode_ ? (given == 1 || given == 2 ? given : 0) : k - 1;
    auto* ring = new ASGRotateIllustrator(container, this, largest, smallest, kind, owner);
    // The number selects the entry of angles_ a drag changes. DragAboutAxis ignores a ring whose
    // number is not positive.
    if (axisMode_) ring->SetAxisNumber(k);
    Hang(ring);
    AddPart(ring);
    ring->LazyBuild();
    rings_[k - 1] = ring;
  }
  if (!axisMode_ && config.fourthRing) {
    // This ring gets no axis number and no place in rings_, so SetAxisAngles does not turn it.
    fourth_ = new ASGRotateIllustrator(container, this, largest, smallest, 4, owner);
    Hang(fourth_);
    AddPart(fourth_);
    fourth_->LazyBuild();
  }
  rotateIndicator_ = NewIndicator<ASGRotateIndicator>(largest, smallest);
  frameIndicator_ = NewIndicator<ASGRefFrameIndicator>(largest, smallest);
  if (container) container->SetWidgetsPresent(true);
}

ASGRotateWidget::~ASGRotateWidget() = default;

// A part brings its own projector; a drag without a part uses one sphere projector, made at the
// first need and kept. The choice is stored even when it is null, since the drag methods pick
// their calculation by the type of the stored projector.
osgManipulator::Projector* ASGRotateWidget::SetupProjector(osg::Camera* view, ASGObject* part, bool& created) {
  osgManipulator::Projector* projector = nullptr;
  if (part) {
    if (auto* illustrator = dynamic_cast<ASGIllustrator*>(part)) projector = illustrator->GetProjector(view, created);
  } else if (GetOwnerNode()) {
    if (!sphereProjector_) {
      sphereProjector_ = new osgManipulator::SpherePlaneProjector;
      sphereProjector_->setFront(true);
      created = true;
    }
    projector = sphereProjector_.get();
  }
  SetProjector(projector);
  return projector;
}

// Frozen during a drag: the widget itself may turn with the value it edits, and points measured in
// a turning frame would feed that turn back into the next step.
osg::Matrixd ASGRotateWidget::GetLocalToWorld() {
  if (!IsDragging()) cachedLocalToWorld_ = ASGWidget::GetLocalToWorld();
  return cachedLocalToWorld_;
}

// Outside a drag this also refreshes the cached matrix, so both directions agree on the same
// frozen frame once dragging starts.
osg::Matrixd ASGRotateWidget::GetWorldToLocal() {
  if (IsDragging()) return osg::Matrixd::inverse(cachedLocalToWorld_);
  const osg::Matrixd m = ASGWidget::GetWorldToLocal();
  cachedLocalToWorld_ = osg::Matrixd::inverse(m);
  return m;
}

// The total carries over from drag to drag, while the drag part starts from nothing. With a total
// of 0.5, start becomes 0.5; a turn of 0.2 then gives drag 0.2 and total 0.7. The values are set
// before the observers are told, as they may read them.
void ASGRotateWidget::BeginDrag(const osg::Vec3d& point) {
  ASGWidget::BeginDrag(point);
  if (axisMode_) {
    for (AxisAngles& a : angles_) {
      a.start = a.total;
      a.drag = 0.0;
    }
  } else {
    start_ = total_;
    drag_ = {1.0, 0.0, 0.0, 0.0};
  }
  NotifyObservers();
}

// Without a circle projector or a numbered ring no angle changes, though Drag still notifies the
// observers.
void ASGRotateWidget::DragAboutAxis(const osg::Vec3d& previous, const osg::Vec3d& current) {
  auto* projector = dynamic_cast<OSGCircleProjector*>(GetProjector());
  auto* ring = dynamic_cast<ASGRotateIllustrator*>(GetActivePart());
  if (!projector || !ring || ring->GetAxisNumber() <= 0) return;
  const int32_t k = ring->GetAxisNumber();
  activeAxis_ = k;
  double theta = 0.0;
  osg::Vec3d u;
  projector->GetRotation(previous, current, true, true).getRotate(theta, u);
  const std::array<double, 3> axis = ring->GetAxis();
  const osg::Vec3d n(axis[0], axis[1], axis[2]);
  // The quaternion yields a turn about either sense of the axis. A turn of -0.1 about z comes back
  // as 0.1 about -z; the dot product is negative, so theta becomes -0.1.
  if (u * n < 0.0) theta = -theta;
  AxisAngles& a = angles_[k - 1];
  a.step = theta;
  // Angles are summed without wrapping, so several full turns stay distinguishable from none.
  a.drag += theta;
  a.total += theta;
  MarkMoved();
  if (rotateIndicator_) rotateIndicator_->SetRotation(EulerOf(osg::Quat(a.drag, n)));
}

void ASGRotateWidget::DragFree(const osg::Vec3d& previous, const osg::Vec3d& current) {
  activeAxis_ = 0;
  osgManipulator::Projector* projector = GetProjector();
  bool turned = false;
  osg::Quat s;
  if (auto* circle = dynamic_cast<OSGCircleProjector*>(projector)) {
    s = circle->GetRotation(previous, current, true, true);
    turned = true;
  } else if (auto* sphere = dynamic_cast<osgManipulator::SpherePlaneProjector*>(projector)) {
    // The projector needs to know whether the previous point lay on the sphere or on the plane
    // around it, so that state is remembered from step to step.
    s = sphere->getRotation(previous, previousOnSphere_, current, sphere->isProjectionOnSphere(), 0.0f);
    previousOnSphere_ = sphere->isProjectionOnSphere();
    turned = true;
  }
  if (turned) {
    step_ = EulerOf(s);
    // In OSG's product the left factor acts first: the new step is applied after the turn made so
    // far. Swapping the factors would apply it before.
    drag_ = EulerOf(QuatOf(drag_) * s);
    total_ = EulerOf(QuatOf(total_) * s);
    MarkMoved();
  }
  if (rotateIndicator_) rotateIndicator_->SetRotation(drag_);
}

osg::Vec3d ASGRotateWidget::Drag(const osg::Vec3d& previous, const osg::Vec3d& current) {
  ASGWidget::Drag(previous, current);
  if (axisMode_)
    DragAboutAxis(previous, current);
  else
    DragFree(previous, current);
  // Chosen before the observers run, so a change they make to the setting counts from the next
  // step.
  const osg::Vec3d result = GetReturnPrevious() ? previous : current;
  NotifyObservers();
  return result;
}

void ASGRotateWidget::EndDrag(const osg::Vec3d& point) { ASGWidget::EndDrag(point); }

void ASGRotateWidget::Reset() {
  ASGWidget::Reset();
  if (axisMode_) {
    angles_ = {};
  } else {
    total_ = step_ = start_ = drag_ = {1.0, 0.0, 0.0, 0.0};
  }
}

double ASGRotateWidget::GetAxisAngle(int32_t k) const { return Axis(k) ? Axis(k)->total : 0.0; }
double ASGRotateWidget::GetAxisStepAngle(int32_t k) const { return Axis(k) ? Axis(k)->step : 0.0; }
double ASGRotateWidget::GetAxisStartAngle(int32_t k) const { return Axis(k) ? Axis(k)->start : 0.0; }
double ASGRotateWidget::GetAxisDragAngle(int32_t k) const { return Axis(k) ? Axis(k)->drag : 0.0; }

void ASGRotateWidget::ConsumeAxisDragAngle(int32_t k, double angle) {
  if (AxisAngles* a = Axis(k)) a->drag -= angle;
}
void ASGRotateWidget::SetAxisAngle(int32_t k, double angle) {
  if (AxisAngles* a = Axis(k)) a->total = angle;
}
void ASGRotateWidget::SetAxisStepAngle(int32_t k, double angle) {
  if (AxisAngles* a = Axis(k)) a->step = angle;
}
void ASGRotateWidget::SetAxisStartAngle(int32_t k, double angle) {
  if (AxisAngles* a = Axis(k)) a->start = angle;
}
void ASGRotateWidget::SetAxisDragAngle(int32_t k, double angle) {
  if (AxisAngles* a = Axis(k)) a->drag = angle;
}

// Poses the rings as a chain: each ring gets its own angle combined with those of the rings before
// it. Free mode has no such angles, so the call does nothing there.
void ASGRotateWidget::SetAxisAngles(double a, double b, double c) {
  if (!axisMode_) return;
  const double angles[3] = {a, b, c};
  std::array<osg::Quat, 3> r;
  osg::Quat previous;
  for (int32_t k = 0; k < 3; ++k) {
    // A missing ring breaks the chain: the next angle starts afresh.
    if (rings_[k]) {
      const osg::Vec3d* axis = AxisOfKind(kinds_[k]);
      const osg::Quat about = axis ? osg::Quat(angles[k], *axis) : osg::Quat();
      // Each angle turns in the frame the angles before it left.
      r[k] = about * previous;
      rings_[k]->SetOwnRotation(EulerOf(r[k]));
      // Overwritten for each ring present, so the frame indicator ends with the rotation of the
      // last one.
      if (frameIndicator_) frameIndicator_->SetRotation(EulerOf(r[k]));
    }
    previous = r[k];
  }
  // The indicator follows the ring dragged last, and stays unturned until a ring has been dragged.
  if (rotateIndicator_)
    rotateIndicator_->SetOwnRotation(activeAxis_ >= 1 && activeAxis_ <= 3 ? EulerOf(r[activeAxis_ - 1])
                                                                          : std::array<double, 4>{1, 0, 0, 0});
}

// ---- Translate widget ----

ASGTranslateWidget::ASGTranslateWidget(ASGContainer* container, ASGCompositeObject* owner,
                                       const TranslateWidgetConfig& config, double largest, double smallest)
    : ASGWidget(container, owner) {
  for (int32_t kind = 0; kind < 7; ++kind) {
    if (!config.parts[kind]) continue;
    auto* part = new ASGTranslateIllustrator(container, this, largest, smallest, kind, owner);
    Hang(part);
    AddPart(part);
    part->LazyBuild();
    parts_[kind] = part;
  }
  translateIndicator_ = NewIndicator<ASGTranslateIndicator>(largest, smallest);
  vectorIndicator_ = NewIndicator<ASGVectorIndicator>(largest, smallest);
  if (container) container->SetWidgetsPresent(true);
}

ASGTranslateWidget::~ASGTranslateWidget() = default;

// Without a part, the drag runs in a plane through the owner's position that faces the viewer.
// That projector is new at each call and no reference to it is kept here, so the caller must take
// hold of it.
osgManipulator::Projector* ASGTranslateWidget::SetupProjector(osg::Camera* view, ASGObject* part, bool& created) {
  if (part) {
    auto* illustrator = dynamic_cast<ASGIllustrator*>(part);
    return illustrator ? illustrator->GetProjector(view, created) : nullptr;
  }
  if (!GetOwnerNode() || !view) return nullptr;
  osg::Vec3d eye, centre, up;
  // With a look distance of 1 the centre lies one unit ahead of the eye: for an eye at (0, 0, 10)
  // looking down z it is (0, 0, 9), and the normal is (0, 0, 1).
  view->getViewMatrixAsLookAt(eye, centre, up, 1.0);
  osg::Vec3d normal = eye - centre;
  if (normal.length() > 0.0) normal.normalize();
  const std::array<double, 3> p = GetOwnerNode()->GetPosition();
  created = true;
  return new osgManipulator::PlaneProjector(osg::Plane(normal, osg::Vec3d(p[0], p[1], p[2])));
}

void ASGTranslateWidget::BeginDrag(const osg::Vec3d& point) {
  ASGWidget::BeginDrag(point);
  drag_ = {0.0, 0.0, 0.0};
  NotifyObservers();
}

osg::Vec3d ASGTranslateWidget::Drag(const osg::Vec3d& previous, const osg::Vec3d& current) {
  ASGWidget::Drag(previous, current);
  for (int i = 0; i < 3; ++i) {
    step_[i] = current[i] - previous[i];
    drag_[i] += step_[i];
    total_[i] += step_[i];
  }
  osg::Vec3d result = GetReturnPrevious() ? previous : current;
  MarkMoved();
  // Set before the observers run, so the indicator shows the displacement before they consume any
  // of it.
  if (translateIndicator_) translateIndicator_->SetDisplacement(drag_);
  NotifyObservers();
  // Must follow the notification, in which an observer may call ConsumeDragDisplacement. Dragging
  // from x = 0 to x = 3 with 2 consumed returns x = 1 and leaves a drag displacement of 1.
  // Clearing the correction afterwards keeps it from acting on the next step too.
  result += osg::Vec3d(correction_[0], correction_[1], correction_[2]);
  correction_ = {0.0, 0.0, 0.0};
  return result;
}

void ASGTranslateWidget::EndDrag(const osg::Vec3d& point) { ASGWidget::EndDrag(point); }

void ASGTranslateWidget::Reset() {
  ASGWidget::Reset();
  total_ = step_ = drag_ = {0.0, 0.0, 0.0};
}

void ASGTranslateWidget::SetPosition(const std::array<double, 3>& position) {
  ASGWidget::SetPosition(position);
  if (vectorIndicator_) vectorIndicator_->SetVector(position);
}

// Types 0 and 4 give a plane normal to y, type 3 to z, and 1, 2 and 5 to x, through the owner's
// position or the origin without an owner. For another type the plane is still handed to the
// widget, but left as constructed.
ASGPlane* ASGTranslateWidget::CreatePlane(int32_t type) {
  auto* plane = new ASGPlane;
  SetPlane(plane);
  if (type >= 0 && type <= 5) {
    double normal[3] = {1, 0, 0};
    if (type == 0 || type == 4) normal[0] = 0, normal[1] = 1;
    if (type == 3) normal[0] = 0, normal[2] = 1;
    const std::array<double, 3> p = GetOwnerNode() ? GetOwnerNode()->GetPosition() : std::array<double, 3>{0, 0, 0};
    plane->Set(normal, p.data());
  }
  return plane;
}

// The total displacement is not reduced. The correction is meant for the step in progress, so it
// is recorded only when the caller says a drag is under way.
void ASGTranslateWidget::ConsumeDragDisplacement(const std::array<double, 3>& d, bool duringDrag) {
  for (int i = 0; i < 3; ++i) drag_[i] -= d[i];
  if (duringDrag) correction_ = {-d[0], -d[1], -d[2]};
}

}  // namespace asg
