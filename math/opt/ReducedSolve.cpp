// The reduced solve of the small dense quadratic programs (the wrapping
// line's), from the right-hand side to the vector that H^-1 then takes, in
// one call: done as separate products, a solve and a negation, each kernel
// spent more on its entry, its setup and its remainders than on its few
// dozen products. With the inequality rows' count fixed at compile time,
// the sums of HG^T bx sit in one or two vectors, and the values of bz in
// registers while every row of Gs^T bz is made. Every sum runs from 0 over
// its terms in the order of the separate kernels, so the results are
// theirs to the bit.
#include <algorithm>
#include <cstring>

#include "base/Check.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/FixedOrder.h"
#include "math/opt/KernelClones.h"
#include "math/opt/SmallCholeskySolve.h"

namespace AMath::Opt::detail {

namespace {

// The helpers pass 32-byte vectors by value; they are inlined into the
// kernel, so the calling convention of such vectors without AVX, which GCC
// warns about, never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Quad __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Quad LoadQuad(const double* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void StoreQuad(double* p, const Quad& v) { std::memcpy(p, &v, sizeof v); }

/// sums[k] := sum over j of hgT(k, j) x_j, j ascending, each from 0; hgT
/// is m x n by columns.
template <int Rows>
[[gnu::always_inline]] inline void RowSums(const double* __restrict hgT, int runtimeRows, int n,
                                           const double* __restrict x, double* __restrict sums) {
  const int m = Rows > 0 ? Rows : runtimeRows;
  if (Rows >= 4) {
    // A window of the first four rows and one that ends with the last.
    const int shift = m - 4;
    Quad head = {0.0, 0.0, 0.0, 0.0}, tail = head;
    const double* c = hgT;
    for (int j = 0; j < n; ++j, c += m) {
      const double xj = x[j];
      head = head + LoadQuad(c) * xj;
      if (Rows > 4) tail = tail + LoadQuad(c + shift) * xj;
    }
    if (Rows > 4) StoreQuad(sums + shift, tail);
    StoreQuad(sums, head);
    return;
  }
  for (int k = 0; k < m; ++k) sums[k] = 0.0;
  const double* c = hgT;
  for (int j = 0; j < n; ++j, c += m)
    for (int k = 0; k < m; ++k) sums[k] += c[k] * x[j];
}

template <int Rows>
[[gnu::always_inline]] inline void SolveReducedOrder(const ReducedSolveData& data, int runtimeRows,
                                                     const double* __restrict x, double* __restrict z,
                                                     double* __restrict w) {
  // The general instance serves orders 0 and those the entry let through.
  const int m = Rows > 0 ? Rows : std::min(runtimeRows, kReducedSolveMaxRows);
  const int n = data.n;
  // z := D^-1 z - D^-1 (HG^T x), then M^-1 z.
  double sums[kReducedSolveMaxRows];
  RowSums<Rows>(data.hgT, m, n, x, sums);
  const double* __restrict dinv = data.dinv;
  for (int k = 0; k < m; ++k) z[k] = z[k] * dinv[k] - dinv[k] * sums[k];
  small_cholesky::SolveOrder<Rows>(data.factor, m, z);
  // w := -(x + Gs^T z), Gs^T n x m by columns: each row's sum from 0 over
  // the columns in order, four rows at a time, z's values spread once.
  Quad spread[kReducedSolveMaxRows];
  for (int k = 0; k < m; ++k) spread[k] = Quad{z[k], z[k], z[k], z[k]};
  const double* __restrict gsT = data.gsT;
  const auto window = [&](int i) __attribute__((always_inline)) {
    Quad t = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < m; ++k) t = t + LoadQuad(gsT + static_cast<int64_t>(k) * n + i) * spread[k];
    StoreQuad(w + i, -(LoadQuad(x + i) + t));
  };
  if (n < 4) {
    for (int i = 0; i < n; ++i) {
      double t = 0.0;
      for (int k = 0; k < m; ++k) t += gsT[static_cast<int64_t>(k) * n + i] * z[k];
      w[i] = -(x[i] + t);
    }
    return;
  }
  int i = 0;
  for (; i + 4 <= n; i += 4) window(i);
  // The rows past the last whole window: the window that ends with them,
  // whose other lanes get the values they have already.
  if (i < n) window(n - 4);
}

OSMIRA_CLONED_KERNEL void SolveReducedKernel(const ReducedSolveData& data, const double* x, double* z, double* w) {
  return ByFixedOrder<8>(data.m, [&](auto rows) __attribute__((always_inline)) {
    return SolveReducedOrder<rows>(data, data.m, x, z, w);
  });
}

}  // namespace

void SolveReducedSmall(const ReducedSolveData& data, const double* x, double* z, double* w) {
  OSMIRA_DEMAND(data.m >= 0 && data.m <= kReducedSolveMaxRows, "reduced solve beyond its rows");
  SolveReducedKernel(data, x, z, w);
}

}  // namespace AMath::Opt::detail
