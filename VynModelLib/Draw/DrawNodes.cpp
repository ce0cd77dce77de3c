// The scene nodes of frames, segments, node sets, spheres and joints.
#include "VynModelLib/Draw/DrawNodes.h"

#include <cstring>
#include <osg/MatrixTransform>

#include "VynModelLib/Draw/ForceDrawing.h"
#include "VynModelLib/Draw/MeasureDrawing.h"
#include "VynModelLib/Draw/PLineNodes.h"
#include "VynModelLib/Draw/PointNodes.h"
#include "VynModelLib/Draw/SurfaceDrawing.h"
#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynDrawSphere.h"
#include "VynModelLib/VynDrawStdJoint.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/ASGWidgetHandles.h"

namespace asg {

namespace {

using drawlayout::Matrix4;
using drawlayout::Vec3;

// Links parent and child in both directions and returns the child with its concrete type, so a
// caller can create, attach and keep a typed pointer in one expression.
template <class Child>
Child* Adopt(ASGCompositeObject& node, Child* child) {
  node.AddChild(child);
  child->SetParent(&node);
  return child;
}

// A solid of a drawing's own: every full update of the scene asks each one
// whether its pose stands (frame axes, joint pieces) or poses it anew (node
// balls and links, ellipsoids), and one drawing with the matrix it keeps
// answers from its first line and writes one matrix instead of two.
template <class Solid>
Solid* NewSolid(ASGCompositeObject& node) {
  auto* solid = new Solid(node.GetContainer(), &node, true);
  solid->DrawKeptMatrix();
  return Adopt(node, solid);
}

// The sixteen values pass through in order, with no transpose. osg multiplies row vectors from the
// left, so a Matrix4 must carry its translation in elements 12 to 14, and in a product the left
// factor acts first.
osg::Matrixd ToOsg(const Matrix4& m) {
  return osg::Matrixd(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                      m[15]);
}

// A node without an osg transform is left as it is, with no error, so callers need not test for
// one.
void SetTransform(ASGCompositeObject& node, const Matrix4& m) {
  if (node.GetTransform()) node.GetTransform()->setMatrix(ToOsg(m));
}

// A missing switch counts as off: a drawing without a Visible value is treated as hidden, and one
// without NodesVisible gets no node marks.
bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// A null pointer gives the origin, so callers that must tell a missing position from a zero one
// have to test the pointer themselves, as CreateNodeMarks does.
Vec3 ToVec(const double* p) { return p ? Vec3{p[0], p[1], p[2]} : Vec3{0.0, 0.0, 0.0}; }

// The pose the rigid-drawing update bound: position and Euler parameters.
Vec3 DrawingPosition(const VynDrawObjectRigid* drawing) { return ToVec(drawing->GetPosePosition()); }

// The sphere has radius 1, so the three scale factors are themselves the half-lengths of the
// ellipsoid: a scale of {2, 1, 0.5} reaches 2, 1 and 0.5 from the centre. Position and axes come
// later, from PlaceEllipsoid.
ASGPrimitiveSphere* NewEllipsoid(ASGCompositeObject& node, const std::array<double, 3>& scale) {
  auto* sphere = NewSolid<ASGPrimitiveSphere>(node);
  sphere->SetDetailRatio(0.6);
  sphere->SetRadius(1.0);
  sphere->SetScaleXYZ(scale[0], scale[1], scale[2]);
  return sphere;
}

// The centre of mass turned with the segment, and the principal axes as the
// sphere's explicit matrix.
template <class Drawing>
void PlaceEllipsoid(ASGPrimitiveSphere* ellipsoid, const Drawing* drawing) {
  // Null is a normal case here: a segment whose semi-axes have a zero product gets no ellipsoid,
  // and a node that is not built yet has none either.
  if (!ellipsoid) return;
  const Vec3 p = DrawingPosition(drawing);
  const auto q = drawing->GetDefaultOrientation();
  const Vec3 centre = drawlayout::CentreOfMass(p, q, drawing->GetCentreOfMass());
  ellipsoid->SetPosition(centre[0], centre[1], centre[2]);
  ellipsoid->SetOrientation(q[0], q[1], q[2], q[3]);
  // Principal axes are optional. When the drawing returns null, this call sets no explicit matrix
  // and gives just the position and orientation above.
  if (const double* a = drawing->GetPrincipalAxes()) ellipsoid->SetMatrix(drawlayout::PrincipalAxesMatrix(a).data());
}

// One zero semi-axis is enough to suppress the ellipsoid: {2, 3, 0} gives 0 and the answer is
// false. Three tiny values can underflow to the same result, for example 1e-120 each. A NaN
// product does not equal 0.0 and so counts as not zero.
bool ProductIsNotZero(const std::array<double, 3>& s) { return !(s[0] * s[1] * s[2] == 0.0); }

// Balls and links for the frame's nodes in member order, those with a
// position only.
void CreateNodeMarks(ASGCompositeObject& node, const VynFolder* frame, ANodeMarks& marks, double ballRadius,
                     double linkRadius, const ViewStateMap* views) {
  // The list of nodes is taken once, at build time. ANodeMarks::Place later walks what was stored
  // here, so a member that joins the frame afterwards gets no mark from it.
  for (VynObject* member : frame->GetMembers()) {
    const auto* refNode = dynamic_cast<const VynRefNode*>(member);
    // The cast also filters out members of other types, which the folder may hold beside its
    // nodes.
    if (!refNode || !refNode->GetPosition()) continue;
    auto* ball = NewSolid<ASGPrimitiveSphere>(node);
    ball->SetDetailRatio(0.6);
    // With a view-state map each mark copies the states of the owning node; with null the marks
    // keep their own defaults and the caller sets visibility on the node.
    if (views) ball->AssignViewStates(*views);
    ball->SetRadius(ballRadius);
    const Vec3 p = ToVec(refNode->GetPosition());
    ball->SetPosition(p[0], p[1], p[2]);
    auto* link = NewSolid<ASGPrimitiveCylinder>(node);
    if (views) link->AssignViewStates(*views);
    // The link gets just its radius here. Its height, centre and direction depend on the frame's
    // origin and are set by ANodeMarks::Place at a full update.
    link->SetRadius(linkRadius);
    // The three lists grow together, one entry each per node, because Place uses a single index
    // for all of them. A push to one without the others would pair a ball with the wrong node.
    marks.nodes.push_back(refNode);
    marks.balls.push_back(ball);
    marks.links.push_back(link);
  }
}

}  // namespace

// Reads each node's position again on every call, so nodes that moved since the last full update
// are followed. Before the marks exist the lists are empty and the call does nothing.
void ANodeMarks::Place(const std::array<double, 3>& origin) {
  for (size_t k = 0; k < nodes.size(); ++k) {
    const Vec3 n = ToVec(nodes[k]->GetPosition());
    balls[k]->SetPosition(n[0], n[1], n[2]);
    const auto link = drawlayout::LayOutNodeLink(origin, n);
    links[k]->SetPosition(link.centre[0], link.centre[1], link.centre[2]);
    links[k]->SetHeight(link.height);
    // When the layout reports no turn, the link keeps the orientation it already has.
    if (link.turned)
      links[k]->SetOrientation(link.orientation[0], link.orientation[1], link.orientation[2], link.orientation[3]);
  }
}

// ---- Frame drawing ----

ASGDrawRefFrame::ASGDrawRefFrame(ASGContainer* container, ASGCompositeObject* parent, double F, double T,
                                 const std::array<double, 3>& axisScale, const std::array<double, 3>& colour,
                                 VynDrawObject* drawing, bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag),
      rigid_(dynamic_cast<VynDrawObjectRigid*>(drawing)),
      T_(T),
      F_(F),
      axisScale_(axisScale),
      colour_(colour) {}

ASGDrawRefFrame::~ASGDrawRefFrame() = default;

// The pieces are laid out once, in the node's own coordinates. Later updates move the node as a
// whole through Place, and of the pieces only the labels are touched again, for their character
// size.
void ASGDrawRefFrame::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  // A frame that scales with the view must be placed again when the view changes, not just when
  // the model moves. Update looks for such viewport updates, and the container is told here that
  // it holds a node depending on them.
  if (GetScaleWithView() && container) container->SetViewportDependent(true);
  const auto layout = drawlayout::LayOutFrame(F_, T_, axisScale_);
  const auto place = [](ASGPrimitiveRound* p, const drawlayout::AFrameSolid& solid) {
    p->SetRadius(solid.radius);
    p->SetHeight(solid.height);
    p->SetPosition(solid.position[0], solid.position[1], solid.position[2]);
    const auto& q = solid.orientation;
    p->SetOrientation(q[0], q[1], q[2], q[3]);
  };
  for (int i = 0; i < 3; ++i) {
    shafts_[i] = NewSolid<ASGPrimitiveCylinder>(*this);
    place(shafts_[i], layout.shafts[i]);
  }
  for (int i = 0; i < 3; ++i) {
    heads_[i] = NewSolid<ASGPrimitiveCone>(*this);
    place(heads_[i], layout.heads[i]);
  }
  ball_ = NewSolid<ASGPrimitiveSphere>(*this);
  ball_->SetRadius(layout.ballRadius);
  for (int i = 0; i < 3; ++i) {
    const auto& label = layout.labels[i];
    const double position[3] = {label.position[0], label.position[1], label.position[2]};
    labels_[i] = Adopt(
        *this, new ASGPrimitiveText(container, this, "Times New Roman", colour_.data(), 1.0, 128, label.characterSize,
                                    position, 15, true, true, label.text, true, 1.0, false, false, 0.0, false));
  }
  SetColor(colour_.data(), 1.0, 1);
  // Visibility is set on each piece, not on the node: this method runs before the node is marked
  // as built, and the node's own visibility is what led to the build.
  for (ASGObject* p : std::initializer_list<ASGObject*>{shafts_[0], shafts_[1], shafts_[2], heads_[0], heads_[1],
                                                        heads_[2], ball_, labels_[0], labels_[1], labels_[2]})
    p->SetVisible(visible, 1, 0);
  SetLazilyBuilt(true);
}

