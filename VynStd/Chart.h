#pragma once
/// A chart of recorded study output: its series (ChartSerie.h) select the
/// curves, its axes (ChartAxis.h) scale themselves to the rows of the
/// current run, and the layout step turns the axes' ranges into the box
/// the chart scene node draws.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VynStd/ChartAxis.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/DrawObjectRigid.h"

class VynChart : public VynDrawObjectRigid {
  VYN_RUNTIME_CLASS(VynChart)

  VynChart(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynChart() override;

  /// An asg::ASGChart node linked to the chart, hidden when Visible is Off,
  /// at the chart's position, with the member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  uint32_t CountSceneNodes() const override;
  /// Takes the pose of an owning 3-D object, then RefreshData.
  void Update() override;
  void GetBoundingBox(double min[3], double max[3]) override;

  virtual void SetSizes(double x, double y, double z);
  virtual void ResetAxisTitles();
  virtual void SetFonts(const char* fontName, int32_t titleHeight, int32_t axisTitleHeight, int32_t messageHeight);
  /// Re-resolves every series; thrown selection errors end it.
  virtual void RefreshData();
  /// Axes in use, their ranges from the current run, box sizes, scale,
  /// offset and axis titles.
  virtual void UpdateLayout();
  virtual bool IsAxisUsed(int32_t axis) const;
  virtual bool Is3D() const;
  /// The data range per axis over the rows of the current state.
  virtual void ComputeDataRanges();

  /// Style.AutoPosition, Style.AutoSizes and Style.LinkCursors On or Off.
  void SetMemberFromAppDefault(bool on);
  void SetMemberFromAppDefault2(bool on);
  void SetMemberFromAppDefault3(bool on);

  VynChartSeriesFolder* GetSeries() const { return series_; }
  VynChartStyleFolder* GetStyle() const { return style_; }
  VynChartLegendFolder* GetLegend() const { return legend_; }
  VynChartAxis* GetAxis(int32_t i) const { return axes_[static_cast<size_t>(i)]; }
  bool HasData() const { return hasData_; }
  const std::array<double, 3>& GetLow() const { return low_; }
  const std::array<double, 3>& GetHigh() const { return high_; }
  const std::array<double, 3>& GetRange() const { return range_; }
  const std::array<double, 3>& GetScale() const { return scale_; }
  const std::array<double, 3>& GetSizes() const { return sizes_; }
  const std::array<double, 3>& GetOffset() const { return offset_; }
  const std::array<double, 3>& GetDataMin() const { return dataMin_; }
  const std::array<double, 3>& GetDataMax() const { return dataMax_; }

 private:
  bool Is2DStyle() const;
  void UpdateAxisTitles();

  VynChartSeriesFolder* series_;
  VynChartStyleFolder* style_;
  VynChartLegendFolder* legend_;
  std::array<VynChartAxis*, 3> axes_;
  bool hasData_ = false;
  std::array<bool, 3> axisUsed_{false, false, false};
  std::array<double, 3> low_{0, 0, 0};
  std::array<double, 3> high_{1, 1, 1};
  std::array<double, 3> range_{1, 1, 1};
  std::array<double, 3> scale_{1, 1, 1};
  std::array<double, 3> sizes_{1, 1, 1};
  std::array<double, 3> offset_{0, 0, 0};
  std::array<double, 3> dataMin_{0, 0, 0};
  std::array<double, 3> dataMax_{0, 0, 0};
  // Kept between layouts so that a layout allocates nothing once warm.
  std::vector<double> flatValues_;
  std::string titleBuffer_;
};
