#pragma once
/// The solid leaves: sphere, cylinder, cone and box. Each draws one shape of
/// unit size; its size, orientation and position reach OpenSceneGraph only
/// through the transform's matrix, so a resize never rebuilds geometry.

#include <array>
#include <cstring>

#include "scene/ASGPrimitive.h"

namespace osg {
class Group;
class Shape;
}  // namespace osg

namespace asg {

/// A primitive holding one unit shape in a shape drawable.
class ASGPrimitiveSolid : public ASGPrimitive {
 public:
  ~ASGPrimitiveSolid() override;
  osg::Node* GetNode() override;
  /// The sizes set here last until the pose is applied again.
  void SetSphereSize(double size) override;
  /// Whether applying the pose would change nothing: it was applied last
  /// without an explicit matrix, with its bound, none of its inputs
  /// changed since, and the transform still holds its matrix.
  bool HoldsPose() const;
  /// Writes the matrix drawn with into the transform's own when it draws
  /// with a kept one, for writers of node files, which read the latter.
  void FinishDeferredWork() override;
  /// From here on the node draws with the matrix kept here, and the
  /// transform's own matrix is neither written nor read (but for a node
  /// file, FinishDeferredWork): for pieces their
  /// owner lays out anew at every step, whose pose then costs one matrix
  /// written instead of two and none of the transform's lines. With a
  /// holder (the group the node goes under), a new pose marks the holder's
  /// bound stale instead of the node's, and the holder finds its children's
  /// bounds again whenever it finds its own: the pieces of one owner then
  /// touch one node's flag instead of one each. Before the node is attached
  /// anywhere.
  void DrawKeptMatrix(osg::Group* holder = nullptr);

 protected:
  /// Asks for the line of the scale applied and the holder.
  void PrefetchScale() const { __builtin_prefetch(&appliedScale_, 1); }
  /// Makes the drawable of the shape and sets the common look: grey, both
  /// faces, normals renormalised under the scaling matrix.
  ASGPrimitiveSolid(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag, osg::Shape* shape);
  /// Sets the transform to scale x (explicit) x rotate x translate, and
  /// the bound. Callers skip it when HoldsPose: every change of what the
  /// scale is made from must clear the pose's currency (SetPoseCurrent).
  void ApplyPose(const std::array<double, 3>& scale, const double* explicitMatrix);
  /// ApplyPose without an explicit matrix, for a node drawing with the
  /// kept matrix and a finite pose, except that the matrix is owed: it is
  /// worked out from the pose inputs when first read or drawn, or before
  /// one of them changes, to the bits ApplyPose would have written now.
  /// False, with nothing applied, for a node drawing with its transform's
  /// own matrix: a forced update then applies the pose.
  bool OwePose(const std::array<double, 3>& scale);
  /// The container's three update flags handed to Update.
  void UpdateWithContainerFlags();
  /// Whether the bound list follows from the matrix and scale applied
  /// last, and so may wait until it is read; else ApplyPose computes it.
  virtual bool BoundsFollowPose() const { return false; }
  /// The matrix applied last (row-major) and the scale it was applied with.
  const std::array<double, 16>& GetAppliedMatrix() const {
    const_cast<ASGPrimitiveSolid*>(this)->PayMatrix();
    return placed_;
  }
  const std::array<double, 3>& GetAppliedScale() const { return appliedScale_; }
  /// For the setters of what a subclass makes the scale from.
  template <class T>
  void SetPoseInput(T& stored, const T& value) {
    if (std::memcmp(&stored, &value, sizeof value) == 0) return;
    PayMatrix();
    stored = value;
    SetPoseCurrent(false);
  }

  /// The matrix OwePose left owed, from the scale applied and the
  /// position and orientation as they stand.
  void SettleMatrix() override;

 private:
  /// What follows a new matrix in placed_: the moved bound of a node
  /// drawing it, the pose's currency, the scale applied and the bound list.
  void SettlePose(const std::array<double, 3>& scale, bool current);

