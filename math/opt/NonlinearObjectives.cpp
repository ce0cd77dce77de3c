/*
 * Supplies the objective's value, gradient and Hessian terms to the interior-point solver in the
 * base class, for a quadratic and for a power sum. The quadratic sends its products with H through
 * MulH, which picks a plain loop, a small dense kernel or the library product by the shape of H;
 * only the diagonal gradient has its own loop. Both classes keep a result together with the x it
 * was made at and reuse it only while x has the same bits. Whatever changes H, the weights or the
 * power must therefore drop what was kept.
 */
#include "math/opt/NonlinearObjectives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "math/opt/CvxKernels.h"

namespace AMath::Opt {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace detail {

namespace {

// K is a compile-time constant, so the inner loop has a fixed length. Each input is read before
// its output is written, which lets in and out be the same array. K = 0 gives 1 for every input,
// zero included, as pow does.
template <int K>
void WholePowers(const double* in, int count, double* out) {
  for (int i = 0; i < count; ++i) {
    const double magnitude = std::fabs(in[i]);
    double result = 1.0;
    for (int k = K; k > 0; --k) result *= magnitude;
    out[i] = result;
  }
}

// Entry k of the table is the loop for power k, because the sequence counts up from 0.
template <int... K>
constexpr std::array<void (*)(const double*, int, double*), sizeof...(K)> MakeWholePowers(
    std::integer_sequence<int, K...>) {
  return {&WholePowers<K>...};
}

// Nine entries, for powers 0 to 8; the range test in PowAbsArray must change together with this
// count.
constexpr auto kWholePowers = MakeWholePowers(std::make_integer_sequence<int, 9>());

}  // namespace

void PowAbsArray(const double* in, int count, double q, double* out) {
  // A NaN, negative or fractional q fails this test and goes to pow, so the cast yields a valid
  // index.
  if (q >= 0.0 && q <= 8.0 && q == std::floor(q)) return kWholePowers[static_cast<int>(q)](in, count, out);
  for (int i = 0; i < count; ++i) out[i] = std::pow(std::fabs(in[i]), q);
}

}  // namespace detail

template <typename U, typename V>
CNonlinearSolver_QP<U, V>::CNonlinearSolver_QP(const U& H, const V& c, const U& G, const V& h, const V& A, const V& b)
    : CNonlinearSolver<U, V>(G, h, A, b), H(H), c(c) {
  // Each column must hold exactly one entry, in its own row. An explicitly stored zero on the
  // diagonal qualifies, a missing entry does not. The early return leaves diagonal_ empty, which
  // sends MulH to the general sparse product.
  if constexpr (std::is_same_v<U, MatrixCCS<double>>) {
    const int* cs = H.GetColStarts();
    const int* ri = H.GetRowIndices();
    for (int j = 0; j < H.GetCols(); ++j)
      if (cs[j + 1] != cs[j] + 1 || ri[cs[j]] != j) return;
    diagonal_.assign(H.GetValues(), H.GetValues() + H.GetCols());
  } else {
    HessianChanged();
  }
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::HessianChanged() {
  // The kept product was made with the old H, and the comparison in SetGradient looks at x alone.
  productKept_ = false;
  if constexpr (!std::is_same_v<U, MatrixCCS<double>>) {
    const int n = H.GetCols();
    fullHBySpans_ = false;
    // The empty matrix is the signal to MulH and OwnProducts that no full copy exists.
    // fullHBySpans_ is cleared before this return so that spans of an earlier H are not used.
    if (n > kSmallDenseHessian || H.GetRows() != n) {
      fullH_.ResizeAndFill(0, 0, 0.0);
      return;
    }
    fullH_.ResizeAndFill(n, n, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) fullH_(i, j) = fullH_(j, i) = H(i, j);
    // The spans must be found first: both the decision to use them and their grouping read
    // fullHSpans_.
    detail::FindColumnSpans(fullH_, fullHSpans_);
    fullHBySpans_ = detail::SpansWorthUsing(fullH_, fullHSpans_);
    detail::GroupColumnSpans(fullHSpans_, fullHGroups_);
  }
}

template <typename U, typename V>
CNonlinearSolver_QP<U, V>::~CNonlinearSolver_QP() = default;

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::MulH(const V& v, V& out, double beta) const {
  if constexpr (std::is_same_v<U, MatrixCCS<double>>) {
    if (diagonal_.empty()) return H.SymvLower(v, out, 1.0, beta);
    // The operations of SymvLower on a diagonal, in its order; entries of
    // out beyond H (after a setter changed the sizes) are only scaled.
    const int count = out.GetRows();
    const int shared = std::min(count, static_cast<int>(diagonal_.size()));
    const double* h = diagonal_.data();
    const double* vv = v.GetData();
    double* y = out.GetData();
    for (int k = 0; k < shared; ++k) y[k] = y[k] * beta + (1.0 * h[k]) * vv[k];
    for (int k = shared; k < count; ++k) y[k] *= beta;
  } else {
    const int n = H.GetCols();
    // Also taken when out does not have n rows, since the loops below write n entries.
    if (fullH_.GetCols() != n || out.GetRows() != n) return H.Symv(v, out, 1.0, beta, 'L');
    // Small (a reduced wrapping problem): through both triangles by
    // columns, cheaper than the BLAS call.
    if (fullHBySpans_) return detail::MulSpanGroups(fullH_, fullHGroups_, v.GetData(), out.GetData(), 1.0, beta);
    detail::MulSmallDense(fullH_, v.GetData(), out.GetData(), false, 1.0, beta);
  }
}

template <typename U, typename V>
bool CNonlinearSolver_QP<U, V>::OwnProducts() const {
  // Sparse instances never keep a product, so their ObjectiveValue always works in the base's
  // vector w.
  if constexpr (std::is_same_v<U, MatrixCCS<double>>) {
    return false;
  } else {
    const int n = H.GetCols();
    return fullH_.GetCols() == n && this->x.GetRows() == n &&
           (fullHBySpans_ || static_cast<int64_t>(n) * n <= detail::kSmallProduct);
  }
}

template <typename U, typename V>
double CNonlinearSolver_QP<U, V>::ObjectiveValue() {
  if (!OwnProducts()) {
    productKept_ = false;
    MulH(this->x, this->w, 0.0);
    return detail::ShortDot(c, this->x) + 0.5 * detail::ShortDot(this->x, this->w);
  }
  // The next residuals' gradient at the point the corrector's step makes
  // (where its backtracking evaluated f last) reuses this product.
  const int n = this->x.GetRows();
  if (objectiveProduct_.GetRows() != n) {
    objectiveProduct_.ResizeAndFill(n, 1, 0.0);
    objectiveAt_.ResizeAndFill(n, 1, 0.0);
  }
  // Goes into a vector of its own rather than w, as it has to survive until SetGradient asks for
  // it.
  MulH(this->x, objectiveProduct_, 0.0);
  objectiveAt_.AssignValues(this->x);
  productKept_ = true;
  return detail::ShortDot(c, this->x) + 0.5 * detail::ShortDot(this->x, objectiveProduct_);
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::SetGradient(V& g) {
  const int n = this->x.GetRows();
  // The sizes are compared first because memcmp reads n values from both arrays. Comparing bits is
  // stricter than ==: 0.0 against -0.0 counts as a different point and merely costs a new product.
  if (productKept_ && OwnProducts() && g.GetRows() == n && objectiveAt_.GetRows() == n &&
      c.GetNumberOfElements() == n &&
      std::memcmp(objectiveAt_.GetData(), this->x.GetData(), sizeof(double) * static_cast<size_t>(n)) == 0) {
    detail::Sum(objectiveProduct_.GetData(), c.GetData(), n, g.GetData());
    return;
  }
  CNonlinearSolver<U, V>::SetGradient(g);
}

template <typename U, typename V>
bool CNonlinearSolver_QP<U, V>::FiniteWithin(double reach, long solve) {
  // The sums are made once per solve number; later calls with the same number cost only the
  // comparison below.
  if (sumsSolve_ != solve) {
    // Every entry held, whichever triangle the products read, twice: a
    // product with both triangles meets each off-diagonal entry twice.
    // The sums only bound, with a margin no order of the additions comes
    // near: partial sums side by side.
    const auto sumOfMagnitudes = [](const double* v, int64_t count) { return detail::SumOfMagnitudes(v, count); };
    costSum_ = sumOfMagnitudes(c.GetData(), c.GetNumberOfElements());
    if constexpr (std::is_same_v<U, MatrixCCS<double>>)
      hessianSum_ = 2.0 * sumOfMagnitudes(H.GetValues(), H.GetNumberOfElements());
    else
      hessianSum_ = 2.0 * sumOfMagnitudes(H.GetData(), H.GetNumberOfElements());
    sumsSolve_ = solve;
  }
  // |x_i| <= reach for every i, so |c^T x| <= costSum_ reach, every entry
  // of H x is at most hessianSum_ reach and x^T H x at most hessianSum_
  // reach^2, partial sums included. Far below the largest double (1.8e308)
  // nothing overflows, and from finite numbers without an overflow no NaN
  // comes; NaN or infinite sums fail the comparison.
  constexpr double kFarBelowOverflow = 1e300;
  // With costSum_ = 10, hessianSum_ = 4 and reach = 100 the bound is 1000 + 20000, which passes;
  // reach = 1e150 gives about 2e300 and fails. The separate test on reach matters when the sums
  // are zero or tiny.
  return costSum_ * reach + 0.5 * hessianSum_ * reach * reach <= kFarBelowOverflow && reach <= kFarBelowOverflow;
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::AddGradient(V& g) {
  if constexpr (std::is_same_v<U, MatrixCCS<double>>) {
    if (!diagonal_.empty() && g.GetRows() == static_cast<int>(diagonal_.size()) &&
        c.GetNumberOfElements() == g.GetNumberOfElements()) {
      // MulH and then the addition of c, in one pass.
      const double* __restrict h = diagonal_.data();
      const double* __restrict xv = this->x.GetData();
      const double* __restrict cv = c.GetData();
      double* __restrict y = g.GetData();
      // The parentheses keep the rounding order of MulH followed by the addition of c. The
      // __restrict pointers require that g shares no storage with x, c or the diagonal.
      for (int k = 0; k < g.GetRows(); ++k) y[k] = (y[k] * 1.0 + (1.0 * h[k]) * xv[k]) + cv[k];
      return;
    }
  }
  MulH(this->x, g, 1.0);
  g.Add(c);
}

template <typename U, typename V>
void CNonlinearSolver_QP<U, V>::AddHessian(U& K) {
  // The sparse branch works through the base's AddToK and leaves the argument K unused; the slots
  // and stamp passed along serve this H alone.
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
    : CNonlinearSolver<U, V>(G, h, A, b),
      q(q),
      weights(w),
      hessian_(w.GetRows(), 1, 0.0),
      hessianAt_(w.GetRows(), 1, 0.0),
      scaled_(w.GetRows(), 1, 0.0),
      powers_(w.GetRows(), 1, 0.0) {}

template <typename U, typename V>
CNonlinearSolver_Polynomial<U, V>::~CNonlinearSolver_Polynomial() = default;

template <typename U, typename V>
bool CNonlinearSolver_Polynomial<U, V>::Renew(double power, const V& w, const U& G, const V& h, const V& A,
                                              const V& b) {
  // Both checks that can refuse come before the first assignment to a member of this class, so a
  // refusal leaves its power, weights and kept Hessian as they were.
  if (w.GetRows() != weights.GetRows() || w.GetCols() != weights.GetCols()) return false;
  if (!CNonlinearSolver<U, V>::Renew(G, h, A, b)) return false;
  q = power;
  weights.CopyFrom(w);
  for (V* column : {&hessian_, &scaled_, &powers_}) column->Fill(0.0);
  // Needed even if x stays the same: the diagonal also depends on the power and the weights, which
  // the comparison of x does not see.
  hessianKept_ = false;
  return true;
}

// Overwrites scaled_ and powers_ on every call. Value, gradient and Hessian need the exponents q,
// q - 1 and q - 2, so each calls this before reading them.
template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::UpdatePowers(double exponent) {
  for (int i = 0; i < this->n; ++i) scaled_[i] = weights[i] * this->x[i];
  detail::PowAbsArray(scaled_.GetData(), this->n, exponent, powers_.GetData());
}

template <typename U, typename V>
double CNonlinearSolver_Polynomial<U, V>::ObjectiveValue() {
  UpdatePowers(q);
  double sum = 0.0;
  for (int i = 0; i < this->n; ++i) sum += powers_[i];
  return sum;
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::AddGradient(V& g) {
  UpdatePowers(q - 1.0);
  for (int i = 0; i < this->n; ++i) {
    // The derivative of |w x|^q is q w |w x|^(q-1) with the sign of w x. For q = 3, w = 2, x = -1:
    // scaled_ is -2, the power 4, term 24, and g receives -24.
    const double term = q * weights[i] * powers_[i];
    g[i] += scaled_[i] >= 0.0 ? term : -term;
  }
}

template <typename U, typename V>
void CNonlinearSolver_Polynomial<U, V>::UpdateHessianDiagonal() {
  const int n = this->n;
  const bool fits = hessianAt_.GetNumberOfElements() == n && this->x.GetNumberOfElements() == n;
  if (hessianKept_ && fits &&
      std::memcmp(hessianAt_.GetData(), this->x.GetData(), sizeof(double) * static_cast<size_t>(n)) == 0)
    return;
  UpdatePowers(q - 2.0);
  // For q = 3, w = 2, x = -1 this gives 3 * 2 * 2 * 2 * 2 = 48. For q = 2 the powers are all 1, so
  // the entry is 2 w^2 even at x = 0.
  for (int i = 0; i < n; ++i) hessian_[i] = q * (q - 1.0) * weights[i] * weights[i] * powers_[i];
  if (fits) std::copy_n(this->x.GetData(), n, hessianAt_.GetData());
  // With differing sizes no x was stored, so the diagonal must not count as kept and the next call
  // computes it again.
  hessianKept_ = fits;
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

// The member definitions are visible only in this source, so a further combination of matrix types
// needs an instantiation here and its extern declaration in the header.
template class CNonlinearSolver_QP<MatrixCCS<double>, MatrixFC<double>>;
template class CNonlinearSolver_QP<MatrixFC<double>, MatrixFC<double>>;
template class CNonlinearSolver_Polynomial<MatrixCCS<double>, MatrixFC<double>>;

}  // namespace AMath::Opt
