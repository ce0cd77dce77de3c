// The operation base and its progress protocol.
#include "VynStd/OperationBase.h"

#include <ostream>
#include <string>

#include "VynScript/ClassOperationObject.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/OperationHost.h"
#include "VynScript/SystemMessages.h"
#include "VynStd/OpApplicationHosts.h"
#include "VynStd/OperationSettings.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"

VYN_IMPLEMENT_CLASS(VynOperation)

namespace {

// Compared for identity only; never dereferenced after the model is gone.
VynOperation* gTopOperation = nullptr;
void (*gSceneUpdate)() = nullptr;
// How many Execute calls are under way, and whether a stop was asked for.
// Both are touched by the signal handler, so they are lock-free atomics.
std::atomic<int32_t> gRunning{0};
std::atomic<int32_t> gInterrupt{0};
// Runs ended by an interrupt, for callers that catch operations' messages.
std::atomic<uint64_t> gTerminations{0};

// The value operations' dialogs are the application's from start-up on.
const AInitRegistration kInstallHosts(InstallApplicationClassOperationHosts, 120);

const std::string kStarLine = "\n" + std::string(87, '*') + "\n";

constexpr const char* kDeprecatedDefault = "The executed operation is deprecated/removed.";
constexpr const char* kTerminated = "Operation terminated by user.";

bool IsOnState(const VynSwitchVar* value) { return value && value->IsOn(); }

// True when the control lies directly above the bottom control.
bool IsAboveBottom(const IOsmira::AWorkerControl* control) {
  const AOperationHost& host = GetOperationHost();
  if (!control || !host.IsAttached()) return false;
  const IOsmira::AWorkerControl* below = host.ControlBelow(control);
  return below && below == host.LastControl();
}

void WritePath(std::ostream& os, const IOsmira::AWorkerControl* control) {
  if (control) GetOperationHost().PrintStepPath(os, control);
  os << ") ";
}

// Counts one running Execute for as long as it lives.
class RunningScope {
 public:
  RunningScope() { ++gRunning; }
  ~RunningScope() {
    if (--gRunning == 0) gInterrupt = 0;
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

VynOperation::VynOperation(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynConfigFolder(owner, name, std::move(attributes)) {
  floatPick_ = new VynPick<VynFloat, VynPick_PickPolicy<VynFloat>>(this);
  settings_ = NewMember<VynOprSetUI>({this, "Settings", AMemberAttributes::Optional, AMemberAttributes::Const});
}

VynOperation::~VynOperation() = default;

bool VynOperation::IsEchoed(const Control* control) const {
  if (!IsOnState(settings_->GetEcho())) return false;
  return !control || GetOperationHost().ControlEcho(control) != 0;
}

void VynOperation::BeginOperation(Control*& control, const char* text) {
  AOperationHost& host = GetOperationHost();
  if (host.IsAttached()) {
    host.BeginOperationControl(GetInterface(), text ? text : "");
    control = host.HeadControl();
  }
  if (control) host.ResetStep(control);
  CheckInterrupt(control);
  if (!IsEchoed(control)) return;
  LogStream log(LogChan::SYSTEM.Info);
  if (this == gTopOperation && IsAboveBottom(control)) log << kStarLine;
  WritePath(log, control);
  if (text) log << text << " (";
  log << "Operation: " << GetCompleteName(this);
  if (text) log << ")";
  log << ": \n";
}

void VynOperation::BeginStep(Control* control, const char* text) {
  CheckInterrupt(control);
  if (control) GetOperationHost().SetStatusText(control, text ? text : "");
  if (IsEchoed(control) && text) {
    LogStream log(LogChan::SYSTEM.Info);
    WritePath(log, control);
    log << text << "...\n";
  }
  if (AOperationHost& host = GetOperationHost(); host.IsAttached())
    host.ControlEventOf(IOsmira::kEventStepStart, 0, control);
}

void VynOperation::EndStep(Control* control, const char* text, bool updateScene) {
  if (updateScene && sceneUpdate_ && IsOnState(settings_->GetModelSceneUpdate()) && gSceneUpdate) gSceneUpdate();
  if (IsEchoed(control) && text) {
    LogStream log(LogChan::SYSTEM.Info);
    WritePath(log, control);
    log << "..." << text << "\n";
  }
  if (AOperationHost& host = GetOperationHost(); host.IsAttached())
    host.ControlEventOf(IOsmira::kEventStepEnd, 5, control);
  CheckInterrupt(control);
}

void VynOperation::EndOperation(Control*& control, const char* text) {
  if (IsEchoed(control)) {
    LogStream log(LogChan::SYSTEM.Info);
    if (text) {
      WritePath(log, control);
      log << text << "\n";
    }
    if (GetMemberAttributes().GetAppearance() == AMemberAttributes::Deprecated) {
      const std::string& note = GetMemberAttributes().GetDescription();
      ASystemMessages::AError_DeprecatedObject(this, note.empty() ? kDeprecatedDefault : note.c_str(), 3).Report();
    }
    if (this == gTopOperation) PrintSummary(log);
    if (this == gTopOperation && IsAboveBottom(control)) log << kStarLine;
  }
  AOperationHost& host = GetOperationHost();
  if (!host.IsAttached()) return;
  host.ControlEventOf(IOsmira::kEventEnd, 0, control);
  host.EndOperationControl();
  control = host.HeadControl();
}

void VynOperation::CheckInterrupt(Control* control) {
  if (gInterrupt.exchange(0) == 0) return;
  ++gTerminations;
  if (IsEchoed(control)) {
    LogStream log(LogChan::SYSTEM.Info);
    WritePath(log, control);
    log << "terminated\n";
  }
  VynErrorInObject_IncompleteCppCodedError(this, kTerminated, 5).Raise();
}

void VynOperation::ExecuteWithCurrentControl() {
  RunningScope running;
  PrepareExecute();
  Execute(GetOperationHost().HeadControl());
}

int32_t VynOperation::SetTopOperation(VynOperation* operation) {
  gTopOperation = operation;
  return 1;
}

VynOperation* VynOperation::GetTopOperation() { return gTopOperation; }

VynOperation* VynOperation::FromControl(const Control* control) {
  const auto* handle = control ? dynamic_cast<const IIVynObject*>(GetOperationHost().ControlObject(control)) : nullptr;
  if (!handle) return nullptr;
  VynObject* object = &handle->GetObject();
  if (object->GetReferenceTarget()) object = object->GetReferenceTarget();
  return dynamic_cast<VynOperation*>(object);
}

bool VynOperation::RequestInterrupt() {
  if (gRunning.load() == 0) return false;
  gInterrupt = 1;
  return true;
}

bool VynOperation::IsRunning() { return gRunning.load() != 0; }

bool VynOperation::IsInterruptPending() { return gInterrupt.load() != 0; }

uint64_t VynOperation::GetTerminationCount() { return gTerminations.load(); }

void SetOperationSceneUpdate(void (*update)()) { gSceneUpdate = update; }

bool SelectOperationOfControl(const IOsmira::AWorkerControl* head) {
  VynOperation* operation = VynOperation::FromControl(head);
  if (operation) VynOperation::SetTopOperation(operation);
  return operation != nullptr;
}

int32_t RunOperationOfControl(const IOsmira::AWorkerControl* head) {
  VynOperation* operation = VynOperation::FromControl(head);
  if (!operation) return 0;
  operation->ExecuteWithCurrentControl();
  return 1;
}
