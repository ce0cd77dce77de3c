// The three-dimensional applied force on one frame.
#include "VynModelLib/VynForce3D.h"

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynForce3D)

namespace {

using M = AMemberAttributes;

constexpr const char* kBoth = "Local (Flocal) and global (F) force cannot be defined simultaneously";
constexpr const char* kNeither = "Either local (Flocal) or global (F) components of the force must be defined";
constexpr const char* kExtraMeasure = "Wrong kinematic measures; measures should not be added to this type of object";

}  // namespace

VynForce3D::VynForce3D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  linear_ = NewMember<VynKinLinear>({this, "Linear", M::Denied, M::Const, M::Normal});
  SetInitialisationRecursive(*linear_, M::Denied);
  linear_->AddRefFrame(nullptr);
  linear_->GetRefFramesMember()->AddDependency(GetRefFramesMember());
  global_ = NewVec3Member({this, "F", M::Optional, M::VelVar, M::Normal});
  local_ = NewVec3Member({this, "Flocal", M::Optional, M::VelVar, M::Normal});
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 1, 1, 0);
  AddKinMeasure(linear_);
  SetKinMeasureCount(3);
  for (int32_t i = 0; i < 3; ++i) SetKinMeasure(linear_, i, i);
}

VynForce3D::~VynForce3D() = default;

bool VynForce3D::OnEvaluationMomentStart(int32_t moment) {
  const bool handled = VynForceBase::OnEvaluationMomentStart(moment);
  if (moment == M::VelVar)
    for (VynVec3* vector : {global_, local_})
      if (!vector->IsDefinedInModel()) vector->SetAllElements(0.0);
  return handled;
}

bool VynForce3D::ValidateValuesOfMoment(int32_t moment) {
  const bool handled = VynAppliedForce::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar) return handled;
  const bool global = global_->IsDefinedInModel(), local = local_->IsDefinedInModel();
  if (global == local)
    VynErrorInObject_IncompleteCppCodedError(this, global ? kBoth : kNeither, 5).Report(__FILE__, __LINE__);
  useLocal_ = local;
  return handled;
}

void VynForce3D::AfterLoad() {
  framePick_->Refresh();
  linear_->SetRefFrameCount(static_cast<int32_t>(framePick_->Size()));
  for (size_t i = 0; i < framePick_->Size(); ++i) {
    VynRefFrame* frame = framePick_->GetAt(i);
    VynConfigFolder::Configure(frame);
    AddReferenceMember(frame, linear_, false);
    linear_->SetRefFrame(frame, static_cast<int32_t>(i));
  }
  if (GetMemberMeasures().size() > 1)
    VynErrorInObject_IncompleteCppCodedError(this, kExtraMeasure, 5).Report(__FILE__, __LINE__);
  VynForceBase::AfterLoad();
  axes_ = framePick_->Size() > 0 ? framePick_->GetAt(0)->GetAxes() : nullptr;
}

void VynForce3D::UpdateForce() {
  VynMechObject::UpdateForce();
  double* fin = GetFin().data();
  const double* global = global_->GetData()->GetDoubleData();
  const double* local = local_->GetData()->GetDoubleData();
  for (int i = 0; i < 3; ++i)
    fin[i] = useLocal_ && axes_ != nullptr
                 ? axes_[3 * i] * local[0] + axes_[3 * i + 1] * local[1] + axes_[3 * i + 2] * local[2]
                 : global[i];
}
