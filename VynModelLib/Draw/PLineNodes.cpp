// The scene nodes of polyline and muscle drawings.
#include "VynModelLib/Draw/PLineNodes.h"

#include <algorithm>
#include <cmath>
#include <osg/Geometry>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynDrawMuscle.h"
#include "VynModelLib/VynDrawPLine.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/GeometryExport.h"

namespace asg {

namespace {

// A null switch counts as off, so a maker hides the node when the drawing has no switch to ask.
bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// Copies the three coordinates out, so the result does not depend on the array p points into; p
// must hold at least three values.
ASGPLine2D::Point PointOf(const double* p) { return {p[0], p[1], p[2]}; }

// The muscle's own colour for exports, as the line colour of old.
constexpr double kExportColour[3] = {0.5546875, 0.1015625, 0.1171875};

}  // namespace

// ---- Polyline ----

ASGDrawPLine::ASGDrawPLine(ASGContainer* container, ASGCompositeObject* parent, VynDrawPLine* drawing,
                           bool creationFlag, bool groupFlag)
    : ASGLazyDrawNode(container, parent, drawing, creationFlag, groupFlag, false), drawing_(drawing) {}

ASGDrawPLine::~ASGDrawPLine() = default;

// count is the total wanted, not the number to add. Existing tubes keep their index and a smaller
// count removes none, so a sheet that loses lines keeps spare tubes, which RefreshPoints leaves
// empty.
void ASGDrawPLine::AddTubes(size_t count, bool visible) {
  while (tubes_.size() < count) {
    auto* tube = new ASGPLine3D(GetContainer(), this, true);
    AddChild(tube);
    tube->SetParent(this);
    tube->SetVisible(visible, 1, 0);
    tubes_.push_back(tube);
  }
}

// A sheet with 4 longitudinal and 3 lateral lines gets 7 tubes, longitudinal ones first;
// RefreshSheet relies on that order.
void ASGDrawPLine::CreatePrimitives(bool visible) {
  if (!drawing_) return;
  SetLazilyBuilt(true);
  AddTubes(drawing_->IsSheet() ? drawing_->GetLineCount(0) + drawing_->GetLineCount(1) : 1, visible);
}

// The tubes are refilled before the base update, so that it already works on the new points.
void ASGDrawPLine::Update(bool full, bool flag2, bool flag3) {
  if (full) RefreshPoints();
  ASGDrawObject::Update(full, flag2, flag3);
}

void ASGDrawPLine::RefreshPoints() {
  if (!drawing_) return;
  InvalidateMaterial();
  // Wrap points laid out anew since the last step are read from where
  // they now are; a sheet's mesh may then need more lines.
  if (drawing_->RegatherIfStale() && drawing_->IsSheet())
    AddTubes(drawing_->GetLineCount(0) + drawing_->GetLineCount(1), FirstShowVisibility());
  // All tubes are emptied before any is filled: a line that RefreshSheet skips, or a spare tube,
  // would otherwise go on showing the points of the step before.
  for (ASGPLine3D* tube : tubes_) tube->ClearPoints();
  if (tubes_.empty()) return;
  if (drawing_->IsSheet()) {
    RefreshSheet();
    return;
  }
  const auto& points = drawing_->GetPoints();
  for (uint64_t i = 0; i < points.size(); ++i)
    tubes_[0]->AddPoint(PointOf(points[i]), drawing_->ThicknessAt(i), drawing_->ColourAt(i));
}

// The node indices hold R entries for each longitudinal line, then the row nodes of the lateral
// lines from longitudinal * R on. Thickness and colour are known per node row only, so points
// between two rows get values interpolated by point index.
void ASGDrawPLine::RefreshSheet() {
  const auto& points = drawing_->GetPoints();
  const auto& nodes = drawing_->GetNodeIndices();
  const uint64_t R = static_cast<uint64_t>(drawing_->GetNodeRows());
  const uint64_t longitudinal = drawing_->GetLineCount(0);
  if (R == 0) return;
  const auto valuesAt = [&](uint64_t row, double t) {
    const auto a = drawing_->ColourAt(row);
    const auto b = drawing_->ColourAt(row + 1);
    const double wa = drawing_->ThicknessAt(row);
    const double wb = drawing_->ThicknessAt(row + 1);
    const ASGPLine2D::Colour c{a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    return std::pair{wa + (wb - wa) * t, c};
  };
  size_t tube = 0;
  // line and tube advance together in the loop header, so a line skipped by continue still uses up
  // its tube and the later ones keep theirs.
  for (uint64_t line = 0; line < longitudinal && tube < tubes_.size(); ++line, ++tube) {
    uint64_t start = 0;
    uint64_t end = 0;
    if (!drawing_->GetLineStart(start, 0, line) || !drawing_->GetLineEnd(end, 0, line)) continue;
    const uint64_t first = line * R;
    uint64_t r = 0;
    // r only moves forward, as j does. With line nodes 0, 4, 10, point 7 lies in row 1 with t = (7
    // - 4) / (10 - 4) = 0.5; point 10 reaches the last row, where t stays 0 and that row's values
    // apply.
    for (uint64_t j = start; j <= end && j < points.size(); ++j) {
      while (r + 1 < R && first + r + 1 < nodes.size() && j >= nodes[first + r + 1]) ++r;
      double t = 0.0;
      if (r + 1 < R && first + r + 1 < nodes.size()) {
        const double a = static_cast<double>(nodes[first + r]);
        const double b = static_cast<double>(nodes[first + r + 1]);
        // Two rows may share a node; t = 0 then avoids a division by zero.
        t = b > a ? (static_cast<double>(j) - a) / (b - a) : 0.0;
      }
      const auto [width, colour] = valuesAt(r, t);
      tubes_[tube]->AddPoint(PointOf(points[j]), width, colour);
    }
  }
  // Lateral lines: the values of where their start lies between two node
  // rows, a quarter as thick.
  const uint64_t rowsFirst = longitudinal * R;
  // tube runs on from the longitudinal lines. Width and colour are found once per line and hold
  // along all of it: a start at 23 between row nodes 20 and 26 gives t = 0.5, so thicknesses 0.02
  // and 0.04 mix to 0.03 and the line is drawn at 0.0075.
  for (uint64_t line = 0; line < drawing_->GetLineCount(1) && tube < tubes_.size(); ++line, ++tube) {
    uint64_t start = 0;
    uint64_t end = 0;
    if (!drawing_->GetLineStart(start, 1, line) || !drawing_->GetLineEnd(end, 1, line)) continue;
    uint64_t r = 0;
    while (rowsFirst + r + 1 < nodes.size() && start >= nodes[rowsFirst + r + 1]) ++r;
    double t = 0.0;
    if (rowsFirst + r + 1 < nodes.size()) {
      const double a = static_cast<double>(nodes[rowsFirst + r]);
      const double b = static_cast<double>(nodes[rowsFirst + r + 1]);
      t = b > a ? (static_cast<double>(start) - a) / (b - a) : 0.0;
    }
    const auto [width, colour] = valuesAt(r, t);
    for (uint64_t j = start; j <= end && j < points.size(); ++j)
      tubes_[tube]->AddPoint(PointOf(points[j]), 0.25 * width, colour);
  }
}

// ---- Muscle primitive ----

ASGPrimitiveMuscle::ASGPrimitiveMuscle(ASGContainer* container, ASGCompositeObject* parent, VynDrawMuscle* drawing,
                                       bool groupFlag)
    : ASGPLine3D(container, parent, groupFlag),
      drawing_(drawing),
      colourMode_(drawing ? drawing->GetColourMode() : 0),
      bulgingMode_(drawing ? drawing->GetBulgingMode() : 0),
      colour_(drawing ? drawing->GetColour() : std::array<double, 3>{0.0, 0.0, 1.0}),
      scaleColour_(drawing ? drawing->GetScaleColour() : std::array<double, 3>{0.95703125, 0.78515625, 0.78515625}),
      tendonColour_(VynDrawMuscle::kTendonColour) {}

ASGPrimitiveMuscle::~ASGPrimitiveMuscle() = default;

// The input must be taken first: ComputeTubeRecords does not ask the muscle again. The returned
// list is the member itself and is overwritten by the next computation.
const std::vector<TubePoint>& ASGPrimitiveMuscle::ComputeRecords() {
  TakeStepInput();
  return ComputeTubeRecords();
}

void ASGPrimitiveMuscle::TakeStepInput() {
  // Emptied before the early return, so that a path of fewer than two points yields no records
  // instead of the last shape.
  points_.clear();
  if (GetPointCount() < 2) return;
  if (GetPointCount() > 2) RemoveRedundantPoints();
  const auto& points = Points();
  points_.assign(points.begin(), points.end());
  const AMuscleDrawValues v = drawing_ ? drawing_->GetValues() : AMuscleDrawValues{};
  drawlayout::AMuscleShapeInput& in = input_;
  in = drawlayout::AMuscleShapeInput{};
  // The tendon length is split evenly between both ends: Lt = 0.1 gives 0.05 each.
  in.T0 = v.Lt / 2.0;
  in.T1 = v.Lt / 2.0;
  in.Lm = v.Lm;
  in.tendon = tendonColour_;
  in.opacity = GetAppliedState().material.GetOpacity();
  // Without a draw scale, f = 0 gives the muscle's own colour and f = 1 the scale colour. The draw
  // scale is read the other way round, at 1 - f, and held at 0 once f exceeds 1.
  const double f = MuscleColourFactor(colourMode_, v);
  const bool drawScale = drawing_ && drawing_->IsDrawScaleOn();
  if (drawScale) {
    in.belly = drawing_->DrawScaleColour(std::max(0.0, 1.0 - f));
  } else {
    for (int k = 0; k < 3; ++k) in.belly[k] = colour_[k] + (scaleColour_[k] - colour_[k]) * f;
  }
  // What the two tendons leave of the path is the belly length: a path of 0.3 with Lt = 0.1 leaves
  // 0.2. The shaper arrives at the same length from the same points.
  const double S = drawlayout::PathLength(points_);
  double B = MuscleSwelling(bulgingMode_, v, S - in.T0 - in.T1);
  // The fallback lasts, since the member itself changes and later steps start from mode 0. It has
  // to come before the activity test, which then applies to this muscle in the same step.
  if (bulgingMode_ == 4 && v.Lf0 == 0.0) {
    B = 0.0;
    bulgingMode_ = 0;
  }
  // Activity above 1 overrides the swelling just computed, except in mode 4. A draw scale keeps
  // its own colour even then.
  if (v.activity > 1.0 && bulgingMode_ != 4) {
    B = 1.0;
    if (!drawScale) in.belly = VynDrawMuscle::kOverActiveColour;
  }
  // A muscle without strength has no cross-section: the profile's floor.
  const double A = 2.0 * B * MuscleBaseRadius(v);
  // A is a diameter: B = 1.5 with a base radius of 0.01 gives 0.03. A value that is not finite
  // becomes 0, which leaves the belly as thin as the tendons.
  in.amplitude = std::isfinite(A) ? A : 0.0;
}

// Works from points_ and input_ alone, through the shaper, which thins its profile again only if
// the amplitude differs from that of the last build.
const std::vector<TubePoint>& ASGPrimitiveMuscle::ComputeTubeRecords() {
  records_.clear();
  if (points_.size() < 2) return records_;
  shaper_.Build(points_, input_, records_);
  return records_;
}

// Writes nothing if the drawable is missing or is no osg::Geometry. The pending mesh is finished
// first because the drawable is read right after it.
void ASGPrimitiveMuscle::ExportVRML(std::ostream& os) {
  FinishPendingMesh();
  const auto* geometry = dynamic_cast<const osg::Geometry*>(GetDrawable());
  if (!geometry) return;
  const double rotation[4] = {1.0, 0.0, 0.0, 0.0};
  const double scale[3] = {1.0, 1.0, 1.0};
  // The asg:: is needed, as the member of the same name hides the free function. The exporter
  // takes transparency, so an opacity of 0.75 is passed as 0.25.
  asg::ExportVRML(os, geometry, kExportColour, 1.0 - GetAppliedState().material.GetOpacity(), nullptr, rotation, scale,
                  GetPosition().data());
}

// Follows the same steps as ExportVRML, with the same colour and placement; a change to one
// usually belongs in both.
void ASGPrimitiveMuscle::ExportX3D(std::ostream& os) {
  FinishPendingMesh();
  const auto* geometry = dynamic_cast<const osg::Geometry*>(GetDrawable());
  if (!geometry) return;
  const double rotation[4] = {1.0, 0.0, 0.0, 0.0};
  const double scale[3] = {1.0, 1.0, 1.0};
  asg::ExportX3D(os, geometry, kExportColour, 1.0 - GetAppliedState().material.GetOpacity(), nullptr, rotation, scale,
                 GetPosition().data());
}

// ---- Muscle node ----

ASGDrawMuscle::ASGDrawMuscle(ASGContainer* container, ASGCompositeObject* parent, VynDrawMuscle* drawing,
                             bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing) {
  if (drawing_) drawing_->GetPathPoints();
}

ASGDrawMuscle::~ASGDrawMuscle() = default;

void ASGDrawMuscle::Update(bool full, bool flag2, bool flag3) {
  if (full && primitive_ && drawing_) {
    primitive_->ClearPoints();
    // Only the positions matter here: TakeStepInput copies nothing else, and the shaper sets width
    // and colour for each record itself.
    for (const double* p : drawing_->GetPathPoints()) primitive_->AddPoint(PointOf(p), 1.0, {-1.0, -1.0, -1.0});
  }
  ASGDrawObject::Update(full, flag2, flag3);
}

// ---- Makers ----

namespace {

// The node keeps a plain pointer to the drawing, and the drawing is told of its node in turn. The
// tubes are made here but stay without points until a full update fills them.
ASGCompositeObject* MakePLine(VynDrawPLine& drawing, ASGContainer* container, ASGCompositeObject* parent,
                              bool groupFlag) {
  auto* node = new ASGDrawPLine(container, parent, &drawing, false, groupFlag);
  node->CreatePrimitives(true);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  return node;
}

// Builds the node and its one primitive, with no path points yet; the first full Update supplies
// them.
ASGCompositeObject* MakeMuscle(VynDrawMuscle& drawing, ASGContainer* container, ASGCompositeObject* parent,
                               bool groupFlag) {
  auto* node = new ASGDrawMuscle(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  auto* primitive = new ASGPrimitiveMuscle(container, node, &drawing, true);
  node->AddChild(primitive);
  primitive->SetParent(node);
  // Until this is set, Update has no primitive to feed and passes no path on.
  node->SetMusclePrimitive(primitive);
  // DrawOnOff only decides while the model leaves Visible open.
  const bool visible = drawing.GetVisible()->IsDefinedInModel() || !drawing.GetDrawOnOff()->IsDefinedInModel()
                           ? IsOn(drawing.GetVisible())
                           : fnparam::FloatOf(drawing.GetDrawOnOff(), 1.0) != 0.0;
  if (!visible) node->SetVisible(false, 1, 0);
  // Transparency is used only if the model defines it and leaves Opacity open; with both or
  // neither defined, Opacity decides.
  const bool opacityWins = drawing.GetOpacity()->IsDefinedInModel() || !drawing.GetTransparency()->IsDefinedInModel();
  node->SetTransparency(fnparam::FloatOf(opacityWins ? drawing.GetOpacity() : drawing.GetTransparency(), 1.0), 1, 0);
  return node;
}

}  // namespace

// Sets these two entries and leaves the other makers in the table as they are.
void FillPLineNodeMakers(ADrawNodeMakers& makers) {
  makers.pline = &MakePLine;
  makers.muscle = &MakeMuscle;
}

}  // namespace asg
