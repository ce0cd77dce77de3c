/*
 * Lays out a chart: turns the valid rows of its series into axis ranges, box sizes, scales,
 * offsets and titles, and links the chart to its scene node. RefreshData comes first; it takes
 * axis ends changed since the last layout and resolves the series again. UpdateLayout then folds
 * the rows into dataMin_ and dataMax_, lets each used axis widen them, and reads the ends back
 * into low_ and high_, from which the other box values follow. In the per-axis arrays, index 0 is
 * the first abscissa, 1 the second and 2 the value.
 */
#include "VynStd/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleMembers.h"
#include "VynStd/StyleNumeric.h"
#include "base/Check.h"

VYN_IMPLEMENT_CLASS(VynChart)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

constexpr double kLargest = 1.7976931348623157e308;
// Indexed like axes_, so the order must stay the same.
constexpr const char* kSelectionNames[3] = {"Abscissa", "Abscissa2", "Value"};

void SetSwitch(VynSwitchVar* value, bool on) { fnparam::SetEnumValue(value, on ? 1 : 0); }

// A value without data, or with too few elements, gives the fallback. i must not be negative.
double Element(const VynValue* value, int32_t i, double fallback) {
  const AData* data = value->GetData();
  return data && i < data->GetNumberOfElements() ? data->GetDoubleData()[i] : fallback;
}

// Members the font does not have are skipped. The number passed to FindMember is the length of the
// name, so the two change together.
void SetFont(VynStyleFont3DView* font, const char* name, int32_t height) {
  if (auto* fontName = dynamic_cast<VynValue*>(font->FindMember("FontName", 8)))
    fontName->GetData()->SetString(name, 0);
  if (auto* h = dynamic_cast<VynValue*>(font->FindMember("Height", 6))) h->GetData()->SetInt(height, 0);
  // Width follows height at 0.4, rounded up: a height of 12 gives 4.8 and so 5.
  if (auto* w = dynamic_cast<VynValue*>(font->FindMember("Width", 5)))
    w->GetData()->SetInt(static_cast<int32_t>(std::ceil(0.4 * height)), 0);
}

/// Folds the valid rows of a column into [lo, hi]. The running extremes stay
/// in locals: kept in the chart's members they would be stored and reloaded
/// at every row, since the column might alias them.
void FoldColumn(const AChartColumn& column, int32_t rows, const AChartRowStates& states, double& lo, double& hi) {
  const double* data = column.Data();
  const int32_t stride = column.stride;
  // Rows beyond the recorded states have no state to test and are left out.
  const int32_t n = std::min(rows, states.count);
  double a = lo;
  double b = hi;
  for (int32_t r = 0; r < n; ++r)
    if (states.states[r] == states.current) {
      // The running extreme is the first argument, so a NaN row compares false and leaves it
      // unchanged; with the arguments swapped the NaN would get through.
      a = std::min(a, data[r * stride]);
      b = std::max(b, data[r * stride]);
    }
  lo = a;
  hi = b;
}

/// The selection text shortened to its last two dotted components.
void ShortenInto(const char* text, std::string& out) {
  const char* last = std::strrchr(text, '.');
  const char* second = nullptr;
  if (last)
    for (const char* p = last - 1; p >= text && !second; --p)
      if (*p == '.') second = p;
  // Only a text with at least two dots is cut: Study.Part.Force.X becomes ...Force.X, while
  // Force.X is kept whole. out is overwritten before text is copied, so text must not point into
  // out.
  out.assign(second ? "..." : "");
  out.append(second ? second + 1 : text);
}

}  // namespace

