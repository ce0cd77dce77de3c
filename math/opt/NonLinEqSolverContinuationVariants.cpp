// The continuation variants that correct at fixed lambda with Newton solvers
// on the continuation equation: constant tangent step, adapted tangent step
// with the relaxed solver, and the rough lambda decrement.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "math/MathObject.h"
#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

namespace {

/// The rough method gives up once its decrement falls below this.
constexpr double kSmallestDecrement = 1e-8;

/// The steepest-descent fall-back corrector.
std::unique_ptr<CNonLinEqSolverNewtonRaphsonBase> MakeSteepestDescent(CNonLinEqWithJac& equation) {
  // The minimum step bounds the relaxation factor from below: once backtracking halves it under
  // 1e-5, the relaxed solver tries the numerical Jacobian.
  auto solver = std::make_unique<CNonLinEqSolverSteepestDescend>(equation);
  solver->SetMinimumStep(1e-5);
  return solver;
}

}  // namespace

// Alternates the two correctors on the same equation, so lambda stays at p[n] throughout and the
// first n entries of p change. On failure p holds the point the last descent reached, and the
// error value is that of the Newton corrector, not of the descent.
bool CNonLinEqSolverContinuationMethod::RunCorrectors(LinAlg::MatrixFC<double>& p) {
  const int n = static_cast<int>(n_);
  first_->SetStartValues(p.GetData());
  equation_->SetLambda(p[n]);
  bool corrected = false;
  // Pass 0 always leads to a second Newton attempt, even if the descent between them failed, since
  // its end point may still be a better start. From pass 1 on, a failed descent ends the loop; a
  // successful one earns another Newton attempt.
  for (int pass = 0;; ++pass) {
    if (first_->Solve()) {
      corrected = true;
      break;
    }
    MathLog() << "Corrector with Newton algorithm failed( " << ErrorNorm(problem_->GetResidualData(), errorMode_)
              << "). Starting steepest descent algorithm." << (first_->GetError().IsEmpty() ? 0 : 1) << "\n"
              << std::flush;
    // The descent continues from where the failed Newton run left the problem, not from the
    // predicted point.
    TakeUnknowns(p);
    second_->SetStartValues(p.GetData());
    const bool descended = second_->Solve();
    TakeUnknowns(p);
    if (!descended && pass > 0) break;
    first_->SetStartValues(p.GetData());
  }
  MathLog() << "Corrector done\n" << std::flush;
  if (!corrected) {
    error_ = first_->GetError();
    return false;
  }
  TakeUnknowns(p);
  return true;
}

// Each round predicts from o along the tangent, corrects p at fixed lambda, then judges the step
// by angle and correction size. Between rounds, path.qr and path.tau must hold the factors at o,
// because the next tangent is computed from them.
bool CNonLinEqSolverContinuationMethod::SolveWithCorrectors(bool adaptStep) {
  Path path(n_);
  const Outcome start = Start(path);
  if (start != Outcome::GoOn) return start == Outcome::Solved;
  if (!FactorizeHere(path)) return false;
  // A rejected first step has to find the factors of the start point again, so they are saved
  // before the loop.
  path.SaveFactors();
  const int n = static_cast<int>(n_);
  double h = h_;
  uint64_t i = 0;
  for (; i < iterationLimit_; ++i) {
    Tangent(path.qr, path.tau, path.o[n], path.t);
    path.p.AssignValues(path.o);
    // p = o + h * t, so lambda moves by h * t[n]. With h = 0.2, lambda 1 and t[n] = -0.5 the
    // prediction lies at lambda 0.9.
    path.t.Axpy(path.p, h);
    // H is evaluated and the Jacobian factorised before the correctors move p; path.e keeps the
    // residual of the predicted point for delta below.
    if (!CalcHomotopy(path.p, path.e) || !FactorizeHere(path)) return false;
    MathLog() << "Corrector Newton\n" << std::flush;
    if (!RunCorrectors(path.p)) return false;
    // The tangent, the angle and the corrections for the log use the
    // factors of the predicted point.
    Tangent(path.qr, path.tau, path.p[n], path.t2);
    const double alpha = Angle(path.t, path.t2);
    if (!CorrectorStep(path.qr, path.tau, path.e, path.c)) return false;
    // delta is the length of the minimum-norm correction for the predicted point's residual, a
    // measure of how far the tangent missed the curve.
    const double delta = Norm(path.c);
    path.q.AssignValues(path.p);
    path.c.Axpy(path.q, -1.0);
    if (!CalcHomotopy(path.q, path.hq) || !CorrectorStep(path.qr, path.tau, path.hq, path.c2)) return false;
    // kappa goes to the log line; step control uses alpha and delta.
    const double kappa = Norm(path.c2) / delta;
    // With a constant step f stays 1, so the rejection branches below are not taken and each
    // corrected point goes to AcceptPoint.
    double f = 1.0;
    if (adaptStep) {
      f = CalcDeceleration(alpha, delta);
      // f above 1 shortens the step and f below 1 lengthens it: from h = 0.01, f = 2 gives 0.005
      // and f = 0.5 gives 0.02.
      h /= f;
    }
    // A rejected step that cannot be shortened further goes to the end game from o, the last
    // accepted point. An acceptable step is kept, and h is raised to the minimum for the next
    // round.
    if (h < minimumStep_) {
      if (f >= 2.0) return EndGame(path.o, "backup solver", EndSolver::GoldenSection, iterationLimit_ - i, false);
      h = minimumStep_;
    }
    LogStep(alpha, delta, kappa, f, h, path);
    // Rejection leaves o as it was, but the factors now belong to the predicted point and must be
    // put back before the retry with the smaller h. The retry uses up an iteration.
    if (f >= 2.0) {
      path.RestoreFactors();
      continue;
    }
    if (const Outcome next = AcceptPoint(path, iterationLimit_ - i); next != Outcome::GoOn)
      return next == Outcome::Solved;
  }
  if (h < minimumStep_) return EndGame(path.o, "backup solver", EndSolver::GoldenSection, 0, true);
  error_ = SolverErr::NonLinMaxIterations();
  return false;
}

