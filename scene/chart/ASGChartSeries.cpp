// Curves, point markers and surface patches of a chart series, read from
// the recorded grid of the series' study at each rebuild.
#include "scene/chart/ASGChartSeries.h"

#include <algorithm>
#include <cstdio>
#include <osg/MatrixTransform>
#include <vector>

#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/StyleFolder.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"

namespace asg {

namespace {

using Vec3 = std::array<double, 3>;

constexpr int32_t kLineNone = 0;
constexpr int32_t kLineStippled = 2;

/// Runs f(start row, step) for every run of the grid along dimension d:
/// one per combination of the other dimensions' recorded indices, the
/// lowest dimension counting fastest.
template <class F>
void ForEachRun(const detail::SeriesGrid& grid, int32_t d, std::vector<int32_t>& index, F f) {
  const int32_t R = grid.Dimensions();
  index.assign(static_cast<size_t>(R), 0);
  for (bool more = true; more;) {
    int64_t start = 0;
    // index[d] is never raised, so start is the first row of the run. With strides {4, 1}, d = 0
    // and a last index of 2 in dimension 1, the runs start at rows 0, 1 and 2 and each steps by 4.
    for (int32_t j = 0; j < R; ++j) start += index[static_cast<size_t>(j)] * grid.strides[static_cast<size_t>(j)];
    f(start, grid.strides[static_cast<size_t>(d)]);
    more = false;
    for (int32_t j = 0; j < R && !more; ++j) {
      if (j == d) continue;
      int32_t& i = index[static_cast<size_t>(j)];
      // An index still in range ends the carry and gives the next run. One past its last recorded
      // value returns to 0 and the next dimension is raised; once all are through, more stays
      // false.
      more = ++i <= grid.Counter(j);
      if (!more) i = 0;
    }
  }
}

}  // namespace

// ---- Curves ----

ASGChartSeries::ASGChartSeries(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                               VynChartSerie* series, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), series_(series) {}

ASGChartSeries::~ASGChartSeries() = default;

osg::Node* ASGChartSeries::BuildNode() {
  Rebuild();
  return GetTransform();
}

void ASGChartSeries::Update(bool full, bool flag2, bool flag3) {
  if (flag2 && detail::IsChartModelLoaded())
    Rebuild();
  else
    ASGCompositeObject::Update(full, flag2, flag3);
}

void ASGChartSeries::Rebuild() {
  if (GetChildCount() > 0) DeleteChildren();
  // The keys are the line objects just deleted. A leftover key could match a new line at the same
  // address and name the wrong curve.
  curveMap_.clear();
  detail::SeriesGrid grid;
  if (series_ && series_->GetLines()->GetVisible()->IsOn() && detail::ReadSeriesGrid(*series_, grid)) {
    const double u = detail::ChartUnitSize(GetChart());
    detail::CurveReader reader;
    for (int32_t k = 0; k < series_->GetCurveCount(); ++k) {
      const detail::CurveStyle style = detail::ReadCurveStyle(*series_, k);
      if (style.lineStyle == kLineNone || !reader.Bind(*GetChart(), *series_, k, grid.rows)) continue;
      // A single recorded position on a single abscissa has no second point to draw a segment to,
      // so such a curve becomes a level line across the chart.
      if (grid.Counter(0) != 0 || series_->GetAbscissaCount() > 1)
        DrawCurve(grid, reader, k, style, u);
      else
        DrawFlatCurve(reader, style, u);
    }
  }
  FinishRebuild();
}

// Draws the runs along each dimension in turn, so a curve over two dimensions becomes a net of
// crossing lines. Each run is split into one polyline per stretch inside the chart box.
void ASGChartSeries::DrawCurve(const detail::SeriesGrid& grid, const detail::CurveReader& reader, int32_t curve,
                               const detail::CurveStyle& style, double u) {
  const double width = static_cast<float>(style.width) * u;
  const VynChart& chart = *GetChart();
  std::vector<int32_t> index;
  for (int32_t d = 0; d < grid.Dimensions(); ++d) {
    const int32_t last = grid.Counter(d);
    ForEachRun(grid, d, index, [&](int64_t start, int64_t step) {
      ASGPLine2D* open = nullptr;
      double p[3];
      double q[3];
      double q0[3];
      double q1[3];
      // Leaves the lambda only: this run is skipped and ForEachRun goes on with the next.
      if (!reader.Has(start)) return;
      reader.Point(start, p);
      for (int32_t s = 1; s <= last; ++s) {
        const int64_t row = start + s * step;
        if (!reader.Has(row)) break;  // never past the recorded rows
        reader.Point(row, q);
        if (chart.ClipLine(p, q, q0, q1)) {
          if (!open) {
            open = new ASGPLine2D(GetContainer(), this, true);
            open->SetLineSmooth(false);
            if (style.lineStyle == kLineStippled) open->SetStipple(true);
            // A curve can own many polylines; each is entered so that CurveOfPrimitive finds the
            // curve from whichever one is picked.
            curveMap_[open] = curve;
            open->AddPoint({q0[0], q0[1], q0[2]}, width, style.colour);
          }
          open->AddPoint({q1[0], q1[1], q1[2]}, width, style.colour);
          // If clipping left the end alone, the next segment starts at that same point and only
          // its end need be added. If it moved the end, the curve has left the box and the
          // polyline is closed.
          if (q1[0] != q[0] || q1[1] != q[1] || q1[2] != q[2]) {
            AddChild(open);
            open = nullptr;
          }
        } else if (open) {
          AddChild(open);
          open = nullptr;
        }
        // The next segment starts from the recorded point, not the clipped one, or its slope would
        // change at the box.
        std::copy(q, q + 3, p);
      }
      if (open) AddChild(open);
    });
  }
}

// The line runs the full width of axis 0 at the height of the first recorded point.
void ASGChartSeries::DrawFlatCurve(const detail::CurveReader& reader, const detail::CurveStyle& style, double u) {
  if (!reader.Has(0)) return;
  const VynChart& chart = *GetChart();
  double p[3];
  reader.Point(0, p);
  const auto& low = chart.GetLow();
  const auto& high = chart.GetHigh();
  const auto& scale = chart.GetScale();
  // The chart position of the value 0 on axis 1: with low = -2 and scale 5 it is 10. If 0 lies
  // outside the axis range, ClipLine decides whether anything is left to draw.
  const double y = (0.0 - low[1]) * scale[1];
  const double a[3] = {0.0, y, p[2]};
  const double b[3] = {(high[0] - low[0]) * scale[0], y, p[2]};
  double q0[3];
  double q1[3];
  if (!chart.ClipLine(a, b, q0, q1)) return;
  const double width = static_cast<float>(style.width) * u;
  auto* line = new ASGPLine2D(GetContainer(), this, true);
  line->AddPoint({q0[0], q0[1], q0[2]}, width, style.colour);
  line->AddPoint({q1[0], q1[1], q1[2]}, width, style.colour);
  AddChild(line);
}

// Inverts the mapping (value - low) * scale, axis by axis: position 10 with scale 5 and low -2
// gives 0 again. No scale may be 0.
std::array<double, 3> ASGChartSeries::ToDataCoordinates(const std::array<double, 3>& point) const {
  const auto& low = GetChart()->GetLow();
  const auto& scale = GetChart()->GetScale();
  return {point[0] / scale[0] + low[0], point[1] / scale[1] + low[1], point[2] / scale[2] + low[2]};
}

int32_t ASGChartSeries::CurveOfPrimitive(const ASGPrimitive* primitive) const {
  // For a primitive that is not a polyline the cast gives null, which is never a key, so the
  // answer is -1.
  const auto found = curveMap_.find(dynamic_cast<const ASGPLine2D*>(primitive));
  return found == curveMap_.end() ? -1 : found->second;
}

std::string ASGChartSeries::GetLinkedObjectName(ASGPrimitive* picked, const std::array<double, 3>& point) {
  const int32_t k = CurveOfPrimitive(picked);
  auto* serie = dynamic_cast<VynChartSerie*>(GetLinkedObject());
  // The series may have fewer curves than when the lines were built, so the stored number is
  // checked before it is used as an index.
  if (!serie || k < 0 || k >= serie->GetCurveCount()) return {};
  const bool two = serie->GetAbscissaCount() > 1;
  const std::array<double, 3> d = ToDataCoordinates(point);
  auto number = [](double x) {
    char text[64];
    // Three decimals with an exponent, so 1500 reads 1.500e+03.
    std::snprintf(text, sizeof text, "%.3e", x);
    return std::string(text);
  };
  std::string out = "Valueaxis: " + serie->GetCurve(k).name;
  out += "\nAbscissaaxis: " + serie->GetAbscissaColumn(0).name;
  if (two) out += "\nAbscissa2axis: " + serie->GetAbscissaColumn(1).name;
  out += "\nValue: " + number(d[2]);
  out += "\nAbscissa: " + number(d[0]);
  if (two) out += "\nAbscissa2: " + number(d[1]);
  return out;
}

// ---- Point markers ----

struct ASGChartMarkerCurve::Walk {
  detail::SeriesGrid grid;
  detail::CurveReader reader;
  detail::CurveStyle style;
  bool twoAbscissae = false;
  ASGPrimitiveMarkerSet* markers = nullptr;
};

ASGChartMarkerCurve::ASGChartMarkerCurve(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                                         VynChartSerie* series, int32_t curve, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), series_(series), curve_(curve) {}

ASGChartMarkerCurve::~ASGChartMarkerCurve() = default;

osg::Node* ASGChartMarkerCurve::BuildNode() {
  Rebuild();
  return GetTransform();
}

void ASGChartMarkerCurve::Update(bool full, bool flag2, bool flag3) {
  if (flag2 && detail::IsChartModelLoaded())
    Rebuild();
  else
    ASGCompositeObject::Update(full, flag2, flag3);
}

void ASGChartMarkerCurve::Rebuild() {
  if (GetChildCount() > 0) DeleteChildren();
  Walk walk;
  if (series_ && series_->GetPointMarkers()->GetVisible()->IsOn() && curve_ >= 0 && curve_ < series_->GetCurveCount() &&
      detail::ReadSeriesGrid(*series_, walk.grid)) {
    walk.style = detail::ReadCurveStyle(*series_, curve_);
    walk.twoAbscissae = series_->GetAbscissaCount() > 1;
    if (walk.style.markerStyle != 0 && walk.reader.Bind(*GetChart(), *series_, curve_, walk.grid.rows)) {
      // All markers of the curve are one geometry: a node each made a
      // rebuild over a long run cost thousands of allocations.
      const int32_t style = walk.style.markerStyle;
      walk.markers = new ASGPrimitiveMarkerSet(GetContainer(), this, style, walk.style.markerSize, true);
      walk.markers->SetLighting(style == 1 || style == 2);
      walk.markers->SetColor(walk.style.colour.data(), 0.2, 1);
      int64_t g = 0;
      Visit(walk, 0, g);
      // A set without points was never passed to AddChild, so it is deleted here.
      if (walk.markers->GetPoints().empty())
        delete walk.markers;
      else
        AddChild(walk.markers);
    }
  }
  FinishRebuild();
}

// Visits the grid depth first, one dimension per level. g is the row number shared by all levels:
// a level must leave it just past its own block, whether positions were visited, skipped or never
// recorded, or every later marker would read the wrong row.
void ASGChartMarkerCurve::Visit(Walk& walk, int32_t d, int64_t& g) {
  const detail::SeriesGrid& grid = walk.grid;
  const int32_t count = grid.Count(d);
  if (count < 1) return;
  const int64_t stride = grid.strides[static_cast<size_t>(d)];
  // Positions past the step count were never recorded.
  const int32_t last = std::min(grid.Counter(d), count - 1);
  const bool lastDimension = d == grid.Dimensions() - 1;
  const int32_t n = walk.style.skip;
  int32_t skipped = 0;
  for (int32_t i = 0; i <= last; ++i) {
    // Keeps the first and last position and, between them, one after every n skipped: with n = 2
    // and last = 7 it visits 0, 3, 6 and 7. With n = 0 all are visited.
    const bool visit = i == 0 || i == last || skipped >= n;
    if (!visit) {
      ++skipped;
      // In an outer dimension this passes over the whole block of inner rows at once.
      g += stride;
      continue;
    }
    skipped = 0;
    if (lastDimension) {
      PlaceMarker(walk, g);
      g += 1;
    } else {
      Visit(walk, d + 1, g);
    }
  }
  // Moves g over the unrecorded rest: with count 5, last 2 and stride 4 it skips 8 rows.
  g += stride * (count - (last + 1));
}

void ASGChartMarkerCurve::PlaceMarker(Walk& walk, int64_t g) {
  if (!walk.reader.Has(g)) return;
  double p[3];
  walk.reader.Point(g, p);
  // Set before the test below, so with one abscissa the second coordinate cannot reject the point.
  if (!walk.twoAbscissae) p[1] = 0.0;
  // Drops points below the chart's low corner, which is at the origin. Written as a negation so
  // that NaN, for which every comparison is false, is dropped too.
  if (!(p[0] >= 0.0 && p[1] >= 0.0 && p[2] >= 0.0)) return;
  walk.markers->AddPoint({p[0], p[1], p[2]});
}

// ---- Surfaces ----

ASGChartSeriesSurfaces::ASGChartSeriesSurfaces(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                                               VynChartSerie* series, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), series_(series) {}

ASGChartSeriesSurfaces::~ASGChartSeriesSurfaces() = default;

osg::Node* ASGChartSeriesSurfaces::BuildNode() {
  Rebuild();
  return GetTransform();
}

void ASGChartSeriesSurfaces::Update(bool full, bool flag2, bool flag3) {
  if (flag2 && detail::IsChartModelLoaded())
    Rebuild();
  else
    ASGCompositeObject::Update(full, flag2, flag3);
}

void ASGChartSeriesSurfaces::Rebuild() {
  if (GetChildCount() > 0) DeleteChildren();
  detail::SeriesGrid grid;
  // A patch needs two directions, so a study with one dimension gets no surface.
  if (series_ && detail::SwitchOn(series_->GetSurfaces(), "Visible") && detail::ReadSeriesGrid(*series_, grid) &&
      grid.Dimensions() >= 2) {
    const int32_t R = grid.Dimensions();
    const bool lines = series_->GetLines()->GetVisible()->IsOn();
    const int32_t c0 = grid.Counter(0);
    detail::CurveReader reader;
    std::vector<std::vector<Vec3>> rows;
    std::vector<int32_t> index;
    for (int32_t k = 0; k < series_->GetCurveCount(); ++k) {
      if (!reader.Bind(*GetChart(), *series_, k, grid.rows)) continue;
      const detail::CurveStyle style = detail::ReadCurveStyle(*series_, k);
      index.assign(static_cast<size_t>(R), 0);
      rows.clear();
      for (bool more = true; more;) {
        // One row along dimension 0 at the current indices of the others.
        std::vector<Vec3>& row = rows.emplace_back();
        int64_t start = 0;
        for (int32_t j = 1; j < R; ++j) start += index[static_cast<size_t>(j)] * grid.strides[static_cast<size_t>(j)];
        // With the lines hidden, or with one position along dimension 0, the rows stay empty and
        // the test further down makes no patch of them.
        if (lines && c0 >= 1)
          for (int32_t i = 0; i <= c0; ++i) {
            const int64_t r = start + i * grid.strides[0];
            if (!reader.Has(r)) break;
            double p[3];
            reader.Point(r, p);
            row.push_back({p[0], p[1], p[2]});
          }
        // Rows are gathered until dimension 1 has run through its recorded indices; the code below
        // then runs once per patch.
        if (++index[1] <= grid.Counter(1)) continue;
        // Dimension 1 is through: the rows collected make one patch.
        if (!rows.empty() && !rows.front().empty()) {
          auto* patch = new ASGChartSurface(GetContainer(), this, GetChart(), series_, false, true);
          patch->SetLinkedObject(series_);
          auto* surface = new ASGPrimitiveSurface(GetContainer(), patch, true);
          for (size_t r = 0; r + 1 < rows.size(); ++r) {
            // Rows can differ in length when recording stopped within one; only columns present in
            // both neighbours form cells.
            const size_t columns = std::min(rows[r].size(), rows[r + 1].size());
            for (size_t i = 0; i + 1 < columns; ++i) {
              // Each cell is split along one diagonal into two triangles with the same winding.
              // Two rows of four points give three cells and six triangles.
              surface->AddTriangle(rows[r][i].data(), rows[r][i + 1].data(), rows[r + 1][i].data());
              surface->AddTriangle(rows[r][i + 1].data(), rows[r + 1][i + 1].data(), rows[r + 1][i].data());
            }
          }
          // Darkens the surface to three quarters of its colour, so 0.8 becomes 0.6.
          const double colour[3] = {0.75 * style.surfaceColour[0], 0.75 * style.surfaceColour[1],
                                    0.75 * style.surfaceColour[2]};
          surface->SetColor(colour, 0.5, 1);
          patch->AddChild(surface);
          AddChild(patch);
        }
        rows.clear();
        index[1] = 0;
        more = false;
        // Each combination of the dimensions from 2 up makes a patch of its own: a last index of 1
        // in dimension 2 gives two per curve. With two dimensions the loop body never runs and the
        // curve is done.
        for (int32_t j = 2; j < R && !more; ++j) {
          int32_t& i = index[static_cast<size_t>(j)];
          more = ++i <= grid.Counter(j);
          if (!more) i = 0;
        }
      }
    }
  }
  FinishRebuild();
}

}  // namespace asg
