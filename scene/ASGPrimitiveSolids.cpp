#include "scene/ASGPrimitiveSolids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"

namespace asg {

// ---- Shared by all primitives ----

void ASGPrimitive::SetDetailRatio(double ratio) {
  auto* shape = dynamic_cast<osg::ShapeDrawable*>(GetDrawable());
  if (!shape) return;
  osg::ref_ptr<osg::TessellationHints> hints = shape->getTessellationHints();
  if (!hints) hints = new osg::TessellationHints;
  hints->setDetailRatio(static_cast<float>(ratio));
  shape->setTessellationHints(hints.get());
}

void ASGPrimitive::ComputeCubeCornerBound() {
  ClearBoundList();
  const osg::Matrixd& m = GetTransform()->getMatrix();
  for (double sx : {0.5, -0.5}) {
    for (double sy : {0.5, -0.5}) {
      for (double sz : {0.5, -0.5}) {
        const osg::Vec3d c = osg::Vec3d(sx, sy, sz) * m;
        AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, 0.0, 0.0});
      }
    }
  }
}

// ---- Solid base ----

namespace {

// scale x rotate(q) x translate(p) for a finite pose, element for element
// what osg::Matrixd::scale, postMultRotate and postMultTranslate give: the
// same rotation terms in the same order, and the zeros the general product
// adds, which turn a negative zero into a positive one. A full update poses
// hundreds of solids, and the 4 x 4 product with its rotation matrix cost
// most of it. False for a pose with a NaN or an infinity.
bool FinitePoseMatrix(const std::array<double, 3>& s, const std::array<double, 4>& q, const std::array<double, 3>& p,
                      osg::Matrixd& m) {
  for (double v : {s[0], s[1], s[2], q[0], q[1], q[2], q[3], p[0], p[1], p[2]})
    if (!std::isfinite(v)) return false;
  m.makeScale(s[0], s[1], s[2]);
  double* e = m.ptr();
  const double w = q[0];
  const double x = q[1];
  const double y = q[2];
  const double z = q[3];
  // osg skips the product for the identity turn.
  if (!(x == 0.0 && y == 0.0 && z == 0.0 && w == 1.0)) {
    double r[3][3] = {};
    const double length2 = x * x + y * y + z * z + w * w;
    if (std::abs(length2) > std::numeric_limits<double>::min()) {
      const double twice = length2 != 1.0 ? 2.0 / length2 : 2.0;
      const double x2 = twice * x;
      const double y2 = twice * y;
      const double z2 = twice * z;
      const double xx = x * x2;
      const double xy = x * y2;
      const double xz = x * z2;
      const double yy = y * y2;
      const double yz = y * z2;
      const double zz = z * z2;
      const double wx = w * x2;
      const double wy = w * y2;
      const double wz = w * z2;
      r[0][0] = 1.0 - (yy + zz);
      r[1][0] = xy - wz;
      r[2][0] = xz + wy;
      r[0][1] = xy + wz;
      r[1][1] = 1.0 - (xx + zz);
      r[2][1] = yz - wx;
      r[0][2] = xz - wy;
      r[1][2] = yz + wx;
      r[2][2] = 1.0 - (xx + yy);
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[4 * i + j] = s[i] * r[i][j] + 0.0;
  }
  // postMultTranslate as osg writes it.
  for (int j = 0; j < 3; ++j) {
    if (p[j] == 0) continue;
    for (int i = 0; i < 4; ++i) e[4 * i + j] += p[j] * e[4 * i + 3];
  }
  return true;
}

}  // namespace

ASGPrimitiveSolid::ASGPrimitiveSolid(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag,
                                     osg::Shape* shape)
    : ASGPrimitive(container, parent, groupFlag), shape_(shape) {
  shape_->ref();
  shape_->setDataVariance(osg::Object::STATIC);
  auto* drawable = new osg::ShapeDrawable(shape_);
  drawable->setDataVariance(osg::Object::STATIC);
  // Sizes live in the matrix, so normals must be renormalised after it.
  drawable->getOrCreateStateSet()->setMode(GL_NORMALIZE, osg::StateAttribute::ON);
  SetDrawable(drawable);
  const double grey[3] = {0.8, 0.8, 0.8};
  SetColor(grey, 1.0, 1);
  AddDrawable(drawable);
  SetFaceMode(GetFaceMode());
}

ASGPrimitiveSolid::~ASGPrimitiveSolid() { shape_->unref(); }

osg::Node* ASGPrimitiveSolid::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

bool ASGPrimitiveSolid::Holds(const APose& pose) const {
  static_assert(sizeof(APose) == 10 * sizeof(double), "a pose compares as its bytes");
  // Compared bit for bit: the same bits give the same matrix again, NaNs
  // and signed zeros included, and a step that changes nothing is spent
  // mostly here, once for every solid of the scene.
  return posed_ && std::memcmp(&pose, &pose_, sizeof pose) == 0 &&
         std::memcmp(placed_.data(), GetTransform()->getMatrix().ptr(), sizeof placed_) == 0;
}

bool ASGPrimitiveSolid::HoldsPose(const std::array<double, 3>& scale) const {
  return Holds(APose{scale, GetOrientation(), GetPosition()});
}

void ASGPrimitiveSolid::ApplyPose(const std::array<double, 3>& scale, const double* explicitMatrix) {
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  const APose pose{scale, q, p};
  if (!explicitMatrix && Holds(pose)) return;
  osg::MatrixTransform* transform = GetTransform();
  osg::Matrixd m;
  if (explicitMatrix || !FinitePoseMatrix(scale, q, p, m)) {
    m = osg::Matrixd::scale(scale[0], scale[1], scale[2]);
    if (explicitMatrix) m.postMult(osg::Matrixd(explicitMatrix));
    m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  }
  transform->setMatrix(m);
  ComputeBound();
  posed_ = !explicitMatrix;
  pose_ = pose;
  std::copy(m.ptr(), m.ptr() + 16, placed_.begin());
}

void ASGPrimitiveSolid::SetSphereSize(double size) {
  ASGPrimitive::SetSphereSize(size);
  posed_ = false;
}

void ASGPrimitiveSolid::UpdateWithContainerFlags() {
  ASGContainer* c = GetContainer();
  if (c) Update(c->IsFullUpdate(), c->GetUpdateMode2(), c->GetUpdateMode3());
}

// ---- Sphere ----

ASGPrimitiveSphere::ASGPrimitiveSphere(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveSolid(container, parent, groupFlag, new osg::Sphere(osg::Vec3(), 1.0f)) {
  SetOrientation(0, 0, 1, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
}

osg::Node* ASGPrimitiveSphere::BuildNode() {
  UpdateWithContainerFlags();
  SetBuilt(true);
  return GetTransform();
}

void ASGPrimitiveSphere::Update(bool forced, bool, bool) {
  if (!forced) return;
  ApplyPose({radius_ * scale_[0], radius_ * scale_[1], radius_ * scale_[2]}, hasMatrix_ ? matrix_.data() : nullptr);
}

void ASGPrimitiveSphere::ComputeBound() {
  ClearBoundList();
  const osg::Vec3d c = GetTransform()->getMatrix().getTrans();
  const double largest = std::max({std::abs(scale_[0]), std::abs(scale_[1]), std::abs(scale_[2])});
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, radius_ * largest, 0.0});
}

void ASGPrimitiveSphere::SetMatrix(const double* matrix) {
  if (!matrix) return;
  std::copy(matrix, matrix + 16, matrix_.begin());
  hasMatrix_ = true;
}

// ---- Cylinder and cone ----

ASGPrimitiveRound::ASGPrimitiveRound(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag,
                                     osg::Shape* shape, double size)
    : ASGPrimitiveSolid(container, parent, groupFlag, shape), radius_(size), height_(size) {
  SetPosition(0, 0, 0);
}

osg::Node* ASGPrimitiveRound::BuildNode() {
  SetBuilt(true);
  return GetTransform();
}

void ASGPrimitiveRound::Update(bool forced, bool, bool) {
  if (!forced && !IsDirty()) return;
  SetDirty(false);
  ApplyPose({radius_, radius_, height_}, nullptr);
}

void ASGPrimitiveRound::AddLocalBound(double x, double y, double z, double radius) {
  const osg::Vec3d c = osg::Vec3d(x, y, z) * GetTransform()->getMatrix();
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, radius, 0.0});
}

