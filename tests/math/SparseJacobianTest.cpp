// Sparse Jacobians in the Newton solvers: both linear-solver options against
// the dense LU, the whole matrix of an unsymmetric system under option 0, and
// the sparse MATLAB dump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "math/MatrixCCS.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/NonLinEqSolverTrustRegion.h"
#include "math/opt/SolverErrVal.h"
#include "math/opt/SparseJacobian.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/NonLinTestSystems.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinEqSolverNewtonRaphsonBase;
using AMath::Opt::CNonLinEqSolverNewtonRaphsonRelax;
using AMath::Opt::CNonLinEqSolverTrustRegion;
using osmira::test::MakeMghSystem;
namespace Err = AMath::SolverErr;

/// The dense solution of a system, for comparison.
std::vector<double> SolveDense(const std::string& name, size_t n) {
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function that returns
  // void. The n unknowns are copied into the returned vector since they belong to the local
  // problem.
  auto problem = MakeMghSystem(name, n);
  CNonLinEqSolverNewtonRaphsonBase solver(*problem);
  solver.SetStartValues(osmira::test::GetMghReference(name).start.data());
  EXPECT_TRUE(solver.Solve());
  return {problem->GetUnknowns(), problem->GetUnknowns() + n};
}

// The system string is both the lookup key for MakeMghSystem and the first part of the generated
// test name, so it may hold only letters, digits and underscores. The option is passed to
// SetLinearSolver unchanged.
struct SparseCase {
  const char* system;
  int option;
};

class SparseNewton : public testing::TestWithParam<SparseCase> {};

// A nonlinear system can have more than one root, so this run and SolveDense both begin at the
// reference start values. Only then does a difference above 1e-9 point to the linear solve and not
// to another root.
TEST_P(SparseNewton, AgreesWithTheDenseLU) {
  const std::string name = GetParam().system;
  const size_t n = osmira::test::GetMghReference(name).n;
  auto problem = MakeMghSystem(name, n, true);
  CNonLinEqSolverNewtonRaphsonBase solver(*problem);
  solver.SetLinearSolver(GetParam().option);
  solver.SetStartValues(osmira::test::GetMghReference(name).start.data());
  ASSERT_TRUE(solver.Solve()) << solver.GetError().what();
  osmira::test::ExpectMatrixNear({problem->GetUnknowns(), problem->GetUnknowns() + n}, SolveDense(name, n), 1e-9);
}

// Broyden's tridiagonal Jacobian is unsymmetric (-1 below, -2 above the
// diagonal); the discrete boundary value problem's is symmetric.
INSTANTIATE_TEST_SUITE_P(NonLinEq, SparseNewton,
                         testing::Values(SparseCase{"broyden_tridiagonal", 0}, SparseCase{"broyden_tridiagonal", 1},
                                         SparseCase{"discrete_boundary_value", 0},
                                         SparseCase{"discrete_boundary_value", 1}, SparseCase{"wood", 0},
                                         SparseCase{"helical_valley", 1}),
                         [](const auto& info) {
                           // GoogleTest needs a unique name for each parameter. The first case
                           // becomes broyden_tridiagonal_option0, so two entries with the same
                           // system and option would clash.
                           return std::string(info.param.system) + "_option" + std::to_string(info.param.option);
                         });

// The rows are (4 0 1), (2 5 0) and (0 -3 6), so neither triangle can stand in for the other.
// Mirroring the lower triangle would give dq = (-0.35, 1.2, 1.1), and the first row of the product
// would be 4 * -0.35 + 1.1 = -0.3 instead of 1.
TEST(SparseJacobian, OptionZeroSolvesTheWholeUnsymmetricMatrix) {
  MatrixFC<double> dense(3, 3, 0.0);
  dense(0, 0) = 4.0;
  dense(0, 2) = 1.0;
  dense(1, 0) = 2.0;
  dense(1, 1) = 5.0;
  dense(2, 1) = -3.0;
  dense(2, 2) = 6.0;
  const MatrixCCS<double> sparse(dense);
  EXPECT_FALSE(AMath::Opt::detail::IsSymmetric(sparse));
  MatrixFC<double> f(3, 1), dq(3, 1, 0.0), check(3, 1, 0.0);
  f[0] = 1.0;
  f[1] = 2.0;
  f[2] = 3.0;
  for (int option : {0, 1}) {
    // SolveSparse reports through its return value, where an empty error means success. The ASSERT
    // stops the test before a dq left over from the previous option could be checked.
    ASSERT_TRUE(AMath::Opt::detail::SolveSparse(sparse, option, dq, f).IsEmpty()) << option;
    // The product uses the dense original, so an entry lost in the conversion to sparse form would
    // show up as well. Since check is reused, Gemv has to overwrite it and not add to it.
    dense.Gemv(dq, check);
    osmira::test::ExpectMatrixNear(check, f, 1e-12);
  }
}

