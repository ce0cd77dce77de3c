#pragma once
/// The objectives that complete the nonlinear interior-point solver into
/// solvers users construct:
/// - CNonlinearSolver_QP: f(x) = 1/2 x^T H x + c^T x, H symmetric and given
///   by its lower triangle (sparse) or read from its lower triangle (dense);
/// - CNonlinearSolver_Polynomial: f(x) = sum_i |w_i x_i|^q (sparse only).
/// The constant-KKT quadratic solver is in NonlinearSolverQPConst.h.

#include <cmath>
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
  /// From the sums of |c_i| and |H_ij| over the entries held (made once per
  /// solve): f stays far below the largest double, and no sum of its
  /// evaluation can overflow. A subclass that changes ObjectiveValue
  /// changes this with it.
  bool FiniteWithin(double reach, long solve) override;
  void AddGradient(V& g) override;
  /// Dense: H x + c from the product the last ObjectiveValue made, when it
  /// was made at this very x (same bits) by the products' own loops, which
  /// sum onto a zero y alike whether they overwrite it or add to it.
  void SetGradient(V& g) override;
  /// Sparse: merges H's pattern into K's; dense: adds all n^2 entries.
  void AddHessian(U& K) override;
  void AddHessianProduct(const V& v, V& out) override;

 protected:
  /// Dense instance: to be called after H changes (the constructor does).
  void HessianChanged();

  U H;
  V c;

 private:
  /// Orders up to which the dense H is also kept with both triangles.
  static constexpr int kSmallDenseHessian = 64;
  /// Both triangles of a small dense H for its products, else empty.
  V fullH_;
  /// The spans of fullH_'s columns, used while they cover at most half of it.
  std::vector<int> fullHSpans_;
  /// The runs of those spans (GroupColumnSpans).
  std::vector<int> fullHGroups_;
  bool fullHBySpans_ = false;
  /// out := alpha * H v + beta * out from H's lower triangle.
  void MulH(const V& v, V& out, double beta) const;
  /// Whether MulH of an n-vector runs through the loops of CvxKernels (not
  /// BLAS), so that a product into zeros equals one that overwrites.
  bool OwnProducts() const;
  /// H x from the last ObjectiveValue and that x, while productKept_; H's
  /// changes (HessianChanged) drop it.
  V objectiveProduct_;
  V objectiveAt_;
  bool productKept_ = false;
  std::vector<int> hessianSlots_;
  long hessianStamp_ = -1;
  /// The sums of FiniteWithin and the solve they were made for.
  double costSum_ = 0.0;
  double hessianSum_ = 0.0;
  long sumsSolve_ = -1;
  /// H's diagonal when H is sparse with exactly its diagonal entries (the
  /// recruitment's H), else empty: the products then run as plain loops.
  std::vector<double> diagonal_;
};

/// Power objective sum_i |w_i x_i|^q with n weights w. The power-criterion
/// recruitment builds one per solve with MeritLineSearch on.
template <typename U, typename V>
class CNonlinearSolver_Polynomial : public CNonlinearSolver<U, V> {
 public:
  CNonlinearSolver_Polynomial(double q, const V& w, const U& G, const V& h, const V& A, const V& b);
  ~CNonlinearSolver_Polynomial() override;
  /// As a new solver on these inputs, keeping storage (CCvxSolver::Renew);
  /// false, and nothing changed, when a size differs.
  bool Renew(double power, const V& w, const U& G, const V& h, const V& A, const V& b);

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
  /// The diagonal of the Hessian at x, into hessian_, unless it holds that
  /// of this very x already (the refinement's products follow the
  /// factorisation at the same iterate).
  void UpdateHessianDiagonal();
  /// scaled_ := w o x and powers_ := |w o x|^exponent.
  void UpdatePowers(double exponent);
  V hessian_;
  /// The x hessian_ was made at, while hessianKept_.
  V hessianAt_;
  bool hessianKept_ = false;
  V scaled_;
  V powers_;
  std::vector<int> diagonalSlots_;
  long diagonalStamp_ = -1;
};

extern template class CNonlinearSolver_QP<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver_QP<LinAlg::MatrixFC<double>, LinAlg::MatrixFC<double>>;
extern template class CNonlinearSolver_Polynomial<LinAlg::MatrixCCS<double>, LinAlg::MatrixFC<double>>;

namespace detail {
/// |a|^q, by repeated products for whole powers from 0 to 8 (the usual
/// recruitment criteria) and by pow otherwise. Inline: the solvers call it
/// for every variable in every line-search trial.
inline double PowAbs(double a, double q) {
  const double magnitude = std::fabs(a);
  if (q >= 0.0 && q <= 8.0 && q == std::floor(q)) {
    double result = 1.0;
    for (int k = static_cast<int>(q); k > 0; --k) result *= magnitude;
    return result;
  }
  return std::pow(magnitude, q);
}

/// out_i := PowAbs(in_i, q) for `count` values (in and out may be the same
/// array): the same products, with the whole power fixed for the loop, so
/// that it vectorises.
void PowAbsArray(const double* in, int count, double q, double* out);
}  // namespace detail

}  // namespace AMath::Opt
