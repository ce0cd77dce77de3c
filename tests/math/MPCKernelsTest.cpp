// The fused passes of the dense predictor-corrector solver against the
// plain loops and the shared step, scaling and centring kernels they
// replace: the same numbers to the bit, for lengths with and without a
// remainder after the blocks of four.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "math/MatrixFC.h"
#include "math/opt/CvxKernels.h"
#include "math/opt/MPCKernels.h"

namespace {

using AMath::LinAlg::MatrixFC;
using Vec = std::vector<double>;

/// Values in [low, high) from a fixed seed.
Vec Uniform(int count, double low, double high, uint64_t seed) {
  Vec v(count);
  for (double& x : v) {
    // The multiply-and-add wraps modulo 2^64, which is well defined for an unsigned type, so a
    // seed gives the same values on every run. Arrays that must differ from each other therefore
    // need different seeds.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves the top 53 bits, as many as a double holds exactly, and 2^-53 scales them
    // to a fraction in [0, 1). With low = -4 and high = 4, a fraction of 0.75 gives 2.
    x = low + (high - low) * (static_cast<double>(seed >> 11) * 0x1.0p-53);
  }
  return v;
}

// The byte comparison tells 0.0 from -0.0, which == would not. The length check is fatal because
// the loop indexes b by the length of a, but it returns from this helper only and the calling test
// goes on.
void ExpectSameBits(const Vec& a, const Vec& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
}

void ExpectSameBits(double a, double b, const std::string& what) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << what << ": " << a << " vs " << b;
}

// Lengths of the rows of z: none, fewer than a block, whole blocks, and a
// remainder after many blocks; the variables and equality rows are shorter
// or longer than them.
struct Sizes {
  int m, n, p;
};
// For m, 3 is a remainder alone, 8 is two whole blocks, 1203 is 300 blocks and a remainder of 3,
// and 600 is 150 whole blocks.
constexpr Sizes kSizes[] = {{0, 3, 0}, {3, 5, 1}, {8, 3, 2}, {1203, 301, 50}, {600, 900, 7}};

TEST(MPCKernels, ScalingMatchesThePlainLoops) {
  for (const Sizes& size : kSizes) {
    const std::string at = "m = " + std::to_string(size.m);
    // z and s stay strictly positive, so their ratios are positive and both kernels have to report
    // success; rz may have either sign.
    const Vec z = Uniform(size.m, 1e-6, 3.0, 1), s = Uniform(size.m, 1e-5, 2.0, 2), rz = Uniform(size.m, -1, 1, 3);
    Vec d(size.m), dinv(size.m), uz(size.m), refD(size.m), refInv(size.m);
    ASSERT_TRUE(AMath::Opt::detail::MpcScaling(z.data(), s.data(), rz.data(), size.m, d.data(), dinv.data(), uz.data()))
        << at;
    ASSERT_TRUE(AMath::Opt::detail::Scaling(z.data(), s.data(), size.m, refD.data(), refInv.data())) << at;
    ExpectSameBits(d, refD, at + " d");
    ExpectSameBits(dinv, refInv, at + " 1/d");
    Vec refUz(size.m);
    for (int i = 0; i < size.m; ++i) refUz[i] = rz[i] - s[i];
    ExpectSameBits(uz, refUz, at + " rz - s");
  }
}

