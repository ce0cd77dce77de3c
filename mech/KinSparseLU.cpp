#include "mech/KinSparseLU.h"

#include <klu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/opt/KernelClones.h"
#include "mech/KinematicModel.h"

namespace AMech::detail {

namespace {
/// Whether a row holds any entry other than +0 or -0 (NaN included). An OR
/// over the bit patterns without the sign, so the loop vectorises: this scan
/// reads the whole dense Jacobian and is most of a refactorisation's cost.
OSMIRA_CLONED_KERNEL_WIDE bool AnyNonZero(const double* row, int n) {
  uint64_t any = 0;
  for (int j = 0; j < n; ++j) {
    uint64_t bits;
    std::memcpy(&bits, row + j, sizeof bits);
    any |= bits;
  }
  return (any << 1) != 0;
}
}  // namespace

struct CKinSparseLU::Klu {
  klu_common common;
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
};

CKinSparseLU::CKinSparseLU(int n)
    : n_(n), rowStarts_(n + 1, 0), newRowStarts_(n + 1, 0), klu_(std::make_unique<Klu>()) {
  // The pattern grows as the model's non-zeros show up: reserving room for a
  // full n x n pattern would make model size bounded by n^2 again.
  klu_defaults(&klu_->common);
  // Unscaled, so the pivots compare with the same absolute tolerance as the
  // complete-pivoting elimination.
  klu_->common.scale = 0;
}

CKinSparseLU::~CKinSparseLU() {
  FreeNumeric();
  if (klu_->symbolic) klu_free_symbolic(&klu_->symbolic, &klu_->common);
}

void CKinSparseLU::FreeNumeric() {
  if (klu_->numeric) klu_free_numeric(&klu_->numeric, &klu_->common);
  klu_->numeric = nullptr;
}

double CKinSparseLU::SmallestPivot() const {
  const auto* diagonal = static_cast<const double*>(klu_->numeric->Udiag);
  double smallest = std::numeric_limits<double>::infinity();
  for (int k = 0; k < n_; ++k) smallest = std::min(smallest, std::fabs(diagonal[k]));
  return smallest;
}

bool CKinSparseLU::GatherInPattern(double* dense) {
  if (!klu_->symbolic) return false;
  for (int i = 0; i < n_; ++i) {
    double* row = dense + static_cast<size_t>(i) * n_;
    for (int k = rowStarts_[i]; k < rowStarts_[i + 1]; ++k) {
      values_[k] = row[columns_[k]];
      row[columns_[k]] = 0.0;
    }
    if (AnyNonZero(row, n_)) {
      RestoreRows(dense, i + 1);
      return false;
    }
  }
  return true;
}

void CKinSparseLU::RestoreRows(double* dense, int rows) const {
  for (int i = 0; i < rows; ++i)
    for (int k = rowStarts_[i]; k < rowStarts_[i + 1]; ++k)
      dense[static_cast<size_t>(i) * n_ + columns_[k]] = values_[k];
}

bool CKinSparseLU::Analyse(const double* dense) {
  FreeNumeric();
  if (klu_->symbolic) klu_free_symbolic(&klu_->symbolic, &klu_->common);
  newColumns_.clear();
  for (int i = 0; i < n_; ++i) {
    newRowStarts_[i] = static_cast<int>(newColumns_.size());
    const double* row = dense + static_cast<size_t>(i) * n_;
    auto old = columns_.begin() + rowStarts_[i], oldEnd = columns_.begin() + rowStarts_[i + 1];
    for (int j = 0; j < n_; ++j) {
      const bool wasThere = old != oldEnd && *old == j;
      if (wasThere) ++old;
      if (wasThere || row[j] != 0.0) newColumns_.push_back(j);
    }
  }
  newRowStarts_[n_] = static_cast<int>(newColumns_.size());
  rowStarts_.swap(newRowStarts_);
  columns_.swap(newColumns_);
  values_.resize(columns_.size());
  for (int i = 0; i < n_; ++i)
    for (int k = rowStarts_[i]; k < rowStarts_[i + 1]; ++k)
      values_[k] = dense[static_cast<size_t>(i) * n_ + columns_[k]];
  return AnalysePattern();
}

bool CKinSparseLU::AnalysePattern() {
  ++analyses_;
  // The rows are handed over as the columns of A^T.
  klu_->symbolic = klu_analyze(n_, rowStarts_.data(), columns_.data(), &klu_->common);
  return klu_->symbolic != nullptr;
}

bool CKinSparseLU::Factorize(double* dense, double pivotTolerance) {
  if (!GatherInPattern(dense)) {
    if (!Analyse(dense)) return false;
    for (int i = 0; i < n_; ++i)  // the array's rows as GatherInPattern leaves them
      for (int k = rowStarts_[i]; k < rowStarts_[i + 1]; ++k) dense[static_cast<size_t>(i) * n_ + columns_[k]] = 0.0;
  }
  if (FactorNumeric(pivotTolerance)) return true;
  RestoreRows(dense, n_);
  return false;
}

bool CKinSparseLU::Factorize(const CSparseRows& rows, double pivotTolerance) {
  if (rows.rows != n_ || rows.columns != n_ || !rows.IsComplete() || rows.values.size() != rows.indices.size())
    return false;
  if (!klu_->symbolic || rows.starts != rowStarts_ || rows.indices != columns_) {
    FreeNumeric();
    if (klu_->symbolic) klu_free_symbolic(&klu_->symbolic, &klu_->common);
    rowStarts_ = rows.starts;
    columns_ = rows.indices;
    values_.resize(columns_.size());
    if (!AnalysePattern()) {
      // A pattern KLU refused (a repeated index) must not pass for analysed.
      columns_.clear();
      std::fill(rowStarts_.begin(), rowStarts_.end(), 0);
      return false;
    }
  }
  std::copy(rows.values.begin(), rows.values.end(), values_.begin());
  return FactorNumeric(pivotTolerance);
}

bool CKinSparseLU::FactorNumeric(double pivotTolerance) {
  Klu& k = *klu_;
  // The last pivot order first; a fresh pivoting when a pivot got small.
  if (k.numeric && klu_refactor(rowStarts_.data(), columns_.data(), values_.data(), k.symbolic, k.numeric, &k.common) &&
      SmallestPivot() >= pivotTolerance)
    return true;
  FreeNumeric();
  k.numeric = klu_factor(rowStarts_.data(), columns_.data(), values_.data(), k.symbolic, &k.common);
  if (k.numeric && k.common.status == KLU_OK && SmallestPivot() >= pivotTolerance) return true;
  FreeNumeric();
  return false;
}

bool CKinSparseLU::Solve(double* b) {
  if (!klu_->numeric) return false;
  // The factor is of A^T: solve its transpose.
  return klu_tsolve(klu_->symbolic, klu_->numeric, n_, 1, b, &klu_->common) != 0;
}

}  // namespace AMech::detail
