/*
 * Maps points from one reference frame to another, or to global coordinates, through pointers to
 * the frames' live rotation and position buffers. The object looks up its two frames lazily after
 * each DesignVar reset and fetches their buffer pointers again while mapping. A call made through
 * a frame signature first stores the parts of its argument frames in that signature; the owning
 * function's CallParts then chooses between those and the object's own parts. Null pointers stand
 * for a global target, a missing frame and a switched-off translation or rotation. Short lists are
 * mapped part by part, long ones through a matrix composed once.
 */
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

// From this many points on, a call composes the frame parts into one map.
constexpr int64_t kComposeFrom = 8;

constexpr const char* kSameRoot =
    "Ref and RefTarget must be rigidly attached to the same root, for instance segment or fixed reference frame.";

// The object of the first element of object-pointer data; none when empty.
VynObject* ObjectOf(const AData* data) {
  // Null or empty data counts as no object, which later becomes a frame without parts and so
  // leaves the point unchanged on that side.
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  return static_cast<const AObjectPtrData*>(data)->At(0).object;
}

// On when the first element of switch data is the state of value 1.
bool IsOnState(const AData* data) {
  // Absent or empty switch data reads as off, so the matching part of the map is dropped.
  if (!data || data->GetNumberOfElements() < 1) return false;
  const auto* state = static_cast<const AEnumData*>(data)->At(0);
  return state && state->GetValue() == 1;
}

// With orNone the pointer also accepts the none object, which is how a model states explicitly
// that there is no target frame.
VynObjectPtrVar* NewFramePointer(VynFolder* owner, const char* name, TInitialisation initialisation, bool orNone) {
  auto* member = NewMember<VynObjectPtrVar>({owner, name, initialisation, M::Const});
  member->AddAllowedClass(VynMechObject::RuntimeClass());
  if (orNone) member->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  return member;
}

// A frame's pose parts; a frame whose buffers are not bound yet gives none.
// The frame's accessors are final, so meshes, which come here once per
// vertex, read them without a virtual call.
void SetFrameParts(VynRefFrame* frame, const double*& R, const double*& r) {
  // Both pointers are written even without a frame, so nothing from an earlier call survives in
  // parts that are reused.
  R = frame ? frame->GetAxes() : nullptr;
  r = frame ? frame->GetPosition() : nullptr;
}

AMemberAttributes SignatureMemberAttributes() { return AMemberAttributes(M::Optional, M::Const, M::Normal); }

// The signature gets the runtime class of VynMonoFunction whatever its C++ type is, so the
// CallParts overrides recognise their signatures by pointer and not by runtime class.
template <class Signature>
Signature* AddFrameSignature(VynFunction* function, const char* name) {
  auto* signature = new Signature(function, ACollectedStr::Get(name), SignatureMemberAttributes());
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  return signature;
}

// Works from the inside out: rotate to global axes, add the source origin, subtract the target
// origin, rotate into the target axes. For example, with R1 = R2 = {0,-1,0, 1,0,0, 0,0,1}, r1 =
// (10,0,0) and r2 = (4,0,0), the point (1,0,0) becomes (0,1,0), (10,1,0), (6,1,0) and finally
// (1,-6,0). The input is read completely before the output is written, so out and in may be the
// same point.
inline void MapBetweenFrames(double* out, const double* in, const AFrameParts& parts) {
  // The point stays in registers between the parts; meshes map their
  // vertices one call at a time through here.
  double x = in[0], y = in[1], z = in[2];
  if (const double* R = parts.R1) {
    // The products go to a, b and c first because each row needs the old x, y and z.
    const double a = R[0] * x + R[1] * y + R[2] * z;
    const double b = R[3] * x + R[4] * y + R[5] * z;
    const double c = R[6] * x + R[7] * y + R[8] * z;
    x = a, y = b, z = c;
  }
  if (const double* r = parts.r1) x += r[0], y += r[1], z += r[2];
  if (const double* r = parts.r2) x -= r[0], y -= r[1], z -= r[2];
  if (const double* R = parts.R2) {
    // The indices run down the columns, which applies the transpose; for a rotation that is the
    // inverse, from global axes back to the target's.
    const double a = R[0] * x + R[3] * y + R[6] * z;
    const double b = R[1] * x + R[4] * y + R[7] * z;
    const double c = R[2] * x + R[5] * y + R[8] * z;
    x = a, y = b, z = c;
  }
  out[0] = x, out[1] = y, out[2] = z;
}

}  // namespace

