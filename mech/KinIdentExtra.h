#pragma once
/// The identification problem the system runs: the least-squares problem
/// over all steps with nE equality constraints c(p) = 0 on the design
/// parameters (the model's design measures), each with a multiplier mu at
/// the end of the unknowns.
///
/// The Newton direction exploits the block-arrow structure of the KKT
/// system: each step's block K_i is factorised once by a sparse back end
/// (0 UMFPACK, 1 PARDISO, 2 DSS) and eliminates that step's unknowns; the
/// dense reduced system in (Delta p, Delta mu) is solved by complete
/// pivoting, which reveals its rank. Rank-deficient reduced systems are
/// tolerated up to ten times in a row.

#include <cstdint>
#include <memory>
#include <vector>

#include "mech/KinIdentProblem.h"

namespace AMech {

namespace detail {
class CIdentStepFactor;
}

class CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints : public CKinScaleSumDiagWeightedLeastSquareOptProb {
 public:
  /// Evenly spaced steps from tStart to tEnd; nE from the model's design
  /// measures.
  CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints(CKinematicModel& model, int numSteps, double tStart,
                                                             double tEnd);
  ~CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints() override;

  size_t GetNumExtraConstraints() const override { return nE_; }
  void SetExtraMultipliers(const double* mu) override { std::copy(mu, mu + nE_, mu_.begin()); }
  void GetExtraMultipliers(double* mu) const override { std::copy(mu_.begin(), mu_.end(), mu); }
  /// [per step r_i; sum_i (g_i + D_i^T lambda_i) + G^T mu; c].
  t_ErrVal EvaluateKKTConditions(double* residual) override;
  /// The Newton direction; records every step in the model's output.
  t_ErrVal SolveKKT(double* direction) override;
  /// Takes the coordinates back from the model at each step and adds mu.c.
  t_ErrVal EvaluateLagrangian(double& L) override;
  virtual void SetLinearSolverType(int type) { solverType_ = type; }

 protected:
  /// Factorises K_i and solves for r_i and the columns of B_i; fills the
  /// step's direction block, the coupling store and its share of A_p and b_p.
  t_ErrVal EliminateStep(int64_t step, double* direction);
  /// The design-only terms of step i into A_p and b_p.
  t_ErrVal AddDesignTerms(int64_t step);
  /// The extra constraints' rows and columns of A_p and b_p.
  t_ErrVal AddExtraConstraints();

  std::vector<CTensor2> stepK_;
  size_t nE_;
  std::vector<double> mu_, c_;
  CTensor2 G_;
  CTensor3 U_;
  int solverType_ = 0;
  /// The step matrix with its pattern and back end, kept from step to step
  /// while the pattern holds (every step's K_i has the same one).
  std::unique_ptr<detail::CIdentStepFactor> factor_;
};

}  // namespace AMech
