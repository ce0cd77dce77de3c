// Every wrapper against a direct CBLAS or LAPACKE call on the same seeded
// random operands, plus the defaults and empty-problem shortcuts.
#include <cblas.h>
#include <gtest/gtest.h>
#include <lapacke.h>

#include <vector>

#include "math/MatrixFC.h"
#include "math/MatrixFR.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::MatrixF;
using AMath::LinAlg::MatrixFC;
using AMath::LinAlg::Vector;
using osmira::test::ExpectMatrixNear;
using osmira::test::RandomMatrix;
using osmira::test::RandomSpdMatrix;

// Copies the elements in storage order, column by column for a MatrixFC, so the copy can go
// straight to a column-major library call. Take it before the wrapper runs, since many wrappers
// overwrite their operands.
std::vector<double> Elements(const MatrixF<double>& m) {
  return std::vector<double>(m.GetData(), m.GetData() + m.GetNumberOfElements());
}

constexpr double kTol = 1e-12;

TEST(BlasLevel1, DotNrm2ScalAxpyAgreeWithCblas) {
  const MatrixFC<double> x = RandomMatrix(7, 1, 1), y = RandomMatrix(7, 1, 2);
  EXPECT_DOUBLE_EQ(x.Dot(y), cblas_ddot(7, x.GetData(), 1, y.GetData(), 1));
  // Offset 2, stride -2: (7 - 2 - 1) / 2 + 1 = 3 elements.
  EXPECT_DOUBLE_EQ(x.Dot(y, -1, 2, 0, -2, 1), cblas_ddot(3, x.GetData() + 2, -2, y.GetData(), 1));
  // Offset 7 lies just past the 7 elements, so the derived count is (7 - 7 - 1) / 1 + 1 = 0 and
  // the sum is empty.
  EXPECT_EQ(x.Dot(y, -1, 7), 0.0);
  // A count of -1 is derived from offset and stride: (7 - 1 - 1) / 2 + 1 = 3, the elements 1, 3
  // and 5.
  EXPECT_DOUBLE_EQ(x.Nrm2(-1, 1, 2), cblas_dnrm2(3, x.GetData() + 1, 2));
  EXPECT_EQ(x.Nrm2(0), 0.0);

  MatrixFC<double> scaled(x);
  std::vector<double> direct = Elements(x);
  // Offset 1 and stride 3 give (7 - 1 - 1) / 3 + 1 = 2 elements, 1 and 4. The exact comparison
  // also shows that the others stay as they were.
  MatrixF<double>::Scal(-3.0, scaled, -1, 1, 3);
  cblas_dscal(2, -3.0, direct.data() + 1, 3);
  ExpectMatrixNear(Elements(scaled), direct, 0.0);

  MatrixFC<double> sum(y);
  direct = Elements(y);
  // With no count given, x at stride 2 supplies (7 - 0 - 1) / 2 + 1 = 4 elements: x[0], x[2],
  // x[4], x[6] go to sum[1] to sum[4].
  x.Axpy(sum, 0.5, 0, 1, 2, 1);
  cblas_daxpy(4, 0.5, x.GetData(), 2, direct.data() + 1, 1);
  ExpectMatrixNear(Elements(sum), direct, 0.0);
  x.Axpy(sum, 0.5, 0, 0, 1, 1, 0);  // n = 0: nothing
  ExpectMatrixNear(Elements(sum), direct, 0.0);
}

TEST(BlasLevel1, RotDefaultsToTwoRowsAndRotgGivesTheGivensPair) {
  MatrixFC<double> m = RandomMatrix(4, 5, 3);
  std::vector<double> direct = Elements(m);
  double c = 0, s = 0, a = 3, b = 4;
  MatrixFC<double>::Rotg(3.0, 4.0, &c, &s);
  double dc = 0, ds = 0;
  // The CBLAS routine overwrites a and b, so it needs variables, while the wrapper takes plain
  // values. For 3 and 4 the pair is c = 0.6, s = 0.8.
  cblas_drotg(&a, &b, &dc, &ds);
  EXPECT_DOUBLE_EQ(c, dc);
  EXPECT_DOUBLE_EQ(s, ds);
  // Rows 1 and 3 from column 1 (offset 5) to the last column.
  m.Rot(5, 7, c, s);
  // Stepping by the 4 rows walks along a row: 5, 9, 13, 17 is row 1 and 7, 11, 15, 19 is row 3,
  // both without column 0.
  cblas_drot(4, direct.data() + 5, 4, direct.data() + 7, 4, c, s);
  ExpectMatrixNear(Elements(m), direct, 0.0);
}

