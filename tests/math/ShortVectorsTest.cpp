// The solvers' short dot products and scaled additions: against the BLAS
// calls they replace, to the bit, where OpenBLAS runs its AVX2 kernels (the
// order they copy), and on every processor against sums in long double
// and with the values BLAS leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/opt/ShortVectors.h"

extern "C" {
char* openblas_get_corename(void);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
}

namespace {

namespace detail = AMath::Opt::detail;

/// Lengths around the blocks of sixteen, and past the bound where BLAS
/// takes over.
const int kLengths[] = {0, 1, 2, 3, 5, 8, 15, 16, 17, 20, 31, 32, 33, 47, 48, 63, 100, 4096, 4097, 6000};

/// Entries over ten orders of magnitude, so that the order of the sums and
/// a fused or a rounded product show in the last bits.
std::vector<double> Spread(int n, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-5, 5);
  std::vector<double> v(n);
  for (double& e : v) e = unit(random) * std::pow(10.0, exponent(random));
  return v;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0);
}

TEST(ShortVectors, AreTheBlasCallsToTheBitWhereItsAvx2KernelsRun) {
  const std::string core = openblas_get_corename();
  if (core != "Haswell" && core != "Zen")
    GTEST_SKIP() << "OpenBLAS runs its " << core << " kernels here, which sum in another order";
  std::mt19937 random(31);
  const int one = 1;
  for (const int n : kLengths)
    for (int trial = 0; trial < 20; ++trial) {
      const std::vector<double> x = Spread(n, random), y = Spread(n, random);
      const double dot = detail::ShortDot(x.data(), y.data(), n);
      const double blasDot = ddot_(&n, x.data(), &one, y.data(), &one);
      ASSERT_EQ(std::memcmp(&dot, &blasDot, sizeof dot), 0) << "dot of " << n << ": " << dot << " " << blasDot;
      const double alpha = std::uniform_real_distribution<double>(-3.0, 3.0)(random);
      std::vector<double> sum(y), blasSum(y);
      detail::ShortAxpy(alpha, x.data(), sum.data(), n);
      daxpy_(&n, &alpha, x.data(), &one, blasSum.data(), &one);
      ASSERT_TRUE(SameBits(sum, blasSum)) << "axpy of " << n;
    }
}

TEST(ShortVectors, AgreeWithLongDoubleSumsOnEveryProcessor) {
  std::mt19937 random(32);
  for (const int n : kLengths) {
    const std::vector<double> x = Spread(n, random), y = Spread(n, random);
    long double exact = 0.0L, magnitude = 0.0L;
    for (int i = 0; i < n; ++i) {
      exact += static_cast<long double>(x[i]) * y[i];
      magnitude += std::fabs(static_cast<long double>(x[i]) * y[i]);
    }
    const double dot = detail::ShortDot(x.data(), y.data(), n);
    EXPECT_LE(std::fabs(static_cast<long double>(dot) - exact), 1e-15L * n * magnitude) << n;
    const double alpha = -1.75;
    std::vector<double> sum(y);
    detail::ShortAxpy(alpha, x.data(), sum.data(), n);
    for (int i = 0; i < n; ++i) {
      const long double expected = static_cast<long double>(y[i]) + static_cast<long double>(alpha) * x[i];
      ASSERT_LE(std::fabs(sum[i] - expected), 2.3e-16L * (std::fabs(y[i]) + std::fabs(alpha * x[i]))) << n << ": " << i;
    }
  }
}

TEST(ShortVectors, ZeroFactorLeavesYAndNaNCarriesThrough) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const int n : {3, 17, 40}) {
    std::vector<double> x(n, 1.0), y(n, 2.0);
    x[0] = nan;
    x[n - 1] = inf;
    y[1] = -0.0;
    std::vector<double> kept(y);
    // As BLAS: alpha 0 returns before any product, so NaN and infinity in x
    // and -0 in y stay out of y.
    detail::ShortAxpy(0.0, x.data(), kept.data(), n);
    EXPECT_TRUE(SameBits(kept, y)) << n;
    detail::ShortAxpy(0.5, x.data(), y.data(), n);
    EXPECT_TRUE(std::isnan(y[0])) << n;
    EXPECT_EQ(y[n - 1], inf) << n;
    EXPECT_TRUE(std::isnan(detail::ShortDot(x.data(), y.data(), n))) << n;
  }
  EXPECT_EQ(detail::ShortDot(nullptr, nullptr, 0), 0.0);
}

}  // namespace
