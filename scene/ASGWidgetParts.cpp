// Illustrators and indicators of the manipulator widgets.
#include "scene/ASGWidgetParts.h"

#include <algorithm>
#include <cmath>
#include <osg/Camera>
#include <osg/MatrixTransform>
#include <osg/Shape>
#include <osgManipulator/Projector>

#include "VynScript/VynFolder.h"
#include "scene/ASGContainer.h"
#include "scene/ASGIllustrations.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGWidget.h"
#include "scene/ASGWidgetHandles.h"

namespace asg {

namespace {

// The arrays hold w first. Dividing by the length here lets the tables below use plain numbers:
// {0, 1, 0, 1} is a half turn about the diagonal between x and z. An all-zero quaternion is
// returned as it is.
osg::Quat QuatOf(const std::array<double, 4>& q) {
  osg::Quat r(q[1], q[2], q[3], q[0]);
  const double length = r.length();
  if (length > 0.0) r /= length;
  return r;
}

bool WidgetMoved(const ASGContainer* container) { return container && container->IsWidgetMoved(); }

// Null when there is no widget, no owner node, or an owner that is not an ASGLink. The
// illustrators skip their own placement in that case, and WidgetPartSize leaves the size alone.
ASGLink* OwnerLink(const ASGWidget* widget) {
  ASGCompositeObject* owner = widget ? widget->GetOwnerNode() : nullptr;
  return owner ? dynamic_cast<ASGLink*>(owner) : nullptr;
}

void Place(ASGPrimitive& primitive, const std::array<double, 4>& q, const std::array<double, 3>& p) {
  primitive.SetOrientation(q[0], q[1], q[2], q[3]);
  primitive.SetPosition(p[0], p[1], p[2]);
}

// The axis indexes the array directly, so it has to be 0, 1 or 2. Along(1, 0.44) is {0, 0.44, 0}.
std::array<double, 3> Along(int axis, double distance) {
  std::array<double, 3> p{0, 0, 0};
  p[axis] = distance;
  return p;
}

// A plane projector on the plane through the point facing the view's eye.
osgManipulator::Projector* EyePlaneProjector(osg::Camera* view, const std::array<double, 3>& point) {
  osg::Vec3d eye, centre, up;
  view->getViewMatrixAsLookAt(eye, centre, up, 1.0);
  // From the looked-at point towards the eye, so the plane lies parallel to the screen. A drag on
  // it moves the point sideways without changing its depth.
  osg::Vec3d normal = eye - centre;
  if (normal.length() > 0.0) normal.normalize();
  return new osgManipulator::PlaneProjector(osg::Plane(normal, osg::Vec3d(point[0], point[1], point[2])));
}

// Swaps the projector a part owns. The new one is referenced before the old one is released, so
// passing the projector already held does not delete it. Passing null just lets go, which is what
// the destructors do.
void Hold(osgManipulator::Projector*& kept, osgManipulator::Projector* projector) {
  if (projector) projector->ref();
  if (kept) kept->unref();
  kept = projector;
}

// Ring colours and orientations by kind: local z onto x, y, z.
constexpr double kRingColour[3][3] = {{0.9, 0.1, 0.1}, {0.1, 0.9, 0.1}, {0.1, 0.1, 0.9}};
// Stored w first. The first entry is a third of a turn about (1, 1, 1), taking x to y, y to z and
// z to x; the second is its inverse and takes z to y.
constexpr std::array<double, 4> kRingTurn[3] = {{0.5, 0.5, 0.5, 0.5}, {0.5, -0.5, -0.5, -0.5}, {1, 0, 0, 0}};

}  // namespace

// Sizes a part by its distance from the eye, so it looks about equally large from near and far.
// During a drag the given size comes back unchanged, which keeps the part from growing under the
// pointer. The same happens without a link or a container.
double WidgetPartSize(const ASGWidget* widget, double size, double largest, double smallest) {
  ASGLink* link = OwnerLink(widget);
  if (!link || widget->IsDragging()) return size;
  const ASGContainer* container = widget->GetContainer();
  if (!container) return size;
  const InteractiveView& view = container->GetInteractiveView();
  std::array<double, 3> from = view.centre;
  // A perspective view measures from the linked folder's default position, or from the origin if
  // the linked object is no folder. Other views measure from the view centre.
  if (view.perspective) {
    const auto* folder = dynamic_cast<const VynFolder*>(link->GetLinkedObject());
    from = folder ? folder->GetDefaultPosition() : std::array<double, 3>{0, 0, 0};
  }
  const double d = std::hypot(view.eye[0] - from[0], view.eye[1] - from[1], view.eye[2] - from[2]);
  const double m = 0.2 * d * view.sizeFactor;
  // At distance 10 and factor 1, m is 2; with limits 0.5 and 1.5 the result is 1.5. The lower
  // limit is applied last and wins if the two should cross.
  return std::max(smallest, std::min(largest, m));
}

// ---- Illustrator base ----

ASGIllustrator::ASGIllustrator(ASGContainer* container, ASGWidget* widget, double largest, double smallest,
                               ASGCompositeObject* parent)
    : ASGCompositeObject(container, parent, false, true), widget_(widget), largest_(largest), smallest_(smallest) {}

ASGIllustrator::~ASGIllustrator() = default;

// With mode 1 on the shown view, the flag is written into the view state at once. LazyBuild reads
// it there, so the wish holds for children that do not exist yet.
void ASGIllustrator::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  if (mode == 1 && view == detail::ShownView(GetContainer())) GetViewState(view).visible = visible;
  ASGCompositeObject::SetVisible(visible, view, mode);
}

