// The job loop and the macro levels: queued jobs, host requests, the commands
// of level 0 and of operation macros, stepping between operation steps, and exit.

#include <chrono>
#include <iterator>
#include <thread>

#include "VynScript/SystemMessages.h"
#include "base/LogSystem.h"
#include "base/StrUtil.h"
#include "console/CommandParser.h"
#include "console/ConsoleOutput.h"
#include "console/Worker.h"

namespace IOsmira {

namespace {

struct LoopMode {
  bool loops;
  bool readsLevelZero;
  bool runsMacroLevel;
  bool takesRequests;
  bool sleeps;
};

constexpr LoopMode kModes[] = {
#define MODE(id, value, loops, readsLevelZero, runsMacroLevel, takesRequests, sleeps) \
  {loops, readsLevelZero, runsMacroLevel, takesRequests, sleeps},
#include "console/JobLoopModes.def"
#undef MODE
};

// The table is indexed by the mode's value.
constexpr bool ModesInOrder() {
  int32_t index = 0;
#define MODE(id, value, loops, readsLevelZero, runsMacroLevel, takesRequests, sleeps) \
  if (value != index++) return false;
#include "console/JobLoopModes.def"
#undef MODE
  return true;
}
static_assert(ModesInOrder(), "JobLoopModes.def lists the modes in the order of their values");

// A mode outside the table runs as the outermost loop.
TJobLoopMode KnownMode(TJobLoopMode mode) {
  return mode >= 0 && mode < static_cast<int32_t>(std::size(kModes)) ? mode : kLoopOutermost;
}

void Sleep50() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

int32_t AWorker::JobLoop(TJobLoopMode mode, std::optional<int64_t> level) {
  mode = KnownMode(mode);
  const LoopMode& m = kModes[mode];
  ++depth_;
  leave_ = 0;
  // However the loop ends, the depth and the worker lock are restored.
  struct DepthGuard {
    int32_t& depth;
    int32_t& leave;
    ~DepthGuard() {
      --depth;
      leave = 0;
    }
  } depthGuard{depth_, leave_};
  AWorkerLockRelease release(lock_);
  bool executed = false;
  do {
    try {
      executed |= RunPass(mode, level);
    } catch (const AWorkerControlException& e) {
      if (!HandleControlException(e, level)) throw;
    } catch (const AWorkerControlCriticalResetException&) {
      if (depth_ > 0) throw;
      std::fputs("\n", stdout);
      WriteUnknownError("Worker state parsing kernel", "");
      std::fflush(stdout);
      CountError();
      ResetMacroLevels(true, true, true);
    }
    if (m.loops && depth_ == 0) leave_ = 0;
  } while (m.loops && !leave_);
  return executed ? 1 : 0;
}

// Answers whether this loop goes on after the exception.
bool AWorker::HandleControlException(const AWorkerControlException& e, std::optional<int64_t> level) {
  if (depth_ == 0) return true;
  if (e.level == -1 || !level || *level < e.level) return false;
  ResetMacroLevelsFrom(true, e.level);
  return true;
}

bool AWorker::RunPass(TJobLoopMode mode, std::optional<int64_t> level) {
  const LoopMode& m = kModes[mode];
  if (IsStopRequested()) throw AWorker_AppExitException();
  bool busy = false;
  WorkerJob job;
  {
    std::lock_guard<std::mutex> guard(jobMutex_);
    if (!jobs_.empty()) {
      job = std::move(jobs_.back());
      jobs_.pop_back();
    }
  }
  if (job) {
    activity_ = 2;
    std::lock_guard<AWorkerLock> guard(lock_);
    job();
    busy = true;
  }
  if (m.takesRequests) {
    MoveInboxToLevelZero();
    WorkerRequest request;
    if (TakePendingRequest(request)) {
      activity_ = 2;
      std::lock_guard<AWorkerLock> guard(lock_);
      ExecuteRequest(request, head_);
      busy = true;
    }
  }
  if (m.readsLevelZero) {
    if (!pendingPlugin_.empty() && !(app_ && app_->IsPluginActive(pendingPlugin_))) pendingPlugin_.clear();
    if (pendingPlugin_.empty()) {
      std::lock_guard<AWorkerLock> guard(lock_);
      if (parser_->ExecuteNextCommand(*levels_[0], false)) busy = true;
    }
  }
  if (m.runsMacroLevel) {
    // A loop that runs a level ends once that level is gone.
    if (level && !GetMacroLevel(*level)) {
      leave_ = 1;
    } else {
      std::lock_guard<AWorkerLock> guard(lock_);
      if (parser_->ExecuteNextCommand(*CurrentMacroLevel(), true)) {
        busy = true;
      } else {
        leave_ = 1;
      }
    }
  }
  if (m.sleeps) Sleep50();
  if (!m.loops) {
    activity_ = 2;
  } else if (!busy) {
    activity_ = 1;
    std::this_thread::yield();
  } else {
    activity_ = 2;
  }
  return busy;
}

void AWorker::MoveInboxToLevelZero() {
  std::lock_guard<std::mutex> guard(inboxMutex_);
  if (inbox_.IsExhausted()) return;
  auto sources = inbox_.TakeSources();
  for (auto it = sources.begin(); it != sources.end(); ++it) levels_[0]->AddText(std::move(*it));
}

int32_t AWorker::RunJobLoop() {
  if (hostThread_ == std::thread::id()) hostThread_ = std::this_thread::get_id();
  if (depth_ >= 0) return 1;
  parser_->SetInteractive(true);
  try {
    JobLoop(kLoopOutermost, std::nullopt);
  } catch (const AWorker_AppExitException&) {
    if (app_) DeleteModel(bottom_);
  }
  return 1;
}

int32_t AWorker::StartWorkerThread(HostCallback callback) {
  hostThread_ = std::this_thread::get_id();
  callback_ = std::move(callback);
  workerThread_ = std::thread([this] {
    workerThreadId_ = std::this_thread::get_id();
    try {
      JobLoop(kLoopOutermost, std::nullopt);
    } catch (const AWorker_AppExitException&) {
    }
  });
  while (workerThreadId_ == std::thread::id()) std::this_thread::yield();
  return 1;
}

void AWorker::PostJob(WorkerJob job, int32_t mode) {
  if (mode == 0) {
    std::lock_guard<std::mutex> guard(jobMutex_);
    jobs_.push_back(std::move(job));
  } else if (mode == 1) {
    std::lock_guard<AWorkerLock> guard(lock_);
    job();
  } else if (mode == 2) {
    if (lock_.try_lock()) {
      job();
      lock_.unlock();
    } else {
      std::lock_guard<std::mutex> guard(jobMutex_);
      jobs_.push_back(std::move(job));
    }
  }
}

// ---- Commands ----

void AWorker::RunCommand(const char* text, int32_t echo) {
  auto source = std::make_unique<AMacroSource>(text ? text : "", std::string(), -1, nullptr, echo);
  if (OnHostThread()) {
    std::lock_guard<std::mutex> guard(inboxMutex_);
    inbox_.AddText(std::move(source));
    return;
  }
  if (OnForeignThread()) return;
  levels_[0]->AddText(std::move(source));
  parser_->RunLoop();
}

int32_t AWorker::RunMacroFile(const std::string& fileName) {
  if (!fileName.empty()) {
    const std::string command = StrUtil::Format("runmacro \"%s\"\n", fileName.c_str());
    levels_[0]->AddText(std::make_unique<AMacroSource>(command, std::string(), -1, nullptr, 0));
  }
  return parser_->RunLoop();
}

int32_t AWorker::RunMacroNonInteractive(const std::string& fileName) {
  SetNonInteractive();
  RunMacroFile(fileName);
  return 0;
}

void AWorker::AddMacroSource(const std::string& text, const std::string& fileName, int32_t line) {
  pendingSources_.push_back(
      std::make_unique<AMacroSource>(text, fileName, line, std::make_shared<MacroSourceRecord>(), 1));
}

void AWorker::RunMacroSources(I2VynObject* owner) {
  if (pendingSources_.empty()) return;
  auto level = std::make_unique<MacroLevel>();
  const auto index = static_cast<int64_t>(levels_.size());
  const auto count = static_cast<int32_t>(pendingSources_.size()) + 1;
  int32_t position = 0;
  for (auto& source : pendingSources_) {
    MacroSourceRecord* record = source->GetRecord();
    record->owner = owner;
    record->level = index;
    record->index = ++position;
    record->count = count;
  }
  for (auto it = pendingSources_.rbegin(); it != pendingSources_.rend(); ++it) {
    if (!level->AddSource(std::move(*it))) break;
  }
  pendingSources_.clear();
  level->steppingState = CurrentMacroLevel()->steppingState;
  levels_.push_back(std::move(level));
  if (head_) head_->SetOwnedLevel(index);
  JobLoop(kLoopOperationMacro, index);
  ResetMacroLevelsFrom(false, index - 1);
}

ACollectedStr AWorker::CurrentCommandFolder() { return parser_->CurrentCommandFolder(); }

void AWorker::PrintCommandHelpAll() { parser_->PrintCommandHelp(0); }

bool AWorker::IsNonInteractive() const { return parser_->IsNonInteractive(); }

void AWorker::SetNonInteractive() { parser_->SetNonInteractive(); }

// ---- Macro levels ----

MacroLevel* AWorker::GetMacroLevel(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(levels_.size())) return nullptr;
  return levels_[static_cast<size_t>(index)].get();
}

void AWorker::PopControlsAndReselect(std::optional<int64_t> ownedLevel) {
  I2VynObject* last = nullptr;
  bool popped = false;
  while (head_ && head_->GetKind() != kKindModelLoad && !(ownedLevel && head_->GetOwnedLevel() == *ownedLevel)) {
    last = head_->GetObject();
    popped = true;
    PopControl();
  }
  if (popped) SelectOperationAction(last, nullptr);
}

void AWorker::ResetMacroLevels(bool levels, bool stepping, bool controls) {
  if (levels) levels_.resize(1);
  if (stepping) {
    stepping_ = 0;
    stepProcessing_ = 0;
  }
  if (controls) PopControlsAndReselect(std::nullopt);
}

void AWorker::ResetMacroLevelsFrom(bool controls, int64_t level) {
  if (level + 1 < static_cast<int64_t>(levels_.size()) && level >= 0) levels_.resize(static_cast<size_t>(level + 1));
  if (controls) PopControlsAndReselect(level);
}

void AWorker::DropMacroLevels() {
  levels_.resize(1);
  leave_ = 1;
}

// ---- Stepping ----

void AWorker::PauseAtStep(TJobLoopMode mode) {
  stepping_ = 3;
  if (!IsStopRequested()) {
    NotifyState(0, 2, true);
  }
  JobLoop(mode, std::nullopt);
}

void AWorker::StepMacroLevels(TControlEvent event, AWorkerControl* control) {
  if (stepProcessing_) return;
  const bool last = control->GetStepIndex() >= 0 && control->GetSubStepCount() >= 1 &&
                    control->GetStepIndex() + 1 == control->GetSubStepCount();
  const bool current = control == head_ || !head_ || head_->GetState() == kStateInitial;
  bool paused = false;
  if (stepping_ == 1 && event == kEventStepEnd) {
    JobLoop(kLoopBetweenSteps, std::nullopt);
  } else if (stepping_ == 2 && current && !last && (event == kEventStepEnd || event == kEventMacroStepEnd)) {
    if (stepsToPause_ > 1) {
      // "step N" goes on through N - 1 step ends, taking host requests between them as a run does.
      --stepsToPause_;
      if (event == kEventStepEnd) JobLoop(kLoopBetweenSteps, std::nullopt);
    } else {
      PauseAtStep(kLoopOutermost);
      paused = true;
    }
  }
  if (event != kEventStepEnd && event != kEventMacroStepEnd) return;
  stepProcessing_ = 1;
  struct Clear {
    int32_t& flag;
    ~Clear() { flag = 0; }
  } clear{stepProcessing_};
  const auto innermost = static_cast<int64_t>(levels_.size()) - 1;
  if (StepMacroLevel(innermost, control->GetOwnedLevel() != 0) == 1 && !paused && !last)
    PauseAtStep(kLoopMacroStepPause);
}

int32_t AWorker::StepMacroLevel(int64_t index, bool owned) {
  MacroLevel* level = GetMacroLevel(index);
  if (!level) return 2;
  switch (level->steppingState) {
    case 0:
      return 0;
    case 2:
      return 2;
    case 3:
      level->steppingState = 2;
      return 1;
    case 1:
      break;
    default:
      throw std::logic_error("Unhandled type of MacroStepping");
  }
  // The step end that brings the count to 0 is the Nth: the level goes on after it.
  if (level->remainingSteps != -1) --level->remainingSteps;
  if (level->remainingSteps > 0) return 0;
  // Executes the next command of this level and releases it when that was its last.
  auto runAndRelease = [&]() -> int32_t {
    parser_->ExecuteNextCommand(*level, true);
    if (!GetMacroLevel(index)) return 0;
    if (level->IsExhausted() && level->steppingState == 1) {
      level->steppingState = 2;
      return 1;
    }
    return 0;
  };
  switch (StepMacroLevel(index - 1, false)) {
    case 0:
      return owned ? 0 : runAndRelease();
    case 1: {
      if (owned) {
        level->steppingState = 3;
        return 0;
      }
      parser_->ExecuteNextCommand(*level, true);
      if (!GetMacroLevel(index)) return 0;
      const int32_t after = level->steppingState;
      level->steppingState = 2;
      if (after <= 2) return after;
      return runAndRelease();
    }
    case 2:
      return 2;
    default:
      return 0;
  }
}

// ---- Exit ----

int32_t AWorker::RequestExit(int32_t kind) {
  if (kind == 1) {
    stop_ = 1;
  } else if (kind == 2 && hostThread_ != std::thread::id()) {
    stop_ = 2;
    if (workerThread_.joinable()) workerThread_.join();
    if (app_) app_->UnloadModel(bottom_);
  }
  return 0;
}

void AWorker::ExitRequest(int32_t kind) {
  if (callback_) {
    Notify(0x800000, nullptr);
  } else {
    RequestExit(kind);
  }
}

}  // namespace IOsmira
