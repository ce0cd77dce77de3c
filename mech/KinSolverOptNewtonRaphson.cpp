/*
 * Solves an over-determinate kinematic model by driving the residual of the KKT conditions to zero
 * in the combined unknowns (q, lambda), then derives velocities and accelerations from linear
 * systems at the solved position. A position analysis repeats one cycle: evaluate the residual
 * phi_, choose a step length from its merit, solve for delta_, move. The velocity analysis
 * factorises a dense matrix, and the acceleration analysis solves with the same factors, so the
 * calls must run position, velocity, acceleration. delta_ serves all three stages, first as
 * right-hand side and then as solution, and the dense factorisations share rowPerm_ and colPerm_.
 */
#include "mech/KinSolverOptNewtonRaphson.h"

#include <algorithm>
#include <cmath>

#include "math/LUCompletePivoting.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

namespace {
namespace Err = AMath::SolverErr;
using AMath::LinAlg::LUCompletePivotingSolve;
using AMath::LinAlg::LUDecomposeCompletePivoting;
}  // namespace

// Every combined vector holds the n_ coordinates first and the mh_ multipliers after them: with n_
// = 5 and mh_ = 2, N_ is 7 and delta_[5] belongs to lambda_[0]. The rate vectors take the larger
// of two counts because the analyses write n_ or mh_ entries, while the setters and getters copy
// nv_ or mhv_.
CKinSolver_Optimization_NewtonRaphson::CKinSolver_Optimization_NewtonRaphson(CKinematicModel& model,
                                                                             CKinOptProblem& problem)
    : CKinOptSolver(model, problem),
      n_(model.GetNumCoordinates()),
      nv_(model.GetNumVelocities()),
      mh_(model.GetNumHardConstraints()),
      mhv_(model.GetNumHardVelocityConstraints()),
      N_(n_ + mh_),
      q_(n_, 0.0),
      lambda_(mh_, 0.0),
      qd_(std::max(n_, nv_), 0.0),
      qdd_(std::max(n_, nv_), 0.0),
      lambdaDot_(std::max(mh_, mhv_), 0.0),
      lambdaDdot_(std::max(mh_, mhv_), 0.0),
      phi_(N_, 0.0),
      delta_(N_, 0.0),
      lambdaStart_(mh_, 0.0),
      rowPerm_(N_, 0),
      colPerm_(N_, 0),
      sparseSolver_(N_),
      x_(N_, 0.0),
      system_(std::make_unique<CNonLinEqKKTOptProblem>(problem, model)) {
  kkt_.GetDimensions() = {N_, N_};
  // nonLinEq_ receives a bare pointer while system_ keeps ownership, so it is valid only as long
  // as system_ holds this object.
  nonLinEq_ = system_.get();
}

CKinSolver_Optimization_NewtonRaphson::~CKinSolver_Optimization_NewtonRaphson() = default;

void CKinSolver_Optimization_NewtonRaphson::SetPositions(const double* q) {
  model_.SetPositions(q);
  model_.GetPositions(q_.data());
}

// Stores nv_ values in the solver only; neither the model nor the problem hears of them here.
void CKinSolver_Optimization_NewtonRaphson::SetVelocities(const double* v) { std::copy(v, v + nv_, qd_.begin()); }
void CKinSolver_Optimization_NewtonRaphson::SetAccelerations(const double* a) { std::copy(a, a + nv_, qdd_.begin()); }
void CKinSolver_Optimization_NewtonRaphson::GetPositions(double* q) const { std::copy(q_.begin(), q_.end(), q); }
void CKinSolver_Optimization_NewtonRaphson::GetVelocities(double* v) const {
  std::copy(qd_.begin(), qd_.begin() + nv_, v);
}
void CKinSolver_Optimization_NewtonRaphson::GetAccelerations(double* a) const {
  std::copy(qdd_.begin(), qdd_.begin() + nv_, a);
}
// These values are where the next position analysis starts its multipliers, and where each of its
// repeated attempts starts again.
void CKinSolver_Optimization_NewtonRaphson::SetMultipliers(const double* lambda) {
  std::copy(lambda, lambda + mh_, lambda_.begin());
}
void CKinSolver_Optimization_NewtonRaphson::SetMultiplierVelocities(const double* lambdaDot) {
  std::copy(lambdaDot, lambdaDot + mhv_, lambdaDot_.begin());
}
void CKinSolver_Optimization_NewtonRaphson::SetMultiplierAccelerations(const double* lambdaDdot) {
  std::copy(lambdaDdot, lambdaDdot + mhv_, lambdaDdot_.begin());
}
void CKinSolver_Optimization_NewtonRaphson::GetMultipliers(double* lambda) const {
  std::copy(lambda_.begin(), lambda_.end(), lambda);
}
void CKinSolver_Optimization_NewtonRaphson::GetMultiplierVelocities(double* lambdaDot) const {
  std::copy(lambdaDot_.begin(), lambdaDot_.begin() + mhv_, lambdaDot);
}
void CKinSolver_Optimization_NewtonRaphson::GetMultiplierAccelerations(double* lambdaDdot) const {
  std::copy(lambdaDdot_.begin(), lambdaDdot_.begin() + mhv_, lambdaDdot);
}

