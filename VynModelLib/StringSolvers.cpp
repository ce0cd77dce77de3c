// Block Thomas eliminations for the string systems of a wrapping line and
// the small cofactor inversions of their blocks.
#include "VynModelLib/StringSolvers.h"

#include <algorithm>
#include <cmath>

namespace wrapsolve {

bool SolveTridiagonal(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                      std::vector<double>& d) {
  const size_t n = d.size();
  if (a.size() != n || b.size() != n || c.size() != n || n <= 2) return false;
  // The modified super-diagonal is kept in a buffer of the calling thread,
  // so that a solve of a known size allocates nothing.
  thread_local std::vector<double> cp;
  cp.resize(n);
  cp[0] = c[0] / b[0];
  d[0] = d[0] / b[0];
  for (size_t i = 1; i < n; ++i) {
    const double m = 1.0 / (b[i] - a[i] * cp[i - 1]);
    cp[i] = c[i] * m;
    d[i] = (d[i] - a[i] * d[i - 1]) * m;
  }
  for (size_t i = n - 1; i-- > 0;) d[i] -= cp[i] * d[i + 1];
  return true;
}

double BlockDeterminant(const double* m, int n) {
  if (n <= 0) return 0.0;
  if (n == 1) return m[0];
  if (n == 2) return m[0] * m[6] - m[5] * m[1];
  // The expansion along the first column, written out for 3 x 3: the
  // recursion ends here, which the 4 x 4 and 5 x 5 blocks reach often.
  if (n == 3)
    return m[0] * (m[6] * m[12] - m[7] * m[11]) - m[5] * (m[1] * m[12] - m[2] * m[11]) +
           m[10] * (m[1] * m[7] - m[2] * m[6]);
  double det = 0.0, minor[25];
  for (int i = 0; i < n; ++i) {
    // The minor without row i and column 0, row stride 5.
    for (int r = 0, mr = 0; r < n; ++r) {
      if (r == i) continue;
      for (int c = 1; c < n; ++c) minor[5 * mr + c - 1] = m[5 * r + c];
      ++mr;
    }
    const double term = m[5 * i] * BlockDeterminant(minor, n - 1);
    det += (i % 2 == 0) ? term : -term;
  }
  return det;
}

bool BlockInverse(double* m, int n) {
  double cof[25], minor[25];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      for (int r = 0, mr = 0; r < n; ++r) {
        if (r == i) continue;
        for (int c = 0, mc = 0; c < n; ++c) {
          if (c == j) continue;
          minor[5 * mr + mc++] = m[5 * r + c];
        }
        ++mr;
      }
      cof[5 * i + j] = ((i + j) % 2 == 0 ? 1.0 : -1.0) * BlockDeterminant(minor, n - 1);
    }
  const double det = BlockDeterminant(m, n);
  if (det == 0.0) return false;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[5 * i + j] = cof[5 * j + i] / det;
  return true;
}

