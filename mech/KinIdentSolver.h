#pragma once
/// The identification solver: a damped Newton-Raphson iteration on the KKT
/// conditions of an identification problem. The problem supplies residual,
/// objective and direction; the solver keeps the unknowns, halves the step
/// length while the sum of absolute residuals grows (back from the last
/// accepted point), doubles it up to 1 while it does not, and has converged
/// when the largest absolute residual is below the tolerance.

#include <cstddef>
#include <vector>

#include "math/ErrVal.h"
#include "mech/KinIdentProblem.h"
#include "mech/KinematicSolver.h"

namespace AMech {

/// The interface through which the identification operation drives a solver.
class CKinematicScaleSolver : public CKinematicSolverBase {
 public:
  /// The problem is not owned; progress goes through its model.
  explicit CKinematicScaleSolver(CKinScaleOptProb& problem) : problem_(&problem) {}
  ~CKinematicScaleSolver() override = default;

  /// Stores nothing here; the status becomes "not completed".
  virtual void SetCoordinates(const double* q);
  virtual void SetDesignParameters(const double* p) = 0;
  virtual void SetMultipliers(const double* lambda) = 0;
  virtual void SetExtraMultipliers(const double* mu) = 0;
  virtual void GetCoordinates(double* q) const = 0;
  virtual void GetMultipliers(double* lambda) const = 0;
  virtual void GetExtraMultipliers(double* mu) const = 0;
  virtual void GetDesignParameters(double* p) const = 0;
  virtual t_ErrVal Reset() = 0;
  virtual t_ErrVal Solve() = 0;
  virtual t_ErrVal Iterate() = 0;

  const t_ErrVal& GetStatus() const { return status_; }

 protected:
  t_ErrVal status_;
  CKinScaleOptProb* problem_;
};

class CKinScaleSolver_NewtonRaphson : public CKinematicScaleSolver {
 public:
  explicit CKinScaleSolver_NewtonRaphson(CKinScaleOptProb& problem);
  ~CKinScaleSolver_NewtonRaphson() override = default;

  /// Copies in and out; none tells the problem, Iterate passes them on.
  void SetCoordinates(const double* q) override;
  void SetDesignParameters(const double* p) override;
  void SetMultipliers(const double* lambda) override;
  /// A null source sets the extra multipliers to 0.
  void SetExtraMultipliers(const double* mu) override;
  void GetCoordinates(double* q) const override;
  void GetMultipliers(double* lambda) const override;
  void GetExtraMultipliers(double* mu) const override;
  void GetDesignParameters(double* p) const override;
  /// Always succeeds: iteration count, previous residual sum and objective
  /// 0, the initial step length, status "not completed".
  t_ErrVal Reset() override;
  /// Reset, then Iterate up to the iteration limit.
  t_ErrVal Solve() override;
  /// One Newton iteration with step-length control.
  t_ErrVal Iterate() override;

  const std::vector<double>& GetResidual() const { return residual_; }
  const std::vector<double>& GetDirection() const { return direction_; }
  size_t GetIterationCount() const { return iterations_; }

  // Settings, written by the owner.
  double initialStepLength = 1.0;
  double tolerance = 1e-13;
  size_t iterationLimit = 1;
  // Results of the last iteration.
  double maxAbsResidual = 0.0;
  double sumAbsResidual = 0.0;
  double objective = 0.0;
  double stepLength = 1.0;

 private:
  /// The unknowns to the problem.
  void PassOn();
  /// Unknowns += s * direction.
  void Move(double s);
  /// The residual and its two norms; the problem's status.
  t_ErrVal EvaluateResidual(const char* label);
  /// The step halvings while the residual sum grows.
  t_ErrVal ControlStepLength();

  size_t nQ_, nH_, nE_, nP_, N_;
  std::vector<double> q_, lambda_, p_, direction_, mu_, residual_;
  size_t M_;
  size_t iterations_ = 0;
  double previousSum_ = 0.0;
};

}  // namespace AMech
