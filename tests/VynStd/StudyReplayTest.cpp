// A declared time study in a loaded model: the output it mirrors at load,
// the protocol order of a run, and the replay of the recorded steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/OutputFile.h"
#include "VynStd/Study.h"
#include "base/StrUtil.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// What each scene update saw: "t y" and, when present, w.
std::vector<std::string> gSeen;
// The scene callback is a plain function without arguments, so the study and the lines it records
// have to live in globals. SetUp points this at the study of the model just loaded.
VynFolder* gStudy = nullptr;

// Reads the first element, which is the whole content of a scalar. An object that is no value
// gives -1, a number the expected lines do not contain.
double Scalar(VynObject* object) {
  VynValue* value = AsVynValue(object);
  return value ? value->GetData()->GetDoubleData()[0] : -1;
}

// Reads the live values at the moment of the update, so a line such as "t=0.5 Pos=2 Ten=20" shows
// what the study held at that step, not what its output has stored.
void RecordStep() {
  std::string line = StrUtil::Format("t=%g Pos=%g", Scalar(gStudy->FindObject("t")), Scalar(gStudy->FindObject("Pos")));
  line += StrUtil::Format(" Ten=%g", Scalar(gStudy->FindObject("Replay.Ten")));
  gSeen.push_back(line);
}

class StudyReplayTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    // Registered before a model is loaded, because SetUp expects the model's Study to be a
    // VynTestTimeStudy.
    studytest::RegisterTestClasses();
    loadtest::ModelTest::SetUpTestSuite();
  }
  void SetUp() override {
    ASSERT_EQ(Load("study/replay.vyn"), "") << output_;
    study_ = dynamic_cast<VynTestTimeStudy*>(Main().FindObject("Study"));
    ASSERT_NE(study_, nullptr);
    // The callback dereferences gStudy, so the pointer is set before the callback is installed.
    // The list is global and outlives a test, hence the clear.
    gStudy = study_;
    gSeen.clear();
    SetOperationSceneUpdate(RecordStep);
  }
  // Removes the callback, so that a later scene update cannot reach RecordStep while gStudy still
  // points into this test's model.
  void TearDown() override { SetOperationSceneUpdate(nullptr); }

  VynOperation* Operation(const char* name) { return dynamic_cast<VynOperation*>(study_->FindObject(name)); }
  // Runs the operation without a worker; "" or the header of the message it threw.
  std::string Execute(const char* name) {
    std::string header;
    // The exception is caught inside the capture, so what was printed before a throw is kept in
    // printed_ as well. Each call replaces the text of the one before.
    printed_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { Operation(name)->Execute(nullptr); }); });
    return header;
  }

  VynTestTimeStudy* study_ = nullptr;
  std::string printed_;
};

TEST_F(StudyReplayTest, LoadMirrorsTheTimeDependentValues) {
  // The output has one element for each of the four steps, all zero until a run. Time itself is
  // mirrored under Abscissa, and a value that does not depend on time, such as Const5, gets no
  // mirror.
  EXPECT_EQ(DataAt("Study.Output.Pos"), "VynFloat[4] {0.0, 0.0, 0.0, 0.0}");
  EXPECT_EQ(DataAt("Study.Output.Inner.Sq"), "VynFloat[4] {0.0, 0.0, 0.0, 0.0}");
  EXPECT_EQ(DataAt("Study.Output.Abscissa.t"), "VynFloat[4] {0.0, 0.0, 0.0, 0.0}");
  EXPECT_EQ(DataAt("Study.Output.Const5"), "no value Study.Output.Const5");
  EXPECT_EQ(DataAt("Study.Output.t"), "no value Study.Output.t");
  // A step is stamped with the current count when it is recorded. Zeros mean that nothing is
  // recorded yet; after the first run the stamps are 2.
  EXPECT_EQ(DataAt("Study.Output.Abscissa.StateCountData"), "VynInt[4] {0, 0, 0, 0}");
  EXPECT_EQ(DataAt("Study.Output.Abscissa.StateCountCurrent"), "VynInt 1");
  EXPECT_EQ(study_->GetCalls(), (std::vector<std::string>{"AfterLoad", "ResetOutput"}));
  EXPECT_EQ(study_->GetOperations()->Size(), 3u);
}