bool Invert3x3(double* m) {
  const double det =
      m[0] * (m[4] * m[8] - m[5] * m[7]) - m[3] * (m[1] * m[8] - m[2] * m[7]) + m[6] * (m[1] * m[5] - m[2] * m[4]);
  if (det == 0.0) return false;
  const double a[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                       m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                       m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  for (int i = 0; i < 9; ++i) m[i] = a[i] / det;
  return true;
}

namespace {

// Inline in the 3 x 3 elimination, whose block then stays in registers.
[[gnu::always_inline]] inline bool InvertSymmetric3x3InPlace(double* m) {
  const double det =
      m[0] * (m[4] * m[8] - m[5] * m[7]) - m[3] * (m[1] * m[8] - m[2] * m[7]) + m[6] * (m[1] * m[5] - m[2] * m[4]);
  if (det == 0.0) return false;
  const double i00 = (m[4] * m[8] - m[5] * m[5]) / det, i01 = (m[2] * m[5] - m[1] * m[8]) / det,
               i02 = (m[1] * m[5] - m[2] * m[4]) / det, i11 = (m[0] * m[8] - m[2] * m[2]) / det,
               i12 = (m[1] * m[2] - m[0] * m[5]) / det, i22 = (m[0] * m[4] - m[1] * m[1]) / det;
  m[0] = i00, m[1] = m[3] = i01, m[2] = m[6] = i02, m[4] = i11, m[5] = m[7] = i12, m[8] = i22;
  return true;
}

}  // namespace

bool InvertSymmetric3x3(double* m) { return InvertSymmetric3x3InPlace(m); }

bool Invert4x4(double* m) {
  // Cofactors from the 2 x 2 minors of the upper and lower row pairs.
  const double s0 = m[0] * m[5] - m[4] * m[1], s1 = m[0] * m[6] - m[4] * m[2], s2 = m[0] * m[7] - m[4] * m[3];
  const double s3 = m[1] * m[6] - m[5] * m[2], s4 = m[1] * m[7] - m[5] * m[3], s5 = m[2] * m[7] - m[6] * m[3];
  const double c5 = m[10] * m[15] - m[14] * m[11], c4 = m[9] * m[15] - m[13] * m[11];
  const double c3 = m[9] * m[14] - m[13] * m[10], c2 = m[8] * m[15] - m[12] * m[11];
  const double c1 = m[8] * m[14] - m[12] * m[10], c0 = m[8] * m[13] - m[12] * m[9];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (det == 0.0) return false;
  const double r = 1.0 / det;
  const double a[16] = {(m[5] * c5 - m[6] * c4 + m[7] * c3) * r,     (-m[1] * c5 + m[2] * c4 - m[3] * c3) * r,
                        (m[13] * s5 - m[14] * s4 + m[15] * s3) * r,  (-m[9] * s5 + m[10] * s4 - m[11] * s3) * r,
                        (-m[4] * c5 + m[6] * c2 - m[7] * c1) * r,    (m[0] * c5 - m[2] * c2 + m[3] * c1) * r,
                        (-m[12] * s5 + m[14] * s2 - m[15] * s1) * r, (m[8] * s5 - m[10] * s2 + m[11] * s1) * r,
                        (m[4] * c4 - m[5] * c2 + m[7] * c0) * r,     (-m[0] * c4 + m[1] * c2 - m[3] * c0) * r,
                        (m[12] * s4 - m[13] * s2 + m[15] * s0) * r,  (-m[8] * s4 + m[9] * s2 - m[11] * s0) * r,
                        (-m[4] * c3 + m[5] * c1 - m[6] * c0) * r,    (m[0] * c3 - m[1] * c1 + m[2] * c0) * r,
                        (-m[12] * s3 + m[13] * s1 - m[14] * s0) * r, (m[8] * s3 - m[9] * s1 + m[10] * s0) * r};
  std::copy(a, a + 16, m);
  return true;
}

bool Invert5x5(double* m) {
  if (BlockDeterminant(m, 5) == 0.0) return false;
  return BlockInverse(m, 5);
}

namespace {

// A block of a point with multipliers is its 3 x 3 position part B bordered
// by K = A - 3 rows and columns: the contact normals, or a plain 1 on the
// diagonal of an unused multiplier. Through B's inverse and the K x K Schur
// complement S = C - V B^-1 U the inverse costs a third of the cofactor
// form at 4 x 4 and a small part of it at 5 x 5. The position part holds
// the string's stiffness and is far from singular in a wrapping solution;
// should it come near, the bordered form would lose the digits its
// inverse lost, so such a block takes the cofactor form.
template <int A>
bool InvertBorderedFixed(double* m) {
  constexpr int K = A - 3;
  const double* b0 = m;
  const double *b1 = m + A, *b2 = m + 2 * A;
  const double c00 = b1[1] * b2[2] - b1[2] * b2[1], c01 = b1[2] * b2[0] - b1[0] * b2[2],
               c02 = b1[0] * b2[1] - b1[1] * b2[0];
  const double det = b0[0] * c00 + b0[1] * c01 + b0[2] * c02;
  double scale = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) scale = std::max(scale, std::fabs(m[A * i + j]));
  if (!(std::fabs(det) > 1e-10 * scale * scale * scale)) return A == 4 ? Invert4x4(m) : Invert5x5(m);
  const double r = 1.0 / det;
  const double Bi[9] = {c00 * r, (b0[2] * b2[1] - b0[1] * b2[2]) * r, (b0[1] * b1[2] - b0[2] * b1[1]) * r,
                        c01 * r, (b0[0] * b2[2] - b0[2] * b2[0]) * r, (b0[2] * b1[0] - b0[0] * b1[2]) * r,
                        c02 * r, (b0[1] * b2[0] - b0[0] * b2[1]) * r, (b0[0] * b1[1] - b0[1] * b1[0]) * r};
  // X = B^-1 U (3 x K), Y = V B^-1 (K x 3), S = C - V X.
  double X[3][K], Y[K][3], S[K][K];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < K; ++k)
      X[i][k] = Bi[3 * i] * m[3 + k] + Bi[3 * i + 1] * m[A + 3 + k] + Bi[3 * i + 2] * m[2 * A + 3 + k];
  for (int k = 0; k < K; ++k) {
    const double* v = m + A * (3 + k);
    for (int j = 0; j < 3; ++j) Y[k][j] = v[0] * Bi[j] + v[1] * Bi[3 + j] + v[2] * Bi[6 + j];
    for (int l = 0; l < K; ++l) S[k][l] = v[3 + l] - (v[0] * X[0][l] + v[1] * X[1][l] + v[2] * X[2][l]);
  }
  double Si[K][K];
  if constexpr (K == 1) {
    if (S[0][0] == 0.0) return Invert4x4(m);
    Si[0][0] = 1.0 / S[0][0];
  } else {
    const double d = S[0][0] * S[1][1] - S[0][1] * S[1][0];
    if (d == 0.0) return Invert5x5(m);
    const double q = 1.0 / d;
    Si[0][0] = S[1][1] * q, Si[0][1] = -S[0][1] * q, Si[1][0] = -S[1][0] * q, Si[1][1] = S[0][0] * q;
  }
  // [B^-1 + X Si Y, -X Si; -Si Y, Si]
  double XS[3][K], SY[K][3];
  for (int i = 0; i < 3; ++i)
    for (int l = 0; l < K; ++l) {
      XS[i][l] = 0.0;
      for (int k = 0; k < K; ++k) XS[i][l] += X[i][k] * Si[k][l];
    }
  for (int k = 0; k < K; ++k)
    for (int j = 0; j < 3; ++j) {
      SY[k][j] = 0.0;
      for (int l = 0; l < K; ++l) SY[k][j] += Si[k][l] * Y[l][j];
    }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = Bi[3 * i + j];
      for (int k = 0; k < K; ++k) sum += XS[i][k] * Y[k][j];
      m[A * i + j] = sum;
    }
    for (int l = 0; l < K; ++l) m[A * i + 3 + l] = -XS[i][l];
  }
  for (int k = 0; k < K; ++k) {
    for (int j = 0; j < 3; ++j) m[A * (3 + k) + j] = -SY[k][j];
    for (int l = 0; l < K; ++l) m[A * (3 + k) + 3 + l] = Si[k][l];
  }
  return true;
}

}  // namespace

