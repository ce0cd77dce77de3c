// The force-dependent kinematics settings and their checks.
#include "VynModelLib/VynOprSetForceDepKin.h"

#include "VynModelLib/ModelLibEnums.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

// Holds the options of the force-dependent kinematics solvers as model members, gives them
// defaults and refuses unusable values. The constructor creates every option through small helpers
// that declare it optional and evaluated at the design-variable moment, SolverType excepted.
// Validation runs at that same moment, when the model's values are in place. The getters read the
// members anew on each call, so nothing is cached and a changed value is seen by the next read.
VYN_IMPLEMENT_CLASS(VynOprSetForceDepKin)

namespace {

using M = AMemberAttributes;

// The default is written into the member at creation, so a getter has a value to read even if the
// model sets none.
VynVar* FdkVar(VynFolder* owner, const char* name, double value) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
  member->SetAllElements(value);
  return member;
}

// Leaves the member without a default. This suits an option for which IsDefinedInModel, not a
// special number, tells whether the model has chosen.
VynIntVar* FdkIntVar(VynFolder* owner, const char* name) {
  return NewIntVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
}

VynIntVar* FdkIntVar(VynFolder* owner, const char* name, int32_t value) {
  VynIntVar* member = FdkIntVar(owner, name);
  member->GetData()->SetInt(value, 0);
  return member;
}

// The state list is taken as off first, on second, and ends with a null pointer. If there is no
// list or it is empty, the switch keeps the state it was created with.
VynSwitchVar* FdkSwitch(VynFolder* owner, const char* name, bool on) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
  if (VynEnumState* const* states = member->GetStates(); states != nullptr && states[0] != nullptr)
    member->GetData()->SetAt(states[on ? 1 : 0], 0);
  return member;
}

double FdkDouble(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

// The result starts at 0, so a read that writes nothing yields 0 rather than an undefined value.
int32_t FdkInt(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

}  // namespace

VynOprSetForceDepKin::VynOprSetForceDepKin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  forceTol_ = FdkVar(this, "ForceTol", 0.001);
  useAdaptiveForceTolOnOff_ = FdkSwitch(this, "UseAdaptiveForceTolOnOff", false);
  maxIteration_ = FdkIntVar(this, "MaxIteration", 100);
  perturbation_ = FdkVar(this, "Perturbation", 1e-5);
  perturbationSymmetricOnOff_ = FdkSwitch(this, "PerturbationSymmetricOnOff", true);
  localSearchOnOff_ = FdkSwitch(this, "LocalSearchOnOff", true);
  maxNewtonStep_ = FdkVar(this, "MaxNewtonStep", 0.001);
  // No state is set here, so the initial solver is whatever the enumeration member itself starts
  // with.
  solverType_ = NewMember<VynFDKSolverType>({this, "SolverType", M::Optional, M::Const, M::Normal});
  complexPowerExp_ = FdkVar(this, "ComplexPowerExp", 2.0);
  complexAlpha_ = FdkVar(this, "ComplexAlpha", 1.3);
  complexMaxNumRepeat_ = FdkIntVar(this, "ComplexMaxNumRepeat", 4);
  // No default: the solver takes twice the number of coordinates then.
  complexPopulationSize_ = FdkIntVar(this, "ComplexPopulationSize");
  complexAnalysisFailedPenalty_ = FdkVar(this, "ComplexAnalysisFailedPenalty", 1e16);
  // The order of these six is fixed: objective tolerance, design tolerance, box size, first for
  // the main run and then for the refinement. GetComplexPhase finds the second group by an offset
  // of 3, so an insertion or swap would hand a solver the wrong setting.
  complexPhase_[0] = FdkVar(this, "ComplexConvergenceObjectiveTol", 1.0);
  complexPhase_[1] = FdkVar(this, "ComplexConvergenceDesignTol", 1e-5);
  complexPhase_[2] = FdkVar(this, "ComplexPopulationBoxSize", 0.005);
  complexPhase_[3] = FdkVar(this, "ComplexRefinementConvergenceObjectiveTol", 1.0);
  complexPhase_[4] = FdkVar(this, "ComplexRefinementConvergenceDesignTol", 1e-9);
  complexPhase_[5] = FdkVar(this, "ComplexRefinementPopulationBoxSize", 1e-5);
}

VynOprSetForceDepKin::~VynOprSetForceDepKin() = default;

