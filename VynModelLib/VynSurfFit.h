#pragma once
/// Surfaces fitted to a cloud of points given in the owner frame's
/// coordinates: a cylinder of given length, an ellipsoid (or sphere) and a
/// plane, shown as a thin ellipsoid. The fit runs while the design values
/// are evaluated, through the update function of the fitted member, and
/// writes the size members and the pose of the fitted shape (sRel, ARel);
/// the geometry is then built from the size members as for the parent shape.

#include "VynModelLib/VynSurface.h"

class VynMat33;
class VynMatrix;
class VynRefFrameAxis;
class VynVec3;

class VynSurfCylinderFit : public VynSurfCylinder {
  VYN_RUNTIME_CLASS(VynSurfCylinderFit)

  VynSurfCylinderFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfCylinderFit() override;

  virtual void UpdateFit() { Fit(); }
  /// False: the cylinder fit answers nothing of use.
  virtual bool Fit();
  void CallUpdateFit() { UpdateFit(); }

 private:
  VynSwitchVar* fixedDirection_;
  VynVec3* direction_;
  VynMatrix* pointsProjection_;
  VynMatrix* points_;
  VynMat33* aEig_;
  VynVec3* sMean_;
  VynVec3* sRel_;
  VynMat33* aRel_;
  double fittedRadius_ = 0.0;
  double fittedLength_ = 0.0;
};

class VynSurfEllipsoidFit : public VynSurfEllipsoid {
  VYN_RUNTIME_CLASS(VynSurfEllipsoidFit)

  VynSurfEllipsoidFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfEllipsoidFit() override;

  virtual void UpdateFit() { Fit(); }
  /// True after a completed fit.
  virtual bool Fit();
  void CallUpdateFit() { UpdateFit(); }

 private:
  VynSwitchVar* fixedAxes_;
  VynSwitchVar* axisSymmetry_;
  VynSwitchVar* spherical_;
  VynRefFrameAxis* axis_;
  VynMatrix* points_;
  VynVec3* sRel_;
  VynMat33* aRel_;
};

class VynSurfPlaneFit : public VynSurfEllipsoid {
  VYN_RUNTIME_CLASS(VynSurfPlaneFit)

  VynSurfPlaneFit(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynSurfPlaneFit() override;

  virtual void UpdateFit() { Fit(); }
  /// True after a completed fit; Radius is the model's.
  virtual bool Fit();
  void CallUpdateFit() { UpdateFit(); }

 private:
  VynSwitchVar* fixedNormal_;
  VynSwitchVar* fixedPoint_;
  VynVec3* point_;
  VynVec3* normal_;
  VynMatrix* points_;
  VynVec3* sRel_;
  VynMat33* aRel_;
};
