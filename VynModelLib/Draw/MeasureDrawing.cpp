// The scene nodes of kinematic-measure, line and vector drawings.
#include "VynModelLib/Draw/MeasureDrawing.h"

#include <Eigen/Geometry>
#include <cmath>
#include <cstdio>
#include <osg/MatrixTransform>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynDrawKinMeasure.h"
#include "VynModelLib/VynDrawVector.h"
#include "VynModelLib/VynKinDriver.h"
#include "VynModelLib/VynKinLinear2.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynMechObject.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleFolder.h"
#include "VynStd/StyleNumeric.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/ASGRotation.h"
#include "scene/SceneGeometry.h"

namespace asg {

namespace measuredraw {

// The inset is the distance from the line's end to the centre of the cap, measured into the line.
// With thickness 0.1 and length 0.4 an arrow has radius 0.05 and height 0.4. Its inset is 0.1 at
// the start, which puts its base on the line's start, and 0.3 at the end, which puts its tip on
// the line's end.
ACapShape CapShape(int32_t style, double thickness, double length, bool atEnd) {
  ACapShape shape;
  const double r = 0.5 * thickness;
  const double l = length;
  switch (style) {
    case CapDisk:
      // A disk is a very flat cylinder. Half its height as inset puts its outer face on the line's
      // end: for r = 0.05 the height is 0.00005 and the inset 0.000025.
      shape = {ACapShape::Cylinder, r, r / 1000.0, {1.0, 1.0, 1.0}, r / 2000.0};
      break;
    case CapCylinder:
      // The cylinder takes half the cap length, and half of that as inset, so its outer face too
      // lies on the line's end.
      shape = {ACapShape::Cylinder, r, l / 2.0, {1.0, 1.0, 1.0}, l / 4.0};
      break;
    case CapEllipsoid:
      // The ellipsoid is a unit sphere stretched by the scale, so the three scale entries are its
      // half axes.
      shape = {ACapShape::Ellipsoid, 1.0, 0.0, {r, r, l / 4.0}, l / 8.0};
      break;
    case CapArrow:
      // A cone's centre lies a quarter of its height above its base.
      shape = {ACapShape::Cone, r, l, {1.0, 1.0, 1.0}, atEnd ? 3.0 * l / 4.0 : l / 4.0};
      break;
    default:
      break;
  }
  return shape;
}

// Gives the turn that takes the z axis, along which the cones and cylinders are built, onto u. The
// scalar part comes first, as SetOrientation is handed it by the callers.
Quat RotationFromZ(const Vec3& u) {
  Quat q{1.0, 0.0, 0.0, 0.0};
  RotationBetween(q.data(), 0.0, 0.0, 1.0, u[0], u[1], u[2]);
  return q;
}

// All sizes follow from the distance L between the ends. For L = 1 the shaft is 0.02 wide, the
// head 0.04 long with radius 0.02, and the shaft stops at 0.96, one head length before b.
ALinearArrow LayOutLinearArrow(const Vec3& a, const Vec3& b) {
  ALinearArrow arrow;
  const Vec3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Written as a negated comparison so that a NaN length returns here too. It also keeps the
  // divisions by L below away from zero; the caller sees the case by the unset head flag.
  if (!(L >= 1e-4)) return arrow;
  arrow.head = true;
  arrow.width = L / 50.0;
  const double h = 2.0 * arrow.width;
  const Vec3 u{d[0] / L, d[1] / L, d[2] / L};
  for (int i = 0; i < 3; ++i) arrow.shaftEnd[i] = b[i] - h * u[i];
  arrow.headRadius = h / 2.0;
  arrow.headLength = h;
  arrow.headOrientation = RotationFromZ(u);
  return arrow;
}

// Starts at the mean of the frames and moves away from the model centre m by 0.3 plus 0.3 times
// the diagonal of the frames' box. Frames at (0,0,0) and (1,0,0) with m = (0.5,-1,0) have the mean
// (0.5,0,0) and a diagonal of 1, so the label goes 0.6 along y to (0.5,0.6,0).
Vec3 AutomaticLabelPosition(const std::vector<Vec3>& frames, const Vec3& m) {
  // Without this test the mean below would divide by zero.
  if (frames.empty()) return {0.0, 0.0, 0.0};
  // The bounds start inverted, so the first frame replaces both of them.
  Vec3 g{0.0, 0.0, 0.0}, lo{1e50, 1e50, 1e50}, hi{-1e50, -1e50, -1e50};
  for (const Vec3& p : frames)
    for (int i = 0; i < 3; ++i) {
      g[i] += p[i];
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  const double n = static_cast<double>(frames.size());
  double d2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    g[i] /= n;
    d2 += (hi[i] - lo[i]) * (hi[i] - lo[i]);
  }
  const Vec3 gm{g[0] - m[0], g[1] - m[1], g[2] - m[2]};
  const double len = std::sqrt(gm[0] * gm[0] + gm[1] * gm[1] + gm[2] * gm[2]);
  // When the mean lies exactly on the model centre there is no direction to move in, and a fixed
  // diagonal of nearly unit length (0.995) stands in. A single frame has a zero diagonal, so its
  // label moves by 0.3 alone.
  const Vec3 u = len == 0.0 ? Vec3{0.5745, 0.5745, 0.5745} : Vec3{gm[0] / len, gm[1] / len, gm[2] / len};
  const double along = 0.3 * std::sqrt(d2) + 0.3;
  return {g[0] + along * u[0], g[1] + along * u[1], g[2] + along * u[2]};
}

}  // namespace measuredraw

namespace {

using measuredraw::Vec3;

// These colours serve nodes that have no drawing, such as those MakeOwnMeasureNode creates with a
// null drawing.
constexpr std::array<double, 3> kDefaultX{0.8, 0.3, 0.3};
constexpr std::array<double, 3> kDefaultY{0.3, 0.8, 0.3};
constexpr std::array<double, 3> kDefaultZ{0.3, 0.3, 0.8};

// A missing switch counts as off.
bool IsOn(const VynSwitchVar* value) { return value && value->IsOn(); }

// Null gives the origin. Otherwise three doubles are read, so the pointer must lead to at least
// that many.
Vec3 ToVec(const double* p) { return p ? Vec3{p[0], p[1], p[2]} : Vec3{0.0, 0.0, 0.0}; }

Vec3 ToVec(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

// Follows one reference and no further. The result can be null, which the callers' dynamic_cast
// lets through as null.
VynObject* Deref(VynObject* object) { return object && object->IsRefObject() ? object->GetReferenceTarget() : object; }

// The measure's RefFrames entries that are frames, in order.
std::vector<VynRefFrame*> FramesOf(const VynKinMeasureBase* measure) {
  // Entries that are not frames are dropped, so an index into this list need not match the index
  // in RefFrames. The linear measures choose their end points by the length of this list.
  std::vector<VynRefFrame*> frames;
  if (!measure) return frames;
  const AObjectPtrData* data = measure->GetRefFramesMember()->GetData();
  for (int32_t i = 0; i < data->GetNumberOfElements(); ++i)
    if (auto* frame = dynamic_cast<VynRefFrame*>(Deref(data->At(i).object))) frames.push_back(frame);
  return frames;
}

// Null when the measure, the member or its data is missing, which ToVec then turns into the
// origin. The pointer is used at once by the callers and not kept, so each refresh sees the
// present values.
const double* TrajectoryPos(const VynKinMeasureBase* measure) {
  auto* value = measure ? dynamic_cast<VynValue*>(measure->FindMemberByName(ACollectedStr("TrajectoryPos"))) : nullptr;
  return value && value->GetData() ? value->GetData()->GetDoubleData() : nullptr;
}

// A null folder, an unknown name and a member that is no value all give null, so callers need one
// test only.
VynValue* MemberValue(const VynFolder* folder, const char* name) {
  return folder ? dynamic_cast<VynValue*>(folder->FindMemberByName(ACollectedStr(name))) : nullptr;
}

bool SwitchOn(const VynFolder* folder, const char* name) {
  return IsOn(dynamic_cast<const VynSwitchVar*>(MemberValue(folder, name)));
}

// A style counts as given when the model assigns it or any of its members.
bool AssignedInModel(const VynFolder* folder) {
  if (folder->IsDefinedInModel()) return true;
  // Looks at the direct members only; an assignment deeper down does not count.
  for (const VynObject* member : folder->GetMembers())
    if (member->IsDefinedInModel()) return true;
  return false;
}

// Above zero while a bounds request refreshes a node that had deferred.
int boundsWalkDepth = 0;

// The centre of the model node's box. Every label of a refresh needs it and
// the box walks the whole scene, so it is taken once per model evaluation.
// A label refreshed from inside a walk of the boxes takes the centre found
// last: a second walk would start the first one's caches over under it.
Vec3 ModelCentre(ASGContainer* container) {
  // There is a single entry for all containers: refreshing two containers in turn replaces it each
  // time and walks the boxes again.
  static struct {
    const ASGContainer* container = nullptr;
    int32_t evaluation = 0;
    const ASGCompositeObject* model = nullptr;
    Vec3 centre{0.0, 0.0, 0.0};
  } cache;
  const ASGCompositeObject* model = container ? container->GetModelNode() : nullptr;
  if (!model) return {0.0, 0.0, 0.0};
  const bool cached = cache.container == container && cache.model == model;
  // The evaluation is not compared here, so the centre may come from an earlier evaluation. If the
  // entry belongs to another container or model, the origin is used instead.
  if (boundsWalkDepth > 0) return cached ? cache.centre : Vec3{0.0, 0.0, 0.0};
  if (!cached || cache.evaluation != VynMechObject::EvaluationCounter) {
    // The entry is written only after the walk has returned, so a label refreshed during the walk
    // still finds the former entry whole.
    const auto box = container->GetModelNode()->GetBoundingBox(false, 0.0);
    // The box holds the three lower bounds, then the three upper ones: {-1, 0, 0, 3, 2, 4} has its
    // centre at (1, 1, 2).
    for (int i = 0; i < 3; ++i) cache.centre[i] = 0.5 * (box[i] + box[i + 3]);
    cache.container = container;
    cache.model = model;
    cache.evaluation = VynMechObject::EvaluationCounter;
  }
  return cache.centre;
}

// Clears first, so that repeated refreshes replace the segment and do not pile up points.
void SetTwoPoints(ASGPLine2D* line, const Vec3& p, const Vec3& q, double width, const std::array<double, 3>& colour) {
  line->ClearPoints();
  line->AddPoint(p, width, colour);
  line->AddPoint(q, width, colour);
}

}  // namespace

// ---- Measure base ----

ASGDrawKinMeasureBase::ASGDrawKinMeasureBase(ASGContainer* container, ASGCompositeObject* parent,
                                             VynKinMeasureBase* measure, VynDrawKinMeasure* drawing, bool creationFlag,
                                             bool groupFlag)
    : ASGDeferringNode(container, parent, drawing, creationFlag, groupFlag, false),
      measure_(measure),
      drawing_(drawing),
      frames_(FramesOf(measure)) {
  lineColour_ = LineColour();
  // ComputeLabelPosition clears and refills this list at each refresh; reserving once keeps that
  // free of allocations.
  framePositions_.reserve(frames_.size());
}

ASGDrawKinMeasureBase::~ASGDrawKinMeasureBase() = default;

std::array<double, 3> ASGDrawKinMeasureBase::LineColour() const { return drawing_ ? drawing_->GetRGB2() : kDefaultY; }

// The index is not checked: i must be below the number of frames.
Vec3 ASGDrawKinMeasureBase::FramePosition(size_t i) const { return frames_[i]->GetDefaultPosition(); }

// Adds the primitive before setting its visibility, since a new child takes the node's display
// record. Handing the primitive back lets the callers create, add and store it in one expression.
template <class P>
P* ASGDrawKinMeasureBase::NewShown(P* primitive, bool visible) {
  AddChild(primitive);
  primitive->SetVisible(visible, 1, 0);
  return primitive;
}

// A deferred update does nothing here and is made up later through FinishPendingUpdate. Otherwise
// the primitives are moved before the base class updates the children, so that the children are
// updated with their new geometry.
void ASGDrawKinMeasureBase::Update(bool full, bool flag2, bool flag3) {
  if (DefersUpdate(full, flag2, flag3)) return;
  if (full) RefreshPrimitives();
  ASGCompositeObject::Update(full, flag2, flag3);
}

// While the depth is above zero, ModelCentre uses the centre it has and does not start a second
// walk of the boxes. It is a counter and not a flag, so that the end of a nested call does not
// clear the state of the outer one.
void ASGDrawKinMeasureBase::FinishPendingUpdateForBounds() {
  ++boundsWalkDepth;
  FinishPendingUpdate();
  --boundsWalkDepth;
}

// Reads the switches and makes the primitives they ask for. RefreshPrimitives works only with what
// was made here: it adds no label or label line when a switch is turned on later. Without a
// drawing the members keep their initial values.
void ASGDrawKinMeasureBase::CreatePrimitives(bool visible) {
  double c = 30.0;
  if (drawing_) {
    showLabel_ = IsOn(drawing_->GetLabel());
    showLine_ = IsOn(drawing_->GetLine());
    showIllustration_ = IsOn(drawing_->GetShowIllustration());
    showLabelLines_ = IsOn(drawing_->GetShowLabelLines());
    showValue_ = IsOn(drawing_->GetShowValue());
    showLabelBorder_ = IsOn(drawing_->GetShowLabelBorder());
    labelFrame_ = drawing_->GetRefLabel();
    illustrationFrame_ = drawing_->GetRefIllustration();
    c = drawing_->GetTextSizeValue();
    // The string set by the constructor of the class, such as KL or KR, stays unless the model
    // itself assigns the text.
    if (showLabel_ && drawing_->GetText()->IsDefinedInModel()) labelString_ = drawing_->GetTextValue();
  }
  ASGContainer* container = GetContainer();
  if (showLabelLines_)
    for (size_t i = 0; i < frames_.size(); ++i) {
      auto* line = NewShown(new ASGPLine2D(container, this, true), visible);
      labelLines_.push_back(line);
    }
  if (showLabel_) {
    const double origin[3] = {0.0, 0.0, 0.0};
    label_ = new ASGPrimitiveText(container, this, "arial.ttf", textColour_.data(), 1.0, static_cast<int>(2.0 * c), c,
                                  origin, 15, false, true, labelString_, true, 1.0, false, false, 0.0, false);
    NewShown(label_, visible);
    // A new child takes the node's display record; the text keeps its own.
    label_->SetColor(textColour_.data(), 1.0, 1);
    label_->SetParent(this);
    if (showLabelBorder_) label_->SetBoxDrawn(true);
    // Remembers what the text primitive already shows, so that RefreshLabelText sets it again only
    // when the string differs.
    shownText_ = labelString_;
  }
  MarkBuilt();
}

// Besides returning the automatic position this refills framePositions_, which RefreshPrimitives
// needs for the far ends of the label lines.
Vec3 ASGDrawKinMeasureBase::ComputeLabelPosition() {
  framePositions_.clear();
  for (size_t i = 0; i < frames_.size(); ++i) framePositions_.push_back(FramePosition(i));
  return measuredraw::AutomaticLabelPosition(framePositions_, ModelCentre(GetContainer()));
}

// Builds the label string with the measure's present values. It uses label_ without a test, so it
// may be called only when the label exists, as RefreshPrimitives does.
void ASGDrawKinMeasureBase::RefreshLabelText() {
  if (!drawing_ || !measure_ || !IsOn(drawing_->GetShowValue())) return;
  const double* values = measure_->PosBuffer();
  // Without a value buffer the count is 0, so no value is read through the null pointer.
  const int32_t n = values ? measure_->GetDim() : 0;
  const std::span<const double> scaling = fnparam::FloatsOf(drawing_->GetValueScaling());
  VynStyleNumeric2* style = drawing_->GetValueStyle();
  // The style formats the numbers only when the model assigns it or one of its members; otherwise
  // they are printed with the plain %f format.
  const bool styled = style && AssignedInModel(style);
  measuredraw::BuildValueText(valueText_, labelString_, values, n, scaling.data(), scaling.size(),
                              [&](std::string& out, double x) {
                                if (styled) {
                                  out += style->Format(x);
                                  return;
                                }
                                char buffer[64];
                                // snprintf returns the length the whole text needs, even if the
                                // buffer is too short. The buffer holds 63 characters and the end
                                // mark; 1e70 printed with %f needs 78, so it takes the second path
                                // with a buffer of the right size.
                                const int written = std::snprintf(buffer, sizeof buffer, "%f", x);
                                if (written > 0 && static_cast<size_t>(written) < sizeof buffer) {
                                  out.append(buffer, static_cast<size_t>(written));
                                } else {
                                  // Huge magnitudes print in full.
                                  std::vector<char> big(static_cast<size_t>(written) + 1);
                                  std::snprintf(big.data(), big.size(), "%f", x);
                                  out.append(big.data(), static_cast<size_t>(written));
                                }
                              });
  // Touches the text primitive only when the string has changed.
  if (valueText_ != shownText_) {
    shownText_ = valueText_;
    label_->SetText(shownText_);
  }
}

void ASGDrawKinMeasureBase::RefreshPrimitives() {
  // Until CreatePrimitives has run there is nothing to place. The derived classes repeat this
  // test, because a return here does not stop them.
  if (!IsLazilyBuilt()) return;
  // Called even when a reference replaces the position below, because the label lines need the
  // frame positions it collects.
  Vec3 p = ComputeLabelPosition();
  lineColour_ = LineColour();
  if (drawing_) {
    const int32_t ref = drawing_->GetRefLabel();
    // A reference of -1 means the origin; one that leads to a frame takes that frame's position;
    // with no frame found the automatic position stays. The offset is added in all three cases, so
    // -1 with an offset of (0, 0, 0.5) puts the label at (0, 0, 0.5).
    if (ref == -1) {
      p = {0.0, 0.0, 0.0};
    } else if (const Vyn3DObject* frame = drawing_->GetMeasureFrame(ref)) {
      p = frame->GetDefaultPosition();
    }
    double offset[3];
    if (drawing_->ReadOffsetVector(drawing_->GetLabelPositionOffset(), offset))
      for (int i = 0; i < 3; ++i) p[i] += offset[i];
  }
  if (label_) {
    label_->SetPosition(p[0], p[1], p[2]);
    RefreshLabelText();
  }
  // Line i runs from the label to frame i. The list is empty when label lines are off, and then
  // the loop does nothing.
  for (size_t i = 0; i < labelLines_.size() && i < framePositions_.size(); ++i)
    SetTwoPoints(labelLines_[i], p, framePositions_[i], 1.0, lineColour_);
}

ASGDrawKinMeasure::ASGDrawKinMeasure(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                                     VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag)
    : ASGDrawKinMeasureBase(container, parent, measure, drawing, creationFlag, groupFlag) {
  // The default label text of this class, set in the constructor so that it is in place before
  // CreatePrimitives copies it into the text primitive. The other measure classes do the same.
  SetLabelString("KM");
  SetFrameNode(true);
}

ASGDrawKinMeasure::~ASGDrawKinMeasure() = default;

// ---- Linear measures ----

ASGDrawKinLinear::ASGDrawKinLinear(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                                   VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag)
    : ASGDrawKinMeasureBase(container, parent, measure, drawing, creationFlag, groupFlag) {
  SetLabelString("KL");
}

ASGDrawKinLinear::~ASGDrawKinLinear() = default;

// Both spheres must exist. The second colour comes from its own method, so that ASGDrawKinLinear2
// can give the trajectory point a colour different from the line's.
void ASGDrawKinLinear::ColourSpheres() {
  const auto first = LineColour();
  const auto second = SecondSphereColour();
  spheres_[0]->SetColor(first.data(), 1.0, 1);
  spheres_[1]->SetColor(second.data(), 1.0, 1);
}

void ASGDrawKinLinear::CreatePrimitives(bool visible) {
  // The base class goes first because it reads the drawing's switches, among them the one for the
  // line that is asked below.
  ASGDrawKinMeasureBase::CreatePrimitives(visible);
  ASGContainer* container = GetContainer();
  if (ShowsLine()) {
    shaft_ = NewShown(new ASGPLine3D(container, this, true), visible);
    head_ = NewShown(new ASGPrimitiveCone(container, this, true), visible);
    const auto colour = LineColour();
    head_->SetColor(colour.data(), 1.0, 1);
    hasHead_ = true;
  }
  // The spheres are made whether or not the line is shown, so the refresh uses them without a
  // test.
  for (auto& sphere : spheres_) sphere = NewShown(new ASGPrimitiveSphere(container, this, true), visible);
  ColourSpheres();
  MarkBuilt();
}

// A single frame is measured from the origin, two frames from the first to the second. For other
// counts a and b are left unset, and the caller must not read them.
bool ASGDrawKinLinear::EndPoints(Vec3& a, Vec3& b) const {
  const size_t n = GetFrames().size();
  if (n == 1) {
    a = {0.0, 0.0, 0.0};
    b = FramePosition(0);
    return true;
  }
  if (n == 2) {
    a = FramePosition(0);
    b = FramePosition(1);
    return true;
  }
  return false;
}

void ASGDrawKinLinear::RefreshPrimitives() {
  ASGDrawKinMeasureBase::RefreshPrimitives();
  if (!IsLazilyBuilt()) return;
  // Cleared before the early returns below, so that no old shaft stays when the ends are unknown
  // or too close together.
  if (ShowsLine()) shaft_->ClearPoints();
  Vec3 a, b;
  if (!EndPoints(a, b)) return;
  const double r = Drawing() ? Drawing()->GetSizeValue() : 0.02;
  spheres_[0]->SetRadius(r);
  spheres_[1]->SetRadius(r);
  spheres_[0]->SetPosition(a[0], a[1], a[2]);
  spheres_[1]->SetPosition(b[0], b[1], b[2]);
  if (ShowsLine()) {
    const auto arrow = measuredraw::LayOutLinearArrow(a, b);
    // The ends are closer than 1e-4, so the arrow has no direction. The head is taken out of the
    // node and the shaft stays empty, while the spheres have already been moved.
    if (!arrow.head) {
      if (hasHead_) {
        RemoveChild(head_);
        head_ = nullptr;
        hasHead_ = false;
      }
      return;
    }
    // The head comes back once the ends are apart again. It copies the shaft's visibility in the
    // node's view, so a hidden arrow does not regain a visible head.
    if (!hasHead_) {
      head_ = new ASGPrimitiveCone(GetContainer(), this, true);
      AddChild(head_);
      head_->SetVisible(shaft_->IsVisible(GetNodeView()), 1, 0);
      AttachPendingChildren();
      hasHead_ = true;
    }
    const auto colour = LineColour();
    head_->SetColor(colour.data(), 1.0, 1);
    shaft_->AddPoint(a, arrow.width, colour);
    shaft_->AddPoint(arrow.shaftEnd, arrow.width, colour);
    head_->SetPosition(arrow.shaftEnd[0], arrow.shaftEnd[1], arrow.shaftEnd[2]);
    const auto& q = arrow.headOrientation;
    head_->SetOrientation(q[0], q[1], q[2], q[3]);
    head_->SetRadius(arrow.headRadius);
    head_->SetHeight(arrow.headLength);
  }
  ColourSpheres();
}

ASGDrawKinLinear2::ASGDrawKinLinear2(ASGContainer* container, ASGCompositeObject* parent, VynKinMeasureBase* measure,
                                     VynDrawKinMeasure* drawing, bool creationFlag, bool groupFlag)
    : ASGDrawKinLinear(container, parent, measure, drawing, creationFlag, groupFlag) {
  SetLabelString("KL2");
}

ASGDrawKinLinear2::~ASGDrawKinLinear2() = default;

// Runs from the first frame to the trajectory point. Further frames do not change the ends, though
// they still count in the automatic label position.
bool ASGDrawKinLinear2::EndPoints(Vec3& a, Vec3& b) const {
  if (GetFrames().empty()) return false;
  a = FramePosition(0);
  b = ToVec(TrajectoryPos(Measure()));
  return true;
}

std::array<double, 3> ASGDrawKinLinear2::SecondSphereColour() const {
  return Drawing() ? Drawing()->GetRGB3() : kDefaultZ;
}

// ---- Driver markers ----

ASGDrawKinDriverMarker::ASGDrawKinDriverMarker(ASGContainer* container, ASGCompositeObject* parent,
                                               VynKinMeasureBase* measure, VynDrawKinMeasure* drawing,
                                               bool creationFlag, bool groupFlag)
    : ASGDrawKinMeasureBase(container, parent, measure, drawing, creationFlag, groupFlag) {
  SetLabelString("KDM");
}

ASGDrawKinDriverMarker::~ASGDrawKinDriverMarker() = default;

// The marker colours its spheres with the first and third colour of the drawing, and its line with
// the first. The base class's line colour remains in use for the label lines only.
void ASGDrawKinDriverMarker::ColourSpheres() {
  const auto first = Drawing() ? Drawing()->GetRGB1() : kDefaultX;
  const auto second = Drawing() ? Drawing()->GetRGB3() : kDefaultZ;
  spheres_[0]->SetColor(first.data(), 1.0, 1);
  spheres_[1]->SetColor(second.data(), 1.0, 1);
}

void ASGDrawKinDriverMarker::CreatePrimitives(bool visible) {
  ASGDrawKinMeasureBase::CreatePrimitives(visible);
  ASGContainer* container = GetContainer();
  // Stays null when the line is off; the refresh tests the pointer itself and not the switch.
  if (ShowsLine()) line_ = NewShown(new ASGPLine2D(container, this, true), visible);
  for (auto& sphere : spheres_) sphere = NewShown(new ASGPrimitiveSphere(container, this, true), visible);
  ColourSpheres();
  MarkBuilt();
}

void ASGDrawKinDriverMarker::RefreshPrimitives() {
  ASGDrawKinMeasureBase::RefreshPrimitives();
  if (!IsLazilyBuilt()) return;
  // Emptied first, so that each early return below leaves no old line behind.
  if (line_) line_->ClearPoints();
  // The marker takes its ends from the linear measure it refers to: the first entry of that
  // measure's RefFrames and its trajectory point. Without such a measure the spheres stay where
  // they were.
  auto* marker = dynamic_cast<VynKinDriverMarker*>(Measure());
  const VynKinLinear2* linear = marker ? marker->GetLinear() : nullptr;
  const std::vector<VynRefFrame*> none;
  const AObjectPtrData* frames = linear ? linear->GetRefFramesMember()->GetData() : nullptr;
  // Accepts any 3D object, not frames alone as FramesOf does. Only entry 0 is tried; if it does
  // not fit, later entries are not searched.
  const auto* first =
      frames && frames->GetNumberOfElements() > 0 ? dynamic_cast<Vyn3DObject*>(Deref(frames->At(0).object)) : nullptr;
  if (!first) return;
  const Vec3 a = first->GetDefaultPosition();
  const Vec3 b = ToVec(TrajectoryPos(linear));
  const double r = Drawing() ? Drawing()->GetSizeValue() : 0.02;
  spheres_[0]->SetRadius(r);
  spheres_[1]->SetRadius(r);
  spheres_[0]->SetPosition(a[0], a[1], a[2]);
  spheres_[1]->SetPosition(b[0], b[1], b[2]);
  const double d =
      std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  if (line_) {
    // Too short a distance, or NaN, leaves the line empty.
    if (!(d >= 1e-4)) return;
    SetTwoPoints(line_, a, b, 1.0, Drawing() ? Drawing()->GetRGB1() : kDefaultX);
  }
  ColourSpheres();
}

// ---- Rotational measures ----

ASGDrawKinRotational::ASGDrawKinRotational(ASGContainer* container, ASGCompositeObject* parent,
                                           VynKinMeasureBase* measure, VynDrawKinMeasure* drawing, bool creationFlag,
                                           bool groupFlag)
    : ASGDrawKinMeasureBase(container, parent, measure, drawing, creationFlag, groupFlag) {
  SetLabelString("KR");
  // RefreshPrimitives hands over at most three angles, so this one reservation lasts.
  angles_.reserve(3);
}

ASGDrawKinRotational::~ASGDrawKinRotational() = default;

// The illustration is made only for the first type of the table. A missing or empty Type member
// counts as that first type.
bool ASGDrawKinRotational::IllustrationExists() const {
  if (!ShowsIllustration() || !Measure()) return false;
  const auto* type = dynamic_cast<const VynKinRotationalType*>(Measure()->FindMemberByName(ACollectedStr("Type")));
  if (!type || type->GetData()->GetNumberOfElements() < 1) return true;
  return type->GetData()->At(0) == VynKinRotationalType::Table()[0];
}

void ASGDrawKinRotational::CreatePrimitives(bool visible) {
  ASGDrawKinMeasureBase::CreatePrimitives(visible);
  // Decided once, at creation. For other types rotation_ stays null, which the refresh and the
  // update test for.
  if (IllustrationExists()) {
    const auto colour = LineColour();
    rotation_ = new ASGRotation(GetContainer(), this, colour.data(), 0, GetCreationFlag(), true);
    rotation_->SetSize(Drawing() ? Drawing()->GetSizeValue() : 0.2);
    NewShown(rotation_, visible);
    rotation_->LazyBuild();
    rotation_->SetTransparency(Drawing() ? fnparam::FloatOf(Drawing()->GetOpacity(), 1.0) : 0.5, 1, 0);
  }
  MarkBuilt();
}

void ASGDrawKinRotational::RefreshPrimitives() {
  ASGDrawKinMeasureBase::RefreshPrimitives();
  if (!rotation_ || !Measure()) return;
  const double* values = Measure()->PosBuffer();
  // At most three values are used, however many the measure has. With no buffer the count is 0 and
  // the angle list becomes empty, so angles of an earlier refresh are not kept.
  const int32_t n = values ? std::min<int32_t>(Measure()->GetDim(), 3) : 0;
  angles_.assign(values, values + n);
  rotation_->SetAngles(angles_);
}

// Does the base class's update with the placing of the illustration put between the refresh and
// the update of the children.
void ASGDrawKinRotational::Update(bool full, bool flag2, bool flag3) {
  if (DefersUpdate(full, flag2, flag3)) return;
  if (full) {
    RefreshPrimitives();
    if (IsLazilyBuilt() && rotation_) {
      VynDrawKinMeasure* drawing = Drawing();
      if (drawing) {
        double offset[3];
        if (drawing->ReadOffsetVector(drawing->GetIllustrationPositionOffset(), offset))
          rotation_->SetPositionOffset({offset[0], offset[1], offset[2]});
        double m[9];
        if (drawing->ReadOffsetMatrix(drawing->GetIllustrationRotationOffset(), m)) {
          Eigen::Matrix3d R;
          // Eigen's comma form fills the matrix row by row, so m[1] is row 0, column 1. The
          // quaternion is then passed on with its scalar part first.
          R << m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8];
          const Eigen::Quaterniond q(R);
          rotation_->SetOrientationOffset({q.w(), q.x(), q.y(), q.z()});
        }
      }
      const Vyn3DObject* first = GetFrames().empty() ? nullptr : GetFrames()[0];
      // A reference below -1 means none was chosen: the illustration then sits on the first
      // measured frame, as it does without a drawing. For -1 and above the drawing's own pose is
      // used. With neither a drawing nor a frame the pose is left as it was.
      if ((!drawing || drawing->GetRefIllustration() < -1) && first) {
        rotation_->SetOrientation(first->GetDefaultOrientation());
        rotation_->SetPosition(first->GetDefaultPosition());
      } else if (drawing) {
        rotation_->SetOrientation(drawing->GetDefaultOrientation());
        rotation_->SetPosition(drawing->GetDefaultPosition());
      }
      const auto colour = LineColour();
      rotation_->SetColor(colour.data(), 1.0, 1);
      if (osg::MatrixTransform* transform = GetTransform()) {
        const auto q = GetOrientation();
        const auto p = GetPosition();
        // osg::Quat takes the scalar part last, hence the order 1, 2, 3, 0. OSG multiplies row
        // vectors, so the left factor acts first: the node is turned, then moved.
        transform->setMatrix(osg::Matrixd::rotate(osg::Quat(q[1], q[2], q[3], q[0])) *
                             osg::Matrixd::translate(p[0], p[1], p[2]));
      }
    }
  }
  ASGCompositeObject::Update(full, flag2, flag3);
}

// ---- Lines and vectors ----

ASGDrawLineBase::ASGDrawLineBase(ASGContainer* container, ASGCompositeObject* parent, VynDrawLineBase* drawing,
                                 bool creationFlag, bool groupFlag)
    : ASGDrawObject(container, parent, drawing, creationFlag, groupFlag), drawing_(drawing) {
  // Only the text and the caps are made here. The shaft and the guides follow with CreateLines,
  // which MakeLineNode calls once the node exists.
  CreateTextAndCaps();
}

ASGDrawLineBase::~ASGDrawLineBase() = default;

// Builds the text from the drawing's font style, then the caps from its line style. Font, string
// and text colour are read only here; later refreshes move the text and set its rotation angle,
// nothing more. Without a drawing there is neither text nor caps.
void ASGDrawLineBase::CreateTextAndCaps() {
  if (!drawing_) return;
  VynStyleFont3DView* font = drawing_->GetTextFont();
  const double t = drawing_->GetThicknessValue();
  const char* fontName = nullptr;
  std::string name = "Times New Roman";
  // GetString returns 0 on success; in the other cases the default font name stays.
  if (auto* value = MemberValue(font, "FontName"); value && value->GetData()->GetString(&fontName, 0) == 0 && fontName)
    name = fontName;
  std::array<double, 3> colour{0.0, 0.0, 0.0};
  const std::span<const double> rgb = fnparam::FloatsOf(MemberValue(font, "RGB"));
  // Components missing from the style stay 0, so without a colour the text is black.
  for (size_t k = 0; k < 3 && k < rgb.size(); ++k) colour[k] = rgb[k];
  const bool modelSized = SwitchOn(font, "ModelSized");
  double size = 0.0, ratio = 1.0;
  // Model-sized text grows with the line: a thickness of 0.05 and a height scale of 1 give 1.6 *
  // 0.05 = 0.08. Otherwise Height is the size as it stands. In both cases the ratio is height over
  // width, so 50 by 25 gives 2, and a zero width gives 1e10 in place of a division by zero.
  if (modelSized) {
    const double h = fnparam::FloatOf(MemberValue(font, "ModelScaleHeight"), 1.0);
    const double w = fnparam::FloatOf(MemberValue(font, "ModelScaleWidth"), 1.0);
    size = 1.6 * t * h;
    ratio = w == 0.0 ? 1e10 : h / w;
  } else {
    const double h = fnparam::IntOf(MemberValue(font, "Height"), 50);
    const double w = fnparam::IntOf(MemberValue(font, "Width"), 50);
    size = h;
    ratio = w == 0.0 ? 1e10 : h / w;
  }
  const char* text = nullptr;
  std::string string;
  if (drawing_->GetText()->GetData()->GetString(&text, 0) == 0 && text) string = text;
  const double origin[3] = {0.0, 0.0, 0.0};
  text_ = new ASGPrimitiveText(GetContainer(), this, name, colour.data(), 1.0, 128, size, origin, 15, modelSized,
                               SwitchOn(font, "BillBoardView"), string, true, ratio, SwitchOn(font, "Bold"),
                               SwitchOn(font, "Italic"), fnparam::FloatOf(MemberValue(font, "Rotation"), 0.0),
                               SwitchOn(font, "Overlay"));
  AddChild(text_);
  // A new child takes the node's display record; the text keeps its font's.
  text_->SetColor(colour.data(), 1.0, 1);
  // Must be set before the caps are made, since CreateCaps colours them with it.
  colour_ = drawing_->GetLineColour();
  const ALineRecord& record = drawing_->GetLineStyle()->GetLineRecord();
  CreateCaps(record.startCap, false, startCaps_, startInset_, startLength_);
  CreateCaps(record.endCap, true, endCaps_, endInset_, endLength_);
}

// Makes one solid for each style value of the record and reports the inset and spacing that
// PlaceShaftTextCaps needs. Without a record inset and length are left as they were. A missing
// thickness or length counts as 0.
void ASGDrawLineBase::CreateCaps(const ALineCapRecord* cap, bool atEnd, std::vector<ASGPrimitive*>& list, double& inset,
                                 double& length) {
  if (!cap || !cap->styleValues) return;
  const double thickness = cap->thickness ? *cap->thickness : 0.0;
  length = cap->length ? *cap->length : 0.0;
  for (uint64_t k = 0; k < cap->count; ++k) {
    const auto shape = measuredraw::CapShape(cap->styleValues[k], thickness, length, atEnd);
    // The first cap alone sets the inset: the shaft ends at its centre, and the further caps are
    // spaced from there by the cap length.
    if (k == 0) inset = shape.inset;
    ASGPrimitive* primitive = nullptr;
    switch (shape.kind) {
      case measuredraw::ACapShape::Cylinder: {
        auto* cylinder = new ASGPrimitiveCylinder(GetContainer(), this, true);
        cylinder->SetRadius(shape.radius);
        cylinder->SetHeight(shape.height);
        primitive = cylinder;
        break;
      }
      case measuredraw::ACapShape::Cone: {
        auto* cone = new ASGPrimitiveCone(GetContainer(), this, true);
        cone->SetRadius(shape.radius);
        cone->SetHeight(shape.height);
        primitive = cone;
        break;
      }
      case measuredraw::ACapShape::Ellipsoid: {
        auto* sphere = new ASGPrimitiveSphere(GetContainer(), this, true);
        // The radius stays 1, because the scale already holds the half axes.
        sphere->SetRadius(1.0);
        sphere->SetScaleXYZ(shape.scale[0], shape.scale[1], shape.scale[2]);
        primitive = sphere;
        break;
      }
      case measuredraw::ACapShape::None:
        break;
    }
    // A style without a solid adds nothing to the list.
    if (!primitive) continue;
    AddChild(primitive);
    primitive->SetColor(colour_.data(), 1.0, 1);
    list.push_back(primitive);
  }
}

// Separate from the constructor because the number of guides depends on the kind of drawing: two
// for a line, six for a vector.
void ASGDrawLineBase::CreateLines(size_t guideCount) {
  shaft_ = new ASGPLine3D(GetContainer(), this, true);
  AddChild(shaft_);
  for (size_t i = 0; i < guideCount; ++i) {
    auto* guide = new ASGPLine2D(GetContainer(), this, true);
    AddChild(guide);
    guides_.push_back(guide);
  }
}

// Line nodes do not defer: each full update works out the geometry again before the children are
// updated.
void ASGDrawLineBase::Update(bool full, bool flag2, bool flag3) {
  if (full) RefreshGeometry();
  ASGDrawObject::Update(full, flag2, flag3);
}

// An index beyond the guides that were made is ignored, so a refresh before CreateLines does no
// harm here.
void ASGDrawLineBase::SetGuide(size_t i, const Vec3& p, const Vec3& q, double width) {
  if (i < guides_.size()) SetTwoPoints(guides_[i], p, q, width, colour_);
}

// Places everything along the line from a to b, with u its unit direction and T the place of the
// text. It reads drawing_ without a test, so callers check their drawing first. Colour and
// thickness are read anew each time, and SetGuide uses the colour stored here, so guides are set
// after this call.
void ASGDrawLineBase::PlaceShaftTextCaps(const Vec3& a, const Vec3& b, const Vec3& u, const Vec3& T) {
  colour_ = drawing_->GetLineColour();
  width_ = drawing_->GetThicknessValue();
  if (shaft_) {
    Vec3 p, q;
    for (int i = 0; i < 3; ++i) {
      // The shaft is shortened to the centre of the first cap at each end. On a line from 0 to 2
      // along x with an end inset of 0.3, it stops at 1.7.
      p[i] = a[i] + startInset_ * u[i];
      q[i] = b[i] - endInset_ * u[i];
    }
    SetTwoPoints(shaft_, p, q, width_, colour_);
  }
  if (text_) {
    text_->SetPosition(T[0], T[1], T[2]);
    text_->SetRotationAngle(fnparam::FloatOf(MemberValue(drawing_->GetTextFont(), "Rotation"), 0.0));
  }
  // A zero direction (no length yet) leaves the caps turned as they were.
  const bool turned = u[0] != 0.0 || u[1] != 0.0 || u[2] != 0.0;
  const auto q = measuredraw::RotationFromZ(u);
  for (size_t k = 0; k < startCaps_.size(); ++k) {
    // Start caps follow one another from a into the line, one cap length apart.
    const double s = static_cast<double>(k) * startLength_ + startInset_;
    startCaps_[k]->SetPosition(a[0] + s * u[0], a[1] + s * u[1], a[2] + s * u[2]);
    if (turned) startCaps_[k]->SetOrientation(q[0], q[1], q[2], q[3]);
  }
  for (size_t k = 0; k < endCaps_.size(); ++k) {
    // End caps are counted back from b. With length 0.4 and inset 0.3 on a line ending at 2, the
    // first sits at 1.7 and the second at 1.3. They are turned along u like the start caps, so
    // arrows at both ends point the same way.
    const double s = static_cast<double>(k) * endLength_ + endInset_;
    endCaps_[k]->SetPosition(b[0] - s * u[0], b[1] - s * u[1], b[2] - s * u[2]);
    if (turned) endCaps_[k]->SetOrientation(q[0], q[1], q[2], q[3]);
  }
}

ASGDrawLine::ASGDrawLine(ASGContainer* container, ASGCompositeObject* parent, VynDrawLine* drawing, bool creationFlag,
                         bool groupFlag)
    : ASGDrawLineBase(container, parent, drawing, creationFlag, groupFlag), line_(drawing) {}

ASGDrawLine::~ASGDrawLine() = default;

void ASGDrawLine::RefreshGeometry() {
  if (!line_) return;
  // Must come first: the getters below are read for the geometry it brings up to date.
  line_->UpdateGeometry();
  // The kept direction, so that a line of no length stays where it was.
  PlaceShaftTextCaps(line_->GetOffsetStart(), line_->GetDrawnEnd(), line_->GetDirection(), line_->GetTextPosition());
  // The guides join the measured ends to the drawn ones, which differ when the line is drawn with
  // an offset.
  SetGuide(0, line_->GetOffsetStart(), line_->GetStart(), 2.0);
  SetGuide(1, line_->GetTrueEnd(), line_->GetDrawnEnd(), 2.0);
}

ASGDrawVector::ASGDrawVector(ASGContainer* container, ASGCompositeObject* parent, VynDrawVector* drawing,
                             bool creationFlag, bool groupFlag)
    : ASGDrawLineBase(container, parent, drawing, creationFlag, groupFlag), vector_(drawing) {}

ASGDrawVector::~ASGDrawVector() = default;

void ASGDrawVector::RefreshGeometry() {
  if (!vector_) return;
  vector_->UpdateGeometry();
  const Vec3 A = ToVec(vector_->GetTail()), B = ToVec(vector_->GetHead());
  PlaceShaftTextCaps(A, B, ToVec(vector_->GetDirection()), ToVec(vector_->GetTextPosition()));
  // Guides 0 to 2 run from the tail along one axis each, by that component of the vector; guides 3
  // to 5 join the head to the ends of those. For a tail at the origin and the vector (1, 2, 0),
  // guide 0 ends at (1, 0, 0), guide 1 at (0, 2, 0), and guide 3 runs from the head to (1, 0, 0).
  if (IsOn(vector_->GetDrawCoord()) && IsOn(vector_->GetGlobalCoord())) {
    const auto& v = vector_->GetGlobalVector();
    for (int i = 0; i < 3; ++i) {
      Vec3 end = A;
      end[i] += v[i];
      SetGuide(static_cast<size_t>(i), A, end, 2.0);
      SetGuide(static_cast<size_t>(3 + i), B, end, 1.0);
    }
  }
}

// ---- Makers ----

namespace {

// The first matching class decides, so a new class must be tested before any class it derives
// from. A null measure matches none and gets the base node, which then has no frames.
ASGDrawKinMeasureBase* NewMeasureNode(VynKinMeasureBase* measure, VynDrawKinMeasure* drawing, ASGContainer* container,
                                      ASGCompositeObject* parent, bool groupFlag) {
  const auto is = [measure](const VynRuntimeClass* c) { return measure && measure->IsKindOf(c); };
  if (is(VynKinDriverMarker::RuntimeClass()))
    return new ASGDrawKinDriverMarker(container, parent, measure, drawing, false, groupFlag);
  if (is(VynKinRotational::RuntimeClass()))
    return new ASGDrawKinRotational(container, parent, measure, drawing, false, groupFlag);
  if (is(VynKinLinear2::RuntimeClass()))
    return new ASGDrawKinLinear2(container, parent, measure, drawing, false, groupFlag);
  if (is(VynKinLinear::RuntimeClass()))
    return new ASGDrawKinLinear(container, parent, measure, drawing, false, groupFlag);
  if (is(VynKinMeasure::RuntimeClass()))
    return new ASGDrawKinMeasure(container, parent, measure, drawing, false, groupFlag);
  return new ASGDrawKinMeasureBase(container, parent, measure, drawing, false, groupFlag);
}

ASGCompositeObject* MakeKinMeasure(VynDrawKinMeasure& drawing, ASGContainer* container, ASGCompositeObject* parent,
                                   bool groupFlag) {
  auto* node = NewMeasureNode(drawing.GetMeasure(), &drawing, container, parent, groupFlag);
  node->SetLinkedObject(&drawing);
  // The drawing is told of its node here; MakeOwnMeasureNode has no drawing to tell and only links
  // the measure.
  drawing.SetSceneNode(node);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  if (IsOn(drawing.GetVisible())) node->SetVisible(true, 1, 0);
  return node;
}

// A measure's own node. A measure outside the kinematic-measure branch, and
// a driver marker, draw through theirs only when a view shows it; their
// composites hold it hidden. A linear or trajectory measure's own node is
// shown in view 0 alone, the view a container shows only before it builds
// its graph: in every view a picture is taken of it draws nothing. The show
// builds its primitives (hidden in the other views), which then follow the
// measure at every update.
enum class OwnNode { kHidden, kShownInViewZero };

// The node gets no drawing, so it works with the fallbacks: the default colours, a sphere radius
// of 0.02 and the class's own label string.
template <class Node, OwnNode kShow>
ASGCompositeObject* MakeOwnMeasureNode(VynKinMeasureBase& measure, ASGContainer* container, ASGCompositeObject* parent,
                                       bool groupFlag) {
  auto* node = new Node(container, parent, &measure, nullptr, true, groupFlag);
  node->SetLinkedObject(&measure);
  if (kShow == OwnNode::kShownInViewZero)
    node->SetVisible(true, 0, 0);
  else
    node->SetVisible(false, 1, 0);
  return node;
}

template <class Node, class Drawing>
ASGCompositeObject* MakeLineNode(Drawing& drawing, ASGContainer* container, ASGCompositeObject* parent, bool groupFlag,
                                 size_t guides) {
  auto* node = new Node(container, parent, &drawing, false, groupFlag);
  node->SetLinkedObject(&drawing);
  drawing.SetSceneNode(node);
  // Comes before the visibility and the transparency, so that the shaft and the guides are already
  // children when those are set.
  node->CreateLines(guides);
  if (!IsOn(drawing.GetVisible())) node->SetVisible(false, 1, 0);
  node->SetTransparency(fnparam::FloatOf(drawing.GetOpacity(), 1.0), 1, 0);
  return node;
}

ASGCompositeObject* MakeLine(VynDrawLine& drawing, ASGContainer* container, ASGCompositeObject* parent,
                             bool groupFlag) {
  return MakeLineNode<ASGDrawLine>(drawing, container, parent, groupFlag, 2);
}

ASGCompositeObject* MakeVector(VynDrawVector& drawing, ASGContainer* container, ASGCompositeObject* parent,
                               bool groupFlag) {
  return MakeLineNode<ASGDrawVector>(drawing, container, parent, groupFlag, 6);
}

}  // namespace

// Sets only these entries and leaves the others in makers as they were. The entry kinMeasure
// serves all measure drawings, since NewMeasureNode picks the node class; the last four make the
// measures' own nodes.
void AddMeasureDrawNodeMakers(ADrawNodeMakers& makers) {
  makers.kinMeasure = &MakeKinMeasure;
  makers.line = &MakeLine;
  makers.vector = &MakeVector;
  makers.kinMeasureBase = &MakeOwnMeasureNode<ASGDrawKinMeasureBase, OwnNode::kHidden>;
  makers.kinLinear = &MakeOwnMeasureNode<ASGDrawKinLinear, OwnNode::kShownInViewZero>;
  makers.kinLinear2 = &MakeOwnMeasureNode<ASGDrawKinLinear2, OwnNode::kShownInViewZero>;
  makers.kinDriverMarker = &MakeOwnMeasureNode<ASGDrawKinDriverMarker, OwnNode::kHidden>;
}

}  // namespace asg