VynChart::VynChart(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigid(owner, name, std::move(attributes)),
      series_(NewMember<VynChartSeriesFolder>({this, "Series", M::Obligatory, M::Const})),
      style_(NewStyleMember<VynChartStyleFolder>(this, "Style", M::Const)),
      legend_(NewStyleMember<VynChartLegendFolder>(this, "Legend", M::Const)),
      axes_{NewStyleMember<VynChartAxis>(this, "AbsAxis", M::Const),
            NewStyleMember<VynChartAxis>(this, "AbsAxis2", M::Const),
            NewStyleMember<VynChartAxis>(this, "ValueAxis", M::Const)} {
  GetExpectedMembers().Add(VynChartSerie::RuntimeClass(), 0, 0, 0);
  style_->GetAxes()->GetRGB()->SetColour(0.25, 0.25, 0.25);
  for (VynChartAxis* axis : axes_) {
    axis->GetUnit1()->GetGridLineStyle()->GetRGB()->SetColour(0.25, 0.25, 0.25);
    axis->SetDataRange(0.0, 1.0);
    axis->GetUnit1()->GetNumberFormat()->GetDigits()->GetData()->SetInt(1, 0);
  }
  if (auto* rotation = dynamic_cast<VynValue*>(axes_[2]->GetTitle()->GetFont()->FindMember("Rotation", 8)))
    rotation->GetData()->SetDouble(90.0, 0);
  // Reads the series, style and axes, so it comes after they are made and set up. Inside the
  // constructor the virtual steps it calls are this class's own, not those of a derived class.
  UpdateLayout();
}
VynChart::~VynChart() = default;

// ---- Scene ----

asg::ASGCompositeObject* VynChart::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                   bool flag) {
  asg::ASceneNodeFactory* factory = asg::GetSceneNodeFactory();
  OSMIRA_DEMAND(factory, "scene nodes are made before the scene services are installed");
  asg::ASGCompositeObject* node = factory->CreateChart(container, parent, flag, this);
  // Called before the null test, so SetSceneNode is told of a failed creation too.
  SetSceneNode(node);
  if (!node) return nullptr;
  if (!GetVisible()->IsOn()) factory->SetVisible(node, false, 1, 0);
  const std::array<double, 3> position = GetDefaultPosition();
  factory->SetPosition(node, position.data());
  CreateMemberSceneNodes(container, node);
  return node;
}

// The added one is the chart's own node.
uint32_t VynChart::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

void VynChart::Update() {
  // A chart owned by anything but a 3-D object keeps the pose it has.
  if (auto* frame = dynamic_cast<Vyn3DObject*>(GetOwner())) SetPose(frame->GetPosition(), frame->GetAxes());
  RefreshData();
}

// Grows the caller's min and max by the eight corners of the enlarged box, so both must hold start
// values. A null position counts as the origin and a null rotation as the identity.
void VynChart::GetBoundingBox(double min[3], double max[3]) {
  static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double* p = GetPosePosition();
  const double* R = GetPoseRotation() ? GetPoseRotation() : kIdentity;
  // e[k] is the box edge along axis k: column k of the rotation times the size.
  double e[3][3];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) e[k][j] = sizes_[k] * R[3 * j + k];
  double corner[3];
  // Each edge is extended to run from -0.175 to 1.075 of its length: a size of 2 covers -0.35 to
  // 2.15.
  for (int j = 0; j < 3; ++j) corner[j] = (p ? p[j] : 0.0) - 0.17500000000000004 * (e[0][j] + e[1][j] + e[2][j]);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int d = 0; d < 2; ++d)
        for (int j = 0; j < 3; ++j) {
          const double x = corner[j] + a * 1.25 * e[0][j] + b * 1.25 * e[1][j] + d * 1.25 * e[2][j];
          min[j] = std::min(min[j], x);
          max[j] = std::max(max[j], x);
        }
}

// ---- Entry points of a user interface ----

void VynChart::SetSizes(double x, double y, double z) {
  // The clip limits derive from the sizes and must follow them. scale_ stays as it is until
  // UpdateLayout, which reads the style's sizes back with AutoSizes Off and puts the axis ranges
  // in sizes_ with it On.
  sizes_ = {x, y, z};
  SetClipLimits();
  for (int k = 0; k < 3; ++k) style_->GetSizes()->GetData()->SetDouble(sizes_[k], k);
}

void VynChart::ResetAxisTitles() {
  bool any = false;
  series_->ForEachSerie([&](VynChartSerie*) { any = true; });
  // Without a series the titles keep their text and visibility.
  if (!any) return;
  for (int i = 0; i < 3; ++i) {
    fnparam::SetSwitchOn(axes_[i]->GetTitle()->GetVisible());
    axes_[i]->GetTitle()->SetTextString(kSelectionNames[i]);
  }
}

void VynChart::SetFonts(const char* fontName, int32_t titleHeight, int32_t axisTitleHeight, int32_t messageHeight) {
  SetFont(style_->GetTitle()->GetFont(), fontName, titleHeight);
  SetFont(style_->GetMessageFont(), fontName, titleHeight);
  SetFont(style_->GetMessageFont(), fontName, messageHeight);
  for (VynChartAxis* axis : axes_) SetFont(axis->GetTitle()->GetFont(), fontName, axisTitleHeight);
}

