/*
 * Builds the style folders with their default values and checks what a model assigns to them.
 * Constructors create the members; when the Const moment starts, caps and colour scales prepare
 * the members whose shape or default depends on whether the model defines them; the checks then
 * refuse bad values. For lines and caps the check also rebuilds a record of plain pointers into
 * the members' data, which drawings read. A line is checked before its caps, since they take their
 * missing values from it, and only then are the cap records linked to the line's.
 */
#include "VynStd/StyleFolder.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleEnum.h"
#include "VynStd/StyleMembers.h"

VYN_IMPLEMENT_CLASS(VynStyle)
VYN_IMPLEMENT_CLASS(VynStyleDraw)
VYN_IMPLEMENT_CLASS(VynStyleDrawLine)
VYN_IMPLEMENT_CLASS(VynStyleDrawLineCap)
VYN_IMPLEMENT_CLASS(VynStyleDrawLineWithCaps)
VYN_IMPLEMENT_CLASS(VynStyleDrawLines)
VYN_IMPLEMENT_CLASS(VynStyleDrawMaterial)
VYN_IMPLEMENT_CLASS(VynStyleDrawMaterialCrease)
VYN_IMPLEMENT_CLASS(VynStyleDrawMaterial1)
VYN_IMPLEMENT_CLASS(VynStyleDrawMaterialScale)
VYN_IMPLEMENT_CLASS(VynStyleDrawPointMarkers)
VYN_IMPLEMENT_CLASS(VynStyleDrawSurfaces)
VYN_IMPLEMENT_CLASS(VynStyleFont)
VYN_IMPLEMENT_CLASS(VynStyleFont3DView)

namespace {

using M = AMemberAttributes;
using stylemember::NewStyleMember;

// The number of Line3DCapStyleNone in the state list of VynEnumLine3DCapStyle. A new cap style
// holds the first state, Line3DCapStyleVoid, so this default has to be set explicitly.
enum ACapStyleValue : int32_t { kCapStyleNone = 1 };

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, TEvaluationMoment moment, bool on) {
  auto* member = NewStyleMember<VynSwitchVar>(owner, name, moment);
  if (on) fnparam::SetSwitchOn(member);
  return member;
}

template <class T>
T* NewFloatScalar(VynFolder* owner, const char* name, TEvaluationMoment moment, double value) {
  auto* member = NewStyleMember<T>(owner, name, moment);
  member->GetData()->SetDouble(value, 0);
  return member;
}

VynRGB* NewColour(VynFolder* owner, const char* name, TEvaluationMoment moment, double red, double green, double blue) {
  auto* member = NewStyleMember<VynRGB>(owner, name, moment);
  member->SetColour(red, green, blue);
  return member;
}

// A view of the member's own numbers, not a copy: writing through it changes the member, as the
// cap defaults do. Data without a double array gives an empty span, so callers can loop over it or
// test for empty without a null check.
std::span<double> DoublesOf(VynValue* value) {
  AData* data = value->GetData();
  double* first = data->GetDoubleData();
  return first ? std::span<double>(first, static_cast<size_t>(data->GetNumberOfElements())) : std::span<double>();
}

/// The extent of the first dimension; 0 for data without dimensions.
int32_t FirstExtent(const VynValue* value) {
  // Counts rows rather than elements: a colour array of shape {7, 3} gives 7, where DoublesOf
  // gives 21 numbers.
  const AData* data = value->GetData();
  return data->GetNumberOfDimensions() > 0 ? data->GetDimension(0) : 0;
}

/// Refuses value when an element is not above 0 (a NaN passes).
void RequirePositive(VynValue* value) {
  // The first offending element raises the error. A value without elements passes, as there is
  // nothing to test.
  for (double element : DoublesOf(value))
    if (element <= 0.0) AErrorInObject_FloatValueOutOfRange(value, 0.0, false, false, 0.0, false, true).Raise();
}

void MarkGivenBySystem(VynObject* member) { member->SetCodeInitialisationKind(1); }

}  // namespace

// ---- VynStyle, VynStyleDraw ----

VynStyle::VynStyle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynSystemFolder(owner, name, std::move(attributes)) {}
VynStyle::~VynStyle() = default;

