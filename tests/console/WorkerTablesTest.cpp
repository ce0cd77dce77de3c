// The permission and stepping tables, rendered whole against a golden file
// laid out as the design lays them out, and the fixed rules around them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/Worker.h"
#include "console/WorkerTables.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

using namespace IOsmira;

namespace {

// Four nested loops give one text line for a pair of request row and state, with a cell for each
// sub-state and, inside it, one code for each control kind. The whole string is compared with the
// golden file, so a change to a separator, the loop order or a name function needs the same change
// there.
std::string RenderTables() {
  std::ostringstream out;
  for (int row = 0; row < kPermissionRows; ++row) {
    out << "Row " << row << " (" << RequestEventName(row) << "):\n";
    for (int state = 0; state < kStates; ++state) {
      out << "| " << ControlStateName(state);
      for (int sub = 0; sub < kSubStates; ++sub) {
        out << " |";
        for (int kind = 0; kind < kKinds; ++kind) {
          // Kind 0 follows the cell's bar with a space and later kinds get a slash, so codes 1, 0
          // and 2 would read "| 1 / 0 / 2".
          out << (kind ? " / " : " ")
              << GetPermission(static_cast<TRequestEvent>(row), static_cast<TControlSubState>(sub),
                               static_cast<TControlState>(state), static_cast<TControlKind>(kind));
        }
      }
      out << " |\n";
    }
  }
  out << "Stepping:\n";
  // The stepping part covers four events in stepping states 0 to 3, each entry printed as the
  // result, an arrow and the next state.
  for (const TRequestEvent event : {IStep, IRun, IBreak, IReset}) {
    out << RequestEventName(event) << ":";
    for (int state = 0; state < 4; ++state) {
      const StepTransition t = GetStepTransition(event, state);
      out << " " << t.result << "->" << t.next;
    }
    out << "\n";
  }
  return out.str();
}

TEST(WorkerTables, RenderAsGolden) {
  const std::string golden = osmira::test::SourcePath("tests/console") + "/golden/WorkerTables.txt";
  EXPECT_EQ(RenderTables(), osmira::test::ReadFile(golden));
}

TEST(WorkerTables, OutsideTheTableIsRefused) {
  // IBreak is a real event but has no permission row, so the table lookup refuses it. The
  // kActionBreak that GetRequestAction gives for it comes from a rule applied ahead of the table,
  // see BreakAlwaysOne.
  EXPECT_EQ(GetPermission(IBreak, kSubISelectRunSelected, kStateInitial, kKindNoOperation), kActionRefused);
  // The casts make a sub-state beyond the table and, below, a negative row, so an index is tried
  // on both sides of the range.
  EXPECT_EQ(GetPermission(ILoad, static_cast<TControlSubState>(3), kStateInitial, kKindNoOperation), kActionRefused);
  EXPECT_EQ(GetPermission(static_cast<TRequestEvent>(-1), kSubISelectRunSelected, kStateInitial, kKindNoOperation),
            kActionRefused);
}

struct ActionCase {
  const char* name;
  TRequestEvent event;
  int32_t kind;  ///< a TControlKind; -1: no control
  TControlState state;
  TControlSubState subState;
  // Chooses between a default-built macro record and null. The pairs of cases that differ in this
  // flag alone show that the presence of a record changes the action.
  bool withRecord;
  TRequestAction expected;
};

// The fixed rules before the table, and the macro rows a record selects.
const ActionCase kActionCases[] = {
    {"LoadOnEmptyStack", ILoad, -1, kStateInitial, kSubISelectRunSelected, false, kActionLoad},
    {"RunOnEmptyStack", IRun, -1, kStateInitial, kSubISelectRunSelected, false, kActionRefused},
    {"BreakAlwaysOne", IBreak, kKindVynOperation, kStateLocked, kSubISelectRunSelected, false, kActionBreak},
    {"StepReadsRunRow", IStep, kKindVynOperation, kStateStepFinished, kSubISelectRunSelected, false, kActionContinue},
    {"RunFromMacroWhileStepStarted", IRun, kKindVynOperation, kStateStepStarted, kSubISelectRunSelected, true,
     kActionContinue},
    {"RunWithoutMacroWhileStepStarted", IRun, kKindVynOperation, kStateStepStarted, kSubISelectRunSelected, false,
     kActionRefused},
    {"SelectFromMacroWhileStepFinished", ISelectOperation, kKindVynOperation, kStateStepFinished,
     kSubISelectRunSelected, true, kActionSelect},
    {"SelectWhileStepFinished", ISelectOperation, kKindVynOperation, kStateStepFinished, kSubISelectRunSelected, false,
     kActionRefused},
    {"ResetFromMacroUnwindsToLevel", IReset, kKindVynOperation, kStateFinished, kSubVynOperationMacroSelected, true,
     kActionUnwindToMacroLevel},
    {"ResetClassOperationPops", IReset, kKindClassOperation, kStateIncompletelyFinished, kSubISelectRunSelected, false,
     kActionPopHead},
    {"UISequenceWhenIdle", IRunUIOperationSequence, -1, kStateInitial, kSubISelectRunSelected, false,
     kActionUISequence},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ActionCase. Failures then show the case name instead of raw bytes.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class RequestActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(RequestActionTest, GivesTheAction) {
  const ActionCase& c = GetParam();
  AWorker worker(nullptr);
  AWorkerControl* control = nullptr;
  // With kind -1 the control stays null, as for an empty stack, and the state and sub-state of the
  // case are not used.
  if (c.kind >= 0) {
    control = worker.PushControl(static_cast<TControlKind>(c.kind), c.subState, nullptr, ACollectedStr::Get("x"));
    // PushControl takes no state, so the state under test is set afterwards.
    control->SetState(c.state);
  }
  const MacroSourceRecord record;
  EXPECT_EQ(worker.GetRequestAction(c.event, control, c.withRecord ? &record : nullptr), c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, RequestActionTest, ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 256 and 257 ask the control below; with none the request is refused.
TEST(WorkerTables, DelegationAsksTheControlBelow) {
  AWorker worker(nullptr);
  worker.PushControl(kKindModelLoad, kSubISelectRunSelected, nullptr, ACollectedStr::Get("m.vyn"))
      ->SetState(kStateFinished);
  // This control keeps its initial state, which the delegation depends on, and the finished load
  // lies directly below it.
  worker.PushControl(kKindVynOperation, kSubVynOperationMacroSelected, nullptr, ACollectedStr::Get("op"));
  // IRun on an initial macro-selected operation delegates to the load below, which refuses.
  EXPECT_FALSE(worker.IsRequestAllowed(IRun, worker.HeadControl(), nullptr));
  // ILoad on it pops and asks the finished load, which pops again: allowed.
  EXPECT_TRUE(worker.IsRequestAllowed(ILoad, worker.HeadControl(), nullptr));
  // The stack has not changed, so CanLoad has to agree with the explicit question above.
  EXPECT_TRUE(worker.CanLoad());
}

TEST(WorkerTables, SteppingRefusesAsTheTableSays) {
  // Builds the stack as it stands between two steps: a finished load below an operation in Step
  // Finished. All five questions are put to this same stack.
  AWorker worker(nullptr);
  worker.PushControl(kKindModelLoad, kSubISelectRunSelected, nullptr, ACollectedStr::Get("m.vyn"))
      ->SetState(kStateFinished);
  worker.PushControl(kKindVynOperation, kSubISelectRunSelected, nullptr, ACollectedStr::Get("op"))
      ->SetState(kStateStepFinished);
  EXPECT_TRUE(worker.CanStep(nullptr));  // stepping state 0
  EXPECT_FALSE(worker.CanBreak());       // break only while running
  EXPECT_TRUE(worker.CanRun(nullptr));
  // Agrees with the case SelectWhileStepFinished. A macro record would turn the same state into
  // kActionSelect.
  EXPECT_FALSE(worker.CanSelectOperation());
  EXPECT_TRUE(worker.CanReset());
}

}  // namespace
