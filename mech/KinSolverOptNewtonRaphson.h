#pragma once
/// The kinematic solver for over-determinate models: a damped Newton-Raphson
/// iteration on the KKT conditions of a kinematic optimisation problem in the
/// unknowns (q, lambda), step halving on the sum of absolute residuals,
/// sparse solves (UMFPACK or PARDISO) with a dense complete-pivoting
/// fall-back, and repeated attempts. Velocities and accelerations follow
/// from the first and second time derivatives of the KKT conditions, which
/// need a model whose velocity coordinates are its position coordinates.
///
/// The dense N x N matrices are made at their first use; once the KKT
/// pattern is known a Newton step allocates nothing of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "mech/KinKKTSparse.h"
#include "mech/KinOptSolver.h"

namespace AMech {

class CKinSolver_Optimization_NewtonRaphson : public CKinOptSolver {
 public:
  /// Sizes from the model; neither model nor problem is owned.
  CKinSolver_Optimization_NewtonRaphson(CKinematicModel& model, CKinOptProblem& problem);
  ~CKinSolver_Optimization_NewtonRaphson() override;

  /// The model's positions, read back into q; the statuses stay.
  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override;
  void SetAccelerations(const double* a) override;
  void GetPositions(double* q) const override;
  void GetVelocities(double* v) const override;
  void GetAccelerations(double* a) const override;
  /// The largest absolute KKT condition of the last evaluation.
  double GetKinematicError() const override { return kinError_; }
  t_ErrVal DoPositionAnalysis() override;
  t_ErrVal DoVelocityAnalysis() override;
  t_ErrVal DoAccelerationAnalysis() override;
  void SetSingleIteration(int flag) override { singleIterationOn_ = flag != 0; }

  void SetMultipliers(const double* lambda) override;
  void SetMultiplierVelocities(const double* lambdaDot) override;
  void SetMultiplierAccelerations(const double* lambdaDdot) override;
  void GetMultipliers(double* lambda) const override;
  void GetMultiplierVelocities(double* lambdaDot) const override;
  void GetMultiplierAccelerations(double* lambdaDdot) const override;

  /// One attempt of the position analysis.
  virtual t_ErrVal DoPositionAnalysis_InsideFallbackLoop();
  /// 0 UMFPACK, 1 PARDISO; any other value fails every attempt that
  /// reaches a linear solve.
  virtual void SetLinearSolverType(int type) { sparse_.type = type; }

  double kinematicTolerance = 1e-13;
  double relaxation = 1.0;
  uint64_t maxIterations = 500;
  /// 0: one attempt; k > 0: up to k attempts.
  uint64_t maxAttempts = 0;
  uint64_t maxRankRetries = 10;
  double zeroPivotTolerance = 1e-16;
  double pivotRatio = 1.05;

  int GetLinearSolverType() const { return sparse_.type; }
  void SetMissingDiagonalValue(double value) { sparse_.missingDiagonal = value; }
  void SetIterativeRefinements(int steps) { sparse_.refinements = steps; }
  void Set2x2Pivoting(bool on) { sparse_.pivoting2x2 = on; }
  bool GetSingleIteration() const { return singleIterationOn_; }
  /// Compressed-column patterns built so far (one per change of pattern).
  int GetNumPatternBuilds() const { return sparseSolver_.GetNumPatternBuilds(); }

 private:
  /// Sets q and lambda on the problem and evaluates the KKT residual, the
  /// kinematic error and the merit.
  t_ErrVal Evaluate();
  /// Moves q and lambda by factor * delta and hands them to the problem.
  void Move(double factor);
  /// The Newton step into delta (sparse, else dense fall-back); `retries`
  /// counts rank-deficient fall-backs since the last sparse success.
  t_ErrVal NewtonStep(uint64_t& retries);
  t_ErrVal DenseFallback(uint64_t& retries);
  void ReportBadNumbers(const double* values, size_t count, const char* label) const;

  int n_, nv_, mh_, mhv_, N_;
  std::vector<double> q_, lambda_, qd_, qdd_, lambdaDot_, lambdaDdot_;
  std::vector<double> phi_, delta_, lambdaStart_;
  double merit_ = 0.0;
  double kinError_ = 0.0;
  bool singleIterationOn_ = false;
  /// Made at first need: N x N each.
  std::vector<double> denseFallback_, denseRate_;
  std::vector<int> rowPerm_, colPerm_;
  int rateRank_ = 0;
  CTensor2 kkt_;
  detail::CKKTSparseOptions sparse_;
  detail::CKKTSparseSolver sparseSolver_;
  std::vector<double> x_;
  std::unique_ptr<CNonLinEqKKTOptProblem> system_;
};

}  // namespace AMech
