// "smootherstep" and "smoothramp": the edge tables, checked against the
// closed forms, and the shapes and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynStd/FnArrSmooth.h"
#include "tests/VynStd/FnModel.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row gives the edges, the position v and the answers of both functions. For {2, 4, 3.0} the
// position is (3 - 2) / (4 - 2) = 0.5, so the step is 0.5 and the ramp is the polynomial at 0.25,
// 53/512.
struct Point {
  double e1, e2, v, step, ramp;
};

// Exact values of 6x^5 - 15x^4 + 10x^3: 53/512 at 1/4, 459/512 at 3/4,
// 263/16384 at 1/8 and 4509/16384 at 3/8.
const Point kPoints[] = {
    {0, 1, 0.25, 53.0 / 512, 263.0 / 16384},
    {0, 1, 0.5, 0.5, 53.0 / 512},
    {0, 1, 0.75, 459.0 / 512, 4509.0 / 16384},
    {0, 1, 1.0, 1.0, 0.5},
    {0, 1, 2.0, 1.0, 1.5},
    {0, 1, -1.0, 0.0, 0.0},
    {0, 1, 0.0, 0.0, 0.0},
    {2, 4, 3.0, 0.5, 53.0 / 512},
    {1, 0, -1.0, 1.0, 1.5},
    {1, 0, 0.0, 1.0, 0.5},
    {1, 0, 0.5, 0.5, 53.0 / 512},
    {1, 0, 1.0, 0.0, 0.0},
    {1, 1, 2.0, 1.0, kInf},
    {1, 1, 0.0, 0.0, 0.0},
    {1, 1, 1.0, kNaN, kNaN},
    {0, 1, kNaN, kNaN, kNaN},
};

// NaN is unequal even to itself and would fail EXPECT_EQ, so it is tested for on its own. Other
// values, infinity included, are compared without a tolerance.
void ExpectSame(double actual, double expected, const Point& p) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << p.e1 << " " << p.e2 << " " << p.v;
  else
    EXPECT_EQ(actual, expected) << p.e1 << " " << p.e2 << " " << p.v;
}

TEST(FnArrSmoothMaps, MatchTheEdgeTable) {
  for (const Point& p : kPoints) {
    ExpectSame(CalcSmootherstep(p.e1, p.e2, p.v), p.step, p);
    ExpectSame(CalcSmoothramp(p.e1, p.e2, p.v), p.ramp, p);
  }
}

// smoothramp at v is smootherstep at the half-way point below Edge2.
TEST(FnArrSmoothMaps, TheRampIsTheStepOfHalfThePosition) {
  // Steps of 1/16 and their halves are exact in binary, so no rounding blurs the comparison. The
  // rule ends above 1: at v = 2 the ramp is 1.5, while the step of 1 is 1.0.
  for (double v = -0.5; v < 1.0; v += 0.0625) EXPECT_EQ(CalcSmoothramp(0, 1, v), CalcSmootherstep(0, 1, v / 2)) << v;
}

struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrSmooth : public ::testing::TestWithParam<Case> {};

TEST_P(FnArrSmooth, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// Edges may be Int or Float, and the result takes the shape of the third argument. An array as an
// edge gives its first element: {0, 7} acts as 0, so 2.0 lies at position 2 and the ramp is 1.5.
const Case kCases[] = {
    {"VynFloat r = smootherstep(0.0, 1.0, 0.5);", "VynFloat 0.5"},
    {"VynFloat r = smootherstep(2, 4, 3.0);", "VynFloat 0.5"},
    {"VynFloat r = smootherstep(2, 4.0, {3.0, 5.0, 1.0});", "VynFloat[3] {0.5, 1.0, 0.0}"},
    {"VynFloat r = smootherstep(2.0, 4, {{3.0, 5.0}, {1.0, 4.0}});", "VynFloat[2][2] {{0.5, 1.0}, {0.0, 1.0}}"},
    {"VynFloat r = smoothramp(0.0, 1.0, {1.0, 2.0, 0.0});", "VynFloat[3] {0.5, 1.5, 0.0}"},
    {"VynFloat r = smoothramp({0, 7}, 1, 2.0);", "VynFloat 1.5"},
    {"VynFloat e = linspace(0.0, 1.0, 0); VynFloat r = smoothramp(0.0, 1.0, e);", "VynFloat[0] "},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrSmooth, ::testing::ValuesIn(kCases));

TEST(FnArrSmoothCalls, SmootherstepOfAQuarterIsExact) {
  fntest::FnModel model;
  ASSERT_EQ(model.Load("Main = { VynFloat r = smootherstep(0, 1, 0.25); };"), "");
  const AData* data = model.Evaluate("r");
  // A failed evaluation has to stop the test here, because the next line dereferences data.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(ElementsOf<double>(*data)[0], 53.0 / 512);
}

TEST(FnArrSmoothCalls, RefusesWhatTheyCannotRead) {
  {
    fntest::FnModel model;
    // An Int position is refused even with Int edges, which are accepted beside a Float position.
    EXPECT_NE(model.Result("VynFloat r = smootherstep(0, 1, 1);")
                  .find("Illegal function argument list 'smootherstep'('VynInt','VynInt','VynInt')."),
              std::string::npos);
  }
  fntest::FnModel model;
  // An empty array may be the position, giving an empty result, but not an edge, which needs a
  // first element.
  EXPECT_NE(model.Result("VynFloat e = linspace(0.0, 1.0, 0); VynFloat r = smoothramp(0.0, e, 1.0);")
                .find("Error in function 'smoothramp' :  Argument no. 2 ('VynFloat[0]') :  The argument holds no "
                      "element to read its value from"),
            std::string::npos);
}

}  // namespace
