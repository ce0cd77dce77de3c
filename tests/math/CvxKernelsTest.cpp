// The kernels of the interior-point solvers against plain routes: the
// vectorised step rule and the row-wise product agree with the scalar and
// column-wise ones to the bit, the direct factors of bordered diagonal KKT
// matrices agree with a dense Cholesky factorisation, and the fused solve
// for bound rows agrees with the general sequence of products to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "math/opt/BoundRowsKKT.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/SolverErrVal.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
namespace detail = AMath::Opt::detail;

/// The step rule as the solvers state it, one component at a time.
double ScalarMaxStep(const std::vector<double>& v, const std::vector<double>& dv, double step) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] + step * dv[i] < 0.0 && dv[i] < 0.0) step = std::min(step, -v[i] / dv[i]);
  return step;
}

TEST(CvxKernels, MaxStepIsTheScalarRuleToTheBit) {
  std::mt19937 generator(17);
  std::uniform_real_distribution<double> value(0.0, 2.0), direction(-3.0, 1.0);
  for (const int count : {0, 3, 4, 7, 64, 1203}) {
    std::vector<double> v(count), dv(count);
    for (int i = 0; i < count; ++i) {
      v[i] = value(generator);
      dv[i] = i % 5 == 0 ? direction(generator) * 50.0 : direction(generator);
    }
    for (const double start : {1.0, 0.3, 1e-4})
      EXPECT_EQ(detail::MaxStep(v.data(), dv.data(), count, start), ScalarMaxStep(v, dv, start)) << count;
  }
}

MatrixFC<double> SparseRandom(int rows, int cols, uint32_t seed) {
  MatrixFC<double> m = osmira::test::RandomMatrix(rows, cols, seed);
  for (int e = 0; e < m.GetNumberOfElements(); ++e)
    if (e % 7 != 0 && e % 11 != 3) m[e] = 0.0;
  return m;
}

TEST(CvxKernels, RowWiseProductIsTheColumnWiseOneToTheBit) {
  const MatrixFC<double> A = SparseRandom(12, 40, 5);
  detail::SparseMirror mirror;
  mirror.Build(A);
  ASSERT_TRUE(mirror.sparse);
  const MatrixFC<double> x = osmira::test::RandomMatrix(40, 1, 6), y0 = osmira::test::RandomMatrix(12, 1, 7);
  for (const double alpha : {1.0, -1.0, 0.7})
    for (const double beta : {0.0, 1.0, -1.0}) {
      MatrixFC<double> y(y0), expected(y0);
      mirror.Mul(x.GetData(), y.GetData(), alpha, beta);
      for (int i = 0; i < 12; ++i) expected[i] = beta == 0.0 ? 0.0 : expected[i] * beta;
      for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 12; ++i)
          if (A(i, j) != 0.0) expected[i] += A(i, j) * (alpha * x[j]);
      osmira::test::ExpectMatrixNear(y, expected, 0.0);
    }
}

/// A positive definite K, diagonal but for its last `border` rows and
/// columns (dense there), given by its lower triangle.
MatrixFC<double> BorderedMatrix(int n, int border, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  MatrixFC<double> K(n, n, 0.0);
  for (int j = 0; j < n; ++j) K(j, j) = 4.0 + uniform(generator);
  for (int r = n - border; r < n; ++r)
    for (int j = 0; j < r; ++j)
      if (j % 3 != 1) K(r, j) = K(j, r) = 0.4 * uniform(generator);
  for (int r = n - border; r < n; ++r) K(r, r) += n;
  return K;
}

