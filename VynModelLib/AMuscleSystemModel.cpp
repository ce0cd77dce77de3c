// The recruitment problem of a body study's step: assembly from the study's
// columns, elimination of the unrestricted reactions, the constraint rows of
// the model's force constraints, and the write-back of a solution.
#include "VynModelLib/AMuscleSystemModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/VynForceConstraint.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMuscleActivityConstraint.h"
#include "VynModelLib/VynReacForce.h"
#include "VynScript/ObjectNames.h"
#include "math/LUCompletePivoting.h"
#include "math/opt/KernelClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace AMusc {

namespace {

// Rows and columns swap only for a clearly better pivot, and a reaction
// column whose best remaining pivot is below the tolerance is redundant.
constexpr double kPivotSwap = 1.1;
constexpr double kPivotTolerance = 1e-6;
// Entries of a reduced equation below this share of its largest one are
// rounding left by the elimination.
constexpr double kRoundingTrace = 1e-12;
// A segment's equations: its force and moment, three each.
constexpr int kBlock = 6;
// The reduced equations are formed in chunks of this many, one 64-byte
// vector each.
constexpr size_t kChunk = 8;

constexpr const char* kMuscleInConstraint =
    "A force constraint was applied to a muscle that does not handle muscle forces yet.";
constexpr const char* kReactionNotInStudy =
    "A force constraint was applied to a reaction force that is not in the study.";
constexpr const char* kMuscleNotInStudy =
    "A muscle activity constraint was applied to a muscle that is not in the study.";
constexpr const char* kAppliedInCone =
    "A force constraint was applied to an applied force (VynAppliedForce), not all types of force constraints allow "
    "this.";

// Sizes a kept matrix, allocating only when its size changes, and fills
// it with zeros: the reduced equations are summed into it. A new matrix's
// elements are unset, so it is filled as well.
void Shape(std::unique_ptr<AMath::LinAlg::MatrixFR<double>>& matrix, int rows, int cols) {
  if (matrix == nullptr) matrix = std::make_unique<AMath::LinAlg::MatrixFR<double>>();
  matrix->ResizeAndFill(rows, cols, 0.0);
}

// out[places[k]] -= scale * values[k] for k < count, the places distinct:
// two entries an instruction where the processor has the lanes, each lane
// rounding as the plain line does, so every sum is the same. Inlined into
// each loop over rows, which pays only without a call per row.
[[gnu::always_inline]] inline void SubtractScaled(double* out, const uint32_t* places, const double* values,
                                                  size_t count, double scale) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128d factor = _mm_set1_pd(scale);
  for (; k + 4 <= count; k += 4) {
    double* const a = out + places[k];
    double* const b = out + places[k + 1];
    double* const c = out + places[k + 2];
    double* const d = out + places[k + 3];
    const __m128d low = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(a), b), _mm_mul_pd(factor, _mm_loadu_pd(values + k)));
    const __m128d high = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(c), d), _mm_mul_pd(factor, _mm_loadu_pd(values + k + 2)));
    _mm_storel_pd(a, low);
    _mm_storeh_pd(b, low);
    _mm_storel_pd(c, high);
    _mm_storeh_pd(d, high);
  }
#endif
  for (; k < count; ++k) out[places[k]] -= scale * values[k];
}

// visit(s, values[s]) for each s in [from, to) whose value is not a zero
// (a NaN is visited), in order. Most of a multiplier column is zeros, so
// four values are tested at once; visit must not change the values.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachNonzero(const double* values, size_t from, size_t to, Visit&& visit) {
  size_t s = from;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; s + 4 <= to; s += 4) {
    auto found = static_cast<unsigned>(_mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(values + s), zero)) |
                                       _mm_movemask_pd(_mm_cmpneq_pd(_mm_loadu_pd(values + s + 2), zero)) << 2);
    for (; found != 0; found &= found - 1) {
      const size_t place = s + static_cast<size_t>(std::countr_zero(found));
      visit(place, values[place]);
    }
  }
#endif
  for (; s < to; ++s)
    if (values[s] != 0.0) visit(s, values[s]);
}

// Bit b set for each flags[b] that is, of count <= 64 flags: sixteen a
// compare, so that a muscle's segments are found by their bits, without a
// branch on each flag.
constexpr int kFlagSpan = 64;
[[gnu::always_inline]] inline uint64_t FlagBits(const uint8_t* flags, int count) {
  uint64_t bits = 0;
  int b = 0;
#if defined(__SSE2__)
  // Past the whole sixteens the last sixteen flags are read again from
  // where they end, which sets no bit twice differently.
  if (count >= 16) {
    const auto set = [&](int at) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + at));
      return static_cast<uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_setzero_si128())) & 0xffff);
    };
    for (; b + 16 <= count; b += 16) bits |= set(b) << b;
    if (b < count) bits |= set(count - 16) << (count - 16);
    return bits;
  }
#endif
  for (; b < count; ++b) bits |= uint64_t{flags[b] != 0} << b;
  return bits;
}

// visit(base + b) for each bit b set in bits, lowest first.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachBit(uint64_t bits, int base, Visit&& visit) {
  for (; bits != 0; bits &= bits - 1) visit(base + std::countr_zero(bits));
}

// visit(b) for each b of [0, count) whose flag is set, in order.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachFlagged(const uint8_t* flags, int count, Visit&& visit) {
  for (int base = 0; base < count; base += kFlagSpan)
    ForEachBit(FlagBits(flags + base, std::min(kFlagSpan, count - base)), base, visit);
}

// Each reaction component takes the next value of its kind's list, or 0
// where the kind has none: what setting the kinds one by one gives, in one
// pass over the reactions rather than one a kind.
constexpr int32_t kReactionKinds = 6;
void SetReactionForces(const VynMechStudyBase& study, const double* const (&byKind)[kReactionKinds]) {
  size_t taken[kReactionKinds] = {};
  size_t component = 0;
  for (VynReacForce* reaction : study.GetReactions()) {
    const std::span<double> fout = reaction->GetFout();
    for (size_t b = 0; b < fout.size(); ++b, ++component) {
      const int32_t kind = study.GetReactionKind(component);
      if (kind < 0 || kind >= kReactionKinds) continue;
      const double* const values = byKind[kind];
      fout[b] = values != nullptr ? values[taken[kind]] : 0.0;
      ++taken[kind];
    }
  }
}

// Sets count doubles to +0 with 64-byte stores (split where the processor
// has narrower lanes). Left to itself the compiler would call memset, whose
// string stores are no faster for blocks of this size.
OSMIRA_CLONED_STORE_KERNEL_WIDE void FillWithZeros(double* x, size_t count) {
  typedef double Lanes __attribute__((vector_size(64), aligned(8)));
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const Lanes zero = {};
    std::memcpy(x + k, &zero, sizeof zero);
  }
  for (; k < count; ++k) x[k] = 0.0;
}

