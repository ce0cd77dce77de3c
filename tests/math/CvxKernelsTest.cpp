// The kernels of the interior-point solvers against plain routes: the
// vectorised step rule and the row-wise product agree with the scalar and
// column-wise ones to the bit, the direct factors of bordered diagonal KKT
// matrices agree with a dense Cholesky factorisation, and the fused solve
// for bound rows agrees with the general sequence of products to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/opt/BoundRowsKKT.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/FixedOrder.h"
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

TEST(CvxKernels, NormsAreAccurateAndFallBackToScaledSums) {
  // Lengths around the blocks of eight and a long residual.
  for (const int n : {0, 1, 7, 8, 9, 15, 16, 17, 1203}) {
    const MatrixFC<double> v = osmira::test::RandomMatrix(std::max(n, 1), 1, 60 + n);
    MatrixFC<double> x(n, 1, 0.0);
    long double exact = 0.0L;
    for (int i = 0; i < n; ++i) x[i] = v[i], exact += static_cast<long double>(v[i]) * v[i];
    const double norm = detail::Norm2(x);
    EXPECT_NEAR(norm, std::sqrt(static_cast<double>(exact)), 4e-16 * std::sqrt(n) * norm) << n;
    // The three residual norms at once are the single ones.
    const detail::ResidualNorms three = detail::Norm2Of(x, v, x);
    EXPECT_EQ(three.x, norm);
    EXPECT_EQ(three.y, detail::Norm2(v));
    EXPECT_EQ(three.z, norm);
  }
  // Squares that overflow or underflow: the scaled BLAS norm.
  for (const double scale : {1e200, 1e-200}) {
    MatrixFC<double> big(20, 1, 0.0);
    for (int i = 0; i < 20; ++i) big[i] = scale * (1 + i % 3);
    EXPECT_DOUBLE_EQ(detail::Norm2(big), big.Nrm2()) << scale;
    EXPECT_TRUE(std::isfinite(detail::Norm2(big)) && detail::Norm2(big) > 0.0) << scale;
  }
}

TEST(CvxKernels, SumOfMagnitudesBoundsEveryEntryAndCarriesNaN) {
  // Lengths around the blocks of eight; signs mixed, so that a sum of the
  // values rather than their magnitudes falls short.
  for (const int n : {0, 1, 7, 8, 9, 15, 16, 17, 400}) {
    const MatrixFC<double> v = osmira::test::RandomMatrix(std::max(n, 1), 1, 80 + n);
    long double exact = 0.0L;
    for (int i = 0; i < n; ++i) exact += std::fabs(static_cast<long double>(v[i]));
    const double sum = detail::SumOfMagnitudes(v.GetData(), n);
    EXPECT_NEAR(sum, static_cast<double>(exact), 4e-16 * n * sum) << n;
  }
  // A NaN or an infinity anywhere, the last entries included, fails any bound.
  for (const int at : {0, 5, 8, 16}) {
    std::vector<double> v(17, -1.0);
    v[at] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(detail::SumOfMagnitudes(v.data(), 17))) << at;
    v[at] = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(detail::SumOfMagnitudes(v.data(), 17), std::numeric_limits<double>::infinity()) << at;
  }
}

TEST(CvxKernels, RowWiseProductIsTheColumnWiseOneToTheBit) {
  // Rows in whole blocks of four and with a part block after them, rows of
  // different lengths in one block, and an empty row.
  for (const int rows : {12, 13, 50, 3}) {
    MatrixFC<double> A = SparseRandom(rows, 40, 5 + rows);
    for (int j = 0; j < 40; ++j) A(1, j) = 0.0;
    detail::SparseMirror mirror;
    mirror.Build(A);
    ASSERT_TRUE(mirror.sparse) << rows;
    const MatrixFC<double> x = osmira::test::RandomMatrix(40, 1, 6), y0 = osmira::test::RandomMatrix(rows, 1, 7);
    for (const double alpha : {1.0, -1.0, 0.7})
      for (const double beta : {0.0, 1.0, -1.0}) {
        MatrixFC<double> y(y0), expected(y0);
        mirror.Mul(x.GetData(), y.GetData(), alpha, beta);
        for (int i = 0; i < rows; ++i) expected[i] = beta == 0.0 ? 0.0 : expected[i] * beta;
        for (int j = 0; j < 40; ++j)
          for (int i = 0; i < rows; ++i)
            if (A(i, j) != 0.0) expected[i] += A(i, j) * (alpha * x[j]);
        osmira::test::ExpectMatrixNear(y, expected, 0.0);
      }
    MatrixFC<double> y(y0), expected(y0);
    mirror.SubtractMul(x.GetData(), y.GetData());
    for (int j = 0; j < 40; ++j)
      for (int i = 0; i < rows; ++i)
        if (A(i, j) != 0.0) expected[i] -= A(i, j) * x[j];
    osmira::test::ExpectMatrixNear(y, expected, 0.0);
    // Rows that end before others of their block take none of the others'
    // products, even one that is not a number.
    MatrixFC<double> infinite(x);
    infinite[0] = std::numeric_limits<double>::infinity();
    MatrixFC<double> z(rows, 1, 0.0);
    mirror.Mul(infinite.GetData(), z.GetData(), 1.0, 0.0);
    for (int i = 0; i < rows; ++i) EXPECT_EQ(std::isfinite(z[i]), A(i, 0) == 0.0) << rows << ": " << i;
  }
}

TEST(CvxKernels, ASparseMirrorExpandsToItsMatrix) {
  // Rows past the blocks of four and of 64, with entries whose bits a copy
  // through arithmetic would lose: a denormal, not a number. A -0 is no
  // entry of the mirror and comes back as +0, as the products take it.
  int expanded = 0;
  for (const int rows : {1, 3, 4, 5, 50, 63, 64, 65, 130})
    for (const int cols : {1, 7, 40}) {
      const std::string label = std::to_string(rows) + "x" + std::to_string(cols);
      MatrixFC<double> A = SparseRandom(rows, cols, rows + cols);
      const int count = A.GetNumberOfElements();
      A[count - 1] = -0.0;
      A[count / 2] = std::numeric_limits<double>::denorm_min();
      if (count > 2) A[1] = std::numeric_limits<double>::quiet_NaN();
      detail::SparseMirror mirror;
      mirror.Build(A);
      if (!mirror.sparse) continue;
      ++expanded;
      std::vector<double> whole(count, 7.0);
      mirror.Expand(whole.data());
      MatrixFC<double> expected(A);
      expected[count - 1] = 0.0;
      EXPECT_EQ(std::memcmp(whole.data(), expected.GetData(), sizeof(double) * count), 0) << label;
    }
  EXPECT_GT(expanded, 10);
}

