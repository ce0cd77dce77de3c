#pragma once
/// Unknowns that enter the equations but have neither a cost nor a bound
/// leave an interior-point system singular: nothing holds them. They are
/// eliminated instead. With F their columns and F P = Q [R11; 0] (pivoted
/// QR), the rows of Q^T below the rank of F are the equations they do not
/// enter; a solver sees only those, and the free values follow from the
/// rest by back substitution.

#include <vector>

#include "math/MatrixFC.h"

namespace AMusc::detail {

class CFreeColumnElimination {
 public:
  using V = AMath::LinAlg::MatrixFC<double>;

  /// A (m x columns) and b; `free` and `rest` split the columns of A that
  /// take part (each at most once, together all of them).
  CFreeColumnElimination(const V& A, const V& b, const std::vector<int>& free, const std::vector<int>& rest);

  /// The equations over the rest columns, in their order, that remain.
  V ReducedMatrix;
  V ReducedRhs;

  /// x[rest[j]] = xRest[j], and the free columns of x the values that then
  /// satisfy A x = b; free columns beyond the rank of F get 0.
  void Recover(const V& xRest, V& x) const;
  /// The multipliers of A x = b from those of the reduced equations: the
  /// free columns carry no cost, so the multipliers vanish on the range of F.
  void Multipliers(const V& yReduced, V& y) const;

 private:
  std::vector<int> free_;
  std::vector<int> rest_;
  /// The reflectors of F's QR; applying them borrows the storage.
  mutable V factor_;
  V tau_;
  V restRotated_;
  V rhsRotated_;
  AMath::LinAlg::MatrixFC<int> pivots_;
  int rank_ = 0;
};

}  // namespace AMusc::detail