  // Every full update of the scene applies the pose of every solid, and
  // most of them (frame axes, joint pieces) keep theirs in their node's
  // frame from step to step: such a solid reads its flags, its transform's
  // matrix and the matrix it placed, which starts the lines after the
  // primitive's transform, position and orientation (see ASGPrimitive).
  alignas(64) std::array<double, 16> placed_{};
  std::array<double, 3> appliedScale_{};
  osg::Shape* shape_;
  osg::Group* boundHolder_ = nullptr;
};

/// An ellipsoid: a unit sphere scaled by the radius times per-axis factors.
class ASGPrimitiveSphere : public ASGPrimitiveSolid {
 public:
  ASGPrimitiveSphere(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  osg::Node* BuildNode() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  void ComputeBound() override;
  void SetRadius(double radius) { SetPoseInput(radius_, radius); }
  void SetScaleXYZ(double x, double y, double z) { SetPoseInput(scale_, {x, y, z}); }
  /// Copies 16 values (row-major, applied between scale and rotation); null
  /// does nothing.
  void SetMatrix(const double* matrix);

 private:
  double radius_ = 1.0;
  std::array<double, 3> scale_{1, 1, 1};
  bool hasMatrix_ = false;
  std::array<double, 16> matrix_{};
};

/// Cylinder and cone share their pose: scale (r, r, h), rebuilt when forced
/// or dirty.
class ASGPrimitiveRound : public ASGPrimitiveSolid {
 public:
  osg::Node* BuildNode() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  void SetRadius(double radius) { SetPoseInput(radius_, radius); }
  void SetHeight(double height) { SetPoseInput(height_, height); }
  double GetHeight() const { return height_; }
  double GetRadius() const { return radius_; }
  /// Writes every input of the pose at once and leaves the pose no longer
  /// current, without the single setters' compares: for an owner that lays
  /// its pieces out only when their layout changed, where those compares
  /// would read each piece's pose lines just before writing them.
  void LayOut(double radius, double height, const std::array<double, 4>& orientation,
              const std::array<double, 3>& position) {
    radius_ = radius;
    height_ = height;
    WritePlace(orientation, position);
    SetPoseCurrent(false);
  }
  /// LayOut, then the pose applied at once as the next forced update
  /// would apply it, its matrix owed (see OwePose). False when the pose
  /// waits for that update instead (a node drawing with its transform's
  /// own matrix, a pose that is not finite): the caller marks the piece
  /// dirty.
  bool LayOutOwingMatrix(double radius, double height, const std::array<double, 4>& orientation,
                         const std::array<double, 3>& position);
  /// Asks for every line LayOutOwingMatrix writes.
  void PrefetchLayOut() const {
    PrefetchPose();
    PrefetchScale();
  }
  /// Whether a forced update would change nothing.
  bool HoldsItsPose() const { return !IsDirty() && HoldsPose(); }
  /// The entries under the transform's matrix at the radius set now.
  void ComputeBound() final;

 protected:
  ASGPrimitiveRound(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag, osg::Shape* shape,
                    double size);
  bool BoundsFollowPose() const override { return true; }
  /// The entries of the pose applied last, as ComputeBound gave them then.
  void SettleBounds() override;
  /// Appends the shape's entries under the matrix m (row-major) for the
  /// given radius.
  virtual void AddShapeBounds(const double m[16], double radius) = 0;
  void AddLocalBound(const double m[16], double x, double y, double z, double radius);

 private:
  double radius_;
  double height_;
};

class ASGPrimitiveCylinder : public ASGPrimitiveRound {
 public:
  ASGPrimitiveCylinder(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);

 protected:
  /// The centres of both end caps.
  void AddShapeBounds(const double m[16], double radius) override;
};

/// A cone a quarter of its height behind its centre to three quarters
/// ahead; unsized (invisible) until its owner sets radius and height.
class ASGPrimitiveCone : public ASGPrimitiveRound {
 public:
  ASGPrimitiveCone(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);

 protected:
  /// The base centre and the apex.
  void AddShapeBounds(const double m[16], double radius) override;
};

/// A box with the given edge lengths.
class ASGPrimitiveBox : public ASGPrimitiveSolid {
 public:
  ASGPrimitiveBox(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  osg::Node* BuildNode() override;
  void Update(bool forced, bool flag2, bool flag3) override;
  /// The eight corners.
  void ComputeBound() override;
  void SetScale(double x, double y, double z) { SetPoseInput(scale_, {x, y, z}); }

 private:
  std::array<double, 3> scale_{1, 1, 1};
};

}  // namespace asg