TEST(CvxKernels, MirrorsOfOnePatternShareItAndKeepTheirOwnValues) {
  // Two matrices of one pattern, one of another, then the first again: a
  // mirror built later must neither change an earlier one nor take its
  // values, whatever pattern was built last.
  const MatrixFC<double> first = SparseRandom(12, 40, 21);
  MatrixFC<double> same = osmira::test::RandomMatrix(12, 40, 22);
  for (int e = 0; e < same.GetNumberOfElements(); ++e)
    if (first[e] == 0.0) same[e] = 0.0;
  const MatrixFC<double> other = SparseRandom(12, 40, 23);
  MatrixFC<double> shifted(12, 40, 0.0);
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 12; ++i) shifted(i, j) = other((i + 1) % 12, j);
  const MatrixFC<double>* matrices[] = {&first, &same, &shifted, &first};
  std::vector<detail::SparseMirror> mirrors(4);
  for (int k = 0; k < 4; ++k) mirrors[k].Build(*matrices[k]);
  const MatrixFC<double> x = osmira::test::RandomMatrix(40, 1, 24), y = osmira::test::RandomMatrix(12, 1, 25);
  const MatrixFC<double> weight = osmira::test::RandomMatrix(40, 1, 26);
  for (int k = 0; k < 4; ++k) {
    const MatrixFC<double>& A = *matrices[k];
    ASSERT_TRUE(mirrors[k].sparse) << k;
    MatrixFC<double> ax(12, 1, 0.0), aty(40, 1, 0.0), S(12, 12, 0.0);
    mirrors[k].Mul(x.GetData(), ax.GetData(), 1.0, 0.0);
    mirrors[k].AddMulT(y.GetData(), aty.GetData());
    mirrors[k].WeightedGram(weight.GetData(), S.GetData());
    MatrixFC<double> expectedAx(12, 1, 0.0), expectedAty(40, 1, 0.0), expectedS(12, 12, 0.0);
    for (int j = 0; j < 40; ++j)
      for (int i = 0; i < 12; ++i)
        if (A(i, j) != 0.0) {
          expectedAx[i] += A(i, j) * (1.0 * x[j]);
          expectedAty[j] += A(i, j) * y[i];
          for (int r = 0; r <= i; ++r)
            if (A(r, j) != 0.0) expectedS(i, r) += (weight[j] * A(i, j)) * A(r, j);
        }
    osmira::test::ExpectMatrixNear(ax, expectedAx, 0.0);
    osmira::test::ExpectMatrixNear(aty, expectedAty, 0.0);
    for (int j = 0; j < 12; ++j)
      for (int i = j; i < 12; ++i) EXPECT_EQ(S(i, j), expectedS(i, j)) << k << ": " << i << "," << j;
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
  MatrixFC<double> rx = osmira::test::RandomMatrix(n, 1, 49), ry = osmira::test::RandomMatrix(p, 1, 50), rz(m, 1, 0.0);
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

TEST(CvxKernels, TransposedProductsAreTheColumnSumsToTheBit) {
  // Columns of several lengths, one of them full (the group of long columns).
  MatrixFC<double> A = SparseRandom(12, 60, 5);
  for (int i = 0; i < 12; ++i) A(i, 7) = 0.5 + i;
  detail::SparseMirror mirror;
  mirror.Build(A);
  ASSERT_TRUE(mirror.sparse);
  const MatrixFC<double> x = osmira::test::RandomMatrix(12, 1, 8), y0 = osmira::test::RandomMatrix(60, 1, 9);
  const auto columnSum = [&](int j, double start) {
    double sum = start;
    for (int i = 0; i < 12; ++i)
      if (A(i, j) != 0.0) sum += A(i, j) * x[i];
    return sum;
  };
  for (const double alpha : {1.0, -1.0, 0.7})
    for (const double beta : {0.0, 1.0, -1.0}) {
      MatrixFC<double> y(y0), expected(y0);
      mirror.MulT(x.GetData(), y.GetData(), alpha, beta);
      for (int j = 0; j < 60; ++j) expected[j] = (beta == 0.0 ? 0.0 : beta * y0[j]) + alpha * columnSum(j, 0.0);
      osmira::test::ExpectMatrixNear(y, expected, 0.0);
    }
  MatrixFC<double> y(y0), expected(y0);
  mirror.AddMulT(x.GetData(), y.GetData());
  for (int j = 0; j < 60; ++j) expected[j] = columnSum(j, y0[j]);
  osmira::test::ExpectMatrixNear(y, expected, 0.0);
}

/// Rows x cols, column j holding the rows of pattern j % patterns (rows
/// r with (r + j % patterns) % 6 == 0 or r == j % patterns), after the
/// first `random` columns of SparseRandom: columns of one pattern come four
/// at a time and one by one, interleaved with those of other patterns.
MatrixFC<double> RepeatedPatterns(int rows, int cols, int patterns, int random, uint32_t seed) {
  MatrixFC<double> A = osmira::test::RandomMatrix(rows, cols, seed);
  const MatrixFC<double> scattered = SparseRandom(rows, cols, seed + 1);
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) {
      const int k = j % patterns;
      if (j < random)
        A(i, j) = scattered(i, j);
      else if ((i + k) % 6 != 0 && i != k)
        A(i, j) = 0.0;
    }
  return A;
}

TEST(CvxKernels, ColumnsOfOnePatternAreSummedAsEachAloneToTheBit) {
  // Patterns with fewer columns than a block, exactly one, a block and a
  // part, several; and an infinite y_i, which only the columns holding row
  // i may take.
  struct Case {
    int rows, cols, patterns, random;
  };
  for (const Case c : {Case{12, 60, 20, 0}, Case{12, 60, 15, 0}, Case{13, 61, 10, 7}, Case{50, 300, 7, 40},
                       Case{18, 23, 1, 0}, Case{70, 90, 3, 5}}) {
    const MatrixFC<double> A = RepeatedPatterns(c.rows, c.cols, c.patterns, c.random, 31 + c.cols);
    detail::SparseMirror mirror;
    mirror.Build(A);
    ASSERT_TRUE(mirror.sparse) << c.cols;
    MatrixFC<double> y = osmira::test::RandomMatrix(c.rows, 1, 32);
    const MatrixFC<double> x0 = osmira::test::RandomMatrix(c.cols, 1, 33);
    for (const bool infinite : {false, true}) {
      if (infinite) y[c.rows / 2] = std::numeric_limits<double>::infinity();
      MatrixFC<double> x(x0), expected(x0);
      mirror.AddMulT(y.GetData(), x.GetData());
      for (int j = 0; j < c.cols; ++j)
        for (int i = 0; i < c.rows; ++i)
          if (A(i, j) != 0.0) expected[j] += A(i, j) * y[i];
      for (int j = 0; j < c.cols; ++j)
        EXPECT_EQ(std::memcmp(&x[j], &expected[j], sizeof(double)), 0) << c.cols << ": " << j << " " << x[j];
      MatrixFC<double> sums(c.cols, 1, 0.0), expectedSums(c.cols, 1, 0.0);
      mirror.MulT(y.GetData(), sums.GetData(), 1.0, 0.0);
      for (int j = 0; j < c.cols; ++j) {
        double sum = 0.0;
        for (int i = 0; i < c.rows; ++i)
          if (A(i, j) != 0.0) sum += A(i, j) * y[i];
        expectedSums[j] = 0.0 + sum;
      }
      for (int j = 0; j < c.cols; ++j)
        EXPECT_EQ(std::memcmp(&sums[j], &expectedSums[j], sizeof(double)), 0) << c.cols << ": " << j << " " << sums[j];
    }
  }
}

