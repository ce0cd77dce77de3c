/*
 * Holds the settings of a kinematic measure's drawing and answers questions about its pose, extent
 * and values. The constructor creates the members with defaults, except that ValueScaling gets its
 * shape and value at the start of the Const moment when the model leaves it unset. Later moments
 * check the frame indices and let ShowLabelLines follow Label. The pose and bounding box methods
 * reach the measure's frames through GetMeasureFrame, which returns null for whatever it cannot
 * resolve, so each caller has its own answer for a missing frame.
 */
#include "VynModelLib/VynDrawKinMeasure.h"

#include <algorithm>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynKinMeasure.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "VynStd/StyleNumeric.h"

VYN_IMPLEMENT_CLASS(VynDrawKinMeasure)

namespace {

using M = AMemberAttributes;

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewSwitchVarMember({owner, name, M::Optional, M::Const});
  fnparam::SetEnumValue(member, on ? 1 : 0);
  return member;
}

VynVar* NewScalar(VynFolder* owner, const char* name, double value) {
  auto* member = NewVarMember({owner, name, M::Optional, M::Const});
  member->GetData()->SetDouble(value, 0);
  return member;
}

// No target is set here, only the class a target may have. The offset readers therefore ask
// whether the model defined the member before they follow it.
VynObjectPtrVar* NewPointer(VynFolder* owner, const char* name, const VynRuntimeClass* target) {
  auto* member = NewMember<VynObjectPtrVar>({owner, name, M::Optional, M::RuntimeVar});
  member->AddAllowedClass(target);
  return member;
}

// Missing components stay 0 while those present are kept: values 0.8 and 0.3 alone give (0.8, 0.3,
// 0).
std::array<double, 3> Colour(const VynRGB* rgb) {
  const std::span<const double> v = fnparam::FloatsOf(rgb);
  std::array<double, 3> out{0.0, 0.0, 0.0};
  for (size_t k = 0; k < 3 && k < v.size(); ++k) out[k] = v[k];
  return out;
}

// Looks at the first element only and replaces a reference object by its target, one level deep.
// The result is null for a null member, an empty list or a null entry, so callers must test it.
VynObject* Pointed(const VynObjectPtrVar* pointer) {
  const AObjectPtrData* data = pointer ? pointer->GetData() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  VynObject* object = data->At(0).object;
  if (object && object->IsRefObject()) object = object->GetReferenceTarget();
  return object;
}

}  // namespace

VynDrawKinMeasure::VynDrawKinMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)), measure_(dynamic_cast<VynKinMeasureBase*>(owner)) {
  // An owner that is no kinematic measure leaves measure_ null; CheckFrameIndex and
  // GetMeasureFrame both allow for that.
  GetAcceptedOwners().Add(VynKinMeasureBase::RuntimeClass(), true);
  const char* colourNames[4] = {"RGB1", "RGB2", "RGB3", "RGB4"};
  const double colours[4][3] = {{0.8, 0.3, 0.3}, {0.3, 0.8, 0.3}, {0.3, 0.3, 0.8}, {0.8, 0.5, 0.2}};
  for (int i = 0; i < 4; ++i) {
    // Names and default colours are paired by index, so the two tables above must keep the same
    // order and length as rgb_.
    rgb_[i] = NewMember<VynRGB>({this, colourNames[i], M::Optional, M::ModelSceneVar});
    rgb_[i]->SetColour(colours[i][0], colours[i][1], colours[i][2]);
  }
  label_ = NewSwitch(this, "Label", true);
  size_ = NewScalar(this, "Size", 0.02);
  line_ = NewSwitch(this, "Line", true);
  text_ = NewStringVarMember({this, "Text", M::Optional, M::Const});
  text_->GetData()->SetString("", 0);
  textSize_ = NewScalar(this, "TextSize", 30.0);
  showIllustration_ = NewSwitch(this, "ShowIllustration", true);
  showLabelLines_ = NewSwitch(this, "ShowLabelLines", true);
  showValue_ = NewSwitch(this, "ShowValue", false);
  showLabelBorder_ = NewSwitch(this, "ShowLabelBorder", true);
  illustrationPositionOffset_ = NewPointer(this, "IllustrationPositionOffset", VynVec3::RuntimeClass());
  illustrationRotationOffset_ = NewPointer(this, "IllustrationRotationOffset", VynMat33::RuntimeClass());
  refIllustration_ = NewIntVarMember({this, "RefIllustration", M::Optional, M::Const});
  // The default -2 is the lowest index CheckFrameIndex accepts. GetMeasureFrame returns null for
  // it, so an unset RefIllustration puts the default pose at the origin.
  refIllustration_->GetData()->SetInt(-2, 0);
  refLabel_ = NewIntVarMember({this, "RefLabel", M::Optional, M::Const});
  refLabel_->GetData()->SetInt(-2, 0);
  labelPositionOffset_ = NewPointer(this, "LabelPositionOffset", VynVec3::RuntimeClass());
  // Without a shape until the constants are evaluated: a model may give a
  // factor per component.
  valueScaling_ = NewMember<VynFloat>({this, "ValueScaling", M::Optional, M::Const});
  valueScaling_->GetData()->SetDimensions(nullptr);
  valueStyle_ = NewMember<VynStyleNumeric2>({this, "ValueStyle", M::Optional, M::Const});
}

