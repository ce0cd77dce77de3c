#pragma once
/// A scalar weighted p-norm of all sub-measure components with an offset.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"

class VynVar;
class VynVector;

/// Pos = (Σ (w_i·x_i + o)^p)^(1/p) − o.
class VynKinMeasureNormComb : public VynKinMeasureCombBase {
  VYN_RUNTIME_CLASS(VynKinMeasureNormComb)

  VynKinMeasureNormComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureNormComb() override;

  /// At DesignVar: Order 2, Offset 0 and n weights of 1 where the model
  /// sets none.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At DesignVar: a non-zero Order and n weights; throws.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ComputeDimension() override { SetDim(1); }
  void SetApproxPos(double value, int32_t index) override;
  const char* ApproxPosNotSetText() const override { return "this is not possible in VynKinMeasureNormComb"; }

 private:
  VynVar* order_;
  VynVar* offset_;
  VynVector* weight_;
  double p_ = 2.0;
  double o_ = 0.0;
  const double* w_ = nullptr;
  std::vector<double> u_, y_, wv_, dS_, wa_, e_;
  double S_ = 0.0, r_ = 0.5, D_ = 0.0, g_ = 0.0, E_ = 0.0;
};
