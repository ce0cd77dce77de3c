// Newton with an adaptive relaxation factor a: x <- x - a * dq, a doubled
// (up to the relaxation factor) after a step that did not make the residual
// worse, halved while it did.
#include <algorithm>
#include <cmath>

#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

namespace {

/// A halved step whose entries are all at most this is a small step.
constexpr double kSmallStep = 1e-5;

}  // namespace

/// The working state of one Solve: a the current factor, d the factor of the
/// last accepted step, c the residual norm of the previous iterate, g and h
/// the error and residual norms of the current one.
struct CNonLinEqSolverNewtonRaphsonRelax::RelaxState {
  LinAlg::MatrixFC<double> iterate, dq, residual;
  double a = 1.0, d = 1.0, c = 0.0, g = 0.0, h = 0.0;
  bool numerical = false;
};

CNonLinEqSolverNewtonRaphsonRelax::CNonLinEqSolverNewtonRaphsonRelax(CNonLinEqWithJac& problem)
    : CNonLinEqSolverNewtonRaphsonBase(problem) {
  minimumStep_ = 1e-5;
}

CNonLinEqSolverNewtonRaphsonRelax::~CNonLinEqSolverNewtonRaphsonRelax() = default;

bool CNonLinEqSolverNewtonRaphsonRelax::Solve() {
  if (singleStep_) return SolvePlain();
  RelaxState s{x_, LinAlg::MatrixFC<double>(n_, size_t{1}, 0.0), LinAlg::MatrixFC<double>(m_, size_t{1}, 0.0)};
  s.numerical = problem_->GetNumericalJacobianFlag();
  s.a = s.d = relaxationFactor_;
  SetUnknownsAndCopyBack(s.iterate);
  stepFlag_ = 0;
  for (uint64_t i = 0; i < iterationLimit_; ++i) {
    if (fixedRelaxation_) s.a = 1.0;
    if (!EvaluateAt(s, SolverErr::NonLinEvaluationFailed())) return false;
    if (i > 0) {
      if (s.h > s.c) {
        if (!Backtrack(s)) return false;
      } else {
        s.a = std::min(2.0 * s.a, relaxationFactor_);
      }
    }
    if (s.a < minimumStep_ && s.numerical) {
      s.numerical = false;
      problem_->SetNumericalJacobianFlag(false);
    }
    if (fixedRelaxation_) s.a = relaxationFactor_;
    problem_->OnIteration();
    if (s.g < errorTolerance_) return true;
    if (i + 1 == iterationLimit_) break;
    if (!NewtonStep(s.iterate, s.residual, s.dq)) {
      DumpMatlab(s.iterate, s.residual, s.dq);
      return false;
    }
    stepFlag_ = LimitStep(s.dq) ? 1 : 0;
    LogIteration(i, s.residual, s.iterate, s.a);
    s.dq.Axpy(s.iterate, -s.a);
    SetUnknownsAndCopyBack(s.iterate);
    s.c = s.h;
  }
  error_ = SolverErr::NonLinMaxIterations();
  DumpMatlab(s.iterate, s.residual, s.dq);
  return false;
}

bool CNonLinEqSolverNewtonRaphsonRelax::EvaluateAt(RelaxState& s, const t_ErrVal& failure) {
  problem_->SetStepFlag(stepFlag_);
  if (!problem_->EvaluateResidual()) {
    error_ = failure;
    DumpMatlab(s.iterate, s.residual, s.dq);
    return false;
  }
  CopyResidual(s.residual);
  s.g = ErrorNorm(s.residual.GetData(), errorMode_);
  s.h = ErrorNorm(s.residual.GetData(), residualMode_);
  return true;
}

bool CNonLinEqSolverNewtonRaphsonRelax::Backtrack(RelaxState& s) {
  const double limit = (1.0 - s.d / 100.0) * s.c;
  while (s.h > limit) {
    if (s.a >= minimumStep_) {
      s.a *= 0.5;
      s.dq.Axpy(s.iterate, s.a);  // now at x_prev - a * dq
      double largest = 0.0;
      for (size_t j = 0; j < n_; ++j) largest = std::max(largest, std::fabs(s.a * s.dq[static_cast<int>(j)]));
      stepFlag_ = largest <= kSmallStep ? 1 : 0;
      SetUnknownsAndCopyBack(s.iterate);
      if (!EvaluateAt(s, SolverErr::NonLinLineSearchFailed())) return false;
      if (s.h <= limit) s.d = s.a;
      continue;
    }
    s.dq.Axpy(s.iterate, -s.a);
    SetUnknownsAndCopyBack(s.iterate);
    if (s.numerical) {
      problem_->SetNumericalJacobianFlag(false);
      error_ = SolverErr::NonLinLineSearchFailed();
      DumpMatlab(s.iterate, s.residual, s.dq);
      return false;
    }
    // Go on from here with difference quotients; the residual must belong to
    // this iterate, or the next step and convergence test would use another
    // point's.
    s.numerical = true;
    problem_->SetNumericalJacobianFlag(true);
    s.d = s.a;
    if (!EvaluateAt(s, SolverErr::NonLinEvaluationFailed())) return false;
    break;
  }
  return true;
}

}  // namespace AMath::Opt
