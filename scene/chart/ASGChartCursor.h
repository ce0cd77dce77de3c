#pragma once
/// The cursor of a chart series in the scene: it highlights the recorded
/// data around the cursor's data index, marks the cursor point and keeps
/// the grid of data points the cursor can move to. Its drag widget snaps a
/// dragged cursor to those points and writes the new index back into the
/// cursor object.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "scene/ASGWidget.h"
#include "scene/chart/ASGChartComposite.h"

class VynChartCursor;

namespace asg {

class ASGChartCursorWidget;
class ASGPlane;

class ASGChartCursor : public ASGChartComposite {
 public:
  using Point = std::array<double, 3>;
  /// AppendGridPoint takes numbers while fewer than this are in the buffer:
  /// at most 40 points.
  static constexpr int32_t kGridBufferLimit = 118;

  ASGChartCursor(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartCursor* cursor,
                 bool creationFlag, bool groupFlag);
  ~ASGChartCursor() override;

  osg::Node* BuildNode() override;
  /// With flag2 or flag3 after a completed load builds around the cursor's
  /// current data index.
  void Update(bool full, bool flag2, bool flag3) override;

  virtual void Rebuild();
  virtual void Build();
  virtual VynChartCursor* GetCursorFolder() const { return cursor_; }
  virtual Point GetCursorPoint() const { return cursorPoint_; }
  /// The plane a drag of the cursor moves on, through the cursor's grid
  /// point; null without one. camera: the viewer's camera, for a plane
  /// facing it when no other fits (null: none).
  virtual std::unique_ptr<ASGPlane> ComputeDragPlane(const osg::Camera* camera) const;
  /// Writes the grid point at buffer[count] and adds 3 to count while count
  /// is below kGridBufferLimit and the point exists; false otherwise.
  virtual bool AppendGridPoint(int32_t& count, double* buffer, int32_t column, int32_t row) const;
  /// The grid point nearest to point, the first in row order on ties;
  /// (-1, -1) for an empty grid.
  virtual std::pair<int32_t, int32_t> FindNearestGridPoint(const Point& point) const;

  /// (columns, rows): the points of the first row and the number of rows.
  std::pair<int32_t, int32_t> GetGridSize() const;
  bool HasGridPoint(int32_t column, int32_t row) const;
  /// Both must be in range.
  const Point& GetGridPoint(int32_t column, int32_t row) const;
  /// The abscissa dimensions of the cursor's series' study.
  int32_t CountAbscissaDimensions() const;

  /// One drag step from s to t (chart coordinates): moves the data index to
  /// the recorded point the motion reaches and answers where the dragged
  /// point now is; s when the index stays.
  Point Drag(const Point& s, const Point& t);

  /// The drag widget the chart node gave the cursor node.
  ASGChartCursorWidget* GetCursorWidget() const;

 private:
  Point DragAlongCurve(const Point& s, const Point& t);
  void MarkMoved();

  VynChartCursor* cursor_;
  Point cursorPoint_{0, 0, 0};
  std::vector<std::vector<Point>> grid_;
};

/// The drag widget of a cursor node: a drag moves on the plane the cursor
/// node computes and snaps to the recorded points.
class ASGChartCursorWidget : public ASGWidget {
 public:
  ASGChartCursorWidget(ASGContainer* container, ASGCompositeObject* owner, ASGChartCursor* cursor);
  ~ASGChartCursorWidget() override;

  /// A new plane on every call, for the view the last SetupProjector was
  /// given; null when the cursor has no cursor object or no plane fits.
  ASGPlane* GetPlane() const override;
  /// A plane projector on GetPlane's plane; null without a plane.
  osgManipulator::Projector* SetupProjector(osg::Camera* view, ASGObject* part, bool& created) override;
  /// The cursor node's drag from previous to current (chart coordinates).
  osg::Vec3d Drag(const osg::Vec3d& previous, const osg::Vec3d& current) override;
  ASGChartCursor* GetCursorNode() const { return cursor_; }

 private:
  ASGChartCursor* cursor_;
  osg::Camera* view_ = nullptr;
  mutable std::unique_ptr<ASGPlane> plane_;
};

}  // namespace asg