void VynChart::SetMemberFromAppDefault(bool on) { SetSwitch(style_->GetAutoPosition(), on); }
void VynChart::SetMemberFromAppDefault2(bool on) { SetSwitch(style_->GetAutoSizes(), on); }
void VynChart::SetMemberFromAppDefault3(bool on) { SetSwitch(style_->GetLinkCursors(), on); }

// ---- Data and layout ----

void VynChart::RefreshData() {
  // Cleared first: a selection error thrown by UpdateSeries would otherwise leave the answer of
  // the previous refresh standing.
  hasData_ = false;
  for (size_t i = 0; i < 3; ++i) {
    VynChartAxis* axis = axes_[i];
    // An end given in the model is fixed: with its switch Off, SetDataRange does not overwrite it.
    if (axis->GetMin()->IsDefinedInModel()) SetSwitch(axis->GetAutoMin(), false);
    if (axis->GetMax()->IsDefinedInModel()) SetSwitch(axis->GetAutoMax(), false);
    const double min = axis->GetMinValue();
    const double max = axis->GetMaxValue();
    // Ends the last layout wrote are the kept range widened by the margin;
    // taking them again would widen the range at every refresh (at every
    // file saved). Ends set since then are taken.
    if (rangeTaken_ && axisUsed_[i] && min == low_[i] && max == high_[i]) continue;
    dataMin_[i] = min;
    dataMax_[i] = max;
  }
  // Set after the loop, so the first refresh takes the ends of all three axes, even where they
  // equal the layout made in the constructor.
  rangeTaken_ = true;
  series_->UpdateSeries(style_->GetLinkCursors()->IsOn());
  hasData_ = series_->HasRecordedData();
}

bool VynChart::Is2DStyle() const {
  return style_->GetStyle()->GetValue() == static_cast<int32_t>(AChartStyle::CartesianChart2D);
}

// Decides in UpdateLayout whether the second abscissa axis takes part; the 2-D style rules it out
// whatever the series select.
bool VynChart::Is3D() const { return !Is2DStyle() && series_->HasSeriesWithAbscissa2Text(); }

// ClipLine reads these limits together with sizes_, so this must run after every change of the
// sizes.
void VynChart::SetClipLimits() {
  for (size_t i = 0; i < 3; ++i) {
    clipLow_[i] = -1e-5 * sizes_[i];
    clipHigh_[i] = 1.00001 * sizes_[i];
  }
}

bool VynChart::IsAxisUsed(int32_t axis) const { return axis >= 0 && axis < 3 && axisUsed_[axis]; }

void VynChart::UpdateLayout() {
  hasData_ = series_->HasRecordedData();
  axisUsed_ = {true, Is3D(), true};
  // Without recorded data the ranges already held are used, such as the ends RefreshData took.
  if (hasData_) ComputeDataRanges();
  const bool autoSizes = style_->GetAutoSizes()->IsOn();
  for (size_t i = 0; i < 3; ++i) {
    if (axisUsed_[i]) {
      // The axis may widen the range, add its margin or hold a fixed end, so the ends are read
      // back. Data from 0 to 10 with a margin of 0.05 gives -0.5 to 10.5, a range of 11.
      axes_[i]->SetDataRange(dataMin_[i], dataMax_[i]);
      low_[i] = axes_[i]->GetMinValue();
      high_[i] = axes_[i]->GetMaxValue();
    } else {
      // An unused axis gets a unit range, which keeps the division for its scale defined.
      low_[i] = 0.0;
      high_[i] = 1.0;
    }
    range_[i] = high_[i] - low_[i];
    sizes_[i] = autoSizes ? range_[i] : Element(style_->GetSizes(), static_cast<int32_t>(i), 1.0);
    // Box length per data unit: a range of 11 in a box of 22 gives 2. With AutoSizes On the size
    // is the range itself and the scale comes to 1.
    scale_[i] = sizes_[i] / range_[i];
    offset_[i] = style_->GetAutoPosition()->IsOn() ? low_[i] : 0.0;
  }
  SetClipLimits();
  UpdateAxisTitles();
}

