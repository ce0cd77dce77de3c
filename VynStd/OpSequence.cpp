// The dummy operation and the sequence of operations.
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/OperationHost.h"
#include "VynStd/OpGeneral.h"

VYN_IMPLEMENT_CLASS(VynOperationDummy)
VYN_IMPLEMENT_CLASS(VynOperationSequence)

VynOperationDummy::VynOperationDummy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)) {}

void VynOperationDummy::Execute(Control* control) {
  BeginOperation(control, "Dummy operation:");
  EndOperation(control, nullptr);
}

VynOperationSequence::VynOperationSequence(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)) {
  operations_ = new VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>(this);
  // A sequence without a member operation fails the load's member check.
  GetExpectedMembers().Add(VynOperation::RuntimeClass(), 1, 0, 0);
}

void VynOperationSequence::Execute(Control* control) {
  operations_->Refresh();
  const size_t count = operations_->Size();
  BeginOperation(control, "Operation Sequence:");
  if (control) GetOperationHost().SetSubStepCount(control, static_cast<int32_t>(count));
  for (size_t i = 0; i < operations_->Size(); ++i) {
    BeginStep(control, nullptr);
    operations_->GetAt(i)->Execute(control);
    EndStep(control, nullptr, true);
  }
  EndOperation(control, nullptr);
}

VynOperation* VynOperationSequence::GetOutputOperation() {
  operations_->Refresh();
  for (size_t i = operations_->Size(); i-- > 0;) {
    VynOperation* member = operations_->GetAt(i);
    if (member->HasOutputData() && member->GetTimeStepCount() > 0 && member->IsTimeStepReady(0))
      return member->GetOutputOperation();
  }
  return nullptr;
}

int32_t VynOperationSequence::GetTimeStepCount() {
  VynOperation* output = GetOutputOperation();
  return output ? output->GetTimeStepCount() : 0;
}

bool VynOperationSequence::IsTimeStepReady(int32_t step) {
  VynOperation* output = GetOutputOperation();
  return output && output->IsTimeStepReady(step);
}

bool VynOperationSequence::LoadTimeStep(int32_t step) {
  VynOperation* output = GetOutputOperation();
  return output && output->LoadTimeStep(step);
}