/// Bound rows of n variables: lower and upper bounds in two blocks, or the
/// same rows in another order, with the last variable unbounded.
MatrixCCS<double> BoundRowsMatrix(int n, bool shuffled) {
  const int m = 2 * (n - 1);
  std::vector<int> row(m);
  for (int r = 0; r < m; ++r) row[r] = shuffled ? (7 * r + 3) % m : r;
  std::vector<int> starts(n + 1, 0), rows;
  std::vector<double> values;
  for (int j = 0; j + 1 < n; ++j) {
    std::vector<int> pair = {row[j], row[n - 1 + j]};
    std::sort(pair.begin(), pair.end());
    rows.insert(rows.end(), pair.begin(), pair.end());
    values.insert(values.end(), {-1.0 - 0.1 * j, 1.0 + 0.2 * j});
    starts[j + 1] = static_cast<int>(rows.size());
  }
  starts[n] = starts[n - 1];
  return MatrixCCS<double>(m, n, static_cast<int>(rows.size()), starts.data(), rows.data(), values.data());
}

TEST(CvxKernels, BoundRowProductsAreTheGeneralOnesToTheBit) {
  for (const bool shuffled : {false, true}) {
    const MatrixCCS<double> G = BoundRowsMatrix(20, shuffled);
    ASSERT_TRUE(detail::HasSingleEntryRows(G));
    detail::BoundRowsLayout layout;
    layout.Build(G);
    EXPECT_EQ(layout.runs.size(), shuffled ? 38u : 2u);
    const MatrixFC<double> x = osmira::test::RandomMatrix(20, 1, 11), z = osmira::test::RandomMatrix(38, 1, 12);
    for (const double alpha : {1.0, -0.3})
      for (const double beta : {0.0, 1.0, 2.5}) {
        MatrixFC<double> gz = osmira::test::RandomMatrix(38, 1, 13), expectedZ(gz);
        layout.Mul(x.GetData(), gz.GetData(), alpha, beta);
        detail::MulSparse(G, x.GetData(), expectedZ.GetData(), false, alpha, beta);
        osmira::test::ExpectMatrixNear(gz, expectedZ, 0.0);
        MatrixFC<double> gx = osmira::test::RandomMatrix(20, 1, 14), expectedX(gx);
        layout.MulT(z.GetData(), gx.GetData(), alpha, beta);
        detail::MulSparse(G, z.GetData(), expectedX.GetData(), true, alpha, beta);
        osmira::test::ExpectMatrixNear(gx, expectedX, 0.0);
      }
  }
}

TEST(CvxKernels, WeightedGramIsTheSumOfColumnProductsToTheBit) {
  // Short columns (the plan of products) and a few long ones (column by
  // column).
  MatrixFC<double> longColumns(64, 40, 0.0);
  for (int c = 0; c < 40; ++c)
    for (int k = 0; k < 2; ++k) longColumns((7 * c + 13 * k) % 64, c) = 0.5 + 0.1 * c - k;
  for (const int c : {3, 17, 30})
    for (int i = 0; i < 64; ++i) longColumns(i, c) = 0.25 + i % 5;
  for (const MatrixFC<double>& A : {SparseRandom(12, 40, 15), longColumns}) {
    const int n = A.GetRows();
    detail::SparseMirror mirror;
    mirror.Build(A);
    ASSERT_TRUE(mirror.sparse);
    const MatrixFC<double> weight = osmira::test::RandomMatrix(40, 1, 16);
    MatrixFC<double> gram(n, n, 0.0);
    for (int c = 0; c < 40; ++c)
      for (int a = 0; a < n; ++a)
        for (int b = 0; b <= a; ++b)
          if (A(a, c) != 0.0 && A(b, c) != 0.0) gram(a, b) += (weight[c] * A(a, c)) * A(b, c);
    MatrixFC<double> S(n, n, 7.0);
    mirror.WeightedGram(weight.GetData(), S.GetData());
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) EXPECT_EQ(S(i, j), gram(i, j)) << n << " rows: " << i << "," << j;
  }
}

/// The factor column by column, each column updated by the earlier ones in
/// blocks of four (the four products summed, then subtracted) and the
/// columns of an unfinished block one at a time, then scaled by the
/// reciprocal of its root, which the diagonal keeps; and the two sweeps
/// column by column, multiplying by it.
void ReferenceFactorAndSolve(MatrixFC<double>& L, std::vector<double>& v) {
  const int n = L.GetRows();
  for (int j = 0; j < n; ++j) {
    const int blocks = j / 4 * 4;
    for (int k = 0; k < blocks; k += 4)
      for (int i = j; i < n; ++i)
        L(i, j) -=
            L(j, k) * L(i, k) + L(j, k + 1) * L(i, k + 1) + L(j, k + 2) * L(i, k + 2) + L(j, k + 3) * L(i, k + 3);
    for (int k = blocks; k < j; ++k)
      for (int i = j; i < n; ++i) L(i, j) -= L(j, k) * L(i, k);
    const double inverse = 1.0 / std::sqrt(L(j, j));
    L(j, j) = inverse;
    for (int i = j + 1; i < n; ++i) L(i, j) *= inverse;
  }
  for (int j = 0; j < n; ++j) {
    v[j] *= L(j, j);
    for (int i = j + 1; i < n; ++i) v[i] -= L(i, j) * v[j];
  }
  for (int j = n - 1; j >= 0; --j) {
    v[j] *= L(j, j);
    for (int i = 0; i < j; ++i) v[i] -= L(j, i) * v[j];
  }
}

TEST(CvxKernels, SmallCholeskyAndItsSolveAreTheColumnByColumnOnesToTheBit) {
  // Every fixed order up to 8, and orders around the panels of four, the
  // windows moved back to the last row and the next panel's update spread
  // over the columns of this one.
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 50, 51, 66, 127, 128}) {
    const MatrixFC<double> M = osmira::test::RandomSpdMatrix(n, 70 + n);
    MatrixFC<double> L(M), reference(M);
    const MatrixFC<double> b = osmira::test::RandomMatrix(n, 1, 90 + n);
    std::vector<double> v(b.GetData(), b.GetData() + n), expected(v);
    ASSERT_TRUE(detail::SmallCholesky(L)) << n;
    ReferenceFactorAndSolve(reference, expected);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) ASSERT_EQ(L(i, j), reference(i, j)) << "order " << n << ": " << i << "," << j;
    detail::SmallCholeskySolve(L, v.data());
    for (int i = 0; i < n; ++i) EXPECT_EQ(v[i], expected[i]) << "order " << n << ": " << i;
  }
}

