/*
 * Supplies the muscle drawing with its path, colours and swelling factors, and writes its line
 * form for VRML. At the Const moment the deprecated members are passed on to Visible and Opacity.
 * Later refreshes go through RefreshGeometry, which either marks the state as pending or lets
 * UpdateDrawingState measure the path and blend lineColour_; WriteVRML catches up on a pending
 * state before it writes. The path is a cached list of pointers to positions held elsewhere, so
 * coordinates are read as they are at the time of use and the list is rebuilt only when the wrap
 * signature no longer holds. GetValues takes a fresh snapshot of the muscle for the colour,
 * swelling and radius formulas.
 */
#include "VynModelLib/VynDrawMuscle.h"

#include <cmath>
#include <numbers>
#include <ostream>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynMuscle.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"

VYN_IMPLEMENT_CLASS(VynDrawMuscle)

namespace {

using M = AMemberAttributes;

// One notice for DrawOnOff and Transparency together, per load.
bool gDeprecationShown = false;

constexpr const char* kDrawOnOffDeprecated =
    "VynDrawMuscle::DrawOnOff is deprecated and will be removed in a future version; its value is being transferred "
    "to the 'Visible' attribute. Alternatively use this parameter for future compatibility.\n"
    "  This message will only be shown once; there may be more occurances.";
constexpr const char* kVisibleOverrides =
    "The 'Visible' setting overrides the value of 'DrawOnOff'. 'DrawOnOff' is deprecated and will be removed in a "
    "future version of Osmira.";
constexpr const char* kTransparencyDeprecated =
    "VynDrawMuscle::Transparency is deprecated and will be removed in a future version; its value is being "
    "transferred to the 'Opacity' attribute. Alternatively use this parameter for future compatibility.\n"
    "  This message will only be shown once; there may be more occurances.";
constexpr const char* kOpacityOverrides =
    "The 'Opacity' setting overrides the value of 'Transparency'. 'Transparency' is deprecated and will be removed "
    "in a future version of Osmira.";

template <class T>
T* NewConst(VynFolder* owner, const char* name) {
  return NewMember<T>({owner, name, M::Optional, M::Const, M::Normal});
}

VynVar* NewScalar(VynFolder* owner, const char* name, double value) {
  auto* member = NewConst<VynVar>(owner, name);
  member->GetData()->SetDouble(value, 0);
  return member;
}

double ValueOf(const VynVar* member, double fallback) { return fnparam::FloatOf(member, fallback); }

// The value as the model gave it, read before its moment has evaluated it.
double ModelValueOf(VynVar* member) {
  member->Evaluate(M::Const, true);
  return ValueOf(member, 0.0);
}

const VynRefFrame* Frame(VynObject* object) { return VynMechObject::AsRefFrameOrNull(object); }

}  // namespace

// The factor says how far UpdateDrawingState moves from the drawing's own colour (0) to the scale
// colour (1). In mode 1 an activity of 0.25 gives 0.75. Nothing is clamped, and modes 2 and 3 need
// a nonzero F0.
double MuscleColourFactor(int colourMode, const AMuscleDrawValues& v) {
  switch (colourMode) {
    case 1:
      return 1.0 - v.activity;
    case 2:
      return 1.0 - v.strength / v.F0;
    case 3:
      return v.tendonForce / v.F0;
    default:
      return 0.0;
  }
}

double MuscleSwelling(int bulgingMode, const AMuscleDrawValues& v, double bellyLength) {
  switch (bulgingMode) {
    case 1:
      return v.activity;
    case 2:
      return v.strength / v.F0;
    case 3:
      return v.tendonForce / v.F0;
    case 4: {
      // Constant volume: the cross-section of F0 / MaxStress at the fibre
      // length, spread over the belly.
      const double a0 = MuscleBaseRadius(v);
      // Both a0 and pi cancel, so the result is a pure length ratio: Lf0 = 0.1 on a belly of 0.4
      // gives sqrt(0.25) = 0.5, half the base radius. bellyLength must be above zero.
      return std::sqrt(a0 * a0 * std::numbers::pi * v.Lf0 / (bellyLength * std::numbers::pi)) / a0;
    }
    default:
      return 1.0;
  }
}

// Solves pi * r * r = F0 / maxStress for r. With F0 = 785.4 and maxStress = 250000 the area is
// 0.0031416 and the radius about 0.0316.
double MuscleBaseRadius(const AMuscleDrawValues& v) { return std::sqrt(v.F0 / v.maxStress / std::numbers::pi); }