VynDrawKinMeasure::~VynDrawKinMeasure() = default;

bool VynDrawKinMeasure::OnEvaluationMomentStart(TEvaluationMoment moment) {
  // The base class runs first at every moment; its result is returned only where this class has no
  // work of its own.
  const bool inherited = VynDrawObject::OnEvaluationMomentStart(moment);
  if (moment == M::Const && !valueScaling_->IsDefinedInModel()) {
    // The stated default becomes a value before any expression reads it.
    const int32_t scalar[] = {ADimensions::kTerminator};
    // The constructor left this member without dimensions, so the scalar shape, a list holding
    // just the terminator, has to be set before element 0 can be written.
    valueScaling_->GetData()->SetDimensions(scalar);
    valueScaling_->GetData()->SetDouble(1.0, 0);
    return true;
  }
  if (moment != M::RuntimeVar) return inherited;
  // This overwrites the constructor's default of on: with Label off and ShowLabelLines unset, the
  // label lines are off too. A value from the model is left alone.
  if (!showLabelLines_->IsDefinedInModel()) fnparam::SetEnumValue(showLabelLines_, label_->IsOn() ? 1 : 0);
  return true;
}

// Accepts -2 up to the number of frames minus 1: with three frames, 2 passes and 3 raises the
// message. Without a measure the count is 0, so only -2 and -1 pass. Members the model did not set
// are skipped.
void VynDrawKinMeasure::CheckFrameIndex(const VynIntVar* member, const char* text) const {
  if (!member->IsDefinedInModel()) return;
  const int32_t n = measure_ ? measure_->GetRefFramesMember()->GetData()->GetNumberOfElements() : 0;
  const int32_t value = fnparam::IntOf(member, -2);
  if (value >= -2 && value < n) return;
  VynErrorInObject_IncompleteCppCodedError(member, text, 5).Raise();
}

// The index checks report through raised messages and do not alter the result, which is that of
// the base class.
bool VynDrawKinMeasure::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool result = VynDrawObject::ValidateValuesOfMoment(moment);
  if (moment == M::DesignVar) {
    CheckFrameIndex(refIllustration_,
                    "Valid values for RefIllustration must be in the range -2 to number of RefFrames in the parent "
                    "kinematic measure minus 1.");
    CheckFrameIndex(refLabel_,
                    "Valid values for RefLabel must be in the range -2 to number of RefFrames in the parent "
                    "kinematic measure minus 1.");
  }
  return result;
}

