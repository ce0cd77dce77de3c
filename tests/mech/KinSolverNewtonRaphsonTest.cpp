/*
 * Runs position, velocity and acceleration analyses on small models with known answers and
 * compares results, returned errors, stored statuses and the exact printed text. RunStep drives
 * one time step and captures its output, while the models' position history reveals which iterates
 * the solver tried. The cases cover step-length control, iteration limits, redundant,
 * contradictory and rank-deficient constraints, and the choice between sparse factor and dense
 * elimination. Two models of adjustable size, defined here, hand over their Jacobians by rows to
 * test large systems.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/KinSolverNewtonRaphson.h"
#include "tests/mech/KinFixtures.h"
#include "tests/support/LargestAllocation.h"

namespace {

namespace Err = AMath::SolverErr;
using AMech::CKinSolver_NewtonRaphson;
using KinFix::CSliderCrank;

std::string Format(const char* format, double value) {
  char text[200];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Tests compare the captured output as a whole, so spelling, double spaces and line ends here must
// match the solver's text character for character.
std::string Attempt(int rank, int n, int attempt) {
  return "Position analysis failed :  " + std::to_string(rank) + "  independent constraints and " + std::to_string(n) +
         " unknowns\n" + "    - attemps to continue (attempt no. " + std::to_string(attempt) + ")\n";
}

const char* const kAttemptSuccess = " - attempt successfull, kinematic analysis continues.\n";

/// The distinct positions a one-coordinate model was set to, in order.
std::vector<double> Path(const KinFix::CAnalyticModel& model) {
  // The solver may set the same position twice in a row; only consecutive repeats are dropped, so
  // a return to an earlier point stays visible.
  std::vector<double> path;
  for (const auto& q : model.history)
    if (path.empty() || path.back() != q[0]) path.push_back(q[0]);
  return path;
}

/// Runs the three analyses of one step, capturing the printed text.
struct Step {
  t_ErrVal pos, vel, acc;
  std::string text;
};
// All three analyses run even if an earlier one fails, so the later statuses show how they refuse.
// Start positions must be set beforehand, and all output of the step ends up in one string.
Step RunStep(CKinSolver_NewtonRaphson& solver, double t) {
  testing::internal::CaptureStdout();
  Step step;
  solver.SetTime(t);
  step.pos = solver.DoPositionAnalysis();
  step.vel = solver.DoVelocityAnalysis();
  step.acc = solver.DoAccelerationAnalysis();
  step.text = testing::internal::GetCapturedStdout();
  return step;
}

// Each step is compared with the closed form, and its text with perStepText, so an empty string
// demands silence. The value of extra selects additional constraint rows: with 0 the system is
// square, with 1 it has one redundant row.
void CheckRevolution(int extra, const std::string& perStepText, bool writeNonZerosOnly = false,
                     bool offerRows = false) {
  CSliderCrank model(extra);
  model.writeNonZerosOnly = writeNonZerosOnly;
  model.offerRows = offerRows;
  CKinSolver_NewtonRaphson solver(model);
  double q[3], v[3], a[3];
  CSliderCrank::Exact(0.0, q, v, a);
  q[0] += 0.05, q[1] -= 0.05, q[2] += 0.1;  // the first step starts off the solution
  solver.SetPositions(q);
  const int steps = 200;
  // The end value is included, so 201 steps run and the last returns to the crank angle of the
  // first.
  for (int k = 0; k <= steps; ++k) {
    const double t = 2.0 * std::numbers::pi * k / steps;
    const Step step = RunStep(solver, t);
    ASSERT_TRUE(step.pos.IsEmpty() && step.vel.IsEmpty() && step.acc.IsEmpty()) << "t = " << t;
    ASSERT_EQ(step.text, perStepText);
    double qs[3], vs[3], as[3];
    solver.GetPositions(qs);
    solver.GetVelocities(vs);
    solver.GetAccelerations(as);
    CSliderCrank::Exact(t, q, v, a);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(qs[j], q[j], 1e-9) << "t = " << t << ", j = " << j;
      EXPECT_NEAR(vs[j], v[j], 1e-9) << "t = " << t << ", j = " << j;
      EXPECT_NEAR(as[j], a[j], 1e-9) << "t = " << t << ", j = " << j;
    }
    EXPECT_LT(solver.GetKinematicError(), 1e-10);
    solver.SetPositions(qs);  // as the analysis operation does each step
  }
  // The square model runs on the sparse factor, the redundant one on the
  // complete-pivoting elimination: both routes meet the closed form.
  if (extra == 0)
    EXPECT_GT(solver.GetNumSparseFactorizations(), 0);
  else
    EXPECT_EQ(solver.GetNumSparseFactorizations(), 0);
}

TEST(KinSolverNewtonRaphson, SliderCrankFollowsClosedFormOverARevolution) { CheckRevolution(0, ""); }

TEST(KinSolverNewtonRaphson, RedundantConstraintSolvesWithWarning) {
  CheckRevolution(1,
                  "WARNING  :  Model is kinematically indeterminate. Additional constraints appear to be dependent "
                  "(1 redundant constraint(s) found), so analysis completed successfully.\n");
}

TEST(KinSolverNewtonRaphson, ModelMayWriteOnlyItsNonZeros) {
  // The dense elimination leaves its factors in the Jacobian arrays; the
  // model's zeros must not read them back.
  CheckRevolution(0, "", true);
  CheckRevolution(1,
                  "WARNING  :  Model is kinematically indeterminate. Additional constraints appear to be dependent "
                  "(1 redundant constraint(s) found), so analysis completed successfully.\n",
                  true);
}

TEST(KinSolverNewtonRaphson, StepFactorsGrowFromInitialRelaxation) {
  KinFix::CScalar model([](double x) { return x - 2.0; }, [](double) { return 1.0; });
  CKinSolver_NewtonRaphson solver(model);
  // The factor doubles after each step until it reaches 1: 3 - 0.25 * 1 = 2.75, then 2.75 - 0.5 *
  // 0.75 = 2.375, then 2.375 - 0.375 = 2. These values are exact in binary, which permits the
  // comparison by equality.
  solver.initialRelaxation = 0.25;
  const double start = 3.0;
  solver.SetPositions(&start);
  ASSERT_TRUE(RunStep(solver, 0.0).pos.IsEmpty());
  // Steps of 0.25, 0.5 and 1 times the Newton step x - 2.
  EXPECT_EQ(Path(model), (std::vector<double>{3.0, 2.75, 2.375, 2.0}));
}

TEST(KinSolverNewtonRaphson, StepThatRaisesTheMeritIsHalvedBack) {
  // Newton on atan(x) from 1.5 overshoots to a larger |atan|.
  KinFix::CScalar model([](double x) { return std::atan(x); }, [](double x) { return 1.0 / (1.0 + x * x); });
  CKinSolver_NewtonRaphson solver(model);
  const double start = 1.5;
  solver.SetPositions(&start);
  ASSERT_TRUE(RunStep(solver, 0.0).pos.IsEmpty());
  // The Newton step is atan(x) divided by its derivative: about 0.983 * 3.25 = 3.194. It leads to
  // -1.694, where |atan| is about 1.038 and so larger than at the start; half the step leads to
  // about -0.097.
  const double delta = std::atan(1.5) * (1.0 + 1.5 * 1.5);
  // Computed by going back from the full step and not as start - 0.5 * delta, since the path is
  // compared bit for bit and the two forms may round differently.
  const double full = start - delta, half = full + 0.5 * delta;
  ASSERT_GT(std::fabs(std::atan(full)), std::atan(start));
  const std::vector<double> path = Path(model);
  ASSERT_GE(path.size(), 4u);
  EXPECT_EQ(path[1], full);
  EXPECT_EQ(path[2], half);
  EXPECT_NEAR(path.back(), 0.0, 1e-10);
}

TEST(KinSolverNewtonRaphson, StepLengthFailureMovesBackToLastIterate) {
  // A Jacobian of the wrong sign: every step raises the merit.
  KinFix::CScalar model([](double x) { return x; }, [](double) { return -1.0; });
  // With phi = x and slope -1 the step points away from the root: a factor s leads from 1 to 1 +
  // s, where the error is larger for every s above zero.
  CKinSolver_NewtonRaphson solver(model);
  const double start = 1.0;
  solver.SetPositions(&start);
  const Step step = RunStep(solver, 0.0);
  EXPECT_TRUE(step.pos.IsSameAs(Err::KinPositionConstraintsFailed()));
  EXPECT_STREQ(step.pos.what(), "Failed to solve position constriants");
  // The printed error belongs to the last rejected trial, not to the restored position 1.0.
  // Halving stops at 2^-17 = 7.6e-6, because 2^-16 = 1.5e-5 is still above 1e-5.
  const double lastError = 1.0 + std::ldexp(1.0, -17);  // the first factor below 1e-5 is 2^-17
  EXPECT_EQ(step.text, Format("Failed to resolve kinematic constraints (final kin. error = %E)\n", lastError));
  double q = 0.0;
  solver.GetPositions(&q);
  EXPECT_EQ(q, 1.0);
  EXPECT_EQ(model.history.back()[0], 1.0);
  // The specific error is only returned; the stored status is the general one that makes later
  // analyses refuse.
  EXPECT_TRUE(solver.GetPositionStatus().IsSameAs(Err::KinPositionNotCompleted()));
}

TEST(KinSolverNewtonRaphson, SatisfiedConstraintsTakeNoStep) {
  CSliderCrank model;
  CKinSolver_NewtonRaphson solver(model);
  solver.initialRelaxation = 0.25;
  double q[3], v[3], a[3];
  CSliderCrank::Exact(0.4, q, v, a);
  solver.SetPositions(q);
  const Step step = RunStep(solver, 0.4);
  EXPECT_TRUE(step.pos.IsEmpty());
  // The single entry is the start itself: no trial position was set, although the relaxation
  // factor is below 1.
  EXPECT_EQ(model.history.size(), 1u);
}

// positionsSet is the expected length of the model's history, which counts the start and each
// later setting. It tells a failure before the start was handed over (0) from one after the first
// step (2).
struct LimitCase {
  const char* name;
  int singleIteration;
  int iterationLimit;
  bool succeeds;
  size_t positionsSet;
};
const LimitCase kLimitCases[] = {
    {"SingleIterationTakesOneFullStep", 1, 100, true, 3},
    {"SingleIterationWithLimitOneFails", 1, 1, false, 2},
    {"LimitZeroFailsAtOnce", 0, 0, false, 0},
};

TEST(KinSolverNewtonRaphson, IterationLimitsAndSingleIteration) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    CSliderCrank model;
    CKinSolver_NewtonRaphson solver(model);
    solver.initialRelaxation = 0.25;  // ignored with the single-iteration flag
    solver.iterationLimit = c.iterationLimit;
    solver.SetSingleIteration(c.singleIteration);
    double q[3], v[3], a[3];
    CSliderCrank::Exact(0.4, q, v, a);
    const double exact0 = q[0];
    q[0] += 0.1, q[2] -= 0.2;
    solver.SetPositions(q);
    testing::internal::CaptureStdout();
    solver.SetTime(0.4);
    const t_ErrVal status = solver.DoPositionAnalysis();
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(model.history.size(), c.positionsSet);
    if (c.succeeds) {
      EXPECT_TRUE(status.IsEmpty());
      EXPECT_EQ(text, "");
      double qs[3];
      solver.GetPositions(qs);
      // Ignoring the relaxation matters here: a factor of 0.25 would leave 0.075 of the initial
      // error 0.1. The other coordinates are not compared, since their rows are not linear and one
      // step need not solve them.
      EXPECT_NEAR(qs[0], exact0, 1e-15);  // the driver row is linear: one full step solves it
    } else {
      EXPECT_TRUE(status.IsSameAs(Err::KinPositionMaxIterations()));
      EXPECT_STREQ(status.what(), "Maximally number of iterations is exceeded in position analysis");
      EXPECT_EQ(text, Format("Failed to resolve kinematic constraints. Too many iterations used (final kin. error = "
                             "%E).\n",
                             solver.GetKinematicError()));
      EXPECT_TRUE(solver.DoVelocityAnalysis().IsSameAs(Err::KinPositionNotCompleted()));
    }
  }
}

TEST(KinSolverNewtonRaphson, SixthRankDeficientIterationFails) {
  // The predicate names the x where the Jacobian loses rank. From 3 the iterates pass 2.40, 1.93,
  // 1.56, 1.28 and 1.098, six points above 1.05 with the start. Five of them print an attempt; the
  // sixth ends the analysis without a further line.
  KinFix::CRankSwitch model([](double x) { return x > 1.05; });
  CKinSolver_NewtonRaphson solver(model);
  const double start[2] = {3.0, 1.0};
  solver.SetPositions(start);
  const Step step = RunStep(solver, 0.0);
  EXPECT_TRUE(step.pos.IsSameAs(Err::KinIndeterminate()));
  EXPECT_STREQ(step.pos.what(), "Model is kinematically indeterminate");
  std::string expected;
  for (int k = 1; k <= 5; ++k) expected += Attempt(1, 2, k);
  EXPECT_EQ(step.text, expected);
}

TEST(KinSolverNewtonRaphson, FullRankIterationResetsTheAttemptCount) {
  // Iterates 3, 2.40, 1.93, 1.56, 1.28 deficient, 1.098 full, 1.016 and
  // 1.0005 deficient, 1.0000005 full, then converged.
  KinFix::CRankSwitch model([](double x) { return x > 1.2 || (x > 1.0001 && x < 1.05); });
  CKinSolver_NewtonRaphson solver(model);
  const double start[2] = {3.0, 1.0};
  solver.SetPositions(start);
  const Step step = RunStep(solver, 0.0);
  EXPECT_TRUE(step.pos.IsEmpty());
  std::string expected;
  for (int k = 1; k <= 5; ++k) expected += Attempt(1, 2, k);
  // The numbering starts again at 1 after the full-rank iterate 1.098. Without that reset the
  // deficient iterate 1.016 would be the sixth in the count and end the analysis, as in the test
  // before.
  expected += kAttemptSuccess + Attempt(1, 2, 1) + Attempt(1, 2, 2) + kAttemptSuccess;
  EXPECT_EQ(step.text, expected);
}

TEST(KinSolverNewtonRaphson, UnsolvableConstraintsWithRankLoss) {
  KinFix::CFourBar model;
  CKinSolver_NewtonRaphson solver(model);
  const std::vector<double> dead = KinFix::CFourBar::DeadCentre();
  solver.SetPositions(dead.data());
  // The Jacobian at the start has rank 2 for 3 unknowns, and the angle demanded cannot be reached.
  // Because unknowns also remain undetermined, the result is the indeterminate error, not the
  // over-constrained one of the next test.
  const Step step = RunStep(solver, std::numbers::pi / 2 + 0.1);  // the crank driven past its limit
  EXPECT_TRUE(step.pos.IsSameAs(Err::KinIndeterminate()));
  EXPECT_EQ(step.text, Attempt(2, 3, 1) + "Position analysis failed :  1 unsolvable constraint(s) found\n" +
                           "WARNING  :  System is kinematically indeterminate\n");
}

TEST(KinSolverNewtonRaphson, InconsistentDriversAreOverConstrained) {
  // With 2 the model gets a driver row that contradicts another one. The start is the closed-form
  // solution, so that row alone remains unsatisfied, and no rank loss is reported beside it.
  CSliderCrank model(2);
  CKinSolver_NewtonRaphson solver(model);
  double q[3], v[3], a[3];
  CSliderCrank::Exact(0.4, q, v, a);
  solver.SetPositions(q);
  const Step step = RunStep(solver, 0.4);
  EXPECT_TRUE(step.pos.IsSameAs(Err::KinOverConstrained()));
  EXPECT_STREQ(step.pos.what(), "Model is kinematically over-constrained");
  EXPECT_EQ(step.text, "Position analysis failed :  1 unsolvable constraint(s) found\n");
  EXPECT_TRUE(step.vel.IsSameAs(Err::KinPositionNotCompleted()));
  EXPECT_TRUE(step.acc.IsSameAs(Err::KinPositionNotCompleted()));
}

TEST(KinSolverNewtonRaphson, VelocityRankLossAtDeadCentre) {
  KinFix::CFourBar model;
  CKinSolver_NewtonRaphson solver(model);
  const std::vector<double> dead = KinFix::CFourBar::DeadCentre();
  solver.SetPositions(dead.data());
  // At exactly pi/2 the start already satisfies the constraints, so the position analysis succeeds
  // despite the singular Jacobian. The velocity analysis has to solve with it and finds rank 2 for
  // 3 unknowns.
  const Step step = RunStep(solver, std::numbers::pi / 2);
  EXPECT_TRUE(step.pos.IsEmpty());
  EXPECT_TRUE(step.vel.IsSameAs(Err::KinIndeterminate()));
  EXPECT_EQ(step.text, "Velocity and acceleration analysis failed :  2  independent constraints and 3 unknowns\n");
  // The failed velocity analysis left its status "not completed".
  EXPECT_TRUE(step.acc.IsSameAs(Err::KinVelocityNotCompleted()));
  EXPECT_TRUE(solver.GetVelocityStatus().IsSameAs(Err::KinVelocityNotCompleted()));
  EXPECT_TRUE(solver.GetAccelerationStatus().IsSameAs(Err::KinAccelerationNotCompleted()));
}

// The Jacobians by rows take the same routes to the same answers: the
// square model through the sparse factor (its pattern changing where an
// entry passes zero), the redundant one and the dead centre through the
// complete-pivoting elimination of an array made from the rows.
TEST(KinSolverNewtonRaphson, JacobianRowsTakeTheSameRoutes) {
  CheckRevolution(0, "", false, true);
  CheckRevolution(1,
                  "WARNING  :  Model is kinematically indeterminate. Additional constraints appear to be dependent (1 "
                  "redundant constraint(s) found), so analysis completed successfully.\n",
                  false, true);
  KinFix::CFourBar model;
  model.offerRows = true;
  CKinSolver_NewtonRaphson solver(model);
  const std::vector<double> dead = KinFix::CFourBar::DeadCentre();
  solver.SetPositions(dead.data());
  const Step step = RunStep(solver, std::numbers::pi / 2);
  EXPECT_TRUE(step.pos.IsEmpty());
  EXPECT_TRUE(step.vel.IsSameAs(Err::KinIndeterminate()));
  EXPECT_EQ(step.text, "Velocity and acceleration analysis failed :  2  independent constraints and 3 unknowns\n");
}

/// phi_i = q_i^3 + q_i - q_(i-1) - b_i(t), q_(-1) = 0, with b chosen so that
/// q_i = 0.5 + 0.1 sin(t + 0.01 i) solves it: a lower bidiagonal Jacobian of
/// any size, handed over by rows only.
class CBidiagonal : public AMech::CKinematicModel {
 public:
  explicit CBidiagonal(int n) : n_(n), q_(n, 0.0), v_(n, 0.0), a_(n, 0.0) {}
  // The derivative must be 0, 1 or 2. Index -1 stands for the absent predecessor of coordinate 0
  // and gives zero for all three, which lets B treat each row alike.
  static double Exact(int i, double t, int derivative) {
    const double x = t + 0.01 * i;
    const double values[3] = {0.5 + 0.1 * std::sin(x), 0.1 * std::cos(x), -0.1 * std::sin(x)};
    return i < 0 ? 0.0 : values[derivative];
  }

  int GetNumCoordinates() const override { return n_; }
  int GetNumParameters() const override { return 0; }
  void SetPositions(const double* q) override { q_.assign(q, q + n_); }
  void SetVelocities(const double* v) override { v_.assign(v, v + n_); }
  void SetAccelerations(const double* a) override { a_.assign(a, a + n_); }
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override { std::copy(q_.begin(), q_.end(), q); }
  void GetPositionRates(double* q) const override { GetVelocities(q); }
  void GetVelocities(double* v) const override { std::copy(v_.begin(), v_.end(), v); }
  void GetAccelerations(double* a) const override { std::copy(a_.begin(), a_.end(), a); }

  t_ErrVal GetConstraintValues(double* phi) override {
    for (int i = 0; i < n_; ++i) phi[i] = Cubic(q_[i]) - Previous(q_, i) - B(i, 0);
    return t_ErrVal();
  }
  t_ErrVal GetConstraintJacobianRows(AMech::CSparseRows& jac) override {
    for (int i = 0; i < n_; ++i) {
      // Row 0 has no left neighbour and holds its diagonal alone. Entries go in by ascending
      // column, and EndRow must close each row before the next one is filled.
      if (i > 0) jac.Add(i - 1, -1.0);
      // The diagonal 3 q^2 + 1 is at least 1, so this triangular Jacobian is nonsingular at every
      // position.
      jac.Add(i, 3.0 * q_[i] * q_[i] + 1.0);
      jac.EndRow();
    }
    return t_ErrVal();
  }
  // The velocity constraints are linear in v with the same coefficients as the position Jacobian,
  // so one routine serves both. The call is virtual and follows an override in a derived class.
  t_ErrVal GetVelocityJacobianRows(AMech::CSparseRows& jac) override { return GetConstraintJacobianRows(jac); }
  t_ErrVal GetConstraintVelocities(double* out) override {
    for (int i = 0; i < n_; ++i) out[i] = (3.0 * q_[i] * q_[i] + 1.0) * v_[i] - Previous(v_, i) - B(i, 1);
    return t_ErrVal();
  }
  t_ErrVal GetAccelerationRHS(double* out) override {
    // The negated second time derivative of phi, taken at the accelerations the model now holds.
    // Differentiating (3 q^2 + 1) v gives (3 q^2 + 1) a + 6 q v^2; the result is zero once a is
    // exact.
    for (int i = 0; i < n_; ++i)
      out[i] = -((3.0 * q_[i] * q_[i] + 1.0) * a_[i] - Previous(a_, i) + 6.0 * q_[i] * v_[i] * v_[i] - B(i, 2));
    return t_ErrVal();
  }

 private:
  static double Cubic(double x) { return x * x * x + x; }
  static double Previous(const std::vector<double>& x, int i) { return i > 0 ? x[i - 1] : 0.0; }
  /// b_i and its time derivatives from the exact motion.
  double B(int i, int derivative) const {
    // Inserting the exact motion into the left side of each row yields b and its derivatives, so
    // phi and its rates vanish along Exact by construction. The same factors must therefore appear
    // here as in the three constraint routines.
    const double t = GetTime(), q = Exact(i, t, 0), v = Exact(i, t, 1), a = Exact(i, t, 2);
    const double values[3] = {Cubic(q) - Exact(i - 1, t, 0), (3.0 * q * q + 1.0) * v - Exact(i - 1, t, 1),
                              6.0 * q * v * v + (3.0 * q * q + 1.0) * a - Exact(i - 1, t, 2)};
    return values[derivative];
  }

  int n_;
  std::vector<double> q_, v_, a_;
};

// A model of 3,000 coordinates whose Jacobians come by rows: its analysis
// never asks for a block the size of a dense Jacobian (72 MB here), and the
// answer is the exact motion.
TEST(KinSolverNewtonRaphson, LargeModelByRowsNeedsNoDenseJacobian) {
  if (!osmira::test::LargestAllocation::Available()) GTEST_SKIP() << "allocations are seen in the sanitised build only";
  const int n = 3000;
  CBidiagonal model(n);
  std::vector<double> q(n), v(n), a(n);
  const double t = 0.3;
  for (int i = 0; i < n; ++i) q[i] = CBidiagonal::Exact(i, t, 0) + 0.02;
  size_t largest = 0;
  Step step;
  {
    // The probe is created before the solver, so the solver's own working arrays are observed as
    // well as those of the three analyses.
    osmira::test::LargestAllocation probe;
    CKinSolver_NewtonRaphson solver(model);
    solver.SetPositions(q.data());
    step = RunStep(solver, t);
    solver.GetPositions(q.data());
    solver.GetVelocities(v.data());
    solver.GetAccelerations(a.data());
    EXPECT_GE(solver.GetNumSparseFactorizations(), 2);
    // Read while the probe still exists. The limit below is 64 * 3000 * 8 = 1,536,000 bytes, far
    // under the 72,000,000 of one dense Jacobian.
    largest = probe.Bytes();
  }
  ASSERT_TRUE(step.pos.IsEmpty() && step.vel.IsEmpty() && step.acc.IsEmpty()) << step.text;
  for (int i = 0; i < n; i += 299) {
    EXPECT_NEAR(q[i], CBidiagonal::Exact(i, t, 0), 1e-10) << i;
    EXPECT_NEAR(v[i], CBidiagonal::Exact(i, t, 1), 1e-10) << i;
    EXPECT_NEAR(a[i], CBidiagonal::Exact(i, t, 2), 1e-10) << i;
  }
  // A few dozen vectors' worth at most, where one dense array is n^2 numbers.
  EXPECT_LT(largest, 64u * n * sizeof(double));
}

/// n coordinates, phi_i = q_i - 1, except that the last row is the first
/// one again: a singular system only the dense elimination can judge.
class CRepeatedRow : public CBidiagonal {
 public:
  using CBidiagonal::CBidiagonal;
  t_ErrVal GetConstraintValues(double* phi) override {
    const int n = GetNumCoordinates();
    std::vector<double> q(n);
    GetPositions(q.data());
    // The last coordinate appears in no row, so its column is empty and the rank is n - 1. At q =
    // 0 each row has the error -1, which forces a Newton step and thus a factorisation.
    for (int i = 0; i < n; ++i) phi[i] = q[i == n - 1 ? 0 : i] - 1.0;
    return t_ErrVal();
  }
  t_ErrVal GetConstraintJacobianRows(AMech::CSparseRows& jac) override {
    const int n = GetNumCoordinates();
    for (int i = 0; i < n; ++i) {
      jac.Add(i == n - 1 ? 0 : i, 1.0);
      jac.EndRow();
    }
    return t_ErrVal();
  }
};

// A singular system of 50,000 unknowns would need 2.5e9 numbers for its
// dense elimination, more than the elimination can index: the analysis
// fails with a message instead of running out of memory or addressing the
// wrong entries.
TEST(KinSolverNewtonRaphson, SingularSystemTooLargeForTheDenseEliminationFails) {
  // 50000^2 = 2.5e9 exceeds the largest signed 32-bit integer, 2,147,483,647, and as doubles would
  // take 20 GB.
  const int n = 50000;
  CRepeatedRow model(n);
  CKinSolver_NewtonRaphson solver(model);
  const std::vector<double> q(n, 0.0);
  solver.SetPositions(q.data());
  const Step step = RunStep(solver, 0.0);
  EXPECT_TRUE(step.pos.IsSameAs(AMath::Err::InsufficientMemory())) << step.pos.what();
  EXPECT_EQ(step.text,
            "The kinematic system of 50000 constraints and 50000 unknowns is too large for a dense elimination.\n");
}

TEST(KinSolverNewtonRaphson, SetTimeAfterSuccessResetsStatuses) {
  CSliderCrank model;
  CKinSolver_NewtonRaphson solver(model);
  double q[3], v[3], a[3];
  CSliderCrank::Exact(0.4, q, v, a);
  solver.SetPositions(q);
  const Step step = RunStep(solver, 0.4);
  ASSERT_TRUE(step.pos.IsEmpty() && step.vel.IsEmpty() && step.acc.IsEmpty());
  // A new time invalidates the results of the last step, so the velocity analysis is refused until
  // positions are solved again.
  solver.SetTime(0.5);
  EXPECT_TRUE(solver.GetPositionStatus().IsSameAs(Err::KinPositionNotCompleted()));
  EXPECT_TRUE(solver.DoVelocityAnalysis().IsSameAs(Err::KinPositionNotCompleted()));
  // Velocities handed in from outside do not count as a completed velocity analysis.
  solver.SetVelocities(v);
  EXPECT_TRUE(solver.GetVelocityStatus().IsSameAs(Err::KinVelocityNotCompleted()));
}

TEST(KinSolverNewtonRaphson, FailingModelQueryIsReturned) {
  using KinFix::Query;
  for (Query query :
       {Query::Values, Query::Jacobian, Query::Velocities, Query::VelocityJacobian, Query::AccelerationRHS}) {
    SCOPED_TRACE(static_cast<int>(query));
    CSliderCrank model;
    CKinSolver_NewtonRaphson solver(model);
    double q[3], v[3], a[3];
    CSliderCrank::Exact(0.4, q, v, a);
    q[1] += 0.1;  // one Newton step needed, so the Jacobian is read
    solver.SetPositions(q);
    model.failing = query;
    const Step step = RunStep(solver, 0.4);
    // The error must surface in the analysis that makes the query and nowhere else. Later analyses
    // return their own refusal instead of repeating the model's failure, which is why IsSameAs is
    // expected to be false for them.
    const bool positionQuery = query == Query::Values || query == Query::Jacobian;
    const bool velocityQuery = query == Query::Velocities || query == Query::VelocityJacobian;
    EXPECT_EQ(step.pos.IsSameAs(model.failure), positionQuery);
    EXPECT_EQ(step.vel.IsSameAs(model.failure), velocityQuery);
    EXPECT_EQ(step.acc.IsSameAs(model.failure), query == Query::AccelerationRHS);
    EXPECT_EQ(step.pos.IsEmpty(), !positionQuery);
    // Acceleration comes last, so it fails in all five cases: through its own query or because an
    // earlier analysis is incomplete.
    EXPECT_FALSE(step.acc.IsEmpty());
    EXPECT_FALSE(solver.GetAccelerationStatus().IsEmpty());
  }
}

}  // namespace
