#pragma once
/// The chart's legend, a screen overlay listing every curve with a sample
/// line, its markers and its name, and the chart's title above the box.

#include "scene/chart/ASGChartComposite.h"

namespace osg {
class Projection;
}

class VynChartStyleFolder;

namespace asg {

class ASGChartLegend : public ASGChartComposite {
 public:
  /// Hangs the node under an orthographic projection of the unit square,
  /// drawn last and without depth test.
  ASGChartLegend(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, bool creationFlag,
                 bool groupFlag);
  ~ASGChartLegend() override;

  /// Rebuilds and answers the projection, so the legend is an overlay.
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void Rebuild();
  osg::Projection* GetProjection() const { return projection_; }

 private:
  void Build();

  osg::Projection* projection_;
};

class ASGChartTitle : public ASGChartComposite {
 public:
  ASGChartTitle(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartStyleFolder* style,
                bool creationFlag, bool groupFlag);
  ~ASGChartTitle() override;

  osg::Node* BuildNode() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void Rebuild();

 private:
  void Build();

  VynChartStyleFolder* style_;
};

}  // namespace asg
