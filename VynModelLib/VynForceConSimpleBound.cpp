// Lower and upper bounds on one component of one force.
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynForceConstraint.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

// Expresses up to two bounds on one force component as rows of the form coefficient times force ≤
// constant. UpdateConfig checks the component, counts the bounds switched on and sets the
// coefficients. WriteConstants supplies the right-hand sides, both there and at the velocity
// level, so a bound's value can change without the rows being rebuilt. Both methods must number
// the rows alike: the lower bound first, if it is on, then the upper.
VYN_IMPLEMENT_CLASS(VynForceConSimpleBound)

namespace {

using M = AMemberAttributes;

double ValueOf(VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

}  // namespace

VynForceConSimpleBound::VynForceConSimpleBound(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceConstraint(owner, name, std::move(attributes)) {
  findex_ = NewIntVarMember({this, "Findex", M::Optional, M::Const});
  findex_->GetData()->SetInt(0, 0);
  lowerOn_ = NewSwitchVarMember({this, "LowerBoundOnOff", M::Optional, M::Const});
  lower_ = NewVarMember({this, "LowerBound", M::Optional, M::VelVar});
  lower_->SetAllElements(-1.0);
  upperOn_ = NewSwitchVarMember({this, "UpperBoundOnOff", M::Optional, M::Const});
  upper_ = NewVarMember({this, "UpperBound", M::Optional, M::VelVar});
  upper_->SetAllElements(1.0);
  SetEntryCount(1, 1);
  GetForceArr()->AddDependency(findex_);
  // These three decide which rows exist. The bound values aren't among them, since they change
  // only the constants.
  for (VynValue* value :
       {static_cast<VynValue*>(findex_), static_cast<VynValue*>(lowerOn_), static_cast<VynValue*>(upperOn_)})
    GetUpdConfig()->AddDependency(value);
}

VynForceConSimpleBound::~VynForceConSimpleBound() = default;

void VynForceConSimpleBound::SetDefaultForces() {
  if (!GetForceArr()->IsDefinedInModel()) {
    const std::vector<VynForceBase*> forces = PickForces();
    // No force to take: the member expectation reports it.
    GetForceArr()->GetData()->SetAt(TObjectPtrData{forces.empty() ? nullptr : forces[0], nullptr}, 0);
  }
  // Tested apart from ForceArr, so the component still comes from Findex when only the force was
  // given.
  if (!GetForceIndexArr()->IsDefinedInModel()) {
    int32_t index = 0;
    findex_->GetData()->GetInt(index, 0);
    GetForceIndexArr()->GetData()->SetInt(index, 0);
  }
}

void VynForceConSimpleBound::UpdateConfig() {
  VynForceBase* force = GetForce(0);
  const int32_t dim = force != nullptr ? force->GetDim() : 0;
  int32_t index = 0;
  findex_->GetData()->GetInt(index, 0);
  // Without a force dim is 0 and every index is refused; with three components 0 to 2 pass.
  if (index < 0 || index >= dim) {
    AErrorInObject_IntegerValueOutOfRange(findex_, 0, true, false, dim, false, false).Raise();
    SetRowCount(0);
    // Run with zero rows so that the old ones are cleared; DropRows must follow, as this call can
    // mark the rows as built.
    VynForceConstraint::UpdateConfig();
    DropRows();
    return;
  }
  // Zero, one or two rows. With both switches off the constraint stays valid and limits nothing.
  SetRowCount((lowerOn_->IsOn() ? 1 : 0) + (upperOn_->IsOn() ? 1 : 0));
  VynForceConstraint::UpdateConfig();
  if (!RowsBuilt()) return;
  int32_t row = 0;
  // The minus sign turns f ≥ lower into -f ≤ -lower. With the lower bound off, row stays 0 and the
  // upper bound takes the first row.
  if (lowerOn_->IsOn()) SetCoefficient(row++, -1.0);
  if (upperOn_->IsOn()) SetCoefficient(row, 1.0);
  WriteConstants();
}

void VynForceConSimpleBound::WriteConstants() {
  if (!RowsBuilt()) return;
  int32_t row = 0;
  // Bounds 2 and 5 give the constants -2 and 5, matching the coefficients -1 and 1.
  if (lowerOn_->IsOn()) SetConstant(row++, -ValueOf(lower_));
  if (upperOn_->IsOn()) SetConstant(row, ValueOf(upper_));
}

bool VynForceConSimpleBound::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynForceConstraint::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar) return handled;
  // The bounds are read at this level, so the constants written during configuration are refreshed
  // here.
  WriteConstants();
  return true;
}
