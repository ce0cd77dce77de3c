#include "math/opt/CvxKernels.h"

#include <f77blas.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "math/opt/BoundRowsKKT.h"
#include "math/opt/FixedOrder.h"
#include "math/opt/KernelClones.h"
#include "math/opt/SolverErrVal.h"
#include "math/opt/SpanGroupWindows.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixCCS;
using LinAlg::MatrixFC;

namespace {

OSMIRA_CLONED_KERNEL bool ScalingKernel(const double* __restrict num, const double* __restrict den, int count,
                                        double* __restrict d, double* __restrict inverse) {
  // Three plain loops rather than one, so that each vectorises.
  for (int i = 0; i < count; ++i) d[i] = num[i] / den[i];
  int negative = 0;
  for (int i = 0; i < count; ++i) negative |= d[i] < 0.0;
  if (negative) return false;
  for (int i = 0; i < count; ++i) d[i] = std::sqrt(d[i]);
  if (inverse)
    for (int i = 0; i < count; ++i) inverse[i] = 1.0 / d[i];
  return true;
}

OSMIRA_CLONED_KERNEL void ReciprocalsKernel(const double* __restrict v, int count, double* __restrict inverse) {
  for (int i = 0; i < count; ++i) inverse[i] = 1.0 / v[i];
}

// The helpers of the kernels pass 32-byte vectors by value; they are
// inlined, so the calling convention of such vectors without AVX, which GCC
// warns about, never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

/// Four doubles for the lane-wise kernels: each lane's operations are the
/// scalar ones (the build forbids contraction), so results match to the bit.
typedef double Lanes4 __attribute__((vector_size(32)));

/// The rows [0, rows) of a column, rows >= 4, four at a time: out[i] :=
/// value(i) for a function of the row alone, the rows past the last whole
/// window in the window that ends with the column (its other lanes are
/// written again with the same values). Without the vectoriser's checks
/// and scalar remainder, which cost more than the arithmetic in columns of
/// a few rows.
template <typename Value>
[[gnu::always_inline]] inline void ColumnByWindows(double* __restrict out, int rows, Value value) {
  int i = 0;
  for (; i + 4 <= rows; i += 4) {
    const Lanes4 v = value(i);
    std::memcpy(out + i, &v, sizeof v);
  }
  if (i < rows) {
    const Lanes4 v = value(rows - 4);
    std::memcpy(out + rows - 4, &v, sizeof v);
  }
}

[[gnu::always_inline]] inline Lanes4 LoadLanes(const double* p) {
  Lanes4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

OSMIRA_CLONED_KERNEL void ScaleColumnsKernel(const double* __restrict from, int rows, int cols,
                                             const double* __restrict scale, double* __restrict to) {
  for (int i = 0; i < cols; ++i) {
    const double* __restrict f = from + static_cast<int64_t>(i) * rows;
    double* __restrict t = to + static_cast<int64_t>(i) * rows;
    const double factor = scale[i];
    if (rows >= 4) {
      ColumnByWindows(
          t, rows, [&](int k) __attribute__((always_inline)) { return LoadLanes(f + k) * factor; });
      continue;
    }
    for (int j = 0; j < rows; ++j) t[j] = f[j] * factor;
  }
}

/// M := I + D R D at an order fixed at compile time up to 8 (Order 0: read
/// at run time), every loop unrolled at the orders of the reduced matrices.
template <int Order>
[[gnu::always_inline]] inline void IdentityPlusScaledOrder(const double* __restrict R, int runtimeOrder,
                                                           const double* __restrict d, double* __restrict M) {
  const int m = Order > 0 ? Order : runtimeOrder;
  // 0 + v off the diagonal, as the identity's zero: it makes a -0 +0.
  if (m >= 4) {
    // The factor reads the first four rows of each column at once right
    // after, and a load takes its data straight from a store only when one
    // store holds all of it: the diagonal's 1 is added in its window's lane
    // rather than stored on its own, and the window that ends with the
    // column goes first, the whole ones over it after.
    const int whole = m & ~3;
    for (int j = 0; j < m; ++j) {
      const double* __restrict r = R + static_cast<int64_t>(j) * m;
      double* __restrict out = M + static_cast<int64_t>(j) * m;
      const double dj = d[j];
      const auto window = [&](int k) __attribute__((always_inline)) {
        Lanes4 identity = {0.0, 0.0, 0.0, 0.0};
        if (j >= k && j < k + 4) identity[j - k] = 1.0;
        const Lanes4 v = identity + LoadLanes(d + k) * LoadLanes(r + k) * dj;
        std::memcpy(out + k, &v, sizeof v);
      };
      if (whole < m) window(m - 4);
      for (int k = 0; k < whole; k += 4) window(k);
    }
    return;
  }
  for (int j = 0; j < m; ++j) {
    const double* __restrict r = R + static_cast<int64_t>(j) * m;
    double* __restrict out = M + static_cast<int64_t>(j) * m;
    const double dj = d[j];
    for (int i = 0; i < m; ++i) out[i] = 0.0 + d[i] * r[i] * dj;
  }
  for (int j = 0; j < m; ++j) {
    const int64_t k = static_cast<int64_t>(j) * m + j;
    M[k] = 1.0 + d[j] * R[k] * d[j];
  }
}

OSMIRA_CLONED_KERNEL void IdentityPlusScaledKernel(const double* __restrict R, int m, const double* __restrict d,
                                                   double* __restrict M) {
  ByFixedOrder<8>(
      m, [&](auto order) __attribute__((always_inline)) { IdentityPlusScaledOrder<order>(R, m, d, M); });
}

OSMIRA_CLONED_KERNEL void DifferenceKernel(const double* __restrict a, const double* __restrict b, int count,
                                           double* __restrict out) {
  for (int i = 0; i < count; ++i) out[i] = a[i] - b[i];
}

OSMIRA_CLONED_KERNEL void SumKernel(const double* __restrict a, const double* __restrict b, int count,
                                    double* __restrict out) {
  if (count >= 4)
    return ColumnByWindows(
        out, count, [&](int k) __attribute__((always_inline)) { return LoadLanes(a + k) + LoadLanes(b + k); });
  for (int i = 0; i < count; ++i) out[i] = a[i] + b[i];
}

OSMIRA_CLONED_KERNEL void AddInPlaceKernel(const double* __restrict from, int count, double* __restrict to) {
  if (count < 4) {
    for (int i = 0; i < count; ++i) to[i] += from[i];
    return;
  }
  // The rows past the last whole window one by one: the solves write their
  // vectors in whole windows from row 0 and single rows after them, and a
  // window moved back over both would wait until those stores have left
  // the core.
  const int whole = count & ~3;
  for (int i = 0; i < whole; i += 4) {
    const Lanes4 v = LoadLanes(to + i) + LoadLanes(from + i);
    std::memcpy(to + i, &v, sizeof v);
  }
  for (int i = whole; i < count; ++i) to[i] += from[i];
}

OSMIRA_CLONED_KERNEL void NegatedKernel(const double* __restrict a, int count, double* __restrict out) {
  if (count >= 4)
    return ColumnByWindows(
        out, count, [&](int k) __attribute__((always_inline)) { return -LoadLanes(a + k); });
  for (int i = 0; i < count; ++i) out[i] = -a[i];
}

OSMIRA_CLONED_KERNEL void PredictorStepsKernel(const double* __restrict s, const double* __restrict d,
                                               const double* __restrict dinv, int m, double* __restrict dz,
                                               double* __restrict ds) {
  for (int i = 0; i < m; ++i) {
    ds[i] = -(s[i] + d[i] * dz[i]);
    dz[i] *= dinv[i];
  }
}

OSMIRA_CLONED_KERNEL void CorrectorRhsKernel(const double* __restrict zinv, const double* __restrict rz,
                                             const double* __restrict s, const double* __restrict dz,
                                             const double* __restrict ds, int m, double sigma, double mu, bool merit,
                                             double* __restrict cz) {
  const double centre = sigma * mu, keep = 1.0 - sigma;
  if (merit)
    for (int i = 0; i < m; ++i) cz[i] = centre * zinv[i] + keep * rz[i] - s[i];
  else
    for (int i = 0; i < m; ++i) cz[i] = centre * zinv[i] + rz[i] - s[i] - dz[i] * ds[i] * zinv[i];
}

OSMIRA_CLONED_KERNEL void CorrectorStepsKernel(const double* __restrict zinv, const double* __restrict cz,
                                               const double* __restrict d, const double* __restrict dinv,
                                               const double* __restrict s, const double* __restrict dz,
                                               const double* __restrict ds, int m, double sigma, double mu, bool merit,
                                               double* __restrict cs, double* __restrict czu) {
  const double centre = sigma * mu;
  if (merit)
    for (int i = 0; i < m; ++i) cs[i] = centre * zinv[i] - (cz[i] * d[i] + s[i]);
  else
    for (int i = 0; i < m; ++i) cs[i] = centre * zinv[i] - (cz[i] * d[i] + s[i]) - dz[i] * ds[i] * zinv[i];
  for (int i = 0; i < m; ++i) czu[i] = cz[i] * dinv[i];
}

/// Eight partial sums, element i in sum i % 8 over the whole blocks of
/// eight, added pairwise in a fixed order, then the last elements one after
/// the other: a sequential sum would be one chain of dependent additions.
OSMIRA_CLONED_KERNEL double SumOfSquaresKernel(const double* __restrict v, int count) {
  Lanes4 low = {0.0, 0.0, 0.0, 0.0}, high = low;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Lanes4 a, b;
    std::memcpy(&a, v + i, sizeof a);
    std::memcpy(&b, v + i + 4, sizeof b);
    low += a * a;
    high += b * b;
  }
  const Lanes4 pairs = low + high;
  double sum = (pairs[0] + pairs[1]) + (pairs[2] + pairs[3]);
  for (; i < count; ++i) sum += v[i] * v[i];
  return sum;
}

OSMIRA_CLONED_KERNEL double SumOfMagnitudesKernel(const double* __restrict v, int64_t count) {
  typedef long long SignBits __attribute__((vector_size(32)));
  const SignBits magnitude = {~(1LL << 63), ~(1LL << 63), ~(1LL << 63), ~(1LL << 63)};
  const auto abs = [&magnitude](const double* p) {
    SignBits bits;
    std::memcpy(&bits, p, sizeof bits);
    bits &= magnitude;
    Lanes4 a;
    std::memcpy(&a, &bits, sizeof a);
    return a;
  };
  Lanes4 low = {0.0, 0.0, 0.0, 0.0}, high = low;
  int64_t k = 0;
  for (; k + 8 <= count; k += 8) {
    low += abs(v + k);
    high += abs(v + k + 4);
  }
  const Lanes4 pairs = low + high;
  double sum = (pairs[0] + pairs[1]) + (pairs[2] + pairs[3]);
  for (; k < count; ++k) sum += std::fabs(v[k]);
  return sum;
}

/// sum (z + alpha dz)(s + alpha ds) in eight partial sums, as
/// SumOfSquaresKernel adds them.
OSMIRA_CLONED_KERNEL double GapAfterStepKernel(const double* __restrict z, const double* __restrict s,
                                               const double* __restrict dz, const double* __restrict ds, int m,
                                               double alpha) {
  const Lanes4 a = {alpha, alpha, alpha, alpha};
  Lanes4 low = {0.0, 0.0, 0.0, 0.0}, high = low;
  const auto term = [&a](const double* zp, const double* sp, const double* dzp, const double* dsp) {
    Lanes4 zv, sv, dzv, dsv;
    std::memcpy(&zv, zp, sizeof zv);
    std::memcpy(&sv, sp, sizeof sv);
    std::memcpy(&dzv, dzp, sizeof dzv);
    std::memcpy(&dsv, dsp, sizeof dsv);
    return (zv + a * dzv) * (sv + a * dsv);
  };
  int i = 0;
  for (; i + 8 <= m; i += 8) {
    low += term(z + i, s + i, dz + i, ds + i);
    high += term(z + i + 4, s + i + 4, dz + i + 4, ds + i + 4);
  }
  const Lanes4 pairs = low + high;
  double sum = (pairs[0] + pairs[1]) + (pairs[2] + pairs[3]);
  for (; i < m; ++i) sum += (z[i] + alpha * dz[i]) * (s[i] + alpha * ds[i]);
  return sum;
}

// Not built for AVX2 with FMA: the rule's v + step * dv is rounded as the
// plain multiply and add, the same on every processor.
double MaxStepKernel(const double* __restrict v, const double* __restrict dv, int count, double step) {
  // Only a component that the step would take below zero reduces it (v >= 0
  // there, so such a component has dv < 0): the same minimum of -v_i / dv_i,
  // with one branch that is nearly always not taken. Blocks of four in which
  // no component goes below zero at the current step are passed over with a
  // vector test; the others run the scalar rule, so the result is that of
  // the scalar rule alone.
  const auto reduce = [&step, v, dv](int i) {
    if (v[i] + step * dv[i] < 0.0 && dv[i] < 0.0) step = std::min(step, -v[i] / dv[i]);
  };
  int i = 0;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; i + 4 <= count; i += 4) {
    const __m128d factor = _mm_set1_pd(step);
    const __m128d low = _mm_add_pd(_mm_loadu_pd(v + i), _mm_mul_pd(factor, _mm_loadu_pd(dv + i)));
    const __m128d high = _mm_add_pd(_mm_loadu_pd(v + i + 2), _mm_mul_pd(factor, _mm_loadu_pd(dv + i + 2)));
    if (_mm_movemask_pd(_mm_cmplt_pd(low, zero)) | _mm_movemask_pd(_mm_cmplt_pd(high, zero)))
      for (int k = i; k < i + 4; ++k) reduce(k);
  }
#endif
  for (; i < count; ++i) reduce(i);
  return step;
}

