// Sparse operations against dense references on seeded random patterns.
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "math/MatrixCCS.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using osmira::test::ExpectMatrixNear;

/// A rows x cols matrix with about density of its entries non-zero.
MatrixFC<double> RandomSparseDense(int rows, int cols, double density, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0), coin(0.0, 1.0);
  MatrixFC<double> m(rows, cols, 0.0);
  // A value is drawn just for the positions the coin picks. The coin is below 1, so a density of
  // 1.0 fills the whole matrix.
  for (int i = 0; i < m.GetNumberOfElements(); ++i)
    if (coin(generator) < density) m[i] = uniform(generator);
  return m;
}

MatrixFC<double> Transposed(const MatrixFC<double>& m) {
  // Transpose works in place, so it is applied to a copy and the caller's matrix stays as it is.
  MatrixFC<double> t(m);
  t.Transpose();
  return t;
}

/// The kept triangle of a dense square matrix ('L' or 'U'), zeros elsewhere.
MatrixFC<double> Triangle(const MatrixFC<double>& m, char uplo) {
  MatrixFC<double> t(m);
  // On the diagonal r equals j and neither test holds, so the diagonal stays in both triangles.
  for (int j = 0; j < m.GetCols(); ++j)
    for (int r = 0; r < m.GetRows(); ++r)
      if (uplo == 'L' ? r < j : r > j) t(r, j) = 0.0;
  return t;
}

// The order must be strict: a row repeated within a column also gives false. Columns with no entry
// or one entry pass, as the inner loop starts at the second entry.
bool RowsAscending(const MatrixCCS<double>& m) {
  for (int j = 0; j < m.GetCols(); ++j)
    for (int p = m.GetColStarts()[j] + 1; p < m.GetColStarts()[j + 1]; ++p)
      if (m.GetRowIndices()[p] <= m.GetRowIndices()[p - 1]) return false;
  return true;
}

TEST(MatrixCCS, DenseConversionKeepsNaNDropsZeros) {
  MatrixFC<double> d(2, 2, 0.0);
  d(0, 0) = std::numeric_limits<double>::quiet_NaN();
  // Negative zero compares equal to zero and is dropped, while NaN compares unequal to everything
  // and is kept. That leaves two entries, the NaN in column 0 and the 3.0 in column 1, hence the
  // column start of 1 below.
  d(1, 0) = -0.0;
  d(1, 1) = 3.0;
  const MatrixCCS<double> s(d);
  EXPECT_EQ(s.GetNumberOfElements(), 2);
  EXPECT_TRUE(std::isnan(s.GetValues()[0]));
  EXPECT_EQ(s.GetRowIndices()[1], 1);
  EXPECT_EQ(s.GetColStarts()[1], 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.GetValues()) % 64, 0u);
}

TEST(MatrixCCS, CoordinatesTransposeAndAllocate) {
  // The triplets are listed by column with rows ascending inside a column, the order
  // ReadMatrixMarket also sorts into before it uses this constructor.
  const size_t rows[] = {2, 0, 1, 2}, cols[] = {0, 1, 1, 2};
  const double values[] = {1, 2, 3, 4};
  MatrixCCS<double> s(rows, cols, values, 3, 3, 4);
  MatrixFC<double> expected(3, 3, 0.0);
  expected(2, 0) = 1, expected(0, 1) = 2, expected(1, 1) = 3, expected(2, 2) = 4;
  ExpectMatrixNear(s.ToDense(), expected, 0.0);
  const auto t = s.Transpose();
  ExpectMatrixNear(t->ToDense(), Transposed(expected), 0.0);
  EXPECT_TRUE(RowsAscending(*t));
  const int list[] = {2, 0, 1};
  const auto picked = s.Transpose(list);  // row k of the result is column list[k]
  // list[0] is 2, and column 2 holds just the 4 in row 2, so it lands at (0, 2). Likewise list[2]
  // is 1, and the 2 in row 0 of column 1 lands at (2, 0).
  EXPECT_EQ(picked->ToDense()(0, 2), 4.0);
  EXPECT_EQ(picked->ToDense()(2, 0), 2.0);
  // The 10 is room for entries, not their number: after the call the matrix is empty, and its old
  // entries are gone.
  s.Allocate(3, 3, 10);
  EXPECT_EQ(s.GetNumberOfElements(), 0);
  // 2^31 is one more than an int can hold, so the size is refused by an exception instead of being
  // cut down to a negative number.
  EXPECT_THROW(s.Allocate(size_t{1} << 31, size_t{1}, size_t{1}), boost::numeric::positive_overflow);
}

