/*
 * Exercises the equation side of the solvers: Jacobians by callback or by differences, the check
 * that compares both, and the continuation equation wrapped around another system. The usual order
 * is to set the unknowns, evaluate the residual, then the Jacobian, because the check reports the
 * values stored by those calls. Numerical Jacobians evaluate the residual themselves and overwrite
 * the stored one, an effect several tests pin down. Small systems with hand-computed derivatives
 * make the expected entries exact up to rounding.
 */
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <cmath>

#include "math/MatrixCCS.h"
#include "math/opt/NonLinEq.h"
#include "tests/math/MathTestUtil.h"
#include "tests/math/NonLinTestSystems.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::LinAlg::Matrix;
using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMath::Opt::CNonLinContinuationEq;
using AMath::Opt::CNonLinEqWithJac;
using osmira::test::ReadFile;
using osmira::test::TempDir;
using osmira::test::TestEquations;

/// F(x) = (x0^2 - 1, x1) with J = [[2 x0, 0], [0, 1]].
std::unique_ptr<TestEquations> Parabola(bool sparse = false) {
  // The Jacobian callback writes the diagonal alone and relies on the matrix arriving zeroed for
  // the other entries.
  return std::make_unique<TestEquations>(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0] * x[0] - 1.0;
        f[1] = x[1];
      },
      [](const double* x, MatrixFC<double>& j) {
        j(0, 0) = 2.0 * x[0];
        j(1, 1) = 1.0;
      },
      sparse);
}

// Builds a matrix from nested row lists. The first row sets the column count, so there must be at
// least one row and no later row may be longer.
MatrixFC<double> Dense(std::initializer_list<std::initializer_list<double>> rows) {
  MatrixFC<double> m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()), 0.0);
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (double v : row) m(i, j++) = v;
    ++i;
  }
  return m;
}

TEST(NonLinEq, ForwardDifferencesGiveTheColumnsOfTheStep) {
  auto problem = Parabola();
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  problem->SetNumericalJacobianFlag(true);
  ASSERT_TRUE(problem->EvaluateJacobian());
  MatrixFC<double>* jacobian = nullptr;
  problem->GetDenseJacobian(&jacobian);
  ASSERT_NE(jacobian, nullptr);
  // With the step 0.001 the first column is (2.001^2 - 2^2) / 0.001 = 4.001, not the exact 4; the
  // extra 0.001 is the forward difference's own error on x0^2.
  osmira::test::ExpectMatrixNear(*jacobian, Dense({{4.001, 0.0}, {0.0, 1.0}}), 1e-10);
  EXPECT_EQ(problem->GetJacobian(), static_cast<Matrix<double>*>(jacobian));
  // The unknowns are back at x0; the residual is the last perturbed point's.
  EXPECT_EQ(problem->GetUnknowns()[0], 2.0);
  EXPECT_EQ(problem->GetUnknowns()[1], 0.0);
  EXPECT_NEAR(problem->GetResidualData()[1], 0.001, 1e-15);
  // One evaluation at x0 plus one for each of the two unknowns.
  EXPECT_EQ(problem->GetResidualCount(), 3);
}

TEST(NonLinEq, CentralDifferencesStepHalfAWayEachSide) {
  auto problem = Parabola();
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  problem->SetNumericalJacobianFlag(true);
  problem->SetCentralDifferenceFlag(true);
  ASSERT_TRUE(problem->EvaluateJacobian());
  // The points are 2.0005 and 1.9995, so the error of the quadratic cancels: (4.00200025 -
  // 3.99800025) / 0.001 = 4.
  osmira::test::ExpectMatrixNear(problem->CalcDenseJacobian(), Dense({{4.0, 0.0}, {0.0, 1.0}}), 1e-10);
  // Two evaluations for each of the two unknowns, plus one at the unperturbed point.
  EXPECT_EQ(problem->GetResidualCount(), 5);
}

TEST(NonLinEq, NumericalJacobianAgreesWithTheAnalyticOne) {
  auto problem = osmira::test::MakeMghSystem("helical_valley", 3);
  const double x[] = {0.7, -0.4, 0.3};
  problem->SetUnknowns(x);
  ASSERT_TRUE(problem->EvaluateResidual());
  ASSERT_TRUE(problem->EvaluateJacobian());
  // Taken as a separate matrix, since the numerical evaluation below replaces the problem's own
  // Jacobian.
  const MatrixFC<double> analytic = problem->CalcDenseJacobian();
  problem->SetNumericalJacobianFlag(true);
  problem->SetCentralDifferenceFlag(true);
  // A smaller step than the default keeps the truncation error of this nonlinear system below the
  // 1e-7 tolerance.
  problem->SetDifferenceStep(1e-6);
  ASSERT_TRUE(problem->EvaluateJacobian());
  osmira::test::ExpectMatrixNear(problem->CalcDenseJacobian(), analytic, 1e-7);
}

