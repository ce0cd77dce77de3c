/*
 * Prepares the drawings of reference frames, of segments with their inertia ellipsoids, and of a
 * frame's nodes, for maker functions that build the scene nodes. The plain frame drawing takes its
 * axis length from ScaleXYZ, with a default that depends on the owner. The segment drawings fix
 * that scale at 1 and work through a scale factor instead, which each update derives from the
 * segment's mass and principal moments. Their ellipsoid state must be filled before a maker reads
 * it, either by Update or by BindBeforeSceneNode. Bounding boxes here widen the box passed in, so
 * the caller has to initialise it.
 */
#include "VynModelLib/VynDrawRefFrame.h"

#include <algorithm>
#include <cmath>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectCast.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"

VYN_IMPLEMENT_CLASS(VynDrawRefFrame)
VYN_IMPLEMENT_CLASS(VynDrawSeg)
VYN_IMPLEMENT_CLASS(VynDrawSegInertia)
VYN_IMPLEMENT_CLASS(VynDrawRefFrameNodes)

namespace {

using M = AMemberAttributes;

constexpr double kFrameColour[3] = {0.91796875, 0.76953125, 0.06640625};

void SetScale(VynVec3* scale, double s) {
  for (int32_t k = 0; k < 3; ++k) scale->GetData()->SetDouble(s, k);
}

// The drawn frame's Euler parameters; the unit rotation before it has any.
std::array<double, 4> EulerOf(const Vyn3DObject* frame) {
  // Covers both a missing frame and a frame that has no parameters yet.
  const double* e = frame ? frame->GetEulerParameters() : nullptr;
  if (!e) return {1.0, 0.0, 0.0, 0.0};
  return {e[0], e[1], e[2], e[3]};
}

// Widens the caller's box and never shrinks it, which is why min and max must hold a valid or
// inverted box on entry.
void JoinBox(double min[3], double max[3], const double lo[3], const double hi[3]) {
  for (int i = 0; i < 3; ++i) {
    min[i] = std::min(min[i], lo[i]);
    max[i] = std::max(max[i], hi[i]);
  }
}

// The position the rigid-drawing update bound; the origin before it.
std::array<double, 3> PositionOf(const VynDrawObjectRigid& drawing) {
  const double* p = drawing.GetPosePosition();
  if (!p) return {0.0, 0.0, 0.0};
  return {p[0], p[1], p[2]};
}

// h is half the edge length. With h = 0 the box is widened by the point p alone.
void JoinCube(double min[3], double max[3], const std::array<double, 3>& p, double h) {
  const double lo[3] = {p[0] - h, p[1] - h, p[2] - h};
  const double hi[3] = {p[0] + h, p[1] + h, p[2] + h};
  JoinBox(min, max, lo, hi);
}

// The construction steps the three subclasses share after their own
// members: only owner accepted, fixed unit scale, frame colour, fixed face.
void SetUpSubclass(VynDrawRefFrame* drawing, const VynRuntimeClass* owner) {
  // Clearing first leaves the given class as the only accepted owner. ScaleXYZ and Face are denied
  // initialisation by the model, so the values set in code stand.
  drawing->GetAcceptedOwners().Clear();
  drawing->GetAcceptedOwners().Add(owner, true);
  drawing->GetScaleXYZ()->GetMemberAttributes().SetInitialisation(M::Denied);
  SetScale(drawing->GetScaleXYZ(), 1.0);
  drawing->GetRGB()->SetColour(kFrameColour[0], kFrameColour[1], kFrameColour[2]);
  drawing->GetFace()->GetMemberAttributes().SetInitialisation(M::Denied);
}

// Null when the drawing is not declared in a VynSeg; callers have to allow for that.
VynSeg* SegmentOwner(const VynFolder* drawing) { return dynamic_cast<VynSeg*>(drawing->GetOwner()); }

}  // namespace

// ---- The inertia ellipsoid ----

