// Drivers built from parameter functions: the function pick and its checks,
// the sums at the object's time, the motion's and the marker's defaults and
// the marker's hand-over of frames and trajectory to its measure.
#include "VynModelLib/VynKinDriver.h"

#include <algorithm>
#include <stdexcept>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinLinear2.h"
#include "VynModelLib/VynReacForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"

// Computes a driver's d(t) and its first two time derivatives as a start-value part plus the sum
// of the parameter functions picked for it. Loading sizes the outputs to nDim; the DesignVar
// moment then fills open start values, checks the functions and sizes the scratch buffer that
// evaluation needs. Results go both into the arrays the base class subtracts from the measure and
// into the members DriverPos, DriverVel and DriverAcc. The motion differs in its defaults for
// constraint type and reaction, while the marker passes its frames and function to the inner
// Linear and leaves d at zero.
VYN_IMPLEMENT_CLASS(VynKinDriver)
VYN_IMPLEMENT_CLASS(VynKinMotion)
VYN_IMPLEMENT_CLASS(VynKinDriverMarker)

namespace {

using M = AMemberAttributes;

// The constraint-type state Soft (the second of Hard, Soft, ForceDep).
VynEnumState* SoftState() {
  // The first entry is tested before the second is read, so a list that ends at once is not read
  // further. A null result makes VynKinEq fall back to Hard.
  VynEnumState* const* states = VynKinEqType::Table();
  return states != nullptr && states[0] != nullptr ? states[1] : nullptr;
}

}  // namespace

// ---- VynKinDriver ----

VynKinDriver::VynKinDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEqDriver(owner, name, std::move(attributes)),
      functions_(new VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>(this)) {
  GetExpectedMembers().Add(VynParamFun::RuntimeClass(), 0, 0, 0);
  pos0_ = NewMember<VynVector>({this, "DriverPos0", M::Optional, M::DesignVar});
  vel0_ = NewMember<VynVector>({this, "DriverVel0", M::Optional, M::DesignVar});
  acc0_ = NewMember<VynVector>({this, "DriverAcc0", M::Optional, M::DesignVar});
  outputs_[0] = NewMember<VynVector>({this, "DriverPos", M::Denied, M::PosVar});
  outputs_[1] = NewMember<VynVector>({this, "DriverVel", M::Denied, M::VelVar});
  outputs_[2] = NewMember<VynVector>({this, "DriverAcc", M::Denied, M::AccVar});
  // The outputs are computed from the time, and their index is the derivative order: 0 position, 1
  // velocity, 2 acceleration.
  for (VynVector* output : outputs_) output->AddDependency(GetTimeVariable());
}

VynKinDriver::~VynKinDriver() = default;

// Open start values need their nDim zeros before ValidateValuesOfMoment counts the elements. The
// true result reports that the object reacted to the moment.
bool VynKinDriver::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar || GetConfigurationState() != 1) return handled;
  for (VynVector* v : {pos0_, vel0_, acc0_}) ZeroIfOpen(v);
  return true;
}

// The pick is refreshed and copied whatever the moment, but the checks and the sizing of the
// scratch buffer wait for DesignVar.
bool VynKinDriver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::ValidateValuesOfMoment(moment);
  functions_->Refresh();
  picked_.clear();
  for (size_t i = 0; i < functions_->Size(); ++i) picked_.push_back(functions_->GetAt(i));
  if (moment != M::DesignVar) return handled;
  for (VynParamFun* function : picked_) {
    if (!sumsFunctions_) break;
    function->EnsureConfigured();
    std::vector<int32_t> shape = function->GetOutputShape();
    // Exactly one dimension is accepted. With nDim 3 a shape of {3} passes, while {2}, {3, 1} and
    // the empty shape of a scalar raise the error; a scalar is refused even when nDim is 1.
    if (shape.size() == 1 && shape[0] == dim_) continue;
    // The message takes a list of extents ended by -2, so {2} goes out as {2, -2}. That is why
    // shape is a copy.
    shape.push_back(-2);
    AErrorMechSystem_WrongNumberOfDriverCoord(function, this, shape.data(), "").Raise();
  }
  for (VynVector* v : {pos0_, vel0_, acc0_}) CheckDriverCount(v);
  scratch_.assign(static_cast<size_t>(dim_), 0.0);
  return handled;
}

// The base load comes first because the outputs take their length from dim_ and must match the
// arrays it sizes for d.
void VynKinDriver::AfterLoad() {
  VynKinEqDriver::AfterLoad();
  const int32_t shape[] = {dim_, -2};
  for (VynVector* output : outputs_) {
    output->GetData()->SetDimensions(shape);
    output->SetAllElements(0.0);
  }
}

