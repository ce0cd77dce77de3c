#include "math/LUCompletePivoting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/LargestMagnitude.h"
#include "math/MatrixF.h"
#include "math/opt/KernelClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AMath::LinAlg {

namespace {

template <typename I>
void SwapRows(double* A, I n, I r1, I r2) {
  double *a = A + r1 * n, *b = A + r2 * n;
  I j = 0;
  for (; j + 2 <= n; j += 2) {
    double x[2], y[2];
    std::memcpy(x, a + j, sizeof x);
    std::memcpy(y, b + j, sizeof y);
    std::memcpy(a + j, y, sizeof y);
    std::memcpy(b + j, x, sizeof x);
  }
  if (j < n) std::swap(a[j], b[j]);
}

// Every row takes part (the factor's rows above, the remaining rows
// below), four rows a pass.
template <typename I>
void SwapCols(double* A, I m, I n, I c1, I c2) {
  double *a = A + c1, *b = A + c2;
  I i = 0;
  for (; i + 4 <= m; i += 4, a += 4 * n, b += 4 * n) {
    std::swap(a[0], b[0]);
    std::swap(a[n], b[n]);
    std::swap(a[2 * n], b[2 * n]);
    std::swap(a[3 * n], b[3 * n]);
  }
  for (; i < m; ++i, a += n, b += n) std::swap(*a, *b);
}

// The largest magnitude of row[from, to). The maximum is exact, so a value
// kept from an earlier scan of the same entries is the same.
template <typename I>
double RowLargest(const double* row, I from, I to) {
  return LargestMagnitude(row + from, static_cast<size_t>(to - from));
}

typedef unsigned long long QuadBits __attribute__((vector_size(32)));
typedef unsigned long long OctetBits __attribute__((vector_size(64)));
typedef double QuadLanes __attribute__((vector_size(32)));
typedef double OctetLanes __attribute__((vector_size(64)));

// RowLargest of each whole row of A (m x n) into largests: eight entries a
// pass, or sixteen with kWide. The maximum is exact, so the lanes give the
// value of the pass by entries.
template <bool kWide>
[[gnu::always_inline]] inline void AllRowLargestsIn(const double* A, size_t m, size_t n, double* largests) {
  for (size_t r = 0; r < m; ++r)
    largests[r] = kWide ? LargestMagnitudeBySixteen(A + r * n, n) : LargestMagnitudeByEight(A + r * n, n);
}

// For each row of A (m x n), into flags (1 or 0): whether x - f * 0 can
// differ from x for some entry x of the row and a finite f: for a
// negative zero (-0 - -0 is +0) and a signalling NaN (the subtraction
// quiets it). The test looks at the high 32 bits only and so also counts
// infinities, every NaN and the negative subnormals whose high bits are
// those of -0: a row it names merely takes the full update. Four entries a
// pass, or eight with kWide, without a branch per entry.
template <bool kWide>
[[gnu::always_inline]] inline void AllRowsChangedBySubtractingZeroIn(const double* A, size_t m, size_t n,
                                                                     unsigned char* flags) {
  using LaneBits = std::conditional_t<kWide, OctetBits, QuadBits>;
  constexpr size_t kLanes = sizeof(LaneBits) / sizeof(double);
  LaneBits exponent, negativeZero;
  for (size_t l = 0; l < kLanes; ++l) {
    exponent[l] = 0x7ff0000000000000ULL;
    negativeZero[l] = 0x80000000ULL;
  }
  for (size_t r = 0; r < m; ++r) {
    const double* const row = A + r * n;
    LaneBits any = {};
    size_t j = 0;
    for (; j + kLanes <= n; j += kLanes) {
      LaneBits bits;
      std::memcpy(&bits, row + j, sizeof bits);
      any |= reinterpret_cast<LaneBits>((bits & exponent) == exponent) |
             reinterpret_cast<LaneBits>((bits >> 32) == negativeZero);
    }
    unsigned long long found = 0;
    for (size_t l = 0; l < kLanes; ++l) found |= any[l];
    bool changed = found != 0;
    for (; j < n; ++j) {
      uint64_t bits;
      std::memcpy(&bits, row + j, sizeof bits);
      const auto high = static_cast<uint32_t>(bits >> 32);
      changed = changed || (high & 0x7ff00000u) == 0x7ff00000u || high == 0x80000000u;
    }
    flags[r] = changed ? 1 : 0;
  }
}

OSMIRA_CLONED_KERNEL void AllRowLargestsByEight(const double* A, size_t m, size_t n, double* largests) {
  AllRowLargestsIn<false>(A, m, n, largests);
}

OSMIRA_CLONED_KERNEL void AllRowsChangedByFour(const double* A, size_t m, size_t n, unsigned char* flags) {
  AllRowsChangedBySubtractingZeroIn<false>(A, m, n, flags);
}

#if OSMIRA_HAS_AVX512_KERNELS
OSMIRA_AVX512_KERNEL void AllRowLargestsBySixteen(const double* A, size_t m, size_t n, double* largests) {
  AllRowLargestsIn<true>(A, m, n, largests);
}

OSMIRA_AVX512_KERNEL void AllRowsChangedByEight(const double* A, size_t m, size_t n, unsigned char* flags) {
  AllRowsChangedBySubtractingZeroIn<true>(A, m, n, flags);
}
#endif

void AllRowLargests(const double* A, size_t m, size_t n, double* largests) {
#if OSMIRA_HAS_AVX512_KERNELS
  if (ProcessorHasAvx512()) {
    AllRowLargestsBySixteen(A, m, n, largests);
    return;
  }
#endif
  AllRowLargestsByEight(A, m, n, largests);
}

void AllRowsChangedBySubtractingZero(const double* A, size_t m, size_t n, unsigned char* flags) {
#if OSMIRA_HAS_AVX512_KERNELS
  if (ProcessorHasAvx512()) {
    AllRowsChangedByEight(A, m, n, flags);
    return;
  }
#endif
  AllRowsChangedByFour(A, m, n, flags);
}

// The first r in [from, to) whose bound beats largest strictly, else to.
// Most rows cannot beat the candidate, so four bounds are compared at once.
template <typename I>
I FirstAbove(const double* bounds, I from, I to, double largest) {
  I r = from;
#if defined(__SSE2__)
  const __m128d level = _mm_set1_pd(largest);
  for (; r + 4 <= to; r += 4) {
    const __m128d low = _mm_cmpgt_pd(_mm_loadu_pd(bounds + r), level);
    const __m128d high = _mm_cmpgt_pd(_mm_loadu_pd(bounds + r + 2), level);
    if (_mm_movemask_pd(_mm_or_pd(low, high)) != 0) break;
  }
#endif
  for (; r < to; ++r)
    if (bounds[r] > largest) return r;
  return to;
}

// A row takes f times the pivot row's listed entries, each at its offset
// from the row's start (a column, or a column times the stride). Notes the
// largest magnitude among the changed entries before (from the one given)
// and after: the row's kept largest stands only if none of them held it.
[[gnu::always_inline]] inline void SubtractListedEntries(double* row, const size_t* offsets, const double* values,
                                                         size_t count, double f, double& before, double& after) {
  for (size_t t = 0; t < count; ++t) {
    double& entry = row[offsets[t]];
    const double value = entry - f * values[t];
    before = std::max(before, std::fabs(entry));
    after = std::max(after, std::fabs(value));
    entry = value;
  }
}

// The first row from k on whose entry in column col is not a zero, each
// zero passed over given the sign the division by the pivot would give it
// (its own flipped by sign). A step of a sparse system passes most rows
// here, so they are taken four at a time.
template <typename I>
I PassZerosBelow(double* A, I n, I col, I k, I m, uint64_t sign) {
  double* entry = A + k * n + col;
  const I step = n;
  for (; k + 4 <= m; k += 4, entry += 4 * step) {
    uint64_t a, b, c, d;
    std::memcpy(&a, entry, sizeof a);
    std::memcpy(&b, entry + step, sizeof b);
    std::memcpy(&c, entry + 2 * step, sizeof c);
    std::memcpy(&d, entry + 3 * step, sizeof d);
    if (((a | b | c | d) << 1) != 0) break;
    if (sign != 0) {
      a ^= sign, b ^= sign, c ^= sign, d ^= sign;
      std::memcpy(entry, &a, sizeof a);
      std::memcpy(entry + step, &b, sizeof b);
      std::memcpy(entry + 2 * step, &c, sizeof c);
      std::memcpy(entry + 3 * step, &d, sizeof d);
    }
  }
  for (; k < m; ++k, entry += step) {
    uint64_t bits;
    std::memcpy(&bits, entry, sizeof bits);
    if ((bits << 1) != 0) break;
    bits ^= sign;
    std::memcpy(entry, &bits, sizeof bits);
  }
  return k;
}

// Work rows kept per thread across factorisations, as the solve's are.
struct AKeptRows {
  std::vector<double> largests;
  std::vector<unsigned char> stale;
  std::vector<unsigned char> unsettled;
  std::vector<size_t> columns;
  std::vector<double> values;
};

template <typename I>
I Decompose(double* A, I m, I n, I* P, I* Q, double pivotFactor, double tol) {
  if (m == 0 || n == 0) return 0;
  if (P)
    for (I i = 0; i < m; ++i) P[i] = i;
  if (Q)
    for (I j = 0; j < n; ++j) Q[j] = j;
  // With both pivotings every step searches all remaining rows, most of
  // which the step before left as they were (the reactions of a body study
  // reach a few equations each). Each row's largest remaining magnitude is
  // therefore kept and rescanned only where the step changed the row or took
  // away the entry that was its largest. Kept per thread; an unusually large
  // system gets its own.
  constexpr size_t kKeptRows = size_t{1} << 16;
  thread_local AKeptRows kept;
  AKeptRows own;
  AKeptRows& work = static_cast<size_t>(m) <= kKeptRows && static_cast<size_t>(n) <= kKeptRows ? kept : own;
  // A row whose largest went away in an update keeps a bound instead (the
  // old largest or a larger new entry) and is marked stale: the search
  // rescans it only when the bound could beat the best row so far, which a
  // row needs to do strictly, so rows tied with the pivot's magnitude are
  // passed over as they were.
  double* rowLargests = nullptr;
  unsigned char* stale = nullptr;
  if (P && Q) {
    if (work.largests.size() < static_cast<size_t>(m)) {
      work.largests.resize(static_cast<size_t>(m));
      work.stale.resize(static_cast<size_t>(m));
    }
    rowLargests = work.largests.data();
    stale = work.stale.data();
    AllRowLargests(A, static_cast<size_t>(m), static_cast<size_t>(n), rowLargests);
    std::fill_n(stale, m, 0);
  }
  // A wide sparse system's pivot row is mostly zeros, and a row updated with
  // it keeps its entries in those columns: x - f * 0 is x for a finite f
  // unless x is a negative zero or a NaN. The update never makes a negative
  // zero but from one, nor a signalling NaN, so a row that starts without
  // either is updated only where the pivot row is nonzero, to the same bits.
  // Other rows, marked unsettled, take the full update.
  constexpr I kSparseWidth = 16;
  const bool sparse = n >= kSparseWidth;
  unsigned char* unsettled = nullptr;
  size_t* pivotColumns = nullptr;
  double* pivotValues = nullptr;
  if (sparse) {
    if (work.unsettled.size() < static_cast<size_t>(m)) work.unsettled.resize(static_cast<size_t>(m));
    if (work.columns.size() < static_cast<size_t>(n)) {
      work.columns.resize(static_cast<size_t>(n));
      work.values.resize(static_cast<size_t>(n));
    }
    unsettled = work.unsettled.data();
    pivotColumns = work.columns.data();
    pivotValues = work.values.data();
    AllRowsChangedBySubtractingZero(A, static_cast<size_t>(m), static_cast<size_t>(n), unsettled);
  }
  for (I i = 0;; ++i) {
    if (i == m) return m;
    if (i == n) return n;
    // The first of the largest magnitudes in row-major order from the
    // diagonal: each row's largest first (a plain maximum, which runs
    // without a branch per entry); a row wins only by beating the candidate
    // strictly, so only the last winner is searched for its place.
    I pivotRow = i, pivotCol = i;
    double largest = std::fabs(A[i * n + i]);
    bool beaten = false;
    const I lastRow = P ? m : i + 1, lastCol = Q ? n : i + 1;
    if (rowLargests) {
      for (I r = FirstAbove(rowLargests, i, m, largest); r < m; r = FirstAbove(rowLargests, r + 1, m, largest)) {
        double rowLargest = rowLargests[r];
        if (stale[r]) {
          rowLargest = rowLargests[r] = RowLargest(A + r * n, i, n);
          stale[r] = 0;
          if (!(rowLargest > largest)) continue;
        }
        largest = rowLargest;
        pivotRow = r;
        beaten = true;
      }
    } else {
      for (I r = i; r < lastRow; ++r) {
        const double rowLargest = RowLargest(A + r * n, i, lastCol);
        if (!(rowLargest > largest)) continue;
        largest = rowLargest;
        pivotRow = r;
        beaten = true;
      }
    }
    if (beaten)
      for (const double* row = A + pivotRow * n; std::fabs(row[pivotCol]) != largest; ++pivotCol) {
      }
    if (tol > largest) return i;
    if (largest > pivotFactor * std::fabs(A[i * n + i])) {
      if (pivotRow != i) {
        SwapRows(A, n, i, pivotRow);
        std::swap(P[i], P[pivotRow]);
        if (rowLargests) {
          std::swap(rowLargests[i], rowLargests[pivotRow]);
          std::swap(stale[i], stale[pivotRow]);
        }
        if (unsettled) std::swap(unsettled[i], unsettled[pivotRow]);
      }
      if (pivotCol != i) {
        SwapCols(A, m, n, i, pivotCol);
        std::swap(Q[i], Q[pivotCol]);
      }
    }
    // A row with a zero below the pivot keeps its values: skipping it
    // matters for the sparse systems of reactions, where most rows have one.
    // A column swap only reorders a row's remaining entries, so its kept
    // largest still holds until the elimination below.
    const double pivot = A[i * n + i];
    const double* const pivotEntries = A + i * n;
    // A zero entry gives a zero multiplier unless the pivot is 0 or NaN:
    // the zero the division would give (its sign that of the product), and
    // most rows of a sparse system take this branch without dividing.
    const bool zeroGivesZero = pivot != 0.0 && !std::isnan(pivot);
    // That zero's bits: the entry's sign bit (all it holds) flipped by the
    // pivot's. Tested and written as integers, which is most of a step's
    // work on a sparse system.
    const uint64_t pivotSign = std::signbit(pivot) ? uint64_t{1} << 63 : 0;
    // The pivot row's nonzero entries beyond the pivot (a NaN counts), when
    // they are few enough for the update by entries to pay.
    // Runs of four zeros are passed at once: a double is ±0 exactly when
    // its bits but the sign are clear (a NaN is not).
    size_t pivotCount = 0;
    if (sparse)
      for (I j = i + 1; j < n;) {
        if (j + 4 <= n) {
          uint64_t bits[4];
          std::memcpy(bits, pivotEntries + j, sizeof bits);
          if (((bits[0] | bits[1] | bits[2] | bits[3]) << 1) == 0) {
            j += 4;
            continue;
          }
        }
        for (const I end = std::min<I>(j + 4, n); j < end; ++j) {
          pivotColumns[pivotCount] = static_cast<size_t>(j);
          pivotValues[pivotCount] = pivotEntries[j];
          pivotCount += pivotEntries[j] != 0.0 ? 1 : 0;
        }
      }
    const bool byEntries = sparse && 2 * pivotCount <= static_cast<size_t>(n - i - 1);
    for (I k = i + 1;; ++k) {
      // Rows with a zero below the pivot are passed over. Their kept
      // largest stands: it is either above that zero, or 0 for a row with
      // nothing left, which a rescan would find again.
      if (zeroGivesZero) k = PassZerosBelow(A, n, i, k, m, pivotSign);
      if (k >= m) break;
      double* const row = A + k * n;
      const double below = row[i];
      const double f = below / pivot;
      row[i] = f;
      if (f == 0.0) {
        // Only the entry in the pivot's column leaves the row's search, and
        // the row's largest, if it was that entry, stays as its bound.
        if (rowLargests && !(std::fabs(below) < rowLargests[k])) stale[k] = 1;
        continue;
      }
      if (byEntries && !unsettled[k] && std::isfinite(f)) {
        // The row's largest stands if it was none of the entries that
        // changed or left; otherwise it is a bound.
        double before = std::fabs(below), after = 0.0;
        SubtractListedEntries(row, pivotColumns, pivotValues, pivotCount, f, before, after);
        if (rowLargests) {
          if (!(before < rowLargests[k])) stale[k] = 1;
          rowLargests[k] = std::max(rowLargests[k], after);
        }
        continue;
      }
      // The row's new largest is taken as its entries are written, in the
      // lanes of RowLargest: the maximum is exact, so it is the value a
      // rescan would give.
      double lane[4] = {0.0, 0.0, 0.0, 0.0};
      I j = i + 1;
      for (; j + 4 <= n; j += 4)
        for (int l = 0; l < 4; ++l) {
          const double value = row[j + l] - f * pivotEntries[j + l];
          row[j + l] = value;
          lane[l] = std::max(lane[l], std::fabs(value));
        }
      for (; j < n; ++j) {
        const double value = row[j] - f * pivotEntries[j];
        row[j] = value;
        lane[0] = std::max(lane[0], std::fabs(value));
      }
      if (rowLargests) {
        rowLargests[k] = std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
        stale[k] = 0;
      }
    }
  }
}

// Column-major storage: A(r, j) at A[j * m + r].

// Each row's largest magnitude (as RowLargest) and its flag of
// AllRowsChangedBySubtractingZeroIn, in one pass down the columns: a block
// of four rows, or eight with kWide, keeps its lanes in registers while it
// walks across the columns. The maximum is exact and the flags an or, so the
// order of the entries does not matter.
template <bool kWide>
[[gnu::always_inline]] inline void RowScansByColumnsIn(const double* A, size_t m, size_t n, double* largests,
                                                       unsigned char* flags) {
  using LaneBits = std::conditional_t<kWide, OctetBits, QuadBits>;
  using Lanes = std::conditional_t<kWide, OctetLanes, QuadLanes>;
  constexpr size_t kLanes = sizeof(LaneBits) / sizeof(double);
  LaneBits magnitude, exponent, negativeZero;
  for (size_t l = 0; l < kLanes; ++l) {
    magnitude[l] = 0x7fffffffffffffffULL;
    exponent[l] = 0x7ff0000000000000ULL;
    negativeZero[l] = 0x80000000ULL;
  }
  size_t r = 0;
  for (; r + kLanes <= m; r += kLanes) {
    LaneBits best = {}, any = {};
    for (const double* entry = A + r; entry < A + n * m; entry += m) {
      LaneBits bits;
      std::memcpy(&bits, entry, sizeof bits);
      const LaneBits size = bits & magnitude;
      // A lane takes only a value that beats it, which a NaN never does.
      best = reinterpret_cast<Lanes>(size) > reinterpret_cast<Lanes>(best) ? size : best;
      any |= reinterpret_cast<LaneBits>((bits & exponent) == exponent) |
             reinterpret_cast<LaneBits>((bits >> 32) == negativeZero);
    }
    for (size_t l = 0; l < kLanes; ++l) {
      largests[r + l] = reinterpret_cast<Lanes>(best)[l];
      flags[r + l] = any[l] != 0 ? 1 : 0;
    }
  }
  for (; r < m; ++r) {
    double largest = 0.0;
    bool changed = false;
    for (size_t j = 0; j < n; ++j) {
      const double value = std::fabs(A[j * m + r]);
      largest = value > largest ? value : largest;
      uint64_t bits;
      std::memcpy(&bits, A + j * m + r, sizeof bits);
      const auto high = static_cast<uint32_t>(bits >> 32);
      changed = changed || (high & 0x7ff00000u) == 0x7ff00000u || high == 0x80000000u;
    }
    largests[r] = largest;
    flags[r] = changed ? 1 : 0;
  }
}

OSMIRA_CLONED_KERNEL void RowScansByColumnsByFour(const double* A, size_t m, size_t n, double* largests,
                                                  unsigned char* flags) {
  RowScansByColumnsIn<false>(A, m, n, largests, flags);
}

#if OSMIRA_HAS_AVX512_KERNELS
OSMIRA_AVX512_KERNEL void RowScansByColumnsByEight(const double* A, size_t m, size_t n, double* largests,
                                                   unsigned char* flags) {
  RowScansByColumnsIn<true>(A, m, n, largests, flags);
}
#endif

void RowScansByColumns(const double* A, size_t m, size_t n, double* largests, unsigned char* flags) {
#if OSMIRA_HAS_AVX512_KERNELS
  if (ProcessorHasAvx512()) {
    RowScansByColumnsByEight(A, m, n, largests, flags);
    return;
  }
#endif
  RowScansByColumnsByFour(A, m, n, largests, flags);
}

// RowLargest of a row stride entries apart.
[[gnu::always_inline]] inline double StridedRowLargest(const double* row, size_t stride, size_t from, size_t to) {
  double lane[4] = {0.0, 0.0, 0.0, 0.0};
  const double* entry = row + from * stride;
  const double* const end = row + to * stride;
  for (; entry + 3 * stride < end; entry += 4 * stride)
    for (size_t l = 0; l < 4; ++l) {
      const double value = std::fabs(entry[l * stride]);
      lane[l] = value > lane[l] ? value : lane[l];
    }
  for (; entry < end; entry += stride) {
    const double value = std::fabs(*entry);
    lane[0] = value > lane[0] ? value : lane[0];
  }
  const double low = lane[1] > lane[0] ? lane[1] : lane[0], high = lane[3] > lane[2] ? lane[3] : lane[2];
  return high > low ? high : low;
}

// PassZerosBelow down a contiguous column: the first entry from k on that
// is not a zero, each zero passed over flipped by sign.
[[gnu::always_inline]] inline size_t PassZerosDown(double* column, size_t k, size_t m, uint64_t sign) {
#if defined(__SSE2__)
  // x != 0 is true for a NaN and false for either zero, as the bits test.
  const __m128d zero = _mm_setzero_pd();
  const __m128d flip = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(sign)));
  for (; k + 4 <= m; k += 4) {
    const __m128d low = _mm_loadu_pd(column + k), high = _mm_loadu_pd(column + k + 2);
    if (_mm_movemask_pd(_mm_or_pd(_mm_cmpneq_pd(low, zero), _mm_cmpneq_pd(high, zero))) != 0) break;
    // Flipping by a clear sign leaves the zeros' bits: nothing is written.
    if (sign != 0) {
      _mm_storeu_pd(column + k, _mm_xor_pd(low, flip));
      _mm_storeu_pd(column + k + 2, _mm_xor_pd(high, flip));
    }
  }
