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
// bit. The diagonal keeps the reciprocals of the roots, so that the solves
// multiply where they would divide: their unknowns follow one another, and
// a division on that path takes four times as long as a multiplication.
// The kernel is written in the compiler's vector extension, so that the
// AVX2 build and the base x86-64 build come from the same text.
#include <f77blas.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/opt/CvxKernels.h"
#include "math/opt/FixedOrder.h"
#include "math/opt/KernelClones.h"
#include "math/opt/SmallCholeskySolve.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixFC;

namespace {

constexpr int kSmallOrder = 128;

// The helpers below pass 32-byte vectors by value; they are inlined into
// the kernels, so the calling convention of such vectors without AVX, which
// GCC warns about, never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

using small_cholesky::Lanes;
using small_cholesky::Load;
using small_cholesky::Splat;
using small_cholesky::Store;
typedef long long LaneMask __attribute__((vector_size(32)));
/// The lanes from `first` on.
inline LaneMask LanesFrom(int first) { return LaneMask{0, 1, 2, 3} >= first; }

/// Row jb .. jb + 3 of the columns of L before a panel, each value in all
/// lanes, the columns by blocks of four: splat[k / 4][4 c + q] holds
/// L(jb + c, k + q). Every window of the panel uses them; made once, they
/// are loads rather than shuffles in the window loop.
using PanelSplats = Lanes[kSmallOrder / 4][16];

inline void MakeSplats(const double* __restrict a, int n, int jb, PanelSplats& splat) {
  // By rows: four values of a row lie a column apart, and the compiler
  // makes no vector of them (four values of a column side by side it
  // would load as one and spread lane by lane).
  for (int k = 0; k < jb; k += 4)
    for (int c = 0; c < 4; ++c) {
      const double* row = a + static_cast<int64_t>(k) * n + jb + c;
      for (int q = 0; q < 4; ++q) splat[k / 4][4 * c + q] = Splat(row[static_cast<int64_t>(q) * n]);
    }
}

/// Rows [i, i + W) of the panel columns jb .. jb + 3 minus
/// L(rows, 0:jb) L(jb:jb+4, 0:jb)^T. The columns of L come in blocks of
/// four, each block's four products summed and then subtracted: the
/// operations of a column-by-column factorisation that updates a column by
/// four earlier ones at a time, so the factor is that one's to the bit.
inline void UpdatedWindow(const double* __restrict a, int n, int jb, int i, const PanelSplats& splat, Lanes (&t)[4]) {
  const double* c = a + static_cast<int64_t>(jb) * n + i;
  Lanes t0 = Load(c), t1 = Load(c + n), t2 = Load(c + 2 * n), t3 = Load(c + 3 * n);
  for (int k = 0; k < jb; k += 4) {
    const double* k0 = a + static_cast<int64_t>(k) * n + i;
    const Lanes l0 = Load(k0), l1 = Load(k0 + n), l2 = Load(k0 + 2 * n), l3 = Load(k0 + 3 * n);
    const Lanes* f = splat[k / 4];
    t0 -= f[0] * l0 + f[1] * l1 + f[2] * l2 + f[3] * l3;
    t1 -= f[4] * l0 + f[5] * l1 + f[6] * l2 + f[7] * l3;
    t2 -= f[8] * l0 + f[9] * l1 + f[10] * l2 + f[11] * l3;
    t3 -= f[12] * l0 + f[13] * l1 + f[14] * l2 + f[15] * l3;
  }
  t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3;
}

/// The panel's four columns of L, a window of rows at a time, from their
/// updated values: the diagonal block's multipliers subtracted column after
/// column and each column scaled by its reciprocal root, as the
/// column-by-column factorisation does it. This and FactorDiagonalBlock
/// are forced inline: left to itself the compiler kept them out of line,
/// built for the base x86-64 only, and the AVX2 clone of the factor called
/// that build.
struct PanelBlock {
  double inverse[4];
  double l10, l20, l30, l21, l31, l32;

  [[gnu::always_inline]] void Apply(Lanes (&t)[4]) const {
    t[0] = t[0] * Splat(inverse[0]);
    t[1] = (t[1] - Splat(l10) * t[0]) * Splat(inverse[1]);
    t[2] = ((t[2] - Splat(l20) * t[0]) - Splat(l21) * t[1]) * Splat(inverse[2]);
    t[3] = (((t[3] - Splat(l30) * t[0]) - Splat(l31) * t[1]) - Splat(l32) * t[2]) * Splat(inverse[3]);
  }

