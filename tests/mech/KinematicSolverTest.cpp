/*
 * Tests the kinematic solver base class, the nonlinear system it wraps around a model, and the
 * factory for fallback solvers. A slider-crank fixture supplies the equations, and small stub
 * solvers isolate status handling and ownership from any numerics. The last test joins the parts:
 * a fallback solver made by the factory has to reach the same positions as the kinematic solver
 * and the closed-form solution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/SolverErrVal.h"
#include "mech/KinSolverNewtonRaphson.h"
#include "mech/KinematicSolver.h"
#include "tests/mech/KinFixtures.h"

namespace {

namespace Err = AMath::SolverErr;
using namespace AMath::Opt;

/// Counts its destructions.
class CCountedSolver : public CNonLinEqSolver {
 public:
  // The counter is held by reference and incremented in the destructor, so it must outlive every
  // solver that refers to it.
  CCountedSolver(CNonLinEqWithJac& problem, int& deaths) : CNonLinEqSolver(problem), deaths_(deaths) {}
  ~CCountedSolver() override { ++deaths_; }

 private:
  int& deaths_;
};

/// A solver of the base class alone: no nonlinear system of its own.
class CBareSolver : public AMech::CKinematicSolver {
 public:
  using CKinematicSolver::CKinematicSolver;
  void GetPositions(double*) const override {}
  void GetVelocities(double*) const override {}
  void GetAccelerations(double*) const override {}
  double GetKinematicError() const override { return 0.0; }
  // Each stub analysis stores an empty status, meaning success, in the base class member and
  // returns it. This gives SetTime a completed state to invalidate.
  t_ErrVal DoPositionAnalysis() override { return posStatus_ = t_ErrVal(); }
  t_ErrVal DoVelocityAnalysis() override { return velStatus_ = t_ErrVal(); }
  t_ErrVal DoAccelerationAnalysis() override { return accStatus_ = t_ErrVal(); }
};

TEST(KinematicSolver, SetTimeMarksEveryAnalysisNotCompleted) {
  KinFix::CSliderCrank model;
  CBareSolver solver(model);
  // A new solver starts with an empty position status, so the not-completed status found later can
  // only come from SetTime.
  EXPECT_TRUE(solver.GetPositionStatus().IsEmpty());
  solver.DoPositionAnalysis();
  solver.DoVelocityAnalysis();
  solver.DoAccelerationAnalysis();
  solver.SetTime(1.5);
  EXPECT_EQ(model.GetTime(), 1.5);
  EXPECT_TRUE(solver.GetPositionStatus().IsSameAs(Err::KinPositionNotCompleted()));
  EXPECT_TRUE(solver.GetVelocityStatus().IsSameAs(Err::KinVelocityNotCompleted()));
  EXPECT_TRUE(solver.GetAccelerationStatus().IsSameAs(Err::KinAccelerationNotCompleted()));
  EXPECT_STREQ(solver.GetPositionStatus().what(), "Position analysis is not completed");
  EXPECT_STREQ(solver.GetVelocityStatus().what(), "Velocity analysis is not completed");
  EXPECT_STREQ(solver.GetAccelerationStatus().what(), "Acceleration analysis is not completed");
}

TEST(KinematicSolver, WithoutNonlinearSystemEveryTypeGivesNull) {
  KinFix::CSliderCrank model;
  CBareSolver solver(model);
  // The range runs one past each end of the types 0 to 4, so valid and invalid types alike have to
  // give null here.
  for (int type = -1; type <= 5; ++type) EXPECT_EQ(solver.CreateFallbackSolver(type), nullptr) << type;
}

TEST(KinematicSolver, CreateFallbackSolverBuildsTypesZeroToFour) {
  KinFix::CSliderCrank model;
  AMech::CKinSolver_NewtonRaphson solver(model);
  const std::type_info* expected[] = {
      &typeid(CNonLinEqSolverNewtonRaphsonBase), &typeid(CNonLinEqSolverNewtonRaphsonRelax),
      &typeid(CNonLinEqSolverNewtonRaphsonGSS), &typeid(CNonLinEqSolverContinuationMethodConstStep),
      &typeid(CNonLinEqSolverContinuationMethodConstRoughStep)};
  for (int type = 0; type < 5; ++type) {
    // The factory returns a raw pointer that the caller owns; the unique_ptr releases it even if
    // an assertion leaves the test early.
    std::unique_ptr<CNonLinEqSolver> created(solver.CreateFallbackSolver(type));
    ASSERT_NE(created, nullptr) << type;
    // typeid of the dereferenced pointer gives the dynamic type and needs an exact match, whereas
    // a dynamic_cast would also accept a derived class. The null check before it matters, as
    // typeid of a dereferenced null pointer throws.
    EXPECT_EQ(typeid(*created), *expected[type]) << type;
  }
  EXPECT_EQ(solver.CreateFallbackSolver(5), nullptr);
  EXPECT_EQ(solver.CreateFallbackSolver(-1), nullptr);
}

TEST(KinematicSolver, OwnsPrimaryAndFallbackSolvers) {
  KinFix::CSliderCrank model;
  AMech::CNonLinEqKinModel system(model);
  int deaths = 0;
  {
    // The solver lives in an inner block so that its destructor runs before the final count. One
    // death comes from replacing the primary, then two fallbacks and the remaining primary follow:
    // 1 + 2 + 1 = 4. The system and the counter are declared outside and outlive them all.
    CBareSolver solver(model);
    solver.AddFallbackSolver(new CCountedSolver(system, deaths));
    solver.AddFallbackSolver(new CCountedSolver(system, deaths));
    solver.SetPrimarySolver(new CCountedSolver(system, deaths));
    solver.SetPrimarySolver(new CCountedSolver(system, deaths));  // deletes the first primary
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(solver.GetNumFallbackSolvers(), 2u);
  }
  EXPECT_EQ(deaths, 4);
}

TEST(NonLinEqKinModel, JacobianHoldsDphiIdqjAtRowIColumnJ) {
  KinFix::CSliderCrank model(1);  // 4 x 3, so a transposed copy cannot pass
  AMech::CNonLinEqKinModel system(model);
  EXPECT_EQ(system.GetNumberOfEquations(), 4u);
  EXPECT_EQ(system.GetNumberOfUnknowns(), 3u);
  const double q[3] = {0.7, -0.2, 3.1};
  system.SetUnknowns(q);
  // The unknowns must arrive in the model as its positions, because the residual and the Jacobian
  // are evaluated from the model's state.
  EXPECT_EQ(model.history.back(), std::vector<double>(q, q + 3));
  ASSERT_TRUE(system.EvaluateResidual());
  ASSERT_TRUE(system.EvaluateJacobianAnalytically());
  double rowMajor[12];
  model.GetConstraintJacobian(rowMajor);
  const auto* jac = dynamic_cast<AMath::LinAlg::MatrixFC<double>*>(system.GetJacobian());
  ASSERT_NE(jac, nullptr);
  // The model fills a row-major array, so element (2, 1) is compared with rowMajor[2 * 3 + 1] =
  // rowMajor[7].
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ((*jac)(i, j), rowMajor[i * 3 + j]) << i << "," << j;
  double phi[4];
  model.GetConstraintValues(phi);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(system.GetResidualData()[i], phi[i]);
}

TEST(NonLinEqKinModel, ReportsTheModelsFailures) {
  KinFix::CSliderCrank model;
  AMech::CNonLinEqKinModel system(model);
  model.failing = KinFix::Query::Values;
  EXPECT_FALSE(system.EvaluateResidual());
  // Moving the failure to the other query also shows that an earlier failure does not stick: the
  // residual succeeds again while the Jacobian is refused.
  model.failing = KinFix::Query::Jacobian;
  EXPECT_TRUE(system.EvaluateResidual());
  EXPECT_FALSE(system.EvaluateJacobianAnalytically());
}

TEST(NonLinEqKinModel, RelaxedNewtonReachesTheKinematicSolversPositions) {
  const double t = 0.9;
  double exact[3], v[3], a[3];
  KinFix::CSliderCrank::Exact(t, exact, v, a);
  // The start is 0.2 to 0.4 away from the solution in each coordinate, so neither solver can pass
  // by returning its start values.
  const double start[3] = {exact[0] + 0.3, exact[1] - 0.2, exact[2] + 0.4};

  KinFix::CSliderCrank model;
  AMech::CKinSolver_NewtonRaphson kin(model);
  kin.SetPositions(start);
  kin.SetTime(t);
  ASSERT_TRUE(kin.DoPositionAnalysis().IsEmpty());
  double q[3];
  kin.GetPositions(q);

  std::unique_ptr<CNonLinEqSolver> relax(kin.CreateFallbackSolver(1));
  // A cast to a reference throws std::bad_cast on a wrong type, so the test fails here rather than
  // using a null pointer.
  auto& newton = dynamic_cast<CNonLinEqSolverNewtonRaphsonRelax&>(*relax);
  // The tolerance is well below the 1e-9 of the comparisons, leaving room between the error in the
  // equations and the error in the positions.
  newton.SetErrorToleranceValue(1e-12);
  newton.SetIterationLimit(50);
  // Newton begins again from the displaced start; from the positions kin has already found it
  // would have nothing to do.
  newton.SetStartValues(start);
  ASSERT_TRUE(newton.Solve()) << newton.GetError().what();
  const double* x = newton.GetProblem().GetUnknowns();
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(x[j], q[j], 1e-9) << j;
    EXPECT_NEAR(x[j], exact[j], 1e-9) << j;
  }
}

}  // namespace
