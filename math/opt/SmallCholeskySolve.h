#pragma once
/// The solve with a factor of the small Cholesky kernel (SmallCholesky.cpp)
/// at an order fixed at compile time, as text to inline into a cloned
/// kernel: the kernel of the factor's own solve, and the reduced solve of
/// the small dense quadratic programs, which assembles the right-hand side
/// and spreads the result around it without a call in between.

#include <cstdint>

namespace AMath::Opt::detail::small_cholesky {

// The helpers pass 32-byte vectors by value; they are inlined into the
// kernels, so the calling convention of such vectors without AVX, which GCC
// warns about, never applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Lanes __attribute__((vector_size(32), aligned(8)));

inline Lanes Load(const double* p) { return *reinterpret_cast<const Lanes*>(p); }
inline void Store(double* p, Lanes v) { *reinterpret_cast<Lanes*>(p) = v; }
inline Lanes Splat(double x) { return Lanes{x, x, x, x}; }

/// Rows [first, last) of v minus the four columns c0..c3 times y0..y3,
/// subtracted one column after the other: four rows at a time from
/// `first`, the rows after the last whole window one by one (a window moved
/// back over them would load what the window before has just stored).
[[gnu::always_inline]] inline void SubtractFourColumns(double* __restrict v, const double* c0, const double* c1,
                                                       const double* c2, const double* c3, double y0, double y1,
                                                       double y2, double y3, int first, int last) {
  const Lanes f0 = Splat(y0), f1 = Splat(y1), f2 = Splat(y2), f3 = Splat(y3);
  int i = first;
  for (; i + 4 <= last; i += 4)
    Store(v + i, (((Load(v + i) - f0 * Load(c0 + i)) - f1 * Load(c1 + i)) - f2 * Load(c2 + i)) - f3 * Load(c3 + i));
  for (; i < last; ++i) v[i] = (((v[i] - y0 * c0[i]) - y1 * c1[i]) - y2 * c2[i]) - y3 * c3[i];
}

/// v := L^-T L^-1 v. Both sweeps take four columns at a time: the four new
/// unknowns from the small triangle in registers, then the rows below (or
/// above) minus the four columns in one pass. Every element sees the
/// subtractions and the division of the column-by-column sweeps, in their
/// order, so the result is theirs to the bit. The four unknowns of a block
/// go out as one vector: the sweep back and the callers read them four at
/// a time, and a vector load over four separate recent stores waits until
/// they have left the core, where one over a vector store of the same
/// place takes it straight from that store.
template <int Order>
[[gnu::always_inline]] inline void SolveOrder(const double* __restrict a, int runtimeOrder, double* __restrict v) {
  const int n = Order > 0 ? Order : runtimeOrder;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    const double* c0 = a + static_cast<int64_t>(j) * n;
    const double *c1 = c0 + n, *c2 = c1 + n, *c3 = c2 + n;
    const double y0 = v[j] * c0[j];
    const double y1 = (v[j + 1] - c0[j + 1] * y0) * c1[j + 1];
    const double y2 = ((v[j + 2] - c0[j + 2] * y0) - c1[j + 2] * y1) * c2[j + 2];
    const double y3 = (((v[j + 3] - c0[j + 3] * y0) - c1[j + 3] * y1) - c2[j + 3] * y2) * c3[j + 3];
    Store(v + j, Lanes{y0, y1, y2, y3});
    SubtractFourColumns(v, c0, c1, c2, c3, y0, y1, y2, y3, j + 4, n);
  }
  for (; j < n; ++j) {
    const double* cj = a + static_cast<int64_t>(j) * n;
    const double yj = v[j] * cj[j];
    v[j] = yj;
    for (int i = j + 1; i < n; ++i) v[i] -= cj[i] * yj;
  }
  // Backward: column j of L^T (row j of L) lies above the diagonal. The
  // columns past the last multiple of four go first, one by one, so that
  // the blocks lie on the forward sweep's grid from row 0: the last stores
  // are then whole blocks there and single rows after them, the layout in
  // which the callers read v.
  j = n - 1;
  for (; j >= n / 4 * 4; --j) {
    const double* cj = a + static_cast<int64_t>(j) * n;
    const double xj = v[j] * cj[j];
    v[j] = xj;
    for (int i = 0; i < j; ++i) v[i] -= cj[i] * xj;
  }
  for (; j >= 3; j -= 4) {
    const double* c3 = a + static_cast<int64_t>(j) * n;
    const double *c2 = c3 - n, *c1 = c2 - n, *c0 = c1 - n;
    const double x3 = v[j] * c3[j];
    const double x2 = (v[j - 1] - c3[j - 1] * x3) * c2[j - 1];
    const double x1 = ((v[j - 2] - c3[j - 2] * x3) - c2[j - 2] * x2) * c1[j - 2];
    const double x0 = (((v[j - 3] - c3[j - 3] * x3) - c2[j - 3] * x2) - c1[j - 3] * x1) * c0[j - 3];
    Store(v + j - 3, Lanes{x0, x1, x2, x3});
    SubtractFourColumns(v, c3, c2, c1, c0, x3, x2, x1, x0, 0, j - 3);
  }
}

#pragma GCC diagnostic pop

}  // namespace AMath::Opt::detail::small_cholesky
