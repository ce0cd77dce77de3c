// Sparse Cholesky through CHOLMOD, with a common block of the object's own.
#include <cholmod.h>

#include <cstring>

#include "math/SparseFactor.h"

namespace AMath::CHOLMOD {

namespace {

/// A CHOLMOD copy of A that reads only the lower triangle (stype -1).
cholmod_sparse* CopyOf(const LinAlg::MatrixCCS<double>& A, cholmod_common* common) {
  const int count = A.GetNumberOfElements();
  cholmod_sparse* copy = cholmod_allocate_sparse(A.GetRows(), A.GetCols(), count, 1, 1, -1, CHOLMOD_REAL, common);
  if (!copy) throw t_ErrVal(Err::InsufficientMemory());
  std::memcpy(copy->p, A.GetColStarts(), sizeof(int) * (A.GetCols() + 1));
  if (count > 0) {  // an empty matrix may hold no entry arrays at all
    std::memcpy(copy->i, A.GetRowIndices(), sizeof(int) * count);
    std::memcpy(copy->x, A.GetValues(), sizeof(double) * count);
  }
  return copy;
}

}  // namespace

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A)
    : common_(std::make_unique<cholmod_common>()), n_(A.GetCols()) {
  cholmod_start(common_.get());
  common_->final_ll = 1;
  common_->print = 0;
  cholmod_sparse* copy = CopyOf(A, common_.get());
  factor_ = cholmod_analyze(copy, common_.get());
  cholmod_free_sparse(&copy, common_.get());
  if (!factor_) {
    cholmod_finish(common_.get());
    throw t_ErrVal(Err::SingularMatrix());
  }
}

FactorObject::~FactorObject() {
  cholmod_free_factor(&factor_, common_.get());
  cholmod_finish(common_.get());
}

void FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  cholmod_sparse* copy = CopyOf(A, common_.get());
  cholmod_factorize(copy, factor_, common_.get());
  cholmod_free_sparse(&copy, common_.get());
  if (common_->status != CHOLMOD_OK) throw t_ErrVal(Err::SingularMatrix());
}

void FactorObject::Solve(LinAlg::MatrixFC<double>& B, int system) {
  if (factor_->minor < static_cast<size_t>(n_)) throw t_ErrVal(Err::SingularMatrix());
  cholmod_dense* rhs = cholmod_allocate_dense(B.GetRows(), B.GetCols(), B.GetRows(), CHOLMOD_REAL, common_.get());
  if (!rhs) throw t_ErrVal(Err::InsufficientMemory());
  std::memcpy(rhs->x, B.GetData(), sizeof(double) * B.GetNumberOfElements());
  cholmod_dense* x = cholmod_solve(system, factor_, rhs, common_.get());
  cholmod_free_dense(&rhs, common_.get());
  if (!x || common_->status != CHOLMOD_OK) {
    cholmod_free_dense(&x, common_.get());
    throw t_ErrVal(Err::SingularMatrix());
  }
  std::memcpy(B.GetData(), x->x, sizeof(double) * B.GetNumberOfElements());
  cholmod_free_dense(&x, common_.get());
}

}  // namespace AMath::CHOLMOD
