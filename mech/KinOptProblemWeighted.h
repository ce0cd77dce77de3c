#pragma once
/// The least-squares problem with a weight per soft constraint:
/// f(q) = 1/2 sum w_i(t) Phi_s,i(q, t)^2 subject to Phi_h = 0, the weights
/// (and their rates, for the time derivatives) fetched from the model once
/// per time and positions. Only the objective's operations change; the
/// KKT residual, matrix and right-hand sides reach them through the virtual
/// evaluations. Weights are used as given, zero and negative ones included.

#include <vector>

#include "mech/KinOptProblem.h"

namespace AMech {

class CKinOptProbConstrainedDiagWeightedLeastSquare : public CKinOptProbConstrainedLeastSquare {
 public:
  explicit CKinOptProbConstrainedDiagWeightedLeastSquare(CKinematicModel& model);
  ~CKinOptProbConstrainedDiagWeightedLeastSquare() override = default;

  t_ErrVal EvaluateObjective(double& f) override;
  t_ErrVal EvaluateObjectiveGradient(CTensor1& g) override;
  t_ErrVal EvaluateObjectiveHessian(CTensor2& H) override;
  t_ErrVal EvaluateObjectiveGradientTimeDerivative(CTensor1& gt) override;
  t_ErrVal EvaluateObjectiveGradientSecondTimeDerivative(CTensor1& gtt) override;
  t_ErrVal EvaluateObjectiveHessianTimeDerivative(CTensor2& Ht) override;
  t_ErrVal EvaluateObjectiveHessianVelocityDerivative(CTensor2& Hv) override;
  /// Also forgets the weights and their rates.
  void ResetCache() override;

 private:
  enum WeightCached { kW, kWt, kWtt, kNumWeightCached };
  t_ErrVal EnsureW();
  t_ErrVal EnsureWt();
  t_ErrVal EnsureWtt();

  std::vector<double> w_, wt_, wtt_;
  bool weightCached_[kNumWeightCached] = {false, false, false};
};

}  // namespace AMech