#endif
  for (; k < m; ++k) {
    uint64_t bits;
    std::memcpy(&bits, column + k, sizeof bits);
    if ((bits << 1) != 0) break;
    bits ^= sign;
    std::memcpy(column + k, &bits, sizeof bits);
  }
  return k;
}

[[gnu::always_inline]] inline void SwapRuns(double* a, double* b, size_t count) {
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    QuadBits x, y;
    std::memcpy(&x, a + k, sizeof x);
    std::memcpy(&y, b + k, sizeof y);
    std::memcpy(a + k, &y, sizeof y);
    std::memcpy(b + k, &x, sizeof x);
  }
  for (; k < count; ++k) std::swap(a[k], b[k]);
}

// Decompose<int> with both pivotings on column-major storage, step by step
// the same choices and the same operations on each entry: a row is updated
// along its strided entries, in the row-major order, and the rows' kept
// largests and flags follow the same rules.
OSMIRA_CLONED_KERNEL int DecomposeByColumns(double* A, int rows, int cols, int* P, int* Q, double pivotFactor,
                                            double tol) {
  if (rows <= 0 || cols <= 0) return 0;
  const auto m = static_cast<size_t>(rows), n = static_cast<size_t>(cols);
  for (int i = 0; i < rows; ++i) P[i] = i;
  for (int j = 0; j < cols; ++j) Q[j] = j;
  constexpr size_t kKeptRows = size_t{1} << 16;
  thread_local AKeptRows kept;
  AKeptRows own;
  AKeptRows& work = m <= kKeptRows && n <= kKeptRows ? kept : own;
  if (work.largests.size() < m) {
    work.largests.resize(m);
    work.stale.resize(m);
  }
  if (work.unsettled.size() < m) work.unsettled.resize(m);
  if (work.columns.size() < n) {
    work.columns.resize(n);
    work.values.resize(n);
  }
  double* const rowLargests = work.largests.data();
  unsigned char* const stale = work.stale.data();
  size_t* const pivotOffsets = work.columns.data();
  double* const pivotValues = work.values.data();
  RowScansByColumns(A, m, n, rowLargests, work.unsettled.data());
  std::fill_n(stale, m, 0);
  constexpr size_t kSparseWidth = 16;
  const bool sparse = n >= kSparseWidth;
  unsigned char* const unsettled = sparse ? work.unsettled.data() : nullptr;
  for (size_t i = 0;; ++i) {
    if (i == m || i == n) return static_cast<int>(i);
    size_t pivotRow = i, pivotCol = i;
    double largest = std::fabs(A[i * m + i]);
    bool beaten = false;
    for (size_t r = FirstAbove(rowLargests, i, m, largest); r < m; r = FirstAbove(rowLargests, r + 1, m, largest)) {
      double rowLargest = rowLargests[r];
      if (stale[r]) {
        rowLargest = rowLargests[r] = StridedRowLargest(A + r, m, i, n);
        stale[r] = 0;
        if (!(rowLargest > largest)) continue;
      }
      largest = rowLargest;
      pivotRow = r;
      beaten = true;
    }
    if (beaten)
      for (const double* row = A + pivotRow; std::fabs(row[pivotCol * m]) != largest; ++pivotCol) {
      }
    if (tol > largest) return static_cast<int>(i);
    // The pivot row's nonzero entries beyond the pivot, for the update by
    // entries (their order does not matter: each entry of a row takes one
    // product). A row swap reads them anyway, so it lists them as it moves
    // them; the column swap then changes one of them.
    bool listed = false;
    size_t pivotCount = 0;
    if (largest > pivotFactor * std::fabs(A[i * m + i])) {
      if (pivotRow != i) {
        double *a = A + i, *b = A + pivotRow;
        const double* const end = A + (sparse ? i + 1 : n) * m;
        for (; a + 3 * m < end; a += 4 * m, b += 4 * m) {
          const double a0 = a[0], a1 = a[m], a2 = a[2 * m], a3 = a[3 * m];
          const double b0 = b[0], b1 = b[m], b2 = b[2 * m], b3 = b[3 * m];
          a[0] = b0, a[m] = b1, a[2 * m] = b2, a[3 * m] = b3;
          b[0] = a0, b[m] = a1, b[2 * m] = a2, b[3 * m] = a3;
        }
        for (; a < end; a += m, b += m) std::swap(*a, *b);
        if (sparse) {
          for (size_t j = i + 1; j < n; ++j) {
            const double value = A[j * m + pivotRow];
            A[j * m + pivotRow] = A[j * m + i];
            A[j * m + i] = value;
            pivotOffsets[pivotCount] = j * m;
            pivotValues[pivotCount] = value;
            pivotCount += value != 0.0 ? 1 : 0;
          }
          listed = true;
        }
        std::swap(P[i], P[pivotRow]);
        std::swap(rowLargests[i], rowLargests[pivotRow]);
        std::swap(stale[i], stale[pivotRow]);
        if (unsettled) std::swap(unsettled[i], unsettled[pivotRow]);
      }
      if (pivotCol != i) {
        SwapRuns(A + i * m, A + pivotCol * m, m);
        std::swap(Q[i], Q[pivotCol]);
        if (listed) {
          // Column pivotCol now holds what column i held: the pivot's entry
          // listed there (the pivot is not a zero) takes it, or leaves.
          size_t t = 0;
          while (pivotOffsets[t] != pivotCol * m) ++t;
          const double moved = A[pivotCol * m + i];
          if (moved != 0.0) {
            pivotValues[t] = moved;
          } else {
            --pivotCount;
            pivotOffsets[t] = pivotOffsets[pivotCount];
            pivotValues[t] = pivotValues[pivotCount];
          }
        }
      }
    }
    double* const column = A + i * m;
    const double pivot = column[i];
    const double* const pivotEntries = A + i;
    const bool zeroGivesZero = pivot != 0.0 && !std::isnan(pivot);
    const uint64_t pivotSign = std::signbit(pivot) ? uint64_t{1} << 63 : 0;
    if (sparse && !listed)
      for (size_t j = i + 1; j < n; ++j) {
        if (j + 4 <= n) {
          uint64_t bits[4];
          for (size_t l = 0; l < 4; ++l) std::memcpy(&bits[l], pivotEntries + (j + l) * m, sizeof bits[l]);
          if (((bits[0] | bits[1] | bits[2] | bits[3]) << 1) == 0) {
            j += 3;
            continue;
          }
        }
        const double value = pivotEntries[j * m];
        pivotOffsets[pivotCount] = j * m;
        pivotValues[pivotCount] = value;
        pivotCount += value != 0.0 ? 1 : 0;
      }
    const bool byEntries = sparse && 2 * pivotCount <= n - i - 1;
    for (size_t k = i + 1;; ++k) {
      if (zeroGivesZero) k = PassZerosDown(column, k, m, pivotSign);
      if (k >= m) break;
      double* const row = A + k;
      const double below = column[k];
      const double f = below / pivot;
      column[k] = f;
      if (f == 0.0) {
        if (!(std::fabs(below) < rowLargests[k])) stale[k] = 1;
        continue;
      }
      if (byEntries && !unsettled[k] && std::isfinite(f)) {
        double before = std::fabs(below), after = 0.0;
        SubtractListedEntries(row, pivotOffsets, pivotValues, pivotCount, f, before, after);
        if (!(before < rowLargests[k])) stale[k] = 1;
        rowLargests[k] = std::max(rowLargests[k], after);
        continue;
      }
      double after = 0.0;
      for (size_t j = i + 1; j < n; ++j) {
        const double value = row[j * m] - f * pivotEntries[j * m];
        row[j * m] = value;
        after = std::max(after, std::fabs(value));
      }
      rowLargests[k] = after;
      stale[k] = 0;
    }
  }
}

