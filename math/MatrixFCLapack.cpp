// LAPACK on dense column-major matrices: defaults from the operands, empty
// problems answered with 0 before any call, and the workspaces (size query
// or fixed formula) made and released around each call.
#include <lapack.h>

#include <algorithm>
#include <vector>

#include "math/MatrixFC.h"

namespace AMath::LinAlg {

namespace {

// The lower limit of 1 matters for empty operands, since LAPACK rejects a leading dimension of 0
// even when there is nothing to do.
int LeadingDim(int ld, const MatrixF<double>& m) { return ld == -1 ? std::max(1, m.GetRows()) : ld; }

// These drop const for the Fortran interface, so the caller has to know which arguments the
// routine writes.
double* At(const MatrixF<double>& m, int off) { return const_cast<double*>(m.GetData()) + off; }
int* At(const MatrixF<int>& m) { return const_cast<int*>(m.GetData()); }

/// The optimal size a query returned, at least 1.
int QueriedSize(double size) { return std::max(1, static_cast<int>(size)); }

}  // namespace

template <>
int MatrixFC<double>::Getrf(MatrixF<int>& ipiv, int m, int n, int lda, int Aoff) {
  // The factors L and U overwrite A. ipiv is not sized here and needs min(m, n) entries; dgetrf
  // fills it with row numbers counted from 1. A positive info means an exactly zero pivot: the
  // factorisation is complete, but U is singular and unfit for Getrs.
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  if (m == 0 || n == 0) return 0;
  int info = 0;
  LAPACK_dgetrf(&m, &n, data_ + Aoff, &lda, At(ipiv), &info);
  return info;
}

template <>
int MatrixFC<double>::Getrs(MatrixF<double>& B, const MatrixF<int>& ipiv, char trans, int n, int lda, int ldb) const {
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  ldb = LeadingDim(ldb, B);
  if (n == 0) return 0;
  // All columns of B are solved and overwritten by the solutions. The factor is read from the
  // start of the block, so one made by Getrf with a non-zero Aoff does not fit here.
  int nrhs = B.GetCols();
  int info = 0;
  LAPACK_dgetrs(&trans, &n, &nrhs, data_, &lda, At(ipiv), B.GetData(), &ldb, &info);
  return info;
}

template <>
int MatrixFC<double>::Potrf(char uplo, int n, int lda, int Aoff) {
  // Only the uplo triangle is read and replaced by the factor; the other triangle keeps its
  // contents. A positive info means that the matrix is not positive definite and the factor is
  // incomplete.
  if (n < 0) n = rows_;
  lda = LeadingDim(lda, *this);
  if (n == 0) return 0;
  int info = 0;
  LAPACK_dpotrf(&uplo, &n, data_ + Aoff, &lda, &info);
  return info;
}

template <>
int MatrixFC<double>::Potrs(MatrixF<double>& B, char uplo, int n, int nrhs, int lda, int Aoff, int ldb,
                            int Boff) const {
  // uplo, n, lda and Aoff must match those given to Potrf, because the routine cannot tell which
  // triangle holds the factor.
  if (n < 0) n = rows_;
  if (nrhs < 0) nrhs = B.GetCols();
  lda = LeadingDim(lda, *this);
  ldb = LeadingDim(ldb, B);
  if (n == 0 || nrhs == 0) return 0;
  int info = 0;
  LAPACK_dpotrs(&uplo, &n, &nrhs, data_ + Aoff, &lda, At(B, Boff), &ldb, &info);
  return info;
}

template <>
int MatrixFC<double>::Sysv(MatrixF<double>& B, MatrixF<int>& ipiv, char uplo, int n, int nrhs, int lda, int ldb,
                           int Aoff, int Boff, std::vector<double>* work) {
  if (n < 0) n = rows_;
  if (nrhs < 0) nrhs = B.GetCols();
  lda = LeadingDim(lda, *this);
  ldb = LeadingDim(ldb, B);
  int info = 0, query = -1;
  double size = 0.0;
  // A work length of -1 asks only for the best size, returned in size, so the arrays may be null.
  // dsytrf is asked because it is the factorisation inside dsysv that profits from a larger
  // workspace.
  LAPACK_dsytrf(&uplo, &n, nullptr, &lda, nullptr, &size, &query, &info);
  int lwork = QueriedSize(size);
  std::vector<double> local;
  if (!work) work = &local;
  // The caller's vector only grows. lwork stays the size for this call, even when the vector is
  // longer from an earlier, larger problem.
  if (work->size() < static_cast<size_t>(lwork)) work->resize(lwork);
  info = 0;
  // Overwrites A with its factorisation, ipiv with the pivots and B with the solutions.
  LAPACK_dsysv(&uplo, &n, &nrhs, data_ + Aoff, &lda, At(ipiv), At(B, Boff), &ldb, work->data(), &lwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Syevd(MatrixF<double>& w, char jobz, char uplo, int n, int lda, int Aoff, int woff) {
  if (n < 0) n = rows_;
  lda = LeadingDim(lda, *this);
  if (n == 0) return 0;
  // dsyevd needs a real and an integer workspace. The single query value serves as both lengths,
  // and the answers arrive in size and isize.
  int info = 0, query = -1, isize = 0;
  double size = 0.0;
  LAPACK_dsyevd(&jobz, &uplo, &n, nullptr, &lda, nullptr, &size, &query, &isize, &query, &info);
  int lwork = QueriedSize(size), liwork = std::max(1, isize);
  std::vector<double> work(lwork, 0.0);
  std::vector<int> iwork(liwork, 0);
  info = 0;
  // The eigenvalues go to w in ascending order from woff. With jobz 'V' the eigenvectors replace A
  // column by column; with 'N' the chosen triangle is destroyed.
  LAPACK_dsyevd(&jobz, &uplo, &n, data_ + Aoff, &lda, At(w, woff), work.data(), &lwork, iwork.data(), &liwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Geqrf(MatrixF<double>& tau, int m, int n, int lda, int Aoff) {
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  if (m == 0 || n == 0) return 0;
  int info = 0, query = -1;
  double size = 0.0;
  LAPACK_dgeqrf(&m, &n, nullptr, &lda, nullptr, &size, &query, &info);
  // The length is the queried one but never below 3 * n + 1, so n = 4 gives at least 13, more than
  // the n that dgeqrf requires.
  int lwork = std::max(static_cast<int>(size), 3 * n + 1);
  std::vector<double> work(lwork, 0.0);
  info = 0;
  // R lands on and above the diagonal of A, the reflectors below it, and their factors in tau,
  // which must already have min(m, n) elements. Orgqr and Ormqr need both parts.
  LAPACK_dgeqrf(&m, &n, data_ + Aoff, &lda, tau.GetData(), work.data(), &lwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Geqp3(MatrixF<int>& jpvt, MatrixF<double>& tau, int m, int n, int lda, int Aoff) {
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  if (m == 0 || n == 0) return 0;
  int info = 0, query = -1;
  double size = 0.0;
  LAPACK_dgeqp3(&m, &n, nullptr, &lda, nullptr, nullptr, &size, &query, &info);
  // 3 * n + 1 is the minimum dgeqp3 accepts, so the call stays valid whatever the query returned.
  int lwork = std::max(static_cast<int>(size), 3 * n + 1);
  std::vector<double> work(lwork, 0.0);
  info = 0;
  // jpvt is input as well as output: a non-zero entry moves its column to the front before
  // pivoting. On return it holds the permutation, counted from 1, so it must be reset before it is
  // used for another factorisation with free columns.
  LAPACK_dgeqp3(&m, &n, data_ + Aoff, &lda, At(jpvt), tau.GetData(), work.data(), &lwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Orgqr(const MatrixF<double>& tau, MatrixFC<double>& Q, int m, int n, int k, int lda) const {
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  // A 5 x 3 matrix has k = 3 reflectors. A 4 x 4 one needs only 3, because the last reflector of a
  // square real matrix is the identity.
  if (k < 0) k = n < m ? n : n - 1;
  lda = LeadingDim(lda, *this);
  if (m == 0 || n == 0) return 0;
  Q.Scale(0.0);
  // dorgqr works in place, so the reflectors are copied to Q first and A keeps its factorisation.
  // The part of R copied along is ignored and overwritten.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) Q(i, j) = (*this)(i, j);
  int info = 0, query = -1;
  double size = 0.0;
  // m is passed twice because the full square factor is wanted, not just its first n columns.
  LAPACK_dorgqr(&m, &m, &k, nullptr, &lda, nullptr, &size, &query, &info);
  int lwork = QueriedSize(size);
  std::vector<double> work(lwork, 0.0);
  info = 0;
  LAPACK_dorgqr(&m, &m, &k, Q.GetData(), &lda, tau.GetData(), work.data(), &lwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Ormqr(const MatrixF<double>& tau, MatrixF<double>& C, char side, char trans, int m, int n, int k,
                            int lda, int ldc, int Aoff, int Coff) {
  if (m < 0) m = C.GetRows();
  if (n < 0) n = C.GetCols();
  // Each element of tau stands for one reflector, so a tau longer than the factorisation needs an
  // explicit k.
  if (k < 0) k = tau.GetNumberOfElements();
  lda = LeadingDim(lda, *this);
  ldc = LeadingDim(ldc, C);
  if (m == 0 || n == 0 || k == 0) return 0;
  int info = 0, query = -1;
  double size = 0.0;
  LAPACK_dormqr(&side, &trans, &m, &n, &k, nullptr, &lda, nullptr, nullptr, &ldc, &size, &query, &info);
  int lwork = QueriedSize(size);
  std::vector<double> work(lwork, 0.0);
  info = 0;
  // Applies Q or its transpose to C in place from the reflectors, without ever forming Q.
  LAPACK_dormqr(&side, &trans, &m, &n, &k, data_ + Aoff, &lda, tau.GetData(), At(C, Coff), &ldc, work.data(), &lwork,
                &info);
  return info;
}

template <>
int MatrixFC<double>::Geev(MatrixF<double>& wr, MatrixF<double>& wi, MatrixF<double>& vl, MatrixF<double>& vr,
                           char jobvl, char jobvr, int n, int lda, int ldvl, int ldvr) {
  if (n < 0) n = rows_;
  lda = LeadingDim(lda, *this);
  // With jobvl or jobvr 'N' the vector matrix may be empty, yet its leading dimension must still
  // be at least 1, which LeadingDim ensures.
  ldvl = LeadingDim(ldvl, vl);
  ldvr = LeadingDim(ldvr, vr);
  if (n == 0) return 0;
  // 4 * n is the minimum dgeev accepts when eigenvectors are wanted, so no query is made: n = 5
  // takes 20 elements.
  int lwork = 4 * n, info = 0;
  std::vector<double> work(lwork, 0.0);
  // A is overwritten. Complex eigenvalues come as neighbouring conjugate pairs, the real parts in
  // wr and the imaginary parts in wi.
  LAPACK_dgeev(&jobvl, &jobvr, &n, data_, &lda, wr.GetData(), wi.GetData(), vl.GetData(), &ldvl, vr.GetData(), &ldvr,
               work.data(), &lwork, &info);
  return info;
}

template <>
int MatrixFC<double>::Gesvd(MatrixF<double>& s, MatrixF<double>& u, MatrixF<double>& vt, char jobu, char jobvt, int m,
                            int n, int lda, int ldu, int ldvt, int Aoff) const {
  if (m < 0) m = rows_;
  if (n < 0) n = cols_;
  lda = LeadingDim(lda, *this);
  ldu = LeadingDim(ldu, u);
  ldvt = LeadingDim(ldvt, vt);
  // dgesvd destroys its input. The copy has the same layout, so lda and Aoff apply to it
  // unchanged.
  MatrixFC<double> copy(*this);
  const int small = std::min(m, n), large = std::max(m, n);
  // The documented minimum plus 1, which keeps the length positive for an empty matrix. For 6 x 4
  // this is max(12 + 6, 20) + 1 = 21.
  int lwork = std::max(3 * small + large, 5 * small) + 1, info = 0;
  std::vector<double> work(lwork, 0.0);
  LAPACK_dgesvd(&jobu, &jobvt, &m, &n, copy.GetData() + Aoff, &lda, s.GetData(), u.GetData(), &ldu, vt.GetData(), &ldvt,
                work.data(), &lwork, &info);
  return info;
}

}  // namespace AMath::LinAlg