TEST(MatrixCCS, AddScaledAgreesWithDenseAndKeepsCancelledEntries) {
  const MatrixFC<double> a = RandomSparseDense(9, 7, 0.3, 50), b = RandomSparseDense(9, 7, 0.3, 51);
  const MatrixCCS<double> A(a);
  MatrixCCS<double> B(b);
  // The argument is what changes, not the object: B becomes B - 2.5 * A. The patterns of A and B
  // differ, so the result has to hold the union of both.
  A.AddScaled(B, -2.5);
  MatrixFC<double> expected(a);
  expected.Scale(-2.5).Add(b);
  ExpectMatrixNear(B.ToDense(), expected, 1e-15);

  MatrixCCS<double> same(a);
  const int count = same.GetNumberOfElements();
  // Gives a - a, so each stored value cancels to zero. The entries must stay, which means the
  // pattern depends on the two input patterns and not on the values.
  A.AddScaled(same, -1.0);
  EXPECT_EQ(same.GetNumberOfElements(), count);  // explicit zeros stay stored
  for (int p = 0; p < count; ++p) EXPECT_EQ(same.GetValues()[p], 0.0);
}

TEST(MatrixCCS, GemvAndSymvLowerAgreeWithDense) {
  const MatrixFC<double> a = RandomSparseDense(8, 5, 0.4, 52);
  const MatrixCCS<double> A(a);
  for (char trans : {'N', 'T'}) {
    // A is 8 x 5, so 'N' takes 5 numbers to 8 and 'T' takes 8 to 5. y starts with random numbers
    // because beta is 0.5 and its old content is part of the result.
    const MatrixFC<double> x = osmira::test::RandomMatrix(trans == 'N' ? 5 : 8, 1, 53);
    MatrixFC<double> y = osmira::test::RandomMatrix(trans == 'N' ? 8 : 5, 1, 54), dense(y);
    A.Gemv(x, y, trans, 1.5, 0.5);
    a.Gemv(x, dense, trans, 1.5, 0.5);
    ExpectMatrixNear(y, dense, 1e-14);
  }
  MatrixFC<double> s = RandomSparseDense(6, 6, 0.5, 55);
  // Each upper entry is its mirrored lower one plus 1, so a product that read the upper triangle
  // would come out visibly different.
  for (int j = 0; j < 6; ++j)
    for (int r = 0; r < j; ++r) s(r, j) = s(j, r) + 1.0;  // upper entries that must be ignored
  // One matrix stores both triangles and the other just the lower one; SymvLower must give the
  // same result for both.
  const MatrixCCS<double> full(s), lower(Triangle(s, 'L'));
  MatrixFC<double> symmetric = Triangle(s, 'L');
  // The reference is the full symmetric matrix made from the lower triangle, so that the ordinary
  // dense product can be used.
  for (int j = 0; j < 6; ++j)
    for (int r = 0; r < j; ++r) symmetric(r, j) = symmetric(j, r);
  const MatrixFC<double> x = osmira::test::RandomMatrix(6, 1, 56);
  MatrixFC<double> y1(6, 1, 1.0), y2(6, 1, 1.0), dense(6, 1, 1.0);
  full.SymvLower(x, y1, 2.0, -1.0);
  lower.SymvLower(x, y2, 2.0, -1.0);
  symmetric.Gemv(x, dense, 'N', 2.0, -1.0);
  ExpectMatrixNear(y1, dense, 1e-14);
  ExpectMatrixNear(y2, dense, 1e-14);
}

