/*
 * Keeps the state shared by the design solvers: the previous design and objective, the convergence
 * flags and the design ranges. CheckConvergence measures the problem's current values against
 * those StorePrevious saved, so a step has to be stored before a later one can converge.
 * IsConverged merely reads the flags of the last check.
 */
#include "math/opt/OptSolver.h"

#include <cmath>

namespace AMath::Opt {

COptSolver::COptSolver(COptProb& problem, bool boundsAsConstraints)
    : problem_(problem),
      boundsAsConstraints_(boundsAsConstraints),
      designCount_(problem.GetDesignCount()),
      outputCount_(problem.GetOutputCount() + (boundsAsConstraints ? 2 * problem.GetDesignCount() : 0)),
      constraintCount_(outputCount_ - 1),
      designTol_(designCount_, 0.0),
      previousDesign_(designCount_, 0.0),
      designRange_(designCount_, 0.0),
      activationTol_(outputCount_, 0.0) {
  const double* lower = problem.GetLowerBounds();
  const double* upper = problem.GetUpperBounds();
  // Taken once: bounds changed later do not alter the scale of the convergence test.
  for (uint64_t i = 0; i < designCount_; ++i) designRange_[i] = upper[i] - lower[i];
}

COptSolver::~COptSolver() = default;

bool COptSolver::Initialize() {
  objectiveConverged_ = false;
  designConverged_ = false;
  hasPrevious_ = false;
  if (boundsAsConstraints_)
    for (uint64_t i = 0; i < designCount_; ++i)
      if (!problem_.IsBounded(i)) return false;
  return true;
}

bool COptSolver::IsConverged() { return objectiveConverged_ && designConverged_; }

bool COptSolver::CheckConvergence() {
  objectiveConverged_ = false;
  designConverged_ = false;
  if (!hasPrevious_) return false;
  const double* x = problem_.GetDesign();
  designConverged_ = true;
  // Negated so that NaN counts as not converged, as when an unmoved variable has range 0. A move
  // of 0.02 in a range of 10 gives 0.002 and passes a tolerance of 0.01.
  for (uint64_t i = 0; i < designCount_; ++i)
    if (!(std::fabs(previousDesign_[i] - x[i]) / designRange_[i] < designTol_[i])) designConverged_ = false;
  // An absolute change, unlike the design test; being strict, it cannot pass with the default
  // tolerance 0.
  objectiveConverged_ = std::fabs(previousObjective_ - problem_.GetOutputs()[0]) < objectiveTol_;
  return objectiveConverged_ && designConverged_;
}

void COptSolver::StorePrevious() {
  hasPrevious_ = true;
  previousObjective_ = problem_.GetOutputs()[0];
  const double* x = problem_.GetDesign();
  previousDesign_.assign(x, x + designCount_);
}

namespace {

/// The lower-bound row: <= 0 exactly when x >= lower.
double LowerBoundRow(double x, double lower) {
  if (lower > 0.0) return 1.0 - x / lower;
  // Dividing by a negative bound flips the inequality, hence the swapped terms: lower = -2 and x =
  // -3 give 1.5 - 1 = 0.5, violated.
  if (lower < 0.0) return x / lower - 1.0;
  return -x;
}

/// The upper-bound row: <= 0 exactly when x <= upper.
double UpperBoundRow(double x, double upper) {
  if (upper > 0.0) return x / upper - 1.0;
  if (upper < 0.0) return 1.0 - x / upper;
  return x;
}

}  // namespace

void COptSolver::NormalizedOutputs(double* out) const {
  const uint64_t problemOutputs = problem_.GetOutputCount();
  const double* outputs = problem_.GetOutputs();
  for (uint64_t k = 0; k < problemOutputs; ++k) out[k] = outputs[k];
  if (!boundsAsConstraints_) return;
  const double* x = problem_.GetDesign();
  const double* lower = problem_.GetLowerBounds();
  const double* upper = problem_.GetUpperBounds();
  for (uint64_t i = 0; i < designCount_; ++i) {
    // Rows come in pairs per variable: after 3 problem outputs, variable 1 fills rows 5 and 6.
    out[problemOutputs + 2 * i] = LowerBoundRow(x[i], lower[i]);
    out[problemOutputs + 2 * i + 1] = UpperBoundRow(x[i], upper[i]);
  }
}

COptSolverSimpleSearch::COptSolverSimpleSearch(COptProb& problem) : COptSolver(problem, true) {}

}  // namespace AMath::Opt
