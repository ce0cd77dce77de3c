/*
 * Covers what the solvers share, namely the bound check, the normalized rows and the convergence
 * test, and then the golden section line search. FunctionProblem computes outputs from a lambda
 * and counts evaluations, so the tests can check the cost of a search as well as its result.
 * LineSetup prepares one search along a single variable: it evaluates the base point, stores its
 * normalized outputs and fixes the base before LineSearch is called. The search first sets an
 * interval from range and bounds, then shortens it for the constraints, and then refines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "math/opt/OptSolver.h"
#include "math/opt/OptSolverGoldenSectionSearch.h"

namespace {

using AMath::Opt::COptProb;
using AMath::Opt::COptSolverGoldenSectionSearch;
using AMath::Opt::COptSolverSimpleSearch;

/// Outputs from a function of the design; counts evaluations.
class FunctionProblem : public COptProb {
 public:
  using Outputs = std::function<void(const double* x, double* out)>;
  FunctionProblem(uint64_t n, uint64_t ineq, Outputs function) : COptProb(n, 0, ineq), function_(std::move(function)) {}
  bool Evaluate() override {
    ++evaluations;
    // The function receives the raw arrays and must fill one entry for the objective and one per
    // inequality.
    function_(design_.data(), outputs_.data());
    return true;
  }
  bool EvaluateGradients() override { return false; }
  int evaluations = 0;

 private:
  Outputs function_;
};

/// The line search alone.
class LineSearcher : public COptSolverGoldenSectionSearch {
 public:
  explicit LineSearcher(COptProb& problem) : COptSolverGoldenSectionSearch(problem, true) {}
  // Does nothing and reports success; the tests call LineSearch and EvaluateAlongLine directly.
  bool Iterate() override { return true; }
};

TEST(OptSolver, InitializeNeedsBoundsOnlyWhenTheyCount) {
  FunctionProblem problem(2, 0, [](const double*, double* out) { out[0] = 0.0; });
  problem.SetDesignBounds(0, 0.0, 1.0);
  COptSolverSimpleSearch simple(problem);
  EXPECT_FALSE(simple.Initialize());
  problem.SetDesignBounds(1, 0.0, 1.0);
  // The same solver succeeds once the missing bounds are set, so a failed Initialize can be
  // repeated.
  EXPECT_TRUE(simple.Initialize());
  // One objective and two bound rows for each of the two variables.
  EXPECT_EQ(simple.GetOutputCount(), 5u);
}

TEST(OptSolver, NoConvergenceWithoutPreviousState) {
  FunctionProblem problem(1, 0, [](const double*, double* out) { out[0] = 1.0; });
  problem.SetDesignBounds(0, 0.0, 1.0);
  COptSolverSimpleSearch solver(problem);
  // With tolerances of 1 and a constant objective the comparison would pass at once, so only the
  // missing previous state can make it fail.
  solver.SetObjectiveTolerance(1.0);
  solver.SetDesignTolerance(0, 1.0);
  ASSERT_TRUE(solver.Initialize());
  EXPECT_FALSE(solver.CheckConvergence());
  EXPECT_FALSE(solver.IsConverged());
}

TEST(OptSolver, ConvergenceComparesDesignChangeWithTheRange) {
  FunctionProblem problem(2, 0, [](const double* x, double* out) { out[0] = x[0] + x[1]; });
  problem.SetDesignBounds(0, 0.0, 10.0);
  problem.SetDesignBounds(1, 0.0, 100.0);
  COptSolverSimpleSearch solver(problem);
  solver.SetObjectiveTolerance(0.5);
  solver.SetDesignTolerance(0, 0.02);  // 0.2 of the range 10
  solver.SetDesignTolerance(1, 0.02);  // 2 of the range 100
  ASSERT_TRUE(solver.Initialize());
  problem.Evaluate();
  // Must follow Evaluate, so that the stored objective belongs to the stored design. The three
  // checks below compare with this one state, as it is not stored again.
  solver.StorePrevious();
  problem.SetDesignVariable(0, 0.1);
  problem.SetDesignVariable(1, 0.1);
  problem.Evaluate();
  // Both variables moved by 0.1, inside 0.2 and 2, and the objective by 0.2, inside 0.5.
  EXPECT_TRUE(solver.CheckConvergence());
  problem.SetDesignVariable(1, 1.9);
  problem.Evaluate();
  EXPECT_FALSE(solver.CheckConvergence());  // the objective moved by 2
  // The move of 1.9 is accepted only because variable 1 has the wide range; on the range of
  // variable 0 it would be far too large.
  EXPECT_TRUE(solver.IsDesignConverged());
  EXPECT_FALSE(solver.IsObjectiveConverged());
  problem.SetDesignVariable(1, 0.0);
  problem.SetDesignVariable(0, 0.3);
  problem.Evaluate();
  // Now the reverse: 0.3 exceeds the 0.2 allowed for variable 0, but the objective changed by only
  // 0.3.
  EXPECT_FALSE(solver.CheckConvergence());
  EXPECT_FALSE(solver.IsDesignConverged());
  EXPECT_TRUE(solver.IsObjectiveConverged());
}

struct BoundRowCase {
  double lower, upper, x;
  double lowerRow, upperRow;
};

// A row divides x by its bound to make it dimensionless. Dividing by a negative bound turns the
// inequality round, so the terms swap places, and a zero bound leaves plain -x or x. For the
// bounds 2 and 4, x = 3 gives -0.5 and -0.25, while x = 5 gives -1.5 and 0.25.
TEST(OptSolver, NormalizedBoundRowsReadNegativeExactlyInsideTheBounds) {
  const BoundRowCase cases[] = {
      {2.0, 4.0, 3.0, 1.0 - 3.0 / 2.0, 3.0 / 4.0 - 1.0},         // both positive
      {2.0, 4.0, 5.0, 1.0 - 5.0 / 2.0, 5.0 / 4.0 - 1.0},         // above
      {2.0, 4.0, 1.0, 1.0 - 1.0 / 2.0, 1.0 / 4.0 - 1.0},         // below
      {-4.0, -2.0, -3.0, -3.0 / -4.0 - 1.0, 1.0 - -3.0 / -2.0},  // both negative
      {-4.0, -2.0, -1.0, -1.0 / -4.0 - 1.0, 1.0 - -1.0 / -2.0},  // above
      {0.0, 5.0, 1.0, -1.0, 1.0 / 5.0 - 1.0},                    // zero lower bound
      {0.0, 5.0, -1.0, 1.0, -1.0 / 5.0 - 1.0},
      {-5.0, 0.0, -1.0, -1.0 / -5.0 - 1.0, -1.0},  // zero upper bound
      {-5.0, 0.0, 1.0, 1.0 / -5.0 - 1.0, 1.0},
  };
  for (const BoundRowCase& c : cases) {
    FunctionProblem problem(1, 1, [](const double*, double* out) {
      out[0] = 7.0;
      out[1] = -3.0;
    });
    problem.SetDesignBounds(0, c.lower, c.upper);
    problem.SetDesignVariable(0, c.x);
    COptSolverSimpleSearch solver(problem);
    problem.Evaluate();
    // Holds objective, constraint, lower row and upper row; the first two must come through
    // unscaled.
    double out[4];
    solver.NormalizedOutputs(out);
    SCOPED_TRACE(testing::Message() << "bounds " << c.lower << " .. " << c.upper << ", x = " << c.x);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], -3.0);
    EXPECT_DOUBLE_EQ(out[2], c.lowerRow);
    EXPECT_DOUBLE_EQ(out[3], c.upperRow);
    // Whatever the signs of the bounds, the row must be positive exactly when its bound is
    // violated, because the solvers test nothing but the sign.
    EXPECT_EQ(out[2] <= 0.0, c.x >= c.lower);
    EXPECT_EQ(out[3] <= 0.0, c.x <= c.upper);
  }
}

TEST(OptSolver, SimpleSearchLeavesTheDesignAndNeverConverges) {
  FunctionProblem problem(2, 0, [](const double* x, double* out) { out[0] = x[0] * x[0] + x[1] * x[1]; });
  problem.SetDesignBounds(0, -1.0, 1.0);
  problem.SetDesignBounds(1, -1.0, 1.0);
  const double start[] = {0.5, -0.25};
  problem.SetDesign(start);
  COptSolverSimpleSearch solver(problem);
  // Tolerances this large would accept any change, so the missing convergence comes from the
  // solver and not from the numbers.
  solver.SetObjectiveTolerance(1e10);
  solver.SetDesignTolerance(0, 1e10);
  solver.SetDesignTolerance(1, 1e10);
  ASSERT_TRUE(solver.Initialize());
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(solver.Iterate());
    EXPECT_FALSE(solver.IsConverged());
  }
  EXPECT_EQ(problem.GetDesign()[0], 0.5);
  EXPECT_EQ(problem.GetDesign()[1], -0.25);
  // Neither Initialize nor the five steps evaluated the problem.
  EXPECT_EQ(problem.evaluations, 0);
}

/// A one-variable line search from base along +1 on [lower, upper].
struct LineSetup {
  LineSetup(double lower, double upper, double base, FunctionProblem::Outputs outputs, int constraints = 1)
      : problem(1, constraints, std::move(outputs)), solver(problem) {
    problem.SetDesignBounds(0, lower, upper);
    problem.SetDesignVariable(0, base);
    solver.SetLogStream(&log);
    // The order matters: the normalized outputs are read from the evaluated problem, and the base
    // point is taken from its current design. The counter is reset last, so that it covers the
    // search alone.
    problem.Evaluate();
    outputs0.resize(solver.GetOutputCount());
    solver.NormalizedOutputs(outputs0.data());
    solver.SetBasePoint();
    problem.evaluations = 0;
  }
  // A previous step of 0 means there is none, and the interval then starts from half the range of
  // the variable.
  double Search(double previousStep = 0.0, int limit = 100, double tolerance = 1e-6) {
    return solver.LineSearch(limit, tolerance, outputs0.data(), &direction, previousStep);
  }
  // Declared before the solver, which is constructed with a reference to it; swapping the two
  // would hand over an object that does not exist yet.
  FunctionProblem problem;
  LineSearcher solver;
  std::ostringstream log;
  std::vector<double> outputs0;
  double direction = 1.0;
};

TEST(GoldenSectionSearch, FindsTheMinimumOfAParabolaInsideTheInterval) {
  LineSetup s(0.0, 10.0, 0.0, [](const double* x, double* out) {
    out[0] = (x[0] - 1.7) * (x[0] - 1.7);
    out[1] = -1.0;
  });
  // The interval is 10 / 2 = 5; 15 refinements leave a bracket of 5 * 0.618^15.
  EXPECT_NEAR(s.Search(), 1.7, 5.0 * std::pow(0.618034, 15));
  // Three evaluations set up the bracket and each refinement adds one, because golden section
  // reuses an inner point. The bracket left is about 0.0037 wide.
  EXPECT_EQ(s.problem.evaluations, 3 + 15);
  EXPECT_NE(s.log.str().find("Golden section parameter search interval (side constraints only): 0 .. 5\n"),
            std::string::npos);
  EXPECT_NE(s.log.str().find("Golden section refinement loop (N=15): \n"), std::string::npos);
}

TEST(GoldenSectionSearch, RefinementCountFollowsLimitAndPreviousStep) {
  const auto parabola = [](const double* x, double* out) {
    out[0] = (x[0] - 0.9) * (x[0] - 0.9);
    out[1] = -1.0;
  };
  LineSetup limited(0.0, 10.0, 0.0, parabola);
  limited.Search(0.0, 4);
  // The limit of 4 cuts off the 15 refinements that the same interval gets in the test above.
  EXPECT_EQ(limited.problem.evaluations, 3 + 4);
  // After a step of 0.2 the interval is 2 and N = 1 - trunc(2.078 ln(1e-4)) = 20.
  LineSetup previous(0.0, 10.0, 0.0, parabola);
  previous.Search(0.2, 100);
  // 2.078 ln(1e-4) is -19.14, truncated to -19, so N is 20. The factor is 1 / ln(1.618), as each
  // refinement shortens the bracket by 1.618.
  EXPECT_EQ(previous.problem.evaluations, 3 + 20);
  EXPECT_NE(previous.log.str().find("(side constraints only): 0 .. 2\n"), std::string::npos);
}

TEST(GoldenSectionSearch, InfeasibleEndIsHalvedToTheLargestFeasibleStep) {
  LineSetup s(-10.0, 10.0, 0.0, [](const double* x, double* out) {
    out[0] = -x[0];
    // Steps above 1 are infeasible, while half the range would allow 10.
    out[1] = x[0] - 1.0;
  });
  const double tolerance = 1e-3;
  const double alpha = s.Search(0.0, 100, tolerance);
  // The result approaches the limit from the feasible side: it may fall short by less than the
  // tolerance but must not pass 1.
  EXPECT_LE(alpha, 1.0);
  EXPECT_GT(alpha, 1.0 - tolerance);
  EXPECT_NE(s.log.str().find("Golden section search stopped after going \"straight downhill\""), std::string::npos);
}

TEST(GoldenSectionSearch, NoFeasibleStepGivesAnEmptyInterval) {
  LineSetup s(-10.0, 10.0, 0.0, [](const double* x, double* out) {
    out[0] = -x[0];
    // The base lies exactly on the constraint, and a step of any positive length violates it.
    out[1] = x[0];
  });
  // The comparison is exact: the search has to return 0 and not the last small step it tried.
  EXPECT_EQ(s.Search(0.0, 100, 1e-3), 0.0);
  EXPECT_NE(s.log.str().find("(final: all constraints): 0 .. 0\n"), std::string::npos);
}

TEST(GoldenSectionSearch, StraightDownhillReturnsTheEndWithoutRefinement) {
  LineSetup s(0.0, 10.0, 0.0, [](const double* x, double* out) {
    out[0] = -x[0];
    out[1] = -1.0;
  });
  // Half the range of 10. The objective still falls at the end of the interval, so there is no
  // minimum to bracket and the three opening evaluations suffice.
  EXPECT_EQ(s.Search(), 5.0);
  EXPECT_EQ(s.problem.evaluations, 3);
}

TEST(GoldenSectionSearch, SideConstraintsShortenTheInterval) {
  LineSetup s(0.0, 10.0, 8.0, [](const double* x, double* out) {
    out[0] = -x[0];
    out[1] = -1.0;
  });
  // Half the range would lead from 8 to 13, so the upper bound cuts the step to 10 - 8 = 2.
  EXPECT_DOUBLE_EQ(s.Search(), 2.0);  // the end of the interval lies on the upper bound
  EXPECT_NE(s.log.str().find("(side constraints only): 0 .. 2\n"), std::string::npos);
}

TEST(GoldenSectionSearch, ReportsABasePointOutsideItsBounds) {
  LineSetup s(0.0, 10.0, 12.0, [](const double* x, double* out) {
    out[0] = x[0];
    out[1] = -1.0;
  });
  // Points from 12 back towards the range. The check concerns the base point itself, so it reports
  // in spite of that.
  s.direction = -1.0;
  // This message goes to standard output and not to the log stream, so the capture has to start
  // before the search.
  testing::internal::CaptureStdout();
  s.Search();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("\nError: Design variable 0 with value 12.000000 violates its allowable interval:\n"
                         "Allowable range = 0.000000 - 10.000000\n"),
            std::string::npos)
      << printed;
}

TEST(GoldenSectionSearch, EvaluationLineListsObjectiveAndConstraintRows) {
  LineSetup s(0.0, 10.0, 2.0, [](const double* x, double* out) {
    out[0] = x[0];
    out[1] = -1.5;
  });
  // Needs room for four rows: objective, constraint and the two bounds.
  std::vector<double> buffer(s.solver.GetOutputCount());
  double largest = 0.0;
  // A step of 2 from the base 2 gives x = 4. The return value is the objective, while largest is
  // taken over -1.5, -4 and -0.6 only; with the objective included it would be 4.
  EXPECT_EQ(s.solver.EvaluateAlongLine(2.0, &s.direction, buffer.data(), largest), 4.0);
  EXPECT_DOUBLE_EQ(largest, -0.6);  // the upper-bound row 4 / 10 - 1
  EXPECT_EQ(s.log.str(),
            "Golden section analysis evaluation return (objective, constraints ...) :  4  -1.5  -4  -0.6\n");
}

}  // namespace
