/*
 * Compares the simple, polynomial and Fourier driver evaluators with a reference table and with
 * small cases worked out by hand. Simple and polynomial drivers are free functions, while a
 * Fourier object is configured once and then evaluated at several times and orders. Order 0 asks
 * for the value, 1 and 2 for its time derivatives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "mech/KinDriverValues.h"

namespace {

using AMech::CFourierDriverValues;
using AMech::FourierSeriesType;

// Kind 0 is the simple driver, 1 the polynomial one; from 2 on, kind - 2 indexes the Fourier
// types.
struct DriverReference {
  int kind;
  double t;
  int order;
  std::vector<double> values;
};

#include "tests/mech/KinDriverReferences.inc"

// The tolerance is absolute up to magnitude 1 and relative above it: an expected 500 allows 5e-10.
// A size mismatch leaves this helper before the loop can index past the end.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 1e-12 * std::max(1.0, std::abs(expected[i]))) << what << " component " << i;
}

TEST(KinDriverValues, ClosedFormsEqualTheNumPyTable) {
  const double w = (kFourierFreq + kFourierFreq) * std::numbers::pi;
  CFourierDriverValues fourier[3];
  for (int type = 0; type < 3; ++type)
    fourier[type].Configure(static_cast<FourierSeriesType>(type), w, kFourierA, kFourierB, kFourierRows, kFourierTerms);
  // Backwards through the table, so that each Fourier object meets a new
  // time at a derivative, not at the value first.
  for (auto it = kDriverReferences.rbegin(); it != kDriverReferences.rend(); ++it) {
    const DriverReference& ref = *it;
    // Prefilled so that a component left unwritten does not pass as a zero.
    std::vector<double> got(ref.values.size(), -1.0);
    if (ref.kind == 0)
      AMech::SimpleDriverValues(kSimpleP, kSimpleV, kSimpleA, 3, ref.t, ref.order, got.data());
    else if (ref.kind == 1)
      AMech::PolynomialDriverValues(kPolyCoef, kPolyRows, kPolyColumns, ref.t, ref.order, got.data());
    else
      fourier[ref.kind - 2].Evaluate(ref.t, ref.order, got.data());
    const std::string what =
        "kind " + std::to_string(ref.kind) + " t " + std::to_string(ref.t) + " order " + std::to_string(ref.order);
    ExpectNear(got, ref.values, what.c_str());
  }
}

TEST(KinDriverValues, SmallExamples) {
  const double p = 1, v = 2, a = 4;
  double d[3];
  // Each order fills one slot: 1 + 2 * 0.5 + 4 * 0.25 / 2 = 2.5, then 2 + 4 * 0.5 = 4, then 4.
  for (int order = 0; order < 3; ++order) AMech::SimpleDriverValues(&p, &v, &a, 1, 0.5, order, d + order);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{2.5, 4, 4}));

  const double quadratic[] = {1, 2, 3};
  const double t = 0.75;
  for (int order = 0; order < 3; ++order) AMech::PolynomialDriverValues(quadratic, 1, 3, t, order, d + order);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{1 + 2 * t + 3 * t * t, 2 + 6 * t, 6}));
  const double constant = 3.5;
  for (int order = 0; order < 3; ++order) AMech::PolynomialDriverValues(&constant, 1, 1, t, order, d + order);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{3.5, 0, 0}));
}

TEST(KinDriverValues, FourierConstantTermAndItsPhase) {
  // b holds sine coefficients for CosSin but phases for Cos, so b_0 = 7 drops out of the first and
  // turns the constant into 0.5 cos(7) in the second.
  const double a[] = {0.5, 1}, b[] = {7, 0};
  const double w = 2 * std::numbers::pi;
  CFourierDriverValues cosSin;
  cosSin.Configure(FourierSeriesType::CosSin, w, a, b, 1, 2);
  double d = 0;
  cosSin.Evaluate(0.25, 0, &d);
  EXPECT_NEAR(d, 0.5, 1e-15);  // b_0 multiplies sin(0)
  cosSin.Evaluate(0.0, 1, &d);
  EXPECT_EQ(d, 0.0);

  CFourierDriverValues cos;
  cos.Configure(FourierSeriesType::Cos, w, a, b, 1, 2);
  for (const double t : {0.0, 0.25, 0.6}) {
    cos.Evaluate(t, 0, &d);
    EXPECT_NEAR(d, 0.5 * std::cos(7.0) + std::cos(w * t), 1e-14) << t;
    cos.Evaluate(t, 1, &d);
    EXPECT_NEAR(d, -w * std::sin(w * t), 1e-13) << t;  // the constant's phase adds no rate
  }
}

}  // namespace