TEST(MPCKernels, LaneSumsAreTheSumsToRounding) {
  for (const int n : {0, 1, 3, 4, 5, 8, 11, 301}) {
    const Vec a = Uniform(n, -2.0, 3.0, 31), b = Uniform(n, -1.0, 1.0, 32), q = Uniform(n, 0.0, 2.0, 33);
    // The lanes add in another order than a plain loop, so the sums are compared within a
    // tolerance and not by bits. `size` adds up magnitudes, which terms of opposite sign cannot
    // cancel, so it measures the possible rounding even where the sum itself is near zero.
    long double sum = 0, pairs = 0, products = 0, quadratic = 0, size = 0;
    for (int i = 0; i < n; ++i) {
      sum += a[i], pairs += static_cast<long double>(a[i]) + b[i], products += static_cast<long double>(a[i]) * b[i];
      // Here b holds the linear coefficients, q the diagonal of the quadratic term and a the
      // point, which is why the call below passes them in the order b, q, a.
      quadratic += static_cast<long double>(b[i]) * a[i] + 0.5L * q[i] * a[i] * a[i];
      size += std::fabs(a[i]) + std::fabs(b[i]) + q[i] * a[i] * a[i];
    }
    // For n = 0 the size is zero, and the small constant keeps the tolerance positive.
    const double tolerance = 1e-15 * static_cast<double>(size) + 1e-300;
    const std::string at = "n = " + std::to_string(n);
    EXPECT_NEAR(AMath::Opt::detail::MpcSum(a.data(), n), static_cast<double>(sum), tolerance) << at;
    EXPECT_NEAR(AMath::Opt::detail::MpcPairSum(a.data(), b.data(), n), static_cast<double>(pairs), tolerance) << at;
    EXPECT_NEAR(AMath::Opt::detail::MpcProductSum(a.data(), b.data(), n), static_cast<double>(products), tolerance)
        << at;
    EXPECT_NEAR(AMath::Opt::detail::MpcQuadraticSum(b.data(), q.data(), a.data(), n), static_cast<double>(quadratic),
                tolerance)
        << at;
  }
}

TEST(MPCKernels, ScalingFailsOnANegativeRatioAnywhere) {
  // Index 0 opens the first block and 5 is the second lane of the second block. The 300 blocks end
  // at 1199, so 1201 and 1202 lie in the remainder, which needs its own check of the sign.
  for (const int where : {0, 5, 1201, 1202}) {
    Vec z = Uniform(1203, 0.1, 1.0, 7);
    const Vec s = Uniform(1203, 0.1, 1.0, 8), rz(1203, 0.0);
    // With s between 0.1 and 1, this value keeps the ratio finite, non-zero and negative whichever
    // way it is divided, so the sign alone has to cause the failure.
    z[where] = -1e-300;
    Vec d(1203), dinv(1203), uz(1203);
    EXPECT_FALSE(AMath::Opt::detail::MpcScaling(z.data(), s.data(), rz.data(), 1203, d.data(), dinv.data(), uz.data()))
        << where;
  }
}

TEST(MPCKernels, DirectionsAndStepsMatchTheStepRule) {
  for (const Sizes& size : kSizes) {
    const int m = size.m;
    const std::string at = "m = " + std::to_string(m);
    // Directions of both signs and all sizes: many components would leave
    // the orthant at the full step, so the rule reduces the step often.
    const Vec d = Uniform(m, 0.01, 3.0, 11), dinv = Uniform(m, 0.01, 3.0, 12), v = Uniform(m, -4.0, 4.0, 13);
    const Vec s = Uniform(m, 1e-4, 1.0, 14), z = Uniform(m, 1e-4, 1.0, 15);
    Vec dz(m), ds(m), refDz(m), refDs(m);
    // One entry for each block of four and one more, so the work array is not empty even for m =
    // 0; m = 1203 gives 301 entries.
    std::vector<int> blocks(m / 4 + 1);
    const double step = AMath::Opt::detail::MpcDirections(d.data(), dinv.data(), v.data(), s.data(), z.data(), m, 1.0,
                                                          dz.data(), ds.data(), blocks.data());
    // The grouping matters: the comparison is by bits, and adding or multiplying in another order
    // could round differently.
    for (int i = 0; i < m; ++i) refDz[i] = d[i] * v[i], refDs[i] = -(v[i] * dinv[i] + s[i]);
    double refStep = AMath::Opt::detail::MaxStep(s.data(), refDs.data(), m, 1.0);
    // The second call starts from the result of the first, so the final step respects both s and
    // z.
    refStep = AMath::Opt::detail::MaxStep(z.data(), refDz.data(), m, refStep);
    ExpectSameBits(dz, refDz, at + " dz");
    ExpectSameBits(ds, refDs, at + " ds");
    ExpectSameBits(step, refStep, at + " step");
    // Among this many random components some are close to zero and move down fast: s = 0.01 with
    // ds = -1 reaches zero at 0.01 of the full step. The check shows that the equal steps above
    // are reduced ones and not two untouched values of 1.
    if (m > 100) {
      EXPECT_LT(step, 0.1) << at;
    }

    // The corrector's directions, with and without the second-order term.
    const Vec zinv = Uniform(m, 0.5, 2.0, 16), dsdz = Uniform(m, -0.5, 0.5, 17);
    for (const bool second : {false, true}) {
      Vec cz(m), cs(m), refCz(m), refCs(m);
      const double sigmaMu = 0.0123;
      const double corrector = AMath::Opt::detail::MpcCorrectorDirections(
          d.data(), dinv.data(), v.data(), s.data(), z.data(), zinv.data(), second ? dsdz.data() : nullptr, m, sigmaMu,
          cz.data(), cs.data(), blocks.data());
      for (int i = 0; i < m; ++i) {
        // The second-order term is subtracted last, as a separate operation; folding it into the
        // bracket could change the last bit.
        refCs[i] = sigmaMu * zinv[i] - (v[i] * dinv[i] + s[i]);
        if (second) refCs[i] -= dsdz[i];
        refCz[i] = d[i] * v[i];
      }
      double refCorrector = AMath::Opt::detail::MaxStep(s.data(), refCs.data(), m, 1.0);
      refCorrector = AMath::Opt::detail::MaxStep(z.data(), refCz.data(), m, refCorrector);
      ExpectSameBits(cs, refCs, at + " cs");
      ExpectSameBits(cz, refCz, at + " cz");
      ExpectSameBits(corrector, refCorrector, at + " corrector step");
    }
  }
}

