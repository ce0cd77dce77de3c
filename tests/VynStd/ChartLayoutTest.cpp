// Chart axes, layout, style completion, titles, cursors and the scene node,
// over the fixture models of tests/VynStd/models/chart/.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleNumeric.h"
#include "tests/VynStd/ChartTestSupport.h"

namespace {

using charttest::ChartTest;
using charttest::ValuesOf;
using M = AMemberAttributes;

// Writes element 0 only, so the value is expected to be a scalar or to have its first element
// tested.
void SetNumber(VynValue* value, double x) { value->GetData()->SetDouble(x, 0); }
void SetOn(VynSwitchVar* value, bool on) { fnparam::SetEnumValue(value, on ? 1 : 0); }

/// A 3-D object whose pose the test writes.
class PosedFrame : public Vyn3DObject {
 public:
  PosedFrame(VynFolder* owner, const char* name)
      : Vyn3DObject(owner, ACollectedStr::Get(name), AMemberAttributes(M::Optional, M::Const, M::Normal)) {
    // The object carries the runtime class of its base, as PosedFrame registers none of its own.
    SetRuntimeClass(Vyn3DObject::RuntimeClass());
  }
  // Hands out the member array itself, so a pose the test writes later is what the next caller
  // reads.
  const double* GetPosition() const override { return position; }
  const double* GetAxes() const override { return axes; }
  double position[3] = {0, 0, 0};
  // Identity until a test overwrites it. The nine numbers are a 3 x 3 matrix stored row by row,
  // with the local axes in its columns.
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

/// Records the chart nodes it makes, their visibility and position.
class RecordingFactory : public asg::ASceneNodeFactory {
 public:
  // Stands behind the opaque ASGCompositeObject pointers that the chart receives. Such a pointer
  // may only be compared or passed back to this factory, since no real composite object lies at
  // its address.
  struct Node {
    std::string kind;
    std::string linked;
    bool visible = true;
    std::array<double, 3> position{};
  };
  // Installs itself as the global factory for its own lifetime; the destructor resets the global
  // to null. Create it before the call that makes scene nodes, and keep only one alive, because
  // the destructor of either would uninstall the other.
  RecordingFactory() { asg::SetSceneNodeFactory(this); }
  ~RecordingFactory() override { asg::SetSceneNodeFactory(nullptr); }
  // Valid only for pointers that Make returned. Null stays null through the cast, so a caller can
  // still test the result.
  static Node* Of(asg::ASGCompositeObject* node) { return reinterpret_cast<Node*>(node); }

  asg::ASGCompositeObject* CreateComposite(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder* f) override {
    return Make("composite", f);
  }
  // Returns the node unchanged and records no parent, so the hierarchy cannot be checked through
  // this factory.
  asg::ASGCompositeObject* AddChild(asg::ASGCompositeObject* node, asg::ASGCompositeObject*) override { return node; }
  asg::ASGCompositeObject* Create3DObject(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder* f) override {
    return Make("3d", f);
  }
  asg::ASGCompositeObject* CreateDrawObjectRigid(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                 VynFolder* f) override {
    return Make("rigid", f);
  }
  asg::ASGCompositeObject* CreateDrawObjectRigidFormatted(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                          VynFolder* f) override {
    return Make("formatted", f);
  }
  asg::ASGCompositeObject* CreateChart(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder* f) override {
    return Make("chart", f);
  }
  void SetVisible(asg::ASGCompositeObject* node, bool visible, int32_t, int32_t) override {
    Of(node)->visible = visible;
  }
  // Copies three numbers out of p, so the record does not depend on the caller's array afterwards.
  void SetPosition(asg::ASGCompositeObject* node, const double* p) override { Of(node)->position = {p[0], p[1], p[2]}; }
  bool HasUnlinkedDisplayState(const asg::ASGCompositeObject*, int32_t) const override { return false; }

