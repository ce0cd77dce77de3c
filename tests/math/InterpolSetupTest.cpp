/*
 * Checks how a specification is turned into an interpolation function and how that function is
 * then evaluated. ConfigureInterpol returns a list of messages and hands the function back through
 * its second argument; EvaluateInterpol works on that function and returns something that tests
 * false on success and otherwise carries a text. A table covers the messages for unusual
 * specifications, where type 5 marks a refusal and type 3 a setting that was adapted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/InternParamInterpol.h"
#include "math/InterpolSetup.h"

namespace {

using AMath::FunMsgList;
using AMath::InterpolSpec;
using AMath::InterpolType;

// Here a row is one component and a column one point: the data {0, 10} with one row gives two
// columns, which must match the two elements of T. Zero rows give zero columns, which avoids
// dividing by zero for an empty specification.
InterpolSpec Spec(InterpolType type, const std::vector<double>& T, const std::vector<double>& data, int rows) {
  InterpolSpec spec;
  spec.type = type;
  spec.T = T;
  spec.data = data;
  spec.rows = rows;
  spec.columns = rows > 0 ? static_cast<int>(data.size()) / rows : 0;
  return spec;
}

std::string Texts(const FunMsgList& messages) {
  std::string all;
  for (const auto& m : messages) all += std::to_string(m.type) + ":" + m.text + "|";
  return all;
}

TEST(InterpolSetup, PiecewiseLinearExample) {
  const std::vector<double> T = {0, 1}, data = {0, 10};
  std::unique_ptr<AInterpolFunction> f;
  ASSERT_EQ(Texts(AMath::ConfigureInterpol(Spec(InterpolType::PiecewiseLinear, T, data, 1), f)), "");
  double out = 0;
  // The last argument is true in the calls where t differs from the call before, and false where
  // another order is read at the same t.
  ASSERT_FALSE(AMath::EvaluateInterpol(*f, 0.25, 0, &out, true));
  EXPECT_EQ(out, 2.5);
  ASSERT_FALSE(AMath::EvaluateInterpol(*f, 0.25, 1, &out, false));
  EXPECT_EQ(out, 10);
  ASSERT_FALSE(AMath::EvaluateInterpol(*f, 0.25, 2, &out, false));
  EXPECT_EQ(out, 0);
  // Beyond the last point the value stays at 10 and the slope drops from 10 to 0; no message is
  // given, unlike for the Bezier curve.
  ASSERT_FALSE(AMath::EvaluateInterpol(*f, 2, 0, &out, true));
  EXPECT_EQ(out, 10);
  ASSERT_FALSE(AMath::EvaluateInterpol(*f, 2, 1, &out, false));
  EXPECT_EQ(out, 0);
}

TEST(InterpolSetup, BezierRefusesExtrapolation) {
  const std::vector<double> T = {0, 1}, data = {0, 10};
  std::unique_ptr<AInterpolFunction> f;
  ASSERT_EQ(Texts(AMath::ConfigureInterpol(Spec(InterpolType::Bezier, T, data, 1), f)), "");
  double out = 0;
  EXPECT_EQ(AMath::EvaluateInterpol(*f, 1 + 1e-9, 0, &out, true)->text,
            "Parameter has an invalid value for this interpolation; extrapolations are not allowed.");
  EXPECT_FALSE(AMath::EvaluateInterpol(*f, 1, 0, &out, true));
  EXPECT_NEAR(out, 10, 1e-12);
  // The parameter 1 was accepted just before, so this failure comes from the order 3 and has its
  // own text.
  EXPECT_EQ(AMath::EvaluateInterpol(*f, 1, 3, &out, false)->text, "Interpolation failed !");
}

TEST(InterpolSetup, ConfigurationMessages) {
  const std::vector<double> three = {0, 1, 2}, twice = {0, 0, 1}, one = {5}, data3 = {1, 2, 3}, data1 = {7};
  struct Case {
    const char* name;
    InterpolSpec spec;
    const char* texts;
  };
  // Takes the specification by value, so the edit changes a copy and a case can state just what
  // differs from a plain specification.
  auto with = [](InterpolSpec s, auto edit) {
    edit(s);
    return s;
  };
  // Some cases show which check comes first. "single point" sets the B-spline order flag for a
  // Bezier curve, yet reports just the fallback to a constant. "B-spline order decreased" leaves
  // the order at its default, which must therefore exceed three. The constant function accepts the
  // repeated times that the piecewise linear one refuses.
  const Case cases[] = {
      {"no points", Spec(InterpolType::Bezier, {}, {}, 0),
       "5:Data points must be specified by either 'FileName' or by initialization of both 'T' and 'Data'|"},
      {"file without points", with(Spec(InterpolType::Bezier, {}, {}, 0), [](auto& s) { s.fileNameSet = true; }),
       "5:An empty parameter array, T, is not allowed for an interpolation|"},
      {"columns", with(Spec(InterpolType::Bezier, three, data3, 1), [](auto& s) { s.columns = 2; }),
       "5:The matrix must contain the same number of columns as T has elements, i.e., the number of data and "
       "parameter values must match|"},
      {"B-spline order decreased", Spec(InterpolType::Bspline, three, data3, 1),
       "3:The order of the B-spline interpolation cannot exceed the number of data points. The order used internally "
       "has been decreased to the amount of data points.|"},
      {"order without B-spline",
       with(Spec(InterpolType::PiecewiseLinear, three, data3, 1), [](auto& s) { s.bsplineOrderSet = true; }),
       "5:'BsplineOrder' can only be set for Type=Bspline.|"},
      {"order 1",
       with(Spec(InterpolType::Bspline, three, data3, 1),
            [](auto& s) {
              // The value and the flag are set together, as the flag is what marks the order as
              // given.
              s.bsplineOrder = 1;
              s.bsplineOrderSet = true;
            }),
       "5:The order of the B-spline interpolation must be at least 2.|"},
      {"order 0",
       with(Spec(InterpolType::Bspline, three, data3, 1),
            [](auto& s) {
              // Zero is refused like 1 and is not read as an order left unset.
              s.bsplineOrder = 0;
              s.bsplineOrderSet = true;
            }),
       "5:The order of the B-spline interpolation must be at least 2.|"},
      {"single point", with(Spec(InterpolType::Bezier, one, data1, 1), [](auto& s) { s.bsplineOrderSet = true; }),
       "3:The time array T must have at least two elements for a proper interpolation. A constant function will be "
       "used instead|"},
      {"single point constant", Spec(InterpolType::ConstantValue, one, data1, 1), ""},
      {"not increasing", Spec(InterpolType::PiecewiseLinear, twice, data3, 1),
       "5:Parameter values are not monotonically increasing.|"},
      {"constant ignores order", Spec(InterpolType::ConstantValue, twice, data3, 1), ""},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty pointer, so no function is carried over from the case before.
    std::unique_ptr<AInterpolFunction> f;
    EXPECT_EQ(Texts(AMath::ConfigureInterpol(c.spec, f)), c.texts) << c.name;
  }
}

TEST(InterpolSetup, BsplineOrderFallsToThePointCount) {
  const std::vector<double> T = {0, 1, 2}, data = {1, 2, 3};
  std::unique_ptr<AInterpolFunction> f;
  AMath::ConfigureInterpol(Spec(InterpolType::Bspline, T, data, 1), f);
  // The checked cast has to succeed before the unchecked one on the next line may be used, hence
  // ASSERT.
  ASSERT_NE(dynamic_cast<ABsplineInterpol*>(f.get()), nullptr);
  EXPECT_EQ(static_cast<ABsplineInterpol&>(*f).GetOrder(), 3);
}

TEST(InterpolSetup, FileAndPointsExcludeEachOther) {
  EXPECT_EQ(AMath::CheckInterpolSources(true, true, false)->text,
            "Data points cannot be specified by both 'FileName' and by initialization of 'T' and 'Data'");
  // A file name together with either T or data alone is already a conflict. A file name by itself
  // passes, and so do T and data without one.
  EXPECT_TRUE(AMath::CheckInterpolSources(true, false, true));
  EXPECT_FALSE(AMath::CheckInterpolSources(true, false, false));
  EXPECT_FALSE(AMath::CheckInterpolSources(false, true, true));
}

}  // namespace
