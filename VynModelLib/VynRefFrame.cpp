/*
 * Keeps the position, velocity, acceleration and rotation of reference frames behind buffer
 * pointers that lead either to a script member's elements or to the frame's own motion state.
 * Constructors create the members; in AfterLoad a subclass first binds the buffers it has members
 * for and then calls the base, which fills the pointers still null. Readers can thus use the same
 * pointers for each kind of frame. The base class also owns two default drawings, hidden at first,
 * and shows the frame drawing after loading if the object has no other drawing and a global switch
 * asks for it.
 */
#include "VynModelLib/VynRefFrame.h"

#include <algorithm>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/GivenStorage.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawObject.h"
#include "VynStd/FnParamSupport.h"
#include "base/LogSystem.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynRefFrame)
VYN_IMPLEMENT_CLASS(VynFixedRefFrame)
VYN_IMPLEMENT_CLASS(VynPositionedRefFrame)
VYN_IMPLEMENT_CLASS(VynMovingRefFrame)

namespace {

// Euler parameters of no rotation, scalar part first. euler_ starts here so that it can be read
// before the first update.
constexpr double kUnitEuler[4] = {1.0, 0.0, 0.0, 0.0};

// Points into the member's current element block, so a kept pointer must be fetched again once
// that block is replaced.
double* Elements(VynFloat* value) { return value->GetData()->GetDoubleData(); }

// The switch at the dotted path of the global root, or none.
const VynSwitchVar* GlobalSwitch(const char* path) {
  VynFolder* global = GetGlobalRoot();
  VynObject* object = global ? global->FindObject(path) : nullptr;
  return object && object->IsKindOf(VynSwitchVar::RuntimeClass()) ? static_cast<const VynSwitchVar*>(object) : nullptr;
}

bool DefaultVisibilityOn(const char* classSwitch) {
  const std::string own = std::string("System.Drawing.DefaultVisibility.") + classSwitch;
  // One switch that is On suffices, either the common one or the one for the class; a missing
  // switch counts as not On.
  for (const char* path : {"System.Drawing.DefaultVisibility.AllOnOff", own.c_str()}) {
    const VynSwitchVar* on = GlobalSwitch(path);
    if (on && on->IsOn()) return true;
  }
  return false;
}

// The drawing's Visible switch, when its class has one.
VynSwitchVar* VisibleOf(VynObject* drawing) {
  VynObject* visible = drawing ? drawing->FindMemberByName(ACollectedStr::Get("Visible")) : nullptr;
  return visible && visible->IsKindOf(VynSwitchVar::RuntimeClass()) ? static_cast<VynSwitchVar*>(visible) : nullptr;
}

// Switch data holds states, not numbers: the state of that value is stored.
void SetSwitch(VynSwitchVar* visible, bool on) {
  if (visible) fnparam::SetEnumValue(visible, on ? 1 : 0);
}

AMemberDeclaration Declare(VynFolder* owner, const char* name, TInitialisation initialisation,
                           TEvaluationMoment moment) {
  return {owner, name, initialisation, moment, AMemberAttributes::Normal};
}

}  // namespace

// ---- VynRefFrame ----

VynRefFrame::VynRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechObject(owner, name, std::move(attributes)), euler_(kUnitEuler) {
  viewRefFrame_ =
      NewMember<VynDrawRefFrame>(Declare(this, "viewRefFrame", AMemberAttributes::Optional, AMemberAttributes::Const));
  viewNodes_ = NewMember<VynDrawRefFrameNodes>(
      Declare(this, "viewNodes", AMemberAttributes::Optional, AMemberAttributes::Const));
  // Both drawings start hidden; ShowDefaultDrawing can turn one on after loading.
  SetSwitch(VisibleOf(viewRefFrame_), false);
  SetSwitch(VisibleOf(viewNodes_), false);
  MarkDefaultDrawing(viewRefFrame_);
  MarkDefaultDrawing(viewNodes_);
  // A plain frame's axes are grey; the frame drawing's own yellow is for
  // drawings a model declares.
  SetDrawingColour(viewRefFrame_, {0.65, 0.65, 0.65});
  AddDependentClass(VynDrawRefFrame::RuntimeClass());
  // Private storage until a subclass binds a buffer to a member of its own.
  AllocateUnboundBuffers();
}

VynRefFrame::~VynRefFrame() = default;

uint32_t VynRefFrame::CountSceneNodes() const { return 1 + VynMechObject::CountSceneNodes(); }

void VynRefFrame::CollectDefaultDrawObjects(std::unordered_set<VynObject*>& drawings) const {
  drawings.insert(viewRefFrame_);
  drawings.insert(viewNodes_);
}

