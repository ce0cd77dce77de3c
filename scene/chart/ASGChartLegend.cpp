/*
 * Builds two chart nodes from the chart's current settings, the legend and the title, as line,
 * marker and text children. Both follow the same path: BuildNode or an Update with flag2 calls
 * Rebuild, which deletes the children, lets Build add new ones and finishes. A Build that finds
 * its part switched off adds nothing and leaves an empty node. The legend hands out its projection
 * as its scene node and works in unit-square coordinates, whereas the title hands out its
 * transform and is placed in chart coordinates.
 */
#include "scene/chart/ASGChartLegend.h"

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osg/StateSet>
#include <string>

#include "VynScript/SwitchValue.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitiveText.h"

namespace asg {

namespace {

// Overlay coordinates, kept in single precision as the overlay is drawn.
constexpr double kBorder = static_cast<double>(0.8f);
// These are fractions of the overlay's width: the border at 0.8 leaves the right fifth for samples
// from 0.825 to 0.875 and labels from 0.9.
constexpr double kSampleStart = static_cast<double>(0.825f);
constexpr double kSampleEnd = static_cast<double>(0.875f);
constexpr double kLabel = static_cast<double>(0.9f);
constexpr int kAlignLeftCentre = 1;
constexpr int kAlignCentreBottom = 5;

}  // namespace

// ---- Legend ----

ASGChartLegend::ASGChartLegend(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart, bool creationFlag,
                               bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), projection_(new osg::Projection) {
  // The node holds its own reference, so the projection outlives its removal from a scene graph;
  // the destructor gives it back.
  projection_->ref();
  projection_->setMatrix(osg::Matrixd::ortho2D(0, 1, 0, 1));
  // Cuts the legend loose from the camera's view matrix, so it stays in place while the scene
  // turns.
  GetTransform()->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
  projection_->addChild(GetTransform());
  auto* state = new osg::StateSet;
  state->setMode(GL_BLEND, osg::StateAttribute::ON);
  // Without this, chart geometry in front of the overlay's depth could hide it.
  state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
  state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
  // Must follow setRenderingHint, which sets render bin details of its own. Bins with higher
  // numbers are drawn later, so 101 puts the legend after the ordinary transparent geometry.
  state->setRenderBinDetails(101, "DepthSortedBin", osg::StateSet::USE_RENDERBIN_DETAILS);
  GetGroup()->setStateSet(state);
}

ASGChartLegend::~ASGChartLegend() { projection_->unref(); }

osg::Node* ASGChartLegend::BuildNode() {
  Rebuild();
  return projection_;
}

// Answers the projection, not the transform; attaching the transform alone would lose the
// unit-square coordinates.
osg::Node* ASGChartLegend::GetNode() { return IsBuilt() ? projection_ : BuildNode(); }

void ASGChartLegend::Update(bool full, bool flag2, bool flag3) {
  if (flag2)
    Rebuild();
  else
    ASGCompositeObject::Update(full, false, flag3);
}

void ASGChartLegend::Rebuild() {
  if (GetChildCount() > 0) DeleteChildren();
  Build();
  FinishRebuild();
}

void ASGChartLegend::Build() {
  VynChart* chart = GetChart();
  if (!chart || !chart->GetLegend()->GetVisible() || chart->GetLegend()->GetVisible()->GetStateValue(0) != 1) return;
  const double u = detail::ChartUnitSize(chart);
  const std::array<double, 3> black{0, 0, 0};
  auto* border = new ASGPLine2D(GetContainer(), this, true);
  border->SetLineSmooth(false);
  border->AddPoint({kBorder, 0, 0}, u, black);
  border->AddPoint({kBorder, 1, 0}, u, black);
  AddChild(border);

  const int32_t N = chart->GetSeries()->GetTotalCurveCount();
  // A chart without curves keeps just the border.
  if (N <= 0) return;
  // Dividing by N + 1 keeps the rows off both edges: three curves give a step of 0.25 and rows at
  // 0.75, 0.5 and 0.25. h is lowered before each row is drawn.
  const float step = 1.0f / static_cast<float>(N + 1);
  float h = 1.0f;
  // Every label uses the font of the first axis title; the colour comes from the curve.
  const std::string fontName = detail::TextOf(chart->GetAxis(0)->GetTitle()->GetFont(), "FontName");
  for (VynChartSerie* serie : chart->GetSeries()->GetSeriesList()) {
    const int32_t curves = serie->GetCurveCount();
    // The whole title, however long: the label is a string of its own.
    const std::string title = VynChartSerie::TextOf(serie->GetTitle());
    for (int32_t k = 0; k < curves; ++k) {
      h -= step;
      const double y = h;
      const detail::CurveStyle style = detail::ReadCurveStyle(*serie, k);
      auto* sample = new ASGPLine2D(GetContainer(), this, true);
      sample->SetLineSmooth(false);
      sample->AddPoint({kSampleStart, y, 0}, style.width * u, style.colour);
      sample->AddPoint({kSampleEnd, y, 0}, style.width * u, style.colour);
      AddChild(sample);
      // A series with several curves numbers them from 0, as in "Load[0]" and "Load[1]"; a single
      // curve has the bare title.
      const std::string text = curves > 1 ? title + "[" + std::to_string(k) + "]" : title;
      const double at[3] = {kLabel, y, 0};
      auto* label = new ASGPrimitiveText(GetContainer(), this, fontName, style.colour.data(), 0.2, 80, 20 * u, at,
                                         kAlignLeftCentre, false, true, text, true, 1.0, false, false, 0.0, false);
      AddChild(label);
      for (double x : {kSampleStart, kSampleEnd}) {
        auto* marker = new ASGPrimitiveMarker(GetContainer(), this, style.markerStyle, true);
        marker->SetLighting(style.markerStyle == 1 || style.markerStyle == 2);
        AddChild(marker);
        marker->SetPosition(x, y, 0);
        // A fixed size in overlay units, independent of the marker size the curve has in the
        // chart.
        marker->SetScale(0.02, 0.02, 0.02);
        marker->SetColor(style.colour.data(), 0.2, 1);
      }
    }
  }
}

// ---- Title ----

ASGChartTitle::ASGChartTitle(ASGContainer* container, ASGCompositeObject* parent, VynChart* chart,
                             VynChartStyleFolder* style, bool creationFlag, bool groupFlag)
    : ASGChartComposite(container, parent, chart, creationFlag, groupFlag), style_(style) {}

ASGChartTitle::~ASGChartTitle() = default;

osg::Node* ASGChartTitle::BuildNode() {
  Rebuild();
  return GetTransform();
}

void ASGChartTitle::Update(bool full, bool flag2, bool flag3) {
  if (flag2)
    Rebuild();
  else
    ASGCompositeObject::Update(full, false, flag3);
}

void ASGChartTitle::Rebuild() {
  if (GetChildCount() > 0) DeleteChildren();
  Build();
  FinishRebuild();
}

void ASGChartTitle::Build() {
  VynChartTextField* title = style_ ? style_->GetTitle() : nullptr;
  if (!title || !title->GetVisible()->IsOn()) return;
  const detail::ChartFont font = detail::ReadFont(title->GetFont());
  const auto& size = GetChart()->GetSizes();
  // Centred over the box and 2.5 percent above its top: for a height of 10 the text stands at
  // 10.25.
  const double at[3] = {0.5 * size[0], 0.5 * size[1], 1.025 * size[2]};
  auto* text = new ASGPrimitiveText(GetContainer(), this, font.name, font.rgb.data(), 0.2, 2 * font.height, font.height,
                                    at, kAlignCentreBottom, false, true, title->GetTextString(), true, 1.0, font.bold,
                                    font.italic, font.rotation, font.overlay);
  AddChild(text);
}

}  // namespace asg
