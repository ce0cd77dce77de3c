#pragma once
/// A force vector on the origin of one reference frame, given globally (F)
/// or in the frame's axes (Flocal), acting along the frame's global
/// position (its own linear measure Linear); and a moment vector on one
/// frame (M or Mlocal), acting along the frame's global rotation vector (its
/// own rotational measure Orientation).

#include <cstdint>

#include "VynModelLib/VynForce.h"

class VynKinLinear;
class VynKinMeasureReal;
class VynKinRotational;
class VynRefFrame;
class VynVec3;

class VynForce3D : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynForce3D)

  VynForce3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForce3D() override;

  /// VelVar gives an undefined F or Flocal zeros.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// VelVar chooses the global or the local vector; both or neither is an
  /// error.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// The frame handed to Linear, then the force set-up.
  void AfterLoad() override;
  /// The force-level walk, then Fin := A·Flocal or F.
  void UpdateForce() override;

  VynKinLinear* GetLinear() const { return linear_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynKinLinear* linear_;
  VynVec3* global_;
  VynVec3* local_;
  bool useLocal_ = false;
  const double* axes_ = nullptr;
};

class VynMoment3D : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynMoment3D)

  VynMoment3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMoment3D() override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdateForce() override;

  VynKinRotational* GetOrientation() const { return orientation_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynKinRotational* orientation_;
  VynVec3* global_;
  VynVec3* local_;
  bool useLocal_ = false;
  const double* axes_ = nullptr;
};
