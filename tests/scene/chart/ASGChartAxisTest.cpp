// The axis node's layout on a chart whose axis limits, unit and number
// format the cases set: tick labels against the NumPy and "%.*f" reference,
// the scale text, the overlap rule, title placement, the label cache and
// the axes that draw no ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "VynScript/SwitchValue.h"
#include "VynStd/ChartAxis.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleNumeric.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/chart/ASGChartAxis.h"
#include "tests/scene/chart/ChartSceneTestSupport.h"

namespace {

using charttest::ChartSceneTest;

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

class ChartAxisTest : public ChartSceneTest {
 protected:
  void SetUp() override {
    ChartSceneTest::SetUp();
    chart_ = Chart("Axes");
    axis_ = chart_->GetAxis(0);
  }
  /// Limits, unit, digits and label scaling of the abscissa axis; size is
  /// the box's length along it.
  void SetAxis(double min, double max, double unit, int digits, double size, bool scale) {
    axis_->GetMin()->GetData()->SetDouble(min, 0);
    axis_->GetMax()->GetData()->SetDouble(max, 0);
    axis_->GetUnit1()->GetUnit()->GetData()->SetDouble(unit, 0);
    axis_->GetUnit1()->GetNumberFormat()->GetDigits()->GetData()->SetInt(digits, 0);
    fnparam::SetEnumValue(axis_->GetUnit1()->GetNumberFormat()->GetScale(), scale ? 1 : 0);
    chart_->SetSizes(size, 1, 1);
  }
  asg::ASGChartAxis& Node() {
    if (!node_) {
      node_ = MakeNode(chart_);
      node_->GetNode();
    }
    Step(node_);
    return *node_->GetAxes()[0];
  }
  /// The attached tick labels: every attached text but the title and the
  /// scale label.
  static std::vector<asg::ASGPrimitiveText*> Labels(const asg::ASGChartAxis& axis) {
    std::vector<asg::ASGPrimitiveText*> out;
    for (asg::ASGPrimitiveText* text : axis.GetTexts())
      if (text != axis.GetTitlePrimitive() && text != axis.GetScaleLabelPrimitive()) out.push_back(text);
    return out;
  }

