// The worker with a fake script application: control-stack shapes after
// each kind of request, the containment of failures, the interface's
// forwarding answers, argument lists and the worker lock.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/PathUtil.h"
#include "console/CommandParser.h"
#include "console/ConsoleApp.h"
#include "console/Worker.h"
#include "console/WorkerTables.h"
#include "tests/console/FakeScriptApp.h"
#include "tests/support/TestSupport.h"

using namespace IOsmira;

namespace {

// Fixture for a worker that runs on a fake application. The worker owns the fake, while the tests
// keep a plain pointer to it to set failures and read counters. Each test gets a new folder, model
// file and worker.
class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto app = std::make_unique<fake::FakeScriptApp>();
    // The pointer has to be taken before the move, which leaves app null. It stays valid only as
    // long as the worker keeps the application.
    app_ = app.get();
    worker_ = std::make_unique<AWorker>(std::move(app));
    model_ = dir_.Path() + "/model.vyn";
    // The temporary stream closes at the end of the statement, so the model is fully on disk
    // before a test loads it.
    std::ofstream(model_) << "Main = {};\n";
  }

  // Bottom first: "kind name state", the load's name as its file name.
  std::string Stack() const {
    std::vector<std::string> entries;
    // Walks from the head down through GetBelow and inserts each entry at the front, which turns
    // the order round. FileName cuts the changing temporary folder off the load's name, and a name
    // without a slash, such as Main.Kin, passes unchanged.
    for (AWorkerControl* c = worker_->HeadControl(); c; c = c->GetBelow()) {
      std::string name = PathUtil::FileName(c->GetName().CStr());
      entries.insert(entries.begin(),
                     std::string(ControlKindName(c->GetKind())) + " " + name + " " + ControlStateName(c->GetState()));
    }
    std::string out;
    for (const std::string& e : entries) out += (out.empty() ? "" : " | ") + e;
    return out;
  }

  I2VynObject* Obj(const char* name) { return app_->Find(name); }

  bool Load() { return worker_->LoadModel(model_, "", nullptr); }

  // Members are destroyed in reverse order, so the worker goes first, while the folder with its
  // model file still exists. Keep the folder declared before the worker.
  osmira::test::TempDir dir_;
  std::string model_;
  fake::FakeScriptApp* app_ = nullptr;
  std::unique_ptr<AWorker> worker_;
};

