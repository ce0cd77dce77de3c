// The identification solver on the two-link chain: known parameters back
// from exact data, SciPy's least-squares optimum from noisy data, the step
// length control, the iteration limits and the progress protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/KinIdentExtra.h"
#include "mech/KinIdentSolver.h"
#include "tests/mech/KinIdentTestUtil.h"

namespace {

#include "tests/mech/KinIdentReference.inc"

using AMech::CKinScaleSolver_NewtonRaphson;
using Problem = AMech::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints;
using KinIdentFix::CChainModel;

/// The solver seeded as the identification operation seeds it: parameters
/// off the truth, coordinates off the exact motion, multipliers 0.
void Seed(CKinScaleSolver_NewtonRaphson& solver, const std::vector<double>& times, double off) {
  // With off = 0.08 the start is p = {1.08, 0.92, 0.52} against the true {1, 1, 0.6}. With off = 0
  // it is the truth itself, which the iteration limit test relies on.
  const double p[3] = {1.0 + off, 1.0 - off, 0.6 - off};
  std::vector<double> q;
  for (size_t i = 0; i < times.size(); ++i) {
    const auto e = CChainModel::ExactQ(times[i], KinIdentFix::kTrueP);
    // The offset changes with step and coordinate and is at most |off| in size, so no common shift
    // of the motion removes it. Coordinate j of step i lands at 4 * i + j, the layout that the
    // comparisons read back.
    for (int j = 0; j < 4; ++j) q.push_back(e[j] + off * std::cos(2.3 * i + j));
  }
  const std::vector<double> lambda(2 * times.size(), 0.0);
  solver.SetDesignParameters(p);
  solver.SetCoordinates(q.data());
  solver.SetMultipliers(lambda.data());
  // Null stands for zeros, so the same call serves problems with and without an extra constraint.
  solver.SetExtraMultipliers(nullptr);
}

struct SolverRun {
  t_ErrVal status;
  std::string text;
};

// The solver reports to stdout, so the run is wrapped in a capture. Only one stdout capture can be
// active at a time, so a caller must have closed its own before calling this.
SolverRun Solve(CKinScaleSolver_NewtonRaphson& solver) {
  testing::internal::CaptureStdout();
  SolverRun r;
  r.status = solver.Solve();
  r.text = testing::internal::GetCapturedStdout();
  return r;
}

// One configuration: the measures argument of the model, whether the design Jacobians are
// numerical, and the linear solver type.
struct ExactCase {
  int measures;
  bool numerical;
  int type;
};

class KinIdentExact : public testing::TestWithParam<ExactCase> {};

TEST_P(KinIdentExact, ExactDataGiveBackTheParametersAndPositions) {
  const ExactCase c = GetParam();
  auto model = KinIdentFix::MakeModel(kRefSteps, c.measures);
  Problem problem(*model, kRefSteps, 0.0, 2.0);
  problem.SetNumericalDesignJacobians(c.numerical);
  problem.SetLinearSolverType(c.type);
  CKinScaleSolver_NewtonRaphson solver(problem);
  solver.tolerance = 1e-11;
  // The limit has to be raised because the default allows a single iteration, too few from a start
  // 0.08 away.
  solver.iterationLimit = 40;
  Seed(solver, problem.GetTimes(), 0.08);
  const SolverRun r = Solve(solver);
  // Stops here on failure, since comparing an unconverged point would only bury the solver's own
  // text under many mismatches.
  ASSERT_TRUE(r.status.IsEmpty()) << r.status.what() << r.text;
  EXPECT_TRUE(solver.GetStatus().IsEmpty());
  EXPECT_LT(solver.maxAbsResidual, 1e-11);
  std::vector<double> p(3), q(4 * kRefSteps);
  solver.GetDesignParameters(p.data());
  solver.GetCoordinates(q.data());
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], KinIdentFix::kTrueP[k], 1e-9) << k;
  for (int i = 0; i < kRefSteps; ++i) {
    const auto e = CChainModel::ExactQ(problem.GetTimes()[i], KinIdentFix::kTrueP);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(q[4 * i + j], e[j], 1e-9) << i << "," << j;
  }
}

