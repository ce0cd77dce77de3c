// The run protocol of mechanical operations and their sub-processes.
#include "VynModelLib/VynMechOpr.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <ostream>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/OperationHost.h"
#include "VynStd/OperationSettings.h"
#include "base/LogStream.h"
#include "math/opt/SolverErrVal.h"

// Runs an analysis on a mechanical study, framed by optional operations before and after it, and
// reports its progress as counted steps. A run first settles which preparations it must do itself,
// then does them, runs the pre-operations, the analysis and the post-operations, and measures the
// time taken. Replay of stored steps depends on the output state noted by RecordOutputState still
// being the current one. The study pointer is shared by these classes and may be null, so it is
// tested before use.
VYN_IMPLEMENT_CLASS(VynMechOprBase)
VYN_IMPLEMENT_CLASS(VynMechOpr)
VYN_IMPLEMENT_CLASS(VynMechOprSubProcess)
VYN_IMPLEMENT_CLASS(VynMechOprDeprecated)

namespace {

using M = AMemberAttributes;

// Null for a missing owner or one of another class, which makes the cast valid whenever it is
// reached.
VynMechStudyBase* OwnerAsMechStudy(VynFolder* folder) {
  return folder != nullptr && folder->IsKindOf(VynMechStudyBase::RuntimeClass())
             ? static_cast<VynMechStudyBase*>(folder)
             : nullptr;
}

// The steady clock never runs backwards, so a change of the system time cannot distort a measured
// run.
int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Does nothing when the operation has no settings or the state is not found.
void SetLowPriority(VynOperation* operation) {
  VynEnumState* low = FindGlobalState("PriorityLow");
  if (VynOprSetUI* settings = operation->GetSettings(); settings != nullptr && low != nullptr)
    settings->GetDisplayPriority()->GetData()->SetAt(low, 0);
}

// A non-null result implies that the study and its output exist too; callers rely on this.
VynAbscissaFolder* StudyAbscissa(VynMechStudyBase* study) {
  VynOutputFolder* output = study != nullptr ? study->GetOutput() : nullptr;
  return output != nullptr ? output->GetAbscissa() : nullptr;
}

}  // namespace

// ---- VynMechOprBase ----

VynMechOprBase::VynMechOprBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)), study_(OwnerAsMechStudy(owner)), displayName_(name.CStr()) {
  // Only the displayed name changes: "My_Run" is shown as "My Run".
  std::replace(displayName_.begin(), displayName_.end(), '_', ' ');
  GetAcceptedOwners().Add(VynMechStudyBase::RuntimeClass(), true);
}

VynMechOprBase::~VynMechOprBase() = default;

void VynMechOprBase::UpdateDesignVariables() {
  if (study_) study_->UpdateDesignVariables();
}

void VynMechOprBase::ResetToLoadTimePositions() {
  if (study_) study_->ResetToLoadTimePositions();
}

// ---- VynMechOpr ----

VynMechOpr::VynMechOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechOprBase(owner, name, std::move(attributes)) {
  // Both sub-processes are created with the operation, so Execute uses them without null checks
  // and asks only whether they hold operations.
  preOperation_ = NewMember<VynMechOprSubProcess>({this, "PreOperation", M::Optional, M::Const, M::Normal});
  postOperation_ = NewMember<VynMechOprSubProcess>({this, "PostOperation", M::Optional, M::Const, M::Normal});
  SetLowPriority(preOperation_);
  SetLowPriority(postOperation_);
}

VynMechOpr::~VynMechOpr() = default;

void VynMechOpr::PrintSummary(std::ostream& os) {
  // The time is kept in milliseconds: 2500 prints as 2.5.
  os << "Total simulation time: " << static_cast<double>(runTime_) / 1000.0 << "\n";
}

void VynMechOpr::Execute(Control* control) {
  BeginOperation(control, GetDisplayName().c_str());
  PrepareRun();
  const int32_t n = GetStepCount();
  bool design = false;
  bool reset = false;
  // A negative step count announces 0 steps and leaves both flags false, so this operation does
  // neither the design update nor the reset; the analysis and the sub-processes still run.
  if (n < 0) {
    if (control) GetOperationHost().SetSubStepCount(control, 0);
  } else {
    // The work is left to the pre-operations when their first operation asks for it itself, which
    // avoids doing it twice.
    design = NeedsDesignUpdate() && !preOperation_->NeedsDesignUpdate();
    reset = NeedsLoadTimeReset() && !preOperation_->NeedsLoadTimeReset();
    // Each preparation counts as one step: 10 analysis steps with both give 12.
    if (control) GetOperationHost().SetSubStepCount(control, n + (design ? 1 : 0) + (reset ? 1 : 0));
  }
  runTime_ = 0;
  runStart_ = SteadyMilliseconds();
  // Cleared after the needs above were asked and before any work, so a change marked during the
  // run is not wiped out.
  if (study_) study_->SetDesignChanged(false);
  if (design) {
    BeginStep(control, nullptr);
    UpdateDesignVariables();
    EndStep(control, "Design variables have been updated.", true);
  }
  if (reset) {
    BeginStep(control, nullptr);
    ResetToLoadTimePositions();
    EndStep(control, "Load-time positions have been re-established.", true);
  }
  if (preOperation_->GetOperationCount() > 0) preOperation_->Execute(control);
  DoAnalysis(control);
  if (postOperation_->GetOperationCount() > 0) postOperation_->Execute(control);
  const int64_t now = SteadyMilliseconds();
  // Moving runStart_ along with the sum keeps the same interval from being counted twice.
  runTime_ += now - runStart_;
  runStart_ = now;
  EndOperation(control, nullptr);
}