/// For each row of G, the positions of its entries in column order.
struct RowIndex {
  std::vector<int> starts;
  std::vector<int> entries;
  std::vector<int> columns;

  explicit RowIndex(const MatrixCCS<double>& G) : starts(G.GetRows() + 1, 0) {
    const int* cs = G.GetColStarts();
    const int* ri = G.GetRowIndices();
    const int count = G.GetNumberOfElements();
    for (int e = 0; e < count; ++e) ++starts[ri[e] + 1];
    for (int i = 0; i < G.GetRows(); ++i) starts[i + 1] += starts[i];
    entries.resize(count);
    columns.resize(count);
    std::vector<int> next(starts.begin(), starts.end() - 1);
    for (int j = 0; j < G.GetCols(); ++j)
      for (int e = cs[j]; e < cs[j + 1]; ++e) {
        const int at = next[ri[e]]++;
        entries[at] = e;
        columns[at] = j;
      }
  }
};

/// K := the pattern with the values (zeros when none are given).
void SetPattern(MatrixCCS<double>& K, int n, const std::vector<int>& starts, const std::vector<int>& rows,
                const std::vector<double>& values) {
  const std::vector<double> zeros(values.empty() ? rows.size() : 0, 0.0);
  K.Allocate(n, n, starts[n]);
  K.SetData(starts.data(), rows.data(), values.empty() ? zeros.data() : values.data());
}

}  // namespace