// A selection, not the full product: linear solver types 1 and 2 run only with numerical design
// Jacobians.
INSTANTIATE_TEST_SUITE_P(Cases, KinIdentExact,
                         testing::Values(ExactCase{0, false, 0}, ExactCase{1, false, 0}, ExactCase{1, true, 0},
                                         ExactCase{1, true, 1}, ExactCase{0, true, 2}));

// Noise moves the optimum away from kTrueP, so the results are held against stored reference
// solutions instead of the true parameters.
TEST(KinIdentSolver, NoisyDataGiveTheLeastSquaresOptimum) {
  struct Case {
    int measures;
    const double* p;
    // Pointer to rows of four, so c.q[i][j] matches entry 4 * i + j of the solver's flat vector.
    const double (*q)[4];
    double objective;
  };
  for (const Case& c :
       {Case{0, kRefFreeP, kRefFreeQ, kRefFreeObjective}, Case{1, kRefEqualP, kRefEqualQ, kRefEqualObjective}}) {
    auto model = KinIdentFix::MakeModel(kRefSteps, c.measures, kRefNoise);
    Problem problem(*model, kRefSteps, 0.0, 2.0);
    CKinScaleSolver_NewtonRaphson solver(problem);
    solver.tolerance = 1e-12;
    solver.iterationLimit = 40;
    Seed(solver, problem.GetTimes(), 0.05);
    const SolverRun r = Solve(solver);
    ASSERT_TRUE(r.status.IsEmpty()) << r.status.what() << r.text;
    std::vector<double> p(3), q(4 * kRefSteps);
    solver.GetDesignParameters(p.data());
    solver.GetCoordinates(q.data());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.p[k], 1e-7) << c.measures << ": " << k;
    for (int i = 0; i < kRefSteps; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(q[4 * i + j], c.q[i][j], 1e-7) << i << "," << j;
    // At a constrained minimum the objective changes only with the square of a small feasible
    // displacement. A deviation of 1e-7 in the unknowns then costs about 1e-14, which is why this
    // bound can be so much tighter than the ones above.
    EXPECT_NEAR(solver.objective, c.objective, 1e-12);
  }
}

TEST(KinIdentSolver, StepLengthDoublesUpToOneAndHalvesWhenTheResidualGrows) {
  auto model = KinIdentFix::MakeModel(kRefSteps, 1, kRefNoise);
  Problem problem(*model, kRefSteps, 0.0, 2.0);
  CKinScaleSolver_NewtonRaphson solver(problem);
  solver.tolerance = 1e-12;
  solver.initialStepLength = 0.25;
  Seed(solver, problem.GetTimes(), 0.05);
  // Iterate is called directly here instead of through Solve, so the test resets the solver itself
  // after seeding; the run then begins with initialStepLength.
  solver.Reset();
  std::vector<double> lengths;
  testing::internal::CaptureStdout();
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(solver.Iterate().IsEmpty());
    lengths.push_back(solver.stepLength);
  }
  testing::internal::GetCapturedStdout();
  // The first iteration neither halves nor doubles.
  EXPECT_EQ(lengths, (std::vector<double>{0.25, 0.5, 1.0, 1.0}));

  // A step of 4 overshoots: the next iteration halves back from it and the
  // length never exceeds 1 again; the run still converges.
  solver.initialStepLength = 4.0;
  Seed(solver, problem.GetTimes(), 0.05);
  solver.Reset();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(solver.Iterate().IsEmpty());
  // Exact comparison is sound because doubling and halving powers of two involves no rounding.
  EXPECT_EQ(solver.stepLength, 4.0);
  ASSERT_TRUE(solver.Iterate().IsEmpty());
  std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("Previous AbsSumKinError before decrease of step length: "), std::string::npos) << text;
  // Coming down from 4 to at most 1 takes at least two halvings (4, 2, 1), all within this one
  // Iterate call.
  EXPECT_LE(solver.stepLength, 1.0);
  solver.iterationLimit = 60;
  // The status stays non-empty until convergence, so it ends the loop. The limit is applied by the
  // loop itself, as each pass asks for one iteration.
  for (size_t k = 0; k < solver.iterationLimit && !solver.GetStatus().IsEmpty(); ++k) {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(solver.Iterate().IsEmpty());
    testing::internal::GetCapturedStdout();
    EXPECT_LE(solver.stepLength, 1.0);
  }
  EXPECT_TRUE(solver.GetStatus().IsEmpty());
  EXPECT_LT(solver.maxAbsResidual, 1e-12);
}

