// The operation base and the general operations run through a real worker:
// echo and scene-update settings, the deprecation warning, the user's
// interrupt, the copy of recorded steps, the sequence's output operation,
// set-value checks and the shell-execute start rules.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/ScriptMessages.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFloat.h"
#include "base/UsrMsg.h"
#include "console/Worker.h"
#include "tests/VynStd/OpTestModel.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace optest;

// The scene-update hook is a plain function with no argument to carry a counter, so the count
// lives in a global that SetUp zeroes for each test.
int gSceneUpdates = 0;
void CountSceneUpdate() { ++gSceneUpdates; }

// An operation of n steps; it can ask for an interrupt in one step and
// answers a fixed output interface.
class StepsOperation : public VynOperation {
 public:
  StepsOperation(VynFolder* owner, const char* name, int32_t steps)
      : VynOperation(
            owner, ACollectedStr(name),
            AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal)),
        steps_(steps) {
    // The class has no runtime record of its own, so it goes under the one of VynOperation.
    SetRuntimeClass(VynOperation::RuntimeClass());
  }
  // The loop has no stop check of its own: ending an interrupted run is left to the base's step
  // calls.
  void Execute(Control* control) override {
    BeginOperation(control, "Steps");
    for (int32_t i = 0; i < steps_; ++i) {
      BeginStep(control, ("Step " + std::to_string(i)).c_str());
      // The request falls between BeginStep and EndStep, so it meets a step that is still open.
      if (i == interruptAt) RequestInterrupt();
      EndStep(control, "done", updateScene);
    }
    EndOperation(control, "completed");
  }
  bool HasOutputData() override { return output; }
  // The count of 4 does not depend on steps_, so a test can tell that the answer came from this
  // operation.
  int32_t GetTimeStepCount() override { return output ? 4 : 0; }
  bool IsTimeStepReady(int32_t step) override { return output && step == 0; }

  int32_t interruptAt = -1;
  bool updateScene = true;
  bool output = false;

 private:
  int32_t steps_;
};

class OperationProtocolTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    // The tests compare printed text character by character, so messages are put out in plain
    // mode.
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    auto app = std::make_unique<OpScriptApp>(roots_);
    worker_ = std::make_unique<IOsmira::AWorker>(std::move(app));
    model_ = dir_.Path() + "/model.vyn";
    // A blank line is enough: OpScriptApp::LoadModel ignores the path and builds its tree in code,
    // which is where a, b and c in Main come from.
    std::ofstream(model_) << "\n";
    // Main() is null until the model is loaded. A fatal failure in SetUp makes gtest skip the test
    // body, which would otherwise use that pointer.
    ASSERT_TRUE(worker_->LoadModel(model_, "", nullptr));
    gSceneUpdates = 0;
    SetOperationSceneUpdate(CountSceneUpdate);
  }
  // The worker goes while roots_ still exists, because the application it owns writes to
  // roots_.main when it is destroyed.
  void TearDown() override {
    SetOperationSceneUpdate(nullptr);
    worker_.reset();
  }

  VynFolder* Main() const { return roots_.main; }
  // Selects and runs the operation; answers what it printed.
  std::string Run(VynObject* operation) {
    // gtest captures at the file descriptor, so the output of a child process started by a
    // shell-execute operation is caught as well.
    testing::internal::CaptureStdout();
    // ASSERT_TRUE returns without a value and cannot be used in a function that answers a string,
    // so a refused selection is recorded and the run goes on.
    EXPECT_TRUE(worker_->SelectOperationRequest(operation->GetInterface(), nullptr));
    worker_->RunOperationRequest(nullptr);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  // Without a head control the answer is empty, so a comparison with a state name fails instead of
  // reading through null.
  std::string HeadState() const {
    return worker_->HeadControl() ? IOsmira::ControlStateName(worker_->HeadControl()->GetState()) : "";
  }
  // A member of another type gives null. Callers use the result unchecked, so the name and T must
  // match the model.
  template <class T>
  T* Member(VynFolder* folder, const char* name) {
    return dynamic_cast<T*>(folder->FindMemberByName(ACollectedStr::Get(name)));
  }

  // Declared before worker_ and so destroyed after it: the application inside the worker keeps
  // using these roots.
  GlobalRootScope roots_;
  osmira::test::TempDir dir_;
  std::string model_;
  std::unique_ptr<IOsmira::AWorker> worker_;
};

