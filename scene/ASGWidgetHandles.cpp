// Handles, rings and wedges of the manipulator widgets.
#include "scene/ASGWidgetHandles.h"

#include <cmath>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osg/PolygonMode>
#include <osg/ShapeDrawable>
#include <osgManipulator/Dragger>

#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/OSGLinkGeode.h"
#include "scene/SceneGeometry.h"

namespace asg {

namespace detail {

// The view number returned here is the key under which LazyBuild and SetVisible look up a view
// state. A node without a container therefore reads and writes the state of view 1.
uint32_t ShownView(const ASGContainer* container) { return container ? container->GetCurrentView() : 1; }

// Runs as the last step of a LazyBuild, after CreatePrimitives has added the children, because
// attaching is what it ends with. The full-update flag goes up before the children are attached:
// BuildNode reads that flag from the container, and most shapes here skip their placement without
// it.
void FinishLazyBuild(ASGCompositeObject& node) {
  ASGContainer* container = node.GetContainer();
  node.SetCurrentView(ShownView(container));
  if (container) {
    container->SetFullUpdate(true);
    container->SetSceneChanged(true);
  }
  node.AttachPendingChildren();
}

}  // namespace detail

namespace {

constexpr double kPi = 3.14159265358979323846;

// The arrays hold w first while osg::Quat takes x, y, z, w. {1, 0, 0, 0} becomes Quat(0, 0, 0, 1),
// the identity. The length is left as it came.
osg::Quat QuatOf(const std::array<double, 4>& q) { return osg::Quat(q[1], q[2], q[3], q[0]); }

// Scale, then rotation, then translation (row vectors: leftmost first).
osg::Matrixd ScaleRotateTranslate(const std::array<double, 3>& s, const std::array<double, 4>& q,
                                  const std::array<double, 3>& p) {
  osg::Quat rotation = QuatOf(q);
  const double length = rotation.length();
  // Orientations may arrive unnormalised: {1, 1, 0, 0} has length 1.414 and becomes a quarter turn
  // about x. The test keeps an all-zero quaternion from being divided by zero.
  if (length > 0.0) rotation /= length;
  osg::Matrixd m = osg::Matrixd::scale(s[0], s[1], s[2]);
  m.postMultRotate(rotation);
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  return m;
}

// Sets the same GL modes on the front and the back geode so both sides of a shape draw alike. A
// primitive may lack one of them, and a null geode is skipped.
void SetOnGeodes(ASGPrimitive& primitive, std::initializer_list<std::pair<GLenum, bool>> modes) {
  for (osg::Geode* geode :
       {static_cast<osg::Geode*>(primitive.GetGeode()), static_cast<osg::Geode*>(primitive.GetBackGeode())}) {
    if (!geode) continue;
    osg::StateSet* state = geode->getOrCreateStateSet();
    for (const auto& [mode, on] : modes) state->setMode(mode, on ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
  }
}

// The normals are sized from the vertices at the time of the call, so the array must be filled
// first; a vertex added later would have no normal. All normals point along +z. The geometry comes
// back unowned, and the caller has to hang it on a geode.
osg::Geometry* NewGeometry(osg::Vec3Array* vertices) {
  auto* geometry = new osg::Geometry;
  geometry->setVertexArray(vertices);
  auto* normals = new osg::Vec3Array;
  normals->assign(vertices->size(), osg::Vec3(0.0f, 0.0f, 1.0f));
  geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  // The nodes above scale their shapes, which would also change the length of the normals;
  // GL_NORMALIZE brings them back to unit length.
  geometry->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  return geometry;
}

}  // namespace

// An angle of 0.31 gives trunc(6.2) + 1 = 7 segments, and -0.31 gives the same. The added 1
// matters for angle 0: RebuildArc and the wedge's Update divide by this count.
int32_t ArcSegments(double angle) { return 1 + static_cast<int32_t>(std::trunc(std::abs(angle) / 0.05)); }

// ---- Angle corner ----

ASGPrimitiveAngleHandle::ASGPrimitiveAngleHandle(ASGContainer* container, ASGCompositeObject* parent,
                                                 const double colour[3], bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  SetLineFlag(true);
  auto* vertices = new osg::Vec3Array;
  // Taken in pairs, these are the side along y = 0.8, the side along x = 0.8 and the diagonal
  // between (0.7, 0.8) and (0.8, 0.7). The corner point is stored twice because GL_LINES needs two
  // vertices for each segment.
  for (const osg::Vec3& v : {osg::Vec3(0.6f, 0.8f, 0), osg::Vec3(0.8f, 0.8f, 0), osg::Vec3(0.8f, 0.6f, 0),
                             osg::Vec3(0.8f, 0.8f, 0), osg::Vec3(0.7f, 0.8f, 0), osg::Vec3(0.8f, 0.7f, 0)})
    vertices->push_back(v);
  osg::Geometry* geometry = NewGeometry(vertices);
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  for (unsigned i = 0; i < 6; ++i) lines->push_back(i);
  geometry->addPrimitiveSet(lines);
  auto* corner = new osg::DrawElementsUInt(GL_TRIANGLES);
  // Vertex 3 is the corner, 4 and 5 are the ends of the diagonal, so the filled triangle has legs
  // of 0.1 and shares its vertices with the lines.
  for (unsigned i : {3u, 4u, 5u}) corner->push_back(i);
  geometry->addPrimitiveSet(corner);
  SetDrawable(geometry);
  SetFaceMode(kFaceFrontAndBack);
  AddDrawable(geometry);
  SetOnGeodes(*this, {{GL_LIGHTING, false}, {GL_BLEND, true}});
  GetGeode()->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  SetColor(colour, 1.0, 1);
  // The matrix is rewritten by Update while the scene is live. DYNAMIC tells OSG not to treat the
  // transform as fixed, for instance by flattening it into the vertices.
  GetTransform()->setDataVariance(osg::Object::DYNAMIC);
}

ASGPrimitiveAngleHandle::~ASGPrimitiveAngleHandle() = default;

// Update runs with the container's present flags before the node is handed out, so a build during
// a full update returns a placed node. Without a container, or without the full flag, the matrix
// stays as it was until a later full update.
osg::Node* ASGPrimitiveAngleHandle::BuildNode() {
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveAngleHandle::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

// There is no dirty check here: a changed position or orientation shows at the next full update.
// The scale is fixed at 1, since the 0.8 coordinates are meant in units of the parent, whose
// matrix carries the size.
void ASGPrimitiveAngleHandle::Update(bool full, bool, bool) {
  if (!full) return;
  GetTransform()->setMatrix(ScaleRotateTranslate({1, 1, 1}, GetOrientation(), GetPosition()));
  ComputeBound();
}

// ---- Box handle ----

ASGPrimitiveBoxHandle::ASGPrimitiveBoxHandle(ASGContainer* container, ASGCompositeObject* parent,
                                             const double colour[3], bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  SetLineFlag(true);
  // Picked and bounded, never drawn.
  auto* solid = new osg::ShapeDrawable(new osg::Box);
  // The default osg::Box spans -0.5 to 0.5 on each axis, the same cube as the wire edges below, so
  // the volume that is hit matches the one that is seen.
  osgManipulator::setDrawableToAlwaysCull(*solid);
  AddDrawable(solid);
  auto* vertices = new osg::Vec3Array;
  const float h = 0.5f;
  // Builds the 12 edges as 24 vertices: for each axis, four parallel edges at the sign
  // combinations of the other two axes. With axis 0, a = -0.5 and b = 0.5 the edge runs from
  // (-0.5, -0.5, 0.5) to (0.5, -0.5, 0.5).
  for (int axis = 0; axis < 3; ++axis) {
    for (float a : {-h, h}) {
      for (float b : {-h, h}) {
        osg::Vec3 from, to;
        from[axis] = -h;
        to[axis] = h;
        from[(axis + 1) % 3] = to[(axis + 1) % 3] = a;
        from[(axis + 2) % 3] = to[(axis + 2) % 3] = b;
        vertices->push_back(from);
        vertices->push_back(to);
      }
    }
  }
  osg::Geometry* edges = NewGeometry(vertices);
  auto* lines = new osg::DrawElementsUInt(GL_LINES);
  // The count has to match the 3 * 4 * 2 vertices pushed above.
  for (unsigned i = 0; i < 24; ++i) lines->push_back(i);
  edges->addPrimitiveSet(lines);
  SetDrawable(edges);
  AddDrawable(edges);
  SetOnGeodes(*this, {{GL_LIGHTING, false}, {GL_LINE_SMOOTH, true}, {GL_BLEND, true}});
  GetGeode()->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  SetColor(colour, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::DYNAMIC);
  // Starts not dirty, so the first placement comes from a full update or from an owner that calls
  // SetDirty(true).
  SetDirty(false);
}

ASGPrimitiveBoxHandle::~ASGPrimitiveBoxHandle() = default;

osg::Node* ASGPrimitiveBoxHandle::BuildNode() {
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveBoxHandle::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

// SetScale merely stores its values; an owner that changes the scale between full updates has to
// raise the dirty flag as well, as RebuildArc does after moving its box.
void ASGPrimitiveBoxHandle::Update(bool full, bool, bool) {
  if (!full && !IsDirty()) return;
  SetDirty(false);
  GetTransform()->setMatrix(ScaleRotateTranslate(scale_, GetOrientation(), GetPosition()));
  ComputeBound();
}

void ASGPrimitiveBoxHandle::ComputeBound() { ComputeCubeCornerBound(); }

// ---- Arc handle ----

ASGCircleArcHandle::ASGCircleArcHandle(ASGContainer* container, ASGCompositeObject* parent, double thickness,
                                       double angle, const double colour[3], bool box, bool creationFlag,
                                       bool groupFlag)
    : ASGCompositeObject(container, parent, creationFlag, groupFlag),
      angle_(angle),
      thickness_(thickness),
      box_(box),
      colour_{colour[0], colour[1], colour[2]} {
  SetFrameNode(true);
}

ASGCircleArcHandle::~ASGCircleArcHandle() = default;

// The visibility is read from the view state before any child exists and is handed to the new
// children, so a node hidden before its first build comes up hidden.
bool ASGCircleArcHandle::LazyBuild() {
  CreatePrimitives(GetViewState(detail::ShownView(GetContainer())).visible);
  detail::FinishLazyBuild(*this);
  return true;
}

void ASGCircleArcHandle::CreatePrimitives(bool visible) {
  ASGContainer* container = GetContainer();
  arc_ = detail::Adopt(*this, new ASGPLine3D(container, this, true), visible);
  cone_ = detail::Adopt(*this, new ASGPrimitiveCone(container, this, true), visible);
  // The arrow head is sized from the tube: a thickness of 0.035 gives a cone of radius 0.0525 and
  // height 0.105.
  cone_->SetRadius(1.5 * thickness_);
  cone_->SetHeight(3.0 * thickness_);
  // Arc and cone are already children when the node gets its colour and half transparency. The box
  // handle is added after these calls and brings its own colour, so the order matters.
  SetColor(colour_.data(), 1.0, 1);
  SetTransparency(0.5, 1, 0);
  if (box_) {
    const double handleColour[3] = {1.0, 0.8, 0.2};
    boxHandle_ = new ASGPrimitiveBoxHandle(container, this, handleColour, true);
    AddChild(boxHandle_);
    boxHandle_->SetScale(0.07, 0.07, 0.07);
    boxHandle_->SetVisible(visible, 1, 0);
  }
  SetLazilyBuilt(true);
  // Shapes the new children from the stored angle, so a SetAngle made before the build is not
  // lost. It needs arc_, cone_ and, if wanted, boxHandle_ to be set by now.
  RebuildArc();
}

// Does nothing until CreatePrimitives has made the arc and the cone. Afterwards it lays the tube,
// the cone and the box along the unit circle for the present angle and marks them dirty, so that
// their own updates pick up the change.
void ASGCircleArcHandle::RebuildArc() {
  if (!arc_ || !cone_) return;
  // The direction of travel; an angle of 0 counts as positive.
  const double s = angle_ >= 0.0 ? 1.0 : -1.0;
  if (boxHandle_) {
    // The box sits 0.13 radians past the end, on the far side of the cone. An angle of 0.3 puts it
    // at 0.43, about (0.909, 0.417); -0.3 puts it at -0.43.
    boxHandle_->SetPosition(std::cos(angle_ + 0.13 * s), std::sin(angle_ + 0.13 * s), 0.0);
    boxHandle_->SetDirty(true);
  }
  const int32_t n = ArcSegments(angle_);
  arc_->ClearPoints();
  // n segments need n + 1 points, hence the <=. The first point lies at angle 0 and the last at
  // angle_, where the cone is placed.
  for (int32_t i = 0; i <= n; ++i) {
    const double a = i * angle_ / n;
    arc_->AddPoint({std::cos(a), std::sin(a), 0.0}, thickness_, colour_);
  }
  arc_->SetDirty(true);
  cone_->SetPosition(std::cos(angle_), std::sin(angle_), 0.0);
  const std::array<double, 3> own = cone_->GetDirection();
  // The tangent is the radius turned a quarter in the direction of travel, so the cone points
  // onward for either sign. At 0.3 it is about (-0.296, 0.955), at -0.3 about (-0.296, -0.955).
  const double tangent = angle_ + s * kPi / 2.0;
  double q[4];
  RotationBetween(q, own[0], own[1], own[2], std::cos(tangent), std::sin(tangent), 0.0);
  cone_->SetOrientation(q[0], q[1], q[2], q[3]);
  cone_->SetDirty(true);
}

// Stores the angle and leaves the rebuilding to Update, so several calls between two updates cost
// one rebuild.
void ASGCircleArcHandle::SetAngle(double angle) {
  angle_ = angle;
  angleChanged_ = true;
}

// The rebuild comes before the base class Update, so the children's dirty flags are already up
// when that is called. The base class Update runs even when nothing changed on this node.
void ASGCircleArcHandle::Update(bool full, bool flag2, bool flag3) {
  if (full || angleChanged_) {
    if (angleChanged_) {
      RebuildArc();
      angleChanged_ = false;
    }
    GetTransform()->setMatrix(ScaleRotateTranslate({1, 1, 1}, GetOrientation(), GetPosition()));
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Ring ----

ASGPrimitiveCircle::ASGPrimitiveCircle(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  SetLineFlag(true);
  constexpr unsigned kPoints = 100;
  auto* bandVertices = new osg::Vec3Array;
  auto* bandNormals = new osg::Vec3Array;
  auto* ringVertices = new osg::Vec3Array;
  auto* ringNormals = new osg::Vec3Array;
  // One step is 3.6 degrees. Band vertices come in pairs, 2i at z = 0.05 and 2i + 1 at z = -0.05,
  // and the triangle indices below rely on that layout.
  for (unsigned i = 0; i < kPoints; ++i) {
    const double a = i * 2.0 * kPi / kPoints;
    const osg::Vec3 radial(std::cos(a), std::sin(a), 0.0f);
    bandVertices->push_back(radial + osg::Vec3(0, 0, 0.05f));
    bandVertices->push_back(radial - osg::Vec3(0, 0, 0.05f));
    bandNormals->push_back(radial);
    bandNormals->push_back(radial);
    ringVertices->push_back(radial);
    ringNormals->push_back(radial);
  }
  band_ = new osg::Geometry;
  // band_ is a raw pointer, so the object holds its own reference beside the geode's. GetPickBand
  // stays valid for the ring's lifetime, and the destructor gives the reference back.
  band_->ref();
  band_->setVertexArray(bandVertices);
  band_->setNormalArray(bandNormals, osg::Array::BIND_PER_VERTEX);
  for (unsigned i = 0; i < kPoints; ++i) {
    // The last quad closes onto the first pair.
    const unsigned next = i + 1 < kPoints ? 2 * i + 2 : 0;
    const unsigned nextLow = i + 1 < kPoints ? 2 * i + 3 : 1;
    // Two triangles fill the quad between neighbouring pairs: {0, 1, 2} and {1, 3, 2} for i = 0,
    // {198, 199, 0} and {199, 1, 0} for i = 99. A triangle is a primitive set of its own, 200 in
    // all.
    for (const std::array<unsigned, 3>& t :
         {std::array<unsigned, 3>{2 * i, 2 * i + 1, next}, std::array<unsigned, 3>{2 * i + 1, nextLow, next}}) {
      auto* triangle = new osg::DrawElementsUInt(GL_TRIANGLES);
      for (unsigned k : t) triangle->push_back(k);
      band_->addPrimitiveSet(triangle);
    }
  }
  AddDrawable(band_);
  osgManipulator::setDrawableToAlwaysCull(*band_);

  auto* ring = new osg::Geometry;
  ring->setVertexArray(ringVertices);
  ring->setNormalArray(ringNormals, osg::Array::BIND_PER_VERTEX);
  ring->addPrimitiveSet(new osg::DrawArrays(GL_LINE_LOOP, 0, kPoints));
  // The visible loop, not the band, is registered as the main drawable.
  SetDrawable(ring);
  AddDrawable(ring);
  for (osg::Geode* geode : {static_cast<osg::Geode*>(GetGeode()), static_cast<osg::Geode*>(GetBackGeode())}) {
    if (!geode) continue;
    osg::StateSet* state = geode->getOrCreateStateSet();
    // OVERRIDE makes the line mode win over a polygon mode set further down on a drawable.
    state->setAttributeAndModes(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE),
                                osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    state->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
    state->setAttribute(new osg::LineWidth(2.0f));
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
  }
  const double grey[3] = {0.8, 0.8, 0.8};
  SetColor(grey, 1.0, 1);
}

ASGPrimitiveCircle::~ASGPrimitiveCircle() {
  if (band_) band_->unref();
}

// Unlike the other handles, the ring does not call Update here; its matrix waits for the next full
// update.
osg::Node* ASGPrimitiveCircle::BuildNode() {
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitiveCircle::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitiveCircle::Update(bool full, bool, bool) {
  if (!full) return;
  GetTransform()->setMatrix(ScaleRotateTranslate({scale_, scale_, scale_}, GetOrientation(), GetPosition()));
  ComputeBound();
}

void ASGPrimitiveCircle::ComputeBound() {
  // Without clearing first, repeated full updates would pile up spheres in the list.
  ClearBoundList();
  // Multiplying the origin from the left as a row vector yields the translation of the pose, which
  // is the ring's centre. The radius is scale_, because the ring itself has radius 1.
  const osg::Vec3d c = osg::Vec3d(0.0, 0.0, 0.0) * osg::Matrixd(GetPoseMatrix().data());
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, scale_, 0.0});
}

// ---- Wedge ----

ASGPrimitivePieSlice::ASGPrimitivePieSlice(ASGContainer* container, ASGCompositeObject* parent, const double colour[3],
                                           bool groupFlag)
    : ASGPrimitive(container, parent, groupFlag) {
  SetLineFlag(true);
  SetFaceMode(kFaceFrontAndBack);
  SetOnGeodes(*this, {{GL_LIGHTING, false}, {GL_BLEND, true}});
  SetColor(colour, 1.0, 1);
  GetTransform()->setDataVariance(osg::Object::DYNAMIC);
  // No geometry exists yet. The first one is made by an Update that is full or follows SetAngle or
  // SetScale.
  osg::StateSet* state = GetGeode()->getOrCreateStateSet();
  state->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  state->setAttribute(new osg::LineWidth(2.0f));
}

ASGPrimitivePieSlice::~ASGPrimitivePieSlice() = default;

osg::Node* ASGPrimitivePieSlice::BuildNode() {
  if (ASGContainer* c = GetContainer()) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
  SetBuilt(true);
  return GetTransform();
}

osg::Node* ASGPrimitivePieSlice::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitivePieSlice::SetAngle(double angle) {
  angle_ = angle;
  changed_ = true;
}

// The scale goes into the matrix alone, but it shares the flag with the angle, so a new scale also
// rebuilds the vertices.
void ASGPrimitivePieSlice::SetScale(double scale) {
  scale_ = scale;
  changed_ = true;
}

void ASGPrimitivePieSlice::Update(bool full, bool, bool) {
  if (!full && !changed_) return;
  const double a = angle_;
  const int32_t n = ArcSegments(a);
  auto* vertices = new osg::Vec3Array;
  // Vertex 0 is the centre, 1 and 2 are the outer ends of the two radii, and the rim starts at 3.
  // For an angle of 0.31 there are 7 segments and 8 rim points, at indices 3 to 10.
  vertices->push_back(osg::Vec3(0, 0, 0));
  vertices->push_back(osg::Vec3(1, 0, 0));
  vertices->push_back(osg::Vec3(std::cos(a), std::sin(a), 0));
  for (int32_t i = 0; i <= n; ++i) {
    const double t = i * a / n;
    vertices->push_back(osg::Vec3(0.8 * std::cos(t), 0.8 * std::sin(t), 0));
  }
  osg::Geometry* geometry = NewGeometry(vertices);
  auto* radii = new osg::DrawElementsUInt(GL_LINES);
  // Read as pairs, this gives the segments 0-1 and 2-0: the starting and the swept radius.
  for (unsigned i : {0u, 1u, 2u, 0u}) radii->push_back(i);
  geometry->addPrimitiveSet(radii);
  auto* fan = new osg::DrawElementsUInt(GL_TRIANGLE_FAN);
  fan->push_back(0);
  for (int32_t i = 0; i <= n; ++i) fan->push_back(static_cast<unsigned>(3 + i));
  geometry->addPrimitiveSet(fan);

  // The drawable's own state (blending, render bin) carries over.
  osg::ref_ptr<osg::StateSet> kept;
  if (osg::Drawable* old = GetDrawable()) {
    // Removing the old drawable may delete it, so the ref_ptr takes hold of its state set first.
    // On the first build there is none, and the new geometry keeps the state NewGeometry gave it.
    kept = old->getStateSet();
    RemoveDrawable(old);
  }
  SetDrawable(geometry);
  AddDrawable(geometry);
  if (kept) geometry->setStateSet(kept.get());
  // Comes after the state set has been exchanged, so the material is applied to the drawable in
  // its final form.
  ReapplyMaterial();
  changed_ = false;
  GetTransform()->setMatrix(ScaleRotateTranslate({scale_, scale_, scale_}, GetOrientation(), GetPosition()));
}

}  // namespace asg
