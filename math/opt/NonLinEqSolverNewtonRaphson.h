#pragma once
/// The Newton-Raphson family: x <- x - dq with J * dq = F, in four step
/// controls: plain full steps limited in size, golden-section search along
/// the step, an adaptive relaxation factor with halving backtracking, and the
/// relaxation iteration on the gradient J^T * F (steepest descent). Solve
/// starts from the start values, leaves them unchanged and leaves the
/// problem at the final iterate with its residual evaluated.

#include <cstdint>

#include "math/opt/NonLinEqSolver.h"

namespace AMath::Opt {

/// Plain Newton: full steps, scaled down to the maximum step.
class CNonLinEqSolverNewtonRaphsonBase : public CNonLinEqSolver {
 public:
  explicit CNonLinEqSolverNewtonRaphsonBase(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverNewtonRaphsonBase() override;

  /// A start within tolerance still takes one step before success.
  bool Solve() override;
  /// dq with J * dq = F at the problem's current unknowns.
  virtual bool NewtonStep(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& f,
                          LinAlg::MatrixFC<double>& dq);
  /// The least-squares step of a QR factorisation of J (failure reports only).
  virtual bool LeastSquaresStep(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& f,
                                LinAlg::MatrixFC<double>& dq);
  /// Scales dq down to the maximum step; true when it had to.
  virtual bool LimitStep(LinAlg::MatrixFC<double>& dq);
  /// MATLAB text of an iterate, its residual, the step and the Jacobian.
  virtual void DumpMatlab(const LinAlg::MatrixFC<double>& u, const LinAlg::MatrixFC<double>& phi,
                          const LinAlg::MatrixFC<double>& dq);
  /// When set, any iteration after the first counts as converged.
  virtual void SetSingleStep(bool on) { singleStep_ = on; }

  void SetIterationLimit(uint64_t limit) { iterationLimit_ = limit; }
  void SetMaximumStep(double step) { maximumStep_ = step; }
  /// The largest relaxation factor of the relaxed solver.
  void SetRelaxationFactor(double factor) { relaxationFactor_ = factor; }
  uint64_t GetIterationLimit() const { return iterationLimit_; }
  double GetMaximumStep() const { return maximumStep_; }
  double GetRelaxationFactor() const { return relaxationFactor_; }
  bool GetSingleStep() const { return singleStep_; }

 protected:
  /// The plain Newton iteration, also run by the subclasses in single-step mode.
  bool SolvePlain();

  uint64_t iterationLimit_ = 100;
  double maximumStep_ = 1e6;
  double relaxationFactor_ = 1.0;
  bool singleStep_ = false;
  int stepFlag_ = 0;
};

/// Newton steps whose length a golden-section search chooses; switches to
/// the numerical Jacobian when the search collapses twice in a row.
class CNonLinEqSolverNewtonRaphsonGSS : public CNonLinEqSolverNewtonRaphsonBase {
 public:
  explicit CNonLinEqSolverNewtonRaphsonGSS(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverNewtonRaphsonGSS() override;

  /// Stops at once when the start is within tolerance.
  bool Solve() override;
  /// The trial point xNew = x - c * dq with its residual fNew; flag is 1 when
  /// the trial step is at most the step tolerance.
  virtual bool LineSearch(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& dq, double c,
                          LinAlg::MatrixFC<double>& xNew, LinAlg::MatrixFC<double>& fNew, int& flag);

 private:
  struct SearchState;
  /// Searches [0, 1] along the last step from the previous iterate; leaves
  /// the iterate and residual at the last trial point and c at its position.
  bool SearchAlongStep(size_t iteration, SearchState& state);
  /// The response to a collapsed search; false ends Solve.
  bool HandleCollapse(SearchState& state, bool& leave);
  bool ReportStall(SearchState& state);
};

/// Newton steps times a relaxation factor that doubles after a good step and
/// halves while a step makes the residual worse; switches to the numerical
/// Jacobian once when the factor falls below the minimum step.
class CNonLinEqSolverNewtonRaphsonRelax : public CNonLinEqSolverNewtonRaphsonBase {
 public:
  explicit CNonLinEqSolverNewtonRaphsonRelax(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverNewtonRaphsonRelax() override;

  /// Stops at once when the start is within tolerance.
  bool Solve() override;
  /// When set, every step uses the full relaxation factor.
  void SetFixedRelaxation(bool on) { fixedRelaxation_ = on; }
  bool GetFixedRelaxation() const { return fixedRelaxation_; }

 private:
  struct RelaxState;
  /// Halves the factor until the residual is good enough; false ends Solve.
  bool Backtrack(RelaxState& state);
  /// The residual and its two norms at the current unknowns; on a failed
  /// evaluation the error value `failure`, the dump, and false.
  bool EvaluateAt(RelaxState& state, const t_ErrVal& failure);

  bool fixedRelaxation_ = false;
};

/// The relaxed iteration along the gradient J^T * F.
class CNonLinEqSolverSteepestDescend : public CNonLinEqSolverNewtonRaphsonRelax {
 public:
  explicit CNonLinEqSolverSteepestDescend(CNonLinEqWithJac& problem);
  ~CNonLinEqSolverSteepestDescend() override;

  /// dq = J^T * F.
  bool NewtonStep(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& f,
                  LinAlg::MatrixFC<double>& dq) override;
};

}  // namespace AMath::Opt
