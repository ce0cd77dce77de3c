#pragma once
/// Two doubles side by side, for the segment and study loops that make two
/// components of a row in one vector. Each lane takes the scalar products
/// and sums in their written order, and the project compiles without
/// contraction, so each lane rounds as the scalar loop does.

#include <cstring>

namespace pairlanes {

typedef double Pair __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pair Load(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void Store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }

}  // namespace pairlanes