TEST(CvxKernels, SmallCholeskyInverseIsTheColumnByColumnSolvesOfTheUnitVectorsToTheBit) {
  // Four columns at a time, the last group short of four at most orders;
  // the columns lie a stride apart, and the rows between them are not the
  // kernel's to write. Above 128 rows it solves column by column with
  // LAPACK's factor.
  for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 17, 45, 128, 130}) {
    const MatrixFC<double> M = osmira::test::RandomSpdMatrix(n, 300 + n);
    MatrixFC<double> L(M);
    ASSERT_TRUE(detail::SmallCholesky(L)) << n;
    const int stride = n + 3;
    constexpr double kUntouched = -7.5;
    std::vector<double> inverse(static_cast<size_t>(stride) * n, kUntouched);
    detail::SmallCholeskyInverse(L, inverse.data(), stride);
    std::vector<double> expected(n);
    for (int j = 0; j < n; ++j) {
      std::fill(expected.begin(), expected.end(), 0.0);
      expected[j] = 1.0;
      if (n <= 128) {
        // The two sweeps column by column, with the factor's lower triangle.
        for (int k = 0; k < n; ++k) {
          expected[k] *= L(k, k);
          for (int i = k + 1; i < n; ++i) expected[i] -= L(i, k) * expected[k];
        }
        for (int k = n - 1; k >= 0; --k) {
          expected[k] *= L(k, k);
          for (int i = 0; i < k; ++i) expected[i] -= L(k, i) * expected[k];
        }
      } else {
        detail::SmallCholeskySolve(L, expected.data());
      }
      const double* column = inverse.data() + static_cast<size_t>(j) * stride;
      for (int i = 0; i < n; ++i) ASSERT_EQ(column[i], expected[i]) << "order " << n << ": " << i << "," << j;
      for (int i = n; i < stride; ++i) ASSERT_EQ(column[i], kUntouched) << "order " << n << ", column " << j;
    }
  }
}

TEST(CvxKernels, SmallCholeskyRowsPastOneLastPanelAreTheColumnByColumnOnesToTheBit) {
  // Orders 5 to 7 finish the one to three rows below their only panel one
  // row at a time, and their backward sweep takes the columns past the
  // block of four one at a time: a term taken out of its place there
  // changes the last bit of some entries only, so many matrices are
  // compared.
  for (const int n : {5, 6, 7})
    for (uint32_t seed = 0; seed < 200; ++seed) {
      const MatrixFC<double> M = osmira::test::RandomSpdMatrix(n, 1000 + seed);
      const MatrixFC<double> b = osmira::test::RandomMatrix(n, 1, 2000 + seed);
      MatrixFC<double> L(M), reference(M);
      std::vector<double> v(b.GetData(), b.GetData() + n), expected(v);
      ASSERT_TRUE(detail::SmallCholesky(L)) << n;
      ReferenceFactorAndSolve(reference, expected);
      for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i)
          ASSERT_EQ(L(i, j), reference(i, j)) << "order " << n << ", seed " << seed << ": " << i << "," << j;
      detail::SmallCholeskySolve(L, v.data());
      for (int i = 0; i < n; ++i) ASSERT_EQ(v[i], expected[i]) << "order " << n << ", seed " << seed << ": " << i;
    }
}

TEST(CvxKernels, SmallCholeskyAgreesWithAPlainFactorAndSolves) {
  // Orders around the blocks of four and the windows moved back to the last
  // row, up to the largest order of the small kernel.
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 50, 63, 64, 127, 128}) {
    const MatrixFC<double> M = osmira::test::RandomSpdMatrix(n, 20 + n);
    MatrixFC<double> L(M), plain(M);
    ASSERT_TRUE(detail::SmallCholesky(L)) << n;
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < j; ++k)
        for (int i = j; i < n; ++i) plain(i, j) -= plain(j, k) * plain(i, k);
      plain(j, j) = std::sqrt(plain(j, j));
      for (int i = j + 1; i < n; ++i) plain(i, j) /= plain(j, j);
    }
    // The diagonal holds the reciprocals of the factor's, for the solves.
    double largest = 0.0;
    for (int j = 0; j < n; ++j) {
      largest = std::max(largest, std::fabs(L(j, j) * plain(j, j) - 1.0));
      for (int i = j + 1; i < n; ++i)
        largest = std::max(largest, std::fabs(L(i, j) - plain(i, j)) / std::fabs(plain(j, j)));
    }
    EXPECT_LT(largest, 1e-12) << n;
    const MatrixFC<double> b = osmira::test::RandomMatrix(n, 1, 40 + n);
    MatrixFC<double> v(b), residual(b);
    detail::SmallCholeskySolve(L, v.GetData());
    M.Gemv(v, residual, 'N', 1.0, -1.0);
    EXPECT_LT(residual.Nrm2(), 1e-10 * b.Nrm2()) << n;
  }
  MatrixFC<double> indefinite = osmira::test::RandomSpdMatrix(9, 3);
  indefinite(6, 6) = -1.0;
  EXPECT_FALSE(detail::SmallCholesky(indefinite));
  // A pivot that is not positive in the first, a middle and the last
  // panel, and in a column after the panels.
  for (const int bad : {1, 22, 45, 49}) {
    MatrixFC<double> M = osmira::test::RandomSpdMatrix(50, 5);
    M(bad, bad) = -1.0;
    EXPECT_FALSE(detail::SmallCholesky(M)) << "pivot " << bad;
  }
}

TEST(CvxKernels, SmallDenseProductAgreesWithBlasForEveryBeta) {
  // Sizes on both sides of the loop's limit; beta = 0 must overwrite y even
  // when it holds NaN, as BLAS does.
  struct Case {
    int rows, cols;
  };
  const Case cases[] = {{4, 18}, {18, 4}, {1, 1}, {0, 5}, {5, 0}, {40, 30}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : cases)
    for (const bool transposed : {false, true})
      for (const double beta : {0.0, 1.0, -0.5}) {
        const MatrixFC<double> M = osmira::test::RandomMatrix(c.rows, c.cols, 7);
        const int in = transposed ? c.rows : c.cols, out = transposed ? c.cols : c.rows;
        const MatrixFC<double> x = osmira::test::RandomMatrix(in, 1, 8);
        MatrixFC<double> y = osmira::test::RandomMatrix(out, 1, 9), expected(y);
        if (beta == 0.0) y.Fill(nan);
        detail::MulDense(M, x.GetData(), expected.GetData(), transposed, 0.75, beta);
        detail::MulSmallDense(M, x.GetData(), y.GetData(), transposed, 0.75, beta);
        for (int i = 0; i < out; ++i)
          EXPECT_NEAR(y[i], expected[i], 1e-14) << c.rows << " x " << c.cols << " t " << transposed << " b " << beta;
      }
}