// muscle_ is the owner seen as a VynMuscle, and null for an owner of another type, which is why
// GetValues, GatherPathPoints and UpdateDrawingState test it before use.
VynDrawMuscle::VynDrawMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawPLine(owner, name, std::move(attributes)),
      transparency_(NewScalar(this, "Transparency", 1.0)),
      drawOnOff_(NewScalar(this, "DrawOnOff", 1.0)),
      bulging_(NewScalar(this, "Bulging", 0.0)),
      colorScale_(NewScalar(this, "ColorScale", 0.0)),
      rgbColorScale_(NewConst<VynRGB>(this, "RGBColorScale")),
      maxStress_(NewScalar(this, "MaxStress", 250000.0)),
      drawScaleOnOff_(NewConst<VynSwitchVar>(this, "DrawScaleOnOff")),
      drawScale_(NewConst<VynStyleDrawMaterialScale>(this, "DrawScale")),
      muscle_(dynamic_cast<VynMuscle*>(owner)) {
  rgbColorScale_->SetColour(0.95703125, 0.78515625, 0.78515625);
  fnparam::SetEnumValue(drawScaleOnOff_, 0);
  GetThickness()->GetMemberAttributes().SetInitialisation(M::Denied);
  GetAcceptedOwners().Add(VynMuscle::RuntimeClass(), true);
  // Each construction re-arms the notice shared by all muscle drawings, so drawings that are built
  // together before their Const moment produce one notice between them.
  gDeprecationShown = false;
}

VynDrawMuscle::~VynDrawMuscle() = default;

bool VynDrawMuscle::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool result = VynDrawPLine::OnEvaluationMomentStart(moment);
  if (moment != M::Const) return result;
  // The constructor gives DrawOnOff a default of 1. Without this test that default would be
  // written into Visible for models that never mention DrawOnOff.
  if (drawOnOff_->IsDefinedInModel()) {
    const double value = ModelValueOf(drawOnOff_);
    // The flag silences only the notice, not the transfer: if DrawOnOff has just used it up,
    // Transparency below is still passed on, without a notice of its own.
    if (!gDeprecationShown) {
      gDeprecationShown = true;
      ASystemMessages::AError_DeprecatedObject(drawOnOff_, kDrawOnOffDeprecated, 3).Report();
    }
    // A value given for the new attribute wins, and the old one is then reported as overridden.
    // This report does not depend on gDeprecationShown, so it appears for each drawing concerned.
    if (GetVisible()->IsDefinedInModel())
      VynErrorInObject_IncompleteCppCodedError(drawOnOff_, kVisibleOverrides, 3).Report();
    else
      fnparam::SetEnumValue(GetVisible(), value != 0.0 ? 1 : 0);
  }
  if (transparency_->IsDefinedInModel()) {
    const double value = ModelValueOf(transparency_);
    if (!gDeprecationShown) {
      gDeprecationShown = true;
      ASystemMessages::AError_DeprecatedObject(transparency_, kTransparencyDeprecated, 3).Report();
    }
    if (GetOpacity()->IsDefinedInModel()) {
      VynErrorInObject_IncompleteCppCodedError(transparency_, kOpacityOverrides, 3).Report();
    } else {
      // The number is passed on as it is, not inverted: a Transparency of 0.3 becomes an Opacity
      // of 0.3.
      fnparam::SetFloats(*GetOpacity()->GetData(), {}, std::array{value});
    }
  }
  return true;
}

