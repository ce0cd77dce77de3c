/*
 * Keeps a sparse matrix column by column: the entries of column j occupy positions colStarts_[j]
 * up to, but not including, colStarts_[j + 1] in the row index and value arrays, and the last
 * start is the entry count. Construction first allocates, which leaves every column empty, and
 * then fills the arrays; the products, the transpose and the dense conversion walk the columns in
 * that layout. A dense work vector with a list of occupied positions can take up one column at a
 * time.
 */
#include "math/MatrixCCS.h"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "math/NumericalLibrary.h"

namespace AMath::LinAlg {

namespace {

// Indices are stored as int, so a larger value throws instead of wrapping to a wrong position.
int CheckedInt(size_t value) {
  if (value > static_cast<size_t>(INT_MAX)) throw boost::numeric::positive_overflow();
  return static_cast<int>(value);
}

}  // namespace

MatrixCCS<double>::MatrixCCS(int rows, int cols, int capacity, const int* colStarts, const int* rowIndices,
                             const double* values) {
  Allocate(rows, cols, capacity);
  SetData(colStarts, rowIndices, values);
}

MatrixCCS<double>::MatrixCCS(size_t rows, size_t cols, size_t capacity, const size_t* colStarts,
                             const size_t* rowIndices, const double* values) {
  Allocate(rows, cols, capacity);
  SetData(colStarts, rowIndices, values);
}

MatrixCCS<double>::MatrixCCS(const size_t* rowIndices, const size_t* colIndices, const double* values, size_t rows,
                             size_t cols, size_t count) {
  Allocate(rows, cols, count);
  // Allocate has already thrown for a count above INT_MAX, so this cast keeps the value.
  const int n = static_cast<int>(count);
  std::vector<int> r(n), c(n);
  for (int i = 0; i < n; ++i) r[i] = CheckedInt(rowIndices[i]), c[i] = CheckedInt(colIndices[i]);
  // A counting sort by column: counts go one slot ahead, so that the running sum turns them into
  // starts. Columns {1, 0, 1} of a two-column matrix give {0, 1, 2}, then {0, 1, 3}, and the
  // triplets land at 1, 0 and 2. Triplets of one column keep their input order, and duplicates
  // stay separate entries.
  for (int i = 0; i < n; ++i) ++colStarts_[c[i] + 1];
  for (int j = 0; j < cols_; ++j) colStarts_[j + 1] += colStarts_[j];
  // Insertion advances a copy of the starts, because colStarts_ itself must remain as it is.
  std::vector<int> next(colStarts_, colStarts_ + cols_);
  for (int i = 0; i < n; ++i) {
    const int at = next[c[i]]++;
    rowIndices_[at] = r[i];
    values_[at] = values[i];
  }
}

MatrixCCS<double>::MatrixCCS(const MatrixFC<double>& D) {
  const int rows = D.GetRows(), cols = D.GetCols();
  int count = 0;
  // Counting first lets the arrays be allocated at their exact size. A NaN compares unequal to
  // zero and is stored; a negative zero is not.
  for (int i = 0; i < D.GetNumberOfElements(); ++i)
    if (D[i] != 0.0) ++count;
  Allocate(rows, cols, count);
  int at = 0;
  for (int j = 0; j < cols; ++j) {
    for (int i = 0; i < rows; ++i)
      if (D(i, j) != 0.0) {
        rowIndices_[at] = i;
        values_[at++] = D(i, j);
      }
    // Set for an empty column too, whose start and end then coincide.
    colStarts_[j + 1] = at;
  }
}

MatrixCCS<double>::MatrixCCS(const MatrixCCS& other) : Matrix<double>() {
  Allocate(other.rows_, other.cols_, other.GetNumberOfElements());
  SetData(other.colStarts_, other.rowIndices_, other.values_);
}

MatrixCCS<double>::~MatrixCCS() { Release(); }

void MatrixCCS<double>::Release() {
  FreeAligned(values_);
  delete[] rowIndices_;
  delete[] colStarts_;
  values_ = nullptr;
  rowIndices_ = colStarts_ = nullptr;
  capacity_ = 0;
}

void MatrixCCS<double>::Allocate(int rows, int cols, int capacity) {
  CheckedCount(rows, 1);
  // Widened before the addition, since cols + 1 would overflow an int at INT_MAX.
  CheckedCount(cols + int64_t{1}, 1);
  CheckedCount(capacity, 1);
  // The null test matters after Release, which drops the array but leaves cols_ unchanged.
  if (cols != cols_ || !colStarts_) {
    int* starts = new int[cols + 1];
    delete[] colStarts_;
    colStarts_ = starts;
  }
  std::fill(colStarts_, colStarts_ + cols + 1, 0);
  double* values = static_cast<double*>(AllocAligned(sizeof(double) * capacity));
  int* indices = new int[capacity > 0 ? capacity : 1]();
  FreeAligned(values_);
  delete[] rowIndices_;
  values_ = values;
  rowIndices_ = indices;
  capacity_ = capacity;
  cols_ = cols;
  rows_ = rows;
}

void MatrixCCS<double>::Allocate(size_t rows, size_t cols, size_t capacity) {
  Allocate(CheckedInt(rows), CheckedInt(cols), CheckedInt(capacity));
}

// The arrays must already have room for colStarts[cols_] entries; capacity_ is not consulted. If
// either rowIndices or values is null, the other is ignored too and the entries become zeros in
// row 0, while the given starts stay in force.
void MatrixCCS<double>::SetData(const int* colStarts, const int* rowIndices, const double* values) {
  if (colStarts)
    std::memcpy(colStarts_, colStarts, sizeof(int) * (cols_ + 1));
  else
    std::fill(colStarts_, colStarts_ + cols_ + 1, 0);
  const int count = colStarts_[cols_];
  if (rowIndices && values) {
    std::memcpy(rowIndices_, rowIndices, sizeof(int) * count);
    std::memcpy(values_, values, sizeof(double) * count);
  } else {
    std::fill(rowIndices_, rowIndices_ + count, 0);
    std::fill(values_, values_ + count, 0.0);
  }
}

void MatrixCCS<double>::SetData(const size_t* colStarts, const size_t* rowIndices, const double* values) {
  std::vector<int> starts, indices;
  if (colStarts) {
    starts.resize(cols_ + 1);
    for (int j = 0; j <= cols_; ++j) starts[j] = CheckedInt(colStarts[j]);
  }
  // The length of rowIndices is known only from the last start. Without starts nothing is
  // converted, and the int overload then copies no entries.
  if (rowIndices && colStarts) {
    indices.resize(starts[cols_]);
    for (int i = 0; i < starts[cols_]; ++i) indices[i] = CheckedInt(rowIndices[i]);
  }
  SetData(colStarts ? starts.data() : nullptr, rowIndices ? indices.data() : nullptr, values);
}

MatrixCCS<double>& MatrixCCS<double>::Assign(const MatrixCCS& other) {
  // Allocate frees the present arrays, which for a self-assignment would be the source.
  if (this == &other) return *this;
  const int count = other.GetNumberOfElements();
  Allocate(other.rows_, other.cols_, count);
  if (count > 0) {  // an empty matrix may hold no entry arrays at all
    std::memcpy(values_, other.values_, sizeof(double) * count);
    std::memcpy(rowIndices_, other.rowIndices_, sizeof(int) * count);
  }
  std::memcpy(colStarts_, other.colStarts_, sizeof(int) * (cols_ + 1));
  return *this;
}

// other must be a different matrix, as Release would otherwise discard the arrays to be taken. It
// keeps its dimensions but has no arrays afterwards, so it needs an Allocate before further use.
void MatrixCCS<double>::TakeFrom(MatrixCCS& other) {
  Release();
  values_ = other.values_, rowIndices_ = other.rowIndices_, colStarts_ = other.colStarts_;
  capacity_ = other.capacity_, rows_ = other.rows_, cols_ = other.cols_;
  other.values_ = nullptr, other.rowIndices_ = nullptr, other.colStarts_ = nullptr, other.capacity_ = 0;
}

MatrixFC<double> MatrixCCS<double>::ToDense() const {
  MatrixFC<double> D(rows_, cols_, 0.0);
  for (int j = 0; j < cols_; ++j)
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p) D(rowIndices_[p], j) = values_[p];
  return D;
}

