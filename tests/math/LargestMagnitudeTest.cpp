#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "math/LargestMagnitude.h"

namespace {

// The plain loop whose value the lanes must give, to the bit.
double PlainLargest(const std::vector<double>& x) {
  double largest = 0.0;
  for (double value : x) largest = std::max(largest, std::fabs(value));
  return largest;
}

uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

struct AScan {
  const char* name;
  double (*largest)(const double*, size_t);
};
const AScan kScans[] = {{"by two", AMath::LinAlg::LargestMagnitude},
                        {"by eight", AMath::LinAlg::LargestMagnitudeByEight},
                        {"by sixteen", AMath::LinAlg::LargestMagnitudeBySixteen}};

// Every length through three passes of the widest lanes and each shorter
// pass and tail after them, with one special entry at every place: the lane
// or tail that holds it must count it (or pass it over, for a NaN, keeping
// what the lane held) as the plain loop does.
TEST(LargestMagnitude, EveryLengthAndPlaceGivesThePlainLoopsBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {-7.0, 7.0, nan, -nan, inf, -inf, -0.0, 4.9e-324, -1e300};
  const double ordinary[] = {5.0, -2.25, 0.5, -0.75, 3.0, -1.0, 0.0, 2.5, -0.125, 1.0, -3.0, 0.25, -4.0};
  for (const AScan& scan : kScans)
    for (size_t n = 0; n <= 3 * 16 + 15; ++n)
      for (size_t at = 0; at < n; ++at)
        for (double special : specials) {
          std::vector<double> x(n);
          for (size_t k = 0; k < n; ++k) x[k] = ordinary[k % std::size(ordinary)] * static_cast<double>(1 + k % 5);
          x[at] = special;
          EXPECT_EQ(Bits(scan.largest(x.data(), n)), Bits(PlainLargest(x)))
              << scan.name << ": length " << n << ", " << special << " at " << at;
        }
}

TEST(LargestMagnitude, NothingButZerosAndNaNsGivesPositiveZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> kCases = {{},
                                                   {-0.0},
                                                   {nan, nan, nan, nan, nan},
                                                   {-0.0, nan, -0.0, -0.0, nan, -0.0, -0.0},
                                                   std::vector<double>(29, -0.0),
                                                   std::vector<double>(37, nan)};
  for (const AScan& scan : kScans)
    for (const auto& x : kCases) EXPECT_EQ(Bits(scan.largest(x.data(), x.size())), Bits(0.0)) << scan.name << x.size();
}

}  // namespace
