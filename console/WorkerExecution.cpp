// Request execution: selecting, loading, running and class operations under
// worker controls, the control events that running operations report, and
// the notifications a graphical host receives.

#include <cstdio>
#include <new>

#include "base/LogSystem.h"
#include "base/ScopeTimer.h"
#include "base/UsrMsg.h"
#include "console/ConsoleOutput.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

// Notification codes of the control kinds: start, step, end.
uint32_t PhaseCode(int32_t kind, int32_t phase) {
  // Rows are control kinds, columns the phases. Each non-zero code carries bit 0x80000, which
  // NotifyState tests to decide whether step data goes along.
  static constexpr uint32_t kCodes[4][3] = {
      {0, 0, 0}, {0x80100, 0x80200, 0x80400}, {0x80800, 0x81000, 0x82000}, {0x84000, 0x88000, 0x90000}};
  if (kind < 0 || kind > 3 || phase < 0 || phase > 2) return 0;
  return kCodes[kind][phase];
}

enum { kPhaseStart = 0, kPhaseStep = 1, kPhaseEnd = 2 };

}  // namespace

// The control is pushed before the application is told, because the application takes the
// operation from the head control. NotifyState ticks the sequence only at the end phase, so the
// tick for a selection is made here.
void AWorker::SelectOperationAction(I2VynObject* object, const MacroSourceRecord* record) {
  const std::string name = object ? object->GetCompleteName() : std::string();
  PushControl(kKindVynOperation, record ? kSubVynOperationMacroSelected : kSubISelectRunSelected, object,
              ACollectedStr::Get(name));
  if (app_) app_->OnOperationSelected(head_);
  if (!IsStopRequested()) NotifyState(0, kPhaseStart, true);
  SequenceTick();
}

bool AWorker::SelectOperationRequest(I2VynObject* operation, const MacroSourceRecord* record) {
  // Only operations can be selected; the command reports the refusal.
  if (!operation || !operation->IsOperation()) return false;
  return PostRequest(ISelectOperation, operation, std::string(), nullptr, record) != 0;
}

// ---- Load ----

int32_t AWorker::RunLoad(const WorkerRequest& request) {
  // In debug mode 1 the body runs without the catch-all, so an unexpected exception travels on to
  // the caller.
  if (GetDebugMode() == 1) {
    RunLoadBody(request);
  } else {
    try {
      RunLoadBody(request);
    } catch (const AWorker_AppExitException&) {
      // An exit request has to get past the catch-all below, or it would be handled as a failed
      // load.
      throw;
    } catch (...) {
      WriteUnknownError("Model load", "");
      std::fflush(stdout);
      DeleteModel(head_);
      LoadFailed();
      return 0;
    }
  }
  // RunLoadBody handles the expected failures itself and simply returns, so success is read from
  // the head control: it must be a finished model load.
  if (!head_ || head_->GetKind() != kKindModelLoad || head_->GetState() != kStateFinished) return 0;
  stepping_ = 0;
  stepProcessing_ = 0;
  return 1;
}

// A load that ends on an error leaves its control "Incompletely Finished",
// so that the next load is accepted.
void AWorker::LoadFailed() {
  CountError();
  if (head_) head_->SetState(kStateIncompletelyFinished);
  if (!IsStopRequested()) NotifyState(0, kPhaseEnd, true);
}

void AWorker::RunLoadBody(const WorkerRequest& request) {
  AWorkerControl* control = PushControl(kKindModelLoad, kSubISelectRunSelected, nullptr, request.name);
  control->SetState(kStateStepStarted);
  NotifyState(0, kPhaseStart, true);
  control->SetSubStepCount(23);
  const bool unloaded = app_ && app_->UnloadModel(head_);
  control->SetState(kStateStepFinished);
  NotifyState(0, kPhaseStep, true);
  // Without an application, unloaded is false as well, so app_ is not null past this point.
  if (!unloaded) {
    LoadFailed();
    return;
  }
  try {
    app_->LoadModel(request.name.CStr(), request.arguments.get(), head_);
  } catch (const AUsrIO::AUsrMsg& message) {
    WriteMessageToLog(message);
    Log(LogChan::SYSTEM.Info, "Model loading skipped\n");
    std::fflush(stdout);
    LoadFailed();
    return;
  } catch (const AWorkerControlException&) {
    DeleteModel(head_);
    Log(LogChan::SYSTEM.Info, "Model loading skipped\n");
    LoadFailed();
    return;
  } catch (const std::bad_alloc&) {
    WriteUnknownError("Memory Allocation Error - Model is likely too large or has too many timesteps", "");
    std::fflush(stdout);
    LoadFailed();
    return;
  }
  control->SetState(kStateFinished);
  NotifyState(0, kPhaseEnd, true);
}