TEST_F(StudyReplayTest, RunRecordsEachStepInProtocolOrder) {
  // Drops the calls logged during the load, so the list compared below holds those of the run
  // alone.
  study_->GetCalls().clear();
  ASSERT_EQ(Execute("Run"), "");
  std::vector<std::string> expected = {"OpenOutput"};
  // Within a step the time comes first, then the evaluation, then the step index, and the write
  // last: the values must be up to date before they are stored at that index.
  for (int i = 0; i < 4; ++i) {
    expected.push_back("SetTime " + StrUtil::Format("%g", 0.5 * i));
    expected.push_back("UpdateOutputVariables");
    expected.push_back("SetStepIndex 0 " + std::to_string(i));
    expected.push_back("FinishStep write");
  }
  expected.push_back("CloseOutput");
  EXPECT_EQ(study_->GetCalls(), expected);
  EXPECT_EQ(DataAt("Study.Output.Abscissa.t"), "VynFloat[4] {0.0, 0.5, 1.0, 1.5}");
  // The expected numbers follow from the times: Pos is 2t + 1, so t = 1.5 gives 4, and Sq is its
  // square, 16.
  EXPECT_EQ(DataAt("Study.Output.Pos"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  EXPECT_EQ(DataAt("Study.Output.Inner.Sq"), "VynFloat[4] {1.0, 4.0, 9.0, 16.0}");
  EXPECT_EQ(DataAt("Study.Output.Abscissa.StateCountData"), "VynInt[4] {2, 2, 2, 2}");
  EXPECT_EQ(DataAt("Study.iStep"), "VynInt 3");
}

TEST_F(StudyReplayTest, ReplayPlaysTheStepsBack) {
  ASSERT_EQ(Execute("Run"), "");
  // Moves the study to a time outside the run, so the times seen below can only come from the
  // record. The log is cleared afterwards because SetTime is logged too.
  study_->SetTime(99);
  gSeen.clear();
  study_->GetCalls().clear();
  ASSERT_EQ(Execute("PlayBack"), "") << printed_;
  // Ten moves with time too, so it is recorded and played back as well.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"t=0 Pos=1 Ten=10", "t=0.5 Pos=2 Ten=20", "t=1 Pos=3 Ten=30",
                                             "t=1.5 Pos=4 Ten=40"}));
  // Without post-processing the study is only positioned.
  EXPECT_EQ(study_->GetCalls(),
            (std::vector<std::string>{"SetStepIndex 0 0", "SetStepIndex 0 1", "SetStepIndex 0 2", "SetStepIndex 0 3"}));
  EXPECT_EQ(DataAt("Study.iStep"), "VynInt 3");
  EXPECT_NE(printed_.find("Replay Operation completed"), std::string::npos) << printed_;
  EXPECT_NE(printed_.find("Elapsed Time :"), std::string::npos) << printed_;
}

TEST_F(StudyReplayTest, PostProcessingReplayEvaluatesAndRecordsAgain) {
  ASSERT_EQ(Execute("Run"), "");
  gSeen.clear();
  study_->GetCalls().clear();
  // This is the recorded copy under Output, not the live Replay.Ten that RecordStep reads.
  VynValue* recordedTen = AsVynValue(study_->FindObject("Output.Replay.Ten"));
  ASSERT_NE(recordedTen, nullptr);
  for (int run = 0; run < 2; ++run) {  // the second run collects its values afresh
    // Spoil the record: what the steps show is evaluated, not played back.
    for (int i = 0; i < 4; ++i) recordedTen->GetData()->GetDoubleData()[i] = -1;
    gSeen.clear();
    ASSERT_EQ(Execute("Replay"), "") << printed_;
    EXPECT_EQ(gSeen, (std::vector<std::string>{"t=0 Pos=1 Ten=10", "t=0.5 Pos=2 Ten=20", "t=1 Pos=3 Ten=30",
                                               "t=1.5 Pos=4 Ten=40"}))
        << run;
  }
  // The log covers both replays; its first three calls show the pattern of one step: position,
  // evaluate, write. No SetTime appears, unlike in a run.
  EXPECT_EQ(std::vector<std::string>(study_->GetCalls().begin(), study_->GetCalls().begin() + 3),
            (std::vector<std::string>{"SetStepIndex 0 0", "UpdateOutputVariables", "FinishStep write"}));
  EXPECT_EQ(DataAt("Study.Output.Replay.Ten"), "VynFloat[4] {10.0, 20.0, 30.0, 40.0}");
  // Replaying rewrites the values but leaves the stamps at 2, so the steps still belong to the run
  // that recorded them.
  EXPECT_EQ(DataAt("Study.Output.Abscissa.StateCountData"), "VynInt[4] {2, 2, 2, 2}");
}