// Names VynFolder instead of the direct base VynSystemFolder, so a check of that class's own would
// be passed over for every style that ends up here.
void VynStyle::ValidateObject() { VynFolder::ValidateObject(); }

VynStyleDraw::VynStyleDraw(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyle(owner, name, std::move(attributes)) {}
VynStyleDraw::~VynStyleDraw() = default;

// ---- Lines and caps ----

VynStyleDrawLine::VynStyleDrawLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)),
      style_(NewStyleMember<VynEnumLine3DStyle>(this, "Style", M::Const)),
      thickness_(NewFloatScalar<VynVar>(this, "Thickness", M::Const, 1.0)),
      rgb_(NewColour(this, "RGB", M::Const, 0.0, 0.0, 0.0)) {}
VynStyleDrawLine::~VynStyleDrawLine() = default;

void VynStyleDrawLine::ValidateObject() {
  // Tested before the base check and before the record is filled. Zero is refused as well as
  // negative numbers; an empty Thickness passes and leaves the test of its first element out.
  const std::span<double> thickness = DoublesOf(thickness_);
  if (!thickness.empty() && thickness[0] <= 0.0)
    AErrorInObject_FloatValueOutOfRange(thickness_, 0.0, false, false, 0.0, false, true).Raise();
  VynStyle::ValidateObject();
  // Starting from an empty record also clears the cap pointers. A plain line keeps them null, and
  // VynStyleDrawLineWithCaps has to set them again after each run of this check.
  record_ = ALineRecord{};
  record_.styleValue = style_->GetValue();
  // Lets a reader treat the line's single style like the cap's array of styles. The pointer leads
  // into this very object, so a copy of the record would still refer to the styleValue of the
  // original.
  record_.styleValues = &record_.styleValue;
  record_.colour = rgb_->GetData()->GetDoubleData();
  record_.thickness = thickness_->GetData()->GetDoubleData();
}

VynStyleDrawLineCap::VynStyleDrawLineCap(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)),
      style_(NewStyleMember<VynEnumLine3DCapStyle>(this, "Style", M::Const)),
      rgb_(NewColour(this, "RGB", M::Const, 0.0, 0.0, 0.0)),
      thickness_(NewFloatScalar<VynVar>(this, "Thickness", M::Const, 0.0)),
      length_(NewFloatScalar<VynVar>(this, "Length", M::Const, 0.0)) {
  // FillDefaultsFromLine finds its source through the owner, so a cap belongs under a line.
  // VynStyleDrawLineWithCaps derives from the class named here and owns its two caps.
  GetAcceptedOwners().Add(VynStyleDrawLine::RuntimeClass(), true);
}
VynStyleDrawLineCap::~VynStyleDrawLineCap() = default;

bool VynStyleDrawLineCap::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // Other moments leave the cap alone. At Const a Style the model does not set keeps its scalar
  // shape, which gives the default cap style a place to go.
  if (moment != M::Const) return false;
  // Assignments keep a value's shape; an undefined shape takes any.
  if (style_->IsDefinedInModel()) style_->GetData()->SetDimensions(nullptr);
  return true;
}

void VynStyleDrawLineCap::FillDefaultsFromLine() {
  // Set before the owner is looked at, because this default does not depend on the line.
  if (!style_->IsDefinedInModel()) fnparam::SetEnumValue(style_, kCapStyleNone);
  // A cap outside a line is refused by the owner check that follows.
  auto* line = dynamic_cast<VynStyleDrawLine*>(GetOwner());
  if (!line) return;
  // The defaults are written anew at every check while the model leaves the member undefined, so
  // they follow a later change of the line. The colour is copied only when both sides hold at
  // least the three components.
  const std::span<double> lineColour = DoublesOf(line->GetRGB());
  const std::span<double> colour = DoublesOf(rgb_);
  if (!rgb_->IsDefinedInModel() && lineColour.size() >= 3 && colour.size() >= 3)
    std::copy_n(lineColour.begin(), 3, colour.begin());
  const std::span<double> lineThickness = DoublesOf(line->GetThickness());
  // Without a line thickness to double, the cap keeps the thickness and length it already has, 0.0
  // from its constructor.
  if (lineThickness.empty()) return;
  // With the 0.005 of VynStyleDrawLineWithCaps, an unset cap thickness and length both become
  // 0.01.
  if (!thickness_->IsDefinedInModel()) thickness_->GetData()->SetDouble(2.0 * lineThickness[0], 0);
  if (!length_->IsDefinedInModel()) length_->GetData()->SetDouble(2.0 * lineThickness[0], 0);
}

