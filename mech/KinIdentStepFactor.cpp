#include "mech/KinIdentStepFactor.h"

namespace AMech::detail {

CIdentStepFactor::~CIdentStepFactor() = default;

void CIdentStepFactor::Assemble(const CSparseTensor<2, double>& K) {
  // The values go to their places while the keys are compared with the
  // kept ones; a changed pattern builds the matrix anew from K.
  if (built_ && K.GetNumberOfEntries() == keys_.size()) {
    double* values = A_.GetValues();
    const uint64_t* key = keys_.data();
    const int* place = place_.data();
    uint64_t differ = 0;
    for (const auto& entry : K) {
      differ |= KeyBits(entry.first) ^ *key++;
      values[*place++] = entry.second;
    }
    if (differ == 0) return;
  }
  Build(K);
}

t_ErrVal CIdentStepFactor::Factorize(int type) {
  if (type != type_) Release();
  type_ = type;
  // A failure on a kept analysis is tried again on a fresh one, as the
  // first step of a call would be.
  t_ErrVal status;
  for (int fresh = HasObject() ? 0 : 1; fresh < 2; ++fresh) {
    status = FactorizeOnce(fresh == 1);
    if (status.IsEmpty()) break;
  }
  return status;
}

double* CIdentStepFactor::RightHandSides(size_t columns) {
  if (columns_ != columns) {
    rhs_ = AMath::LinAlg::MatrixFC<double>(m_, static_cast<int>(columns));
    x_ = AMath::LinAlg::MatrixFC<double>(m_, static_cast<int>(columns));
    columns_ = columns;
  }
  std::fill(rhs_.GetData(), rhs_.GetData() + m_ * columns, 0.0);
  return rhs_.GetData();
}

t_ErrVal CIdentStepFactor::Solve() {
  if (type_ == 0) return umfpack_->Solve(A_, x_, rhs_);
  if (type_ == 1) return pardiso_->Solve(A_, x_, rhs_);
  return dss_->Solve(A_, x_, rhs_);
}

t_ErrVal CIdentStepFactor::FactorizeAndSolve(int type) {
  if (type == 1 && type_ == 1 && pardiso_ && pardiso_->GetStatus().IsEmpty()) {
    const t_ErrVal status = pardiso_->FactorizeAndSolve(A_, x_, rhs_);
    if (!status.IsSameAs(AMath::Err::NumericalFactorizationError())) return status;
    // As in Factorize: tried again on a fresh analysis.
    const t_ErrVal fresh = FactorizeOnce(true);
    if (!fresh.IsEmpty()) return fresh;
    return Solve();
  }
  const t_ErrVal status = Factorize(type);
  if (!status.IsEmpty()) return status;
  return Solve();
}

void CIdentStepFactor::Release() {
  umfpack_.reset();
  pardiso_.reset();
  dss_.reset();
}

t_ErrVal CIdentStepFactor::FactorizeOnce(bool fresh) {
  if (type_ == 0) {
    if (fresh) umfpack_ = std::make_unique<AMath::UMFPACK::FactorObject>(A_);
    return umfpack_->Factorize(A_);
  }
  if (type_ == 1) {
    if (!fresh) return pardiso_->Factorize(A_);
    // Symmetric from the lower triangle, missing diagonal entries as 1e-12,
    // no 2 x 2 pivots, ten refinement steps.
    pardiso_ = std::make_unique<AMath::APARDISO::FactorObject>(A_, true, 1e-12, false, 10);
    return pardiso_->Factorize();
  }
  if (fresh) dss_ = std::make_unique<AMath::ADSS::FactorObject>(A_);
  return dss_->Factorize(A_);
}

void CIdentStepFactor::Build(const CSparseTensor<2, double>& K) {
  const size_t nnz = K.GetNumberOfEntries();
  keys_.resize(nnz);
  rows_.resize(nnz);
  cols_.resize(nnz);
  values_.resize(nnz);
  size_t k = 0;
  for (const auto& [key, v] : K) {
    keys_[k] = KeyBits(key);
    rows_[k] = static_cast<size_t>(key[0]);
    cols_[k] = static_cast<size_t>(key[1]);
    values_[k++] = v;
  }
  A_ = AMath::LinAlg::MatrixCCS<double>(rows_.data(), cols_.data(), values_.data(), m_, m_, nnz);
  // The triplets come row by row, so each column keeps its rows ascending.
  std::vector<int> next(A_.GetColStarts(), A_.GetColStarts() + m_);
  place_.resize(nnz);
  for (k = 0; k < nnz; ++k) place_[k] = next[cols_[k]]++;
  Release();
  built_ = true;
}

}  // namespace AMech::detail
