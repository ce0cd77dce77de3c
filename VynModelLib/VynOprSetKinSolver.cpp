// The kinematic solver setting folders and their defaults.
#include "VynModelLib/VynOprSetKinSolver.h"

#include "VynModelLib/ModelLibEnums.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

// Provides the setting folders for kinematic analysis: nonlinear equation solvers, and systems
// that name a primary solver and its fallbacks. VynKinAnlSolverOptions ties them together by
// building three solvers and three systems that all refer to those same solvers. Types are kept as
// enumeration states and are set and read by integer code. Solver references are stored as general
// object pointers and are checked for their class when read back.
VYN_IMPLEMENT_CLASS(VynOprSetNLEqSolver)
VYN_IMPLEMENT_CLASS(VynOprSetNLEqSolverNewton)
VYN_IMPLEMENT_CLASS(VynOprSetNLEqSolverCont)
VYN_IMPLEMENT_CLASS(VynOprSetKinematics)
VYN_IMPLEMENT_CLASS(VynKinAnlSolverOptions)

namespace {

using M = AMemberAttributes;

// These codes are compared with the values of the enumeration states in SetStateCode, so they must
// agree with the states of VynEnumNewtonSolver and, below, VynEnumKinSys.
enum { kNewtonRelax = 0, kNewtonGss = 1, kContinuation1 = 2 };
enum { kKinSysDet1 = 0, kKinSysDet2 = 1, kKinSysOverDet1 = 2 };

// Starts from 0, so a value that cannot be read comes back as 0; for MaxIteration the validation
// then refuses it.
int32_t SettingInt(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

double SettingDouble(const VynFloatVar* value) { return value->GetData()->GetDoubleData()[0]; }

// The member is optional and evaluated at the constant moment, and carries its default from
// creation. ValidateValuesOfMoment checks at that moment for this reason.
VynIntVar* SettingIntMember(VynFolder* owner, const char* name, int32_t value) {
  VynIntVar* member = NewIntVarMember({owner, name, M::Optional, M::Const, M::Normal});
  member->GetData()->SetInt(value, 0);
  return member;
}

VynFloatVar* SettingFloatMember(VynFolder* owner, const char* name, double value) {
  VynFloatVar* member = NewFloatVarMember({owner, name, M::Optional, M::Const, M::Normal});
  member->SetAllElements(value);
  return member;
}

// The state of the given integer value among the enumeration's states.
int32_t StateCodeOf(const VynEnum* value) { return value->GetValue(); }

// Searches by the value of each state, not by its position, up to the null that ends the list. A
// code that no state carries changes nothing, so the earlier type stays without any message.
void SetStateCode(VynEnum* value, int32_t code) {
  VynEnumState* const* states = value->GetStates();
  for (int32_t i = 0; states != nullptr && states[i] != nullptr; ++i)
    if (states[i]->GetValue() == code) value->GetData()->SetAt(states[i], 0);
}

// A checked downcast: the cast is made after IsKindOf has confirmed the class or a derived one. A
// null pointer or an object of another class gives null, so callers can pass any object and test
// the result.
template <class T>
T* AsSettingClass(VynObject* object) {
  return object != nullptr && object->IsKindOf(T::RuntimeClass()) ? static_cast<T*>(object) : nullptr;
}

}  // namespace

// These functions make the checked cast available outside this file, where the template above
// cannot be reached.
VynOprSetNLEqSolver* AsNLEqSolver(VynObject* object) { return AsSettingClass<VynOprSetNLEqSolver>(object); }
VynOprSetNLEqSolverCont* AsNLEqSolverCont(VynObject* object) { return AsSettingClass<VynOprSetNLEqSolverCont>(object); }
VynOprSetNLEqSolverNewton* AsNLEqSolverNewton(VynObject* object) {
  return AsSettingClass<VynOprSetNLEqSolverNewton>(object);
}

// ---- VynOprSetNLEqSolver ----

VynOprSetNLEqSolver::VynOprSetNLEqSolver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetSolver(owner, name, std::move(attributes)) {
  maxIteration_ = SettingIntMember(this, "MaxIteration", 2000);
  searchIntervalLength_ = SettingFloatMember(this, "SearchIntervalLength", 1.0);
  type_ = NewMember<VynEnumNewtonSolver>({this, "Type", M::Optional, M::Const, M::Normal});
  // Every solver starts with this type. A derived constructor runs later and may replace it, as
  // the continuation solver does.
  SetType(kNewtonRelax);
}

VynOprSetNLEqSolver::~VynOprSetNLEqSolver() = default;

// An iteration limit below one would leave every solve unsolved and yet
// looking finished: refused where the model sets it.
bool VynOprSetNLEqSolver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  // The base check runs at every moment and its answer is returned unchanged; the test below can
  // add an error but does not alter that answer.
  const bool inherited = VynOprSetSolver::ValidateValuesOfMoment(moment);
  // The limit is tested at the constant moment because MaxIteration is a constant member. A limit
  // of 1 passes, 0 is refused.
  if (moment == M::Const && GetMaxIteration() < 1)
    VynErrorInObject_IncompleteCppCodedError(maxIteration_, "MaxIteration must be positive integer", 5).Raise();
  return inherited;
}