/// y := beta * y, with beta 0 writing zeros (so a NaN in y is dropped).
void ScaleInto(double* y, int count, double beta) {
  if (beta == 0.0)
    std::fill(y, y + count, 0.0);
  else if (beta != 1.0)
    for (int i = 0; i < count; ++i) y[i] *= beta;
}

void MulSparse(const MatrixCCS<double>& M, const double* x, double* y, bool transposed, double alpha, double beta) {
  const int* cs = M.GetColStarts();
  const int* ri = M.GetRowIndices();
  const double* v = M.GetValues();
  const int cols = M.GetCols();
  if (!transposed) {
    ScaleInto(y, M.GetRows(), beta);
    for (int j = 0; j < cols; ++j) {
      const double xj = alpha * x[j];
      for (int e = cs[j]; e < cs[j + 1]; ++e) y[ri[e]] += v[e] * xj;
    }
    return;
  }
  for (int j = 0; j < cols; ++j) {
    double sum = 0.0;
    for (int e = cs[j]; e < cs[j + 1]; ++e) sum += v[e] * x[ri[e]];
    y[j] = (beta == 0.0 ? 0.0 : beta * y[j]) + alpha * sum;
  }
}

void MulDense(const MatrixFC<double>& M, const double* x, double* y, bool transposed, double alpha, double beta) {
  int rows = M.GetRows(), cols = M.GetCols();
  const int length = transposed ? cols : rows;
  if (length == 0) return;
  if ((transposed ? rows : cols) == 0) {
    ScaleInto(y, length, beta);
    return;
  }
  char trans = transposed ? 'T' : 'N';
  int lda = std::max(1, rows), one = 1;
  BLASFUNC(dgemv)
  (&trans, &rows, &cols, &alpha, const_cast<double*>(M.GetData()), &lda, const_cast<double*>(x), &one, &beta, y, &one);
}

