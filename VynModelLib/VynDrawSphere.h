#pragma once
/// A sphere drawing: a unit sphere scaled per axis (an ellipsoid) at an
/// offset from its owner. In a reference frame the offset and the axes turn
/// with the frame, or, with GlobalCoord On, stay parallel to the global
/// axes; elsewhere the sphere stands at the offset in global coordinates.

#include <array>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynRefFrame;
class VynRGB;
class VynSwitchVar;
class VynVec3;

class VynDrawSphere : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawSphere)

  VynDrawSphere(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynDrawSphere() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The sphere adds nothing to the box of the drawn scene.
  void GetBoundingBox(double[3], double[3]) override {}

  virtual std::array<double, 3> GetRGB() const;
  virtual std::array<double, 3> GetScaleXYZ() const;
  /// The Position value (GetPosition is the 3-D object's pose, none here).
  virtual std::array<double, 3> GetPositionValue() const;
  /// The owner when it is a reference frame, else none.
  virtual VynRefFrame* GetOwnerFrame() const { return ownerFrame_; }
  virtual VynSwitchVar* GetGlobalCoord() const { return globalCoord_; }

  VynRGB* GetRGBMember() const { return rgb_; }
  VynVec3* GetPositionMember() const { return position_; }

 private:
  VynRGB* rgb_;
  VynVec3* scaleXYZ_;
  VynVec3* position_;
  VynSwitchVar* globalCoord_;
  VynRefFrame* ownerFrame_;
};
