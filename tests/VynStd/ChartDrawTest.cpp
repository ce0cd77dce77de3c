// Drawing a chart's curves through a recording GL table: strips per curve
// and abscissa dimension, line styles, the GL state left behind, clipping
// against a reference clipper, and the picking of marker points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "VynStd/ChartGL.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleMembers.h"
#include "tests/VynStd/ChartTestSupport.h"

namespace {

using charttest::ChartTest;
using Point = std::array<double, 3>;

/// What the chart asked of GL, and the state it left.
struct GLRecord {
  std::vector<std::string> calls;  // "color r,g,b", "width w", "enable", "disable", "stipple f p", "begin", "end"
  std::vector<std::vector<Point>> strips;
  std::vector<AChartMarker> markers;
  double width = 1.0;
  bool stippling = false;
  bool open = false;
};
GLRecord gGL;

std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

AChartGLTable RecordingTable() {
  AChartGLTable table;
  table.color3dv = [](const double* c) {
    gGL.calls.push_back("color " + Number(c[0]) + "," + Number(c[1]) + "," + Number(c[2]));
  };
  table.lineWidth = [](float w) {
    gGL.width = w;
    gGL.calls.push_back("width " + Number(w));
  };
  table.enable = [](uint32_t cap) {
    gGL.stippling = gGL.stippling || cap == kChartGLLineStipple;
    gGL.calls.push_back(cap == kChartGLLineStipple ? "enable" : "enable ?");
  };
  table.disable = [](uint32_t cap) {
    gGL.stippling = gGL.stippling && cap != kChartGLLineStipple;
    gGL.calls.push_back(cap == kChartGLLineStipple ? "disable" : "disable ?");
  };
  table.lineStipple = [](int32_t f, uint16_t p) { gGL.calls.push_back("stipple " + Number(f) + " " + Number(p)); };
  table.begin = [](uint32_t mode) {
    gGL.open = true;
    gGL.strips.emplace_back();
    gGL.calls.push_back(mode == kChartGLLineStrip ? "begin" : "begin ?");
  };
  table.vertex3d = [](double x, double y, double z) {
    if (gGL.open) gGL.strips.back().push_back({x, y, z});
  };
  table.end = [] {
    gGL.open = false;
    gGL.calls.push_back("end " + std::to_string(gGL.strips.back().size()));
  };
  table.marker = [](void*, const AChartMarker& marker) { gGL.markers.push_back(marker); };
  return table;
}

class ChartDrawTest : public ChartTest {
 protected:
  void SetUp() override {
    gGL = GLRecord();
    table_ = RecordingTable();
    SetChartGLTable(&table_);
  }
  void TearDown() override { SetChartGLTable(nullptr); }

  /// Update, layout and drawing, as a host runs them.
  void Draw() {
    ASSERT_EQ(Refresh(), "");
    chart_->DrawSeries();
  }

  /// The box point of recorded values, from the chart's low and scale.
  Point BoxPoint(double a, double b, double v) const {
    const auto& low = chart_->GetLow();
    const auto& scale = chart_->GetScale();
    return {(a - low[0]) * scale[0], (b - low[1]) * scale[1], (v - low[2]) * scale[2]};
  }

  AChartGLTable table_;
};

std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& call : calls) out += (out.empty() ? "" : " | ") + call;
  return out;
}

