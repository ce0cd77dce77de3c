#include "math/opt/NonlinearObjectives.h"

#include <cmath>
#include <type_traits>

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace detail {

double PowAbs(double a, double q) {
  const double magnitude = std::fabs(a);
  if (q >= 0.0 && q <= 8.0 && q == std::floor(q)) {
    double result = 1.0;
    for (int k = static_cast<int>(q); k > 0; --k) result *= magnitude;
    return result;
  }
  return std::pow(magnitude, q);
}

}  // namespace detail

template <typename U, typename V>
CNonlinearSolver_QP<U, V>::CNonlinearSolver_QP(const U& H, const V& c, const U& G, const V& h, const V& A, const V& b)
    : CNonlinearSolver<U, V>(G, h, A, b), H(H), c(c) {}

template <typename U, typename V>
CNonlinearSolver_QP<U, V>::~CNonlinearSolver_QP() = default;

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::MulH(const V& v, V& out, double beta) const {
  if constexpr (std::is_same_v<U, MatrixCCS<double>>)
    H.SymvLower(v, out, 1.0, beta);
  else
    H.Symv(v, out, 1.0, beta, 'L');
}

template <typename U, typename V>
double CNonlinearSolver_QP<U, V>::ObjectiveValue() {
  MulH(this->x, this->w, 0.0);
  return c.Dot(this->x) + 0.5 * this->x.Dot(this->w);
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::AddGradient(V& g) {
  MulH(this->x, g, 1.0);
  g.Add(c);
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::AddHessian(U& K) {
  if constexpr (std::is_same_v<U, MatrixCCS<double>>)
    this->AddToK(H, 1.0, hessianSlots_, hessianStamp_);
  else
    K.Add(H);
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::AddHessianProduct(const V& v, V& out) {
  MulH(v, out, 1.0);
}

template <typename U, typename V>
CNonlinearSolver_Polynomial<U, V>::CNonlinearSolver_Polynomial(double q, const V& w, const U& G, const V& h, const V& A,
                                                               const V& b)
    : CNonlinearSolver<U, V>(G, h, A, b), q(q), weights(w), hessian_(w.GetRows(), 1, 0.0) {}

template <typename U, typename V>
CNonlinearSolver_Polynomial<U, V>::~CNonlinearSolver_Polynomial() = default;

template <typename U, typename V>
double CNonlinearSolver_Polynomial<U, V>::ObjectiveValue() {
  double sum = 0.0;
  for (int i = 0; i < this->n; ++i) sum += detail::PowAbs(weights[i] * this->x[i], q);
  return sum;
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::AddGradient(V& g) {
  for (int i = 0; i < this->n; ++i) {
    const double a = weights[i] * this->x[i];
    const double term = q * weights[i] * detail::PowAbs(a, q - 1.0);
    g[i] += a >= 0.0 ? term : -term;
  }
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::UpdateHessianDiagonal() {
  for (int i = 0; i < this->n; ++i)
    hessian_[i] = q * (q - 1.0) * weights[i] * weights[i] * detail::PowAbs(weights[i] * this->x[i], q - 2.0);
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::AddHessian(U&) {
  UpdateHessianDiagonal();
  this->AddDiagonalToK(hessian_.GetData(), diagonalSlots_, diagonalStamp_);
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::AddHessianProduct(const V& v, V& out) {
  UpdateHessianDiagonal();
  for (int i = 0; i < this->n; ++i) out[i] += hessian_[i] * v[i];
}

template class CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;
template class CNonlinearSolver_QP<MatrixFC<double>, MatrixFC<double>>;
template class CNonlinearSolver_Polynomial<MatrixCCS<double>, MatrixFC<double>>;

}  // namespace AMath::Opt