// Count (one or two) muscles' columns of the reduced equations into out,
// width entries apart (chunks * kChunk entries each, from zero, each
// equation at its place): for each segment a column holds, in order, every
// window of eight places the segment's multipliers reach takes
// out -= v[k] * row k of them for its six values v, k in order (reaches
// lists the segments' windows by their places in multipliers and out,
// reachRanges each segment's range). Each entry thus takes the products of
// the entry-by-entry sum in the same order, and some more that are ±0: the
// value or the multiplier is 0, both are finite, and an entry that starts
// from +0 is never -0 (x - y is -0 only for x = -0), so subtracting ±0
// leaves its bits. A column holding a value that is not finite (its
// products with 0 would be NaN) leaves its out not the column.
// The columns go side by side, a segment of one and then one of the other:
// each entry's sums wait on one another, those of two columns do not, so
// the processor works on both while one waits. Answers for each column
// whether it was reduced (bit k for column k).
OSMIRA_CLONED_STORE_KERNEL_WIDE unsigned ReduceColumnsByBlocks(const double* const (&columns)[2],
                                                               const uint8_t* const (&flags)[2], size_t count,
                                                               int segments, const uint32_t* reachRanges,
                                                               const detail::AChunkReach* reaches,
                                                               const double* multipliers, size_t chunks, size_t width,
                                                               double* out) {
  typedef double Lanes __attribute__((vector_size(64), aligned(8)));
  typedef double Quad __attribute__((vector_size(32), aligned(8)));
  typedef double Pair __attribute__((vector_size(16), aligned(8)));
  // The columns' outs lie one after the other, whole chunks each: one run.
  for (size_t k = 0; k < count * chunks; ++k) {
    const Lanes zero = {};
    std::memcpy(out + k * kChunk, &zero, sizeof zero);
  }
  // Each value times 0 is ±0 if it is finite and NaN if not, and a sum of
  // them is NaN once one is.
  Quad probe0 = {}, probe1 = {};
  Pair probeRest0 = {}, probeRest1 = {};
  // One segment b of a column into its out.
  const auto reduce = [=](const double* column, int b, double* into, Quad& probe, Pair& probeRest)
      __attribute__((always_inline)) {
    const double* const v = column + static_cast<size_t>(b) * kBlock;
    Quad first;
    Pair rest;
    std::memcpy(&first, v, sizeof first);
    std::memcpy(&rest, v + 4, sizeof rest);
    probe += first * 0.0;
    probeRest += rest * 0.0;
    const Lanes v0 = {v[0], v[0], v[0], v[0], v[0], v[0], v[0], v[0]};
    const Lanes v1 = {v[1], v[1], v[1], v[1], v[1], v[1], v[1], v[1]};
    const Lanes v2 = {v[2], v[2], v[2], v[2], v[2], v[2], v[2], v[2]};
    const Lanes v3 = {v[3], v[3], v[3], v[3], v[3], v[3], v[3], v[3]};
    const Lanes v4 = {v[4], v[4], v[4], v[4], v[4], v[4], v[4], v[4]};
    const Lanes v5 = {v[5], v[5], v[5], v[5], v[5], v[5], v[5], v[5]};
    // The stores into out could alias the list as far as the compiler
    // knows, which would reload its ends for every window.
    const detail::AChunkReach* const end = reaches + reachRanges[b + 1];
    for (const detail::AChunkReach* reach = reaches + reachRanges[b]; reach != end; ++reach) {
      const double* const w = multipliers + reach->multipliers;
      double* const entries = into + reach->entries;
      Lanes sum, w0, w1, w2, w3, w4, w5;
      std::memcpy(&sum, entries, sizeof sum);
      std::memcpy(&w0, w, sizeof w0);
      std::memcpy(&w1, w + kChunk, sizeof w1);
      std::memcpy(&w2, w + 2 * kChunk, sizeof w2);
      std::memcpy(&w3, w + 3 * kChunk, sizeof w3);
      std::memcpy(&w4, w + 4 * kChunk, sizeof w4);
      std::memcpy(&w5, w + 5 * kChunk, sizeof w5);
      sum -= v0 * w0;
      sum -= v1 * w1;
      sum -= v2 * w2;
      sum -= v3 * w3;
      sum -= v4 * w4;
      sum -= v5 * w5;
      std::memcpy(entries, &sum, sizeof sum);
    }
  };
  // Each column keeps the order of its segments; how the two interleave
  // changes no sum.
  for (int base = 0; base < segments; base += kFlagSpan) {
    const int span = std::min(kFlagSpan, segments - base);
    uint64_t left0 = FlagBits(flags[0] + base, span), left1 = count > 1 ? FlagBits(flags[1] + base, span) : 0;
    while ((left0 | left1) != 0) {
      if (left0 != 0) {
        reduce(columns[0], base + std::countr_zero(left0), out, probe0, probeRest0);
        left0 &= left0 - 1;
      }
      if (left1 != 0) {
        reduce(columns[1], base + std::countr_zero(left1), out + width, probe1, probeRest1);
        left1 &= left1 - 1;
      }
    }
  }
  const bool finite0 = probe0[0] + probe0[1] + probe0[2] + probe0[3] + probeRest0[0] + probeRest0[1] == 0.0;
  const bool finite1 = probe1[0] + probe1[1] + probe1[2] + probe1[3] + probeRest1[0] + probeRest1[1] == 0.0;
  return (finite0 ? 1u : 0u) | (count > 1 && finite1 ? 2u : 0u);
}

// In each row of the matrix (rows x cols, row-major), sets to +0 every
// entry whose magnitude is at most share times the row's largest (given in
// largests, as AMath::LinAlg::LargestMagnitude finds it: a NaN is never
// the largest and stays). With kWide eight entries a pass, else four; the rest four at a
// time and one by one. Each entry is cleared on its own, so every build
// gives the same bits as an entry-by-entry pass.
typedef double Quad __attribute__((vector_size(32), aligned(8)));
typedef long long QuadBits __attribute__((vector_size(32)));
typedef double Octet __attribute__((vector_size(64), aligned(8)));
typedef long long OctetBits __attribute__((vector_size(64)));
constexpr long long kMagnitude = 0x7fffffffffffffffLL;

template <bool kWide>
[[gnu::always_inline]] inline void ClearRowTracesIn(double* matrix, size_t rows, size_t cols, const double* largests,
                                                    double share) {
  constexpr size_t kLanes = kWide ? 8 : 4;
  using Lanes = std::conditional_t<kWide, Octet, Quad>;
  using LaneBits = std::conditional_t<kWide, OctetBits, QuadBits>;
  LaneBits magnitude;
  for (size_t l = 0; l < kLanes; ++l) magnitude[l] = kMagnitude;
  for (size_t r = 0; r < rows; ++r) {
    double* const row = matrix + r * cols;
    const double trace = largests[r] * share;
    Lanes level;
    for (size_t l = 0; l < kLanes; ++l) level[l] = trace;
    size_t j = 0;
    for (; j + kLanes <= cols; j += kLanes) {
      LaneBits a;
      std::memcpy(&a, row + j, sizeof a);
      a &= ~(reinterpret_cast<Lanes>(a & magnitude) <= level);
      std::memcpy(row + j, &a, sizeof a);
    }
    if (kWide && j + 4 <= cols) {
      QuadBits a;
      std::memcpy(&a, row + j, sizeof a);
      a &= ~(reinterpret_cast<Quad>(a & QuadBits{kMagnitude, kMagnitude, kMagnitude, kMagnitude}) <=
             Quad{trace, trace, trace, trace});
      std::memcpy(row + j, &a, sizeof a);
      j += 4;
    }
    for (; j < cols; ++j) row[j] = std::fabs(row[j]) <= trace ? 0.0 : row[j];
  }
}

OSMIRA_CLONED_KERNEL void ClearRowTracesByFour(double* matrix, size_t rows, size_t cols, const double* largests,
                                               double share) {
  ClearRowTracesIn<false>(matrix, rows, cols, largests, share);
}