TEST_F(StudyReplayTest, ReplayWithoutRecordedStepsFails) {
  std::string header = Execute("PlayBack");
  const std::string models = osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS");
  // The message starts with the model's full path, which differs between machines, so the folder
  // is replaced by a fixed word before comparing.
  if (header.find(models) != std::string::npos) header.replace(header.find(models), models.size(), "<models>");
  EXPECT_EQ(header,
            "ERROR(OBJ.OperationReplay1) :   <models>/study/replay.vyn(17)  :   'PlayBack'  :  Replaying data failed "
            "in time step 0. Data is not ready.\n");
  // The scene is updated once for the failing step too: failing at step 0 gives one line here,
  // failing at step 1 gives two in the next test.
  EXPECT_TRUE(gSeen.size() == 1u) << gSeen.size();
  EXPECT_EQ(printed_.find("Replay Operation completed"), std::string::npos) << printed_;
}

TEST_F(StudyReplayTest, ReplayStopsAtAStepOfAnEarlierRun) {
  ASSERT_EQ(Execute("Run"), "");
  // Opening the output again starts a new count, and only step 0 is then stored under it. Steps 1
  // to 3 keep the stamp of the earlier run, so the replay must stop at step 1.
  study_->OpenOutput(nullptr);
  study_->SetStepIndex(0, 0);
  study_->FinishStep(false);
  gSeen.clear();
  const std::string header = Execute("PlayBack");
  EXPECT_NE(header.find("Replaying data failed in time step 1. Data is not ready."), std::string::npos) << header;
  ASSERT_EQ(gSeen.size(), 2u);
  // The first 11 characters are exactly "t=1.5 Pos=4"; the Ten part is left out of the comparison.
  EXPECT_EQ(gSeen[0].substr(0, 11), "t=1.5 Pos=4");  // step 0 was stored again with the values of the last step
  EXPECT_FALSE(Operation("PlayBack")->IsTimeStepReady(1));
  // Having output data does not mean that each step can be replayed: step 1 is not ready, yet the
  // output exists and still counts four steps.
  EXPECT_TRUE(Operation("PlayBack")->HasOutputData());
  EXPECT_EQ(Operation("PlayBack")->GetTimeStepCount(), 4);
}

// A study with an output file: the run opens, fills and ends it; a
// post-processing replay only appends rows, so it must find the study's
// output files itself.
class StudyReplayRowsTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    loadtest::ModelTest::SetUpTestSuite();
  }
  void SetUp() override {
    ASSERT_EQ(Load("study/replay_rows.vyn"), "") << output_;
    study_ = dynamic_cast<VynTestTimeStudy*>(Main().FindObject("Study"));
    ASSERT_NE(study_, nullptr);
    auto* file = dynamic_cast<VynOutputFile*>(study_->FindObject("Rows"));
    ASSERT_NE(file, nullptr);
    // The file name from the model is replaced before anything runs, so the rows go to the
    // temporary folder.
    path_ = dir_.Path() + "/rows.txt";
    file->GetFileName()->SetFileName(path_);
  }
  std::string Execute(const char* name) {
    std::string header;
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] { dynamic_cast<VynOperation*>(study_->FindObject(name))->Execute(nullptr); });
    });
    return header;
  }

  osmira::test::TempDir dir_;
  std::string path_;
  VynTestTimeStudy* study_ = nullptr;
  std::string printed_;
};

TEST_F(StudyReplayRowsTest, PostProcessingReplayAppendsARowPerStep) {
  ASSERT_EQ(Execute("Run"), "") << printed_;
  const std::string afterRun = osmira::test::ReadFile(path_);
  EXPECT_TRUE(study_->GetOutputFiles().empty());  // the run's list ends with the run
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Execute("Replay"), "") << printed_;
    EXPECT_TRUE(study_->GetOutputFiles().empty());
  }
  const std::string afterReplays = osmira::test::ReadFile(path_);
  // The replays must leave what the run wrote as it was, so the old content has to be an exact
  // prefix of the new.
  ASSERT_EQ(afterReplays.substr(0, afterRun.size()), afterRun);
  // Each replay evaluates the two steps again: t and Pos, one row each.
  const std::string rows =
      "  0.000000000000000e+00,  1.000000000000000e+00\n  5.000000000000000e-01,  2.000000000000000e+00\n";
  EXPECT_NE(afterRun.find(rows), std::string::npos) << afterRun;
  // After the run's content come just the two rows of each replay, twice, with nothing before,
  // between or after them. The run's own text is only searched for the rows, so it may hold more.
  EXPECT_EQ(afterReplays.substr(afterRun.size()), rows + rows);
}

}  // namespace