// The line feeds at both ends belong to the text, so expected output joins it directly to the
// lines before and after.
constexpr const char* kStar =
    "\n***************************************************************************************\n";

TEST_F(OperationProtocolTest, NewOperationHasTheDefaultSettings) {
  auto* op = new StepsOperation(Main(), "Op", 1);
  VynOprSetUI* settings = op->GetSettings();
  EXPECT_TRUE(settings->GetEcho()->IsOn());
  EXPECT_TRUE(settings->GetModelSceneUpdate()->IsOn());
  EXPECT_FALSE(settings->GetSelectOnLoad()->IsOn());
  EXPECT_STREQ(settings->GetDisplayPriority()->GetStateName().CStr(), "PriorityNormal");
  std::string states;
  settings->GetDisplayPriority()->GetStateListText(states);
  EXPECT_EQ(states, "PriorityLow, PriorityNormal, PriorityHigh");
}

// Settings folders share VynOprSet and a solver's settings VynOprSetSolver,
// so models and tools can tell them apart by class; neither base can be
// declared in a model or adds members of its own.
TEST_F(OperationProtocolTest, SettingsBasesOfOperationsAndSolvers) {
  // VynOprSetSolver and VynOprSetUI are siblings below VynOprSet, and of the three only
  // VynOprSetUI brings members.
  const struct {
    const char* name;
    const VynRuntimeClass* record;
    const VynRuntimeClass* parent;
    size_t members;
  } rows[] = {
      {"VynOprSet", VynOprSet::RuntimeClass(), VynOprBase::RuntimeClass(), 0},
      {"VynOprSetSolver", VynOprSetSolver::RuntimeClass(), VynOprSet::RuntimeClass(), 0},
      {"VynOprSetUI", VynOprSetUI::RuntimeClass(), VynOprSet::RuntimeClass(), 4},
  };
  const AMemberAttributes attributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.record->ClassName, row.name);
    EXPECT_EQ(row.record->ParentRuntimeClass(), row.parent);
    EXPECT_EQ(row.record->Kind, VynRuntimeClass::kAbstract);
    // Creation for a model declaration must be refused, while CreateObject below still makes an
    // instance of the same class for code.
    EXPECT_EQ(row.record->CreateDeclared(Main(), ACollectedStr("Declared"), attributes), nullptr);
    VynObject* made = row.record->CreateObject(Main(), ACollectedStr(row.name), attributes);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), row.record);
    EXPECT_TRUE(made->IsKindOf(VynOprBase::RuntimeClass()));
    // This check also guards the static_cast in the next statement.
    ASSERT_NE(dynamic_cast<VynFolder*>(made), nullptr);
    EXPECT_EQ(static_cast<VynFolder*>(made)->GetMemberCount(), row.members);
  }
  // An operation's own settings are settings, but not a solver's.
  auto* op = new StepsOperation(Main(), "Op", 1);
  EXPECT_TRUE(op->GetSettings()->IsKindOf(VynOprSet::RuntimeClass()));
  EXPECT_FALSE(op->GetSettings()->IsKindOf(VynOprSetSolver::RuntimeClass()));
  EXPECT_FALSE(VynOprSetSolver::RuntimeClass()->IsKindOf(VynOprSetUI::RuntimeClass()));
}

// Every test here has a global root of its own, and earlier tests made
// operations in theirs: the states a priority offers are those of the
// current root, not of the root current when the first priority was made
// (gone with it).
TEST_F(OperationProtocolTest, DisplayPriorityOffersTheStatesOfTheCurrentRoot) {
  auto* op = new StepsOperation(Main(), "Op", 1);
  VynEnumState* const* states = op->GetSettings()->GetDisplayPriority()->GetStates();
  const char* names[] = {"PriorityLow", "PriorityNormal", "PriorityHigh"};
  // The states are compared by address: one left over from an earlier root would have the same
  // name and pass a comparison by text.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(states[i], FindGlobalState(names[i])) << names[i];
}

