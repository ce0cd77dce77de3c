#pragma once
/// The objectives that complete the nonlinear interior-point solver into
/// solvers users construct:
/// - CNonlinearSolver_QP: f(x) = 1/2 x^T H x + c^T x, H symmetric and given
///   by its lower triangle (sparse) or read from its lower triangle (dense);
/// - CNonlinearSolver_Polynomial: f(x) = sum_i |w_i x_i|^q (sparse only).
/// The constant-KKT quadratic solver is in NonlinearSolverQPConst.h.

#include <vector>

#include "math/opt/NonlinearSolver.h"

namespace AMath::Opt {

/// Quadratic objective. The quadratic recruitment builds one per solve with
/// a diagonal H.
template <typename U, typename V>
class CNonlinearSolver_QP : public CNonlinearSolver<U, V> {
 public:
  /// H n x n, c n x 1; G, h, A, b as in CCvxSolver. All inputs are copied.
  CNonlinearSolver_QP(const U& H, const V& c, const U& G, const V& h, const V& A, const V& b);
  ~CNonlinearSolver_QP() override;

  double ObjectiveValue() override;
  void AddGradient(V& g) override;
  /// Sparse: merges H's pattern into K's; dense: adds all n^2 entries.
  void AddHessian(U& K) override;
  void AddHessianProduct(const V& v, V& out) override;

 protected:
  U H;
  V c;

 private:
  /// out := alpha * H v + beta * out from H's lower triangle.
  void MulH(const V& v, V& out, double beta) const;
  std::vector<int> hessianSlots_;
  long hessianStamp_ = -1;
};

/// Power objective sum_i |w_i x_i|^q with n weights w. The power-criterion
/// recruitment builds one per solve with MeritLineSearch on.
template <typename U, typename V>
class CNonlinearSolver_Polynomial : public CNonlinearSolver<U, V> {
 public:
  CNonlinearSolver_Polynomial(double q, const V& w, const U& G, const V& h, const V& A, const V& b);
  ~CNonlinearSolver_Polynomial() override;

  double ObjectiveValue() override;
  void AddGradient(V& g) override;
  /// Merges the diagonal q (q - 1) w_i^2 |w_i x_i|^(q-2) into K; at
  /// w_i x_i = 0 with q < 2 the entry is +infinity.
  void AddHessian(U& K) override;
  void AddHessianProduct(const V& v, V& out) override;

 protected:
  double q;
  /// The weights w.
  V weights;

 private:
  /// The diagonal of the Hessian at x, into hessian_.
  void UpdateHessianDiagonal();
  V hessian_;
  std::vector<int> diagonalSlots_;
  long diagonalStamp_ = -1;
};

extern template class CNonlinearSolver_QP<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver_QP<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver_Polynomial<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;

namespace detail {
/// |a|^q, by repeated products for whole powers from 0 to 8 (the usual
/// recruitment criteria) and by pow otherwise.
double PowAbs(double a, double q);
}  // namespace detail

}  // namespace AMath::Opt