void TransformBetweenFrames(double* out, const double* in, const AFrameParts& parts) {
  MapBetweenFrames(out, in, parts);
}

void ComposeFrameParts(const AFrameParts& parts, double matrix[9], double shift[3]) {
  // The columns of the matrix are the images of the axes without the translation.
  for (int c = 0; c < 3; ++c) {
    double e[3] = {0, 0, 0}, image[3];
    e[c] = 1;
    // Leaving out r1 and r2 makes the map purely linear, so the image of a unit vector is exactly
    // one column of R2ᵀR1.
    TransformBetweenFrames(image, e, {parts.R1, nullptr, parts.R2, nullptr});
    for (int r = 0; r < 3; ++r) matrix[3 * r + c] = image[r];
  }
  const double origin[3] = {0, 0, 0};
  // The origin is unaffected by the matrix, so its image under the full parts is the whole shift,
  // R2ᵀ(r1 − r2).
  TransformBetweenFrames(shift, origin, parts);
}

// A null object, or one that is no VynMechObject, gives null; callers rely on this instead of
// checking the class themselves.
VynRefFrame* FrameOfObject(VynObject* object) {
  auto* mech = dynamic_cast<VynMechObject*>(object);
  return mech ? mech->GetRefFrame() : nullptr;
}

// Climbs from node to node: a node owned by a node owned by a segment gives the segment. Null
// gives null.
VynRefFrame* RootFrameOf(VynRefFrame* frame) {
  // The owner chain, not the node's bound base frame: it holds before the
  // nodes are configured too.
  while (frame && frame->IsKindOf(VynRefNode::RuntimeClass())) {
    VynRefFrame* owner = FrameOfObject(frame->GetOwner());
    // A node whose owner stands for no frame ends the climb and counts as its own root.
    if (!owner) break;
    frame = owner;
  }
  return frame;
}

// ---- Signatures ----

VynMonoFunTransform3DLinRefArg1::VynMonoFunTransform3DLinRefArg1(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3D(owner, name, std::move(attributes)) {
  // This becomes argument 1 in Evaluate, after the point itself at 0; SetParts depends on that
  // order.
  NewFramePointer(GetArgList(), "Ref", M::Denied, false);
  SetEvaluationMomentField(M::PosVar);
}

VynMonoFunTransform3DLinRefArg1::~VynMonoFunTransform3DLinRefArg1() = default;

// Without an owner of the expected class both switches count as on.
bool VynMonoFunTransform3DLinRefArg1::IsTranslationOn() const { return !owner_ || owner_->IsTranslationOn(); }
bool VynMonoFunTransform3DLinRefArg1::IsRotationOn() const { return !owner_ || owner_->IsRotationOn(); }

// Pointers are fetched first and then cleared by the switches, so a part switched off in one call
// returns in the next when its switch is on. The switch queries are virtual, which lets a derived
// signature answer with its own arguments instead of the owner's state.
void VynMonoFunTransform3DLinRefArg1::SetParts(const ADataList& arguments, bool withTarget) {
  SetFrameParts(FrameOfObject(ObjectOf(arguments[1])), parts_.R1, parts_.r1);
  if (withTarget) SetFrameParts(FrameOfObject(ObjectOf(arguments[2])), parts_.R2, parts_.r2);
  if (!IsTranslationOn()) parts_.r1 = parts_.r2 = nullptr;
  if (!IsRotationOn()) parts_.R1 = parts_.R2 = nullptr;
}

VynValue* VynMonoFunTransform3DLinRefArg1::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  // The owner has to be set before SetParts, which asks it for the switches, and the parts have to
  // be set before the base Evaluate, whose mapping reads them through CallParts.
  owner_ = dynamic_cast<VynFunTransform3DLinRefBase*>(TransformOf(function));
  SetParts(arguments, false);
  return VynMonoFunTransform3D::Evaluate(function, call, arguments);
}

