/*
 * Finds how far to move from a base point along a given direction so that the objective falls
 * while the constraints hold. LineSearch takes an interval from StartInterval, shortens it with
 * FindFeasibleEnd if its end breaks a constraint, narrows it with Refine and picks the best
 * feasible point left. SetBasePoint has to run first, since trial points are built from
 * basePoint_. Each trial overwrites the problem's design, so the caller must set the accepted
 * design itself. Four output buffers are passed among the points by index.
 */
#include "math/opt/OptSolverGoldenSectionSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace AMath::Opt {

namespace {

/// 1 - 0.618...: the share of the bracket between an end and its inner point.
constexpr double kGoldenShare = 0.381966;

double LargestConstraint(const double* outputs, uint64_t outputCount) {
  // Without constraint rows, -1 reads as satisfied, because feasibility is tested as a value of at
  // most 0.
  if (outputCount < 2) return -1.0;
  return *std::max_element(outputs + 1, outputs + outputCount);
}

/// The number of golden-section refinements: enough to shrink the bracket to
/// a thousandth of the previous step, at most the limit, at least one.
int RefinementCount(double previousStep, double aMax, int limit) {
  // A refinement keeps about 0.618 of the bracket, and 2.078 is -1 / ln(0.618). A previous step of
  // 1 and aMax = 10 give ln(0.0001) = -9.21, truncated to -19 after scaling, hence 20 refinements.
  double count = previousStep <= 0.0 ? 15.0 : 1.0 - std::trunc(2.078 * std::log(0.001 * previousStep / aMax));
  // Written as negations so that a NaN count also falls back to the limit, which keeps the cast
  // below well defined.
  if (!(count < limit)) count = limit;
  if (!(count >= 1.0)) count = 1.0;
  return static_cast<int>(count);
}

}  // namespace

COptSolverGoldenSectionSearch::COptSolverGoldenSectionSearch(COptProb& problem, bool boundsAsConstraints)
    : COptSolver(problem, boundsAsConstraints), basePoint_(designCount_, 0.0) {
  for (auto& buffer : buffers_) buffer.assign(outputCount_, 0.0);
}

void COptSolverGoldenSectionSearch::SetBasePoint() {
  const double* x = problem_.GetDesign();
  basePoint_.assign(x, x + designCount_);
}

double COptSolverGoldenSectionSearch::EvaluateAlongLine(double alpha, const double* direction, double* buffer,
                                                        double& largestConstraint) {
  for (uint64_t i = 0; i < designCount_; ++i) problem_.SetDesignVariable(i, basePoint_[i] + alpha * direction[i]);
  problem_.Evaluate();
  NormalizedOutputs(buffer);
  largestConstraint = LargestConstraint(buffer, outputCount_);
  std::ostream& log = Log();
  log << "Golden section analysis evaluation return (objective, constraints ...) :";
  for (uint64_t k = 0; k < outputCount_; ++k) log << "  " << buffer[k];
  log << std::endl;
  return buffer[0];
}

void COptSolverGoldenSectionSearch::Evaluate(LinePoint& point, const double* direction) {
  point.f = EvaluateAlongLine(point.alpha, direction, buffers_[point.buffer].data(), point.g);
}

double COptSolverGoldenSectionSearch::FindFeasibleEnd(LinePoint& end, const LinePoint& start, const double* direction,
                                                      double threshold) {
  // Halve towards the base point; the largest feasible step seen becomes the end.
  LinePoint low = start;
  double high = end.alpha;
  std::vector<double>& endBuffer = buffers_[end.buffer];
  // If no trial is feasible, the end collapses onto the start, so the start's outputs are the
  // initial content.
  std::copy(buffers_[start.buffer].begin(), buffers_[start.buffer].end(), endBuffer.begin());
  // With the end at 8, a threshold of 1 and feasibility up to 3, the trials 4, 2 and 3 leave the
  // end at 3. The threshold must be positive for the halving to end.
  while (high - low.alpha > threshold) {
    // Buffer 2 serves as scratch space here, so this search has to finish before LineSearch
    // evaluates its inner points.
    LinePoint mid{0.5 * (low.alpha + high), 0.0, 0.0, 2};
    Evaluate(mid, direction);
    if (mid.g > 0.0) {
      high = mid.alpha;
    } else {
      low = mid;
      std::copy(buffers_[2].begin(), buffers_[2].end(), endBuffer.begin());
    }
  }
  end = {low.alpha, low.f, low.g, end.buffer};
  return end.alpha;
}

bool COptSolverGoldenSectionSearch::BracketConverged(const LinePoint (&p)[4], const double* direction) const {
  // The bracket width is projected on each variable and compared relative to its range: width 0.2,
  // component 0.5 and range 10 give 0.01. Refine only logs the answer; its count alone ends the
  // loop.
  const double width = p[3].alpha - p[0].alpha;
  for (uint64_t k = 0; k < designCount_; ++k)
    if (!(std::fabs(width * direction[k]) / designRange_[k] < designTol_[k])) return false;
  const auto [lo, hi] = std::minmax({p[0].f, p[1].f, p[2].f, p[3].f});
  return hi - lo < objectiveTol_;
}

