/*
 * Manages the element block behind the dense matrices and runs the element-wise arithmetic on it.
 * Constructors, copies and fills all get their memory through SetSize, which checks the count,
 * then keeps or replaces the block and holds count_ at or below capacity_. The arithmetic loops
 * run over count_ elements in storage order and never look at the shape, so callers must size both
 * operands first.
 */
#include "math/MatrixF.h"

#include <algorithm>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/AddressPoison.h"
#include "math/NumericalLibrary.h"

namespace AMath::LinAlg {

namespace {
/// A kept block may be larger than its count by this much or by the count
/// itself, whichever is more: a matrix that shrinks far gives its memory
/// back, one that moves between nearby shapes keeps its block.
constexpr size_t kKeptSlackBytes = 64 * 1024;

// For doubles, a block of 10000 is kept for 2000 elements (64000 bytes unused) but not for 1500
// (68000 bytes, above the 65536 allowed). An empty matrix that keeps its block can hold on to at
// most 8192 doubles. Testing count > capacity first keeps the subtraction from going negative.
template <typename T>
bool BlockStillFits(int32_t count, int32_t capacity, bool keepEmpty) {
  if ((count == 0 && !keepEmpty) || count > capacity) return false;
  const size_t unused = static_cast<size_t>(capacity - count) * sizeof(T);
  return unused <= std::max(kKeptSlackBytes, static_cast<size_t>(count) * sizeof(T));
}
}  // namespace

int CheckedIndex(size_t index) {
  // This must precede the range check, which would throw for the marker.
  if (index == SIZE_MAX) return -1;
  if (index > static_cast<size_t>(INT_MAX)) throw boost::numeric::positive_overflow();
  return static_cast<int>(index);
}

int32_t CheckedCount(int64_t rows, int64_t cols) {
  if (rows < 0 || cols < 0) throw boost::numeric::negative_overflow();
  if (rows > INT_MAX || cols > INT_MAX) throw boost::numeric::positive_overflow();
  // Both factors are at most INT_MAX here, so the 64-bit product cannot overflow; 46341 x 46341
  // gives 2147488281 and throws below.
  const int64_t count = rows * cols;
  if (count > INT_MAX) throw boost::numeric::positive_overflow();
  return static_cast<int32_t>(count);
}

// The ranges may overlap. A negative n must be stopped here, as the cast would turn it into a huge
// size.
void CopyDoubles(double* destination, const double* source, int n) {
  if (n > 0) std::memmove(destination, source, static_cast<size_t>(n) * sizeof(double));
}

void CopyDoubles(double* destination, const double* source, size_t n) {
  if (n > 0) std::memmove(destination, source, n * sizeof(double));
}

template <typename T>
void Matrix<T>::SetSize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
}

template <typename T>
int Matrix<T>::GetNumberOfElements() const {
  return CheckedCount(rows_, cols_);
}

template <typename T>
MatrixF<T>::MatrixF(int rows, int cols) {
  SetSize(rows, cols);
}

template <typename T>
MatrixF<T>::MatrixF(int rows, int cols, T value) {
  ResizeAndFill(rows, cols, value);
}

template <typename T>
MatrixF<T>::MatrixF(size_t rows, size_t cols) {
  // Checked before the casts, which would otherwise cut a size such as 2^32 + 3 down to 3.
  if (cols > static_cast<size_t>(INT_MAX) || rows > static_cast<size_t>(INT_MAX))
    throw boost::numeric::positive_overflow();
  SetSize(static_cast<int>(rows), static_cast<int>(cols));
}

template <typename T>
MatrixF<T>::MatrixF(size_t rows, size_t cols, T value) {
  if (cols > static_cast<size_t>(INT_MAX) || rows > static_cast<size_t>(INT_MAX))
    throw boost::numeric::positive_overflow();
  ResizeAndFill(static_cast<int>(rows), static_cast<int>(cols), value);
}

template <typename T>
MatrixF<T>::MatrixF(const MatrixF& other) : Matrix<T>(), DataIO::CHDF5GroupObject() {
  // The virtual CopyFrom of a subclass is not reachable from here; the block
  // is copied as it lies, which every subclass's copy means.
  MatrixF::SetSize(other.rows_, other.cols_);
  if (count_ > 0) std::memcpy(data_, other.data_, static_cast<size_t>(count_) * sizeof(T));
}

