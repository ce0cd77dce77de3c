#pragma once
/// The worker's two decision tables: the permission table (what a request
/// does, given the head control) and the stepping table (how run, step and
/// break move the worker's stepping state).

#include <cstdint>

#include "console/WorkerControl.h"

namespace IOsmira {

/// What the worker does with a request: the codes of the permission table.
enum TRequestAction : int32_t {
#define ACTION(id, value) kAction##id = value,
#include "console/RequestActions.def"
#undef ACTION
};

/// The job loop's modes: which sources a pass reads and whether it loops.
enum TJobLoopMode : int32_t {
#define MODE(id, value, loops, readsLevelZero, runsMacroLevel, takesRequests, sleeps) kLoop##id = value,
#include "console/JobLoopModes.def"
#undef MODE
};

inline constexpr int kPermissionRows = 11;
inline constexpr int kSubStates = 3;
inline constexpr int kStates = 6;
inline constexpr int kKinds = 4;

/// The table entry [row][sub-state][state][kind]; refused outside the table.
TRequestAction GetPermission(TRequestEvent row, TControlSubState subState, TControlState state, TControlKind kind);

/// Stepping: the result (0 allow, 1 refuse, 2 allow and leave the waiting
/// loop) and the next stepping state of an event in a stepping state 0..3.
/// Events other than "IStep", "IRun" and "IBreak" give 0 and keep the state.
struct StepTransition {
  int32_t result;
  int32_t next;
};
StepTransition GetStepTransition(TRequestEvent event, int32_t steppingState);

}  // namespace IOsmira