template <typename I>
I Solve(const double* LU, I m, I n, double* B, I nrhs, const I* P, const I* Q, I rank, double tol) {
  if (m == 0 || n == 0) {
    if (m == 0 || nrhs == 0) return 0;
    return static_cast<I>(std::count_if(B, B + m * nrhs, [](double b) { return b != 0.0; }));
  }
  // The solves run once per time step (the kinetic analysis, the measures,
  // the first-generation kinematics), so the work rows are kept per thread
  // and reused: a step allocates nothing. Only an unusually large system
  // gets rows of its own, so that one big solve pins no memory for the
  // life of the thread.
  constexpr size_t kKeptSize = size_t{1} << 16;
  const size_t size = static_cast<size_t>(std::max(m, n)) * static_cast<size_t>(nrhs);
  thread_local std::vector<double> kept;
  std::vector<double> own;
  std::vector<double>& rows = size <= kKeptSize ? kept : own;
  if (rows.size() < size) rows.resize(size);
  double* const W = rows.data();
  // Rows beyond the equations are unknowns without an equation: zero.
  std::fill(W + static_cast<size_t>(m) * static_cast<size_t>(nrhs), W + size, 0.0);
  for (I i = 0; i < m; ++i) CopyDoubles(&W[i * nrhs], B + (P ? P[i] : i) * nrhs, nrhs);
  for (I i = 1; i < m; ++i)
    for (I k = 0; k < nrhs; ++k) {
      double sum = 0.0;
      for (I t = 0; t < std::min(i, n); ++t) sum += LU[i * n + t] * W[t * nrhs + k];
      W[i * nrhs + k] -= sum;
    }
  I violations = 0;
  if (rank < m) {
    for (I i = rank; i < m; ++i)
      for (I k = 0; k < nrhs; ++k)
        if (std::fabs(W[i * nrhs + k]) >= tol) ++violations;
    if (violations == 0) std::fill(W + rank * nrhs, W + m * nrhs, 0.0);
  }
  for (I r = rank; r-- > 0;)
    for (I k = 0; k < nrhs; ++k) {
      double sum = W[r * nrhs + k];
      for (I h = r + 1; h < rank; ++h) sum -= LU[r * n + h] * W[h * nrhs + k];
      W[r * nrhs + k] = sum / LU[r * n + r];
    }
  if (Q) {
    for (I j = 0; j < n; ++j) CopyDoubles(B + Q[j] * nrhs, &W[j * nrhs], nrhs);
  } else {
    CopyDoubles(B, W, m * nrhs);
  }
  return violations;
}

}  // namespace