namespace {

/// y := beta * y + alpha * M x (M rows x cols, by columns); beta = 0
/// overwrites, as BLAS does.
OSMIRA_CLONED_KERNEL void CombineColumns(const double* __restrict a, int rows, int cols, const double* __restrict x,
                                         double* __restrict y, double alpha, double beta) {
  if (beta == 0.0)
    std::fill_n(y, rows, 0.0);
  else if (beta != 1.0)
    for (int i = 0; i < rows; ++i) y[i] *= beta;
  if (rows >= 4 && rows <= 8) {
    // A column of four to eight rows is two windows of four, the second
    // ending with the column (over the first when they overlap): y stays in
    // two vectors over all the columns, each lane taking its terms in column
    // order, and the overlapping lanes of both windows hold the same sums.
    // With alpha 1 the factor is left out of the terms: 1 x is x, so the
    // sums are the same, and each x_j is spread straight from memory.
    const int last = rows - 4;
    Lanes4 low, high;
    std::memcpy(&low, y, sizeof low);
    std::memcpy(&high, y + last, sizeof high);
    const auto pass = [&](auto unitAlpha) __attribute__((always_inline)) {
      // Unrolled: a column's two terms cost no more than the loop's own
      // count and branch.
#pragma GCC unroll 4
      for (int j = 0; j < cols; ++j) {
        const double* __restrict column = a + static_cast<int64_t>(j) * rows;
        const double xj = unitAlpha ? x[j] : alpha * x[j];
        Lanes4 c0, c1;
        std::memcpy(&c0, column, sizeof c0);
        std::memcpy(&c1, column + last, sizeof c1);
        low = low + c0 * xj;
        high = high + c1 * xj;
      }
    };
    if (alpha == 1.0)
      pass(std::true_type{});
    else
      pass(std::false_type{});
    std::memcpy(y, &low, sizeof low);
    std::memcpy(y + last, &high, sizeof high);
    return;
  }
  // Four columns a pass: each y[i] still takes its terms one at a time in
  // column order (no contraction: the build forbids it), so the result is
  // that of one column a pass, with a quarter of the loads and stores of y.
  int j = 0;
  for (; j + 4 <= cols; j += 4) {
    const double* __restrict c0 = a + static_cast<int64_t>(j) * rows;
    const double* __restrict c1 = c0 + rows;
    const double* __restrict c2 = c1 + rows;
    const double* __restrict c3 = c2 + rows;
    const double x0 = alpha * x[j], x1 = alpha * x[j + 1], x2 = alpha * x[j + 2], x3 = alpha * x[j + 3];
    for (int i = 0; i < rows; ++i) {
      double sum = y[i] + c0[i] * x0;
      sum = sum + c1[i] * x1;
      sum = sum + c2[i] * x2;
      y[i] = sum + c3[i] * x3;
    }
  }
  for (; j < cols; ++j) {
    const double* __restrict column = a + static_cast<int64_t>(j) * rows;
    const double xj = alpha * x[j];
    for (int i = 0; i < rows; ++i) y[i] += column[i] * xj;
  }
}

/// y := beta * y + alpha * M^T x.
OSMIRA_CLONED_KERNEL void DotColumns(const double* __restrict a, int rows, int cols, const double* __restrict x,
                                     double* __restrict y, double alpha, double beta) {
  // Four columns a pass over x, each with its own sum in row order: the
  // sums of one column a pass, with a quarter of the loads of x.
  int j = 0;
  if (rows >= 4 && rows <= 8) {
    // Short columns: the first four rows of four columns turned into four
    // vectors of one row each, so that the four sums go side by side, each
    // lane still from 0 in row order; later rows are gathered one by one.
    for (; j + 4 <= cols; j += 4) {
      const double* __restrict c0 = a + static_cast<int64_t>(j) * rows;
      const double* __restrict c1 = c0 + rows;
      const double* __restrict c2 = c1 + rows;
      const double* __restrict c3 = c2 + rows;
      Lanes4 r0, r1, r2, r3;
      std::memcpy(&r0, c0, sizeof r0);
      std::memcpy(&r1, c1, sizeof r1);
      std::memcpy(&r2, c2, sizeof r2);
      std::memcpy(&r3, c3, sizeof r3);
      const Lanes4 even01 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
      const Lanes4 odd01 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
      const Lanes4 even23 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
      const Lanes4 odd23 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
      Lanes4 sums = {0.0, 0.0, 0.0, 0.0};
      sums = sums + __builtin_shufflevector(even01, even23, 0, 1, 4, 5) * x[0];
      sums = sums + __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5) * x[1];
      sums = sums + __builtin_shufflevector(even01, even23, 2, 3, 6, 7) * x[2];
      sums = sums + __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7) * x[3];
      for (int i = 4; i < rows; ++i) {
        const Lanes4 row = {c0[i], c1[i], c2[i], c3[i]};
        sums = sums + row * x[i];
      }
      // From +0 when y is overwritten, as one column a pass does: a zero
      // sum times a negative alpha must come out +0.
      Lanes4 out = {0.0, 0.0, 0.0, 0.0};
      if (beta != 0.0) {
        std::memcpy(&out, y + j, sizeof out);
        out = beta * out;
      }
      out = out + alpha * sums;
      std::memcpy(y + j, &out, sizeof out);
    }
  }
  for (; j + 4 <= cols; j += 4) {
    const double* __restrict c0 = a + static_cast<int64_t>(j) * rows;
    const double* __restrict c1 = c0 + rows;
    const double* __restrict c2 = c1 + rows;
    const double* __restrict c3 = c2 + rows;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int i = 0; i < rows; ++i) {
      const double xi = x[i];
      s0 += c0[i] * xi;
      s1 += c1[i] * xi;
      s2 += c2[i] * xi;
      s3 += c3[i] * xi;
    }
    const double sums[4] = {s0, s1, s2, s3};
    for (int k = 0; k < 4; ++k) y[j + k] = (beta == 0.0 ? 0.0 : beta * y[j + k]) + alpha * sums[k];
  }
  for (; j < cols; ++j) {
    const double* __restrict column = a + static_cast<int64_t>(j) * rows;
    double sum = 0.0;
    for (int i = 0; i < rows; ++i) sum += column[i] * x[i];
    y[j] = (beta == 0.0 ? 0.0 : beta * y[j]) + alpha * sum;
  }
}

}  // namespace

void MulSmallDense(const MatrixFC<double>& M, const double* x, double* y, bool transposed, double alpha, double beta) {
  const int rows = M.GetRows(), cols = M.GetCols();
  if (static_cast<int64_t>(rows) * cols > kSmallProduct) return MulDense(M, x, y, transposed, alpha, beta);
  if (transposed)
    DotColumns(M.GetData(), rows, cols, x, y, alpha, beta);
  else
    CombineColumns(M.GetData(), rows, cols, x, y, alpha, beta);
}

