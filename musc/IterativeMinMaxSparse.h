#pragma once
/// The strict min/max iteration with general inequality rows and the
/// caller's lower and upper bounds; each stage is a linear program for the
/// sparse cone solver.

#include "math/MatrixCCS.h"
#include "musc/IterativeMinMax.h"

namespace AMusc {

/// Rows of InequalityRows, over the k reduced columns and t (last column):
/// w_j x_j - t <= 0 (rows 0..n-1), -w_j x_j - t <= 0 (rows n..2n-1), the
/// upper bounds, the lower bounds, then the caller's rows G0 x <= h0.
class CIterativeMinMax_sparse : public CIterativeMinMax {
 public:
  using CCS = AMath::LinAlg::MatrixCCS<double>;
  using I = AMath::LinAlg::MatrixFC<int>;

  /// G0 (rows x n) and h0: G0 x <= h0; A x = b the equations; bound lists in
  /// ascending order of unknown, each unknown at most once per list.
  CIterativeMinMax_sparse(const V& W, const CCS& G0, const V& h0, const V& A, const V& b, const V& lbValues,
                          const I& lbIndices, const V& ubValues, const I& ubIndices, bool multifrontalCholesky,
                          int refinementSteps);
  ~CIterativeMinMax_sparse() override;

  /// Every stage; empty on success, else the cone solver's status unchanged.
  t_ErrVal Solve() override;

  std::unique_ptr<CCS> InequalityRows;
  std::unique_ptr<V> InequalityRowsRhs;
  int NumMinMaxRows = 0;
  bool MultifrontalCholesky = false;
  int RefinementSteps = 1;

 protected:
  void OnColumnFixed(int column, double value) override;
  void OnRebuilt(const std::vector<int>& kept) override;
};

}  // namespace AMusc