  /// The same for one row.
  [[gnu::always_inline]] void Apply(double (&t)[4]) const {
    t[0] = t[0] * inverse[0];
    t[1] = (t[1] - l10 * t[0]) * inverse[1];
    t[2] = ((t[2] - l20 * t[0]) - l21 * t[1]) * inverse[2];
    t[3] = (((t[3] - l30 * t[0]) - l31 * t[1]) - l32 * t[2]) * inverse[3];
  }
};

/// Row r of the panel columns jb .. jb + 3, updated as UpdatedWindow updates
/// its lanes and finished as PanelBlock::Apply finishes them.
[[gnu::always_inline]] inline void FinishRow(double* __restrict a, int n, int jb, int r, const PanelBlock& block) {
  double* c0 = a + static_cast<int64_t>(jb) * n + r;
  double t[4] = {c0[0], c0[n], c0[2 * n], c0[3 * n]};
  for (int k = 0; k < jb; k += 4) {
    const double* k0 = a + static_cast<int64_t>(k) * n;
    const double l0 = k0[r], l1 = k0[n + r], l2 = k0[2 * n + r], l3 = k0[3 * n + r];
    for (int c = 0; c < 4; ++c) {
      const int row = jb + c;
      t[c] -= k0[row] * l0 + k0[n + row] * l1 + k0[2 * n + row] * l2 + k0[3 * n + row] * l3;
    }
  }
  block.Apply(t);
  for (int c = 0; c < 4; ++c) c0[static_cast<int64_t>(c) * n] = t[c];
}

/// The factor of the panel's 4x4 diagonal block (lanes: rows jb .. jb + 3),
/// stored on and below the diagonal with the reciprocals of the roots on
/// it; false when a pivot is not positive.
[[gnu::always_inline]] inline bool FactorDiagonalBlock(const Lanes (&t)[4], double* c0, int n, int jb,
                                                       PanelBlock& block) {
  double* c1 = c0 + n;
  double* c2 = c1 + n;
  double* c3 = c2 + n;
  double b11 = t[1][1], b21 = t[1][2], b31 = t[1][3], b22 = t[2][2], b32 = t[2][3], b33 = t[3][3];
  if (!(t[0][0] > 0.0)) return false;
  const double i0 = 1.0 / std::sqrt(t[0][0]);
  const double l10 = t[0][1] * i0, l20 = t[0][2] * i0, l30 = t[0][3] * i0;
  b11 -= l10 * l10, b21 -= l10 * l20, b31 -= l10 * l30;
  b22 -= l20 * l20, b32 -= l20 * l30, b33 -= l30 * l30;
  if (!(b11 > 0.0)) return false;
  const double i1 = 1.0 / std::sqrt(b11);
  const double l21 = b21 * i1, l31 = b31 * i1;
  b22 -= l21 * l21, b32 -= l21 * l31, b33 -= l31 * l31;
  if (!(b22 > 0.0)) return false;
  const double i2 = 1.0 / std::sqrt(b22);
  const double l32 = b32 * i2;
  b33 -= l32 * l32;
  if (!(b33 > 0.0)) return false;
  const double i3 = 1.0 / std::sqrt(b33);
  c0[jb] = i0, c0[jb + 1] = l10, c0[jb + 2] = l20, c0[jb + 3] = l30;
  c1[jb + 1] = i1, c1[jb + 2] = l21, c1[jb + 3] = l31;
  c2[jb + 2] = i2, c2[jb + 3] = l32;
  c3[jb + 3] = i3;
  block = {{i0, i1, i2, i3}, l10, l20, l30, l21, l31, l32};
  return true;
}

/// The lower factor in place, with the reciprocals of its roots on the
/// diagonal: panels of four columns, then the last columns that do not fill
/// a panel column by column. Nothing above the diagonal is read for a
/// result, and what is written there is what was there. Each window of a
/// panel is loaded, updated, finished and stored once, and every store lies
/// on the panel's grid of four rows or wholly apart from it: a load that
/// overlaps a recent store only in part waits until that store has left
/// the core. The next panel's diagonal block is factored as soon as its
/// rows are final, before this panel's other windows: its chain of square
/// roots and divisions, one after the other, then runs beside their
/// arithmetic.
template <int Order>
[[gnu::always_inline]] inline bool FactorOrder(double* __restrict a, int runtimeOrder) {
  const int n = Order > 0 ? Order : runtimeOrder;
  PanelSplats splats[2];
  PanelBlock blocks[2];
  int current = 0;
  Lanes diagonal[4];
  if (n >= 4) {
    UpdatedWindow(a, n, 0, 0, splats[0], diagonal);  // nothing to subtract: no splat is read
    if (!FactorDiagonalBlock(diagonal, a, n, 0, blocks[0])) return false;
  }
  int jb = 0;
  for (; jb + 4 <= n; jb += 4) {
    double* c0 = a + static_cast<int64_t>(jb) * n;
    const PanelSplats& splat = splats[current];
    const PanelBlock& block = blocks[current];
    Lanes t[4];
    const auto finish = [&](int i) {
      UpdatedWindow(a, n, jb, i, splat, t);
      block.Apply(t);
      for (int c = 0; c < 4; ++c) Store(c0 + static_cast<int64_t>(c) * n + i, t[c]);
    };
    const int below = jb + 4;
    const int whole = below + (n - below) / 4 * 4;
    // The rows past the last whole window: a window moved back to end on
    // the last row, stored in its new lanes only. At the fixed orders whose
    // window would reach into the diagonal block just stored (5 to 7), the
    // rows go one at a time instead: a load over part of a recent store
    // waits until the store has left the core.
    const auto tail = [&]() __attribute__((always_inline)) {
      const int w = n - 4;
      if (Order > 0 && w < below) {
        for (int r = whole; r < n; ++r) FinishRow(a, n, jb, r, block);
        return;
      }
      UpdatedWindow(a, n, jb, w, splat, t);
      block.Apply(t);
      const LaneMask fresh = LanesFrom(whole - w);
      for (int c = 0; c < 4; ++c) {
        double* p = c0 + static_cast<int64_t>(c) * n + w;
        Store(p, fresh ? t[c] : Load(p));
      }
    };
    // With a next panel, first the window that holds its diagonal rows
    // (a whole one), then its diagonal block.
    int i = below;
    if (below + 4 <= n) {
      finish(i);
      i += 4;
      const int next = 1 - current;
      MakeSplats(a, n, below, splats[next]);
      UpdatedWindow(a, n, below, below, splats[next], diagonal);
      if (!FactorDiagonalBlock(diagonal, a + static_cast<int64_t>(below) * n, n, below, blocks[next])) return false;
    }
    // The moved-back window before the whole ones it overlaps.
    if (whole < n) tail();
    for (; i < whole; i += 4) finish(i);
    current = 1 - current;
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
    const double inverse = 1.0 / std::sqrt(cj[j]);
    cj[j] = inverse;
    for (int i = j + 1; i < n; ++i) cj[i] *= inverse;
  }
  return true;
}

/// The reduced matrices of the wrapping programs have a few rows: at a
/// fixed order every loop bound is known and the short loops and their
/// remainders unroll. The same text for each order, so the same operations
/// in the same order: the factor does not depend on the path.
OSMIRA_CLONED_KERNEL bool FactorSmall(double* __restrict a, int n) {
  return ByFixedOrder<8>(
      n, [&](auto order) __attribute__((always_inline)) { return FactorOrder<order>(a, n); });
}

/// The upper triangle receives L^T, so that the backward solve also runs
/// down contiguous columns. Blocks of four by four go through registers.
template <int Order>
[[gnu::always_inline]] inline void MirrorOrder(double* a, int runtimeOrder) {
  const int n = Order > 0 ? Order : runtimeOrder;
  int jb = 0;
  for (; jb + 4 <= n; jb += 4) {
    for (int c = 0; c < 4; ++c)
      for (int r = c + 1; r < 4; ++r)
        a[jb + c + static_cast<int64_t>(jb + r) * n] = a[jb + r + static_cast<int64_t>(jb + c) * n];
    int ib = jb + 4;
    for (; ib + 4 <= n; ib += 4) {
      const double* from = a + ib + static_cast<int64_t>(jb) * n;
      const Lanes c0 = Load(from), c1 = Load(from + n), c2 = Load(from + 2 * n), c3 = Load(from + 3 * n);
      const Lanes even01 = __builtin_shufflevector(c0, c1, 0, 4, 2, 6);
      const Lanes odd01 = __builtin_shufflevector(c0, c1, 1, 5, 3, 7);
      const Lanes even23 = __builtin_shufflevector(c2, c3, 0, 4, 2, 6);
      const Lanes odd23 = __builtin_shufflevector(c2, c3, 1, 5, 3, 7);
      double* to = a + jb + static_cast<int64_t>(ib) * n;
      Store(to, __builtin_shufflevector(even01, even23, 0, 1, 4, 5));
      Store(to + n, __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5));
      Store(to + 2 * n, __builtin_shufflevector(even01, even23, 2, 3, 6, 7));
      Store(to + 3 * n, __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7));
    }
    for (int c = jb; c < jb + 4; ++c)
      for (int i = ib; i < n; ++i) a[c + static_cast<int64_t>(i) * n] = a[i + static_cast<int64_t>(c) * n];
  }
  for (int j = jb; j < n; ++j)
    for (int i = j + 1; i < n; ++i) a[j + static_cast<int64_t>(i) * n] = a[i + static_cast<int64_t>(j) * n];
}