TEST(NonLinEq, WithoutAnAnalyticJacobianOnlyTheNumericalOneWorks) {
  TestEquations problem(
      1, 1, [](const double* x, double* f) { f[0] = x[0] * x[0]; }, nullptr);
  EXPECT_FALSE(problem.EvaluateJacobian());
  // A failed evaluation leaves no matrix behind, so callers must expect null here until a Jacobian
  // has been computed.
  EXPECT_EQ(problem.GetJacobian(), nullptr);
  problem.SetNumericalJacobianFlag(true);
  EXPECT_TRUE(problem.EvaluateJacobian());
  EXPECT_NE(problem.GetJacobian(), nullptr);
}

TEST(NonLinEq, SparseNumericalJacobianStoresNoExactZeros) {
  auto problem = Parabola(true);
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  problem->SetNumericalJacobianFlag(true);
  ASSERT_TRUE(problem->EvaluateJacobian());
  MatrixCCS<double>* sparse = nullptr;
  problem->GetSparseJacobian(&sparse);
  ASSERT_NE(sparse, nullptr);
  // Two of the four entries are stored: differences that come out as exactly 0 are dropped from
  // the sparse form.
  EXPECT_EQ(sparse->GetNumberOfElements(), 2);
  osmira::test::ExpectMatrixNear(sparse->ToDense(), Dense({{4.001, 0.0}, {0.0, 1.0}}), 1e-10);
  MatrixFC<double>* dense = nullptr;
  problem->GetDenseJacobian(&dense);  // a sparse problem leaves the dense form alone
  EXPECT_EQ(dense, nullptr);
}

TEST(NonLinEq, FailedEvaluationStopsTheDifferencesAtThePerturbedPoint) {
  auto problem = Parabola();
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  problem->SetNumericalJacobianFlag(true);
  problem->FailResidualFrom(2);  // x0 evaluates, the first perturbation fails
  EXPECT_FALSE(problem->EvaluateJacobian());
  // The unknown is not restored on failure: it stays at 2 + 0.001, so a caller that goes on must
  // set the unknowns again.
  EXPECT_DOUBLE_EQ(problem->GetUnknowns()[0], 2.001);
}

TEST(NonLinEq, SizesAboveIntMaxThrowBeforeAllocating) {
  const size_t tooMany = static_cast<size_t>(INT_MAX) + 1;
  EXPECT_THROW(AMath::Opt::CProbWithUnknowns{tooMany}, boost::numeric::positive_overflow);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_THROW((CNonLinEqWithJac{tooMany, 1, false, false}), boost::numeric::positive_overflow);
}

// ---------------------------------------------------------------------------
// The Jacobian check

class JacobianCheck : public testing::Test {
 protected:
  // GoogleTest creates a new fixture object for each test, so the path lies in that test's own
  // TempDir.
  std::string File() const { return dir_.Path() + "/JacOut.m"; }
  TempDir dir_;
};

TEST_F(JacobianCheck, WritesMatlabTextOfBothJacobians) {
  auto problem = Parabola();
  problem->SetDebugFileName(File().c_str());
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  ASSERT_TRUE(problem->EvaluateResidual());
  ASSERT_TRUE(problem->EvaluateJacobian());
  ASSERT_TRUE(problem->CheckJacobian());
  // The text holds the analytic Jacobian, the unknowns, the residual and the numerical Jacobian.
  // The residual shows (3, 0) because it is written with its value from before the differences
  // ran.
  EXPECT_EQ(ReadFile(File()),
            "Jac = [ \n4 0 \n0 1 \n];\n"
            "q = [2 0 ]';\n\n"
            "res = [3 0 ]';\n\n"
            "NumJac = [ \n4.001 0 \n0 1 \n];\n");
  // The check needs a numerical Jacobian for the comparison but leaves the flag as it was, so
  // later evaluations use the callback again.
  EXPECT_FALSE(problem->GetNumericalJacobianFlag());
  EXPECT_TRUE(problem->ResetDebugFile());
  EXPECT_EQ(ReadFile(File()), "");
}

