// The multifrontal LDL^T against dense LAPACK and CHOLMOD.
#include <gtest/gtest.h>

#include <cmath>

#include "math/SparseFactor.h"
#include "math/SparseLDL.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMath::SparseLDL::FactorObject;
using osmira::test::ExpectMatrixNear;

// Clears the entries strictly above the diagonal of a copy; m is expected to be square. MatrixCCS
// stores no zeros from a dense matrix, so converting the result gives a matrix that holds one
// triangle only.
MatrixFC<double> LowerOf(const MatrixFC<double>& m) {
  MatrixFC<double> t(m);
  for (int j = 0; j < m.GetCols(); ++j)
    for (int r = 0; r < j; ++r) t(r, j) = 0.0;
  return t;
}

/// x = A^-1 b through LAPACK's Cholesky.
MatrixFC<double> DenseSolve(const MatrixFC<double>& A, const MatrixFC<double>& b) {
  // Potrf and Potrs work in place, so both arguments are copied first. A must be positive
  // definite, otherwise Potrf returns a nonzero code and the expectation fails.
  MatrixFC<double> factor(A), x(b);
  EXPECT_EQ(factor.Potrf('L'), 0);
  EXPECT_EQ(factor.Potrs(x, 'L'), 0);
  return x;
}

// Positive definite for every n, since the diagonal 2.5 exceeds the sum 1 + 1 of the off-diagonal
// magnitudes in a row.
MatrixFC<double> Tridiagonal(int n) {
  MatrixFC<double> m(n, n, 0.0);
  for (int i = 0; i < n; ++i) {
    m(i, i) = 2.5;
    if (i + 1 < n) m(i + 1, i) = m(i, i + 1) = -1.0;
  }
  return m;
}

// Here dense is the full matrix and given is the same matrix in sparse form, either whole or as
// its lower triangle. Solve replaces x by the solution, so b is kept apart for the LAPACK
// reference. Three right-hand sides are solved in one call.
void ExpectSolvesLikeLapack(const MatrixFC<double>& dense, const MatrixCCS<double>& given, double tol) {
  FactorObject ldl(given);
  ldl.Factorize(given);
  EXPECT_TRUE(ldl.IsComplete());
  const MatrixFC<double> b = osmira::test::RandomMatrix(dense.GetRows(), 3, 80);
  MatrixFC<double> x(b);
  ldl.Solve(x, 0);
  ExpectMatrixNear(x, DenseSolve(dense, b), tol);
}