#if OSMIRA_HAS_AVX512_KERNELS
OSMIRA_AVX512_KERNEL void ClearRowTracesByEight(double* matrix, size_t rows, size_t cols, const double* largests,
                                                double share) {
  ClearRowTracesIn<true>(matrix, rows, cols, largests, share);
}
#endif

void ClearRowTraces(double* matrix, size_t rows, size_t cols, const double* largests, double share) {
#if OSMIRA_HAS_AVX512_KERNELS
  if (ProcessorHasAvx512()) {
    ClearRowTracesByEight(matrix, rows, cols, largests, share);
    return;
  }
#endif
  ClearRowTracesByFour(matrix, rows, cols, largests, share);
}

// out (rows x cols, row-major) from the columns one after the other,
// stride entries apart (column j's entry i at columns[j * stride + i]):
// four by four through the lanes, the rest one by one.
OSMIRA_CLONED_KERNEL void TransposeColumns(const double* columns, size_t stride, size_t rows, size_t cols,
                                           double* out) {
  typedef double Lanes __attribute__((vector_size(32), aligned(8)));
  typedef long long Order __attribute__((vector_size(32)));
  size_t j = 0;
  for (; j + 4 <= cols; j += 4) {
    const double* const a = columns + j * stride;
    size_t i = 0;
    for (; i + 4 <= rows; i += 4) {
      Lanes ca, cb, cc, cd;
      std::memcpy(&ca, a + i, sizeof ca);
      std::memcpy(&cb, a + stride + i, sizeof cb);
      std::memcpy(&cc, a + 2 * stride + i, sizeof cc);
      std::memcpy(&cd, a + 3 * stride + i, sizeof cd);
      const Lanes even0 = __builtin_shuffle(ca, cb, Order{0, 4, 2, 6});
      const Lanes odd0 = __builtin_shuffle(ca, cb, Order{1, 5, 3, 7});
      const Lanes even1 = __builtin_shuffle(cc, cd, Order{0, 4, 2, 6});
      const Lanes odd1 = __builtin_shuffle(cc, cd, Order{1, 5, 3, 7});
      const Lanes r0 = __builtin_shuffle(even0, even1, Order{0, 1, 4, 5});
      const Lanes r1 = __builtin_shuffle(odd0, odd1, Order{0, 1, 4, 5});
      const Lanes r2 = __builtin_shuffle(even0, even1, Order{2, 3, 6, 7});
      const Lanes r3 = __builtin_shuffle(odd0, odd1, Order{2, 3, 6, 7});
      double* const row = out + i * cols + j;
      std::memcpy(row, &r0, sizeof r0);
      std::memcpy(row + cols, &r1, sizeof r1);
      std::memcpy(row + 2 * cols, &r2, sizeof r2);
      std::memcpy(row + 3 * cols, &r3, sizeof r3);
    }
    for (; i < rows; ++i)
      for (size_t k = 0; k < 4; ++k) out[i * cols + j + k] = a[k * stride + i];
  }
  for (; j < cols; ++j)
    for (size_t i = 0; i < rows; ++i) out[i * cols + j] = columns[j * stride + i];
}

// out (rows x q by columns: entry (r, k) at out[k * rows + r]) from the
// block (rows x q, row-major), reading of each row only the groups the
// study's fill reached. A reaction acts on the segments beside its joint,
// so most of a row is zeros that no step writes: read, they would come
// from memory every step; each is +0, as the cleared out.
void TransposeReachedGroups(const double* block, const uint8_t* reached, size_t q, size_t rows, double* out) {
  constexpr size_t kGroupOf = OsmiraStudy::kReachedGroup;
  std::fill_n(out, q * rows, 0.0);
  const size_t width = OsmiraStudy::ReachedGroupsPerRow(q);
  for (size_t r = 0; r < rows; ++r) {
    const double* const row = block + r * q;
    const uint8_t* const marks = reached + r * width;
    for (size_t g = 0; g < width; ++g) {
      if (marks[g] == 0) continue;
      const size_t end = std::min(q, (g + 1) * kGroupOf);
      for (size_t k = g * kGroupOf; k < end; ++k) out[k * rows + r] = row[k];
    }
  }
}

// The reduced equations are written into the matrix this many columns at
// a time: one 64-byte store a row.
constexpr size_t kGroup = 8;

// Rows of the matrix (rows x cols, row-major, from the group's first
// column) from count <= kGroup columns of width entries one after the
// other: row i takes each column's entry at places[i] (rowOfPlace the
// other way round). Each row's kGroup lanes in largests (from +0) take the
// largest magnitude written into them, lane k from the group's column k; a
// NaN never beats a lane. A whole group goes four places of four columns
// at a time through the lanes.
OSMIRA_CLONED_STORE_KERNEL_WIDE void WriteGroupRows(const double* group, size_t width, size_t count,
                                                    const uint32_t* places, const uint32_t* rowOfPlace, size_t rows,
                                                    double* matrix, size_t cols, double* largests) {
  typedef long long Order __attribute__((vector_size(32)));
  // Four entries of a row from a column's four places, and their sizes
  // into the row's lanes.
  const auto put = [&](size_t row, size_t lane, const Quad& values) __attribute__((always_inline)) {
    std::memcpy(matrix + row * cols + lane, &values, sizeof values);
    double* const best = largests + row * kGroup + lane;
    QuadBits size, kept;
    std::memcpy(&size, &values, sizeof size);
    std::memcpy(&kept, best, sizeof kept);
    size &= QuadBits{kMagnitude, kMagnitude, kMagnitude, kMagnitude};
    kept = reinterpret_cast<Quad>(size) > reinterpret_cast<Quad>(kept) ? size : kept;
    std::memcpy(best, &kept, sizeof kept);
  };
  if (count == kGroup) {
    // width is whole chunks and rows at most width, so the four places
    // read are within each column.
    for (size_t p = 0; p < rows; p += 4)
      for (size_t lane = 0; lane < kGroup; lane += 4) {
        const double* const a = group + lane * width + p;
        Quad ca, cb, cc, cd;
        std::memcpy(&ca, a, sizeof ca);
        std::memcpy(&cb, a + width, sizeof cb);
        std::memcpy(&cc, a + 2 * width, sizeof cc);
        std::memcpy(&cd, a + 3 * width, sizeof cd);
        const Quad even0 = __builtin_shuffle(ca, cb, Order{0, 4, 2, 6});
        const Quad odd0 = __builtin_shuffle(ca, cb, Order{1, 5, 3, 7});
        const Quad even1 = __builtin_shuffle(cc, cd, Order{0, 4, 2, 6});
        const Quad odd1 = __builtin_shuffle(cc, cd, Order{1, 5, 3, 7});
        const Quad at[4] = {
            __builtin_shuffle(even0, even1, Order{0, 1, 4, 5}), __builtin_shuffle(odd0, odd1, Order{0, 1, 4, 5}),
            __builtin_shuffle(even0, even1, Order{2, 3, 6, 7}), __builtin_shuffle(odd0, odd1, Order{2, 3, 6, 7})};
        // Whole blocks of four places are written without a test a place,
        // which keeps the four rows in registers.
        if (p + 4 <= rows) {
          put(rowOfPlace[p], lane, at[0]);
          put(rowOfPlace[p + 1], lane, at[1]);
          put(rowOfPlace[p + 2], lane, at[2]);
          put(rowOfPlace[p + 3], lane, at[3]);
          continue;
        }
        for (size_t j = 0; p + j < rows; ++j) put(rowOfPlace[p + j], lane, at[j]);
      }
    return;
  }
  for (size_t i = 0; i < rows; ++i)
    for (size_t k = 0; k < count; ++k) {
      const double value = group[k * width + places[i]];
      matrix[i * cols + k] = value;
      double& lane = largests[i * kGroup + k];
      lane = std::fabs(value) > lane ? std::fabs(value) : lane;
    }
}

