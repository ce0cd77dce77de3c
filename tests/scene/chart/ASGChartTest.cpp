// The chart node's tree of part nodes over the steps of a run, its pose and
// origin shift, and the legend and title overlays.
#include <gtest/gtest.h>

#include <osg/MatrixTransform>
#include <osg/Matrixd>
#include <osg/Projection>
#include <string>

#include "VynScript/SwitchValue.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/chart/ASGChartAxis.h"
#include "scene/chart/ASGChartCursor.h"
#include "scene/chart/ASGChartLegend.h"
#include "scene/chart/ASGChartSeries.h"
#include "tests/scene/chart/ChartSceneTestSupport.h"

namespace {

using charttest::ChartSceneTest;
using charttest::ChildrenOf;
using charttest::Point;

struct PartCounts {
  size_t children, series, markerCurves, surfaces, cursors;
};

PartCounts CountParts(const asg::ASGChart& node) {
  return {node.GetChildCount(), node.GetSeriesNodes().size(), node.GetMarkerCurveNodes().size(),
          node.GetSurfaceNodes().size(), node.GetCursorNodes().size()};
}

void ExpectCounts(const asg::ASGChart& node, const PartCounts& expected, const char* when) {
  const PartCounts got = CountParts(node);
  EXPECT_EQ(got.children, expected.children) << when;
  EXPECT_EQ(got.series, expected.series) << when;
  EXPECT_EQ(got.markerCurves, expected.markerCurves) << when;
  EXPECT_EQ(got.surfaces, expected.surfaces) << when;
  EXPECT_EQ(got.cursors, expected.cursors) << when;
}

TEST_F(ChartSceneTest, PartNodesFollowTheSeriesAtEveryStep) {
  Run("Main.Study");
  VynChart* chart = Chart("Chart");
  asg::ASGChart* node = MakeNode(chart);
  // Construction: three axes (each the node of its axis folder), legend, title.
  ExpectCounts(*node, {5, 0, 0, 0, 0}, "after construction");
  ASSERT_EQ(node->GetAxes().size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chart->GetAxis(i)->GetSceneNode(), node->GetAxes()[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(node->GetAxes()[static_cast<size_t>(i)]->GetAxisIndex(), i);
  }
  EXPECT_NE(node->GetLegend(), nullptr);
  EXPECT_NE(node->GetTitle(), nullptr);
  EXPECT_EQ(node->GetSizeScale(), 1.0);
  node->GetNode();

  // Two steps over two series of three curves: the first step's parts are
  // replaced, not kept beside the new ones.
  Step(node);
  const asg::ASGChartSeries* first = node->GetSeriesNodes().front();
  Step(node);
  ExpectCounts(*node, {5 + 2 + 6 + 2 + 2, 2, 6, 2, 2}, "after two steps");
  EXPECT_EQ(Chart("Chart")->GetSeries()->GetSeriesList()[1]->GetSceneNode(), node->GetSeriesNodes()[1]);
  EXPECT_EQ(chart->GetSeries()->GetSeriesList()[0]->GetCursor()->GetSceneNode(), node->GetCursorNodes()[0]);
  EXPECT_EQ(node->GetGroup()->getNumChildren(), node->GetChildCount());
  (void)first;

  // A step without flag2 moves the node only: the same part nodes, and the
  // chart's limits are not recomputed.
  const std::vector<asg::ASGChartSeries*> before = node->GetSeriesNodes();
  chart->GetAxis(2)->GetMax()->GetData()->SetDouble(7.0, 0);
  node->Update(true, false, true);
  EXPECT_EQ(node->GetSeriesNodes(), before);
  EXPECT_EQ(chart->GetHigh()[2], 2.5);
  ExpectCounts(*node, {17, 2, 6, 2, 2}, "after a step without flag2");
}

TEST_F(ChartSceneTest, ChartWithoutSeriesKeepsAxesLegendAndTitle) {
  asg::ASGChart* node = Shown("Grid");
  ExpectCounts(*node, {5, 0, 0, 0, 0}, "no series");
}

TEST_F(ChartSceneTest, HiddenChartStaysHiddenAcrossRebuilds) {
  Run("Main.Study");
  asg::ASGChart* node = MakeNode(Chart("Chart"));
  node->SetVisible(false, 1, 0);
  EXPECT_FALSE(node->IsShown());
  Step(node);
  Step(node);
  ASSERT_EQ(node->GetSeriesNodes().size(), 2u);
  for (asg::ASGObject* part : node->GetChildren()) EXPECT_FALSE(part->IsVisible(2));
  // Its curves are drawn, only hidden.
  EXPECT_FALSE(node->GetSeriesNodes()[0]->GetCurveMap().empty());

  // Shown again, the next rebuild keeps it shown.
  node->SetVisible(true, 1, 0);
  Step(node);
  EXPECT_TRUE(node->IsShown());
  EXPECT_TRUE(node->GetSeriesNodes()[0]->IsVisible(2));
}

TEST_F(ChartSceneTest, OriginShiftComesBeforeThePose) {
  VynChart* chart = Chart("Frame.Shifted");
  asg::ASGChart* node = MakeNode(chart);
  // The frame's pose arrays are written in place, as the mechanical model
  // writes them each step.
  auto* frame = dynamic_cast<VynTestFrame*>(Main().FindObject("Frame"));
  ASSERT_NE(frame, nullptr);
  double* position = const_cast<double*>(frame->GetPosition());
  position[0] = position[1] = position[2] = 1.0;
  Step(node);
  EXPECT_EQ(chart->GetOffset(), (std::array<double, 3>{2, 0, 0}));
  const osg::Vec3d mapped = osg::Vec3d(0, 0, 0) * node->GetTransform()->getMatrix();
  EXPECT_EQ(mapped, osg::Vec3d(3, 1, 1));
  EXPECT_EQ(node->GetPosition(), (std::array<double, 3>{1, 1, 1}));
}

TEST_F(ChartSceneTest, FactoryMakesTheChartNode) {
  VynChart* chart = Chart("Chart");
  asg::ASGCompositeObject* made = chart->CreateSceneNode(&container_, nullptr, true);
  std::unique_ptr<asg::ASGCompositeObject> owned(made);
  auto* node = dynamic_cast<asg::ASGChart*>(made);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetChartObject(), chart);
  EXPECT_EQ(node->GetLinkedObject(), chart);
  EXPECT_EQ(chart->GetSceneNode(), made);
  chart->SetSceneNode(nullptr);
}

// ---- Legend and title ----

struct LegendRow {
  double h;
  std::string label;
};

TEST_F(ChartSceneTest, LegendListsEveryCurveInRows) {
  Run("Main.Study");
  asg::ASGChart* node = Shown("Legend");
  asg::ASGChartLegend& legend = *node->GetLegend();
  const auto texts = ChildrenOf<asg::ASGPrimitiveText>(legend);
  const auto lines = ChildrenOf<asg::ASGPLine2D>(legend);
  const auto markers = ChildrenOf<asg::ASGPrimitiveMarker>(legend);
  const LegendRow rows[] = {{0.75, "A"}, {0.5, "B[0]"}, {0.25, "B[1]"}};
  ASSERT_EQ(texts.size(), 3u);
  ASSERT_EQ(lines.size(), 4u);  // the border and one sample per row
  ASSERT_EQ(markers.size(), 6u);
  EXPECT_EQ(lines[0]->GetPoint(0), (asg::ASGPLine2D::Point{static_cast<double>(0.8f), 0, 0}));
  EXPECT_EQ(lines[0]->GetPoint(1), (asg::ASGPLine2D::Point{static_cast<double>(0.8f), 1, 0}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i]->GetText(), rows[i].label);
    EXPECT_EQ(texts[i]->GetPosition()[1], rows[i].h) << rows[i].label;
    EXPECT_EQ(texts[i]->GetPosition()[0], static_cast<double>(0.9f));
    EXPECT_EQ(lines[i + 1]->GetPoint(0)[1], rows[i].h);
    EXPECT_EQ(markers[2 * i]->GetPosition()[1], rows[i].h);
  }
  // The legend is an overlay of the unit square.
  EXPECT_EQ(legend.GetNode(), legend.GetProjection()->asGroup());
}

