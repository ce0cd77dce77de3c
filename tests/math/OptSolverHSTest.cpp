// The design solvers on Hock-Schittkowski problems, against the optima that
// SciPy's SLSQP finds (ref/make_opt_refs.py).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "math/opt/OptSolverComplex.h"
#include "math/opt/OptSolverFeasibleDirSearch.h"
#include "tests/math/HsProblems.h"

namespace {

using AMath::Opt::COptProbUnconstrainedPolynomial;
using AMath::Opt::COptSolver;
using AMath::Opt::COptSolverComplexPenalty;
using AMath::Opt::COptSolverFeasibleDirSearch;
using osmira::test::FindHsDefinition;
using osmira::test::FindHsReference;
using osmira::test::HsProblem;

/// Runs the owner's loop: Initialize, then Iterate until converged.
/// Returns the failure text, or null.
const char* RunToConvergence(COptSolver& solver, int maxSteps, int& steps) {
  // Returns before the loop sets steps, so the caller's starting value remains.
  if (!solver.Initialize()) return "initialization failed";
  // Counts from 1, so steps is the number of Iterate calls on convergence or failure. If the limit
  // runs out it ends at maxSteps + 1.
  for (steps = 1; steps <= maxSteps; ++steps) {
    if (!solver.Iterate()) return solver.GetLastFailureText();
    // Convergence is asked for only after a step, since it compares with the state before that
    // step.
    if (solver.IsConverged()) return nullptr;
  }
  return "no convergence";
}

void ExpectNearOptimum(const std::string& name, const double* x, double objective, double xTol, double fTol) {
  const auto& reference = FindHsReference(name);
  for (size_t i = 0; i < reference.x.size(); ++i) EXPECT_NEAR(x[i], reference.x[i], xTol) << "x" << i;
  // The tolerance is relative for objectives larger than 1 and absolute below. With fTol = 1e-3 an
  // optimum of 50 may be missed by 0.05, and one of 0.2 by 0.001. The design tolerance above is
  // absolute.
  EXPECT_NEAR(objective, reference.objective, fTol * std::max(1.0, std::fabs(reference.objective)));
}

/// The method of feasible directions is a first-order method that slows
/// down near a vertex of active constraints; it gets to a few digits.
struct FeasibleDirCase {
  const char* problem;
  bool conjugate;
  double xTol;
  double fTol;
};

class FeasibleDirOnHs : public testing::TestWithParam<FeasibleDirCase> {};

TEST_P(FeasibleDirOnHs, ReachesTheSlsqpOptimum) {
  const FeasibleDirCase& c = GetParam();
  HsProblem problem(FindHsDefinition(c.problem));
  COptSolverFeasibleDirSearch solver(problem, c.conjugate);
  // Far tighter than the accuracy asked for in the case table, because small steps near a vertex
  // would otherwise count as convergence too early.
  solver.SetObjectiveTolerance(1e-9);
  for (uint64_t i = 0; i < problem.GetDesignCount(); ++i) solver.SetDesignTolerance(i, 1e-7);
  // The solver's output count includes the bound rows, so they get a tolerance as well. Row 0 is
  // the objective and is skipped.
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-2);
  int steps = 0;
  const char* failure = RunToConvergence(solver, 500, steps);
  EXPECT_EQ(failure, nullptr) << failure << " after " << steps << " steps";
  // Brings the outputs in line with the final design, as the line search may have evaluated
  // another point last.
  problem.Evaluate();
  ExpectNearOptimum(c.problem, problem.GetDesign(), problem.GetOutputs()[0], c.xTol, c.fTol);
  // The problem's own count is used here, so this covers its constraints without the bound rows. A
  // positive value is a violation, and 1e-6 is the slack allowed.
  for (uint64_t k = 1; k < problem.GetOutputCount(); ++k) EXPECT_LE(problem.GetOutputs()[k], 1e-6);
  RecordProperty("steps", steps);
}

