#include "scene/ASGPrimitiveSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include "base/Check.h"
#include "scene/ASGContainer.h"
#include "scene/OSGLinkGeode.h"
#include "scene/PoseMatrix.h"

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
  const osg::Matrixd m(GetPoseMatrix().data());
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

// Draws with a matrix kept by its primitive: the same products as a
// matrix transform holding that matrix, so modelviews, bounds and pictures
// are those it would give. The primitive may owe the matrix: it is read
// through the primitive, which works it out first. The graph is culled on
// the thread that refreshes it (the renderer runs single-threaded).
class AKeptMatrixTransform : public osg::MatrixTransform {
 public:
  AKeptMatrixTransform(const ASGPrimitive* owner, const double* matrix) : owner_(owner), kept_(matrix) {}
  /// For a node that outlives its primitive (a graph held elsewhere): it
  /// goes on drawing with the matrix the primitive kept last, which must
  /// no longer be owed.
  void KeepOwnCopy() {
    std::copy(kept_, kept_ + 16, own_.begin());
    kept_ = own_.data();
    owner_ = nullptr;
  }
  bool computeLocalToWorldMatrix(osg::Matrixd& matrix, osg::NodeVisitor*) const override {
    if (_referenceFrame == RELATIVE_RF)
      matrix.preMult(osg::Matrixd(Drawn()));
    else
      matrix.set(Drawn());
    return true;
  }
  bool computeWorldToLocalMatrix(osg::Matrixd& matrix, osg::NodeVisitor*) const override {
    osg::Matrixd inverse;
    inverse.invert(osg::Matrixd(Drawn()));
    if (_referenceFrame == RELATIVE_RF)
      matrix.postMult(inverse);
    else
      matrix = inverse;
    return true;
  }

 private:
  const double* Drawn() const { return owner_ ? owner_->GetPoseMatrix().data() : kept_; }

  const ASGPrimitive* owner_;
  const double* kept_;
  std::array<double, 16> own_{};
};

// Finds the bounds of a group's children again before its own: they were
// posed without marking their bounds stale, only the group's.
class AChildBoundsAgain : public osg::Node::ComputeBoundingSphereCallback {
 public:
  osg::BoundingSphere computeBound(const osg::Node& node) const override {
    if (const osg::Group* group = node.asGroup())
      for (unsigned i = 0; i < group->getNumChildren(); ++i) const_cast<osg::Node*>(group->getChild(i))->dirtyBound();
    return node.computeBound();
  }
};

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

ASGPrimitiveSolid::~ASGPrimitiveSolid() {
  PayMatrix();
  if (DrawsOwnMatrix()) static_cast<AKeptMatrixTransform*>(GetTransform())->KeepOwnCopy();
  shape_->unref();
  if (boundHolder_) boundHolder_->unref();
}

osg::Node* ASGPrimitiveSolid::GetNode() { return IsBuilt() ? GetTransform() : BuildNode(); }

void ASGPrimitiveSolid::FinishDeferredWork() {
  ASGPrimitive::FinishDeferredWork();
  // A node file holds each transform's own matrix, which a node drawing
  // with a kept matrix leaves as it was when it began to.
  if (DrawsOwnMatrix()) GetTransform()->setMatrix(osg::Matrixd(GetAppliedMatrix().data()));
}

bool ASGPrimitiveSolid::HoldsPose() const {
  // Bit for bit, so that a matrix written over from outside is put right;
  // NaNs and signed zeros compare as the bits they are.
  return IsPoseCurrent() && (DrawsOwnMatrix() || std::memcmp(placed_.data(), GetDrawnMatrix(), sizeof placed_) == 0);
}

void ASGPrimitiveSolid::DrawKeptMatrix(osg::Group* holder) {
  if (holder && holder != boundHolder_) {
    if (!holder->getComputeBoundingSphereCallback()) holder->setComputeBoundingSphereCallback(new AChildBoundsAgain);
    OSMIRA_DEMAND(dynamic_cast<AChildBoundsAgain*>(holder->getComputeBoundingSphereCallback()),
                  "a holder of posed solids finds its children's bounds again");
    holder->ref();
    if (boundHolder_) boundHolder_->unref();
    boundHolder_ = holder;
  }
  if (DrawsOwnMatrix()) return;
  // What the transform shows now, so that nothing moves until the next pose.
  std::copy(GetTransform()->getMatrix().ptr(), GetTransform()->getMatrix().ptr() + 16, placed_.begin());
  ReplaceTransform(new AKeptMatrixTransform(this, placed_.data()), placed_.data());
  SetDrawsOwnMatrix();
}

