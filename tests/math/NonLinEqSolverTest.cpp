/*
 * Exercises what a CNonLinEqSolver holds around an iteration: tolerances and norm modes, the last
 * error, the iteration log and the start values. The tests build a small system first and
 * construct the solver on it, so the system outlives the solver. The settings interact: mode 3
 * weights a residual by individual tolerances and pins the common tolerance at 1, and the error
 * and residual setters share that common tolerance.
 */
#include <gtest/gtest.h>

#include "math/opt/NonLinEqSolver.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/NonLinTestSystems.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinEqSolver;
using osmira::test::TestEquations;
namespace Err = AMath::SolverErr;

// Identity system f(x) = x, with null in place of an analytic Jacobian. The norm and log tests
// hand in their own vectors, so their expected numbers do not depend on these equations.
std::unique_ptr<TestEquations> TwoEquations() {
  return std::make_unique<TestEquations>(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0];
        f[1] = x[1];
      },
      nullptr);
}

TEST(NonLinEqSolver, DefaultsAreThoseOfTheSolverFamily) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  EXPECT_EQ(solver.GetErrorTolerance(), 1e-6);
  EXPECT_EQ(solver.GetMinimumStep(), 1e-6);
  EXPECT_EQ(solver.GetErrorMode(), 0);
  EXPECT_EQ(solver.GetResidualMode(), 1);
  EXPECT_EQ(solver.GetStepTolerance(), 1e-5);
  EXPECT_EQ(solver.GetLinearSolver(), 1);
  EXPECT_TRUE(solver.GetError().IsEmpty());
  EXPECT_EQ(solver.GetIndividualErrorTolerances()[1], 1.0);
  // Calling Solve on this class directly yields false, even though the system has the plain root
  // (0, 0).
  EXPECT_FALSE(solver.Solve());
}

struct NormCase {
  int mode;
  double expected;
};

class ErrorNormModes : public testing::TestWithParam<NormCase> {};

TEST_P(ErrorNormModes, ResidualThreeMinusFour) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  const double tolerances[] = {1.0, 2.0};
  // The weights matter to mode 3; the expected values of modes 0 to 2 are unweighted although the
  // tolerances are set for them as well.
  ASSERT_TRUE(solver.SetErrorTolerance(3, tolerances));
  const double v[] = {3.0, -4.0};
  EXPECT_NEAR(solver.ErrorNorm(v, GetParam().mode), GetParam().expected, 1e-4);
}

// Mode 0 is the largest magnitude, 4; mode 1 the sum, 3 + 4 = 7; mode 2 the root mean square,
// sqrt((9 + 16) / 2) = 3.5355; mode 3 the largest magnitude over its tolerance, max(3 / 1, 4 / 2)
// = 3. Modes outside this range, here 7 and -1, give 0.
INSTANTIATE_TEST_SUITE_P(NonLinEqSolver, ErrorNormModes,
                         testing::Values(NormCase{0, 4.0}, NormCase{1, 7.0}, NormCase{2, 3.5355}, NormCase{3, 3.0},
                                         NormCase{7, 0.0}, NormCase{-1, 0.0}));

TEST(NonLinEqSolver, IndividualToleranceMustBePositive) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  const double bad[] = {1.0, 0.0};
  EXPECT_FALSE(solver.SetErrorTolerance(3, bad));
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinToleranceNotPositive()));
  EXPECT_STREQ(solver.GetError().what(), "Defition of error tolerance is invalid. Value has to be positive.");
  // A rejected call is not rolled back: the mode has already changed, while the common tolerance
  // keeps its default because it moves to 1 on success.
  EXPECT_EQ(solver.GetErrorMode(), 3);
  EXPECT_EQ(solver.GetIndividualErrorTolerances()[1], 0.0);  // copied before the check
  EXPECT_EQ(solver.GetErrorTolerance(), 1e-6);
}

TEST(NonLinEqSolver, IndividualModeNeedsTolerances) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  EXPECT_FALSE(solver.SetResidualTolerance(3, nullptr));
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinToleranceMissing()));
  EXPECT_STREQ(solver.GetError().what(),
               "Selected individual error tolerance for residual without defining individual error tolerances.");
  EXPECT_FALSE(solver.SetErrorTolerance(3, nullptr));
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinToleranceMissing()));
}