// A tolerance of zero or an iteration limit of zero could never let a step
// converge: both are refused where the model sets them, the first found first.
bool VynOprSetForceDepKin::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynOprSetMechSolver::ValidateValuesOfMoment(moment);
  // The options checked below are design-variable members, so other moments return the inherited
  // answer without looking at them.
  if (moment != M::DesignVar) return inherited;
  // The error is attached to the member itself, so the message points at the setting to correct.
  // The default 0.001 passes; 0 and -0.001 are refused.
  if (GetForceTol() <= 0.0)
    VynErrorInObject_IncompleteCppCodedError(forceTol_, "ForceTol must be small positive number", 5).Raise();
  if (GetMaxIteration() < 1)
    VynErrorInObject_IncompleteCppCodedError(maxIteration_, "MaxIteration must be positive integer", 5).Raise();
  // The Complex solver moves its worst point at least once and sizes its
  // population before the first step.
  if (GetSolverType() == FDK_Solver_Complex) {
    // The Complex options are checked just for that solver, so a model using Newton is not stopped
    // by a value it does not use.
    if (GetComplexMaxNumRepeat() < 1)
      AErrorInObject_IntegerValueOutOfRange(complexMaxNumRepeat_, 1, true, false, 0, false, true).Raise();
    // The test for a model definition comes first because an undefined size is a legal choice that
    // leaves the number to the solver. A size of 100000 still passes and 100001 is refused.
    if (complexPopulationSize_->IsDefinedInModel() && GetComplexPopulationSize() > kMaxComplexPopulation)
      AErrorInObject_IntegerValueOutOfRange(complexPopulationSize_, 1, true, true, kMaxComplexPopulation, false, false)
          .Raise();
  }
  return inherited;
}

// ForceTol is read from its first element, like the other floating-point options.
// ValidateValuesOfMoment relies on this getter, so it tests the same number a solver gets.
double VynOprSetForceDepKin::GetForceTol() const { return FdkDouble(forceTol_); }
int32_t VynOprSetForceDepKin::GetMaxIteration() const { return FdkInt(maxIteration_); }
double VynOprSetForceDepKin::GetPerturbation() const { return FdkDouble(perturbation_); }
int32_t VynOprSetForceDepKin::GetSolverType() const { return solverType_->GetValue(); }
double VynOprSetForceDepKin::GetComplexPowerExp() const { return FdkDouble(complexPowerExp_); }
double VynOprSetForceDepKin::GetComplexAnalysisFailedPenalty() const {
  return FdkDouble(complexAnalysisFailedPenalty_);
}

// The result -1 marks an undefined size and is not a usable count; a caller has to test for it
// before sizing anything.
int32_t VynOprSetForceDepKin::GetComplexPopulationSize() const {
  return complexPopulationSize_->IsDefinedInModel() ? FdkInt(complexPopulationSize_) : -1;
}

// Writes into the member's own value, the same place the model's definition is stored, and leaves
// the range check to ValidateValuesOfMoment.
void VynOprSetForceDepKin::SetComplexPopulationSize(int32_t size) {
  complexPopulationSize_->GetData()->SetInt(size, 0);
}

bool VynOprSetForceDepKin::IsAdaptiveForceTol() const { return useAdaptiveForceTolOnOff_->IsOn(); }
bool VynOprSetForceDepKin::IsPerturbationSymmetric() const { return perturbationSymmetricOnOff_->IsOn(); }
bool VynOprSetForceDepKin::IsLocalSearch() const { return localSearchOnOff_->IsOn(); }
double VynOprSetForceDepKin::GetMaxNewtonStep() const { return FdkDouble(maxNewtonStep_); }
double VynOprSetForceDepKin::GetComplexAlpha() const { return FdkDouble(complexAlpha_); }
int32_t VynOprSetForceDepKin::GetComplexMaxNumRepeat() const { return FdkInt(complexMaxNumRepeat_); }

// The pointer is moved to the start of the wanted group, then three neighbours are read. With the
// defaults, false gives 1.0, 1e-5 and 0.005, and true gives 1.0, 1e-9 and 1e-5.
VynOprSetForceDepKin::AComplexPhase VynOprSetForceDepKin::GetComplexPhase(bool refinement) const {
  VynVar* const* v = complexPhase_ + (refinement ? 3 : 0);
  return {FdkDouble(v[0]), FdkDouble(v[1]), FdkDouble(v[2])};
}