// Row k of the result is column columnList[k] of this matrix, or column k without a list; {2, 0,
// 1} turns column 2 into row 0. The list must name each column exactly once, because the result is
// sized for every entry. As k rises, the row indices in each result column come out ascending,
// even if they were unsorted here.
std::unique_ptr<MatrixCCS<double>> MatrixCCS<double>::Transpose(const int* columnList) const {
  const int count = GetNumberOfElements();
  auto T = std::make_unique<MatrixCCS<double>>(cols_, rows_, count, nullptr, nullptr, nullptr);
  int* starts = T->colStarts_;
  for (int p = 0; p < count; ++p) ++starts[rowIndices_[p] + 1];
  for (int r = 0; r < rows_; ++r) starts[r + 1] += starts[r];
  std::vector<int> next(starts, starts + rows_);
  for (int k = 0; k < cols_; ++k) {
    const int c = columnList ? columnList[k] : k;
    for (int p = colStarts_[c]; p < colStarts_[c + 1]; ++p) {
      const int at = next[rowIndices_[p]]++;
      T->rowIndices_[at] = k;
      T->values_[at] = values_[p];
    }
  }
  return T;
}

void MatrixCCS<double>::Gemv(const MatrixF<double>& x, MatrixF<double>& y, char trans, double alpha,
                             double beta) const {
  // Scaled once before any term is added. x and y must not share storage, since x is read while y
  // changes.
  y.Scale(beta);
  const double* xv = x.GetData();
  double* yv = y.GetData();
  for (int j = 0; j < cols_; ++j)
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p) {
      const int i = rowIndices_[p];
      if (trans == 'N')
        yv[i] += (alpha * values_[p]) * xv[j];
      else
        yv[j] += (alpha * values_[p]) * xv[i];
    }
}

