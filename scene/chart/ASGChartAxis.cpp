// The layout of one chart axis: ticks, labels with their overlap rule,
// tick marks, the scale text, the title and the grid lines.
#include "scene/chart/ASGChartAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <osg/MatrixTransform>
#include <sstream>
#include <tuple>

#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartAxis.h"
#include "VynStd/StyleNumeric.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveText.h"

namespace asg {

namespace {

using Vec3 = std::array<double, 3>;

constexpr Vec3 kBlack{0, 0, 0};
// Tick labels of this many layouts stay cached: a run whose limits change
// every step makes new labels each step, and the cache must not grow with it.
constexpr int64_t kKeptLayouts = 4;
// Alignment codes of the texts: centre-centre, left-bottom, left base line.
constexpr int32_t kAlignCentre = 4;
// In LayoutTitle the 3D title is placed by its left bottom corner and the flat one by its centre,
// so the offsets computed there depend on which code the text was made with.
constexpr int32_t kAlignLeftBottom = 2;
constexpr int32_t kAlignBaseLine = 15;

// Builds the identity under which a text is reused. Height and width are scaled by u and cut to
// whole numbers, so a font height of 50 with u = 1.5 gives 75.
AxisLabelKey KeyOf(const detail::ChartFont& font, double u, const std::string& text, int32_t alignment) {
  AxisLabelKey key;
  key.colour = font.rgb;
  key.fontName = font.name;
  key.height = static_cast<int32_t>(font.height * u);
  key.width = static_cast<int32_t>(font.width * u);
  key.bold = font.bold ? 1 : 0;
  key.italic = font.italic ? 1 : 0;
  key.text = text;
  key.alignment = alignment;
  return key;
}

}  // namespace

// ---- Ticks ----

AxisTicks ComputeAxisTicks(double min, double max, double unit, double size) {
  AxisTicks ticks;
  // A NaN unit fails the comparison and so takes a tenth of the range, as a negative one does; a
  // unit of exactly 0 is kept and ends at the check below with no ticks.
  ticks.step = unit >= 0.0 ? unit : (max - min) / 10.0;
  const double step = ticks.step;
  // A zero or unbounded step, an empty range or a tick list beyond the cap
  // draws no ticks rather than dividing by zero or growing without end.
  if (!(step > 0.0) || !std::isfinite(step) || !(max > min) || !std::isfinite(max - min)) return ticks;
  // The smallest multiple of the step not below min. For min 1, max 10, unit 2 and size 18, first
  // is 2 and count is floor(8 / 2) + 1 = 5: values 2, 4, 6, 8, 10 at positions 2, 6, 10, 14, 18.
  const double first = step * std::ceil(min / step);
  const double count = std::floor((max - first) / step) + 1.0;
  // The count stays a double until it has passed this check, because converting one too large for
  // int32_t is undefined. It is below 1 when no multiple falls in the range: min 1.2, max 1.8 and
  // step 1 give first 2 and count 0.
  if (!(count >= 1.0) || count > kMaxAxisTicks) return ticks;
  const auto n = static_cast<int32_t>(count);
  ticks.values.reserve(static_cast<size_t>(n));
  ticks.positions.reserve(static_cast<size_t>(n));
  double value = first;
  double position = (first - min) * size / (max - min);
  const double advance = step * size / (max - min);
  for (int32_t k = 0; k < n; ++k) {
    ticks.values.push_back(value);
    ticks.positions.push_back(position);
    // Repeated addition gathers rounding error, so a tick meant to be 0 can come out as a tiny
    // number; LayoutLabels snaps such values back to 0.
    value += step;
    position += advance;
  }
  return ticks;
}

// Adds the places taken by the power of ten to those of the mantissa. A mantissa of 2.5 with
// factor 0.1 gives power 1 plus one decimal, so 2, as 0.25 needs; a mantissa of 2 with factor 100
// gives -2, which ends as 0.
int32_t CountTickDecimals(double step, double t) {
  double m = step / t;
  double factor = 1.0;
  SplitMantissa(m, factor);
  const double power = std::floor(-std::log10(factor));
  const double decimals = power + CountSignificantDecimals(m, 4);
  return decimals > 0.0 ? static_cast<int32_t>(decimals) : 0;
}

// The label cache is ordered by this, so every field of the key has to appear on both sides. A
// field left out would let two differing texts share one primitive.
bool AxisLabelKey::operator<(const AxisLabelKey& o) const {
  return std::tie(text, height, bold, italic, fontName, colour[0], colour[1], colour[2], width, alignment) <
         std::tie(o.text, o.height, o.bold, o.italic, o.fontName, o.colour[0], o.colour[1], o.colour[2], o.width,
                  o.alignment);
}

// Derived from the ordering, so that cache lookups and the title and scale label comparisons agree
// on what counts as the same text.
bool AxisLabelKey::operator==(const AxisLabelKey& o) const { return !(*this < o) && !(o < *this); }

// ---- The node ----

ASGChartAxis::ASGChartAxis(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, VynChartAxis* axis,
                           VynChartStyleFolder* style, int32_t a, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag),
      axis_(axis),
      style_(style),
      a_(a),
      b_((a + 1) % 3),
      c_((a + 2) % 3) {}

ASGChartAxis::~ASGChartAxis() {
  // Texts that are children would be deleted by the composite; taking them
  // back first leaves every text primitive to this node alone.
  for (ASGPrimitiveText* text : texts_) RemoveChildFromLists(text);
  texts_.clear();
  // Deleting through the cache also reaches labels that the overlap rule left unattached and that
  // texts_ therefore does not list.
  for (auto& [key, entry] : cache_) delete entry.text;
  delete title_;
  delete scaleLabel_;
}

// Rebuild ends in FinishRebuild, which builds the group, so only the finished transform is left to
// return.
osg::Node* ASGChartAxis::BuildNode() {
  Rebuild();
  return GetTransform();
}

// A rebuild needs no base update afterwards, since FinishRebuild already runs a full one over the
// new children.
void ASGChartAxis::Update(bool full, bool flag2, bool flag3) {
  if (flag2)
    Rebuild();
  else
    ASGCompositeObject::Update(full, false, flag3);
}

double ASGChartAxis::Unit() const { return detail::ChartUnitSize(GetChart()); }

// Lines are made anew each time, while texts are only detached, because cache_, title_ and
// scaleLabel_ hold them for reuse. The detaching must come before Layout, which may delete and
// replace the title or the scale label.
void ASGChartAxis::Rebuild() {
  for (ASGPLine2D* line : lines_) RemoveChild(line);
  lines_.clear();
  for (ASGPrimitiveText* text : texts_) RemoveChildFromLists(text);
  texts_.clear();
  // Counted up before Layout so that labels used now carry the current number and TrimCache, which
  // runs after it, cannot delete one that is attached.
  ++layouts_;
  double W = 0, H = 0, ts = 0, to = 0;
  // The result is not consulted: grid lines follow their own switch and need just ticks_, which
  // Layout fills before it can return false.
  Layout(W, H, ts, to);
  LayoutGridLines();
  TrimCache();
  FinishRebuild();
}

// Lays out everything but the grid lines. W and H return the largest label width and height, ts
// and to the text gap and the outer tick length; on false they keep the caller's values.
bool ASGChartAxis::Layout(double& W, double& H, double& ts, double& to) {
  VynChart* chart = GetChart();
  VynChartAxisUnit* unit1 = axis_->GetUnit1();
  const double size = chart->GetSizes()[static_cast<size_t>(a_)];
  ticks_ = ComputeAxisTicks(axis_->GetMinValue(), axis_->GetMaxValue(), unit1->GetUnitValue(), size);
  if (!chart->IsAxisUsed(a_) || !axis_->GetVisible()->IsOn()) return false;

  const double u = Unit();
  Vec3 end{0, 0, 0};
  end[static_cast<size_t>(a_)] = size;
  AddLine({0, 0, 0}, end, 1.5 * u, kBlack);

  double ti = detail::NumberOf(unit1, "TickInside", 0.0);
  to = detail::NumberOf(unit1, "TickOutside", 0.0);
  // Written as a negated comparison so that NaN, like a negative length, becomes 0.
  if (!(ti >= 0.0)) ti = 0.0;
  if (!(to >= 0.0)) to = 0.0;
  ts = detail::NumberOf(unit1, "TextSpace", 0.0);
  VynStyleNumeric2* format = unit1->GetNumberFormat();
  const bool scaled = format->GetScale()->IsOn();
  const double t = scaled ? detail::NumberOf(format, "ScaleVal", 1.0) : 1.0;
  const int32_t decimals = CountTickDecimals(ticks_.step, t);

  std::string titleText = axis_->GetTitle()->GetVisible()->IsOn() ? axis_->GetTitle()->GetTextString() : "";
  bool overlap = false;
  if (unit1->GetVisible()->IsOn()) {
    // Labels come before tick marks and title: they decide whether the marks are thinned out,
    // measure W and H for the title's distance, and may append the scale to the title text. With
    // labels off, overlap stays false and all marks are drawn.
    if (detail::SwitchOn(unit1, "Text")) LayoutLabels(ts, to, decimals, t, W, H, overlap, titleText);
    LayoutTickMarks(ti, to, overlap);
  }
  if (!titleText.empty()) LayoutTitle(titleText, W, H, ts, to);
  return true;
}

void ASGChartAxis::LayoutLabels(double ts, double to, int32_t decimals, double t, double& W, double& H, bool& overlap,
                                std::string& titleText) {
  VynChartAxisUnit* unit1 = axis_->GetUnit1();
  VynStyleNumeric2* format = unit1->GetNumberFormat();
  const detail::ChartFont font = detail::ReadFont(unit1->FindMember("TextFont", 8));
  const double u = Unit();
  const double size = GetChart()->GetSizes()[static_cast<size_t>(a_)];

  // The scale becomes a second line of a visible title, else a text of its own at the axis end. A
  // divisor of 1000 reads (1.0e+03).
  if (format->GetScale()->IsOn()) {
    char scaleText[64];
    std::snprintf(scaleText, sizeof scaleText, "(%.1e)", t);
    if (axis_->GetTitle()->GetVisible()->IsOn()) {
      titleText += "\n";
      titleText += scaleText;
    } else {
      const AxisLabelKey key = KeyOf(font, u, scaleText, kAlignBaseLine);
      if (!scaleLabelKey_ || !(*scaleLabelKey_ == key)) {
        // Rebuild has detached every text by now, so the old primitive is no longer a child when
        // it is deleted.
        delete scaleLabel_;
        scaleLabel_ = MakeText(key, font.height * u, font.rotation, font.overlay, font.height * u);
        scaleLabelKey_ = key;
      }
      Vec3 p{0, 0, 0};
      p[static_cast<size_t>(a_)] = size;
      p[static_cast<size_t>(b_)] = ts + to;
      p[static_cast<size_t>(c_)] = ts + to;
      scaleLabel_->SetPosition(p[0], p[1], p[2]);
      AttachText(scaleLabel_);
    }
  }

  std::vector<ASGPrimitiveText*> labels;
  labels.reserve(ticks_.values.size());
  // The lowest finite double, so the first label cannot count as overlapping.
  double previousEnd = -std::numeric_limits<double>::max();
  std::ostringstream os;
  // A new stream takes the global locale; the classic one gives a decimal point and no digit
  // grouping whatever that is.
  os.imbue(std::locale::classic());
  for (size_t k = 0; k < ticks_.values.size(); ++k) {
    double v = ticks_.values[k];
    // Measured after division by t, so the limit follows the displayed scale: with t = 1 a
    // remainder of 3e-17 is labelled as 0.
    if (std::fabs(v / t) < 1e-8) v = 0.0;
    os.str(std::string());
    format->FormatNumber(v, os, decimals);
    const AxisLabelKey key = KeyOf(font, u, os.str(), kAlignCentre);
    auto found = cache_.find(key);
    if (found == cache_.end())
      found = cache_
                  .emplace(key,
                           CachedLabel{MakeText(key, font.height * u, font.rotation, false, font.height * u), layouts_})
                  .first;
    found->second.lastLayout = layouts_;
    ASGPrimitiveText* text = found->second.text;
    const std::array<double, 2> extent = text->GetTextSize();
    const double w = extent[0];
    const double h = extent[1];
    W = std::max(W, w);
    H = std::max(H, h);
    const double position = ticks_.positions[k];
    Vec3 p{0, 0, 0};
    p[static_cast<size_t>(a_)] = position;
    // The text is anchored at its centre, so half its width is added to keep its near edge ts + to
    // from the axis. With ts 0.02, to 0.03 and w 0.1 the centre is at -0.10 and the edge at -0.05.
    p[static_cast<size_t>(b_)] = -ts - to - w / 2;
    p[static_cast<size_t>(c_)] = -ts - to - h / 2;
    text->SetPosition(p[0], p[1], p[2]);
    // The label's extent along its own axis: width on x, height on z, and 0 on y, where labels do
    // not take up room along the axis.
    const double e = a_ == 0 ? w : a_ == 1 ? 0.0 : h;
    // Touching counts as overlap: with e = 1, labels at 1 and 2 meet at 1.5 and set the flag.
    if (previousEnd >= position - e / 2) overlap = true;
    previousEnd = position + e / 2;
    labels.push_back(text);
  }
  // One overlap anywhere drops all labels but the first and last. The others stay in the cache,
  // stamped as used, ready for a layout where they fit.
  if (overlap && labels.size() >= 2) {
    AttachText(labels.front());
    AttachText(labels.back());
  } else {
    for (ASGPrimitiveText* text : labels) AttachText(text);
  }
}

void ASGChartAxis::LayoutTickMarks(double ti, double to, bool reduced) {
  const double u = Unit();
  std::vector<double> positions = ticks_.positions;
  // Keeps the marks in step with the labels, which LayoutLabels cut to the two ends under the same
  // flag.
  if (reduced && positions.size() >= 3) positions = {positions.back(), positions.front()};
  for (double position : positions) {
    Vec3 q{0, 0, 0};
    q[static_cast<size_t>(a_)] = position;
    // The outer part runs to the negative side, away from the box, and the inner part into it. A
    // zero length is skipped, including the -0.0 that negating to = 0 gives.
    for (double length : {-to, ti}) {
      if (length == 0.0) continue;
      Vec3 alongB = q;
      alongB[static_cast<size_t>(b_)] = length;
      AddLine(q, alongB, 1.5 * u, kBlack);
      Vec3 alongC = q;
      alongC[static_cast<size_t>(c_)] = length;
      AddLine(q, alongC, 1.5 * u, kBlack);
    }
  }
}

void ASGChartAxis::LayoutTitle(const std::string& text, double W, double H, double ts, double to) {
  VynChart* chart = GetChart();
  const double u = Unit();
  const detail::ChartFont font = detail::ReadFont(axis_->GetTitle()->GetFont());
  const bool threeD = chart->Is3D();
  const int32_t alignment = threeD ? kAlignLeftBottom : kAlignCentre;
  const double rotation = threeD ? 0.0 : font.rotation;
  const AxisLabelKey key = KeyOf(font, u, text, alignment);
  // The key holds the alignment, so switching between flat and 3D makes a new title, which the
  // changed rotation needs too.
  if (!titleKey_ || !(*titleKey_ == key)) {
    delete title_;
    const double resolutionHeight = detail::IntOf(axis_->GetUnit1()->FindMember("TextFont", 8), "Height", 50) * u;
    title_ = MakeText(key, font.height * u, rotation, font.overlay, resolutionHeight);
    titleKey_ = key;
  }
  const std::array<double, 2> extent = title_->GetTextSize();
  const double size = chart->GetSizes()[static_cast<size_t>(a_)];
  Vec3 p{0, 0, 0};
  if (threeD) {
    p[static_cast<size_t>(a_)] = 1.02 * size;
  } else {
    p[static_cast<size_t>(a_)] = 0.5 * size;
    // Labels end at -(ts + to + W); another ts of gap and half the title follow. With ts 0.02, to
    // 0.03, W 0.1 and a title 0.2 wide, the centre is at -0.27 and the near edge at -0.17.
    p[static_cast<size_t>(b_)] = -2 * ts - to - W - extent[0] / 2;
    p[static_cast<size_t>(c_)] = -2 * ts - to - H - extent[1] / 2;
  }
  title_->SetPosition(p[0], p[1], p[2]);
  AttachText(title_);
}

// Draws two lines per tick, one along each of the other two axes over the full box. It uses all
// ticks, even where overlapping labels reduced the marks.
void ASGChartAxis::LayoutGridLines() {
  VynChartAxisUnit* unit1 = axis_->GetUnit1();
  if (!unit1->GetGridLines()->IsOn() || ticks_.positions.empty()) return;
  const VynStyleDrawLine* style = unit1->GetGridLineStyle();
  const double width = detail::NumberOf(style, "Thickness", 1.0) * Unit();
  const Vec3 colour = detail::ColourOf(style, "RGB");
  const auto& sizes = GetChart()->GetSizes();
  for (double position : ticks_.positions) {
    Vec3 q{0, 0, 0};
    q[static_cast<size_t>(a_)] = position;
    Vec3 alongB = q;
    alongB[static_cast<size_t>(b_)] = sizes[static_cast<size_t>(b_)];
    AddLine(q, alongB, width, colour);
    Vec3 alongC = q;
    alongC[static_cast<size_t>(c_)] = sizes[static_cast<size_t>(c_)];
    AddLine(q, alongC, width, colour);
  }
}

// Attaching is a separate step, so a label can be measured first and still be left out. The caller
// must store the pointer in cache_, title_ or scaleLabel_, through which the destructor deletes
// it.
ASGPrimitiveText* ASGChartAxis::MakeText(const AxisLabelKey& key, double fontHeight, double rotation, bool onTop,
                                         double resolutionHeight) {
  const double origin[3] = {0, 0, 0};
  ++textsMade_;
  return new ASGPrimitiveText(GetContainer(), this, key.fontName, key.colour.data(), 1.0,
                              static_cast<int>(2 * resolutionHeight), fontHeight, origin, key.alignment, false, true,
                              key.text, true, 1.0, key.bold != 0, key.italic != 0, rotation, onTop);
}

ASGPLine2D* ASGChartAxis::AddLine(const Vec3& from, const Vec3& to, double width, const Vec3& colour) {
  auto* line = new ASGPLine2D(GetContainer(), this, true);
  line->SetLineSmooth(false);
  line->AddPoint(from, width, colour);
  line->AddPoint(to, width, colour);
  AddChild(line);
  lines_.push_back(line);
  return line;
}

// Texts must become children through here: Rebuild and the destructor detach what texts_ lists,
// and one missed would be deleted both by the composite and by its holder.
void ASGChartAxis::AttachText(ASGPrimitiveText* text) {
  AddChild(text);
  texts_.push_back(text);
}

void ASGChartAxis::TrimCache() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A label last used in layout 3 survives layouts 4, 5 and 6 and goes in layout 7, as 3 + 4 <=
    // 7.
    if (it->second.lastLayout + kKeptLayouts <= layouts_) {
      delete it->second.text;
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace asg