template <class Real>
AInertiaEllipsoid<Real> AInertiaEllipsoid<Real>::Of(const Real moments[3], Real mass, Real scale) {
  // Finds the homogeneous ellipsoid with the given mass and principal moments. Such a body has I1
  // = m/5 (b² + c²) and likewise for the others, hence a² = 2.5/m (I2 + I3 - I1). With mass 5 and
  // three moments of 2, q is 0.5 and each semi-axis is sqrt(2 * 0.5) = 1, a unit sphere.
  AInertiaEllipsoid result;
  // Written as a negation so that a NaN mass also ends here, along with zero and negative ones.
  // The frame is then drawn at the plain scale.
  if (!(mass > 0)) {
    result.frameScale = scale;
    return result;
  }
  const Real q = Real(2.5) / mass;
  const Real l1 = moments[0], l2 = moments[1], l3 = moments[2];
  // Moments that no real body can have, one larger than the sum of the other two, make the
  // radicand negative. That axis becomes 0 instead of NaN.
  const auto axis = [q, scale](Real radicand) { return radicand > 0 ? scale * std::sqrt(radicand * q) : Real(0); };
  std::array<Real, 3> s = {axis(l3 + l2 - l1), axis(l3 + l1 - l2), axis(l2 + l1 - l3)};
  const Real largest = std::max({s[0], s[1], s[2]});
  // A flat or needle-like body still shows a body, not a disc or a line.
  const Real floor = Real(0.05) * largest;
  // Mass 2.5, scale 1 and moments (0, 1, 1) describe a rod: the axes come out as 1.414, 0 and 0,
  // and the two zeros are raised to 0.071. The frame scale becomes 1.768, so the axes stick out of
  // the body.
  for (Real& v : s) v = std::max(v, floor);
  result.semiAxes = s;
  result.frameScale = Real(1.25) * largest;
  return result;
}

// The template is defined in this source file, so these two instantiations are the ones other
// files can link against.
template struct AInertiaEllipsoid<double>;
template struct AInertiaEllipsoid<float>;

template <class Real>
Real ASegmentDrawingState<Real>::Update(VynVar* inertiaScaleMember) {
  // Without a segment nothing is refreshed, and the last inertia scale is the answer.
  if (!segment) return inertiaScale;
  principalMoments = segment->GetPrincipalMoments();
  mass = segment->GetMass();
  centreOfMass = segment->GetCoM();
  principalAxes = segment->GetPrincipalAxes();
  // The scale passes through float even in the double version, so both variants start from the
  // same rounded number; 0.1 becomes about 0.1000000015.
  inertiaScale = static_cast<Real>(static_cast<float>(fnparam::FloatOf(inertiaScaleMember, 1.0)));

  auto* nodes = segment->GetNodes();
  const size_t count = nodes->Size();
  // Only a changed node count reallocates: the per-step updates stay free of
  // allocation.
  if (nodePositions.size() != count) nodePositions.assign(count, nullptr);
  // The pointers are fetched again at each update, even if the count is the same, since a node may
  // have been exchanged for another.
  for (size_t i = 0; i < count; ++i) nodePositions[i] = nodes->GetAt(i)->GetRelativePosition();

  const Real moments[3] = {static_cast<Real>(principalMoments[0]), static_cast<Real>(principalMoments[1]),
                           static_cast<Real>(principalMoments[2])};
  const auto ellipsoid = AInertiaEllipsoid<Real>::Of(moments, static_cast<Real>(mass), inertiaScale);
  // lastValidSemiAxes keeps the latest ellipsoid that had a volume. The floor above prevents one
  // axis from being zero alone, so a body without any positive axis leaves the kept value
  // unchanged.
  semiAxes = ellipsoid.semiAxes;
  // A NaN product counts as not zero, like any other non-zero one.
  if (!(semiAxes[0] * semiAxes[1] * semiAxes[2] == 0)) lastValidSemiAxes = semiAxes;
  return ellipsoid.frameScale;
}

template struct ASegmentDrawingState<double>;
template struct ASegmentDrawingState<float>;

// ---- VynDrawRefFrame ----

VynDrawRefFrame::VynDrawRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)) {
  // The scale set here is provisional: AfterLoad works it out again unless the model supplies one.
  // Face is denied initialisation by the model.
  GetRGB()->SetColour(kFrameColour[0], kFrameColour[1], kFrameColour[2]);
  SetScale(GetScaleXYZ(), DefaultAxisScale(owner));
  GetFace()->GetMemberAttributes().SetInitialisation(M::Denied);
}

VynDrawRefFrame::~VynDrawRefFrame() = default;

