#include "mech/KinSparseLU.h"

#include <umfpack.h>

#include <algorithm>
#include <cstring>

namespace AMech::detail {

CKinSparseLU::CKinSparseLU(int n)
    : n_(n),
      colStarts_(n + 1, -1),
      newColStarts_(n + 1, 0),
      newRowIndices_(static_cast<size_t>(n) * n),
      values_(static_cast<size_t>(n) * n),
      wi_(n),
      w_(5 * static_cast<size_t>(n)),
      x_(n),
      control_(UMFPACK_CONTROL),
      info_(UMFPACK_INFO) {
  rowIndices_.reserve(static_cast<size_t>(n) * n);
  umfpack_di_defaults(control_.data());
  // Unscaled, so the smallest pivot compares with the same absolute
  // tolerance as the complete-pivoting elimination.
  control_[UMFPACK_SCALE] = UMFPACK_SCALE_NONE;
  control_[UMFPACK_IRSTEP] = 0;
}

CKinSparseLU::~CKinSparseLU() {
  FreeNumeric();
  if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
}

void CKinSparseLU::FreeNumeric() {
  if (numeric_) umfpack_di_free_numeric(&numeric_);
  numeric_ = nullptr;
}

/// Collects the non-zeros column by column; true when the pattern is the one
/// analysed last.
bool CKinSparseLU::Gather(const double* dense) {
  int count = 0;
  for (int j = 0; j < n_; ++j) {
    newColStarts_[j] = count;
    for (int i = 0; i < n_; ++i) {
      const double v = dense[static_cast<size_t>(i) * n_ + j];
      if (v != 0.0) {
        newRowIndices_[count] = i;
        values_[count++] = v;
      }
    }
  }
  newColStarts_[n_] = count;
  return symbolic_ && std::equal(newColStarts_.begin(), newColStarts_.end(), colStarts_.begin()) &&
         std::memcmp(newRowIndices_.data(), rowIndices_.data(), sizeof(int) * count) == 0;
}

bool CKinSparseLU::Factorize(const double* dense, double pivotTolerance) {
  FreeNumeric();
  if (!Gather(dense)) {
    if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
    symbolic_ = nullptr;
    colStarts_ = newColStarts_;
    rowIndices_.assign(newRowIndices_.begin(), newRowIndices_.begin() + newColStarts_[n_]);
    ++analyses_;
    if (umfpack_di_symbolic(n_, n_, colStarts_.data(), rowIndices_.data(), values_.data(), &symbolic_, control_.data(),
                            info_.data()) != UMFPACK_OK) {
      if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
      symbolic_ = nullptr;
      return false;
    }
  }
  const int status = umfpack_di_numeric(colStarts_.data(), rowIndices_.data(), values_.data(), symbolic_, &numeric_,
                                        control_.data(), info_.data());
  if (status != UMFPACK_OK || !(info_[UMFPACK_UMIN] >= pivotTolerance)) {
    FreeNumeric();
    return false;
  }
  return true;
}

bool CKinSparseLU::Solve(double* b) {
  if (!numeric_) return false;
  const int status = umfpack_di_wsolve(UMFPACK_A, colStarts_.data(), rowIndices_.data(), values_.data(), x_.data(), b,
                                       numeric_, control_.data(), info_.data(), wi_.data(), w_.data());
  if (status != UMFPACK_OK) return false;
  std::copy(x_.begin(), x_.end(), b);
  return true;
}

}  // namespace AMech::detail
