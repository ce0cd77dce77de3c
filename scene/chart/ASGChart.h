#pragma once
/// The scene node of a chart object: three axis nodes, a legend and a title
/// made with it, and per series a series node, a surface-series node, one
/// marker-curve node per curve and a cursor node, all rebuilt from the
/// chart's current series after every completed load and scene step.

#include <array>
#include <vector>

#include "scene/ASGDrawObject.h"

class VynChart;

namespace asg {

class ASGChartAxis;
class ASGChartCursor;
class ASGChartLegend;
class ASGChartMarkerCurve;
class ASGChartSeries;
class ASGChartSeriesSurfaces;
class ASGChartTitle;

class ASGChart : public ASGDrawObject {
 public:
  /// Makes the three axis nodes, the legend and the title.
  ASGChart(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, bool creationFlag, bool groupFlag);
  ~ASGChart() override;

  /// The drawing node's change; in the current view the node is shown while
  /// some part is visible.
  void SetVisible(bool visible, uint32_t view, uint32_t mode) override;
  /// Follows the chart's pose; with flag2 after a completed load the chart
  /// recomputes its limits and every series part node is made anew.
  void Update(bool full, bool flag2, bool flag3) override;

  /// The size factor the part nodes scale their line widths and texts by.
  double GetSizeScale() const { return sizeScale_; }
  VynChart* GetChartObject() const { return chart_; }
  const std::vector<ASGChartAxis*>& GetAxes() const { return axes_; }
  const std::vector<ASGChartSeries*>& GetSeriesNodes() const { return series_; }
  const std::vector<ASGChartMarkerCurve*>& GetMarkerCurveNodes() const { return markerCurves_; }
  const std::vector<ASGChartSeriesSurfaces*>& GetSurfaceNodes() const { return surfaces_; }
  const std::vector<ASGChartCursor*>& GetCursorNodes() const { return cursors_; }
  ASGChartLegend* GetLegend() const { return legend_; }
  ASGChartTitle* GetTitle() const { return title_; }
  bool IsShown() const { return shown_; }

 private:
  void ApplyTransform();
  void TearDownSeriesParts();
  void BuildSeriesParts();
  /// Adds, parents and gives the view states to a new part node.
  void AdoptPart(ASGCompositeObject* part);

  std::vector<ASGChartAxis*> axes_;
  std::vector<ASGChartSeries*> series_;
  std::vector<ASGChartMarkerCurve*> markerCurves_;
  std::vector<ASGChartSeriesSurfaces*> surfaces_;
  std::vector<ASGChartCursor*> cursors_;
  VynChart* chart_;
  ASGChartLegend* legend_ = nullptr;
  ASGChartTitle* title_ = nullptr;
  double sizeScale_ = 1.0;
  bool shown_ = true;
};

}  // namespace asg