TEST(CvxKernels, ProductThroughColumnSpansIsThePlainOneToTheBit) {
  // Block-diagonal (the inverse of a string's stiffness over its axes), a
  // zero column, a band and a full matrix; spans found from the zeros. The
  // entries outside the spans are zero, so skipping them changes no bit.
  struct Case {
    const char* name;
    int n;
    bool (*zero)(int i, int j);
    std::vector<int> spans;
  };
  const Case cases[] = {
      {"blocks", 6, [](int i, int j) { return i / 3 != j / 3; }, {0, 3, 0, 3, 0, 3, 3, 6, 3, 6, 3, 6}},
      {"zero column", 4, [](int, int j) { return j == 2; }, {0, 4, 0, 4, 0, 0, 0, 4}},
      {"band", 5, [](int i, int j) { return i - j > 1 || j - i > 1; }, {0, 2, 0, 3, 1, 4, 2, 5, 3, 5}},
      {"inner zeros", 3, [](int i, int j) { return i == 1 && j != 1; }, {0, 3, 0, 3, 0, 3}},
      {"full", 4, [](int, int) { return false; }, {0, 4, 0, 4, 0, 4, 0, 4}},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : cases) {
    MatrixFC<double> M = osmira::test::RandomMatrix(c.n, c.n, 11);
    for (int j = 0; j < c.n; ++j)
      for (int i = 0; i < c.n; ++i)
        if (c.zero(i, j)) M(i, j) = 0.0;
    std::vector<int> spans;
    detail::FindColumnSpans(M, spans);
    EXPECT_EQ(spans, c.spans) << c.name;
    for (const double beta : {0.0, 1.0, -0.5}) {
      const MatrixFC<double> x = osmira::test::RandomMatrix(c.n, 1, 12);
      MatrixFC<double> y = osmira::test::RandomMatrix(c.n, 1, 13), expected(y);
      if (beta == 0.0) y.Fill(nan);
      detail::MulSmallDense(M, x.GetData(), expected.GetData(), false, 0.75, beta);
      detail::MulSpans(M, spans, x.GetData(), y.GetData(), 0.75, beta);
      for (int i = 0; i < c.n; ++i) EXPECT_EQ(y[i], expected[i]) << c.name << " beta " << beta << " row " << i;
    }
  }
  // Worth using only while the spans cover at most half of the matrix.
  MatrixFC<double> blocks(6, 6, 0.0), band(5, 5, 1.0);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) blocks(i, j) = i / 3 == j / 3 ? 1.0 : 0.0;
  std::vector<int> spans;
  detail::FindColumnSpans(blocks, spans);
  EXPECT_TRUE(detail::SpansWorthUsing(blocks, spans));
  detail::FindColumnSpans(band, spans);
  EXPECT_FALSE(detail::SpansWorthUsing(band, spans));
  EXPECT_FALSE(detail::SpansWorthUsing(blocks, spans)) << "spans of another matrix";
}

/// Whether two arrays hold the same bits (NaN and the sign of zero count).
bool SameBits(const double* a, const double* b, int count) {
  return std::memcmp(a, b, sizeof(double) * static_cast<size_t>(count)) == 0;
}

