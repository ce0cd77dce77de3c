/*
 * Builds and updates the node tree of one chart. The axes, legend and title are made once in the
 * constructor, while the nodes of the series are thrown away and made again at each rebuild, so
 * that they match the chart's current list of series. Update drives this: it refreshes the layout,
 * places the chart, replaces the series parts and only then runs the composite's own update over
 * the tree. New parts take over the chart's view states, and shown_ carries its visibility across
 * the rebuild.
 */
#include "scene/chart/ASGChart.h"

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Quat>

#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "scene/ASGContainer.h"
#include "scene/chart/ASGChartAxis.h"
#include "scene/chart/ASGChartCursor.h"
#include "scene/chart/ASGChartLegend.h"
#include "scene/chart/ASGChartSeries.h"

namespace asg {

// The chart is dereferenced at once and must not be null; the node factory checks its cast before
// coming here.
ASGChart::ASGChart(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, bool creationFlag,
                   bool groupFlag)
    : ASGDrawObject(container, parent, chart, creationFlag, groupFlag), chart_(chart) {
  for (int32_t i = 0; i < 3; ++i) {
    VynChartAxis* axis = chart->GetAxis(i);
    auto* node = new ASGChartAxis(container, this, chart, axis, chart->GetStyle(), i, false, true);
    node->SetLinkedObject(axis);
    axes_.push_back(node);
    AddChild(node);
    node->SetParent(this);
    // The axis also points back to its node, so the link runs both ways.
    axis->SetSceneNode(node);
  }
  legend_ = new ASGChartLegend(container, this, chart, false, true);
  // Legend and title are linked to the chart itself, unlike the axes, which each have a model
  // object of their own.
  legend_->SetLinkedObject(chart);
  AddChild(legend_);
  legend_->SetParent(this);
  title_ = new ASGChartTitle(container, this, chart, chart->GetStyle(), false, true);
  title_->SetLinkedObject(chart);
  AddChild(title_);
  title_->SetParent(this);
  sizeScale_ = 1.0;
}

ASGChart::~ASGChart() = default;

void ASGChart::SetVisible(bool visible, uint32_t view, uint32_t mode) {
  // The base call goes first because shown_ is read from the records it changes. With view 2
  // current, hiding view 1 clears shown_ only if the record of view 2 followed.
  ASGDrawObject::SetVisible(visible, view, mode);
  const ASGContainer* container = GetContainer();
  const uint32_t current = container ? container->GetCurrentView() : view;
  // The record of the current view, which a change of view 1 reaches while
  // the current view follows it.
  shown_ = GetViewState(current == 0 ? 1 : current).visible;
  // Before any view is shown, view 1 stands for every view. A chart shown
  // before its parts have drawn anything has no visible child yet, and must
  // not hide itself at the next rebuild.
  if (view == current || (current == 0 && view == 1)) shown_ = visible || IsVisible(view);
}

void ASGChart::ApplyTransform() {
  const std::array<double, 4> q = chart_->GetDefaultOrientation();
  const std::array<double, 3> p = chart_->GetDefaultPosition();
  SetOrientation(q);
  SetPosition(p);
  const std::array<double, 3>& shift = chart_->GetOffset();
  // OSG multiplies row vectors, so the offset acts first, then the rotation, then the position.
  // With offset (1, 0, 0), a quarter turn about z and position (5, 0, 0), the origin goes to (1,
  // 0, 0), (0, 1, 0) and finally (5, 1, 0). The stored quaternion starts with w, which osg::Quat
  // takes last.
  GetTransform()->setMatrix(osg::Matrixd::translate(shift[0], shift[1], shift[2]) *
                            osg::Matrixd::rotate(osg::Quat(q[1], q[2], q[3], q[0])) *
                            osg::Matrixd::translate(p[0], p[1], p[2]));
}

void ASGChart::Update(bool full, bool flag2, bool flag3) {
  const bool rebuild = flag2 && detail::IsChartModelLoaded();
  if (rebuild) {
    if (ASGContainer* container = GetContainer(); container && container->GetModelNode())
      container->GetModelNode()->InvalidateSpheres();
    chart_->UpdateLayout();
  }
  // Runs on both paths, so a moved chart is placed anew even without a rebuild, and after a layout
  // update it uses the new values.
  ApplyTransform();
  if (!rebuild) {
    ASGCompositeObject::Update(full, flag2, flag3);
    return;
  }
  // Building only appends to the part lists, so the old parts must go first or each rebuild would
  // double them.
  TearDownSeriesParts();
  BuildSeriesParts();
  ASGCompositeObject::Update(full, flag2, flag3);
  AttachPendingChildren();
  // The parts are new, so a hidden chart has to be hidden again once they are attached.
  if (!shown_) SetVisible(false, 1, 0);
}

void ASGChart::TearDownSeriesParts() {
  auto removeAll = [this](auto& parts) {
    for (ASGCompositeObject* part : parts) {
      // The transform is taken out of the OSG group while the part is still a child; the part is
      // not used after RemoveChild.
      GetGroup()->removeChild(part->GetTransform());
      RemoveChild(part);
    }
    parts.clear();
  };
  removeAll(series_);
  removeAll(markerCurves_);
  removeAll(cursors_);
  removeAll(surfaces_);
}

void ASGChart::AdoptPart(ASGCompositeObject* part) {
  AddChild(part);
  part->SetParent(this);
}

// Each series gets one line node, one surfaces node, one cursor and a marker node per curve: two
// series with 3 and 1 curves make 10 parts.
void ASGChart::BuildSeriesParts() {
  ASGContainer* container = GetContainer();
  const uint32_t view = GetNodeView();
  for (VynChartSerie* serie : chart_->GetSeries()->GetSeriesList()) {
    auto* series = new ASGChartSeries(container, this, chart_, serie, false, true);
    series->SetLinkedObject(serie);
    series_.push_back(series);
    AdoptPart(series);
    // Replaces the pointer to the node that the last teardown removed.
    serie->SetSceneNode(series);
    series->CopyViewStates(GetViewStateMap(), view);

    auto* surfaces = new ASGChartSeriesSurfaces(container, this, chart_, serie, false, true);
    surfaces->SetLinkedObject(serie);
    surfaces_.push_back(surfaces);
    AdoptPart(surfaces);
    surfaces->CopyViewStates(GetViewStateMap(), view);

    for (int32_t c = 0; c < serie->GetCurveCount(); ++c) {
      auto* curve = new ASGChartMarkerCurve(container, this, chart_, serie, c, false, true);
      curve->SetLinkedObject(serie);
      markerCurves_.push_back(curve);
      AdoptPart(curve);
      curve->CopyViewStates(GetViewStateMap(), view);
    }

    VynChartCursor* folder = serie->GetCursor();
    auto* cursor = new ASGChartCursor(container, this, chart_, folder, false, true);
    cursor->SetLinkedObject(folder);
    cursors_.push_back(cursor);
    AdoptPart(cursor);
    folder->SetSceneNode(cursor);
    cursor->SetWidget(new ASGChartCursorWidget(container, cursor, cursor));
    cursor->CopyViewStates(GetViewStateMap(), view);
  }
}

}  // namespace asg
