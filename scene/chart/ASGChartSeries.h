#pragma once
/// The nodes a chart series draws with: asg::ASGChartSeries draws its
/// curves as polylines clipped to the chart box and answers picking,
/// asg::ASGChartMarkerCurve the point markers of one curve, and
/// asg::ASGChartSeriesSurfaces shaded patches of studies with two or more
/// abscissa dimensions.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "scene/chart/ASGChartComposite.h"

namespace asg {

class ASGPLine2D;
class ASGPrimitive;

class ASGChartSeries : public ASGChartComposite {
 public:
  ASGChartSeries(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartSerie* series,
                 bool creationFlag, bool groupFlag);
  ~ASGChartSeries() override;

  osg::Node* BuildNode() override;
  /// With flag2 after a completed load draws the curves anew.
  void Update(bool full, bool flag2, bool flag3) override;
  /// The picked curve's value and abscissa names and the picked point's
  /// data values; "" when the primitive belongs to no curve.
  virtual std::string GetLinkedObjectName(ASGPrimitive* picked, const std::array<double, 3>& point);
  using ASGCompositeObject::GetLinkedObjectName;

  /// The data values of a chart point: the inverse of the chart mapping.
  virtual std::array<double, 3> ToDataCoordinates(const std::array<double, 3>& point) const;
  /// The curve a polyline of the last rebuild draws; -1 for any other.
  virtual int32_t CurveOfPrimitive(const ASGPrimitive* primitive) const;
  virtual VynChartSerie* GetSeriesObject() const { return series_; }

  void Rebuild();
  const std::map<const ASGPLine2D*, int32_t>& GetCurveMap() const { return curveMap_; }

 private:
  void DrawCurve(const detail::SeriesGrid& grid, const detail::CurveReader& reader, int32_t curve,
                 const detail::CurveStyle& style, double u);
  void DrawFlatCurve(const detail::CurveReader& reader, const detail::CurveStyle& style, double u);

  VynChartSerie* series_;
  std::map<const ASGPLine2D*, int32_t> curveMap_;
};

class ASGChartMarkerCurve : public ASGChartComposite {
 public:
  ASGChartMarkerCurve(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartSerie* series,
                      int32_t curve, bool creationFlag, bool groupFlag);
  ~ASGChartMarkerCurve() override;

  osg::Node* BuildNode() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void Rebuild();
  int32_t GetCurve() const { return curve_; }
  VynChartSerie* GetSeriesObject() const { return series_; }

 private:
  struct Walk;
  void Visit(Walk& walk, int32_t d, int64_t& g);
  void PlaceMarker(Walk& walk, int64_t g);

  VynChartSerie* series_;
  int32_t curve_;
};

class ASGChartSeriesSurfaces : public ASGChartComposite {
 public:
  ASGChartSeriesSurfaces(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartSerie* series,
                         bool creationFlag, bool groupFlag);
  ~ASGChartSeriesSurfaces() override;

  osg::Node* BuildNode() override;
  void Update(bool full, bool flag2, bool flag3) override;
  void Rebuild();
  VynChartSerie* GetSeriesObject() const { return series_; }

 private:
  VynChartSerie* series_;
};

}  // namespace asg
