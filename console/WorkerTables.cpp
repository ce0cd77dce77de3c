/*
 * Answers what a request does and how stepping moves on, from tables built at compile time. The
 * permission rows are spread into a four-dimensional array filled with refusals first, so a
 * combination without a row stays refused. Both lookups check their ranges and change nothing; the
 * caller stores the next stepping state.
 */
#include "console/WorkerTables.h"

#include <array>

#include "console/WorkerControl.h"

namespace IOsmira {

namespace {

using Table =
    std::array<std::array<std::array<std::array<TRequestAction, kKinds>, kStates>, kSubStates>, kPermissionRows>;

struct Row {
  TRequestEvent event;
  TControlState state;
  TRequestAction cells[kSubStates][kKinds];
};

#define CELL(a, b, c, d) \
  { kAction##a, kAction##b, kAction##c, kAction##d }
#define ROW(event, state, s0, s1, s2) {event, kState##state, {CELL s0, CELL s1, CELL s2}},
constexpr Row kRows[] = {
#include "console/PermissionTable.def"
};
#undef ROW
#undef CELL

constexpr Table BuildTable() {
  Table table{};
  for (auto& row : table)
    for (auto& sub : row)
      for (auto& state : sub) state.fill(kActionRefused);
  for (const Row& row : kRows) {
    for (int sub = 0; sub < kSubStates; ++sub) {
      // One row sets 3 x 4 = 12 entries, for every sub-state and kind of its event and state.
      for (int kind = 0; kind < kKinds; ++kind) table[row.event][sub][row.state][kind] = row.cells[sub][kind];
    }
  }
  return table;
}

// Being constexpr, a row with an index outside the table stops the build.
constexpr Table kTable = BuildTable();

// Per event: results in stepping states 0..3, then next states from 0..3.
struct StepRow {
  TRequestEvent event;
  int32_t result[4];
  int32_t next[4];
};
// Read by column: IBreak in state 1 gives result 0 and next state 2.
constexpr StepRow kStepRows[] = {
    {IStep, {0, 1, 1, 2}, {2, 2, 2, 2}},
    {IRun, {0, 1, 0, 2}, {1, 1, 1, 1}},
    {IBreak, {1, 0, 1, 1}, {0, 2, 2, 3}},
};

}  // namespace

TRequestAction GetPermission(TRequestEvent row, TControlSubState subState, TControlState state, TControlKind kind) {
  if (row < 0 || row >= kPermissionRows || subState < 0 || subState >= kSubStates || state < 0 || state >= kStates ||
      kind < 0 || kind >= kKinds) {
    return kActionRefused;
  }
  return kTable[row][subState][state][kind];
}

StepTransition GetStepTransition(TRequestEvent event, int32_t steppingState) {
  if (steppingState < 0 || steppingState > 3) return {0, steppingState};
  for (const StepRow& row : kStepRows) {
    if (row.event == event) return {row.result[steppingState], row.next[steppingState]};
  }
  return {0, steppingState};
}

}  // namespace IOsmira
