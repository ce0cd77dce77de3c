// Drawing a chart's curves: one GL line strip per curve and abscissa
// dimension, each segment clipped to the box, and the walk that picks the
// recorded points carrying markers. The recorded numbers are read in place.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "VynStd/Chart.h"
#include "VynStd/ChartGL.h"
#include "VynStd/OutputFolder.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleMembers.h"

namespace {

// Borrowed pointer, set through SetChartGLTable and never freed here. While it is null, DrawSeries
// and EmitMarker return early and a chart draws nothing.
const AChartGLTable* gChartGL = nullptr;

constexpr int32_t kLineStyleNone = 0;
constexpr int32_t kLineStyleHidden = 2;
constexpr int32_t kPointStyleNone = 0;

/// Element i of a number list, fallback past its end.
double NumberAt(const VynValue* value, int32_t i, double fallback) {
  const AData* data = value->GetData();
  // The fallback lets a style list be shorter than the number of curves: with two thicknesses,
  // curve 2 takes the fallback its caller names.
  return i >= 0 && i < data->GetNumberOfElements() ? data->GetDoubleData()[i] : fallback;
}

int32_t IntAt(const VynValue* value, int32_t i, int32_t fallback) {
  const AData* data = value->GetData();
  return i >= 0 && i < data->GetNumberOfElements() ? data->GetIntData()[i] : fallback;
}

int32_t StateAt(const VynEnum* value, int32_t i, int32_t fallback) {
  return i >= 0 && i < value->GetData()->GetNumberOfElements() ? value->GetStateValue(i) : fallback;
}

/// Row c of a colour list; black past its end.
const double* ColourRow(const VynRGBs* colours, int32_t c) {
  // Static, because the caller gets a pointer to it that must stay valid after the return.
  static const double kBlack[3] = {0, 0, 0};
  const AData* data = colours->GetData();
  // A row counts only when all three of its components are there. Six numbers give rows 0 and 1 (3
  // * 1 + 3 = 6); row 2 would need nine and comes out black, as would a last row with only one or
  // two numbers.
  return c >= 0 && 3 * c + 3 <= data->GetNumberOfElements() ? data->GetDoubleData() + 3 * c : kBlack;
}

/// The recorded grid of a series' study: per abscissa dimension its state
/// counter (the last recorded position) and its row stride.
struct AChartGrid {
  // Points into the folder's own list, so a grid must not outlive the folder it was built from.
  const std::vector<int32_t>* counters = nullptr;
  std::vector<int64_t> strides;

  explicit AChartGrid(const VynAbscissaFolder& folder) : counters(&folder.GetStepCounters()) {
    const std::vector<int32_t>& counts = folder.GetStepCounts();
    const size_t t = folder.GetAbscissaOutputs().size();
    strides.assign(t, 1);
    // Rows are stored with the last dimension running fastest, so each stride is the product of
    // the step counts behind it. Counts {4, 5} give strides {5, 1}, and position (2, 3) is row 2 *
    // 5 + 3 = 13. A missing count acts as 1, a negative one as 0.
    for (size_t d = t; d-- > 1;) strides[d - 1] = strides[d] * (d < counts.size() ? std::max(counts[d], 0) : 1);
  }
  int32_t Dimensions() const { return static_cast<int32_t>(strides.size()); }
  // Gives the last recorded position and not a number of positions: loops over it run up to and
  // including this value. A dimension without a counter has the single position 0.
  int32_t Counter(int32_t d) const {
    return d >= 0 && static_cast<size_t>(d) < counters->size() ? (*counters)[static_cast<size_t>(d)] : 0;
  }
};

}  // namespace

void SetChartGLTable(const AChartGLTable* table) { gChartGL = table; }
const AChartGLTable* GetChartGLTable() { return gChartGL; }

// ---- Curves ----