void VynStyleDrawLineCap::ValidateObject() {
  // Has to come first, so that the base check and the record see the completed values rather than
  // the constructor's.
  FillDefaultsFromLine();
  VynStyle::ValidateObject();
  // A negative element count is taken as 0; cast to size_t it would ask for an enormous vector.
  const int32_t count = std::max(style_->GetData()->GetNumberOfElements(), 0);
  // The states are copied as plain integers into a vector owned by the cap. Refilling it may move
  // its storage, so the record's pointer is taken only after the loop and the previous one must
  // not be used again.
  styleValues_.assign(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) styleValues_[static_cast<size_t>(i)] = style_->GetStateValue(i);
  record_.count = static_cast<uint64_t>(count);
  record_.styleValues = styleValues_.data();
  record_.colour = rgb_->GetData()->GetDoubleData();
  record_.thickness = thickness_->GetData()->GetDoubleData();
  record_.length = length_->GetData()->GetDoubleData();
}

VynStyleDrawLineWithCaps::VynStyleDrawLineWithCaps(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                   bool)
    : VynStyleDrawLine(owner, name, std::move(attributes)),
      start_(NewStyleMember<VynStyleDrawLineCap>(this, "Start", M::Const)),
      end_(NewStyleMember<VynStyleDrawLineCap>(this, "End", M::Const)) {
  // Replaces the 1.0 and black that the VynStyleDrawLine constructor has just set. The caps need
  // no update here, since they read the line only when they are checked.
  GetThickness()->GetData()->SetDouble(0.005, 0);
  GetRGB()->SetColour(0.0, 0.0, 1.0);
}
VynStyleDrawLineWithCaps::~VynStyleDrawLineWithCaps() = default;

void VynStyleDrawLineWithCaps::ValidateObject() {
  // Tests the thickness before the caps double it, and empties the record, so it must precede both
  // the cap checks and the linking below.
  VynStyleDrawLine::ValidateObject();
  start_->ValidateObject();
  end_->ValidateObject();
  // These are the addresses of records inside the cap members. They stay the same from check to
  // check; only the contents are renewed by each cap's own check.
  record_.startCap = start_->UpdCapRecord();
  record_.endCap = end_->UpdCapRecord();
}

VynStyleDrawLines::VynStyleDrawLines(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", M::Const, true)),
      style_(NewStyleMember<VynEnumLineStyle>(this, "Style", M::Const)),
      rgb_(NewStyleMember<VynRGBs>(this, "RGB", M::Const)),
      thickness_(NewStyleMember<VynFloat>(this, "Thickness", M::Const)) {}
VynStyleDrawLines::~VynStyleDrawLines() = default;

void VynStyleDrawLines::ValidateObject() {
  // Only the thickness needs a test here; the shape and range of the colours are checked by
  // VynRGBs itself.
  RequirePositive(thickness_);
  VynStyle::ValidateObject();
}

// ---- Materials ----

VynStyleDrawMaterial::VynStyleDrawMaterial(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)) {}
VynStyleDrawMaterial::~VynStyleDrawMaterial() = default;

VynStyleDrawMaterialCrease::VynStyleDrawMaterialCrease(VynFolder* owner, ACollectedStr name,
                                                       AMemberAttributes attributes, bool)
    : VynStyleDrawMaterial(owner, name, std::move(attributes)) {
  // No pointer to these members is kept; they are created under this folder and identified by
  // their names.
  NewSwitch(this, "EnableCreasing", M::DesignVar, false);
  NewFloatScalar<VynFloatVar>(this, "CreasingAngle", M::DesignVar, 0.524);
  NewSwitch(this, "EnableWireframe", M::DesignVar, false);
  NewSwitch(this, "EnableSmoothing", M::DesignVar, true);
}
VynStyleDrawMaterialCrease::~VynStyleDrawMaterialCrease() = default;

