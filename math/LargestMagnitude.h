#pragma once
/// The largest magnitude among n doubles, a NaN passed over (0 for none).

#include <cmath>
#include <cstddef>
#include <cstring>

namespace AMath::LinAlg {

/// max |x[i]| over i < n, NaN entries ignored; +0 when n is 0 or every entry
/// is zero or NaN. Two entries per instruction: the maximum is exact, so the
/// lanes give the value a plain loop with std::max(largest, |x|) would.
inline double LargestMagnitude(const double* x, size_t n) {
  typedef double Pair __attribute__((vector_size(16)));
  typedef long long PairMask __attribute__((vector_size(16)));
  const PairMask magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  Pair low = {0.0, 0.0}, high = {0.0, 0.0};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Pair a, b;
    std::memcpy(&a, x + i, sizeof a);
    std::memcpy(&b, x + i + 2, sizeof b);
    a = reinterpret_cast<Pair>(reinterpret_cast<PairMask>(a) & magnitude);
    b = reinterpret_cast<Pair>(reinterpret_cast<PairMask>(b) & magnitude);
    // A lane takes only a value that beats it, which a NaN never does.
    low = a > low ? a : low;
    high = b > high ? b : high;
  }
  double largest = 0.0;
  for (double lane : {low[0], low[1], high[0], high[1]}) largest = lane > largest ? lane : largest;
  for (; i < n; ++i) {
    const double value = std::fabs(x[i]);
    largest = value > largest ? value : largest;
  }
  return largest;
}

/// The same value, eight entries a pass in two four-lane vectors: for the
/// wide kernels (row scans of a whole matrix), where it inlines into each
/// instruction-set clone of its caller.
[[gnu::always_inline]] inline double LargestMagnitudeByEight(const double* x, size_t n) {
  typedef double Lanes __attribute__((vector_size(32), aligned(8)));
  typedef long long LaneBits __attribute__((vector_size(32)));
  const LaneBits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  LaneBits low = {0, 0, 0, 0}, high = low;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    LaneBits a, b;
    std::memcpy(&a, x + i, sizeof a);
    std::memcpy(&b, x + i + 4, sizeof b);
    a &= magnitude;
    b &= magnitude;
    // A lane takes only a value that beats it, which a NaN never does.
    low = reinterpret_cast<Lanes>(a) > reinterpret_cast<Lanes>(low) ? a : low;
    high = reinterpret_cast<Lanes>(b) > reinterpret_cast<Lanes>(high) ? b : high;
  }
  double largest = 0.0;
  for (int k = 0; k < 4; ++k)
    for (const double lane : {reinterpret_cast<Lanes>(low)[k], reinterpret_cast<Lanes>(high)[k]})
      largest = lane > largest ? lane : largest;
  for (; i < n; ++i) {
    const double value = std::fabs(x[i]);
    largest = value > largest ? value : largest;
  }
  return largest;
}

/// The same value, sixteen entries a pass in two eight-lane vectors, for
/// the kernels cloned for 512-bit vector units (a narrower clone splits each
/// vector). The rest is taken in one eight-lane and one four-lane pass where
/// it is that long, and entry by entry after them.
[[gnu::always_inline]] inline double LargestMagnitudeBySixteen(const double* x, size_t n) {
  typedef double Lanes __attribute__((vector_size(64), aligned(8)));
  typedef long long LaneBits __attribute__((vector_size(64)));
  typedef double Quad __attribute__((vector_size(32), aligned(8)));
  typedef long long QuadBits __attribute__((vector_size(32)));
  constexpr long long kMagnitude = 0x7fffffffffffffffLL;
  const LaneBits magnitude = {kMagnitude, kMagnitude, kMagnitude, kMagnitude,
                              kMagnitude, kMagnitude, kMagnitude, kMagnitude};
  LaneBits low = {}, high = {};
  size_t i = 0;
  // A lane takes only a value that beats it, which a NaN never does.
  for (; i + 16 <= n; i += 16) {
    LaneBits a, b;
    std::memcpy(&a, x + i, sizeof a);
    std::memcpy(&b, x + i + 8, sizeof b);
    a &= magnitude;
    b &= magnitude;
    low = reinterpret_cast<Lanes>(a) > reinterpret_cast<Lanes>(low) ? a : low;
    high = reinterpret_cast<Lanes>(b) > reinterpret_cast<Lanes>(high) ? b : high;
  }
  if (i + 8 <= n) {
    LaneBits a;
    std::memcpy(&a, x + i, sizeof a);
    a &= magnitude;
    high = reinterpret_cast<Lanes>(a) > reinterpret_cast<Lanes>(high) ? a : high;
    i += 8;
  }
  low = reinterpret_cast<Lanes>(high) > reinterpret_cast<Lanes>(low) ? high : low;
  QuadBits quad, upper;
  std::memcpy(&quad, &low, sizeof quad);
  std::memcpy(&upper, reinterpret_cast<const char*>(&low) + sizeof quad, sizeof upper);
  quad = reinterpret_cast<Quad>(upper) > reinterpret_cast<Quad>(quad) ? upper : quad;
  if (i + 4 <= n) {
    QuadBits a;
    std::memcpy(&a, x + i, sizeof a);
    a &= QuadBits{kMagnitude, kMagnitude, kMagnitude, kMagnitude};
    quad = reinterpret_cast<Quad>(a) > reinterpret_cast<Quad>(quad) ? a : quad;
    i += 4;
  }
  double largest = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double lane = reinterpret_cast<Quad>(quad)[k];
    largest = lane > largest ? lane : largest;
  }
  for (; i < n; ++i) {
    const double value = std::fabs(x[i]);
    largest = value > largest ? value : largest;
  }
  return largest;
}

}  // namespace AMath::LinAlg