template <typename T>
MatrixF<T>& MatrixF<T>::operator=(const MatrixF& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

template <typename T>
MatrixF<T>::~MatrixF() {
  osmira::UnpoisonRegion(data_, static_cast<size_t>(capacity_) * sizeof(T));
  FreeAligned(data_);
}

template <typename T>
void MatrixF<T>::SetSize(int rows, int cols) {
  if (rows == this->rows_ && cols == this->cols_) return;
  // This can throw, so it runs before any member changes.
  const int32_t count = CheckedCount(rows, cols);
  if (BlockStillFits<T>(count, capacity_, keepEmptyBlock_)) {
    // The elements past the count stay poisoned under the address sanitiser,
    // so a read beyond the new size is still caught.
    osmira::UnpoisonRegion(data_, static_cast<size_t>(capacity_) * sizeof(T));
    // The whole block is opened first because an earlier, smaller size may have closed part of it:
    // going from 10 to 4 to 8 elements needs 4 to 7 back.
    osmira::PoisonRegion(data_ + count, static_cast<size_t>(capacity_ - count) * sizeof(T));
  } else {
    // The new block is obtained before the old one is freed, so a throwing allocation leaves the
    // matrix as it was.
    T* block = static_cast<T*>(AllocAligned(static_cast<size_t>(count) * sizeof(T)));
    osmira::UnpoisonRegion(data_, static_cast<size_t>(capacity_) * sizeof(T));
    FreeAligned(data_);
    data_ = block;
    capacity_ = count;
  }
  count_ = count;
  this->rows_ = rows;
  this->cols_ = cols;
}

template <typename T>
void MatrixF<T>::ResizeAndFill(int rows, int cols, T value) {
  SetSize(rows, cols);
  Fill(value);
}

template <typename T>
void MatrixF<T>::CopyFrom(const MatrixF<T>& other) {
  SetSize(other.rows_, other.cols_);
  if (count_ > 0 && data_ != other.data_) std::memcpy(data_, other.data_, static_cast<size_t>(count_) * sizeof(T));
}

template <typename T>
MatrixF<T>& MatrixF<T>::Fill(T value) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] = value;
  return *this;
}

template <typename T>
MatrixF<T>& MatrixF<T>::AssignValues(const MatrixF& other) {
  // One block copy: the solvers copy vectors of a few dozen entries several
  // times an iteration, and an element loop backwards never vectorises.
  if (count_ > 0) std::copy_n(other.data_, count_, data_);
  return *this;
}

template <typename T>
MatrixF<T>& MatrixF<T>::Scale(T value) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] *= value;
  return *this;
}

// Divides each element rather than multiplying by a reciprocal, which for int would be 0 for a
// divisor of 2. An int divisor must not be 0.
template <typename T>
MatrixF<T>& MatrixF<T>::DivideByScalar(T value) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] /= value;
  return *this;
}

// Elements pair up by storage position, so both operands need the same storage order: in a 2 x 2
// matrix, element 1 is (1, 0) column-major but (0, 1) row-major.
template <typename T>
MatrixF<T>& MatrixF<T>::Add(const MatrixF& other) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] += other.data_[i];
  return *this;
}

template <typename T>
MatrixF<T>& MatrixF<T>::Subtract(const MatrixF& other) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] -= other.data_[i];
  return *this;
}

template <typename T>
MatrixF<T>& MatrixF<T>::MultiplyElements(const MatrixF& other) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] *= other.data_[i];
  return *this;
}

template <typename T>
MatrixF<T>& MatrixF<T>::DivideElements(const MatrixF& other) {
  for (int i = count_ - 1; i >= 0; --i) data_[i] /= other.data_[i];
  return *this;
}

// {4, -1, 9} ends as {2, -1, 9} with false. A NaN passes the sign test and stays NaN.
template <>
bool MatrixF<double>::SqrtElements() {
  for (int i = 0; i < count_; ++i) {
    if (data_[i] < 0) return false;
    data_[i] = std::sqrt(data_[i]);
  }
  return true;
}

// The template bodies live in this source file, so only the element types instantiated here link
// elsewhere.
template class Matrix<int>;
template class Matrix<float>;
template class Matrix<double>;
template class MatrixF<int>;
template class MatrixF<float>;
template class MatrixF<double>;

}  // namespace AMath::LinAlg