// w := L11^-1 w for the unit lower triangle of the factor's first c rows
// (held by columns, rows entries apart): each entry takes its products in
// the order of the columns, as a row's sum would, but the entries of a
// column are independent, so they go through the lanes together.
OSMIRA_CLONED_KERNEL_WIDE void SolveUnitLower(const double* __restrict lu, size_t rows, int c, double* __restrict w) {
  for (int t = 0; t < c; ++t) {
    const double* const column = lu + static_cast<size_t>(t) * rows;
    const double value = w[t];
    for (int i = t + 1; i < c; ++i) w[i] -= column[i] * value;
  }
}

[[noreturn]] void ReportIssue(OsmiraStudy* study, const char* problem, const VynObject* constraint,
                              const VynObject* offender) {
  AErrorMechSystem_StudyIssueWithObjects(study, problem, constraint, offender, nullptr).Raise();
}

}  // namespace

CMuscleSystemModelForOsmiraStudy::CMuscleSystemModelForOsmiraStudy(OsmiraStudy* study, double primaryLowerLimit,
                                                                   bool includeForceDepKinReactions)
    : Study(study), PrimaryLowerLimit(primaryLowerLimit), IncludeForceDepKinReactions(includeForceDepKinReactions) {}

CMuscleSystemModelForOsmiraStudy::~CMuscleSystemModelForOsmiraStudy() = default;

t_ErrVal CMuscleSystemModelForOsmiraStudy::Update() {
  Study->BuildMuscleEquations(-1.0);
  const std::vector<VynMuscle*>& recruited = Study->GetRecruited();
  const int32_t* counts = Study->GetSizes().kindCount;
  const int32_t c1 = counts[1], c2 = counts[2], c3 = counts[3], c4 = counts[4];
  const int32_t c5 = IncludeForceDepKinReactions ? counts[5] : 0;
  NumMuscles = static_cast<int>(recruited.size());
  NumUnknowns = NumMuscles + c2 + c3 + c4;
  NumStudyEquations = static_cast<int32_t>(Study->GetEquationCount());
  const int n = NumUnknowns, m = NumStudyEquations;

  Shape(Strengths, NumMuscles, 1);
  Shape(NominalStrengths, NumMuscles, 1);
  // The muscles' numbers serve only the activity constraints, which fill
  // them when the model has any.
  muscleNumbers_.clear();
  for (int i = 0; i < NumMuscles; ++i) {
    (*Strengths)(i, 0) = recruited[i]->GetStrength();
    (*NominalStrengths)(i, 0) = recruited[i]->GetNominalStrength();
  }
  const size_t components = Study->GetComponents().size();
  componentUnknowns_.assign(components, -1);
  for (size_t i = 0; i < components; ++i) {
    const int32_t index = Study->GetReactionIndexInKind(i);
    switch (Study->GetReactionKind(i)) {
      case 2:
        componentUnknowns_[i] = NumMuscles + index;
        break;
      case 3:
        componentUnknowns_[i] = NumMuscles + c2 + index;
        break;
      case 4:
        componentUnknowns_[i] = NumMuscles + c2 + c3 + index;
        break;
      default:
        break;
    }
  }
  UnknownKinds.assign(static_cast<size_t>(n), MuscleActivity);
  std::fill(UnknownKinds.begin() + NumMuscles, UnknownKinds.begin() + NumMuscles + c2, FreeReaction);
  std::fill(UnknownKinds.begin() + NumMuscles + c2, UnknownKinds.begin() + NumMuscles + c2 + c3, NonNegativeReaction);
  std::fill(UnknownKinds.begin() + NumMuscles + c2 + c3, UnknownKinds.end(), NonPositiveReaction);

  const int32_t q = c1 + c5;
  const double* const eliminated = AssembleFullSystem(c1, c5);
  NumAllUnknowns = n + q;
  RowPermutation.assign(static_cast<size_t>(std::max(NumAllUnknowns, m)), 0);
  ColumnPermutation.assign(static_cast<size_t>(std::max(NumAllUnknowns, 1)), 0);
  ReactionRank = 0;
  if (n + q < m) {
    NumEquations = m - q;
    return t_ErrVal();
  }
  EliminateReactions(eliminated, q, c5 == 0 ? Study->GetReachedReactionGroups() : nullptr);
  BuildConstraintRows();
  return t_ErrVal();
}

// The columns of [muscles | kinds 2, 3, 4] as places in the study's arrays,
// the right-hand side, and where the eliminated reactions' columns [kind 1
// | kind 5] are read.
const double* CMuscleSystemModelForOsmiraStudy::AssembleFullSystem(int32_t c1, int32_t c5) {
  const int m = NumStudyEquations;
  const int32_t* counts = Study->GetSizes().kindCount;
  columns_.clear();
  for (int j = 0; j < NumMuscles; ++j) {
    const auto place = static_cast<size_t>(j);
    columns_.push_back({Study->GetMuscleColumn(place), 1, Study->GetMuscleColumnBlocks(place)});
  }
  for (int32_t kind = 2; kind <= 4; ++kind) {
    const double* block = Study->GetReactionColumns(kind);
    for (int32_t k = 0; k < counts[kind]; ++k) columns_.push_back({block + k, static_cast<size_t>(counts[kind])});
  }
  Shape(FullRhs, m, 1);
  const double* rhs = Study->GetEquationRhs();
  for (int r = 0; r < m; ++r) (*FullRhs)(r, 0) = rhs[r];

  // Without force-dependent reactions the elimination reads the study's
  // kind-1 block where it is: the factor is formed from it by columns, so
  // the block stays the study's and keeps its zeros from step to step.
  // With them each row is the row of kind 1 followed by that of kind 5.
  if (c5 == 0) return Study->GetReactionColumns(1);
  const size_t rows = static_cast<size_t>(m), width1 = static_cast<size_t>(c1), width5 = static_cast<size_t>(c5);
  const double* kind1 = Study->GetReactionColumns(1);
  const double* kind5 = Study->GetReactionColumns(5);
  const size_t width = width1 + width5;
  reactions_.resize(rows * width);
  for (size_t r = 0; r < rows; ++r) {
    std::copy_n(kind1 + r * width1, width1, reactions_.data() + r * width);
    std::copy_n(kind5 + r * width5, width5, reactions_.data() + r * width + width1);
  }
  return reactions_.data();
}

