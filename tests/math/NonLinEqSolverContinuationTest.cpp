/*
 * Tests the four continuation solvers, which follow the path F(x) = lambda F0 from the start point
 * at lambda 1 towards a root at lambda 0, F0 being the residual at the start. One group of tests
 * runs whole solves on small problems whose paths can be worked out by hand, and checks the end
 * point, the error value and the progress log. The other calls the building blocks directly:
 * factorising [J, -F0], taking the tangent and corrector from that factorisation, and limiting
 * steps. Solvers print their progress to standard output, so tests that read or silence it capture
 * it around Solve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/NonLinTestSystems.h"

namespace {

using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinEqSolverContinuationMethod;
using AMath::Opt::CNonLinEqSolverContinuationMethodConstRoughStep;
using AMath::Opt::CNonLinEqSolverContinuationMethodConstStep;
using AMath::Opt::CNonLinEqSolverContinuationMethodNewtonGSS;
using AMath::Opt::CNonLinEqWithJac;
using osmira::test::TestEquations;
namespace Err = AMath::SolverErr;

/// The continuation method with its step rule open to the tests.
class Probe : public CNonLinEqSolverContinuationMethod {
 public:
  using CNonLinEqSolverContinuationMethod::CalcDeceleration;
  using CNonLinEqSolverContinuationMethod::CNonLinEqSolverContinuationMethod;
};

enum class Variant { Adaptive, ConstStep, NewtonGSS, RoughStep };

// The solver works on the problem passed in here, as Solve takes no argument, so the problem must
// outlive the returned solver.
std::unique_ptr<CNonLinEqSolverContinuationMethod> Make(Variant variant, CNonLinEqWithJac& problem) {
  switch (variant) {
    case Variant::Adaptive:
      return std::make_unique<CNonLinEqSolverContinuationMethod>(problem);
    case Variant::ConstStep:
      return std::make_unique<CNonLinEqSolverContinuationMethodConstStep>(problem);
    case Variant::NewtonGSS:
      return std::make_unique<CNonLinEqSolverContinuationMethodNewtonGSS>(problem);
    case Variant::RoughStep:
      return std::make_unique<CNonLinEqSolverContinuationMethodConstRoughStep>(problem);
  }
  // Reached only for a value outside the enumeration; the switch covers every enumerator.
  return nullptr;
}

const char* Name(Variant variant) {
  // Indexed by the enumerator's value, so the order must match Variant. The names become part of
  // the test names, where GoogleTest allows only letters, digits and underscores.
  constexpr const char* kNames[] = {"Adaptive", "ConstStep", "NewtonGSS", "RoughStep"};
  return kNames[static_cast<int>(variant)];
}

/// f(x) = x - b, recording every evaluation.
struct Line {
  // The residual callback captures this, so a copied or moved object would still record into the
  // trace of the old one. Keep it where it was constructed.
  explicit Line(double b)
      : problem(
            1, 1,
            [this, b](const double* x, double* f) {
              trace.push_back(x[0]);
              f[0] = x[0] - b;
            },
            [](const double*, MatrixFC<double>& j) { j(0, 0) = 1.0; }) {}
  // Declared before problem so that it is constructed first and destroyed last, as the problem's
  // callback writes to it.
  std::vector<double> trace;
  TestEquations problem;
};

/// A random 3 x 3 system's augmented Jacobian [J, -F0].
struct Augmented {
  MatrixFC<double> j = osmira::test::RandomMatrix(3, 3, 7);
  MatrixFC<double> f0 = osmira::test::RandomMatrix(3, 1, 8);
  /// [J, -F0] * v for a vector of 4 entries.
  std::vector<double> Times(const MatrixFC<double>& v) const {
    // The fourth entry of v is the lambda part: v = (0, 0, 0, 1) gives -F0, and v = (1, 0, 0, 0)
    // the first column of J.
    std::vector<double> r(3, 0.0);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) r[i] += j(i, k) * v[k];
      r[i] -= f0[i] * v[3];
    }
    return r;
  }
};

class EveryVariant : public testing::TestWithParam<Variant> {};

TEST_P(EveryVariant, StartWithinToleranceReturnsBeforeAnyJacobian) {
  Line line(2.0);
  auto solver = Make(GetParam(), line.problem);
  // The residual here is about 1e-8, small but not zero, so the early return must come from the
  // tolerance and not from an exact comparison.
  const double x0 = 2.0 + 1e-8;
  solver->SetStartValues(&x0);
  EXPECT_TRUE(solver->Solve());
  EXPECT_EQ(line.problem.GetJacobianCount(), 0);
  // The start vector has one entry more than the problem has unknowns: x comes first, then lambda,
  // which begins at 1.
  EXPECT_EQ(solver->GetStartValues()[1], 1.0);  // lambda
}

TEST_P(EveryVariant, LinearProblemEndsAtItsRootNotWhereOnlyHVanishes) {
  // The path x = b + lambda F0 is straight; a step past lambda = 0 leaves H
  // at zero while F = lambda F0 is far from it.
  Line line(1.0);
  auto solver = Make(GetParam(), line.problem);
  // F0 is -9 - 1 = -10, so the path is x = 1 - 10 lambda. Overshooting to lambda = -0.6 would give
  // x = 7, where H is zero but F is still 6.
  const double x0 = -9.0;
  solver->SetStartValues(&x0);
  testing::internal::CaptureStdout();
  const bool solved = solver->Solve();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(solved) << solver->GetError().what();
  EXPECT_NEAR(line.problem.GetUnknowns()[0], 1.0, 1e-9);
  EXPECT_LT(std::fabs(line.problem.GetResidualData()[0]), 1e-6);
}

TEST_P(EveryVariant, FailedStartEvaluationIsTheEvaluationError) {
  Line line(1.0);
  // Evaluations are counted from 1, so even the one at the start point fails.
  line.problem.FailResidualFrom(1);
  auto solver = Make(GetParam(), line.problem);
  EXPECT_FALSE(solver->Solve());
  EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinEvaluationFailed()));
}

INSTANTIATE_TEST_SUITE_P(Continuation, EveryVariant,
                         testing::Values(Variant::Adaptive, Variant::ConstStep, Variant::NewtonGSS, Variant::RoughStep),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST(Continuation, StepDefaultsOfTheVariants) {
  Line line(1.0);
  EXPECT_EQ(Make(Variant::Adaptive, line.problem)->GetStep(), 0.01);
  EXPECT_EQ(Make(Variant::ConstStep, line.problem)->GetStep(), 0.2);
  EXPECT_EQ(Make(Variant::NewtonGSS, line.problem)->GetStep(), 0.01);
  EXPECT_EQ(Make(Variant::RoughStep, line.problem)->GetStep(), 0.8);
  // The end game accepts a lambda below 100 times this value, so by default the path must come
  // down to lambda 1e-3 before plain Newton may finish it.
  EXPECT_EQ(Make(Variant::Adaptive, line.problem)->GetFinalLambda(), 1e-5);
}

TEST(Continuation, TangentIsAUnitNullVectorPointingTowardsLambdaZero) {
  Augmented a;
  // The callbacks do nothing because the matrices are handed straight to the solver's methods;
  // only the problem's size of 3 matters.
  TestEquations problem(
      3, 3, [](const double*, double*) {}, nullptr);
  CNonLinEqSolverContinuationMethod solver(problem);
  // The factorisation belongs to the transpose of the 3 x 4 matrix [J, -F0], hence 4 rows and 3
  // columns, with one tau per column. The direction orthogonal to those three columns is the null
  // vector.
  MatrixFC<double> qr(4, 3, 0.0), tau(3, 1, 0.0), t(4, 1, 0.0);
  ASSERT_TRUE(solver.FactorizeAugmentedJacobian(a.j, a.f0, qr, tau));
  for (double lambda : {1.0, 0.5, -0.5}) {
    ASSERT_TRUE(solver.Tangent(qr, tau, lambda, t));
    EXPECT_NEAR(t.Nrm2(), 1.0, 1e-14);
    for (double r : a.Times(t)) EXPECT_NEAR(r, 0.0, 1e-14);
    // A unit null vector is fixed only up to its sign, and lambda decides it: at 1 and 0.5 the
    // lambda part must not be positive, at -0.5 it must not be negative. The same factorisation
    // serves all three, so a run that has passed zero turns back.
    EXPECT_LE(lambda * t[3], 0.0) << "lambda " << lambda;
  }
}

TEST(Continuation, CorrectorIsTheMinimumNormSolution) {
  Augmented a;
  TestEquations problem(
      3, 3, [](const double*, double*) {}, nullptr);
  CNonLinEqSolverContinuationMethod solver(problem);
  MatrixFC<double> qr(4, 3, 0.0), tau(3, 1, 0.0), t(4, 1, 0.0), c(4, 1, 0.0);
  ASSERT_TRUE(solver.FactorizeAugmentedJacobian(a.j, a.f0, qr, tau));
  // The tangent serves as the null direction for the last check; its sign is irrelevant there, as
  // the product is compared with zero.
  ASSERT_TRUE(solver.Tangent(qr, tau, 1.0, t));
  const MatrixFC<double> r = osmira::test::RandomMatrix(3, 1, 9);
  ASSERT_TRUE(solver.CorrectorStep(qr, tau, r, c));
  // It solves [J, -F0] c = r and has no part along the null direction.
  const std::vector<double> product = a.Times(c);
  osmira::test::ExpectMatrixNear(product, {r[0], r[1], r[2]}, 1e-13);
  // Every other solution is c + s t. With c orthogonal to the unit vector t its squared norm is
  // |c|^2 + s^2, so the product being zero is what makes c the shortest.
  EXPECT_NEAR(c.Dot(t), 0.0, 1e-14);
}

TEST(Continuation, RankDeficientAugmentedJacobianIsASingularPoint) {
  TestEquations problem(
      2, 2, [](const double*, double*) {}, nullptr);
  CNonLinEqSolverContinuationMethod solver(problem);
  // Both rows of [J, -F0] are (1, 1, -1), so its rank is 1. A singular J alone would not be
  // enough: with F0 = (1, 2) the rows differ and the rank is 2, which is how the path can pass a
  // fold.
  MatrixFC<double> j(2, 2, 1.0), f0(2, 1, 1.0), qr(3, 2, 0.0), tau(2, 1, 0.0);
  EXPECT_FALSE(solver.FactorizeAugmentedJacobian(j, f0, qr, tau));
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinSingularJacobian()));
  EXPECT_STREQ(solver.GetError().what(), "Algorithm ran into point with singular Jacobian matrix.");
}

TEST(Continuation, LimitCorrectorKeepsLambdaWithinZeroAndOne) {
  TestEquations problem(
      1, 1, [](const double*, double*) {}, nullptr);
  CNonLinEqSolverContinuationMethod solver(problem);
  MatrixFC<double> c(2, 1);
  // Lambda 0.5 would go to 1.5: limited by (0.5 - 1) / -1 = 0.5, then by h.
  c[0] = 2.0;
  // The corrector is subtracted, so a negative lambda part raises lambda: 0.5 - (-1) = 1.5. With
  // the smaller factor 0.3 applied to the whole vector, lambda ends at 0.8 and the direction is
  // kept.
  c[1] = -1.0;
  EXPECT_TRUE(solver.LimitCorrector(0.3, 0.5, c));
  EXPECT_DOUBLE_EQ(c[0], 0.6);
  EXPECT_DOUBLE_EQ(c[1], -0.3);
  // Lambda 0.2 would go to -0.8: limited by 0.2 / 1.
  c[0] = 2.0;
  c[1] = 1.0;
  EXPECT_TRUE(solver.LimitCorrector(5.0, 0.2, c));
  // The factor 0.2 brings lambda to exactly 0, the edge of the allowed range; h = 5 has no effect.
  EXPECT_DOUBLE_EQ(c[1], 0.2);
  // A factor of at least 1 leaves c alone.
  c[0] = 2.0;
  c[1] = 0.1;
  // The bounds are 0.2 / 0.1 = 2 and h = 5, both above 1. The return value tells the caller
  // whether c was shortened.
  EXPECT_FALSE(solver.LimitCorrector(5.0, 0.2, c));
  EXPECT_EQ(c[1], 0.1);
}

TEST(Continuation, DecelerationFactorFromAngleAndDistance) {
  TestEquations problem(
      1, 1, [](const double*, double*) {}, nullptr);
  Probe solver(problem);
  EXPECT_EQ(solver.CalcDeceleration(std::numbers::pi / 2, 0.4), 2.0);  // max(1.5708, 2)
  EXPECT_NEAR(solver.CalcDeceleration(std::numbers::pi / 2, 0.1), std::numbers::pi / 2, 1e-15);
  // The factor has a floor of 0.5: a perfectly straight path, with no angle and no distance,
  // doesn't drive it to 0.
  EXPECT_EQ(solver.CalcDeceleration(0.0, 0.0), 0.5);
  // Tangents that differ only in sign describe the same line, so an angle near pi counts as a
  // small one.
  EXPECT_NEAR(solver.CalcDeceleration(std::numbers::pi - 0.7, 0.0), 0.7, 1e-15);  // min(alpha, pi - alpha)
}

TEST(Continuation, ConstantStepLogsEveryStep) {
  Line line(1.0);
  CNonLinEqSolverContinuationMethodConstStep solver(line.problem);
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.Solve());
  const std::string log = testing::internal::GetCapturedStdout();
  // The two lines have 17 and 15 characters, 32 together. They show that the corrector runs once
  // before the first step is logged.
  EXPECT_EQ(log.substr(0, 32), "Corrector Newton\nCorrector done\n");
  // The first line shows the start point: lambda 1, where H vanishes.
  const std::string first = log.substr(32, log.find('\n', 32) - 32);
  EXPECT_EQ(first.substr(0, 7), "alpha: ");
  EXPECT_NE(first.find(", delta: "), std::string::npos);
  EXPECT_NE(first.find(", kappa: "), std::string::npos);
  // Only the labels of alpha, delta and kappa are checked, but from f on the text must match
  // exactly: factor 1 as the step is constant, the default step 0.2 and no error at the start.
  EXPECT_EQ(first.substr(first.find(", f: ")), ", f: 1, h: 0.2, lambda: 1, err: 0");
}

TEST(Continuation, RoughStepTriesLambdaPointTwoThenMinusPointSix) {
  // Lambda 1 - 0.8 = 0.2 puts the corrector at x = 0.8; -0.6 at x = 1.6,
  // where H vanishes but F = 0.6: a plain Newton step finishes at x = 1.
  Line line(1.0);
  CNonLinEqSolverContinuationMethodConstRoughStep solver(line.problem);
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.Solve());
  const std::string log = testing::internal::GetCapturedStdout();
  auto visited = [&line](double x) {
    // The corrector's points are reached by iteration and carry rounding errors, so they are
    // matched to within 1e-6.
    return std::any_of(line.trace.begin(), line.trace.end(), [x](double v) { return std::fabs(v - x) < 1e-6; });
  };
  EXPECT_TRUE(visited(0.8));
  EXPECT_TRUE(visited(1.6));
  // Exact equality holds because near 1 both x - 1 and x - (x - 1) are computed without rounding.
  EXPECT_EQ(line.problem.GetUnknowns()[0], 1.0);
  EXPECT_EQ(line.problem.GetResidualData()[0], 0.0);
  const std::string done = "Corrector done. Final error: ";
  EXPECT_EQ(log.substr(0, done.size()), done);
  // The first message opens the log, so one that follows a newline belongs to a later corrector
  // run: both trial steps were corrected.
  EXPECT_NE(log.find("\n" + done), std::string::npos);
}

TEST(Continuation, RoughStepHalvesUntilTheDecrementIsNegligible) {
  // x^2 + 1 has no root: at x0 = 0 no lambda below 1 has a point on the path.
  TestEquations problem(
      1, 1, [](const double* x, double* f) { f[0] = x[0] * x[0] + 1.0; },
      [](const double* x, MatrixFC<double>& j) { j(0, 0) = 2.0 * x[0]; });
  CNonLinEqSolverContinuationMethodConstRoughStep solver(problem);
  // F0 is 1, so the path is x^2 + 1 = lambda. The derivative 2 x is 0 at the start as well, which
  // leaves Newton no step to take.
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(solver.Solve());
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinNotConverged()));
  EXPECT_STREQ(solver.GetError().what(), "Algorithm did not converge to the solution.");
  size_t halvings = 0;
  for (size_t at = log.find("). Halving stepsize ("); at != std::string::npos;
       at = log.find("). Halving stepsize (", at + 1))
    ++halvings;
  // The messages cover the steps 0.8, 0.4 and so on down to 0.8 / 2^27 = 5.96e-9, which makes 28.
  // The one before, 0.8 / 2^26 = 1.19e-8, is still above 1e-8.
  EXPECT_EQ(halvings, 28u);  // 0.8 / 2^27 < 1e-8
  EXPECT_EQ(log.substr(0, 40), "Corrector with Newton algorithm failed( ");
  EXPECT_NE(log.find("). Halving stepsize (0.8)1\n"), std::string::npos);
}

TEST(Continuation, AdaptiveMethodLogsTheStepsItRejects) {
  // A bent path and a first step far too long for it: the tangents differ
  // so much that the step is rejected and halved, with one line each time.
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        // The roots are where the unit circle meets the curve x0 = x1^3. At the start (3, 0.5) the
        // residual is (8.25, 2.875).
        f[0] = x[0] * x[0] + x[1] * x[1] - 1.0;
        f[1] = x[0] - x[1] * x[1] * x[1];
      },
      [](const double* x, MatrixFC<double>& j) {
        j(0, 0) = 2.0 * x[0];
        j(0, 1) = 2.0 * x[1];
        j(1, 0) = 1.0;
        j(1, 1) = -3.0 * x[1] * x[1];
      });
  CNonLinEqSolverContinuationMethod solver(problem);
  // A hundred times the default step of 0.01, to provoke the rejections.
  solver.SetStep(1.0);
  const double x0[] = {3.0, 0.5};
  solver.SetStartValues(x0);
  testing::internal::CaptureStdout();
  const bool solved = solver.Solve();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(solved) << solver.GetError().what();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.substr(0, 7), "alpha: ");
  for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.rfind("alpha: ", 0) == 0) {
      // Only rejected steps may leave an alpha line, each with the halving factor 2; lines with
      // other beginnings are passed over.
      EXPECT_NE(line.find(", f: 2, h: "), std::string::npos) << line;
    }
  }
  double residual = 0.0;
  for (int i = 0; i < 2; ++i) residual = std::max(residual, std::fabs(problem.GetResidualData()[i]));
  EXPECT_LT(residual, 1e-6);
}

TEST(Continuation, EndGameNearLambdaZeroRunsPlainNewton) {
  // A minimum step above every step length ends the path at once: the end
  // game judges the current lambda against the final lambda.
  Line line(1.0);
  CNonLinEqSolverContinuationMethod solver(line.problem);
  solver.SetMinimumStep(0.5);
  solver.SetFinalLambda(0.2);  // lambda 1 lies in (0.2, 20)
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(solver.Solve());
  // The comparison covers the whole output, so it also proves that no path step or corrector was
  // logged before the final Newton run.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Continuation: start final iteration.\n");
  EXPECT_EQ(line.problem.GetUnknowns()[0], 1.0);
}

TEST(Continuation, EndGameFarFromLambdaZeroFails) {
  Line line(1.0);
  CNonLinEqSolverContinuationMethod solver(line.problem);
  // The final lambda keeps its default of 1e-5, so the bound is 1e-3. This is the same early end
  // of the path as in the test above, but too far from lambda 0 to hand over to Newton.
  solver.SetMinimumStep(0.5);  // lambda 1 is not below 100 times the final lambda
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  EXPECT_FALSE(solver.Solve());
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinLineSearchFailed()));
}

TEST(Continuation, CorrectorFailureEndsTheConstantStepRun) {
  // x^2 + 1 from 0: below lambda 1 the fixed-lambda equation has no root, so
  // Newton and steepest descent fail in turn and their error is the run's.
  TestEquations problem(
      1, 1, [](const double* x, double* f) { f[0] = x[0] * x[0] + 1.0; },
      [](const double* x, MatrixFC<double>& j) { j(0, 0) = 2.0 * x[0]; });
  CNonLinEqSolverContinuationMethodConstStep solver(problem);
  // F0 is 1.25 here, so x^2 + 1 = 1.25 lambda has real points only down to lambda = 0.8, where x =
  // 0 and the derivative vanishes.
  const double x0 = 0.5;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(solver.Solve());
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(solver.GetError().IsEmpty());
  EXPECT_NE(log.find("Corrector with Newton algorithm failed( "), std::string::npos) << log;
  EXPECT_NE(log.find("). Starting steepest descent algorithm.1\n"), std::string::npos) << log;
  // The closing line is printed after a failed corrector too, so it says nothing about success.
  EXPECT_EQ(log.substr(log.size() - 15), "Corrector done\n");
}

}  // namespace
