/*
 * Fills row-major matrices and vectors from other storage and prints them. Input already in the
 * wanted order is copied as one block, while column-major values are placed one by one. Sizes are
 * set before the copy, since count_ determines the number of bytes.
 */
#include "math/MatrixFR.h"

#include <cstring>

namespace AMath::LinAlg {

template <>
MatrixFR<double>::MatrixFR(const MatrixF<double>& other) : MatrixF<double>(other.GetRows(), other.GetCols()) {
  // Because nothing is reordered, a column-major source changes its meaning: in a 2 x 3 matrix its
  // element (1, 0), at index 1, becomes element (0, 1) here.
  if (this->count_ > 0) std::memcpy(this->data_, other.GetData(), static_cast<size_t>(this->count_) * sizeof(double));
}

template <>
MatrixFR<double>::MatrixFR(int rows, int cols, const double* values, bool rowMajor) : MatrixF<double>(rows, cols) {
  // Without values, the elements stay as the base constructor left them.
  if (!values) return;
  if (rowMajor) {
    if (this->count_ > 0) std::memcpy(this->data_, values, static_cast<size_t>(this->count_) * sizeof(double));
    return;
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) (*this)(r, c) = values[r + static_cast<int64_t>(c) * rows];
}

template <typename T>
void MatrixFR<T>::Print(std::ostream& out) const {
  for (int r = 0; r < this->rows_; ++r) {
    for (int c = 0; c < this->cols_; ++c) out << (*this)(r, c) << " ";
    out << std::endl;
  }
}

template <>
void MatrixFR<double>::SetBlock(const double* source, int r0, int r1, int c0, int c1) {
  r1 = detail::ClampBlockEnd(r1, this->rows_);
  c1 = detail::ClampBlockEnd(c1, this->cols_);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) (*this)(r, c) = *source++;
}

template <typename T>
void Vector<T>::CopyFrom(const MatrixF<T>& other) {
  this->SetSize(other.GetNumberOfElements(), 1);
  // When other is this vector, source and target are the same block, which memcpy does not allow.
  // The test on count_ keeps null pointers of empty matrices away from memcpy.
  if (this->count_ > 0 && this->data_ != other.GetData())
    std::memcpy(this->data_, other.GetData(), static_cast<size_t>(this->count_) * sizeof(T));
}

template <typename T>
void Vector<T>::Print(std::ostream& out) const {
  for (int i = 0; i < this->count_; ++i) out << this->data_[i] << "\n";
}

// For float only Print is instantiated here, as the other members in this class are defined for
// double alone.
template class MatrixFR<float>;
template class MatrixFR<double>;
template class Vector<int>;
template class Vector<float>;
template class Vector<double>;

}  // namespace AMath::LinAlg