// Needs a non-null rigid_, which both callers test first. The pose goes to the node's own position
// and orientation as well as to the osg transform, so the two have to be changed together.
void ASGDrawRefFrame::Place() {
  placementOwed_ = false;
  ASGContainer* container = GetContainer();
  const auto q = rigid_->GetDefaultOrientation();
  const Vec3 p = DrawingPosition(rigid_);
  SetOrientation(q);
  SetPosition(p);
  Matrix4 m = drawlayout::Product(drawlayout::RotateMatrix(q), drawlayout::TranslateMatrix(p));
  if (GetScaleWithView() && container) {
    // The factor turns the frame's size into one that follows the view: a view scale of 0.5 with a
    // size factor of 4 gives x = 2.
    const double x = container->GetViewParameters().GetViewScale() * sizeFactor_;
    // Character sizes are set separately from the matrix, so each label gets one computed from the
    // same factor x and the scale of its own axis.
    if (IsLazilyBuilt())
      for (int i = 0; i < 3; ++i)
        if (labels_[i]) labels_[i]->SetCharacterSize(drawlayout::ViewScaledLabelSize(T_, axisScale_[i], x), 1.0);
    // The scale is the left factor so that it acts before the rotation and the translation. With x
    // = 2, no turn and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0) and then (7, 0,
    // 0). Scaling last would give (12, 0, 0) and move the frame away from its place.
    m = drawlayout::Product(drawlayout::ScaleMatrix({x, x, x}), m);
  }
  SetTransform(*this, m);
}