TEST_F(OperationProtocolTest, EchoedRunPrintsPathsStarLinesAndUpdatesTheScene) {
  auto* op = new StepsOperation(Main(), "Op", 2);
  const std::string out = Run(op);
  // The heading already carries index 0 and the closing line keeps the index of the last step, so
  // two steps print the prefixes 0, 0, 0, 1, 1, 1.
  EXPECT_EQ(out, std::string(kStar) + "0) Steps (Operation: Main.Op): \n0) Step 0...\n0) ...done\n1) Step 1...\n" +
                     "1) ...done\n1) completed\n" + kStar);
  EXPECT_EQ(gSceneUpdates, 2);
  EXPECT_EQ(HeadState(), "Finished");
}

TEST_F(OperationProtocolTest, EchoOffPrintsNothingYetStepsAndUpdates) {
  auto* op = new StepsOperation(Main(), "Op", 2);
  SetStateDefault(op->GetSettings()->GetEcho(), FindGlobalState("Off"));
  EXPECT_EQ(Run(op), "");
  EXPECT_EQ(gSceneUpdates, 2);
  // Step indices start at 0, so 1 shows that both steps were taken although nothing was printed.
  EXPECT_EQ(worker_->HeadControl()->GetStepIndex(), 1);
  EXPECT_EQ(HeadState(), "Finished");
}

// Each run switches off one of the two conditions and leaves the other on. The counter is not
// zeroed in between, so the last check covers both runs.
TEST_F(OperationProtocolTest, SceneUpdateNeedsTheRequestAndTheSetting) {
  auto* op = new StepsOperation(Main(), "Op", 2);
  op->updateScene = false;
  Run(op);
  EXPECT_EQ(gSceneUpdates, 0);
  op->updateScene = true;
  SetStateDefault(op->GetSettings()->GetModelSceneUpdate(), FindGlobalState("Off"));
  Run(op);
  EXPECT_EQ(gSceneUpdates, 0);
}

TEST_F(OperationProtocolTest, DeprecatedOperationWarnsAtItsEnd) {
  // With no steps, the warning has to come from the calls that begin and end the operation.
  auto* op = new StepsOperation(Main(), "Op", 0);
  op->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, "");
  const std::string out = Run(op);
  EXPECT_NE(out.find("Deprecated Object/Member"), std::string::npos) << out;
  EXPECT_NE(out.find("The executed operation is deprecated/removed."), std::string::npos) << out;
}

TEST_F(OperationProtocolTest, InterruptStopsAtTheNextStepAndLeavesTheWorkerUsable) {
  auto* op = new StepsOperation(Main(), "Op", 3);
  // Of the steps 0, 1 and 2, the first finishes, the second is open when the request arrives and
  // the third must not start.
  op->interruptAt = 1;
  const std::string out = Run(op);
  EXPECT_NE(out.find("1) ...done\n1) terminated\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Operation terminated by user."), std::string::npos) << out;
  EXPECT_EQ(out.find("2) Step 2"), std::string::npos) << out;
  EXPECT_EQ(HeadState(), "Incompletely Finished");
  // The stop request must not outlive the run it ended, or it would carry over to the next one.
  EXPECT_FALSE(worker_->IsStopRequested());
  // No operation runs: an interrupt now is left to the caller (the program's exit).
  EXPECT_FALSE(VynOperation::RequestInterrupt());
  ASSERT_TRUE(worker_->ResetRequest(nullptr));
  op->interruptAt = -1;
  const std::string again = Run(op);
  // All three steps ran this time, so the closing line carries index 2.
  EXPECT_NE(again.find("2) completed"), std::string::npos) << again;
}

TEST_F(OperationProtocolTest, SequenceNestsPathsAndTakesTheLastMemberWithOutput) {
  auto* seq = MakeOperation<VynOperationSequence>(Main(), "S");
  auto* first = new StepsOperation(seq, "First", 1);
  new StepsOperation(seq, "Second", 2);
  const std::string out = Run(seq);
  // The number before the dot is the member's place in the sequence and the one after it the
  // member's own step: step 1 of Second prints as 1.1.
  EXPECT_NE(out.find("0.0) Steps (Operation: Main.S.First): \n0.0) Step 0...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("1.1) Step 1...\n1.1) ...done\n1.1) completed\n"), std::string::npos) << out;
  // Member operations print no star line of their own.
  EXPECT_EQ(out.find(kStar), 0u);
  // The search from offset 1 passes over the opening star line. The next hit has to be the very
  // end of the output, so there are exactly two.
  EXPECT_EQ(out.find(kStar, 1), out.size() - std::string(kStar).size());
  EXPECT_FALSE(seq->HasOutputData());
  EXPECT_EQ(seq->GetTimeStepCount(), 0);
  // Second still has no output, so the sequence must pass over its last member and answer First,
  // whose step count is 4.
  first->output = true;
  EXPECT_EQ(seq->GetOutputOperation(), first);
  EXPECT_EQ(seq->GetTimeStepCount(), 4);
  EXPECT_TRUE(seq->IsTimeStepReady(0));
}