/// A problem whose direction points uphill: every shorter step still grows
/// the residual.
class CUphill : public Problem {
 public:
  using Problem::Problem;
  t_ErrVal SolveKKT(double* d) override {
    const t_ErrVal status = Problem::SolveKKT(d);
    // Length of the whole KKT vector: the unknowns of all steps, the design parameters and the
    // extra multipliers. Flipping only part of it would give some other direction instead of the
    // exact opposite of the Newton step.
    const size_t M = GetNumSteps() * GetStepSize() + GetNumDesignParameters() + GetNumExtraConstraints();
    for (size_t k = 0; k < M; ++k) d[k] = -d[k];
    return status;
  }
};

TEST(KinIdentSolver, ARelaxationTooSmallReturnsToTheLastAcceptedPoint) {
  auto model = KinIdentFix::MakeModel(3, 1, kRefNoise);
  CUphill problem(*model, 3, 0.0, 2.0);
  CKinScaleSolver_NewtonRaphson solver(problem);
  solver.tolerance = 1e-12;
  Seed(solver, problem.GetTimes(), 0.05);
  solver.Reset();
  // The first iteration is accepted whatever its residual; the second finds
  // the residual grown at every step length and goes back to the first's point.
  std::vector<double> accepted(12), acceptedP(3);
  // Taken before the first Iterate, because that call evaluates the residual at the seeded point
  // and then steps away from it. The seeded point is therefore the one the second call must
  // restore. Three steps of four coordinates give the 12 entries.
  solver.GetCoordinates(accepted.data());
  solver.GetDesignParameters(acceptedP.data());
  testing::internal::CaptureStdout();
  ASSERT_TRUE(solver.Iterate().IsEmpty());
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  const t_ErrVal status = solver.Iterate();
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::KinScalePositionFailed()));
  EXPECT_FALSE(solver.GetStatus().IsEmpty());
  EXPECT_NE(text.find("Failed to resolve kinematic constraints. Newton relaxation too small. (final kin. error = "),
            std::string::npos)
      << text;
  // One line per residual entry above the tolerance, numbered over the whole vector.
  const auto& R = solver.GetResidual();
  int above = 0;
  for (size_t k = 0; k < R.size(); ++k) {
    // Mirrors the solver's rule: an entry equal to the tolerance counts as met. The tolerance of
    // 1e-12 appears as 0.000000 in the expected text because it is printed with six decimals.
    if (std::fabs(R[k]) <= solver.tolerance) continue;
    ++above;
    EXPECT_NE(text.find("Constraint no. " + std::to_string(k) + " above error tolerance 0.000000, error = "),
              std::string::npos)
        << k;
  }
  size_t lines = 0;
  for (size_t at = text.find("Constraint no. "); at != std::string::npos; at = text.find("Constraint no. ", at + 1))
    ++lines;
  // Together with the search for each number above, equal counts show that no line is printed for
  // an entry within the tolerance.
  EXPECT_EQ(static_cast<int>(lines), above);
  // Without this, a run that reported nothing would pass with 0 equal to 0.
  EXPECT_GT(above, 0);
  std::vector<double> q(12), p(3);
  solver.GetCoordinates(q.data());
  solver.GetDesignParameters(p.data());
  // The bound leaves room for rounding only; a remaining fraction of the step would exceed it.
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(q[k], accepted[k], 1e-14) << k;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], acceptedP[k], 1e-14) << k;
}