TEST_F(JacobianCheck, AppendsOneBlockPerCall) {
  auto problem = Parabola();
  problem->SetDebugFileName(File().c_str());
  const double x[] = {2.0, 0.0};
  problem->SetUnknowns(x);
  ASSERT_TRUE(problem->EvaluateResidual());
  ASSERT_TRUE(problem->EvaluateJacobian());
  problem->CheckJacobian();
  // Kept as the template for the second block, which differs in its residual line alone: x1 was
  // last perturbed to 0.001, and f1 = x1 keeps that value.
  const std::string one = ReadFile(File());
  problem->CheckJacobian();
  // The second block shows the residual the differences left behind.
  EXPECT_EQ(ReadFile(File()),
            one + one.substr(0, one.find("res")) + "res = [3 0.001 ]';\n\n" + one.substr(one.find("NumJac")));
}

TEST_F(JacobianCheck, ZeroRowMarksExactlyItsEquation) {
  // Equation 1 is constant: the zero singular value's null direction is it alone.
  TestEquations problem(
      2, 2,
      [](const double* x, double* f) {
        f[0] = x[0] + x[1];
        f[1] = 3.0;
      },
      [](const double*, MatrixFC<double>& j) {
        j(0, 0) = 1.0;
        j(0, 1) = 1.0;
      });
  problem.SetDebugFileName(File().c_str());
  ASSERT_TRUE(problem.EvaluateResidual());
  ASSERT_TRUE(problem.EvaluateJacobian());
  ASSERT_TRUE(problem.CheckJacobian());
  const MatrixFC<int>& pattern = problem.GetSingularityPattern();
  ASSERT_EQ(pattern.GetRows(), 2);
  ASSERT_EQ(pattern.GetCols(), 2);
  // Rows of the pattern stand for singular values, columns for equations. J = [[1, 1], [0, 0]] has
  // the values sqrt(2) and 0, so row 0 stays empty and row 1 marks equation 1, the direction (0,
  // 1) that J cannot reach.
  EXPECT_EQ(pattern(0, 0) + pattern(0, 1), 0);
  EXPECT_EQ(pattern(1, 0), 0);
  EXPECT_EQ(pattern(1, 1), 1);
}

TEST_F(JacobianCheck, MoreEquationsThanUnknownsKeepThePatternInBounds) {
  // Three equations in two unknowns, rank 1: equation indices reach past n.
  const osmira::test::JacobianFn jac = [](const double*, MatrixFC<double>& j) {
    j(0, 0) = 1.0;
    j(1, 0) = 1.0;
    j(2, 0) = 1.0;
  };
  TestEquations problem(
      3, 2, [](const double* x, double* f) { f[0] = f[1] = f[2] = x[0]; }, jac);
  problem.SetDebugFileName(File().c_str());
  ASSERT_TRUE(problem.EvaluateResidual());
  ASSERT_TRUE(problem.EvaluateJacobian());
  ASSERT_TRUE(problem.CheckJacobian());
  const MatrixFC<int>& pattern = problem.GetSingularityPattern();
  // The pattern is square in the number of equations, 3, not in the 2 unknowns, because the left
  // singular vectors have one component per equation.
  ASSERT_EQ(pattern.GetRows(), 3);
  ASSERT_EQ(pattern.GetCols(), 3);
  // The second singular value is zero; its left singular vector (computed
  // here by the same decomposition) names the equations of the null direction.
  MatrixFC<double> s(2, 1, 0.0), u(3, 3, 0.0), vt(2, 2, 0.0);
  // With rank 1 in three equations, any vector orthogonal to (1, 1, 1) is a valid null direction,
  // so no fixed pattern can be expected. Running the same decomposition gives the vector to
  // compare with; 'A' asks for the full 3 x 3 u.
  problem.CalcDenseJacobian().Gesvd(s, u, vt, 'A', 'A');
  ASSERT_LT(std::fabs(s[1]), 1e-10);
  bool marksPastN = false;
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(pattern(0, j), 0);
    EXPECT_EQ(pattern(1, j), std::fabs(u(j, 1)) > 1e-10 ? 1 : 0) << "equation " << j;
    // A 3 x 2 matrix has two singular values, so the third row has none to describe and stays
    // zero.
    EXPECT_EQ(pattern(2, j), 0);
    // Records that a mark lands in column 2, an index that a pattern sized by the unknowns would
    // not have.
    marksPastN = marksPastN || (j >= 2 && pattern(1, j) == 1);
  }
  EXPECT_TRUE(marksPastN) << "the null direction should reach equation 2";
}

