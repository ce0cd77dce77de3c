/*
 * Improves a population of design points by moving its worst point, one move per step. Initialize
 * sizes the arrays, GeneratePopulation fills and evaluates them, and Iterate then picks the best
 * and worst points, moves the worst and evaluates it again. Column j of population_ and entry j of
 * values_ belong together, so EvaluatePoint has to follow a change to a column. lastMoved_ links
 * the steps: it decides between reflection and contraction and names the point the centroid leaves
 * out.
 */
#include "math/opt/OptSolverComplex.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/Check.h"

namespace AMath::Opt {

namespace {

constexpr double kRandomMax = 32767.0;

}  // namespace

COptSolverComplex::COptSolverComplex(COptProb& problem, bool boundsAsConstraints)
    : COptSolver(problem, boundsAsConstraints), boxSize_(designCount_, 0.0) {}

bool COptSolverComplex::Initialize() {
  population_.SetSize(0, 0);
  // Iterate demands this flag, so a new run cannot step over the zero-filled arrays before
  // GeneratePopulation has run.
  generated_ = false;
  const bool ok = COptSolver::Initialize();
  const int n = static_cast<int>(designCount_);
  population_.ResizeAndFill(n, populationSize_, 0.0);
  values_.assign(populationSize_, 0.0);
  centroid_.assign(designCount_, 0.0);
  offset_.assign(designCount_, 0.0);
  best_ = -1;
  Log() << "COptSolverComplex initialized" << std::endl;
  return ok;
}

bool COptSolverComplex::CheckConvergence() {
  objectiveConverged_ = false;
  designConverged_ = false;
  if (best_ < 0 || lastMoved_ < 0) return false;
  objectiveConverged_ = std::fabs(values_[best_] - values_[lastMoved_]) < objectiveTol_;
  designConverged_ = true;
  // The negated comparison makes a NaN coordinate count as not converged. The best point is also
  // compared with itself, so a tolerance of 0 is never met (0 < 0 is false).
  for (int i = 0; i < static_cast<int>(designCount_); ++i)
    for (int j = 0; j < populationSize_; ++j)
      if (!(std::fabs(population_(i, best_) - population_(i, j)) < designTol_[i])) designConverged_ = false;
  return objectiveConverged_ && designConverged_;
}

COptSolverComplexPenalty::COptSolverComplexPenalty(COptProb& problem, double failurePenalty)
    : COptSolverComplex(problem, false),
      failurePenalty_(failurePenalty),
      randomState_(static_cast<uint32_t>(std::time(nullptr))) {}

int COptSolverComplexPenalty::Random() {
  // Unsigned arithmetic wraps modulo 2^32, and the result is taken from the upper half of the
  // state. Seed 1 gives the state 1103527590 and returns 16838.
  randomState_ = randomState_ * 1103515245u + 12345u;
  return static_cast<int>((randomState_ / 65536u) % 32768u);
}

bool COptSolverComplexPenalty::Initialize() {
  const bool ok = COptSolverComplex::Initialize();
  // No index equals -1, so the first step reflects and sets repeatCount_ to 0.
  lastMoved_ = -1;
  Log() << "COptSolverComplexPenalty initialized" << std::endl;
  return ok;
}

bool COptSolverComplexPenalty::EvaluatePoint(int index) {
  for (uint64_t i = 0; i < designCount_; ++i) problem_.SetDesignVariable(i, population_(static_cast<int>(i), index));
  // Iterate moves the point with the largest value, so a penalty above the ordinary objectives
  // makes a failed point the next to move.
  double value = failurePenalty_;
  if (problem_.Evaluate()) {
    value = problem_.GetOutputs()[0];
  } else {
    lastFailure_ = OptFailure::AnalysisFailed;
    Log() << "COptSolverComplexPenalty :  " << OptFailure::AnalysisFailed << std::endl;
  }
  values_[index] = value;
  return true;
}

bool COptSolverComplexPenalty::GeneratePopulation() {
  const int n = static_cast<int>(designCount_);
  const double* x = problem_.GetDesign();
  for (int i = 0; i < n; ++i) population_(i, 0) = x[i];
  EvaluatePoint(0);
  for (int j = 1; j < populationSize_; ++j) {
    // With a centre of 5 and a half-width of 2, a draw of 0 gives 3 and a draw of 32767 gives 7.
    for (int i = 0; i < n; ++i)
      population_(i, j) = population_(i, 0) + (2.0 * Random() / kRandomMax - 1.0) * boxSize_[i];
    EvaluatePoint(j);
  }
  generated_ = true;
  return true;
}

void COptSolverComplexPenalty::ComputeCentroid() {
  const int n = static_cast<int>(designCount_);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < populationSize_; ++j)
      if (j != lastMoved_) sum += population_(i, j);
    centroid_[i] = sum / static_cast<double>(populationSize_ - 1);
  }
}

void COptSolverComplexPenalty::Reflect() {
  for (int i = 0; i < static_cast<int>(designCount_); ++i)
    population_(i, lastMoved_) = (1.0 + alpha_) * centroid_[i] - alpha_ * population_(i, lastMoved_);
}

void COptSolverComplexPenalty::Contract() {
  // Halfway towards the centroid at first, then ever closer to the best
  // point, with a random offset that grows with the repeats.
  const double nr = repeatConstant_;
  const double k = nr + repeatCount_ - 1.0;
  // The first repeat has k = nr, so a = 1 and the offset is 0. With nr = 4 and repeat 5, k = 8 and
  // a = 0.5^2 = 0.25, which weights the best point by 0.75.
  const double a = std::pow(nr / k, k / nr);
  const double r = Random() / kRandomMax;
  for (int i = 0; i < static_cast<int>(designCount_); ++i) {
    const double best = population_(i, best_);
    // One draw r serves all variables, so the offset lies on the line through the best point and
    // the centroid.
    offset_[i] = (centroid_[i] - best) * (1.0 - a) * (2.0 * r - 1.0);
    double& w = population_(i, lastMoved_);
    w = 0.5 * (w + a * centroid_[i] + (1.0 - a) * best) + offset_[i];
  }
}

bool COptSolverComplexPenalty::Iterate() {
  OSMIRA_DEMAND(generated_ && populationSize_ >= 2, "the complex method needs a generated population");
  OSMIRA_DEMAND(repeatConstant_ >= 1, "the complex method needs a repeat constant of at least 1");
  Log() << "COptSolverComplexPenalty :  Optimization step started" << std::endl;
  best_ = static_cast<int>(std::min_element(values_.begin(), values_.end()) - values_.begin());
  const int worst = static_cast<int>(std::max_element(values_.begin(), values_.end()) - values_.begin());
  if (worst == lastMoved_) {
    ++repeatCount_;
    ComputeCentroid();
    Contract();
  } else {
    // Set before ComputeCentroid and Reflect, which both read it to find the point being moved.
    lastMoved_ = worst;
    repeatCount_ = 0;
    ComputeCentroid();
    Reflect();
  }
  EvaluatePoint(lastMoved_);
  CheckConvergence();
  Log() << "COptSolverComplexPenalty :  "
        << "Optimization step finished" << std::endl;
  return true;
}

}  // namespace AMath::Opt