// The target comes from the owner as it was last read, with the owner's switches already applied
// to it.
AFrameParts VynMonoFunTransform3DLinRefArg1::CallParts(const AFrameParts& owner) const {
  return {parts_.R1, parts_.r1, owner.R2, owner.r2};
}

VynMonoFunTransform3DLinRefArg2::VynMonoFunTransform3DLinRefArg2(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3DLinRefArg1(owner, name, std::move(attributes)) {
  // Follows Ref as argument 2. A none object here leaves R2 and r2 null, so the result stays in
  // global coordinates.
  NewFramePointer(GetArgList(), "RefTarget", M::Denied, true);
}

VynMonoFunTransform3DLinRefArg2::~VynMonoFunTransform3DLinRefArg2() = default;

VynValue* VynMonoFunTransform3DLinRefArg2::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  owner_ = dynamic_cast<VynFunTransform3DLinRefBase*>(TransformOf(function));
  SetParts(arguments, true);
  return VynMonoFunTransform3D::Evaluate(function, call, arguments);
}

// The owner's parts are ignored, so a RefTarget set on the owner has no influence on such a call.
AFrameParts VynMonoFunTransform3DLinRefArg2::CallParts(const AFrameParts&) const { return parts_; }

VynMonoFunTransform3DLinRefArg4::VynMonoFunTransform3DLinRefArg4(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynMonoFunTransform3DLinRefArg2(owner, name, std::move(attributes)) {
  // The order of these two members fixes the argument indices 3 and 4 read in Evaluate.
  NewMember<VynSwitchVar>({GetArgList(), "TranslationOnOff", M::Denied, M::Const});
  NewMember<VynSwitchVar>({GetArgList(), "RotationOnOff", M::Denied, M::Const});
}

VynMonoFunTransform3DLinRefArg4::~VynMonoFunTransform3DLinRefArg4() = default;

VynValue* VynMonoFunTransform3DLinRefArg4::Evaluate(VynFunction* function, AExpression3Gen* call,
                                                    const ADataList& arguments) {
  // The switches are read before the base Evaluate because SetParts runs inside it and queries
  // them; read later, they would take effect one call late.
  translation_ = IsOnState(arguments[3]);
  rotation_ = IsOnState(arguments[4]);
  return VynMonoFunTransform3DLinRefArg2::Evaluate(function, call, arguments);
}

// ---- VynFunTransform3DLinRefBase ----

VynFunTransform3DLinRefBase::VynFunTransform3DLinRefBase(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes)
    : VynFunTransform3D(owner, name, std::move(attributes)) {}

VynFunTransform3DLinRefBase::~VynFunTransform3DLinRefBase() = default;

// Turns the objects left by ReadMembers into frames. A source without a target falls back to the
// source's root frame unless the output may be global; with neither frame found, the map is the
// identity.
void VynFunTransform3DLinRefBase::Resolve() {
  sourceFrame_ = FrameOfObject(source_);
  targetFrame_ = FrameOfObject(target_);
  if (sourceFrame_ && !globalTarget_ && !targetFrame_) targetFrame_ = RootFrameOf(sourceFrame_);
  resolved_ = true;
}

// Each switch clears the source and target part together. Translation off leaves R2ᵀR1 p, rotation
// off leaves p + r1 − r2, and both off return the point itself.
AFrameParts VynFunTransform3DLinRefBase::FindParts() const {
  AFrameParts parts;
  if (sourceFrame_) SetFrameParts(sourceFrame_, parts.R1, parts.r1);
  if (targetFrame_) SetFrameParts(targetFrame_, parts.R2, parts.r2);
  if (!translation_) parts.r1 = parts.r2 = nullptr;
  if (!rotation_) parts.R1 = parts.R2 = nullptr;
  return parts;
}

void VynFunTransform3DLinRefBase::ReadParts() {
  const AFrameParts parts = FindParts();
  // Written only when a frame moved its buffers: a read that spans fresh
  // narrower stores waits for them.
  if (parts.R1 != parts_.R1 || parts.r1 != parts_.r1 || parts.R2 != parts_.R2 || parts.r2 != parts_.r2) parts_ = parts;
}

void VynFunTransform3DLinRefBase::TransformPoints(double* out, const double* in, int64_t n,
                                                  VynMonoFunTransform3D* signature) {
  // Meshes map one vertex per call without a signature: the parts are then
  // the object's own (or none). They are found afresh for every vertex, in
  // registers, and neither stored nor asked of CallParts.
  if (n == 1 && !signature && GetResolvedPreTransforms().empty()) {
    // Neither Resolve nor any pose is needed here, as the result cannot depend on a frame. The
    // point is copied through locals, so in and out may overlap.
    if (plainCallIsIdentity_) {
      const double x = in[0], y = in[1], z = in[2];
      out[0] = x, out[1] = y, out[2] = z;
      return;
    }
    if (!resolved_) Resolve();
    MapBetweenFrames(out, in, FindParts());
    return;
  }
  TransformPointList(out, in, n, signature);
}

void VynFunTransform3DLinRefBase::TransformPointList(double* out, const double* in, int64_t n,
                                                     VynMonoFunTransform3D* signature) {
  // The own parts must be current before CallParts, because a signature may combine them with its
  // argument frames.
  if (!resolved_) Resolve();
  ReadParts();
  const double* source = in;
  if (!GetResolvedPreTransforms().empty()) {
    // The pre-transforms write into out, and from here on out is also the source, so the mapping
    // below works in place.
    ApplyPreTransforms(out, in, n, signature);
    source = out;
  }
  const AFrameParts parts = CallParts(signature);
  // Composing costs four point maps, three for the axes and one for the origin, which pays off
  // only on longer lists.
  if (n < kComposeFrom) {
    for (int64_t i = 0; i < n; ++i) {
      // The point is copied first because source and out can be the same array.
      const double p[3] = {source[3 * i], source[3 * i + 1], source[3 * i + 2]};
      TransformBetweenFrames(out + 3 * i, p, parts);
    }
    return;
  }
  // Many points: the parts composed once into out = M p + t, held locally
  // so that writing out cannot change them.
  double m[9], t[3];
  // With no parts at all this gives the identity matrix and a zero shift, so no separate case is
  // needed.
  ComposeFrameParts(parts, m, t);
  for (int64_t i = 0; i < n; ++i) {
    const double x = source[3 * i], y = source[3 * i + 1], z = source[3 * i + 2];
    out[3 * i] = m[0] * x + m[1] * y + m[2] * z + t[0];
    out[3 * i + 1] = m[3] * x + m[4] * y + m[5] * z + t[1];
    out[3 * i + 2] = m[6] * x + m[7] * y + m[8] * z + t[2];
  }
}

// Maps the point as given; the pre-transforms are applied in TransformPointList, not here.
void VynFunTransform3DLinRefBase::TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) {
  if (!resolved_) Resolve();
  ReadParts();
  MapPoint(out, in, signature);
}

