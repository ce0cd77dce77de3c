/*
 * Finishes the rebuild of chart part nodes and turns a chart's script values and result columns
 * into plain values those nodes can draw from. A part adds its children first and then calls
 * FinishRebuild, which sets the view, places the children and builds the group, in that order. The
 * detail functions look members up by name and return fallbacks where something is missing, so
 * layout code needs few checks of its own. For curves, ReadSeriesGrid tells whether and how the
 * rows are arranged, and CurveReader::Bind then fixes the columns and the mapping for one rebuild.
 */
#include "scene/chart/ASGChartComposite.h"

#include <algorithm>
#include <cstring>

#include "VynScript/EnumValue.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynMainFolder.h"
#include "VynStd/Chart.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleFolder.h"
#include "scene/ASGContainer.h"
#include "scene/chart/ASGChart.h"

namespace asg {

ASGChartComposite::ASGChartComposite(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                                     bool creationFlag, bool groupFlag)
    : ASGComposite(container, parent, creationFlag, groupFlag), chart_(chart) {}

// The base class calls are qualified on purpose. A virtual call would land in the part's own
// override, and ASGChartAxis, for one, rebuilds from both Update and BuildNode, so it would come
// back here without end.
void ASGChartComposite::FinishRebuild() {
  ASGContainer* container = GetContainer();
  if (container) {
    if (container->GetCurrentView() != 0) SetCurrentView(container->GetCurrentView());
    // The children are new and never placed: a build outside a scene
    // update (the renderer asking for a node, all the container's flags
    // off) would otherwise leave texts and markers at the origin at scale 1.
    ASGCompositeObject::Update(true, container->GetUpdateMode2(), container->GetUpdateMode3());
  } else {
    // With no container to supply the flags, the children get every kind of update.
    ASGCompositeObject::Update(true, true, true);
  }
  ASGCompositeObject::BuildNode();
}

ASGChartSurface::ASGChartSurface(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                                 VynChartSerie* owner, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), owner_(owner) {}

// Refreshes the children only; unlike the axis node, a patch does not rebuild itself when flag2 is
// set.
void ASGChartSurface::Update(bool full, bool flag2, bool flag3) { ASGCompositeObject::Update(full, flag2, flag3); }

namespace detail {

namespace {

// The script application's state once a model is loaded.
constexpr int32_t kModelLoaded = 3;

// Null for a null folder, a missing member or one that is not a VynValue, so the readers below
// have just one failure to test for.
const VynValue* ValueMember(const VynObject* folder, const char* name) {
  return folder ? dynamic_cast<const VynValue*>(folder->FindMember(name, std::strlen(name))) : nullptr;
}

// Takes the element from double data or, failing that, integer data; an index outside the data or
// any other kind of data gives the fallback.
double ElementAt(const VynValue* value, int32_t i, double fallback) {
  const AData* data = value ? value->GetData() : nullptr;
  if (!data || i < 0 || i >= data->GetNumberOfElements()) return fallback;
  if (const double* d = data->GetDoubleData()) return d[i];
  if (const int32_t* n = data->GetIntData()) return n[i];
  return fallback;
}

int32_t StateAt(const VynEnum* value, int32_t i, int32_t fallback) {
  return value && i >= 0 && i < value->GetData()->GetNumberOfElements() ? value->GetStateValue(i) : fallback;
}

/// Row c of a colour list; black past its end.
std::array<double, 3> ColourRow(const VynValue* colours, int32_t c) {
  const AData* data = colours ? colours->GetData() : nullptr;
  const double* d = data ? data->GetDoubleData() : nullptr;
  // The whole row must be present: with 7 numbers, row 1 needs 6 and is read, while row 2 needs 9
  // and is black.
  if (!d || c < 0 || 3 * c + 3 > data->GetNumberOfElements()) return {0, 0, 0};
  return {d[3 * c], d[3 * c + 1], d[3 * c + 2]};
}

}  // namespace

double ChartUnitSize(const VynChart* chart) {
  const auto* node = chart ? dynamic_cast<const ASGChart*>(chart->GetSceneNode()) : nullptr;
  return node ? node->GetSizeScale() : 1.0;
}

bool IsChartModelLoaded() {
  const auto* main = dynamic_cast<const VynMainFolder*>(GetModelRoot());
  return main && main->GetLoadState() == kModelLoaded;
}

bool SwitchOn(const VynObject* folder, const char* name) {
  const auto* value = dynamic_cast<const VynEnum*>(ValueMember(folder, name));
  // Only state 1 is on; any other state, an empty value or a member that is not an enum reads as
  // off.
  return value && value->GetData()->GetNumberOfElements() > 0 && value->GetStateValue(0) == 1;
}

double NumberOf(const VynObject* folder, const char* name, double fallback) {
  return ElementAt(ValueMember(folder, name), 0, fallback);
}

int32_t IntOf(const VynObject* folder, const char* name, int32_t fallback) {
  return fnparam::IntOf(ValueMember(folder, name), fallback);
}

std::string TextOf(const VynObject* folder, const char* name) {
  const VynValue* value = ValueMember(folder, name);
  const char* text = nullptr;
  // A negative result from GetString is a failure and gives an empty string, as does a null text,
  // from which a std::string must not be built.
  if (!value || value->GetData()->GetNumberOfElements() < 1 || value->GetData()->GetString(&text, 0) < 0 || !text)
    return {};
  return text;
}

std::array<double, 3> ColourOf(const VynObject* folder, const char* name) {
  return ColourRow(ValueMember(folder, name), 0);
}

// A null font is accepted: each reader then falls back, giving black, an empty name, no rotation
// and all switches off.
ChartFont ReadFont(const VynObject* font) {
  ChartFont f;
  f.rgb = ColourRow(ValueMember(font, "RGB"), 0);
  f.name = TextOf(font, "FontName");
  f.height = IntOf(font, "Height", 50);
  f.width = IntOf(font, "Width", 50);
  f.bold = SwitchOn(font, "Bold");
  f.italic = SwitchOn(font, "Italic");
  f.rotation = NumberOf(font, "Rotation", 0.0);
  f.overlay = SwitchOn(font, "Overlay");
  return f;
}

// Each style list is indexed by the curve and may be shorter than the number of curves. With two
// thicknesses, curve 2 gets width 2.0, while its colour still comes from its own list.
CurveStyle ReadCurveStyle(const VynChartSerie& serie, int32_t curve) {
  CurveStyle s;
  const VynStyleDrawLines* lines = serie.GetLines();
  s.colour = ColourRow(lines->GetRGB(), curve);
  s.width = ElementAt(lines->GetThickness(), curve, 2.0);
  s.lineStyle = StateAt(lines->GetStyle(), curve, 1);
  const VynStyleDrawPointMarkers* markers = serie.GetPointMarkers();
  s.markerStyle = StateAt(markers->GetStyle(), curve, 0);
  s.markerSize = ElementAt(markers->GetSize(), curve, 0.03);
  // A negative skip count becomes 0.
  s.skip = std::max(0, static_cast<int32_t>(ElementAt(markers->GetSkipPoints(), curve, 0)));
  s.surfaceColour = ColourRow(serie.GetSurfaces()->GetRGB(), curve);
  return s;
}

// All checks come before the first write, so on false the caller's grid is unchanged.
bool ReadSeriesGrid(const VynChartSerie& serie, SeriesGrid& grid) {
  if (!serie.IsResolved() || !serie.GetAbscissaOutput(0)) return false;
  const VynAbscissaFolder* folder = serie.GetAbscissaFolder(0);
  if (!folder || !serie.HasCurrentRows()) return false;
  const std::vector<int32_t>& counters = folder->GetStepCounters();
  if (!counters.empty() && counters[0] < 0) return false;
  grid.counts = folder->GetStepCounts();
  grid.counters = counters;
  // At least one dimension, so strides is never empty after success.
  const size_t t = std::max<size_t>(folder->GetAbscissaOutputs().size(), 1);
  grid.strides.assign(t, 1);
  // Works from the last dimension back: counts 3, 4, 5 give strides 20, 5, 1. A missing count acts
  // as 1 and a negative one as 0.
  for (size_t d = t; d-- > 1;)
    grid.strides[d - 1] = grid.strides[d] * (d < grid.counts.size() ? std::max(grid.counts[d], 0) : 1);
  grid.rows = serie.GetRowCount();
  return true;
}

// On false some fields may still hold older values, so the reader must not be used. The column
// pointers are borrowed, while low and scale are copies that follow a change of the chart's limits
// only after another Bind.
bool CurveReader::Bind(const VynChart& chart, const VynChartSerie& serie, int32_t curve, int64_t rowCount) {
  const AChartColumn& a = serie.GetAbscissaColumn(0);
  abscissa = a.Data();
  abscissaStride = a.stride;
  // Cleared first, so a reader used before on a series with two abscissas does not keep the old
  // column; Point then takes 0 for the second one.
  abscissa2 = nullptr;
  abscissa2Stride = 0;
  if (serie.GetAbscissaCount() > 1) {
    const AChartColumn& b = serie.GetAbscissaColumn(1);
    abscissa2 = b.Data();
    abscissa2Stride = b.stride;
    if (!abscissa2) return false;
  }
  const AChartColumn& v = serie.GetCurve(curve);
  value = v.Data();
  valueStride = v.stride;
  // Taken from the caller without comparing it to the columns. Has tests against it, while Point
  // checks no range at all.
  rows = rowCount;
  low = chart.GetLow();
  scale = chart.GetScale();
  return abscissa && value;
}

}  // namespace detail
}  // namespace asg
