// The mechanical study: members, time array, collection of the mechanical
// objects, update levels and the load-time state.
#include "VynModelLib/VynMechStudyBase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynOprSetMech.h"
#include "VynModelLib/VynSegKernels.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ExpressionHandler.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueCallback.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DataFileBase.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OperationSettings.h"

// Carries a study from construction through loading to the updates of each step. AfterLoad gathers
// the mechanical objects into typed lists, and the update levels walk those lists. Each position,
// velocity, acceleration or force pass takes a new number from a counter shared by all mechanical
// objects. RefreshForces compares these numbers with the objects' stamps to skip levels that are
// still current, and a change of time makes them count as outdated. ResetToLoadTimePositions
// returns the stamps, time and drivers to the start.
VYN_IMPLEMENT_CLASS(VynMechStudyBase)

AWrapAnalysisModes g_SPLineAnalysisModes;
AWrapAnalysisModes g_SPSheetAnalysisModes;

namespace {

using M = AMemberAttributes;

void Report(const VynObject* on, const char* text, int32_t type) {
  VynErrorInObject_IncompleteCppCodedError(on, text, type).Report();
}

int32_t IntOf(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

double DoubleOf(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

void SetDouble(VynVar* value, double x) { value->GetData()->GetDoubleData()[0] = x; }

// Sets the wrapping modes for its lifetime, back to 0 also on a throw.
class AWrapModeLoadTime {
 public:
  AWrapModeLoadTime() { g_SPLineAnalysisModes.analysisMode = g_SPSheetAnalysisModes.analysisMode = 1; }
  // Writes 0 and not the former value, so one of these must not be nested in another: the inner
  // one would end the outer one's mode early.
  ~AWrapModeLoadTime() { g_SPLineAnalysisModes.analysisMode = g_SPSheetAnalysisModes.analysisMode = 0; }
  // A copy would reset the global modes when it is destroyed, while the first object is still in
  // use.
  AWrapModeLoadTime(const AWrapModeLoadTime&) = delete;
  AWrapModeLoadTime& operator=(const AWrapModeLoadTime&) = delete;
};

}  // namespace

VynMechStudyBase::VynMechStudyBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynTimeStudy(owner, name, std::move(attributes)),
      posHandler_(std::make_unique<AExpressionHandler>(M::PosVar, this, nullptr)),
      velHandler_(std::make_unique<AExpressionHandler>(M::VelVar, this, nullptr)),
      accHandler_(std::make_unique<AExpressionHandler>(M::AccVar, this, nullptr)),
      forceHandler_(std::make_unique<AExpressionHandler>(M::ForceVar, this, nullptr)) {
  // The index has a fixed meaning: 0 serves the constraints, 1 the applied forces, 2 the reactions
  // and 3 the output variables.
  for (auto& engine : engines_) engine = std::make_unique<AVynUpdateEngine>();
  segmentPack_ = std::make_unique<segkernel::ASegmentPack>();
  exclude_ = NewObjectPtrArrayMember({this, "MechObjectExclude", M::Optional, M::Const, M::Normal});
  exclude_->AddAllowedClass(VynMechObject::RuntimeClass());
  tStart_ = NewVarMember({this, "tStart", M::Optional, M::DesignVar, M::Normal});
  tEnd_ = NewVarMember({this, "tEnd", M::Optional, M::DesignVar, M::Normal});
  nStep_ = NewIntVarMember({this, "nStep", M::Optional, M::Const, M::Normal});
  tArray_ = NewVectorMember({this, "tArray", M::Optional, M::DesignVar, M::Normal});
  updTArray_ = NewIntVarMember({this, "Upd_tArray", M::Denied, M::DesignVar, M::System});
  tArrayOnOff_ = NewSwitchVarMember({this, "tArrayOnOff", M::Optional, M::Const, M::Deprecated});
  referenceFrame_ = NewMember<VynOprSetMechStudyRefFrame>({this, "ReferenceFrame", M::Optional, M::Const, M::Normal});
  gravity_ = NewVec3Member({this, "Gravity", M::Optional, M::Const, M::Normal});
  kinematicError_ = NewVarMember({this, "KinematicError", M::Denied, M::OutputVar, M::Normal});
  ekin_ = NewVarMember({this, "Ekin", M::Denied, M::OutputVar, M::Normal});
  epot_ = NewVarMember({this, "Epot", M::Denied, M::OutputVar, M::Normal});
  emech_ = NewVarMember({this, "Emech", M::Denied, M::OutputVar, M::Normal});
  pmech_ = NewVarMember({this, "Pmech", M::Denied, M::OutputVar, M::Normal});
  auto* replay = NewMember<VynOperationReplay>({this, "Replay", M::Denied, M::Const, M::Normal});
  replay_ = replay;
  VynEnumState* low = FindGlobalState("PriorityLow");
  // The low priority is set only if both the settings and the global state are found; otherwise
  // the replay keeps the priority it has.
  if (VynOprSetUI* settings = replay->GetSettings(); settings != nullptr && low != nullptr)
    settings->GetDisplayPriority()->GetData()->SetAt(low, 0);

  tStart_->SetAllElements(0.0);
  tEnd_->SetAllElements(1.0);
  // With the default times 0 and 1, the 101 steps lie 0.01 apart.
  nStep_->GetData()->SetInt(101, 0);
  nStep_->SetCodeInitialisationKind(1);
  updTArray_->GetData()->SetInt(0, 0);
  // The time array is derived through a hidden counter: it depends on the three inputs, its update
  // function fills tArray, and tArray names it as its source. A new input to the time array must
  // be added here as well.
  for (VynValue* input :
       {static_cast<VynValue*>(nStep_), static_cast<VynValue*>(tStart_), static_cast<VynValue*>(tEnd_)})
    updTArray_->AddDependency(input);
  updTArray_->SetUpdateFunction(this, &VynMechStudyBase::UpdateTimeArray);
  tArray_->AddDependencyAndUpdateSource(updTArray_);
  kinematicError_->SetAllElements(0.0);
  kinematicError_->AddDependency(GetTime());
  // The energies and the power are filled in UpdateOutput, so their update source is the study's
  // output update.
  for (VynVar* value : {ekin_, epot_, emech_, pmech_}) {
    value->SetAllElements(0.0);
    value->AddDependencyAndUpdateSource(GetUpdOutput());
  }
}

// The objects belong to their folders and may be gone already: only the
// study's own arrays are released here.
VynMechStudyBase::~VynMechStudyBase() { FreeWorkArrays(); }

// ---- Time array ----

void VynMechStudyBase::UpdateTimeArray() {
  // A time array given by the model is left alone; SetTimeArrayFrom then reads it when the design
  // values are validated.
  if (tArray_->IsDefinedInModel()) return;
  // The same lower limit of 1 sizes the array in OnEvaluationMomentStart. The two must agree,
  // because n values are written below without a size check.
  const int32_t n = std::max(IntOf(nStep_), 1);
  const double start = DoubleOf(tStart_);
  const double end = DoubleOf(tEnd_);
  timeStepCount_ = n;
  times_ = tArray_->GetData()->GetDoubleData();
  firstTime_ = loadTime_ = start;
  lastTime_ = end;
  if (start > end) Report(tEnd_, "tEnd is smaller than tStart.", 5);
  double* t = tArray_->GetData()->GetDoubleData();
  if (n > 1) {
    // With start 0, end 2 and 5 steps, i = 1 gives 1/4·2 + 0 = 0.5. A single step is handled
    // apart, as n − 1 would divide by zero.
    for (int32_t i = 0; i < n; ++i)
      t[i] = (static_cast<double>(i) / static_cast<double>(n - 1)) * (end - start) + start;
    // Stored directly, so that rounding in the formula cannot move the last time off tEnd.
    t[n - 1] = end;
  } else {
    t[0] = start;
  }
  // The value only counts the rebuilds; the times themselves are in tArray.
  updTArray_->GetData()->SetInt(IntOf(updTArray_) + 1, 0);
}

void VynMechStudyBase::SetTimeArrayFrom(const VynVector* array) {
  const auto* data = array->GetData();
  timeStepCount_ = data->GetNumberOfElements();
  // The pointer borrows the array's storage. If the array is resized, this must be called again
  // before times_ is read.
  times_ = data->GetDoubleData();
  // The load time is the first time of the array, whether computed or given by the model; an empty
  // array gives 0 for both ends.
  firstTime_ = loadTime_ = timeStepCount_ > 0 ? times_[0] : 0.0;
  lastTime_ = timeStepCount_ > 0 ? times_[timeStepCount_ - 1] : 0.0;
}

bool VynMechStudyBase::OnEvaluationMomentStart(TEvaluationMoment moment) {
  switch (moment) {
    case M::DesignVar:
      if (!tArray_->IsDefinedInModel()) {
        // The array gets its size when the design moment starts, before UpdateTimeArray writes
        // into it. An array given by the model keeps its own size.
        const int32_t shape[] = {std::max(IntOf(nStep_), 1), -2};
        tArray_->GetData()->SetDimensions(shape);
      }
      return true;
    case M::TimeVar:
      // The clock is put to tStart before the time-dependent values are evaluated.
      SetTime(DoubleOf(tStart_));
      return true;
    case M::PosVar:
      return true;
    case M::OutputVar:
      UpdateOutputVariables();
      return true;
    default:
      return false;
  }
}

bool VynMechStudyBase::ValidateValuesOfMoment(TEvaluationMoment moment) {
  // The base class checks first in every case; its answer is returned only for moments that are
  // not handled here.
  const bool handled = VynTimeStudy::ValidateValuesOfMoment(moment);
  if (moment == M::Const) {
    if (IntOf(nStep_) < 1)
      Report(nStep_, "Less than 1 analysis step is not allowed. The study will be initialized with a single step.", 4);
    // Before the time array is sized by it: each step takes its time, the
    // recorded time and its state count whatever else the output records.
    else if (!tArray_->IsDefinedInModel())
      CheckStepStorage(IntOf(nStep_), 2.0 * sizeof(double));
    return true;
  }
  if (moment != M::DesignVar) return handled;
  if (tArray_->IsDefinedInModel() &&
      (nStep_->IsDefinedInModel() || tStart_->IsDefinedInModel() || tEnd_->IsDefinedInModel()))
    Report(tArray_, "When tArray is initialized, tStart, tEnd and nStep is ignored.", 2);
  // Read again for both sources, so the step count, the times and the load time describe the array
  // that will really be used.
  SetTimeArrayFrom(tArray_);
  // Written as i + 1 < count so that arrays of zero or one element pass. Equal neighbours are
  // reported too: 0, 1, 1 fails at i = 1.
  for (int32_t i = 0; i + 1 < timeStepCount_; ++i)
    if (times_[i] >= times_[i + 1]) Report(tArray_, "tArray must contain growning numbers.", 5);
  return true;
}

// ---- Output ----

void VynMechStudyBase::UpdateOutput() {
  double kinetic = 0.0, potential = 0.0, power = 0.0;
  // Sums over all collected objects, not just the segments, so any object can contribute energy or
  // power. The totals are stored before the base class updates its output.
  for (VynMechObject* object : all_) {
    kinetic += object->GetEkin();
    potential += object->GetEpot();
    power += object->GetPmech();
  }
  SetDouble(ekin_, kinetic);
  SetDouble(epot_, potential);
  SetDouble(pmech_, power);
  SetDouble(emech_, kinetic + potential);
  VynTimeStudy::UpdateOutput();
}

VynObject* VynMechStudyBase::GetStepCountMember() {
  // The member that decides the number of steps: the array if the model gives one, otherwise
  // nStep.
  return tArray_->IsDefinedInModel() ? static_cast<VynObject*>(tArray_) : nStep_;
}

void VynMechStudyBase::ResetOutput() {
  // The abscissa is sized from the actual array length, which can differ from nStep when the model
  // gives tArray itself.
  GetOutput()->GetAbscissa()->SetStepCountFor(GetTime(), timeStepCount_);
  VynTimeStudy::ResetOutput();
}

void VynMechStudyBase::UpdateOutputVariables() {
  engines_[3]->CallAll();
  auto* operations = GetOperations();
  for (size_t i = 0; i < operations->Size(); ++i) operations->GetAt(i)->UpdateStepOutput();
  VynTimeStudy::UpdateOutputVariables();
}

void VynMechStudyBase::UpdateDesignVariables() {
  VynTimeStudy::UpdateDesignVariables();
  // Set after the base class has updated the design values, to note that they may have changed.
  designChanged_ = true;
}

bool VynMechStudyBase::IsTimeVariable(const VynValue* value) const {
  // Besides the study's own time, a value named t that belongs to a mechanical object counts as
  // time, since SetTime passes the time on to those objects. A value without an owner does not.
  if (value == GetTime()) return true;
  const VynFolder* owner = value->GetOwner();
  return owner != nullptr && owner->IsKindOf(VynMechObject::RuntimeClass()) &&
         std::strcmp(value->GetName().CStr(), "t") == 0;
}

// After this call no position or velocity counts as current, so a RefreshForces that follows runs
// both levels again until they have been updated at the new time.
void VynMechStudyBase::SetTime(double time) {
  // Drivers and time-dependent values move with the time.
  ForgetSweeps();
  for (VynMechObject* object : all_) object->SetTime(time);
  VynTimeStudy::SetTime(time);
}

void VynMechStudyBase::EvaluateTimeDependents() {
  VynTimeStudy::EvaluateTimeDependents();
  // The handlers run in the order position, velocity, acceleration, force, the order in which the
  // levels build on each other.
  for (AExpressionHandler* handler : {posHandler_.get(), velHandler_.get(), accHandler_.get(), forceHandler_.get()})
    handler->Update();
}

void VynMechStudyBase::RegisterHandlerObjects(AExpressionHandler* handler) {
  // Uses all_, so it must run after the objects have been collected; AfterLoad calls it once for
  // each of the four handlers.
  for (VynMechObject* object : all_) AttachExpressionHandler(handler, object);
  VynTimeStudy::RegisterHandlerObjects(handler);
}

VynRefFrame* VynMechStudyBase::GetReferenceFrame() const { return referenceFrame_->GetRefFrame(); }

void VynMechStudyBase::GetGravity(double gravity[3]) const {
  const double* g = gravity_->GetData()->GetDoubleData();
  const VynRefFrame* frame = GetReferenceFrame();
  if (frame == nullptr) {
    std::copy(g, g + 3, gravity);
    return;
  }
  const double* A = frame->GetAxes();
  // The model gives gravity in the reference frame, and the frame's axes, stored row by row, turn
  // it into global directions. With a frame turned 90 degrees about z, the rows are (0, −1, 0),
  // (1, 0, 0), (0, 0, 1), and (0, −9.81, 0) becomes (9.81, 0, 0).
  for (int i = 0; i < 3; ++i) gravity[i] = A[3 * i] * g[0] + A[3 * i + 1] * g[1] + A[3 * i + 2] * g[2];
}

// ---- Collection ----

void VynMechStudyBase::AfterLoad() {
  std::vector<VynMechObject*> candidates;
  AClassCollector collector;
  CollectObjectsOfClassInTree(this, VynMechObject::RuntimeClass(), collector);
  for (VynObject* object : collector.result) candidates.push_back(static_cast<VynMechObject*>(object));
  // Kept as a separate list so that VisitObject can tell the study's own segments from others.
  std::vector<VynSeg*> segments;
  for (VynMechObject* object : candidates)
    if (object->IsKindOf(VynSeg::RuntimeClass())) segments.push_back(static_cast<VynSeg*>(object));
  // Objects are configured before they are collected, so the lists are built from the configured
  // state.
  for (VynMechObject* object : candidates) {
    VynConfigFolder::Configure(object);
    AddConfigDependency(object);
  }
  // Must come before the lists are emptied, because all_ is the only record of what an earlier
  // load claimed. An object still marked as owned would be skipped by VisitObject and be lost from
  // the study.
  for (VynMechObject* object : all_) object->SetOwningStudy(nullptr);
  ClearObjectLists();
  CollectObjects(candidates, segments);
  SetUpSystem();
  VynTimeStudy::AfterLoad();
  for (AExpressionHandler* handler : {posHandler_.get(), velHandler_.get(), accHandler_.get(), forceHandler_.get()})
    RegisterHandlerObjects(handler);
  // Whether a force may be kept depends on the expressions in the handlers, so anything found
  // before they were registered is dropped.
  refreshableFound_ = false;
}

void VynMechStudyBase::ClearObjectLists() {
  refreshableFound_ = false;
  refreshable_.clear();
  reached_.clear();
  all_.clear();
  measures_.clear();
  fixedFrames_.clear();
  segments_.clear();
  segmentPack_->Forget();
  forgotten_.clear();
  joints_.clear();
  drivers_.clear();
  kinEqs_.clear();
  appliedForces_.clear();
  reactions_.clear();
  reactionFirst_.clear();
  forceConstraints_.clear();
  forceArrays_.clear();
}

void VynMechStudyBase::AddObject(VynMechObject* object) {
  // The tests are independent, so one object can enter several lists. The order of calls becomes
  // the order within each list, and with it the order of rows in the vectors and Jacobians.
  all_.push_back(object);
  const auto is = [object](const VynRuntimeClass* record) { return object->IsKindOf(record); };
  // The cast is made before the type is known, so the pointer is used only after a test has
  // passed. Joints and drivers are taken to be measures as well.
  auto* measure = static_cast<VynKinMeasureBase*>(object);
  if (is(VynKinMeasureBase::RuntimeClass())) measures_.push_back(measure);
  if (is(VynFixedRefFrame::RuntimeClass())) fixedFrames_.push_back(object);
  if (is(VynSeg::RuntimeClass())) segments_.push_back(static_cast<VynSeg*>(object));
  if (is(VynJoint::RuntimeClass())) joints_.push_back(measure);
  if (is(VynKinEqDriver::RuntimeClass())) drivers_.push_back(measure);
  if (is(VynKinEq::RuntimeClass())) kinEqs_.push_back(static_cast<VynKinEq*>(object));
  if (is(VynAppliedForce::RuntimeClass())) appliedForces_.push_back(static_cast<VynAppliedForce*>(object));
  if (is(VynReacForce::RuntimeClass())) reactions_.push_back(static_cast<VynReacForce*>(object));
  if (is(VynForceConstraint::RuntimeClass())) forceConstraints_.push_back(object);
}

void VynMechStudyBase::VisitObject(VynMechObject* object, const std::vector<VynSeg*>& segments, bool follow) {
  // During collection the owning study doubles as a visited mark, so an object that is met twice
  // is taken once.
  if (object == nullptr || object->GetOwningStudy() == this) return;
  if (follow)
    for (VynMechObject* parent : std::vector<VynMechObject*>(object->GetParents())) VisitObject(parent, segments, true);
  if (object->GetOwningStudy() == this) return;
  if (object->IsKindOf(VynSeg::RuntimeClass()) &&
      std::find(segments.begin(), segments.end(), static_cast<VynSeg*>(object)) == segments.end()) {
    // A segment missing from the list gets a warning and stays out of reached_. It is still marked
    // below, so the warning comes once.
    AWarningMechSystem_SegmentForgottenInStudy(this, object).Report();
    forgotten_.push_back(static_cast<VynSeg*>(object));
  } else {
    reached_.push_back(object);
  }
  object->SetOwningStudy(this);
}

namespace {

void ClearMarkerOf(VynObject* object, const IMechStudy* study) {
  if (object == nullptr || !object->IsKindOf(VynMechObject::RuntimeClass())) return;
  auto* mech = static_cast<VynMechObject*>(object);
  // Clears only this study's mark; an object claimed by another study keeps its owner.
  if (mech->GetOwningStudy() == study) mech->SetOwningStudy(nullptr);
}

void ClearMarkersIn(const VynObjectPtrArray* array, const IMechStudy* study) {
  const auto* data = array->GetData();
  for (int32_t i = 0; data != nullptr && i < data->GetNumberOfElements(); ++i) ClearMarkerOf(data->At(i).object, study);
}

// The objects declared inside the folder, at any depth; what references
// inside it point to stays in the study.
void ClearMarkersDeclaredIn(const VynFolder* folder, const IMechStudy* study) {
  for (VynObject* member : folder->GetMembers()) {
    if (member == nullptr || member->IsRefObject()) continue;
    ClearMarkerOf(member, study);
    if (auto* sub = dynamic_cast<VynFolder*>(member)) ClearMarkersDeclaredIn(sub, study);
  }
}

}  // namespace

void VynMechStudyBase::CollectObjects(const std::vector<VynMechObject*>& candidates,
                                      const std::vector<VynSeg*>& segments) {
  for (VynMechObject* object : candidates) VisitObject(object, segments, false);
  for (VynMechObject* object : candidates) VisitObject(object, segments, true);
  // Objects are excluded by taking their mark away again: first those in the study's own list,
  // then those that each excluder lists or declares. This has to follow the marking.
  ClearMarkersIn(exclude_, this);
  AClassCollector excluders;
  CollectObjectsOfClassInTree(this, VynMechObjectExcluder::RuntimeClass(), excluders);
  for (VynObject* found : excluders.result) {
    auto* excluder = static_cast<VynMechObjectExcluder*>(found);
    ClearMarkersIn(excluder->GetObjects(), this);
    ClearMarkersDeclaredIn(excluder, this);
  }
  // What is still marked enters the typed lists, in the order in which it was reached.
  for (VynMechObject* object : reached_)
    if (object->GetOwningStudy() == this) AddObject(object);
  // Collection leaves no object owned, so studies that share objects do not take them from each
  // other at load. ClaimObjects sets the owner when it is needed.
  for (VynMechObject* object : all_) object->SetOwningStudy(nullptr);
}

void VynMechStudyBase::ClaimObjects() {
  for (VynMechObject* object : all_) object->SetOwningStudy(this);
}

// ---- Update levels ----

int32_t VynMechStudyBase::NextSweep() {
  // The counter is shared, so a value other than the one this study took last means that something
  // else has run a sweep or reset it. The objects may have moved since, and no level counts as
  // current. If the last number was 7 and the counter reads 9, the sweeps are forgotten and 10 is
  // handed out.
  if (VynMechObject::EvaluationCounter != lastSweep_) ForgetSweeps();
  lastSweep_ = ++VynMechObject::EvaluationCounter;
  return lastSweep_;
}

// Sweep numbers are positive, so −1 matches no stamp, and the tests for >= 0 in SweepForces fail.
void VynMechStudyBase::ForgetSweeps() { positionSweep_ = velocitySweep_ = -1; }

void VynMechStudyBase::UpdatePositions() {
  positionSweep_ = NextSweep();
  // Velocities computed before the new positions belong to the old ones.
  velocitySweep_ = -1;
  // Fixed frames come first, then segments, then constraints, so that each group finds the poses
  // it builds on up to date.
  for (VynMechObject* frame : fixedFrames_) frame->UpdatePos();
  for (VynSeg* segment : segments_) segment->UpdatePos();
  for (VynKinEq* constraint : kinEqs_) constraint->UpdatePos();
}

void VynMechStudyBase::UpdateVelocities() {
  // The position sweep stays recorded, as new velocities do not move anything.
  velocitySweep_ = NextSweep();
  for (VynSeg* segment : segments_) segment->UpdateVel();
  for (VynKinEq* constraint : kinEqs_) constraint->UpdateVel();
}

void VynMechStudyBase::UpdateAccelerations() {
  // The number is not stored: the force sweep asks only about positions and velocities, so
  // accelerations are never kept.
  NextSweep();
  for (VynSeg* segment : segments_) segment->UpdateAcc();
  for (VynKinEq* constraint : kinEqs_) constraint->UpdateAcc();
}

void VynMechStudyBase::UpdateForces() { SweepForces(false); }

void VynMechStudyBase::RefreshForces() {
  // A size that does not match the two lists also calls for a new search, since SweepForces reads
  // one flag for each force.
  if (!refreshableFound_ || refreshable_.size() != appliedForces_.size() + reactions_.size()) FindRefreshableForces();
  SweepForces(true);
}

void VynMechStudyBase::SweepForces(bool keepCurrent) {
  // Taken before the comparisons below: if another study has used the counter, this call forgets
  // the sweeps, and nothing is kept.
  NextSweep();
  for (VynSeg* segment : segments_) segment->UpdateForce();
  for (VynKinEq* constraint : kinEqs_) constraint->UpdateForce();
  // Numbers the forces across both lists. It moves on only when keepCurrent is true, so a full
  // update never reads refreshable_, which may still be empty then.
  size_t i = 0;
  const auto force = [this, keepCurrent, &i](VynMechObject* object) {
    // The stamps say the levels ran at the sweeps; the positions and
    // velocities they read have not moved since, so running them again
    // would compute the same numbers. A velocity is only kept over a kept
    // position: one computed before the position was brought up to date
    // read the old position.
    const bool keepPos = keepCurrent && refreshable_[i++] != 0 && positionSweep_ >= 0 &&
                         object->GetStamp(EMechLevel::Pos) == positionSweep_;
    // With positions from sweep 12 and velocities from sweep 13, an object stamped 12 and 13 runs
    // only its force level. One stamped 11 for its position runs all three, even if its velocity
    // stamp is 13.
    const bool keepVel = keepPos && velocitySweep_ >= 0 && object->GetStamp(EMechLevel::Vel) == velocitySweep_;
    if (!keepPos) object->UpdatePos();
    if (!keepVel) object->UpdateVel();
    object->UpdateForce();
  };
  // Applied forces go first, then reactions: the order in which FindRefreshableForces stored the
  // flags.
  for (VynAppliedForce* applied : appliedForces_) force(applied);
  for (VynReacForce* reaction : reactions_) force(reaction);
  // The handler runs the force level of every object it holds before it
  // evaluates the moment's expressions: those the sweep has just run are
  // not run twice.
  const AHandledForceSweep handled;
  forceHandler_->Update();
}

namespace {

// Whether a value of the folder, of its non-mechanical sub-folders or behind
// its references to values is among the given ones. Mechanical members are
// left to the caller, which visits them as objects of their own.
bool HoldsAnyOf(const VynFolder* folder, const std::unordered_set<const VynValue*>& values) {
  for (VynObject* member : folder->GetMembers()) {
    if (member == nullptr) continue;
    if (member->IsRefObject()) {
      const VynValue* target = AsVynValue(member->GetReferenceTarget());
      if (target != nullptr && values.count(target) != 0) return true;
      continue;
    }
    if (const VynValue* value = AsVynValue(member)) {
      if (values.count(value) != 0) return true;
      continue;
    }
    if (member->IsKindOf(VynMechObject::RuntimeClass())) continue;
    if (const auto* sub = dynamic_cast<const VynFolder*>(member); sub != nullptr && HoldsAnyOf(sub, values))
      return true;
  }
  return false;
}

}  // namespace

// The position and velocity handlers run their objects' levels before they
// evaluate their expressions, so a level that reads such an expression's
// value may have read the one before. Such an object, found among the
// mechanical objects its levels walk (and their owners, whose poses the
// nodes read), is never kept.
void VynMechStudyBase::FindRefreshableForces() {
  // Collects the values that the position and velocity handlers evaluate after the levels have
  // run; reading one of them rules an object out.
  std::unordered_set<const VynValue*> late;
  for (const AExpressionHandler* handler : {posHandler_.get(), velHandler_.get()})
    for (const VynValue* value : handler->GetEvaluatedValues()) late.insert(value);
  std::vector<VynMechObject*> pending;
  std::unordered_set<const VynMechObject*> seen;
  const auto readsOnlyMechanicalState = [&](VynMechObject* root) {
    // Without such expressions there is nothing to read too early, and the walk is skipped.
    if (late.empty()) return true;
    pending.assign(1, root);
    seen.clear();
    seen.insert(root);
    // Follows dependencies and owners with an explicit stack. An object and its owner can lead
    // back to each other, so the seen set is what makes the walk end.
    while (!pending.empty()) {
      VynMechObject* object = pending.back();
      pending.pop_back();
      if (HoldsAnyOf(object, late)) return false;
      const auto visit = [&](VynObject* next) {
        if (next == nullptr || !next->IsKindOf(VynMechObject::RuntimeClass())) return;
        auto* mech = static_cast<VynMechObject*>(next);
        if (seen.insert(mech).second) pending.push_back(mech);
      };
      auto* dependencies = object->GetDependencyList();
      for (size_t k = 0; k < dependencies->Size(); ++k) visit(dependencies->GetAt(k));
      // The owner is followed only if it is a mechanical object, so the walk does not climb into
      // the study's plain folders.
      visit(object->GetOwner());
    }
    return true;
  };
  refreshable_.clear();
  // One flag per force, applied forces before reactions, as SweepForces counts them.
  for (VynAppliedForce* applied : appliedForces_) refreshable_.push_back(readsOnlyMechanicalState(applied) ? 1 : 0);
  for (VynReacForce* reaction : reactions_) refreshable_.push_back(readsOnlyMechanicalState(reaction) ? 1 : 0);
  refreshableFound_ = true;
}

void VynMechStudyBase::ResetToLoadTimePositions() {
  // Numbering starts over, so an old stamp could equal a new sweep's number and pass as current.
  // That is why the recorded sweeps and the stamps of all objects are reset along with the
  // counter.
  VynMechObject::EvaluationCounter = 0;
  ForgetSweeps();
  for (VynSeg* segment : segments_) segment->CallResetUpdateStamps();
  for (VynMechObject* object : all_)
    if (!object->IsKindOf(VynSeg::RuntimeClass())) object->CallResetUpdateStamps();
  // Comes before the drivers are evaluated, because their values depend on the time.
  SetTime(loadTime_);
  // The drivers hold their values at the load time now: each measured
  // coordinate starts from the value its driver asks for.
  for (VynKinMeasureBase* measure : drivers_) {
    auto* driver = static_cast<VynKinEqDriver*>(measure);
    driver->EvaluateDriverPos();
    const std::span<const double> values = driver->GetDriverPos();
    // One approximate position per driven component. The position handler runs after this, so its
    // expressions see the starting values.
    for (size_t j = 0; j < values.size(); ++j) driver->SetApproxPos(values[j], static_cast<int32_t>(j));
  }
  {
    // The inner block limits the wrapping modes to these two handler updates; they are back to 0
    // before the function goes on.
    AWrapModeLoadTime modes;
    posHandler_->Update();
    velHandler_->Update();
  }
  freshStart_ = true;
}