void ASGPrimitiveSolid::ApplyPose(const std::array<double, 3>& scale, const double* explicitMatrix) {
  const std::array<double, 4>& q = GetOrientation();
  const std::array<double, 3>& p = GetPosition();
  const bool drawsKept = DrawsOwnMatrix();
  osg::MatrixTransform* transform = GetTransform();
  // Written whole below: a matrix owed is not worked out first.
  SetMatrixOwed(false);
  if (!explicitMatrix && detail::ScaleTurnMoveMatrix(scale, q, p, placed_.data())) {
    if (!drawsKept) transform->setMatrix(osg::Matrixd(placed_.data()));
  } else {
    osg::Matrixd m = osg::Matrixd::scale(scale[0], scale[1], scale[2]);
    if (explicitMatrix) m.postMult(osg::Matrixd(explicitMatrix));
    m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
    m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
    std::copy(m.ptr(), m.ptr() + 16, placed_.begin());
    if (!drawsKept) transform->setMatrix(m);
  }
  SettlePose(scale, !explicitMatrix);
}

bool ASGPrimitiveSolid::OwePose(const std::array<double, 3>& scale) {
  if (!DrawsOwnMatrix()) return false;
  SetMatrixOwed(true);
  SettlePose(scale, true);
  return true;
}

void ASGPrimitiveSolid::SettleMatrix() {
  SetMatrixOwed(false);
  // OwePose took only finite poses, and the inputs have not changed since.
  detail::ScaleTurnMoveMatrix(appliedScale_, GetOrientation(), GetPosition(), placed_.data());
}

void ASGPrimitiveSolid::SettlePose(const std::array<double, 3>& scale, bool current) {
  if (DrawsOwnMatrix()) {
    if (boundHolder_)
      boundHolder_->dirtyBound();
    else
      GetTransform()->dirtyBound();
  }
  SetPoseCurrent(current);
  appliedScale_ = scale;
  if (BoundsFollowPose())
    OweBounds();
  else
    ComputeBound();
}

void ASGPrimitiveSolid::SetSphereSize(double size) {
  ASGPrimitive::SetSphereSize(size);
  SetPoseCurrent(false);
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
  if (!forced || HoldsPose()) return;
  ApplyPose({radius_ * scale_[0], radius_ * scale_[1], radius_ * scale_[2]}, hasMatrix_ ? matrix_.data() : nullptr);
}

void ASGPrimitiveSphere::ComputeBound() {
  ClearBoundList();
  const osg::Vec3d c = osg::Matrixd(GetPoseMatrix().data()).getTrans();
  const double largest = std::max({std::abs(scale_[0]), std::abs(scale_[1]), std::abs(scale_[2])});
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, radius_ * largest, 0.0});
}

void ASGPrimitiveSphere::SetMatrix(const double* matrix) {
  if (!matrix) return;
  std::copy(matrix, matrix + 16, matrix_.begin());
  hasMatrix_ = true;
  SetPoseCurrent(false);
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

bool ASGPrimitiveRound::LayOutOwingMatrix(double radius, double height, const std::array<double, 4>& orientation,
                                          const std::array<double, 3>& position) {
  const std::array<double, 3> scale{radius, radius, height};
  if (!DrawsOwnMatrix() || !detail::FinitePose(scale, orientation, position)) {
    LayOut(radius, height, orientation, position);
    return false;
  }
  // Every input of a matrix owed is written over: it is never worked out.
  SetMatrixOwed(false);
  LayOut(radius, height, orientation, position);
  OwePose(scale);
  SetDirty(false);
  return true;
}

void ASGPrimitiveRound::Update(bool forced, bool, bool) {
  if (!forced && !IsDirty()) return;
  SetDirty(false);
  if (!HoldsPose()) ApplyPose({radius_, radius_, height_}, nullptr);
}

void ASGPrimitiveRound::ComputeBound() {
  ClearBoundList();
  AddShapeBounds(GetPoseMatrix().data(), radius_);
}

void ASGPrimitiveRound::SettleBounds() {
  ClearBoundList();
  AddShapeBounds(GetAppliedMatrix().data(), GetAppliedScale()[0]);
}

void ASGPrimitiveRound::AddLocalBound(const double m[16], double x, double y, double z, double radius) {
  const osg::Vec3d c = osg::Vec3d(x, y, z) * osg::Matrixd(m);
  AddBoundEntry(BoundingSphere{{c.x(), c.y(), c.z()}, radius, 0.0});
}

ASGPrimitiveCylinder::ASGPrimitiveCylinder(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveRound(container, parent, groupFlag, new osg::Cylinder(osg::Vec3(), 1.0f, 1.0f), 1.0) {}

void ASGPrimitiveCylinder::AddShapeBounds(const double m[16], double radius) {
  AddLocalBound(m, 0, 0, -0.5, radius);
  AddLocalBound(m, 0, 0, 0.5, radius);
}

ASGPrimitiveCone::ASGPrimitiveCone(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag)
    : ASGPrimitiveRound(container, parent, groupFlag, new osg::Cone(osg::Vec3(), 1.0f, 1.0f), 0.0) {}

void ASGPrimitiveCone::AddShapeBounds(const double m[16], double radius) {
  AddLocalBound(m, 0, 0, -0.25, radius);
  AddLocalBound(m, 0, 0, 0.75, 0.0);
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
  if (forced && !HoldsPose()) ApplyPose(scale_, nullptr);
}

void ASGPrimitiveBox::ComputeBound() { ComputeCubeCornerBound(); }

}  // namespace asg
