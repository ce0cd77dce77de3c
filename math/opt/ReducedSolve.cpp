// The reduced solve of the small dense quadratic programs (the wrapping
// line's), from the right-hand side to the vector that H^-1 then takes, in
// one call: done as separate products, a solve and a negation, each kernel
// spent more on its entry, its setup and its remainders than on its few
// dozen products. With the inequality rows' count fixed at compile time,
// the sums of HG^T bx sit in one or two vectors, and the values of bz in
// registers while every row of Gs^T bz is made. The residuals' products
// with G and its transposed copies go the same way. Every sum runs from 0
// (or from the vector it is added to) over its terms in the order of the
// separate kernels, so the results are theirs to the bit.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Check.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/FixedOrder.h"
#include "math/opt/KernelClones.h"
#include "math/opt/SmallCholeskySolve.h"
#include "math/opt/SpanGroupWindows.h"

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

/// sums[k] := start[k] (0 for a null start) plus a(k, j) x_j over j
/// ascending, a m x n by columns: the sums of HG^T x, and G x added to a
/// right-hand side as CombineColumns adds it. start may be sums: it is
/// read before any sum is stored.
template <int Rows>
[[gnu::always_inline]] inline void ColumnSums(const double* __restrict a, int runtimeRows, int n,
                                              const double* __restrict x, const double* start, double* sums) {
  const int m = Rows > 0 ? Rows : runtimeRows;
  if (Rows >= 4) {
    // A window of the first four rows and one that ends with the last.
    const int shift = m - 4;
    Quad head = {0.0, 0.0, 0.0, 0.0}, tail = head;
    if (start) head = LoadQuad(start), tail = LoadQuad(start + shift);
    const double* c = a;
    // Unrolled: the loop's own count and branch cost as much as its sums.
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j, c += m) {
      const double xj = x[j];
      head = head + LoadQuad(c) * xj;
      if (Rows > 4) tail = tail + LoadQuad(c + shift) * xj;
    }
    if (Rows > 4) StoreQuad(sums + shift, tail);
    StoreQuad(sums, head);
    return;
  }
  for (int k = 0; k < m; ++k) sums[k] = start ? start[k] : 0.0;
  const double* c = a;
  for (int j = 0; j < n; ++j, c += m)
    for (int k = 0; k < m; ++k) sums[k] += c[k] * x[j];
}

/// out := x + Gs^T z, or its negation, for Gs^T n x m by columns: each
/// row's product from 0 over the columns in order, four rows at a time,
/// z's values spread once. out may be x.
template <bool Negate>
[[gnu::always_inline]] inline void AddTransposedProduct(const double* __restrict gsT, int n, int m,
                                                        const double* __restrict z, const double* x, double* out) {
  if (n < 4) {
    for (int i = 0; i < n; ++i) {
      double t = 0.0;
      for (int k = 0; k < m; ++k) t += gsT[static_cast<int64_t>(k) * n + i] * z[k];
      out[i] = Negate ? -(x[i] + t) : x[i] + t;
    }
    return;
  }
  Quad spread[kReducedSolveMaxRows];
  for (int k = 0; k < m; ++k) spread[k] = Quad{z[k], z[k], z[k], z[k]};
  const auto window = [&](int i) __attribute__((always_inline)) {
    Quad t = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < m; ++k) t = t + LoadQuad(gsT + static_cast<int64_t>(k) * n + i) * spread[k];
    const Quad sum = LoadQuad(x + i) + t;
    return Negate ? -sum : sum;
  };
  // The rows past the last whole window: the window that ends with them,
  // made before any row is written and stored last, so that its lanes
  // over the window before hold what that one stores.
  const int whole = n & ~3;
  Quad tail = {};
  if (whole < n) tail = window(n - 4);
  for (int i = 0; i < whole; i += 4) StoreQuad(out + i, window(i));
  if (whole < n) StoreQuad(out + n - 4, tail);
}

