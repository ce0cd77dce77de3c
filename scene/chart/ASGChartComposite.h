#pragma once
/// The common base of the chart part nodes (asg::ASGChartComposite), the
/// node of one shaded patch of a surface series (asg::ASGChartSurface), and
/// what the part nodes share: the unit size, script values read by name and
/// the recorded grid and per-curve styles of a series.
///
/// A data value d on chart axis i lies at (d - min_i) * scale_i in the
/// chart's box; the chart object recomputes min_i and scale_i before every
/// rebuild. The part nodes read the series' data through its accessors at
/// each rebuild, never through addresses kept from an earlier one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/ASGCompositeObject.h"

class VynChart;
class VynChartSerie;
class VynObject;
class VynStyleFont3DView;

namespace asg {

/// Base of every chart part node: a linked composite that knows its chart.
class ASGChartComposite : public ASGComposite {
 public:
  ASGChartComposite(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, bool creationFlag,
                    bool groupFlag);
  VynChart* GetChart() const { return chart_; }

 protected:
  /// The end of every part's rebuild: shows the container's current view,
  /// places the new children (a full update with the container's other two
  /// flags) and builds the OpenSceneGraph group anew.
  void FinishRebuild();

 private:
  VynChart* chart_;
};

/// One shaded patch of a surface series; its single child is the
/// asg::ASGPrimitiveSurface holding the triangles.
class ASGChartSurface : public ASGChartComposite {
 public:
  ASGChartSurface(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartSerie* owner,
                  bool creationFlag, bool groupFlag);
  void Update(bool full, bool flag2, bool flag3) override;
  VynChartSerie* GetOwnerSerie() const { return owner_; }

 private:
  VynChartSerie* owner_;
};

namespace detail {

/// The size factor of the chart's scene node; 1 when that node is not a
/// chart node.
double ChartUnitSize(const VynChart* chart);
/// The model root has completed its load.
bool IsChartModelLoaded();

/// Script values of a folder's member read by name; the fallback when the
/// member is missing or empty.
bool SwitchOn(const VynObject* folder, const char* name);
double NumberOf(const VynObject* folder, const char* name, double fallback);
int32_t IntOf(const VynObject* folder, const char* name, int32_t fallback);
std::string TextOf(const VynObject* folder, const char* name);
/// The first row of a colour member; black when missing.
std::array<double, 3> ColourOf(const VynObject* folder, const char* name);

/// The members of a VynStyleFont3DView the chart texts use.
struct ChartFont {
  std::array<double, 3> rgb{0, 0, 0};
  std::string name;
  int32_t height = 50;
  int32_t width = 50;
  bool bold = false;
  bool italic = false;
  double rotation = 0.0;
  bool overlay = false;
};
ChartFont ReadFont(const VynObject* font);

/// The style of one curve of a series, read once per rebuild.
struct CurveStyle {
  std::array<double, 3> colour{0, 0, 0};
  std::array<double, 3> surfaceColour{0, 0, 0};
  double width = 2.0;
  /// 0 no line, 2 stippled, any other value solid.
  int32_t lineStyle = 1;
  /// 0 no marker.
  int32_t markerStyle = 0;
  double markerSize = 0.03;
  int32_t skip = 0;
};
CurveStyle ReadCurveStyle(const VynChartSerie& serie, int32_t curve);

/// The recorded grid of a series' study: per abscissa dimension its step
/// count, its counter (the last recorded step) and the rows one step along
/// it advances; the last dimension runs fastest.
struct SeriesGrid {
  std::vector<int32_t> counts;
  std::vector<int32_t> counters;
  std::vector<int64_t> strides;
  /// Rows every column of the series holds; no point is read at or past it.
  int64_t rows = 0;

  int32_t Dimensions() const { return static_cast<int32_t>(strides.size()); }
  int32_t Counter(int32_t d) const {
    return d >= 0 && static_cast<size_t>(d) < counters.size() ? counters[static_cast<size_t>(d)] : 0;
  }
  int32_t Count(int32_t d) const {
    return d >= 0 && static_cast<size_t>(d) < counts.size() ? counts[static_cast<size_t>(d)] : 1;
  }
};

/// Fills the grid when the series can be drawn: resolved, with an
/// abscissa output in an output folder, something recorded in the study's
/// current state and a first counter of at least 0. False otherwise.
bool ReadSeriesGrid(const VynChartSerie& serie, SeriesGrid& grid);

/// What reading one curve's chart points takes: the columns' first numbers
/// and strides and the chart's mapping, fixed for one rebuild.
struct CurveReader {
  const double* abscissa = nullptr;
  int64_t abscissaStride = 1;
  const double* abscissa2 = nullptr;  // null: the constant 0
  int64_t abscissa2Stride = 0;
  const double* value = nullptr;
  int64_t valueStride = 1;
  int64_t rows = 0;
  std::array<double, 3> low{0, 0, 0};
  std::array<double, 3> scale{1, 1, 1};

  /// Binds the reader to curve k of the series; false when a column holds
  /// no data.
  bool Bind(const VynChart& chart, const VynChartSerie& serie, int32_t curve, int64_t rowCount);
  bool Has(int64_t row) const { return row >= 0 && row < rows; }
  void Point(int64_t row, double p[3]) const {
    const double b = abscissa2 ? abscissa2[row * abscissa2Stride] : 0.0;
    p[0] = (abscissa[row * abscissaStride] - low[0]) * scale[0];
    p[1] = (b - low[1]) * scale[1];
    p[2] = (value[row * valueStride] - low[2]) * scale[2];
  }
};

}  // namespace detail
}  // namespace asg
