#include "VynModelLib/VynFunTransform3DLinRef.h"

#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

VYN_IMPLEMENT_CLASS(VynFunTransform3DLinRefBase)
VYN_IMPLEMENT_CLASS(VynFunTransform3DLinRef)
VYN_IMPLEMENT_CLASS(VynFunTransform3DLinRef2)
VYN_IMPLEMENT_CLASS(VynFunTransform3DLinRef4Globals)

namespace {

using M = AMemberAttributes;

constexpr const char* kSameRoot =
    "Ref and RefTarget must be rigidly attached to the same root, for instance segment or fixed reference frame.";

// The object of the first element of object-pointer data; none when empty.
VynObject* ObjectOf(const AData* data) {
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  return static_cast<const AObjectPtrData*>(data)->At(0).object;
}

// On when the first element of switch data is the state of value 1.
bool IsOnState(const AData* data) {
  if (!data || data->GetNumberOfElements() < 1) return false;
  const auto* state = static_cast<const AEnumData*>(data)->At(0);
  return state && state->GetValue() == 1;
}

VynObjectPtrVar* NewFramePointer(VynFolder* owner, const char* name, int32_t initialisation, bool orNone) {
  auto* member = NewMember<VynObjectPtrVar>({owner, name, initialisation, M::Const});
  member->AddAllowedClass(VynMechObject::RuntimeClass());
  if (orNone) member->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  return member;
}

// A frame's pose parts; a frame whose buffers are not bound yet gives none.
void SetFrameParts(VynRefFrame* frame, const double*& R, const double*& r) {
  R = frame ? frame->GetAxes() : nullptr;
  r = frame ? frame->GetPosition() : nullptr;
}

AMemberAttributes SignatureMemberAttributes() { return AMemberAttributes(M::Optional, M::Const, M::Normal); }

template <class Signature>
Signature* AddFrameSignature(VynFunction* function, const char* name) {
  auto* signature = new Signature(function, ACollectedStr::Get(name), SignatureMemberAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  return signature;
}

}  // namespace

void TransformBetweenFrames(double* out, const double* in, const AFrameParts& parts) {
  double p[3] = {in[0], in[1], in[2]};
  if (const double* R = parts.R1) {
    const double q[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; ++i) p[i] = R[3 * i] * q[0] + R[3 * i + 1] * q[1] + R[3 * i + 2] * q[2];
  }
  if (const double* r = parts.r1)
    for (int i = 0; i < 3; ++i) p[i] += r[i];
  if (const double* r = parts.r2)
    for (int i = 0; i < 3; ++i) p[i] -= r[i];
  if (const double* R = parts.R2) {
    for (int i = 0; i < 3; ++i) out[i] = R[i] * p[0] + R[3 + i] * p[1] + R[6 + i] * p[2];
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = p[i];
}

VynRefFrame* FrameOfObject(VynObject* object) {
  auto* mech = dynamic_cast<VynMechObject*>(object);
  return mech ? mech->GetRefFrame() : nullptr;
}

VynRefFrame* RootFrameOf(VynRefFrame* frame) {
  // The owner chain, not the node's bound base frame: it holds before the
  // nodes are configured too.
  while (frame && frame->IsKindOf(VynRefNode::RuntimeClass())) {
    VynRefFrame* owner = FrameOfObject(frame->GetOwner());
    if (!owner) break;
    frame = owner;
  }
  return frame;
}

// ---- Signatures ----

VynMonoFunTransform3DLinRefArg1::VynMonoFunTransform3DLinRefArg1(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3D(owner, name, std::move(attributes)) {
  NewFramePointer(GetArgList(), "Ref", M::Denied, false);
  SetEvaluationMomentField(M::PosVar);
}

VynMonoFunTransform3DLinRefArg1::~VynMonoFunTransform3DLinRefArg1() = default;

bool VynMonoFunTransform3DLinRefArg1::IsTranslationOn() const { return !owner_ || owner_->IsTranslationOn(); }
bool VynMonoFunTransform3DLinRefArg1::IsRotationOn() const { return !owner_ || owner_->IsRotationOn(); }

void VynMonoFunTransform3DLinRefArg1::SetParts(const ADataList& arguments, bool withTarget) {
  SetFrameParts(FrameOfObject(ObjectOf(arguments[1])), parts_.R1, parts_.r1);
  if (withTarget) SetFrameParts(FrameOfObject(ObjectOf(arguments[2])), parts_.R2, parts_.r2);
  if (!IsTranslationOn()) parts_.r1 = parts_.r2 = nullptr;
  if (!IsRotationOn()) parts_.R1 = parts_.R2 = nullptr;
}

VynValue* VynMonoFunTransform3DLinRefArg1::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  owner_ = dynamic_cast<VynFunTransform3DLinRefBase*>(TransformOf(function));
  SetParts(arguments, false);
  return VynMonoFunTransform3D::Evaluate(function, call, arguments);
}

void VynMonoFunTransform3DLinRefArg1::MapPoint(double* out, const double* in, const AFrameParts& owner) const {
  TransformBetweenFrames(out, in, {parts_.R1, parts_.r1, owner.R2, owner.r2});
}

VynMonoFunTransform3DLinRefArg2::VynMonoFunTransform3DLinRefArg2(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3DLinRefArg1(owner, name, std::move(attributes)) {
  NewFramePointer(GetArgList(), "RefTarget", M::Denied, true);
}

VynMonoFunTransform3DLinRefArg2::~VynMonoFunTransform3DLinRefArg2() = default;

VynValue* VynMonoFunTransform3DLinRefArg2::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  owner_ = dynamic_cast<VynFunTransform3DLinRefBase*>(TransformOf(function));
  SetParts(arguments, true);
  return VynMonoFunTransform3D::Evaluate(function, call, arguments);
}

void VynMonoFunTransform3DLinRefArg2::MapPoint(double* out, const double* in, const AFrameParts&) const {
  TransformBetweenFrames(out, in, parts_);
}

VynMonoFunTransform3DLinRefArg4::VynMonoFunTransform3DLinRefArg4(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3DLinRefArg2(owner, name, std::move(attributes)) {
  NewMember<VynSwitchVar>({GetArgList(), "TranslationOnOff", M::Denied, M::Const});
  NewMember<VynSwitchVar>({GetArgList(), "RotationOnOff", M::Denied, M::Const});
}

VynMonoFunTransform3DLinRefArg4::~VynMonoFunTransform3DLinRefArg4() = default;

VynValue* VynMonoFunTransform3DLinRefArg4::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  translation_ = IsOnState(arguments[3]);
  rotation_ = IsOnState(arguments[4]);
  return VynMonoFunTransform3DLinRefArg2::Evaluate(function, call, arguments);
}

// ---- VynFunTransform3DLinRefBase ----

VynFunTransform3DLinRefBase::VynFunTransform3DLinRefBase(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)) {}

VynFunTransform3DLinRefBase::~VynFunTransform3DLinRefBase() = default;

void VynFunTransform3DLinRefBase::Resolve() {
  VynRefFrame* f1 = FrameOfObject(source_);
  VynRefFrame* f2 = FrameOfObject(target_);
  parts_ = {};
  if (f1) {
    SetFrameParts(f1, parts_.R1, parts_.r1);
    if (!globalTarget_ && !f2) f2 = RootFrameOf(f1);
  }
  if (f2) SetFrameParts(f2, parts_.R2, parts_.r2);
  if (!translation_) parts_.r1 = parts_.r2 = nullptr;
  if (!rotation_) parts_.R1 = parts_.R2 = nullptr;
  resolved_ = true;
}

void VynFunTransform3DLinRefBase::TransformPoints(double* out, const double* in, int64_t n,
                                                  VynMonoFunTransform3D* signature) {
  resolved_ = false;
  VynFunTransform3D::TransformPoints(out, in, n, signature);
}

void VynFunTransform3DLinRefBase::TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) {
  if (!resolved_) Resolve();
  MapPoint(out, in, signature);
}

