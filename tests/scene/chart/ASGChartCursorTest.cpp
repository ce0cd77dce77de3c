// The series cursor: the highlighted segments and the cursor marker, drags
// that snap to recorded points, the plane a drag moves on and the limit of
// the plane fit's point buffer.
#include <gtest/gtest.h>

#include <osg/Plane>
#include <osgManipulator/Projector>
#include <string>
#include <vector>

#include "VynScript/SwitchValue.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/SceneGeometry.h"
#include "scene/chart/ASGChartCursor.h"
#include "tests/scene/chart/ChartSceneTestSupport.h"

namespace {

using charttest::ChartSceneTest;
using charttest::ChildrenOf;
using charttest::ExpectPointNear;
using charttest::Point;

// Indexed as [curve][step]. The tests read curves 0 to 2 and steps 0 to 10 without bounds checks,
// so the included table needs at least three curves of eleven points each.
const std::vector<Point> kChartPoints[] = {
#include "tests/scene/chart/ChartMappingReference.inc"
};

class ChartCursorTest : public ChartSceneTest {
 protected:
  // The study runs before the chart is looked up, so recorded steps exist by the time a test first
  // builds the scene node. The cursor under test is that of the chart's first series.
  void SetUp() override {
    ChartSceneTest::SetUp();
    Run("Main.Study");
    chart_ = Chart("Chart");
    cursor_ = chart_->GetSeries()->GetSeriesList()[0]->GetCursor();
  }
  // Changes the model only; the scene nodes follow at the step taken by the next Node() call. The
  // numbers passed to FindMember are the lengths of the member names and must change with them.
  void SetCursor(int32_t data, int32_t pre, int32_t post) {
    cursor_->SetDataIndex(0, data);
    dynamic_cast<VynValue*>(cursor_->FindMember("PreVisualize", 12))->GetData()->SetInt(pre, 0);
    dynamic_cast<VynValue*>(cursor_->FindMember("PostVisualize", 13))->GetData()->SetInt(post, 0);
  }
  // Makes the chart node on the first call and steps it on every call, so settings made beforehand
  // take effect. A step replaces the chart's part nodes, so fetch the cursor again after each
  // SetCursor instead of keeping an earlier reference.
  asg::ASGChartCursor& Node() {
    if (!node_) {
      node_ = MakeNode(chart_);
      node_->GetNode();
    }
    Step(node_);
    return *node_->GetCursorNodes()[0];
  }