namespace {

/// Windows w0 .. w0 + W - 1 of the rows of y := beta y + alpha Mt x over one
/// pass of Mt's columns. Window w holds rows 4 w .. 4 w + 3, except that the
/// last window of all is moved back to end with the rows: it stores only
/// the lanes past the window before it (the others hold the same sums, but
/// that window may have written them). Each lane's sum runs from 0 over the
/// columns in order, one term a column, as DotColumns takes them.
template <int W>
[[gnu::always_inline]] inline void AddTransposedWindows(const double* data, int rows, int cols, int w0, const double* x,
                                                        double* y, double alpha, double beta) {
  const int first = 4 * w0;
  const int last = std::min(first + 4 * (W - 1), rows - 4);
  Lanes4 sums[W];
  for (int w = 0; w < W; ++w) sums[w] = Lanes4{0.0, 0.0, 0.0, 0.0};
  const double* c = data;
  for (int i = 0; i < cols; ++i, c += rows) {
    const double xi = x[i];
    for (int w = 0; w + 1 < W; ++w) {
      Lanes4 column;
      std::memcpy(&column, c + first + 4 * w, sizeof column);
      sums[w] = sums[w] + column * xi;
    }
    Lanes4 column;
    std::memcpy(&column, c + last, sizeof column);
    sums[W - 1] = sums[W - 1] + column * xi;
  }
  const auto finish = [&](int start, const Lanes4& sum) __attribute__((always_inline)) {
    Lanes4 out = {0.0, 0.0, 0.0, 0.0};
    if (beta != 0.0) {
      std::memcpy(&out, y + start, sizeof out);
      out = beta * out;
    }
    return out + alpha * sum;
  };
  const Lanes4 tail = finish(last, sums[W - 1]);
  for (int w = 0; w + 1 < W; ++w) {
    const Lanes4 out = finish(first + 4 * w, sums[w]);
    std::memcpy(y + first + 4 * w, &out, sizeof out);
  }
  // Lane by lane, not a copy of a variable length (a library call).
  switch (first + 4 * (W - 1) - last) {
    case 0:
      std::memcpy(y + last, &tail, sizeof tail);
      break;
    case 1:
      y[last + 1] = tail[1];
      [[fallthrough]];
    case 2:
      y[last + 2] = tail[2];
      [[fallthrough]];
    default:
      y[last + 3] = tail[3];
  }
}

/// Fewer than four rows: their sums side by side in scalars, one pass.
[[gnu::always_inline]] inline void AddTransposedRows(const double* data, int rows, int cols, const double* x, double* y,
                                                     double alpha, double beta) {
  double sums[3] = {0.0, 0.0, 0.0};
  const double* c = data;
  for (int i = 0; i < cols; ++i, c += rows)
    for (int j = 0; j < rows; ++j) sums[j] += c[j] * x[i];
  for (int j = 0; j < rows; ++j) y[j] = (beta == 0.0 ? 0.0 : beta * y[j]) + alpha * sums[j];
}

}  // namespace

OSMIRA_CLONED_KERNEL void MulSmallTransposedCopy(const MatrixFC<double>& Mt, const double* x, double* y, double alpha,
                                                 double beta) {
  const int rows = Mt.GetRows(), cols = Mt.GetCols();
  const double* data = Mt.GetData();
  // Row j of M is column j of Mt: its sums four side by side in a vector,
  // up to eight vectors over one pass of the columns, so that each x_i is
  // read and spread once per pass rather than once per window.
  if (rows < 4) return AddTransposedRows(data, rows, cols, x, y, alpha, beta);
  const int windows = (rows + 3) / 4;
  for (int w0 = 0; w0 < windows; w0 += 8) {
    // Eight windows a pass, the last pass the rest: the count is never
    // above 8, and the general case never runs.
    ByFixedOrder<8>(
        std::min(8, windows - w0), [&](auto count) __attribute__((always_inline)) {
          AddTransposedWindows<count == 0 ? 8 : count>(data, rows, cols, w0, x, y, alpha, beta);
        });
  }
}

void FindColumnSpans(const MatrixFC<double>& M, std::vector<int>& spans) {
  const int rows = M.GetRows(), cols = M.GetCols();
  spans.assign(2 * static_cast<size_t>(cols), 0);
  for (int j = 0; j < cols; ++j) {
    const double* column = M.GetData() + static_cast<int64_t>(j) * rows;
    int first = 0, end = rows;
    while (first < rows && column[first] == 0.0) ++first;
    while (end > first && column[end - 1] == 0.0) --end;
    if (first == end) first = end = 0;
    spans[2 * static_cast<size_t>(j)] = first;
    spans[2 * static_cast<size_t>(j) + 1] = end;
  }
}

bool SpansWorthUsing(const MatrixFC<double>& M, const std::vector<int>& spans) {
  const int cols = M.GetCols();
  if (spans.size() != 2 * static_cast<size_t>(cols)) return false;
  int64_t covered = 0;
  for (int j = 0; j < cols; ++j) covered += spans[2 * static_cast<size_t>(j) + 1] - spans[2 * static_cast<size_t>(j)];
  return 2 * covered <= static_cast<int64_t>(M.GetRows()) * cols;
}

namespace {

/// Stores the last n lanes of v (1 <= n <= 4) into the n doubles before
/// `end`: the part of a window that ends with a block's rows and that no
/// earlier window holds.
__attribute__((always_inline)) inline void StoreLastLanes(double* __restrict end, const Lanes4& v, int n) {
  double* __restrict last = end - 4;
  switch (n) {
    case 4:
      last[0] = v[0];
      [[fallthrough]];
    case 3:
      last[1] = v[1];
      [[fallthrough]];
    case 2:
      last[2] = v[2];
      [[fallthrough]];
    default:
      last[3] = v[3];
  }
}

/// The rows [first, end) of a block, 4 (W - 1) < end - first <= 4 W, in W
/// windows of four side by side over one pass of its columns: the first
/// W - 1 from `first` on, the last ending with the block's rows (its lanes
/// before them, which an earlier window also holds, are not stored). Every
/// window reads y before any is written; FromZero: the sums start from
/// zeros in registers, the same +0 as a y zeroed first, and y is not read.
template <int W, bool UnitAlpha, bool FromZero>
__attribute__((always_inline)) inline void AddWindows(const double* __restrict block, int rows, int first, int end,
                                                      int count, const double* __restrict xs, double* __restrict y,
                                                      double alpha) {
  int start[W];
  for (int w = 0; w + 1 < W; ++w) start[w] = first + 4 * w;
  start[W - 1] = end - 4;
  Lanes4 a[W];
  // Unrolled, so that the windows start in registers: as a loop each went
  // through the stack in halves and was read back whole.
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w)
    if constexpr (FromZero)
      a[w] = Lanes4{0.0, 0.0, 0.0, 0.0};
    else
      std::memcpy(&a[w], y + start[w], sizeof a[w]);
  const double* __restrict c = block;
  for (int k = 0; k < count; ++k, c += rows) {
    const double xk = UnitAlpha ? xs[k] : alpha * xs[k];
    for (int w = 0; w < W; ++w) {
      Lanes4 column;
      std::memcpy(&column, c + start[w], sizeof column);
      a[w] = a[w] + column * xk;
    }
  }
  StoreLastLanes(y + end, a[W - 1], end - first - 4 * (W - 1));
  for (int w = 0; w + 1 < W; ++w) std::memcpy(y + start[w], &a[w], sizeof a[w]);
}