template <int Rows>
[[gnu::always_inline]] inline void SolveReducedOrder(const ReducedSolveData& data, int runtimeRows,
                                                     double* __restrict x, double* __restrict z, double* __restrict w) {
  // The general instance serves orders 0 and those the entry let through.
  const int m = Rows > 0 ? Rows : std::min(runtimeRows, kReducedSolveMaxRows);
  // z := D^-1 z - D^-1 (HG^T x), then M^-1 z.
  double sums[kReducedSolveMaxRows];
  ColumnSums<Rows>(data.hgT, m, data.n, x, nullptr, sums);
  const double* __restrict dinv = data.dinv;
  for (int k = 0; k < m; ++k) z[k] = z[k] * dinv[k] - dinv[k] * sums[k];
  small_cholesky::SolveOrder<Rows>(data.factor, m, z);
  AddTransposedProduct<true>(data.gsT, data.n, m, z, x, w);
  // x := H^-1 w by its blocks, each row's sum from 0 as in the span
  // product that zeroes x first.
  if (const int* g = data.blocks)
    for (const int* const end = g + 4 * static_cast<int64_t>(data.blockCount); g != end; g += 4)
      ByFixedOrder<8>(
          g[1] - g[0], [&](auto length) __attribute__((always_inline)) {
            if constexpr (length >= 5) AddTwoWindowGroup<length, true>(data.inverse, data.n, g[0], g[2], g[3], w, x);
          });
}

template <int Rows>
[[gnu::always_inline]] inline void ProductsOrder(const SmallProductsData& data, int runtimeRows,
                                                 const double* __restrict fx, const double* __restrict fz,
                                                 double* __restrict rx, double* rz) {
  const int m = Rows > 0 ? Rows : std::min(runtimeRows, kReducedSolveMaxRows);
  // rz := (start + G fx) - d o fz.
  double sums[kReducedSolveMaxRows];
  ColumnSums<Rows>(data.g, m, data.n, fx, data.start, sums);
  if (const double* __restrict d = data.d)
    for (int k = 0; k < m; ++k) rz[k] = sums[k] - d[k] * fz[k];
  else
    for (int k = 0; k < m; ++k) rz[k] = sums[k];
  AddTransposedProduct<false>(data.transposed, data.n, m, fz, rx, rx);
}

OSMIRA_CLONED_KERNEL void SolveReducedKernel(const ReducedSolveData& data, double* x, double* z, double* w) {
  return ByFixedOrder<8>(
      data.m, [&](auto rows) __attribute__((always_inline)) { return SolveReducedOrder<rows>(data, data.m, x, z, w); });
}

OSMIRA_CLONED_KERNEL void ProductsKernel(const SmallProductsData& data, const double* fx, const double* fz, double* rx,
                                         double* rz) {
  return ByFixedOrder<8>(
      data.m, [&](auto rows)
                  __attribute__((always_inline)) { return ProductsOrder<rows>(data, data.m, fx, fz, rx, rz); });
}

}  // namespace

void AddSmallProducts(const SmallProductsData& data, const double* fx, const double* fz, double* rx, double* rz) {
  OSMIRA_DEMAND(data.m >= 0 && data.m <= kReducedSolveMaxRows, "small products beyond their rows");
  ProductsKernel(data, fx, fz, rx, rz);
}

void SolveReducedSmall(const ReducedSolveData& data, double* x, double* z, double* w) {
  OSMIRA_DEMAND(data.m >= 0 && data.m <= kReducedSolveMaxRows, "reduced solve beyond its rows");
  SolveReducedKernel(data, x, z, w);
}

bool GroupsAreTwoWindowBlocks(const std::vector<int>& groups, int n) {
  int next = 0;
  for (size_t g = 0; g + 4 <= groups.size(); g += 4) {
    const int first = groups[g], end = groups[g + 1];
    if (first != next || end - first < 5 || end - first > 8) return false;
    next = end;
  }
  return next == n && groups.size() % 4 == 0;
}

}  // namespace AMath::Opt::detail