void COptSolverGoldenSectionSearch::Refine(LinePoint (&p)[4], const double* direction, int count) {
  Log() << "Golden section refinement loop (N=" << count << "): " << std::endl;
  for (int j = 0; j < count; ++j) {
    const double leftMin = std::min({p[0].f, p[1].f, p[2].f});
    const double rightMin = std::min({p[1].f, p[2].f, p[3].f});
    // The side holding the lowest objective is kept. If both minima agree, the lowest value is at
    // an inner point, and a tie between the inner points goes right. Constraint values play no
    // part here.
    const bool right = rightMin < leftMin || (rightMin == leftMin && p[2].f <= p[1].f);
    std::ostream& log = Log();
    log << "  Refinement step: " << j << std::endl;
    log << "    Alpha = " << p[0].alpha << "  " << p[1].alpha << "  " << p[2].alpha << "  " << p[3].alpha << std::endl;
    log << "    f_Alpha = " << p[0].f << "  " << p[1].f << "  " << p[2].f << "  " << p[3].f << std::endl;
    log << "    Decision : "
        << (BracketConverged(p, direction) ? "Converged in design vars and objective"
            : right                        ? "Go Right"
                                           : "Go Left")
        << std::endl;
    if (right) {
      // The dropped end's buffer goes to the new point, so the four points keep distinct buffers
      // without copying outputs.
      const int freed = p[0].buffer;
      p[0] = p[1];
      p[1] = p[2];
      // The golden share lets the old inner point serve again, so one evaluation per step is
      // enough: 0, 0.382, 0.618, 1 becomes 0.382, 0.618, 0.764, 1.
      p[2] = {p[3].alpha - kGoldenShare * (p[3].alpha - p[0].alpha), 0.0, 0.0, freed};
      Evaluate(p[2], direction);
    } else {
      const int freed = p[3].buffer;
      p[3] = p[2];
      p[2] = p[1];
      p[1] = {p[0].alpha + kGoldenShare * (p[3].alpha - p[0].alpha), 0.0, 0.0, freed};
      Evaluate(p[1], direction);
    }
  }
}

double COptSolverGoldenSectionSearch::StartInterval(const double* direction, double previousStep) {
  const double* lower = problem_.GetLowerBounds();
  const double* upper = problem_.GetUpperBounds();
  for (uint64_t i = 0; i < designCount_; ++i)
    if (basePoint_[i] < lower[i] || basePoint_[i] > upper[i]) {
      // A base point outside its bounds is only reported; the search goes on.
      PrintMessage("\nError: Design variable %d with value %lf violates its allowable interval:\n", static_cast<int>(i),
                   basePoint_[i]);
      PrintMessage("Allowable range = %lf - %lf\n", lower[i], upper[i]);
    }
  double aMax = 10.0 * previousStep;
  if (previousStep <= 0.0) {
    double squares = 0.0;
    for (uint64_t i = 0; i < designCount_; ++i) squares += (upper[i] - lower[i]) * (upper[i] - lower[i]);
    // Half the box diagonal divided by sqrt(n); for equal ranges R this is R / 2.
    aMax = std::sqrt(squares) / (2.0 * std::sqrt(static_cast<double>(designCount_)));
  }
  // Shorten the interval so that the variable leaving its range furthest stays on its bound.
  double overshoot = -std::numeric_limits<double>::infinity();
  uint64_t worst = 0;
  for (uint64_t i = 0; i < designCount_; ++i) {
    const double end = basePoint_[i] + aMax * direction[i];
    for (const double over : {end - upper[i], lower[i] - end})
      if (over > overshoot) {
        overshoot = over;
        worst = i;
      }
  }
  const double reach = std::fabs(aMax * direction[worst]);
  // From base 2 along direction 1 with aMax = 6 and upper bound 5, the end is 8, the overshoot 3
  // and the reach 6, so aMax is halved to 3. The test on reach prevents a division by zero.
  if (overshoot > 0.0 && reach > 0.0) aMax *= (reach - overshoot) / reach;
  Log() << "Golden section parameter search interval (side constraints only): " << 0 << " .. " << aMax << std::endl;
  return aMax;
}

double COptSolverGoldenSectionSearch::LineSearch(int refinementLimit, double tolerance, const double* outputs0,
                                                 const double* direction, double previousStep) {
  // The start point reuses the caller's outputs, which saves an evaluation but requires them to
  // belong to the base point.
  const LinePoint start{0.0, outputs0[0], LargestConstraint(outputs0, outputCount_), 0};
  std::copy(outputs0, outputs0 + outputCount_, buffers_[0].begin());
  double aMax = StartInterval(direction, previousStep);
  LinePoint b{aMax, 0.0, 0.0, 3};
  Evaluate(b, direction);
  // After the first search, the bisection stops at one percent of the previous step instead of the
  // given tolerance.
  if (b.g > 0.0) aMax = FindFeasibleEnd(b, start, direction, previousStep <= 0.0 ? tolerance : 0.01 * previousStep);
  Log() << "Golden section parameter search interval (final: all constraints): " << 0 << " .. " << aMax << std::endl;

  LinePoint p[4] = {start, {kGoldenShare * aMax, 0.0, 0.0, 1}, {aMax - kGoldenShare * aMax, 0.0, 0.0, 2}, b};
  Evaluate(p[1], direction);
  Evaluate(p[2], direction);
  // When the end is strictly feasible and lower than the other three points, refining cannot be
  // expected to beat it, so the full interval is accepted.
  if (b.g < 0.0 && b.f < start.f && b.f < p[1].f && b.f < p[2].f) {
    Log() << "Golden section search stopped after going \"straight downhill\"" << std::endl;
    return aMax;
  }

  Refine(p, direction, RefinementCount(previousStep, aMax, refinementLimit));
  // Only feasible points below the starting objective compete, and the strict comparison keeps the
  // smaller step on a tie. If none qualifies, the left end of the final bracket is returned.
  double best = start.f;
  double alpha = p[0].alpha;
  for (const LinePoint& point : p)
    if (point.g <= 0.0 && point.f < best) {
      best = point.f;
      alpha = point.alpha;
    }
  return alpha;
}

}  // namespace AMath::Opt