bool InvertBordered(double* m, int a) {
  if (a == 4) return InvertBorderedFixed<4>(m);
  if (a == 5) return InvertBorderedFixed<5>(m);
  return false;
}

void StringWork::Reserve(int n) {
  const size_t N = static_cast<size_t>(std::max(n, 1));
  if (W.size() >= 15 * N) return;
  W.resize(15 * N);
  y.resize(5 * N);
  d.resize(3 * N);
  blocks.resize(25 * N);
  rhs.resize(5 * N);
  coupling.resize(N + 1);
  kept.resize(N);
  bits.resize(N);
}

namespace {

bool InvertBlock(double* m, int a) { return a == 3 ? InvertSymmetric3x3(m) : InvertBordered(m, a); }

// Forwards unless the free run after the last contact is the longer one;
// first and last are the first and last contact (n and -1 without one).
bool EliminateBackwards(const char* isFree, int n, bool condensed, int& first, int& last) {
  first = n, last = -1;
  for (int i = 0; i < n; ++i)
    if (!isFree[i]) {
      if (first == n) first = i;
      last = i;
    }
  return !condensed && first != n && first < n - last - 1;
}

}  // namespace

namespace {

// The elimination for one block size: with the size fixed at compile time
// the small loops and copies unroll, where a run-time size kept every one
// of them a loop with a call to memmove. The arithmetic is the same, term
// by term.
// Kept: the reduced system of the condensation, whose block j is the
// string's block kept[j] with the free runs' springs on its position
// diagonal. It is read from the string's own blocks here, not from a copy
// made for it first. The couplings are the springs' negated stiffnesses,
// so each spring is -F - E, to the bit the sum the reduction forms.
template <int A, bool Kept = false>
bool Eliminate(const char* isFree, int n, const double* blocks, double* rhs, const double* coupling, bool variable,
               bool condensed, StringWork& work) {
  int first = 0, last = 0;
  const bool backwards = EliminateBackwards(isFree, n, condensed, first, last);
  const int* kept = work.kept.data();
  for (int j = 0; j < n; ++j) {
    const int t = backwards ? n - 1 - j : j;
    const double F = variable ? coupling[t] : -1.0, E = variable ? coupling[t + 1] : -1.0;
    // Plain loops: std::copy of the block still became a call to memmove.
    double inv[A * A], r[A];
    const double* block = blocks + 25 * (Kept ? kept[t] : t);
    for (int i = 0; i < A * A; ++i) inv[i] = block[i];
    if constexpr (Kept) {
      const double spring = -F - E;
      for (int i = 0; i < 3; ++i) inv[A * i + i] += spring;
    }
    for (int i = 0; i < A; ++i) r[i] = rhs[5 * t + i];
    if (j > 0) {
      const int p = backwards ? t + 1 : t - 1;
      const double *Wp = &work.W[15 * p], *yp = &work.y[5 * p];
      for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) inv[A * i + k] -= F * Wp[3 * i + k];
        r[i] -= F * yp[i];
      }
    }
    double *W = &work.W[15 * t], *y = &work.y[5 * t];
    // Free points ahead of the first contact keep diagonal blocks.
    if (backwards ? t > last : t < first) {
      std::fill_n(W, 15, 0.0);
      for (int i = 0; i < A; ++i) {
        const double d = 1.0 / inv[A * i + i];
        y[i] = d * r[i];
        if (i < 3) W[4 * i] = E * d;
      }
      continue;
    }
    if constexpr (A == 3) {
      if (!InvertSymmetric3x3InPlace(inv)) return false;
    } else if (!InvertBorderedFixed<A>(inv)) {
      return false;
    }
    for (int i = 0; i < A; ++i) {
      double s = 0.0;
      for (int k = 0; k < A; ++k) s += inv[A * i + k] * r[k];
      y[i] = s;
    }
    // All rows: a contact multiplier depends on the next point's position
    // through the lower rows of the inverse.
    for (int i = 0; i < A; ++i)
      for (int k = 0; k < 3; ++k) W[3 * i + k] = E * inv[A * i + k];
  }
  for (int j = n - 1; j >= 0; --j) {
    const int t = backwards ? n - 1 - j : j;
    double* x = rhs + 5 * t;
    const double* y = &work.y[5 * t];
    for (int i = 0; i < A; ++i) x[i] = y[i];
    if (j == n - 1) continue;
    const double* next = rhs + 5 * (backwards ? t - 1 : t + 1);
    const double* W = &work.W[15 * t];
    for (int i = 0; i < A; ++i) x[i] -= W[3 * i] * next[0] + W[3 * i + 1] * next[1] + W[3 * i + 2] * next[2];
  }
  return true;
}

}  // namespace

