#pragma once
/// One axis of a chart in the scene: the axis line, tick marks, numeric
/// tick labels, grid lines across the chart box, an optional scale label
/// and the axis title, laid out in the chart's box coordinates.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene/chart/ASGChartComposite.h"

class VynChartAxis;
class VynChartStyleFolder;

namespace asg {

class ASGPLine2D;
class ASGPrimitiveText;

/// The ticks of an axis from Min to Max at multiples of the step. Empty
/// when the step is 0 or not finite, when Max is not above Min, or when
/// there would be more than kMaxAxisTicks of them.
struct AxisTicks {
  double step = 0.0;
  std::vector<double> values;
  /// Along the axis, in chart units.
  std::vector<double> positions;
};
inline constexpr int32_t kMaxAxisTicks = 1000;
/// unit below 0 or NaN: a tenth of the range.
AxisTicks ComputeAxisTicks(double min, double max, double unit, double size);
/// The decimals a tick label needs for the step, with the labels' scale
/// divisor t: the significant decimals of the step's mantissa after its
/// power of ten.
int32_t CountTickDecimals(double step, double t);

/// What a text primitive of the axis was made with; equal keys share one.
struct AxisLabelKey {
  std::array<double, 3> colour{0, 0, 0};
  std::string fontName;
  int32_t height = 0;
  int32_t width = 0;
  uint8_t bold = 0;
  uint8_t italic = 0;
  std::string text;
  int32_t alignment = 0;

  bool operator<(const AxisLabelKey& other) const;
  bool operator==(const AxisLabelKey& other) const;
};

class ASGChartAxis : public ASGChartComposite {
 public:
  /// a: 0 the abscissa axis (along x), 1 the second abscissa (y), 2 the
  /// value axis (z).
  ASGChartAxis(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartAxis* axis,
               VynChartStyleFolder* style, int32_t a, bool creationFlag, bool groupFlag);
  ~ASGChartAxis() override;

  osg::Node* BuildNode() override;
  /// With flag2 lays the axis out anew; else refreshes the children.
  void Update(bool full, bool flag2, bool flag3) override;
  virtual VynChartAxis* GetAxisFolder() const { return axis_; }

  /// Drops the lines, detaches the texts and lays everything out again.
  void Rebuild();

  int32_t GetAxisIndex() const { return a_; }
  const std::vector<ASGPLine2D*>& GetLines() const { return lines_; }
  const std::vector<ASGPrimitiveText*>& GetTexts() const { return texts_; }
  ASGPrimitiveText* GetTitlePrimitive() const { return title_; }
  ASGPrimitiveText* GetScaleLabelPrimitive() const { return scaleLabel_; }
  size_t GetLabelCacheSize() const { return cache_.size(); }
  /// Text primitives made since construction.
  int64_t GetTextsMade() const { return textsMade_; }
  /// The ticks of the last layout.
  const AxisTicks& GetTicks() const { return ticks_; }

 private:
  struct CachedLabel {
    ASGPrimitiveText* text = nullptr;
    int64_t lastLayout = 0;
  };

  bool Layout(double& W, double& H, double& ts, double& to);
  void LayoutLabels(double ts, double to, int32_t decimals, double t, double& W, double& H, bool& overlap,
                    std::string& titleText);
  void LayoutTickMarks(double ti, double to, bool reduced);
  void LayoutTitle(const std::string& text, double W, double H, double ts, double to);
  void LayoutGridLines();
  ASGPrimitiveText* MakeText(const AxisLabelKey& key, double fontHeight, double rotation, bool onTop,
                             double resolutionHeight);
  ASGPLine2D* AddLine(const std::array<double, 3>& from, const std::array<double, 3>& to, double width,
                      const std::array<double, 3>& colour);
  void AttachText(ASGPrimitiveText* text);
  /// Forgets labels no layout of the last few used; they are not attached.
  void TrimCache();
  double Unit() const;

  VynChartAxis* axis_;
  VynChartStyleFolder* style_;
  int32_t a_;
  int32_t b_;
  int32_t c_;
  std::map<AxisLabelKey, CachedLabel> cache_;
  std::vector<ASGPrimitiveText*> texts_;
  std::vector<ASGPLine2D*> lines_;
  ASGPrimitiveText* title_ = nullptr;
  ASGPrimitiveText* scaleLabel_ = nullptr;
  std::optional<AxisLabelKey> titleKey_;
  std::optional<AxisLabelKey> scaleLabelKey_;
  AxisTicks ticks_;
  int64_t layouts_ = 0;
  int64_t textsMade_ = 0;
};

}  // namespace asg
