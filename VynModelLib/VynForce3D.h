#pragma once
/// A force vector on the origin of one reference frame, given globally (F)
/// or in the frame's axes (Flocal); it acts along the frame's global
/// position, measured by its own linear measure Linear.

#include <cstdint>

#include "VynModelLib/VynForce.h"

class VynKinLinear;
class VynRefFrame;
class VynVec3;

class VynForce3D : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynForce3D)

  VynForce3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForce3D() override;

  /// VelVar gives an undefined F or Flocal zeros.
  bool OnEvaluationMomentStart(int32_t moment) override;
  /// VelVar chooses the global or the local vector; both or neither is an
  /// error.
  bool ValidateValuesOfMoment(int32_t moment) override;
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
