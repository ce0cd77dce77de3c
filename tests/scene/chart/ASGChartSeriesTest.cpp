// Curves, picking, markers and surface patches of chart series, checked
// against the chart points NumPy computes from the recorded values
// (chart_mapping_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/Study.h"
#include "VynStd/StyleFolder.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/chart/ASGChartSeries.h"
#include "tests/scene/chart/ChartSceneTestSupport.h"

namespace {

using charttest::ChartSceneTest;
using charttest::ChildrenOf;
using charttest::ExpectPointNear;
using charttest::Point;

// Indexed as [curve][step]; the curve test reads curves 0 to 2 at steps 0 to 10 without bounds
// checks.
const std::vector<Point> kChartPoints[] = {
#include "tests/scene/chart/ChartMappingReference.inc"
};

// Copies the points out so that tests can compare whole lines or use front() and back().
std::vector<Point> PointsOf(const asg::ASGPLine2D& line) {
  std::vector<Point> out;
  for (size_t i = 0; i < line.GetPointCount(); ++i) out.push_back(line.GetPoint(static_cast<int>(i)));
  return out;
}

TEST_F(ChartSceneTest, EachCurveIsOnePolylineOfTheRecordedPoints) {
  Run("Main.Study");
  asg::ASGChart* node = Shown("Chart");
  const asg::ASGChartSeries& series = *node->GetSeriesNodes()[0];
  const auto lines = ChildrenOf<asg::ASGPLine2D>(series);
  ASSERT_EQ(lines.size(), 3u);
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const asg::ASGPLine2D& line = *lines[static_cast<size_t>(k)];
    // Picking depends on this way back from a drawn line to its curve index.
    EXPECT_EQ(series.CurveOfPrimitive(&line), k);
    EXPECT_FALSE(line.GetLineSmooth());
    const std::vector<Point> points = PointsOf(line);
    ASSERT_EQ(points.size(), 11u);
    for (size_t i = 0; i < points.size(); ++i)
      ExpectPointNear(points[i], kChartPoints[k][i], 1e-12, "step " + std::to_string(i));
  }
  EXPECT_EQ(series.GetCurveMap().size(), 3u);
}

TEST_F(ChartSceneTest, CurveLeavingTheBoxSplitsAtItsEdge) {
  Run("Main.Study");
  asg::ASGChart* node = Shown("Clipped");
  const asg::ASGChartSeries& series = *node->GetSeriesNodes()[0];
  const auto lines = ChildrenOf<asg::ASGPLine2D>(series);
  ASSERT_EQ(lines.size(), 2u);
  // Both pieces lead back to curve 0, so a pick on either side of the gap names the same curve.
  for (const asg::ASGPLine2D* line : lines) EXPECT_EQ(series.CurveOfPrimitive(line), 0);
  // 4 t (1 - t) passes 0.8 between steps 2 and 3 and again between 7 and 8:
  // the first line ends on the box top, the second starts there.
  const std::vector<Point> a = PointsOf(*lines[0]);
  const std::vector<Point> b = PointsOf(*lines[1]);
  // Steps 0, 1 and 2 plus the edge point; the second line has the edge point plus steps 8, 9 and
  // 10.
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_NEAR(a.back()[2], 1.0, 1e-12);
  EXPECT_NEAR(b.front()[2], 1.0, 1e-12);
  // Where the chord from step 2 to step 3 meets the top, and the one from 7 to 8.
  const double z2 = 4 * 0.2 * 0.8 / 0.8;
  // Heights are in box units, value / 0.8: step 2 gives 0.64 / 0.8 = 0.8 and step 3 gives 0.84 /
  // 0.8 = 1.05. The chord reaches 1.0 after 0.2 / 0.25 = 0.8 of a step, at x = 0.28. The parabola
  // is symmetric about 0.5, so the second line starts at x = 0.72.
  const double z3 = 4 * 0.3 * 0.7 / 0.8;
  EXPECT_NEAR(a.back()[0], 0.2 + 0.1 * (1.0 - z2) / (z3 - z2), 1e-12);
  EXPECT_NEAR(b.front()[0], 0.8 - 0.1 * (1.0 - z2) / (z3 - z2), 1e-12);
}