void ASGDrawRefFrame::Update(bool forced, bool flag2, bool flag3) {
  ASGContainer* container = GetContainer();
  const bool viewport = container && container->IsViewportUpdate() && GetScaleWithView();
  // A viewport update places a view-scaled frame even when it is not forced, since its size
  // changes with the view while the model stands still. Frames of fixed size ignore it.
  if ((forced || viewport) && rigid_) {
    // A frame with no primitives records that a placement is owed instead of doing it. The flag
    // has to be set before the base update below, because a build started from there looks at it
    // in LazyBuild.
    if (IsLazilyBuilt())
      Place();
    else
      placementOwed_ = true;
  }
  // The drawing's Visible may show the node here, which builds and places it.
  ASGDrawObject::Update(forced, flag2, flag3);
}

// Adds the placement that was skipped while the node had no primitives. A node already built owes
// none, because Update placed it directly, so the early return loses nothing.
bool ASGDrawRefFrame::LazyBuild() {
  if (!ASGLazyDrawNode::LazyBuild()) return false;
  if (placementOwed_ && rigid_) Place();
  return true;
}

// ---- Segment drawing ----

ASGDrawSeg::ASGDrawSeg(ASGContainer* container, ASGCompositeObject* parent, VynSeg* segment, VynDrawSeg* drawing,
                       const std::array<double, 3>& semiAxes, const std::array<double, 3>& ellipsoidScale,
                       const std::array<double, 3>& colour, double opacity, int32_t face, double F,
                       double thicknessRatio, const std::array<double, 3>& axisScale, bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag),
      drawing_(drawing),
      segment_(segment),
      semiAxes_(semiAxes),
      ellipsoidScale_(ellipsoidScale),
      colour_(colour),
      opacity_(opacity),
      face_(face),
      F_(F),
      thicknessRatio_(thicknessRatio),
      axisScale_(axisScale) {}

