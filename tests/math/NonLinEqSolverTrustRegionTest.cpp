#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/opt/NonLinEqSolverTrustRegion.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/NonLinTestSystems.h"

namespace {

using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinEqSolverTrustRegion;
using osmira::test::TestEquations;

/// f(x) = x - 0.4 + k x^2 with its derivative, recording every evaluation.
struct Quadratic {
  explicit Quadratic(double target, double k = 0.0)
      : problem(
            1, 1,
            [this, target, k](const double* x, double* f) {
              trace.push_back(x[0]);
              f[0] = x[0] - target + k * x[0] * x[0];
            },
            [k](const double* x, MatrixFC<double>& j) { j(0, 0) = 1.0 + 2.0 * k * x[0]; }) {}
  std::vector<double> trace;
  TestEquations problem;
};

/// Runs the solver from 0 and returns the radius lines it logged.
std::string SolveFromZero(CNonLinEqSolverTrustRegion& solver, bool& solved) {
  const double x0 = 0.0;
  solver.SetStartValues(&x0);
  testing::internal::CaptureStdout();
  solved = solver.Solve();
  return testing::internal::GetCapturedStdout();
}

TEST(TrustRegion, ShortNewtonStepIsTakenUnchanged) {
  Quadratic q(0.3);
  CNonLinEqSolverTrustRegion solver(q.problem);
  bool solved = false;
  EXPECT_EQ(SolveFromZero(solver, solved), "0.5\n");
  EXPECT_TRUE(solved);
  EXPECT_EQ(q.trace, (std::vector<double>{0.0, 0.3, 0.3}));
}

TEST(TrustRegion, LongNewtonStepIsBlendedTowardsTheCauchyStep) {
  // Newton would jump to 3; the Cauchy step reaches the radius, which then
  // doubles up to its largest value 2 and stays.
  Quadratic q(3.0);
  CNonLinEqSolverTrustRegion solver(q.problem);
  bool solved = false;
  EXPECT_EQ(SolveFromZero(solver, solved), "1\n2\n2\n");
  EXPECT_TRUE(solved);
  EXPECT_EQ(q.trace, (std::vector<double>{0.0, 0.5, 0.5, 1.5, 1.5, 3.0, 3.0}));
}

TEST(TrustRegion, LongNewtonStepNeverGoesUphill) {
  // A Newton step of more than eleven radii: a blend weight below 0 would
  // step away from the root and the linear model would accept it.
  Quadratic q(20.0);
  CNonLinEqSolverTrustRegion solver(q.problem);
  bool solved = false;
  SolveFromZero(solver, solved);
  EXPECT_TRUE(solved);
  for (size_t i = 1; i < q.trace.size(); ++i) EXPECT_GE(q.trace[i], q.trace[i - 1]) << "evaluation " << i;
  EXPECT_EQ(q.problem.GetUnknowns()[0], 20.0);
}

TEST(TrustRegion, PoorAgreementShrinksTheRadiusButAcceptsTheStep) {
  // rho = 1 - 0.16 k^2 = 0.22 at the first step from 0 to 0.4.
  const double k = std::sqrt(0.78 / 0.16);
  Quadratic q(0.4, k);
  CNonLinEqSolverTrustRegion solver(q.problem);
  solver.SetIterationLimit(2);
  bool solved = true;
  const std::string radii = SolveFromZero(solver, solved);
  EXPECT_FALSE(solved);
  EXPECT_EQ(radii, "0.1\n");  // a quarter of the step length 0.4
  EXPECT_EQ(q.trace, (std::vector<double>{0.0, 0.4, 0.4}));
  EXPECT_TRUE(solver.GetError().IsSameAs(AMath::SolverErr::NonLinMaxIterations()));
}

TEST(TrustRegion, CauchyStepIsTheModelMinimiserAlongTheGradient) {
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0];
        f[1] = 2.0 * x[1];
      },
      [](const double*, MatrixFC<double>& j) {
        j(0, 0) = 1.0;
        j(1, 1) = 2.0;
      });
  CNonLinEqSolverTrustRegion solver(problem);
  MatrixFC<double> f(2, 1, 1.0), p(2, 1, 0.0);
  // Inside a large radius: gamma^2 / eta^2 = 5 / 17 times g = J^T F = (1, 2).
  ASSERT_TRUE(solver.CauchyStep(f, f, p, 10.0));
  EXPECT_NEAR(p[0], 5.0 / 17.0, 1e-15);
  EXPECT_NEAR(p[1], 10.0 / 17.0, 1e-15);
  // A small radius cuts it to the radius along g.
  ASSERT_TRUE(solver.CauchyStep(f, f, p, 0.5));
  EXPECT_NEAR(p[0], 0.5 / std::sqrt(5.0), 1e-15);
  EXPECT_NEAR(p[1], 1.0 / std::sqrt(5.0), 1e-15);
  // Where the gradient vanishes the Cauchy step is zero, not NaN.
  MatrixFC<double> zero(2, 1, 0.0);
  ASSERT_TRUE(solver.CauchyStep(zero, zero, p, 0.5));
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 0.0);
}

TEST(TrustRegion, FailedTrialEvaluationIsTheLineSearchError) {
  Quadratic q(3.0);
  q.problem.FailResidualFrom(2);
  CNonLinEqSolverTrustRegion solver(q.problem);
  bool solved = true;
  SolveFromZero(solver, solved);
  EXPECT_FALSE(solved);
  EXPECT_TRUE(solver.GetError().IsSameAs(AMath::SolverErr::NonLinLineSearchFailed()));
}

}  // namespace