// Gives 0.1 only to a VynRefNode whose chain of owning frames does not end at a VynFixedRefFrame,
// and 1.0 in every other case, a missing owner included. A node on a node of a moving segment gets
// 0.1; the same pair on a fixed frame gets 1.0.
double VynDrawRefFrame::DefaultAxisScale(const VynFolder* owner) {
  if (!owner) return 1.0;
  if (ObjectCast<const VynSeg>(owner) || ObjectCast<const VynFixedRefFrame>(owner)) return 1.0;
  if (!ObjectCast<const VynRefNode>(owner)) return 1.0;
  // Climbs while the next owner is still a frame and stops below the first that is not, so reached
  // is the outermost frame of an unbroken chain.
  const VynObject* reached = owner;
  while (reached->GetOwner() && ObjectCast<const VynRefFrame>(reached->GetOwner())) reached = reached->GetOwner();
  return ObjectCast<const VynFixedRefFrame>(reached) ? 1.0 : 0.1;
}

// A scale given by the model is kept. Subclasses that fix their scale switch this step off through
// SetScaleDefaultByOwner(false).
void VynDrawRefFrame::AfterLoad() {
  if (scaleDefaultByOwner_ && !GetScaleXYZ()->IsDefinedInModel()) SetScale(GetScaleXYZ(), DefaultAxisScale(GetOwner()));
  VynDrawObjectRigidFormatted::AfterLoad();
}

// The drawing's node is made before the member nodes because they take it as their parent.
asg::ASGCompositeObject* VynDrawRefFrame::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                          bool flag) {
  if (const auto make = GetDrawNodeMakers().refFrame) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

uint32_t VynDrawRefFrame::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

// Reaches scaleFactor_ times the axis scale to both sides of the position: with factor 1, scale
// 0.1 and x = 2, the box must cover 1.9 to 2.1.
void VynDrawRefFrame::GetBoundingBox(double min[3], double max[3]) {
  const std::array<double, 3> p = PositionOf(*this);
  const std::array<double, 3> s = GetAxisScale();
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    lo[i] = p[i] - scaleFactor_ * s[i];
    hi[i] = p[i] + scaleFactor_ * s[i];
  }
  JoinBox(min, max, lo, hi);
}

std::array<double, 3> VynDrawRefFrame::GetAxisScale() const { return fnparam::ThreeOf(GetScaleXYZ()); }

std::array<double, 3> VynDrawRefFrame::GetColour() const { return fnparam::ThreeOf(GetRGB()); }

double VynDrawRefFrame::GetOpacityValue() const { return fnparam::FloatOf(GetOpacity(), 1.0); }

// Drops the fraction, so 2.7 gives 2, and raises an error for what an int32_t cannot hold, because
// converting such a double is undefined. The lower limit is -2147483649 since the value is already
// truncated: -2147483648.5 has become -2147483648, which fits. NaN fails the first comparison and
// is caught by the second test.
int32_t VynDrawRefFrame::GetFaceNumber() const {
  const double face = std::trunc(fnparam::FloatOf(GetFace(), 2.0));
  if (face <= -2147483649.0)
    VynErrorInObject_IncompleteCppCodedError(GetFace(), "Face: negative overflow in the conversion to an integer.", 5)
        .Raise();
  if (face >= 2147483648.0 || std::isnan(face))
    VynErrorInObject_IncompleteCppCodedError(GetFace(), "Face: positive overflow in the conversion to an integer.", 5)
        .Raise();
  return static_cast<int32_t>(face);
}

// ---- The two segment drawings ----

template <class Real>
VynDrawSegmentBase<Real>::VynDrawSegmentBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawRefFrame(owner, name, std::move(attributes)) {
  // May be null here; ComputeInertiaEllipsoid looks the owner up again as long as it is.
  state_.segment = SegmentOwner(this);
  SetScaleDefaultByOwner(false);
}

template <class Real>
VynDrawSegmentBase<Real>::~VynDrawSegmentBase() = default;

template <class Real>
void VynDrawSegmentBase<Real>::AddInertiaScale() {
  // Called from the subclass constructors rather than from this base, so that each decides where
  // the member stands: VynDrawSeg creates NodesVisible before it. It has to run before the first
  // update, which reads the member.
  inertiaScale_ = NewMember<VynVar>({this, "InertiaScale", M::Optional, M::Const, M::Normal});
  inertiaScale_->GetData()->SetDouble(1.0, 0);
}

template <class Real>
std::array<double, 4> VynDrawSegmentBase<Real>::GetDefaultOrientation() const {
  return EulerOf(GetDrawnFrame());
}