// Neither resolves frames nor refreshes pointers: the caller must have done both.
void VynFunTransform3DLinRefBase::MapPoint(double* out, const double* in, VynMonoFunTransform3D* signature) {
  TransformBetweenFrames(out, in, CallParts(signature));
}

bool VynFunTransform3DLinRefBase::OnEvaluationMomentStart(TEvaluationMoment moment) {
  VynFunTransform3D::OnEvaluationMomentStart(moment);
  if (moment == M::DesignVar) {
    // Dropping the resolved frames forces the next mapping call to look them up from the objects
    // read here.
    resolved_ = false;
    ReadMembers();
  }
  return moment == M::DesignVar || moment == M::RuntimeVar;
}

// Repeats the reset made at the start of the moment, so that member values set in between are
// picked up.
bool VynFunTransform3DLinRefBase::OnEvaluationMoment(TEvaluationMoment moment) {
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
  // Both switches start on, so an object that assigns neither gets the full rigid map.
  fnparam::SetSwitchOn(translationOnOff_);
  fnparam::SetSwitchOn(rotationOnOff_);
  for (VynValue* member : {static_cast<VynValue*>(ref_), static_cast<VynValue*>(refTarget_),
                           static_cast<VynValue*>(translationOnOff_), static_cast<VynValue*>(rotationOnOff_)})
    AddDefiningMember(member);
}