asg::ASGCompositeObject* VynDrawMuscle::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                        bool flag) {
  if (const auto make = GetDrawNodeMakers().muscle) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  // Names VynDrawObject rather than the direct base VynDrawPLine, so a polyline override of this
  // method is passed over when no muscle maker is registered.
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

int VynDrawMuscle::GetColourMode() const {
  const double v = ValueOf(colorScale_, 0.0);
  // Converting a NaN, infinite or huge double to int is undefined in C++, so the range is tested
  // before the cast. The bound of 8 only has to lie above the highest mode. The cast truncates:
  // 2.7 selects mode 2, while 9 and -1 both end as 0.
  const int mode = std::isfinite(v) && std::fabs(v) < 8.0 ? static_cast<int>(v) : 0;
  return mode >= 1 && mode <= 3 ? mode : 0;
}

int VynDrawMuscle::GetBulgingMode() const {
  const double v = ValueOf(bulging_, 0.0);
  // Same guard as in GetColourMode, with one more mode: 4.9 still selects 4, and 5 falls back to
  // 0.
  const int mode = std::isfinite(v) && std::fabs(v) < 8.0 ? static_cast<int>(v) : 0;
  return mode >= 1 && mode <= 4 ? mode : 0;
}

bool VynDrawMuscle::IsDrawOn() const {
  const double v = ValueOf(drawOnOff_, 1.0);
  // Truncation applies here too, so 1.9 counts as on, while 0.9 and 2 count as off.
  return std::isfinite(v) && std::fabs(v) < 8.0 && static_cast<int>(v) == 1;
}

std::array<double, 3> VynDrawMuscle::GetScaleColour() const {
  const std::span<const double> v = fnparam::FloatsOf(rgbColorScale_);
  // The same colour as the default set in the constructor; change both together.
  if (v.size() < 3) return {0.95703125, 0.78515625, 0.78515625};
  return {v[0], v[1], v[2]};
}

bool VynDrawMuscle::IsDrawScaleOn() const { return drawScaleOnOff_->IsOn(); }

std::array<double, 3> VynDrawMuscle::DrawScaleColour(double x) const {
  std::array<double, 3> out{0.0, 0.0, 0.0};
  drawScale_->InterpolateRGB(out.data(), x);
  return out;
}

AMuscleDrawValues VynDrawMuscle::GetValues() const {
  AMuscleDrawValues v;
  v.maxStress = ValueOf(maxStress_, 250000.0);
  // Without a muscle only maxStress is filled in. With a muscle but no model the state values are
  // set, while the lengths, F0 and Lf0 stay 0.
  if (!muscle_) return v;
  const VynMuscle::AState& state = muscle_->GetState();
  v.activity = state.activity;
  v.strength = state.strength;
  v.tendonForce = state.ft;
  if (const VynMuscleModel* model = muscle_->GetModel()) {
    v.Lt = model->GetValues().Lt;
    v.Lm = model->GetValues().Lm;
    v.F0 = ValueOf(model->GetF0(), 0.0);
    v.Lf0 = ValueOf(model->GetEffectiveLf0(), 0.0);
  }
  return v;
}

const std::vector<const double*>& VynDrawMuscle::GetPathPoints() {
  // The returned reference is to the same vector each time, but a later gathering replaces its
  // contents, so callers should not keep single elements across calls.
  if (!pathGathered_ || !WrapSignatureHolds(muscle_, pathSignature_)) GatherPathPoints();
  return path_;
}

void VynDrawMuscle::GatherPathPoints() {
  path_.clear();
  pathGathered_ = true;
  // The flag and the signature are stored before the early returns below. A muscle that yields no
  // path therefore keeps an empty one, and gathering is not retried on every call while the
  // signature holds.
  ReadWrapSignature(muscle_, pathSignature_);
  if (!muscle_) return;
  const VynKinMeasure* measure = muscle_->GetKinMeasure(0);
  if (!measure) return;
  if (const auto* sheet = dynamic_cast<const VynKinSPSheet*>(measure)) {
    const auto* owner = dynamic_cast<const VynMuscleSheet*>(muscle_);
    if (!owner || owner->GetSheet() != sheet) return;
    const int C = sheet->GetStringCount();
    const int parts = sheet->GetPartCount();
    const int c = fnparam::IntOf(dynamic_cast<const VynValue*>(owner->FindMember("SheetIndex", 10)), 0);
    // The column index counts from 0 and must be below the string count; anything else leaves the
    // path empty.
    if (C < 1 || parts < 1 || c < 0 || c >= C) return;
    for (int s = 0; s < parts; ++s) {
      // Start frames lie part after part with C entries each: for C = 3 and column 1, part 2 uses
      // index 2 * 3 + 1 = 7.
      if (const VynRefFrame* f = sheet->GetPartStartFrame(s * C + c)) path_.push_back(f->GetPosition());
      const int count = sheet->GetPartPointCount(s);
      // Mesh points are stored in rows of C, so steps of C stay in one column: C = 3, c = 1 and 6
      // points give points 1 and 4.
      for (int k = c; k < count; k += C) path_.push_back(sheet->GetPartMeshPoint(s, k));
    }
    // Each part adds its start frame and its mesh points; an end frame is added for the last part
    // alone, to close the line.
    if (const VynRefFrame* f = sheet->GetPartEndFrame((parts - 1) * C + c)) path_.push_back(f->GetPosition());
  } else {
    const auto* line = dynamic_cast<const VynKinSPLine*>(measure);
    const auto* data = measure->GetRefFramesMember()->GetData();
    for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) {
      if (const VynRefFrame* f = Frame(data->At(i).object))
        if (f->GetPosition()) path_.push_back(f->GetPosition());
      if (!line) continue;
      const int wraps = line->GetNumberOfWrapPoints(i);
      // Wrap points with index i go in straight after frame i, which keeps the list in order along
      // the path, as the length sum and the exported line need.
      for (int j = 0; j < wraps; ++j) path_.push_back(line->GetWrapPointPos(i, j));
    }
  }
  // Readers of the path dereference its entries without a test, so null positions must not remain.
  std::erase(path_, nullptr);
}

