#pragma once
/// The column-major dense matrix, the form BLAS and LAPACK expect, with the
/// thin layer over those routines: defaults for sizes (below 0) and leading
/// dimensions (-1: max(1, rows)), shortcuts for empty problems, and the
/// LAPACK workspaces. LAPACK operations return the routine's `info`.

#include <vector>

#include "math/MatrixF.h"

namespace AMath::LinAlg {

template <typename T>
class MatrixFR;
template <typename T>
class MatrixCCS;

/// Column-major: element (r, c) at r + c * rows.
template <typename T>
class MatrixFC : public MatrixF<T> {
 public:
  using MatrixF<T>::MatrixF;
  MatrixFC() = default;
  MatrixFC(const MatrixFC& other) = default;
  MatrixFC& operator=(const MatrixFC& other) = default;
  /// The same matrix, reordered from row-major storage.
  explicit MatrixFC(const MatrixFR<double>& other);
  /// Throws positive_overflow when rows exceeds INT_MAX.
  MatrixFC(size_t rows, int cols);

  T& operator()(int r, int c) { return this->data_[r + static_cast<int64_t>(c) * this->rows_]; }
  const T& operator()(int r, int c) const { return this->data_[r + static_cast<int64_t>(c) * this->rows_]; }

  /// Each row: every element followed by a blank, then a line end.
  void Print(std::ostream& out) const override;
  bool ReadHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                const std::string& name) override;
  bool WriteHDF5(H5::H5File& file, DataIO::CHDF5DataSetObject& dataSet, const std::string& path,
                 const std::string& name) override;

  /// Copies a packed source column by column into rows r0..r1, columns c0..c1
  /// (both ends included; an end below 0 or past the matrix means the last).
  void SetBlock(const T* source, int r0, int r1, int c0, int c1);
  /// The same with size_t indices (SIZE_MAX means -1; above INT_MAX throws).
  void SetBlock(const double* source, size_t r0, size_t r1, size_t c0, size_t c1);
  /// Copies a packed source row by row into the rectangle.
  void SetBlockTransposed(const double* source, int r0, int r1, int c0, int c1);
  /// Transposes in place (the block stays, rows and cols swap).
  void Transpose();
  /// ResizeAndFill with size_t sizes; above INT_MAX throws positive_overflow.
  void ResizeAndFillChecked(size_t rows, size_t cols, double value);

  // BLAS levels 1 to 3 (MatrixFCBlas.cpp). A is this matrix.
  /// Plane rotation (c, s) of the sequences from off1 and off2 (defaults: two
  /// rows, from the column of off1 to the last).
  void Rot(int off1, int off2, const double& c, const double& s, int inc = -1, int n = -1);
  /// c and s of the Givens rotation that zeroes b.
  static void Rotg(double a, double b, double* c, double* s);
  void Gemv(const MatrixF<double>& x, MatrixF<double>& y, char trans = 'N', double alpha = 1.0, double beta = 0.0,
            int m = -1, int n = -1, int lda = -1, int incx = 1, int incy = 1, int Aoff = 0, int xoff = 0,
            int yoff = 0) const;
  void Symv(const MatrixF<double>& x, MatrixF<double>& y, double alpha = 1.0, double beta = 0.0, char uplo = 'L',
            int n = -1, int lda = -1, int incx = 1, int incy = 1, int Aoff = 0, int xoff = 0, int yoff = 0) const;
  void Gemm(const MatrixF<double>& B, MatrixF<double>& C, char transA = 'N', char transB = 'N', double alpha = 1.0,
            double beta = 0.0, int m = -1, int n = -1, int k = -1, int lda = -1, int ldb = -1, int ldc = -1,
            int Aoff = 0, int Boff = 0, int Coff = 0) const;
  void Syrk(MatrixF<double>& C, char trans = 'N', double alpha = 1.0, double beta = 0.0, char uplo = 'L', int n = -1,
            int k = -1, int lda = -1, int ldc = -1, int Aoff = 0, int Coff = 0) const;
  void Trsm(MatrixF<double>& B, char side = 'L', char transA = 'N', char uplo = 'L', char diag = 'N',
            double alpha = 1.0, int m = -1, int n = -1, int lda = -1, int ldb = -1, int Aoff = 0, int Boff = 0) const;