 private:
  asg::ASGCompositeObject* Make(const char* kind, VynFolder* linked) {
    // Only kind and name are given; the node starts visible and at the origin by its member
    // defaults. A test that expects these two values therefore cannot tell whether the setters
    // were called.
    nodes_.push_back(std::make_unique<Node>(Node{kind, linked->GetName().CStr()}));
    return reinterpret_cast<asg::ASGCompositeObject*>(nodes_.back().get());
  }
  // Each node has its own allocation, so the addresses handed out stay valid when the vector
  // grows. They end with the factory.
  std::vector<std::unique_ptr<Node>> nodes_;
};

// The tests compare Refresh() with an empty string: it returns the message of a failure instead of
// letting it escape. UpdateLayout() is called directly where only the layout has to follow a
// change.
class ChartLayoutTest : public ChartTest {
 protected:
  template <class T>
  T* MakeInMain(const char* name) {
    return NewMember<T>({&Main(), name, M::Optional, M::Const});
  }
  /// A chart made in code in folder, its default colours set as a load
  /// sets them.
  VynChart* MakeChart(VynFolder* folder, const char* name) {
    auto* chart = NewMember<VynChart>({folder, name, M::Optional, M::Const});
    chart->GetSeries()->OnEvaluationMomentStart(M::Const);
    return chart;
  }
};

TEST_F(ChartLayoutTest, AxisTurnsDataRangesIntoShownRanges) {
  LoadModel("chart/basic.vyn");
  auto* axis = MakeInMain<VynChartAxis>("Axis");
  struct Case {
    double a, b, minData, maxData, min, max;
    bool scale;
  };
  // The margin is 0.05 of the width between the data values but is applied to the ends passed in.
  // For 5 and 5 the data values are 4 and 6, the width is 2 and the margin 0.1, which gives 4.9
  // and 5.1 rather than 3.9 and 6.1. The zero range works alike: -1 to 1 gives -0.1 to 0.1.
  const Case cases[] = {
      {5, 5, 4, 6, 4.9, 5.1, false},           // degenerate: widened to the mantissa's neighbours
      {0, 1, 0, 1, -0.05, 1.05, false},        // margin 0.05 at each automatic end
      {0, 0, -1, 1, -0.1, 0.1, false},         // zero range around 0
      {0, 3e7, 0, 3e7, -1.5e6, 3.15e7, true},  // labels beyond 10^6 are scaled
      {2e-7, 4e-7, 2e-7, 4e-7, 1.9e-7, 4.1e-7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    // One axis serves all cases, so each call must fully replace the range left by the previous
    // one.
    axis->SetDataRange(c.a, c.b);
    EXPECT_DOUBLE_EQ(axis->GetMinDataValue(), c.minData);
    EXPECT_DOUBLE_EQ(axis->GetMaxDataValue(), c.maxData);
    // The tolerance is relative to the shown width, because a fixed 1e-12 would be far too loose
    // for the case around 1e-7 and too strict for the one around 1e7.
    EXPECT_NEAR(axis->GetMinValue(), c.min, 1e-12 * std::fabs(c.max - c.min));
    EXPECT_NEAR(axis->GetMaxValue(), c.max, 1e-12 * std::fabs(c.max - c.min));
    EXPECT_EQ(axis->GetUnit1()->GetNumberFormat()->GetScale()->IsOn(), c.scale);
  }
  // The last case left the label scale on. Going back to 0 to 1 shows that the scale value returns
  // to 1 and does not keep the old power of ten.
  axis->SetDataRange(0, 1);
  EXPECT_DOUBLE_EQ(axis->GetUnit1()->GetUnitValue(), 0.2);
  EXPECT_DOUBLE_EQ(fnparam::FloatOf(axis->GetUnit1()->GetNumberFormat()->GetScaleVal(), 0), 1.0);
}

TEST_F(ChartLayoutTest, UnitIsOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
  LoadModel("chart/basic.vyn");
  auto* axis = MakeInMain<VynChartAxis>("Axis");
  // With both automatic ends off, no margin enters and Min and Max are used as written.
  SetOn(axis->GetAutoMin(), false);
  SetOn(axis->GetAutoMax(), false);
  const struct {
    double max, unit;
  } cases[] = {{7.45, 1},
               {7.5, 2},
               {14.95, 2},
               {15, 2.5},
               {19.95, 2.5},
               {20, 5},
               {0.75, 0.2},
               {0, 0.2},
               // A step of exactly a power of ten splits into mantissa 10: five times the power below.
               {500, 50}};
  // Min stays 0, so c.max is the whole width. The expected units agree with five divisions: 7.5 /
  // 5 = 1.5 is where 2 begins, 15 / 5 = 3 where 2.5 begins and 20 / 5 = 4 where 5 begins. The
  // values just below each limit, such as 7.45 with a step of 1.49, still give the smaller unit.
  SetNumber(axis->GetMin(), 0.0);
  for (const auto& c : cases) {
    SetNumber(axis->GetMax(), c.max);
    axis->GetUnit1()->UpdateUnit();
    EXPECT_NEAR(axis->GetUnit1()->GetUnitValue(), c.unit, 1e-12) << c.max;
  }
  // Zero divisions give no step to round, so UpdateUnit must throw, and the message must name the
  // member at fault.
  axis->GetUnit1()->GetDivisions()->GetData()->SetInt(0, 0);
  const std::string header = loadtest::ThrownHeader([&] { axis->GetUnit1()->UpdateUnit(); });
  EXPECT_NE(header.find("Divisions"), std::string::npos) << header;
}

TEST_F(ChartLayoutTest, NewChartLaysOutTheRangeAroundZero) {
  LoadModel("chart/basic.vyn");
  VynChart* chart = MakeChart(&Main(), "Fresh");
  EXPECT_FALSE(chart->HasData());
  EXPECT_TRUE(chart->IsAxisUsed(0));
  EXPECT_FALSE(chart->IsAxisUsed(1));
  EXPECT_TRUE(chart->IsAxisUsed(2));
  // Without data the used axes take the zero range: data values -1 and 1, shown ends -0.1 and 0.1.
  for (int i : {0, 2}) {
    EXPECT_DOUBLE_EQ(chart->GetAxis(i)->GetMinDataValue(), -1.0);
    EXPECT_DOUBLE_EQ(chart->GetAxis(i)->GetMaxDataValue(), 1.0);
    EXPECT_DOUBLE_EQ(chart->GetAxis(i)->GetMinValue(), -0.1);
    EXPECT_DOUBLE_EQ(chart->GetAxis(i)->GetMaxValue(), 0.1);
  }
  // The unused axis still shows 0 to 1 with its margin, but the layout takes exactly 0 to 1 for
  // that direction. Low and High must therefore not be read as the axis' Min and Max when the axis
  // is unused.
  EXPECT_DOUBLE_EQ(chart->GetAxis(1)->GetMinValue(), -0.05);
  EXPECT_DOUBLE_EQ(chart->GetAxis(1)->GetMaxValue(), 1.05);
  EXPECT_EQ(chart->GetLow()[1], 0.0);
  EXPECT_EQ(chart->GetHigh()[1], 1.0);
}

TEST_F(ChartLayoutTest, RangesFollowTheRowsOfTheCurrentRun) {
  LoadModel("chart/basic.vyn");
  // Loaded, not run: no row of the current state, so no data; the axes keep
  // their ranges (widened once by the margin) instead of taking +-1.8e308.
  ASSERT_EQ(Refresh(), "");
  EXPECT_FALSE(chart_->HasData());
  // The shown range -0.1 to 0.1 is taken as the data range and widened by 0.05 x 0.2 = 0.01, hence
  // -0.11.
  EXPECT_DOUBLE_EQ(chart_->GetAxis(2)->GetMinDataValue(), -0.1);
  EXPECT_NEAR(chart_->GetAxis(2)->GetMinValue(), -0.11, 1e-15);

  Run("Study");
  ASSERT_EQ(Refresh(), "");
  EXPECT_TRUE(chart_->HasData());
  // Curves t, 2t and -t over t = 0 ... 2.
  EXPECT_EQ(chart_->GetDataMin()[0], 0.0);
  // The range covers all three curves together: on the value axis -t supplies the minimum -2 and
  // 2t the maximum 4.
  EXPECT_EQ(chart_->GetDataMax()[0], 2.0);
  EXPECT_EQ(chart_->GetDataMin()[2], -2.0);
  EXPECT_EQ(chart_->GetDataMax()[2], 4.0);
  EXPECT_DOUBLE_EQ(chart_->GetLow()[0], -0.1);
  EXPECT_DOUBLE_EQ(chart_->GetScale()[2], 1.0 / (chart_->GetHigh()[2] - chart_->GetLow()[2]));

  // A shorter second run re-sizes the outputs: the layout reads them anew
  // and scales to the three rows of this run.
  dynamic_cast<VynValue*>(Main().FindObject("Study.nStep"))->GetData()->SetInt(3, 0);
  // The rows now end at t = 1, so 2t reaches 2 and -t reaches -1. Reading rows of the first run
  // would still give 2, -2 and 4.
  Run("Study");
  chart_->UpdateLayout();
  EXPECT_EQ(chart_->GetDataMax()[0], 1.0);
  EXPECT_EQ(chart_->GetDataMin()[2], -1.0);
  EXPECT_EQ(chart_->GetDataMax()[2], 2.0);
}

TEST_F(ChartLayoutTest, StyleSizesAndPositionSwitches) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  VynChartSerie* a = Serie("A");
  // A second abscissa alone turns the chart three-dimensional. It selects 2t, whose maximum over t
  // = 0 ... 2 is 4.
  SetText(a->GetAbscissa2(), "Main.Study.Output.v[1]");
  ASSERT_EQ(Refresh(), "");
  EXPECT_TRUE(chart_->Is3D());
  EXPECT_TRUE(chart_->IsAxisUsed(1));
  EXPECT_EQ(chart_->GetDataMax()[1], 4.0);

  // The explicit 2-D style wins over the second abscissa, which stays selected: axis 1 becomes
  // unused and its layout range falls back to 0 to 1.
  fnparam::SetEnumValue(chart_->GetStyle()->GetStyle(), static_cast<int32_t>(AChartStyle::CartesianChart2D));
  chart_->UpdateLayout();
  EXPECT_FALSE(chart_->Is3D());
  EXPECT_FALSE(chart_->IsAxisUsed(1));
  EXPECT_EQ(chart_->GetLow()[1], 0.0);
  EXPECT_EQ(chart_->GetHigh()[1], 1.0);

  // With given sizes the scale is size over range, so the data fill the box whatever their
  // magnitude, and the offset is zero.
  chart_->SetSizes(2, 3, 4);
  chart_->UpdateLayout();
  EXPECT_EQ(chart_->GetSizes(), (std::array<double, 3>{2, 3, 4}));
  EXPECT_DOUBLE_EQ(chart_->GetScale()[0], 2.0 / chart_->GetRange()[0]);
  EXPECT_EQ(chart_->GetOffset(), (std::array<double, 3>{0, 0, 0}));
  chart_->SetMemberFromAppDefault2(true);  // AutoSizes
  chart_->SetMemberFromAppDefault(true);   // AutoPosition
  chart_->UpdateLayout();
  // With both switches on, the chart is laid out in data units: scale 1, sizes equal to the ranges
  // and the offset at the low corner.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chart_->GetScale()[static_cast<size_t>(i)], 1.0) << i;
    EXPECT_EQ(chart_->GetSizes()[static_cast<size_t>(i)], chart_->GetRange()[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(chart_->GetOffset()[static_cast<size_t>(i)], chart_->GetLow()[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(ChartLayoutTest, FlatCurveAtTheTopEdgeMovesTenPercentInside) {
  // A constant curve at 10 would lie on the upper edge of 0 to 10, so the maximum grows to 10 /
  // 0.9 = 11.11..., which puts the curve at 90 % of the height. A constant curve at 5 is already
  // inside and leaves the maximum at 10.
  const struct {
    const char* flat;
    double max;
  } cases[] = {{"Main.Study.Output.flat10", 10 / 0.9}, {"Main.Study.Output.flat5", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flat);
    // The model is loaded anew for each case because the previous one changed A's selection and
    // added B.
    LoadModel("chart/basic.vyn");
    Run("Study");
    SetText(Serie("A")->GetValue(), "Main.Study.Output.rise");
    NewSerie("B", c.flat);
    ASSERT_EQ(Refresh(), "");
    EXPECT_EQ(chart_->GetDataMin()[2], 0.0);
    EXPECT_NEAR(chart_->GetDataMax()[2], c.max, 1e-12);
  }
}

TEST_F(ChartLayoutTest, AxisTitlesFollowTheSelections) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  ASSERT_EQ(Refresh(), "");
  // Looks chart_ up at every call, so it also reads the right chart after the second model is
  // loaded.
  auto title = [&](int i) { return std::string(chart_->GetAxis(i)->GetTitle()->GetTextString()); };
  // With one series the title is the selection, shortened to its last two path parts behind "...".
  // Axis 1 has no selection and shows the member name.
  EXPECT_EQ(title(0), "...Abscissa.t");
  EXPECT_EQ(title(1), "Abscissa2");
  EXPECT_EQ(title(2), "...Output.v");
  SetOn(chart_->GetAxis(2)->GetShortenTitleOnOff(), false);
  chart_->UpdateLayout();
  EXPECT_EQ(title(2), "Main.Study.Output.v");

  // Two series: the member names, even over a title the model defines; a
  // minimum the model defines switches its automatic end off and stays.
  LoadModel("chart/two_series.vyn");
  Run("Study");
  ASSERT_EQ(Refresh(), "");
  EXPECT_EQ(title(0), "Abscissa");
  EXPECT_EQ(title(1), "Abscissa2");
  EXPECT_EQ(title(2), "Value");
  EXPECT_FALSE(chart_->GetAxis(0)->GetAutoMin()->IsOn());
  // No margin is added at an end that is not automatic, so Min and the layout's Low are both
  // exactly -3.
  EXPECT_EQ(chart_->GetAxis(0)->GetMinValue(), -3.0);
  EXPECT_EQ(chart_->GetLow()[0], -3.0);
}

TEST_F(ChartLayoutTest, StylesAreCompletedPerCurve) {
  LoadModel("chart/two_series.vyn");
  Run("Study");
  ASSERT_EQ(Refresh(), "");
  // matplotlib's tab10 colours, as its hex codes give them.
  const char* tab10[] = {"1f77b4", "ff7f0e", "2ca02c", "d62728", "9467bd",
                         "8c564b", "e377c2", "7f7f7f", "bcbd22", "17becf"};
  // Flat and row by row, so colour n starts at index 3n. The first code gives 31, 119 and 180,
  // each divided by 255.
  std::vector<double> expected;
  for (const char* hex : tab10)
    for (int k = 0; k < 3; ++k) expected.push_back(std::stoi(std::string(hex + 2 * k, 2), nullptr, 16) / 255.0);
  EXPECT_EQ(ValuesOf(chart_->GetSeries()->GetRGBdef()), expected);

  // A has three curves and a colour for the first only. The missing ones come from the default
  // table at the curve's own row, so the second curve takes row 1 (indices 3 to 5), not row 0.
  VynChartSerie* a = Serie("A");
  const std::vector<double> aColours = {0.1,         0.2,         0.3,         expected[3], expected[4],
                                        expected[5], expected[6], expected[7], expected[8]};
  EXPECT_EQ(ValuesOf(a->GetLines()->GetRGB()), aColours);
  EXPECT_EQ(ValuesOf(a->GetSurfaces()->GetRGB()), aColours);
  EXPECT_EQ(ValuesOf(a->GetLines()->GetThickness()), (std::vector<double>{3, 3, 3}));
  EXPECT_EQ(ValuesOf(a->GetPointMarkers()->GetSize()), (std::vector<double>{0.03, 0.03, 0.03}));
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a->GetLines()->GetStyle()->GetStateValue(i), 1);         // LineStyleFull
    EXPECT_EQ(a->GetPointMarkers()->GetStyle()->GetStateValue(i), 1);  // PointStyleBox
  }
  // The count starts again in each series: B's single curve takes row 0, although A has already
  // used later rows.
  VynChartSerie* b = Serie("B");
  EXPECT_EQ(ValuesOf(b->GetLines()->GetRGB()), (std::vector<double>(expected.begin(), expected.begin() + 3)));
  EXPECT_EQ(ValuesOf(b->GetLines()->GetThickness()), (std::vector<double>{2}));

  // A title set from a text that another series carries gets "_" until free.
  ASSERT_EQ(b->GetTitle()->SetElementFromText("A", 0, 3), 1);
  EXPECT_EQ(VynChartSerie::TextOf(b->GetTitle()), std::string("_A"));
  // B now carries "_A", so the same text for A needs one more underscore.
  a->GetTitle()->SetElementFromText("_A", 0, 3);
  EXPECT_EQ(VynChartSerie::TextOf(a->GetTitle()), std::string("__A"));
}

TEST_F(ChartLayoutTest, EmptyDefaultColourTableIsRefusedWhenAColourIsNeeded) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  constexpr int32_t kNoRows[] = {0, 3, -2};
  // Done after the load, which fills the table. No row is left for A's curves, and the refresh
  // must report this instead of reading past the end.
  chart_->GetSeries()->GetRGBdef()->GetData()->SetDimensions(kNoRows);
  EXPECT_NE(Refresh().find("Default colors for data series must be defined by a matrix with 3 columns"),
            std::string::npos);
}

TEST_F(ChartLayoutTest, CursorsReadAndMoveAlongTheirLinks) {
  LoadModel("chart/basic.vyn");
  VynChartCursor* c[3] = {Serie("A")->GetCursor(), NewSerie("B", "")->GetCursor(), NewSerie("C", "")->GetCursor()};
  EXPECT_EQ(c[0]->GetAbsIndex(0), 0);
  EXPECT_EQ(c[0]->GetAbsIndex(1), 1);
  EXPECT_EQ(c[0]->GetPreVisualize(1), 10);
  EXPECT_EQ(c[0]->GetPostVisualize(0), 10);
  EXPECT_FALSE(c[0]->GetVisible()->IsOn());
  // Only dimensions 0 and 1 exist. Outside them a read answers 0 and a write is refused with
  // false, so a caller must check the result of SetDataIndex.
  EXPECT_EQ(c[0]->GetAbsIndex(2), 0);
  EXPECT_EQ(c[0]->GetDataIndex(-1), 0);
  EXPECT_FALSE(c[0]->SetDataIndex(2, 5));

  // Builds the chain c[0] to c[1] to c[2]. A move at the last cursor must show at the first, and a
  // move at the first must reach the last.
  c[0]->SetLinkedCursor(c[1]);
  c[1]->SetLinkedCursor(c[2]);
  ASSERT_TRUE(c[2]->SetDataIndex(0, 7));
  EXPECT_EQ(c[0]->GetDataIndex(0), 7);
  // The cursor's own array holds the index too, so code that reads the member directly agrees with
  // GetDataIndex.
  EXPECT_EQ(c[0]->GetDataIndexArray()->GetData()->GetIntData()[0], 7);
  ASSERT_TRUE(c[0]->SetDataIndex(1, 4));
  EXPECT_EQ(c[2]->GetDataIndex(1), 4);
  // A cycle stops the walk instead of recursing forever.
  c[2]->SetLinkedCursor(c[0]);
  // Starting inside the ring, the write still reaches c[0] by way of c[2].
  EXPECT_TRUE(c[1]->SetDataIndex(0, 3));
  EXPECT_EQ(c[0]->GetDataIndex(0), 3);
}

TEST_F(ChartLayoutTest, LinkedCursorsOfMatchingSeriesFollowTheLastOne) {
  // One series is the edge case: the last cursor is also the first, and it must not be linked to
  // itself.
  for (int count = 1; count <= 3; ++count) {
    SCOPED_TRACE(count);
    LoadModel("chart/basic.vyn");
    Run("Study");
    // Set before the refresh, after which the links are expected to be in place.
    chart_->SetMemberFromAppDefault3(true);  // LinkCursors
    std::vector<VynChartSerie*> series = {Serie("A")};
    for (int i = 1; i < count; ++i)
      series.push_back(NewSerie(("S" + std::to_string(i)).c_str(), "Main.Study.Output.rise"));
    ASSERT_EQ(Refresh(), "");
    VynChartCursor* head = series.back()->GetCursor();
    // The last series' cursor ends the chain, so it has no link of its own.
    EXPECT_EQ(head->GetLinkedCursor(), nullptr);
    ASSERT_TRUE(head->SetDataIndex(0, 4));
    for (VynChartSerie* serie : series) {
      EXPECT_NE(serie->GetCursor()->GetLinkedCursor(), serie->GetCursor());
      EXPECT_EQ(serie->GetCursor()->GetDataIndex(0), 4);
    }
  }
}

TEST_F(ChartLayoutTest, SeriesOfThreeCoordinatesMakesTheChartThreeDimensional) {
  LoadModel("chart/basic.vyn");
  Run("Study");
  // As importers build them: x, y and z of one recorded point.
  SetText(Serie("A")->GetValue(), "");
  // A's value selection is empty by now, so this series alone determines the ranges.
  VynChartSerie* xyz = NewSerie("Point", "Main.Study.Output.v[2]");
  SetText(xyz->GetAbscissa(), "Main.Study.Output.v[0]");
  SetText(xyz->GetAbscissa2(), "Main.Study.Output.v[1]");
  ASSERT_EQ(Refresh(), "");
  ASSERT_TRUE(xyz->IsResolved());
  EXPECT_EQ(xyz->GetAbscissaCount(), 2);
  EXPECT_TRUE(chart_->Is3D());
  // The order is abscissa, second abscissa, value: t from 0 to 2, 2t from 0 to 4 and -t from -2 to
  // 0.
  EXPECT_EQ(chart_->GetDataMax(), (std::array<double, 3>{2, 4, 0}));
  EXPECT_EQ(chart_->GetDataMin(), (std::array<double, 3>{0, 0, -2}));
}

TEST_F(ChartLayoutTest, SceneNodeAndBoundingBoxFollowTheFrame) {
  LoadModel("chart/basic.vyn");
  auto* frame = new PosedFrame(&Main(), "Frame");
  const double position[3] = {1, 2, 3};
  // Read by columns: local x points along (0, 1, 0) and local y along (-1, 0, 0). Reading the rows
  // instead would turn the chart the other way.
  const double quarterTurnZ[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  std::copy(position, position + 3, frame->position);
  std::copy(quarterTurnZ, quarterTurnZ + 9, frame->axes);
  VynChart* chart = MakeChart(frame, "Plot");
  chart->SetSizes(1, 2, 3);
  chart->Update();
  chart->UpdateLayout();
  // By hand: e0 = (0, 1, 0), e1 = (-2, 0, 0), e2 = (0, 0, 3); corner
  // p - 0.175 (e0 + e1 + e2) = (1.35, 1.825, 2.475), edges 1.25 e_k.
  double min[3] = {1e10, 1e10, 1e10};
  // The box starts inverted, with min above max, so a call that only widens it still ends at the
  // chart's own corners.
  double max[3] = {-1e10, -1e10, -1e10};
  chart->GetBoundingBox(min, max);
  // The second edge runs along -x, so the corner's x is the maximum: 1.35 - 2.5 = -1.15 is the
  // minimum. In y and z the corner is the minimum: 1.825 + 1.25 = 3.075 and 2.475 + 3.75 = 6.225.
  const double expectedMin[3] = {-1.15, 1.825, 2.475};
  const double expectedMax[3] = {1.35, 3.075, 6.225};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(min[j], expectedMin[j], 1e-12) << j;
    EXPECT_NEAR(max[j], expectedMax[j], 1e-12) << j;
  }

  RecordingFactory factory;
  // Switched off before the node exists, so the check below shows that creation itself passes the
  // visibility on.
  fnparam::SetEnumValue(chart->GetVisible(), 0);
  auto* node = RecordingFactory::Of(chart->CreateSceneNode(nullptr, nullptr, false));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind + " " + node->linked, "chart Plot");
  EXPECT_FALSE(node->visible);
  // The node sits at the frame's position, without the margin that moves the corner of the
  // bounding box.
  EXPECT_EQ(node->position, (std::array<double, 3>{1, 2, 3}));
  // The chart must keep the very pointer that the factory returned; only the addresses are
  // compared.
  EXPECT_EQ(chart->GetSceneNode(), reinterpret_cast<asg::ASGCompositeObject*>(node));
}

}  // namespace