// Returns 1 only when the application reports the model unloaded. A user message is logged and
// gives 0 even in debug mode 1, where other failures are rethrown.
int32_t AWorker::DeleteModel(AWorkerControl* control) {
  if (!app_) return 0;
  try {
    return app_->UnloadModel(control) ? 1 : 0;
  } catch (const AUsrIO::AUsrMsg& message) {
    std::fputs("\nModel destruction failed: \n", stdout);
    WriteMessageToLog(message);
    std::fflush(stdout);
  } catch (const AWorker_AppExitException&) {
    throw;
  } catch (...) {
    if (GetDebugMode() == 1) throw;
    std::fputs("\n", stdout);
    WriteUnknownError("Model destruction", "");
    std::fflush(stdout);
  }
  return 0;
}

// ---- Run ----

void AWorker::RunOperation(AWorkerControl* control, const MacroSourceRecord* record) {
  static ScopeTimer timer("AWorker::RunOperation::2480");
  ScopeTimer::Scope scope(timer);
  if (GetDebugMode() == 1) {
    RunOperationBody(control, record);
    return;
  }
  // Control exceptions and exit requests are meant for callers further up and pass through. Any
  // other failure ends here, with the control marked incomplete and the run's stepping state
  // cleared.
  try {
    RunOperationBody(control, record);
  } catch (const AWorkerControlException&) {
    throw;
  } catch (const AWorker_AppExitException&) {
    throw;
  } catch (...) {
    WriteUnknownError("Operation", bottom_ ? bottom_->GetObject() : nullptr);
    std::fflush(stdout);
    CountError();
    MarkIncomplete();
    EndUnfinishedRun(record);
  }
}

// A run that ends without finishing would otherwise leave the worker
// "running": the stepping table then refuses every later run and step, even
// of an operation selected anew. Runs of an operation macro leave this to
// the run that started the macro.
void AWorker::EndUnfinishedRun(const MacroSourceRecord* record) {
  if (!record) ResetMacroLevels(true, true, false);
}

void AWorker::RunOperationBody(AWorkerControl* control, const MacroSourceRecord* record) {
  // A run from an operation macro restarts its control in place and leaves the macro levels alone,
  // because they belong to the run that started the macro. A run without a record clears levels
  // and controls but keeps the stepping state, which is the false argument.
  if (record) {
    ResetControl(control);
    if (head_) head_->SetSubState(kSubVynOperationMacroSelected);
  } else {
    ResetMacroLevels(true, false, true);
  }
  AWorkerControl* running = head_;
  try {
    if (app_) app_->RunSelectedOperation(head_);
  } catch (const AWorkerControlException& e) {
    // Any other level is passed on untouched. For -1 the head control is reset and the end
    // notified, then a new exception with level -1 carries the reset on to the caller.
    if (e.level != -1) throw;
    if (head_) ResetControl(head_);
    NotifyState(0, kPhaseEnd, true);
    EndUnfinishedRun(record);
    throw AWorkerControlException{nullptr, -1};
  } catch (const AUsrIO::AUsrMsg& message) {
    WriteMessageToLog(message);
    std::fflush(stdout);
    CountError();
    MarkIncomplete();
    EndUnfinishedRun(record);
    // A failed run is not reported as finished: its control stays incomplete.
    return;
  }
  // The control is searched for on the stack instead of being used directly, since the run may
  // have popped it. If it is gone, nothing is marked.
  for (AWorkerControl* c = head_; c; c = c->GetBelow()) {
    if (c == running) c->SetState(kStateFinished);
  }
  if (!record) {
    DropMacroLevels();
    stepping_ = 0;
    stepProcessing_ = 0;
  }
  NotifyState(0, kPhaseEnd, true);
}

// Unwinds nested operations to the outermost of their chain: with operations A, B and C stacked, C
// and B are popped and A is marked. The head's own kind is not tested, so a class operation
// directly above an operation is popped too.
void AWorker::MarkIncomplete() {
  while (head_ && head_->GetBelow() && head_->GetBelow()->GetKind() == kKindVynOperation) PopControl();
  if (head_) head_->SetState(kStateIncompletelyFinished);
  if (IsStopRequested()) return;
  if (head_) {
    NotifyState(0, kPhaseEnd, true);
  } else {
    Notify(0, nullptr);
  }
}

// ---- Class operations ----

int32_t AWorker::RunClassOperationAction(const WorkerRequest& request) {
  if (GetDebugMode() == 1) {
    RunClassOperationBody(request);
  } else {
    try {
      RunClassOperationBody(request);
    } catch (const AWorker_AppExitException&) {
      throw;
    } catch (...) {
      WriteUnknownError("Class operation controller", "");
      CountError();
      if (head_) head_->SetState(kStateIncompletelyFinished);
      if (!IsStopRequested()) NotifyState(0, kPhaseEnd, true);
      return 0;
    }
  }
  return 1;
}

