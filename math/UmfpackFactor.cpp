// Sparse LU through UMFPACK; statuses instead of exceptions.
#include <umfpack.h>

#include "math/SparseFactor.h"

namespace AMath {

namespace {

/// The status of a numeric factorisation or a solve as an error value.
t_ErrVal StatusOf(int status) {
  if (status == UMFPACK_OK) return t_ErrVal();
  if (status == UMFPACK_ERROR_out_of_memory) return Err::InsufficientMemory();
  if (status == UMFPACK_WARNING_singular_matrix) return Err::SingularMatrix();
  return Err::UnspecifiedUmfpackError();
}

}  // namespace

namespace UMFPACK {

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A) : CStatusFactorObject(A.GetCols()) {
  const int status =
      umfpack_di_symbolic(n_, n_, A.GetColStarts(), A.GetRowIndices(), A.GetValues(), &symbolic_, nullptr, nullptr);
  if (status != UMFPACK_OK) status_ = Err::SymbolicFactorizationError();
}

FactorObject::~FactorObject() {
  if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
  if (numeric_) umfpack_di_free_numeric(&numeric_);
}

t_ErrVal FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  if (numeric_) umfpack_di_free_numeric(&numeric_);
  if (!status_.IsEmpty()) return status_;
  const int status =
      umfpack_di_numeric(A.GetColStarts(), A.GetRowIndices(), A.GetValues(), symbolic_, &numeric_, nullptr, nullptr);
  if (status != UMFPACK_OK && numeric_) umfpack_di_free_numeric(&numeric_);
  return StatusOf(status);
}

t_ErrVal FactorObject::Solve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixF<double>& X,
                             const LinAlg::MatrixFC<double>& B) {
  for (int i = 0; i < B.GetCols(); ++i) {
    const int status = umfpack_di_solve(UMFPACK_A, A.GetColStarts(), A.GetRowIndices(), A.GetValues(),
                                        X.GetData() + static_cast<size_t>(i) * n_,
                                        B.GetData() + static_cast<size_t>(i) * n_, numeric_, nullptr, nullptr);
    if (status == UMFPACK_ERROR_out_of_memory) return Err::InsufficientMemory();
    if (status != UMFPACK_OK) return Err::UnspecifiedUmfpackError();
  }
  return t_ErrVal();
}

}  // namespace UMFPACK

t_ErrVal SolveSparseUmfpack(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                            const LinAlg::MatrixFC<double>& B) {
  const int n = A.GetRows();
  void* symbolic = nullptr;
  void* numeric = nullptr;
  if (umfpack_di_symbolic(n, n, A.GetColStarts(), A.GetRowIndices(), A.GetValues(), &symbolic, nullptr, nullptr) !=
      UMFPACK_OK) {
    if (symbolic) umfpack_di_free_symbolic(&symbolic);
    return Err::UnspecifiedUmfpackError();
  }
  int status =
      umfpack_di_numeric(A.GetColStarts(), A.GetRowIndices(), A.GetValues(), symbolic, &numeric, nullptr, nullptr);
  umfpack_di_free_symbolic(&symbolic);
  if (status != UMFPACK_OK) {
    if (numeric) umfpack_di_free_numeric(&numeric);
    return StatusOf(status);
  }
  // Every column of the right-hand side, not only the first.
  for (int i = 0; i < B.GetCols() && status == UMFPACK_OK; ++i)
    status = umfpack_di_solve(UMFPACK_A, A.GetColStarts(), A.GetRowIndices(), A.GetValues(),
                              X.GetData() + static_cast<size_t>(i) * n, B.GetData() + static_cast<size_t>(i) * n,
                              numeric, nullptr, nullptr);
  umfpack_di_free_numeric(&numeric);
  return StatusOf(status);
}

}  // namespace AMath