void VynDrawMuscle::RefreshGeometry() {
  if (!GetVisible() || !GetVisible()->IsOn()) {
    statePending_ = true;
    return;
  }
  UpdateDrawingState();
}

void VynDrawMuscle::UpdateDrawingState() {
  // Cleared before the early returns, so an update that stops early also counts as done and
  // lineColour_ keeps its last value, or its initial one if none was ever computed.
  statePending_ = false;
  if (!IsDrawOn() || !muscle_ || !muscle_->GetModel()) return;
  const std::vector<const double*>& points = GetPathPoints();
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) {
    const double* a = points[i - 1];
    const double* b = points[i];
    const float d = static_cast<float>(
        std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2])));
    // A runaway point after the first segment keeps the last colour.
    if (i > 1 && (!std::isfinite(d) || std::fabs(d) > 100.0f)) return;
    length += d;
  }
  // Reached with fewer than two points or with all points in one place; the last colour stays.
  if (length == 0.0f) return;
  const AMuscleDrawValues values = GetValues();
  const double f = MuscleColourFactor(GetColourMode(), values);
  const auto rgb = GetColour();
  const auto scale = GetScaleColour();
  std::array<double, 3> colour{};
  // Linear blend per channel: 0.5 towards 0.9 with f = 0.25 gives 0.6.
  for (int k = 0; k < 3; ++k) colour[k] = rgb[k] + (scale[k] - rgb[k]) * f;
  // Constant volume scales with Lf0, so a zero length would shrink the belly to nothing. Writing 0
  // into Bulging turns the mode off for later updates as well, which keeps the error from being
  // repeated at each step.
  if (GetBulgingMode() == 4 && values.Lf0 == 0.0) {
    VynErrorInObject_IncompleteCppCodedError(this, kZeroFibreLength, 3).Report();
    fnparam::SetFloats(*bulging_->GetData(), {}, std::array{0.0});
  }
  // Replaces the blend altogether. The mode is read again here, so a drawing whose mode 4 was
  // switched off just above can already take this colour.
  if (values.activity > 1.0 && GetBulgingMode() != 4) colour = kOverActiveColour;
  for (int k = 0; k < 3; ++k) lineColour_[k] = static_cast<float>(colour[k]);
}

void VynDrawMuscle::WriteVRML(std::ostream& os) {
  // Every via-point muscle carries a default drawing that stays hidden when
  // the model draws the muscle itself: written too, each such muscle would
  // appear twice in the file.
  if (!GetVisible() || !GetVisible()->IsOn()) return;
  // Shown since the last refresh: the colour of the step the model is at.
  if (statePending_) UpdateDrawingState();
  const std::vector<const double*>& points = GetPathPoints();
  os << "Transform {\n"
     << "children [\n"
     << "Shape {\n"
     << "geometry IndexedLineSet {\n"
     << "coord Coordinate {point [\n";
  for (const double* p : points) os << p[0] << " " << p[1] << " " << p[2] << ",\n";
  os << "] }\n";
  os << "color Color{ color [" << lineColour_[0] << " " << lineColour_[1] << " " << lineColour_[2] << "] }\n";
  os << "coordIndex [";
  for (size_t i = 0; i < points.size(); ++i) os << i << " ";
  os << "]\n";
  os << "colorIndex [";
  // VRML colours an IndexedLineSet per vertex by default, so each coordinate index needs a colour
  // index, and all of them point to the single colour 0. Three points give "0 1 2" above and "0 0
  // 0" here.
  for (size_t i = 0; i < points.size(); ++i) os << "0 ";
  os << "]\n";
  os << "}\n"
     << "} # end of Shape\n"
     << "]"
     << "} # end of Transform\n";
}
