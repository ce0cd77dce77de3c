/*
 * Checks the problem base class with its finite differences, and the wrapper that turns
 * constraints into penalties. PresetProblem returns fixed outputs and can fail from a chosen
 * evaluation on, which makes the failure paths repeatable; HS71 supplies real functions whose
 * gradients are known by hand. Outputs are ordered objective, equalities, inequalities, and
 * gradients hold one row per output with one column per design variable. The penalty tests write
 * the design to the wrapper, which hands it on to the wrapped problem before evaluating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/opt/OptProb.h"
#include "tests/math/HsProblems.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::Opt::COptProb;
using AMath::Opt::COptProbUnconstrainedPolynomial;
using osmira::test::FindHsDefinition;
using osmira::test::HsProblem;

/// Outputs set by the test; counts evaluations and can fail from one on.
class PresetProblem : public COptProb {
 public:
  PresetProblem(uint64_t n, uint64_t eq, uint64_t ineq, std::vector<double> preset)
      : COptProb(n, eq, ineq), preset_(std::move(preset)) {}
  // The counter rises on success only. With failFrom = 2 two calls succeed, and from the third on
  // the count stays at 2, so later calls fail too.
  bool Evaluate() override {
    if (failFrom >= 0 && evaluations >= failFrom) return false;
    ++evaluations;
    // The preset may be shorter than the outputs, whose remaining entries then stay untouched; it
    // must not be longer.
    for (size_t k = 0; k < preset_.size(); ++k) outputs_[k] = preset_[k];
    return true;
  }
  bool EvaluateGradients() override { return gradientsOk; }
  int evaluations = 0;
  // A negative value turns the failure off.
  int failFrom = -1;
  bool gradientsOk = true;

 private:
  std::vector<double> preset_;
};

TEST(OptProb, ProblemWithoutConstraintsHasOneOutput) {
  PresetProblem problem(3, 0, 0, {1.0});
  EXPECT_EQ(problem.GetOutputCount(), 1u);
  PresetProblem constrained(3, 2, 4, {1.0});
  // One objective, two equalities and four inequalities make 7.
  EXPECT_EQ(constrained.GetOutputCount(), 7u);
}

TEST(OptProb, VariableWithoutBoundsHasZeroBoundsAndNoFlag) {
  PresetProblem problem(2, 0, 0, {1.0});
  problem.SetDesignBounds(1, -2.0, 3.0);
  EXPECT_FALSE(problem.IsBounded(0));
  EXPECT_EQ(problem.GetLowerBounds()[0], 0.0);
  EXPECT_EQ(problem.GetUpperBounds()[0], 0.0);
  EXPECT_TRUE(problem.IsBounded(1));
  EXPECT_EQ(problem.GetLowerBounds()[1], -2.0);
  EXPECT_EQ(problem.GetUpperBounds()[1], 3.0);
}

TEST(OptProb, BaseProblemCannotEvaluate) {
  struct Bare : COptProb {
    // Only the gradient method is overridden, so the call below reaches the base class's own
    // Evaluate.
    Bare() : COptProb(1, 0, 0) {}
    bool EvaluateGradients() override { return false; }
  } bare;
  EXPECT_FALSE(bare.Evaluate());
}

TEST(OptProb, FiniteDifferencesWithoutStepDoNotEvaluate) {
  PresetProblem problem(2, 0, 1, {1.0, 2.0});
  // The literal 0.0 selects the overload with one common step and nullptr the one with a step per
  // variable. Both refuse before the first evaluation, as the counter shows.
  EXPECT_FALSE(problem.FiniteDifferenceGradients(0.0));
  EXPECT_FALSE(problem.FiniteDifferenceGradients(nullptr));
  EXPECT_EQ(problem.evaluations, 0);
}

/// HS71's gradients by hand.
std::vector<double> Hs71Gradients(const double* x) {
  // The sum s comes from the objective x0 x3 (x0 + x1 + x2) + x2. The twelve entries are three
  // rows of four: objective, sum of squares, and the negated product of the variables.
  const double s = x[0] + x[1] + x[2];
  return {x[3] * s + x[0] * x[3],
          x[0] * x[3],
          x[0] * x[3] + 1.0,
          x[0] * s,
          2.0 * x[0],
          2.0 * x[1],
          2.0 * x[2],
          2.0 * x[3],
          -x[1] * x[2] * x[3],
          -x[0] * x[2] * x[3],
          -x[0] * x[1] * x[3],
          -x[0] * x[1] * x[2]};
}

TEST(OptProb, ForwardDifferencesMatchAnalyticGradients) {
  HsProblem problem(FindHsDefinition("HS71"));
  const double x[] = {1.5, 4.2, 3.1, 1.7};
  problem.SetDesign(x);
  ASSERT_TRUE(problem.FiniteDifferenceGradients(1e-7));
  // Three outputs times four variables give the 12 entries copied here.
  const std::vector<double> numeric(problem.GetGradients(), problem.GetGradients() + 12);
  osmira::test::ExpectMatrixNear(numeric, Hs71Gradients(x), 1e-5);
  // Design and outputs are those of the unperturbed point.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(problem.GetDesign()[i], x[i]);
  EXPECT_DOUBLE_EQ(problem.GetOutputs()[0], x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]);
}

TEST(OptProb, PerVariableStepsScaleEachColumn) {
  HsProblem problem(FindHsDefinition("HS71"));
  const double x[] = {1.5, 4.2, 3.1, 1.7};
  problem.SetDesign(x);
  // A negative step perturbs downwards. Its difference quotient still has the right sign only if
  // it is divided by the signed step, which the second column checks.
  const double steps[] = {1e-7, -2e-7, 5e-8, 1e-6};
  ASSERT_TRUE(problem.FiniteDifferenceGradients(steps));
  const std::vector<double> numeric(problem.GetGradients(), problem.GetGradients() + 12);
  osmira::test::ExpectMatrixNear(numeric, Hs71Gradients(x), 1e-5);
}

TEST(OptProb, FailedPerturbationKeepsLaterGradientsAndRestoresOutputs) {
  PresetProblem problem(3, 0, 1, {4.0, -1.0});
  double* gradients = problem.GetGradients();
  // Marks the entries with 100 to 105, so an untouched one can be told from a computed one. The
  // layout is two rows of three, which puts column 0 at indices 0 and 3.
  for (int k = 0; k < 6; ++k) gradients[k] = 100.0 + k;
  problem.failFrom = 2;  // the base point and the first perturbation succeed
  EXPECT_FALSE(problem.FiniteDifferenceGradients(0.5));
  // Column 0 was computed (constant outputs give 0); columns 1 and 2 keep their values.
  EXPECT_EQ(gradients[0], 0.0);
  EXPECT_EQ(gradients[3], 0.0);
  EXPECT_EQ(gradients[1], 101.0);
  EXPECT_EQ(gradients[2], 102.0);
  EXPECT_EQ(gradients[4], 104.0);
  EXPECT_EQ(gradients[5], 105.0);
  // The outputs must be those of the base point even though the run broke off in the middle.
  EXPECT_EQ(problem.GetOutputs()[0], 4.0);
  EXPECT_EQ(problem.GetOutputs()[1], -1.0);
}

TEST(OptProb, FailedBaseEvaluationStopsAtOnce) {
  PresetProblem problem(2, 0, 0, {1.0});
  problem.failFrom = 0;
  EXPECT_FALSE(problem.FiniteDifferenceGradients(0.1));
}

struct PenaltyCase {
  const char* what;
  // With two equalities and two inequalities the list has five entries: index 0, then 1 and 2,
  // then 3 and 4.
  std::vector<double> outputs;  // objective, h, g
  int power;
  double expected;
};

class PolynomialPenalty : public testing::TestWithParam<PenaltyCase> {};

TEST_P(PolynomialPenalty, AddsWeightedViolations) {
  const PenaltyCase& c = GetParam();
  PresetProblem wrapped(1, 2, 2, c.outputs);
  // Bounds are penalized as well, so the expected sums hold only while the untouched design lies
  // within them.
  wrapped.SetDesignBounds(0, -1.0, 1.0);
  COptProbUnconstrainedPolynomial penalty(wrapped, 10.0, c.power);
  EXPECT_EQ(penalty.GetOutputCount(), 1u);
  ASSERT_TRUE(penalty.Evaluate());
  EXPECT_DOUBLE_EQ(penalty.GetOutputs()[0], c.expected);
}

// Equalities enter with their sign and inequalities only when positive. With weight 10 the second
// case gives 3 + 10 * (0.25 + 0.25) = 8. The third gives 3 + 10 * 4 = 43, where the satisfied -4
// adds nothing although its square would be 16. In the last, the cube of -0.5 lowers the sum: 3 -
// 1.25 + 80 = 81.75.
INSTANTIATE_TEST_SUITE_P(
    OptProb, PolynomialPenalty,
    testing::Values(PenaltyCase{"satisfied", {3.0, 0.0, 0.0, -1.0, -2.0}, 2, 3.0},
                    PenaltyCase{"equalities either sign", {3.0, 0.5, -0.5, -1.0, 0.0}, 2, 3.0 + 10 * 0.25 * 2},
                    PenaltyCase{"violated inequality", {3.0, 0.0, 0.0, 2.0, -4.0}, 2, 3.0 + 10 * 4.0},
                    PenaltyCase{"odd power keeps sign", {3.0, -0.5, 0.0, 2.0, 0.0}, 3, 3.0 - 10 * 0.125 + 10 * 8.0}),
    [](const testing::TestParamInfo<PenaltyCase>& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in test names, so the blanks of
      // the description are replaced.
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(OptProb, PenaltyCountsBoundsOfTheWrappedProblemAtItsOwnDesign) {
  PresetProblem wrapped(3, 0, 0, {1.0});
  wrapped.SetDesignBounds(0, -1.0, 1.0);
  wrapped.SetDesignBounds(1, 2.0, 4.0);
  COptProbUnconstrainedPolynomial penalty(wrapped, 2.0, 2);
  const double x[] = {1.5, 1.0, 7.0};  // above, below, unbounded
  penalty.SetDesign(x);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wrapped.GetDesign()[i], x[i]);
  // x0 lies 0.5 above its bound and x1 lies 1 below, so the sum is 1 + 2 * 0.25 + 2 * 1 = 3.5.
  // Counting x2 against 0 would add 2 * 49.
  ASSERT_TRUE(penalty.Evaluate());
  // A variable without bounds is not held at its placeholder bounds 0 and 0.
  EXPECT_DOUBLE_EQ(penalty.GetOutputs()[0], 1.0 + 2.0 * 0.25 + 2.0 * 1.0);
  penalty.SetIncludeBounds(false);
  ASSERT_TRUE(penalty.Evaluate());
  EXPECT_DOUBLE_EQ(penalty.GetOutputs()[0], 1.0);
}

TEST(OptProb, PenaltyPassesDesignVariablesOnAndReportsFailures) {
  PresetProblem wrapped(2, 0, 0, {1.0});
  COptProbUnconstrainedPolynomial penalty(wrapped, 1.0, 2);
  // The value has to arrive in both designs: the wrapper keeps one of its own, while the wrapped
  // problem evaluates at its own.
  penalty.SetDesignVariable(1, 3.5);
  EXPECT_EQ(wrapped.GetDesign()[1], 3.5);
  EXPECT_EQ(penalty.GetDesign()[1], 3.5);
  wrapped.gradientsOk = false;
  EXPECT_FALSE(penalty.EvaluateGradients());
  wrapped.failFrom = 0;
  EXPECT_FALSE(penalty.Evaluate());
}

}  // namespace