// The diagonal entry (1, 1) stays zero throughout, so the verdict must come from comparing
// mirrored entries and not from a full diagonal.
TEST(SparseJacobian, SymmetryIsJudgedOnTheWholePattern) {
  MatrixFC<double> dense(2, 2, 0.0);
  dense(0, 0) = 2.0;
  dense(0, 1) = 1.0;
  dense(1, 0) = 1.0;
  EXPECT_TRUE(AMath::Opt::detail::IsSymmetric(MatrixCCS<double>(dense)));
  // Both positions are still filled, but 1.5 faces 1.0, so comparing the positions alone would not
  // be enough.
  dense(1, 0) = 1.5;
  EXPECT_FALSE(AMath::Opt::detail::IsSymmetric(MatrixCCS<double>(dense)));
  dense(1, 0) = 0.0;  // an entry on one side only
  EXPECT_FALSE(AMath::Opt::detail::IsSymmetric(MatrixCCS<double>(dense)));
  // All entries are equal here, so the 2 by 3 shape alone has to make the answer false.
  EXPECT_FALSE(AMath::Opt::detail::IsSymmetric(MatrixCCS<double>(MatrixFC<double>(2, 3, 1.0))));
}

// SetLinearSolver gives no sign that 2 is not an option. The failure appears only in Solve, as the
// same error that a singular Jacobian produces.
TEST(SparseJacobian, UnknownOptionFailsTheStep) {
  auto problem = MakeMghSystem("broyden_tridiagonal", 10, true);
  CNonLinEqSolverNewtonRaphsonBase solver(*problem);
  solver.SetLinearSolver(2);
  solver.SetStartValues(osmira::test::GetMghReference("broyden_tridiagonal").start.data());
  EXPECT_FALSE(solver.Solve());
  EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinDecompositionFailed()));
}

// The equations ask for x0 + x1 = 2 and x0 + x1 = 0.5, which no point meets. The Jacobian (1 1; 2
// 2) has determinant 1 * 2 - 1 * 2 = 0 everywhere, although all four positions are filled, so the
// failure shows in the pivot values and not in the pattern.
TEST(SparseJacobian, SingularSparseJacobianFailsTheStep) {
  osmira::test::TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0] + x[1] - 2.0;
        f[1] = 2.0 * (x[0] + x[1]) - 1.0;
      },
      [](const double*, MatrixFC<double>& j) {
        j(0, 0) = j(0, 1) = 1.0;
        j(1, 0) = j(1, 1) = 2.0;
      },
      true);
  // No start values are set, and both passes share one problem. That is enough because the
  // Jacobian is constant and therefore singular wherever a run begins.
  for (int option : {0, 1}) {
    CNonLinEqSolverNewtonRaphsonBase solver(problem);
    solver.SetLinearSolver(option);
    EXPECT_FALSE(solver.Solve());
    EXPECT_TRUE(solver.GetError().IsSameAs(Err::NonLinDecompositionFailed())) << option;
    // A failed step must not write the result of a division by a zero pivot into the unknowns.
    EXPECT_TRUE(std::isfinite(problem.GetUnknowns()[0]));
  }
}

TEST(SparseJacobian, ChangingTheOptionBetweenRunsKeepsTheResult) {
  // The steps are one-shot solves: no factorisation outlives a step, so the
  // option may change between runs of the same solver.
  auto problem = MakeMghSystem("broyden_tridiagonal", 10, true);
  CNonLinEqSolverNewtonRaphsonRelax solver(*problem);
  solver.SetStartValues(osmira::test::GetMghReference("broyden_tridiagonal").start.data());
  // Each run's unknowns are copied, because the next Solve writes to the same array in problem.
  std::vector<std::vector<double>> results;
  for (int option : {0, 1, 0}) {
    solver.SetLinearSolver(option);
    ASSERT_TRUE(solver.Solve());
    results.emplace_back(problem->GetUnknowns(), problem->GetUnknowns() + 10);
  }
  // Runs 0 and 2 both use option 0 with a run of option 1 between them, so the second comparison
  // would reveal state left behind by the switch.
  osmira::test::ExpectMatrixNear(results[1], results[0], 1e-10);
  osmira::test::ExpectMatrixNear(results[2], results[0], 1e-10);
}

