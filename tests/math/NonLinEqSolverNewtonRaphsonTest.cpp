/*
 * Runs the plain, golden-section, relaxed, steepest-descent and trust-region solvers on tiny
 * problems whose iterates can be computed by hand. The problems record their evaluation points and
 * count Jacobians, so the tests can check how a solver got to its result and not only where it
 * ended. Parameterised tests state the behaviour shared by all five kinds, such as the iteration
 * limit and the error for a failed Jacobian; single tests cover step limiting, the line search,
 * the switch to a numerical Jacobian and the Matlab dump. In each test the problem is set up first
 * and must outlive its solver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/NonLinEqSolverTrustRegion.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/NonLinTestSystems.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinEqSolver;
using AMath::Opt::CNonLinEqSolverNewtonRaphsonBase;
using AMath::Opt::CNonLinEqSolverNewtonRaphsonGSS;
using AMath::Opt::CNonLinEqSolverNewtonRaphsonRelax;
using AMath::Opt::CNonLinEqSolverSteepestDescend;
using AMath::Opt::CNonLinEqSolverTrustRegion;
using AMath::Opt::CNonLinEqWithJac;
using osmira::test::TestEquations;
namespace Err = AMath::SolverErr;

/// A one-unknown problem f(x) = 0 with derivative df that records the point
/// of every residual evaluation.
struct Scalar {
  // The residual callback captures this, so the object must stay where it was constructed; a copy
  // would go on recording into the old trace.
  Scalar(std::function<double(double)> f, std::function<double(double)> df)
      : problem(
            1, 1,
            [this, f](const double* x, double* r) {
              trace.push_back(x[0]);
              r[0] = f(x[0]);
            },
            [df](const double* x, MatrixFC<double>& j) { j(0, 0) = df(x[0]); }) {}
  // Entry 0 is the start point, and trial points of a line search are recorded too. It is declared
  // before problem so that it exists for as long as the callback can run.
  std::vector<double> trace;
  TestEquations problem;
};

enum class Kind { Plain, GoldenSection, Relaxed, SteepestDescent, TrustRegion };

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Plain:
      return "plain";
    case Kind::GoldenSection:
      return "golden-section";
    case Kind::Relaxed:
      return "relaxed";
    case Kind::SteepestDescent:
      return "steepest-descent";
    case Kind::TrustRegion:
      return "trust-region";
  }
  return "";
}

// Returns a solver with its iteration limit already set. The solver refers to the problem, which
// stays with the caller.
std::unique_ptr<CNonLinEqSolver> Make(Kind kind, CNonLinEqWithJac& problem, uint64_t limit = 100) {
  std::unique_ptr<CNonLinEqSolver> solver;
  switch (kind) {
    case Kind::Plain:
      solver = std::make_unique<CNonLinEqSolverNewtonRaphsonBase>(problem);
      break;
    case Kind::GoldenSection:
      solver = std::make_unique<CNonLinEqSolverNewtonRaphsonGSS>(problem);
      break;
    case Kind::Relaxed:
      solver = std::make_unique<CNonLinEqSolverNewtonRaphsonRelax>(problem);
      break;
    case Kind::SteepestDescent:
      solver = std::make_unique<CNonLinEqSolverSteepestDescend>(problem);
      break;
    case Kind::TrustRegion: {
      // The trust region sets its limit on its own type and returns here, because the cast at the
      // end is meant for the Newton-Raphson family only.
      auto region = std::make_unique<CNonLinEqSolverTrustRegion>(problem);
      region->SetIterationLimit(limit);
      return region;
    }
  }
  // static_cast makes no run-time check, so a kind that doesn't derive from this base has to
  // return before this line, as the trust region does.
  static_cast<CNonLinEqSolverNewtonRaphsonBase&>(*solver).SetIterationLimit(limit);
  return solver;
}

TEST(NewtonRaphson, SquareRootOfTwoInFourSteps) {
  Scalar s([](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
  CNonLinEqSolverNewtonRaphsonBase solver(s.problem);
  const double x0 = 1.0;
  solver.SetStartValues(&x0);
  ASSERT_TRUE(solver.Solve());
  // Each iterate is x - (x^2 - 2) / (2 x): 1 gives 1.5, and 1.5 gives 1.5 - 0.25 / 3 = 1.416667.
  // The values are rounded to six decimals, which the tolerance of 5e-7 allows for.
  const std::vector<double> expected = {1.0, 1.5, 1.416667, 1.414216, 1.414214};
  ASSERT_EQ(s.trace.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(s.trace[i], expected[i], 5e-7) << "evaluation " << i;
  // Five evaluations take four steps, so no Jacobian is computed at the final point. The fourth
  // step is needed because at 1.414216 the residual is still about 6e-6.
  EXPECT_EQ(s.problem.GetJacobianCount(), 4);
  EXPECT_NEAR(s.problem.GetResidualData()[0], 4.5e-12, 1e-12);
  EXPECT_EQ(solver.GetStartValues()[0], 1.0);  // the start values stay
}

TEST(NewtonRaphson, SingleStepSucceedsAfterExactlyOneStep) {
  for (Kind kind : {Kind::Plain, Kind::GoldenSection, Kind::Relaxed}) {
    Scalar s([](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
    auto solver = Make(kind, s.problem);
    // Works for the three kinds in this loop because they derive from the Newton-Raphson base.
    static_cast<CNonLinEqSolverNewtonRaphsonBase&>(*solver).SetSingleStep(true);
    const double x0 = 1.0;
    solver->SetStartValues(&x0);
    EXPECT_TRUE(solver->Solve()) << Name(kind);
    EXPECT_EQ(s.problem.GetJacobianCount(), 1) << Name(kind);
    // The full step leads from 1 to 1 + 1 / 2 = 1.5, where the residual is still 0.25. Success in
    // this mode means that a step was made, not that the solver converged.
    EXPECT_EQ(s.problem.GetUnknowns()[0], 1.5) << Name(kind);
  }
}

// Separates solvers that test for convergence before their first step from those that test only
// after one.
struct StartCase {
  Kind kind;
  int jacobians;  // steps taken from a start that is already a solution
};

class ConvergedStart : public testing::TestWithParam<StartCase> {};

TEST_P(ConvergedStart, PlainAndTrustRegionStillStepOnce) {
  Scalar s([](double x) { return x - 3.0; }, [](double) { return 1.0; });
  auto solver = Make(GetParam().kind, s.problem);
  const double x0 = 3.0;
  solver->SetStartValues(&x0);
  EXPECT_TRUE(solver->Solve());
  // Only whether a Jacobian was evaluated is compared, not how often, so the number in the case
  // acts as a yes or no.
  EXPECT_EQ(s.problem.GetJacobianCount() > 0, GetParam().jacobians > 0);
  // The residual is exactly 0 at 3, so a step taken there has length 0 and must not move the
  // point.
  EXPECT_EQ(s.problem.GetUnknowns()[0], 3.0);
}

INSTANTIATE_TEST_SUITE_P(NewtonRaphson, ConvergedStart,
                         testing::Values(StartCase{Kind::Plain, 1}, StartCase{Kind::TrustRegion, 1},
                                         StartCase{Kind::GoldenSection, 0}, StartCase{Kind::Relaxed, 0},
                                         StartCase{Kind::SteepestDescent, 0}),
                         [](const auto& info) {
                           std::string name = Name(info.param.kind);
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so golden-section becomes goldensection.
                           std::erase(name, '-');
                           return name;
                         });

class EveryKind : public testing::TestWithParam<Kind> {};

TEST_P(EveryKind, IterationLimitOneFailsWithoutAStep) {
  Scalar s([](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
  // The evaluation at the start point uses up the limit of 1. That leaves a single entry in the
  // trace and no Jacobian.
  auto solver = Make(GetParam(), s.problem, 1);
  const double x0 = 1.0;
  solver->SetStartValues(&x0);
  EXPECT_FALSE(solver->Solve());
  EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinMaxIterations()));
  EXPECT_STREQ(solver->GetError().what(), "Reached maximum number of iteration without converging.");
  EXPECT_EQ(s.problem.GetJacobianCount(), 0);
  EXPECT_EQ(s.trace, std::vector<double>{1.0});
}

TEST_P(EveryKind, SingularJacobianFailsTheStepWithoutNaN) {
  // Both equations depend on x0 + x1 only: the dense LU meets a zero pivot.
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        // The equations contradict each other, asking for a sum of 2 and of 0.5, so there is no
        // root. The rows (1, 1) and (2, 2) of the Jacobian are multiples of each other, and
        // elimination leaves 0 as the second pivot.
        f[0] = x[0] + x[1] - 2.0;
        f[1] = 2.0 * (x[0] + x[1]) - 1.0;
      },
      [](const double*, MatrixFC<double>& j) {
        j(0, 0) = j(0, 1) = 1.0;
        j(1, 0) = j(1, 1) = 2.0;
      });
  auto solver = Make(GetParam(), problem);
  const double x0[] = {0.25, 0.5};
  solver->SetStartValues(x0);
  EXPECT_FALSE(solver->Solve());
  // The gradient J^T F vanishes where x0 + x1 = 0.8. The residual there is (-1.2, 0.6), so this
  // solver settles without ever meeting the tolerance.
  if (GetParam() == Kind::SteepestDescent) {
    // The gradient step needs no factorisation; it ends by the limit.
    EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinMaxIterations()));
  } else {
    EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinDecompositionFailed())) << solver->GetError().what();
  }
  // Dividing by the zero pivot would have put an infinity or NaN into the unknowns; the solver
  // must stop before applying such a step.
  EXPECT_TRUE(std::isfinite(problem.GetUnknowns()[0]));
  EXPECT_TRUE(std::isfinite(problem.GetUnknowns()[1]));
}

TEST_P(EveryKind, FailedJacobianIsTheJacobianError) {
  // Without a Jacobian callback the evaluation of the Jacobian fails. The residual at the start is
  // -1, not yet converged, so every kind goes on to ask for one, steepest descent included, as its
  // gradient needs J too.
  TestEquations problem(
      1, 1, [](const double* x, double* f) { f[0] = x[0] - 1.0; }, nullptr);
  auto solver = Make(GetParam(), problem);
  const double x0 = 0.0;
  solver->SetStartValues(&x0);
  EXPECT_FALSE(solver->Solve());
  EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinJacobianFailed()));
  EXPECT_STREQ(solver->GetError().what(), "Evaluation of the Jacobian matrix of the equation system failed.");
}

INSTANTIATE_TEST_SUITE_P(NewtonRaphson, EveryKind,
                         testing::Values(Kind::Plain, Kind::GoldenSection, Kind::Relaxed, Kind::SteepestDescent,
                                         Kind::TrustRegion),
                         [](const auto& info) {
                           std::string name = Name(info.param);
                           std::erase(name, '-');
                           return name;
                         });

TEST(NewtonRaphson, FailedResidualSetsNoTextInThePlainSolver) {
  Scalar s([](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
  CNonLinEqSolverNewtonRaphsonBase solver(s.problem);
  const double x0 = 1.0;
  solver.SetStartValues(&x0);
  // The first run is meant to fail at the limit and leave a known error value behind, against
  // which the second run can be judged.
  solver.SetIterationLimit(1);
  EXPECT_FALSE(solver.Solve());
  // One evaluation has been made, so failures begin with the third: the second run still gets its
  // start point, and fails at the point after its first step.
  s.problem.FailResidualFrom(s.problem.GetResidualCount() + 2);
  // Raised so that the second run ends by the failing residual and not by the limit again.
  solver.SetIterationLimit(100);
  EXPECT_FALSE(solver.Solve());
  // The stale value of the earlier run: Solve never clears it.
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinMaxIterations()));
}

TEST(NewtonRaphson, FailedResidualIsTheEvaluationErrorInTheOtherSolvers) {
  for (Kind kind : {Kind::GoldenSection, Kind::Relaxed}) {
    Scalar s([](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; });
    // Even the evaluation at the start point fails, so no step is involved.
    s.problem.FailResidualFrom(1);
    auto solver = Make(kind, s.problem);
    const double x0 = 1.0;
    solver->SetStartValues(&x0);
    EXPECT_FALSE(solver->Solve());
    EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinEvaluationFailed())) << Name(kind);
    EXPECT_STREQ(solver->GetError().what(), "Evaluation of the equation system failed.");
  }
}

TEST(NewtonRaphson, LimitStepScalesTheLargestEntryToTheMaximum) {
  Scalar s([](double x) { return x; }, [](double) { return 1.0; });
  CNonLinEqSolverNewtonRaphsonBase solver(s.problem);
  MatrixFC<double> dq(1, 1);
  // The largest allowed entry is 1e6, so the step is halved and keeps its sign. The return value
  // tells whether anything was scaled; 999999 lies just below the bound and stays as it is.
  dq[0] = -2e6;
  EXPECT_TRUE(solver.LimitStep(dq));
  EXPECT_EQ(dq[0], -1e6);
  dq[0] = 999999.0;
  EXPECT_FALSE(solver.LimitStep(dq));
  EXPECT_EQ(dq[0], 999999.0);
}

TEST(NewtonRaphson, ArcTangentNeedsTheStepControl) {
  // Full Newton steps on atan diverge from x = 2; every step control reaches 0.
  for (Kind kind : {Kind::Plain, Kind::GoldenSection, Kind::Relaxed, Kind::TrustRegion}) {
    // Plain Newton goes from 2 to -3.54 and on to 13.95, each time farther from the root, until
    // the iteration limit ends the run.
    Scalar s([](double x) { return std::atan(x); }, [](double x) { return 1.0 / (1.0 + x * x); });
    auto solver = Make(kind, s.problem);
    const double x0 = 2.0;
    solver->SetStartValues(&x0);
    const bool solved = solver->Solve();
    if (kind == Kind::Plain) {
      EXPECT_FALSE(solved);
      EXPECT_TRUE(solver->GetError().IsSameAs(Err::NonLinMaxIterations()));
    } else {
      EXPECT_TRUE(solved) << Name(kind);
      EXPECT_NEAR(s.problem.GetUnknowns()[0], 0.0, 1e-6) << Name(kind);
    }
  }
}

TEST(NewtonRaphson, RelaxedSolverHalvesTheFactorOnAWorseResidual) {
  Scalar s([](double x) { return std::atan(x); }, [](double x) { return 1.0 / (1.0 + x * x); });
  CNonLinEqSolverNewtonRaphsonRelax solver(s.problem);
  EXPECT_EQ(solver.GetMinimumStep(), 1e-5);
  const double x0 = 2.0;
  solver.SetStartValues(&x0);
  ASSERT_TRUE(solver.Solve());
  // The full step to 2 - 5 atan(2) = -3.5357 is worse; half of it is tried next.
  ASSERT_GE(s.trace.size(), 3u);
  EXPECT_NEAR(s.trace[1], 2.0 - 5.0 * std::atan(2.0), 1e-12);
  // The residual grows from atan(2) = 1.107 to 1.295 in size at the full step, but falls to 0.655
  // at -0.768, the point of the half step.
  EXPECT_NEAR(s.trace[2], 2.0 - 2.5 * std::atan(2.0), 1e-12);
}

TEST(NewtonRaphson, SteepestDescentStepsAlongTheGradient) {
  // F = (x0 - 1, 3 (x1 - 2)): the gradient J^T F, relaxed.
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0] - 1.0;
        f[1] = 3.0 * (x[1] - 2.0);
      },
      [](const double*, MatrixFC<double>& j) {
        // Only the diagonal is written; the callback relies on the other entries already being
        // zero.
        j(0, 0) = 1.0;
        j(1, 1) = 3.0;
      });
  CNonLinEqSolverSteepestDescend solver(problem);
  const double x0[] = {0.0, 0.0};
  solver.SetStartValues(x0);
  ASSERT_TRUE(solver.Solve());
  EXPECT_NEAR(problem.GetUnknowns()[0], 1.0, 1e-6);
  EXPECT_NEAR(problem.GetUnknowns()[1], 2.0, 1e-6);
  MatrixFC<double> f(2, 1), dq(2, 1);
  f[0] = 1.0;
  f[1] = 1.0;
  // The step is requested directly, with the constant Jacobian still in place from the solve. J^T
  // f is (1 * 1, 3 * 1) = (1, 3), whereas a Newton step would be (1, 1 / 3).
  ASSERT_TRUE(solver.NewtonStep(f, f, dq));
  EXPECT_EQ(dq[0], 1.0);
  EXPECT_EQ(dq[1], 3.0);
}

// ---------------------------------------------------------------------------
// Golden-section collapses

TEST(NewtonRaphsonGSS, TwoCollapsesSwitchToTheNumericalJacobian) {
  // The analytic derivative has the wrong sign: every Newton step is uphill,
  // the search collapses onto the previous iterate until the difference
  // quotients take over.
  Scalar s([](double x) { return x; }, [](double) { return -1.0; });
  CNonLinEqSolverNewtonRaphsonGSS solver(s.problem);
  const double x0 = 1.0;
  solver.SetStartValues(&x0);
  EXPECT_TRUE(solver.Solve());
  // The switch lasts beyond the solve: the problem goes on using difference quotients after a
  // successful run.
  EXPECT_TRUE(s.problem.GetNumericalJacobianFlag());
  EXPECT_NEAR(s.problem.GetUnknowns()[0], 0.0, 1e-6);
}

/// F(x) = x whose analytic and difference Jacobians both have the wrong
/// sign, as with a residual too noisy for difference quotients: every Newton
/// step is uphill.
class UphillEquations : public TestEquations {
 public:
  UphillEquations()
      : TestEquations(
            1, 1, [](const double* x, double* f) { f[0] = x[0]; },
            [](const double*, MatrixFC<double>& j) { j(0, 0) = -1.0; }) {}
  // Lets the base class compute the difference quotient, here about 1, and then flips its sign, so
  // that changing to the numerical Jacobian brings no cure. A failure of the base class is passed
  // on.
  bool EvaluateJacobianNumerically() override {
    if (!TestEquations::EvaluateJacobianNumerically()) return false;
    MatrixFC<double>* jacobian = nullptr;
    // Hands out a pointer to the problem's own matrix, so scaling it changes the Jacobian that the
    // solver will use.
    GetDenseJacobian(&jacobian);
    jacobian->Scale(-1.0);
    return true;
  }
};

TEST(NewtonRaphsonGSS, ThirdCollapseFailsWithTheLineSearchError) {
  UphillEquations problem;
  CNonLinEqSolverNewtonRaphsonGSS solver(problem);
  osmira::test::TempDir dir;
  ASSERT_TRUE(solver.AttachMatlabFile(dir.Path() + "/gss.m"));
  const double x0 = 1.0;
  solver.SetStartValues(&x0);
  EXPECT_FALSE(solver.Solve());
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinLineSearchFailed()));
  EXPECT_STREQ(solver.GetError().what(), "Failed to converge in linesearch iteration.");
  // Unlike after the successful run above, a failed run ends with the problem back on its analytic
  // Jacobian.
  EXPECT_FALSE(problem.GetNumericalJacobianFlag());
  EXPECT_NEAR(problem.GetUnknowns()[0], 1.0, 1e-4);  // never left the start
  // The solver still exists at this point, so the dump has to be written out by the time Solve
  // returns.
  const std::string dump = osmira::test::ReadFile(dir.Path() + "/gss.m");
  size_t switches = 0;
  for (size_t at = dump.find("disp('Numerical Jac calculation')\n"); at != std::string::npos;
       at = dump.find("disp('Numerical Jac calculation')\n", at + 1))
    ++switches;
  EXPECT_EQ(switches, 2u) << dump;  // the second and the third collapse
  // Both dumped vectors begin with a minus sign, in line with a step of 1 / -1 = -1 that leads
  // uphill.
  EXPECT_NE(dump.find("ludq = [ -"), std::string::npos);
  EXPECT_NE(dump.find("prdq = [ -"), std::string::npos);
}

TEST(NewtonRaphsonGSS, LineSearchTrialPointAndSmallStepFlag) {
  Scalar s([](double x) { return x - 1.0; }, [](double) { return 1.0; });
  CNonLinEqSolverNewtonRaphsonGSS solver(s.problem);
  MatrixFC<double> x(1, 1), dq(1, 1), xNew(1, 1), fNew(1, 1);
  x[0] = 3.0;
  dq[0] = 2.0;
  // Starts at a value that is neither outcome, so the check for 0 proves that LineSearch set it.
  int flag = -1;
  ASSERT_TRUE(solver.LineSearch(x, dq, 0.5, xNew, fNew, flag));
  // The trial point is x minus the scaled step: 3 - 0.5 * 2 = 2, where the residual is 2 - 1 = 1.
  EXPECT_EQ(xNew[0], 2.0);
  EXPECT_EQ(fNew[0], 1.0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(s.problem.GetStepFlag(), 0);
  ASSERT_TRUE(solver.LineSearch(x, dq, 1e-6, xNew, fNew, flag));
  EXPECT_EQ(flag, 1);  // 2e-6 is within the step tolerance
  // The flag goes to the problem as well as to the caller, so both must agree after each search.
  EXPECT_EQ(s.problem.GetStepFlag(), 1);
}

TEST(NewtonRaphson, MatlabDumpOfADenseJacobian) {
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0];
        f[1] = x[1];
      },
      [](const double*, MatrixFC<double>& j) {
        // Entry (1, 0) is left unset and appears as 0 in the expected dump, which shows that the
        // matrix is zeroed before the callback fills it.
        j(0, 0) = 1.5;
        j(0, 1) = -2.0;
        j(1, 1) = 1.0;
      });
  osmira::test::TempDir dir;
  const std::string file = dir.Path() + "/dump.m";
  {
    CNonLinEqSolverNewtonRaphsonBase solver(problem);
    ASSERT_TRUE(solver.AttachMatlabFile(file));
    // DumpMatlab is given only the vectors and takes the Jacobian from the problem, so it must
    // have been evaluated beforehand.
    ASSERT_TRUE(problem.EvaluateJacobian());
    // 0.125 is a power of two, so it is stored exactly and prints without rounding digits.
    const MatrixFC<double> v(2, 1, 0.125);
    solver.DumpMatlab(v, v, v);
  }
  // The comparison is exact down to the blanks, and the file is read only after the solver's
  // destruction has closed it. Semicolons separate the rows, so J reads (1.5, -2) and (0, 1).
  EXPECT_EQ(osmira::test::ReadFile(file),
            "u = [ 0.125;0.125;];\nphi = [ 0.125;0.125; ];\ndq = [ 0.125;0.125; ];\n"
            "J = [ 1.5 -2;0 1;];\n");
}

}  // namespace