TEST_F(ChartDrawTest, EachCurveFollowsItsLineStyleAndLeavesWidthOneAndNoStippling) {
  LoadModel("chart/draw.vyn");
  Run("Study");
  // A model sets one line style for all curves: the other two are set on
  // the completed list, which the next resolution keeps.
  ASSERT_EQ(Refresh(), "");
  VynEnum* styles = Serie("A")->GetLines()->GetStyle();
  fnparam::SetEnumValue(styles, 0, 1);
  fnparam::SetEnumValue(styles, 2, 2);
  Draw();
  // Colours are the default table's first rows; curve 1 has no strip, curve
  // 2 alone is stippled; each strip holds the 4 segments of 5 steps.
  EXPECT_EQ(
      Joined(gGL.calls),
      "color 0.121569,0.466667,0.705882 | width 3 | begin | end 8 | width 1"
      " | color 1,0.498039,0.054902 | width 4 | width 1"
      " | color 0.172549,0.627451,0.172549 | width 5 | enable | stipple 1 127 | begin | end 8 | width 1 | disable");
  EXPECT_EQ(gGL.width, 1.0);
  EXPECT_FALSE(gGL.stippling);
  // Curve 0 is t over t = 0 ... 2, curve 2 is -t: each segment adds both
  // of its ends.
  ASSERT_EQ(gGL.strips.size(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    const double sign = s == 0 ? 1.0 : -1.0;
    for (int m = 0; m < 4; ++m) {
      const double t0 = 0.5 * m;
      const double t1 = 0.5 * (m + 1);
      EXPECT_EQ(gGL.strips[s][2 * m], BoxPoint(t0, 0, sign * t0)) << s << " " << m;
      EXPECT_EQ(gGL.strips[s][2 * m + 1], BoxPoint(t1, 0, sign * t1)) << s << " " << m;
    }
  }
}

TEST_F(ChartDrawTest, OneRecordedStepGivesTwoVerticesAtTheOrigin) {
  LoadModel("chart/draw.vyn");
  Run("Once");
  SetText(Serie("A")->GetValue(), "Main.Once.Output.once");
  SetText(Serie("A")->GetAbscissa(), "");
  Draw();
  ASSERT_EQ(gGL.strips.size(), 1u);
  EXPECT_EQ(gGL.strips[0], (std::vector<Point>{{0, 0, 0}, {0, 0, 0}}));
}

TEST_F(ChartDrawTest, NothingIsDrawnWithoutACompleteTableOrARun) {
  LoadModel("chart/draw.vyn");
  ASSERT_EQ(Refresh(), "");
  chart_->DrawSeries();  // not run: no row of the current state
  EXPECT_TRUE(gGL.calls.empty());
  Run("Study");
  AChartGLTable partial = table_;
  partial.lineStipple = nullptr;
  SetChartGLTable(&partial);
  Draw();
  EXPECT_TRUE(gGL.calls.empty());
}

TEST_F(ChartDrawTest, GridGivesAStripPerRecordedPositionOfTheOtherDimension) {
  LoadModel("chart/draw.vyn");
  MakeGridStudy("Grid", 3, 4);  // state counters 2 and 3
  SetText(Serie("A")->GetValue(), "Main.Grid.Output.z");
  SetText(Serie("A")->GetAbscissa(), "");
  Draw();
  // Along dimension 0: four strips of 2 segments; along 1: three of 3.
  std::vector<size_t> sizes;
  for (const auto& strip : gGL.strips) sizes.push_back(strip.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{4, 4, 4, 4, 6, 6, 6}));
  // The strip along 0 at position j = 2, and along 1 at i = 1.
  EXPECT_EQ(gGL.strips[2],
            (std::vector<Point>{BoxPoint(0, 20, 2), BoxPoint(1, 20, 102), BoxPoint(1, 20, 102), BoxPoint(2, 20, 202)}));
  EXPECT_EQ(gGL.strips[5][0], BoxPoint(1, 0, 100));
  EXPECT_EQ(gGL.strips[5][5], BoxPoint(1, 30, 103));
  EXPECT_EQ(gGL.width, 1.0);
}

// ---- Clipping ----