void CKinSolver_Optimization_NewtonRaphson::ReportBadNumbers(const double* values, size_t count,
                                                             const char* label) const {
  AMath::CMathObject::ReportBadNumbers(GetLogChannel(), values, count, label);
}

// Leaves q_, phi_, kinError_ and merit_ describing the same point. On failure the last two keep
// their earlier values.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::Evaluate() {
  problem_.SetPositions(q_.data());
  // The positions are read back so that q_ follows whatever the problem made of them; later steps
  // are added to that state.
  problem_.GetPositions(q_.data());
  problem_.SetMultipliers(lambda_.data());
  const t_ErrVal status = problem_.EvaluateKKTResidual(phi_.data());
  // The number checks come before the status check, so a failed evaluation still gets its inputs
  // and residual reported.
  ReportBadNumbers(q_.data(), n_, "Positions");
  ReportBadNumbers(lambda_.data(), mh_, "Lambda");
  ReportBadNumbers(phi_.data(), N_, "Phi");
  if (!status.IsEmpty()) {
    PrintMessage("%s\n", status.what());
    return Err::KinPositionNotCompleted();
  }
  // The largest entry decides convergence and the sum decides whether a step helped: residuals 3,
  // -4 and 0 give kinError_ = 4 and merit_ = 7.
  double e = 0.0, s = 0.0;
  for (double value : phi_) {
    e = std::max(e, std::fabs(value));
    s += std::fabs(value);
  }
  kinError_ = e;
  merit_ = s;
  return t_ErrVal();
}

// A negative factor takes a Newton step and a positive one takes part of it back, which works only
// while delta_ still holds that step.
void CKinSolver_Optimization_NewtonRaphson::Move(double factor) {
  for (int j = 0; j < n_; ++j) q_[j] += factor * delta_[j];
  problem_.SetPositions(q_.data());
  problem_.GetPositions(q_.data());
  for (int i = 0; i < mh_; ++i) lambda_[i] += factor * delta_[n_ + i];
  problem_.SetMultipliers(lambda_.data());
}

t_ErrVal CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis() {
  PrintMessage("CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis():\n");
  if (maxAttempts == 0) return DoPositionAnalysis_InsideFallbackLoop();
  std::copy(lambda_.begin(), lambda_.end(), lambdaStart_.begin());
  t_ErrVal status;
  uint64_t attempt = 0;
  for (; attempt < maxAttempts; ++attempt) {
    if (attempt > 0) {
      PrintMessage("Progressing to solve kinematic optimality conditions and hard constraints.\n");
      // Only the multipliers return to their starting values. q_ stays where the failed attempt
      // left it, so the next attempt sets out from another point.
      std::copy(lambdaStart_.begin(), lambdaStart_.end(), lambda_.begin());
    }
    status = DoPositionAnalysis_InsideFallbackLoop();
    if (status.IsEmpty()) return status;
  }
  PrintMessage("Failed to solve kinematic optimality conditions and hard constraints after %llu fallback attemps.\n",
               static_cast<unsigned long long>(attempt));
  return status;
}

