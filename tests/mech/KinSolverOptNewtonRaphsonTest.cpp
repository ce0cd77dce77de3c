/*
 * Runs the Newton-Raphson position, velocity and acceleration analysis on models built from
 * polynomial terms, where soft rows are fitted by least squares and hard rows have to hold. A
 * typical test builds a CTermModel, wraps it in an optimisation problem, gives both to the solver
 * and calls Solve, which returns the status with the printed text. The solver works on the
 * caller's model, so tests can read evaluation counts and rates from it afterwards. Position,
 * velocity and acceleration analysis must run in that order, and setting a new time invalidates
 * the results. Expected values come from reference tables, finite differences, dense solves or
 * small systems worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinSolverOptNewtonRaphson.h"
#include "tests/mech/KinOptFixtures.h"
#include "tests/mech/KinOptTestUtil.h"

namespace {

#include "tests/mech/KinOptReference.inc"

using AMech::CKinSolver_Optimization_NewtonRaphson;
using namespace KinOptFix;
namespace Err = AMath::SolverErr;

// Text printed at the start of a position analysis. The second line is printed again for each
// further attempt, so this constant matches the whole opening only up to the first attempt's own
// messages. It is a plain pointer, which is why concatenations wrap it in std::string first.
const char* const kHeader =
    "CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis():\n"
    "CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis_InsideFallbackLoop():\n";

/// Sets time, positions and zero multipliers and runs the position analysis,
/// capturing the printed text.
struct Solved {
  t_ErrVal status;
  std::string text;
};
// Starts from zero multipliers on each call, so a solver can be reused for several poses without
// carrying multipliers over from the last one. A failed analysis is returned as a status, not
// asserted here, because several tests expect the failure.
Solved Solve(CKinSolver_Optimization_NewtonRaphson& solver, double t, const std::vector<double>& q) {
  // The extra element keeps the vector non-empty for models without hard rows, so data() still
  // points at real storage.
  const std::vector<double> zeros(solver.GetModel().GetNumHardConstraints() + 1, 0.0);
  // Capture begins before the setters, so anything they print lands in the text too.
  // GetCapturedStdout has to end it before another capture can start, hence no return in between.
  testing::internal::CaptureStdout();
  solver.SetTime(t);
  solver.SetPositions(q.data());
  solver.SetMultipliers(zeros.data());
  Solved s;
  s.status = solver.DoPositionAnalysis();
  s.text = testing::internal::GetCapturedStdout();
  return s;
}

// n must equal the model's coordinate count, since GetPositions gets only a bare pointer and
// cannot check the size.
std::vector<double> Positions(const CKinSolver_Optimization_NewtonRaphson& solver, int n) {
  std::vector<double> q(n);
  solver.GetPositions(q.data());
  return q;
}

// Builds the row sum(c * q_k) + f(t), with f given by ascending powers of t. The target therefore
// enters negated: q0 = 0.3 is written as coefficient 1 for index 0 and f = {-0.3, 0, 0, 0}. Kind 1
// makes a soft row and kind 0 a hard one.
Row Linear(std::vector<std::pair<int, double>> coefficients, Poly f, int kind) {
  Row row;
  for (auto [k, c] : coefficients) row.terms.push_back({c, {{1, 0, 0, 0}}, k, kLinear});
  row.f = f;
  row.kind = kind;
  return row;
}

// Compares one solver step with a stored reference step, then computes that step again through an
// independent dense route, so a mistake in either route shows up.
TEST(KinOptNewton, OneGaussNewtonStepIsTheConstrainedLeastSquaresStep) {
  CTermModel model = FourBar();
  // With second derivatives left out, the matrix to compare against is just the product of the
  // soft Jacobian with itself, which is what M holds below.
  model.secondDerivatives = false;
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  solver.SetSingleIteration(1);
  const std::vector<double> q0 = FourBarStart();
  ASSERT_TRUE(Solve(solver, 0.3, q0).status.IsEmpty());
  const std::vector<double> q1 = Positions(solver, 3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(q1[k] - q0[k], kGaussNewtonStep[k], 1e-13) << k;

  // The same step from the dense fit on the problem's data.
  model.SetTime(0.3);
  // The solver has moved on to q1, but the step is measured from q0, so the Jacobians and
  // residuals must be taken at q0.
  model.SetPositions(q0.data());
  std::vector<double> js(7 * 3), jh(2 * 3), phiS(7), phiH(2);
  model.GetSoftVelocityJacobian(js.data());
  model.GetHardVelocityJacobian(jh.data());
  model.GetSoftConstraintValues(phiS.data());
  model.GetHardConstraintValues(phiH.data());
  AMath::LinAlg::MatrixFC<double> M(size_t{3}, 3);
  // The signs follow from minimising |Js x + phiS|^2 subject to Jh x = -phiH: c is the gradient
  // Js^T phiS with its sign kept, while e is the negated hard residual.
  std::vector<double> c(3, 0.0), e = {-phiH[0], -phiH[1]}, x(3);
  for (int a = 0; a < 3; ++a) {
    for (int i = 0; i < 7; ++i) c[a] += js[i * 3 + a] * phiS[i];
    // M = Js^T Js, summed over the 7 soft rows. The Jacobians are stored row by row, so entry (i,
    // a) sits at i * 3 + a.
    for (int b = 0; b < 3; ++b) {
      M(a, b) = 0.0;
      for (int i = 0; i < 7; ++i) M(a, b) += js[i * 3 + a] * js[i * 3 + b];
    }
  }
  AMech::CConstrainedLSWork work;
  ASSERT_EQ(AMech::SolveConstrainedLeastSquares(M, c.data(), jh.data(), e.data(), 3, 2, x.data(), work), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], kGaussNewtonStep[k], 1e-13) << k;
}

// The parameter is the linear solver type passed to SetLinearSolverType.
class KinOptNewtonLinearSolver : public testing::TestWithParam<int> {};

TEST_P(KinOptNewtonLinearSolver, ConvergedPosesEqualTheReferenceOptimiser) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  // Both types must reach the same poses, so a difference between them points at the linear solve
  // rather than at the problem setup.
  solver.SetLinearSolverType(GetParam());
  solver.kinematicTolerance = 1e-12;
  const std::vector<double> start = FourBarStart();
  // A table row holds the time followed by the three expected coordinates. The solves all begin at
  // the same start pose, so an error in one pose cannot spread to the next.
  for (const auto& row : kConvergedPoses) {
    const Solved s = Solve(solver, row[0], start);
    ASSERT_TRUE(s.status.IsEmpty()) << row[0] << ": " << s.status.what() << "\n" << s.text;
    const std::vector<double> q = Positions(solver, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], row[1 + k], 1e-8) << "t = " << row[0] << ", q" << k;
    EXPECT_LT(solver.GetKinematicError(), 1e-12);
  }
  // The structural pattern of the KKT matrix never changed.
  EXPECT_EQ(solver.GetNumPatternBuilds(), 1);
}

// Covers types 0 and 1. Type 2 is the unknown solver case in SettingsThatEndTheAnalysis.
INSTANTIATE_TEST_SUITE_P(UmfpackAndPardiso, KinOptNewtonLinearSolver, testing::Values(0, 1));

TEST(KinOptNewton, ExactRatesEqualFiniteDifferencesOfSolvedPositions) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  // The second difference divides by h^2 = 1e-6, so a position error of 1e-13 can grow to 4e-7 in
  // the acceleration. That still leaves room under the 1e-4 tolerance; a looser solve might not.
  solver.kinematicTolerance = 1e-13;
  const std::vector<double> start = FourBarStart();
  const double t = 0.3, h = 1e-3;
  std::vector<std::vector<double>> q;
  // The centre time comes last on purpose: the rate analyses use the solver's current pose, which
  // must be the one at t. It also fixes the indices: q[0] is t - h, q[1] is t + h and q[2] is t.
  for (double tau : {t - h, t + h, t}) {
    ASSERT_TRUE(Solve(solver, tau, start).status.IsEmpty());
    q.push_back(Positions(solver, 3));
  }
  ASSERT_TRUE(solver.DoVelocityAnalysis().IsEmpty());
  ASSERT_TRUE(solver.DoAccelerationAnalysis().IsEmpty());
  std::vector<double> v(3), a(3);
  solver.GetVelocities(v.data());
  solver.GetAccelerations(a.data());
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(v[k], (q[1][k] - q[0][k]) / (2 * h), 1e-6) << k;
    EXPECT_NEAR(a[k], (q[1][k] + q[0][k] - 2 * q[2][k]) / (h * h), 1e-4) << k;
  }
  // The model holds the rates.
  std::vector<double> mv(3);
  model.GetVelocities(mv.data());
  EXPECT_EQ(mv, v);
}

/// One soft row q0 - 1 whose reported Jacobian has the wrong sign: every
/// Newton step raises the merit.
CTermModel WrongJacobian() {
  // At q0 = 0 the residual is -1 and the reported Jacobian -1, so the step is -1 instead of +1. It
  // leads to q0 = -1 with residual -2, and shortening it still leaves the residual larger than at
  // the start.
  CTermModel model(1, {Linear({{0, 1.0}}, {{-1.0, 0, 0, 0}}, 1)});
  model.jacobianScale = -1.0;
  return model;
}

// The format must contain exactly one conversion for a double. Output beyond 299 characters is cut
// off.
std::string Format(const char* format, double value) {
  char text[300];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// No step length lowers the merit, so the line search runs to its limit and gives up. The test
// pins down the message, the number of evaluations and the position left behind.
TEST(KinOptNewton, RelaxationTooSmallNamesTheConditionsAndReturnsToTheLastIterate) {
  CTermModel model = WrongJacobian();
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  const Solved s = Solve(solver, 0.0, {0.0});
  EXPECT_STREQ(s.status.what(), "Position analysis is not completed");
  // The reported error belongs to the last trial, not to the start. After 24 halvings the step is
  // -2^-24, the residual is -(1 + 2^-24), and multiplying by the Jacobian -1 gives 1 + 2^-24.
  const double error = 1.0 + std::ldexp(1.0, -24);
  EXPECT_EQ(s.text, std::string(kHeader) +
                        Format("Failed to resolve kinematic optimality conditions and hard constraints. Newton "
                               "relaxation too small. (final error = %E)\n",
                               error) +
                        "Optimality cond.no. 0 above error tolerance 0.000000, error = 1.000000.\n");
  // The start, the full step and 24 halvings were evaluated.
  EXPECT_EQ(model.counts["SoftValues"], 26);
  // The last trial stood at -2^-24, so an exact 0.0 shows that the position was put back and not
  // left at the trial point.
  EXPECT_EQ(Positions(solver, 1)[0], 0.0);
  EXPECT_FALSE(solver.GetPositionStatus().IsEmpty());
}

TEST(KinOptNewton, AttemptsAreRepeatedWithTheStartMultipliers) {
  CTermModel model = WrongJacobian();
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  // Three attempts give three attempt headers but only two progress lines, because those are
  // printed between attempts.
  solver.maxAttempts = 3;
  const Solved s = Solve(solver, 0.0, {0.0});
  EXPECT_STREQ(s.status.what(), "Position analysis is not completed");
  // Counts occurrences by restarting the search one character after each hit.
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t pos = s.text.find(line); pos != std::string::npos; pos = s.text.find(line, pos + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("DoPositionAnalysis_InsideFallbackLoop():\n"), 3u);
  EXPECT_EQ(count("Progressing to solve kinematic optimality conditions and hard constraints.\n"), 2u);
  const std::string last =
      "Failed to solve kinematic optimality conditions and hard constraints after 3 fallback attemps.\n";
  ASSERT_GE(s.text.size(), last.size());
  // Compares the end of the text, so nothing may be printed after the closing summary.
  EXPECT_EQ(s.text.substr(s.text.size() - last.size()), last);
}

TEST(KinOptNewton, SettingsThatEndTheAnalysis) {
  // A null status means that the analysis is expected to succeed. The text is searched for as a
  // part of the output, so a case can leave out the final error where its value is not fixed.
  struct Case {
    const char* name;
    int solverType;
    uint64_t maxIterations;
    int single;
    const char* status;
    std::string text;
  };
  // With no iterations allowed nothing is evaluated, so the reported error is still 0. A
  // single-iteration run needs a second pass to finish after its step, so a limit of one makes it
  // fail while 500 lets it succeed.
  const std::vector<Case> cases = {
      {"linear solver type 2", 2, 500, 0, "Model is kinematically indeterminate", "unknown solver selected\n"},
      {"no iterations", 0, 0, 0, "Maximally number of iterations is exceeded in position analysis",
       Format("Failed to resolve kinematic constraints. Too many iterations used (final kin. error = %E).\n", 0.0)},
      {"single iteration, one allowed", 0, 1, 1, "Maximally number of iterations is exceeded in position analysis",
       "Failed to resolve kinematic constraints. Too many iterations used"},
      {"single iteration", 0, 500, 1, nullptr, ""},
  };
  for (const Case& c : cases) {
    CTermModel model = FourBar();
    AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
    CKinSolver_Optimization_NewtonRaphson solver(model, problem);
    solver.SetLinearSolverType(c.solverType);
    solver.maxIterations = c.maxIterations;
    solver.SetSingleIteration(c.single);
    const std::vector<double> start = FourBarStart();
    const Solved s = Solve(solver, 0.3, start);
    if (c.status) {
      EXPECT_STREQ(s.status.what(), c.status) << c.name;
    } else {
      EXPECT_TRUE(s.status.IsEmpty()) << c.name;
      // One step, then one evaluation that ends the analysis.
      EXPECT_EQ(model.counts["SoftValues"], 2) << c.name;
      // The error is still large, so success here means that the requested step was taken, not
      // that the pose converged.
      EXPECT_GT(solver.GetKinematicError(), 1e-6) << c.name;
    }
    EXPECT_NE(s.text.find(c.text), std::string::npos) << c.name << ": " << s.text;
  }
}

// A rate analysis names the nearest missing stage before it: acceleration reports the position at
// first, and the velocity once the position is solved.
TEST(KinOptNewton, StatusesFollowTheAnalysisOrder) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  solver.SetTime(0.3);
  EXPECT_STREQ(solver.DoVelocityAnalysis().what(), "Position analysis is not completed");
  EXPECT_STREQ(solver.DoAccelerationAnalysis().what(), "Position analysis is not completed");
  const std::vector<double> start = FourBarStart();
  ASSERT_TRUE(Solve(solver, 0.3, start).status.IsEmpty());
  EXPECT_STREQ(solver.DoAccelerationAnalysis().what(), "Velocity analysis is not completed");
  ASSERT_TRUE(solver.DoVelocityAnalysis().IsEmpty());
  ASSERT_TRUE(solver.DoAccelerationAnalysis().IsEmpty());
  // A new time discards the finished stages as well, so the velocity status goes back to not
  // completed and a new velocity analysis asks for the position first.
  solver.SetTime(0.4);
  EXPECT_STREQ(solver.GetVelocityStatus().what(), "Velocity analysis is not completed");
  EXPECT_STREQ(solver.DoVelocityAnalysis().what(), "Position analysis is not completed");
}

// The three soft rows ask for q0 = 0.3, q1 = -0.2 and q0 + q1 = 1, which cannot all hold. The fit
// spreads the misfit evenly, leaving 0.3 in size on each row.
TEST(KinOptNewton, WithoutHardConstraintsTheLeastSquaresFitIsSolved) {
  CTermModel model(2, {Linear({{0, 1.0}}, {{-0.3, 0, 0, 0}}, 1), Linear({{1, 1.0}}, {{0.2, 0, 0, 0}}, 1),
                       Linear({{0, 1.0}, {1, 1.0}}, {{-1.0, 0, 0, 0}}, 1)});
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  ASSERT_TRUE(Solve(solver, 0.0, {0.0, 0.0}).status.IsEmpty());
  // Normal equations [[2, 1], [1, 2]] q = (1.3, 0.8).
  const std::vector<double> q = Positions(solver, 2);
  EXPECT_NEAR(q[0], 0.6, 1e-14);
  EXPECT_NEAR(q[1], 0.1, 1e-14);
}

/// Two soft rows and a hard row q0 + q1 = 1 given twice; the second copy's
/// constant is `offset` (0: the same row).
CTermModel DuplicatedHardRow(double offset) {
  // The 4 unknowns are two coordinates and two multipliers. The equal hard rows make the matrix
  // rank 3 for any offset; the offset only decides whether the right-hand side can still be met.
  return CTermModel(2, {Linear({{0, 1.0}}, {{-0.3, 0, 0, 0}}, 1), Linear({{1, 1.0}}, {{0.2, 0, 0, 0}}, 1),
                        Linear({{0, 1.0}, {1, 1.0}}, {{-1.0, 0, 0, 0}}, 0),
                        Linear({{0, 1.0}, {1, 1.0}}, {{-1.0 - offset, 0, 0, 0}}, 0)});
}

TEST(KinOptNewton, RankDeficientKKTMatrixIsSolvedWithTheRankFound) {
  CTermModel model = DuplicatedHardRow(0.0);
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  const Solved s = Solve(solver, 0.0, {0.0, 0.0});
  ASSERT_TRUE(s.status.IsEmpty()) << s.status.what();
  EXPECT_EQ(s.text, std::string(kHeader) +
                        "Position analysis failed :  3  independent constraints and 4 unknowns\n"
                        "\n    - attempts to continue (attempt no. 1)\n");
  // The soft targets (0.3, -0.2) sum to 0.1, which is 0.9 short of the hard row. Sharing that
  // equally adds 0.45 to each and gives (0.75, 0.25). The problem is linear, so one full step
  // reaches it and the retry message appears once.
  const std::vector<double> q = Positions(solver, 2);
  EXPECT_NEAR(q[0], 0.75, 1e-14);
  EXPECT_NEAR(q[1], 0.25, 1e-14);
}

TEST(KinOptNewton, TheEleventhDeficientMatrixInARowEndsTheAttempt) {
  // Small first steps keep the iteration going through ten retries; binary
  // fractions keep the duplicated rows equal to the bit.
  CTermModel model(
      2, {Linear({{0, 1.0}}, {{-0.25, 0, 0, 0}}, 1), Linear({{1, 1.0}}, {{0.25, 0, 0, 0}}, 1),
          Linear({{0, 1.0}, {1, 1.0}}, {{-1.0, 0, 0, 0}}, 0), Linear({{0, 1.0}, {1, 1.0}}, {{-1.0, 0, 0, 0}}, 0)});
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  // A full step would finish at once, as in the test above, and the retry limit would not be
  // reached.
  solver.relaxation = std::ldexp(1.0, -10);
  const Solved s = Solve(solver, 0.0, {0.0, 0.0});
  EXPECT_STREQ(s.status.what(), "Model is kinematically indeterminate");
  std::string expected = kHeader;
  // Ten retries are announced. The eleventh deficient matrix ends the run without a line of its
  // own, so the text stops at attempt 10.
  for (int retry = 1; retry <= 10; ++retry)
    expected +=
        "Position analysis failed :  3  independent constraints and 4 unknowns\n\n    - attempts to continue "
        "(attempt no. " +
        std::to_string(retry) + ")\n";
  EXPECT_EQ(s.text, expected);
}

TEST(KinOptNewton, InconsistentRowsOfADeficientMatrixAreReported) {
  // The hard rows now demand q0 + q1 = 1 and q0 + q1 = 1.1. The rank is still 3, but one equation
  // cannot be met, so continuing with the rank found fails.
  CTermModel model = DuplicatedHardRow(0.1);
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  const Solved s = Solve(solver, 0.0, {0.0, 0.0});
  EXPECT_STREQ(s.status.what(), "Model is kinematically indeterminate");
  EXPECT_EQ(s.text, std::string(kHeader) +
                        "Position analysis failed :  3  independent constraints and 4 unknowns\n"
                        "\n    - attempts to continue (attempt no. 1)\n"
                        "Position analysis failed :  1 unsolvable constraint(s) found\n"
                        "WARNING  :  System is kinematically indeterminate\n");
}

// At t = 0 both rows ask for a velocity sum of 1, so the deficient matrix is still solvable there.
// For accelerations the first row asks for a sum of 0 and the second for 2, which is reported as
// over-constrained.
TEST(KinOptNewton, UnsatisfiableAccelerationsOfADeficientRateMatrixAreOverConstrained) {
  // Two hard rows q0 + q1 = t and q0 + q1 = t + t^2 agree at t = 0 in value
  // and rate but not in their second derivative.
  CTermModel model(
      2, {Linear({{0, 1.0}, {1, 1.0}}, {{0, -1.0, 0, 0}}, 0), Linear({{0, 1.0}, {1, 1.0}}, {{0, -1.0, -1.0, 0}}, 0)});
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  ASSERT_TRUE(Solve(solver, 0.0, {0.0, 0.0}).status.IsEmpty());
  ASSERT_TRUE(solver.DoVelocityAnalysis().IsEmpty());
  std::vector<double> v(2);
  solver.GetVelocities(v.data());
  // Only the sum is checked, since the hard rows fix nothing else and there are no soft rows to
  // settle the split.
  EXPECT_NEAR(v[0] + v[1], 1.0, 1e-14);
  EXPECT_STREQ(solver.DoAccelerationAnalysis().what(), "Model is kinematically over-constrained");
}

TEST(KinOptNewton, ALargeSparseModelNeedsNoDenseKKTMatrix) {
  // 30,000 coordinates each tracking a target, and one hard row: the dense
  // KKT matrices alone would take 14 GB; the sparse solve needs none.
  const int n = 30000;
  std::vector<Row> rows;
  for (int k = 0; k < n; ++k) rows.push_back(Linear({{k, 1.0}}, {{-0.5, 0, 0, 0}}, 1));
  rows.push_back(Linear({{0, 1.0}, {1, 1.0}}, {{-2.0, 0, 0, 0}}, 0));
  CTermModel model(n, rows);
  AMech::CKinOptProbConstrainedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  const Solved s = Solve(solver, 0.0, std::vector<double>(n, 0.0));
  ASSERT_TRUE(s.status.IsEmpty()) << s.status.what();
  const std::vector<double> q = Positions(solver, n);
  // The hard row q0 + q1 = 2 pulls the first two coordinates from their target 0.5 up to 1 each.
  // The others are untouched by it and stay at 0.5.
  EXPECT_NEAR(q[0], 1.0, 1e-14);
  EXPECT_NEAR(q[1], 1.0, 1e-14);
  EXPECT_NEAR(q[n - 1], 0.5, 1e-14);
}

TEST(KinOptKKTSystem, ResidualAndJacobianAreTheProblemsKKTConditions) {
  CTermModel model = FourBar();
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem(model);
  CKinSolver_Optimization_NewtonRaphson solver(model, problem);
  problem.SetTime(0.3);
  auto* system = solver.CreateFallbackSolver(0);
  ASSERT_NE(system, nullptr);
  // The caller owns the solver returned by CreateFallbackSolver and has to delete it.
  delete system;
  AMech::CNonLinEqKKTOptProblem kkt(problem, model);
  // Three coordinates come first, then the two multipliers of the hard rows.
  const std::vector<double> x = {1.1, 0.5, 1.7, 0.4, -0.7};
  kkt.SetUnknowns(x.data());
  ASSERT_TRUE(kkt.EvaluateResidual());
  std::vector<double> r(5), dense(25);
  ASSERT_TRUE(problem.EvaluateKKTResidual(r.data()).IsEmpty());
  // Compared exactly rather than within a tolerance: the system has to pass on the problem's
  // residual unchanged.
  EXPECT_EQ(std::vector<double>(kkt.GetResidualData(), kkt.GetResidualData() + 5), r);
  ASSERT_TRUE(kkt.EvaluateJacobianAnalytically());
  AMath::LinAlg::MatrixCCS<double>* jac = nullptr;
  kkt.GetSparseJacobian(&jac);
  ASSERT_NE(jac, nullptr);
  ASSERT_TRUE(problem.EvaluateKKTMatrixDense(dense.data()).IsEmpty());
  const auto full = jac->ToDense();
  // The dense matrix is stored row by row, so entry (i, j) is at i * 5 + j. Checking all 25
  // entries also shows that positions absent from the sparse pattern are zero in the dense matrix.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(full(i, j), dense[i * 5 + j]) << i << "," << j;

  // A failing problem leaves no Jacobian and says why; the next call builds one.
  problem.SetPositions(x.data());
  // Makes the model's hard Jacobian query fail until the name is cleared again.
  model.failing = "HardJac";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(kkt.EvaluateJacobianAnalytically());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "model query failed\n");
  // A deliberately invalid, non-null value, so that reading back nullptr proves GetSparseJacobian
  // wrote to it. It must not be dereferenced.
  jac = reinterpret_cast<AMath::LinAlg::MatrixCCS<double>*>(1);
  kkt.GetSparseJacobian(&jac);
  EXPECT_EQ(jac, nullptr);
  model.failing.clear();
  EXPECT_TRUE(kkt.EvaluateJacobianAnalytically());
}

}  // namespace