  VynChart* chart_ = nullptr;
  VynChartCursor* cursor_ = nullptr;
  asg::ASGChart* node_ = nullptr;
};

TEST_F(ChartCursorTest, HighlightsTheSegmentsAroundTheDataIndex) {
  struct Case {
    int32_t data, pre, post;
    size_t first, last;  // the highlighted points of each curve
    size_t marker;
  };
  // The highlight runs from data - pre to data + post, cut to the recorded steps 0 to 10. Index 5
  // with 2 and 3 gives 3 to 8; index 10 would reach 13 and stops at 10; index 1 with 4 before
  // would start at -3 and starts at 0.
  const Case cases[] = {
      {5, 2, 3, 3, 8, 5},
      {10, 2, 3, 8, 10, 10},
      {1, 4, 1, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("data index " + std::to_string(c.data));
    SetCursor(c.data, c.pre, c.post);
    const asg::ASGChartCursor& cursor = Node();
    const auto lines = ChildrenOf<asg::ASGPLine2D>(cursor);
    const auto markers = ChildrenOf<asg::ASGPrimitiveMarker>(cursor);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(markers.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      // Both ends are included, so 3 to 8 makes six points. The fatal check also keeps the
      // GetPoint calls below within the line.
      ASSERT_EQ(lines[k]->GetPointCount(), c.last - c.first + 1) << k;
      for (size_t i = c.first; i <= c.last; ++i)
        ExpectPointNear(lines[k]->GetPoint(static_cast<int>(i - c.first)), kChartPoints[k][i], 1e-12, "point");
      ExpectPointNear(markers[k]->GetPosition(), kChartPoints[k][c.marker], 1e-12, "marker");
    }
    // With a marker on each of the three curves, the cursor's own point is the one on curve 0.
    ExpectPointNear(cursor.GetCursorPoint(), kChartPoints[0][c.marker], 1e-12, "cursor point");
    // One row of 11 points from curve 0.
    EXPECT_EQ(cursor.GetGridSize(), (std::pair<int32_t, int32_t>{11, 1}));
  }
}

TEST_F(ChartCursorTest, DragSnapsToTheRecordedPointItReaches) {
  struct Case {
    const char* name;
    int32_t from;
    double spacings;  // along the curve; negative: backwards
    int32_t to;
  };
  // The drag ends at the nearest recorded step: 2 + 1.6 = 3.6 gives 4, 2 + 1.4 = 3.4 gives 3, and
  // 5 - 1.6 = 3.4 gives 3. Targets off the curve stop at its ends, so 9 + 3 gives 10 and 0 - 1
  // gives 0.
  const Case cases[] = {
      {"1.6 spacings on", 2, 1.6, 4},    {"1.4 spacings on", 2, 1.4, 3},      {"0.4 spacings stays", 2, 0.4, 2},
      {"1.6 spacings back", 5, -1.6, 3}, {"past the last point", 9, 3.0, 10}, {"back from the first point", 0, -1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCursor(c.from, 1, 1);
    asg::ASGChartCursor& cursor = Node();
    asg::ASGChartCursorWidget* widget = cursor.GetCursorWidget();
    ASSERT_NE(widget, nullptr);
    const Point s = kChartPoints[0][static_cast<size_t>(c.from)];
    // Curve 0 is straight with equal spacing.
    const Point d{kChartPoints[0][1][0] - kChartPoints[0][0][0], 0, kChartPoints[0][1][2] - kChartPoints[0][0][2]};
    const Point t{s[0] + c.spacings * d[0], s[1] + c.spacings * d[1], s[2] + c.spacings * d[2]};
    // Cleared after Node() has stepped the chart, so the check below sees only what the drag does:
    // the scene counts as changed only if the data index moved.
    container_.SetSceneChanged(false);
    const osg::Vec3d moved = widget->Drag(osg::Vec3d(s[0], s[1], s[2]), osg::Vec3d(t[0], t[1], t[2]));
    const Point result{moved.x(), moved.y(), moved.z()};
    EXPECT_EQ(cursor_->GetDataIndex(0), c.to);
    EXPECT_EQ(container_.IsSceneChanged(), c.to != c.from);
    ExpectPointNear(result, kChartPoints[0][static_cast<size_t>(c.to)], 1e-12, "dragged point");
  }
}

TEST_F(ChartCursorTest, DragPlaneOfA2DChartIsPerpendicularToY) {
  SetCursor(4, 1, 1);
  asg::ASGChartCursor& cursor = Node();
  // The expected normal rests on this precondition: with axis 1 unused the chart lies in the x-z
  // plane, and the drag has to stay in it.
  ASSERT_FALSE(chart_->IsAxisUsed(1));
  asg::ASGChartCursorWidget& widget = *cursor.GetCursorWidget();
  bool created = false;
  osgManipulator::Projector* projector = widget.SetupProjector(nullptr, nullptr, created);
  ASSERT_NE(projector, nullptr);
  EXPECT_NE(dynamic_cast<osgManipulator::PlaneProjector*>(projector), nullptr);
  EXPECT_FALSE(created);
  const asg::ASGPlane* plane = widget.GetPlane();
  ASSERT_NE(plane, nullptr);
  const osg::Plane& p = plane->GetPlane();
  EXPECT_EQ(p.getNormal(), osg::Vec3d(0, 1, 0));
  const Point& at = kChartPoints[0][4];
  EXPECT_NEAR(p.distance(osg::Vec3d(at[0], at[1], at[2])), 0.0, 1e-12);
  // A new plane each call, through the same grid point.
  const osg::Plane& again = widget.GetPlane()->GetPlane();
  EXPECT_EQ(again.getNormal(), osg::Vec3d(0, 1, 0));
  // A cursor index off the grid has no plane: nothing to drag.
  cursor_->SetDataIndex(0, 40);
  // No step is taken after the index change, so the plane is computed from the cursor's current
  // index, and 40 lies beyond the row of 11 points.
  EXPECT_EQ(cursor.ComputeDragPlane(nullptr), nullptr);
}

TEST_F(ChartCursorTest, GridPointBufferRefusesTheFortyFirstPoint) {
  asg::ASGChartCursor& cursor = Node();
  // Larger than the 120 doubles that 40 points take, so the refusal below comes from the limit in
  // AppendGridPoint and the array is never overrun.
  double buffer[130] = {};
  int32_t count = 0;
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(cursor.AppendGridPoint(count, buffer, i % 11, 0)) << i;
  // The count is in doubles, three per point, and a refused point leaves it unchanged.
  EXPECT_EQ(count, 120);
  EXPECT_FALSE(cursor.AppendGridPoint(count, buffer, 0, 0));
  EXPECT_EQ(count, 120);
  // Emptied so that the next refusals can only come from the indices, not from a full buffer.
  count = 0;
  EXPECT_FALSE(cursor.AppendGridPoint(count, buffer, 11, 0)) << "past the row";
  EXPECT_FALSE(cursor.AppendGridPoint(count, buffer, 0, 1)) << "past the rows";
  EXPECT_FALSE(cursor.AppendGridPoint(count, buffer, -1, 0));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cursor.FindNearestGridPoint(kChartPoints[0][7]), (std::pair<int32_t, int32_t>{7, 0}));
}

TEST_F(ChartCursorTest, HiddenCursorDrawsNothingAndCannotBeDragged) {
  fnparam::SetEnumValue(cursor_->GetVisible(), 0);
  asg::ASGChartCursor& cursor = Node();
  EXPECT_EQ(cursor.GetChildCount(), 0u);
  EXPECT_EQ(cursor.GetGridSize(), (std::pair<int32_t, int32_t>{0, 0}));
  asg::ASGChartCursorWidget& widget = *cursor.GetCursorWidget();
  EXPECT_EQ(widget.GetPlane(), nullptr);
  bool created = false;
  EXPECT_EQ(widget.SetupProjector(nullptr, nullptr, created), nullptr);
  // Without a plane the drag hands back its start point.
  EXPECT_EQ(widget.Drag(osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0)), osg::Vec3d(0, 0, 0));
}

}  // namespace