TEST(MatrixCCS, SymmetricProductIsTheBranchingWalkToTheBit) {
  // The product passes over the upper entries by selection and gathers row
  // j in a register; it must equal, bit for bit, the walk that skips them
  // with a branch: for both triangles stored (rows ascending, as the
  // wrapping stiffness), the lower one only, columns with their rows out of
  // order, a repeated entry, a signed zero that a stray +0 would flip, and
  // an infinite x reached only through an upper entry.
  const auto walk = [](const MatrixCCS<double>& A, const MatrixFC<double>& x, MatrixFC<double>& y, double alpha,
                       double beta) {
    // The scaling by beta comes before the sums, and alpha is multiplied into the stored value
    // before x. Rounding depends on this order, so a change here changes the bits that are
    // compared.
    for (int k = 0; k < y.GetRows(); ++k) y[k] *= beta;
    for (int j = 0; j < A.GetCols(); ++j)
      for (int p = A.GetColStarts()[j]; p < A.GetColStarts()[j + 1]; ++p) {
        const int i = A.GetRowIndices()[p];
        if (i < j) continue;
        const double a = alpha * A.GetValues()[p];
        y[i] += a * x[j];
        // A lower entry also stands for its mirror image above the diagonal. A diagonal entry has
        // no mirror image, and without this test it would be added twice.
        if (i != j) y[j] += a * x[i];
      }
  };
  struct Case {
    const char* name;
    std::vector<int> starts, rows;
    std::vector<double> values;
  };
  // Column j: (row, value) pairs in stored order.
  const Case cases[] = {
      {"both triangles, a chain",
       {0, 2, 5, 8, 10},
       {0, 1, 0, 1, 2, 1, 2, 3, 2, 3},
       {4.0, -1.0, -1.0, 4.5, -1.25, -1.25, 5.0, -0.75, -0.75, 3.0}},
      {"lower only", {0, 3, 5, 6, 7}, {0, 2, 3, 1, 3, 2, 3}, {2.0, 0.5, -0.25, 3.0, 0.125, 1.5, 2.5}},
      {"rows out of order, a repeat",
       {0, 3, 7, 9, 11},
       {3, 0, 1, 2, 1, 0, 2, 2, 1, 0, 3},
       {0.3, 2.0, -0.6, 0.7, 1.5, -0.6, 0.1, 2.5, 0.9, 0.3, 1.75}},
      {"signed zeros", {0, 1, 2, 4, 5}, {0, 1, 0, 2, 3}, {-0.0, 1.0, 7.0, 2.0, -0.0}},
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : cases) {
    // The column starts have one more element than there are columns; the last one is the number
    // of entries.
    const int n = static_cast<int>(c.starts.size()) - 1;
    const MatrixCCS<double> A(n, n, static_cast<int>(c.values.size()), c.starts.data(), c.rows.data(), c.values.data());
    MatrixFC<double> x(n, 1, 0.0);
    // Gives about 0.3 for even and -0.4 for odd positions, with a small change per k, so that the
    // terms differ in sign and do not add up exactly.
    for (int k = 0; k < n; ++k) x[k] = 0.3 + 1e-9 * k - 0.7 * (k % 2);
    if (std::string(c.name) == "signed zeros") x[0] = inf;  // read only through the upper entry (0, 2)
    for (const double beta : {0.0, 1.0, -0.5}) {
      MatrixFC<double> expected(n, 1, 0.0), got(n, 1, 0.0);
      // Near 1e16 neighbouring doubles are 2 apart, so small terms are rounded away and the order
      // of the additions shows in the result. The odd elements start at -0.0: adding +0.0 to it
      // gives +0.0, which changes the sign bit.
      for (int k = 0; k < n; ++k) expected[k] = got[k] = (k % 2 ? -0.0 : 1e16 + k);
      walk(A, x, expected, 1.25, beta);
      A.SymvLower(x, got, 1.25, beta);
      // Compares bytes because == would take 0.0 and -0.0 as equal and a NaN as different from
      // itself.
      EXPECT_EQ(std::memcmp(expected.GetData(), got.GetData(), sizeof(double) * n), 0) << c.name << " beta " << beta;
    }
  }
}