VynStyleDrawMaterial1::VynStyleDrawMaterial1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDrawMaterialCrease(owner, name, std::move(attributes)) {
  // The elements of a braced list are evaluated from left to right, so the four colours are
  // created in the order written before the loop marks the first of them.
  for (VynRGB* colour : {NewColour(this, "RGB", M::RuntimeVar, 0.6, 0.6, 0.6),
                         NewColour(this, "DiffuseRGB", M::RuntimeVar, 0.6, 0.6, 0.6),
                         NewColour(this, "SpecularRGB", M::RuntimeVar, 1.0, 1.0, 1.0),
                         NewColour(this, "EmissionRGB", M::RuntimeVar, 0.0, 0.0, 0.0)})
    MarkGivenBySystem(colour);
  NewFloatScalar<VynFloatVar>(this, "Shininess", M::RuntimeVar, 0.7);
  NewFloatScalar<VynFloatVar>(this, "Opacity", M::RuntimeVar, 1.0);
}
VynStyleDrawMaterial1::~VynStyleDrawMaterial1() = default;

VynStyleDrawMaterialScale::VynStyleDrawMaterialScale(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                     bool)
    : VynStyleDrawMaterialCrease(owner, name, std::move(attributes)),
      param_(NewStyleMember<VynVar>(this, "Param", M::RuntimeVar)),
      paramArray_(NewStyleMember<VynVector>(this, "ParamArray", M::Const)),
      rgbArray_(NewStyleMember<VynRGBs>(this, "RGBArray", M::Const)),
      opacityArray_(NewStyleMember<VynVector>(this, "OpacityArray", M::Const)) {}
VynStyleDrawMaterialScale::~VynStyleDrawMaterialScale() = default;

bool VynStyleDrawMaterialScale::OnEvaluationMomentStart(TEvaluationMoment moment) {
  if (moment != M::Const) return false;
  // The three tables belong together row by row: parameter 0.5 is the fourth entry and goes with
  // the fourth triple, (0, 1, 0), and the fourth opacity. Adding a row means extending all three
  // and the extents passed to fill.
  static constexpr double kParams[] = {0.0, 0.167, 0.333, 0.5, 0.667, 0.833, 1.0};
  static constexpr double kColours[] = {0, 0, 0.6, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0.6, 0, 0};
  static constexpr double kOpacities[] = {1, 1, 1, 1, 1, 1, 1};
  // Each array is decided on its own. A model that gives a ParamArray of 3 values and no RGBArray
  // still gets the 7 default colours, and ValidateValuesOfMoment then refuses the mismatch.
  const auto fill = [](VynValue* member, std::vector<int32_t> extents, std::span<const double> values) {
    if (member->IsDefinedInModel()) return;
    fnparam::SetFloats(*member->GetData(), std::move(extents), values);
    MarkGivenBySystem(member);
  };
  fill(paramArray_, {7}, kParams);
  fill(rgbArray_, {7, 3}, kColours);
  fill(opacityArray_, {7}, kOpacities);
  return true;
}

bool VynStyleDrawMaterialScale::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynStyleDrawMaterialCrease::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return answer;
  // ParamArray is the reference for both comparisons. Data without dimensions counts as 0 rows, so
  // three empty arrays agree with each other and pass.
  const int32_t rows = FirstExtent(paramArray_);
  if (FirstExtent(rgbArray_) != rows)
    VynErrorInObject_IncompleteCppCodedError(
        rgbArray_, "RGBArray must hold the same number of RGB colors as there are parameter values in ParamArray.", 5)
        .Raise();
  if (FirstExtent(opacityArray_) != rows)
    VynErrorInObject_IncompleteCppCodedError(
        opacityArray_,
        "OpacityArray must hold the same number of opacity values as there are parameter values in ParamArray.", 5)
        .Raise();
  return true;
}

