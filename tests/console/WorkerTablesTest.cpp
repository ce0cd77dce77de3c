// The permission and stepping tables, rendered whole against a golden file
// laid out as the design lays them out, and the fixed rules around them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/Worker.h"
#include "console/WorkerTables.h"
#include "tests/support/TestSupport.h"

using namespace IOsmira;

namespace {

std::string RenderTables() {
  std::ostringstream out;
  for (int row = 0; row < kPermissionRows; ++row) {
    out << "Row " << row << " (" << RequestEventName(row) << "):\n";
    for (int state = 0; state < kStates; ++state) {
      out << "| " << ControlStateName(state);
      for (int sub = 0; sub < kSubStates; ++sub) {
        out << " |";
        for (int kind = 0; kind < kKinds; ++kind) {
          out << (kind ? " / " : " ") << GetPermission(row, sub, state, kind);
        }
      }
      out << " |\n";
    }
  }
  out << "Stepping:\n";
  for (const int event : {IStep, IRun, IBreak, IReset}) {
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
  const std::string golden = std::string(OSMIRA_CONSOLE_TEST_DIR) + "/golden/WorkerTables.txt";
  EXPECT_EQ(RenderTables(), osmira::test::ReadFile(golden));
}

TEST(WorkerTables, OutsideTheTableIsRefused) {
  EXPECT_EQ(GetPermission(11, 0, 0, 0), kActionRefused);
  EXPECT_EQ(GetPermission(1, 3, 0, 0), kActionRefused);
  EXPECT_EQ(GetPermission(-1, 0, 0, 0), kActionRefused);
}

struct ActionCase {
  const char* name;
  int32_t event;
  int32_t kind, state, subState;
  bool withRecord;
  int32_t expected;
};

// The fixed rules before the table, and the macro rows a record selects.
const ActionCase kActionCases[] = {
    {"LoadOnEmptyStack", ILoad, -1, 0, 0, false, kActionLoad},
    {"RunOnEmptyStack", IRun, -1, 0, 0, false, kActionRefused},
    {"BreakAlwaysOne", IBreak, kKindVynOperation, kStateLocked, 0, false, kActionBreak},
    {"StepReadsRunRow", IStep, kKindVynOperation, kStateStepFinished, 0, false, kActionContinue},
    {"RunFromMacroWhileStepStarted", IRun, kKindVynOperation, kStateStepStarted, 0, true, kActionContinue},
    {"RunWithoutMacroWhileStepStarted", IRun, kKindVynOperation, kStateStepStarted, 0, false, kActionRefused},
    {"SelectFromMacroWhileStepFinished", ISelectOperation, kKindVynOperation, kStateStepFinished, 0, true,
     kActionSelect},
    {"SelectWhileStepFinished", ISelectOperation, kKindVynOperation, kStateStepFinished, 0, false, kActionRefused},
    {"ResetFromMacroUnwindsToLevel", IReset, kKindVynOperation, kStateFinished, 2, true, kActionUnwindToMacroLevel},
    {"ResetClassOperationPops", IReset, kKindClassOperation, kStateIncompletelyFinished, 0, false, kActionPopHead},
    {"UISequenceWhenIdle", IRunUIOperationSequence, -1, 0, 0, false, kActionUISequence},
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class RequestActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(RequestActionTest, GivesTheAction) {
  const ActionCase& c = GetParam();
  AWorker worker(nullptr);
  AWorkerControl* control = nullptr;
  if (c.kind >= 0) {
    control = worker.PushControl(c.kind, c.subState, nullptr, ACollectedStr::Get("x"));
    control->SetState(c.state);
  }
  const MacroSourceRecord record;
  EXPECT_EQ(worker.GetRequestAction(c.event, control, c.withRecord ? &record : nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestActionTest, ::testing::ValuesIn(kActionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 256 and 257 ask the control below; with none the request is refused.
TEST(WorkerTables, DelegationAsksTheControlBelow) {
  AWorker worker(nullptr);
  worker.PushControl(kKindModelLoad, 0, nullptr, ACollectedStr::Get("m.vyn"))->SetState(kStateFinished);
  worker.PushControl(kKindVynOperation, kSubVynOperationMacroSelected, nullptr, ACollectedStr::Get("op"));
  // IRun on an initial macro-selected operation delegates to the load below, which refuses.
  EXPECT_FALSE(worker.IsRequestAllowed(IRun, worker.HeadControl(), nullptr));
  // ILoad on it pops and asks the finished load, which pops again: allowed.
  EXPECT_TRUE(worker.IsRequestAllowed(ILoad, worker.HeadControl(), nullptr));
  EXPECT_TRUE(worker.CanLoad());
}

TEST(WorkerTables, SteppingRefusesAsTheTableSays) {
  AWorker worker(nullptr);
  worker.PushControl(kKindModelLoad, 0, nullptr, ACollectedStr::Get("m.vyn"))->SetState(kStateFinished);
  worker.PushControl(kKindVynOperation, 0, nullptr, ACollectedStr::Get("op"))->SetState(kStateStepFinished);
  EXPECT_TRUE(worker.CanStep(nullptr));  // stepping state 0
  EXPECT_FALSE(worker.CanBreak());       // break only while running
  EXPECT_TRUE(worker.CanRun(nullptr));
  EXPECT_FALSE(worker.CanSelectOperation());
  EXPECT_TRUE(worker.CanReset());
}

}  // namespace
