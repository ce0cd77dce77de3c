// The replay operation and the copy of one recorded step back into the model.
#include <chrono>
#include <iostream>
#include <string>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/MessageParts.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/OperationHost.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OpReplayMessages.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/Study.h"
#include "base/StrUtil.h"

VYN_IMPLEMENT_CLASS(VynOperationReplay)

AErrorInOperationReplay::AErrorInOperationReplay(const VynObject* operation, int32_t step)
    : AStdUsrMsg(5, MakeOwnerOrigin(operation)) {
  UpdShortText().AddText("Replaying data failed in time step " + std::to_string(step) + ". Data is not ready.");
  UpdDetailText().AddText(
      "This error arise when the Replaying operations fail to copy data from the output data back to the model.\n"
      "The reason can be that an operation calculating the output has not been run prior to replay, "
      "or that loaded data in incomplete.");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInOperationReplay, nullptr, -1);

namespace {

// The one step of one output, checked against the target's size and the
// recorded steps; false (reported) on a mismatch.
bool CopyRecordedStep(VynOperation* operation, VynOutputFloat& output, VynValue* target, int32_t step) {
  const int32_t n = output.GetSourceSize();
  const AFloatData* recordedData = output.GetData();
  const int32_t recordedSteps = n > 0 ? recordedData->GetNumberOfElements() / n : 0;
  AData* data = target->GetData();
  double* elements = data ? data->GetDoubleData() : nullptr;
  const bool fits = elements && n >= 0 && data->GetNumberOfElements() >= n;
  const bool inRange = step >= 0 && step < recordedSteps && recordedData->GetDoubleData();
  if (fits && inRange) {
    const double* recorded = recordedData->GetDoubleData() + static_cast<int64_t>(step) * n;
    for (int32_t i = 0; i < n; ++i) elements[i] = recorded[i];
    return true;
  }
  const std::string text =
      !fits ? StrUtil::Format("Recorded output of %d elements per step does not fit the %d elements of '%s'", n,
                              data ? data->GetNumberOfElements() : 0, target->GetName().CStr())
            : StrUtil::Format("Time step %d is outside the %d recorded steps of the output of '%s'", step,
                              recordedSteps, target->GetName().CStr());
  VynErrorInObject_IncompleteCppCodedError(operation, text.c_str(), 4).Report();
  return false;
}

}  // namespace

bool LoadTimeStepFromOutput(VynOperation* operation, VynFolder* folder, int32_t step) {
  VynObject* refreshed = nullptr;
  bool firstOutput = true;
  for (VynObject* member : folder->GetMembers()) {
    if (auto* output = dynamic_cast<VynOutputFloat*>(member)) {
      VynValue* target = output->GetSource();
      if (!target) return false;
      if (!CopyRecordedStep(operation, *output, target, step)) return false;
      if (firstOutput && target->GetOwner() && target->GetOwner()->IsKindOf(Vyn3DObject::RuntimeClass()))
        refreshed = target->GetOwner();
      firstOutput = false;
    } else if (auto* sub = dynamic_cast<VynFolder*>(member)) {
      LoadTimeStepFromOutput(operation, sub, step);
    }
  }
  // The 3-D objects' refresh from loaded values belongs to the scene classes;
  // until they exist there is nothing to rebuild.
  (void)refreshed;
  return true;
}

VynOperationReplay::VynOperationReplay(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOperation(owner, name, std::move(attributes)),
      handler_(std::make_unique<AExpressionHandler>(AMemberAttributes::RuntimeVar, this, nullptr)) {
  handler_->SetStartMoment(AMemberAttributes::DesignVar);
  postProcessing_ =
      NewSwitchVarMember({this, "PostProcessingOnOff", AMemberAttributes::Optional, AMemberAttributes::DesignVar});
  SetStateDefault(postProcessing_, FindGlobalState("Off"));
  GetAcceptedOwners().Add(VynTimeStudy::RuntimeClass(), true);
}

VynTimeStudy* VynOperationReplay::GetStudy() const { return dynamic_cast<VynTimeStudy*>(GetOwner()); }

VynOutputFolder* VynOperationReplay::GetOutputFolder() const {
  VynTimeStudy* study = GetStudy();
  return study ? study->GetOutput() : nullptr;
}

bool VynOperationReplay::HasOutputData() {
  VynOutputFolder* output = GetOutputFolder();
  return output && output->GetAbscissa()->GetCurrentState() > 0;
}

int32_t VynOperationReplay::GetTimeStepCount() {
  VynOutputFolder* output = GetOutputFolder();
  return output ? output->GetRecordedStepCount() : 0;
}

bool VynOperationReplay::IsTimeStepReady(int32_t step) {
  VynOutputFolder* output = GetOutputFolder();
  return output && output->IsStepOfCurrentState(step);
}

bool VynOperationReplay::LoadTimeStep(int32_t step) {
  VynOutputFolder* output = GetOutputFolder();
  if (!output || !IsTimeStepReady(step)) return false;
  return LoadTimeStepFromOutput(this, output, step);
}

void VynOperationReplay::PrintSummary(std::ostream& os) { os << "Total replay time: \n"; }

void VynOperationReplay::Execute(Control* control) {
  BeginOperation(control, "Replay Operation");
  const bool post = postProcessing_->IsOn();
  VynTimeStudy* study = GetStudy();
  if (post) {
    // Emptied and collected afresh at every run.
    handler_->Clear();
    handler_->AttachToOwner();
    // Rows are written without the study's output having been opened.
    if (study) study->CollectOutputFiles();
  }
  const int32_t n = GetTimeStepCount();
  if (control) GetOperationHost().SetSubStepCount(control, n);
  const auto start = std::chrono::steady_clock::now();
  int32_t failed = n < 1 ? 0 : -1;
  for (int32_t i = 0; i < n; ++i) {
    BeginStep(control, nullptr);
    study->SetStepNumber(i);
    study->SetStepIndex(0, i);
    const bool ok = IsTimeStepReady(i) && LoadTimeStep(i);
    if (post) {
      handler_->Update();
      study->UpdateOutputVariables();
      study->FinishStep(true);
    }
    EndStep(control, nullptr, true);
    if (!ok) {
      failed = i;
      break;
    }
  }
  if (post && study) study->ClearOutputFiles();
  if (failed >= 0) AErrorInOperationReplay(this, failed).Raise();
  EndOperation(control, "Replay Operation completed");
  const double seconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() * 0.001;
  std::cout << "Elapsed Time :" << seconds << std::endl;
}
