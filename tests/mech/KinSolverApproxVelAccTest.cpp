/*
 * Compares velocities and accelerations found from position solves at neighbouring times with
 * those of the exact Newton-Raphson analysis. The approximate solver wraps the exact one, and both
 * act on the same model, so a test that needs exact rates computes and copies them first. Each
 * analysis requires the one before it: position, then velocity, then acceleration. The remaining
 * tests cover unusable step sizes, a singular fit and a neighbouring solve that does not converge.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mech/KinOptProblemWeighted.h"
#include "mech/KinSolverApproxVelAcc.h"
#include "mech/KinSolverOptNewtonRaphson.h"
#include "tests/mech/KinOptFixtures.h"

namespace {

using AMech::CKinSolver_ApproximateVelAccAnal;
using AMech::CKinSolver_Optimization_NewtonRaphson;
using namespace KinOptFix;

/// A model, its problem, the exact solver and the approximate one around it.
struct Rig {
  explicit Rig(CTermModel m) : model(std::move(m)), problem(model), exact(model, problem), approx(exact) {
    // Differences magnify position errors: 1e-13 becomes about 1e-11 when divided by h = 0.01 and
    // about 1e-9 when divided by h^2, within the 1e-9 and 1e-7 allowed below.
    exact.kinematicTolerance = 1e-13;
  }
  /// Time, start positions, zero multipliers, position analysis; quiet.
  t_ErrVal Position(AMech::CKinOptSolver& solver, double t, std::vector<double> q) {
    const std::vector<double> zeros(model.GetNumHardConstraints() + 1, 0.0);
    testing::internal::CaptureStdout();
    solver.SetTime(t);
    solver.SetPositions(q.data());
    solver.SetMultipliers(zeros.data());
    t_ErrVal status = solver.DoPositionAnalysis();
    testing::internal::GetCapturedStdout();
    return status;
  }
  t_ErrVal Quiet(t_ErrVal (AMech::CKinematicSolver::*analysis)()) {
    testing::internal::CaptureStdout();
    t_ErrVal status = (approx.*analysis)();
    testing::internal::GetCapturedStdout();
    return status;
  }
  std::vector<double> Get(void (AMech::CKinematicSolver::*getter)(double*) const) {
    std::vector<double> x(model.GetNumVelocities());
    (exact.*getter)(x.data());
    return x;
  }
  // Members are built in the order declared here and each later one is constructed from earlier
  // ones, so this order must stay.
  CTermModel model;
  AMech::CKinOptProbConstrainedDiagWeightedLeastSquare problem;
  CKinSolver_Optimization_NewtonRaphson exact;
  CKinSolver_ApproximateVelAccAnal approx;
};

TEST(KinApproxVelAcc, CentralDifferencesAreExactForPolynomialSoftValues) {
  // Quadratic targets: the velocities are exact; cubic ones: the
  // accelerations are.
  for (int degree : {2, 3}) {
    // For t^2 the central first difference is exactly 2t. For t^3 it is 3t^2 + h^2, off by 1e-4 at
    // h = 0.01, while the second difference is exactly 6t; hence each degree checks one kind of
    // rate.
    Rig s(LinearTracking(degree));
    s.approx.perturbation = 0.01;
    const double t = 0.4;
    ASSERT_TRUE(s.Position(s.exact, t, {0.0, 0.0}).IsEmpty());
    ASSERT_TRUE(s.exact.DoVelocityAnalysis().IsEmpty());
    ASSERT_TRUE(s.exact.DoAccelerationAnalysis().IsEmpty());
    // Copied now because the approximate run works on the same solver and model and overwrites
    // what they hold.
    const std::vector<double> v = s.Get(&AMech::CKinematicSolver::GetVelocities);
    const std::vector<double> a = s.Get(&AMech::CKinematicSolver::GetAccelerations);
    const std::vector<double> q = [&] {
      std::vector<double> x(2);
      s.exact.GetPositions(x.data());
      return x;
    }();

    ASSERT_TRUE(s.Position(s.approx, t, {0.0, 0.0}).IsEmpty());
    ASSERT_TRUE(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).IsEmpty());
    std::vector<double> va(2), aa(2), qa(2), mv(2);
    s.model.GetVelocities(va.data());
    if (degree == 2) {
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(va[k], v[k], 1e-9) << k;
    }
    ASSERT_TRUE(s.Quiet(&AMech::CKinematicSolver::DoAccelerationAnalysis).IsEmpty());
    s.model.GetAccelerations(aa.data());
    if (degree == 3) {
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(aa[k], a[k], 1e-7) << k;
    }
    // The solver answers the rates it found, as the model holds them.
    std::vector<double> fromSolver(2);
    s.approx.GetVelocities(fromSolver.data());
    EXPECT_EQ(fromSolver, va);
    s.approx.GetAccelerations(fromSolver.data());
    EXPECT_EQ(fromSolver, aa);
    // The step is back at its own time and positions.
    s.approx.GetPositions(qa.data());
    // The neighbouring solves moved the model to other times, so the analysis has to set it back
    // before it returns.
    EXPECT_EQ(s.model.GetTime(), t);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(qa[k], q[k], 1e-14);
  }
}

TEST(KinApproxVelAcc, FourBarRatesAgreeWithTheExactAnalysis) {
  Rig s(FourBar());
  const std::vector<double> start = FourBarStart();
  ASSERT_TRUE(s.Position(s.exact, 0.3, start).IsEmpty());
  ASSERT_TRUE(s.exact.DoVelocityAnalysis().IsEmpty());
  ASSERT_TRUE(s.exact.DoAccelerationAnalysis().IsEmpty());
  const std::vector<double> v = s.Get(&AMech::CKinematicSolver::GetVelocities);
  const std::vector<double> a = s.Get(&AMech::CKinematicSolver::GetAccelerations);
  ASSERT_TRUE(s.Position(s.approx, 0.3, start).IsEmpty());
  ASSERT_TRUE(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).IsEmpty());
  std::vector<double> va(3), aa(3);
  s.model.GetVelocities(va.data());
  ASSERT_TRUE(s.Quiet(&AMech::CKinematicSolver::DoAccelerationAnalysis).IsEmpty());
  s.model.GetAccelerations(aa.data());
  // The differences' error is of order h^2 times higher derivatives.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(va[k], v[k], 1e-5) << k;
    EXPECT_NEAR(aa[k], a[k], 1e-4) << k;
  }
}

TEST(KinApproxVelAcc, PerturbationMustBePositiveAndFinite) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails every ordered comparison and infinity passes a test for being positive, so each
  // needs its own case beside zero and a negative step.
  for (double h : {0.0, -0.001, nan, inf}) {
    Rig s(LinearTracking(2));
    ASSERT_TRUE(s.Position(s.approx, 0.4, {0.0, 0.0}).IsEmpty());
    s.approx.perturbation = h;
    EXPECT_STREQ(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).what(), "Velocity analysis is not completed")
        << h;
    // No position analysis is repeated: the refused velocity analysis leaves the position result
    // valid, and a usable step then completes the velocities the acceleration check depends on.
    s.approx.perturbation = 0.001;
    ASSERT_TRUE(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).IsEmpty());
    s.approx.perturbation = h;
    EXPECT_STREQ(s.Quiet(&AMech::CKinematicSolver::DoAccelerationAnalysis).what(),
                 "Acceleration analysis is not completed")
        << h;
  }
}

TEST(KinApproxVelAcc, AnalysesFollowTheirOrder) {
  Rig s(LinearTracking(2));
  s.approx.SetTime(0.4);
  EXPECT_STREQ(s.approx.DoVelocityAnalysis().what(), "Position analysis is not completed");
  EXPECT_STREQ(s.approx.DoAccelerationAnalysis().what(), "Position analysis is not completed");
  ASSERT_TRUE(s.Position(s.approx, 0.4, {0.0, 0.0}).IsEmpty());
  EXPECT_STREQ(s.approx.DoAccelerationAnalysis().what(), "Velocity analysis is not completed");
  EXPECT_EQ(s.approx.CreateFallbackSolver(0), nullptr);
}

TEST(KinApproxVelAcc, ASingularFitEndsTheVelocityAnalysis) {
  // No soft rows and one hard row in two coordinates: the fit's matrix is
  // singular.
  Row hard;
  hard.terms = {{1.0, {{1, 0, 0, 0}}, 0, kLinear}};
  // The row reads q0 - t = 0 and leaves q1 free, so two rates face one equation. The start (0, 0)
  // meets it exactly at t = 0.
  hard.f = Poly{{0.0, -1.0, 0.0, 0.0}};
  hard.kind = 0;
  Rig s(CTermModel(2, {hard}));
  ASSERT_TRUE(s.Position(s.approx, 0.0, {0.0, 0.0}).IsEmpty());
  EXPECT_STREQ(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).what(), "Velocity analysis is not completed");
}

TEST(KinApproxVelAcc, AFailedNeighbouringSolveIsReturned) {
  Rig s(FourBar());
  s.exact.maxIterations = 1;
  const std::vector<double> start = FourBarStart();
  s.exact.maxIterations = 100;
  ASSERT_TRUE(s.Position(s.approx, 0.3, start).IsEmpty());
  // The step's own solve has already converged with 100 iterations allowed; a limit of 1 now stops
  // the first neighbouring solve, at t + h. The model stays at that time after the failure, so a
  // caller that goes on has to set the time again.
  s.exact.maxIterations = 1;
  EXPECT_STREQ(s.Quiet(&AMech::CKinematicSolver::DoVelocityAnalysis).what(),
               "Maximally number of iterations is exceeded in position analysis");
  EXPECT_DOUBLE_EQ(s.model.GetTime(), 0.3 + s.approx.perturbation);
}

}  // namespace
