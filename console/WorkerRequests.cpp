// Requests: the permission checks, submission and execution against the
// worker-control stack, and the stack itself.

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/CommandParser.h"
#include "console/Worker.h"
#include "console/WorkerTables.h"

namespace IOsmira {

// The first macro level goes in at index 0 before the application is set. The search in
// kActionUnwindToMacroLevel starts at index 1 and so never picks it.
AWorker::AWorker(std::unique_ptr<IScriptApp> app) : parser_(std::make_unique<ACommandParser>(*this)) {
  levels_.push_back(std::make_unique<MacroLevel>());
  SetApplication(std::move(app));
}

// Destroying a joinable std::thread ends the program, hence the join. It comes before the levels,
// the parser and the application go, so that they outlast the thread.
AWorker::~AWorker() {
  while (PopControl()) {
  }
  if (output_.is_open()) output_.close();
  if (workerThread_.joinable()) workerThread_.join();
  levels_.clear();
  parser_.reset();
  DeleteApplication();
}

// ---- Permission checks ----

TRequestAction AWorker::GetRequestAction(TRequestEvent event, const AWorkerControl* control,
                                         const MacroSourceRecord* record) const {
  // A UI sequence needs no control, so it is decided before the empty-stack test. A counter of 0
  // or more means that one is already running.
  if (event == IRunUIOperationSequence) return sequenceCounter_ < 0 ? kActionUISequence : kActionRefused;
  if (!control) return event == ILoad ? kActionLoad : kActionRefused;
  // A step is judged by the permission row of a run, and a macro's request by a row of its own:
  // IStep with a record becomes IRun and then IRunFromMacro.
  TRequestEvent row = event == IStep ? IRun : event;
  if (record) {
    if (row == ISelectOperation)
      row = ISelectOperationFromMacro;
    else if (row == IRun)
      row = IRunFromMacro;
    else if (row == IReset)
      row = IResetFromMacro;
  }
  // A break skips the permission table; the stepping table decides on it in IsRequestAllowed.
  if (event == IBreak) return kActionBreak;
  return GetPermission(row, control->GetSubState(), control->GetState(), control->GetKind());
}

// Result 1 is the refusal: IStep is refused in stepping state 1 but passes in state 0.
bool AWorker::IsSteppingRefused(TRequestEvent event) const { return GetStepTransition(event, stepping_).result == 1; }

// Foretells what ExecuteRequest would do without changing anything: where that would delegate or
// pop a control, this only looks one control further down. It ends at the latest below the bottom
// control, where GetRequestAction no longer delegates.
bool AWorker::IsRequestAllowed(TRequestEvent event, const AWorkerControl* control,
                               const MacroSourceRecord* record) const {
  for (;;) {
    // Leaving a locked head is allowed even while a request waits in the slot, so this test must
    // come before the next one.
    if (event == ILeaveCriticalSection && head_ && head_->GetState() == kStateLocked) return true;
    if (slot_.event != INoEvent) return false;
    const TRequestAction action = GetRequestAction(event, control, record);
    if (action == kActionRefused) return false;
    if (action == kActionBreak) return !record && !IsSteppingRefused(event);
    if (action == kActionDelegate || action == kActionPopAndRetry) {
      control = control ? control->GetBelow() : nullptr;
      continue;
    }
    // The worker's stepping state does not bind a macro's request, because ExecuteRequest tracks
    // stepping for those in the macro level.
    return record || !IsSteppingRefused(event);
  }
}

bool AWorker::CanLoad() { return slot_.event == INoEvent && IsRequestAllowed(ILoad, head_, nullptr); }

bool AWorker::CanSelectOperation() {
  return slot_.event == INoEvent && head_ && IsRequestAllowed(ISelectOperation, head_, nullptr);
}

bool AWorker::CanRun(const MacroSourceRecord* record) {
  return slot_.event == INoEvent && head_ && IsRequestAllowed(IRun, head_, record);
}

bool AWorker::CanStep(const MacroSourceRecord* record) {
  return slot_.event == INoEvent && head_ && IsRequestAllowed(IStep, head_, record);
}

// Needs no permission lookup; by the stepping table a break passes only in stepping state 1.
bool AWorker::CanBreak() { return slot_.event == INoEvent && head_ && !IsSteppingRefused(IBreak); }

bool AWorker::CanReset() { return slot_.event == INoEvent && head_ && IsRequestAllowed(IReset, head_, nullptr); }

bool AWorker::CanRunClassOperation() {
  return slot_.event == INoEvent && head_ && IsRequestAllowed(IRunClassOperation, head_, nullptr);
}

bool AWorker::CanEnterCriticalSection() {
  return slot_.event == INoEvent && head_ && IsRequestAllowed(IEnterCriticalSection, head_, nullptr);
}

bool AWorker::CanLeaveCriticalSection() {
  if (head_ && head_->GetState() == kStateLocked) return true;
  return slot_.event == INoEvent && head_ && IsRequestAllowed(ILeaveCriticalSection, head_, nullptr);
}

// ---- Posting ----

int32_t AWorker::PostRequest(TRequestEvent event, I2VynObject* object, const std::string& name,
                             const ArgumentList* arguments, const MacroSourceRecord* record) {
  // Only events that may carry an object, a name or a sequence id enter here; the others go
  // through PostControlRequest.
  if (event != ILoad && event != ISelectOperation && event != IRunClassOperation && event != IRunUIOperationSequence) {
    return 0;
  }
  if (record && event == ISelectOperation) event = ISelectOperationFromMacro;
  if (!IsRequestAllowed(event, head_, record)) return 0;
  return SubmitRequest(event, object, name, arguments, head_, record);
}

int32_t AWorker::PostControlRequest(TRequestEvent event, const ArgumentList* arguments,
                                    const MacroSourceRecord* record) {
  // These three need an object or a name, which this path leaves empty.
  if (event == ILoad || event == ISelectOperation || event == IRunClassOperation) return 0;
  if (!IsRequestAllowed(event, head_, record)) return 0;
  return SubmitRequest(event, nullptr, std::string(), arguments, head_, record);
}

bool AWorker::LoadModel(const std::string& mainFile, const std::string& loadArguments,
                        const MacroSourceRecord* record) {
  // This list is freed on return. SubmitRequest clones it, so a request still waiting in the slot
  // has its own copy.
  const auto arguments = ArgumentList::OfString(loadArguments);
  return PostRequest(ILoad, nullptr, mainFile, arguments.get(), record) != 0;
}

bool AWorker::RunOperationRequest(const MacroSourceRecord* record) {
  return PostControlRequest(IRun, nullptr, record) != 0;
}

bool AWorker::StepOperation(int32_t count, const MacroSourceRecord* record) {
  const auto arguments = ArgumentList::OfInt(count);
  return PostControlRequest(IStep, arguments.get(), record) != 0;
}

bool AWorker::BreakRequest(const MacroSourceRecord* record) { return PostControlRequest(IBreak, nullptr, record) != 0; }

bool AWorker::ResetRequest(const MacroSourceRecord* record) { return PostControlRequest(IReset, nullptr, record) != 0; }

bool AWorker::RunClassOperationRequest(I2VynObject* object, const std::string& name, const ArgumentList* arguments,
                                       const MacroSourceRecord* record) {
  return PostRequest(IRunClassOperation, object, name, arguments, record) != 0;
}

// Answers 0 for an accepted request and -1 for a refused one, unlike the post methods, where 0 is
// the refusal.
int32_t AWorker::RunUIOperationSequence(int32_t id) {
  const auto arguments = ArgumentList::OfInt(id);
  return PostRequest(IRunUIOperationSequence, nullptr, std::string(), arguments.get(), nullptr) ? 0 : -1;
}

// A host waits up to two seconds for the worker to take the lock or give it back.
bool AWorker::EnterCriticalSection() {
  const int32_t result = PostControlRequest(IEnterCriticalSection, nullptr, nullptr);
  if (!result) return false;
  if (!OnHostThread()) return head_ && head_->GetState() == kStateLocked;
  for (int i = 0; i < 200; ++i) {
    if (head_ && head_->GetState() == kStateLocked) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Takes back a request that still waits in the slot, so that the worker does not lock after the
  // caller was told false.
  WorkerRequest dropped;
  TakePendingRequest(dropped);
  return false;
}

bool AWorker::LeaveCriticalSection() {
  if (!head_ || head_->GetState() != kStateLocked) return false;
  // This only asks for the end of the lock. The control's earlier state returns when the locked
  // JobLoop in ExecuteRequest ends, and that is the change a host waits for below; other threads
  // get true at once.
  leave_ = 1;
  if (!OnHostThread()) return true;
  for (int i = 0; i < 200; ++i) {
    if (!head_ || head_->GetState() != kStateLocked) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const IClassOperations* AWorker::GetClassOperations(I2VynObject* object) {
  return object ? object->GetClassOperations() : nullptr;
}

// A default thread id stands for no thread. Until a worker thread is set, both this and
// OnForeignThread answer false, and SubmitRequest executes directly.
bool AWorker::OnHostThread() const {
  return workerThreadId_ != std::thread::id() && hostThread_ != std::thread::id() &&
         std::this_thread::get_id() == hostThread_;
}

// This is true for the host thread too, so SubmitRequest has to test OnHostThread first.
bool AWorker::OnForeignThread() const {
  return workerThreadId_ != std::thread::id() && std::this_thread::get_id() != workerThreadId_;
}

// Searches from the head down, so the control nearest the head wins if several have the same
// object. The record must not be null.
AWorkerControl* AWorker::FindOwnerControl(const MacroSourceRecord* record) const {
  for (AWorkerControl* c = head_; c; c = c->GetBelow()) {
    if (c->GetObject() == record->owner) return c;
  }
  return nullptr;
}

int32_t AWorker::SubmitRequest(TRequestEvent event, I2VynObject* object, const std::string& name,
                               const ArgumentList* arguments, AWorkerControl* control,
                               const MacroSourceRecord* record) {
  // A macro's step is framed by a start and an end event. They name the control of the macro's
  // owner, or the head when the owner has none on the stack.
  if (record) {
    AWorkerControl* owner = FindOwnerControl(record);
    if (owner) {
      owner->SetSubStepCount(record->count);
      owner->SetStepIndex(record->index);
      if (owner->GetState() != kStateFinished) owner->SetState(kStateStepStarted);
    }
    ControlEvent(kEventMacroStepStart, 0, owner ? owner : head_);
  }
  int32_t result;
  WorkerRequest request;
  request.event = event;
  request.object = object;
  request.name = ACollectedStr::Get(name);
  request.arguments = ArgumentList::Clone(arguments);
  request.record = record;
  // The calling thread decides the path: the host thread queues the request, any other thread
  // beside the worker is turned away, and the worker itself executes at once. For the host a
  // result of 1 therefore means queued, not done.
  if (OnHostThread()) {
    result = PostRequestToSlot(request);
  } else if (OnForeignThread()) {
    return 0;
  } else {
    result = ExecuteRequest(request, control);
  }
  if (record) {
    // The owner is looked up again because executing the request may have popped and deleted the
    // control found before.
    AWorkerControl* owner = FindOwnerControl(record);
    if (owner && owner->GetState() != kStateFinished) owner->SetState(kStateStepFinished);
    ControlEvent(kEventMacroStepEnd, 0, owner ? owner : head_);
    if (!IsStopRequested()) NotifyState(0, 1, true);
  }
  return result;
}

// Blocks until the slot is free or already holds an equal request, so it answers nothing but 1.
int32_t AWorker::PostRequestToSlot(const WorkerRequest& request) {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(slotMutex_);
      if (slot_.event == INoEvent) {
        slot_.event = request.event;
        slot_.object = request.object;
        slot_.name = request.name;
        slot_.arguments = ArgumentList::Clone(request.arguments.get());
        slot_.record = request.record;
        return 1;
      }
      // A request equal to the waiting one in event, object, name and record counts as posted and
      // leaves the slot unchanged.
      if (slot_.event == request.event && slot_.object == request.object && slot_.name == request.name &&
          slot_.record == request.record) {
        return 1;
      }
    }
    // The guard's block has ended here, so TakePendingRequest can get the mutex and empty the slot
    // between two tries.
    std::this_thread::yield();
  }
}

bool AWorker::TakePendingRequest(WorkerRequest& out) {
  out = WorkerRequest();
  std::lock_guard<std::mutex> guard(slotMutex_);
  if (slot_.event == INoEvent) return false;
  out = std::move(slot_);
  // Moving an enum only copies it, so the slot would still show its old event; the fresh request
  // is what marks it free.
  slot_ = WorkerRequest();
  return true;
}

bool AWorker::IsRequestSlotFree() {
  std::lock_guard<std::mutex> guard(slotMutex_);
  return slot_.event == INoEvent;
}

// ---- Execution ----

namespace {

// The count of a step request: its integer argument, 1 without one.
int32_t StepCountOf(const WorkerRequest& request) {
  const ValueHandle* count = request.arguments ? request.arguments->At(0) : nullptr;
  int32_t steps = 1;
  if (count) count->GetInt(steps, 0);
  return steps;
}

}  // namespace

// Looks the action up again instead of relying on the check made at posting, since the stack may
// have changed while the request waited. Actions that unwind leave by an exception; a load answers
// with its own result and the others with 1.
int32_t AWorker::ExecuteRequest(const WorkerRequest& request, AWorkerControl* control) {
  const TRequestAction action = GetRequestAction(request.event, control, request.record);
  if (request.record) {
    if (MacroLevel* level = GetMacroLevel(request.record->level)) {
      // A macro's request moves only its own level: IStep turns stepping on and stores the count,
      // IRun turns it off. A level already stepping keeps its remaining count on a further IStep.
      if (level->steppingState == 0 && request.event == IStep) {
        level->steppingState = 1;
        level->remainingSteps = StepCountOf(request);
      } else if (level->steppingState == 1 && request.event == IRun) {
        level->steppingState = 0;
      }
    }
  } else {
    // For example, IStep in state 3 gives result 2 and next state 2, so leave_ is set and the
    // waiting loop can end. A delegated request passes here again, which does no harm: IStep leads
    // to state 2 and IRun to state 1 from every state.
    const StepTransition t = GetStepTransition(request.event, stepping_);
    if (t.result != 3) stepping_ = t.next;
    if (t.result == 2) leave_ = 1;
    // A break pauses at the next step, as a step of one does.
    if (request.event == IStep) stepsToPause_ = std::max(StepCountOf(request), 1);
    if (request.event == IBreak) stepsToPause_ = 1;
  }
  switch (action) {
    case kActionRefused:
      // Reached when a request that passed at posting no longer fits the stack.
      throw AWorkerControlCriticalResetException();
    case kActionLoad:
      return RunLoad(request);
    case kActionSelect:
      SelectOperationAction(request.object, request.record);
      break;
    case kActionRun:
      // A macro's run is skipped, still with result 1, when the control below belongs to an object
      // other than the macro's owner.
      if (request.record && control && control->GetBelow() &&
          control->GetBelow()->GetObject() != request.record->owner) {
        break;
      }
      RunOperation(control, request.record);
      break;
    case kActionResetUnwindAll:
      ResetMacroLevels(true, true, true);
      // Null and -1 name no owner and no level, as opposed to kActionUnwindToMacroLevel.
      throw AWorkerControlException{nullptr, -1};
    case kActionClassOperation:
      RunClassOperationAction(request);
      break;
    case kActionPopHead:
      PopControl();
      break;
    case kActionUISequence: {
      const ValueHandle* id = request.arguments ? request.arguments->At(0) : nullptr;
      int32_t value = -1;
      const bool read = id && id->GetInt(value, 0) == 0;
      sequenceId_ = value;
      // From here GetRequestAction refuses a second sequence until the counter is negative again.
      sequenceCounter_ = 0;
      if (read) SequenceTick();
      break;
    }
    case kActionUnwindToMacroLevel: {
      // Stays -1 unless the record's level exists above level 0: with three levels, 1 and 2 are
      // found, while 0 and 3 give -1.
      int64_t found = -1;
      for (size_t i = 1; i < levels_.size(); ++i) {
        if (request.record && static_cast<int64_t>(i) == request.record->level) found = static_cast<int64_t>(i);
      }
      throw AWorkerControlException{request.record ? request.record->owner : nullptr, found};
    }
    case kActionResetLevels:
      ResetMacroLevels(true, true, true);
      break;
    case kActionLock: {
      // The locked loop runs inside this call, so the saved state is put back only after the loop
      // ends. It is kept because the control may have been in any permitted state.
      const TControlState state = control->GetState();
      control->SetState(kStateLocked);
      JobLoop(kLoopLocked, std::nullopt);
      control->SetState(state);
      break;
    }
    case kActionDelegate:
      // The stack stays as it is; only the decision moves to the control below.
      if (control && control->GetBelow()) ExecuteRequest(request, control->GetBelow());
      break;
    case kActionPopAndRetry:
      while (head_ && head_ != control) PopControl();
      // The loop has made control the head, and this pop deletes it. The retry must therefore
      // start from head_ and not touch control again.
      PopControl();
      return ExecuteRequest(request, head_);
    default:
      break;
  }
  return 1;
}

// ---- The control stack ----

AWorkerControl* AWorker::PushControl(TControlKind kind, TControlSubState subState, I2VynObject* object,
                                     ACollectedStr name) {
  // The stack owns its controls through plain pointers, and PopControl is the counterpart that
  // deletes them. Both links and bottom_ are kept in step here.
  auto* control = new AWorkerControl(this, kind, subState, object, name);
  control->below_ = head_;
  if (head_) head_->above_ = control;
  head_ = control;
  if (!bottom_) bottom_ = control;
  return control;
}

// Deletes the head, so pointers to it are invalid afterwards. The links are repaired first, and
// bottom_ becomes null with the last control. False on an empty stack ends the loop in the
// destructor.
bool AWorker::PopControl() {
  if (!head_) return false;
  AWorkerControl* old = head_;
  head_ = old->below_;
  if (head_) head_->above_ = nullptr;
  if (bottom_ == old) bottom_ = nullptr;
  delete old;
  return true;
}

// The given control itself stays. A model-load control stops the unwinding even if the target lies
// below it, and null unwinds as far as that control or to an empty stack.
void AWorker::UnwindControlsTo(AWorkerControl* control) {
  while (head_ && head_->GetKind() != kKindModelLoad && head_ != control) PopControl();
}

size_t AWorker::GetControlCount() const {
  size_t n = 0;
  for (const AWorkerControl* c = head_; c; c = c->GetBelow()) ++n;
  return n;
}

}  // namespace IOsmira