namespace {

/// What one curve's strips read: the columns of the series and the box
/// mapping of the chart.
struct AChartCurveView {
  const double* abscissa = nullptr;
  int32_t abscissaStride = 1;
  const double* abscissa2 = nullptr;  // null: the constant 0
  int32_t abscissa2Stride = 0;
  const double* value = nullptr;
  int32_t valueStride = 1;
  int64_t rows = 0;
  const double* low = nullptr;
  const double* scale = nullptr;

  // Maps a recorded row to box coordinates, (number - low) * scale per direction. The row is 64
  // bits wide, so its product with the stride is too. EmitMarker repeats this mapping, and the two
  // must agree or markers leave their curve.
  void Point(int64_t row, double p[3]) const {
    const double b = abscissa2 ? abscissa2[row * abscissa2Stride] : 0.0;
    p[0] = (abscissa[row * abscissaStride] - low[0]) * scale[0];
    p[1] = (b - low[1]) * scale[1];
    p[2] = (value[row * valueStride] - low[2]) * scale[2];
  }
};

/// One strip along dimension k from the row the counters give.
void DrawStrip(const VynChart& chart, const AChartGLTable& gl, const AChartGrid& grid, const AChartCurveView& view,
               const std::vector<int32_t>& counters, int32_t k) {
  const int32_t last = grid.Counter(k);
  int64_t start = 0;
  // DrawStrips keeps the counter of dimension k at 0, so this sum is the row where the strip
  // begins; from there every step along k adds that dimension's stride.
  for (int32_t d = 0; d < grid.Dimensions(); ++d) start += counters[static_cast<size_t>(d)] * grid.strides[d];
  const int64_t step = grid.strides[static_cast<size_t>(k)];
  gl.begin(kChartGLLineStrip);
  int32_t visible = 0;
  // With last at 0 there is one point along k and therefore no segment to draw.
  if (last > 0 && start < view.rows) {
    double p[3];
    double q[3];
    double q0[3];
    double q1[3];
    view.Point(start, p);
    for (int32_t m = 1; m <= last; ++m) {
      const int64_t row = start + m * step;
      // The counters describe a full grid, but a run may have recorded only part of it. With
      // counts {4, 5} and 13 rows, the strip along dimension 1 starting at row 10 stops before row
      // 13.
      if (row >= view.rows) break;  // never past the recorded rows
      view.Point(row, q);
      if (chart.ClipLine(p, q, q0, q1)) {
        // Both ends are sent for each visible segment, since clipping may have moved either of
        // them away from the recorded point.
        gl.vertex3d(q0[0], q0[1], q0[2]);
        gl.vertex3d(q1[0], q1[1], q1[2]);
        ++visible;
      }
      // The unclipped point is carried on, even after an invisible segment, so that the next
      // segment is clipped against its true start.
      std::copy(q, q + 3, p);
    }
  }
  // A strip needs vertices: one without a visible segment collapses at the origin.
  if (visible == 0) {
    gl.vertex3d(0, 0, 0);
    gl.vertex3d(0, 0, 0);
  }
  gl.end();
}

/// For each abscissa dimension k, one strip per combination of the recorded
/// positions along the other dimensions (the lowest one runs fastest).
void DrawStrips(const VynChart& chart, const AChartGLTable& gl, const AChartGrid& grid, const AChartCurveView& view,
                std::vector<int32_t>& counters) {
  const int32_t t = grid.Dimensions();
  for (int32_t k = 0; k < t; ++k) {
    counters.assign(static_cast<size_t>(t), 0);
    for (bool more = true; more;) {
      DrawStrip(chart, gl, grid, view, counters, k);
      // Counts like an odometer over the dimensions other than k: the first one that can still
      // advance ends the search, and one that passes its last position returns to 0 and carries
      // over. Three dimensions with k = 2 and last positions 1 and 2 give (0,0), (1,0), (0,1),
      // (1,1), (0,2), (1,2), so six strips. Once all of them have wrapped, more stays false; with
      // one dimension that happens after the first strip.
      more = false;
      for (int32_t d = 0; d < t && !more; ++d) {
        if (d == k) continue;
        int32_t& counter = counters[static_cast<size_t>(d)];
        more = ++counter <= grid.Counter(d);
        if (!more) counter = 0;
      }
    }
  }
}

}  // namespace