// A finished or reset class operation is popped at once, while one that failed with a user message
// stays on the stack. Each pop is followed by a step notification for whatever control is then at
// the head.
void AWorker::RunClassOperationBody(const WorkerRequest& request) {
  AWorkerControl* control = PushControl(kKindClassOperation, kSubISelectRunSelected, request.object, request.name);
  control->SetStepCounting(true);
  NotifyState(0, kPhaseStart, true);
  try {
    const ACollectedStr folder = CurrentCommandFolder();
    if (request.object) {
      request.object->DoClassOperation(request.name.CStr(), request.arguments.get(),
                                       request.arguments ? folder.CStr() : nullptr);
    }
  } catch (const AWorkerControlException&) {
    control->SetState(kStateIncompletelyFinished);
    NotifyState(0, kPhaseEnd, true);
    PopControl();
    NotifyState(0, kPhaseStep, true);
    Log(LogChan::SYSTEM.Info, "\nRunning class operation was reset.\n");
    return;
  } catch (const AUsrIO::AUsrMsg& message) {
    // The control stays until a reset removes it.
    WriteMessageToLog(message);
    std::fflush(stdout);
    CountError();
    control->SetState(kStateIncompletelyFinished);
    NotifyState(0, kPhaseEnd, true);
    return;
  }
  control->SetState(kStateFinished);
  NotifyState(0, kPhaseEnd, true);
  PopControl();
  NotifyState(0, kPhaseStep, true);
}

// ---- Controls and events ----

void AWorker::ResetControl(AWorkerControl* control) {
  while (head_ && head_ != control) PopControl();
  // For a null control the loop has emptied the stack, and the application is told of a null head.
  // Otherwise the control keeps its place and only its state and counters start over.
  if (control) control->Reinitialise();
  if (app_) app_->OnOperationSelected(head_);
  if (!IsStopRequested()) NotifyState(0, kPhaseStart, true);
  SequenceTick();
}

void AWorker::BeginOperationControl(I2VynObject* object, const std::string& name) {
  // An operation that already has the head control goes on using it. A head pushed by this method
  // does not count, so beginning again on the same object adds another control.
  if (head_ && head_->GetObject() == object && head_->GetSubState() != kSubCPPSelected) return;
  if (head_) head_->SetState(kStateStepStarted);
  PushControl(kKindVynOperation, kSubCPPSelected, object, ACollectedStr::Get(name));
}

int32_t AWorker::ControlEventOf(TControlEvent event, int32_t detail, AWorkerControl* control) {
  return ControlEvent(event, detail, control ? control : head_);
}

// Returns 0 when the event is ignored, because a stop is requested or no control exists, and 1
// otherwise, even for an event without a case.
int32_t AWorker::ControlEvent(TControlEvent event, int32_t detail, AWorkerControl* control) {
  if (IsStopRequested() || !head_) return 0;
  if (!control) control = head_;
  lastDetail_ = detail;
  const auto code = static_cast<uint32_t>(detail);
  switch (event) {
    case kEventStart:
      NotifyState(code, kPhaseStart, true);
      break;
    case kEventStepStart:
      control->SetState(kStateStepStarted);
      NotifyState(code, kPhaseStep, true);
      break;
    case kEventStepEnd:
      control->SetState(kStateStepFinished);
      NotifyState(code, kPhaseStep, true);
      StepMacroLevels(kEventStepEnd, control);
      break;
    case kEventMacroStepStart:
      NotifyState(code, kPhaseStep, true);
      break;
    case kEventMacroStepEnd:
      NotifyState(code, kPhaseStep, true);
      StepMacroLevels(kEventMacroStepEnd, control);
      break;
    case kEventEnd:
      control->SetState(kStateFinished);
      // Controls pushed by BeginOperationControl last only as long as their operation, while a
      // selected one stays. After the pop, the end notification is made for the control below.
      if (control->GetSubState() == kSubCPPSelected) PopControl();
      NotifyState(code, kPhaseEnd, true);
      break;
    default:
      break;
  }
  return 1;
}

void AWorker::NotifyState(uint32_t detail, int32_t phase, bool) {
  if (IsStopRequested()) return;
  if (!head_) {
    Notify(detail, nullptr);
    return;
  }
  // The phase code is merged into the caller's detail: detail 0x3 for kind 1 in its step phase
  // gives 0x80200 | 0x3 = 0x80203.
  const uint32_t code = detail | PhaseCode(head_->GetKind(), phase);
  if (code & 0x80000) {
    stepData_[0] = head_->GetStepIndex();
    stepData_[1] = head_->GetSubStepCount();
    Notify(code, stepData_);
  } else {
    Notify(code, nullptr);
  }
  if (phase == kPhaseEnd) SequenceTick();
}

void AWorker::Notify(uint32_t code, void* data) {
  if (!callback_) return;
  // The host's callback runs without the worker lock, so it can wait for another thread that needs
  // that lock.
  AWorkerLockRelease release(lock_);
  callback_(code, data);
}

// A negative counter means that no sequence is being counted. The counter advances without a host
// too. The data array is local, so the callback must copy what it wants to keep.
void AWorker::SequenceTick() {
  if (sequenceCounter_ < 0) return;
  if (callback_) {
    int32_t data[2] = {sequenceId_, sequenceCounter_};
    Notify(0x100000, data);
  }
  ++sequenceCounter_;
}

}  // namespace IOsmira