ASGPrimitiveCylinder::ASGPrimitiveCylinder(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveRound(container, parent, groupFlag, new osg::Cylinder(osg::Vec3(), 1.0f, 1.0f), 1.0) {}

void ASGPrimitiveCylinder::ComputeBound() {
  ClearBoundList();
  AddLocalBound(0, 0, -0.5, GetRadius());
  AddLocalBound(0, 0, 0.5, GetRadius());
}

ASGPrimitiveCone::ASGPrimitiveCone(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveRound(container, parent, groupFlag, new osg::Cone(osg::Vec3(), 1.0f, 1.0f), 0.0) {}

void ASGPrimitiveCone::ComputeBound() {
  ClearBoundList();
  AddLocalBound(0, 0, -0.25, GetRadius());
  AddLocalBound(0, 0, 0.75, 0.0);
}

// ---- Box ----

ASGPrimitiveBox::ASGPrimitiveBox(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveSolid(container, parent, groupFlag, new osg::Box) {
  SetOrientation(0, 0, 0, 1);
  GetTransform()->setDataVariance(osg::Object::STATIC);
}

osg::Node* ASGPrimitiveBox::BuildNode() {
  UpdateWithContainerFlags();
  SetBuilt(true);
  return GetTransform();
}

void ASGPrimitiveBox::Update(bool forced, bool, bool) {
  if (forced) ApplyPose(scale_, nullptr);
}

void ASGPrimitiveBox::ComputeBound() { ComputeCubeCornerBound(); }

}  // namespace asg