TEST(CvxKernels, SmallProductsTakeTheirTermsInThePlainOrder) {
  // The small products work several columns a pass; every element must
  // still take its terms one column at a time, as these plain loops do, so
  // that the result is the same to the bit: for every width around the
  // passes' multiples (up to 13 columns: the transposed product by eights,
  // fours and ones), spans of one to four alike columns, and values that
  // tell orders apart (large and small magnitudes, a signed zero, infinity).
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto value = [&](int k) {
    switch (k % 17) {
      case 3:
        return 1e17 * unit(random);
      case 7:
        return -0.0;
      case 11:
        return 1e-17 * unit(random);
      default:
        return unit(random);
    }
  };
  for (int rows = 1; rows <= 9; ++rows)
    for (int cols = 1; cols <= 13; ++cols)
      for (const double beta : {0.0, 1.0, -0.5}) {
        MatrixFC<double> M(rows, cols, 0.0);
        for (int k = 0; k < rows * cols; ++k) M[k] = value(k);
        if (rows * cols > 20) M[rows * cols / 2] = inf;
        std::vector<double> x(std::max(rows, cols)), y0(std::max(rows, cols));
        for (size_t k = 0; k < x.size(); ++k) x[k] = value(static_cast<int>(k) + 5), y0[k] = unit(random);
        const std::string what = std::to_string(rows) + " x " + std::to_string(cols) + " beta " + std::to_string(beta);
        // y := beta y + alpha M x, one column a pass.
        std::vector<double> plain(y0.begin(), y0.begin() + rows), got(plain);
        if (beta == 0.0) std::fill(got.begin(), got.end(), nan);
        for (int i = 0; i < rows; ++i) plain[i] = beta == 0.0 ? 0.0 : (beta == 1.0 ? plain[i] : plain[i] * beta);
        for (int j = 0; j < cols; ++j)
          for (int i = 0; i < rows; ++i) plain[i] += M(i, j) * (0.75 * x[j]);
        detail::MulSmallDense(M, x.data(), got.data(), false, 0.75, beta);
        EXPECT_TRUE(SameBits(got.data(), plain.data(), rows)) << what;
        // With alpha 1, which the short columns leave out of their terms.
        std::vector<double> byOne(y0.begin(), y0.begin() + rows), gotUnit(byOne);
        if (beta == 0.0) std::fill(gotUnit.begin(), gotUnit.end(), nan);
        for (int i = 0; i < rows; ++i) byOne[i] = beta == 0.0 ? 0.0 : (beta == 1.0 ? byOne[i] : byOne[i] * beta);
        for (int j = 0; j < cols; ++j)
          for (int i = 0; i < rows; ++i) byOne[i] += M(i, j) * (1.0 * x[j]);
        detail::MulSmallDense(M, x.data(), gotUnit.data(), false, 1.0, beta);
        EXPECT_TRUE(SameBits(gotUnit.data(), byOne.data(), rows)) << "alpha 1 " << what;
        // y := beta y + alpha M^T x, one column's sum in row order.
        std::vector<double> dots(y0.begin(), y0.begin() + cols), gotDots(dots);
        if (beta == 0.0) std::fill(gotDots.begin(), gotDots.end(), nan);
        for (int j = 0; j < cols; ++j) {
          double sum = 0.0;
          for (int i = 0; i < rows; ++i) sum += M(i, j) * x[i];
          dots[j] = (beta == 0.0 ? 0.0 : beta * dots[j]) + 0.75 * sum;
        }
        detail::MulSmallDense(M, x.data(), gotDots.data(), true, 0.75, beta);
        EXPECT_TRUE(SameBits(gotDots.data(), dots.data(), cols)) << "transposed " << what;
        // The same through a copy of M^T, its sums side by side.
        MatrixFC<double> Mt(cols, rows, 0.0);
        for (int j = 0; j < cols; ++j)
          for (int i = 0; i < rows; ++i) Mt(j, i) = M(i, j);
        std::vector<double> viaCopy(y0.begin(), y0.begin() + cols);
        if (beta == 0.0) std::fill(viaCopy.begin(), viaCopy.end(), nan);
        detail::MulSmallTransposedCopy(Mt, x.data(), viaCopy.data(), 0.75, beta);
        EXPECT_TRUE(SameBits(viaCopy.data(), dots.data(), cols)) << "transposed copy " << what;
      }
  // A sum that comes out zero, times a negative alpha, over y it overwrites:
  // 0 + (-0) is +0, which a product that drops the addition would miss.
  for (int rows = 1; rows <= 9; ++rows)
    for (int cols = 1; cols <= 9; ++cols) {
      MatrixFC<double> M(rows, cols, 0.0);
      for (int k = 0; k < rows * cols; ++k) M[k] = k % rows == 0 ? 0.5 : (k % 2 == 0 ? -0.0 : 0.0);
      const std::vector<double> x(std::max(rows, cols), 0.0);
      std::vector<double> got(std::max(rows, cols), nan), viaCopy(got);
      detail::MulSmallDense(M, x.data(), got.data(), true, -1.0, 0.0);
      MatrixFC<double> Mt(cols, rows, 0.0);
      for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) Mt(j, i) = M(i, j);
      detail::MulSmallTransposedCopy(Mt, x.data(), viaCopy.data(), -1.0, 0.0);
      for (int j = 0; j < cols; ++j) {
        EXPECT_FALSE(std::signbit(got[j])) << rows << " x " << cols << " column " << j;
        EXPECT_FALSE(std::signbit(viaCopy[j])) << "transposed copy " << rows << " x " << cols << " column " << j;
      }
    }
  // Spans: block-diagonal blocks of one to four columns (a string's inverse
  // stiffness over its axes, as 3 x 6 in a reduced wrapping problem), with
  // the columns of a run sharing their span, and runs broken by one column
  // of another span. The grouped product takes blocks of fewer than four
  // rows one row at a time, five to sixteen in two to four windows of four
  // side by side and more in windows of four one after the other, the last
  // window overlapping the one before where the rows are not a multiple of
  // four: blocks of every kind, first, in the middle and last. Each layout
  // three ways: with one column whose span reaches past its block, as bare
  // blocks (each row summed by one group alone, which with beta 0 starts
  // from zero without writing y first) and with its second block, or its
  // only one, all zeros (rows no group sums, which beta 0 must still clear).
  const std::vector<std::vector<int>> layouts = {{6, 6, 6}, {1, 2, 3, 4}, {4, 1, 4}, {2, 2, 5, 1}, {3},
                                                 {7, 2},    {8, 5},       {4, 4},    {9, 13, 2},   {5, 11, 1},
                                                 {12},      {16},         {17, 3},   {2, 21}};
  enum class Shape { kReachingColumn, kBareBlocks, kZeroBlock };
  for (const std::vector<int>& blocks : layouts)
    for (const Shape shape : {Shape::kReachingColumn, Shape::kBareBlocks, Shape::kZeroBlock}) {
      int n = 0;
      for (const int b : blocks) n += b;
      MatrixFC<double> M(n, n, 0.0);
      int at = 0;
      for (size_t k = 0; k < blocks.size(); ++k) {
        const int b = blocks[k];
        const bool zero = shape == Shape::kZeroBlock && k == std::min<size_t>(1, blocks.size() - 1);
        for (int j = at; j < at + b; ++j)
          for (int i = at; i < at + b; ++i) {
            M(i, j) = zero ? 0.0 : value(i * n + j);
            // Bare blocks keep every column's span to its block: no zero at its ends.
            if (!zero && shape != Shape::kReachingColumn && (i == at || i == at + b - 1) && M(i, j) == 0.0)
              M(i, j) = 0.25;
          }
        at += b;
      }
      if (shape == Shape::kReachingColumn && n > 4) M(n - 1, 1) = 0.5;
      std::vector<int> spans;
      detail::FindColumnSpans(M, spans);
      std::vector<double> x(n);
      for (int k = 0; k < n; ++k) x[k] = value(k + 3);
      // alpha 1, as the solvers apply their inverses and Hessians, has a path
      // of its own.
      for (const double alpha : {-1.5, 1.0})
        for (const double beta : {0.0, 1.0, -0.5}) {
          std::vector<double> plain(n), got(n);
          for (int i = 0; i < n; ++i) plain[i] = got[i] = unit(random);
          if (beta == 0.0) std::fill(got.begin(), got.end(), nan);
          std::vector<double> grouped(got);
          for (int i = 0; i < n; ++i) plain[i] = beta == 0.0 ? 0.0 : (beta == 1.0 ? plain[i] : plain[i] * beta);
          for (int j = 0; j < n; ++j)
            for (int i = spans[2 * j]; i < spans[2 * j + 1]; ++i) plain[i] += M(i, j) * (alpha * x[j]);
          detail::MulSpans(M, spans, x.data(), got.data(), alpha, beta);
          EXPECT_TRUE(SameBits(got.data(), plain.data(), n))
              << n << " columns in " << blocks.size() << " blocks, alpha " << alpha << ", beta " << beta;
          std::vector<int> groups;
          detail::GroupColumnSpans(spans, groups);
          detail::MulSpanGroups(M, groups, x.data(), grouped.data(), alpha, beta);
          EXPECT_TRUE(SameBits(grouped.data(), plain.data(), n))
              << "grouped, " << n << " columns in " << blocks.size() << " blocks, shape " << static_cast<int>(shape)
              << ", alpha " << alpha << ", beta " << beta;
        }
    }
}

TEST(CvxKernels, ScaledReducedMatrixIsTheEntryFormulaToTheBit) {
  // M = I + D R D of the reduced elimination and the scaled columns of its
  // G^T, against the formula entry by entry: a -0 product off the diagonal
  // comes out +0 (the identity's zero added), and NaN and infinity pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int m = 1; m <= 9; ++m) {
    MatrixFC<double> R(m, m, 0.0), M(m, m, nan);
    std::vector<double> d(m);
    for (int k = 0; k < m * m; ++k) R[k] = k % 5 == 1 ? -0.0 : (k % 11 == 3 ? 1e200 : unit(random));
    if (m > 3) R(1, 2) = nan, R(2, 1) = inf;
    for (double& v : d) v = unit(random);
    detail::IdentityPlusScaled(R.GetData(), m, d.data(), M.GetData());
    MatrixFC<double> plain(m, m, 0.0);
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i) plain(i, j) = (i == j ? 1.0 : 0.0) + d[i] * R(i, j) * d[j];
    EXPECT_TRUE(SameBits(M.GetData(), plain.GetData(), m * m)) << "order " << m;
    // Columns in whole windows of four rows and with a last window moved
    // back over the one before.
    for (const int rows : {2 * m + 1, 4 * m}) {
      MatrixFC<double> from(rows, m, 0.0), to(rows, m, nan), scaled(rows, m, 0.0);
      for (int k = 0; k < rows * m; ++k) from[k] = k % 7 == 2 ? -0.0 : unit(random);
      detail::ScaleColumns(from.GetData(), rows, m, d.data(), to.GetData());
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < rows; ++j) scaled(j, i) = from(j, i) * d[i];
      EXPECT_TRUE(SameBits(to.GetData(), scaled.GetData(), rows * m)) << rows << " x " << m;
    }
  }
}