// With P R Q = [L11; L21] U the factors of the reaction columns R (c their
// rank), the rows of L^-1 P from c on are [-X | I] with X = L21 L11^-1: they
// combine the equations so that every reaction drops out. X is formed once,
// by columns, and applied to the columns of the system by their nonzero
// entries: a muscle pulls on the few segments it crosses, so this is a
// fraction of the work of transforming the whole system.
void CMuscleSystemModelForOsmiraStudy::EliminateReactions(const double* reactions, int32_t q, const uint8_t* reached) {
  const int m = NumStudyEquations, n = NumUnknowns;
  int c = 0;
  // Factorised by columns: most rows have nothing below a pivot, and down a
  // column they are passed over contiguously, as are the column swaps and
  // L's columns read below.
  const size_t rowCount = static_cast<size_t>(std::max(m, 0));
  factor_.resize(rowCount * static_cast<size_t>(std::max(q, 0)));
  if (q > 0 && m > 0) {
    if (reached != nullptr)
      TransposeReachedGroups(reactions, reached, static_cast<size_t>(q), rowCount, factor_.data());
    else
      TransposeColumns(reactions, static_cast<size_t>(q), static_cast<size_t>(q), rowCount, factor_.data());
    c = AMath::LinAlg::LUDecomposeCompletePivotingByColumns(factor_.data(), m, q, RowPermutation.data(),
                                                            ColumnPermutation.data(), kPivotSwap, kPivotTolerance);
  } else
    for (int i = 0; i < m; ++i) RowPermutation[i] = i;
  ReactionRank = c;
  NumEquations = m - c;
  if (NumEquations <= 0 && Study->TakeOverConstraintWarning()) AWarningMuscSystem_NoMuscleSystemLoading(Study).Report();
  if (c < q && Study->TakeRedundantReactionReport()) ReportRedundantReactions(q);

  rowPosition_.resize(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) rowPosition_[RowPermutation[i]] = i;
  // X by columns: X L11 = L21 with L11 unit lower triangular, so column t
  // is L21's column t less the later columns of X times L11's column t.
  // A reaction reaches only the equations of the segments near its joint,
  // so most of X is zero (about three quarters in a tree of segments): each
  // column is kept as its nonzero entries, and only those are ever
  // multiplied, which leaves every sum as it was.
  // Each of L21's columns becomes its column of X in place: only the rows
  // up to the rank are read again (RecoverReactions).
  const size_t e = static_cast<size_t>(NumEquations);
  // Room for a full X and the rows beyond the rank, so that a posture with
  // more fill does not allocate.
  const size_t room = static_cast<size_t>(c) * e + e;
  multiplierRows_.resize(room);
  multiplierValues_.resize(room);
  uint32_t* const rows = multiplierRows_.data();
  double* const values = multiplierValues_.data();
  size_t kept = 0;
  const auto keep = [&](size_t i, double value) {
    rows[kept] = static_cast<uint32_t>(i);
    values[kept] = value;
    ++kept;
  };
  multiplierColumns_.resize(static_cast<size_t>(c));
  for (int t = c; t-- > 0;) {
    double* const lower = factor_.data() + static_cast<size_t>(t) * rowCount;
    double* const column = lower + c;
    ForEachNonzero(lower, static_cast<size_t>(t) + 1, static_cast<size_t>(c), [&](size_t s, double factor) {
      const auto [first, last] = multiplierColumns_[s];
      SubtractScaled(column, rows + first, values + first, last - first, factor);
    });
    const size_t first = kept;
    ForEachNonzero(column, 0, e, keep);
    multiplierColumns_[static_cast<size_t>(t)] = {first, kept};
  }
  // A row beyond the rank adds its value to its own reduced equation:
  // subtracting value * -1 adds it to the bit (a NaN passes through the
  // product as it is), so every row's terms are taken the same way.
  const size_t ownFirst = kept;
  for (size_t i = 0; i < e; ++i) keep(i, -1.0);
  rowTerms_.resize(static_cast<size_t>(m));
  for (int r = 0; r < m; ++r) {
    const auto position = static_cast<size_t>(rowPosition_[r]);
    rowTerms_[static_cast<size_t>(r)] = position < static_cast<size_t>(c)
                                            ? multiplierColumns_[position]
                                            : std::pair{ownFirst + position - c, ownFirst + position - c + 1};
  }

  // The matrix is written whole from the reduced columns below.
  if (EquilibriumMatrix == nullptr) EquilibriumMatrix = std::make_unique<AMath::LinAlg::MatrixFR<double>>();
  EquilibriumMatrix->SetSize(NumEquations, n);
  Shape(EquilibriumRhs, NumEquations, 1);
  // Without equations left the matrix holds no storage to point into.
  if (e == 0) return;
  // The columns are reduced a group at a time, each into a column of its
  // own, whole chunks long, with every equation at its place: by segments
  // where its segments and multipliers allow and by its nonzero entries
  // elsewhere. The group, which stays in the first-level cache, is then
  // written into the matrix by rows.
  const size_t cols = static_cast<size_t>(n);
  const size_t chunks = (e + kChunk - 1) / kChunk, width = chunks * kChunk;
  const bool bySegments = LayOutBlockMultipliers(chunks);
  const int segments = m / kBlock;
  reducedGroup_.resize((kGroup + 1) * width);
  double* const group = reducedGroup_.data();
  // A column reduced by entries takes its sums in the order of the
  // equations here, and then goes to its places.
  double* const byEntries = group + kGroup * width;
  const uint32_t* const places = equationPlaces_.data();
  double* const matrix = EquilibriumMatrix->GetData();
  // Each row's largest magnitude, for the traces below, gathered lane by
  // lane as the rows are written: the maximum is exact, so it is the one
  // a pass along the row finds.
  placeRows_.resize(e);
  for (size_t i = 0; i < e; ++i) placeRows_[places[i]] = static_cast<uint32_t>(i);
  rowLargests_.resize(e * kGroup);
  FillWithZeros(rowLargests_.data(), rowLargests_.size());
  for (size_t from = 0; from < cols; from += kGroup) {
    const size_t count = std::min(kGroup, cols - from);
    for (size_t k = 0; k < count;) {
      // The next two columns that go by segments, else the next one alone.
      const auto bySegment = [&](size_t j) {
        const AColumn& column = columns_[from + j];
        return bySegments && column.blocks != nullptr && column.stride == 1;
      };
      if (bySegment(k)) {
        const size_t pair = k + 1 < count && bySegment(k + 1) ? 2 : 1;
        const double* const data[2] = {columns_[from + k].data, columns_[from + k + pair - 1].data};
        const uint8_t* const blocks[2] = {columns_[from + k].blocks, columns_[from + k + pair - 1].blocks};
        const unsigned reduced =
            ReduceColumnsByBlocks(data, blocks, pair, segments, blockChunkRanges_.data(), blockChunks_.data(),
                                  blockMultipliers_.data(), chunks, width, group + k * width);
        // A column whose values are not all finite is reduced by entries.
        size_t done = 0;
        while (done < pair && (reduced >> done & 1u) != 0) ++done;
        if (done > 0) {
          k += done;
          continue;
        }
      }
      const AColumn& column = columns_[from + k];
      double* const out = group + k * width;
      ++k;
      FillWithZeros(out, width);
      if (!bySegments) {
        AddReducedColumn(column, out);
        continue;
      }
      FillWithZeros(byEntries, width);
      AddReducedColumn(column, byEntries);
      for (size_t q = 0; q < e; ++q) out[places[q]] = byEntries[q];
    }
    WriteGroupRows(group, width, count, places, placeRows_.data(), e, matrix + from, cols, rowLargests_.data());
  }
  double* const largests = rowLargests_.data();
  for (size_t i = 0; i < e; ++i) {
    double largest = 0.0;
    for (size_t k = 0; k < kGroup; ++k) {
      const double lane = largests[i * kGroup + k];
      largest = lane > largest ? lane : largest;
    }
    largests[i] = largest;
  }
  AddReducedColumn({FullRhs->GetData(), 1}, EquilibriumRhs->GetData());
  // Where a column's terms cancel exactly, rounding leaves traces near
  // 1e-15 of the row's scale: they are zeros (a lever arm that small moves
  // no force), and kept they would make the solver's products and Schur
  // complements dense.
  // The clearing and the gathering of the largest are written without a
  // branch per entry, which the entries' unpredictable mix of traces and
  // values would mispredict.
  ClearRowTraces(matrix, e, cols, largests, kRoundingTrace);
}