void MatrixCCS<double>::SymvLower(const MatrixF<double>& x, MatrixF<double>& y, double alpha, double beta) const {
  double* yv = y.GetData();
  for (int k = 0; k < y.GetRows(); ++k) yv[k] *= beta;
  const double* xv = x.GetData();
  // Entries above the diagonal (a matrix stored whole) are passed over by
  // selection, not by a branch the stored pattern would mispredict; row j
  // itself gathers in a register. Every element still receives its terms
  // in the order of a plain walk over the lower entries, so the sums are
  // the same to the bit.
  double sink = 0.0;
  for (int j = 0; j < cols_; ++j) {
    const double xj = xv[j];
    double yj = yv[j];
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p) {
      const int i = rowIndices_[p];
      const double a = alpha * values_[p];
      // An entry below the diagonal serves twice: i = 2, j = 0 adds a * x[0] to y[2] and, as its
      // mirror image, a * x[2] to y[0]. The diagonal entry counts once, its first product going to
      // sink.
      double* below = i > j ? yv + i : &sink;
      *below += a * xj;
      const double gathered = yj + a * xv[i];
      yj = i >= j ? gathered : yj;
    }
    // During the walk only elements after j are written, so the copy held in yj cannot become
    // outdated.
    yv[j] = yj;
  }
}

void MatrixCCS<double>::Gemm(const MatrixFC<double>& B, MatrixFC<double>& C, char transA, char transB, double alpha,
                             double beta, int m, int n, int, int, int, int, int, int, int) const {
  const bool plainA = transA == 'N', plainB = transB == 'N';
  if (m < 0) m = plainA ? rows_ : cols_;
  if (n < 0) n = plainB ? B.GetCols() : B.GetRows();
  if (m == 0 || n == 0) return;
  C.Scale(beta);
  const int bRows = B.GetRows(), bCols = B.GetCols();
  for (int j = 0; j < cols_; ++j)
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p) {
      const int i = rowIndices_[p];
      const double a = alpha * values_[p];
      const int target = plainA ? i : j, source = plainA ? j : i;
      if (plainB)
        for (int l = 0; l < bCols; ++l) C(target, l) += a * B(source, l);
      else
        for (int l = 0; l < bRows; ++l) C(target, l) += a * B(l, source);
    }
}

SPA<double>::SPA(int n)
    : Vector<double>(n), list_(new int[n > 0 ? n : 1]()), flags_(new unsigned char[n > 0 ? n : 1]()) {}

void SPA<double>::Clear() {
  // Resets only the listed flags, so the cost follows the occupied entries and not the vector's
  // length. Old values stay in data_; a position is valid only while its flag is set.
  for (int k = 0; k < occupied_; ++k) flags_[list_[k]] = 0;
  occupied_ = 0;
}

void SPA<double>::LoadColumn(const MatrixCCS<double>& M, int j) {
  Clear();
  const int* starts = M.GetColStarts();
  const int* rows = M.GetRowIndices();
  const double* values = M.GetValues();
  // The column's rows must be distinct and within the vector's length, as a repeated row would
  // take a second place in list_.
  for (int p = starts[j]; p < starts[j + 1]; ++p) {
    const int r = rows[p];
    flags_[r] = 1;
    data_[r] = values[p];
    list_[occupied_++] = r;
  }
}

double SumAbs(const double* values, int count) {
  double sum = 0.0;
  int i = 0;
  // The four terms are added from left to right, exactly as in a plain loop, so the rounding is
  // the same.
  for (; i + 4 <= count; i += 4)
    sum = sum + std::fabs(values[i]) + std::fabs(values[i + 1]) + std::fabs(values[i + 2]) + std::fabs(values[i + 3]);
  for (; i < count; ++i) sum += std::fabs(values[i]);
  return sum;
}

double MaxAbs(const double* values, int count) {
  double largest = 0.0;
  int i = 0;
  for (; i + 4 <= count; i += 4)
    largest = std::max(
        {largest, std::fabs(values[i]), std::fabs(values[i + 1]), std::fabs(values[i + 2]), std::fabs(values[i + 3])});
  for (; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
  return largest;
}

std::ostream& operator<<(std::ostream& out, const PrintDelimitedMatrix& m) {
  for (size_t r = 0; r < m.rows; ++r) {
    for (size_t c = 0; c < m.cols; ++c) {
      if (c > 0) out << m.colSeparator;
      out << m.data[r * m.cols + c];
    }
    // Written after the last row as well: 1 2 3 4 in two columns with "," and ";" prints 1,2;3,4;
    out << m.rowSeparator;
  }
  return out;
}

}  // namespace AMath::LinAlg
