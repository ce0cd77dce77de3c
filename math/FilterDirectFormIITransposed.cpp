#include "math/FilterDirectFormIITransposed.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/LUCompletePivoting.h"

namespace AMath::DataIO {

namespace {

/// Where a pass reads and writes: strides may be negative, so the backward
/// pass of FiltFilt reads and writes its buffers from the end.
struct Lane {
  const double* in;
  ptrdiff_t inStride;
  double* out;
  ptrdiff_t outStride;
};

/// The recursion of one pass over `count` samples with the state z of
/// order n. `Order` is an int, or std::integral_constant for an order fixed
/// at compile time, which unrolls the state update.
template <typename Order>
[[gnu::always_inline]] inline void Recurse(size_t count, Lane lane, const double* a, const double* b, double* z,
                                           Order n) {
  for (size_t k = 0; k < count; ++k) {
    const double x = lane.in[static_cast<ptrdiff_t>(k) * lane.inStride];
    const double y = b[0] * x + z[0];
    for (int j = 0; j < n - 1; ++j) z[j] = b[j + 1] * x + z[j + 1] - a[j + 1] * y;
    z[n - 1] = b[n] * x - a[n] * y;
    lane.out[static_cast<ptrdiff_t>(k) * lane.outStride] = y;
  }
}

/// The recursion with the order fixed at compile time, so the state stays in
/// registers: the pass is latency-bound, and a state kept in memory costs a
/// store-to-load round trip on every sample.
template <int N>
void RunFixedOrder(size_t count, Lane lane, const double* coefA, const double* coefB, double* state) {
  // Local copies: the output may alias the coefficient arrays as far as the
  // compiler knows, which would reload them after every store.
  double a[N + 1], b[N + 1], z[N];
  for (int j = 0; j <= N; ++j) {
    a[j] = coefA[j];
    b[j] = coefB[j];
  }
  for (int j = 0; j < N; ++j) z[j] = state[j];
  Recurse(count, lane, a, b, z, std::integral_constant<int, N>{});
  for (int j = 0; j < N; ++j) state[j] = z[j];
}

using FixedRunner = void (*)(size_t, Lane, const double*, const double*, double*);

template <int... N>
constexpr std::array<FixedRunner, sizeof...(N)> MakeFixedRunners(std::integer_sequence<int, N...>) {
  return {&RunFixedOrder<N + 1>...};
}

/// RunFixedOrder<1> ... RunFixedOrder<8>: the orders of the usual filters.
constexpr auto kFixedRunners = MakeFixedRunners(std::make_integer_sequence<int, 8>());

void Run(size_t count, Lane lane, const double* a, const double* b, double* z, int n) {
  if (n == 0) {
    for (size_t k = 0; k < count; ++k) {
      const ptrdiff_t i = static_cast<ptrdiff_t>(k);
      lane.out[i * lane.outStride] = b[0] * lane.in[i * lane.inStride];
    }
    return;
  }
  if (n <= static_cast<int>(kFixedRunners.size())) return kFixedRunners[n - 1](count, lane, a, b, z);
  Recurse(count, lane, a, b, z, n);
}

}  // namespace

CFilterDirectFormIITransposed::CFilterDirectFormIITransposed(int32_t nA, const double* a, int32_t nB, const double* b,
                                                             const double* zi, bool forwardBackward) {
  forwardBackward_ = forwardBackward ? 1 : 0;
  SetCoefficients(nA, a, nB, b, zi);
}

CFilterDirectFormIITransposed::CFilterDirectFormIITransposed(int32_t nA, const double* a, int32_t nB, const double* b,
                                                             bool automatic, bool forwardBackward) {
  forwardBackward_ = forwardBackward ? 1 : 0;
  SetCoefficientsZeroState(nA, a, nB, b);
  if (automatic) SetAutomaticInitialState();
}

void CFilterDirectFormIITransposed::SetCoefficients(int32_t nA, const double* a, int32_t nB, const double* b,
                                                    const double* zi) {
  nA_ = std::max(nA, 0);
  nB_ = std::max(nB, 0);
  // A filter without any coefficient still gets one slot each, so A[0] and
  // B[0] can always be read (a missing A[0] counts as zero).
  order_ = std::max({nA_, nB_, 1}) - 1;
  A_.assign(order_ + 1, 0.0);
  B_.assign(order_ + 1, 0.0);
  std::copy(a, a + nA_, A_.begin());
  std::copy(b, b + nB_, B_.begin());
  if (zi)
    zi_.assign(zi, zi + order_);
  else
    zi_.assign(order_, 0.0);
  z_ = zi_;
  Normalise();
}

void CFilterDirectFormIITransposed::SetCoefficientsZeroState(int32_t nA, const double* a, int32_t nB, const double* b) {
  SetCoefficients(nA, a, nB, b, nullptr);
}

void CFilterDirectFormIITransposed::Normalise() {
  const double a0 = A_[0];
  if (a0 == 0.0) {
    status_ = Err::FilterA0IsZero();
    return;
  }
  if (a0 == 1.0) return;
  // A[0] keeps its value: the recursion never reads it, and the filter
  // description shows the coefficients as the user gave the scale.
  for (int32_t i = 1; i < nA_; ++i) A_[i] /= a0;
  for (int32_t i = 0; i < nB_; ++i) B_[i] /= a0;
}

void CFilterDirectFormIITransposed::SetAutomaticInitialState() {
  automatic_ = 1;
  std::vector<double> state(order_);
  const t_ErrVal result = SteadyStateInitialConditions(state.data());
  if (!result.IsEmpty()) {
    status_ = result;
    return;
  }
  std::copy(state.begin(), state.end(), zi_.begin());
}

t_ErrVal CFilterDirectFormIITransposed::SteadyStateInitialConditions(double* state) const {
  // The system spans the whole state: with more numerator than denominator
  // coefficients, a state cut at nA - 1 values would let a constant input
  // come out changed. A is zero beyond nA.
  const int m = order_;
  if (m == 0) return t_ErrVal();
  std::vector<double> M(static_cast<size_t>(m) * m, 0.0);
  std::vector<double> r(m);
  for (int k = 0; k < m; ++k) {
    M[k * m + k] = 1.0;
    M[k * m] += A_[k + 1];
    if (k + 1 < m) M[k * m + k + 1] = -1.0;
    r[k] = B_[k + 1] - A_[k + 1] * B_[0];
  }
  // No pivoting: the companion structure keeps the elimination cheap, and
  // the rank test still catches a singular system.
  const int rank = LinAlg::LUDecomposeCompletePivoting(M.data(), m, m, nullptr, nullptr, 1.05, 1e-16);
  if (rank != m) return Err::FilterSteadyStateFailed();
  if (LinAlg::LUCompletePivotingSolve(M.data(), m, m, r.data(), 1, nullptr, nullptr, rank, 1e-16) > 0)
    return Err::FilterSteadyStateFailed();
  std::copy(r.begin(), r.end(), state);
  return t_ErrVal();
}

void CFilterDirectFormIITransposed::Pass(size_t count, const double* input, ptrdiff_t inStride, double* output,
                                         ptrdiff_t outStride, const double* initialState) {
  const int n = order_;
  if (initialState) {
    std::copy(initialState, initialState + n, z_.begin());
  } else if (automatic_) {
    for (int i = 0; i < n; ++i) z_[i] = zi_[i] * input[0];
  } else {
    std::copy(zi_.begin(), zi_.end(), z_.begin());
  }
  Run(count, {input, inStride, output, outStride}, A_.data(), B_.data(), z_.data(), n);
}

t_ErrVal CFilterDirectFormIITransposed::Filter(size_t count, const double* input, double* output,
                                               const double* initialState, size_t stride) {
  if (count == 0) return t_ErrVal();
  const ptrdiff_t s = static_cast<ptrdiff_t>(stride);
  Pass(count, input, s, output, s, initialState);
  return t_ErrVal();
}

t_ErrVal CFilterDirectFormIITransposed::FiltFilt(size_t count, const double* input, double* output,
                                                 const double* initialState, size_t stride) {
  if (count == 0) return t_ErrVal();
  const size_t nfact = 3 * static_cast<size_t>(std::max(nA_ - 1, 0));
  // The reflection reads x[nfact] and x[count - 1 - nfact].
  if (count <= nfact) return Err::FilterSignalTooShort();
  const size_t total = count + 2 * nfact;
  // The buffers stay with the filter: fresh pages for every channel cost
  // more than the filtering itself.
  if (extended_.size() < total) {
    extended_.resize(total);
    forward_.resize(total);
  }
  double* e = extended_.data();
  double* w = forward_.data();
  const double first = input[0], last = input[(count - 1) * stride];
  for (size_t i = 0; i < nfact; ++i) {
    e[i] = 2.0 * first - input[(nfact - i) * stride];
    e[nfact + count + i] = 2.0 * last - input[(count - 2 - i) * stride];
  }
  for (size_t k = 0; k < count; ++k) e[nfact + k] = input[k * stride];
  Pass(total, e, 1, w, 1, initialState);
  // The backward pass reads the forward result from its end and writes from
  // the end as well, which leaves the result in forward order: the same as
  // reversing, filtering and reversing again.
  Pass(total, w + total - 1, -1, e + total - 1, -1, initialState);
  for (size_t k = 0; k < count; ++k) output[k * stride] = e[nfact + k];
  return t_ErrVal();
}

}  // namespace AMath::DataIO