ASGDrawSeg::~ASGDrawSeg() = default;

// Takes the drawing's Visible switch instead of the node's visibility in the current view. Without
// a drawing the pieces are built hidden.
bool ASGDrawSeg::FirstShowVisibility() const { return drawing_ && IsOn(drawing_->GetVisible()); }

void ASGDrawSeg::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  // Two sets of values are at work: the semi-axes decide whether there is an ellipsoid at all,
  // while its shape comes from ellipsoidScale_, which MakeSeg fills with the last valid semi-axes.
  if (ProductIsNotZero(semiAxes_)) ellipsoid_ = NewEllipsoid(*this, ellipsoidScale_);
  // The axes are a node of their own that shares this drawing, so they build lazily and follow the
  // drawing's pose through ASGDrawRefFrame, with no placement code here.
  frame_ = new ASGDrawRefFrame(container, this, F_, F_ * thicknessRatio_, axisScale_, colour_, drawing_,
                               GetCreationFlag(), true);
  frame_->SetLinkedObject(drawing_ ? static_cast<VynObject*>(drawing_) : static_cast<VynObject*>(segment_));
  AddChild(frame_);
  // NodesVisible is read at build time; Update places the marks that exist and creates none. With
  // F_ = 100 and a ratio of 0.02 the balls get radius 12 and the links 4, always three to one.
  if (drawing_ && IsOn(drawing_->GetNodesVisible()) && segment_)
    CreateNodeMarks(*this, segment_, marks_, 6.0 * thicknessRatio_ * F_, 2.0 * thicknessRatio_ * F_, nullptr);
  // Set before the node's own visibility below. LazyBuild returns early on this flag, so a show
  // that asks for a lazy build cannot create the pieces a second time.
  SetLazilyBuilt(true);
  SetColor(colour_.data(), 1.0, 1);
  SetTransparency(opacity_, 1, 0);
  SetVisible(visible, 1, 0);
  // MakeSeg calls this method directly and so skips the finishing step of LazyBuild. The node is
  // therefore brought to the shown view here.
  SetCurrentView(detail::ShownView(container));
}

void ASGDrawSeg::Update(bool forced, bool flag2, bool flag3) {
  if (forced && drawing_) {
    // This node gets no transform of its own: the ellipsoid and the marks are positioned with the
    // drawing's pose directly. Giving the node a transform as well would apply that pose twice.
    PlaceEllipsoid(ellipsoid_, drawing_);
    marks_.Place(DrawingPosition(drawing_));
  }
  ASGDrawObject::Update(forced, flag2, flag3);
}

// ---- Segment inertia drawing ----

ASGDrawSegInertia::ASGDrawSegInertia(ASGContainer* container, ASGCompositeObject* parent, VynSeg* segment,
                                     VynDrawSegInertia* drawing, const std::array<double, 3>& semiAxes,
                                     const std::array<double, 3>& ellipsoidScale, const std::array<double, 3>& colour,
                                     double opacity, bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag),
      drawing_(drawing),
      segment_(segment),
      semiAxes_(semiAxes),
      ellipsoidScale_(ellipsoidScale),
      colour_(colour),
      opacity_(opacity) {}

ASGDrawSegInertia::~ASGDrawSegInertia() = default;

void ASGDrawSegInertia::CreatePrimitives(bool visible) {
  if (ProductIsNotZero(semiAxes_)) {
    ellipsoid_ = NewEllipsoid(*this, ellipsoidScale_);
    ellipsoid_->SetColor(colour_.data(), 1.0, 1);
    ellipsoid_->SetTransparency(opacity_, 1, 0);
    ellipsoid_->SetVisible(visible, 1, 0);
  }
  // Set even when no ellipsoid was made. A segment without one counts as built and shows nothing,
  // and later shows do not try again.
  SetLazilyBuilt(true);
}

void ASGDrawSegInertia::Update(bool forced, bool flag2, bool flag3) {
  // Before its first show the node has no ellipsoid to place, and asking
  // only the flag on its first line spares a hidden node the line of its
  // own fields at every step.
  if (forced && IsLazilyBuilt() && drawing_) PlaceEllipsoid(ellipsoid_, drawing_);
  ASGDrawObject::Update(forced, flag2, flag3);
}

