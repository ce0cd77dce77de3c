#pragma once
/// A nonlinear equation system F(x) = 0 seen as a design problem: the
/// unknowns are the design, the residuals are equality constraints and the
/// objective stays 0. Force-dependent kinematics wraps it in a penalty to
/// solve the system with the complex method.

#include "math/opt/NonLinEq.h"
#include "math/opt/OptProb.h"

namespace AMath::Opt {

/// The equation system (not owned) as a problem with no inequalities and
/// no gradients.
class COptProbNonLinEq : public COptProb {
 public:
  explicit COptProbNonLinEq(CNonLinEq& system);

  /// Also sets the unknowns of the system.
  void SetDesign(const double* values) override;
  void SetDesignVariable(uint64_t i, double value) override;
  /// Evaluates the residual into outputs 1 .. m; false when the system fails.
  bool Evaluate() override;
  /// The problem has no gradients: always false.
  bool EvaluateGradients() override { return false; }

  CNonLinEq& GetSystem() { return system_; }

 private:
  CNonLinEq& system_;
  uint64_t equationCount_;
  const LinAlg::MatrixFC<double>& residual_;
};

}  // namespace AMath::Opt
