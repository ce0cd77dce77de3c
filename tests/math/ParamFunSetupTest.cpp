/*
 * Exercises the AMath helpers that check coefficients and set up constants, polynomials,
 * exponential sums, square waves and threshold-driven transitions. The Check and Configure calls,
 * like EvaluatePolynomial, return an optional FunMsg that is empty on success, so ASSERT_FALSE on
 * such a result demands success. CExponentialSerie::EvaluateDerivative returns a plain success
 * flag with the opposite sense, and DetectTransitions lists its messages beside its results. The
 * tests configure from local vectors, then compare evaluated values or the exact message text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/ParamFunSetup.h"

namespace {

using AMath::FunArray;
using AMath::FunMsg;
using AMath::SquareWaveSpec;
using AMath::ThresholdSpec;
using AMath::TransitionType;

std::string TextOf(const std::optional<FunMsg>& msg) { return msg ? msg->text : "<none>"; }

TEST(ParamFunSetup, ConstantNeedsValues) {
  // An extent of 0 agrees with an empty value list, so the refusal is about emptiness and not
  // about a size mismatch.
  const std::vector<int> dims = {0};
  const auto msg = AMath::CheckConstValue({dims, {}});
  EXPECT_EQ(TextOf(msg), "Empty coefficients are not allowed");
  EXPECT_STREQ(msg->GetMember(), "Value");
  const std::vector<double> values = {1, 2};
  const std::vector<int> two = {2};
  EXPECT_FALSE(AMath::CheckConstValue({two, values}));
}

TEST(ParamFunSetup, PolynomialShapeComesFromAllButTheLastExtent) {
  std::vector<int> shape;
  std::unique_ptr<APolynomialFunction> p;
  const std::vector<double> cubic = {1, 2, 3};
  const std::vector<int> vector3 = {3}, matrix22 = {2, 2}, scalar = {};
  // The single extent 3 is the number of coefficients, which leaves no extents for the output: a
  // scalar. At 2 the value is 1 + 2*2 + 3*4 = 17 and the slope is 2 + 6*2 = 14.
  ASSERT_FALSE(AMath::ConfigurePolynomial({vector3, cubic}, shape, p));
  EXPECT_TRUE(shape.empty());
  double out[2];
  ASSERT_FALSE(AMath::EvaluatePolynomial(*p, 2, 0, out));
  EXPECT_EQ(out[0], 17);
  ASSERT_FALSE(AMath::EvaluatePolynomial(*p, 2, 1, out));
  EXPECT_EQ(out[0], 14);
  EXPECT_EQ(TextOf(AMath::EvaluatePolynomial(*p, 2, -1, out)), "Polynomial function failed.");

  // Two outputs of two coefficients each, 1 + 0t and 0 + 1t, so parameter 5 gives {1, 5}. The same
  // shape and p are passed again and must take on the new configuration.
  const std::vector<double> identity = {1, 0, 0, 1};
  ASSERT_FALSE(AMath::ConfigurePolynomial({matrix22, identity}, shape, p));
  EXPECT_EQ(shape, std::vector<int>{2});
  ASSERT_FALSE(AMath::EvaluatePolynomial(*p, 5, 0, out));
  EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{1, 5}));

  // No extents at all means one coefficient for one output, a constant that is 4 at any parameter.
  const std::vector<double> single = {4};
  ASSERT_FALSE(AMath::ConfigurePolynomial({scalar, single}, shape, p));
  ASSERT_FALSE(AMath::EvaluatePolynomial(*p, 9, 0, out));
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(TextOf(AMath::ConfigurePolynomial({vector3, {}}, shape, p)),
            "Empty polynomial coefficients is not allowed");
}

TEST(ParamFunSetup, ExponentialSerieWithNaturalAndOtherBases) {
  const std::vector<int> one = {1}, scalar = {};
  const std::vector<double> c1 = {2}, c2 = {-1};
  AMath::CExponentialSerie f;
  // This sets up 2 * e^(-t) without a C0. The constant term is then filled with one zero per
  // output, which GetC0 shows.
  ASSERT_FALSE(f.Configure(std::exp(1.0), {}, false, {one, c1}, {one, c2}));
  EXPECT_TRUE(f.GetOutputShape().empty());
  EXPECT_EQ(f.GetC0(), std::vector<double>{0.0});
  double out = 0;
  ASSERT_TRUE(f.EvaluateDerivative(&out, 0.5, 0));
  EXPECT_DOUBLE_EQ(out, 2 * std::exp(-0.5));
  // Each differentiation multiplies a term by its C2 value times the logarithm of the base, here
  // -1 * ln(e) = -1.
  ASSERT_TRUE(f.EvaluateDerivative(&out, 0.5, 1));
  EXPECT_DOUBLE_EQ(out, -2 * std::exp(-0.5));

  // Two outputs of two terms each, base 2, with a constant: element (j, i)
  // of C1 and C2 is term i of output j.
  const std::vector<int> dims = {2, 2}, two = {2};
  const std::vector<double> b1 = {1, 0.5, -1, 3}, b2 = {0.3, -0.2, 1.1, 0.05}, c0 = {10, 20};
  ASSERT_FALSE(f.Configure(2.0, {two, c0}, true, {dims, b1}, {dims, b2}));
  double value[2], slope[2], curvature[2], plus[2], minus[2];
  // The error of a central difference shrinks with h squared, while rounding grows as h gets
  // smaller. With values near 20, a step of 1e-5 keeps both well below the 1e-8 tolerance.
  const double t = 0.7, h = 1e-5;
  f.EvaluateDerivative(value, t, 0);
  f.EvaluateDerivative(slope, t, 1);
  f.EvaluateDerivative(curvature, t, 2);
  // Output 1 owns the second half of b1 and b2, the terms (-1, 1.1) and (3, 0.05), on top of its
  // constant 20.
  EXPECT_DOUBLE_EQ(value[1], 20 - std::pow(2.0, 1.1 * t) + 3 * std::pow(2.0, 0.05 * t));
  for (int j = 0; j < 2; ++j) {
    f.EvaluateDerivative(plus, t + h, 0);
    f.EvaluateDerivative(minus, t - h, 0);
    EXPECT_NEAR(slope[j], (plus[j] - minus[j]) / (2 * h), 1e-8);
    // The second derivative is compared with differences of the first, which the lines above have
    // just compared with differences of the value. A missing factor ln 2 would show in either
    // step.
    f.EvaluateDerivative(plus, t + h, 1);
    f.EvaluateDerivative(minus, t - h, 1);
    EXPECT_NEAR(curvature[j], (plus[j] - minus[j]) / (2 * h), 1e-8);
  }
  EXPECT_FALSE(f.EvaluateDerivative(value, t, -1));
}

TEST(ParamFunSetup, ExponentialSerieChecks) {
  AMath::CExponentialSerie f;
  const std::vector<int> two = {2}, three = {3}, scalar = {};
  const std::vector<double> c2v = {1, 2}, c3v = {1, 2, 3};
  auto msg = f.Configure(2.0, {}, false, {two, {}}, {two, c2v});
  EXPECT_EQ(TextOf(msg), "Empty coefficients data is not allowed");
  EXPECT_STREQ(msg->GetMember(), "C1");
  // C1 sets the reference dimensions, so a disagreement is reported against C2 even though both
  // are valid on their own.
  msg = f.Configure(2.0, {}, false, {two, c2v}, {three, c3v});
  EXPECT_EQ(TextOf(msg), "Dimensions must match C1");
  EXPECT_STREQ(msg->GetMember(), "C2");
  // Extent {2} in C1 means two terms of one scalar output. A C0 with two elements therefore does
  // not fit, although its extents equal those of C1.
  msg = f.Configure(2.0, {two, c2v}, true, {two, c2v}, {two, c2v});
  EXPECT_EQ(TextOf(msg), "Dimensions must the function output dimensions defined by coefficients in C1");
  EXPECT_STREQ(msg->GetMember(), "C0");
}

TEST(ParamFunSetup, SquareWaveExampleAndChecks) {
  const std::vector<double> initial = {0}, ts = {1, 3}, values = {1, 0}, dT = {0.5};
  std::vector<std::unique_ptr<ASquareWaveFunctionOneDim>> waves;
  // The numbers 1 and 2 are the rows and columns of values: one wave with two transitions, to 1 at
  // t = 1 and back to 0 at t = 3.
  ASSERT_FALSE(AMath::ConfigureSquareWave({initial, ts, values, 1, 2, dT}, waves));
  ASSERT_EQ(waves.size(), 1u);
  struct Sample {
    double t, value;
  };
  // A transition ends at its Ts. With dT = 0.5 the wave climbs from 0.5 to 1 and drops from 2.5 to
  // 3, so 0.4 and 2.4 lie just before a ramp, and 1 and 3 at the end of one.
  for (const Sample& s : {Sample{0.4, 0}, Sample{1, 1}, Sample{2.4, 1}, Sample{3, 0}, Sample{9, 0}}) {
    double out = -1;
    AMath::EvaluateSquareWaves(waves, s.t, 0, &out);
    EXPECT_EQ(out, s.value) << s.t;
  }
  double rising = -1;
  // 0.75 is the middle of the rising ramp, where the wave is halfway between 0 and 1.
  AMath::EvaluateSquareWaves(waves, 0.75, 0, &rising);
  EXPECT_NEAR(rising, 0.5, 1e-15);

  // In close the gap of 0.2 is shorter than dT = 0.5. In equal the gap is 0, which is too short as
  // well, yet the ordering message is the one reported.
  const std::vector<double> close = {1, 1.2}, equal = {1, 1}, twoInitial = {0, 0};
  EXPECT_EQ(TextOf(AMath::ConfigureSquareWave({initial, close, values, 1, 2, dT}, waves)),
            "Insufficient time-spacing between state transitions");
  EXPECT_EQ(TextOf(AMath::ConfigureSquareWave({initial, equal, values, 1, 2, dT}, waves)),
            "The values in Ts must be monotonically increasing");
  EXPECT_EQ(TextOf(AMath::ConfigureSquareWave({twoInitial, ts, values, 1, 2, dT}, waves)),
            "The number of initial values must match the number of square wave functions specified by Values");
  EXPECT_EQ(TextOf(AMath::ConfigureSquareWave({initial, ts, {}, 1, 0, dT}, waves)),
            "Values must hold at least one column when Ts holds transitions");
  EXPECT_EQ(TextOf(AMath::ConfigureSquareWave({initial, ts, values, 1, 2, {}}, waves)),
            "dT must hold at least one transition time when Ts holds transitions");
  EXPECT_EQ(waves.size(), 1u);  // a failed configuration keeps the old waves
}

// Fixes the threshold at 1.0 and leaves the remaining fields, such as falling and
// initialValuesSet, at their defaults, so that a test sets only what it examines.
ThresholdSpec Threshold(const std::vector<double>& T, const std::vector<double>& data, const std::vector<double>& out,
                        const std::vector<double>& dT) {
  ThresholdSpec spec;
  spec.threshold = 1.0;
  spec.T = T;
  spec.data = data;
  spec.outputValues = out;
  spec.dT = dT;
  return spec;
}

TEST(ParamFunSetup, ThresholdCrossingsBecomeTransitions) {
  // The data pass 1.0 upwards on reaching T = 2 and downwards on reaching T = 4. out holds a low
  // and a high value per wave: {-1, 1} and {10, 20}.
  const std::vector<double> T = {0, 1, 2, 3, 4, 5}, data = {0, 0.5, 2, 3, 0.2, 0}, out = {-1, 1, 10, 20}, dT = {0.25};
  const auto result = AMath::DetectTransitions(Threshold(T, data, out, dT));
  EXPECT_TRUE(result.messages.empty());
  // Rising at T = 2 ends there; falling at T = 4 starts there.
  EXPECT_EQ(result.Ts, (std::vector<double>{2, 4.25}));
  // One row per wave, one column per transition: the first wave goes to 1 and back to -1, the
  // second to 20 and back to 10.
  EXPECT_EQ(result.values, (std::vector<double>{1, -1, 20, 10}));
  // The data start below the threshold, so both waves begin at their low value.
  EXPECT_EQ(result.initialValues, (std::vector<double>{-1, 10}));
}

TEST(ParamFunSetup, CloseCrossingsAreSkippedWithAWarning) {
  // The data rise at 1, fall at 1.1 and rise again at 3. The first two crossings are 0.1 apart,
  // less than dT = 0.5, and neither reaches Ts, while the warning counts 1.
  const std::vector<double> T = {0, 1, 1.1, 3, 5}, data = {0, 2, 0, 2, 2}, out = {0, 1}, dT = {0.5};
  ThresholdSpec spec = Threshold(T, data, out, dT);
  // With the default placement the fall would end at 1.1 + 0.5 = 1.6, which is 0.6 after the rise
  // and more than dT away. Ending it at 1.1 is what makes the two collide.
  spec.falling = TransitionType::TransitionEnd;
  // Marks the initial values as given by the caller, so the detection must return none.
  spec.initialValuesSet = true;
  const auto result = AMath::DetectTransitions(spec);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0].type, AMath::kFunMsgWarning);
  EXPECT_EQ(result.messages[0].text,
            "Some of the detected transitions in the data set were skipped (i.e. not entered into 'Ts') because they "
            "too close compared to the transition time 'dT'. 1 transitions were skipped!");
  EXPECT_EQ(result.Ts, std::vector<double>{3});
  EXPECT_TRUE(result.initialValues.empty());
}

TEST(ParamFunSetup, ThresholdChecks) {
  const std::vector<double> rising = {0, 1}, equal = {0, 0}, one = {1}, data = {0, 2}, out = {0, 1}, dT = {0.5};
  EXPECT_EQ(TextOf(AMath::DetectTransitions(Threshold(equal, data, out, dT)).messages.at(0)),
            "The values in T must be monotonically increasing");
  EXPECT_EQ(TextOf(AMath::DetectTransitions(Threshold(rising, one, out, dT)).messages.at(0)),
            "The Data must contain the same number of columns as T has elements, i.e., the number of data and "
            "parameter values must match");
  // T and Data agree in size here, both being empty, so only the check for missing points can
  // object.
  EXPECT_EQ(TextOf(AMath::DetectTransitions(Threshold({}, {}, out, dT)).messages.at(0)),
            "T and Data must hold at least one data point");
  // The data cross the threshold once, so there is a transition that needs a dT.
  EXPECT_EQ(TextOf(AMath::DetectTransitions(Threshold(rising, data, out, {})).messages.at(0)),
            "dT must hold at least one transition time when Ts holds transitions");
}

}  // namespace