  VynChart* chart_ = nullptr;
  VynChartAxis* axis_ = nullptr;
  asg::ASGChart* node_ = nullptr;
};

TEST_F(ChartAxisTest, TickLabelsAndPositionsMatchTheReference) {
  for (const TickCase& c : kTickCases) {
    SCOPED_TRACE(c.name);
    SetAxis(c.min, c.max, c.unit, c.digits, c.size, c.divisor != 1.0);
    const asg::ASGChartAxis& axis = Node();
    ASSERT_EQ(axis.GetTicks().values, c.values);
    const std::vector<asg::ASGPrimitiveText*> labels = Labels(axis);
    std::vector<std::string> texts;
    for (const asg::ASGPrimitiveText* label : labels) texts.push_back(label->GetText());
    EXPECT_EQ(texts, c.labels);
    for (size_t k = 0; k < labels.size() && k < c.positions.size(); ++k)
      EXPECT_EQ(labels[k]->GetPosition()[0], c.positions[k]) << k;
  }
}

TEST_F(ChartAxisTest, ScaleTextJoinsTheTitleOrStandsAtTheAxisEnd) {
  SetAxis(0, 2000, 500, 1, 4, true);
  const asg::ASGChartAxis& axis = Node();
  ASSERT_NE(axis.GetTitlePrimitive(), nullptr);
  EXPECT_EQ(axis.GetTitlePrimitive()->GetText(), "time\n(1.0e+03)");
  EXPECT_EQ(axis.GetScaleLabelPrimitive(), nullptr);

  fnparam::SetEnumValue(axis_->GetTitle()->GetVisible(), 0);
  const asg::ASGChartAxis& untitled = Node();
  EXPECT_EQ(std::count(untitled.GetTexts().begin(), untitled.GetTexts().end(), untitled.GetTitlePrimitive()), 0);
  ASSERT_NE(untitled.GetScaleLabelPrimitive(), nullptr);
  EXPECT_EQ(untitled.GetScaleLabelPrimitive()->GetText(), "(1.0e+03)");
  EXPECT_EQ(untitled.GetScaleLabelPrimitive()->GetAlignment(), 15);
  // At the far end, beside the axis by the text space and the tick length.
  const std::array<double, 3> at = untitled.GetScaleLabelPrimitive()->GetPosition();
  EXPECT_EQ(at[0], 4.0);
  EXPECT_DOUBLE_EQ(at[1], 0.03);
  EXPECT_DOUBLE_EQ(at[2], 0.03);
}

TEST_F(ChartAxisTest, OverlappingLabelsLeaveTheFirstAndLast) {
  struct Case {
    const char* name;
    double size;
    size_t labels;
    size_t lines;  // the axis line and two short lines per marked tick
  };
  const Case cases[] = {
      {"crowded", 1e-4, 2, 1 + 2 * 2},
      {"wide", 1e4, 11, 1 + 2 * 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAxis(0, 1, 0.1, 1, c.size, false);
    const asg::ASGChartAxis& axis = Node();
    const std::vector<asg::ASGPrimitiveText*> labels = Labels(axis);
    ASSERT_EQ(labels.size(), c.labels);
    EXPECT_EQ(labels.front()->GetText(), "0.0");
    EXPECT_EQ(labels.back()->GetText(), "1.0");
    EXPECT_EQ(axis.GetLines().size(), c.lines);
  }
}

TEST_F(ChartAxisTest, TitleBesideTheWidestLabelIn2DAndPastTheEndIn3D) {
  SetAxis(0, 1, 0.25, 2, 2, false);
  const asg::ASGChartAxis& axis = Node();
  ASSERT_FALSE(chart_->Is3D());
  const asg::ASGPrimitiveText* title = axis.GetTitlePrimitive();
  ASSERT_NE(title, nullptr);
  double W = 0, H = 0;
  for (const asg::ASGPrimitiveText* label : Labels(axis)) {
    W = std::max(W, label->GetTextSize()[0]);
    H = std::max(H, label->GetTextSize()[1]);
  }
  const double ts = 0.01, to = 0.02;
  const auto size = title->GetTextSize();
  EXPECT_EQ(title->GetAlignment(), 4);
  EXPECT_DOUBLE_EQ(title->GetPosition()[0], 1.0);
  EXPECT_DOUBLE_EQ(title->GetPosition()[1], -2 * ts - to - W - size[0] / 2);
  EXPECT_DOUBLE_EQ(title->GetPosition()[2], -2 * ts - to - H - size[1] / 2);
}

TEST_F(ChartSceneTest, TitlePastTheAxisEndIn3DAndSecondAbscissaLabelsNeverOverlap) {
  VynChart* chart = Chart("Grid");
  charttest::AddGridSerie(chart);
  for (int32_t i = 0; i < 3; ++i) fnparam::SetEnumValue(chart->GetAxis(i)->GetTitle()->GetVisible(), 1);
  // A second abscissa axis far too short for its labels.
  chart->SetSizes(1, 1e-4, 1);
  asg::ASGChart* node = Shown("Grid");
  ASSERT_TRUE(chart->Is3D());
  ASSERT_TRUE(chart->IsAxisUsed(1));
  const auto& sizes = chart->GetSizes();
  for (int32_t a = 0; a < 3; ++a) {
    SCOPED_TRACE(a);
    const asg::ASGChartAxis& axis = *node->GetAxes()[static_cast<size_t>(a)];
    const asg::ASGPrimitiveText* title = axis.GetTitlePrimitive();
    ASSERT_NE(title, nullptr);
    std::array<double, 3> expected{0, 0, 0};
    expected[static_cast<size_t>(a)] = 1.02 * sizes[static_cast<size_t>(a)];
    EXPECT_EQ(title->GetPosition(), expected);
    EXPECT_EQ(title->GetAlignment(), 2);
  }
  // Along y a label takes no length: every tick keeps its label.
  const asg::ASGChartAxis& y = *node->GetAxes()[1];
  size_t labels = 0;
  for (const asg::ASGPrimitiveText* text : y.GetTexts()) labels += text != y.GetTitlePrimitive();
  EXPECT_EQ(labels, y.GetTicks().values.size());
  EXPECT_GE(labels, 3u);
}

TEST_F(ChartAxisTest, UnchangedRebuildMakesNoTextAndTheCacheStaysBounded) {
  SetAxis(0, 1, 0.1, 1, 1, false);
  Node();
  const int64_t made = node_->GetAxes()[0]->GetTextsMade();
  Node();
  EXPECT_EQ(node_->GetAxes()[0]->GetTextsMade(), made);
  // Limits that change every step make new labels every step; the cache
  // keeps those of the last few layouts only.
  size_t largest = 0;
  for (int step = 1; step <= 60; ++step) {
    SetAxis(step, step + 1.0, 0.1, 1, 1, false);
    largest = std::max(largest, Node().GetLabelCacheSize());
  }
  EXPECT_LE(largest, 4u * 11u);
  EXPECT_GT(node_->GetAxes()[0]->GetTextsMade(), 60);
}

TEST_F(ChartAxisTest, AxesThatCannotTickKeepTheirLineAndTitle) {
  struct Case {
    const char* name;
    double min, max, unit;
  };
  const Case cases[] = {
      {"zero unit", 0, 1, 0.0},      {"max equals min", 1, 1, 0.1},
      {"max below min", 2, 1, 0.1},  {"more than 1000 ticks", 0, 1, 1e-4},
      {"NaN maximum", 0, kNaN, 0.1},
  };
  fnparam::SetEnumValue(axis_->GetUnit1()->GetGridLines(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAxis(c.min, c.max, c.unit, 1, 1, false);
    const asg::ASGChartAxis& axis = Node();
    EXPECT_TRUE(axis.GetTicks().values.empty());
    EXPECT_EQ(axis.GetLines().size(), 1u) << "only the axis line";
    ASSERT_EQ(axis.GetTexts().size(), 1u);
    EXPECT_EQ(axis.GetTexts()[0], axis.GetTitlePrimitive());
  }
  // With ticks, each draws two grid lines across the box.
  SetAxis(0, 1, 0.5, 1, 1, false);
  const asg::ASGChartAxis& axis = Node();
  EXPECT_EQ(axis.GetLines().size(), 1u + 2u * 3u + 2u * 3u);
}

}  // namespace