osgManipulator::Projector* ASGIllustrator::GetProjector(osg::Camera*, bool&) { return nullptr; }

// ---- Rotate illustrator ----

ASGRotateIllustrator::ASGRotateIllustrator(ASGContainer* container, ASGWidget* widget, double largest, double smallest,
                                           int32_t kind, ASGCompositeObject* parent)
    : ASGIllustrator(container, widget, largest, smallest, parent), kind_(kind) {}

// Gives back the reference taken by Hold in GetProjector.
ASGRotateIllustrator::~ASGRotateIllustrator() { Hold(projector_, nullptr); }

bool ASGRotateIllustrator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

// Kinds 0 to 2 become a ring with a short arc handle, kinds 3 and 4 a bounding box around the
// widget's owner. Another kind gets no children but is marked as built all the same.
void ASGRotateIllustrator::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  if (kind_ >= 0 && kind_ <= 2) {
    const double* colour = kRingColour[kind_];
    const std::array<double, 4>& turn = kRingTurn[kind_];
    ring_ = new ASGPrimitiveCircle(container, this, true);
    AddChild(ring_);
    // Set while the ring is the one child. The arc handle is added later and receives the colour
    // through its constructor.
    SetColor(colour, 1.0, 1);
    ring_->SetOrientation(turn[0], turn[1], turn[2], turn[3]);
    ring_->SetVisible(visible, 1, 0);
    // A tube of thickness 0.035 from angle 0 to 0.3 radians, with a box handle. It gets the same
    // turn as the ring and so lies on it.
    arcHandle_ = new ASGCircleArcHandle(container, this, 0.035, 0.3, colour, true, false, true);
    AddChild(arcHandle_);
    arcHandle_->SetOrientation(turn);
    arcHandle_->SetVisible(visible, 1, 0);
    axis_ = Along(kind_, 1.0);
  } else if (kind_ == 3 || kind_ == 4) {
    const double colour[3] = {1.0, 0.8, 0.1};
    ASGWidget* widget = GetWidget();
    box_ = detail::Adopt(
        *this, new ASGPrimitiveBoundingBox(container, this, colour, widget ? widget->GetOwnerNode() : nullptr, true),
        visible);
  }
  SetLazilyBuilt(true);
}