TEST_F(ChartSceneTest, SingleRecordedStepIsAHorizontalLine) {
  Run("Main.Once");
  asg::ASGChart* node = Shown("Flat");
  const asg::ASGChartSeries& series = *node->GetSeriesNodes()[0];
  const auto lines = ChildrenOf<asg::ASGPLine2D>(series);
  ASSERT_EQ(lines.size(), 1u);
  // One step gives one value and no extent in x, so the line spans the box from 0 to 1 at that
  // value's height.
  EXPECT_EQ(PointsOf(*lines[0]), (std::vector<Point>{{0, 0, 0.5}, {1, 0, 0.5}}));
  EXPECT_EQ(series.CurveOfPrimitive(lines[0]), -1) << "the flat line is not pickable";
}

// No study is run here. The series and marker nodes are still made, one per series and curve, but
// stay without children.
TEST_F(ChartSceneTest, NothingRecordedDrawsNothing) {
  asg::ASGChart* node = Shown("Chart");
  ASSERT_EQ(node->GetSeriesNodes().size(), 2u);
  EXPECT_EQ(node->GetSeriesNodes()[0]->GetChildCount(), 0u);
  EXPECT_EQ(node->GetMarkerCurveNodes()[0]->GetChildCount(), 0u);
}

TEST_F(ChartSceneTest, PickTextNamesTheCurveAndThePickedValues) {
  Run("Main.Study");
  asg::ASGChart* node = Shown("Chart");
  asg::ASGChartSeries& series = *node->GetSeriesNodes()[0];
  const auto lines = ChildrenOf<asg::ASGPLine2D>(series);
  ASSERT_EQ(lines.size(), 3u);
  VynChartSerie* serie = series.GetSeriesObject();
  // Curve 1 (2 t) at step 2: t = 0.2, value 0.4.
  const std::string expected = "Valueaxis: " + serie->GetCurve(1).name +
                               "\nAbscissaaxis: " + serie->GetAbscissaColumn(0).name +
                               "\nValue: 4.000e-01"
                               "\nAbscissa: 2.000e-01";
  // The position picked is in chart units; the text shows it converted back to data values with
  // three decimals in exponent form.
  EXPECT_EQ(series.GetLinkedObjectName(lines[1], lines[1]->GetPoint(2)), expected);
  EXPECT_EQ(serie->GetCurve(1).name.empty(), false);
  // The way back from chart to data: step 5 is t = 0.5, where curve 2 has the value 1.0, and the
  // middle component is 0.
  const auto data = series.ToDataCoordinates(lines[2]->GetPoint(5));
  ExpectPointNear(data, {0.5, 0.0, 1.0}, 1e-12, "data of curve 2 at step 5");
  // A primitive of no curve names nothing.
  asg::ASGPLine2D stray(&container_, &series, true);
  // The line is constructed with the series but is not in its curve map, and the map is what
  // decides whether a primitive can be named.
  EXPECT_EQ(series.GetLinkedObjectName(&stray, {0, 0, 0}), "");
  EXPECT_EQ(series.CurveOfPrimitive(&stray), -1);
}

// Turns marker positions back into step numbers: x / scale is t, and steps are 0.1 apart in t. At
// scale 2, x = 0.6 gives t = 0.3 and step 3. Rounding removes the floating-point remainder, so the
// lists can be compared exactly.
std::vector<double> MarkerAbscissae(const asg::ASGPrimitiveMarkerSet& markers, double scale) {
  std::vector<double> out;
  for (const asg::ASGPrimitiveMarkerSet::Point& p : markers.GetPoints()) out.push_back(std::round(p[0] / scale * 10.0));
  return out;
}