// Follows one worker through load, select, run, reselect, reset and reload, and compares the whole
// stack after the changes. The steps build on each other, so their order matters.
TEST_F(WorkerTest, LoadSelectRunShapes) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Stack(), "");
  ASSERT_TRUE(Load());
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
  ASSERT_TRUE(worker_->SelectOperationRequest(Obj("Main.Kin"), nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Kin Initial");
  // An operation that is selected but not yet run has nothing to reset.
  EXPECT_FALSE(worker_->CanReset());
  ASSERT_TRUE(worker_->RunOperationRequest(nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Kin Finished");
  // A new selection replaces the finished one.
  ASSERT_TRUE(worker_->SelectOperationRequest(Obj("Main.Inv"), nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Inv Initial");
  ASSERT_TRUE(worker_->RunOperationRequest(nullptr));
  // Reset re-selects the operation in its initial state.
  ASSERT_TRUE(worker_->ResetRequest(nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Inv Initial");
  // A second load pops everything and starts again.
  ASSERT_TRUE(Load());
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
  // One unload for each of the two loads. The first counts too, although the stack was empty at
  // that time.
  EXPECT_EQ(app_->unloads, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  // The prefix counts steps from 0 while the step text counts from 1. The completion line repeats
  // the prefix of the last step, so three steps end with "2) ...completed".
  EXPECT_NE(out.find("0) Operation: Main.Kin:\n0) Step 1...\n1) Step 2...\n2) Step 3...\n2) ...completed\n"),
            std::string::npos)
      << out;
}

TEST_F(WorkerTest, NonOperationCannotBeSelected) {
  ASSERT_TRUE(Load());
  // An object that is no operation and a null object are both turned down without an exception,
  // and the stack keeps its shape.
  EXPECT_FALSE(worker_->SelectOperationRequest(Obj("Main.Value"), nullptr));
  EXPECT_FALSE(worker_->SelectOperationRequest(nullptr, nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
}

TEST_F(WorkerTest, SequenceRemovesItsSubOperationControls) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Load());
  ASSERT_TRUE(worker_->SelectOperationRequest(Obj("Main.Seq"), nullptr));
  ASSERT_TRUE(worker_->RunOperationRequest(nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  // The controls of the two member operations are gone once the sequence ends, and only the
  // sequence's own control stays above the load.
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Seq Finished");
  // The member operations print their steps below the sequence's step.
  EXPECT_NE(out.find("0) Step 1...\n0.0) Operation: Main.Kin:\n0.0) Step 1...\n0.1) Step 2...\n"), std::string::npos)
      << out;
  // The prefix is the path of step indexes from the outer operation inwards. Main.Inv runs in the
  // second step of the sequence, index 1, so its own first step prints as "1.0)".
  EXPECT_NE(out.find("1) Step 2...\n1.0) Operation: Main.Inv:\n1.0) Step 1...\n"), std::string::npos) << out;
}

struct FailedLoadCase {
  const char* name;
  const char* file;  // empty: the existing model file
  // Makes the fake's unload fail, which fails the load even when the model file is good.
  bool failUnload;
  const char* expected;  // a line of the output
};

void PrintTo(const FailedLoadCase& c, std::ostream* os) { *os << c.name; }

// WorkerTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class FailedLoadTest : public WorkerTest, public ::testing::WithParamInterface<FailedLoadCase> {};

// Whatever makes a load fail, its control ends "Incompletely Finished" and the
// next load is accepted.
TEST_P(FailedLoadTest, EndsIncompleteAndAcceptsTheNextLoad) {
  const FailedLoadCase& c = GetParam();
  app_->failUnload = c.failUnload;
  const std::string file = *c.file ? dir_.Path() + "/" + c.file : model_;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(worker_->LoadModel(file, "", nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  // The failed load leaves its control on the stack, named after the file that was asked for.
  EXPECT_EQ(Stack(), "Model Load " + PathUtil::FileName(file) + " Incompletely Finished");
  EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  EXPECT_EQ(worker_->GetErrorCount(), 1);
  // The fault is switched off here so that the second load depends only on the state the first one
  // left behind.
  app_->failUnload = false;
  EXPECT_TRUE(worker_->CanLoad());
  // An incomplete load can be replaced by another load, but there is no model from which an
  // operation could be selected.
  EXPECT_FALSE(worker_->CanSelectOperation());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Load());
  testing::internal::GetCapturedStdout();
  // The new load takes the place of the failed control and is not stacked above it.
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
}

// The fixture writes neither missing.vyn nor broken.vyn, so the different outcomes of these two
// cases come from the file name alone.
INSTANTIATE_TEST_SUITE_P(Cases, FailedLoadTest,
                         ::testing::Values(FailedLoadCase{"MissingFile", "missing.vyn", false,
                                                          "Cannot open file  :  missing.vyn\nModel loading skipped\n"},
                                           FailedLoadCase{"UnexpectedFailure", "broken.vyn", false,
                                                          "broken model file broken.vyn"},
                                           FailedLoadCase{"UnloadFails", "", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed class operation keeps its control, and this blocks loading, selecting and further class
// operations until a reset takes it off.
TEST_F(WorkerTest, FailedClassOperationBlocksUntilReset) {
  ASSERT_TRUE(Load());
  testing::internal::CaptureStdout();
  // True says that the request was accepted and carried out, not that the operation succeeded. The
  // failure shows in the output and in the control's state.
  EXPECT_TRUE(worker_->RunClassOperationRequest(Obj("Main.Value"), "Fail", nullptr, nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Class operation failed on Main.Value"), std::string::npos) << out;
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | Class Operation Fail Incompletely Finished");
  EXPECT_FALSE(worker_->CanLoad());
  EXPECT_FALSE(worker_->CanSelectOperation());
  EXPECT_FALSE(worker_->CanRunClassOperation());
  ASSERT_TRUE(worker_->CanReset());
  ASSERT_TRUE(worker_->ResetRequest(nullptr));
  // Reset pops a class operation for good, whereas a VynOperation comes back selected in its
  // initial state.
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
  EXPECT_TRUE(worker_->CanLoad());
}

TEST_F(WorkerTest, ClassOperationRunsUnderItsOwnControl) {
  ASSERT_TRUE(Load());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(worker_->RunClassOperationRequest(Obj("Main.Folder"), "Dump All", nullptr, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Main.Folder = {A, B};\n  Main.Folder.A = 3.5;\n  Main.Folder.B = 3.5;\n");
  // After a success the class operation's control is removed at once, so no reset is needed.
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
}

// An unwound class operation counts as reset and not as failed: it prints the reset message, and
// its control is removed instead of staying Incompletely Finished.
TEST_F(WorkerTest, ClassOperationUnwoundIsRemoved) {
  ASSERT_TRUE(Load());
  testing::internal::CaptureStdout();
  worker_->RunClassOperationRequest(Obj("Main.Value"), "Unwind", nullptr, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nRunning class operation was reset.\n");
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished");
}

TEST_F(WorkerTest, FailedRunIsIncompleteWithoutSubOperations) {
  ASSERT_TRUE(Load());
  ASSERT_TRUE(worker_->SelectOperationRequest(Obj("Main.SeqFail"), nullptr));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(worker_->RunOperationRequest(nullptr));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Step failed in Main.Fail"), std::string::npos) << out;
  // The search starts at the header of Main.Fail, so a completion printed before it would not
  // matter. After it neither the failed member nor the sequence may report completion.
  EXPECT_EQ(out.find("...completed\n", out.find("Operation: Main.Fail")), std::string::npos) << out;
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.SeqFail Incompletely Finished");
  // Unlike a failed class operation, a failed run does not block the next selection.
  EXPECT_TRUE(worker_->CanSelectOperation());
  ASSERT_TRUE(worker_->ResetRequest(nullptr));
  EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.SeqFail Initial");
}

// However a run fails (a user message, any other failure), it leaves no
// stepping state behind: another operation can be selected at once, with or
// without a reset first, and it runs and steps.
TEST_F(WorkerTest, FailedRunLeavesTheNextSelectionRunnable) {
  // Two failing operations, each with and without a reset, make four rounds on the same worker.
  // Each round's load therefore also has to clear what the round before left.
  for (const bool reset : {true, false})
    for (const char* failing : {"Main.SeqFail", "Main.Throws"}) {
      SCOPED_TRACE(std::string(failing) + (reset ? ", reset" : ", no reset"));
      testing::internal::CaptureStdout();
      ASSERT_TRUE(Load());
      ASSERT_TRUE(worker_->SelectOperationRequest(Obj(failing), nullptr));
      ASSERT_TRUE(worker_->RunOperationRequest(nullptr));
      // State 0 is the resting state of the stepping table. Any other value here would carry over
      // into the next operation's run and step requests.
      EXPECT_EQ(worker_->GetSteppingState(), 0);
      if (reset) {
        ASSERT_TRUE(worker_->ResetRequest(nullptr));
      }
      ASSERT_TRUE(worker_->SelectOperationRequest(Obj("Main.Inv"), nullptr));
      EXPECT_TRUE(worker_->CanRun(nullptr));
      EXPECT_TRUE(worker_->CanStep(nullptr));
      EXPECT_TRUE(worker_->RunOperationRequest(nullptr));
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_NE(out.find("0) Operation: Main.Inv:\n0) Step 1...\n1) Step 2...\n1) ...completed\n"), std::string::npos)
          << out;
      EXPECT_EQ(Stack(), "Model Load model.vyn Finished | VynOperation Main.Inv Finished");
    }
}

// The codes tell two refusals apart: kAppRefused comes from the worker's own state,
// kAppCommandRefused from the application not allowing the command.
TEST_F(WorkerTest, CheckedOperationsAnswerCodes) {
  EXPECT_EQ(worker_->Run(), kAppRefused);  // nothing selected: the worker refuses
  app_->allowCommands = false;
  EXPECT_EQ(worker_->Load(model_, "", 0), kAppCommandRefused);
  // The application is asked before a control is pushed, so a refused command leaves the stack
  // empty.
  EXPECT_EQ(Stack(), "");
  app_->allowCommands = true;
  EXPECT_EQ(worker_->Load(model_, "-def A=1", 0), kAppDone);
  EXPECT_EQ(app_->lastLoadArguments, "-def A=1");
  EXPECT_EQ(worker_->SelectOperation(Obj("Main.Kin")), kAppDone);
  testing::internal::CaptureStdout();
  EXPECT_EQ(worker_->Run(), kAppDone);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(worker_->Break(nullptr, nullptr, 0), kAppRefused);  // break only while running
}

TEST_F(WorkerTest, RunClassOperationArgumentArrays) {
  ASSERT_TRUE(Load());
  testing::internal::CaptureStdout();
  EXPECT_EQ(worker_->RunClassOperation(Obj("Main.Value"), "Reset Value", 0, nullptr), kAppDone);
  // Standard C++ has no array of length zero, so a single null entry stands here. The count of 0
  // tells the worker that there are no arguments, and only the array pointer differs from the call
  // above.
  const AData* none[1] = {nullptr};
  EXPECT_EQ(worker_->RunClassOperation(Obj("Main.Value"), "Reset Value", 0, none), kAppDone);
  // Without an array no argument list is sent; an empty list carries the command folder.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Reset Value on Main.Value\nReset Value on Main.Value (folder given)\n");
}

// The constructor registers the worker as the one GetOsmiraApp returns, and the destructor clears
// it again, which the inner block makes visible. The first check needs the workers of earlier
// tests to be gone.
TEST(WorkerInterface, WithoutApplicationEveryCheckedOperationIsRefused) {
  EXPECT_EQ(GetOsmiraApp(), nullptr);
  {
    AWorker worker(nullptr);
    EXPECT_EQ(GetOsmiraApp(), &worker);
    EXPECT_EQ(worker.Run(), kAppRefused);
    EXPECT_EQ(worker.Load("x.vyn", "", 0), kAppRefused);
    int32_t tests = 0;
    int32_t errors = 0;
    // Calls that have no refusal code fall back to a neutral answer without an application: 0,
    // false, null or an empty text.
    EXPECT_EQ(worker.SelfTest("x", tests, errors), 0);
    EXPECT_FALSE(worker.IsCommandAllowed(nullptr, nullptr, 0));
    EXPECT_EQ(worker.GetRootObject(), nullptr);
    EXPECT_STREQ(worker.GetApplicationText().CStr(), "");
  }
  EXPECT_EQ(GetOsmiraApp(), nullptr);
}

TEST(WorkerControl, DescribeAndStepPath) {
  // A control can be built and described without a worker. Below, PushControl is used because the
  // step path needs a parent on the stack.
  AWorkerControl load(nullptr, kKindModelLoad, kSubISelectRunSelected, nullptr, ACollectedStr::Get("m.vyn"));
  EXPECT_STREQ(load.Describe().CStr(), "Model Load (0) : m.vyn : Initial");
  load.SetSubStepCount(23);
  load.SetStepIndex(5);
  load.SetState(kStateStepFinished);
  // With sub-steps set, the brackets hold the current index and the last index, which is the count
  // less one: index 5 of 23 gives "5:22". Before that, the index stood alone as "(0)".
  EXPECT_STREQ(load.Describe().CStr(), "Model Load (5:22) : m.vyn : Step Finished");

  AWorker worker(nullptr);
  AWorkerControl* parent =
      worker.PushControl(kKindVynOperation, kSubISelectRunSelected, nullptr, ACollectedStr::Get("Main.Seq"));
  AWorkerControl* child = worker.PushControl(kKindVynOperation, kSubCPPSelected, nullptr, ACollectedStr::Get("K"));
  parent->SetStepIndex(3);
  child->SetStepIndex(2);
  std::ostringstream path;
  child->PrintStepPath(path);
  EXPECT_EQ(path.str(), "3.2");
  child->SetStatusText("x");
  // Setting a status text also moves the control on by one step, here from 2 to 3.
  EXPECT_EQ(child->GetStepIndex(), 3);
  EXPECT_EQ(worker.GetControlCount(), 2u);
}

TEST(ArgumentList, AccessAndErrors) {
  const auto list = ArgumentList::OfString("text");
  // At answers null for an index on either side of the range instead of throwing.
  EXPECT_EQ(list->At(-1), nullptr);
  EXPECT_EQ(list->At(list->GetCount()), nullptr);
  int32_t value = 0;
  // GetInt reports failure by a negative code: -8 when the value is a text, -4 for an empty handle
  // and, further down, -7 when a single number is asked with 1 as the second argument.
  EXPECT_EQ(list->At(0)->GetInt(value, 0), -8);
  const ValueHandle empty;
  EXPECT_EQ(empty.GetInt(value, 0), -4);
  EXPECT_THROW(
      {
        try {
          // The throwing variant throws the plain int that GetInt returns as its code. The inner
          // handler checks the value and throws it again, because EXPECT_THROW sees only the type.
          empty.GetIntOrThrow(0);
        } catch (int code) {
          EXPECT_EQ(code, -4);
          throw;
        }
      },
      int);
  const auto number = ArgumentList::OfInt(7);
  const auto copy = ArgumentList::Clone(number.get());
  EXPECT_EQ(copy->At(0)->GetIntOrThrow(0), 7);
  EXPECT_EQ(copy->At(0)->GetInt(value, 1), -7);
}

// Both ways of adding answer false once the level is full, so texts and sources share the one
// limit.
TEST(MacroLevelTest, HoldsAtMost255Sources) {
  MacroLevel level;
  for (size_t i = 0; i < MacroLevel::kMaxSources; ++i) {
    ASSERT_TRUE(level.AddSource(std::make_unique<AMacroSource>("x\n", "", -1, nullptr, 1)));
  }
  EXPECT_FALSE(level.AddSource(std::make_unique<AMacroSource>("x\n", "", -1, nullptr, 1)));
  EXPECT_FALSE(level.AddText(std::make_unique<AMacroSource>("x\n", "", -1, nullptr, 1)));
}

TEST(MacroLevelTest, TextsRunAfterSourcesAndSourcesFirst) {
  MacroLevel level;
  level.AddSource(std::make_unique<AMacroSource>("a\n", "", -1, nullptr, 1));
  level.AddText(std::make_unique<AMacroSource>("t\n", "", -1, nullptr, 0));
  level.AddSource(std::make_unique<AMacroSource>("b\n\n\nc", "f", 1, nullptr, 1));
  std::string order;
  std::string line;
  int32_t number = 0;
  for (AMacroSource* s = level.CurrentSource(); s; s = level.CurrentSource()) {
    if (s->ReadLine(line, number)) order += line + ":" + std::to_string(number) + " ";
  }
  EXPECT_EQ(order, "b:1 c:4 a:-1 t:-1 ");
  EXPECT_TRUE(level.IsExhausted());
}

// Nested job loops let other threads take the worker lock and give the outer
// level back to the same depth.
TEST_F(WorkerTest, NestedJobLoopReleasesTheLockCompletely) {
  AWorkerLock& lock = worker_->GetWorkerLock();
  // Locked twice so that the loop has more than one level to give up. It must release both and
  // restore both before it returns.
  lock.lock();
  lock.lock();
  int depthInJob = -1;
  bool otherThreadGotIt = false;
  worker_->PostJob(
      [&] {
        depthInJob = lock.GetDepthOfThisThread();
        // The job runs with the lock held once. Giving up this one level frees the lock only if
        // the loop has already released the two outer ones.
        lock.unlock();
        std::thread other([&] {
          // This has to be tried from another thread, since the owning thread can always lock
          // again.
          otherThreadGotIt = lock.try_lock();
          if (otherThreadGotIt) lock.unlock();
        });
        // The join makes sure that the flag is written and the lock released before the job takes
        // the lock back for the loop.
        other.join();
        lock.lock();
      },
      0);
  worker_->JobLoop(kLoopBetweenSteps, std::nullopt);
  EXPECT_EQ(depthInJob, 1);
  EXPECT_TRUE(otherThreadGotIt);
  EXPECT_EQ(lock.GetDepthOfThisThread(), 2);
  lock.unlock();
  lock.unlock();
}

// A macro file that runs itself fills level 0 until it holds 255 sources.
TEST_F(WorkerTest, MacroFilesNestUpTo255Sources) {
  const std::string file = dir_.Path() + "/again.vynmcr";
  std::ofstream(file) << "runmacro \"again.vynmcr\"\n";
  // Reading from /dev/null meets the end of input at once, so the worker cannot wait for a
  // keyboard after the macro.
  std::FILE* in = std::fopen("/dev/null", "r");
  worker_->SetInput(in);
  worker_->SetNonInteractive();
  testing::internal::CaptureStdout();
  worker_->RunMacroFile(file);
  const std::string out = testing::internal::GetCapturedStdout();
  std::fclose(in);
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("#### Macro command > runmacro"), 254u);
  // The error appears once: the file that no longer fits ends the chain, and the files above it do
  // not report it again while they finish.
  EXPECT_EQ(count("Error : again.vynmcr : Cannot open macro file.\n"), 1u);
  EXPECT_TRUE(worker_->IsStopRequested());
}

TEST(ConsoleFolders, FromEnvironmentAndArguments) {
  // The last argument 1 overwrites a value already set, so the result does not depend on the
  // machine's environment.
  setenv("OSMIRA_INSTALL_DIR", "/opt/osmira", 1);
  setenv("TMPDIR", "/var/tmp", 1);
  const SystemPaths paths = FindSystemPaths("bin/osmiracon");
  EXPECT_EQ(paths.installFolder, "/opt/osmira");
  EXPECT_EQ(paths.executablePath, "bin/osmiracon");
  EXPECT_EQ(paths.tempBase, "/var/tmp/Osmira");
  EXPECT_EQ(paths.localAppData, paths.userAppData);
  // Only a part of the path is compared because the folder in front of it depends on the user and
  // the machine.
  EXPECT_NE(paths.userAppData.find("/Osmira/Osmira.7.3.x"), std::string::npos) << paths.userAppData;
}

// Both jobs are posted with the same second argument, so only the order of posting can decide. The
// job posted last adds its letter first, which gives "ba".
TEST_F(WorkerTest, JobsRunNewestFirst) {
  std::string order;
  worker_->PostJob([&] { order += "a"; }, 0);
  worker_->PostJob([&] { order += "b"; }, 0);
  worker_->JobLoop(kLoopBetweenSteps, std::nullopt);
  worker_->JobLoop(kLoopBetweenSteps, std::nullopt);
  EXPECT_EQ(order, "ba");
}

TEST_F(WorkerTest, ExitRequestEndsTheLoopAtItsNextPass) {
  // The request itself does not throw. It is only noted, and the exception comes out of the job
  // loop.
  worker_->RequestExit(1);
  EXPECT_TRUE(worker_->IsStopRequested());
  EXPECT_THROW(worker_->JobLoop(kLoopOutermost, std::nullopt), AWorker_AppExitException);
  // Leaving by exception must restore the same state as a normal return: no loop running, which
  // reads as -1, and no lock held by this thread.
  EXPECT_EQ(worker_->GetJobLoopDepth(), -1);
  EXPECT_EQ(worker_->GetWorkerLock().GetDepthOfThisThread(), 0);
}

}  // namespace