TEST_F(ChartSceneTest, PartsBuiltOutsideAStepAreDrawnInPlace) {
  // A renderer attaching the scene after the step's update asks the
  // legend for its node with all the container's update flags off: its
  // parts, made anew then, were left at the origin at scale 1, and a
  // legend marker covered a quarter of the picture.
  Run("Main.Study");
  asg::ASGContainer* container = app_.GetModelViewGraph();
  ASSERT_NE(container, nullptr);
  app_.AddSceneViewer();
  loadtest::CaptureOutput([&] { app_.UpdateScene(); });
  app_.RemoveSceneViewer();
  container->EnsureRootNode();
  auto* node = dynamic_cast<asg::ASGChart*>(Chart("Legend")->GetSceneNode());
  ASSERT_NE(node, nullptr);
  const asg::ASGChartLegend& legend = *node->GetLegend();
  const auto markers = ChildrenOf<asg::ASGPrimitiveMarker>(legend);
  const auto texts = ChildrenOf<asg::ASGPrimitiveText>(legend);
  ASSERT_EQ(markers.size(), 6u);
  ASSERT_EQ(texts.size(), 3u);
  auto placedAt = [](const asg::ASGPrimitive& primitive) {
    const osg::Vec3d at = osg::Matrixd(primitive.GetPoseMatrix().data()).getTrans();
    return Point{at.x(), at.y(), at.z()};
  };
  for (const asg::ASGPrimitiveMarker* marker : markers) {
    EXPECT_EQ(placedAt(*marker), marker->GetPosition());
    EXPECT_NEAR(osg::Matrixd(marker->GetPoseMatrix().data())(0, 0), 0.02, 1e-12);
  }
  for (const asg::ASGPrimitiveText* text : texts) EXPECT_EQ(placedAt(*text), text->GetPosition());
}