// ---- Node-set drawing ----

ASGDrawRefFrameNodes::ASGDrawRefFrameNodes(ASGContainer* container, ASGCompositeObject* parent, VynRefFrame* frame,
                                           VynDrawRefFrameNodes* drawing, int32_t face, double F, double thicknessRatio,
                                           const std::array<double, 3>& axisScale, bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag),
      drawing_(drawing),
      frame_(frame),
      face_(face),
      F_(F),
      thicknessRatio_(thicknessRatio),
      axisScale_(axisScale) {}

ASGDrawRefFrameNodes::~ASGDrawRefFrameNodes() = default;

// The visibility argument is not used: the marks copy the node's view states, so they agree with
// it in each view recorded there and not just in the shown one.
void ASGDrawRefFrameNodes::CreatePrimitives(bool) {
  if (frame_ && drawing_) {
    // These marks are a fifth the size of the ones ASGDrawSeg makes: with F_ = 100 and a ratio of
    // 0.02, d is 0.8 and the balls get radius 2.4, against 4 and 12 there.
    const double d = 2.0 * thicknessRatio_ * F_ * 0.2;
    CreateNodeMarks(*this, frame_, marks_, 3.0 * d, d, &GetViewStateMap());
    const auto colour = drawing_->GetColour();
    const double opacity = drawing_->GetOpacityValue();
    for (size_t k = 0; k < marks_.nodes.size(); ++k)
      for (ASGPrimitive* p :
           {static_cast<ASGPrimitive*>(marks_.balls[k]), static_cast<ASGPrimitive*>(marks_.links[k])}) {
        p->SetColor(colour.data(), 1.0, 1);
        p->SetTransparency(opacity, 1, 0);
      }
  }
  // A set without a frame or drawing is marked as built too; its lists stay empty and Place then
  // has nothing to do.
  SetLazilyBuilt(true);
}

void ASGDrawRefFrameNodes::Update(bool forced, bool flag2, bool flag3) {
  // The marks exist from the first show on. Most node sets of a model are
  // never shown: one that has no marks skips the drawing's pose and the
  // lines of its own fields at every step.
  if (forced && IsLazilyBuilt() && drawing_) marks_.Place(DrawingPosition(drawing_));
  ASGDrawObject::Update(forced, flag2, flag3);
}

// ---- Sphere drawing ----

ASGDrawSphere::ASGDrawSphere(ASGContainer* container, ASGCompositeObject* parent, VynDrawSphere* drawing,
                             bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing) {}

ASGDrawSphere::~ASGDrawSphere() = default;

void ASGDrawSphere::Update(bool forced, bool flag2, bool flag3) {
  // The sphere is handed over after construction, by MakeSphere through SetSphere, so an update
  // that comes earlier skips the placement.
  if (forced && sphere_ && drawing_) {
    const VynRefFrame* frame = drawing_->GetOwnerFrame();
    // A sphere without an owner frame passes null for the frame's position and Euler parameters.
    // The GlobalCoord switch is read at each forced update, so changing it takes effect at the
    // next one.
    const Matrix4 m = drawlayout::SphereMatrix(
        drawing_->GetScaleXYZ(), drawing_->GetPositionValue(), frame ? frame->GetPosition() : nullptr,
        frame ? frame->GetEulerParameters() : nullptr, IsOn(drawing_->GetGlobalCoord()));
    // Scale, position and frame pose all go into the node's transform. The primitive itself is not
    // moved or resized here.
    SetTransform(*this, m);
  }
  // A colour the model changes between steps shows without a forced update.
  if (drawing_) {
    PushColor(drawing_->GetRGB());
  }
  ASGDrawObject::Update(forced, flag2, flag3);
}

// ---- Joint illustrations ----