TEST_F(ChartSceneTest, MarkersSkipPointsButKeepTheEnds) {
  Run("Main.Ten");
  Run("Main.Study");
  struct Case {
    const char* chart;
    size_t curve;
    double xScale;  // chart units per unit of t
    std::vector<double> steps;
    int32_t kind;
  };
  // The last point keeps its marker even when the stride misses it: every third step of 0 to 10
  // gives 0, 3, 6, 9, and then 10 is added. A stride of 2 lands on 10 by itself, and on the
  // Markers chart a stride of 3 ends on 9, so neither gains an extra marker.
  const Case cases[] = {
      {"Markers", 0, 1.0, {0, 3, 6, 9}, 2},
      {"Chart", 0, 2.0, {0, 3, 6, 9, 10}, 1},
      {"Chart", 1, 2.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
      {"Chart", 2, 2.0, {0, 2, 4, 6, 8, 10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chart) + " curve " + std::to_string(c.curve));
    asg::ASGChart* node = Shown(c.chart);
    const asg::ASGChartMarkerCurve& curve = *node->GetMarkerCurveNodes()[c.curve];
    // The curve's markers are one geometry.
    const auto sets = ChildrenOf<asg::ASGPrimitiveMarkerSet>(curve);
    ASSERT_EQ(curve.GetChildCount(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(MarkerAbscissae(*sets[0], c.xScale), c.steps);
    EXPECT_EQ(sets[0]->GetKind(), c.kind);
  }
  // Series B of Chart has no markers switched on.
  EXPECT_EQ(Shown("Chart")->GetMarkerCurveNodes()[3]->GetChildCount(), 0u);
}

TEST_F(ChartSceneTest, TwoParameterStudyGivesLinesBothWaysAndAPatch) {
  VynChart* chart = Chart("Grid");
  VynChartSerie* serie = charttest::AddGridSerie(chart);
  // Set before the node is made, so the first step already builds the patch.
  fnparam::SetEnumValue(dynamic_cast<VynValue*>(serie->GetSurfaces()->FindMember("Visible", 7)), 1);
  asg::ASGChart* node = Shown("Grid");
  ASSERT_EQ(node->GetSeriesNodes().size(), 1u);
  const auto lines = ChildrenOf<asg::ASGPLine2D>(*node->GetSeriesNodes()[0]);
  std::vector<size_t> lengths;
  for (const asg::ASGPLine2D* line : lines) lengths.push_back(line->GetPointCount());
  // The grid has 5 steps in t and 4 in p: first come four lines of five points along t, one per p,
  // then five lines of four points along p, one per t.
  EXPECT_EQ(lengths, (std::vector<size_t>{5, 5, 5, 5, 4, 4, 4, 4, 4}));
  const auto patches = ChildrenOf<asg::ASGChartSurface>(*node->GetSurfaceNodes()[0]);
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0]->GetLinkedObject(), serie);
  const auto surfaces = ChildrenOf<asg::ASGPrimitiveSurface>(*patches[0]);
  ASSERT_EQ(surfaces.size(), 1u);
  // 5 x 4 points enclose 4 x 3 = 12 cells; at two triangles each that is 24 triangles with three
  // vertices of their own.
  EXPECT_EQ(surfaces[0]->GetVertexCount(), 24u * 3u);
  // The first line runs along t at p = 0: its points are the chart points
  // of (i, 0, 100 i).
  const auto& low = chart->GetLow();
  // Chart units are (value - low) * scale on each axis. Reading both from the chart keeps the
  // check independent of the limits chosen for this data.
  const auto& scale = chart->GetScale();
  for (int i = 0; i < 5; ++i)
    ExpectPointNear(lines[0]->GetPoint(i),
                    {(i - low[0]) * scale[0], (0 - low[1]) * scale[1], (100 * i - low[2]) * scale[2]}, 1e-12,
                    "grid point " + std::to_string(i));
  // The model outlives the chart nodes, so the series added here is detached from its scene node
  // before the fixture destroys that node.
  chart->GetSeries()->GetSeriesList()[0]->SetSceneNode(nullptr);
}

}  // namespace
