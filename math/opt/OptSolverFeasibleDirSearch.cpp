/*
 * Runs a constrained descent one step at a time: Iterate evaluates outputs and gradients, lets
 * FindSearchDirection choose a direction, and hands its unit vector to the inherited LineSearch.
 * Outputs, gradient rows and active flags share one row index: row 0 is the objective, then come
 * the problem's constraints, then two bound rows per variable. The step length, the direction kind
 * and, in the conjugate variant, the last direction and gradient norm carry over between steps, so
 * Initialize must run before a new sequence of steps.
 */
#include "math/opt/OptSolverFeasibleDirSearch.h"

#include <algorithm>
#include <cmath>

#include "math/opt/SimplexLP.h"

namespace AMath::Opt {

namespace {

double SquaredNorm(const double* v, uint64_t n) {
  double sum = 0.0;
  for (uint64_t i = 0; i < n; ++i) sum += v[i] * v[i];
  return sum;
}

double DotProduct(const double* a, const double* b, uint64_t n) {
  double sum = 0.0;
  for (uint64_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace

// Passing true to the base asks for the bounds as constraints, and NormalizedGradients relies on
// it: its bound rows must fit into outputCount_ rows.
COptSolverFeasibleDirSearch::COptSolverFeasibleDirSearch(COptProb& problem, bool conjugate)
    : COptSolverGoldenSectionSearch(problem, true),
      direction_(designCount_, 0.0),
      unitDirection_(designCount_, 0.0),
      currentOutputs_(outputCount_, 0.0),
      gradients_(outputCount_ * designCount_, 0.0),
      active_(outputCount_, 0),
      conjugate_(conjugate) {
  if (conjugate_) previousDirection_.assign(designCount_, 0.0);
}

bool COptSolverFeasibleDirSearch::Initialize() {
  if (!COptSolverGoldenSectionSearch::Initialize()) return false;
  const double* lower = problem_.GetLowerBounds();
  const double* upper = problem_.GetUpperBounds();
  double squares = 0.0;
  for (uint64_t i = 0; i < designCount_; ++i) squares += (upper[i] - lower[i]) * (upper[i] - lower[i]);
  // The tolerance scales with the diagonal of the design box: ranges 3 and 4 have the diagonal 5
  // and give 5e-5.
  lineSearchTol_ = 1e-5 * std::sqrt(squares);
  // A step of 0 tells LineSearch that there is no earlier step, so it derives its interval from
  // the design ranges.
  stepLength_ = 0.0;
  // This kind keeps FindSearchDirection from using a previous direction, so a stale
  // previousDirection_ needs no clearing.
  lastKind_ = SearchDirectionKind::LinearProgram;
  previousSquaredNorm_ = 0.0;
  Log() << "COptSolverFeasibleDirSearch initialized" << std::endl;
  return true;
}

int COptSolverFeasibleDirSearch::FindActiveConstraints(const double* outputs, std::vector<int>& active) {
  active.assign(outputCount_, 0);
  int count = 0;
  // Starts at 1 because row 0 is the objective. A constraint holds when its value is at most 0, so
  // with a tolerance of 0.1 the values -0.05 and 0.3 are active and -0.2 is not.
  for (uint64_t k = 1; k < outputCount_; ++k) {
    Log() << "DefActive = " << outputs[k] << "  " << activationTol_[k] << std::endl;
    if (outputs[k] >= -activationTol_[k]) {
      active[k] = 1;
      ++count;
    }
  }
  return count;
}

void COptSolverFeasibleDirSearch::NormalizedGradients(double* matrix) const {
  const uint64_t n = designCount_;
  const uint64_t problemOutputs = problem_.GetOutputCount();
  const double* gradients = problem_.GetGradients();
  std::copy(gradients, gradients + problemOutputs * n, matrix);
  std::fill(matrix + problemOutputs * n, matrix + outputCount_ * n, 0.0);
  const double* lower = problem_.GetLowerBounds();
  const double* upper = problem_.GetUpperBounds();
  // Each bound row has one nonzero entry, scaled by the bound's magnitude, or by 1 for a bound of
  // 0. The lower row stays negative and the upper row positive whatever the bound's sign: a lower
  // bound of -2 gives -0.5, an upper bound of -4 gives 0.25.
  for (uint64_t i = 0; i < n; ++i) {
    const double l = lower[i], u = upper[i];
    matrix[(problemOutputs + 2 * i) * n + i] = l > 0.0 ? -1.0 / l : l < 0.0 ? 1.0 / l : -1.0;
    matrix[(problemOutputs + 2 * i + 1) * n + i] = u > 0.0 ? 1.0 / u : u < 0.0 ? -1.0 / u : 1.0;
  }
}

void COptSolverFeasibleDirSearch::SolveDirectionProgram(const std::vector<int>& active, const double* gradients,
                                                        double gradientNorm, double* direction) {
  // Minimise beta over d in [-1, 1]^n with g^ . d <= beta and grad g_k . d <=
  // beta for every active k, in the shifted unknowns u = (d + 1, beta + 1) >= 0.
  const int n = static_cast<int>(designCount_);
  const int columns = n + 1;
  std::vector<double> rows, rhs;
  // Substituting d = u - 1 and beta = v - 1 turns g . d <= beta into g . u - v <= sum(g) - 1. A
  // scaled gradient (0.6, 0.8) therefore gets the right-hand side 0.4.
  auto addRow = [&](const double* gradient, double scale) {
    double sum = -1.0;
    for (int i = 0; i < n; ++i) {
      rows.push_back(gradient[i] * scale);
      sum += gradient[i] * scale;
    }
    rows.push_back(-1.0);
    rhs.push_back(sum);
  };
  // Only the objective gradient is brought to unit length here; the caller has already ruled out a
  // zero norm.
  addRow(gradients, 1.0 / gradientNorm);
  for (uint64_t k = 1; k < outputCount_; ++k)
    if (active[k]) addRow(gradients + k * designCount_, 1.0);
  // u_i <= 2 keeps d_i at or below 1, while u_i >= 0 supplies the lower limit of -1.
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < columns; ++c) rows.push_back(c == i ? 1.0 : 0.0);
    rhs.push_back(2.0);
  }
  const int m = static_cast<int>(rhs.size());
  std::vector<int> types(m, LP_ROW_LESS);
  std::vector<double> costs(columns, 0.0), solution(columns, 0.0);
  // The cost acts on the shifted beta alone. Since d = 0 with beta = 0 satisfies the objective and
  // constraint rows, the optimal beta is never positive.
  costs[n] = 1.0;
  // Without an optimum the solution stays 0, so d = -1 in every component.
  SolveLP(columns, m, types.data(), solution.data(), rhs.data(), costs.data(), rows.data());
  for (int i = 0; i < n; ++i) direction[i] = solution[i] - 1.0;
}

SearchDirectionKind COptSolverFeasibleDirSearch::FindSearchDirection(int activeCount, const std::vector<int>& active,
                                                                     const double* gradients, double* direction,
                                                                     SearchDirectionKind previousKind,
                                                                     const double* previousDirection,
                                                                     double previousSquaredNorm) {
  const uint64_t n = designCount_;
  const double squaredNorm = SquaredNorm(gradients, n);
  if (squaredNorm == 0.0) {
    // A stationary objective offers no descent; the caller reports a zero step.
    std::fill(direction, direction + n, 0.0);
    return SearchDirectionKind::SteepestDescent;
  }
  // With one variable only the sign matters, so the result is -1 or 1 even with active
  // constraints; limiting the step is left to the line search.
  if (n == 1) {
    direction[0] = -gradients[0] / std::fabs(gradients[0]);
    return SearchDirectionKind::SteepestDescent;
  }
  if (activeCount == 0) {
    for (uint64_t i = 0; i < n; ++i) direction[i] = -gradients[i];
    if (previousKind != SearchDirectionKind::LinearProgram && previousDirection && previousSquaredNorm != 0.0) {
      // Ratio of the new to the old squared gradient norm: 4 after 16 gives beta = 0.25.
      const double beta = squaredNorm / previousSquaredNorm;
      for (uint64_t i = 0; i < n; ++i) direction[i] = -gradients[i] + beta * previousDirection[i];
      // The mixed direction is kept only if the objective falls along it to first order; otherwise
      // the plain negative gradient is restored below.
      if (DotProduct(direction, gradients, n) < 0.0) {
        Log() << "No active constraints - using conjugate descent direction (beta = " << beta << ")" << std::endl;
        return SearchDirectionKind::ConjugateDirection;
      }
      for (uint64_t i = 0; i < n; ++i) direction[i] = -gradients[i];
    }
    Log() << "No active constraints - using steepest descent direction" << std::endl;
    return SearchDirectionKind::SteepestDescent;
  }
  Log() << activeCount
        << "active constraints - Finding search direction from active constraints and variable box constraints"
        << std::endl;
  Log() << "Active constraints (zero based indices): ";
  // Row 0 is the objective, so row k is printed as constraint k - 1.
  for (uint64_t k = 1; k < outputCount_; ++k)
    if (active[k]) Log() << "  " << k - 1;
  Log() << std::endl;
  SolveDirectionProgram(active, gradients, std::sqrt(squaredNorm), direction);
  return SearchDirectionKind::LinearProgram;
}

bool COptSolverFeasibleDirSearch::Fail(const char* text) {
  lastFailure_ = text;
  Log() << "COptSolverFeasibleDirSearch :  " << text << std::endl;
  return false;
}

bool COptSolverFeasibleDirSearch::Iterate() {
  const uint64_t n = designCount_;
  Log() << "COptSolverFeasibleDirSearch :  Optimization step started" << std::endl;
  StorePrevious();
  if (!problem_.Evaluate()) return Fail(OptFailure::AnalysisFailed);
  NormalizedOutputs(currentOutputs_.data());
  // The base point must be saved before the line search, whose trial points overwrite the
  // problem's design.
  SetBasePoint();
  activeCount_ = FindActiveConstraints(currentOutputs_.data(), active_);
  if (!problem_.EvaluateGradients()) return Fail(OptFailure::GradientFailed);
  std::fill(gradients_.begin(), gradients_.end(), 0.0);
  NormalizedGradients(gradients_.data());
  Log() << "Gradient (normalized) :  ";
  for (double value : gradients_) Log() << "  " << value;
  Log() << std::endl;

  const SearchDirectionKind kind =
      conjugate_ ? FindSearchDirection(activeCount_, active_, gradients_.data(), direction_.data(), lastKind_,
                                       previousDirection_.data(), previousSquaredNorm_)
                 : FindSearchDirection(activeCount_, active_, gradients_.data(), direction_.data(),
                                       SearchDirectionKind::LinearProgram, nullptr, 0.0);
  Log() << "Search vector :  ";
  for (double value : direction_) Log() << " " << value;
  Log() << std::endl;
  const double length = std::sqrt(SquaredNorm(direction_.data(), n));
  // Checked before the division below. A zero gradient ends here, as does a linear program whose
  // best direction is zero.
  if (length == 0.0) return Fail(OptFailure::ZeroStepLength);

  // With unit length, the line search parameter is a distance in design space, comparable with
  // lineSearchTol_ and with the previous step.
  for (uint64_t i = 0; i < n; ++i) unitDirection_[i] = direction_[i] / length;
  problem_.SetDesign(basePoint_.data());
  stepLength_ =
      LineSearch(refinementLimit_, lineSearchTol_, currentOutputs_.data(), unitDirection_.data(), stepLength_);
  Log() << "Updating design, new values :  ";
  // The line search leaves the problem at its last trial point, which need not be the accepted
  // one, so the design is set from the base point and evaluated again.
  for (uint64_t i = 0; i < n; ++i) {
    const double value = basePoint_[i] + stepLength_ * unitDirection_[i];
    problem_.SetDesignVariable(i, value);
    Log() << "  " << value;
  }
  Log() << std::endl;
  if (!problem_.Evaluate()) return Fail(OptFailure::AnalysisFailed);
  NormalizedOutputs(currentOutputs_.data());
  stepLength_ = std::fabs(stepLength_);
  CheckConvergence();
  // The unscaled direction is stored because the beta formula combines it with unscaled gradients.
  // The norm belongs to the gradient at the start of this step, not at the new design.
  if (conjugate_) {
    previousDirection_ = direction_;
    previousSquaredNorm_ = SquaredNorm(gradients_.data(), n);
  }
  // Reached only by a completed step; the failure returns above leave the previous kind in place.
  lastKind_ = kind;
  Log() << "COptSolverFeasibleDirSearch :  "
        << "Optimization step finished" << std::endl;
  return true;
}

}  // namespace AMath::Opt
