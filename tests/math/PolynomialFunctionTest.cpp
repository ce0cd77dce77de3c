/*
 * Checks APolynomialFunction against values worked out by hand and against central differences.
 * The object keeps state: SetParameter stores x and GetOutput then evaluates the requested
 * derivative order there, so At makes both calls in that order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math/PolynomialFunction.h"

namespace {

// The -99 fill exposes an output that GetOutput leaves unwritten.
std::vector<double> At(APolynomialFunction& p, double x, int order) {
  std::vector<double> out(p.GetOutputCount(), -99.0);
  EXPECT_TRUE(p.SetParameter(x));
  EXPECT_TRUE(p.GetOutput(out.data(), order));
  return out;
}

TEST(PolynomialFunction, QuadraticWithItsDerivatives) {
  const double c[] = {1, 2, 3};  // 1 + 2x + 3x^2
  APolynomialFunction p(1, 3, c);
  EXPECT_EQ(At(p, 2, 0)[0], 17.0);
  EXPECT_EQ(At(p, 2, 1)[0], 14.0);
  EXPECT_EQ(At(p, 2, 2)[0], 6.0);
  EXPECT_EQ(At(p, 2, 3)[0], 0.0);
  // The derivative table grew to order 3; lower orders still read it right.
  EXPECT_EQ(At(p, -1, 1)[0], -4.0);
  EXPECT_EQ(p.GetParameter(), -1.0);
  double out = 5;
  EXPECT_FALSE(p.GetOutput(&out, -1));
}

TEST(PolynomialFunction, EachOutputHasItsOwnRowOfCoefficients) {
  const double c[] = {1, 0, 0, 1};  // {1, t}
  APolynomialFunction p(2, 2, c);
  EXPECT_EQ(At(p, 7, 0), (std::vector<double>{1, 7}));
  EXPECT_EQ(At(p, 7, 1), (std::vector<double>{0, 1}));
  EXPECT_EQ(At(p, 7, 2), (std::vector<double>{0, 0}));
}

TEST(PolynomialFunction, HighDegreeDerivativeMatchesFiniteDifference) {
  const double c[] = {0.5, -1, 0.25, 2, -0.75, 0.1};
  APolynomialFunction p(1, 6, c);
  const double x = 0.8, h = 1e-5;
  for (int order = 0; order < 3; ++order) {
    // Differencing order k checks order k + 1, so the loop covers derivatives 1 to 3.
    const double difference = (At(p, x + h, order)[0] - At(p, x - h, order)[0]) / (2 * h);
    EXPECT_NEAR(At(p, x, order + 1)[0], difference, 1e-7) << order;
  }
}

}  // namespace