void VynRefFrame::AllocateUnboundBuffers() {
  const auto bind = [](double*& buffer, double* slot) {
    // A pointer that is already bound is left alone, so the call can be repeated and a subclass's
    // binding wins over the private slot.
    if (!buffer) buffer = slot;
  };
  bind(pos_, state_.pos);
  bind(vel_, state_.vel);
  bind(acc_, state_.acc);
  bind(eulerBuffer_, state_.euler);
  bind(rot_, state_.rot);
  bind(omega_, state_.omega);
  bind(omegaDot_, state_.omegaDot);
}

// When the member's data can take slot as its storage, member and motion state share the same
// numbers; if not, the buffer points at the member's own elements. Either way, writing through the
// result updates the member without a copy.
double* VynRefFrame::KeepElementsIn(VynFloat* member, double* slot, int count) {
  return UseGivenStorageIfFits<AFloatData>(member->GetData(), slot, count) ? slot : Elements(member);
}

void VynRefFrame::AfterLoad() {
  AllocateUnboundBuffers();
  ApplyDefaultVisibility();
  VynMechObject::AfterLoad();
}

void VynRefFrame::ApplyDefaultVisibility() { ShowDefaultDrawing(viewRefFrame_, "VynRefFrameOnOff"); }

void VynRefFrame::ShowDefaultDrawing(VynObject* drawing, const char* classSwitch) {
  ShowDefaultDrawingOf(this, drawing, classSwitch);
}

void VynRefFrame::ShowDefaultDrawingOf(Vyn3DObject* owner, VynObject* drawing, const char* classSwitch) {
  VynSwitchVar* visible = VisibleOf(drawing);
  // A Visible value given in the model takes precedence over the global switches.
  if (!visible || visible->IsDefinedInModel()) return;
  std::unordered_set<VynObject*> drawings;
  CollectDrawObjects(owner, drawings);
  // The default drawing is for owners with no drawings collected. The global switches can turn it
  // on here but do not turn it off.
  if (drawings.empty() && DefaultVisibilityOn(classSwitch)) SetSwitch(visible, true);
}

void VynRefFrame::HideDrawing(VynObject* drawing) { SetSwitch(VisibleOf(drawing), false); }

void VynRefFrame::SetDrawingColour(VynObject* drawing, const std::array<double, 3>& rgb) {
  VynObject* member = drawing ? drawing->FindMemberByName(ACollectedStr::Get("RGB")) : nullptr;
  if (!member || !member->IsKindOf(VynFloat::RuntimeClass())) return;
  VynFloat* colour = static_cast<VynFloat*>(member);
  // Three values are copied below, so a shorter RGB would be written past its end.
  if (colour->GetData()->GetNumberOfElements() < 3) return;
  std::copy(rgb.begin(), rgb.end(), Elements(colour));
}

void VynRefFrame::UpdateEulerParameters() {
  // The result goes to the frame's cache, and euler_ is redirected there from the constant it
  // started with.
  AMath::Amatrix2eulerpar(GetAxes(), eulerCache_.data());
  euler_ = eulerCache_.data();
}

void VynRefFrame::ResetUpdateStamps() {
  // The stamps have to be reset first, or the updates below could take the old state as current.
  VynMechObject::ResetUpdateStamps();
  if (GetConfigurationState() != 1) return;
  // Stays alive to the end of the function and so covers all four updates, which run from position
  // to force because the later quantities build on the earlier ones.
  const AMechWalkSwitchOff off;
  UpdatePos();
  UpdateVel();
  UpdateAcc();
  UpdateForce();
}

int VynRefFrame::OrthonormalizeAxes(const VynRefFrame* frame, double axes[9]) {
  const double coarse = 1e-4;
  // The first pass uses the coarse tolerance, so small deviations are accepted without a warning.
  // If it changed something, the second pass refines the result with 1e-9. The matrix is altered
  // in place, and 0 is returned when the first pass changed nothing.
  const int changed = AMath::OrthonormalizeRotationMatrix(axes, &coarse);
  if (changed == 0) return 0;
  Log(LogChan::VYNSCRIPT.Warning, "WARNING for %s: Non-orthogonal axes were adjusted.\n",
      GetCompleteName(frame).c_str());
  const double fine = 1e-9;
  return changed + AMath::OrthonormalizeRotationMatrix(axes, &fine);
}

void VynRefFrame::UpdatePosAlongOwnerChain(VynRefFrame* frame) {
  std::vector<VynRefFrame*> chain;
  for (VynRefFrame* at = frame; at;) {
    chain.push_back(at);
    // A frame that is its own base frame ends the walk, even if its owner is a frame too.
    if (at->GetBaseFrame() == at) break;
    at = AsRefFrameOrNull(at->GetOwner());
  }
  // Owners go first because a frame's position may build on its owner's: a node inside a segment
  // gives the chain node, segment, and the segment is updated before the node.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->UpdatePos();
}

void VynRefFrame::SetIdentity(VynMat33* axes) {
  axes->SetAllElements(0.0);
  double* elements = Elements(axes);
  // Indices 0, 4 and 8 are the diagonal of the nine elements.
  elements[0] = elements[4] = elements[8] = 1.0;
}

