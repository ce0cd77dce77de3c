/*
 * Drives a system of nonlinear equations through the optimization classes. TwoEquations computes
 * residuals from its unknowns, COptProbNonLinEq presents them as equality constraints beside an
 * objective of zero, and a design written to that problem lands in the unknowns of the system. The
 * second test puts the polynomial penalty on top, so the complex solver minimizes the sum of
 * squared residuals, which is zero exactly at a root.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/opt/OptProbNonLinEq.h"
#include "math/opt/OptSolverComplex.h"

namespace {

using AMath::Opt::CNonLinEq;
using AMath::Opt::COptProbNonLinEq;
using AMath::Opt::COptProbUnconstrainedPolynomial;
using AMath::Opt::COptSolverComplexPenalty;

/// F(x) = (x0^2 - 2, x0 x1 - 1), with the root (sqrt 2, 1 / sqrt 2) for x0 > 0.
class TwoEquations : public CNonLinEq {
 public:
  TwoEquations() : CNonLinEq(2, 2) {}
  bool EvaluateResidual() override {
    // The early return leaves the residuals of the last successful call in place.
    if (fail) return false;
    residual_(0, 0) = unknowns_[0] * unknowns_[0] - 2.0;
    residual_(1, 0) = unknowns_[0] * unknowns_[1] - 1.0;
    return true;
  }
  bool fail = false;
};

TEST(OptProbNonLinEq, ResidualsAreTheEqualityConstraints) {
  TwoEquations system;
  COptProbNonLinEq problem(system);
  EXPECT_EQ(problem.GetDesignCount(), 2u);
  EXPECT_EQ(problem.GetEqualityCount(), 2u);
  EXPECT_EQ(problem.GetInequalityCount(), 0u);
  const double x[] = {3.0, 2.0};
  problem.SetDesign(x);
  EXPECT_EQ(system.GetUnknowns()[0], 3.0);
  // The design is now (3, 0.5), so the residuals are 9 - 2 = 7 and 3 * 0.5 - 1 = 0.5. They follow
  // the objective in outputs 1 and 2.
  problem.SetDesignVariable(1, 0.5);
  EXPECT_EQ(system.GetUnknowns()[1], 0.5);
  ASSERT_TRUE(problem.Evaluate());
  EXPECT_EQ(problem.GetOutputs()[0], 0.0);
  EXPECT_EQ(problem.GetOutputs()[1], 7.0);
  EXPECT_EQ(problem.GetOutputs()[2], 0.5);
  EXPECT_FALSE(problem.EvaluateGradients());
  system.fail = true;
  EXPECT_FALSE(problem.Evaluate());
}

TEST(OptProbNonLinEq, ComplexMethodFindsTheRootOfTheSquaredResiduals) {
  // As force-dependent kinematics uses it: unbounded unknowns, weight 1, power 2.
  TwoEquations system;
  COptProbNonLinEq problem(system);
  COptProbUnconstrainedPolynomial objective(problem, 1.0, 2);
  const double start[] = {1.0, 1.0};
  objective.SetDesign(start);
  COptSolverComplexPenalty solver(objective, 1e10);
  solver.SetPopulationSize(4);
  solver.SetAlpha(1.3);
  solver.SetRepeatConstant(4);
  solver.SetRandomSeed(5);
  solver.SetObjectiveTolerance(1e-14);
  for (int i = 0; i < 2; ++i) {
    solver.SetBoxSize(i, 0.2);
    solver.SetDesignTolerance(i, 1e-8);
  }
  ASSERT_TRUE(solver.Initialize());
  ASSERT_TRUE(solver.GeneratePopulation());
  for (int step = 0; step < 20000 && !solver.IsConverged(); ++step) ASSERT_TRUE(solver.Iterate());
  ASSERT_TRUE(solver.IsConverged());
  const int best = solver.GetBestIndex();
  EXPECT_NEAR(solver.GetPopulation()(0, best), std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(solver.GetPopulation()(1, best), 1.0 / std::sqrt(2.0), 1e-6);
  // The value is a sum of squares, so staying below 1e-12 holds either residual under 1e-6.
  EXPECT_LT(solver.GetValues()[best], 1e-12);
}

}  // namespace
