/*
 * Fills, prints and transposes column-major matrices, turning row-major or packed input into the r
 * + c * rows order of the storage. The block setters clamp their ends first and then read the
 * source strictly in loop order, so the clamped rectangle decides how many elements are consumed.
 * The methods taking size_t check the range and then pass on to the int versions.
 */
#include "math/MatrixFC.h"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <cstring>
#include <vector>

#include "math/MatrixFR.h"

namespace AMath::LinAlg {

template <>
MatrixFC<double>::MatrixFC(const MatrixFR<double>& other) : MatrixF<double>(other.GetRows(), other.GetCols()) {
  const int rows = this->rows_, cols = this->cols_;
  const double* source = other.GetData();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) (*this)(r, c) = source[static_cast<int64_t>(r) * cols + c];
}

template <>
MatrixFC<double>::MatrixFC(size_t rows, int cols) : MatrixF<double>() {
  // The base starts empty so that this check runs before any size is set; a cast without it could
  // turn a large rows into a negative int.
  if (rows > static_cast<size_t>(INT_MAX)) throw boost::numeric::positive_overflow();
  this->SetSize(static_cast<int>(rows), cols);
}

template <typename T>
void MatrixFC<T>::Print(std::ostream& out) const {
  for (int r = 0; r < this->rows_; ++r) {
    for (int c = 0; c < this->cols_; ++c) out << (*this)(r, c) << " ";
    out << std::endl;
  }
}

template <typename T>
void MatrixFC<T>::SetBlock(const T* source, int r0, int r1, int c0, int c1) {
  // Only the ends are clamped: r0 and c0 must already lie in the matrix, and a start beyond its
  // end copies nothing.
  r1 = detail::ClampBlockEnd(r1, this->rows_);
  c1 = detail::ClampBlockEnd(c1, this->cols_);
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) (*this)(r, c) = *source++;
}

template <>
void MatrixFC<double>::SetBlock(const double* source, size_t r0, size_t r1, size_t c0, size_t c1) {
  const int ir0 = CheckedIndex(r0), ir1 = CheckedIndex(r1), ic0 = CheckedIndex(c0), ic1 = CheckedIndex(c1);
  SetBlock(source, ir0, ir1, ic0, ic1);
}

template <>
void MatrixFC<double>::SetBlockTransposed(const double* source, int r0, int r1, int c0, int c1) {
  r1 = detail::ClampBlockEnd(r1, this->rows_);
  c1 = detail::ClampBlockEnd(c1, this->cols_);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) (*this)(r, c) = *source++;
}

template <>
void MatrixFC<double>::Transpose() {
  const int rows = this->rows_, cols = this->cols_;
  // Writing in place would overwrite elements not yet moved, hence the copy. In a 2 x 3 matrix,
  // element (0, 1) goes from index 0 + 1 * 2 = 2 to index 1 + 0 * 3 = 1.
  std::vector<double> copy(this->data_, this->data_ + this->count_);
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      this->data_[c + static_cast<int64_t>(r) * cols] = copy[r + static_cast<int64_t>(c) * rows];
  // The sizes swap only after the loops, and directly, since the element count stays the same.
  this->rows_ = cols;
  this->cols_ = rows;
}

template <>
void MatrixFC<double>::ResizeAndFillChecked(size_t rows, size_t cols, double value) {
  if (rows > static_cast<size_t>(INT_MAX) || cols > static_cast<size_t>(INT_MAX))
    throw boost::numeric::positive_overflow();
  this->ResizeAndFill(static_cast<int>(rows), static_cast<int>(cols), value);
}

template class MatrixFC<int>;
template class MatrixFC<double>;

}  // namespace AMath::LinAlg