TEST_F(JacobianCheck, UnwritableFileLosesTheTextButNotThePattern) {
  auto problem = Parabola();
  const std::string missing = dir_.Path() + "/no/such/folder/JacOut.m";
  problem->SetDebugFileName(missing.c_str());
  EXPECT_FALSE(problem->ResetDebugFile());
  ASSERT_TRUE(problem->EvaluateResidual());
  ASSERT_TRUE(problem->EvaluateJacobian());
  // The check succeeds although its text cannot be written; the return value therefore says
  // nothing about the file, whereas ResetDebugFile does report it.
  EXPECT_TRUE(problem->CheckJacobian());
  EXPECT_EQ(problem->GetSingularityPattern().GetRows(), 2);
  EXPECT_EQ(problem->GetDebugFileName(), missing);
}

TEST(NonLinEq, DefaultDebugFileIsJacOut) { EXPECT_EQ(Parabola()->GetDebugFileName(), "JacOut.m"); }

// ---------------------------------------------------------------------------
// The continuation equation

TEST(NonLinContinuationEq, ResidualIsFMinusLambdaTimesF0) {
  auto inner = Parabola();
  CNonLinContinuationEq equation(*inner);
  EXPECT_EQ(equation.GetNumberOfEquations(), 2u);
  EXPECT_EQ(equation.GetLambda(), 1.0);
  const double x0[] = {3.0, 2.0};
  equation.SetUnknowns(x0);
  EXPECT_EQ(inner->GetUnknowns()[0], 3.0);
  ASSERT_TRUE(equation.EvaluateResidual());
  // F0 starts at zero, so the first residual is F itself, (3^2 - 1, 2) = (8, 2). Storing it as F0
  // makes H = F - 1 * F0 vanish at this point.
  equation.UpdF0()[0] = equation.GetResidualData()[0];
  equation.UpdF0()[1] = equation.GetResidualData()[1];
  ASSERT_TRUE(equation.EvaluateResidual());
  EXPECT_EQ(equation.GetResidualData()[0], 0.0);  // H vanishes at the start point
  EXPECT_EQ(equation.GetResidualData()[1], 0.0);
  equation.SetLambda(0.0);
  equation.SetUnknown(1, 5.0);
  EXPECT_EQ(inner->GetUnknowns()[1], 5.0);
  ASSERT_TRUE(equation.EvaluateResidual());
  // With lambda 0 the F0 term drops out and H equals F at (3, 5), which is (8, 5).
  EXPECT_EQ(equation.GetResidualData()[0], 8.0);
  EXPECT_EQ(equation.GetResidualData()[1], 5.0);
}

TEST(NonLinContinuationEq, SubtractsEvenWhenTheInnerEvaluationFails) {
  auto inner = Parabola();
  CNonLinContinuationEq equation(*inner);
  equation.UpdF0()[0] = 1.0;
  equation.SetLambda(0.5);
  inner->FailResidualFrom(1);
  EXPECT_FALSE(equation.EvaluateResidual());
  // 0 - 0.5 * 1 = -0.5: the subtraction runs despite the failure, so the stored residual is not
  // meaningful when false is returned.
  EXPECT_EQ(equation.GetResidualData()[0], -0.5);  // the inner residual was still zero
}

TEST(NonLinContinuationEq, JacobianIsTheInnerOneUnlessItsOwnIsNumerical) {
  auto inner = Parabola();
  CNonLinContinuationEq equation(*inner);
  const double x[] = {2.0, 0.0};
  equation.SetUnknowns(x);
  ASSERT_TRUE(equation.EvaluateResidual());
  ASSERT_TRUE(equation.EvaluateJacobian());
  // Lambda * F0 does not depend on x, so H has the derivative of F and the wrapper can hand out
  // the inner matrix itself, not a copy.
  EXPECT_EQ(equation.GetJacobian(), inner->GetJacobian());
  EXPECT_EQ(inner->GetJacobianCount(), 1);
  equation.SetNumericalJacobianFlag(true);
  ASSERT_TRUE(equation.EvaluateJacobian());
  // The numerical flag belongs to the wrapper, which then differences H into a matrix of its own.
  // The constant F0 term cancels in the differences, leaving the same 4.001 as for the inner
  // system.
  EXPECT_NE(equation.GetJacobian(), inner->GetJacobian());
  osmira::test::ExpectMatrixNear(equation.CalcDenseJacobian(), Dense({{4.001, 0.0}, {0.0, 1.0}}), 1e-10);
}

}  // namespace