ASGGeneralJoint::ASGGeneralJoint(const VynStdJoint* joint, const drawlayout::AJointIllustrationPlan& plan,
                                 const drawlayout::AJointSizes& sizes, ASGContainer* container,
                                 ASGCompositeObject* parent, bool creationFlag, bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag), joint_(joint), plan_(plan), handed_(sizes) {
  // Shapes from a layout at the frames' current poses; sizes and places
  // follow at every full update.
  const auto layout = drawlayout::LayOutIllustration(plan_.kinds, drawlayout::AutomaticSizes(sizes, 1.0, true),
                                                     {0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0});
  // Creation order: axle, first side, centre, second side.
  for (int k : {0, 1, 2, 3, 4}) {
    switch (layout.solids[k].shape) {
      case drawlayout::ASolidShape::Box:
        solids_[k] = NewSolid<ASGPrimitiveBox>(*this);
        break;
      case drawlayout::ASolidShape::Cylinder:
        solids_[k] = NewSolid<ASGPrimitiveCylinder>(*this);
        break;
      case drawlayout::ASolidShape::Sphere:
        solids_[k] = NewSolid<ASGPrimitiveSphere>(*this);
        break;
      // The slot stays null. Its fit is then None and the update passes over it.
      case drawlayout::ASolidShape::None:
        break;
    }
    // The order of the tests is the update's: a sphere that is also a
    // round primitive takes radius and height.
    ASGObject* object = solids_[k];
    // The kind is found once so that the update can use static casts at each step. Those casts
    // hold only while fits_ and solids_ agree, so replacing a solid means finding its fit again.
    fits_[k] = !object                                     ? ASolidFit::None
               : dynamic_cast<ASGPrimitiveBox*>(object)    ? ASolidFit::Box
               : dynamic_cast<ASGPrimitiveRound*>(object)  ? ASolidFit::Round
               : dynamic_cast<ASGPrimitiveSphere*>(object) ? ASolidFit::Sphere
                                                           : ASolidFit::None;
  }
}

ASGGeneralJoint::~ASGGeneralJoint() = default;

// Sets the pose before the sizes are known: ASGDrawStdJoint::Update needs the returned relative
// position to work out the sizes, and Update then sets the same kind of pose together with the osg
// transform.
drawlayout::Vec3 ASGGeneralJoint::UpdatePose() {
  const auto pose = drawlayout::PoseOfJointIllustration(plan_);
  SetPosition(pose.position);
  SetOrientation(pose.orientation);
  return pose.relativeA;
}