void VynMechOpr::RecordOutputState() {
  // Without an abscissa the earlier recorded state is kept.
  if (VynAbscissaFolder* abscissa = StudyAbscissa(study_)) recordedState_ = abscissa->GetCurrentState();
}

bool VynMechOpr::HasOutputData() {
  VynAbscissaFolder* abscissa = StudyAbscissa(study_);
  return replayCapable_ && abscissa != nullptr && abscissa->GetCurrentState() > 0;
}

bool VynMechOpr::IsTimeStepReady(int32_t step) {
  VynAbscissaFolder* abscissa = StudyAbscissa(study_);
  // A step counts as ready only while the abscissa is still in the recorded state; once that state
  // moves on, stored steps are refused. study_ needs no test here because the abscissa was reached
  // through it.
  return abscissa != nullptr && abscissa->GetCurrentState() == recordedState_ &&
         study_->GetOutput()->IsStepOfCurrentState(step);
}

bool VynMechOpr::LoadTimeStep(int32_t step) {
  if (!replayCapable_ || study_ == nullptr || study_->GetOutput() == nullptr || !IsTimeStepReady(step)) return false;
  return LoadTimeStepFromOutput(this, study_->GetOutput(), step);
}

int32_t VynMechOpr::GetTimeStepCount() {
  VynAbscissaFolder* abscissa = StudyAbscissa(study_);
  return abscissa != nullptr ? abscissa->GetStateCountData()->GetData()->GetNumberOfElements() : 0;
}

// The two recognised solver errors have messages of their own; any other error is raised together
// with its step number.
void VynMechOpr::ReportAnalysisFailure(int32_t step, const t_ErrVal& error) {
  if (error.IsSameAs(AMath::SolverErr::KinIndeterminate())) {
    AErrorMechSystem_KinematicallyIndeterminate(this, "", false).Report();
  } else if (error.IsSameAs(AMath::SolverErr::KinOverConstrained())) {
    AErrorMechSystem_KinematicallyOverconstrained(this, "", false).Report();
  } else {
    AErrorMechSystem_KinematicAnalysisFailed(this, step, error).Raise();
  }
}

// ---- VynMechOprSubProcess ----

VynMechOprSubProcess::VynMechOprSubProcess(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechOprBase(owner, name, std::move(attributes)),
      operations_(new VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>(this)) {
  // A sub-process is usually owned by an operation, so the base constructor finds no study and the
  // owner's owner is tried. The search goes no further up.
  if (study_ == nullptr && owner != nullptr) study_ = OwnerAsMechStudy(owner->GetOwner());
  GetAcceptedOwners().Add(VynMechOprBase::RuntimeClass(), true);
}

VynMechOprSubProcess::~VynMechOprSubProcess() = default;

VynMechOprBase* VynMechOprSubProcess::FirstMechOperation() {
  if (operations_->Size() == 0) return nullptr;
  VynOperation* first = operations_->GetAt(0);
  // If the first operation is not a mechanical one, both needs below are answered with false and
  // the enclosing operation does the preparation itself.
  return first->IsKindOf(VynMechOprBase::RuntimeClass()) ? static_cast<VynMechOprBase*>(first) : nullptr;
}

// Only the first operation counts, since by the time a later one updated the design the first
// would already have run.
bool VynMechOprSubProcess::NeedsDesignUpdate() {
  VynMechOprBase* first = FirstMechOperation();
  return first != nullptr && first->NeedsDesignUpdate();
}

bool VynMechOprSubProcess::NeedsLoadTimeReset() {
  VynMechOprBase* first = FirstMechOperation();
  return first != nullptr && first->NeedsLoadTimeReset();
}

void VynMechOprSubProcess::Execute(Control* control) {
  BeginOperation(control, GetDisplayName().c_str());
  const size_t count = operations_->Size();
  // Each contained operation is one step, run in member order; an empty list announces 0 steps.
  if (control) GetOperationHost().SetSubStepCount(control, static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    BeginStep(control, nullptr);
    operations_->GetAt(i)->Execute(control);
    EndStep(control, nullptr, true);
  }
  EndOperation(control, nullptr);
}

// ---- VynMechOprDeprecated ----

VynMechOprDeprecated::~VynMechOprDeprecated() = default;

// Opens and closes the operation without doing any work on the study.
void VynMechOprDeprecated::Execute(Control* control) {
  BeginOperation(control, GetDisplayName().c_str());
  EndOperation(control, nullptr);
}

// Notes how many exceptions are in flight now, so the destructor can tell a new one from those
// already unwinding. The log may be null, the study may not.
AOutputCloseGuard::AOutputCloseGuard(VynStudy* study, std::ofstream* log)
    : study_(study), log_(log), pending_(std::uncaught_exceptions()) {}

AOutputCloseGuard::~AOutputCloseGuard() {
  // On a normal exit nothing is closed here. A guard made while one exception unwinds has pending_
  // = 1 and acts only if the count reaches 2.
  if (std::uncaught_exceptions() <= pending_) return;
  if (log_ != nullptr && log_->is_open()) log_->close();
  // An exception that left this destructor during unwinding would end the program, so a failed
  // close is only logged.
  try {
    study_->CloseOutput();
  } catch (const std::exception& error) {
    LogStream(LogChan::SYSTEM.Error) << "Closing the output files failed: " << error.what() << "\n";
  } catch (...) {
    LogStream(LogChan::SYSTEM.Error) << "Closing the output files failed.\n";
  }
}