TEST(BlasLevel2, GemvAndSymvAgreeWithCblas) {
  const MatrixFC<double> A = RandomMatrix(5, 3, 4), S = RandomSpdMatrix(4, 5);
  for (char trans : {'N', 'T'}) {
    // Transposing swaps the lengths: x matches the columns of op(A) and y its rows, while the
    // dimensions passed to CBLAS stay those of the stored 5 x 3 matrix.
    const int xn = trans == 'N' ? 3 : 5, yn = trans == 'N' ? 5 : 3;
    const MatrixFC<double> x = RandomMatrix(xn, 1, 6);
    MatrixFC<double> y = RandomMatrix(yn, 1, 7);
    std::vector<double> direct = Elements(y);
    A.Gemv(x, y, trans, 2.0, 0.5);
    cblas_dgemv(CblasColMajor, trans == 'N' ? CblasNoTrans : CblasTrans, 5, 3, 2.0, A.GetData(), 5, x.GetData(), 1, 0.5,
                direct.data(), 1);
    ExpectMatrixNear(Elements(y), direct, kTol);
  }
  const MatrixFC<double> x = RandomMatrix(4, 1, 8);
  MatrixFC<double> y = RandomMatrix(4, 1, 9);
  std::vector<double> direct = Elements(y);
  // Only the upper triangle is read. With beta = -1 the old y is subtracted, so direct has to be
  // copied from y first.
  S.Symv(x, y, 1.5, -1.0, 'U');
  cblas_dsymv(CblasColMajor, CblasUpper, 4, 1.5, S.GetData(), 4, x.GetData(), 1, -1.0, direct.data(), 1);
  ExpectMatrixNear(Elements(y), direct, kTol);
}

// All three calls share y, so each expectation builds on the one before: 2 * 0.5 = 1, then
// unchanged, then 1 * 3 = 3. The reference DGEMV returns early when either dimension is zero and
// leaves y alone, so the scaling expected here has to come from the wrapper.
TEST(BlasLevel2, GemvEmptyShapes) {
  const MatrixFC<double> tall(3, 0), wide(0, 3), x(3, 1, 1.0);
  MatrixFC<double> y(3, 1, 2.0);
  tall.Gemv(x, y, 'N', 1.0, 0.5);  // n = 0: y := beta * y
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], 1.0);
  wide.Gemv(x, y, 'N', 1.0, 0.5);  // m = 0: nothing
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], 1.0);
  wide.Gemv(x, y, 'T', 1.0, 3.0);  // transposed with m = 0: n elements scaled
  for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i], 3.0);
}

TEST(BlasLevel3, GemmAllTransposeCombinations) {
  for (char ta : {'N', 'T'})
    for (char tb : {'N', 'T'}) {
      // The stored shapes change with the flags so that op(A) is always 4 x 6 and op(B) 6 x 3. The
      // leading dimension therefore follows the stored rows, 4 or 6 for A and 6 or 3 for B.
      const MatrixFC<double> A = ta == 'N' ? RandomMatrix(4, 6, 10) : RandomMatrix(6, 4, 10);
      const MatrixFC<double> B = tb == 'N' ? RandomMatrix(6, 3, 11) : RandomMatrix(3, 6, 11);
      MatrixFC<double> C = RandomMatrix(4, 3, 12);
      std::vector<double> direct = Elements(C);
      A.Gemm(B, C, ta, tb, 1.25, -0.5);
      cblas_dgemm(CblasColMajor, ta == 'N' ? CblasNoTrans : CblasTrans, tb == 'N' ? CblasNoTrans : CblasTrans, 4, 3, 6,
                  1.25, A.GetData(), A.GetRows(), B.GetData(), B.GetRows(), -0.5, direct.data(), 4);
      ExpectMatrixNear(Elements(C), direct, kTol);
    }
}