void VynFunTransform3DLinRefBase::MapPoint(double* out, const double* in, VynMonoFunTransform3D*) {
  TransformBetweenFrames(out, in, parts_);
}

bool VynFunTransform3DLinRefBase::OnEvaluationMomentStart(int32_t moment) {
  VynFunTransform3D::OnEvaluationMomentStart(moment);
  if (moment == M::DesignVar) {
    resolved_ = false;
    ReadMembers();
  }
  return moment == M::DesignVar || moment == M::RuntimeVar;
}

bool VynFunTransform3DLinRefBase::OnEvaluationMoment(int32_t moment) {
  VynFunTransform3D::OnEvaluationMoment(moment);
  if (moment != M::DesignVar) return false;
  resolved_ = false;
  ReadMembers();
  return true;
}

// ---- VynFunTransform3DLinRef ----

VynFunTransform3DLinRef::VynFunTransform3DLinRef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3DLinRefBase(owner, name, std::move(attributes)) {
  ref_ = NewFramePointer(this, "Ref", M::Obligatory, false);
  refTarget_ = NewFramePointer(this, "RefTarget", M::Optional, true);
  translationOnOff_ = NewMember<VynSwitchVar>({this, "TranslationOnOff", M::Optional, M::Const});
  rotationOnOff_ = NewMember<VynSwitchVar>({this, "RotationOnOff", M::Optional, M::Const});
  fnparam::SetSwitchOn(translationOnOff_);
  fnparam::SetSwitchOn(rotationOnOff_);
  for (VynValue* member : {static_cast<VynValue*>(ref_), static_cast<VynValue*>(refTarget_),
                           static_cast<VynValue*>(translationOnOff_), static_cast<VynValue*>(rotationOnOff_)})
    AddDefiningMember(member);
}