bool CMuscleSystemModelForOsmiraStudy::LayOutBlockMultipliers(size_t chunks) {
  const int m = NumStudyEquations;
  const size_t e = static_cast<size_t>(NumEquations), width = chunks * kChunk;
  // Without a layout by segments every equation keeps its own place.
  const auto keepOwnPlaces = [&] {
    layoutKept_ = false;
    equationPlaces_.resize(e);
    for (size_t q = 0; q < e; ++q) equationPlaces_[q] = static_cast<uint32_t>(q);
    return false;
  };
  if (m % kBlock != 0) return keepOwnPlaces();
  const size_t segments = static_cast<size_t>(m / kBlock);
  const uint32_t* const rows = multiplierRows_.data();
  const double* const values = multiplierValues_.data();
  const size_t studyRows = static_cast<size_t>(m);

  // The last step's layout, while the pattern holds: the values go to their
  // places, and every other entry of the windows is still a zero. A term
  // that breaks the pattern leaves the rest to the layout below, which
  // writes every window anew.
  if (layoutKept_ && keptWidth_ == width && equationPlaces_.size() == e && keptTermEnds_.size() == studyRows) {
    bool same = true;
    size_t listed = 0;
    for (size_t r = 0; r < studyRows && same; ++r) {
      const auto [first, last] = rowTerms_[r];
      same = listed + (last - first) == keptTermEnds_[r];
      for (size_t t = first; t < last && same; ++t, ++listed) {
        if (!std::isfinite(values[t])) return keepOwnPlaces();
        same = rows[t] == keptTermRows_[listed];
        blockMultipliers_[keptTermPlaces_[listed]] = values[t];
      }
    }
    if (same) return true;
  }
  layoutKept_ = false;

  // The places: equations in the order of the first segment that reaches
  // them, those reached by more segments first. In a tree of segments an
  // equation reaches the segments beyond its joint, so a segment's
  // equations, those of the joints between it and the root, come in a few
  // runs rather than spread over the column.
  const auto none = static_cast<uint32_t>(segments);
  firstReach_.assign(e, none);
  lastReach_.assign(e, none);
  reachCount_.assign(e, 0);
  for (size_t b = 0; b < segments; ++b)
    for (size_t k = 0; k < static_cast<size_t>(kBlock); ++k) {
      const auto [first, last] = rowTerms_[b * kBlock + k];
      for (size_t t = first; t < last; ++t) {
        if (!std::isfinite(values[t])) return keepOwnPlaces();
        const uint32_t q = rows[t];
        if (lastReach_[q] == b) continue;
        if (firstReach_[q] == none) firstReach_[q] = static_cast<uint32_t>(b);
        lastReach_[q] = static_cast<uint32_t>(b);
        ++reachCount_[q];
      }
    }
  placeOrder_.resize(e);
  for (size_t q = 0; q < e; ++q) placeOrder_[q] = static_cast<uint32_t>(q);
  std::sort(placeOrder_.begin(), placeOrder_.end(), [&](uint32_t a, uint32_t b) {
    if (firstReach_[a] != firstReach_[b]) return firstReach_[a] < firstReach_[b];
    if (reachCount_[a] != reachCount_[b]) return reachCount_[a] > reachCount_[b];
    return a < b;
  });
  equationPlaces_.resize(e);
  uint32_t* const places = equationPlaces_.data();
  for (size_t p = 0; p < e; ++p) places[placeOrder_[p]] = static_cast<uint32_t>(p);

  // Each segment's windows: from the first place it reaches that no window
  // holds yet, eight places (the last window ends at the column's end and
  // may reach back over the one before, whose places it leaves as zeros).
  // A window starts at least eight places past the one before, so a segment
  // has at most as many windows as a column has chunks.
  constexpr size_t kWindow = kBlock * kChunk;
  blockMultipliers_.resize(segments * chunks * kWindow);
  blockChunks_.resize(segments * chunks);
  blockChunkRanges_.resize(segments + 1);
  placeMarks_.assign(width, 0);
  // Room for every term the multipliers can hold, so that a posture with
  // more fill does not allocate.
  keptTermRows_.resize(multiplierRows_.size());
  keptTermPlaces_.resize(multiplierRows_.size());
  keptTermEnds_.resize(studyRows);
  uint32_t* const marks = placeMarks_.data();
  uint32_t listed = 0;
  size_t term = 0;
  for (size_t b = 0; b < segments; ++b) {
    blockChunkRanges_[b] = listed;
    const size_t from = b * kBlock;
    for (size_t k = 0; k < static_cast<size_t>(kBlock); ++k) {
      const auto [first, last] = rowTerms_[from + k];
      for (size_t t = first; t < last; ++t) marks[places[rows[t]]] = 1;
    }
    const uint32_t firstWindow = listed;
    for (size_t p = 0; p < width; ++p) {
      if (marks[p] != 1) continue;
      const size_t start = std::min(p, width - kChunk);
      std::fill_n(blockMultipliers_.data() + size_t{listed} * kWindow, kWindow, 0.0);
      blockChunks_[listed] = {static_cast<uint32_t>(size_t{listed} * kWindow), static_cast<uint32_t>(start)};
      for (size_t r = p; r < start + kChunk; ++r)
        if (marks[r] == 1) marks[r] = 2 + (listed - firstWindow);
      ++listed;
    }
    for (size_t k = 0; k < static_cast<size_t>(kBlock); ++k) {
      const auto [first, last] = rowTerms_[from + k];
      for (size_t t = first; t < last; ++t, ++term) {
        const uint32_t place = places[rows[t]];
        const detail::AChunkReach& window = blockChunks_[firstWindow + marks[place] - 2];
        const uint32_t at = window.multipliers + static_cast<uint32_t>(k * kChunk + (place - window.entries));
        blockMultipliers_[at] = values[t];
        keptTermRows_[term] = rows[t];
        keptTermPlaces_[term] = at;
      }
      keptTermEnds_[from + k] = static_cast<uint32_t>(term);
    }
    for (size_t k = 0; k < static_cast<size_t>(kBlock); ++k) {
      const auto [first, last] = rowTerms_[from + k];
      for (size_t t = first; t < last; ++t) marks[places[rows[t]]] = 0;
    }
  }
  blockChunkRanges_[segments] = listed;
  keptWidth_ = width;
  layoutKept_ = true;
  return true;
}

