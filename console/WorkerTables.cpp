#include "console/WorkerTables.h"

#include <array>

#include "console/WorkerControl.h"

namespace IOsmira {

namespace {

using Table = std::array<std::array<std::array<std::array<int32_t, kKinds>, kStates>, kSubStates>, kPermissionRows>;

struct Row {
  int32_t event;
  int32_t state;
  int32_t cells[kSubStates][kKinds];
};

#define CELL(a, b, c, d) \
  { a, b, c, d }
#define ROW(event, state, s0, s1, s2) {event, kState##state, {CELL s0, CELL s1, CELL s2}},
constexpr Row kRows[] = {
#include "console/PermissionTable.def"
};
#undef ROW
#undef CELL

constexpr Table BuildTable() {
  Table table{};
  for (const Row& row : kRows) {
    for (int sub = 0; sub < kSubStates; ++sub) {
      for (int kind = 0; kind < kKinds; ++kind) table[row.event][sub][row.state][kind] = row.cells[sub][kind];
    }
  }
  return table;
}

constexpr Table kTable = BuildTable();

// Per event: results in stepping states 0..3, then next states from 0..3.
struct StepRow {
  int32_t event;
  int32_t result[4];
  int32_t next[4];
};
constexpr StepRow kStepRows[] = {
    {IStep, {0, 1, 1, 2}, {2, 2, 2, 2}},
    {IRun, {0, 1, 0, 2}, {1, 1, 1, 1}},
    {IBreak, {1, 0, 1, 1}, {0, 2, 2, 3}},
};

}  // namespace

int32_t GetPermission(int32_t row, int32_t subState, int32_t state, int32_t kind) {
  if (row < 0 || row >= kPermissionRows || subState < 0 || subState >= kSubStates || state < 0 || state >= kStates ||
      kind < 0 || kind >= kKinds) {
    return kActionRefused;
  }
  return kTable[row][subState][state][kind];
}

StepTransition GetStepTransition(int32_t event, int32_t steppingState) {
  if (steppingState < 0 || steppingState > 3) return {0, steppingState};
  for (const StepRow& row : kStepRows) {
    if (row.event == event) return {row.result[steppingState], row.next[steppingState]};
  }
  return {0, steppingState};
}

}  // namespace IOsmira