/// Liang-Barsky against the box [0, size] on each axis, with no tolerance.
bool ReferenceClip(const Point& size, const Point& p0, const Point& p1, Point& q0, Point& q1) {
  double t0 = 0.0;
  double t1 = 1.0;
  for (int i = 0; i < 3; ++i) {
    const double d = p1[i] - p0[i];
    const double p[2] = {-d, d};
    const double q[2] = {p0[i], size[i] - p0[i]};
    for (int e = 0; e < 2; ++e) {
      if (p[e] == 0.0) {
        if (q[e] < 0.0) return false;
        continue;
      }
      const double r = q[e] / p[e];
      if (p[e] < 0.0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
    }
  }
  if (t0 >= t1) return false;
  for (int i = 0; i < 3; ++i) {
    q0[i] = p0[i] + t0 * (p1[i] - p0[i]);
    q1[i] = p0[i] + t1 * (p1[i] - p0[i]);
  }
  return true;
}

/// Whether a coordinate lies outside the box but within the tolerance band.
bool InBand(const Point& size, const Point& p) {
  for (int i = 0; i < 3; ++i)
    if ((p[i] < 0 && p[i] >= -1e-5 * size[i]) || (p[i] > size[i] && p[i] <= 1.00001 * size[i])) return true;
  return false;
}

TEST_F(ChartDrawTest, ClipAgreesWithLiangBarskyOutsideTheToleranceBand) {
  LoadModel("chart/draw.vyn");
  const Point size = {2, 1, 3};
  chart_->SetSizes(size[0], size[1], size[2]);
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> unit(-0.75, 1.75);
  int compared = 0;
  int visible = 0;
  for (int n = 0; n < 100000; ++n) {
    Point p0, p1;
    for (int i = 0; i < 3; ++i) {
      p0[i] = unit(random) * size[i];
      p1[i] = unit(random) * size[i];
    }
    // Half the segments run parallel to a face, some of them beyond it.
    if (n % 2) p1[n % 3] = p0[n % 3];
    if (InBand(size, p0) || InBand(size, p1)) continue;
    Point q0{}, q1{}, r0{}, r1{};
    const bool expected = ReferenceClip(size, p0, p1, r0, r1);
    ASSERT_EQ(chart_->ClipLine(p0.data(), p1.data(), q0.data(), q1.data()), expected) << n;
    ++compared;
    if (!expected) continue;
    ++visible;
    for (int i = 0; i < 3; ++i) {
      ASSERT_NEAR(q0[i], r0[i], 1e-12 * size[i]) << n;
      ASSERT_NEAR(q1[i], r1[i], 1e-12 * size[i]) << n;
    }
  }
  EXPECT_GT(compared, 99000);
  EXPECT_GT(visible, 10000);
  EXPECT_LT(visible, compared - 10000);
}

TEST_F(ChartDrawTest, ClipCutsAtTheFaceAndKeepsEndsWithinTheTolerance) {
  LoadModel("chart/draw.vyn");
  chart_->SetSizes(2, 1, 3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Point p0, p1;
    bool visible;
    Point q0, q1;
  };
  const Case cases[] = {
      {"from the middle far beyond the top face", {1, 0.5, 1.5}, {1, 0.5, 4.5}, true, {1, 0.5, 1.5}, {1, 0.5, 3}},
      {"from beyond the bottom face in", {1, 0.5, -1.5}, {1, 0.5, 1.5}, true, {1, 0.5, 0}, {1, 0.5, 1.5}},
      {"beyond a face and parallel to it", {0.5, 2, 1}, {1.5, 2, 2}, false, {}, {}},
      {"an end 1e-6 of the size beyond a face", {1, 0.5, 1}, {1, 0.5, 3 + 3e-6}, true, {1, 0.5, 1}, {1, 0.5, 3 + 3e-6}},
      {"an end that is not a number", {1, 0.5, 1}, {1, nan, 2}, false, {}, {}},
  };
  for (const Case& c : cases) {
    Point q0{}, q1{};
    EXPECT_EQ(chart_->ClipLine(c.p0.data(), c.p1.data(), q0.data(), q1.data()), c.visible) << c.what;
    if (!c.visible) continue;
    EXPECT_EQ(q0, c.q0) << c.what;
    EXPECT_EQ(q1, c.q1) << c.what;
  }
}

// ---- Point markers ----

TEST_F(ChartDrawTest, MarkersGoToEverySkipPlusFirstPositionAndTheLast) {
  LoadModel("chart/draw.vyn");
  UseChart("Markers");
  Run("Eight");
  Draw();
  // SkipPoints 2 over 8 positions; the marker's colour is the line colour.
  std::vector<int32_t> rows;
  for (const AChartMarker& marker : gGL.markers) {
    rows.push_back(marker.row);
    EXPECT_EQ(marker.style, 3);
    EXPECT_EQ(marker.size, 0.5f);
    EXPECT_EQ(Point({marker.point[0], marker.point[1], marker.point[2]}),
              BoxPoint(0.5 * marker.row, 0, 1.5 * marker.row));
  }
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 3, 6, 7}));
  EXPECT_EQ(gGL.calls.back(), "color 0.121569,0.466667,0.705882");

  const struct {
    int32_t skip;
    std::vector<int32_t> rows;
  } cases[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, {0, 2, 4, 6, 7}}, {6, {0, 7}}, {20, {0, 7}}};
  VynChartSerie* serie = Serie("A");
  for (const auto& c : cases) {
    gGL.markers.clear();
    chart_->DrawPointMarkers(serie, 0, 1, 1.0f, c.skip, 0, nullptr, nullptr);
    rows.clear();
    for (const AChartMarker& marker : gGL.markers) rows.push_back(marker.row);
    EXPECT_EQ(rows, c.rows) << c.skip;
  }
}

TEST_F(ChartDrawTest, MarkersSkipThePositionsOfASecondDimensionNotRecorded) {
  LoadModel("chart/draw.vyn");
  UseChart("Markers");
  VynTimeStudy* grid = MakeGridStudy("Grid", 3, 4);
  SetText(Serie("A")->GetValue(), "Main.Grid.Output.z");
  SetText(Serie("A")->GetAbscissa(), "");
  ASSERT_EQ(Refresh(), "");
  // Positions 2 and 3 of the second dimension not recorded (yet).
  grid->GetOutput()->GetAbscissa()->SetStepCounter(1, 1);
  int32_t offset = 0;
  EXPECT_EQ(chart_->DrawPointMarkers(Serie("A"), 0, 1, 1.0f, 0, 0, &offset, nullptr), 6);
  std::vector<int32_t> rows;
  for (const AChartMarker& marker : gGL.markers) rows.push_back(marker.row);
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 4, 5, 8, 9}));
  EXPECT_EQ(offset, 12);  // the walk ends after the last row of the grid
  EXPECT_EQ(Point({gGL.markers[3].point[0], gGL.markers[3].point[1], gGL.markers[3].point[2]}), BoxPoint(1, 10, 101));
}

}  // namespace
