/*
 * Checks a function that holds constant levels joined by smooth steps, reading its value and first
 * two derivatives at chosen times. Results are compared with exact plateau values, with the step
 * formula written out directly, and with central differences of the function's own lower order.
 * The remaining tests cover steps too short for the direct formula, levels reused in a cycle,
 * overlapping steps, no steps at all and a NaN time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/SquareWaveFunction.h"

namespace {

// The time has to be set first, since GetOutput answers for the parameter last set. If nothing is
// written, the -99 comes back and fails the caller's comparison.
double At(ASquareWaveFunctionOneDim& w, double t, int order) {
  double out = -99.0;
  EXPECT_TRUE(w.SetParameter(t));
  EXPECT_TRUE(w.GetOutput(&out, order)) << t;
  return out;
}

/// The step as the textbook writes it, A / (A + B) with its derivatives,
/// for durations long enough that A and B do not underflow.
double PlainStep(double t, double start, double end, double from, double to, int order) {
  auto F = [](double x, int d) {
    if (x <= 0) return 0.0;
    const double e = std::exp(-1 / x);
    return d == 0 ? e : d == 1 ? e / (x * x) : e * (1 - 2 * x) / (x * x * x * x);
  };
  const double s = t - start, r = end - t, A = F(s, 0), B = F(r, 0), S = A + B, delta = to - from;
  // r shrinks as t grows, so the derivative of B is -F(r, 1), which turns the minus of the
  // quotient rule into this plus.
  const double N = F(s, 1) * B + A * F(r, 1);
  if (order == 0) return from + delta * A / S;
  if (order == 1) return delta * N / (S * S);
  return delta * ((F(s, 2) * B - A * F(r, 2)) * S * S - N * 2 * S * (F(s, 1) - F(r, 1))) / (S * S * S * S);
}

TEST(SquareWaveFunction, OneTransitionStepsSmoothlyToItsLevel) {
  const double T[] = {1}, values[] = {1}, durations[] = {0.5};
  ASquareWaveFunctionOneDim w(T, 1, values, 1, durations, 1, 0);
  EXPECT_TRUE(w.GetError().empty());
  EXPECT_EQ(At(w, 0.2, 0), 0.0);
  EXPECT_EQ(At(w, 0.5, 0), 0.0);
  // Halfway through, s = r = 0.25, so A = B and the step stands at half its height.
  EXPECT_DOUBLE_EQ(At(w, 0.75, 0), 0.5);
  EXPECT_EQ(At(w, 1.0, 0), 1.0);
  EXPECT_EQ(At(w, 7.0, 0), 1.0);
  EXPECT_EQ(At(w, 0.5, 1), 0.0);
  EXPECT_EQ(At(w, 1.0, 1), 0.0);
  EXPECT_EQ(At(w, 0.5, 2), 0.0);
}

TEST(SquareWaveFunction, StepAgreesWithThePlainFormulaAndDifferences) {
  const double T[] = {1, 3}, values[] = {2, -1}, durations[] = {0.8, 1.5};
  ASquareWaveFunctionOneDim w(T, 2, values, 2, durations, 2, 0.5);
  struct Segment {
    double start, end, from, to;
  };
  // A transition ends at its T and starts one duration earlier: 1 - 0.8 = 0.2 and 3 - 1.5 = 1.5.
  // The first one leaves from the initial value 0.5.
  for (const Segment& s : {Segment{0.2, 1, 0.5, 2}, Segment{1.5, 3, 2, -1}})
    for (double f : {0.1, 0.37, 0.5, 0.81, 0.97}) {
      const double t = s.start + f * (s.end - s.start), h = 1e-6;
      for (int order = 0; order <= 2; ++order) {
        const double plain = PlainStep(t, s.start, s.end, s.from, s.to, order);
        EXPECT_NEAR(At(w, t, order), plain, 1e-12 * std::max(1.0, std::fabs(plain))) << t << " order " << order;
      }
      EXPECT_NEAR(At(w, t, 1), (At(w, t + h, 0) - At(w, t - h, 0)) / (2 * h), 1e-6);
      EXPECT_NEAR(At(w, t, 2), (At(w, t + h, 1) - At(w, t - h, 1)) / (2 * h), 1e-5);
    }
}

TEST(SquareWaveFunction, ShortTransitionsStayFinite) {
  // exp(-1/x) underflows below x = 1.4e-3, so the plain quotient is 0/0 here.
  const double T[] = {1}, values[] = {3}, durations[] = {1e-3};
  ASquareWaveFunctionOneDim w(T, 1, values, 1, durations, 1, 1);
  double previous = 1.0;
  for (int i = 1; i < 100; ++i) {
    const double t = 1 - 1e-3 + i * 1e-5;
    const double value = At(w, t, 0);
    ASSERT_TRUE(std::isfinite(value)) << t;
    EXPECT_GE(value, previous);
    EXPECT_TRUE(std::isfinite(At(w, t, 1)));
    EXPECT_TRUE(std::isfinite(At(w, t, 2)));
    previous = value;
  }
  EXPECT_NEAR(At(w, 1 - 0.5e-3, 0), 2.0, 1e-6);
}

TEST(SquareWaveFunction, EqualLevelsHoldAndLevelsRepeatCyclically) {
  const double T[] = {1, 2, 3}, values[] = {0, 4}, durations[] = {0.5};
  ASquareWaveFunctionOneDim w(T, 3, values, 2, durations, 1, 0);
  EXPECT_EQ(At(w, 0.8, 0), 0.0);  // 0 -> 0 holds
  EXPECT_EQ(At(w, 2.0, 0), 4.0);
  EXPECT_EQ(At(w, 3.5, 0), 0.0);  // third transition goes back to values[0]
}

TEST(SquareWaveFunction, OverlappingTransitionsCarryTheErrorText) {
  const double T[] = {1, 1.2}, values[] = {1, 0}, durations[] = {0.5};
  // The second step would start at 1.2 - 0.5 = 0.7, before the first one ends at 1.
  ASquareWaveFunctionOneDim w(T, 2, values, 2, durations, 1, 0);
  EXPECT_EQ(w.GetError(), "Insufficient time-spacing between state transitions");
}

TEST(SquareWaveFunction, WithoutTransitionsTheInitialValueHoldsAndNaNFindsNoSegment) {
  ASquareWaveFunctionOneDim w(nullptr, 0, nullptr, 0, nullptr, 0, 2.5);
  EXPECT_EQ(At(w, -1e300, 0), 2.5);
  EXPECT_EQ(At(w, 1e300, 1), 0.0);
  double out = 7.0;
  // NaN compares false with any bound, so no segment matches. At() is not used here because it
  // expects GetOutput to succeed; out must keep its 7.
  w.SetParameter(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(w.GetOutput(&out, 0));
  EXPECT_EQ(out, 7.0);
}

}  // namespace