// Expects the residual in delta_ and replaces it with the step, solving in place. The matrix is
// evaluated anew because the elimination overwrites its array.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::DenseFallback(uint64_t& retries) {
  const size_t N = static_cast<size_t>(N_);
  if (denseFallback_.size() != N * N) denseFallback_.assign(N * N, 0.0);
  problem_.EvaluateKKTMatrixDense(denseFallback_.data());
  const int rank = LUDecomposeCompletePivoting(denseFallback_.data(), N_, N_, rowPerm_.data(), colPerm_.data(),
                                               pivotRatio, zeroPivotTolerance);
  if (rank < N_) {
    // Only deficient ranks count against the limit. With maxRankRetries = 10, ten of them are let
    // through and the eleventh ends the attempt, unless a sparse success resets the count in
    // between.
    if (retries >= maxRankRetries) return Err::KinIndeterminate();
    ++retries;
    PrintMessage("Position analysis failed :  %i  independent constraints and %i unknowns\n", rank, N_);
    PrintMessage("\n    - attempts to continue (attempt no. %i)\n", static_cast<int>(retries));
  }
  // With a deficient rank the dependent equations are dropped, as the
  // determinate solver does; they must then hold already.
  const int unsolvable = LUCompletePivotingSolve(denseFallback_.data(), N_, N_, delta_.data(), 1, rowPerm_.data(),
                                                 colPerm_.data(), rank, zeroPivotTolerance);
  if (unsolvable > 0) {
    PrintMessage("Position analysis failed :  %i unsolvable constraint(s) found\n", unsolvable);
    if (rank < N_) {
      PrintMessage("WARNING  :  System is kinematically indeterminate\n");
      return Err::KinIndeterminate();
    }
    return Err::KinOverConstrained();
  }
  return t_ErrVal();
}

// Solves matrix times delta_ = phi_ without negating the residual, so the caller has to subtract
// the result.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::NewtonStep(uint64_t& retries) {
  kkt_.Clear();
  if (t_ErrVal status = problem_.EvaluateKKTMatrix(kkt_); !status.IsEmpty()) {
    PrintMessage("%s\n", status.what());
    return Err::KinPositionNotCompleted();
  }
  std::copy(phi_.begin(), phi_.end(), delta_.begin());
  sparseSolver_.Assemble(kkt_);
  const auto& A = sparseSolver_.GetMatrix();
  ReportBadNumbers(A.GetValues(), A.GetNumberOfElements(), "A");
  ReportBadNumbers(delta_.data(), N_, "b");
  // An unknown solver type stops here, before the solve, so it is not taken for a numerical
  // failure that the dense fall-back could rescue.
  if (sparse_.type != 0 && sparse_.type != 1) {
    PrintMessage("unknown solver selected\n");
    return Err::KinIndeterminate();
  }
  const t_ErrVal solved = sparseSolver_.Solve(sparse_, delta_.data(), x_.data());
  ReportBadNumbers(x_.data(), N_, "x");
  if (!solved.IsEmpty()) return DenseFallback(retries);
  std::copy(x_.begin(), x_.end(), delta_.begin());
  if (retries > 0) {
    PrintMessage(" - attempt successful, kinematic analysis continues.\n");
    retries = 0;
  }
  return t_ErrVal();
}

// Between passes, h is the merit of the last accepted point, e the length of the step just taken
// and M the length of the next. If a full step raises the merit from 8 to 10, half is taken back;
// a merit of 6 is then accepted with h = 6 and M = 0.5, and another improvement doubles M to 1
// again.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis_InsideFallbackLoop() {
  PrintMessage("CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis_InsideFallbackLoop():\n");
  double e = relaxation, h = 0.0, M = relaxation;
  uint64_t g = 0, retries = 0;
  merit_ = 0.0;
  std::fill(phi_.begin(), phi_.end(), 0.0);
  std::fill(delta_.begin(), delta_.end(), 0.0);
  while (g < maxIterations) {
    if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
    // Single-iteration mode takes one full step whatever the merit or tolerance, then evaluates
    // once more before leaving, so the reported error belongs to the moved point.
    if (singleIterationOn_) {
      M = 1.0;
      h = merit_;
      if (g > 0) break;
    } else if (merit_ > h && g > 0) {
      // The last step made things worse: halve it until the merit no longer grows.
      while (merit_ > h) {
        // Starting from e = 1, this is reached after 24 halvings, at about 6e-8.
        if (e < 1e-7) {
          PrintMessage(
              "Failed to resolve kinematic optimality conditions and hard constraints. Newton relaxation too small. "
              "(final error = %E)\n",
              kinError_);
          for (int i = 0; i < N_; ++i)
            if (std::fabs(phi_[i]) > kinematicTolerance)
              PrintMessage("Optimality cond.no. %li above error tolerance %lf, error = %lf.\n", static_cast<long>(i),
                           kinematicTolerance, std::fabs(phi_[i]));
          // e is the part of the step still in place, so adding it back returns to where the step
          // began.
          Move(e);
          return Err::KinPositionNotCompleted();
        }
        // After a step of -1, adding 0.5 leaves half of it and adding 0.25 more leaves a quarter,
        // so the halved e always equals what remains.
        e /= 2.0;
        Move(e);
        if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
      }
      h = merit_;
      M = e;
    } else {
      h = merit_;
      M = g == 0 ? e : std::min(2.0 * e, 1.0);
    }
    if (!singleIterationOn_ && kinematicTolerance > kinError_) break;
    if (t_ErrVal status = NewtonStep(retries); !status.IsEmpty()) return status;
    Move(-M);
    ++g;
    e = M;
  }
  // Convergence is tested before a step, never after the last one, so a successful run takes at
  // most maxIterations - 1 steps and a limit of 0 fails at once.
  if (g == maxIterations) {
    PrintMessage("Failed to resolve kinematic constraints. Too many iterations used (final kin. error = %E).\n",
                 kinError_);
    return Err::KinPositionMaxIterations();
  }
  posStatus_ = t_ErrVal();
  return posStatus_;
}