// Starts from the start values' part and adds the functions element by element: a start part of
// {1, 0} with two functions giving {2, 3} and {4, 5} ends as {7, 8}. Both out and scratch_ must
// already hold dim_ values, from AfterLoad and DesignVar respectively.
void VynKinDriver::Evaluate(int order, std::vector<double>& out, VynVector* output) {
  const double t = GetTime();
  AMech::SimpleDriverValues(pos0_->GetData()->GetDoubleData(), vel0_->GetData()->GetDoubleData(),
                            acc0_->GetData()->GetDoubleData(), dim_, t, order, out.data());
  for (VynParamFun* function : picked_) {
    function->EvaluateDerivative(scratch_.data(), t, order);
    for (size_t i = 0; i < out.size(); ++i) out[i] += scratch_[i];
  }
  std::copy(out.begin(), out.end(), output->GetData()->GetDoubleData());
}

void VynKinDriver::EvaluateDriverPos() { Evaluate(0, d_, outputs_[0]); }
void VynKinDriver::EvaluateDriverVel() { Evaluate(1, dVel_, outputs_[1]); }
void VynKinDriver::EvaluateDriverAcc() { Evaluate(2, dAcc_, outputs_[2]); }

// ---- VynKinMotion ----

VynKinMotion::VynKinMotion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinDriver(owner, name, std::move(attributes)) {}

VynKinMotion::~VynKinMotion() = default;

void VynKinMotion::AfterLoad() {
  // Both defaults must be set before the base load, which fills an open CType from the default
  // type. A CType given in the model is kept.
  SetDefaultConstraintType(SoftState());
  GetReaction()->SetDefaultState(VynReacForce::Off);
  VynKinDriver::AfterLoad();
}

// ---- VynKinDriverMarker ----

VynKinDriverMarker::VynKinDriverMarker(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinDriver(owner, name, std::move(attributes)),
      frames_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  // The function is the trajectory of Linear, which checks it.
  sumsFunctions_ = false;
  linear_ = NewMember<VynKinLinear2>({this, "Linear", M::Denied, M::Const});
  // Closes Linear and its members to the model first; Ref is reopened just below, so the two steps
  // cannot be swapped. Ref starts at -1 unless the model sets it.
  SetInitialisationRecursive(*linear_, M::Denied);
  if (VynObject* ref = linear_->FindMemberByName(ACollectedStr("Ref"))) {
    ref->GetMemberAttributes().SetInitialisation(M::Optional);
    if (ref->IsKindOf(VynIntVar::RuntimeClass())) static_cast<VynIntVar*>(ref)->GetData()->SetAt(-1, 0);
  }
  // Adds an entry without a frame; AfterLoad later sets the real count and the frames.
  linear_->AddRefFrame(nullptr);
  linear_->GetRefFramesMember()->AddDependency(GetRefFramesMember());
  // Replaces what the base classes expect: no measures, one or two frames, and at most one
  // function. The old function entry is removed before the one with the new limits is added.
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 2, 0);
  GetExpectedMembers().Remove(VynParamFun::RuntimeClass());
  GetExpectedMembers().Add(VynParamFun::RuntimeClass(), 0, 1, 0);
  linear_->GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
}

VynKinDriverMarker::~VynKinDriverMarker() = default;

asg::ASGCompositeObject* VynKinDriverMarker::CreateSceneNode(asg::ASGContainer* container,
                                                             asg::ASGCompositeObject* parent, bool flag) {
  return CreateDrawnSceneNode(GetDrawNodeMakers().kinDriverMarker, container, parent, flag);
}

// Everything Linear needs is handed over before the base load at the end, which relies on the
// organizer and the default type being set.
void VynKinDriverMarker::AfterLoad() {
  VynIntArray* organizer = GetMeasureOrganizer();
  if (organizer->GetData()->GetNumberOfElements() == 0) {
    const int32_t shape[] = {3, -2};
    organizer->GetData()->SetDimensions(shape);
    // An empty organizer becomes {0, 1, 2}, which selects the three components of Linear in their
    // own order.
    for (int32_t i = 0; i < 3; ++i) organizer->GetData()->SetAt(i, i);
  }
  frames_->Refresh();
  // The count is set before the loop, which then fills the entries by index.
  linear_->SetRefFrameCount(static_cast<int32_t>(frames_->Size()));
  for (size_t i = 0; i < frames_->Size(); ++i) {
    VynRefFrame* frame = frames_->GetAt(i);
    VynConfigFolder::Configure(frame);
    AddReferenceMember(frame, linear_, false);
    linear_->SetRefFrame(frame, static_cast<int32_t>(i));
  }
  GetFunctionPick()->Refresh();
  for (size_t i = 0; i < GetFunctionPick()->Size(); ++i)
    AddReferenceMember(GetFunctionPick()->GetAt(i), linear_, false);
  SetDefaultConstraintType(SoftState());
  GetReaction()->SetDefaultState(VynReacForce::Off);
  VynKinDriver::AfterLoad();
}

// The error to the trajectory is Linear's value: d stays zero.
void VynKinDriverMarker::EvaluateDriverPos() { std::fill(d_.begin(), d_.end(), 0.0); }
// Evaluate is not called for the marker, so its output members keep the zeros written by
// AfterLoad.
void VynKinDriverMarker::EvaluateDriverVel() { std::fill(dVel_.begin(), dVel_.end(), 0.0); }
void VynKinDriverMarker::EvaluateDriverAcc() { std::fill(dAcc_.begin(), dAcc_.end(), 0.0); }
