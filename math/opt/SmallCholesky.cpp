// The Cholesky factorisation and solve of the small reduced matrices of the
// interior-point solvers (the Schur complement of the equality rows, some
// fifty rows for a full-body model). It has a file of its own because it is
// a hand-blocked kernel: at this order LAPACK's blocking and calls cost more
// than the arithmetic, and a plain column loop spends its time on short
// loops and their remainders. Here the rows below a panel of four columns
// are updated four rows at a time in registers, for all four columns at
// once, each earlier column's value loaded once; the products and their
// order are those of the column-by-column factorisation that updates a
// column by blocks of four earlier ones, so the factor is that one's to the
// bit. The kernel is written in the compiler's vector extension, so that
// the AVX2 build and the base x86-64 build come from the same text; windows
// of four rows that would run past the last row are moved back to end on
// it and store only their new lanes.
#include <f77blas.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/opt/CvxKernels.h"
#include "math/opt/KernelClones.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixFC;

namespace {

constexpr int kSmallOrder = 128;

// The helpers below pass 32-byte vectors by value; they are inlined into
// the kernels, so the calling convention of such vectors without AVX, which
// GCC warns about, never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Lanes __attribute__((vector_size(32), aligned(8)));
typedef long long LaneMask __attribute__((vector_size(32)));

inline Lanes Load(const double* p) { return *reinterpret_cast<const Lanes*>(p); }
inline void Store(double* p, Lanes v) { *reinterpret_cast<Lanes*>(p) = v; }
inline Lanes Splat(double x) { return Lanes{x, x, x, x}; }
/// The lanes from `first` on.
inline LaneMask LanesFrom(int first) { return LaneMask{0, 1, 2, 3} >= first; }

/// p[0..4) := p - difference in the lanes of mask; the others keep their
/// values (whatever the difference holds there).
inline void SubtractIn(double* p, Lanes difference, LaneMask mask) {
  const Lanes old = Load(p);
  Store(p, mask ? old - difference : old);
}

/// Rows [i, i + 4) of the panel columns jb .. jb + 3 minus
/// L(rows, 0:jb) L(jb:jb+4, 0:jb)^T, in the lanes of each column's mask.
/// The columns of L come in blocks of four, each block's four products
/// summed and then subtracted: the operations of a column-by-column
/// factorisation that updates a column by four earlier ones at a time, so
/// the factor is that one's to the bit.
inline void UpdateWindow(double* __restrict a, int n, int jb, int i, const LaneMask (&mask)[4]) {
  double* c = a + static_cast<int64_t>(jb) * n + i;
  Lanes t0 = Load(c), t1 = Load(c + n), t2 = Load(c + 2 * n), t3 = Load(c + 3 * n);
  for (int k = 0; k < jb; k += 4) {
    const double* k0 = a + static_cast<int64_t>(k) * n;
    const double *k1 = k0 + n, *k2 = k1 + n, *k3 = k2 + n;
    const Lanes l0 = Load(k0 + i), l1 = Load(k1 + i), l2 = Load(k2 + i), l3 = Load(k3 + i);
    t0 -= Splat(k0[jb]) * l0 + Splat(k1[jb]) * l1 + Splat(k2[jb]) * l2 + Splat(k3[jb]) * l3;
    t1 -= Splat(k0[jb + 1]) * l0 + Splat(k1[jb + 1]) * l1 + Splat(k2[jb + 1]) * l2 + Splat(k3[jb + 1]) * l3;
    t2 -= Splat(k0[jb + 2]) * l0 + Splat(k1[jb + 2]) * l1 + Splat(k2[jb + 2]) * l2 + Splat(k3[jb + 2]) * l3;
    t3 -= Splat(k0[jb + 3]) * l0 + Splat(k1[jb + 3]) * l1 + Splat(k2[jb + 3]) * l2 + Splat(k3[jb + 3]) * l3;
  }
  const Lanes updated[4] = {t0, t1, t2, t3};
  for (int t = 0; t < 4; ++t, c += n) {
    const Lanes old = Load(c);
    Store(c, mask[t] ? updated[t] : old);
  }
}

/// Rows [first, n) of column c := c - f * column l (first + 4 <= n ... or
/// the last window moved back to end on row n).
inline void SubtractScaledColumn(double* __restrict c, const double* __restrict l, double f, int first, int n) {
  const Lanes factor = Splat(f);
  int i = first;
  for (; i + 4 <= n; i += 4) Store(c + i, Load(c + i) - factor * Load(l + i));
  if (i < n) SubtractIn(c + n - 4, factor * Load(l + n - 4), LanesFrom(i - (n - 4)));
}

/// Rows [first, n) of column c times f.
inline void ScaleColumn(double* __restrict c, double f, int first, int n) {
  const Lanes factor = Splat(f);
  int i = first;
  for (; i + 4 <= n; i += 4) Store(c + i, Load(c + i) * factor);
  if (i < n) {
    const Lanes old = Load(c + n - 4);
    Store(c + n - 4, LanesFrom(i - (n - 4)) ? old * factor : old);
  }
}

/// The lower factor in place, four columns at a time (n >= 4); the last
/// columns that do not fill a panel column by column. Nothing above the
/// diagonal is read for a result or written.
OSMIRA_CLONED_KERNEL bool FactorSmall(double* __restrict a, int n) {
  const LaneMask all = LanesFrom(0);
  int jb = 0;
  for (; jb + 4 <= n; jb += 4) {
    if (jb > 0) {
      // The first window holds the panel's diagonal: only lanes on or below it.
      const LaneMask diagonal[4] = {LanesFrom(0), LanesFrom(1), LanesFrom(2), LanesFrom(3)};
      UpdateWindow(a, n, jb, jb, diagonal);
      const LaneMask every[4] = {all, all, all, all};
      int i = jb + 4;
      for (; i + 4 <= n; i += 4) UpdateWindow(a, n, jb, i, every);
      if (i < n) {
        const LaneMask tail = LanesFrom(i - (n - 4));
        const LaneMask last[4] = {tail, tail, tail, tail};
        UpdateWindow(a, n, jb, n - 4, last);
      }
    }
    for (int c = 0; c < 4; ++c) {
      const int j = jb + c;
      double* cj = a + static_cast<int64_t>(j) * n;
      if (!(cj[j] > 0.0)) return false;
      const double root = std::sqrt(cj[j]);
      cj[j] = root;
      ScaleColumn(cj, 1.0 / root, j + 1, n);
      for (int t = j + 1; t < jb + 4; ++t) SubtractScaledColumn(a + static_cast<int64_t>(t) * n, cj, cj[t], t, n);
    }
  }
  for (int j = jb; j < n; ++j) {
    double* cj = a + static_cast<int64_t>(j) * n;
    int k = 0;
    for (; k + 4 <= j; k += 4) {
      const double* c0 = a + static_cast<int64_t>(k) * n;
      const double *c1 = c0 + n, *c2 = c1 + n, *c3 = c2 + n;
      const double f0 = c0[j], f1 = c1[j], f2 = c2[j], f3 = c3[j];
      for (int i = j; i < n; ++i) cj[i] -= f0 * c0[i] + f1 * c1[i] + f2 * c2[i] + f3 * c3[i];
    }
    for (; k < j; ++k) {
      const double* ck = a + static_cast<int64_t>(k) * n;
      const double f = ck[j];
      for (int i = j; i < n; ++i) cj[i] -= f * ck[i];
    }
    if (!(cj[j] > 0.0)) return false;
    const double root = std::sqrt(cj[j]);
    cj[j] = root;
    const double inverse = 1.0 / root;
    for (int i = j + 1; i < n; ++i) cj[i] *= inverse;
  }
  return true;
}

/// The upper triangle receives L^T, so that the backward solve also runs
/// down contiguous columns. Blocks of four by four go through registers.
OSMIRA_CLONED_KERNEL void MirrorLower(double* a, int n) {
  int jb = 0;
  for (; jb + 4 <= n; jb += 4) {
    for (int c = 0; c < 4; ++c)
      for (int r = c + 1; r < 4; ++r)
        a[jb + c + static_cast<int64_t>(jb + r) * n] = a[jb + r + static_cast<int64_t>(jb + c) * n];
    int ib = jb + 4;
    for (; ib + 4 <= n; ib += 4) {
      const double* from = a + ib + static_cast<int64_t>(jb) * n;
      const Lanes c0 = Load(from), c1 = Load(from + n), c2 = Load(from + 2 * n), c3 = Load(from + 3 * n);
      const Lanes even01 = __builtin_shuffle(c0, c1, LaneMask{0, 4, 2, 6});
      const Lanes odd01 = __builtin_shuffle(c0, c1, LaneMask{1, 5, 3, 7});
      const Lanes even23 = __builtin_shuffle(c2, c3, LaneMask{0, 4, 2, 6});
      const Lanes odd23 = __builtin_shuffle(c2, c3, LaneMask{1, 5, 3, 7});
      double* to = a + jb + static_cast<int64_t>(ib) * n;
      Store(to, __builtin_shuffle(even01, even23, LaneMask{0, 1, 4, 5}));
      Store(to + n, __builtin_shuffle(odd01, odd23, LaneMask{0, 1, 4, 5}));
      Store(to + 2 * n, __builtin_shuffle(even01, even23, LaneMask{2, 3, 6, 7}));
      Store(to + 3 * n, __builtin_shuffle(odd01, odd23, LaneMask{2, 3, 6, 7}));
    }
    for (int c = jb; c < jb + 4; ++c)
      for (int i = ib; i < n; ++i) a[c + static_cast<int64_t>(i) * n] = a[i + static_cast<int64_t>(c) * n];
  }
  for (int j = jb; j < n; ++j)
    for (int i = j + 1; i < n; ++i) a[j + static_cast<int64_t>(i) * n] = a[i + static_cast<int64_t>(j) * n];
}

/// Rows [first, last) of v minus the four columns c0..c3 times y0..y3,
/// subtracted one column after the other (last - first >= 4, or the rows
/// are done one by one); the window that would pass `last` is moved back to
/// end on it and stores only its new lanes.
[[gnu::always_inline]] inline void SubtractFourColumns(double* __restrict v, const double* c0, const double* c1,
                                                       const double* c2, const double* c3, double y0, double y1,
                                                       double y2, double y3, int first, int last) {
  if (last - first < 4) {
    for (int i = first; i < last; ++i) v[i] = (((v[i] - c0[i] * y0) - c1[i] * y1) - c2[i] * y2) - c3[i] * y3;
    return;
  }
  const Lanes f0 = Splat(y0), f1 = Splat(y1), f2 = Splat(y2), f3 = Splat(y3);
  int i = first;
  for (; i + 4 <= last; i += 4)
    Store(v + i, (((Load(v + i) - f0 * Load(c0 + i)) - f1 * Load(c1 + i)) - f2 * Load(c2 + i)) - f3 * Load(c3 + i));
  if (i < last) {
    const int w = last - 4;
    const Lanes old = Load(v + w);
    const Lanes updated = (((old - f0 * Load(c0 + w)) - f1 * Load(c1 + w)) - f2 * Load(c2 + w)) - f3 * Load(c3 + w);
    Store(v + w, LanesFrom(i - w) ? updated : old);
  }
}

/// v := L^-T L^-1 v. Both sweeps take four columns at a time: the four new
/// unknowns from the small triangle in registers, then the rows below (or
/// above) minus the four columns in one pass. Every element sees the
/// subtractions and the division of the column-by-column sweeps, in their
/// order, so the result is theirs to the bit.
OSMIRA_CLONED_KERNEL void SolveSmall(const double* __restrict a, int n, double* __restrict v) {
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    const double* c0 = a + static_cast<int64_t>(j) * n;
    const double *c1 = c0 + n, *c2 = c1 + n, *c3 = c2 + n;
    const double y0 = v[j] / c0[j];
    const double y1 = (v[j + 1] - c0[j + 1] * y0) / c1[j + 1];
    const double y2 = ((v[j + 2] - c0[j + 2] * y0) - c1[j + 2] * y1) / c2[j + 2];
    const double y3 = (((v[j + 3] - c0[j + 3] * y0) - c1[j + 3] * y1) - c2[j + 3] * y2) / c3[j + 3];
    v[j] = y0, v[j + 1] = y1, v[j + 2] = y2, v[j + 3] = y3;
    SubtractFourColumns(v, c0, c1, c2, c3, y0, y1, y2, y3, j + 4, n);
  }
  for (; j < n; ++j) {
    const double* cj = a + static_cast<int64_t>(j) * n;
    const double yj = v[j] / cj[j];
    v[j] = yj;
    for (int i = j + 1; i < n; ++i) v[i] -= cj[i] * yj;
  }
  // Backward: column j of L^T (row j of L) lies above the diagonal.
  j = n - 1;
  for (; j >= 3; j -= 4) {
    const double* c3 = a + static_cast<int64_t>(j) * n;
    const double *c2 = c3 - n, *c1 = c2 - n, *c0 = c1 - n;
    const double x3 = v[j] / c3[j];
    const double x2 = (v[j - 1] - c3[j - 1] * x3) / c2[j - 1];
    const double x1 = ((v[j - 2] - c3[j - 2] * x3) - c2[j - 2] * x2) / c1[j - 2];
    const double x0 = (((v[j - 3] - c3[j - 3] * x3) - c2[j - 3] * x2) - c1[j - 3] * x1) / c0[j - 3];
    v[j] = x3, v[j - 1] = x2, v[j - 2] = x1, v[j - 3] = x0;
    SubtractFourColumns(v, c3, c2, c1, c0, x3, x2, x1, x0, 0, j - 3);
  }
  for (; j >= 0; --j) {
    const double* cj = a + static_cast<int64_t>(j) * n;
    const double xj = v[j] / cj[j];
    v[j] = xj;
    for (int i = 0; i < j; ++i) v[i] -= cj[i] * xj;
  }
}

}  // namespace

bool SmallCholesky(MatrixFC<double>& M) {
  const int n = M.GetRows();
  if (n > kSmallOrder) return CholeskyLower(M);
  if (!FactorSmall(M.GetData(), n)) return false;
  MirrorLower(M.GetData(), n);
  return true;
}

void SmallCholeskySolve(const MatrixFC<double>& L, double* v) {
  const int n = L.GetRows();
  if (n > kSmallOrder) {
    int order = n, one = 1, info = 0, ld = std::max(1, n);
    char lower = 'L';
    BLASFUNC(dpotrs)(&lower, &order, &one, const_cast<double*>(L.GetData()), &ld, v, &ld, &info);
    return;
  }
  SolveSmall(L.GetData(), n, v);
}

}  // namespace AMath::Opt::detail