TEST(BlasLevel3, GemmEmptyShapes) {
  const MatrixFC<double> A(2, 0), B(0, 2);
  MatrixFC<double> C(2, 2, 4.0);
  // The product over an empty inner dimension is zero, leaving C = 0.5 * 4 = 2.
  A.Gemm(B, C, 'N', 'N', 1.0, 0.5);  // k = 0 still scales C
  for (int i = 0; i < 4; ++i) EXPECT_EQ(C[i], 2.0);
  const MatrixFC<double> none(0, 3), B3(3, 2, 1.0);
  // Beta is 0 here, so a wrapper that scaled C despite the empty result would clear it and fail
  // the check below.
  none.Gemm(B3, C, 'N', 'N', 1.0, 0.0);  // m = 0: C untouched
  for (int i = 0; i < 4; ++i) EXPECT_EQ(C[i], 2.0);
}

TEST(BlasLevel3, SyrkAndTrsmAgreeWithCblas) {
  const MatrixFC<double> A = RandomMatrix(5, 3, 13);
  for (char trans : {'N', 'T'}) {
    // C is n x n with n the rows of op(A): 5 with inner size 3 for 'N', 3 with inner size 5 for
    // 'T'. Only the lower triangle is updated, and comparing all elements also checks that the
    // upper one keeps its values.
    const int n = trans == 'N' ? 5 : 3;
    MatrixFC<double> C = RandomMatrix(n, n, 14);
    std::vector<double> direct = Elements(C);
    A.Syrk(C, trans, 2.0, 1.0, 'L');
    cblas_dsyrk(CblasColMajor, CblasLower, trans == 'N' ? CblasNoTrans : CblasTrans, n, trans == 'N' ? 3 : 5, 2.0,
                A.GetData(), 5, 1.0, direct.data(), n);
    ExpectMatrixNear(Elements(C), direct, kTol);
  }
  // A full matrix can stand in for a triangular one because the solve reads just the named
  // triangle. Its positive diagonal, a property of positive definite matrices, keeps the solve
  // from dividing by zero.
  const MatrixFC<double> L = RandomSpdMatrix(4, 15);
  for (char side : {'L', 'R'}) {
    // The 4 x 4 triangle must match the rows of B on the left and its columns on the right.
    MatrixFC<double> B = side == 'L' ? RandomMatrix(4, 3, 16) : RandomMatrix(3, 4, 16);
    std::vector<double> direct = Elements(B);
    L.Trsm(B, side, 'T', 'L', 'N', 0.5);
    cblas_dtrsm(CblasColMajor, side == 'L' ? CblasLeft : CblasRight, CblasLower, CblasTrans, CblasNonUnit, B.GetRows(),
                B.GetCols(), 0.5, L.GetData(), 4, direct.data(), B.GetRows());
    ExpectMatrixNear(Elements(B), direct, kTol);
  }
}

TEST(Lapack, GetrfGetrsAgreeWithLapackeAndSolve) {
  const MatrixFC<double> original = RandomMatrix(6, 6, 20);
  MatrixFC<double> A(original), B = RandomMatrix(6, 2, 21);
  const MatrixFC<double> rhs(B);
  std::vector<double> directA = Elements(A), directB = Elements(B);
  MatrixFC<int> ipiv(6, 1);
  std::vector<lapack_int> directPiv(6);
  // Getrf replaces A by its factors and fills ipiv. Getrs needs both, so the order is fixed, and
  // it replaces B by the solution.
  EXPECT_EQ(A.Getrf(ipiv), 0);
  EXPECT_EQ(A.Getrs(B, ipiv), 0);
  EXPECT_EQ(LAPACKE_dgetrf(LAPACK_COL_MAJOR, 6, 6, directA.data(), 6, directPiv.data()), 0);
  EXPECT_EQ(LAPACKE_dgetrs(LAPACK_COL_MAJOR, 'N', 6, 2, directA.data(), 6, directPiv.data(), directB.data(), 6), 0);
  ExpectMatrixNear(Elements(A), directA, kTol);
  ExpectMatrixNear(Elements(B), directB, kTol);
  MatrixFC<double> residual(rhs);
  // Starting from a copy of the right-hand sides, beta = -1 yields original * X - rhs. This checks
  // the solution itself, not merely agreement with LAPACKE, and needs the matrix from before the
  // factorisation.
  original.Gemm(B, residual, 'N', 'N', 1.0, -1.0);
  for (int i = 0; i < residual.GetNumberOfElements(); ++i) EXPECT_NEAR(residual[i], 0.0, 1e-12);
}

