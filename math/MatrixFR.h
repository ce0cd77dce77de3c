#pragma once
/// The row-major dense matrix and the dense vector.

#include "math/MatrixF.h"

namespace AMath::LinAlg {

/// Row-major: element (r, c) at r * cols + c.
template <typename T>
class MatrixFR : public MatrixF<T> {
 public:
  using MatrixF<T>::MatrixF;
  MatrixFR() = default;
  MatrixFR(const MatrixFR& other) = default;
  MatrixFR& operator=(const MatrixFR& other) = default;
  /// Same sizes, the storage copied as it lies (no reordering).
  explicit MatrixFR(const MatrixF<double>& other);
  /// rows x cols, elements from values when given: copied as they lie when
  /// rowMajor, else read column-major.
  MatrixFR(int rows, int cols, const double* values, bool rowMajor);

  T& operator()(int r, int c) { return this->data_[static_cast<int64_t>(r) * this->cols_ + c]; }
  const T& operator()(int r, int c) const { return this->data_[static_cast<int64_t>(r) * this->cols_ + c]; }

  /// Each row: every element followed by a blank, then a line end.
  void Print(std::ostream& out) const override;
  /// Copies a packed source row by row into rows r0..r1, columns c0..c1.
  void SetBlock(const double* source, int r0, int r1, int c0, int c1);
};

/// An n x 1 dense matrix.
template <typename T>
class Vector : public MatrixF<T> {
 public:
  Vector() = default;
  explicit Vector(int n) : MatrixF<T>(n, 1) {}
  Vector(int n, T value) : MatrixF<T>(n, 1, value) {}
  Vector(const Vector& other) = default;
  Vector& operator=(const Vector& other) = default;

  /// Resizes to (the other's element count) x 1 and copies the elements.
  void CopyFrom(const MatrixF<T>& other) override;
  /// Each element followed by "\n".
  void Print(std::ostream& out) const override;
};

}  // namespace AMath::LinAlg