/// By fixed orders up to 8, as the factor: only copies, so any order gives
/// the same matrix.
OSMIRA_CLONED_KERNEL void MirrorLower(double* a, int n) {
  return ByFixedOrder<8>(
      n, [&](auto order) __attribute__((always_inline)) { return MirrorOrder<order>(a, n); });
}

/// By fixed orders up to 8, as the factor.
OSMIRA_CLONED_KERNEL void SolveSmall(const double* __restrict a, int n, double* __restrict v) {
  return ByFixedOrder<8>(
      n, [&](auto order) __attribute__((always_inline)) { return small_cholesky::SolveOrder<order>(a, n, v); });
}

/// The columns of (L L^T)^-1, four side by side in the lanes of a vector:
/// each lane sees the products and subtractions of the column-by-column
/// sweeps of its unit vector, in their order, so each column is
/// SolveSmall's of that vector to the bit. The forward sweep of a group
/// starts at its first unit row: before it every unknown is +0 and every
/// subtraction takes an exact zero (L is finite) from +0 or from a value
/// it leaves as it is, so the sweep there changes nothing.
OSMIRA_CLONED_KERNEL void InverseSmall(const double* __restrict a, int n, double* __restrict out, int64_t stride) {
  Lanes v[kSmallOrder];
  for (int c0 = 0; c0 < n; c0 += 4) {
    for (int i = 0; i < n; ++i) {
      const int lane = i - c0;
      v[i] = Lanes{lane == 0 ? 1.0 : 0.0, lane == 1 ? 1.0 : 0.0, lane == 2 ? 1.0 : 0.0, lane == 3 ? 1.0 : 0.0};
    }
    for (int j = c0; j < n; ++j) {
      const double* cj = a + static_cast<int64_t>(j) * n;
      const Lanes y = v[j] * Splat(cj[j]);
      v[j] = y;
      for (int i = j + 1; i < n; ++i) v[i] = v[i] - Splat(cj[i]) * y;
    }
    for (int j = n - 1; j >= 0; --j) {
      const double* cj = a + static_cast<int64_t>(j) * n;
      const Lanes x = v[j] * Splat(cj[j]);
      v[j] = x;
      for (int i = 0; i < j; ++i) v[i] = v[i] - Splat(cj[i]) * x;
    }
    for (int lane = 0; lane < 4 && c0 + lane < n; ++lane) {
      double* column = out + static_cast<int64_t>(c0 + lane) * stride;
      for (int i = 0; i < n; ++i) column[i] = v[i][lane];
    }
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

void SmallCholeskySolveUnit(const MatrixFC<double>& L, int j, double* column) {
  std::fill_n(column, L.GetRows(), 0.0);
  column[j] = 1.0;
  SmallCholeskySolve(L, column);
}

void SmallCholeskyInverse(const MatrixFC<double>& L, double* out, int64_t stride) {
  const int n = L.GetRows();
  if (n > kSmallOrder) {
    for (int j = 0; j < n; ++j) SmallCholeskySolveUnit(L, j, out + static_cast<int64_t>(j) * stride);
    return;
  }
  InverseSmall(L.GetData(), n, out, stride);
}

}  // namespace AMath::Opt::detail
