/*
 * Pins down the dense matrices: when a resize keeps or replaces the memory block, which sizes and
 * indices are refused, and how elements are ordered in row-major and column-major storage. The
 * resize cases take one matrix through a list of shapes and compare its data pointer before and
 * after, so each step depends on the block left by the step before. The remaining cases check
 * block copies, element-wise arithmetic, copying and printing against small results worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "math/MatrixFC.h"
#include "math/MatrixFR.h"
#include "math/NumericalLibrary.h"
#include "tests/math/MathTestUtil.h"

namespace {

using AMath::LinAlg::CheckedIndex;
using AMath::LinAlg::MatrixFC;
using AMath::LinAlg::MatrixFR;
using AMath::LinAlg::Vector;
using osmira::test::ExpectMatrixNear;

TEST(MatrixF, ResizeToOtherShapeAllocatesSameShapeKeeps) {
  MatrixFC<double> m(2, 3, 7.0);
  const double* first = m.GetData();
  m.SetSize(3, 2);
  EXPECT_EQ(m.GetRows(), 3);
  EXPECT_EQ(m.GetCols(), 2);
  EXPECT_EQ(m.GetNumberOfElements(), 6);
  m.Fill(4.0);
  const double* second = m.GetData();
  // Asking for the shape the matrix already has changes nothing: the pointer and the values both
  // survive.
  m.SetSize(3, 2);
  EXPECT_EQ(m.GetData(), second);
  EXPECT_EQ(m[5], 4.0);
  (void)first;
}

TEST(MatrixF, ShapeChangesWithinTheBlockKeepItAndFarShrinksOrGrowthsReplaceIt) {
  // Solvers whose shapes change every step must not allocate each time, yet a
  // matrix shrunk from a large size must give its memory back.
  struct Case {
    int rows, cols;
    bool sameBlock;
  };
  // The order of the steps matters. 1000 x 20 uses 20000 of the 40000 elements and leaves no more
  // unused than it uses, so the block stays. 300 x 20 uses 6000 and would leave 34000, or 272000
  // bytes, unused; that is beyond both 64 KB and its own count, so a smaller block is made.
  const Case steps[] = {
      {40, 30, false},                      // first block: 1200 elements
      {30, 40, true},                       // same count, other shape
      {10, 10, true},                       // far smaller, but within the slack of 64 KB
      {40, 31, false},                      // more than the block holds
      {2000, 20, false}, {1000, 20, true},  // half: within the count itself
      {300, 20, false},                     // 6000 elements wasted beyond 64 KB and the count
      {0, 0, false},                        // released
  };
  MatrixFC<double> m;
  for (const Case& c : steps) {
    const double* before = m.GetData();
    m.SetSize(c.rows, c.cols);
    EXPECT_EQ(m.GetNumberOfElements(), c.rows * c.cols);
    if (c.rows * c.cols == 0) {
      // Without KeepBlockWhenEmpty an empty shape gives the block back at once, and the pointer
      // becomes null.
      EXPECT_EQ(m.GetData(), nullptr);
      continue;
    }
    EXPECT_EQ(m.GetData() == before, c.sameBlock) << c.rows << " x " << c.cols;
    // The whole new count is writable and readable.
    m.Fill(static_cast<double>(c.rows));
    for (int i = 0; i < m.GetNumberOfElements(); ++i) ASSERT_EQ(m[i], c.rows);
  }
}

TEST(MatrixF, AMatrixKeptWhenEmptyKeepsItsBlockThroughEmptyShapes) {
  // The rows of a per-step program fall to 0 at some steps and come back; the
  // block must outlast those steps, yet a large one is still given back.
  struct Case {
    int rows, cols;
    bool sameBlock;
  };
  // The first block holds 120 elements. 3 x 30 and 4 x 30 fit into it, also after an empty step,
  // while 5 x 30 needs 150 and forces a new one.
  const Case steps[] = {
      {4, 30, false},     // first block
      {0, 30, true},      // empty: kept
      {3, 30, true},      // back within the block
      {0, 1, true},       // empty in another shape
      {4, 30, true},      // the largest shape again
      {5, 30, false},     // more than the block holds
      {3000, 20, false},  // 480 KB
      {0, 20, false},     // empty, but far beyond the slack: released
      {2, 20, false},     // so made anew
  };
  MatrixFC<double> m;
  // Asked for before the first sizing, so it applies to the whole sequence below.
  m.KeepBlockWhenEmpty();
  for (const Case& c : steps) {
    const double* before = m.GetData();
    // The fill value has to reach every element even when the block is reused, since the old
    // content is still in it.
    m.ResizeAndFill(c.rows, c.cols, 2.0);
    EXPECT_EQ(m.GetRows(), c.rows);
    EXPECT_EQ(m.GetNumberOfElements(), c.rows * c.cols);
    EXPECT_EQ(m.GetData() == before, c.sameBlock) << c.rows << " x " << c.cols;
    for (int i = 0; i < m.GetNumberOfElements(); ++i) ASSERT_EQ(m[i], 2.0);
  }
  // Only the object asked for it: a copy releases its block when emptied.
  MatrixFC<double> copy(m);
  copy.SetSize(0, 0);
  EXPECT_EQ(copy.GetData(), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// The kept block is still allocated, so AddressSanitizer would not object to a read by itself. The
// report expected here needs the unused part to be poisoned, and a resize has to keep that marking
// in step with the element count.
TEST(MatrixFDeathTest, ReadOfAnEmptyKeptBlockIsCaught) {
  MatrixFC<double> m(4, 4, 1.0);
  m.KeepBlockWhenEmpty();
  m.SetSize(0, 4);
  const double* data = m.GetData();
  // Volatile keeps the compiler from dropping a read whose result is not used.
  volatile double sink = 0;
  EXPECT_DEATH(sink = data[0], "use-after-poison");
  (void)sink;
}

TEST(MatrixFDeathTest, ReadPastTheCountOfAKeptBlockIsCaught) {
  MatrixFC<double> m(10, 10, 1.0);
  m.SetSize(5, 5);
  const double* data = m.GetData();
  volatile double sink = 0;
  // Element 30 lies inside the block of 100 but past the 25 elements in use, so the marking must
  // begin at the count and not at the end of the block.
  EXPECT_DEATH(sink = data[30], "use-after-poison");
  (void)sink;
}
#endif

// A matrix without elements has a null data pointer, both by default and when made as 0 x 0.
TEST(MatrixF, EmptyMatrixHoldsNoBlock) {
  MatrixFC<double> m;
  EXPECT_EQ(m.GetData(), nullptr);
  MatrixFC<double> zero(0, 0);
  EXPECT_EQ(zero.GetData(), nullptr);
  EXPECT_EQ(zero.GetNumberOfElements(), 0);
}

TEST(MatrixF, BlocksAre64ByteAligned) {
  // One float is 4 bytes and 17 x 17 floats are 1156, neither a multiple of 64, so the alignment
  // must not depend on the size asked for.
  for (int n : {1, 3, 17, 100}) {
    MatrixFR<float> m(n, n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.GetData()) % 64, 0u) << n;
  }
}

// 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and look like an empty matrix.
TEST(MatrixF, ElementCountBeyondIntThrowsPositiveOverflow) {
  // 65536 x 65536 does not fit a 32-bit count; nothing may be allocated.
  EXPECT_THROW(MatrixFC<double>(65536, 65536), boost::numeric::positive_overflow);
  MatrixFC<double> m(2, 2, 1.0);
  // The count is checked before the matrix is touched, so after the exception the old shape and
  // values are still in place.
  EXPECT_THROW(m.SetSize(INT_MAX, 2), boost::numeric::positive_overflow);
  EXPECT_EQ(m.GetRows(), 2);  // unchanged by the failed resize
  EXPECT_EQ(m[3], 1.0);
  // Here the count overflows through one size alone: 2^31 is one more than INT_MAX. The next line
  // mixes the argument types, which must not bypass the check.
  EXPECT_THROW(MatrixFC<double>(size_t{1} << 31, size_t{1}), boost::numeric::positive_overflow);
  EXPECT_THROW(MatrixFC<double>(size_t{1} << 31, 1), boost::numeric::positive_overflow);
  // Cut to 32 bits, 2^32 would be 0, so the check has to come before the conversion to int.
  EXPECT_THROW(m.ResizeAndFillChecked(size_t{1}, size_t{1} << 32, 0.0), boost::numeric::positive_overflow);
}

TEST(MatrixF, NegativeSizeThrows) { EXPECT_THROW(MatrixFC<double>(-1, 3), boost::numeric::negative_overflow); }

TEST(MatrixF, AllocatorThrowsInsteadOfReturningNull) {
  // A size whose rounding to the alignment overflows can never be had.
  EXPECT_THROW(AMath::AllocAligned(SIZE_MAX - 3), std::bad_alloc);
  // Null stands for a request of zero bytes and not for a failure, which is reported by
  // std::bad_alloc.
  EXPECT_EQ(AMath::AllocAligned(0), nullptr);
}

TEST(MatrixF, ResizeAndFillFillsBothMatricesAndVectors) {
  MatrixFC<double> m;
  m.ResizeAndFill(2, 2, 3.5);
  Vector<double> v;
  v.ResizeAndFill(3, 1, -1.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], 3.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], -1.0);
}

TEST(MatrixF, CheckedIndexMapsMarkerAndRejectsLargeValues) {
  // SIZE_MAX is the unsigned form of the marker -1. It is far above INT_MAX, so it has to be
  // recognised before the range check, which would throw.
  EXPECT_EQ(CheckedIndex(SIZE_MAX), -1);
  EXPECT_EQ(CheckedIndex(size_t{INT_MAX}), INT_MAX);
  EXPECT_EQ(CheckedIndex(0), 0);
  EXPECT_THROW(CheckedIndex(size_t{INT_MAX} + 1), boost::numeric::positive_overflow);
}

MatrixFC<double> Counting(int rows, int cols) {
  // All elements start at 0, so a place that SetBlock did not write can be told from the source
  // values, which start at 1.
  MatrixFC<double> m(rows, cols, 0.0);
  return m;
}

TEST(MatrixF, SetBlockTable) {
  const double source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    const char* name;
    int r0, r1, c0, c1;
    bool transposed;
    double expected[12];  // 3 x 4, column-major
  };
  // Row and column ranges include both ends, and -1 as an end means the last one. In the first
  // case rows 1 to 2 of columns 2 to 3 are written; element (r, c) lies at r + 3 * c, so the four
  // values land at 7, 8, 10 and 11.
  const Case cases[] = {
      {"open ends to the last row and column", 1, -1, 2, -1, false, {0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 4}},
      {"end past the last row stops there", 0, 9, 3, 3, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"empty column range copies nothing", 0, 2, 2, 1, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"transposed reads row by row", 0, 1, 0, 1, true, {1, 3, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MatrixFC<double> m = Counting(3, 4);
    if (c.transposed)
      m.SetBlockTransposed(source, c.r0, c.r1, c.c0, c.c1);
    else
      m.SetBlock(source, c.r0, c.r1, c.c0, c.c1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], c.expected[i]) << c.name << " element " << i;
  }
}

TEST(MatrixF, SetBlockWithSizeTMarkerAndRowMajorBlock) {
  const double source[] = {1, 2, 3, 4};
  MatrixFC<double> m = Counting(2, 2);
  m.SetBlock(source, size_t{0}, SIZE_MAX, size_t{0}, SIZE_MAX);
  EXPECT_EQ(m(1, 0), 2.0);
  // One past INT_MAX is neither the marker nor a usable index: it throws and is not cut back to
  // the last row.
  EXPECT_THROW(m.SetBlock(source, size_t{0}, size_t{INT_MAX} + 1, size_t{0}, size_t{0}),
               boost::numeric::positive_overflow);
  MatrixFR<double> r(2, 2, 0.0);
  // The source is taken in the storage order of the target, so the second value goes to (0, 1)
  // here and to (1, 0) in the column-major matrix above.
  r.SetBlock(source, 0, -1, 0, -1);
  EXPECT_EQ(r(0, 1), 2.0);
  EXPECT_EQ(r[1], 2.0);
}

TEST(MatrixF, IntMatrixSetBlockIsColumnMajor) {
  const int source[] = {1, 2, 3, 4};
  MatrixFC<int> m(2, 2, 0);
  m.SetBlock(source, 0, 1, 0, 1);
  EXPECT_EQ(m(0, 1), 3);
}

TEST(MatrixF, ElementWiseOperations) {
  MatrixFC<double> a(2, 2), b(2, 2);
  for (int i = 0; i < 4; ++i) a[i] = i + 1, b[i] = 2.0;
  // The calls apply from left to right, and multiplying and then dividing by b cancel. For the
  // first element: 1 + 2 is 3, times 2 is 6, minus 2 is 4, and half of that is 2.
  a.Add(b).Scale(2.0).Subtract(b).MultiplyElements(b).DivideElements(b).DivideByScalar(2.0);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(a[i], ((i + 1 + 2) * 2 - 2) / 2.0);
  MatrixFC<double> c(2, 2);
  c.AssignValues(a);
  ExpectMatrixNear(c, a, 0.0);
  MatrixFC<int> n(1, 3, 2);
  n.Scale(3);
  EXPECT_EQ(n[2], 6);
}

TEST(MatrixF, SqrtElementsStopsAtFirstNegative) {
  MatrixFC<double> m(3, 1);
  m[0] = 4, m[1] = -1, m[2] = 9;
  // The elements before the negative one are already replaced and the rest are not, so after false
  // the matrix is partly changed.
  EXPECT_FALSE(m.SqrtElements());
  EXPECT_EQ(m[0], 2.0);
  EXPECT_EQ(m[1], -1.0);
  EXPECT_EQ(m[2], 9.0);
  m[1] = std::numeric_limits<double>::quiet_NaN();
  // NaN is not less than zero, so it does not stop the loop; true does not mean that the results
  // are numbers.
  EXPECT_TRUE(m.SqrtElements());
  EXPECT_TRUE(std::isnan(m[1]));
}

TEST(MatrixF, RowMajorToColumnMajorReorders) {
  const double values[] = {1, 2, 3, 4};
  // The flag true says that the values are listed row by row, so the rows are 1 2 and 3 4. The
  // column-major copy keeps each element at its row and column and therefore stores 1, 3, 2, 4.
  const MatrixFR<double> r(2, 2, values, true);
  const MatrixFC<double> c(r);
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 3.0);
  EXPECT_EQ(c[2], 2.0);
  EXPECT_EQ(c[3], 4.0);
  const MatrixFR<double> asLies(c);  // storage copied as it lies
  EXPECT_EQ(asLies[1], 3.0);
  // With false the same list is read column by column, which puts the 3 at (0, 1).
  const MatrixFR<double> fromColumnMajor(2, 2, values, false);
  EXPECT_EQ(fromColumnMajor(0, 1), 3.0);
}

TEST(MatrixF, TransposeSwapsSizes) {
  // A shape that is not square shows whether rows and columns are swapped along with the elements.
  MatrixFC<double> m = osmira::test::RandomMatrix(3, 5, 11);
  const MatrixFC<double> original(m);
  m.Transpose();
  ASSERT_EQ(m.GetRows(), 5);
  ASSERT_EQ(m.GetCols(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(m(c, r), original(r, c));
}

TEST(MatrixF, CopiesAreDeep) {
  MatrixFC<double> a(2, 2, 1.0);
  MatrixFC<double> b(a);
  b[0] = 5.0;
  EXPECT_EQ(a[0], 1.0);
  EXPECT_NE(a.GetData(), b.GetData());
  MatrixFC<double> c;
  c = a;
  EXPECT_EQ(c.GetRows(), 2);
  EXPECT_NE(c.GetData(), a.GetData());
}

TEST(MatrixF, VectorCopyFromTakesTheElementCount) {
  const MatrixFC<double> m(2, 3, 1.5);
  Vector<double> v;
  // The 2 x 3 matrix becomes one column of 6 elements; the shape of the source is not kept.
  v.CopyFrom(m);
  EXPECT_EQ(v.GetRows(), 6);
  EXPECT_EQ(v.GetCols(), 1);
  EXPECT_EQ(v[5], 1.5);
}

TEST(MatrixF, PrintTexts) {
  MatrixFC<double> c(2, 2);
  c(0, 0) = 1, c(0, 1) = 2, c(1, 0) = 3, c(1, 1) = 4;
  std::ostringstream columnMajor, rowMajor, vector;
  c.Print(columnMajor);
  MatrixFR<double>(c).Print(rowMajor);  // storage as it lies: the transposed matrix
  // A matrix prints a space after every element, also the last of a row, while the vector below
  // prints one element per line without it.
  EXPECT_EQ(columnMajor.str(), "1 2 \n3 4 \n");
  EXPECT_EQ(rowMajor.str(), "1 3 \n2 4 \n");
  Vector<double> v(2);
  v[0] = 0.5, v[1] = -2;
  v.Print(vector);
  EXPECT_EQ(vector.str(), "0.5\n-2\n");
}

TEST(MatrixF, CopyDoublesBothWidths) {
  const double source[] = {1, 2, 3};
  double a[3] = {}, b[3] = {};
  AMath::LinAlg::CopyDoubles(a, source, 3);
  // Takes the count as size_t where the call above takes an int. With a count of 2 the third
  // element must keep its 0.
  AMath::LinAlg::CopyDoubles(b, source, size_t{2});
  EXPECT_EQ(a[2], 3.0);
  EXPECT_EQ(b[1], 2.0);
  EXPECT_EQ(b[2], 0.0);
}

}  // namespace