void CMuscleSystemModelForOsmiraStudy::AddReducedColumn(const AColumn& source, double* out) const {
  const int m = NumStudyEquations;
  const double* column = source.data;
  const size_t stride = source.stride;
  // The stores into out could alias the members as far as the compiler
  // knows, which would reload these for every row.
  const uint32_t* const places = multiplierRows_.data();
  const double* const values = multiplierValues_.data();
  const std::pair<size_t, size_t>* const terms = rowTerms_.data();
  const auto addRow = [&](int r) __attribute__((always_inline)) {
    const double value = column[static_cast<size_t>(r) * stride];
    if (value == 0.0) return;
    const auto [first, last] = terms[r];
    // Most rows beyond the rank reach a column: their one entry goes
    // without the loops.
    if (last - first == 1) {
      out[places[first]] -= value * values[first];
      return;
    }
    SubtractScaled(out, places + first, values + first, last - first, value);
  };
  // A muscle pulls on the few segments it crosses, and its column says
  // which: only their rows are read, in the order of the rows, so the sums
  // are those of the full column.
  if (source.blocks != nullptr && stride == 1 && m % kBlock == 0) {
    const int count = m / kBlock;
    ForEachFlagged(source.blocks, count, [&](int b) {
      for (int r = b * kBlock; r < (b + 1) * kBlock; ++r) addRow(r);
    });
    return;
  }
  // Elsewhere runs of zeros are passed eight at a time rather than tested
  // one by one. A double is ±0 exactly when its bits but the sign are all
  // clear (a NaN is not), which the bits of eight entries show at once.
  constexpr int kRun = 8;
  for (int r = 0; r < m; ++r) {
    if (stride == 1 && r % kRun == 0 && r + kRun <= m) {
      uint64_t bits[kRun];
      std::memcpy(bits, column + r, sizeof bits);
      uint64_t any = 0;
      for (int k = 0; k < kRun; ++k) any |= bits[k] << 1;
      if (any == 0) {
        r += kRun - 1;
        continue;
      }
    }
    addRow(r);
  }
}

// The first c rows of the factored system: L11 U (Q^T r) = (P (d - C x))
// restricted to them, r the independent reactions.
void CMuscleSystemModelForOsmiraStudy::RecoverReactions(std::vector<double>& x) {
  const int m = NumStudyEquations, n = NumUnknowns, c = ReactionRank;
  if (c == 0) return;
  std::vector<double>& residual = residual_;
  residual.assign(FullRhs->GetData(), FullRhs->GetData() + m);
  // The solve has passed since the columns were read: the segments' rows of
  // a column a few unknowns on are fetched while this one is taken (a block
  // of six may lie across two cache lines).
  constexpr int kAhead = 4;
  // A column's segments as the fetch found them, for the sum when it comes:
  // twice the distance ahead, so that a fetch leaves the column being summed
  // its own (up to 64 segments).
  constexpr int kKept = 2 * kAhead;
  uint64_t keptBits[kKept] = {};
  const auto fetch = [&](int j) {
    const AColumn& column = columns_[j];
    if (x[j] == 0.0 || column.blocks == nullptr || column.stride != 1 || m % kBlock != 0) return;
    const int count = m / kBlock;
    const auto take = [&](int b) {
      __builtin_prefetch(column.data + b * kBlock);
      __builtin_prefetch(column.data + b * kBlock + kBlock - 1);
    };
    if (count > kFlagSpan) {
      ForEachFlagged(column.blocks, count, take);
      return;
    }
    const uint64_t bits = FlagBits(column.blocks, count);
    keptBits[j % kKept] = bits;
    ForEachBit(bits, 0, take);
  };
  for (int j = 0; j < kAhead && j < n; ++j) fetch(j);
  // Adding +0 changes at most a -0 or a NaN. No entry becomes -0 once it
  // is not (x - y is -0 only for x = -0), and a NaN made here is quiet,
  // which adding +0 leaves as it is: the rows a negative value's column
  // does not hold need the +0 only while the residual has one of them.
  const auto anyChangedByZero = [&] {
    bool any = false;
    for (int r = 0; r < m; ++r) any |= (residual[r] == 0.0 && std::signbit(residual[r])) || std::isnan(residual[r]);
    return any;
  };
  bool zeroAddChanges = anyChangedByZero();
  for (int j = 0; j < n; ++j) {
    if (j + kAhead < n) fetch(j + kAhead);
    const double value = x[j];
    if (value == 0.0) continue;
    const AColumn& column = columns_[j];
    // A positive, finite value times a zero is +0, and subtracting +0 leaves
    // a residual as it was (-0 included): such a muscle's column is read
    // only in the segments' rows it holds.
    if (column.blocks != nullptr && column.stride == 1 && std::isfinite(value) && m % kBlock == 0) {
      const int count = m / kBlock;
      // A negative one (a solver may stop a hair below a zero bound) makes
      // -0 of the +0 rows, and subtracting -0 is adding +0: a residual of -0
      // becomes +0 and any other stays. The rows it does not hold get just
      // that, without their zeros being read, while it changes anything.
      if (value > 0.0 || !zeroAddChanges) {
        const auto take = [&](int b) {
          for (int r = b * kBlock; r < (b + 1) * kBlock; ++r) residual[r] -= value * column.data[r];
        };
        if (count > kFlagSpan)
          ForEachFlagged(column.blocks, count, take);
        else
          ForEachBit(keptBits[j % kKept], 0, take);
        continue;
      }
      for (int b = 0; b < count; ++b) {
        const int end = (b + 1) * kBlock;
        if (column.blocks[b] != 0)
          for (int r = b * kBlock; r < end; ++r) residual[r] -= value * column.data[r];
        else
          for (int r = b * kBlock; r < end; ++r) residual[r] += 0.0;
      }
      zeroAddChanges = anyChangedByZero();
      continue;
    }
    for (int r = 0; r < m; ++r) residual[r] -= value * column.data[static_cast<size_t>(r) * column.stride];
  }
  // The factor is held by columns: entry (i, t) at lu[t * m + i].
  const double* lu = factor_.data();
  const auto rows = static_cast<size_t>(m);
  double* w = f_.data();  // scratch of at least c entries until f is formed
  // L11 by columns: the products need not wait for one another, and L is
  // read down its columns.
  for (int i = 0; i < c; ++i) w[i] = residual[RowPermutation[i]];
  SolveUnitLower(lu, rows, c, w);
  for (int r = c; r-- > 0;) {
    double value = w[r];
    for (int h = r + 1; h < c; ++h) value -= lu[static_cast<size_t>(h) * rows + r] * w[h];
    w[r] = value / lu[static_cast<size_t>(r) * rows + r];
  }
  for (int r = 0; r < c; ++r) x[n + ColumnPermutation[r]] = w[r];
}

void CMuscleSystemModelForOsmiraStudy::ReportRedundantReactions(int32_t q) {
  const int32_t c1 = Study->GetSizes().kindCount[1];
  std::vector<int32_t> position(static_cast<size_t>(q), 0);
  for (int32_t i = 0; i < q; ++i) position[ColumnPermutation[i]] = i;
  std::string list = "  List of redundant reactions: \n";
  int line = 0;
  const auto& components = Study->GetComponents();
  for (size_t i = 0; i < components.size(); ++i) {
    const int32_t kind = Study->GetReactionKind(i);
    int32_t column = -1;
    if (kind == 1) column = Study->GetReactionIndexInKind(i);
    if (kind == 5 && IncludeForceDepKinReactions) column = c1 + Study->GetReactionIndexInKind(i);
    if (column < 0 || position[column] < ReactionRank) continue;
    list += "   " + std::to_string(line++) + ": " + GetCompleteName(components[i].reaction) + "[" +
            std::to_string(components[i].component) + "]\n";
  }
  AErrorMechSystem_RedundantConstraintReactions(Study, list.c_str(), true).Report();
}

int32_t CMuscleSystemModelForOsmiraStudy::UnknownOfComponent(size_t component) const {
  return component < componentUnknowns_.size() ? componentUnknowns_[component] : -1;
}