/// y[i] := y[i] + sum over the columns k of [j, stop) of M(i, k) (alpha x_k),
/// in column order, for the rows i of [first, end). Four rows at a time are
/// held in one vector while every column adds its term, so each y[i] is
/// loaded and stored once per block instead of once per column. A block
/// whose rows are not a multiple of four takes its last rows from the
/// window of four that ends with them, before the rows ahead of them are
/// written: the window's other lanes are never stored. With UnitAlpha the
/// factor 1 is left out of the terms: 1 x is x, so the sums are the same,
/// and each x_k is spread into the lanes straight from memory. FromZero:
/// y[i] := that sum alone, from +0 as onto a y zeroed first, without
/// reading y.
template <bool UnitAlpha, bool FromZero = false>
__attribute__((always_inline)) inline void AddBlockProduct(const double* __restrict data, int rows, int first, int end,
                                                           int j, int stop, const double* __restrict x,
                                                           double* __restrict y, double alpha) {
  const double* __restrict block = data + static_cast<int64_t>(j) * rows;
  const double* __restrict xs = x + j;
  const int count = stop - j, length = end - first;
  const auto window = [&](int start) __attribute__((always_inline)) {
    Lanes4 a = {0.0, 0.0, 0.0, 0.0};
    if constexpr (!FromZero) std::memcpy(&a, y + start, sizeof a);
    const double* __restrict c = block + start;
    for (int k = 0; k < count; ++k, c += rows) {
      Lanes4 column;
      std::memcpy(&column, c, sizeof column);
      a = a + column * (UnitAlpha ? xs[k] : alpha * xs[k]);
    }
    return a;
  };
  if (length < 4) {
    for (int i = first; i < end; ++i) {
      double a = FromZero ? 0.0 : y[i];
      const double* __restrict c = block + i;
      for (int k = 0; k < count; ++k, c += rows) a = a + c[0] * (UnitAlpha ? xs[k] : alpha * xs[k]);
      y[i] = a;
    }
    return;
  }
  if (length > 4 && length <= 8) {
    // Two windows, the first rows' and the last rows', in one pass over the
    // columns (AddWindows<2> with fewer instructions): the blocks of the
    // version-2 line have six or seven rows.
    Lanes4 head = {0.0, 0.0, 0.0, 0.0}, tail = head;
    if constexpr (!FromZero) {
      std::memcpy(&head, y + first, sizeof head);
      std::memcpy(&tail, y + end - 4, sizeof tail);
    }
    const double* __restrict c = block + first;
    const int shift = end - 4 - first;
    for (int k = 0; k < count; ++k, c += rows) {
      const double xk = UnitAlpha ? xs[k] : alpha * xs[k];
      Lanes4 upper, lower;
      std::memcpy(&upper, c, sizeof upper);
      std::memcpy(&lower, c + shift, sizeof lower);
      head = head + upper * xk;
      tail = tail + lower * xk;
    }
    StoreLastLanes(y + end, tail, length - 4);
    std::memcpy(y + first, &head, sizeof head);
    return;
  }
  if (length > 8 && length <= 16) {
    // Three or four windows in one pass over the columns: the sheet's blocks
    // have up to sixteen rows.
    if (length <= 12) return AddWindows<3, UnitAlpha, FromZero>(block, rows, first, end, count, xs, y, alpha);
    return AddWindows<4, UnitAlpha, FromZero>(block, rows, first, end, count, xs, y, alpha);
  }
  const int whole = first + (length & ~3);
  if (whole < end) {
    StoreLastLanes(y + end, window(end - 4), end - whole);
  }
  for (int i = first; i < whole; i += 4) {
    const Lanes4 a = window(i);
    std::memcpy(y + i, &a, sizeof a);
  }
}

/// Whether the groups' rows [first, end), in order, cover [0, rows) with
/// neither gap nor overlap.
inline bool RowsTiled(const int* g, const int* last, int rows) {
  int next = 0;
  for (; g != last; g += 4) {
    if (g[0] != next) return false;
    next = g[1];
  }
  return next == rows;
}

/// y := beta * y, with beta 0 writing zeros and 1 leaving y.
inline void ScaleBy(double* y, int rows, double beta) {
  if (beta == 0.0)
    std::fill_n(y, rows, 0.0);
  else if (beta != 1.0)
    for (int i = 0; i < rows; ++i) y[i] *= beta;
}

}  // namespace

OSMIRA_CLONED_KERNEL void MulSpans(const MatrixFC<double>& M, const std::vector<int>& spans, const double* x,
                                   double* __restrict y, double alpha, double beta) {
  const int rows = M.GetRows(), cols = M.GetCols();
  ScaleBy(y, rows, beta);
  const int* span = spans.data();
  // Neighbouring columns of one span (the blocks of a block-diagonal
  // matrix) go together.
  int j = 0;
  while (j < cols) {
    const int first = span[2 * j], end = span[2 * j + 1];
    int stop = j + 1;
    while (stop < cols && span[2 * stop] == first && span[2 * stop + 1] == end) ++stop;
    AddBlockProduct<false>(M.GetData(), rows, first, end, j, stop, x, y, alpha);
    j = stop;
  }
}

void GroupColumnSpans(const std::vector<int>& spans, std::vector<int>& groups) {
  groups.clear();
  // Every column may start a run of its own: room for that at once, so a
  // kept solver whose runs split further on later values does not grow it.
  groups.reserve(2 * spans.size());
  const int cols = static_cast<int>(spans.size() / 2);
  int j = 0;
  while (j < cols) {
    const int first = spans[2 * static_cast<size_t>(j)], end = spans[2 * static_cast<size_t>(j) + 1];
    int stop = j + 1;
    while (stop < cols && spans[2 * static_cast<size_t>(stop)] == first &&
           spans[2 * static_cast<size_t>(stop) + 1] == end)
      ++stop;
    if (first < end) groups.insert(groups.end(), {first, end, j, stop});
    j = stop;
  }
}

