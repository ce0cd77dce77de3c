// The kinematic study and the solver its initial conditions share.
#include "VynModelLib/VynKinStudy.h"

#include "VynModelLib/VynMechOprKinAnl.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynStd/OperationSettings.h"

// Sets up two analysis operations so that a single-step solve of the initial conditions precedes
// the kinematics. The constructor creates both, presets the first and references it from the
// second's pre-operation. Until a model defines a solver for the initial conditions, they take
// over the one of Kinematics at each evaluation moment.
VYN_IMPLEMENT_CLASS(VynKinStudy)

namespace {

using M = AMemberAttributes;

// Expects the off state at index 0 and the on state at index 1; without states the switch keeps
// its value.
void SetSwitch(VynSwitchVar* value, bool on) {
  if (VynEnumState* const* states = value->GetStates(); states != nullptr && states[0] != nullptr)
    value->GetData()->SetAt(states[on ? 1 : 0], 0);
}

}  // namespace

VynKinStudy::VynKinStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechStudyBase(owner, name, std::move(attributes)) {
  initialConditions_ = NewMember<VynMechOprKinAnl>({this, "InitialConditions", M::Optional, M::Const, M::Normal});
  kinematics_ = NewMember<VynMechOprKinAnl>({this, "Kinematics", M::Optional, M::Const, M::Normal});
  SetSwitch(initialConditions_->GetSingleStepOnOff(), true);
  SetSwitch(initialConditions_->GetSmallStepAssumptionOnOff(), false);
  VynEnumState* low = FindGlobalState("PriorityLow");
  if (VynOprSetUI* settings = initialConditions_->GetSettings(); settings != nullptr && low != nullptr)
    settings->GetDisplayPriority()->GetData()->SetAt(low, 0);
  AddReferenceMember(initialConditions_, kinematics_->GetPreOperation(), false);
  FollowKinematicsSolver();
}

VynKinStudy::~VynKinStudy() = default;

// Takes over the first element only. If Kinematics has no solver, the initial conditions keep
// theirs.
void VynKinStudy::FollowKinematicsSolver() {
  const auto* source = kinematics_->GetSolverMember()->GetData();
  if (source == nullptr || source->GetNumberOfElements() < 1) return;
  initialConditions_->GetSolverMember()->GetData()->SetAt(source->At(0), 0);
}

bool VynKinStudy::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool result = VynMechStudyBase::OnEvaluationMomentStart(moment);
  // Repeated at each moment, since the solver of Kinematics may have changed after construction.
  if (!initialConditions_->GetSolverMember()->IsDefinedInModel()) FollowKinematicsSolver();
  return result;
}
