#pragma once
/// The worker's two decision tables: the permission table (what a request
/// does, given the head control) and the stepping table (how run, step and
/// break move the worker's stepping state).

#include <cstdint>

namespace IOsmira {

/// Action codes of the permission table.
enum TRequestAction : int32_t {
  kActionRefused = 0,
  kActionBreak = 1,
  kActionLoad = 2,
  kActionSelect = 5,
  kActionRun = 6,
  kActionResetUnwindAll = 11,
  kActionClassOperation = 13,
  kActionPopHead = 14,
  kActionUISequence = 18,
  kActionContinue = 20,
  kActionUnwindToMacroLevel = 36,
  kActionResetLevels = 37,
  kActionLock = 80,
  kActionDelegate = 256,
  kActionPopAndRetry = 257,
};

inline constexpr int kPermissionRows = 11;
inline constexpr int kSubStates = 3;
inline constexpr int kStates = 6;
inline constexpr int kKinds = 4;

/// The table entry [row][sub-state][state][kind]; 0 outside the table.
int32_t GetPermission(int32_t row, int32_t subState, int32_t state, int32_t kind);

/// Stepping: the result (0 allow, 1 refuse, 2 allow and leave the waiting
/// loop) and the next stepping state of an event in a stepping state 0..3.
/// Events other than "IStep", "IRun" and "IBreak" give 0 and keep the state.
struct StepTransition {
  int32_t result;
  int32_t next;
};
StepTransition GetStepTransition(int32_t event, int32_t steppingState);

}  // namespace IOsmira