  // Products with a sparse matrix (MatrixCCSProducts.cpp).
  /// C := alpha * op(A) * op(B) + beta * C for a sparse B; the further size,
  /// leading-dimension and offset arguments are ignored.
  void GemmSparseRight(const MatrixCCS<double>& B, MatrixFC<double>& C, char transA, char transB, double alpha,
                       double beta, int m = -1, int n = -1, int k = -1, int lda = -1, int ldb = -1, int ldc = -1,
                       int Aoff = 0, int Boff = 0, int Coff = 0) const;
  /// Makes the sparse C of order n hold the whole chosen triangle of
  /// alpha * op(A) * op(A)^T + beta * C.
  void SyrkIntoSparse(MatrixCCS<double>& C, char trans, double alpha, double beta, char uplo) const;

  // LAPACK (MatrixFCLapack.cpp).
  int Getrf(MatrixF<int>& ipiv, int m = -1, int n = -1, int lda = -1, int Aoff = 0);
  /// Solves with the factor of Getrf for every column of B.
  int Getrs(MatrixF<double>& B, const MatrixF<int>& ipiv, char trans = 'N', int n = -1, int lda = -1,
            int ldb = -1) const;
  int Potrf(char uplo = 'L', int n = -1, int lda = -1, int Aoff = 0);
  int Potrs(MatrixF<double>& B, char uplo = 'L', int n = -1, int nrhs = -1, int lda = -1, int Aoff = 0, int ldb = -1,
            int Boff = 0) const;
  /// work, when given, is the caller's workspace kept between calls: grown
  /// when short, so repeated solves of one size allocate nothing.
  int Sysv(MatrixF<double>& B, MatrixF<int>& ipiv, char uplo = 'L', int n = -1, int nrhs = -1, int lda = -1,
           int ldb = -1, int Aoff = 0, int Boff = 0, std::vector<double>* work = nullptr);
  int Syevd(MatrixF<double>& w, char jobz = 'V', char uplo = 'L', int n = -1, int lda = -1, int Aoff = 0, int woff = 0);
  int Geqrf(MatrixF<double>& tau, int m = -1, int n = -1, int lda = -1, int Aoff = 0);
  /// QR with column pivoting; jpvt is set by the caller (0: free column).
  int Geqp3(MatrixF<int>& jpvt, MatrixF<double>& tau, int m = -1, int n = -1, int lda = -1, int Aoff = 0);
  /// The full m x m orthogonal factor of the QR factorisation in A, into Q.
  int Orgqr(const MatrixF<double>& tau, MatrixFC<double>& Q, int m = -1, int n = -1, int k = -1, int lda = -1) const;
  int Ormqr(const MatrixF<double>& tau, MatrixF<double>& C, char side = 'L', char trans = 'T', int m = -1, int n = -1,
            int k = -1, int lda = -1, int ldc = -1, int Aoff = 0, int Coff = 0);
  int Geev(MatrixF<double>& wr, MatrixF<double>& wi, MatrixF<double>& vl, MatrixF<double>& vr, char jobvl = 'N',
           char jobvr = 'V', int n = -1, int lda = -1, int ldvl = -1, int ldvr = -1);
  /// Works on a copy: A keeps its contents.
  int Gesvd(MatrixF<double>& s, MatrixF<double>& u, MatrixF<double>& vt, char jobu = 'A', char jobvt = 'A', int m = -1,
            int n = -1, int lda = -1, int ldu = -1, int ldvt = -1, int Aoff = 0) const;
};

}  // namespace AMath::LinAlg