void VynStyleDrawMaterialScale::InterpolateRGB(double out[3], double x) const {
  const std::span<double> p = DoublesOf(paramArray_);
  const std::span<double> c = DoublesOf(rgbArray_);
  // Only rows present in both arrays take part; an empty scale is black.
  const size_t n = std::min(p.size(), c.size() / 3);
  std::fill_n(out, 3, 0.0);
  if (n == 0) return;
  // Finds the first parameter not below x, which presumes that they ascend. The negated test also
  // steps over NaN parameters, and a NaN x runs to the end.
  size_t i = 0;
  while (i < n && !(p[i] >= x)) ++i;
  // Above the last parameter the last row is used as the upper end, so f exceeds 1 and the segment
  // is extended; the result may then leave [0, 1].
  if (i == n) i = n - 1;
  // At or below the first parameter both ends are row 0, which makes the span 0 and yields the
  // first colour. A scale of one row ends up here for any x.
  const size_t j = i > 0 ? i - 1 : 0;
  const double span = p[i] - p[j];
  // In the default scale x = 0.25 lies between 0.167 and 0.333, so f = 0.083 / 0.166 = 0.5 and the
  // colour is halfway from (0, 0, 1) to (0, 1, 1): (0, 0.5, 1). The test avoids dividing by 0 when
  // both ends are the same row or have equal parameters.
  const double f = span > 0.0 ? (x - p[j]) / span : 0.0;
  for (size_t k = 0; k < 3; ++k) out[k] = c[3 * j + k] + (c[3 * i + k] - c[3 * j + k]) * f;
}

// ---- Point markers, surfaces ----

VynStyleDrawPointMarkers::VynStyleDrawPointMarkers(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                   bool)
    : VynStyleDraw(owner, name, std::move(attributes)),
      visible_(NewSwitch(this, "Visible", M::Const, true)),
      style_(NewStyleMember<VynEnumPointMarkerStyle>(this, "Style", M::Const)),
      size_(NewStyleMember<VynFloat>(this, "Size", M::Const)),
      skipPoints_(NewStyleMember<VynInt>(this, "SkipPoints", M::Const)) {}
VynStyleDrawPointMarkers::~VynStyleDrawPointMarkers() = default;

void VynStyleDrawPointMarkers::ValidateObject() {
  RequirePositive(size_);
  const AData* skip = skipPoints_->GetData();
  // A null pointer stops the loop before its first pass, so data without integers is accepted.
  // Zero is allowed, while -1 raises the error.
  const int32_t* first = skip->GetIntData();
  for (int32_t i = 0; first && i < skip->GetNumberOfElements(); ++i)
    if (first[i] < 0) AErrorInObject_IntegerValueOutOfRange(skipPoints_, 0, true, false, 0, false, true).Raise();
  VynStyle::ValidateObject();
}

VynStyleDrawSurfaces::VynStyleDrawSurfaces(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleDraw(owner, name, std::move(attributes)), rgb_(NewStyleMember<VynRGBs>(this, "RGB", M::Const)) {
  // A new colour list holds no element: only the mark remains.
  for (double& component : DoublesOf(rgb_)) component = 0.6;
  MarkGivenBySystem(rgb_);
  // Surfaces start hidden, unlike the lines and point markers of a series, whose Visible starts
  // on.
  NewSwitch(this, "Visible", M::Const, false);
}
VynStyleDrawSurfaces::~VynStyleDrawSurfaces() = default;

// ---- Fonts ----

VynStyleFont::VynStyleFont(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyle(owner, name, std::move(attributes)) {
  NewColour(this, "RGB", M::Const, 0.0, 0.0, 0.0);
  NewStyleMember<VynStringVar>(this, "FontName", M::Const)->GetData()->SetString("Times New Roman", 0);
  NewStyleMember<VynIntVar>(this, "Height", M::Const)->GetData()->SetInt(50, 0);
  NewStyleMember<VynIntVar>(this, "Width", M::Const)->GetData()->SetInt(50, 0);
  NewSwitch(this, "Bold", M::Const, false);
  NewSwitch(this, "Italic", M::Const, false);
}
VynStyleFont::~VynStyleFont() = default;

VynStyleFont3DView::VynStyleFont3DView(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynStyleFont(owner, name, std::move(attributes)) {
  // The base constructor has already created the font's own members, so these follow them in the
  // folder.
  NewSwitch(this, "BillBoardView", M::Const, true);
  NewSwitch(this, "ModelSized", M::Const, true);
  NewFloatScalar<VynFloatVar>(this, "ModelScaleHeight", M::Const, 1.0);
  NewFloatScalar<VynFloatVar>(this, "ModelScaleWidth", M::Const, 1.0);
  NewFloatScalar<VynFloatVar>(this, "Rotation", M::Const, 0.0);
  NewSwitch(this, "Overlay", M::Const, false);
}
VynStyleFont3DView::~VynStyleFont3DView() = default;