void CMuscleSystemModelForOsmiraStudy::BuildConstraintRows() {
  size_t counts[4] = {0, 0, 0, 0};
  for (VynMechObject* object : Study->GetForceConstraints()) {
    auto* constraint = static_cast<VynForceConstraint*>(object);
    for (int32_t j = 0; j < constraint->GetRowCount(); ++j) {
      const int32_t kind = constraint->GetRowKind(j);
      if (kind >= 1 && kind <= 3) ++counts[kind];
    }
    if (auto* activity = dynamic_cast<VynForceConOnMuscleActivity*>(constraint)) {
      const int32_t kind = activity->GetActivityRowKind();
      if (kind == 1 || kind == 2) counts[kind] += static_cast<size_t>(activity->GetActivityRowCount());
    }
  }
  InequalityConstraints.assign(counts[1], CLinearConstraint());
  EqualityConstraints.assign(counts[2], CLinearConstraint());
  ConeConstraints.assign(counts[3], CConeConstraint());
  nextInequality_ = nextEquality_ = nextCone_ = 0;
  for (VynMechObject* object : Study->GetForceConstraints()) {
    AddForceConstraintRows(static_cast<VynForceConstraint*>(object));
    if (auto* activity = dynamic_cast<VynForceConOnMuscleActivity*>(object)) AddActivityRows(activity);
  }
}

void CMuscleSystemModelForOsmiraStudy::AddActivityRows(VynForceConOnMuscleActivity* constraint) {
  const int32_t kind = constraint->GetActivityRowKind();
  if (kind != 1 && kind != 2) return;
  const int32_t entries = constraint->GetEntryCount();
  if (muscleNumbers_.empty())
    for (int i = 0; i < NumMuscles; ++i) muscleNumbers_[Study->GetRecruited()[i]] = i;
  for (int32_t r = 0; r < constraint->GetActivityRowCount(); ++r) {
    CLinearConstraint& row =
        kind == 1 ? InequalityConstraints[nextInequality_++] : EqualityConstraints[nextEquality_++];
    row.Indices.ResizeAndFill(entries, 1, 0);
    row.Coefficients.ResizeAndFill(entries, 1, 0.0);
    row.Rhs = constraint->GetActivityConstant(r);
    for (int32_t i = 0; i < entries; ++i) {
      const auto found = muscleNumbers_.find(dynamic_cast<const VynMuscle*>(constraint->GetForce(i)));
      if (found == muscleNumbers_.end()) ReportIssue(Study, kMuscleNotInStudy, constraint, constraint->GetForce(i));
      row.Indices(i, 0) = found->second;
      row.Coefficients(i, 0) = constraint->GetActivityCoefficient(r, i);
    }
  }
}

void CMuscleSystemModelForOsmiraStudy::AddForceConstraintRows(VynForceConstraint* constraint) {
  const int32_t entries = constraint->GetEntryCount();
  for (int32_t j = 0; j < constraint->GetRowCount(); ++j) {
    const int32_t kind = constraint->GetRowKind(j);
    if (kind < 1 || kind > 3) continue;
    int32_t w = 0;
    for (int32_t k = 0; k < entries; ++k) {
      const VynForceBase* force = constraint->GetForce(k);
      if (force != nullptr &&
          (force->IsKindOf(VynMuscle::RuntimeClass()) || force->IsKindOf(VynReacForce::RuntimeClass())))
        ++w;
    }
    CLinearConstraint* linear = nullptr;
    CConeConstraint* cone = nullptr;
    if (kind == 3) {
      cone = &ConeConstraints[nextCone_++];
      cone->Indices.ResizeAndFill(w, 1, 0);
      cone->Transform = AMath::LinAlg::MatrixFC<double>(*constraint->GetRowMatrix(j));
      cone->Offset.ResizeAndFill(w, 1, 0.0);
      const auto* offset = constraint->GetRowOffset(j);
      for (int32_t i = 0; i < w && i < offset->GetNumberOfElements(); ++i) cone->Offset(i, 0) = offset->GetData()[i];
      const auto* angles = constraint->GetRowAngles(j);
      cone->Angles.ResizeAndFill(angles->GetNumberOfElements(), 1, 0.0);
      for (int32_t i = 0; i < angles->GetNumberOfElements(); ++i) cone->Angles(i, 0) = angles->GetData()[i];
    } else {
      linear = kind == 1 ? &InequalityConstraints[nextInequality_++] : &EqualityConstraints[nextEquality_++];
      linear->Indices.ResizeAndFill(w, 1, 0);
      linear->Coefficients.ResizeAndFill(w, 1, 0.0);
      linear->Rhs = constraint->GetConstant(j);
    }
    int32_t p = 0;
    for (int32_t k = 0; k < entries; ++k) {
      VynForceBase* force = constraint->GetForce(k);
      if (force == nullptr) continue;
      if (force->IsKindOf(VynMuscle::RuntimeClass())) ReportIssue(Study, kMuscleInConstraint, constraint, force);
      const double coefficient = constraint->GetCoefficient(j, k);
      const int32_t index = constraint->GetForceIndex(k);
      if (force->IsKindOf(VynReacForce::RuntimeClass())) {
        const int64_t first = Study->GetFirstReactionComponent(static_cast<VynReacForce*>(force));
        // Components of kind 0 and 5 have no unknown of the criterion.
        const int32_t unknown = first < 0 ? -1 : UnknownOfComponent(static_cast<size_t>(first + index));
        if (unknown < 0) ReportIssue(Study, kReactionNotInStudy, constraint, force);
        if (cone != nullptr) {
          cone->Indices(p, 0) = unknown;
        } else {
          linear->Indices(p, 0) = unknown;
          linear->Coefficients(p, 0) = coefficient;
        }
        ++p;
        continue;
      }
      if (cone != nullptr) ReportIssue(Study, kAppliedInCone, constraint, force);
      // A known force belongs on the right-hand side with the opposite sign.
      if (auto* applied = dynamic_cast<VynAppliedForce*>(force);
          applied != nullptr && index >= 0 && static_cast<size_t>(index) < applied->GetFin().size())
        linear->Rhs -= coefficient * applied->GetFin()[static_cast<size_t>(index)];
    }
  }
}

void CMuscleSystemModelForOsmiraStudy::StoreSolution(const AMath::LinAlg::MatrixFC<double>* solution) {
  const int n = NumUnknowns;
  std::vector<double>& x = x_;
  x.assign(static_cast<size_t>(NumAllUnknowns) + 1, 0.0);
  if (solution != nullptr)
    for (int i = 0; i < n && i < solution->GetNumberOfElements(); ++i) x[i] = solution->GetData()[i];
  std::vector<double>& f = f_;
  f.resize(x.size());
  RecoverReactions(x);
  std::copy(x.begin(), x.end(), f.begin());
  double largest = 0.0;
  for (int i = 0; i < NumMuscles; ++i) {
    f[i] = (*Strengths)(i, 0) * x[i];
    largest = std::max(largest, x[i]);
  }
  Study->SetMaxMuscleActivity(largest);
  Study->SetMuscleForces(f.data());
  const int32_t* counts = Study->GetSizes().kindCount;
  const double* const byKind[kReactionKinds] = {nullptr,
                                                f.data() + n,
                                                f.data() + NumMuscles,
                                                f.data() + NumMuscles + counts[2],
                                                f.data() + NumMuscles + counts[2] + counts[3],
                                                IncludeForceDepKinReactions ? f.data() + n + counts[1] : nullptr};
  SetReactionForces(*Study, byKind);
}

}  // namespace AMusc