TEST(MPCKernels, CentringTermsMatchTheCentringKernel) {
  for (const Sizes& size : kSizes) {
    const int m = size.m;
    // Without rows the gap below would be zero and gapA / gap would be 0 / 0.
    if (m == 0) continue;
    const std::string at = "m = " + std::to_string(m);
    const Vec z = Uniform(m, 1e-3, 1.0, 21), s = Uniform(m, 1e-3, 1.0, 22);
    const Vec dz = Uniform(m, -1.0, 1.0, 23), ds = Uniform(m, -1.0, 1.0, 24);
    const double alpha = 0.37, gap = 0.25 * m;
    Vec zinv(m), dsdz(m), refZinv(m);
    const double gapA = AMath::Opt::detail::MpcCentringTerms(z.data(), s.data(), dz.data(), ds.data(), m, alpha,
                                                             zinv.data(), dsdz.data());
    const AMath::Opt::detail::Centring centring = AMath::Opt::detail::CalcCentring(
        z.data(), s.data(), dz.data(), ds.data(), m, alpha, gap, false, refZinv.data());
    // The fused pass returns the gap after the step and leaves sigma to its caller, so the cube is
    // formed here. A gap cut to a tenth gives a sigma of about 0.001.
    ExpectSameBits(std::pow(gapA / gap, 3), centring.sigma, at + " sigma");
    ExpectSameBits(zinv, refZinv, at + " 1/z");
    Vec refDsdz(m), v(m), refV(m), rz = Uniform(m, -1.0, 1.0, 25);
    for (int i = 0; i < m; ++i) refDsdz[i] = ds[i] * dz[i] * refZinv[i];
    ExpectSameBits(dsdz, refDsdz, at + " ds dz / z");

    // The corrector's right-hand side with the second-order term, and with
    // the merit line search's damping instead.
    const double sigma = centring.sigma, mu = centring.mu;
    AMath::Opt::detail::MpcCorrectorRhs(rz.data(), s.data(), zinv.data(), dsdz.data(), m, 1.0, sigma * mu, v.data());
    // The kernel gets ds dz / z ready-made in dsdz, while the reference forms it again from left
    // to right, with the same rounding. The factor of 1.0 on rz changes no bits, so it is left out
    // here.
    for (int i = 0; i < m; ++i) refV[i] = rz[i] - s[i] + sigma * mu * zinv[i] - ds[i] * dz[i] * zinv[i];
    ExpectSameBits(v, refV, at + " corrector rhs");
    // A null dsdz drops the second-order term, and the factor 1 - sigma scales rz alone, not s.
    AMath::Opt::detail::MpcCorrectorRhs(rz.data(), s.data(), zinv.data(), nullptr, m, 1.0 - sigma, sigma * mu,
                                        v.data());
    for (int i = 0; i < m; ++i) refV[i] = (1.0 - sigma) * rz[i] - s[i] + sigma * mu * zinv[i];
    ExpectSameBits(v, refV, at + " damped corrector rhs");
  }
}

}  // namespace