TEST_F(OperationProtocolTest, SetValueChecksCountsAndTypes) {
  auto* set = MakeOperation<VynOperationSetValue>(Main(), "Pairs");
  auto* a = Member<VynFloat>(Main(), "a");
  auto* b = Member<VynFloat>(Main(), "b");
  auto* c = Member<VynFloat>(Main(), "c");
  PointAt(Member<VynObject>(set, "Source"), {a, b});
  // Two sources stand against three targets. The model starts with a = 1, b = 2 and c = 3.
  PointAt(Member<VynObject>(set, "Target"), {b, c, a});
  std::string out = Run(set);
  EXPECT_NE(out.find("contains mismatching quantity of members."), std::string::npos) << out;
  double number = 0;
  b->GetData()->GetDouble(number, 0);
  // Pairing the first source with the first target would have put 1 into b, so 2 shows that the
  // mismatch was found before that value was written.
  EXPECT_EQ(number, 2.0);
  // One source fills every target.
  PointAt(Member<VynObject>(set, "Source"), {a});
  ASSERT_TRUE(worker_->ResetRequest(nullptr));
  out = Run(set);
  // The targets are still b, c and a. The source a is among them and keeps its own value 1.
  for (VynFloat* value : {a, b, c}) {
    value->GetData()->GetDouble(number, 0);
    EXPECT_EQ(number, 1.0) << value->GetName().CStr();
  }
  EXPECT_EQ(HeadState(), "Finished");
}

TEST_F(OperationProtocolTest, ShellExecuteNeverFallsBackToABareName) {
  auto* shell = MakeOperation<VynOperationShellExec>(Main(), "Sh");
  // "echo" resolves against the model's folder, where there is none; the
  // program of that name on the search path must not be started instead.
  auto* file = Member<VynFileVar>(shell, "FileName");
  file->SetBaseFolder(ACollectedStr::Get(dir_.Path()));
  file->SetFileName(std::string("echo"));
  SetStrings(Member<VynObject>(shell, "Arguments"), {"should-not-print"});
  const std::string out = Run(shell);
  EXPECT_NE(out.find("Shell-execution failed"), std::string::npos) << out;
  EXPECT_NE(out.find("No such file or directory"), std::string::npos) << out;
  // The line feeds around the word make this match only a line of its own, as echo would print it,
  // and not the word within a longer message.
  EXPECT_EQ(out.find("\nshould-not-print\n"), std::string::npos) << out;
  // A program that cannot be started is reported, yet the operation still counts as finished.
  EXPECT_EQ(HeadState(), "Finished");
}

TEST_F(OperationProtocolTest, ShellExecuteRunsInItsWorkingFolderWithoutAShell) {
  auto* shell = MakeOperation<VynOperationShellExec>(Main(), "Sh");
  Member<VynFileVar>(shell, "FileName")->SetFileName(std::string("/bin/sh"));
  // Handed over as words: the quotes group, and nothing is expanded.
  SetStrings(Member<VynObject>(shell, "Arguments"), {"-c \"pwd; echo $0\" literal;word"});
  Member<VynFileVar>(shell, "WorkDir")->SetFileName(dir_.Path());
  const std::string out = Run(shell);
  EXPECT_NE(out.find(dir_.Path() + "\nliteral;word\n"), std::string::npos) << out;
}

// The children of this process that have ended but were not collected.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes have no such line, and a process may end between the
    // listing and the reading; both are passed over.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command may hold blanks and brackets.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    // For a test process 40, the line "41 (true) Z 40 ..." counts, while the same line with state
    // S or another parent does not.
    if (parent == static_cast<long>(getpid()) && state == 'Z') ++zombies;
  }
  return zombies;
}