TEST(SparseLDL, StructuresSolveLikeLapack) {
  struct Case {
    const char* name;
    MatrixFC<double> dense;
  };
  MatrixFC<double> diagonal(5, 5, 0.0);
  for (int i = 0; i < 5; ++i) diagonal(i, i) = i + 1.0;
  const Case cases[] = {
      {"diagonal: every column a root front", diagonal},
      {"tridiagonal", Tridiagonal(30)},
      {"dense order 40: panels of 32 and 8", osmira::test::RandomSpdMatrix(40, 81)},
      {"HB/lund_a", osmira::test::ReadMatrixMarket("lund_a.mtx", true).ToDense()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSolvesLikeLapack(c.dense, MatrixCCS<double>(c.dense), 1e-9);
    // The same matrix again as a lower triangle, which has to be expanded to give the same
    // solution. For the diagonal case both calls pass identical input.
    ExpectSolvesLikeLapack(c.dense, MatrixCCS<double>(LowerOf(c.dense)), 1e-9);
  }
}

TEST(SparseLDL, AgreesWithCholmodOnACollectionMatrix) {
  const MatrixCCS<double> lower = osmira::test::ReadMatrixMarket("lund_a.mtx", false);
  const MatrixFC<double> b = osmira::test::RandomMatrix(lower.GetRows(), 2, 82);
  MatrixFC<double> ours(b), theirs(b);
  FactorObject ldl(lower);
  ldl.Factorize(lower);
  ldl.Solve(ours, 0);
  AMath::CHOLMOD::FactorObject cholmod(lower);
  cholmod.Factorize(lower);
  cholmod.Solve(theirs, 0);
  ExpectMatrixNear(ours, theirs, 1e-9);
}

// If A = G G^T and half = G^-1 b, then half . half = b^T A^-1 b. For A = (4) and b = (2), G is 2,
// half is 1 and the energy is 2 * 0.5 = 1. A solve with the unit L alone would leave 2 and give 4,
// so mode 1 must include the square root of D. A permutation does not change the norm.
TEST(SparseLDL, ModeOneGivesTheEnergyNorm) {
  for (const MatrixFC<double>& dense :
       {osmira::test::RandomSpdMatrix(50, 83), osmira::test::ReadMatrixMarket("lund_a.mtx", true).ToDense()}) {
    const MatrixCCS<double> A(dense), lower(LowerOf(dense));
    const MatrixFC<double> b = osmira::test::RandomMatrix(dense.GetRows(), 1, 84);
    const MatrixFC<double> x = DenseSolve(dense, b);
    const double energy = b.Dot(x);  // b^T A^-1 b
    FactorObject ldl(A);
    ldl.Factorize(A);
    MatrixFC<double> half(b);
    ldl.Solve(half, 1);
    EXPECT_NEAR(half.Dot(half), energy, 1e-10 * std::fabs(energy));
    // CHOLMOD's permutation (7) then L (4) gives a vector of the same length.
    AMath::CHOLMOD::FactorObject cholmod(lower);
    cholmod.Factorize(lower);
    MatrixFC<double> theirs(b);
    // The factor belongs to the permuted matrix, so the permutation has to be applied before the
    // solve with L.
    cholmod.Solve(theirs, 7);
    cholmod.Solve(theirs, 4);
    EXPECT_NEAR(theirs.Dot(theirs), energy, 1e-10 * std::fabs(energy));
  }
}

// Clearing row and column 2 leaves two positive definite blocks, {0, 1} and {3, 4, 5}, and one
// zero pivot. Factorize accepts this without throwing and reports it through IsComplete.
TEST(SparseLDL, SemidefiniteMatrixGivesAnIncompleteFactor) {
  MatrixFC<double> dense = Tridiagonal(6);
  for (int i = 0; i < 6; ++i) dense(2, i) = dense(i, 2) = 0.0;  // zero row and column 2
  const MatrixCCS<double> A(dense);
  FactorObject ldl(A);
  ldl.Factorize(A);
  EXPECT_FALSE(ldl.IsComplete());
  MatrixFC<double> b = osmira::test::RandomMatrix(6, 1, 85);
  // Row 2 now reads 0 = 0, so the system has a solution even though A is singular.
  b[2] = 0.0;
  const MatrixFC<double> rhs(b);
  ldl.Solve(b, 0);
  MatrixFC<double> residual(rhs);
  // Computes A x - rhs into residual, which starts as a copy of rhs because Solve has overwritten
  // b.
  dense.Gemm(b, residual, 'N', 'N', 1.0, -1.0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(residual[i], 0.0, 1e-12);
  MatrixFC<double> bad(6, 1, 0.0);
  // Row 2 would need 0 * x = 1e-10, which has no solution. Even an entry this small must be
  // refused and not rounded away.
  bad[2] = 1e-10;
  try {
    ldl.Solve(bad, 0);
    FAIL() << "no exception";
  } catch (const t_ErrVal& e) {
    EXPECT_STREQ(e.what(), "singular matrix");
  }
}

// The pivot of row 1 is negative in any elimination order, because eliminating its neighbours
// first only lowers it: after row 0 it is -1 - 1 / 2.5 = -1.4. Unlike a zero pivot, this stops
// Factorize.
TEST(SparseLDL, NegativePivotThrows) {
  MatrixFC<double> dense = Tridiagonal(4);
  dense(1, 1) = -1.0;
  const MatrixCCS<double> A(dense);
  FactorObject ldl(A);
  try {
    ldl.Factorize(A);
    FAIL() << "no exception";
  } catch (const t_ErrVal& e) {
    EXPECT_STREQ(e.what(), "singular matrix");
  }
  MatrixFC<double> b(4, 1, 1.0);
  // A failed factorisation leaves nothing usable behind, so Solve must throw as well.
  EXPECT_THROW(ldl.Solve(b, 0), t_ErrVal);
}

// The analysis is made from the full pattern and the values come from a triangle. For a full
// matrix of order 12 the triangle has 78 entries and must grow to 144 before the patterns are
// compared, or it would be refused as a different one.
TEST(SparseLDL, FactorizeTreatsALowerTriangleAsTheConstructorDoes) {
  const MatrixFC<double> dense = osmira::test::RandomSpdMatrix(12, 86);
  const MatrixCCS<double> full(dense), lower(LowerOf(dense));
  FactorObject ldl(full);
  ldl.Factorize(lower);  // expanded, not half a matrix
  const MatrixFC<double> b = osmira::test::RandomMatrix(12, 1, 87);
  MatrixFC<double> x(b);
  ldl.Solve(x, 0);
  ExpectMatrixNear(x, DenseSolve(dense, b), 1e-10);
}

// Both matrices have order 5, so comparing sizes would not tell them apart. The tridiagonal one
// stores only 5 + 2 * 4 = 13 entries.
TEST(SparseLDL, RefusesAnotherPattern) {
  const MatrixCCS<double> A(Tridiagonal(5)), other(osmira::test::RandomSpdMatrix(5, 88));
  FactorObject ldl(A);
  try {
    ldl.Factorize(other);
    FAIL() << "no exception";
  } catch (const t_ErrVal& e) {
    EXPECT_STREQ(e.what(), "matrix pattern differs from the analysed one");
  }
}

TEST(SparseLDL, CoreHelpers) {
  MatrixFC<double> lower(3, 3, 0.0);
  lower(0, 0) = 1, lower(1, 0) = 2, lower(2, 0) = 3, lower(1, 1) = 4, lower(2, 2) = 5;
  const MatrixCCS<double> L(lower);
  const auto view = AMath::SparseLDL::ViewOf(L);
  EXPECT_TRUE(AMath::SparseLDL::IsLowerTriangle(view));
  const auto full = AMath::SparseLDL::ExpandSymmetric(view);
  ASSERT_TRUE(full);
  EXPECT_FALSE(AMath::SparseLDL::IsLowerTriangle(*full));
  // The three diagonal entries stay single and the two below the diagonal are mirrored: 3 + 2 * 2
  // = 7. Rows ascend within each column.
  EXPECT_EQ(full->Count(), 7);
  EXPECT_EQ(std::vector<int>(full->rowIndices, full->rowIndices + 7), (std::vector<int>{0, 1, 2, 0, 1, 0, 2}));
  const int p[] = {2, 0, 1};
  const auto permuted = AMath::SparseLDL::PermuteSymmetric(*full, p);
  // Entry (k, i) = M(p[k], p[i]): (0, 1) = M(2, 0) = 3.
  EXPECT_EQ(permuted->ownStarts, (std::vector<int>{0, 2, 5, 7}));
  // Index 1 is the second entry of column 0, which follows the diagonal entry M(2, 2) = 5. M(1, 2)
  // is zero, so column 0 ends there and the next one starts at 2.
  EXPECT_EQ(permuted->ownRows[1], 1);
  EXPECT_EQ(permuted->ownValues[1], 3.0);
}

}  // namespace
