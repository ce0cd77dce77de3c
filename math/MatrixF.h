#pragma once
/// Dense matrices: `Matrix<T>` holds the sizes, `MatrixF<T>` one 64-byte
/// aligned element block in an order its subclasses fix (`MatrixFC`
/// column-major, `MatrixFR` row-major, `Vector` n x 1). Element-wise
/// operations and block copies trust their operands; resizing to another
/// size leaves the contents undefined. Members that take or give double data (the
/// BLAS and LAPACK layer among them) are defined for the double instances
/// only, as specialisations: used on another instance they fail to link.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "math/HDF5GroupObject.h"
#include "math/MathObject.h"

namespace AMath::DataIO {
class CHDF5DataSetObject;
}

namespace AMath::LinAlg {

/// size_t index to int: SIZE_MAX (the marker of the last row or column) gives
/// -1, values up to INT_MAX themselves; throws boost's positive_overflow above.
int CheckedIndex(size_t index);
/// Element count rows * cols in 64 bits; throws positive_overflow when it does
/// not fit an int and negative_overflow for a negative size.
int32_t CheckedCount(int64_t rows, int64_t cols);

void CopyDoubles(double* destination, const double* source, int n);
void CopyDoubles(double* destination, const double* source, size_t n);

namespace detail {
/// The end index of a block copy: an end below 0 or past the size means the last.
inline int ClampBlockEnd(int end, int size) { return (end < 0 || end >= size) ? size - 1 : end; }
}  // namespace detail

/// Sizes only: the common base of the dense and the sparse matrices.
template <typename T>
class Matrix : public CMathObject {
 public:
  Matrix() = default;
  ~Matrix() override = default;

  /// Stores the two counts and nothing else.
  virtual void SetSize(int rows, int cols);
  virtual int GetNumberOfElements() const;

  int GetRows() const { return rows_; }
  int GetCols() const { return cols_; }

 protected:
  int32_t rows_ = 0;
  int32_t cols_ = 0;
};

/// A dense matrix with one element block; also an HDF5 group object that
/// saves itself as a row-major data set "data" with the attributes "RowNum"
/// and "ColNum".
template <typename T>
class MatrixF : public Matrix<T>, public DataIO::CHDF5GroupObject {
 public:
  MatrixF() = default;
  /// rows x cols unset elements; throws positive_overflow when the count
  /// exceeds INT_MAX and std::bad_alloc when the block cannot be had.
  MatrixF(int rows, int cols);
  MatrixF(int rows, int cols, T value);
  /// Throws positive_overflow for a size above INT_MAX.
  MatrixF(size_t rows, size_t cols);
  MatrixF(size_t rows, size_t cols, T value);
  MatrixF(const MatrixF& other);
  MatrixF& operator=(const MatrixF& other);
  ~MatrixF() override;

  /// Same size: nothing happens. Another size: the contents are undefined;
  /// the block is kept while the new count fits it without wasting much of
  /// it (solvers whose shapes change every step then stop allocating), else
  /// replaced. A count of 0 releases the block, unless KeepBlockWhenEmpty.
  void SetSize(int rows, int cols) override;
  /// A matrix whose row count falls to 0 at some steps and comes back (the
  /// equality rows of a wrapping step that leaves its surfaces) keeps its
  /// block through the empty steps under the same slack rule as any other
  /// shape, so the steps after the largest shape allocate nothing. Not
  /// copied with the values.
  void KeepBlockWhenEmpty() { keepEmptyBlock_ = true; }
  int GetNumberOfElements() const override { return count_; }
  virtual void ResizeAndFill(int rows, int cols, T value);
  /// Resizes to the other's size and copies the block as it lies.
  virtual void CopyFrom(const MatrixF<T>& other);
  virtual void Print(std::ostream& out) const = 0;
  /// Reads the stored elements of the data set path + "/" + name into the
  /// block, which must already have the stored size.
  virtual bool ReadHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                        const std::string& name);
  /// Writes the elements row-major with the attributes "RowNum" and "ColNum".
  virtual bool WriteHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                         const std::string& name);

  /// 1 when the group holds a matrix that was read, else 0 with the reason
  /// in the error text. The matrix takes the stored size.
  int LoadFromGroup(const std::string& fileName, const std::string& groupPath);
  /// 1 when the matrix was written to the group parent + "/" + name (made
  /// anew), else 0 with the reason in the error text.
  int SaveToGroup(const std::string& fileName, const std::string& parentPath, const std::string& name);
  bool ReadFromFile(const std::string& fileName, const std::string& groupPath) override {
    return LoadFromGroup(fileName, groupPath) == 1;
  }
  int WriteToFile(const std::string& fileName, const std::string& parentPath, const std::string& name) override {
    return SaveToGroup(fileName, parentPath, name);
  }

  T* GetData() { return data_; }
  const T* GetData() const { return data_; }
  /// Element i of the block in storage order.
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }

  // Element-wise operations over the first GetNumberOfElements() elements,
  // last to first; the other operand must hold at least as many.
  MatrixF& Fill(T value);
  MatrixF& AssignValues(const MatrixF& other);
  MatrixF& Scale(T value);
  MatrixF& DivideByScalar(T value);
  MatrixF& Add(const MatrixF& other);
  MatrixF& Subtract(const MatrixF& other);
  MatrixF& MultiplyElements(const MatrixF& other);
  MatrixF& DivideElements(const MatrixF& other);
  /// Square roots from the first element; stops with false at the first
  /// negative element (the ones before it are already replaced).
  bool SqrtElements();

  // BLAS level 1 on the elements of this matrix (x); see MatrixFCBlas.cpp.
  /// x . y over n elements (-1: as many as the stride reaches from the offset).
  double Dot(const MatrixF<double>& y, int n = -1, int xoff = 0, int yoff = 0, int incx = 1, int incy = 1) const;
  double Nrm2(int n = -1, int off = 0, int inc = 1) const;
  /// x := alpha * x; x is the argument, not this matrix.
  static void Scal(double alpha, MatrixF<double>& x, int n = -1, int off = 0, int inc = 1);
  /// y := alpha * x + y.
  void Axpy(MatrixF<double>& y, double alpha, int xoff = 0, int yoff = 0, int incx = 1, int incy = 1, int n = -1) const;

 protected:
  /// The element type as HDF5 stores it.
  static const H5::DataType& StorageType();
  bool ReadBlockHDF5(H5::H5File& file, const std::string& dataSetPath, T* block);

  int32_t count_ = 0;
  /// Elements the block holds; at least count_.
  int32_t capacity_ = 0;
  T* data_ = nullptr;
  bool keepEmptyBlock_ = false;
};

}  // namespace AMath::LinAlg