TEST(MatrixCCS, GemmVariantsAgreeWithDense) {
  for (char ta : {'N', 'T'})
    for (char tb : {'N', 'T'}) {
      // Shapes are chosen so that op(A) is 6 x 4 and op(B) is 4 x 3 in all four combinations, and
      // C is 6 x 3 throughout.
      const MatrixFC<double> a = ta == 'N' ? RandomSparseDense(6, 4, 0.4, 57) : RandomSparseDense(4, 6, 0.4, 57);
      const MatrixFC<double> b =
          tb == 'N' ? osmira::test::RandomMatrix(4, 3, 58) : osmira::test::RandomMatrix(3, 4, 58);
      const MatrixFC<double> c = osmira::test::RandomMatrix(6, 3, 59);
      MatrixFC<double> sparseLeft(c), expected(c);
      // Computes 0.75 * op(A) * op(B) + 2 * C. Each route gets its own copy of c, since the
      // product overwrites it.
      MatrixCCS<double>(a).Gemm(b, sparseLeft, ta, tb, 0.75, 2.0);
      a.Gemm(b, expected, ta, tb, 0.75, 2.0);
      ExpectMatrixNear(sparseLeft, expected, 1e-14);

      // The same product with the sparse factor on the right.
      const MatrixFC<double> ad =
          ta == 'N' ? osmira::test::RandomMatrix(6, 4, 60) : osmira::test::RandomMatrix(4, 6, 60);
      const MatrixFC<double> bs = tb == 'N' ? RandomSparseDense(4, 3, 0.5, 61) : RandomSparseDense(3, 4, 0.5, 61);
      MatrixFC<double> sparseRight(c), expectedRight(c);
      // Here the dense matrix is the object and the sparse one the argument; the result still goes
      // into the second argument.
      ad.GemmSparseRight(MatrixCCS<double>(bs), sparseRight, ta, tb, 0.75, 2.0);
      ad.Gemm(bs, expectedRight, ta, tb, 0.75, 2.0);
      ExpectMatrixNear(sparseRight, expectedRight, 1e-14);
    }
}

TEST(MatrixCCS, GemmEmptyLeavesCAndZeroBetaMultiplies) {
  const MatrixCCS<double> A(RandomSparseDense(3, 2, 1.0, 62));
  // C is filled with NaN as a marker: it survives both when C is left alone and when it is
  // multiplied by 0.
  MatrixFC<double> B(2, 0), C(3, 2, std::numeric_limits<double>::quiet_NaN());
  A.Gemm(B, C, 'N', 'N', 1.0, 0.0);  // n = 0: C untouched
  EXPECT_TRUE(std::isnan(C[0]));
  MatrixFC<double> B2(2, 2, 1.0);
  // BLAS takes a beta of 0 as leave to overwrite C. This product does not, so a caller must put
  // finite numbers into C first, even with beta 0.
  A.Gemm(B2, C, 'N', 'N', 1.0, 0.0);  // the scaling is a multiplication: 0 * NaN
  EXPECT_TRUE(std::isnan(C[0]));
}