int32_t VynOprSetNLEqSolver::GetMaxIteration() const { return SettingInt(maxIteration_); }
double VynOprSetNLEqSolver::GetSearchIntervalLength() const { return SettingDouble(searchIntervalLength_); }
int32_t VynOprSetNLEqSolver::GetType() const { return StateCodeOf(type_); }
void VynOprSetNLEqSolver::SetType(int32_t code) { SetStateCode(type_, code); }

VynOprSetNLEqSolverNewton::VynOprSetNLEqSolverNewton(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetNLEqSolver(owner, name, std::move(attributes)) {
  // This member belongs to the Newton class; the continuation class creates its own of the same
  // name, since the common base has none.
  maxLineSearchIteration_ = SettingIntMember(this, "MaxLineSearchIteration", 20);
}

VynOprSetNLEqSolverNewton::~VynOprSetNLEqSolverNewton() = default;

VynOprSetNLEqSolverCont::VynOprSetNLEqSolverCont(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetNLEqSolver(owner, name, std::move(attributes)) {
  maxLineSearchIteration_ = SettingIntMember(this, "MaxLineSearchIteration", 20);
  initStepSize_ = SettingFloatMember(this, "InitStepSize", 0.2);
  nomAngle_ = SettingFloatMember(this, "NomAngle", 0.08726646259971647);
  nomContraction_ = SettingFloatMember(this, "NomContraction", 2.0);
  nomDistance_ = SettingFloatMember(this, "NomDistance", 0.4);
  // Replaces the Newton type that the base constructor has just set. Without this call a
  // continuation folder would report itself as a Newton solver.
  SetType(kContinuation1);
}

VynOprSetNLEqSolverCont::~VynOprSetNLEqSolverCont() = default;

double VynOprSetNLEqSolverCont::GetInitStepSize() const { return SettingDouble(initStepSize_); }
double VynOprSetNLEqSolverCont::GetNomAngle() const { return SettingDouble(nomAngle_); }
double VynOprSetNLEqSolverCont::GetNomContraction() const { return SettingDouble(nomContraction_); }
double VynOprSetNLEqSolverCont::GetNomDistance() const { return SettingDouble(nomDistance_); }

// ---- VynOprSetKinematics ----

VynOprSetKinematics::VynOprSetKinematics(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumKinSys>({this, "Type", M::Optional, M::Const, M::Normal});
  solver_ = NewMember<VynObjectPtrVar>({this, "Solver", M::Optional, M::Const, M::Normal});
  // The reference accepts nonlinear equation solvers, the class GetSolver casts to; the fallback
  // array below has the same restriction.
  solver_->AddAllowedClass(VynOprSetNLEqSolver::RuntimeClass());
  fallBackSolver_ = NewObjectPtrArrayMember({this, "FallBackSolver", M::Optional, M::Const, M::Normal});
  fallBackSolver_->AddAllowedClass(VynOprSetNLEqSolver::RuntimeClass());
  SetType(kKinSysDet1);
}

VynOprSetKinematics::~VynOprSetKinematics() = default;

int32_t VynOprSetKinematics::GetType() const { return StateCodeOf(type_); }
void VynOprSetKinematics::SetType(int32_t code) { SetStateCode(type_, code); }

// Gives the primary solver, or null when the reference has no data, has no elements, or holds null
// or an object of another class. The fallbacks are not consulted here, so a null result does not
// mean that there are none.
VynOprSetNLEqSolver* VynOprSetKinematics::GetSolver() const {
  const auto* data = solver_->GetData();
  return data != nullptr && data->GetNumberOfElements() > 0 ? AsNLEqSolver(data->At(0).object) : nullptr;
}

// Stores references and creates nothing, so one solver can serve several systems. The fallback
// array is given its size before elements 0 and 1 are written, and first stands ahead of second in
// it.
void VynOprSetKinematics::SetSolvers(VynOprSetNLEqSolver* primary, VynOprSetNLEqSolver* first,
                                     VynOprSetNLEqSolver* second) {
  solver_->GetData()->SetAt({primary, nullptr}, 0);
  const int32_t dims[] = {2, -2};
  fallBackSolver_->GetData()->SetDimensions(dims);
  fallBackSolver_->GetData()->SetAt({first, nullptr}, 0);
  fallBackSolver_->GetData()->SetAt({second, nullptr}, 1);
}

// ---- VynKinAnlSolverOptions ----

VynKinAnlSolverOptions::VynKinAnlSolverOptions(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  // Newton1 keeps the type set by the base constructor, while Newton2 is switched to the other
  // Newton type. The local pointers are needed just for the wiring below, as the solvers are
  // created as members of this folder.
  auto* newton1 = NewMember<VynOprSetNLEqSolverNewton>({this, "Newton1", M::Optional, M::Const, M::Normal});
  auto* newton2 = NewMember<VynOprSetNLEqSolverNewton>({this, "Newton2", M::Optional, M::Const, M::Normal});
  newton2->SetType(kNewtonGss);
  auto* continuation = NewMember<VynOprSetNLEqSolverCont>({this, "Continuation1", M::Optional, M::Const, M::Normal});
  // Names and types are matched by position: KinSolDet1 gets code 0, KinSolDet2 code 1 and
  // KinSolOverDet1 code 2. A new system needs an entry in both arrays and a higher loop bound.
  const char* names[] = {"KinSolDet1", "KinSolDet2", "KinSolOverDet1"};
  const int32_t types[] = {kKinSysDet1, kKinSysDet2, kKinSysOverDet1};
  for (int i = 0; i < 3; ++i) {
    auto* kinematics = NewMember<VynOprSetKinematics>({this, names[i], M::Optional, M::Const, M::Normal});
    kinematics->SetType(types[i]);
    // All three systems share the same three solver folders, with Newton1 as primary, then Newton2
    // and Continuation1 as fallbacks. A changed setting in Newton1, such as MaxIteration,
    // therefore applies to every system that still refers to it.
    kinematics->SetSolvers(newton1, newton2, continuation);
    // Just the first system is kept in a field; the other two are reached as members of the
    // folder.
    if (i == 0) kinSolDet1_ = kinematics;
  }
  // No state is set here, so the switch keeps the one it is created with until a model changes it.
  normalizedEuler_ =
      NewSwitchVarMember({this, "UseNormalizedEulerParInJacobianOnOff", M::Optional, M::Const, M::Deprecated});
  normalizedEuler_->GetMemberAttributes().SetAppearance(M::Deprecated, "Internal option. Use not recommeded!");
}

VynKinAnlSolverOptions::~VynKinAnlSolverOptions() = default;

bool VynKinAnlSolverOptions::UseNormalizedEulerParInJacobian() const { return normalizedEuler_->IsOn(); }
