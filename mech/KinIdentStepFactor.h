#pragma once
/// One step's KKT matrix of the identification problem as a
/// compressed-column matrix with its sparse back end (0 UMFPACK, 1 PARDISO,
/// 2 DSS). The matrix and the back end's analysis stay while the pattern
/// does (every step's K_i has the same one); the analysis depends on the
/// pattern only, so the factors are those a fresh object would give.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "math/SparseFactor.h"
#include "mech/SparseTensor.h"

namespace AMech {

namespace detail {

class CIdentStepFactor {
 public:
  explicit CIdentStepFactor(size_t m) : m_(m) {}
  virtual ~CIdentStepFactor();

  /// Takes K's values, rebuilding the matrix when the pattern changed.
  void Assemble(const CSparseTensor<2, double>& K) {
    if (!SamePattern(K)) return Build(K);
    double* values = A_.GetValues();
    size_t k = 0;
    for (const auto& entry : K) values[place_[k++]] = entry.second;
  }

  /// Factorises with back end `type` (0, 1 or 2).
  t_ErrVal Factorize(int type) {
    if (type != type_) Release();
    type_ = type;
    // A failure on a kept analysis is tried again on a fresh one, as the
    // first step of a call would be.
    for (int fresh = HasObject() ? 0 : 1; fresh < 2; ++fresh) {
      t_ErrVal status = FactorizeOnce(fresh == 1);
      if (status.IsEmpty()) return status;
      if (fresh == 1) return status;
    }
    return t_ErrVal();
  }

  /// The zeroed right-hand sides, m rows by `columns`, column-major; kept
  /// from step to step.
  double* RightHandSides(size_t columns) {
    if (columns_ != columns) {
      rhs_ = AMath::LinAlg::MatrixFC<double>(m_, static_cast<int>(columns));
      x_ = AMath::LinAlg::MatrixFC<double>(m_, static_cast<int>(columns));
      columns_ = columns;
    }
    std::fill(rhs_.GetData(), rhs_.GetData() + m_ * columns, 0.0);
    return rhs_.GetData();
  }
  /// The solutions of every right-hand side with the last factorisation.
  virtual t_ErrVal Solve();
  const double* Solutions() { return x_.GetData(); }

 protected:
  bool HasObject() const { return umfpack_ || pardiso_ || dss_; }
  void Release() {
    umfpack_.reset();
    pardiso_.reset();
    dss_.reset();
  }
  t_ErrVal FactorizeOnce(bool fresh) {
    if (type_ == 0) {
      if (fresh) umfpack_ = std::make_unique<AMath::UMFPACK::FactorObject>(A_);
      return umfpack_->Factorize(A_);
    }
    if (type_ == 1) {
      if (!fresh) return pardiso_->Factorize(A_);
      // Symmetric from the lower triangle, missing diagonal entries as
      // 1e-12, no 2 x 2 pivots, ten refinement steps.
      pardiso_ = std::make_unique<AMath::APARDISO::FactorObject>(A_, true, 1e-12, false, 10);
      return pardiso_->Factorize();
    }
    if (fresh) dss_ = std::make_unique<AMath::ADSS::FactorObject>(A_);
    return dss_->Factorize(A_);
  }
  bool SamePattern(const CSparseTensor<2, double>& K) const {
    if (!built_ || K.GetNumberOfEntries() != keys_.size()) return false;
    size_t k = 0;
    for (const auto& entry : K) {
      if (entry.first[0] != keys_[k].first || entry.first[1] != keys_[k].second) return false;
      ++k;
    }
    return true;
  }
  void Build(const CSparseTensor<2, double>& K) {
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
    A_ = AMath::LinAlg::MatrixCCS<double>(rows_.data(), cols_.data(), values_.data(), m_, m_, nnz);
    // The triplets come row by row, so each column keeps its rows ascending.
    std::vector<int> next(A_.GetColStarts(), A_.GetColStarts() + m_);
    place_.resize(nnz);
    for (k = 0; k < nnz; ++k) place_[k] = next[static_cast<size_t>(keys_[k].second)]++;
    Release();
    built_ = true;
  }

  size_t m_;
  bool built_ = false;
  int type_ = -1;
  std::vector<std::pair<int32_t, int32_t>> keys_;
  std::vector<int> place_;
  std::vector<size_t> rows_, cols_;
  std::vector<double> values_;
  AMath::LinAlg::MatrixCCS<double> A_;
  AMath::LinAlg::MatrixFC<double> rhs_, x_;
  size_t columns_ = 0;
  std::unique_ptr<AMath::UMFPACK::FactorObject> umfpack_;
  std::unique_ptr<AMath::APARDISO::FactorObject> pardiso_;
  std::unique_ptr<AMath::ADSS::FactorObject> dss_;
};

}  // namespace detail

}  // namespace AMech