int LUDecomposeCompletePivoting(double* A, int m, int n, int* P, int* Q, double pivotFactor, double tol) {
  return Decompose<int>(A, m, n, P, Q, pivotFactor, tol);
}

size_t LUDecomposeCompletePivoting(double* A, size_t m, size_t n, size_t* P, size_t* Q, double pivotFactor,
                                   double tol) {
  return Decompose<size_t>(A, m, n, P, Q, pivotFactor, tol);
}

int LUDecomposeCompletePivotingByColumns(double* A, int m, int n, int* P, int* Q, double pivotFactor, double tol) {
  return DecomposeByColumns(A, m, n, P, Q, pivotFactor, tol);
}

int LUCompletePivotingSolve(const double* LU, int m, int n, double* B, int nrhs, const int* P, const int* Q, int rank,
                            double tol) {
  if (rank < 0 && m > 0 && n > 0) {
    rank = 0;
    for (int j = 0; j < std::min(m, n); ++j)
      if (std::fabs(LU[j * n + j]) >= tol) ++rank;
  }
  return Solve<int>(LU, m, n, B, nrhs, P, Q, rank, tol);
}

size_t LUCompletePivotingSolve(const double* LU, size_t m, size_t n, double* B, size_t nrhs, const size_t* P,
                               const size_t* Q, size_t rank, double tol) {
  return Solve<size_t>(LU, m, n, B, nrhs, P, Q, rank, tol);
}

}  // namespace AMath::LinAlg