void VynChart::UpdateAxisTitles() {
  int32_t count = 0;
  VynChartSerie* first = nullptr;
  series_->ForEachSerie([&](VynChartSerie* serie) {
    if (!first) first = serie;
    ++count;
  });
  if (count == 0) return;
  VynStringVar* selections[3] = {first->GetAbscissa(), first->GetAbscissa2(), first->GetValue()};
  for (size_t i = 0; i < 3; ++i) {
    VynChartTextField* title = axes_[i]->GetTitle();
    if (count > 1) {
      // One selection text cannot name an axis shared by several series, so the general name is
      // used.
      title->SetTextString(kSelectionNames[i]);
      continue;
    }
    // Reached with a single series only: a title text defined in the model then takes precedence
    // over the selection.
    if (title->GetText()->IsDefinedInModel()) continue;
    const char* text = VynChartSerie::TextOf(selections[i]);
    if (*text == '\0') {
      title->SetTextString(kSelectionNames[i]);
    } else if (axes_[i]->GetShortenTitleOnOff()->IsOn()) {
      ShortenInto(text, titleBuffer_);
      title->SetTextString(titleBuffer_.c_str());
    } else {
      title->SetTextString(text);
    }
  }
}

void VynChart::ComputeDataRanges() {
  // The ranges start inverted, so the first valid value replaces both ends and an axis without
  // values can be recognised below by min > max.
  dataMin_.fill(kLargest);
  dataMax_.fill(-kLargest);
  // One scan: the abscissa ranges, and each curve's largest and smallest
  // valid value (kept in order); together they give the extent of all
  // values against which flatness is judged.
  int32_t totalCurves = 0;
  flatValues_.clear();
  series_->ForEachSerie([&](VynChartSerie* serie) {
    if (!serie->HasCurrentRows()) return;
    const int32_t rows = serie->GetRowCount();
    const AChartRowStates states = serie->GetRowStates();
    for (int32_t k = 0; k < serie->GetAbscissaCount(); ++k)
      FoldColumn(serie->GetAbscissaColumn(k), rows, states, dataMin_[k], dataMax_[k]);
    totalCurves += serie->GetCurveCount();
    for (int32_t k = 0; k < serie->GetCurveCount(); ++k) {
      double t = -kLargest;
      double u = kLargest;
      FoldColumn(serie->GetCurve(k), rows, states, u, t);
      // Largest first, then smallest: the loops below step by two and rely on this order.
      flatValues_.push_back(t);
      flatValues_.push_back(u);
    }
  });
  // A series may give no curve at all: then nothing is flat.
  const double b = flatValues_.empty() ? 0.0 : *std::max_element(flatValues_.begin(), flatValues_.end());
  const double c = flatValues_.empty() ? 0.0 : *std::min_element(flatValues_.begin(), flatValues_.end());
  for (size_t k = 0; k < flatValues_.size(); k += 2) {
    dataMin_[2] = std::min(dataMin_[2], flatValues_[k + 1]);
    dataMax_[2] = std::max(dataMax_[2], flatValues_[k]);
  }
  // An axis no qualifying series reaches keeps the range it shows.
  for (size_t i = 0; i < 3; ++i)
    if (dataMin_[i] > dataMax_[i]) {
      dataMin_[i] = axes_[i]->GetMinDataValue();
      dataMax_[i] = axes_[i]->GetMaxDataValue();
    }
  // A lone curve has no others to be set apart from, so its range is left to the axis.
  if (totalCurves <= 1) return;
  // A flat curve at an edge of the value range is moved 10 % inside.
  for (size_t k = 0; k < flatValues_.size(); k += 2) {
    const double v = flatValues_[k];
    const double spread = v - flatValues_[k + 1];
    // Flat means no spread, or less than 0.5 % of the extent of all values: with an extent of 200,
    // a spread below 1. b and c keep the extent from before any shift.
    if (!(spread == 0.0 || 0.005 * (b - c) > std::fabs(spread))) continue;
    const double s = std::fabs(dataMax_[2] - dataMin_[2]);
    // When all values coincide there is no range to shift within; SetDataRange widens it later.
    if (!(s > 0.0)) continue;
    const double d = 0.1 * s;
    // Puts v at 90 % of the new range: over 0 to 10, a flat curve at 10 moves the maximum to
    // 11.11. Later curves see the moved ends, so another one at 0 then moves the minimum to about
    // -1.23.
    if (v >= dataMax_[2] - d) dataMax_[2] = dataMin_[2] + (v - dataMin_[2]) / 0.9;
    if (dataMin_[2] + d >= v) dataMin_[2] = dataMax_[2] - (dataMax_[2] - v) / 0.9;
  }
}