bool SolveBlockTridiagonal(const char* isFree, int n, double* blocks, double* rhs, int a, const double* coupling,
                           int nCoupling, bool condensed, StringWork& work) {
  if (n < 2 || a < 3 || a > 5) return false;
  work.Reserve(n);
  const bool variable = nCoupling > n;
  if (a == 3) return Eliminate<3>(isFree, n, blocks, rhs, coupling, variable, condensed, work);
  if (a == 4) return Eliminate<4>(isFree, n, blocks, rhs, coupling, variable, condensed, work);
  return Eliminate<5>(isFree, n, blocks, rhs, coupling, variable, condensed, work);
}

bool SolveBlockTridiagonal3(const char* isFree, int n, int nBlocks, double* blocks, double* rhs, StringWork& work) {
  if (n <= 2 || nBlocks != n) return false;
  for (int t = 0; t < n; ++t)
    for (int i = 0; i < 3; ++i) blocks[25 * t + 4 * i] += 2.0;
  return SolveBlockTridiagonal(isFree, n, blocks, rhs, 3, nullptr, 0, false, work);
}

namespace {

// The condensation below runs once a contact iteration: its loops read
// through local pointers, since a store through one of the work arrays
// would otherwise have every other array's start read again, and the
// records move only the a entries the solve reads.

// Displacements that put the free points between kept points I and J on
// the straight line between them; a free end point lets the line run to
// its via point instead.
void Straighten(const char* isFree, int n, const int* kept, int m, const StringGeometry& geo, double* __restrict d) {
  const double* __restrict points = geo.points;
  for (int j = 1; j < m; ++j) {
    int I = kept[j - 1], J = kept[j], g = J - I;
    if (g < 2) continue;
    if (I == 0 && isFree[0]) I = -1, ++g;
    if (J == n - 1 && isFree[n - 1]) J = n, ++g;
    // Every u strictly between I and J is a mesh point of its own.
    const double* at = I < 0 ? geo.start : points + 3 * I;
    const double pI[3] = {at[0], at[1], at[2]};
    at = J >= n ? geo.end : points + 3 * J;
    const double pJ[3] = {at[0], at[1], at[2]};
    for (int u = I + 1; u < J; ++u) {
      const double w = static_cast<double>(u - I) / g;
      const double* pu = points + 3 * u;
      for (int c = 0; c < 3; ++c) d[3 * u + c] = (1.0 - w) * pI[c] + w * pJ[c] - pu[c];
    }
  }
}

// The reduced system of the kept points: the free runs enter as springs of
// their length and through their straightening. The elimination reads the
// kept points' blocks where they are; only a lone kept point's block, which
// is inverted by itself, is copied, with its springs.
template <int A>
void Reduce(const char* isFree, int n, const double* __restrict blocks, const double* __restrict rhs, StringWork& work,
            int m) {
  const int* kept = work.kept.data();
  const double* __restrict d = work.d.data();
  double* __restrict coupling = work.coupling.data();
  double* __restrict reduced = work.blocks.data();
  double* __restrict reducedRhs = work.rhs.data();
  char* bits = work.bits.data();
  coupling[0] = coupling[m] = -1.0;
  for (int j = 0; j < m; ++j) {
    const int K = kept[j];
    const int left = j == 0 ? 1 : K - kept[j - 1], right = j == m - 1 ? 1 : kept[j + 1] - K;
    if (j > 0) coupling[j] = -1.0 / left;
    double* B = reduced + 25 * j;
    double* r = reducedRhs + 5 * j;
    // Plain loops: the records never overlap, and std::copy_n of them
    // became a call to memmove each.
    if (m == 1) {
      for (int i = 0; i < A * A; ++i) B[i] = blocks[25 * K + i];
      const double spring = 1.0 / left + 1.0 / right;
      for (int i = 0; i < 3; ++i) B[A * i + i] += spring;
    }
    for (int i = 0; i < A; ++i) r[i] = rhs[5 * K + i];
    const bool freeEnd = isFree[K] && (K == 0 || K == n - 1) && (left >= 2 || right >= 2);
    // Each test once, not once a component: every component takes the same
    // terms in the same order either way.
    if (left >= 2)
      for (int i = 0; i < 3; ++i) r[i] += d[3 * (K - 1) + i];
    if (right >= 2)
      for (int i = 0; i < 3; ++i) r[i] += d[3 * (K + 1) + i];
    if (freeEnd)
      for (int i = 0; i < 3; ++i) r[i] -= 2.0 * d[3 * K + i];
    bits[j] = isFree[K];
  }
}

// What lies beyond the block size in rhs is left as it came.
template <int A>
void Expand(const char* isFree, int n, double* __restrict rhs, const StringWork& work, int m) {
  const int* kept = work.kept.data();
  const double* __restrict d = work.d.data();
  const double* __restrict reducedRhs = work.rhs.data();
  for (int j = 0; j < m; ++j) {
    const int K = kept[j];
    double* x = rhs + 5 * K;
    for (int i = 0; i < A; ++i) x[i] = reducedRhs[5 * j + i];
    if (isFree[K] && (K == 0 || K == n - 1))
      for (int i = 0; i < 3; ++i) x[i] += d[3 * K + i];
  }
  for (int j = 1; j < m; ++j) {
    const int I = kept[j - 1], J = kept[j];
    if (J - I < 2) continue;
    double xI[A], xJ[A];
    for (int c = 0; c < A; ++c) xI[c] = reducedRhs[5 * (j - 1) + c], xJ[c] = reducedRhs[5 * j + c];
    for (int u = I + 1; u < J; ++u) {
      const double w = static_cast<double>(u - I) / (J - I);
      double* x = rhs + 5 * u;
      for (int c = 0; c < 3; ++c) x[c] = (1.0 - w) * xI[c] + w * xJ[c] + d[3 * u + c];
      // The multipliers add the +0 the positions' displacement adds: a -0
      // sum leaves as +0, as it always has.
      for (int c = 3; c < A; ++c) x[c] = (1.0 - w) * xI[c] + w * xJ[c] + 0.0;
    }
  }
}

template <int A>
bool SolveCondensed(const char* isFree, int n, const double* blocks, double* rhs, int m, StringWork& work) {
  Reduce<A>(isFree, n, blocks, rhs, work, m);
  if (m == 1) {
    // One point in contact: its block alone is the system.
    double* B = work.blocks.data();
    if (!InvertBlock(B, A)) return false;
    double* r = work.rhs.data();
    double x[A];
    for (int i = 0; i < A; ++i) {
      x[i] = 0.0;
      for (int k = 0; k < A; ++k) x[i] += B[A * i + k] * r[k];
    }
    for (int i = 0; i < A; ++i) r[i] = x[i];
  } else if (!Eliminate<A, true>(work.bits.data(), m, blocks, work.rhs.data(), work.coupling.data(), true, true,
                                 work)) {
    return false;
  }
  Expand<A>(isFree, n, rhs, work, m);
  return true;
}

}  // namespace