osgManipulator::Projector* ASGRotateIllustrator::GetProjector(osg::Camera*, bool&) {
  // The projector is made once and then reused. Its radius is that of the first call, which is why
  // Update has to adjust it when the size changes.
  if (projector_) return projector_;
  // osg::Quat (x, y, z, w) turning the circle's axis onto the ring's.
  static const osg::Quat kCircleTurn[3] = {osg::Quat(0.5, 0.5, 0.5, 0.5), osg::Quat(0.5, -0.5, -0.5, -0.5),
                                           osg::Quat(0, 0, 0, 1)};
  if (kind_ >= 0 && kind_ <= 2) {
    Hold(projector_, new OSGCircleProjector(osg::Vec3d(0, 0, 0), kCircleTurn[kind_], GetSize()));
  } else if (kind_ == 3) {
    auto* sphere = new osgManipulator::SpherePlaneProjector;
    sphere->setFront(true);
    Hold(projector_, sphere);
  } else {
    Hold(projector_, nullptr);
  }
  return projector_;
}

// Applied after the node's orientation, and left out of the matrix until it has been set once.
void ASGRotateIllustrator::SetOwnRotation(const std::array<double, 4>& rotation) {
  ownRotation_ = rotation;
  ownRotationSet_ = true;
}

void ASGRotateIllustrator::Update(bool full, bool flag2, bool flag3) {
  ASGWidget* widget = GetWidget();
  // A camera or widget change reaches this node through one of the two flags. Without an owning
  // link the matrix stays as it is, and the children are still updated below.
  if ((full || WidgetMoved(GetContainer())) && OwnerLink(widget)) {
    if (widget->IsDragging()) {
      // The arc handle disappears for the length of a drag and returns with the node's own
      // visibility afterwards. ApplySizeRule is not called meanwhile, so the ring keeps its size.
      if (arcHandle_ && arcHandle_->GetViewState(2).visible) arcHandle_->SetVisible(false, 2, 0);
    } else {
      ApplySizeRule();
      const bool visible = GetViewState(detail::ShownView(GetContainer())).visible;
      if (arcHandle_ && arcHandle_->GetViewState(2).visible != visible) arcHandle_->SetVisible(visible, 2, 0);
      if (auto* cylinder = dynamic_cast<osgManipulator::CylinderPlaneProjector*>(projector_))
        if (cylinder->getCylinder())
          const_cast<osg::Cylinder*>(cylinder->getCylinder())->setRadius(static_cast<float>(GetSize()));
    }
    const double s = GetSize();
    // Row vectors: the unit shapes are scaled first, then turned by the orientation, then by the
    // own rotation, and moved last. Moving earlier would scale and turn the position too.
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    m.postMultRotate(QuatOf(GetOrientation()));
    if (ownRotationSet_) m.postMultRotate(QuatOf(ownRotation_));
    const std::array<double, 3> p = GetPosition();
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    GetTransform()->setMatrix(m);
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Translate illustrator ----

ASGTranslateIllustrator::ASGTranslateIllustrator(ASGContainer* container, ASGWidget* widget, double largest,
                                                 double smallest, int32_t kind, ASGCompositeObject* parent)
    : ASGIllustrator(container, widget, largest, smallest, parent), kind_(kind) {}

ASGTranslateIllustrator::~ASGTranslateIllustrator() { Hold(projector_, nullptr); }

bool ASGTranslateIllustrator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

void ASGTranslateIllustrator::CreatePrimitives(bool visible) {
  struct Look {
    double colour[3];
    std::array<double, 4> turn;
    std::array<double, 3> box;
  };
  // A row holds the colour, the turn (w first, unnormalised) and the box position. The first three
  // turns bring z onto x, y and z. The next three bring the corner at (0.8, 0.8, 0) into the xy,
  // xz and yz planes: {1, 1, 0, 0} takes it to (0.8, 0, 0.8), just inside the box at (0.85, 0,
  // 0.85).
  static constexpr Look kLooks[7] = {
      {{0.9, 0.1, 0.1}, {0, 1, 0, 1}, {1.05, 0, 0}},    {{0.1, 0.9, 0.1}, {0, 0, 1, 1}, {0, 1.05, 0}},
      {{0.1, 0.1, 0.9}, {1, 0, 0, 1}, {0, 0, 1.05}},    {{0.1, 0.1, 0.9}, {1, 0, 0, 0}, {0.85, 0.85, 0}},
      {{0.1, 0.9, 0.1}, {1, 1, 0, 0}, {0.85, 0, 0.85}}, {{0.9, 0.1, 0.1}, {1, 0, -1, 0}, {0, 0.85, 0.85}},
      {{1.0, 0.8, 0.2}, {1, 0, 0, 0}, {0, 0, 0}}};
  // Guards the table lookup below. An unknown kind ends up marked as built, without children.
  if (kind_ < 0 || kind_ > 6) {
    SetLazilyBuilt(true);
    return;
  }
  ASGContainer* container = GetContainer();
  const Look& look = kLooks[kind_];
  if (kind_ <= 2) {
    shaft_ = detail::Adopt(*this, new ASGPrimitiveCylinder(container, this, true), visible);
    shaft_->SetRadius(0.008);
    shaft_->SetHeight(0.88);
    // A shaft of length 0.88 centred at 0.44 reaches from the origin to 0.88.
    Place(*shaft_, look.turn, Along(kind_, 0.44));
    head_ = detail::Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
    head_->SetRadius(0.04);
    head_->SetHeight(0.12);
    // 0.91 is the shaft's end plus a quarter of the head's height, the point at which an osg::Cone
    // has its centre. The base then meets the shaft at 0.88 and the tip reaches 1.0.
    Place(*head_, look.turn, Along(kind_, 0.91));
    SetColor(look.colour, 1.0, 1);
  } else if (kind_ <= 5) {
    corner_ = detail::Adopt(*this, new ASGPrimitiveAngleHandle(container, this, look.colour, true), visible);
    Place(*corner_, look.turn, {0, 0, 0});
  }
  const double handleColour[3] = {1.0, 0.8, 0.2};
  // All kinds from 0 to 6 get this box, and for kind 6 it is the sole child. It is added after
  // SetColor and carries its own colour.
  box_ = detail::Adopt(*this, new ASGPrimitiveBoxHandle(container, this, handleColour, true), visible);
  box_->SetScale(0.07, 0.07, 0.07);
  box_->SetPosition(look.box[0], look.box[1], look.box[2]);
  SetLazilyBuilt(true);
}

// Builds a new projector on a call for kinds 0 to 5 and releases the one before, so a caller that
// keeps an earlier pointer needs its own reference. The result belongs to this object. Kind 6
// without a view or an owner returns whatever is held, possibly null.
osgManipulator::Projector* ASGTranslateIllustrator::GetProjector(osg::Camera* view, bool& created) {
  static const osg::Vec3d kAxes[3] = {osg::Vec3d(1, 0, 0), osg::Vec3d(0, 1, 0), osg::Vec3d(0, 0, 1)};
  // The planes z = 0, y = 0 and x = 0 for kinds 3, 4 and 5, in the same order as the corners made
  // in CreatePrimitives.
  static const osg::Plane kPlanes[3] = {osg::Plane(0, 0, 1, 0), osg::Plane(0, 1, 0, 0), osg::Plane(1, 0, 0, 0)};
  if (kind_ >= 0 && kind_ <= 2) {
    Hold(projector_, new osgManipulator::LineProjector(osg::Vec3d(0, 0, 0), kAxes[kind_]));
  } else if (kind_ >= 3 && kind_ <= 5) {
    Hold(projector_, new osgManipulator::PlaneProjector(kPlanes[kind_ - 3]));
  } else if (kind_ == 6 && view && GetWidget() && GetWidget()->GetOwnerNode()) {
    // This plane depends on where the camera stands, so one from an earlier call cannot be reused
    // once the view has turned. The created flag is raised in this branch and left untouched in
    // the others.
    Hold(projector_, EyePlaneProjector(view, GetWidget()->GetOwnerNode()->GetPosition()));
    created = true;
  }
  return projector_;
}

void ASGTranslateIllustrator::Update(bool full, bool flag2, bool flag3) {
  ASGWidget* widget = GetWidget();
  if ((full || WidgetMoved(GetContainer())) && OwnerLink(widget)) {
    if (widget->IsDragging()) {
      // The box is hidden in all views while dragging. Afterwards it takes over this node's
      // visibility view by view, so a view in which the node is hidden does not get the box back.
      if (box_) box_->SetVisibleInAllViews(false);
    } else {
      ApplySizeRule();
      if (box_) box_->CopyVisibility(GetViewStateMap());
    }
    const double s = GetSize();
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    m.postMultRotate(QuatOf(GetOrientation()));
    const std::array<double, 3> p = GetPosition();
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    GetTransform()->setMatrix(m);
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Indicator base ----

ASGIndicator::ASGIndicator(ASGContainer* container, ASGWidget* widget, double largest, double smallest,
                           ASGCompositeObject* parent)
    : ASGCompositeObject(container, parent, false, true), widget_(widget), largest_(largest), smallest_(smallest) {}

ASGIndicator::~ASGIndicator() = default;

// With mode 1 on the shown view, shown_ follows the request, so BeginUpdate and Update work from
// the new state. Other modes leave shown_ alone, which is why BeginUpdate sets it by hand.
void ASGIndicator::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  if (mode == 1 && view == detail::ShownView(GetContainer())) shown_ = visible;
  ASGCompositeObject::SetVisible(visible, view, mode);
}

std::vector<BoundingSphere> ASGIndicator::GetBoundingSpheres(bool, double) {
  // Feedback shapes never widen the scene's bounds.
  InvalidateSpheres();
  return {};
}

// The common first half of the derived Updates: shows the indicator when a drag begins, hides it
// when the drag ends, and refreshes the size. False means neither a full update nor a widget move
// is under way, and the caller leaves its matrix alone.
bool ASGIndicator::BeginUpdate(bool full) {
  if (!full && !WidgetMoved(GetContainer())) return false;
  const bool dragging = widget_ && widget_->IsDragging();
  if (dragging && !shown_) {
    SetVisible(true, 2, 0);
    shown_ = true;
  } else if (!dragging && shown_) {
    SetVisible(false, 2, 0);
    shown_ = false;
  }
  // WidgetPartSize returns size_ unchanged during a drag, so the indicator keeps the size it had
  // just before.
  size_ = WidgetPartSize(widget_, size_, largest_, smallest_);
  return true;
}

void ASGIndicator::Update(bool full, bool flag2, bool flag3) {
  // The view state can differ from shown_, for instance in a view that has just become the shown
  // one; this brings it into line before the children are updated.
  if (shown_ != GetViewState(detail::ShownView(GetContainer())).visible) SetVisible(shown_, 2, 0);
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Rotate indicator ----

ASGRotateIndicator::~ASGRotateIndicator() = default;

bool ASGRotateIndicator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

// Makes the half transparent wedge and an arc handle. Both lie in the local xy plane; Update turns
// them into the ring's plane through this node's matrix, so the children need no turn of their
// own.
void ASGRotateIndicator::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  slice_ = new ASGPrimitivePieSlice(container, this, kColour.data(), true);
  slice_->SetTransparency(0.5, 1, 0);
  detail::Adopt(*this, slice_, visible);
  arcHandle_ = new ASGCircleArcHandle(container, this, 0.035, 0.3, kColour.data(), true, false, true);
  AddChild(arcHandle_);
  arcHandle_->SetOrientation({1, 0, 0, 0});
  arcHandle_->SetVisible(visible, 1, 0);
  SetLazilyBuilt(true);
}

void ASGRotateIndicator::SetRotation(const std::array<double, 4>& rotation) {
  rotation_ = rotation;
  rotationChanged_ = true;
}

// Does not raise rotationChanged_. The value enters the matrix at an Update that also has a
// SetRotation pending.
void ASGRotateIndicator::SetOwnRotation(const std::array<double, 4>& rotation) {
  ownRotation_ = rotation;
  ownRotationSet_ = true;
}

void ASGRotateIndicator::Update(bool full, bool flag2, bool flag3) {
  // BeginUpdate has to stand on the left: it also handles visibility and size, and would be
  // skipped whenever no new rotation is waiting. If it returns false, the flag stays up and the
  // rotation is used later.
  if (BeginUpdate(full) && rotationChanged_) {
    double theta = 0.0;
    osg::Vec3d u;
    QuatOf(rotation_).getRotate(theta, u);
    // Round-off across the axis is not a turn about another axis.
    for (int i = 0; i < 3; ++i)
      if (std::abs(u[i]) < 0.001) u[i] = 0.0;
    osg::Quat base;
    // With no ring active the axis is compared with itself, so the dot product cannot be negative
    // and the angle keeps its sign.
    osg::Vec3d reference = u;
    const auto* ring = dynamic_cast<const ASGRotateIllustrator*>(GetWidget() ? GetWidget()->GetActivePart() : nullptr);
    if (ring) {
      switch (ring->GetKind()) {
        case 0:
          // Takes the wedge's z onto x and its x onto y, so the sweep starts on the y axis. It is
          // the same turn as kRingTurn holds for kind 0.
          base = osg::Quat(0.5, 0.5, 0.5, 0.5);
          reference = osg::Vec3d(1, 0, 0);
          break;
        case 1:
          // Takes the wedge's z onto y and its x onto z, matching the ring of kind 1.
          base = osg::Quat(-0.5, -0.5, -0.5, 0.5);
          reference = osg::Vec3d(0, 1, 0);
          break;
        case 2:
          reference = osg::Vec3d(0, 0, 1);
          break;
        case 3:
        case 4: {
          osg::Quat onto;
          onto.makeRotate(osg::Vec3d(0, 1, 0), u);
          base = osg::Quat(osg::PI, osg::Vec3d(1, 0, 0)) * onto;
          break;
        }
        default:
          break;
      }
    }
    // The angle from getRotate is not negative; a turn the other way shows as a reversed axis. A
    // turn of -0.5 about z arrives as 0.5 about (0, 0, -1), the dot product with (0, 0, 1) is -1,
    // and theta becomes -0.5.
    if (u * reference < 0.0) theta = -theta;
    if (slice_) slice_->SetAngle(theta);
    // The arc handle ends 0.3 radians beyond the wedge in the direction of the sweep: 0.5 gives
    // 0.8, and -0.5 gives -0.8.
    if (arcHandle_) arcHandle_->SetAngle(theta >= 0.0 ? theta + 0.3 : theta - 0.3);
    rotationChanged_ = false;
    const double s = GetSize();
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    // First into the ring's plane, then by the own rotation if one was set.
    m.postMultRotate(base);
    if (ownRotationSet_) m.postMultRotate(QuatOf(ownRotation_));
    const std::array<double, 3> p = GetPosition();
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    GetTransform()->setMatrix(m);
  }
  ASGIndicator::Update(full, flag2, flag3);
}

// ---- Frame indicator ----

ASGRefFrameIndicator::~ASGRefFrameIndicator() = default;

bool ASGRefFrameIndicator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

void ASGRefFrameIndicator::CreatePrimitives(bool visible) {
  const double grey[3] = {0.4, 0.4, 0.4};
  frame_ = new ASGRefFrame(GetContainer(), this, grey, false, true);
  AddChild(frame_);
  frame_->SetTransparency(0.5, 1, 0);
  frame_->SetVisible(visible, 1, 0);
  SetLazilyBuilt(true);
}

void ASGRefFrameIndicator::SetRotation(const std::array<double, 4>& rotation) {
  rotation_ = rotation;
  rotationSet_ = true;
}

// There is no changed flag here: the matrix is composed anew whenever BeginUpdate returns true, so
// a rotation or position set earlier is picked up then. The rotation is left out until SetRotation
// has been called.
void ASGRefFrameIndicator::Update(bool full, bool flag2, bool flag3) {
  if (BeginUpdate(full)) {
    const double s = GetSize();
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    if (rotationSet_) m.postMultRotate(QuatOf(rotation_));
    const std::array<double, 3> p = GetPosition();
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    GetTransform()->setMatrix(m);
  }
  ASGIndicator::Update(full, flag2, flag3);
}

// ---- Translate indicator ----

ASGTranslateIndicator::~ASGTranslateIndicator() = default;

bool ASGTranslateIndicator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

// Builds three arrows, a line for the path moved, the three plane corners and one box. The box is
// moved later by Update to the handle being dragged.
void ASGTranslateIndicator::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  const double r = r_;
  const double L = L_;
  static constexpr std::array<double, 4> kOnto[3] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  // These turns bring z onto -x, -y and -z, the reverse of kOnto, so the inner cones point back at
  // the origin.
  static constexpr std::array<double, 4> kBack[3] = {{0, -1, 0, 1}, {1, 1, 0, 0}, {0, 1, 0, 0}};
  for (int axis = 0; axis < 3; ++axis) {
    auto* shaft = detail::Adopt(*this, new ASGPrimitiveCylinder(container, this, true), visible);
    shaft->SetRadius(r);
    shaft->SetHeight(0.832 * L);
    // The shaft is 0.832 L long and centred so that it begins at 6r, leaving the space next to the
    // origin to the inner cone.
    Place(*shaft, kOnto[axis], Along(axis, 0.416 * L + 6 * r));
    auto* head = detail::Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
    head->SetRadius(5 * r);
    head->SetHeight(15 * r);
    // The shaft's end at 6r + 0.832 L plus a quarter of the head's height of 15r, so the base of
    // the head closes onto the shaft.
    Place(*head, kOnto[axis], Along(axis, 6 * r + 0.832 * L + 3.75 * r));
    auto* inner = detail::Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
    inner->SetRadius(r);
    inner->SetHeight(6 * r);
    // The inner cone is 6r high. Its centre at 4.5r lies a quarter of that below its base at 6r,
    // which puts the tip on the origin.
    Place(*inner, kBack[axis], Along(axis, 4.5 * r));
  }
  line_ = detail::Adopt(*this, new ASGPLine2D(container, this, true), visible);
  static constexpr std::array<double, 4> kCorners[3] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, -1, 0}};
  for (const auto& turn : kCorners) {
    auto* corner = new ASGPrimitiveAngleHandle(container, this, kColour.data(), true);
    AddChild(corner);
    Place(*corner, turn, {0, 0, 0});
    corner->SetVisible(visible, 1, 0);
  }
  SetColor(kColour.data(), 1.0, 1);
  SetTransparency(0.5, 1, 0);
  box_ = new ASGPrimitiveBoxHandle(container, this, kColour.data(), true);
  AddChild(box_);
  box_->SetScale(0.07, 0.07, 0.07);
  box_->SetPosition(0, 0, 0);
  box_->SetVisible(visible, 1, 0);
  // Tells Update that line_ and box_ exist; it uses them there without testing the pointers.
  created_ = true;
  SetLazilyBuilt(true);
}