TEST_F(OperationProtocolTest, ShellExecuteWithoutWaitingLeavesNoZombie) {
  auto* shell = MakeOperation<VynOperationShellExec>(Main(), "Sh");
  Member<VynFileVar>(shell, "FileName")->SetFileName(std::string("/bin/true"));
  SetStateDefault(Member<VynSwitchVar>(shell, "Wait"), FindGlobalState("Off"));
  Run(shell);
  int zombies = ZombieChildren();
  // An ended child stays a zombie until it is collected, so a count above zero is taken again for
  // up to 200 times 10 ms, about two seconds.
  for (int tries = 0; zombies > 0 && tries < 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

// An output float of owner recording target, holding three elements per step
// for two steps; the post-processed form keeps three per step whatever the
// target's size.
VynOutputFloat* FakeOutput(VynFolder* owner, VynFloat* target, bool postProcessed = false) {
  const AMemberAttributes attrs(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
  VynOutputFloat* output = nullptr;
  // Only the post-processed form is given its own extents per step, which lets a test record three
  // elements for a target of two.
  if (postProcessed) {
    auto* post = new VynOutputFloatPostProc(owner, ACollectedStr("out"), attrs);
    static constexpr int32_t kPerStep[] = {3, -2};
    post->SetSource(target);
    post->SetDims(kPerStep);
    output = post;
  } else {
    output = new VynOutputFloat(owner, ACollectedStr("out"), attrs);
    output->BindSource(target);
  }
  // Steps come first, then elements per step. The values 1 to 6 set below thus put 1, 2, 3 in step
  // 0 and 4, 5, 6 in step 1.
  static constexpr int32_t kShape[] = {2, 3, -2};
  output->GetData()->SetDimensions(kShape);
  for (int32_t i = 0; i < 6; ++i) output->GetData()->GetDoubleData()[i] = i + 1;
  return output;
}

TEST_F(OperationProtocolTest, LoadTimeStepChecksSizeAndRange) {
  auto* op = new StepsOperation(Main(), "Op", 0);
  auto* output = MakeOperation<VynOperationDummy>(Main(), "Output");  // any folder
  const AMemberAttributes kAttrs(AMemberAttributes::Optional, AMemberAttributes::DesignVar, AMemberAttributes::Normal);
  static constexpr int32_t kThree[] = {3, -2};
  static constexpr int32_t kTwo[] = {2, -2};
  auto* wide = new VynFloat(Main(), ACollectedStr("wide"), kAttrs, kThree);
  auto* narrow = new VynFloat(Main(), ACollectedStr("narrow"), kAttrs, kTwo);
  EXPECT_TRUE(LoadTimeStepFromOutput(op, output, 1));  // no output floats: nothing to do
  FakeOutput(output, wide);
  EXPECT_TRUE(LoadTimeStepFromOutput(op, output, 1));
  double number = 0;
  wide->GetData()->GetDouble(number, 2);
  // Element 2 of step 1 lies at 1 * 3 + 2 = 5 in the recorded data, which holds 6.
  EXPECT_EQ(number, 6.0);
  testing::internal::CaptureStdout();
  // Two steps are recorded, so 0 and 1 are valid and 2 is the first index out of range.
  EXPECT_FALSE(LoadTimeStepFromOutput(op, output, 2));
  auto* small = MakeOperation<VynOperationDummy>(Main(), "Small");
  FakeOutput(small, narrow, true);
  // Step 0 is in range, so only the size can be the reason for the refusal.
  EXPECT_FALSE(LoadTimeStepFromOutput(op, small, 0));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Time step 2 is outside the 2 recorded steps of the output of 'wide'"), std::string::npos) << out;
  EXPECT_NE(out.find("Recorded output of 3 elements per step does not fit the 2 elements of 'narrow'"),
            std::string::npos)
      << out;
  narrow->GetData()->GetDouble(number, 1);
  // Step 0 holds 2 at this index; the remaining 0 shows that a refused load does not copy the
  // elements that would have fitted.
  EXPECT_EQ(number, 0.0);
  auto* orphan = MakeOperation<VynOperationDummy>(Main(), "Orphan");
  // An output float without a target cannot be loaded, even for a step that was recorded.
  FakeOutput(orphan, nullptr);
  EXPECT_FALSE(LoadTimeStepFromOutput(op, orphan, 0));
}

}  // namespace
