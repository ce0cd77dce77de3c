// BLAS levels 1 to 3 on dense matrices: defaults from the operands, empty
// problems skipped, then one call of the Fortran entry point, every
// argument by address.
#include <f77blas.h>

#include <algorithm>
#include <cstdlib>

#include "math/MatrixFC.h"

namespace AMath::LinAlg {

namespace {

/// Leading dimension: -1 takes max(1, rows of the matrix); others pass unchanged.
int LeadingDim(int ld, const MatrixF<double>& m) { return ld == -1 ? std::max(1, m.GetRows()) : ld; }

/// Elements from off that a stride of |inc| reaches in the block.
int VectorLength(const MatrixF<double>& x, int off, int inc) {
  // Counts the indices off, off + |inc|, ... that stay below count: 10 elements from off 1 with
  // stride 3 give 8 / 3 + 1 = 3, the indices 1, 4 and 7. inc must not be 0.
  const int count = x.GetNumberOfElements();
  return count > off ? (count - off - 1) / std::abs(inc) + 1 : 0;
}

/// The same length rule dividing by the stride itself, as Nrm2 and Scal take it.
int VectorLengthSigned(const MatrixF<double>& x, int off, int inc) {
  // A negative inc can make the length negative: 10 elements from 0 with inc -1 give 9 / -1 + 1 =
  // -8, and BLAS does nothing for such a length.
  const int count = x.GetNumberOfElements();
  return count > off ? (count - off - 1) / inc + 1 : 0;
}

// The offset counts elements, not bytes. The const_cast lets one helper serve both operands that
// BLAS only reads and those it writes.
double* At(const MatrixF<double>& m, int off) { return const_cast<double*>(m.GetData()) + off; }

}  // namespace

template <>
double MatrixF<double>::Dot(const MatrixF<double>& y, int n, int xoff, int yoff, int incx, int incy) const {
  // The length comes from this matrix alone, so y must reach at least as far from yoff with its
  // own stride.
  if (n == -1) n = VectorLength(*this, xoff, incx);
  return BLASFUNC(ddot)(&n, At(*this, xoff), &incx, At(y, yoff), &incy);
}

template <>
double MatrixF<double>::Nrm2(int n, int off, int inc) const {
  if (n == -1) n = VectorLengthSigned(*this, off, inc);
  if (n == 0) return 0.0;
  return BLASFUNC(dnrm2)(&n, At(*this, off), &inc);
}

template <>
void MatrixF<double>::Scal(double alpha, MatrixF<double>& x, int n, int off, int inc) {
  if (n == -1) n = VectorLengthSigned(x, off, inc);
  BLASFUNC(dscal)(&n, &alpha, At(x, off), &inc);
}

template <>
void MatrixF<double>::Axpy(MatrixF<double>& y, double alpha, int xoff, int yoff, int incx, int incy, int n) const {
  // As in Dot, y does not influence the default length; y is the operand that is updated.
  if (n == -1) n = VectorLength(*this, xoff, incx);
  if (n == 0) return;
  BLASFUNC(daxpy)(&n, &alpha, At(*this, xoff), &incx, At(y, yoff), &incy);
}

template <>
void MatrixFC<double>::Rot(int off1, int off2, const double& c, const double& s, int inc, int n) {
  // A stride of rows_ stays in one row and moves one column per step.
  if (inc == -1) inc = rows_;
  // Counts the columns from the one holding off1 to the last: in a 4 x 6 matrix, off1 = 9 lies in
  // column 9 / 4 = 2, so n = 6 - 2 = 4. off2 should lie in the same column or an earlier one, or
  // its sequence runs past the end. The test on rows_ avoids dividing by zero.
  if (n == -1) n = cols_ - (rows_ > 0 ? off1 / rows_ : 0);
  // c and s are references and may even refer to elements being rotated; the copies keep both
  // values fixed during the call.
  double cc = c, ss = s;
  BLASFUNC(drot)(&n, data_ + off1, &inc, data_ + off2, &inc, &cc, &ss);
}

template <>
void MatrixFC<double>::Rotg(double a, double b, double* c, double* s) {
  // drotg overwrites a and b as well, but these are by-value parameters, so the caller's values
  // stay and only c and s are returned.
  BLASFUNC(drotg)(&a, &b, c, s);
}

template <>
void MatrixFC<double>::Gemv(const MatrixF<double>& x, MatrixF<double>& y, char trans, double alpha, double beta, int m,
                            int n, int lda, int incx, int incy, int Aoff, int xoff, int yoff) const {
  // m and n are the sizes of A as stored, whatever trans says.
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  const bool plain = trans == 'N';
  if ((plain && m == 0) || (!plain && n == 0)) return;
  // Here y has elements but the sum has no terms, so the result is beta * y. dgemv returns at once
  // when m or n is 0 and would leave y unscaled. A 3 x 0 matrix with beta 0.5 halves three
  // elements of y.
  if (plain ? n == 0 : m == 0) {
    int length = plain ? m : n;
    BLASFUNC(dscal)(&length, &beta, At(y, yoff), &incy);
    return;
  }
  BLASFUNC(dgemv)(&trans, &m, &n, &alpha, At(*this, Aoff), &lda, At(x, xoff), &incx, &beta, At(y, yoff), &incy);
}

template <>
void MatrixFC<double>::Symv(const MatrixF<double>& x, MatrixF<double>& y, double alpha, double beta, char uplo, int n,
                            int lda, int incx, int incy, int Aoff, int xoff, int yoff) const {
  // A is taken as square, and only the triangle named by uplo is read.
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  if (n == 0) return;
  BLASFUNC(dsymv)(&uplo, &n, &alpha, At(*this, Aoff), &lda, At(x, xoff), &incx, &beta, At(y, yoff), &incy);
}

template <>
void MatrixFC<double>::Gemm(const MatrixF<double>& B, MatrixF<double>& C, char transA, char transB, double alpha,
                            double beta, int m, int n, int k, int lda, int ldb, int ldc, int Aoff, int Boff,
                            int Coff) const {
  // Unlike in Gemv, the sizes are those of op(A) and op(B): a 2 x 3 matrix with transA 'T' gives m
  // = 3 and k = 2. C is not resized and must already hold m x n elements.
  if (m < 0) m = transA == 'N' ? rows_ : cols_;
  if (n < 0) n = transB == 'N' ? B.GetCols() : B.GetRows();
  if (k < 0) k = transA == 'N' ? cols_ : rows_;
  lda = LeadingDim(lda, *this);
  ldb = LeadingDim(ldb, B);
  ldc = LeadingDim(ldc, C);
  // k == 0 is deliberately not skipped, because dgemm must still scale C by beta.
  if (m == 0 || n == 0) return;
  BLASFUNC(dgemm)
  (&transA, &transB, &m, &n, &k, &alpha, At(*this, Aoff), &lda, At(B, Boff), &ldb, &beta, At(C, Coff), &ldc);
}

template <>
void MatrixFC<double>::Syrk(MatrixF<double>& C, char trans, double alpha, double beta, char uplo, int n, int k, int lda,
                            int ldc, int Aoff, int Coff) const {
  // n is the order of C and k the length summed over. Only the uplo triangle of C is written, so
  // the other one keeps its old contents.
  if (n < 0) n = trans == 'N' ? rows_ : cols_;
  if (k < 0) k = trans == 'N' ? cols_ : rows_;
  lda = LeadingDim(lda, *this);
  ldc = LeadingDim(ldc, C);
  if (n == 0) return;
  BLASFUNC(dsyrk)(&uplo, &trans, &n, &k, &alpha, At(*this, Aoff), &lda, &beta, At(C, Coff), &ldc);
}

template <>
void MatrixFC<double>::Trsm(MatrixF<double>& B, char side, char transA, char uplo, char diag, double alpha, int m,
                            int n, int lda, int ldb, int Aoff, int Boff) const {
  // m x n is the size of B, which the solution overwrites. The triangular A has order m on the
  // left and order n on the right, hence the two sources for each default.
  const bool left = side == 'L';
  if (m < 0) m = left ? rows_ : B.GetRows();
  if (n < 0) n = left ? B.GetCols() : rows_;
  lda = LeadingDim(lda, *this);
  ldb = LeadingDim(ldb, B);
  if (m == 0 || n == 0) return;
  BLASFUNC(dtrsm)(&side, &uplo, &transA, &diag, &m, &n, &alpha, At(*this, Aoff), &lda, At(B, Boff), &ldb);
}

}  // namespace AMath::LinAlg