TEST(CvxKernels, ElementWiseSumAndNegationAreThePlainLoopsToTheBit) {
  // Counts below one window of four, whole windows and a last window moved
  // back over the one before; -0, NaN and infinity among the entries, NaN
  // in the output beforehand so that an entry left unwritten shows.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const int n : {0, 1, 3, 4, 5, 7, 8, 9, 20, 23}) {
    std::vector<double> a(n), b(n);
    for (int i = 0; i < n; ++i) {
      a[i] = i % 4 == 1 ? -0.0 : (i % 7 == 5 ? nan : 0.5 * i - 3.0);
      b[i] = i % 5 == 2 ? inf : (i % 3 == 0 ? -0.0 : 1.0 / (i + 1));
    }
    std::vector<double> sum(n + 1, nan), negated(n + 1, nan), plainSum(n + 1, nan), plainNegated(n + 1, nan);
    detail::Sum(a.data(), b.data(), n, sum.data());
    detail::Negated(a.data(), n, negated.data());
    for (int i = 0; i < n; ++i) plainSum[i] = a[i] + b[i], plainNegated[i] = -a[i];
    EXPECT_TRUE(SameBits(sum.data(), plainSum.data(), n + 1)) << n;
    EXPECT_TRUE(SameBits(negated.data(), plainNegated.data(), n + 1)) << n;
    // In place: a window moved back over rows already written would add
    // their terms twice.
    std::vector<double> added(a), plainAdded(a);
    added.push_back(nan), plainAdded.push_back(nan);
    detail::AddInPlace(b.data(), n, added.data());
    for (int i = 0; i < n; ++i) plainAdded[i] += b[i];
    EXPECT_TRUE(SameBits(added.data(), plainAdded.data(), n + 1)) << "in place " << n;
  }
}

TEST(CvxKernels, FixedOrderDispatchHandsEachOrderItsOwnInstance) {
  // Orders up to the bound get their own instance, every other one the
  // general instance: below 1, above the bound, and between a bound below
  // 8 and 8, where the cases fall through to it.
  for (const int n : {-1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 100}) {
    const auto given = [](auto order) { return static_cast<int>(order); };
    EXPECT_EQ(detail::ByFixedOrder<8>(n, given), n >= 1 && n <= 8 ? n : 0) << n;
    EXPECT_EQ(detail::ByFixedOrder<3>(n, given), n >= 1 && n <= 3 ? n : 0) << n;
    EXPECT_EQ(detail::ByFixedOrder<1>(n, given), n == 1 ? 1 : 0) << n;
  }
}

TEST(CvxKernels, TransposedCopyProductOfManyRowsIsTheColumnSumsToTheBit) {
  // The copy's sums run in vectors of four rows, up to eight vectors a pass
  // over the columns, the last vector moved back to end with the rows: row
  // counts around those bounds (fewer than four rows, each count of
  // vectors in one pass, a second pass, a short last pass whose moved-back
  // vector reaches into the first), each against a sum per row
  // in column order. y holds NaN where it is overwritten and values where
  // it is scaled, so a lane stored twice or read after its neighbour wrote
  // it shows.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const int rows : {1, 2, 3, 4, 5, 7, 12, 13, 17, 21, 25, 28, 29, 31, 32, 33, 34, 35, 36, 39, 41, 64, 66})
    for (const int cols : {1, 2, 5, 20})
      for (const double beta : {0.0, 1.0, -0.5}) {
        MatrixFC<double> Mt(rows, cols, 0.0);
        for (int k = 0; k < rows * cols; ++k) Mt[k] = k % 13 == 5 ? 1e16 * unit(random) : unit(random);
        std::vector<double> x(cols), y0(rows);
        for (double& v : x) v = unit(random);
        for (double& v : y0) v = beta == 0.0 ? nan : unit(random);
        std::vector<double> plain(y0), got(y0);
        for (int j = 0; j < rows; ++j) {
          double sum = 0.0;
          for (int i = 0; i < cols; ++i) sum += Mt(j, i) * x[i];
          plain[j] = (beta == 0.0 ? 0.0 : beta * plain[j]) + 1.25 * sum;
        }
        detail::MulSmallTransposedCopy(Mt, x.data(), got.data(), 1.25, beta);
        EXPECT_TRUE(SameBits(got.data(), plain.data(), rows)) << rows << " x " << cols << " beta " << beta;
      }
}

/// The small reduced solve by plain loops, one operation after another:
/// sums of HG^T x from 0 in column order, the scaling, the solve with M's
/// factor, then each row of Gs^T z from 0 over the columns and negated.
void PlainReducedSolve(const detail::ReducedSolveData& d, const MatrixFC<double>& L, const double* x, double* z,
                       double* w) {
  std::vector<double> sums(static_cast<size_t>(d.m) + 1, 0.0);
  for (int j = 0; j < d.n; ++j)
    for (int k = 0; k < d.m; ++k) sums[k] = sums[k] + d.hgT[k + j * d.m] * x[j];
  for (int k = 0; k < d.m; ++k) z[k] = z[k] * d.dinv[k] - d.dinv[k] * sums[k];
  if (d.m > 0) detail::SmallCholeskySolve(L, z);
  for (int i = 0; i < d.n; ++i) {
    double t = 0.0;
    for (int k = 0; k < d.m; ++k) t = t + d.gsT[i + k * d.n] * z[k];
    w[i] = -(x[i] + t);
  }
}

TEST(CvxKernels, SmallReducedSolveIsThePlainSequenceToTheBit) {
  // Every count of inequality rows the kernel takes (one or two windows of
  // four, or scalars, for the sums), and variables around the windows of
  // four of Gs^T z, up to the largest order of the small dense solver. A
  // second pass puts signed zeros where a sum that does not start from 0,
  // or a negation moved into the terms, gives another sign.
  std::mt19937 random(41);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), positive(0.25, 4.0);
  for (const bool zeros : {false, true})
    for (int m = 0; m <= detail::kReducedSolveMaxRows; ++m)
      for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 20, 21, 33, 64}) {
        std::vector<double> hgT(static_cast<size_t>(m) * n + 1), gsT(hgT.size()), dinv(m + 1);
        std::vector<double> x(n), z0(m + 1);
        for (double& v : hgT) v = zeros ? -0.0 : unit(random);
        for (double& v : gsT) v = zeros ? -0.0 : unit(random);
        for (double& v : dinv) v = positive(random);
        for (int j = 0; j < n; ++j) x[j] = zeros ? (j % 2 == 0 ? -0.0 : positive(random)) : unit(random);
        for (double& v : z0) v = zeros ? -0.0 : unit(random);
        MatrixFC<double> L = osmira::test::RandomSpdMatrix(std::max(m, 1), 300 + m);
        if (m > 0) {
          ASSERT_TRUE(detail::SmallCholesky(L));
        }
        const detail::ReducedSolveData data{hgT.data(), gsT.data(), L.GetData(), dinv.data(), m, n};
        std::vector<double> z(z0), expectedZ(z0), w(n, std::numeric_limits<double>::quiet_NaN()), expectedW(n);
        const std::vector<double> x0(x);
        PlainReducedSolve(data, L, x.data(), expectedZ.data(), expectedW.data());
        detail::SolveReducedSmall(data, x.data(), z.data(), w.data());
        const std::string what =
            std::to_string(m) + " rows, " + std::to_string(n) + " variables" + (zeros ? ", signed zeros" : "");
        EXPECT_TRUE(SameBits(z.data(), expectedZ.data(), m + 1)) << what;
        EXPECT_TRUE(SameBits(w.data(), expectedW.data(), n)) << what;
        EXPECT_TRUE(SameBits(x.data(), x0.data(), n)) << what;
      }
}

