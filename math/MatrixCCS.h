#pragma once
/// The compressed-column sparse matrix (zero-based: values, row indices,
/// cols + 1 column starts) and the sparse accumulator that merges columns
/// without sorting. Indices, counts and sizes are 32-bit; size_t overloads
/// throw boost's positive_overflow above INT_MAX. Operations trust their
/// operands' shapes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

#include "math/MatrixFC.h"
#include "math/MatrixFR.h"

namespace AMath::LinAlg {

template <typename T>
class MatrixCCS;

/// Compressed-column sparse matrix; explicit zeros stay stored.
template <>
class MatrixCCS<double> : public Matrix<double> {
 public:
  MatrixCCS() = default;
  /// Allocate(rows, cols, capacity), then SetData (each array may be null).
  MatrixCCS(int rows, int cols, int capacity, const int* colStarts, const int* rowIndices, const double* values);
  MatrixCCS(size_t rows, size_t cols, size_t capacity, const size_t* colStarts, const size_t* rowIndices,
            const double* values);
  /// From count coordinates (each given once), kept in their order per column.
  MatrixCCS(const size_t* rowIndices, const size_t* colIndices, const double* values, size_t rows, size_t cols,
            size_t count);
  /// Every entry of D that compares unequal to 0.0 (a NaN is stored).
  explicit MatrixCCS(const MatrixFC<double>& D);
  MatrixCCS(const MatrixCCS& other);
  MatrixCCS& operator=(const MatrixCCS& other) { return Assign(other); }
  ~MatrixCCS() override;

  /// The stored entry count, column start[cols].
  int GetNumberOfElements() const override { return colStarts_ ? colStarts_[cols_] : 0; }

  /// Empties the matrix with room for capacity entries.
  void Allocate(int rows, int cols, int capacity);
  void Allocate(size_t rows, size_t cols, size_t capacity);
  /// Copies cols + 1 column starts (zeros when none) and the stored entries
  /// (zeros unless both arrays are given).
  void SetData(const int* colStarts, const int* rowIndices, const double* values);
  void SetData(const size_t* colStarts, const size_t* rowIndices, const double* values);
  MatrixCCS& Assign(const MatrixCCS& other);

  /// The dense copy (entries assigned, not added).
  MatrixFC<double> ToDense() const;
  /// (A[:, list])^T, or A^T without a list; result columns have ascending rows.
  std::unique_ptr<MatrixCCS> Transpose(const int* columnList = nullptr) const;
  /// B := B + x * A (same shape); B's rows first in each column, then A's new ones.
  void AddScaled(MatrixCCS& B, double x) const;
  /// y := alpha * op(A) * x + beta * y.
  void Gemv(const MatrixF<double>& x, MatrixF<double>& y, char trans, double alpha, double beta) const;
  /// y := alpha * A * x + beta * y for a symmetric A stored by its lower triangle.
  void SymvLower(const MatrixF<double>& x, MatrixF<double>& y, double alpha, double beta) const;
  /// C := alpha * op(A) * op(B) + beta * C for dense B and C; the further
  /// size, leading-dimension and offset arguments are ignored.
  void Gemm(const MatrixFC<double>& B, MatrixFC<double>& C, char transA, char transB, double alpha, double beta,
            int m = -1, int n = -1, int k = -1, int lda = -1, int ldb = -1, int ldc = -1, int Aoff = 0, int Boff = 0,
            int Coff = 0) const;
  /// One triangle of C := alpha * op(A) * op(A)^T + beta * C; with reusePattern
  /// only C's existing entries are updated, else C's pattern is rebuilt.
  void Syrk(MatrixCCS& C, char trans, double alpha, double beta, char uplo, bool reusePattern) const;

  const double* GetValues() const { return values_; }
  double* GetValues() { return values_; }
  const int* GetRowIndices() const { return rowIndices_; }
  int* GetRowIndices() { return rowIndices_; }
  const int* GetColStarts() const { return colStarts_; }
  int* GetColStarts() { return colStarts_; }
  int GetCapacity() const { return capacity_; }

 private:
  void Release();
  void SyrkReuse(MatrixCCS& C, char trans, double alpha, double beta, char uplo) const;
  void SyrkBuild(MatrixCCS& C, char trans, double alpha, double beta, char uplo) const;
  /// Takes over other's arrays and sizes; other is left empty.
  void TakeFrom(MatrixCCS& other);

  double* values_ = nullptr;
  int* rowIndices_ = nullptr;
  int* colStarts_ = nullptr;
  int capacity_ = 0;
};

template <typename T>
class SPA;

/// Sparse accumulator: a dense value vector with the list of occupied rows
/// in the order of first occupation; clearing touches only those rows.
template <>
class SPA<double> : public Vector<double> {
 public:
  explicit SPA(int n);
  int GetNumberOfElements() const override { return occupied_; }

  /// Clears the occupied rows, then occupies the rows of column j of M with its values.
  void LoadColumn(const MatrixCCS<double>& M, int j);
  void Clear();
  bool IsOccupied(int row) const { return flags_[row] != 0; }
  /// Occupies the row (its value is left as it is).
  void Occupy(int row) {
    flags_[row] = 1;
    list_[occupied_++] = row;
  }
  int GetOccupiedRow(int k) const { return list_[k]; }

 private:
  int occupied_ = 0;
  std::unique_ptr<int[]> list_;
  std::unique_ptr<unsigned char[]> flags_;
};

/// Sum of absolute values in array order; 0 for count 0.
double SumAbs(const double* values, int count);
/// Largest absolute value, starting from 0.
double MaxAbs(const double* values, int count);

/// A row-major array for one-line output: values separated by colSeparator,
/// each row followed by rowSeparator.
struct PrintDelimitedMatrix {
  size_t rows;
  size_t cols;
  char colSeparator;
  char rowSeparator;
  const double* data;
};
std::ostream& operator<<(std::ostream& out, const PrintDelimitedMatrix& m);

}  // namespace AMath::LinAlg
