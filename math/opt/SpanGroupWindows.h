#pragma once
/// A group of neighbouring columns that share a span of five to eight rows
/// (a block of a block-diagonal matrix: a string's axis in a wrapping
/// problem), added to a product in two windows of four: the text of the
/// span product (CvxKernels.cpp) and of the reduced solve that ends with
/// H^-1 (ReducedSolve.cpp), inlined into their cloned kernels.

#include <cstdint>
#include <cstring>

namespace AMath::Opt::detail {

// The vectors stay in registers inside the inlined text, so the calling
// convention of such vectors without AVX, which GCC warns about, never
// applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double SpanLanes __attribute__((vector_size(32)));

/// The columns [j, stop) of a block of Length rows from `first` (5 to 8)
/// added to y in two windows of four, the first rows' and the last rows',
/// each lane taking its terms in column order (alpha 1). FromZero: the
/// sums start from zeros in registers, the same +0 as a y zeroed first,
/// and y's rows are not read.
template <int Length, bool FromZero>
[[gnu::always_inline]] inline void AddTwoWindowGroup(const double* __restrict data, int rows, int first, int j,
                                                     int stop, const double* __restrict x, double* __restrict y) {
  static_assert(Length >= 5 && Length <= 8, "two windows of four");
  constexpr int shift = Length - 4;
  const double* __restrict c = data + static_cast<int64_t>(j) * rows + first;
  const double* __restrict xs = x + j;
  SpanLanes head = {0.0, 0.0, 0.0, 0.0}, tail = head;
  if constexpr (!FromZero) {
    std::memcpy(&head, y + first, sizeof head);
    std::memcpy(&tail, y + first + shift, sizeof tail);
  }
  const auto column = [&](int k) __attribute__((always_inline)) {
    SpanLanes upper, lower;
    std::memcpy(&upper, c + static_cast<int64_t>(k) * rows, sizeof upper);
    std::memcpy(&lower, c + static_cast<int64_t>(k) * rows + shift, sizeof lower);
    head = head + upper * xs[k];
    tail = tail + lower * xs[k];
  };
  if (stop - j == Length) {
#pragma GCC unroll 8
    for (int k = 0; k < Length; ++k) column(k);
  } else {
    for (int k = 0; k < stop - j; ++k) column(k);
  }
  // The last rows from the tail window, then the first four: the tail's
  // lanes over the head hold the same sums.
  std::memcpy(y + first + shift, &tail, sizeof tail);
  std::memcpy(y + first, &head, sizeof head);
}

#pragma GCC diagnostic pop

}  // namespace AMath::Opt::detail
