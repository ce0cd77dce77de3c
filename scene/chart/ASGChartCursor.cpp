// The cursor highlight, its grid of reachable data points, the plane a
// drag moves on and the snapping of a drag to recorded points.
#include "scene/chart/ASGChartCursor.h"

#include <algorithm>
#include <cmath>
#include <osg/Camera>
#include <osg/MatrixTransform>
#include <osg/Plane>
#include <osgManipulator/Projector>

#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/OutputFolder.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/SceneGeometry.h"

namespace asg {

namespace {

using Point = ASGChartCursor::Point;

constexpr int32_t kLineNone = 0;
constexpr double kHighlightOpacity = 0.7;
// The fitted plane needs the points of at most this many rings.
constexpr int32_t kGridBufferSize = 120;

double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Norm(const Point& a) { return std::sqrt(Dot(a, a)); }

/// The unit direction from p to q; fallback when they coincide.
Point Direction(const Point& p, const Point& q, const Point& fallback) {
  const Point d = Minus(q, p);
  const double n = Norm(d);
  return n > 0.0 ? Point{d[0] / n, d[1] / n, d[2] / n} : fallback;
}

}  // namespace

ASGChartCursor::ASGChartCursor(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                               VynChartCursor* cursor, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), cursor_(cursor) {}

ASGChartCursor::~ASGChartCursor() = default;

osg::Node* ASGChartCursor::BuildNode() {
  Rebuild();
  return GetTransform();
}

void ASGChartCursor::Update(bool full, bool flag2, bool flag3) {
  // Until the chart model is loaded both flags fall through to the base update, so no rebuild
  // reads a half-loaded series.
  if ((flag2 || flag3) && detail::IsChartModelLoaded())
    Rebuild();
  else
    ASGCompositeObject::Update(full, flag2, flag3);
}

void ASGChartCursor::Rebuild() {
  // The old children go before Build adds new ones, or each rebuild would stack another highlight
  // on the last. FinishRebuild also runs when Build returned early and added nothing.
  if (GetChildCount() > 0) DeleteChildren();
  Build();
  FinishRebuild();
}

ASGChartCursorWidget* ASGChartCursor::GetCursorWidget() const {
  return dynamic_cast<ASGChartCursorWidget*>(GetSingleWidget());
}

void ASGChartCursor::Build() {
  // Cleared ahead of the early return, so a hidden cursor or an unreadable series leaves no stale
  // points for a drag to snap to.
  grid_.clear();
  VynChartSerie* serie = cursor_ ? cursor_->GetSerie() : nullptr;
  detail::SeriesGrid grid;
  if (!serie || !cursor_->GetVisible()->IsOn() || !detail::ReadSeriesGrid(*serie, grid)) return;
  const int32_t R = grid.Dimensions();
  int32_t absIndex[2];
  int32_t dataIndex[2];
  int32_t pre[2];
  int32_t post[2];
  for (int32_t m = 0; m < 2; ++m) {
    absIndex[m] = cursor_->GetAbsIndex(m);
    dataIndex[m] = cursor_->GetDataIndex(m);
    pre[m] = cursor_->GetPreVisualize(m);
    post[m] = cursor_->GetPostVisualize(m);
  }
  const double u = detail::ChartUnitSize(GetChart());
  const VynChart& chart = *GetChart();
  bool placed = false;
  detail::CurveReader reader;
  std::vector<int32_t> index;
  std::vector<Point> points;
  for (int32_t k = 0; k < serie->GetCurveCount(); ++k) {
    const detail::CurveStyle style = detail::ReadCurveStyle(*serie, k);
    if (style.lineStyle == kLineNone || !reader.Bind(chart, *serie, k, grid.rows)) continue;
    // Twice the width ASGChartSeries gives the curve itself, so the highlight shows on both sides
    // of it.
    const double width = static_cast<float>(style.width) * 2 * u;
    for (int32_t d = 0; d < R; ++d) {
      if (d != absIndex[0] && d != absIndex[1]) continue;
      const int32_t m = absIndex[1] == d ? 1 : 0;
      const int32_t other = d == absIndex[0] ? 1 : 0;
      const int32_t n = grid.Counter(d);
      // The lowest dimension besides d counts fastest; the grid keeps the
      // slice in which every later one is 0.
      const int32_t lowestOther = d == 0 ? 1 : 0;
      index.assign(static_cast<size_t>(R), 0);
      // Each pass handles one run of points along d, with the other dimensions held at the values
      // in index. index[d] stays 0, so start is the row of the run's first point. With a single
      // dimension there is exactly one pass.
      for (bool more = true; more;) {
        int64_t start = 0;
        for (int32_t j = 0; j < R; ++j) start += index[static_cast<size_t>(j)] * grid.strides[static_cast<size_t>(j)];
        points.clear();
        // Counter is the last recorded index, not a count, so n = 4 reads five points. The first
        // missing row ends the run, which is why runs may differ in length.
        for (int32_t s = 0; s <= n; ++s) {
          const int64_t row = start + s * grid.strides[static_cast<size_t>(d)];
          if (!reader.Has(row)) break;
          Point p;
          reader.Point(row, p.data());
          points.push_back(p);
        }
        bool slice = true;
        for (int32_t j = 0; j < R; ++j)
          if (j != d && j != lowestOther && index[static_cast<size_t>(j)] != 0) slice = false;
        // The grid comes from curve 0 alone: a column is the index along the cursor's first
        // dimension, a row the index along the lowest other one. The later drag methods rely on
        // this layout when they use data index 0 as column and 1 as row.
        if (k == 0 && d == absIndex[0] && slice) grid_.push_back(points);
        // A run is highlighted only if it passes through the cursor, that is, if its index in the
        // cursor's other dimension equals the data index there. One-dimensional data has a single
        // run and needs no test.
        const bool drawn = R < 2 || (absIndex[other] >= 0 && absIndex[other] < R &&
                                     index[static_cast<size_t>(absIndex[other])] == dataIndex[other]);
        if (drawn && !points.empty()) {
          const int32_t last = static_cast<int32_t>(points.size()) - 1;
          const int32_t g = dataIndex[m];
          ASGPLine2D* open = nullptr;
          auto close = [&] {
            AddChild(open);
            open->SetTransparency(kHighlightOpacity, 1, 0);
            open = nullptr;
          };
          // Segment l joins points l and l + 1. With g = 5, pre = 2 and post = 3 it runs from 3 to
          // 7 and covers points 3 to 8; both ends are cut to the recorded run.
          for (int32_t l = std::max(g - pre[m], 0); l < g + post[m] && l < last; ++l) {
            double q0[3];
            double q1[3];
            const Point& p = points[static_cast<size_t>(l)];
            const Point& q = points[static_cast<size_t>(l + 1)];
            if (chart.ClipLine(p.data(), q.data(), q0, q1)) {
              if (!open) {
                open = new ASGPLine2D(GetContainer(), this, true);
                open->SetLineSmooth(false);
                open->AddPoint({q0[0], q0[1], q0[2]}, width, style.colour);
              }
              open->AddPoint({q1[0], q1[1], q1[2]}, width, style.colour);
              // An end moved by clipping means the curve left the box here. The polyline is closed
              // so that a later re-entry starts a new one instead of being joined by a false
              // straight line.
              if (q1[0] != q[0] || q1[1] != q[1] || q1[2] != q[2]) close();
            } else if (open) {
              close();
            }
          }
          if (open) close();
          if (g >= 0 && g <= last) {
            const Point& at = points[static_cast<size_t>(g)];
            auto* marker = new ASGPrimitiveMarker(GetContainer(), this, style.markerStyle, true);
            marker->SetLighting(style.markerStyle == 1 || style.markerStyle == 2);
            AddChild(marker);
            marker->SetPosition(at[0], at[1], at[2]);
            const double size = 1.3 * style.markerSize;
            marker->SetScale(size, size, size);
            marker->SetColor(style.colour.data(), 0.2, 1);
            marker->SetTransparency(kHighlightOpacity, 1, 0);
            // Several curves may each get a marker; the cursor point is that of the first one
            // placed.
            if (!placed) cursorPoint_ = at;
            placed = true;
          }
        }
        more = false;
        for (int32_t j = 0; j < R && !more; ++j) {
          if (j == d) continue;
          int32_t& i = index[static_cast<size_t>(j)];
          // Counts like an odometer that leaves out d: an index past its last recorded value
          // returns to 0 and carries into the next dimension. When the last one carries, more
          // stays false and the loop ends.
          more = ++i <= grid.Counter(j);
          if (!more) i = 0;
        }
      }
    }
  }
}

// ---- Grid ----

std::pair<int32_t, int32_t> ASGChartCursor::GetGridSize() const {
  if (grid_.empty()) return {0, 0};
  return {static_cast<int32_t>(grid_.front().size()), static_cast<int32_t>(grid_.size())};
}

bool ASGChartCursor::HasGridPoint(int32_t column, int32_t row) const {
  // Rows can have different lengths, so the column is tested against its own row. The sign tests
  // come first because a negative value cast to size_t would turn into a huge one.
  return row >= 0 && static_cast<size_t>(row) < grid_.size() && column >= 0 &&
         static_cast<size_t>(column) < grid_[static_cast<size_t>(row)].size();
}

const Point& ASGChartCursor::GetGridPoint(int32_t column, int32_t row) const {
  return grid_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int32_t ASGChartCursor::CountAbscissaDimensions() const {
  VynChartSerie* serie = cursor_ ? cursor_->GetSerie() : nullptr;
  const VynAbscissaFolder* folder = serie ? serie->GetAbscissaFolder(0) : nullptr;
  return folder ? static_cast<int32_t>(folder->GetAbscissaOutputs().size()) : 0;
}

bool ASGChartCursor::AppendGridPoint(int32_t& count, double* buffer, int32_t column, int32_t row) const {
  // count is in numbers, not points. At 117 one more point still fills entries 117 to 119 of
  // ComputeDragPlane's buffer of 120; at 120 it is refused.
  if (count >= kGridBufferLimit || !HasGridPoint(column, row)) return false;
  const Point& p = GetGridPoint(column, row);
  std::copy(p.begin(), p.end(), buffer + count);
  count += 3;
  return true;
}

std::pair<int32_t, int32_t> ASGChartCursor::FindNearestGridPoint(const Point& point) const {
  std::pair<int32_t, int32_t> best{-1, -1};
  double nearest = 1e100;
  for (size_t r = 0; r < grid_.size(); ++r)
    for (size_t c = 0; c < grid_[r].size(); ++c) {
      const double d = Norm(Minus(grid_[r][c], point));
      // The strict comparison keeps the earlier point on ties and passes over a point whose
      // distance is NaN.
      if (d < nearest) {
        nearest = d;
        best = {static_cast<int32_t>(c), static_cast<int32_t>(r)};
      }
    }
  return best;
}

// Tries three sources in turn: the normal of a hidden chart axis, a plane fitted to neighbouring
// grid points, and last a plane facing the camera. Each one is laid through the cursor's own grid
// point.
std::unique_ptr<ASGPlane> ASGChartCursor::ComputeDragPlane(const osg::Camera* camera) const {
  if (!cursor_) return nullptr;
  const int32_t c = cursor_->GetDataIndex(0);
  const int32_t r = cursor_->GetDataIndex(1);
  if (!HasGridPoint(c, r)) return nullptr;
  const Point& at = GetGridPoint(c, r);
  auto plane = std::make_unique<ASGPlane>();
  // A hidden chart axis leaves the data flat across it.
  bool found = false;
  for (int32_t j = 0; j < 3; ++j)
    if (!GetChart()->IsAxisUsed(j)) {
      double normal[3] = {0, 0, 0};
      normal[j] = 1.0;
      plane->Set(normal, at.data());
      found = true;
    }
  if (found) return plane;
  // The plane fitted to the grid points nearest the cursor, ring by ring.
  double buffer[kGridBufferSize];
  int32_t count = 0;
  AppendGridPoint(count, buffer, c, r);
  for (int32_t ring = 1;; ++ring) {
    const int32_t before = count;
    // The top and bottom sides include the corners and the loop below leaves them out, so no point
    // is added twice. Ring 1 around (5, 3) takes columns 4 to 6 in rows 2 and 4, then columns 4
    // and 6 in row 3: eight points at most.
    for (int32_t col = c - ring; col <= c + ring; ++col) {
      AppendGridPoint(count, buffer, col, r - ring);
      AppendGridPoint(count, buffer, col, r + ring);
    }
    for (int32_t row = r - ring + 1; row <= r + ring - 1; ++row) {
      AppendGridPoint(count, buffer, c - ring, row);
      AppendGridPoint(count, buffer, c + ring, row);
    }
    // Nine numbers are three points, the fewest that fix a plane. If the fit fails, as points on
    // one line may make it, the next ring adds more.
    if (count >= 9) {
      double fitted[4];
      if (FitPlane(static_cast<size_t>(count / 3), buffer, 3 * sizeof(double), nullptr, 0, fitted) &&
          osg::Plane(fitted[0], fitted[1], fitted[2], fitted[3]).valid()) {
        // Only the direction of the fit is wanted; passing the cursor's point keeps the plane on
        // the cursor even where the fit runs beside it.
        plane->Set(fitted, at.data());
        return plane;
      }
    }
    // A ring that added nothing means the grid is used up or the buffer full. Without this exit
    // the loop would not end when no fit succeeds.
    if (count == before) break;
  }
  if (!camera) return nullptr;
  osg::Vec3d eye;
  osg::Vec3d centre;
  osg::Vec3d up;
  camera->getViewMatrixAsLookAt(eye, centre, up, 1.0);
  // Points from the scene back to the eye, so the plane lies parallel to the screen.
  const osg::Vec3d facing = eye - centre;
  const double normal[3] = {facing.x(), facing.y(), facing.z()};
  plane->Set(normal, at.data());
  return plane;
}

// ---- Drags ----

void ASGChartCursor::MarkMoved() {
  if (ASGContainer* container = GetContainer()) {
    container->SetSceneChanged(true);
    container->SetUpdateMode3(true);
  }
}

Point ASGChartCursor::Drag(const Point& s, const Point& t) {
  if (!cursor_) return s;
  // With two abscissae the target alone decides, by its nearest grid point. With fewer, the motion
  // from s to t is followed along the curve.
  if (CountAbscissaDimensions() < 2) return DragAlongCurve(s, t);
  const auto [column, row] = FindNearestGridPoint(t);
  if (column < 0 || (column == cursor_->GetDataIndex(0) && row == cursor_->GetDataIndex(1))) return s;
  cursor_->SetDataIndex(0, column);
  cursor_->SetDataIndex(1, row);
  MarkMoved();
  return GetGridPoint(column, row);
}

// Walks from the current point to neighbour after neighbour while the motion is long enough to
// reach them. v is the motion length used so far, f the whole length.
Point ASGChartCursor::DragAlongCurve(const Point& s, const Point& t) {
  const Point m = Minus(t, s);
  const double f = Norm(m);
  if (f == 0.0) return s;
  const Point unit{m[0] / f, m[1] / f, m[2] / f};
  const int32_t h = cursor_->GetDataIndex(0);
  const int32_t row = cursor_->GetDataIndex(1);
  if (!HasGridPoint(h, row)) return s;
  const int32_t C = static_cast<int32_t>(grid_[static_cast<size_t>(row)].size());
  const Point& P = GetGridPoint(h, row);
  int32_t direction = 0;
  // At either end of the row there is one neighbour, taken only if the motion heads towards it. In
  // between, the neighbour whose direction is closer to the motion wins.
  if (h > 0 && h == C - 1) {
    direction = Dot(unit, Minus(GetGridPoint(h - 1, row), P)) > 0.0 ? -1 : 0;
  } else if (h > 0 && h < C - 1) {
    const Point next = Direction(P, GetGridPoint(h + 1, row), {1, 0, 0});
    const Point previous = Direction(P, GetGridPoint(h - 1, row), {-1, 0, 0});
    direction = Norm(Minus(next, unit)) < Norm(Minus(previous, unit)) ? 1 : -1;
  } else if (h == 0) {
    direction = C > 1 && Dot(unit, Minus(GetGridPoint(1, row), P)) > 0.0 ? 1 : 0;
  }
  int32_t current = h;
  double v = 0.0;
  if (direction != 0) {
    Point at = P;
    for (;;) {
      const int32_t A = current + direction;
      if (A < 0 || A >= C) break;
      const Point& Q = GetGridPoint(A, row);
      const Point step = Minus(Q, at);
      const double D = Dot(unit, step);
      // The motion length whose projection on the step covers the whole step. A step of length 1
      // at 60 degrees to the motion gives D = 0.5 and I = 2.
      const double I = D > 0.0 ? Dot(step, step) / D : 0.0;
      if (f <= v + I) {
        // The last step is rounded. For points 1 apart along the motion, f = 2.3 stops at the
        // second point with v = 2, while f = 2.7 goes on to the third with v = 3.
        if (f - v > 0.5 * I) {
          current = A;
          v += I;
        }
        break;
      }
      // The curve turns away from the motion here, so the walk stops at the last point reached.
      if (D <= 0.0) break;
      current = A;
      v += I;
      at = Q;
    }
  }
  if (current == h) return s;
  cursor_->SetDataIndex(0, current);
  MarkMoved();
  // The dragged point advances by the length used, not by the whole motion. In the example with f
  // = 2.3 it covers 2 / 2.3 of the way to t; after rounding up k can exceed 1.
  const double k = v / f;
  return {s[0] + m[0] * k, s[1] + m[1] * k, s[2] + m[2] * k};
}

// ---- The widget ----

ASGChartCursorWidget::ASGChartCursorWidget(ASGContainer* container, ASGCompositeObject* owner, ASGChartCursor* cursor)
    : ASGWidget(container, owner), cursor_(cursor) {}

ASGChartCursorWidget::~ASGChartCursorWidget() = default;

ASGPlane* ASGChartCursorWidget::GetPlane() const {
  // Destroys the plane handed out by the previous call, so callers must not keep that pointer
  // across calls.
  plane_.reset();
  if (cursor_ && cursor_->GetCursorFolder()) plane_ = cursor_->ComputeDragPlane(view_);
  return plane_.get();
}

osgManipulator::Projector* ASGChartCursorWidget::SetupProjector(osg::Camera* view, ASGObject*, bool&) {
  // Stored before GetPlane runs, since the plane computation may need this camera for its
  // fallback.
  view_ = view;
  const ASGPlane* plane = GetPlane();
  if (!plane) return nullptr;
  auto* projector = new osgManipulator::PlaneProjector(plane->GetPlane());
  SetProjector(projector);
  return projector;
}

osg::Vec3d ASGChartCursorWidget::Drag(const osg::Vec3d& previous, const osg::Vec3d& current) {
  if (!cursor_) return previous;
  const ASGChartCursor::Point p =
      cursor_->Drag({previous.x(), previous.y(), previous.z()}, {current.x(), current.y(), current.z()});
  return osg::Vec3d(p[0], p[1], p[2]);
}

}  // namespace asg
