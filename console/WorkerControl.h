#pragma once
/// The worker-control stack: one entry per activity the worker is in
/// (a model load, an operation, a class operation), newest at the head. The
/// permission table decides from the head's kind, state and sub-state what a
/// request may do.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "VynScript/OperationHost.h"
#include "base/CollectedStr.h"

namespace IOsmira {

class I2VynObject;
class AWorker;

/// Request events.
enum TRequestEvent : int32_t {
#define REQUEST(id, value) id = value,
#include "console/WorkerNames.def"
#undef REQUEST
};

/// Kinds of worker control.
enum TControlKind : int32_t {
#define KIND(id, value, name) kKind##id = value,
#include "console/WorkerNames.def"
#undef KIND
};

/// States of a worker control.
enum TControlState : int32_t {
#define STATE(id, value, name) kState##id = value,
#include "console/WorkerNames.def"
#undef STATE
};

/// How an operation control came to be.
enum TControlSubState : int32_t {
#define SUBSTATE(id, value, name) kSub##id = value,
#include "console/WorkerNames.def"
#undef SUBSTATE
};

/// The printed names; the empty text outside the tables.
const char* RequestEventName(int32_t event);
const char* ControlKindName(int32_t kind);
const char* ControlStateName(int32_t state);
const char* ControlSubStateName(int32_t subState);
const char* ControlEventName(int32_t event);

/// One entry of the worker-control stack. The stack owns its controls.
class AWorkerControl {
 public:
  AWorkerControl(AWorker* worker, TControlKind kind, TControlSubState subState, I2VynObject* object,
                 ACollectedStr name);

  /// "%s (%i) : %s : %s" (kind, step index, name, state), or with a sub-step
  /// count "%s (%i:%i) : %s : %s" (kind, step index, count - 1, name, state);
  /// a negative step index shows as 0.
  ACollectedStr Describe() const;
  /// The dotted step path: the path of the control below when that is an
  /// operation, a ".", then this step index (below 1 shown as 0).
  void PrintStepPath(std::ostream& os) const;

  AWorkerControl* GetBelow() const { return below_; }
  AWorkerControl* GetAbove() const { return above_; }
  I2VynObject* GetObject() const { return object_; }
  const ACollectedStr& GetName() const { return name_; }
  TControlKind GetKind() const { return kind_; }
  TControlState GetState() const { return state_; }
  void SetState(TControlState state) { state_ = state; }
  TControlSubState GetSubState() const { return subState_; }
  void SetSubState(TControlSubState subState) { subState_ = subState; }
  int64_t GetOwnedLevel() const { return ownedLevel_; }
  void SetOwnedLevel(int64_t level) { ownedLevel_ = level; }
  int32_t GetEcho() const { return echo_; }
  void SetEcho(int32_t echo) { echo_ = echo; }
  bool GetStepCounting() const { return stepCounting_; }
  void SetStepCounting(bool on) { stepCounting_ = on; }

  int32_t GetStepIndex() const { return stepIndex_; }
  /// Also empties the status text.
  void SetStepIndex(int32_t index);
  /// Step index -1, status text empty.
  void ResetStep();
  const std::string& GetStatusText() const { return statusText_; }
  /// Advances the step index first when step counting is on.
  void SetStatusText(const std::string& text);
  int32_t GetSubStepCount() const { return subStepCount_; }
  void SetSubStepCount(int32_t count) { subStepCount_ = count; }
  void ClearSubStepCount() { subStepCount_ = 0; }

  /// Back to a fresh control in place: kind, sub-state, object, name and
  /// links stay.
  void Reinitialise();

 private:
  friend class AWorker;

  TControlKind kind_;
  TControlState state_ = kStateInitial;
  TControlSubState subState_;
  int64_t ownedLevel_ = 0;
  I2VynObject* object_;
  ACollectedStr name_;
  bool stepCounting_ = true;
  int32_t echo_ = 1;
  int32_t stepIndex_ = -1;
  int32_t subStepCount_ = 0;
  std::string statusText_;
  AWorker* worker_;
  AWorkerControl* below_ = nullptr;
  AWorkerControl* above_ = nullptr;
};

}  // namespace IOsmira