// ---------------------------------------------------------------------------

CNonLinEqSolverContinuationMethodConstStep::CNonLinEqSolverContinuationMethodConstStep(CNonLinEqWithJac& problem)
    : CNonLinEqSolverContinuationMethod(problem) {
  h_ = 0.2;
  // Both correctors refer to this equation, so it must exist before them. The base class declares
  // it ahead of them, which also makes it the last of the three to be destroyed.
  equation_ = std::make_unique<CNonLinContinuationEq>(problem);
  first_ = std::make_unique<CNonLinEqSolverNewtonRaphsonGSS>(*equation_);
  second_ = MakeSteepestDescent(*equation_);
}

CNonLinEqSolverContinuationMethodConstStep::~CNonLinEqSolverContinuationMethodConstStep() = default;

bool CNonLinEqSolverContinuationMethodConstStep::Solve() { return SolveWithCorrectors(false); }

CNonLinEqSolverContinuationMethodNewtonGSS::CNonLinEqSolverContinuationMethodNewtonGSS(CNonLinEqWithJac& problem)
    : CNonLinEqSolverContinuationMethod(problem) {
  h_ = 0.01;
  equation_ = std::make_unique<CNonLinContinuationEq>(problem);
  auto relaxed = std::make_unique<CNonLinEqSolverNewtonRaphsonRelax>(*equation_);
  relaxed->SetMinimumStep(1e-5);
  first_ = std::move(relaxed);
  second_ = MakeSteepestDescent(*equation_);
}

CNonLinEqSolverContinuationMethodNewtonGSS::~CNonLinEqSolverContinuationMethodNewtonGSS() = default;

bool CNonLinEqSolverContinuationMethodNewtonGSS::Solve() { return SolveWithCorrectors(true); }

CNonLinEqSolverContinuationMethodConstRoughStep::CNonLinEqSolverContinuationMethodConstRoughStep(
    CNonLinEqWithJac& problem)
    : CNonLinEqSolverContinuationMethod(problem) {
  // Here h_ is subtracted from lambda directly and is not a length along the tangent.
  h_ = 0.8;
  equation_ = std::make_unique<CNonLinContinuationEq>(problem);
  first_ = std::make_unique<CNonLinEqSolverNewtonRaphsonGSS>(*equation_);
  second_ = MakeSteepestDescent(*equation_);
}

CNonLinEqSolverContinuationMethodConstRoughStep::~CNonLinEqSolverContinuationMethodConstRoughStep() = default;

// Uses no tangent or factors: lambda drops by h while the unknowns of the last accepted point
// serve as the start. Without failures lambda runs 1, 0.2, -0.6. If the correction at 0.2 fails,
// the next trial is 0.6 with h = 0.4; h does not grow again after later successes.
bool CNonLinEqSolverContinuationMethodConstRoughStep::Solve() {
  Path path(n_);
  const Outcome start = Start(path);
  if (start != Outcome::GoOn) return start == Outcome::Solved;
  const int n = static_cast<int>(n_);
  LinAlg::MatrixFC<double>& accepted = path.o;  // c: the last accepted point
  LinAlg::MatrixFC<double>& trial = path.p;     // b
  trial.AssignValues(accepted);
  double h = h_;
  uint64_t i = 0;
  for (; i < iterationLimit_; ++i) {
    trial[n] -= h;
    // An F that cannot be evaluated at the trial ends the solve; halving answers corrector
    // failures only.
    if (!CalcHomotopy(trial, path.e)) return false;
    first_->SetStartValues(trial.GetData());
    equation_->SetLambda(trial[n]);
    if (first_->Solve()) {
      MathLog() << "Corrector done. Final error: " << ErrorNorm(equation_->GetResidualData(), errorMode_) << "\n"
                << std::flush;
      TakeUnknowns(trial);
      accepted.AssignValues(trial);
      if (!CalcHomotopy(accepted, path.e)) return false;
      path.err = ErrorNorm(path.e.GetData(), errorMode_);
      // Both conditions are needed: H within tolerance holds along the whole curve, and a small
      // lambda is what makes H close to F. Finish then checks F itself.
      if (path.err < errorTolerance_ && accepted[n] < finalLambda_) return Finish(accepted, iterationLimit_ - i);
      continue;
    }
    MathLog() << "Corrector with Newton algorithm failed( " << ErrorNorm(problem_->GetResidualData(), errorMode_)
              << "). Halving stepsize (" << h << ")" << (first_->GetError().IsEmpty() ? 0 : 1) << "\n"
              << std::flush;
    error_ = SolverErr::NonLinNotConverged();
    // From 0.8, 27 halvings give about 6e-9, so the 28th corrector failure ends the run with the
    // error set above.
    if (h < kSmallestDecrement) return false;
    // The failed corrector moved the problem, not trial, but trial[n] was lowered; copying the
    // accepted point back restores lambda before the smaller decrement.
    trial.AssignValues(accepted);
    h *= 0.5;
  }
  if (h < minimumStep_) return EndGame(accepted, "backup solver", EndSolver::GoldenSection, 0, true);
  error_ = SolverErr::NonLinMaxIterations();
  return false;
}

}  // namespace AMath::Opt
