#include "mech/KinKKTSparse.h"

#include <algorithm>

namespace AMech::detail {

CKKTSparseSolver::CKKTSparseSolver(int n) : n_(n), x_(static_cast<size_t>(n), 1), b_(static_cast<size_t>(n), 1) {}

CKKTSparseSolver::~CKKTSparseSolver() = default;

void CKKTSparseSolver::Build(const CSparseTensor<2, double>& K) {
  const size_t nnz = K.GetNumberOfEntries();
  keys_.resize(nnz);
  rows_.resize(nnz);
  cols_.resize(nnz);
  values_.resize(nnz);
  size_t k = 0;
  for (const auto& [key, v] : K) {
    keys_[k] = {key[0], key[1]};
    rows_[k] = static_cast<size_t>(key[0]);
    cols_[k] = static_cast<size_t>(key[1]);
    values_[k++] = v;
  }
  A_ = AMath::LinAlg::MatrixCCS<double>(rows_.data(), cols_.data(), values_.data(), n_, n_, nnz);
  // Entries come row by row, so within each column the rows ascend in the
  // order the triplets were given.
  std::vector<int> next(A_.GetColStarts(), A_.GetColStarts() + n_);
  place_.resize(nnz);
  for (k = 0; k < nnz; ++k) place_[k] = next[keys_[k].second]++;
  umfpack_.reset();
  pardiso_.reset();
  ++builds_;
}

void CKKTSparseSolver::Assemble(const CSparseTensor<2, double>& K) {
  // Values go in while the keys are checked against the kept pattern; a
  // pattern that differs is built afresh, which takes every value again.
  if (builds_ == 0 || K.GetNumberOfEntries() != keys_.size()) return Build(K);
  double* values = A_.GetValues();
  size_t k = 0;
  for (const auto& [key, v] : K) {
    if (key[0] != keys_[k].first || key[1] != keys_[k].second) return Build(K);
    values[place_[k++]] = v;
  }
}

t_ErrVal CKKTSparseSolver::Solve(const CKKTSparseOptions& options, const double* b, double* x) {
  std::copy(b, b + n_, b_.GetData());
  t_ErrVal status;
  if (options.type == 0) {
    // An analysis made for earlier values may not suit the new ones: a
    // failure on a kept analysis is retried on a fresh one.
    for (int fresh = umfpack_ ? 0 : 1; fresh < 2; ++fresh) {
      if (fresh == 1) umfpack_ = std::make_unique<AMath::UMFPACK::FactorObject>(A_);
      status = umfpack_->Factorize(A_);
      if (status.IsEmpty()) status = umfpack_->Solve(A_, x_, b_);
      if (status.IsEmpty()) break;
    }
  } else {
    const CKKTSparseOptions& kept = pardisoOptions_;
    const bool same = pardiso_ && kept.missingDiagonal == options.missingDiagonal &&
                      kept.pivoting2x2 == options.pivoting2x2 && kept.refinements == options.refinements;
    // The analysis depends on the pattern only; a failure on the kept one is
    // retried on a fresh object, as a first solve would be.
    for (int fresh = same ? 0 : 1; fresh < 2; ++fresh) {
      if (fresh == 1) {
        pardiso_ = std::make_unique<AMath::APARDISO::FactorObject>(A_, true, options.missingDiagonal,
                                                                   options.pivoting2x2, options.refinements);
        pardisoOptions_ = options;
      }
      status = fresh == 1 ? pardiso_->Factorize() : pardiso_->Factorize(A_);
      if (status.IsEmpty()) status = pardiso_->Solve(A_, x_, b_);
      if (status.IsEmpty()) break;
    }
  }
  if (status.IsEmpty()) std::copy(x_.GetData(), x_.GetData() + n_, x);
  return status;
}

}  // namespace AMech::detail