void VynChart::DrawSeries() {
  const AChartGLTable* gl = GetChartGLTable();
  // Completeness does not cover the marker sink, which is optional and tested separately in
  // EmitMarker.
  if (!gl || !gl->IsComplete()) return;
  series_->ForEachSerie([&](VynChartSerie* serie) { DrawSerieCurves(*gl, *serie); });
}

void VynChart::DrawSerieCurves(const AChartGLTable& gl, VynChartSerie& serie) {
  // Only a series with a row of its study's current run is drawn.
  if (!serie.HasCurrentRows()) return;
  const VynAbscissaFolder* folder = serie.GetAbscissaFolder(0);
  VynStyleDrawLines* lines = serie.GetLines();
  // Lines and markers are switched independently: with lines off, the marker part below still
  // runs.
  if (lines->GetVisible()->IsOn()) {
    const AChartGrid grid(*folder);
    std::vector<int32_t> counters;
    AChartCurveView view;
    view.rows = serie.GetRowCount();
    view.low = low_.data();
    view.scale = scale_.data();
    const AChartColumn& a = serie.GetAbscissaColumn(0);
    view.abscissa = a.Data();
    view.abscissaStride = a.stride;
    if (serie.GetAbscissaCount() > 1) {
      const AChartColumn& b = serie.GetAbscissaColumn(1);
      view.abscissa2 = b.Data();
      view.abscissa2Stride = b.stride;
    }
    for (int32_t c = 0; c < serie.GetCurveCount(); ++c) {
      const AChartColumn& curve = serie.GetCurve(c);
      view.value = curve.Data();
      view.valueStride = curve.stride;
      gl.color3dv(ColourRow(lines->GetRGB(), c));
      gl.lineWidth(static_cast<float>(NumberAt(lines->GetThickness(), c, 2.0)));
      const int32_t style = StateAt(lines->GetStyle(), c, 1);
      if (style > 1) gl.enable(kChartGLLineStipple);
      if (style == kLineStyleHidden) gl.lineStipple(1, kChartHiddenLinePattern);
      // A second abscissa without data must stop the curve here, because a null abscissa2 means
      // the constant 0 to Point and the curve would be drawn flat at 0 instead.
      if (style != kLineStyleNone && view.abscissa && view.value && (serie.GetAbscissaCount() < 2 || view.abscissa2))
        DrawStrips(*this, gl, grid, view, counters);
      // Width and stippling go back to their plain state after each curve, so that neither reaches
      // the next curve or whatever is drawn later in the same context. The disable uses the same
      // test as the enable to keep them paired.
      gl.lineWidth(1.0f);
      if (style > 1) gl.disable(kChartGLLineStipple);
    }
  }
  VynStyleDrawPointMarkers* markers = serie.GetPointMarkers();
  if (!markers->GetVisible()->IsOn()) return;
  for (int32_t c = 0; c < serie.GetCurveCount(); ++c) {
    // Markers take the colour of their curve's line, even when the lines themselves are switched
    // off.
    gl.color3dv(ColourRow(lines->GetRGB(), c));
    const int32_t style = StateAt(markers->GetStyle(), c, kPointStyleNone);
    if (style != kPointStyleNone)
      DrawPointMarkers(&serie, c, style, static_cast<float>(NumberAt(markers->GetSize(), c, 0.03)),
                       IntAt(markers->GetSkipPoints(), c, 0), 0, nullptr, nullptr);
  }
}

// ---- Point markers ----