INSTANTIATE_TEST_SUITE_P(
    HsProblems, FeasibleDirOnHs,
    testing::Values(FeasibleDirCase{"HS21", false, 2e-2, 1e-5}, FeasibleDirCase{"HS21", true, 5e-3, 1e-5},
                    FeasibleDirCase{"HS35", false, 5e-3, 2e-3}, FeasibleDirCase{"HS35", true, 5e-3, 2e-3},
                    FeasibleDirCase{"HS43", false, 5e-3, 1e-3}, FeasibleDirCase{"HS43", true, 5e-3, 1e-3},
                    FeasibleDirCase{"HS65", false, 5e-3, 1e-3}, FeasibleDirCase{"HS65", true, 5e-3, 1e-3},
                    FeasibleDirCase{"HS71ineq", false, 1e-2, 1e-3}, FeasibleDirCase{"HS71ineq", true, 1e-2, 1e-3},
                    FeasibleDirCase{"HS76", false, 1e-2, 2e-3}, FeasibleDirCase{"HS76", true, 1e-2, 2e-3}),
    [](const testing::TestParamInfo<FeasibleDirCase>& info) {
      // Each problem occurs twice in the table, and the suffix keeps the test names unique.
      return std::string(info.param.problem) + (info.param.conjugate ? "_conjugate" : "_steepest");
    });

struct ComplexCase {
  const char* problem;
  double xTol;
};

class ComplexOnHs : public testing::TestWithParam<ComplexCase> {};

TEST_P(ComplexOnHs, ReachesTheSlsqpOptimum) {
  const ComplexCase& c = GetParam();
  HsProblem problem(FindHsDefinition(c.problem));
  // Violations are squared and weighted with 1e4, so a violation of 0.01 costs 1. The 1e10 given
  // to the solver below is a different penalty, the value for a point whose analysis fails.
  COptProbUnconstrainedPolynomial penalty(problem, 1e4, 2);
  // The solver sees only the wrapper, so the start design has to be copied into it before the
  // population is built around it.
  penalty.SetDesign(problem.GetDesign());
  COptSolverComplexPenalty solver(penalty, 1e10);
  const int n = static_cast<int>(problem.GetDesignCount());
  // Four variables give 10 points.
  solver.SetPopulationSize(2 * n + 2);
  solver.SetAlpha(1.3);
  solver.SetRepeatConstant(4);
  solver.SetRandomSeed(20240613);
  solver.SetObjectiveTolerance(1e-9);
  for (int i = 0; i < n; ++i) {
    // The box and the tolerances are scaled by hand, so that variables with wide and narrow ranges
    // are treated alike. The box reaches a quarter of the range to either side of the start.
    const double range = problem.GetUpperBounds()[i] - problem.GetLowerBounds()[i];
    solver.SetBoxSize(i, 0.25 * range);
    solver.SetDesignTolerance(i, 1e-6 * range);
  }
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.GeneratePopulation());
  int steps = 0;
  // The check comes before the step and the count after it, so on convergence steps is one more
  // than the number of moves made.
  for (steps = 1; steps <= 50000 && !solver.IsConverged(); ++steps) ASSERT_TRUE(solver.Iterate());
  EXPECT_TRUE(solver.IsConverged()) << steps << " steps";
  const int best = solver.GetBestIndex();
  std::vector<double> x(n);
  // The answer is a column of the population. The problem's own design may still be that of
  // another point evaluated later.
  for (int i = 0; i < n; ++i) x[i] = solver.GetPopulation()(i, best);
  problem.SetDesign(x.data());
  // Evaluates the original problem, so the objective compared with the reference is free of
  // penalty terms.
  problem.Evaluate();
  ExpectNearOptimum(c.problem, x.data(), problem.GetOutputs()[0], c.xTol, 1e-4);
  RecordProperty("steps", steps);
}

// The penalty can handle equalities, so HS71 runs here with its equality constraint, while the
// feasible direction cases use HS71ineq.
INSTANTIATE_TEST_SUITE_P(HsProblems, ComplexOnHs,
                         testing::Values(ComplexCase{"HS21", 1e-3}, ComplexCase{"HS35", 1e-3},
                                         ComplexCase{"HS43", 1e-3}, ComplexCase{"HS65", 1e-3},
                                         ComplexCase{"HS71", 1e-3}, ComplexCase{"HS76", 1e-3}),
                         [](const testing::TestParamInfo<ComplexCase>& info) { return info.param.problem; });

}  // namespace
