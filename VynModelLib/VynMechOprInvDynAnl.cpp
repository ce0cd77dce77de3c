// The inverse-dynamics operation: its members, the step loop, and the
// kinematics and force solve of each step.
#include "VynModelLib/VynMechOprInvDynAnl.h"

#include <exception>
#include <memory>

#include "VynModelLib/ForceDepKin.h"
#include "VynModelLib/MechSysModel.h"
#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynModelLib/VynMechStudyBase.h"
#include "VynModelLib/VynOprSetForceDepKin.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"

// Runs the inverse dynamics of a study step by step. DoAnalysis takes the first kinematic analysis
// from the pick list, has it build its solvers and hands over to RunStepLoop. A plain step solves
// the kinematics and then the forces; with force-dependent kinematics switched on, a single call
// chosen by the solver type stands in for both. A step that fails is still recorded before it ends
// the loop, and an error value it left is reported once the output is closed.
VYN_IMPLEMENT_CLASS(VynMechOprInvDynAnl)

namespace {

using M = AMemberAttributes;

// Clears the bridge's operation however the loop ends.
class AOperationScope {
 public:
  // The destructor sets null rather than the operation that was set before, so two scopes on one
  // model must not be nested. The model is held by reference and has to outlive the scope.
  AOperationScope(AMechStudy::CVynMechStudyModel& model, VynOperation* operation) : model_(model) {
    model_.SetOperation(operation);
  }
  AOperationScope(const AOperationScope&) = delete;
  AOperationScope& operator=(const AOperationScope&) = delete;
  ~AOperationScope() { model_.SetOperation(nullptr); }

 private:
  AMechStudy::CVynMechStudyModel& model_;
};

const t_ErrVal& MissingKinematicAnalysis() {
  static const t_ErrVal error("Kinematic Analysis Operation is missing in the Inverse Dynamics Operation");
  return error;
}

}  // namespace

VynMechOprInvDynAnl::VynMechOprInvDynAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechOpr(owner, name, std::move(attributes)) {
  forceDepKinOnOff_ = NewSwitchVarMember({this, "ForceDepKinOnOff", M::Optional, M::DesignVar, M::Normal});
  forceDepKin_ = NewMember<VynOprSetForceDepKin>({this, "ForceDepKin", M::Optional, M::Const, M::Normal});
  forceDepKinError_ = NewVarMember({this, "ForceDepKinError", M::Denied, M::OutputVar, M::Normal});
  forceDepKinError_->SetAllElements(0.0);
  // The error is an output over time, so it depends on the study's time variable; without a study
  // there is none to depend on.
  if (study_ != nullptr) forceDepKinError_->AddDependency(study_->GetTime());
  GetExpectedMembers().Add(VynMechOprKinAnl::RuntimeClass(), 1, 1, 0);
  kinematicPick_ = new VynPick<VynMechOprKinAnl, VynPick_PickPolicy<VynMechOprKinAnl>>(this);
  replayCapable_ = true;
}

// The pick list and the members go with the folder.
VynMechOprInvDynAnl::~VynMechOprInvDynAnl() = default;

// Without a study the count is 0, not the -1 of the base class, which would mean that no count is
// known.
int32_t VynMechOprInvDynAnl::GetStepCount() { return study_ != nullptr ? study_->GetTimeStepCount() : 0; }

void VynMechOprInvDynAnl::DoAnalysis(Control* control) {
  if (study_ == nullptr) return;
  kinematicPick_->RefreshIfStale();
  // An empty pick list leaves the pointer as it was, which is null before the first run;
  // DoKinematics answers a null pointer with an error value.
  if (kinematicPick_->Size() > 0) kinematicAnalysis_ = kinematicPick_->GetAt(0);
  AMechStudy::CVynMechStudyModel model(*study_);
  // Has to come before the first step: the kinematic analysis solves with the objects built here,
  // and rebuilding them on each run picks up a changed SolverType.
  if (kinematicAnalysis_ != nullptr) kinematicAnalysis_->CreateSolvers();
  // Declared after the model, so it is destroyed first and still finds the model when it clears
  // the operation.
  AOperationScope scope(model, this);
  RunStepLoop(control);
}

void VynMechOprInvDynAnl::RunStepLoop(Control* control) {
  t_ErrVal error;
  forceDepKinError_->SetAllElements(0.0);
  // Before the output opens: a refused solver set-up leaves nothing open.
  if (forceDepKinOnOff_->IsOn()) PrepareForceDepKin();
  study_->OpenOutput(this);
  study_->ClaimObjects();
  PrepareSteps();
  const int32_t n = study_->GetTimeStepCount();
  const double* times = study_->GetTimes();
  int32_t failed = -1;
  {
    AOutputCloseGuard guard(study_);
    for (int32_t i = 0; i < n; ++i) {
      BeginStep(control, i == 0 ? "Inverse dynamic analysis" : nullptr);
      study_->SetStepNumber(i);
      // Set before the solve so that IsForceDependentStep already answers for the step being
      // computed.
      forceDependentStep_ = forceDepKinOnOff_->IsOn();
      bool ok = false;
      if (forceDependentStep_) {
        ok = DoForceDepKinStep(times[i]);
      } else {
        error = DoKinematics(times[i], false, false);
        ok = error.IsEmpty();
        // A failing force solve raises its own message and leaves the loop.
        if (ok) DoForceAnalysis(false);
      }
      study_->UpdateOutputVariables();
      study_->SetStepIndex(0, i);
      study_->FinishStep(true);
      RecordOutputState();
      // The kinematic analysis contributes to the same output state, so it records it too.
      // RecordOutputState is protected; the friend declaration in VynMechOpr is what allows the
      // call on another object.
      if (kinematicAnalysis_ != nullptr) kinematicAnalysis_->RecordOutputState();
      if (!ok) {
        EndStep(control, "Inverse dynamic analysis terminated", true);
        failed = i;
        break;
      }
      // Only the first and last steps carry a text: with n = 3 the title appears at i = 0 and the
      // completion at i = 2, and with n = 1 the one step gets both.
      EndStep(control, i == n - 1 ? "Inverse dynamic analysis completed" : nullptr, true);
    }
  }
  study_->CloseOutput();
  if (failed >= 0) ReportAnalysisFailure(failed, error);
}

t_ErrVal VynMechOprInvDynAnl::DoKinematics(double t, bool forceDependent, bool singleIteration) {
  if (kinematicAnalysis_ != nullptr) return kinematicAnalysis_->DoKinematicAnalysis(t, forceDependent, singleIteration);
  ReportAnalysisFailure(0, MissingKinematicAnalysis());
  return MissingKinematicAnalysis();
}

bool VynMechOprInvDynAnl::DoForceAnalysis(bool includeForceDependent) {
  return study_->DoKineticAnalysis(includeForceDependent);
}

// A solver type other than these two answers false, which ends the step loop.
bool VynMechOprInvDynAnl::DoForceDepKinStep(double t) {
  switch (forceDepKin_->GetSolverType()) {
    case VynOprSetForceDepKin::FDK_Solver_Newton:
      return SolveFDKNewton(t);
    case VynOprSetForceDepKin::FDK_Solver_Complex:
      return SolveFDKComplex(t);
    default:
      return false;
  }
}
