#pragma once
/// One step's KKT matrix of the identification problem as a
/// compressed-column matrix with its sparse back end (0 UMFPACK, 1 PARDISO,
/// 2 DSS). The matrix and the back end's analysis stay while the pattern
/// does (every step's K_i has the same one). PARDISO's analysis reads the
/// pattern only, so its factors are those a fresh object would give;
/// UMFPACK's also reads the values it was made on, so its later factors
/// equal a fresh object's within rounding.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"
#include "math/SparseFactor.h"
#include "mech/SparseTensor.h"

namespace AMech::detail {

class CIdentStepFactor {
 public:
  explicit CIdentStepFactor(size_t m) : m_(m) {}
  virtual ~CIdentStepFactor();

  /// Takes K's values, rebuilding the matrix when the pattern changed.
  void Assemble(const CSparseTensor<2, double>& K);
  /// Factorises with back end `type` (0, 1 or 2).
  t_ErrVal Factorize(int type);
  /// The zeroed right-hand sides, m rows by `columns`, column-major; kept
  /// from step to step.
  double* RightHandSides(size_t columns);
  /// The solutions of every right-hand side with the last factorisation.
  virtual t_ErrVal Solve();
  /// Factorize(type) and then, when it succeeded, Solve(): the same
  /// results, in one call of the back end where a kept PARDISO analysis
  /// offers it.
  t_ErrVal FactorizeAndSolve(int type);
  const double* Solutions() { return x_.GetData(); }

 private:
  bool HasObject() const { return umfpack_ || pardiso_ || dss_; }
  void Release();
  t_ErrVal FactorizeOnce(bool fresh);
  void Build(const CSparseTensor<2, double>& K);
  /// The key's two indices as one word, to compare a pattern in one test.
  static uint64_t KeyBits(const CSparseTensor<2, double>::Index& key) {
    return uint64_t(uint32_t(key[0])) << 32 | uint32_t(key[1]);
  }

  size_t m_;
  bool built_ = false;
  int type_ = -1;
  std::vector<uint64_t> keys_;
  /// Place of each tensor entry (in key order) among the matrix values.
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

}  // namespace AMech::detail
