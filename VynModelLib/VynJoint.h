#pragma once
/// Joints: two reference frames joined through a linear measure (the second
/// frame's origin from the first's) and a rotational measure (the second
/// frame's orientation relative to the first). Their six components split
/// into the joint coordinates, the components the joint leaves free (the
/// joint's own entries), and the constraints held at zero (the entries of
/// the member Constraints).

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "VynModelLib/VynKinEq.h"

class VynDrawStdJoint;
class VynIntVar;
class VynKinLinear;
class VynKinRotational;
class VynRefFrameAxis;

class VynJoint : public VynKinMeasureOrg {
  VYN_RUNTIME_CLASS(VynJoint)

  VynJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynJoint() override;

  /// The joints set their entries themselves.
  void CollectKinMeasures() override {}

  VynKinEq* GetConstraints() const { return constraints_; }

 private:
  VynKinEq* constraints_;
};

/// Welds its two frames: no coordinates, six constraints. The base of the
/// joints that free some of the components.
class VynStdJoint : public VynJoint {
  VYN_RUNTIME_CLASS(VynStdJoint)

  VynStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynStdJoint() override;

  void CollectDependencies(std::unordered_set<VynObject*>& objects) const override;
  /// The measures become sub-measures of Constraints and get the frames as
  /// members; then the default visibility and the organiser set-up.
  void AfterLoad() override;
  /// From the two frames' sizes: the smaller when both are set, 0.18 when
  /// neither is, else the smaller of 0.18 and the one set.
  double GetDrawSize() const override;
  /// Gives the size members of viewJoint the model leaves open their share
  /// of the joint's size.
  void ApplyDrawSize() override;

  VynKinLinear* GetLinear() const { return linear_; }
  VynKinRotational* GetOrientation() const { return orientation_; }
  VynDrawStdJoint* GetJointDrawing() const { return viewJoint_; }

 protected:
  /// The joint's entries (coordinates) and those of Constraints; each
  /// entry is a measure (0 Linear, 1 Orientation) and a component.
  struct AEntry {
    int32_t measure;
    int32_t component;
  };
  void SetEntries(const std::vector<AEntry>& coordinates, const std::vector<AEntry>& constraints);
  void SetLinearRef(double ref);
  void SetOrientationType(int32_t type);
  void SetOrientationAxes(int32_t axis1, int32_t axis2, int32_t axis3);
  /// Makes the value depend on the joint's entries, so that reading it
  /// brings them up to date.
  void DependOnEntries(VynValue* value);
  /// Linear's Ref follows the joint's ref through the entries, valid after
  /// the constants; until then it holds ref's value.
  void FollowJointRef(VynIntVar* ref);
  VynValue* LinearRef() const;
  VynValue* OrientationMember(const char* name) const;

 private:
  VynKinLinear* linear_;
  VynKinRotational* orientation_;
  VynDrawStdJoint* viewJoint_;
};

/// Free rotation about the common origin: the rotation vector.
class VynSphericalJoint : public VynStdJoint {
  VYN_RUNTIME_CLASS(VynSphericalJoint)

  VynSphericalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSphericalJoint() override;
};

/// A spherical joint that also slides along Axis of one of its frames.
class VynTransSphericalJoint : public VynSphericalJoint {
  VYN_RUNTIME_CLASS(VynTransSphericalJoint)

  VynTransSphericalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynTransSphericalJoint() override;

  void CollectKinMeasures() override;
  void AfterLoad() override;

 private:
  VynRefFrameAxis* axis_;
  VynIntVar* ref_;
};

/// Rotation about and translation along Axis, common to both frames; the
/// revolute and prismatic joints keep one of the two.
class VynCylindricalJoint : public VynStdJoint {
  VYN_RUNTIME_CLASS(VynCylindricalJoint)

  VynCylindricalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynCylindricalJoint() override;

  void CollectKinMeasures() override;
  void AfterLoad() override;

 protected:
  void SetFreedoms(bool translation, bool rotation) {
    translationFree_ = translation;
    rotationFree_ = rotation;
  }

 private:
  VynRefFrameAxis* axis_;
  VynIntVar* ref_;
  bool translationFree_ = true;
  bool rotationFree_ = true;
};

class VynRevoluteJoint : public VynCylindricalJoint {
  VYN_RUNTIME_CLASS(VynRevoluteJoint)

  VynRevoluteJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynRevoluteJoint() override;
};

class VynPrismaticJoint : public VynCylindricalJoint {
  VYN_RUNTIME_CLASS(VynPrismaticJoint)

  VynPrismaticJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynPrismaticJoint() override;
};

/// Rotation about Axis1 of the first frame and Axis2 of the second; the
/// angle about the axis between them is held.
class VynUniversalJoint : public VynStdJoint {
  VYN_RUNTIME_CLASS(VynUniversalJoint)

  VynUniversalJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynUniversalJoint() override;

  void CollectKinMeasures() override;
  void AfterLoad() override;

  /// The axis of the middle rotation: never axis1 or axis2.
  static int32_t ThirdAxis(int32_t axis1, int32_t axis2);

 private:
  void ApplyAxes();

  VynRefFrameAxis* axis1_;
  VynRefFrameAxis* axis2_;
};