VynFunTransform3DLinRef::~VynFunTransform3DLinRef() = default;

// Anything that is no VynMechObject, such as the none object, is stored as null. Resolve and the
// root check then treat it like a member that was never set.
void VynFunTransform3DLinRef::ReadMembers() {
  VynObject* source = ObjectOf(ref_->GetData());
  VynObject* target = ObjectOf(refTarget_->GetData());
  source_ = dynamic_cast<VynMechObject*>(source) ? source : nullptr;
  target_ = dynamic_cast<VynMechObject*>(target) ? target : nullptr;
  translation_ = translationOnOff_->IsOn();
  rotation_ = rotationOnOff_->IsOn();
}

bool VynFunTransform3DLinRef::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunTransform3DLinRefBase::ValidateValuesOfMoment(moment);
  // With a global target the two frames need no common root, so the check is left out.
  if (moment != M::DesignVar || globalTarget_) return reacted;
  VynRefFrame* f1 = FrameOfObject(source_);
  VynRefFrame* f2 = FrameOfObject(target_);
  // Two nodes on one segment share that segment as root and pass. With one of the frames missing
  // there is nothing to compare.
  if (f1 && f2 && RootFrameOf(f1) != RootFrameOf(f2)) {
    const VynErrorInObject_IncompleteCppCodedError message(refTarget_, kSameRoot, 5);
    message.Raise();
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
  // The base constructor makes Ref obligatory; it is relaxed here because the frames can also
  // arrive as call arguments.
  if (VynObject* ref = FindMemberByName(ACollectedStr::Get("Ref")))
    ref->GetMemberAttributes().SetInitialisation(M::Optional);
  globalTarget_ = true;
  ref2Global_ = AddFrameSignature<VynMonoFunTransform3DLinRefArg1>(this, "Function_Ref2Global");
  ref2RefTarget_ = AddFrameSignature<VynMonoFunTransform3DLinRefArg2>(this, "Function_Ref2RefTarget");
}

VynFunTransform3DLinRef2::~VynFunTransform3DLinRef2() = default;

AFrameParts VynFunTransform3DLinRef2::CallParts(VynMonoFunTransform3D* signature) const {
  // The pointer comparison comes before the cast, so a signature of another type never reaches it
  // and maps with the object's own parts. Through ref2Global_ the source is the argument frame,
  // while the target remains this object's RefTarget, if there is one.
  if (signature && (signature == ref2Global_ || signature == ref2RefTarget_))
    return static_cast<VynMonoFunTransform3DLinRefArg1*>(signature)->CallParts(GetParts());
  return GetParts();
}

// ---- VynFunTransform3DLinRef4Globals ----

VynFunTransform3DLinRef4Globals::VynFunTransform3DLinRef4Globals(VynFolder* owner, ACollectedStr name,
                                                                 AMemberAttributes attributes)
    : VynFunTransform3DLinRefBase(owner, name, std::move(attributes)) {
  globalTarget_ = true;
  // Must agree with what CallParts returns for a null signature, because the one-vertex path
  // trusts this flag and does not ask.
  plainCallIsIdentity_ = true;
  signatures_[0] = AddFrameSignature<VynMonoFunTransform3DLinRefArg1>(this, "Function_Ref2Global");
  signatures_[1] = AddFrameSignature<VynMonoFunTransform3DLinRefArg2>(this, "Function_Ref2RefTarget");
  signatures_[2] = AddFrameSignature<VynMonoFunTransform3DLinRefArg4>(this, "Function_Ref2RefTargetWithOptions");
}

VynFunTransform3DLinRef4Globals::~VynFunTransform3DLinRef4Globals() = default;

AFrameParts VynFunTransform3DLinRef4Globals::CallParts(VynMonoFunTransform3D* signature) const {
  // No frame members exist in this class, so GetParts holds null parts and the first signature
  // ends up in global coordinates.
  for (VynMonoFunTransform3DLinRefArg1* own : signatures_)
    if (signature == own) return own->CallParts(GetParts());
  return {};  // transf3D(p) = p
}