void ASGTranslateIndicator::SetDisplacement(const std::array<double, 3>& displacement) {
  displacement_ = displacement;
  changed_ = true;
}

void ASGTranslateIndicator::Update(bool full, bool flag2, bool flag3) {
  // BeginUpdate is asked first because it also switches visibility and size. A displacement that
  // arrives while it returns false stays pending.
  if (BeginUpdate(full) && changed_) {
    const double s = GetSize();
    if (created_ && s != 0.0) {
      const std::array<double, 3> colour = kColour;
      line_->ClearPoints();
      // The matrix below scales by s and then moves by the displacement, so this end must be
      // divided by s to land on the starting point. With a displacement of 4 along x and s = 2,
      // the local point -2 is scaled to -4 and moved back to 0, relative to the position.
      line_->AddPoint({-displacement_[0] / s, -displacement_[1] / s, -displacement_[2] / s}, 1.0, colour);
      line_->AddPoint({0, 0, 0}, 1.0, colour);
      line_->SetDirty(true);
      static constexpr std::array<double, 3> kBoxAt[7] = {
          {1.1, 0, 0}, {0, 1.1, 0}, {0, 0, 1.1}, {0.85, 0.85, 0}, {0.85, 0, 0.85}, {0, 0.85, 0.85}, {0, 0, 0}};
      const auto* part =
          dynamic_cast<const ASGTranslateIllustrator*>(GetWidget() ? GetWidget()->GetActivePart() : nullptr);
      // -1 stands for an active part that is no translate illustrator, or for none. The box is
      // then hidden and loses its emphasis.
      const int32_t kind = part ? part->GetKind() : -1;
      if (kind >= 0 && kind <= 6) {
        box_->SetPosition(kBoxAt[kind][0], kBoxAt[kind][1], kBoxAt[kind][2]);
        box_->SetVisible(true, 2, 0);
        box_->SetEmphasized(true);
        box_->SetDirty(true);
      } else {
        box_->SetVisible(false, 2, 0);
        box_->SetEmphasized(false);
      }
    }
    changed_ = false;
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    const std::array<double, 3> p = GetPosition();
    // No rotation goes into this matrix, so the arrows keep the directions of the parent's axes
    // throughout the drag.
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    m.postMultTranslate(osg::Vec3d(displacement_[0], displacement_[1], displacement_[2]));
    GetTransform()->setMatrix(m);
  }
  ASGIndicator::Update(full, flag2, flag3);
}

