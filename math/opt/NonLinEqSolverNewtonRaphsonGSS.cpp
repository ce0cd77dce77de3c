// Newton with a golden-section search along each step: the first two trial
// points of a search are compared by the sum of absolute residual entries,
// the later ones by the largest absolute entry.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

namespace {

double SumAbs(const LinAlg::MatrixFC<double>& v) {
  double sum = 0.0;
  for (int i = 0; i < v.GetNumberOfElements(); ++i) sum += std::fabs(v[i]);
  return sum;
}

/// Refinements of one search.
constexpr int kRefinements = 25;
/// Trial values closer than this count as no change.
constexpr double kFlatResidual = 1e-8;

// Does nothing without a stream. The head must open the bracket, as in "name = [ ", since the
// closing one is written here.
void WriteVector(std::ostream* out, const char* head, const LinAlg::MatrixFC<double>& v) {
  if (!out) return;
  *out << head;
  for (int i = 0; i < v.GetNumberOfElements(); ++i) *out << v[i] << ";";
  *out << "]';\n";
}

}  // namespace

/// The working vectors of one Solve.
struct CNonLinEqSolverNewtonRaphsonGSS::SearchState {
  // Solve initialises these five by position, so their order has to match its initialiser list.
  LinAlg::MatrixFC<double> iterate, dq, residual, trial, trialResidual;
  // Set while the latest search collapsed; stalledTwice is set once the numerical Jacobian has
  // been requested. A search that does not collapse clears both.
  bool stalled = false;
  bool stalledTwice = false;
  double c = 1.0;
};

CNonLinEqSolverNewtonRaphsonGSS::CNonLinEqSolverNewtonRaphsonGSS(CNonLinEqWithJac& problem)
    : CNonLinEqSolverNewtonRaphsonBase(problem) {}

CNonLinEqSolverNewtonRaphsonGSS::~CNonLinEqSolverNewtonRaphsonGSS() = default;

// A step is taken in full at the end of one pass and shortened at the start of the next, where
// SearchAlongStep goes back and searches it. Hence the first pass has nothing to search.
bool CNonLinEqSolverNewtonRaphsonGSS::Solve() {
  if (singleStep_) return SolvePlain();
  SearchState s{x_, LinAlg::MatrixFC<double>(n_, size_t{1}, 0.0), LinAlg::MatrixFC<double>(m_, size_t{1}, 0.0),
                LinAlg::MatrixFC<double>(n_, size_t{1}, 0.0), LinAlg::MatrixFC<double>(m_, size_t{1}, 0.0)};
  SetUnknownsAndCopyBack(s.iterate);
  stepFlag_ = 0;
  bool byLimit = true;
  for (uint64_t i = 0; i < iterationLimit_; ++i) {
    problem_->SetStepFlag(stepFlag_);
    if (!problem_->EvaluateResidual()) {
      error_ = SolverErr::NonLinEvaluationFailed();
      return false;
    }
    CopyResidual(s.residual);
    if (i > 0) {
      bool leave = false;
      if (!SearchAlongStep(i, s) || !HandleCollapse(s, leave)) return false;
      if (leave) {
        byLimit = false;
        break;
      }
    }
    problem_->OnIteration();
    if (ErrorNorm(s.residual.GetData(), errorMode_) < errorTolerance_) {
      byLimit = false;
      break;
    }
    // Stopping before the step keeps the iterate one whose residual has been evaluated.
    if (i + 1 == iterationLimit_) break;
    if (!NewtonStep(s.iterate, s.residual, s.dq)) {
      DumpMatlab(s.iterate, s.residual, s.dq);
      return false;
    }
    LimitStep(s.dq);
    stepFlag_ = 1;
    LogIteration(i, s.residual, s.iterate, s.c);
    s.iterate.Subtract(s.dq);
    if (ErrorNorm(s.dq.GetData(), 0) > stepTolerance_) stepFlag_ = 0;
    SetUnknownsAndCopyBack(s.iterate);
  }
  if (byLimit) {
    error_ = SolverErr::NonLinMaxIterations();
    DumpMatlab(s.iterate, s.residual, s.dq);
    return false;
  }
  // Reached after the tolerance test or a third collapse. A collapse in the last search makes the
  // result a failure.
  if (s.stalled) return ReportStall(s);
  return true;
}