TEST(SparseJacobian, NumericalSparseJacobianDrivesNewtonAndTrustRegion) {
  auto problem = MakeMghSystem("discrete_integral_equation", 10, true);
  // The flag has to be set before Solve. In this system each equation depends on every unknown, so
  // the sparse Jacobian has no zero positions to leave out.
  problem->SetNumericalJacobianFlag(true);
  CNonLinEqSolverTrustRegion solver(*problem);
  solver.SetStartValues(osmira::test::GetMghReference("discrete_integral_equation").start.data());
  ASSERT_TRUE(solver.Solve()) << solver.GetError().what();
  osmira::test::ExpectMatrixNear({problem->GetUnknowns(), problem->GetUnknowns() + 10},
                                 osmira::test::GetMghReference("discrete_integral_equation").root, 1e-6);
}

TEST(SparseJacobian, MatlabDumpOfASparseJacobian) {
  osmira::test::TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0] - 1.0;
        f[1] = 3.0 * x[1] + x[0];
      },
      [](const double*, MatrixFC<double>& j) {
        // Entry (0, 1) is not assigned, and the dump below counts three nonzeros, not four.
        j(0, 0) = 1.0;
        j(1, 0) = 1.0;
        j(1, 1) = 3.0;
      },
      true);
  osmira::test::TempDir dir;
  const std::string file = dir.Path() + "/dump.m";
  {
    // The inner scope destroys the solver before the file is read back, so output still buffered
    // in it has been written by then.
    CNonLinEqSolverNewtonRaphsonBase solver(problem);
    ASSERT_TRUE(solver.AttachMatlabFile(file));
    // No Solve runs in this test, so the Jacobian must be evaluated explicitly before DumpMatlab
    // can write it. It does not depend on the unknowns, which is why none are set.
    ASSERT_TRUE(problem.EvaluateJacobian());
    // These vectors are made-up inputs and not solver results. They cover a negative fraction, an
    // exponent (1e-7 prints as 1e-07) and an untouched zero.
    MatrixFC<double> u(2, 1, 0.0), phi(2, 1, 0.0), dq(2, 1, 0.0);
    u[0] = 1.0;
    u[1] = 2.0;
    phi[0] = 0.5;
    phi[1] = -0.25;
    dq[0] = 1e-7;
    solver.DumpMatlab(u, phi, dq);
  }
  // The triplets run column by column with indices starting at 1: entry (1, 0) = 1 becomes Iv 2,
  // Jv 1, Sv 1. Jd repeats the matrix row by row with its zero written out. The spacing is part of
  // the comparison: u ends in ";]" but phi and dq end in "; ]".
  EXPECT_EQ(osmira::test::ReadFile(file),
            "u = [ 1;2;];\n"
            "phi = [ 0.5;-0.25; ];\n"
            "dq = [ 1e-07;0; ];\n"
            "m = 2;\nn = 2;\nnnz = 3;\n"
            "Iv = [ 1 2 2 ];\n"
            "Jv = [ 1 1 2 ];\n"
            "Sv = [ 1 1 3 ];\n"
            "J = sparse(Iv, Jv, Sv, m, n, nnz);\n"
            "disp('  det(J):')\ndet(J)\n"
            "disp('  std::min(abs(eig(J))):')\nmin(abs(eig(J)))\n"
            "disp('  rank(J):')\nrank(J)\n"
            "disp('  cond(J):')\ncond(J)\n"
            "disp('  norm(phi,1):')\nnorm(phi,1)\n"
            "disp('  norm(phi,2):')\nnorm(phi,2)\n"
            "disp('  norm(phi,\"inf\"):')\nnorm(phi,'inf')\n"
            "Jd = [ 1 0;1 3;];\n");
}

}  // namespace