// ---- VynFixedRefFrame ----

VynFixedRefFrame::VynFixedRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynRefFrame(owner, name, std::move(attributes)) {
  origin_ = NewVec3Member(Declare(this, "Origin", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  origin_->SetAllElements(0.0);
  axes_ = NewMat33Member(Declare(this, "Axes", AMemberAttributes::Optional, AMemberAttributes::DesignVar));
  SetIdentity(axes_);
  // Ties the design update to both members, since UpdateDesign derives the rotation from Axes and
  // the position is read from Origin directly.
  GetUpdDesign()->AddDependency(origin_);
  GetUpdDesign()->AddDependency(axes_);
  pos_ = Elements(origin_);
}

VynFixedRefFrame::~VynFixedRefFrame() = default;

void VynFixedRefFrame::AfterLoad() {
  // The model's value may have replaced the element block since construction.
  pos_ = Elements(origin_);
  VynRefFrame::AfterLoad();
}

void VynFixedRefFrame::UpdateDesign() {
  VynRefFrame::UpdateDesign();
  // The correction works on a copy in rot_, so Axes keeps the numbers the model gave.
  std::copy(Elements(axes_), Elements(axes_) + 9, rot_);
  OrthonormalizeAxes(this, rot_);
  // Taken from the corrected matrix, so the Euler parameters and rot_ describe the same rotation.
  AMath::Amatrix2eulerpar(rot_, eulerBuffer_);
  euler_ = eulerBuffer_;
}

// ---- VynPositionedRefFrame ----

VynPositionedRefFrame::VynPositionedRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynRefFrame(owner, name, std::move(attributes)) {
  VynVar* t = GetTimeVariable();
  // Each row refers to the member pointer itself, so the loop below fills r_, rDot_ and rDDot_.
  const struct {
    VynVec3*& member;
    const char* name;
    TEvaluationMoment moment;
  } rows[] = {{r_, "r", AMemberAttributes::PosVar},
              {rDot_, "rDot", AMemberAttributes::VelVar},
              {rDDot_, "rDDot", AMemberAttributes::AccVar}};
  for (const auto& row : rows) {
    // Denied because the frame computes these values; a model may not set them.
    row.member = NewVec3Member(Declare(this, row.name, AMemberAttributes::Denied, row.moment));
    row.member->SetAllElements(0.0);
    row.member->AddDependency(t);
  }
}

VynPositionedRefFrame::~VynPositionedRefFrame() = default;

void VynPositionedRefFrame::BindPositionBuffers() {
  AMotionState& state = UpdMotionState();
  pos_ = KeepElementsIn(r_, state.pos, 3);
  vel_ = KeepElementsIn(rDot_, state.vel, 3);
  acc_ = KeepElementsIn(rDDot_, state.acc, 3);
}

void VynPositionedRefFrame::AfterLoad() {
  // Binding comes before the base call so that the base set-up already works with the final
  // buffers.
  BindPositionBuffers();
  VynRefFrame::AfterLoad();
}

// ---- VynMovingRefFrame ----

VynMovingRefFrame::VynMovingRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynPositionedRefFrame(owner, name, std::move(attributes)) {
  VynVar* t = GetTimeVariable();
  axes_ = NewMat33Member(Declare(this, "Axes", AMemberAttributes::Denied, AMemberAttributes::PosVar));
  // Identity rather than zeros, so that the axes are a valid rotation before the first position
  // update.
  SetIdentity(axes_);
  omegaMember_ = NewVec3Member(Declare(this, "omega", AMemberAttributes::Denied, AMemberAttributes::VelVar));
  omegaMember_->SetAllElements(0.0);
  omegaDotMember_ = NewVec3Member(Declare(this, "omegaDot", AMemberAttributes::Denied, AMemberAttributes::AccVar));
  omegaDotMember_->SetAllElements(0.0);
  // The casts give the list one common element type, which the loop needs to deduce it.
  for (VynFloat* member :
       {static_cast<VynFloat*>(axes_), static_cast<VynFloat*>(omegaMember_), static_cast<VynFloat*>(omegaDotMember_)})
    member->AddDependency(t);
}

VynMovingRefFrame::~VynMovingRefFrame() = default;

void VynMovingRefFrame::AfterLoad() {
  // Needed here because the last line calls VynRefFrame::AfterLoad directly, passing over the
  // VynPositionedRefFrame version that would otherwise bind these three.
  BindPositionBuffers();
  AMotionState& state = UpdMotionState();
  // Nine elements for the matrix and three for each vector; the count must match the slot in the
  // motion state.
  rot_ = KeepElementsIn(axes_, state.rot, 9);
  omega_ = KeepElementsIn(omegaMember_, state.omega, 3);
  omegaDot_ = KeepElementsIn(omegaDotMember_, state.omegaDot, 3);
  VynRefFrame::AfterLoad();
}