// LAPACK demands a leading dimension of at least 1, so passing on a row count of 0 would be
// answered with a negative info instead of the 0 expected here.
TEST(Lapack, EmptyProblemsReturnZeroWithoutACall) {
  MatrixFC<double> empty(0, 0), B(0, 1);
  MatrixFC<int> ipiv(1, 1);
  Vector<double> w(1);
  EXPECT_EQ(empty.Getrf(ipiv), 0);
  EXPECT_EQ(empty.Getrs(B, ipiv), 0);
  EXPECT_EQ(empty.Potrf(), 0);
  EXPECT_EQ(empty.Potrs(B), 0);
  EXPECT_EQ(empty.Syevd(w), 0);
  EXPECT_EQ(empty.Geqrf(w), 0);
}

TEST(Lapack, PotrfPotrsAgreeWithLapacke) {
  MatrixFC<double> A = RandomSpdMatrix(8, 22), B = RandomMatrix(8, 3, 23);
  std::vector<double> directA = Elements(A), directB = Elements(B);
  EXPECT_EQ(A.Potrf('L'), 0);
  // Reads the Cholesky factor that Potrf left in the same triangle of A, so both calls must name
  // the same one.
  EXPECT_EQ(A.Potrs(B, 'L'), 0);
  EXPECT_EQ(LAPACKE_dpotrf(LAPACK_COL_MAJOR, 'L', 8, directA.data(), 8), 0);
  EXPECT_EQ(LAPACKE_dpotrs(LAPACK_COL_MAJOR, 'L', 8, 3, directA.data(), 8, directB.data(), 8), 0);
  ExpectMatrixNear(Elements(B), directB, kTol);
  MatrixFC<double> indefinite(2, 2, 1.0);
  // The matrix becomes [1 2; 2 1]. The first pivot is 1, the second 1 - 2 * 2 = -3, so the
  // factorisation fails at order 2.
  indefinite(0, 1) = indefinite(1, 0) = 2.0;
  EXPECT_EQ(indefinite.Potrf('L'), 2);  // info of the routine: order of the failing minor
}

TEST(Lapack, SysvAndSyevdAgreeWithLapacke) {
  MatrixFC<double> A = RandomMatrix(5, 5, 24);
  // Mirrors the lower triangle into the upper one, so that 'L' for Sysv and 'U' for Syevd below
  // describe the same symmetric matrix.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < r; ++c) A(c, r) = A(r, c);
  // S keeps the symmetric matrix for the eigenvalue part, because Sysv overwrites A with its
  // factorisation.
  MatrixFC<double> S(A), B = RandomMatrix(5, 2, 25);
  std::vector<double> directA = Elements(A), directB = Elements(B);
  MatrixFC<int> ipiv(5, 1);
  std::vector<lapack_int> directPiv(5);
  EXPECT_EQ(A.Sysv(B, ipiv, 'L'), 0);
  EXPECT_EQ(LAPACKE_dsysv(LAPACK_COL_MAJOR, 'L', 5, 2, directA.data(), 5, directPiv.data(), directB.data(), 5), 0);
  ExpectMatrixNear(Elements(B), directB, kTol);

  Vector<double> w(5);
  std::vector<double> directS = Elements(S), directW(5);
  // 'V' replaces S by the eigenvectors. Their signs are arbitrary, so comparing them element by
  // element relies on both sides running the same routine on the same input.
  EXPECT_EQ(S.Syevd(w, 'V', 'U'), 0);
  EXPECT_EQ(LAPACKE_dsyevd(LAPACK_COL_MAJOR, 'V', 'U', 5, directS.data(), 5, directW.data()), 0);
  ExpectMatrixNear(Elements(w), directW, kTol);
  ExpectMatrixNear(Elements(S), directS, kTol);
}

