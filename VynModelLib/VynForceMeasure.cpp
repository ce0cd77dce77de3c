// The force selection shared by the force measures and the checks of how
// a measure is given its forces, frames and segments.
#include "VynModelLib/VynForceMeasure.h"

#include <algorithm>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/VynValueClasses.h"

// Gathers the force objects that a measure adds up and refuses a model that gives them in the
// wrong way or number. The check runs as ConfigVar starts, while AfterLoad fills the one list of
// forces that SumFrameRows later walks for the derived measures. AfterLoad also ties the output
// step to the frame rows of each listed force, so that a sum made there reads current rows.
VYN_IMPLEMENT_CLASS(VynForceMeasure)

namespace {

using M = AMemberAttributes;

}  // namespace

VynForceMeasure::VynForceMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechObject(owner, name, std::move(attributes)),
      forcePick_(new VynPick<VynForceBase, VynPick_PickPolicy<VynForceBase>>(this)) {
  includeForces_ = NewObjectPtrArrayMember({this, "IncludeForces", M::Optional, M::Const});
  includeForces_->AddAllowedClass(VynForceBase::RuntimeClass());
  GetExpectedMembers().Add(VynForceBase::RuntimeClass(), 0, 0, 0);
  GetUpdConfig()->AddDependency(includeForces_);
  GetUpdOutput()->AddDependency(GetUpdConfig());
}

VynForceMeasure::~VynForceMeasure() = default;

// Giving both raises, as does giving neither when minimum is above zero; after that the number
// given is held against the limits. With minimum 1 and maximum 0, three listed objects and no
// member pass, three listed and one member raise, and an empty list raises because 0 is below 1.
void VynForceMeasure::CheckGiven(const VynValue* pointer, const VynRuntimeClass* expected, size_t picked,
                                 int32_t minimum, int32_t maximum) const {
  const bool defined = pointer->IsDefinedInModel();
  if (defined && picked > 0) AErrorInObject_MemberExpectationNotSatisfied(this, pointer, expected, true).Raise();
  if (minimum > 0 && !defined && picked == 0)
    AErrorInObject_MemberExpectationNotSatisfied(this, pointer, expected, false).Raise();
  const int32_t n = defined ? pointer->GetData()->GetNumberOfElements() : static_cast<int32_t>(picked);
  if (n < minimum || (maximum != 0 && n > maximum))
    AErrorInObject_MemberExpectationNotSatisfied(this, pointer, expected, n, minimum, maximum, 0).Raise();
}

bool VynForceMeasure::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynMechObject::OnEvaluationMomentStart(moment);
  if (moment == M::ConfigVar)
    CheckGiven(includeForces_, VynForceBase::RuntimeClass(), forcePick_->Size(), forceMin_, forceMax_);
  return handled;
}

void VynForceMeasure::AfterLoad() {
  VynMechObject::AfterLoad();
  forces_.clear();
  auto add = [this](VynObject* object) {
    if (object == nullptr || !object->IsKindOf(VynForceBase::RuntimeClass())) return;
    auto* force = static_cast<VynForceBase*>(object);
    // The list keeps the order of first appearance. A repeat is dropped because its rows would
    // otherwise enter the sums twice.
    if (std::find(forces_.begin(), forces_.end(), force) == forces_.end()) forces_.push_back(force);
  };
  if (includeForces_->IsDefinedInModel()) {
    const auto* data = includeForces_->GetData();
    for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) add(data->At(i).object);
  } else {
    forcePick_->Refresh();
    for (size_t i = 0; i < forcePick_->Size(); ++i) add(forcePick_->GetAt(i));
  }
  // The sums read the forces' frame rows, which these bring up to date.
  for (VynForceBase* force : forces_) {
    GetUpdOutput()->AddDependency(force->GetFrameForces());
    GetUpdOutput()->AddDependency(force->GetFrameMoments());
  }
}