TEST(CvxKernels, BorderOfPatternFindsTheTrailingRows) {
  EXPECT_EQ(detail::BorderOfPattern(osmira::test::LowerTriangle(BorderedMatrix(10, 0, 1))), 0);
  EXPECT_EQ(detail::BorderOfPattern(osmira::test::LowerTriangle(BorderedMatrix(10, 1, 1))), 1);
  EXPECT_EQ(detail::BorderOfPattern(osmira::test::LowerTriangle(BorderedMatrix(10, 3, 1))), 3);
  EXPECT_EQ(detail::BorderOfPattern(osmira::test::LowerTriangle(osmira::test::RandomSpdMatrix(10, 2))), 9);
  EXPECT_TRUE(detail::IsDiagonalPattern(osmira::test::LowerTriangle(BorderedMatrix(10, 0, 1))));
}

TEST(CvxKernels, BorderedFactorMatchesDenseCholesky) {
  for (const int option : {0, 1})
    for (const int border : {1, 3}) {
      const MatrixFC<double> K = BorderedMatrix(12, border, 20 + border);
      const MatrixCCS<double> lower = osmira::test::LowerTriangle(K);
      detail::KFactor factor(lower, option);
      ASSERT_TRUE(factor.IsBordered());
      factor.Factorize(lower);
      MatrixFC<double> dense(K);
      ASSERT_EQ(dense.Potrf('L'), 0);
      const MatrixFC<double> B = osmira::test::RandomMatrix(12, 4, 30);
      MatrixFC<double> x(B), expected(B);
      factor.Solve(x);
      dense.Potrs(expected, 'L');
      osmira::test::ExpectMatrixNear(x, expected, 1e-12);
      // The half solve's Gram matrix and the bordered Schur complement.
      MatrixFC<double> half(B), gram(4, 4, 0.0), reference(4, 4, 0.0);
      factor.HalfSolve(half);
      half.Gemm(half, gram, 'T', 'N', 1.0, 0.0);
      B.Gemm(expected, reference, 'T', 'N', 1.0, 0.0);
      osmira::test::ExpectMatrixNear(gram, reference, 1e-12);
      const MatrixFC<double> A = SparseRandom(4, 12, 31);
      detail::SparseMirror mirror;
      mirror.Build(A);
      MatrixFC<double> S(4, 4, 0.0), schur(4, 4, 0.0), solved(A.GetCols(), A.GetRows(), 0.0);
      mirror.WeightedGram(factor.GetInverseDiagonal().data(), S.GetData());
      factor.AddBorderGram(mirror, S.GetData());
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 12; ++j) solved(j, i) = A(i, j);
      dense.Potrs(solved, 'L');
      A.Gemm(solved, schur, 'N', 'N', 1.0, 0.0);
      for (int j = 0; j < 4; ++j)
        for (int i = j; i < 4; ++i) EXPECT_NEAR(S(i, j), schur(i, j), 1e-12) << i << "," << j;
    }
}

TEST(CvxKernels, BorderedFactorRefusesAnIndefiniteCorner) {
  MatrixFC<double> K = BorderedMatrix(8, 1, 3);
  K(7, 7) = 1e-6;
  const MatrixCCS<double> lower = osmira::test::LowerTriangle(K);
  detail::KFactor factor(lower, 0);
  try {
    factor.Factorize(lower);
    FAIL() << "no error";
  } catch (const t_ErrVal& error) {
    EXPECT_TRUE(error.IsSameAs(AMath::SolverErr::CvxSparseSingularMatrix()));
  }
}