/// The groups' products with alpha 1, onto y (FromZero: onto +0, y not
/// read).
template <bool FromZero>
__attribute__((always_inline)) inline void AddUnitGroups(const double* data, int rows, const int* g, const int* last,
                                                         const double* x, double* __restrict y) {
  for (; g != last; g += 4) {
    const int first = g[0], end = g[1];
    if (end - first <= 4 || end - first > 8) {
      AddBlockProduct<true, FromZero>(data, rows, first, end, g[2], g[3], x, y, 1.0);
      continue;
    }
    // Two windows, the first rows' and the last rows', as AddBlockProduct
    // takes them, with less to keep between the groups; the block's rows
    // known at compile time (a string's axis in a wrapping problem has
    // five to eight), and its columns too when as many (the blocks of a
    // block-diagonal matrix): the column loop unrolls whole.
    ByFixedOrder<8>(
        end - first, [&](auto length) __attribute__((always_inline)) {
          if constexpr (length >= 5) AddTwoWindowGroup<length, FromZero>(data, rows, first, g[2], g[3], x, y);
        });
  }
}

OSMIRA_CLONED_KERNEL void MulSpanGroups(const MatrixFC<double>& M, const std::vector<int>& groups, const double* x,
                                        double* __restrict y, double alpha, double beta) {
  const int rows = M.GetRows();
  const int* g = groups.data();
  const int* const last = g + groups.size();
  // The inverses and Hessians of the wrapping problems are applied with
  // alpha 1, and mostly with beta 0 to matrices made of diagonal blocks.
  // When the groups' rows follow each other from the first row to the
  // last, each row is summed by one group alone: its sum may start from
  // +0 in registers, as it would from the zero written first, and the
  // zeros need neither be written nor read back.
  if (alpha == 1.0 && beta == 0.0 && RowsTiled(g, last, rows))
    return AddUnitGroups<true>(M.GetData(), rows, g, last, x, y);
  ScaleBy(y, rows, beta);
  if (alpha == 1.0) return AddUnitGroups<false>(M.GetData(), rows, g, last, x, y);
  for (; g != last; g += 4) AddBlockProduct<false>(M.GetData(), rows, g[0], g[1], g[2], g[3], x, y, alpha);
}

OSMIRA_CLONED_KERNEL void AddLowerRankOne(double* __restrict k, int n, const double* __restrict r) {
  for (int j = 0; j < n; ++j) {
    const double rj = r[j];
    double* __restrict column = k + static_cast<int64_t>(j) * n;
    for (int i = j; i < n; ++i) column[i] += r[i] * rj;
  }
}

int FindEntry(const MatrixCCS<double>& K, int r, int j) {
  const int* ri = K.GetRowIndices();
  const int* first = ri + K.GetColStarts()[j];
  const int* last = ri + K.GetColStarts()[j + 1];
  if (first != last && *first == r) return static_cast<int>(first - ri);  // a diagonal entry
  const int* at = std::lower_bound(first, last, r);
  return at != last && *at == r ? static_cast<int>(at - ri) : -1;
}

void MergePattern(MatrixCCS<double>& K, const int* starts, const int* rows) {
  const int n = K.GetCols();
  const int* cs = K.GetColStarts();
  const int* ri = K.GetRowIndices();
  const double* v = K.GetValues();
  std::vector<int> newStarts(n + 1, 0), newRows, column;
  std::vector<double> newValues;
  for (int j = 0; j < n; ++j) {
    column.assign(ri + cs[j], ri + cs[j + 1]);
    for (int e = starts[j]; e < starts[j + 1]; ++e)
      if (rows[e] >= j) column.push_back(rows[e]);
    std::sort(column.begin(), column.end());
    column.erase(std::unique(column.begin(), column.end()), column.end());
    int old = cs[j];
    for (int r : column) {
      newRows.push_back(r);
      const bool kept = old < cs[j + 1] && ri[old] == r;
      newValues.push_back(kept ? v[old++] : 0.0);
    }
    newStarts[j + 1] = static_cast<int>(newRows.size());
  }
  SetPattern(K, n, newStarts, newRows, newValues);
}

void ExpandToLowerTriangle(MatrixCCS<double>& K) {
  const int n = K.GetCols();
  std::vector<int> starts(n + 1, 0), rows;
  for (int j = 0; j < n; ++j) {
    starts[j + 1] = starts[j] + n - j;
    for (int r = j; r < n; ++r) rows.push_back(r);
  }
  MergePattern(K, starts.data(), rows.data());
}

void BuildGramPattern(const MatrixCCS<double>& G, bool boundRows, MatrixCCS<double>& K) {
  const int n = G.GetCols();
  if (boundRows) {
    // Bound rows: no two columns share a row, so G^T G is diagonal.
    std::vector<int> starts(n + 1, 0), rows;
    rows.reserve(n);
    for (int j = 0; j < n; ++j) {
      if (G.GetColStarts()[j + 1] > G.GetColStarts()[j]) rows.push_back(j);
      starts[j + 1] = static_cast<int>(rows.size());
    }
    return SetPattern(K, n, starts, rows, {});
  }
  const RowIndex byRow(G);
  const int* cs = G.GetColStarts();
  const int* ri = G.GetRowIndices();
  std::vector<int> starts(n + 1, 0), rows, marker(n, -1), column;
  for (int j = 0; j < n; ++j) {
    column.clear();
    for (int q = cs[j]; q < cs[j + 1]; ++q) {
      const int i = ri[q];
      for (int t = byRow.starts[i]; t < byRow.starts[i + 1]; ++t) {
        const int c = byRow.columns[t];
        if (c >= j && marker[c] != j) {
          marker[c] = j;
          column.push_back(c);
        }
      }
    }
    std::sort(column.begin(), column.end());
    rows.insert(rows.end(), column.begin(), column.end());
    starts[j + 1] = static_cast<int>(rows.size());
  }
  SetPattern(K, n, starts, rows, {});
}

