// The set-value operation: element by element copies between values.
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/OperationHost.h"
#include "VynStd/OpGeneral.h"

VYN_IMPLEMENT_CLASS(VynOperationSetValue)

namespace {

VynValue* ValueAt(const VynObjectPtrArray* pointers, int32_t index) {
  const AObjectPtrData* data = pointers->GetData();
  if (index < 0 || index >= data->GetNumberOfElements()) return nullptr;
  VynObject* object = data->At(index).object;
  return object && object->IsValue() ? dynamic_cast<VynValue*>(object) : nullptr;
}

bool SameShape(const AData& a, const AData& b) {
  if (a.GetNumberOfDimensions() != b.GetNumberOfDimensions()) return false;
  for (int d = 0; d < a.GetNumberOfDimensions(); ++d) {
    if (a.GetDimension(d) != b.GetDimension(d)) return false;
  }
  return true;
}

}  // namespace

VynOperationSetValue::VynOperationSetValue(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)) {
  source_ = NewObjectPtrArrayMember({this, "Source", AMemberAttributes::Optional, AMemberAttributes::Const});
  target_ = NewObjectPtrArrayMember({this, "Target", AMemberAttributes::Optional, AMemberAttributes::Const});
  source_->AddAllowedClass(VynValue::RuntimeClass());
  target_->AddAllowedClass(VynValue::RuntimeClass());
}

void VynOperationSetValue::Execute(Control* control) {
  BeginOperation(control, "Set Value Operation");
  const int32_t targets = target_->GetData()->GetNumberOfElements();
  const int32_t sources = source_->GetData()->GetNumberOfElements();
  if (sources != 1 && sources != targets)
    AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch(source_, target_).Report();
  if (control) GetOperationHost().SetSubStepCount(control, 1);
  for (int32_t i = 0; i < targets; ++i) {
    BeginStep(control, nullptr);
    VynValue* source = ValueAt(source_, sources == 1 ? 0 : i);
    VynValue* target = ValueAt(target_, i);
    if (!source)
      VynErrorInObject_IncompleteCppCodedError(source_, "Source array contains a non-valid VynObjectPtr", 5).Raise();
    if (!target) {
      AErrorInObject_VynOperationAssignment_NonVynValueArgument(target_, target_->GetData()->At(i).object).Raise();
      VynErrorInObject_IncompleteCppCodedError(target_, "Target array contains a non-valid VynObjectPtr", 5).Raise();
    }
    const AData* from = source->GetData();
    const AData* to = target->GetData();
    if (!from || !to || from->GetTypeCode() != to->GetTypeCode() || !SameShape(*from, *to))
      AErrorInObject_VynOperationAssignment_IllegalArgumentTypes(target_, target, source).Raise();
    target->SetValue(from, false);
  }
  EndStep(control, nullptr, true);
  EndOperation(control, nullptr);
}