asg::ASGCompositeObject* VynDrawKinMeasure::CreateSceneNode(asg::ASGContainer* container,
                                                            asg::ASGCompositeObject* parent, bool flag) {
  // The maker is looked up on each call. Its node must exist before the member nodes, which are
  // created beneath it.
  if (const auto make = GetDrawNodeMakers().kinMeasure) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

// Both bounds are tested before the list is read, and a reference entry is replaced by its target
// before the cast. The cast gives null for an object that is not a Vyn3DObject.
Vyn3DObject* VynDrawKinMeasure::GetMeasureFrame(int32_t index) const {
  if (!measure_ || index < 0) return nullptr;
  const AObjectPtrData* frames = measure_->GetRefFramesMember()->GetData();
  if (index >= frames->GetNumberOfElements()) return nullptr;
  VynObject* object = frames->At(index).object;
  if (object && object->IsRefObject()) object = object->GetReferenceTarget();
  return dynamic_cast<Vyn3DObject*>(object);
}

std::array<double, 3> VynDrawKinMeasure::GetDefaultPosition() const {
  const Vyn3DObject* frame = GetMeasureFrame(GetRefIllustration());
  return frame ? frame->GetDefaultPosition() : std::array<double, 3>{0.0, 0.0, 0.0};
}

std::array<double, 4> VynDrawKinMeasure::GetDefaultOrientation() const {
  const Vyn3DObject* frame = GetMeasureFrame(GetRefIllustration());
  // Without a frame the result is the identity rotation, scalar part first, to match the zero
  // position above.
  return frame ? frame->GetDefaultOrientation() : std::array<double, 4>{1.0, 0.0, 0.0, 0.0};
}

void VynDrawKinMeasure::GetBoundingBox(double min[3], double max[3]) {
  // A measure without frames adds nothing: its box would be undefined.
  const Vyn3DObject* first = GetMeasureFrame(0);
  if (!first) return;
  const auto p = first->GetDefaultPosition();
  // The box is merged into the caller's, so min and max must hold valid values on entry. A first
  // frame at x = 0.1 with size 0.02 spans 0.08 to 0.12; an incoming range of 0 to 0.1 becomes 0 to
  // 0.12. Frame 0 is used whatever RefIllustration says.
  const double s = GetSizeValue();
  for (int i = 0; i < 3; ++i) {
    min[i] = std::min(min[i], p[i] - s);
    max[i] = std::max(max[i], p[i] + s);
  }
}

// The getters count from 1 and the array from 0.
std::array<double, 3> VynDrawKinMeasure::GetRGB1() const { return Colour(rgb_[0]); }
std::array<double, 3> VynDrawKinMeasure::GetRGB2() const { return Colour(rgb_[1]); }
std::array<double, 3> VynDrawKinMeasure::GetRGB3() const { return Colour(rgb_[2]); }
std::array<double, 3> VynDrawKinMeasure::GetRGB4() const { return Colour(rgb_[3]); }

// The fallback repeats the constructor's default, as do those of the text size and the two frame
// indices below; keep each pair equal.
double VynDrawKinMeasure::GetSizeValue() const { return fnparam::FloatOf(size_, 0.02); }

std::string VynDrawKinMeasure::GetTextValue() const {
  const char* text = nullptr;
  // The element count is tested before element 0 is read, and a nonzero return counts as failure.
  // The null test is needed because a std::string must not be built from a null pointer.
  if (text_->GetData()->GetNumberOfElements() < 1 || text_->GetData()->GetString(&text, 0) != 0 || !text) return {};
  return text;
}

double VynDrawKinMeasure::GetTextSizeValue() const { return fnparam::FloatOf(textSize_, 30.0); }

int32_t VynDrawKinMeasure::GetRefIllustration() const { return fnparam::IntOf(refIllustration_, -2); }

int32_t VynDrawKinMeasure::GetRefLabel() const { return fnparam::IntOf(refLabel_, -2); }

// On false, out is left untouched, so a caller can preset it or must check the result. The class
// test makes the static_cast valid, and the size test guards the copy.
bool VynDrawKinMeasure::ReadOffsetVector(const VynObjectPtrVar* member, double out[3]) const {
  if (!member || !member->IsDefinedInModel()) return false;
  VynObject* object = Pointed(member);
  if (!object || !object->IsKindOf(VynVec3::RuntimeClass())) return false;
  const std::span<const double> v = fnparam::FloatsOf(static_cast<VynValue*>(object));
  if (v.size() < 3) return false;
  std::copy_n(v.begin(), 3, out);
  return true;
}

// Works like ReadOffsetVector but needs all nine values, copied in the order the matrix stores
// them; a shorter value gives false and no partial copy.
bool VynDrawKinMeasure::ReadOffsetMatrix(const VynObjectPtrVar* member, double out[9]) const {
  if (!member || !member->IsDefinedInModel()) return false;
  VynObject* object = Pointed(member);
  if (!object || !object->IsKindOf(VynMat33::RuntimeClass())) return false;
  const std::span<const double> v = fnparam::FloatsOf(static_cast<VynValue*>(object));
  if (v.size() < 9) return false;
  std::copy_n(v.begin(), 9, out);
  return true;
}