void ASGGeneralJoint::Update(bool full, bool flag2, bool flag3) {
  if (full) {
    // Without a joint there is no draw size to read, so 0.0 is passed along with false for the
    // last argument.
    drawn_ = joint_ ? drawlayout::AutomaticSizes(handed_, joint_->GetDrawSize(), true)
                    : drawlayout::AutomaticSizes(handed_, 0.0, false);
    // The axle and the sides follow from the sizes alone: with the same
    // sizes again, bit for bit, they would be set to what they hold. Only
    // a sliding joint's gaps change from pose to pose.
    const bool resized = !sized_ || std::memcmp(&drawn_, &sizedFor_, sizeof drawn_) != 0;
    std::array<drawlayout::AJointSolid, 5> solids;
    // The comparison is by bits, so 0.0 against -0.0 counts as a change and costs one extra
    // layout, while a NaN with the same bits counts as unchanged. sized_ covers the first full
    // update, when sizedFor_ holds no earlier layout.
    if (resized) {
      drawlayout::LayOutSizedSolids(plan_.kinds, drawn_, solids);
      sizedFor_ = drawn_;
      sized_ = true;
    }
    // Runs at every full update, resized or not, because it also yields the joint's pose and the
    // centre pieces depend on where the two frames stand.
    const auto pose = drawlayout::LayOutJointCentre(plan_, drawn_, solids);
    for (int k = 0; k < 5; ++k) {
      const bool centre = k == 2 || k == 3;
      // Without a resize the local array holds no layout for pieces 0, 1 and 4. Copying them would
      // overwrite good sizes and places, so only the centre pieces 2 and 3 go on.
      if (!centre && !resized) continue;
      const auto& solid = solids[k];
      ASGObject* object = solids_[k];
      if (!object) continue;
      const auto& q = solid.orientation;
      // What size means depends on the fit: three scales for a box, radius and height for a round
      // solid, and radius alone for a sphere, which needs no orientation either.
      if (fits_[k] == ASolidFit::Box) {
        auto* box = static_cast<ASGPrimitiveBox*>(object);
        box->SetScale(solid.size[0], solid.size[1], solid.size[2]);
        box->SetPosition(solid.centre[0], solid.centre[1], solid.centre[2]);
        box->SetOrientation(q[0], q[1], q[2], q[3]);
      } else if (fits_[k] == ASolidFit::Round) {
        auto* round = static_cast<ASGPrimitiveRound*>(object);
        round->SetRadius(solid.size[0]);
        round->SetHeight(solid.size[1]);
        round->SetPosition(solid.centre[0], solid.centre[1], solid.centre[2]);
        round->SetOrientation(q[0], q[1], q[2], q[3]);
      } else if (fits_[k] == ASolidFit::Sphere) {
        auto* sphere = static_cast<ASGPrimitiveSphere*>(object);
        sphere->SetRadius(solid.size[0]);
        sphere->SetPosition(solid.centre[0], solid.centre[1], solid.centre[2]);
      }
    }
    SetPosition(pose.position);
    SetOrientation(pose.orientation);
    // The solids are laid out in the joint's own coordinates; this transform carries them to the
    // pose, turning first and moving second.
    SetTransform(*this, drawlayout::Product(drawlayout::RotateMatrix(pose.orientation),
                                            drawlayout::TranslateMatrix(pose.position)));
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Joint drawing ----

ASGDrawStdJoint::ASGDrawStdJoint(ASGContainer* container, ASGCompositeObject* parent, VynDrawStdJoint* drawing,
                                 bool creationFlag, bool groupFlag)
    : ASGDeferringNode(container, parent, drawing, creationFlag, groupFlag),
      drawing_(drawing),
      plan_(drawing ? drawlayout::PlanJointDrawing(*drawing) : drawlayout::AJointDrawingPlan{}) {}

ASGDrawStdJoint::~ASGDrawStdJoint() = default;

// Returns whether the node's visibility in view 1 matches the requested one, not whether anything
// was built. MakeStdJoint ignores the result.
bool ASGDrawStdJoint::CreatePrimitives(bool visible) {
  const auto rgb = drawing_ ? drawing_->GetRGBValue() : std::array<double, 3>{0.65, 0.65, 0.65};
  const drawlayout::AJointSizes sizes =
      drawing_ ? drawlayout::HandedSizes(plan_, *drawing_, 0.0) : drawlayout::AJointSizes{};
  // Illustration i is made from plan entry i and stored in the same slot, which Update relies on
  // when it walks up to plan_.count. The sizes handed in here assume a relative offset of 0.0 and
  // are replaced at the first full update that is not deferred.
  for (int i = 0; i < plan_.count; ++i) {
    auto* illustration = new ASGGeneralJoint(drawing_ ? drawing_->GetJoint() : nullptr, plan_.illustrations[i], sizes,
                                             GetContainer(), this, GetCreationFlag(), true);
    illustration->SetColor(rgb.data(), 1.0, 1);
    illustration->SetVisible(visible, 1, 0);
    AddChild(illustration);
    illustrations_[i] = illustration;
  }
  SetLazilyBuilt(true);
  return IsVisible(1) == visible;
}

void ASGDrawStdJoint::Update(bool full, bool flag2, bool flag3) {
  // A full update's work depends only on the poses and sizes at the time:
  // one done later does all that the skipped ones would have.
  if (DefersUpdate(full, flag2, flag3)) return;
  // The illustrations exist only after CreatePrimitives, so this test and the one on the count
  // guard the access to the first one below.
  if (IsLazilyBuilt() && drawing_) {
    if (full && plan_.count > 0) {
      // The order matters: the first illustration's pose gives the offset along x, the offset
      // gives one set of sizes shared by all the illustrations, and these must be handed over
      // before the composite's update so that a layout done there uses the sizes of this step.
      const Vec3 x = illustrations_[0]->UpdatePose();
      const auto sizes = drawlayout::HandedSizes(plan_, *drawing_, x[0]);
      for (int i = 0; i < plan_.count; ++i) illustrations_[i]->SetSizes(sizes);
    }
    PushColor(drawing_->GetRGBValue());
  }
  // The composite's update: visibility and opacity are not re-read per step.
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Makers ----

namespace {

// Joins node and drawing in both directions, so each can reach the other, and returns the node as
// the type the maker table expects.
template <class Node, class Drawing>
ASGCompositeObject* Complete(Node* node, Drawing& drawing) {
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  return node;
}

ASGCompositeObject* MakeRefFrame(VynDrawRefFrame& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                 bool groupFlag) {
  const double F = drawing.GetScaleFactor();
  auto* node = new ASGDrawRefFrame(container, parent, F, kFrameThicknessRatio * F, drawing.GetAxisScale(),
                                   drawing.GetColour(), &drawing, false, groupFlag);
  // The drawing gets its node before the show below, which may already build the primitives.
  // Complete sets the same pointer again.
  drawing.SetSceneNode(node);
  node->SetTransparency(drawing.GetOpacityValue(), 1, 0);
  // A frame that is off is not shown here and so stays without primitives until its first show.
  if (IsOn(drawing.GetVisible())) node->SetVisible(true, 1, 0);
  node->SetScaleWithView(drawing.GetDisplayFlag());
  node->SetSizeFactor(drawing.GetDisplayValue());
  return Complete(node, drawing);
}

ASGCompositeObject* MakeSeg(VynDrawSeg& drawing, ASGContainer* container, ASGCompositeObject* parent, bool groupFlag) {
  const std::array<double, 3> semi = drawing.GetSemiAxes();
  auto* node = new ASGDrawSeg(container, parent, drawing.GetSegment(), &drawing, semi, drawing.GetLastValidSemiAxes(),
                              drawing.GetColour(), drawing.GetOpacityValue(), drawing.GetFaceNumber(),
                              drawing.GetScaleFactor(), kFrameThicknessRatio, drawing.GetAxisScale(), false, groupFlag);
  // A segment is built at once, whatever its Visible says, and hidden afterwards if the switch is
  // off. A later LazyBuild then finds the primitives and returns false.
  node->CreatePrimitives(true);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  return Complete(node, drawing);
}

ASGCompositeObject* MakeSegInertia(VynDrawSegInertia& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                   bool groupFlag) {
  const auto& s = drawing.GetSemiAxes();
  const auto& v = drawing.GetLastValidSemiAxes();
  auto* node =
      new ASGDrawSegInertia(container, parent, drawing.GetSegment(), &drawing, {s[0], s[1], s[2]}, {v[0], v[1], v[2]},
                            drawing.GetColour(), drawing.GetOpacityValue(), false, groupFlag);
  // Showing the node is what leads to its build, so an inertia drawing that is off costs no
  // ellipsoid.
  if (IsOn(drawing.GetVisible())) node->SetVisible(true, 1, 0);
  return Complete(node, drawing);
}

ASGCompositeObject* MakeRefFrameNodes(VynDrawRefFrameNodes& drawing, ASGContainer* container,
                                      ASGCompositeObject* parent, bool groupFlag) {
  auto* node = new ASGDrawRefFrameNodes(container, parent, drawing.GetDrawnRefFrame(), &drawing,
                                        drawing.GetFaceNumber(), drawing.GetScaleFactor(), kFrameThicknessRatio,
                                        drawing.GetAxisScale(), false, groupFlag);
  if (IsOn(drawing.GetVisible())) node->SetVisible(true, 1, 0);
  return Complete(node, drawing);
}

ASGCompositeObject* MakeSphere(VynDrawSphere& drawing, ASGContainer* container, ASGCompositeObject* parent,
                               bool groupFlag) {
  auto* node = new ASGDrawSphere(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  // The one primitive is made here and not on first show; this node type has no CreatePrimitives.
  // SetSphere below has to follow, or Update would find no sphere and leave the node unplaced.
  auto* sphere = Adopt(*node, new ASGPrimitiveSphere(container, node, true));
  sphere->SetDetailRatio(0.6);
  const auto rgb = drawing.GetRGB();
  sphere->SetColor(rgb.data(), 1.0, 1);
  node->SetSphere(sphere);
  // The node is assumed to be visible from the start, so only the off case needs a call, the
  // reverse of the lazily built drawings.
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  return node;
}

ASGCompositeObject* MakeStdJoint(VynDrawStdJoint& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                 bool groupFlag) {
  auto* node = new ASGDrawStdJoint(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  // Built even when the joint is off. DefersUpdate makes a node wait only if it is built, so a
  // hidden joint made here puts off its full updates until it is shown.
  node->CreatePrimitives(true);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  return node;
}

}  // namespace

// Collects the makers in a local table: the six of this file first, then those the other drawing
// files add.
void InstallDrawNodeMakers() {
  ADrawNodeMakers makers;
  makers.refFrame = &MakeRefFrame;
  makers.seg = &MakeSeg;
  makers.segInertia = &MakeSegInertia;
  makers.refFrameNodes = &MakeRefFrameNodes;
  makers.sphere = &MakeSphere;
  makers.stdJoint = &MakeStdJoint;
  InstallForceDrawNodeMakers(makers);
  FillPLineNodeMakers(makers);
  FillPointNodeMakers(makers);
  AddMeasureDrawNodeMakers(makers);
  InstallSurfaceDrawNodeMakers(makers);
  // Comes last, after each helper has had the table, so that the entries they fill in are part of
  // what is handed over.
  SetDrawNodeMakers(makers);
}

}  // namespace asg