TEST(NonLinEqSolver, IndividualModeFixesTheToleranceAtOne) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  solver.SetErrorToleranceValue(1e-3);
  EXPECT_EQ(solver.GetErrorTolerance(), 1e-3);
  const double tolerances[] = {0.5, 2.0};
  EXPECT_TRUE(solver.SetErrorTolerance(3, tolerances));
  EXPECT_EQ(solver.GetErrorTolerance(), 1.0);
  solver.SetErrorToleranceValue(1e-8);  // no effect in mode 3
  EXPECT_EQ(solver.GetErrorTolerance(), 1.0);
  // Leaving mode 3 does not bring 1e-3 back. The tolerance stays 1 until the next
  // SetErrorToleranceValue, which takes effect again in this mode.
  EXPECT_TRUE(solver.SetErrorTolerance(1, nullptr));  // another mode changes only the mode
  EXPECT_EQ(solver.GetErrorMode(), 1);
  EXPECT_EQ(solver.GetErrorTolerance(), 1.0);
  solver.SetErrorToleranceValue(1e-8);
  EXPECT_EQ(solver.GetErrorTolerance(), 1e-8);
}

TEST(NonLinEqSolver, ResidualToleranceSetsTheErrorToleranceToo) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  const double tolerances[] = {0.5, 2.0};
  EXPECT_TRUE(solver.SetResidualTolerance(3, tolerances));
  EXPECT_EQ(solver.GetResidualMode(), 3);
  EXPECT_EQ(solver.GetErrorMode(), 0);
  EXPECT_EQ(solver.GetErrorTolerance(), 1.0);
}

TEST(NonLinEqSolver, IterationLogLineHasThePartsFields) {
  auto problem = TwoEquations();
  osmira::test::TempDir dir;
  const std::string file = dir.Path() + "/iterations.csv";
  {
    CNonLinEqSolver solver(*problem);
    MatrixFC<double> residual(2, 1), unknowns(2, 1);
    residual[0] = 0.1;
    residual[1] = 0.2;
    unknowns[0] = 1.0;
    unknowns[1] = 2.0;
    solver.LogIteration(0, residual, unknowns, 1.0);  // nothing attached: nothing written
    ASSERT_TRUE(solver.AttachIterationLog(file));
    solver.LogIteration(3, residual, unknowns, 0.5);
    solver.SetLogLabel(7.0);
    solver.LogIteration(4, residual, unknowns, 1.0);
  }
  // The block has destroyed the solver before the file is read. Each line starts with the label,
  // -1 until one is set, the iteration and the last argument, then the residual's sum 0.3, root
  // mean square sqrt((0.01 + 0.04) / 2) = 0.158114 and maximum 0.2.
  EXPECT_EQ(osmira::test::ReadFile(file),
            "-1,3,0.5,0.3,0.158114,0.2,2,1;2;,0.1;0.2;\n"
            "7,4,1,0.3,0.158114,0.2,2,1;2;,0.1;0.2;\n");
}

TEST(NonLinEqSolver, UnopenableFilesAreNotAttached) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  EXPECT_FALSE(solver.AttachIterationLog("/nonexistent-folder/log.csv"));
  EXPECT_FALSE(solver.AttachMatlabFile("/nonexistent-folder/dump.m"));
}

TEST(NonLinEqSolver, StartValuesAreCopied) {
  auto problem = TwoEquations();
  CNonLinEqSolver solver(*problem);
  const double x[] = {4.0, 5.0};
  solver.SetStartValues(x);
  EXPECT_EQ(solver.GetStartValues()[0], 4.0);
  EXPECT_EQ(solver.GetStartValues()[1], 5.0);
}

// EXPECT_DEATH runs the constructor in a child process and matches its error output, so the abort
// does not end the test run.
TEST(NonLinEqSolverDeathTest, SolversNeedASquareSystem) {
  TestEquations problem(
      3, 2, [](const double*, double*) {}, nullptr);
  EXPECT_DEATH(CNonLinEqSolver{problem}, "as many equations as unknowns");
}

}  // namespace
