// The optimiser and ODE setting folders: members and defaults only.
#include "VynModelLib/VynOprSetOptim.h"

#include "VynModelLib/ModelLibEnums.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynOprSetOptim)
VYN_IMPLEMENT_CLASS(VynOprSetNRSimplex)
VYN_IMPLEMENT_CLASS(VynOprSetOOSolQP)
VYN_IMPLEMENT_CLASS(VynOprSetOOSolSimplex)
VYN_IMPLEMENT_CLASS(VynOprSetODEBase)
VYN_IMPLEMENT_CLASS(VynOprSetRungeKutta)
VYN_IMPLEMENT_CLASS(VynOprSetODE)

VynVar* NewSettingVar(VynFolder* owner, const char* name, double value) {
  // The default is written while the owning folder is being built. Since the member is Optional, a
  // model may leave it out, and this value then stands.
  VynVar* member =
      NewVarMember({owner, name, AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal});
  member->SetAllElements(value);
  return member;
}

VynSwitchVar* NewSettingSwitch(VynFolder* owner, const char* name, bool on) {
  VynSwitchVar* member = NewSwitchVarMember(
      {owner, name, AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal});
  // The state table ends with a null entry and is indexed by the switch value: on takes states[1],
  // off takes states[0]. With no table, or an empty one, the member keeps the data it was created
  // with.
  if (VynEnumState* const* states = member->GetStates(); states != nullptr && states[0] != nullptr)
    member->GetData()->SetAt(states[on ? 1 : 0], 0);
  return member;
}

namespace {

using M = AMemberAttributes;

}  // namespace

VynOprSetOptim::~VynOprSetOptim() = default;
VynOprSetODEBase::~VynOprSetODEBase() = default;

// These setting classes hold plain pointers and their defaulted destructors delete nothing through
// them; each member is created with the folder as its owner.
VynOprSetNRSimplex::VynOprSetNRSimplex(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetOptim(owner, name, std::move(attributes)) {
  zero_ = NewSettingVar(this, "Zero", 1e-6);
  coefZeroRel_ = NewSettingVar(this, "CoefZeroRel", 100.0);
}

VynOprSetNRSimplex::~VynOprSetNRSimplex() = default;

VynOprSetOOSolQP::VynOprSetOOSolQP(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetOptim(owner, name, std::move(attributes)) {
  zero_ = NewSettingVar(this, "Zero", 1e-6);
  pert_ = NewSettingVar(this, "Pert", 0.0);
}

VynOprSetOOSolQP::~VynOprSetOOSolQP() = default;

VynOprSetOOSolSimplex::VynOprSetOOSolSimplex(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetOptim(owner, name, std::move(attributes)) {
  zero_ = NewSettingVar(this, "Zero", 1e-6);
}

VynOprSetOOSolSimplex::~VynOprSetOOSolSimplex() = default;

VynOprSetRungeKutta::VynOprSetRungeKutta(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetODEBase(owner, name, std::move(attributes)) {
  // Both switches start On, so a model has to turn one off explicitly.
  embeddedOnOff_ = NewSettingSwitch(this, "EmbeddedOnOff", true);
  adaptStepsizeOnOff_ = NewSettingSwitch(this, "AdaptStepsizeOnOff", true);
}

VynOprSetRungeKutta::~VynOprSetRungeKutta() = default;

VynOprSetODE::VynOprSetODE(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprSetODEBase(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumSolverODE>({this, "Type", M::Optional, M::Const, M::Normal});
  dt0_ = NewSettingVar(this, "dt0", 0.001);
  absTol_ = NewSettingVar(this, "AbsTol", 1e-5);
  relTol_ = NewSettingVar(this, "RelTol", 1e-5);
  // RK is a folder nested in this one. Its own constructor runs inside this call, so its two
  // switches already have their defaults afterwards.
  rk_ = NewMember<VynOprSetRungeKutta>({this, "RK", M::Optional, M::Const, M::Normal});
  // The fifth state of the class's table is ODE_RK45dp.
  VynEnumState* const* states = VynEnumSolverODE::Table();
  // Walking up to the null entry, rather than reading index 4 directly, keeps a missing or shorter
  // table from being read past its end; Type then keeps its initial state. Otherwise states 0 to 3
  // are passed over and the one at index 4 is stored as element 0.
  for (int i = 0; states != nullptr && states[i] != nullptr; ++i)
    if (i == 4) type_->GetData()->SetAt(states[i], 0);
}

VynOprSetODE::~VynOprSetODE() = default;