void (*StringSystemWatch)(const char*, int, const double*, const double*, int, bool, const StringGeometry&, bool,
                          bool) = nullptr;

namespace {

bool SolveStringSystemUnwatched(const char* isFree, int n, double* blocks, double* rhs, int a, bool condense,
                                const StringGeometry& geometry, StringWork& work) {
  if (!condense) {
    for (int t = 0; t < n; ++t)
      for (int i = 0; i < 3; ++i) blocks[25 * t + a * i + i] += 2.0;
    return SolveBlockTridiagonal(isFree, n, blocks, rhs, a, nullptr, 0, false, work);
  }
  if (n < 1 || a < 3 || a > 5) return false;
  work.Reserve(n);
  int* kept = work.kept.data();
  int m = 0;
  bool contact = false;
  for (int i = 0; i < n; ++i)
    if (i == 0 || i == n - 1 || !isFree[i]) {
      kept[m++] = i;
      contact = contact || !isFree[i];
    }
  double* d = work.d.data();
  std::fill(d, d + 3 * n, 0.0);
  if (!contact) {
    // A free string goes onto its chord at even spacing, whatever its
    // number of points (two or one leave no gap to straighten over).
    for (int u = 0; u < n; ++u) {
      const double w = (u + 1.0) / (n + 1.0);
      for (int c = 0; c < 3; ++c)
        rhs[5 * u + c] = (1.0 - w) * geometry.start[c] + w * geometry.end[c] - geometry.points[3 * u + c];
    }
    return true;
  }
  Straighten(isFree, n, kept, m, geometry, d);
  if (a == 3) return SolveCondensed<3>(isFree, n, blocks, rhs, m, work);
  if (a == 4) return SolveCondensed<4>(isFree, n, blocks, rhs, m, work);
  return SolveCondensed<5>(isFree, n, blocks, rhs, m, work);
}

}  // namespace

bool SolveStringSystem(const char* isFree, int n, double* blocks, double* rhs, int a, bool condense,
                       const StringGeometry& geometry, StringWork& work) {
  if (!StringSystemWatch) return SolveStringSystemUnwatched(isFree, n, blocks, rhs, a, condense, geometry, work);
  StringSystemWatch(isFree, n, blocks, rhs, a, condense, geometry, false, false);
  const bool solved = SolveStringSystemUnwatched(isFree, n, blocks, rhs, a, condense, geometry, work);
  StringSystemWatch(isFree, n, blocks, rhs, a, condense, geometry, true, solved);
  return solved;
}

}  // namespace wrapsolve