TEST(Lapack, QrFamilyAgreesWithLapacke) {
  const MatrixFC<double> original = RandomMatrix(6, 4, 26);
  MatrixFC<double> A(original);
  Vector<double> tau(4);
  std::vector<double> directA = Elements(A), directTau(4);
  EXPECT_EQ(A.Geqrf(tau), 0);
  EXPECT_EQ(LAPACKE_dgeqrf(LAPACK_COL_MAJOR, 6, 4, directA.data(), 6, directTau.data()), 0);
  ExpectMatrixNear(Elements(A), directA, kTol);
  ExpectMatrixNear(Elements(tau), directTau, kTol);

  // Q of the full m x m orthogonal factor; A stays.
  MatrixFC<double> Q(6, 6, 9.0);
  // LAPACKE generates Q in place: the first 4 columns must hold the reflectors from A, and the
  // last 2 are output only. The wrapper gets a Q filled with 9.0, so it has to bring the
  // reflectors over itself.
  std::vector<double> directQ(36, 0.0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) directQ[i + 6 * j] = A(i, j);
  EXPECT_EQ(A.Orgqr(tau, Q), 0);
  EXPECT_EQ(LAPACKE_dorgqr(LAPACK_COL_MAJOR, 6, 6, 4, directQ.data(), 6, directTau.data()), 0);
  ExpectMatrixNear(Elements(Q), directQ, kTol);
  ExpectMatrixNear(Elements(A), directA, 0.0);

  MatrixFC<double> C = RandomMatrix(6, 2, 27);
  std::vector<double> directC = Elements(C);
  // Applies the transpose of Q to C from the left using the reflectors still in A. It must come
  // before Geqp3 below, which overwrites tau.
  EXPECT_EQ(A.Ormqr(tau, C, 'L', 'T'), 0);
  EXPECT_EQ(LAPACKE_dormqr(LAPACK_COL_MAJOR, 'L', 'T', 6, 2, 4, directA.data(), 6, directTau.data(), directC.data(), 6),
            0);
  ExpectMatrixNear(Elements(C), directC, kTol);

  MatrixFC<double> P(original);
  // A zero entry marks a column as free to be pivoted; a nonzero one would move it to the front.
  // On return the entries are 1-based column numbers.
  MatrixFC<int> jpvt(4, 1, 0);
  std::vector<double> directP = Elements(P);
  std::vector<lapack_int> directJpvt(4, 0);
  EXPECT_EQ(P.Geqp3(jpvt, tau), 0);
  EXPECT_EQ(LAPACKE_dgeqp3(LAPACK_COL_MAJOR, 6, 4, directP.data(), 6, directJpvt.data(), directTau.data()), 0);
  ExpectMatrixNear(Elements(P), directP, kTol);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(jpvt[j], directJpvt[j]);
}

TEST(Lapack, GeevAndGesvdAgreeWithLapacke) {
  MatrixFC<double> A = RandomMatrix(5, 5, 28);
  std::vector<double> directA = Elements(A), wr(5), wi(5), vr(25), vl(1);
  Vector<double> ourWr(5), ourWi(5);
  // Left vectors are not requested, yet LAPACK still requires a leading dimension of at least 1,
  // hence the 1 x 1 placeholder.
  MatrixFC<double> ourVl(1, 1), ourVr(5, 5);
  EXPECT_EQ(A.Geev(ourWr, ourWi, ourVl, ourVr, 'N', 'V'), 0);
  EXPECT_EQ(
      LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'V', 5, directA.data(), 5, wr.data(), wi.data(), vl.data(), 1, vr.data(), 5),
      0);
  ExpectMatrixNear(Elements(ourWr), wr, kTol);
  ExpectMatrixNear(Elements(ourWi), wi, kTol);
  // A complex pair occupies two neighbouring columns, real part then imaginary part. The vectors
  // get a looser tolerance than the eigenvalues.
  ExpectMatrixNear(Elements(ourVr), vr, 1e-10);

  const MatrixFC<double> wide = RandomMatrix(2, 3, 29);
  // The LAPACK routine destroys its input, so the direct call works on a copy. A 2 x 3 matrix has
  // min(2, 3) = 2 singular values, while the full factors are 2 x 2 and 3 x 3.
  std::vector<double> copy = Elements(wide), s(2), u(4), vt(9), superb(2);
  Vector<double> ourS(2);
  MatrixFC<double> ourU(2, 2), ourVt(3, 3);
  EXPECT_EQ(wide.Gesvd(ourS, ourU, ourVt), 0);
  EXPECT_EQ(LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'A', 'A', 2, 3, copy.data(), 2, s.data(), u.data(), 2, vt.data(), 3,
                           superb.data()),
            0);
  ExpectMatrixNear(Elements(ourS), s, kTol);
  // The same shape and seed give the same matrix again, which saves keeping a second copy to
  // compare with.
  ExpectMatrixNear(Elements(wide), Elements(RandomMatrix(2, 3, 29)), 0.0);  // A unchanged
}

}  // namespace