// The pose is taken from the frame first, then the ellipsoid is computed for the same step.
template <class Real>
void VynDrawSegmentBase<Real>::Update() {
  UpdateFromRefFrame();
  ComputeInertiaEllipsoid();
}

template <class Real>
void VynDrawSegmentBase<Real>::ComputeInertiaEllipsoid() {
  if (!state_.segment) state_.segment = SegmentOwner(this);
  // The returned frame scale becomes the scale factor, from which GetBoundingBox takes its size.
  SetScaleFactor(state_.Update(inertiaScale_));
}

// A scene node can be asked for before the first Update. The null principalMoments pointer shows
// that the state was never filled, and the maker must not see it like that.
template <class Real>
void VynDrawSegmentBase<Real>::BindBeforeSceneNode() {
  if (!state_.principalMoments) ComputeInertiaEllipsoid();
}

template <class Real>
void VynDrawSegmentBase<Real>::GetBoundingBox(double min[3], double max[3]) {
  // A negative, zero or NaN factor counts as 0 and leaves just the position. Otherwise the cube
  // reaches 1.25 times the largest semi-axis to each side, which encloses the ellipsoid in any
  // orientation.
  const double h = GetScaleFactor() > 0.0 ? GetScaleFactor() : 0.0;
  JoinCube(min, max, PositionOf(*this), h);
}

template class VynDrawSegmentBase<double>;
template class VynDrawSegmentBase<float>;

VynDrawSeg::VynDrawSeg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawSegmentBase<double>(owner, name, std::move(attributes)) {
  // The members are created before SetUpSubclass adjusts the inherited ones. NodesVisible starts
  // in state 1.
  nodesVisible_ = NewMember<VynSwitchVar>({this, "NodesVisible", M::Optional, M::Const, M::Normal});
  AddInertiaScale();
  SetUpSubclass(this, VynSeg::RuntimeClass());
  fnparam::SetEnumValue(nodesVisible_, 1);
}

VynDrawSeg::~VynDrawSeg() = default;

// The fallback passes over VynDrawRefFrame on purpose of the call: its version would try the maker
// for plain frames and draw the segment as one.
asg::ASGCompositeObject* VynDrawSeg::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                     bool flag) {
  if (const auto make = GetDrawNodeMakers().seg) {
    BindBeforeSceneNode();
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

VynDrawSegInertia::VynDrawSegInertia(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawSegmentBase<float>(owner, name, std::move(attributes)) {
  // Differs from VynDrawSeg in computing its ellipsoid in single precision and in having no
  // NodesVisible member.
  AddInertiaScale();
  SetUpSubclass(this, VynSeg::RuntimeClass());
}

VynDrawSegInertia::~VynDrawSegInertia() = default;

asg::ASGCompositeObject* VynDrawSegInertia::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().segInertia) {
    // Fills the ellipsoid state if no update has run yet, before the maker gets the drawing.
    BindBeforeSceneNode();
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

// ---- VynDrawRefFrameNodes ----

VynDrawRefFrameNodes::VynDrawRefFrameNodes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawRefFrame(owner, name, std::move(attributes)) {
  SetUpSubclass(this, VynRefFrame::RuntimeClass());
  // Needed to keep the scale of 1 that SetUpSubclass has just written. The accepted owners include
  // nodes, for which AfterLoad would otherwise put the default of 0.1 in its place.
  SetScaleDefaultByOwner(false);
}

VynDrawRefFrameNodes::~VynDrawRefFrameNodes() = default;

// As with the segment drawings, the fallback leaves out the plain frame's version. There is no
// state to fill beforehand.
asg::ASGCompositeObject* VynDrawRefFrameNodes::CreateSceneNode(asg::ASGContainer* container,
                                                               asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().refFrameNodes) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

std::array<double, 4> VynDrawRefFrameNodes::GetDefaultOrientation() const { return EulerOf(GetDrawnFrame()); }

// Widens the box by the frame's own position only; the positions of its nodes do not enter.
void VynDrawRefFrameNodes::GetBoundingBox(double min[3], double max[3]) { JoinCube(min, max, PositionOf(*this), 0.0); }

// Null if the owner is no VynRefFrame, so the result needs a test before use.
VynRefFrame* VynDrawRefFrameNodes::GetDrawnRefFrame() const { return dynamic_cast<VynRefFrame*>(GetOwner()); }