VynFunTransform3DLinRef::~VynFunTransform3DLinRef() = default;

void VynFunTransform3DLinRef::ReadMembers() {
  VynObject* source = ObjectOf(ref_->GetData());
  VynObject* target = ObjectOf(refTarget_->GetData());
  source_ = dynamic_cast<VynMechObject*>(source) ? source : nullptr;
  target_ = dynamic_cast<VynMechObject*>(target) ? target : nullptr;
  translation_ = translationOnOff_->IsOn();
  rotation_ = rotationOnOff_->IsOn();
}

bool VynFunTransform3DLinRef::ValidateValuesOfMoment(int32_t moment) {
  const bool reacted = VynFunTransform3DLinRefBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar || globalTarget_) return reacted;
  VynRefFrame* f1 = FrameOfObject(source_);
  VynRefFrame* f2 = FrameOfObject(target_);
  if (f1 && f2 && RootFrameOf(f1) != RootFrameOf(f2)) {
    const VynErrorInObject_IncompleteCppCodedError message(refTarget_, kSameRoot, 5);
    message.Report(__FILE__, __LINE__);
    throw message;
  }
  return true;
}

void VynFunTransform3DLinRef::AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) {
  if (!counting || chain.empty()) return;
  for (VynValue* member : {static_cast<VynValue*>(ref_), static_cast<VynValue*>(refTarget_),
                           static_cast<VynValue*>(translationOnOff_), static_cast<VynValue*>(rotationOnOff_)})
    chain.back()->AddDependency(member);
}

// ---- VynFunTransform3DLinRef2 ----

VynFunTransform3DLinRef2::VynFunTransform3DLinRef2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunTransform3DLinRef(owner, name, std::move(attributes)) {
  if (VynObject* ref = FindMemberByName(ACollectedStr::Get("Ref")))
    ref->GetMemberAttributes().SetInitialisation(M::Optional);
  globalTarget_ = true;
  ref2Global_ = AddFrameSignature<VynMonoFunTransform3DLinRefArg1>(this, "Function_Ref2Global");
  ref2RefTarget_ = AddFrameSignature<VynMonoFunTransform3DLinRefArg2>(this, "Function_Ref2RefTarget");
}

VynFunTransform3DLinRef2::~VynFunTransform3DLinRef2() = default;

void VynFunTransform3DLinRef2::MapPoint(double* out, const double* in, VynMonoFunTransform3D* signature) {
  if (signature && (signature == ref2Global_ || signature == ref2RefTarget_))
    return static_cast<VynMonoFunTransform3DLinRefArg1*>(signature)->MapPoint(out, in, GetParts());
  VynFunTransform3DLinRef::MapPoint(out, in, signature);
}

// ---- VynFunTransform3DLinRef4Globals ----

VynFunTransform3DLinRef4Globals::VynFunTransform3DLinRef4Globals(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynFunTransform3DLinRefBase(owner, name, std::move(attributes)) {
  globalTarget_ = true;
  signatures_[0] = AddFrameSignature<VynMonoFunTransform3DLinRefArg1>(this, "Function_Ref2Global");
  signatures_[1] = AddFrameSignature<VynMonoFunTransform3DLinRefArg2>(this, "Function_Ref2RefTarget");
  signatures_[2] = AddFrameSignature<VynMonoFunTransform3DLinRefArg4>(this, "Function_Ref2RefTargetWithOptions");
}

VynFunTransform3DLinRef4Globals::~VynFunTransform3DLinRef4Globals() = default;

void VynFunTransform3DLinRef4Globals::MapPoint(double* out, const double* in, VynMonoFunTransform3D* signature) {
  for (VynMonoFunTransform3DLinRefArg1* own : signatures_)
    if (signature == own) return own->MapPoint(out, in, GetParts());
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
}
