#pragma once
/// The sparse solve of a KKT matrix handed over as an order-2 tensor. The
/// compressed-column matrix and, for UMFPACK, the symbolic analysis are kept
/// while the tensor's pattern stays the same, so a Newton step on an
/// unchanged pattern only copies values and refactorises. PARDISO (on
/// MUMPS) is given the symmetric matrix anew each time, with the missing
/// diagonal entries supplied.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "math/SparseFactor.h"
#include "mech/SparseTensor.h"

namespace AMech::detail {

struct CKKTSparseOptions {
  /// 0 UMFPACK, 1 PARDISO.
  int type = 0;
  double missingDiagonal = 1e-12;
  bool pivoting2x2 = false;
  int refinements = 10;
};

class CKKTSparseSolver {
 public:
  explicit CKKTSparseSolver(int n);
  ~CKKTSparseSolver();

  /// Takes the tensor's values into the compressed-column matrix (rebuilt
  /// when the pattern changed).
  void Assemble(const CSparseTensor<2, double>& K);
  /// x := A^-1 b with the assembled matrix; the solver's status, empty on
  /// success.
  t_ErrVal Solve(const CKKTSparseOptions& options, const double* b, double* x);
  const AMath::LinAlg::MatrixCCS<double>& GetMatrix() const { return A_; }
  /// How often the pattern had to be built.
  int GetNumPatternBuilds() const { return builds_; }

 private:
  void Build(const CSparseTensor<2, double>& K);

  int n_;
  std::vector<std::pair<int32_t, int32_t>> keys_;
  /// Place of each tensor entry (in key order) among the matrix values.
  std::vector<int> place_;
  std::vector<size_t> rows_, cols_;
  std::vector<double> values_;
  AMath::LinAlg::MatrixCCS<double> A_;
  AMath::LinAlg::MatrixFC<double> x_, b_;
  std::unique_ptr<AMath::UMFPACK::FactorObject> umfpack_;
  /// Kept with the options it was made for while the pattern holds.
  std::unique_ptr<AMath::APARDISO::FactorObject> pardiso_;
  CKKTSparseOptions pardisoOptions_;
  int builds_ = 0;
};

}  // namespace AMech::detail
