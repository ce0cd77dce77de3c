#pragma once
/// A chart of recorded study output: its series (ChartSerie.h) select the
/// curves, its axes (ChartAxis.h) scale themselves to the rows of the
/// current run, and the layout step turns the axes' ranges into the box
/// the chart scene node draws.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "VynStd/ChartAxis.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/DrawObjectRigid.h"

struct AChartGLTable;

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

  // ---- Drawing, for an interactive host (ChartDraw.cpp) ----

  /// Draws the curves of every series with a row of its current run into
  /// the box, through the installed GL table (ChartGL.h; nothing without
  /// one). Needs RefreshData and UpdateLayout first. Leaves the line width
  /// at 1 and stippling off.
  virtual void DrawSeries();
  /// Walks the recorded positions of one curve along the abscissa
  /// dimensions from dimension on, picks every (skip + 1)-th position of
  /// each dimension plus its first and last, and hands each picked point to
  /// the GL table's marker sink. offset: the running row (null: from 0);
  /// product: the rows of one position of dimension - 1 (null: computed).
  /// Answers the number of points picked.
  virtual int32_t DrawPointMarkers(VynChartSerie* serie, int32_t curve, int32_t style, float size, int32_t skip,
                                   int32_t dimension, int32_t* offset, int32_t* product);
  /// The visible part q0-q1 of the segment p0-p1 in box coordinates; false
  /// when none. Ends within 1e-5 of the box size outside a face count as
  /// inside; a segment that leaves the box is cut exactly at the face.
  bool ClipLine(const double p0[3], const double p1[3], double q0[3], double q1[3]) const;

  // ---- Data output (ChartOutput.cpp) ----

  /// The rows of every resolved series as one fixed-width text table: a
  /// title line, a column-kind line, a column-name line, then one line per
  /// row. useUserLocale: the blank field is measured in the user's locale.
  virtual void WriteDataAsText(std::ostream& os, const char* separator, bool useUserLocale);
  /// The recorded data as a numpy/matplotlib script, in the stream's number
  /// format. Grids print their sizes on standard output.
  virtual void WritePlotScript(std::ostream& os);
  /// "Save data as text" and "Save plot script": refresh the series and the
  /// layout (selection errors are thrown), ask for a file when path is empty,
  /// write in the classic locale. A file that cannot be written throws a
  /// file error.
  void DoSaveDataAsText(const char* path, const char* separator);
  void DoSavePlotScript(const char* path);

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
  void SetClipLimits();
  void UpdateAxisTitles();
  void DrawSerieCurves(const AChartGLTable& gl, VynChartSerie& serie);
  void EmitMarker(const VynChartSerie& serie, int32_t curve, int32_t style, float size, int32_t row) const;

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
  // ClipLine's tolerance limits of the box, -1e-5 and 1.00001 times the
  // sizes, kept with them.
  std::array<double, 3> clipLow_{-1e-5, -1e-5, -1e-5};
  std::array<double, 3> clipHigh_{1.00001, 1.00001, 1.00001};
  std::array<double, 3> dataMin_{0, 0, 0};
  std::array<double, 3> dataMax_{0, 0, 0};
  // The axes' ends after the load have been taken as the data range: a
  // later refresh takes only ends that differ from the last layout's.
  bool rangeTaken_ = false;
  // Kept between layouts so that a layout allocates nothing once warm.
  std::vector<double> flatValues_;
  std::string titleBuffer_;
};

// Inline: chart nodes clip every series and cursor segment at each scene update.
inline bool VynChart::ClipLine(const double p0[3], const double p1[3], double q0[3], double q1[3]) const {
  const double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  // A point without a place in the box is never drawn (a NaN or infinite
  // coordinate makes the sum of the differences not finite).
  if (!std::isfinite(d[0] + d[1] + d[2])) return false;
  const double* r = clipLow_.data();
  const double* u = clipHigh_.data();
  double h = 0.0;
  double g = 1.0;
  // Most segments of a curve lie wholly inside the box: one branch settles
  // them, after the twelve comparisons made two at a time.
  using Pair = double __attribute__((vector_size(16)));
  const Pair xy0 = {p0[0], p0[1]}, xy1 = {p1[0], p1[1]}, z = {p0[2], p1[2]};
  const Pair rxy = {r[0], r[1]}, uxy = {u[0], u[1]}, rz = {r[2], r[2]}, uz = {u[2], u[2]};
  const auto out = (xy0 < rxy) | (xy0 > uxy) | (xy1 < rxy) | (xy1 > uxy) | (z < rz) | (z > uz);
  const bool inside = (out[0] | out[1]) == 0;
  if (!inside) {
    for (int i = 0; i < 3; ++i) {
      // Both ends beyond the same face: nothing is visible. The steps below
      // would find the entry at or after the exit, with rounding too, since
      // rounding keeps the order of the differences they divide. Below the
      // lower limit wins where the limits cross (a negative size).
      const bool below0 = p0[i] < r[i];
      const bool below1 = p1[i] < r[i];
      if ((below0 && below1) || (!below0 && !below1 && p0[i] > u[i] && p1[i] > u[i])) return false;
    }
    for (int i = 0; i < 3; ++i) {
      const double L = sizes_[i];
      // Ends within the tolerance count as inside; ends beyond it are cut
      // exactly at the face.
      if (p0[i] < r[i]) {
        if (d[i] == 0.0) return false;
        h = std::max(h, -p0[i] / d[i]);
      } else if (p0[i] > u[i]) {
        if (d[i] == 0.0) return false;
        h = std::max(h, (L - p0[i]) / d[i]);
      }
      if (p1[i] < r[i]) {
        if (d[i] == 0.0) return false;
        g = std::min(g, 1.0 - p1[i] / d[i]);
      } else if (p1[i] > u[i]) {
        if (d[i] == 0.0) return false;
        g = std::min(g, (L - p1[i]) / d[i] + 1.0);
      }
    }
    if (h >= g) return false;
  }
  for (int i = 0; i < 3; ++i) {
    q0[i] = p0[i] + h * d[i];
    q1[i] = p0[i] + g * d[i];
  }
  return true;
}