int32_t VynChart::DrawPointMarkers(VynChartSerie* serie, int32_t curve, int32_t style, float size, int32_t skip,
                                   int32_t dimension, int32_t* offset, int32_t* product) {
  // Walks the grid recursively, one level per dimension, while a running row offset is shared by
  // all levels. A completed call moves that offset by the whole block it covers, picked or not, so
  // the caller's next position starts at the right row.
  const VynAbscissaFolder* folder = serie && serie->IsResolved() ? serie->GetAbscissaFolder(0) : nullptr;
  if (!folder || curve < 0 || curve >= serie->GetCurveCount()) return 0;
  const std::vector<int32_t>& counts = folder->GetStepCounts();
  const auto D = static_cast<int32_t>(folder->GetAbscissaOutputs().size());
  if (dimension < 0 || dimension >= D) return 0;
  const auto j = static_cast<size_t>(dimension);
  const std::vector<int32_t>& counters = folder->GetStepCounters();
  const int32_t E = j < counts.size() ? counts[j] : 1;
  if (E < 1) return 0;
  // Positions past the step count were never recorded.
  const int32_t P = std::min(j < counters.size() ? counters[j] + 1 : 1, E);
  int32_t localOffset = 0;
  int32_t& at = offset ? *offset : localOffset;
  int64_t elements = 1;
  for (size_t d = j; d < static_cast<size_t>(D); ++d) elements *= d < counts.size() ? std::max(counts[d], 0) : 1;
  // Offsets and rows are 32-bit from here on, so a larger grid gets no markers at all.
  if (elements > INT32_MAX) return 0;
  int32_t localProduct = static_cast<int32_t>(elements);
  int32_t& whole = product ? *product : localProduct;
  const int32_t saved = whole;
  // For counts {3, 4}, dimension 0 has whole = 12 and E = 3, so a stride of 4 rows; dimension 1
  // has whole = 4 and a stride of 1.
  const int32_t stride = whole / E;  // the rows of one position along j
  whole = stride;

  const bool lastDimension = dimension == D - 1;
  int32_t picked = 0;
  for (int32_t i = 0, counter = skip; i < P; ++i) {
    // The counter starts at skip, which picks position 0, and then counts the points passed over.
    // With skip = 2 and P = 6 the picks are 0 and 3, plus 5 because the last position is included
    // regardless. Skip 0 picks every position; a negative skip leaves just the first and last.
    const bool pick = counter == skip || i == 0 || i == P - 1;
    counter = pick ? 0 : counter + 1;
    if (!lastDimension) {
      if (pick)
        picked += DrawPointMarkers(serie, curve, style, size, skip, dimension + 1, &at, nullptr);
      else
        at += stride;
    } else if (pick) {
      EmitMarker(*serie, curve, style, size, at + i);
      // Counts chosen positions, including those whose row EmitMarker then drops.
      ++picked;
    }
  }
  if (lastDimension) at += P;
  // Steps over the positions that were not recorded, which still take up rows in the grid. With
  // counts {3, 4} and P = 2 along dimension 1, the offset moves 2 and then 2 more.
  if (P < E) at += stride * (E - P);
  whole = saved;
  return picked;
}

void VynChart::EmitMarker(const VynChartSerie& serie, int32_t curve, int32_t style, float size, int32_t row) const {
  const AChartGLTable* gl = GetChartGLTable();
  // A grid position can lie beyond the recorded rows when a run is incomplete; this check keeps
  // the column reads below within them.
  if (!gl || !gl->marker || row < 0 || row >= serie.GetRowCount()) return;
  AChartMarker marker;
  marker.serie = &serie;
  marker.curve = curve;
  marker.style = style;
  marker.size = size;
  marker.row = row;
  const AChartColumn& a = serie.GetAbscissaColumn(0);
  const AChartColumn& v = serie.GetCurve(curve);
  const double b =
      serie.GetAbscissaCount() > 1 ? serie.GetAbscissaColumn(1).Data()[row * serie.GetAbscissaColumn(1).stride] : 0.0;
  marker.point[0] = (a.Data()[row * a.stride] - low_[0]) * scale_[0];
  marker.point[1] = (b - low_[1]) * scale_[1];
  marker.point[2] = (v.Data()[row * v.stride] - low_[2]) * scale_[2];
  gl->marker(gl->markerContext, marker);
}