TEST(CvxKernels, SmallReducedSolveAppliesABlockDiagonalInverseAsTheSpanProduct) {
  // H^-1 block diagonal (a string's three axes): the kernel that ends with
  // x := H^-1 w gives what the span product gives after it, to the bit.
  // Groups that do not cut the rows in order into blocks of five to eight
  // are left to that product.
  struct Case {
    std::vector<int> blocks;
    bool taken;
  };
  const Case cases[] = {{{6, 6, 6}, true}, {{5, 8, 7}, true}, {{7}, true},  {{8, 5}, true},
                        {{4, 6}, false},   {{6, 9}, false},   {{3}, false}, {{6, 6, 0}, false}};
  std::mt19937 random(47);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), positive(0.25, 4.0);
  for (const Case& c : cases)
    for (const int m : {0, 3, 4, 5, 8}) {
      int n = 0;
      for (const int b : c.blocks) n += b;
      // A last block of 0 rows stands for a zero column after the blocks.
      const bool zeroColumn = c.blocks.back() == 0;
      if (zeroColumn) ++n;
      MatrixFC<double> inverse(n, n, 0.0);
      int at = 0;
      for (const int b : c.blocks) {
        for (int j = at; j < at + b; ++j)
          for (int i = at; i < at + b; ++i) inverse(i, j) = unit(random);
        at += b;
      }
      std::vector<int> spans, groups;
      detail::FindColumnSpans(inverse, spans);
      detail::GroupColumnSpans(spans, groups);
      const std::string what = std::to_string(n) + " variables, " + std::to_string(m) + " rows";
      ASSERT_EQ(detail::GroupsAreTwoWindowBlocks(groups, n), c.taken) << what;
      if (!c.taken) continue;
      std::vector<double> hgT(static_cast<size_t>(m) * n + 1), gsT(hgT.size()), dinv(m + 1), z0(m + 1), x0(n);
      for (std::vector<double>* v : {&hgT, &gsT, &z0, &x0})
        for (double& e : *v) e = unit(random);
      for (double& e : dinv) e = positive(random);
      MatrixFC<double> L = osmira::test::RandomSpdMatrix(std::max(m, 1), 500 + m);
      if (m > 0) {
        ASSERT_TRUE(detail::SmallCholesky(L));
      }
      detail::ReducedSolveData data{hgT.data(), gsT.data(), L.GetData(), dinv.data(), m, n};
      std::vector<double> z(z0), w(n), x(x0), expectedZ(z0), expectedW(n), expectedX(n);
      detail::SolveReducedSmall(data, x.data(), expectedZ.data(), expectedW.data());
      detail::MulSpanGroups(inverse, groups, expectedW.data(), expectedX.data(), 1.0, 0.0);
      data.inverse = inverse.GetData();
      data.blocks = groups.data();
      data.blockCount = static_cast<int>(groups.size() / 4);
      detail::SolveReducedSmall(data, x.data(), z.data(), w.data());
      EXPECT_TRUE(SameBits(z.data(), expectedZ.data(), m + 1)) << what;
      EXPECT_TRUE(SameBits(w.data(), expectedW.data(), n)) << what;
      EXPECT_TRUE(SameBits(x.data(), expectedX.data(), n)) << what;
      // And by plain loops: each row's sum from 0 over its block's columns.
      std::vector<double> plain(n, 0.0);
      for (int first = 0, k = 0; k < static_cast<int>(c.blocks.size()); first += c.blocks[k++])
        for (int i = first; i < first + c.blocks[k]; ++i)
          for (int j = first; j < first + c.blocks[k]; ++j) plain[i] = plain[i] + inverse(i, j) * w[j];
      EXPECT_TRUE(SameBits(x.data(), plain.data(), n)) << "plain " << what;
    }
}

TEST(CvxKernels, SmallResidualProductsAreThePlainSequenceToTheBit) {
  // rz := (start + G fx) - d o fz with G's terms in column order, and rx :=
  // rx + T fz with each row's sum from 0; rx is updated in place, so a
  // window moved back over rows already written would add twice. Without
  // d (the residuals of the iteration) start is rz itself.
  std::mt19937 random(43);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), positive(0.25, 4.0);
  for (const bool scaled : {true, false})
    for (int m = 0; m <= detail::kReducedSolveMaxRows; ++m)
      for (const int n : {1, 2, 3, 4, 5, 7, 8, 9, 20, 21, 33, 64}) {
        std::vector<double> g(static_cast<size_t>(m) * n + 1), t(g.size()), d(m + 1), start(m + 1), fz(m + 1);
        std::vector<double> fx(n), rx(n);
        for (std::vector<double>* v : {&g, &t, &start, &fz, &fx, &rx})
          for (double& e : *v) e = unit(random);
        for (double& e : d) e = positive(random);
        std::vector<double> expectedX(rx), expectedZ(m + 1, 0.0), rz(m + 1, 0.0);
        for (int k = 0; k < m; ++k) {
          double sum = start[k];
          for (int j = 0; j < n; ++j) sum = sum + g[k + j * m] * fx[j];
          expectedZ[k] = scaled ? sum - d[k] * fz[k] : sum;
        }
        for (int i = 0; i < n; ++i) {
          double sum = 0.0;
          for (int k = 0; k < m; ++k) sum = sum + t[i + k * n] * fz[k];
          expectedX[i] = rx[i] + sum;
        }
        if (!scaled) std::copy(start.begin(), start.begin() + m, rz.begin());
        const detail::SmallProductsData data{
            g.data(), t.data(), scaled ? d.data() : nullptr, scaled ? start.data() : rz.data(), m, n};
        detail::AddSmallProducts(data, fx.data(), fz.data(), rx.data(), rz.data());
        const std::string what =
            std::to_string(m) + " rows, " + std::to_string(n) + " variables" + (scaled ? "" : ", in place without d");
        EXPECT_TRUE(SameBits(rz.data(), expectedZ.data(), m + 1)) << what;
        EXPECT_TRUE(SameBits(rx.data(), expectedX.data(), n)) << what;
      }
}

}  // namespace