TEST(MatrixCCS, SyrkModesAgreeWithDense) {
  for (char trans : {'N', 'T'}) {
    const MatrixFC<double> a = RandomSparseDense(7, 5, 0.35, 63);
    // 'N' forms A * A^T, which is 7 x 7 here, and 'T' forms A^T * A, which is 5 x 5.
    const int n = trans == 'N' ? 7 : 5;
    MatrixFC<double> product(n, n, 0.0);
    a.Syrk(product, trans, 1.0, 0.0, 'L');
    // The dense product was asked for the lower triangle; mirroring it lets the same reference
    // serve the 'U' case further down.
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < j; ++r) product(r, j) = product(j, r);
    const MatrixCCS<double> A(a);

    // Build mode, beta 0: C's old pattern is ignored.
    MatrixCCS<double> C(RandomSparseDense(n, n, 0.5, 64));
    A.Syrk(C, trans, 2.0, 0.0, 'L', false);
    MatrixFC<double> expected = Triangle(product, 'L');
    expected.Scale(2.0);
    ExpectMatrixNear(C.ToDense(), expected, 1e-14);
    // Entries of the product come up in no particular row order, so ascending rows are checked as
    // a property of the built result.
    EXPECT_TRUE(RowsAscending(C));

    // Build mode, beta 1: the union of C's triangle and the product's.
    const MatrixFC<double> old = RandomSparseDense(n, n, 0.5, 65);
    MatrixCCS<double> D(old);
    A.Syrk(D, trans, 1.0, 1.0, 'U', false);
    MatrixFC<double> sum = Triangle(product, 'U');
    // Only the upper part of the old matrix counts: entries of D below the diagonal must be gone
    // after the call.
    sum.Add(Triangle(old, 'U'));
    ExpectMatrixNear(D.ToDense(), sum, 1e-14);

    // Reuse mode: the full lower pattern gets updated in place.
    MatrixFC<double> ones(n, n, 0.0);
    // A full lower triangle has a place for whatever entry the product yields, so nothing has to
    // be inserted in reuse mode.
    for (int j = 0; j < n; ++j)
      for (int r = j; r < n; ++r) ones(r, j) = 1.0;
    MatrixCCS<double> E(ones);
    A.Syrk(E, trans, 1.0, 3.0, 'L', true);
    MatrixFC<double> reused = Triangle(product, 'L');
    // Adding the ones three times stands for beta 3 times the old content.
    reused.Add(Triangle(ones, 'L')).Add(Triangle(ones, 'L')).Add(Triangle(ones, 'L'));
    ExpectMatrixNear(E.ToDense(), reused, 1e-14);
  }
}

TEST(MatrixCCS, SyrkIntoSparseStoresTheWholeTriangle) {
  const MatrixFC<double> a = osmira::test::RandomMatrix(3, 4, 66);
  MatrixCCS<double> C(RandomSparseDense(3, 3, 0.6, 67));
  const MatrixFC<double> old = C.ToDense();
  a.SyrkIntoSparse(C, 'N', 1.0, 2.0, 'L');
  // A 3 x 3 lower triangle has 3 + 2 + 1 entries, so the column starts are 0, 3, 5 and 6, although
  // C held a partly filled pattern before.
  EXPECT_EQ(C.GetNumberOfElements(), 6);
  EXPECT_EQ(C.GetColStarts()[1], 3);
  EXPECT_EQ(C.GetColStarts()[2], 5);
  EXPECT_EQ(C.GetColStarts()[3], 6);
  MatrixFC<double> expected = Triangle(old, 'L');
  a.Syrk(expected, 'N', 1.0, 2.0, 'L');
  ExpectMatrixNear(C.ToDense(), Triangle(expected, 'L'), 1e-14);
}

TEST(MatrixCCS, ArrayHelpers) {
  const double values[] = {1, -2, 3, -4, 5, -0.5};
  // 1 + 2 + 3 + 4 + 5 + 0.5 is 15.5. A count of 0 gives 0 for both functions.
  EXPECT_EQ(AMath::LinAlg::SumAbs(values, 6), 15.5);
  EXPECT_EQ(AMath::LinAlg::MaxAbs(values, 6), 5.0);
  EXPECT_EQ(AMath::LinAlg::SumAbs(values, 0), 0.0);
  EXPECT_EQ(AMath::LinAlg::MaxAbs(values, 0), 0.0);
  std::ostringstream column, grid;
  column << AMath::LinAlg::PrintDelimitedMatrix{3, 1, ' ', ';', values};
  // The values are read row by row: column by column the text would be "1 3;-2 -4;". The row
  // delimiter also follows the last row.
  grid << AMath::LinAlg::PrintDelimitedMatrix{2, 2, ' ', ';', values};
  EXPECT_EQ(column.str(), "1;-2;3;");
  EXPECT_EQ(grid.str(), "1 -2;3 -4;");
}

}  // namespace