void GramPlan::Build(const MatrixCCS<double>& G, bool boundRows, const MatrixCCS<double>& K) {
  const int n = G.GetCols();
  if (boundRows) {
    // Bound rows: each entry meets only itself, on its column's diagonal.
    const int* cs = G.GetColStarts();
    const int count = G.GetNumberOfElements();
    slot.resize(count);
    p.resize(count);
    q.resize(count);
    for (int j = 0; j < n; ++j)
      for (int e = cs[j]; e < cs[j + 1]; ++e) {
        slot[e] = FindEntry(K, j, j);
        if (slot[e] < 0) throw std::logic_error("GramPlan: K lacks an entry of G^T G");
        p[e] = q[e] = e;
      }
    return;
  }
  const RowIndex byRow(G);
  const int* cs = G.GetColStarts();
  const int* ri = G.GetRowIndices();
  const int* kcs = K.GetColStarts();
  const int* kri = K.GetRowIndices();
  std::vector<int> position(n, -1);
  slot.clear();
  p.clear();
  q.clear();
  for (int j = 0; j < n; ++j) {
    for (int e = kcs[j]; e < kcs[j + 1]; ++e) position[kri[e]] = e;
    for (int b = cs[j]; b < cs[j + 1]; ++b) {
      const int i = ri[b];
      for (int t = byRow.starts[i]; t < byRow.starts[i + 1]; ++t) {
        const int c = byRow.columns[t];
        if (c < j) continue;
        if (position[c] < 0) throw std::logic_error("GramPlan: K lacks an entry of G^T G");
        slot.push_back(position[c]);
        p.push_back(byRow.entries[t]);
        q.push_back(b);
      }
    }
    for (int e = kcs[j]; e < kcs[j + 1]; ++e) position[kri[e]] = -1;
  }
}

void GramPlan::Assemble(const MatrixCCS<double>& Gs, MatrixCCS<double>& K) const {
  double* kv = K.GetValues();
  std::fill(kv, kv + K.GetNumberOfElements(), 0.0);
  const double* g = Gs.GetValues();
  const size_t count = slot.size();
  for (size_t t = 0; t < count; ++t) kv[slot[t]] += g[p[t]] * g[q[t]];
}

double MaxStep(const double* v, const double* dv, int count, double start) {
  return MaxStepKernel(v, dv, count, start);
}

Centring CalcCentring(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha,
                      double gap, bool merit, double* zinv) {
  const double gapA = GapAfterStep(z, s, dz, ds, m, alpha);
  double sigma = std::pow(gapA / gap, 3);
  if (merit) sigma = std::min(sigma, 0.5 * gapA / gap);
  ReciprocalsKernel(z, m, zinv);
  return {sigma, gap / m};
}

void Difference(const double* a, const double* b, int count, double* out) { DifferenceKernel(a, b, count, out); }

void Sum(const double* a, const double* b, int count, double* out) { SumKernel(a, b, count, out); }

void Negated(const double* a, int count, double* out) { NegatedKernel(a, count, out); }

void AddInPlace(const double* from, int count, double* to) { AddInPlaceKernel(from, count, to); }

void PredictorSteps(const double* s, const double* d, const double* dinv, int m, double* dz, double* ds) {
  PredictorStepsKernel(s, d, dinv, m, dz, ds);
}

void CorrectorRhs(const double* zinv, const double* rz, const double* s, const double* dz, const double* ds, int m,
                  double sigma, double mu, bool merit, double* cz) {
  CorrectorRhsKernel(zinv, rz, s, dz, ds, m, sigma, mu, merit, cz);
}

void CorrectorSteps(const double* zinv, const double* cz, const double* d, const double* dinv, const double* s,
                    const double* dz, const double* ds, int m, double sigma, double mu, bool merit, double* cs,
                    double* czu) {
  CorrectorStepsKernel(zinv, cz, d, dinv, s, dz, ds, m, sigma, mu, merit, cs, czu);
}

bool Scaling(const double* num, const double* den, int count, double* d, double* inverse) {
  return ScalingKernel(num, den, count, d, inverse);
}

void Reciprocals(const double* v, int count, double* inverse) { ReciprocalsKernel(v, count, inverse); }

void ScaleColumns(const double* from, int rows, int cols, const double* scale, double* to) {
  ScaleColumnsKernel(from, rows, cols, scale, to);
}

void IdentityPlusScaled(const double* R, int m, const double* d, double* M) { IdentityPlusScaledKernel(R, m, d, M); }

double SumOfMagnitudes(const double* v, int64_t count) { return SumOfMagnitudesKernel(v, count); }

double SumOfSquares(const double* v, int count) { return SumOfSquaresKernel(v, count); }

double GapAfterStep(const double* z, const double* s, const double* dz, const double* ds, int m, double alpha) {
  return GapAfterStepKernel(z, s, dz, ds, m, alpha);
}

double Norm2(const LinAlg::MatrixF<double>& v) {
  const double sum = SumOfSquares(v.GetData(), v.GetNumberOfElements());
  if (sum > 1e-280 && sum < 1e280) return std::sqrt(sum);
  return v.Nrm2();
}

ResidualNorms Norm2Of(const LinAlg::MatrixF<double>& rx, const LinAlg::MatrixF<double>& ry,
                      const LinAlg::MatrixF<double>& rz) {
  return {Norm2(rx), Norm2(ry), Norm2(rz)};
}

std::string FormatIterationLine(int k, double pcost, double dcost, const double* narrow, int narrowCount) {
  char buffer[64];
  std::string line;
  std::snprintf(buffer, sizeof buffer, "%2d:%11.3e%11.3e", k, pcost, dcost);
  line = buffer;
  for (int i = 0; i < narrowCount; ++i) {
    std::snprintf(buffer, sizeof buffer, "%9.1e", narrow[i]);
    line += buffer;
  }
  line += '\n';
  return line;
}

bool CholeskyLower(MatrixFC<double>& M) { return M.Potrf('L') == 0; }

void CholeskySolve(const MatrixFC<double>& L, LinAlg::MatrixF<double>& v) { L.Potrs(v, 'L'); }

}  // namespace AMath::Opt::detail