bool CNonLinEqSolverNewtonRaphsonGSS::SearchAlongStep(size_t iteration, SearchState& s) {
  const double phi = SolverErr::GoldenRatio();
  // Relies on dq being unchanged since Solve subtracted it.
  s.iterate.Add(s.dq);  // back at the previous iterate
  double a = 0.0, b = 1.0;
  // With phi about 0.618 the trial points are 0.382 and 0.618 of the full step.
  double c1 = a + (1.0 - phi) * (b - a), c2 = a + phi * (b - a);
  int flag = 0;
  if (!LineSearch(s.iterate, s.dq, c1, s.trial, s.trialResidual, flag)) {
    DumpMatlab(s.iterate, s.residual, s.dq);
    return false;
  }
  double f1 = SumAbs(s.trialResidual);
  if (!LineSearch(s.iterate, s.dq, c2, s.trial, s.trialResidual, flag)) return false;
  double f2 = SumAbs(s.trialResidual);
  LogIteration(iteration, s.trialResidual, s.trial, c2);
  for (int k = 0; k < kRefinements; ++k) {
    // Each refinement reuses one inner point and evaluates one new one. From [0, 1], f2 > f1 gives
    // [0, 0.618] with c2 = 0.382 and a new c1 = 0.236; otherwise [0.382, 1] with c1 = 0.618 and a
    // new c2 = 0.764.
    const bool lower = f2 > f1;  // the minimum lies in [a, c2]
    if (lower) {
      b = c2;
      c2 = c1;
      c1 = a + (1.0 - phi) * (b - a);
      s.c = c1;
    } else {
      a = c1;
      c1 = c2;
      c2 = a + phi * (b - a);
      s.c = c2;
    }
    if (!LineSearch(s.iterate, s.dq, s.c, s.trial, s.trialResidual, flag)) return false;
    const double v = ErrorNorm(s.trialResidual.GetData(), 0);
    LogIteration(iteration, s.trialResidual, s.trial, s.c);
    // v steers the bracket, while w uses the solver's own error mode because it is compared with
    // the error tolerance.
    const double w = ErrorNorm(s.trialResidual.GetData(), errorMode_);
    if (lower) {
      f2 = f1;
      f1 = v;
    } else {
      f1 = f2;
      f2 = v;
    }
    if (w < errorTolerance_) break;
    // One of f1 and f2 is v itself, so this compares the new trial with the remaining inner point.
    // A flat residual returns to the analytic Jacobian, and the search goes on.
    if (std::fabs(f1 - v) < kFlatResidual && std::fabs(f2 - v) < kFlatResidual) {
      stepFlag_ = 0;
      problem_->SetNumericalJacobianFlag(false);
    }
  }
  // The last trial is taken, not the best one seen; it is where the problem's unknowns stand, so
  // the next Jacobian matches the iterate.
  s.iterate.AssignValues(s.trial);
  s.residual.AssignValues(s.trialResidual);
  return true;
}

bool CNonLinEqSolverNewtonRaphsonGSS::HandleCollapse(SearchState& s, bool& leave) {
  // phi^25 is about 6e-6. A search that moves to the lower part in all 25 refinements ends at c =
  // phi^27, about 2.3e-6, and counts as collapsed.
  const double collapsed = std::pow(SolverErr::GoldenRatio(), kRefinements);
  if (std::fabs(s.c) >= collapsed) {
    s.stalled = false;
    s.stalledTwice = false;
    return true;
  }
  if (s.stalled) {
    // Second collapse in a row: retry with difference quotients in place of
    // the analytic Jacobian; a third ends the run.
    DumpMatlab(s.iterate, s.residual, s.dq);
    // Both steps that follow must use the Jacobian at the iterate. The first is computed under the
    // current setting and the second with difference quotients, so the dumps can be compared; the
    // flag then stays on for the next step in Solve.
    problem_->SetUnknowns(s.iterate.GetData());
    if (!NewtonStep(s.iterate, s.residual, s.dq)) return false;
    DumpMatlab(s.iterate, s.residual, s.dq);
    problem_->SetNumericalJacobianFlag(true);
    if (!NewtonStep(s.iterate, s.residual, s.dq)) return false;
    if (std::ostream* out = GetMatlabStream()) *out << "disp('Numerical Jac calculation')\n";
    DumpMatlab(s.iterate, s.residual, s.dq);
    if (s.stalledTwice) {
      // The flag is cleared before leaving so that the problem does not keep using difference
      // quotients after this run.
      problem_->SetNumericalJacobianFlag(false);
      leave = true;
    } else {
      s.stalledTwice = true;
    }
  }
  s.stalled = true;
  return true;
}

// The results of both steps are ignored, since they only feed the MATLAB text. The error value is
// set after them because a failing step writes its own.
bool CNonLinEqSolverNewtonRaphsonGSS::ReportStall(SearchState& s) {
  NewtonStep(s.iterate, s.residual, s.dq);
  WriteVector(GetMatlabStream(), "ludq = [ ", s.dq);
  LeastSquaresStep(s.iterate, s.residual, s.dq);
  WriteVector(GetMatlabStream(), "prdq = [ ", s.dq);
  error_ = SolverErr::NonLinLineSearchFailed();
  DumpMatlab(s.iterate, s.residual, s.dq);
  return false;
}

bool CNonLinEqSolverNewtonRaphsonGSS::LineSearch(const LinAlg::MatrixFC<double>& x, const LinAlg::MatrixFC<double>& dq,
                                                 double c, LinAlg::MatrixFC<double>& xNew,
                                                 LinAlg::MatrixFC<double>& fNew, int& flag) {
  double largest = 0.0;
  for (size_t j = 0; j < n_; ++j) largest = std::max(largest, std::fabs(dq[static_cast<int>(j)]));
  // The flag looks at the shortened step: a largest entry of 1e-3 with c = 0.01 counts as 1e-5,
  // and equality with the tolerance also gives 1.
  flag = stepTolerance_ < c * largest ? 0 : 1;
  for (size_t j = 0; j < n_; ++j) {
    const int k = static_cast<int>(j);
    xNew[k] = x[k] - c * dq[k];
  }
  SetUnknownsAndCopyBack(xNew);
  // The problem receives the flag before the evaluation it describes.
  problem_->SetStepFlag(flag);
  if (!problem_->EvaluateResidual()) {
    error_ = SolverErr::NonLinEvaluationFailed();
    return false;
  }
  CopyResidual(fNew);
  return true;
}

}  // namespace AMath::Opt