// ---- Vector indicator ----

ASGVectorIndicator::~ASGVectorIndicator() = default;

bool ASGVectorIndicator::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

void ASGVectorIndicator::CreatePrimitives(bool visible) {
  const double grey[3] = {0.4, 0.4, 0.4};
  vectorNode_ = new ASGVector(GetContainer(), this, grey, 1, false, true);
  AddChild(vectorNode_);
  vectorNode_->SetVisible(visible, 1, 0);
  SetTransparency(0.5, 1, 0);
  SetLazilyBuilt(true);
}

// The vector is taken in the units of the scene; Update converts it to the indicator's own scale.
void ASGVectorIndicator::SetVector(const std::array<double, 3>& vector) {
  vector_ = vector;
  changed_ = true;
}

void ASGVectorIndicator::Update(bool full, bool flag2, bool flag3) {
  if (BeginUpdate(full) && changed_) {
    const double s = GetSize();
    // Divides out the scale that the matrix applies again: a vector of length 3 with s = 1.5 is
    // stored as 2 and drawn 3 long. A size of 0 leaves the old vector in place.
    if (vectorNode_ && s != 0.0) vectorNode_->SetVector(vector_[0] / s, vector_[1] / s, vector_[2] / s);
    changed_ = false;
    // Without a widget the pose is the origin and the identity, and the matrix comes down to scale
    // and position.
    const std::array<double, 3> P = GetWidget() ? GetWidget()->GetPosition() : std::array<double, 3>{0, 0, 0};
    const std::array<double, 4> Q = GetWidget() ? GetWidget()->GetRotation() : std::array<double, 4>{1, 0, 0, 0};
    const std::array<double, 3> p = GetPosition();
    osg::Matrixd m = osg::Matrixd::scale(s, s, s);
    // Expresses the position in the widget's frame: first the difference to the widget's place,
    // then the inverse of its rotation. With the widget at (1, 0, 0), turned a quarter about z,
    // the position (3, 0, 0) becomes (2, 0, 0) and then (0, -2, 0). Swapping the steps would turn
    // the difference out of place.
    m.postMultTranslate(osg::Vec3d(p[0] - P[0], p[1] - P[1], p[2] - P[2]));
    m.postMultRotate(QuatOf(Q).inverse());
    GetTransform()->setMatrix(m);
  }
  ASGIndicator::Update(full, flag2, flag3);
}

}  // namespace asg