TEST(CvxKernels, FusedBoundRowsSolveIsTheGeneralSequenceToTheBit) {
  // G: lower and upper bounds of 20 variables; A sparse; K = Gs^T Gs + 2 I.
  constexpr int n = 20, m = 40, p = 5;
  std::vector<int> starts(n + 1), rows;
  std::vector<double> values;
  for (int j = 0; j < n; ++j) {
    rows.insert(rows.end(), {j, n + j});
    values.insert(values.end(), {-1.0, 1.0});
    starts[j + 1] = 2 * (j + 1);
  }
  const MatrixCCS<double> G(m, n, 2 * n, starts.data(), rows.data(), values.data());
  ASSERT_TRUE(detail::HasSingleEntryRows(G));
  MatrixCCS<double> Gs(G);
  const MatrixFC<double> d = osmira::test::RandomMatrix(m, 1, 40);
  std::vector<double> dd(m), dinv(m), kinv(n, 2.0);
  for (int i = 0; i < m; ++i) dd[i] = 0.5 + d[i] * d[i], dinv[i] = 1.0 / dd[i];
  for (int e = 0; e < 2 * n; ++e) Gs.GetValues()[e] = values[e] * dinv[rows[e]];
  for (int e = 0; e < 2 * n; ++e) kinv[e / 2] += Gs.GetValues()[e] * Gs.GetValues()[e];
  for (double& k : kinv) k = 1.0 / k;
  const MatrixFC<double> A = SparseRandom(p, n, 41);
  detail::SparseMirror mirror;
  mirror.Build(A);
  ASSERT_TRUE(mirror.sparse);
  MatrixFC<double> S(p, p, 0.0), work(n, 1, 0.0);
  mirror.WeightedGram(kinv.data(), S.GetData());
  ASSERT_TRUE(detail::SmallCholesky(S));
  const detail::BoundRowsKKT fused{G, Gs, &mirror, &S, dd.data(), dinv.data(), kinv.data(), work.GetData()};

  MatrixFC<double> bx = osmira::test::RandomMatrix(n, 1, 42), by = osmira::test::RandomMatrix(p, 1, 43),
                   bz = osmira::test::RandomMatrix(m, 1, 44);
  MatrixFC<double> gx(bx), gy(by), gz(bz);
  fused.Solve(bx.GetData(), by.GetData(), bz.GetData());
  // The general sequence of the sparse solver's KKT solve with a diagonal K.
  for (int i = 0; i < m; ++i) gz[i] *= dinv[i];
  detail::MulSparse(Gs, gz.GetData(), gx.GetData(), true, 1.0, 1.0);
  mirror.SubtractMulScaled(gx.GetData(), kinv.data(), gy.GetData());
  detail::SmallCholeskySolve(S, gy.GetData());
  mirror.NegateAddMulTScaled(gy.GetData(), kinv.data(), gx.GetData());
  detail::MulSparse(Gs, gx.GetData(), gz.GetData(), false, 1.0, 1.0);
  osmira::test::ExpectMatrixNear(bx, gx, 0.0);
  osmira::test::ExpectMatrixNear(by, gy, 0.0);
  osmira::test::ExpectMatrixNear(bz, gz, 0.0);

  // The refinement residual's products.
  const MatrixFC<double> fx = osmira::test::RandomMatrix(n, 1, 45), fy = osmira::test::RandomMatrix(p, 1, 46),
                         fz = osmira::test::RandomMatrix(m, 1, 47), rz0 = osmira::test::RandomMatrix(m, 1, 48);
  MatrixFC<double> rx = osmira::test::RandomMatrix(n, 1, 49), ry = osmira::test::RandomMatrix(p, 1, 50),
                   rz(m, 1, 0.0);
  MatrixFC<double> ex(rx), ey(ry), ez(rz0);
  fused.AddResidual(rz0.GetData(), fx.GetData(), fy.GetData(), fz.GetData(), rx.GetData(), ry.GetData(), rz.GetData());
  mirror.MulT(fy.GetData(), ex.GetData(), 1.0, 1.0);
  detail::MulSparse(Gs, fz.GetData(), ex.GetData(), true, 1.0, 1.0);
  mirror.Mul(fx.GetData(), ey.GetData(), 1.0, 1.0);
  detail::MulSparse(G, fx.GetData(), ez.GetData(), false, 1.0, 1.0);
  for (int i = 0; i < m; ++i) ez[i] -= dd[i] * fz[i];
  osmira::test::ExpectMatrixNear(rx, ex, 0.0);
  osmira::test::ExpectMatrixNear(ry, ey, 0.0);
  osmira::test::ExpectMatrixNear(rz, ez, 0.0);
}

}  // namespace