// Needs a successful position analysis. It leaves the factors in denseRate_, the permutations and
// rateRank_ behind for the acceleration analysis.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::DoVelocityAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  std::fill(delta_.begin(), delta_.end(), 0.0);
  if (t_ErrVal status = problem_.EvaluateVelocityRHS(delta_.data()); !status.IsEmpty()) return status;
  const size_t N = static_cast<size_t>(N_);
  if (denseRate_.size() != N * N) denseRate_.assign(N * N, 0.0);
  if (t_ErrVal status = problem_.EvaluateVelocityKKTMatrixDense(denseRate_.data()); !status.IsEmpty()) return status;
  rateRank_ = LUDecomposeCompletePivoting(denseRate_.data(), N_, N_, rowPerm_.data(), colPerm_.data(), pivotRatio,
                                          zeroPivotTolerance);
  // With n_ = 6 and N_ = 8, ranks 8 and 6 go on to the solve, which then checks the leftover
  // equations, while 7 or 5 is refused here.
  if (rateRank_ != n_ && rateRank_ < N_) {
    PrintMessage("Velocity and acceleration analysis failed :  %i  independent constraints and %i unknowns\n",
                 rateRank_, N_);
    return Err::KinIndeterminate();
  }
  if (LUCompletePivotingSolve(denseRate_.data(), N_, N_, delta_.data(), 1, rowPerm_.data(), colPerm_.data(), rateRank_,
                              zeroPivotTolerance) > 0)
    return Err::KinOverConstrained();
  std::copy(delta_.begin(), delta_.begin() + n_, qd_.begin());
  problem_.SetVelocities(qd_.data());
  std::copy(delta_.begin() + n_, delta_.end(), lambdaDot_.begin());
  problem_.SetMultiplierVelocities(lambdaDot_.data());
  velStatus_ = t_ErrVal();
  return velStatus_;
}

// The second time derivative has the same coefficient matrix as the first, so only a new
// right-hand side is needed. Run the velocity analysis again after each position analysis: a dense
// fall-back there overwrites the permutations these factors depend on.
t_ErrVal CKinSolver_Optimization_NewtonRaphson::DoAccelerationAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  if (!velStatus_.IsEmpty()) return velStatus_;
  std::fill(delta_.begin(), delta_.end(), 0.0);
  if (t_ErrVal status = problem_.EvaluateAccelerationRHS(delta_.data()); !status.IsEmpty()) return status;
  // Equations left unsatisfied mean no acceleration fits, whatever the rank.
  if (LUCompletePivotingSolve(denseRate_.data(), N_, N_, delta_.data(), 1, rowPerm_.data(), colPerm_.data(), rateRank_,
                              zeroPivotTolerance) > 0)
    return Err::KinOverConstrained();
  std::copy(delta_.begin(), delta_.begin() + n_, qdd_.begin());
  problem_.SetAccelerations(qdd_.data());
  std::copy(delta_.begin() + n_, delta_.end(), lambdaDdot_.begin());
  problem_.SetMultiplierAccelerations(lambdaDdot_.data());
  accStatus_ = t_ErrVal();
  return accStatus_;
}

}  // namespace AMech
