#pragma once
/// Trust-region steps for F(x) = 0: the Newton step, blended towards the
/// Cauchy step until it fits the trust radius, judged by the ratio of the
/// actual to the predicted reduction of |F|^2 / 2. The radius starts at 0.5
/// in every run, never exceeds 2 and is logged on the "MATH" channel once
/// per iteration.

#include <cstdint>

#include "math/opt/NonLinEqSolver.h"

namespace AMath::Opt {

class CNonLinEqSolverTrustRegion : public CNonLinEqSolver {
 public:
  explicit CNonLinEqSolverTrustRegion(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverTrustRegion() override;

  /// A start within tolerance still takes one step before success.
  bool Solve() override;
  /// dq with J * dq = F at the problem's current unknowns.
  virtual bool NewtonStep(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& f,
                          LinAlg::MatrixFC<double>& dq);
  /// The Cauchy step p = (tau * radius / |g|) * g along g = J^T * F, with
  /// tau = min(1, |g|^3 / (radius * |J g|^2)); zero where g vanishes.
  virtual bool CauchyStep(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& f,
                          LinAlg::MatrixFC<double>& p, double radius);
  virtual void DumpMatlab(const LinAlg::MatrixFC<double>& u, const LinAlg::MatrixFC<double>& phi,
                          const LinAlg::MatrixFC<double>& dq);
  /// When set, any iteration after the first counts as converged.
  virtual void SetSingleStep(bool on) { singleStep_ = on; }

  void SetIterationLimit(uint64_t limit) { iterationLimit_ = limit; }
  uint64_t GetIterationLimit() const { return iterationLimit_; }

 private:
  struct Work;
  /// The blend of the Newton and the Cauchy step that fits the radius.
  static void BlendStep(Work& w, double radius);
  /// Judges the trial step: updates the radius and the iterate; false ends Solve.
  bool TryStep(Work& w, double& radius);

  uint64_t iterationLimit_ = 100;
  bool singleStep_ = false;
  int stepFlag_ = 0;
};

}  // namespace AMath::Opt
