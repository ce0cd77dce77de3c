/*
 * Tests the method of feasible directions from its parts up to whole steps. A step collects the
 * active constraints, picks a direction (steepest, conjugate, or from a linear program when
 * constraints are active) and searches along it. The first tests call these parts with arrays
 * filled by hand, the later ones run Initialize and Iterate and look at the direction and the new
 * design. Rows are ordered objective, constraints, then a lower and an upper bound row for each
 * variable, and tolerances are set from row 1 because row 0 is the objective.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "math/opt/OptSolverFeasibleDirSearch.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::Opt::COptProb;
using AMath::Opt::COptSolverFeasibleDirSearch;
using AMath::Opt::SearchDirectionKind;

/// Outputs and analytic gradients from functions of the design.
class AnalyticProblem : public COptProb {
 public:
  using Fill = std::function<void(const double* x, double* out)>;
  // Both functions write straight into the problem's arrays. The gradient function must fill one
  // row per output, with as many entries as there are variables.
  AnalyticProblem(uint64_t n, uint64_t ineq, Fill outputs, Fill gradients)
      : COptProb(n, 0, ineq), outputs_fn_(std::move(outputs)), gradients_fn_(std::move(gradients)) {}
  bool Evaluate() override {
    // Leaves the old outputs standing, so callers have to look at the return value.
    if (failEvaluation) return false;
    outputs_fn_(design_.data(), outputs_.data());
    return true;
  }
  bool EvaluateGradients() override {
    if (failGradients) return false;
    gradients_fn_(design_.data(), gradients_.data());
    return true;
  }
  bool failEvaluation = false;
  bool failGradients = false;

 private:
  Fill outputs_fn_, gradients_fn_;
};

/// f = (x0 - 1)^2 + 4 (x1 + 0.5)^2 on [-5, 5]^2, no constraints.
class Bowl : public AnalyticProblem {
 public:
  // The minimum is at (1, -0.5). The curvatures 2 and 8 differ, so steepest descent from a general
  // point does not aim straight at it.
  Bowl()
      : AnalyticProblem(
            2, 0,
            [](const double* x, double* out) {
              out[0] = (x[0] - 1.0) * (x[0] - 1.0) + 4.0 * (x[1] + 0.5) * (x[1] + 0.5);
            },
            [](const double* x, double* g) {
              g[0] = 2.0 * (x[0] - 1.0);
              g[1] = 8.0 * (x[1] + 0.5);
            }) {
    SetDesignBounds(0, -5.0, 5.0);
    SetDesignBounds(1, -5.0, 5.0);
  }
};

TEST(FeasibleDirSearch, InitializeNeedsEveryBound) {
  AnalyticProblem p(
      2, 0, [](const double*, double* out) { out[0] = 0.0; }, [](const double*, double*) {});
  // Variable 1 has no bounds yet, and that alone makes Initialize fail.
  p.SetDesignBounds(0, 0.0, 1.0);
  COptSolverFeasibleDirSearch solver(p, false);
  EXPECT_FALSE(solver.Initialize());
  p.SetDesignBounds(1, 0.0, 1.0);
  COptSolverFeasibleDirSearch bounded(p, false);
  EXPECT_TRUE(bounded.Initialize());
}

TEST(FeasibleDirSearch, ActiveConstraintsStartAtMinusTheirTolerance) {
  Bowl p;
  COptSolverFeasibleDirSearch solver(p, false);
  std::ostringstream log;
  solver.SetLogStream(&log);
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 0.1);
  // Index 0 is the objective and is not tested, however large it is. Among the rest -0.2 lies
  // below -0.1 and stays inactive, while -0.1 itself counts as active, as do 0 and the violated
  // 0.3.
  const double outputs[] = {9.0, -0.2, -0.1, 0.0, 0.3};
  std::vector<int> active;
  EXPECT_EQ(solver.FindActiveConstraints(outputs, active), 3);
  EXPECT_EQ(active, (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(log.str(), "DefActive = -0.2  0.1\nDefActive = -0.1  0.1\nDefActive = 0  0.1\nDefActive = 0.3  0.1\n");
}

TEST(FeasibleDirSearch, NormalizedGradientsAddTheBoundRows) {
  AnalyticProblem p(
      2, 1, [](const double*, double*) {},
      [](const double*, double* g) {
        for (int k = 0; k < 4; ++k) g[k] = k + 1.0;
      });
  // The pair is not a real interval; it only selects the branches for a positive lower and a
  // negative upper bound. The slopes become -1 / 2 = -0.5 and -1 / -4 = 0.25. Zero bounds cannot
  // be divided by and give -1 and 1.
  p.SetDesignBounds(0, 2.0, -4.0);
  p.SetDesignBounds(1, 0.0, 0.0);
  p.EvaluateGradients();
  COptSolverFeasibleDirSearch solver(p, false);
  // Six rows of two entries. The filler 99 would show up in the comparison if an entry were left
  // unwritten, including the zeros in the bound rows.
  std::vector<double> m(solver.GetOutputCount() * 2, 99.0);
  solver.NormalizedGradients(m.data());
  const std::vector<double> expected = {1, 2, 3, 4, -0.5, 0, 0.25, 0, 0, -1, 0, 1};
  EXPECT_EQ(m, expected);
}

TEST(FeasibleDirSearch, OneVariableMovesByOneUnitEvenWithActiveConstraints) {
  AnalyticProblem p(
      1, 1, [](const double*, double*) {}, [](const double*, double*) {});
  p.SetDesignBounds(0, -1.0, 1.0);
  COptSolverFeasibleDirSearch solver(p, false);
  // The objective falls towards larger x, so the direction is +1 whatever the size of the slope 3.
  // Rows 1 and 3 are flagged active and still do not lead to a linear program.
  const double gradients[] = {-3.0, 2.0, -1.0, 1.0};
  const std::vector<int> active = {0, 1, 0, 1};
  double d = 0.0;
  EXPECT_EQ(solver.FindSearchDirection(2, active, gradients, &d, SearchDirectionKind::LinearProgram, nullptr, 0.0),
            SearchDirectionKind::SteepestDescent);
  EXPECT_EQ(d, 1.0);
}

TEST(FeasibleDirSearch, ConjugateDirectionUsesTheRatioOfGradientNorms) {
  Bowl p;
  COptSolverFeasibleDirSearch solver(p, true);
  std::ostringstream log;
  solver.SetLogStream(&log);
  const std::vector<int> none(solver.GetOutputCount(), 0);
  std::vector<double> gradients(solver.GetOutputCount() * 2, 0.0);
  gradients[0] = 1.0;
  gradients[1] = -2.0;
  // The squared gradient is 1 + 4 = 5 and the previous one is passed as 2.5, so beta is 2 and the
  // direction is (-3, 4). Its slope 1 * -3 - 2 * 4 = -11 is negative, so it is accepted.
  const double previous[] = {-1.0, 1.0};
  double d[2];
  EXPECT_EQ(
      solver.FindSearchDirection(0, none, gradients.data(), d, SearchDirectionKind::SteepestDescent, previous, 2.5),
      SearchDirectionKind::ConjugateDirection);
  const double beta = 5.0 / 2.5;
  EXPECT_DOUBLE_EQ(d[0], -1.0 + beta * -1.0);
  EXPECT_DOUBLE_EQ(d[1], 2.0 + beta * 1.0);
  EXPECT_EQ(log.str(), "No active constraints - using conjugate descent direction (beta = 2)\n");

  // Not a descent direction: back to steepest descent.
  const double uphill[] = {10.0, -10.0};
  EXPECT_EQ(
      solver.FindSearchDirection(0, none, gradients.data(), d, SearchDirectionKind::ConjugateDirection, uphill, 2.5),
      SearchDirectionKind::SteepestDescent);
  EXPECT_EQ(d[0], -1.0);
  EXPECT_EQ(d[1], 2.0);
  // After a linear-program step the conjugate variant restarts.
  EXPECT_EQ(solver.FindSearchDirection(0, none, gradients.data(), d, SearchDirectionKind::LinearProgram, previous, 2.5),
            SearchDirectionKind::SteepestDescent);
}

TEST(FeasibleDirSearch, ConjugateVariantStartsSteepestThenConjugates) {
  Bowl p;
  const double start[] = {-4.0, 3.0};
  p.SetDesign(start);
  COptSolverFeasibleDirSearch solver(p, true);
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-3);
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.Iterate());
  EXPECT_EQ(solver.GetLastDirectionKind(), SearchDirectionKind::SteepestDescent);
  // The gradient at the start is (-10, 28), so this is 100 + 784 = 884. It is the divisor of beta
  // in the second step.
  const double g1 = 4.0 * 25.0 + 64.0 * 12.25;  // |grad f(start)|^2
  const std::vector<double> d1 = solver.GetDirection();
  EXPECT_DOUBLE_EQ(d1[0], 10.0);
  EXPECT_DOUBLE_EQ(d1[1], -28.0);
  // Gradient at the new design, the start of the second step.
  const double* x = p.GetDesign();
  // Has to be computed before the next Iterate, because x points at the design that the step
  // changes.
  const double g2x = 2.0 * (x[0] - 1.0), g2y = 8.0 * (x[1] + 0.5);
  ASSERT_TRUE(solver.Iterate());
  EXPECT_EQ(solver.GetLastDirectionKind(), SearchDirectionKind::ConjugateDirection);
  const double beta = (g2x * g2x + g2y * g2y) / g1;
  osmira::test::ExpectMatrixNear(solver.GetDirection(), {-g2x + beta * d1[0], -g2y + beta * d1[1]}, 1e-12);
}

TEST(FeasibleDirSearch, ActiveConstraintLimitsTheDirectionByLinearProgram) {
  // min -x0 with x0 + x1 - 1 <= 0, at a point on the constraint.
  AnalyticProblem p(
      2, 1,
      [](const double* x, double* out) {
        out[0] = -x[0];
        out[1] = x[0] + x[1] - 1.0;
      },
      [](const double*, double* g) {
        g[0] = -1.0;
        g[1] = 0.0;
        g[2] = 1.0;
        g[3] = 1.0;
      });
  p.SetDesignBounds(0, -2.0, 2.0);
  p.SetDesignBounds(1, -2.0, 2.0);
  // The sum is exactly 1, so the constraint value 0 lies within the tolerance 1e-6 and the
  // constraint is active from the first step.
  const double start[] = {0.5, 0.5};
  p.SetDesign(start);
  COptSolverFeasibleDirSearch solver(p, false);
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-6);
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.Iterate());
  EXPECT_EQ(solver.GetLastDirectionKind(), SearchDirectionKind::LinearProgram);
  // The best descent that keeps the constraint: beta = -0.5 at d = (0.5, -1).
  osmira::test::ExpectMatrixNear(solver.GetDirection(), {0.5, -1.0}, 1e-9);
  EXPECT_LE(p.GetOutputs()[1], 1e-9);
  EXPECT_GT(p.GetDesign()[0], 0.5);
}

TEST(FeasibleDirSearch, UpperBoundOfTheLastVariableTakesPartInTheProgram) {
  AnalyticProblem p(
      2, 0, [](const double* x, double* out) { out[0] = -x[0] - x[1]; },
      [](const double*, double* g) {
        g[0] = -1.0;
        g[1] = -1.0;
      });
  p.SetDesignBounds(0, -2.0, 2.0);
  p.SetDesignBounds(1, -2.0, 2.0);
  // The row for this bound reads 2 / 2 - 1 = 0 and is active. Steepest descent would be (1, 1) and
  // leave the range.
  const double start[] = {0.0, 2.0};  // on the last output's bound
  p.SetDesign(start);
  COptSolverFeasibleDirSearch solver(p, false);
  for (uint64_t k = 1; k < solver.GetOutputCount(); ++k) solver.SetConstraintActivationTolerance(k, 1e-6);
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.Iterate());
  EXPECT_EQ(solver.GetLastDirectionKind(), SearchDirectionKind::LinearProgram);
  // A negative component shows that the last row reached the program; without it nothing would
  // keep x1 from rising.
  EXPECT_LT(solver.GetDirection()[1], 0.0);
  EXPECT_LE(p.GetDesign()[1], 2.0);
}

struct FailureCase {
  const char* text;
  bool failEvaluation;
  bool failGradients;
  double startX;
};

TEST(FeasibleDirSearch, FailedStepsReportTheirReason) {
  const FailureCase cases[] = {
      {"analysis failed", true, false, -4.0},
      {"gradient computation failed", false, true, -4.0},
      {"zero step length", false, false, 1.0},  // the minimum itself: zero gradient
  };
  for (const FailureCase& c : cases) {
    Bowl p;
    // The second coordinate is already optimal, so startX alone decides whether the gradient is
    // zero: -4 gives a slope of -10 and 1 gives none.
    const double start[] = {c.startX, -0.5};
    p.SetDesign(start);
    p.failEvaluation = c.failEvaluation;
    p.failGradients = c.failGradients;
    COptSolverFeasibleDirSearch solver(p, false);
    std::ostringstream log;
    solver.SetLogStream(&log);
    // Must succeed in the three cases, so that the failure comes from the step itself.
    ASSERT_TRUE(solver.Initialize());
    EXPECT_FALSE(solver.Iterate());
    EXPECT_STREQ(solver.GetLastFailureText(), c.text);
    EXPECT_NE(log.str().find(std::string("COptSolverFeasibleDirSearch :  ") + c.text + "\n"), std::string::npos);
  }
}

}  // namespace