TEST_F(ChartSceneTest, LegendShowsALongSeriesTitleWhole) {
  Run("Main.Study");
  VynChart* chart = Chart("Legend");
  const std::string title(300, 'x');
  chart->GetSeries()->GetSeriesList()[0]->GetTitle()->GetData()->SetString(title.c_str(), 0);
  asg::ASGChart* node = Shown("Legend");
  const auto texts = ChildrenOf<asg::ASGPrimitiveText>(*node->GetLegend());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->GetText(), title);
}

TEST_F(ChartSceneTest, LegendWithoutCurvesShowsTheBorderOnly) {
  VynChart* chart = Chart("Grid");
  fnparam::SetEnumValue(chart->GetLegend()->GetVisible(), 1);
  asg::ASGChart* node = Shown("Grid");
  EXPECT_EQ(node->GetLegend()->GetChildCount(), 1u);
  EXPECT_EQ(ChildrenOf<asg::ASGPLine2D>(*node->GetLegend()).size(), 1u);
  // Switched off, it draws nothing.
  fnparam::SetEnumValue(chart->GetLegend()->GetVisible(), 0);
  Step(node);
  EXPECT_EQ(node->GetLegend()->GetChildCount(), 0u);
}

TEST_F(ChartSceneTest, TitleStandsAboveTheBoxCentre) {
  VynChart* chart = Chart("Axes");
  asg::ASGChart* node = Shown("Axes");
  const auto texts = ChildrenOf<asg::ASGPrimitiveText>(*node->GetTitle());
  ASSERT_EQ(texts.size(), 1u);
  const auto& size = chart->GetSizes();
  EXPECT_EQ(texts[0]->GetText(), "Axes");
  EXPECT_EQ(texts[0]->GetPosition(), (std::array<double, 3>{0.5 * size[0], 0.5 * size[1], 1.025 * size[2]}));
  EXPECT_EQ(texts[0]->GetAlignment(), 5);
  fnparam::SetEnumValue(chart->GetStyle()->GetTitle()->GetVisible(), 0);
  Step(node);
  EXPECT_EQ(node->GetTitle()->GetChildCount(), 0u);
}

}  // namespace
