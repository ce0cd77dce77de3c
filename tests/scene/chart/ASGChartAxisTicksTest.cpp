// Tick lists and label decimals of chart axes against the NumPy reference
// (axis_ticks_reference.py), and the ranges and steps that draw no ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/chart/ASGChartAxis.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TickCase {
  const char* name;
  double min, max, unit, size;
  int digits;
  double divisor;
  double step;
  int decimals;
  std::vector<double> values;
  std::vector<double> positions;
  std::vector<std::string> labels;
};

const TickCase kTickCases[] = {
#include "tests/scene/chart/AxisTicksReference.inc"
};

TEST(ChartAxisTicks, ValuesPositionsAndDecimalsMatchTheReference) {
  for (const TickCase& c : kTickCases) {
    SCOPED_TRACE(c.name);
    const asg::AxisTicks ticks = asg::ComputeAxisTicks(c.min, c.max, c.unit, c.size);
    EXPECT_EQ(ticks.step, c.step);
    // Running sums: the same additions in the same order give the same bits.
    EXPECT_EQ(ticks.values, c.values);
    EXPECT_EQ(ticks.positions, c.positions);
    EXPECT_EQ(asg::CountTickDecimals(ticks.step, c.divisor), c.decimals);
  }
}

TEST(ChartAxisTicks, DegenerateRangesAndStepsDrawNoTicks) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double min, max, unit;
  };
  const Case cases[] = {
      {"zero unit", 0, 1, 0.0},        {"max equals min", 2, 2, -1},
      {"max below min", 3, 1, 0.5},    {"infinite unit", 0, 1, inf},
      {"NaN limit", kNaN, 1, 0.1},     {"infinite range", -inf, inf, -1},
      {"a million ticks", 0, 1, 1e-6}, {"one tick past the cap", 0, 1000, 1.0},
  };
  for (const Case& c : cases) {
    const asg::AxisTicks ticks = asg::ComputeAxisTicks(c.min, c.max, c.unit, 1.0);
    EXPECT_TRUE(ticks.values.empty()) << c.name;
    EXPECT_TRUE(ticks.positions.empty()) << c.name;
  }
  // The cap itself still draws.
  EXPECT_EQ(asg::ComputeAxisTicks(0, 999, 1.0, 1.0).values.size(), 1000u);
  // A unit larger than the range leaves the multiples of it inside: here 0.
  EXPECT_EQ(asg::ComputeAxisTicks(-0.5, 0.5, 5.0, 1.0).values, (std::vector<double>{0.0}));
  EXPECT_TRUE(asg::ComputeAxisTicks(0.5, 0.9, 5.0, 1.0).values.empty());
}

TEST(ChartAxisTicks, DecimalsOfStepsOfEveryPower) {
  struct Case {
    double step, divisor;
    int decimals;
  };
  const Case cases[] = {{0.25, 1, 2},   {0.1, 1, 1}, {2.5, 1, 1},      {5, 1, 0},
                        {500, 1000, 1}, {0.0, 1, 0}, {1e-3 * 2, 1, 3}, {kNaN, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(asg::CountTickDecimals(c.step, c.divisor), c.decimals) << c.step << " / " << c.divisor;
}

}  // namespace