TEST(KinIdentSolver, IterationLimitsZeroAndOne) {
  auto model = KinIdentFix::MakeModel(3, 1);
  Problem problem(*model, 3, 0.0, 2.0);
  CKinScaleSolver_NewtonRaphson solver(problem);
  EXPECT_EQ(solver.iterationLimit, 1u);
  EXPECT_EQ(solver.tolerance, 1e-13);
  solver.iterationLimit = 0;
  Seed(solver, problem.GetTimes(), 0.05);
  SolverRun r = Solve(solver);
  EXPECT_STREQ(r.status.what(), "Maximally number of iterations is exceeded in position analysis");
  EXPECT_TRUE(solver.GetStatus().IsSameAs(AMath::SolverErr::KinPositionNotCompleted()));
  // An empty hook log shows that a limit of 0 ends the run before the model is asked for anything.
  EXPECT_TRUE(model->hooks.empty());

  // One iteration from a point off the optimum moves it but does not converge.
  solver.iterationLimit = 1;
  r = Solve(solver);
  EXPECT_STREQ(r.status.what(), "Maximally number of iterations is exceeded in position analysis");

  // From the exact solution: the first evaluation meets the tolerance; no
  // direction is computed and the unknowns stay.
  solver.tolerance = 1e-10;
  // The targets carry no noise here, so at the true parameters and exact motion the soft residuals
  // vanish and zero multipliers satisfy the KKT conditions. Only rounding remains, which the
  // tolerance of 1e-10 covers.
  Seed(solver, problem.GetTimes(), 0.0);
  // The preceding run filled the log, and the comparison below is with the whole log.
  model->hooks.clear();
  r = Solve(solver);
  EXPECT_TRUE(r.status.IsEmpty()) << r.status.what();
  EXPECT_TRUE(solver.GetStatus().IsEmpty());
  EXPECT_EQ(std::count(model->hooks.begin(), model->hooks.end(), "PCalculating a new search direction:0"), 0);
  // Two passes in order, the KKT residual and then the objective, each visiting steps 0 to 2
  // between its opening P entry and its closing /P. An added, dropped or reordered model hook
  // fails this comparison.
  const std::vector<std::string> expected = {
      "PEvaluating KKT conditions:6",         "B0", "E0:0:1", "B1", "E1:0:1", "B2", "E2:0:1", "/P",
      "PEvaluating the objective function:3", "B0", "E0:1:1", "B1", "E1:1:1", "B2", "E2:1:1", "/P"};
  EXPECT_EQ(model->hooks, expected);
}

TEST(KinIdentSolver, AFailingResidualEvaluationIsReportedWithItsText) {
  auto model = KinIdentFix::MakeModel(3, 1);
  Problem problem(*model, 3, 0.0, 2.0);
  CKinScaleSolver_NewtonRaphson solver(problem);
  Seed(solver, problem.GetTimes(), 0.05);
  model->failing = "HardValues";
  const SolverRun r = Solve(solver);
  EXPECT_TRUE(r.status.IsSameAs(AMath::SolverErr::KinScalePositionFailed()));
  // Equality, not a search: the model's message and a line break are the whole output.
  EXPECT_EQ(r.text, "model query failed\n");
  // The returned status and the stored one differ: Solve returns the failure, while GetStatus
  // still says that the position is not completed.
  EXPECT_TRUE(solver.GetStatus().IsSameAs(AMath::SolverErr::KinPositionNotCompleted()));
}

TEST(KinIdentSolver, NullExtraMultipliersAreZero) {
  auto model = KinIdentFix::MakeModel(2, 1);
  Problem problem(*model, 2, 0.0, 2.0);
  CKinScaleSolver_NewtonRaphson solver(problem);
  const double mu = 3.0;
  // A non-zero value goes in first, so the zero read later cannot be a leftover of the initial
  // state.
  solver.SetExtraMultipliers(&mu);
  double out = 0.0;
  solver.GetExtraMultipliers(&out);
  EXPECT_EQ(out, 3.0);
  solver.SetExtraMultipliers(nullptr);
  // The variable still holds 3.0, so reading 0 proves that the getter wrote it.
  solver.GetExtraMultipliers(&out);
  EXPECT_EQ(out, 0.0);
}

}  // namespace
