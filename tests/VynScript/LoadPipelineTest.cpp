// Loads fixture models from files through the script application: the
// progress lines and steps, includes and the model-file list, System members,
// closing and reloading, and errors that stop the load at the first one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::NumberAt;
using loadtest::TextAt;
using loadtest::ThrownHeader;

// Runs whole, partial, continued and failing loads of fixture models and compares everything
// observable: printed lines, progress events, load state, computed numbers and the error header.
// The three members work together: app_ does the loading, progress_ records the begin and end of
// steps, and values_ counts offers, loads and saves of the modified-values file. SetUp registers
// values_ with the main folder and TearDown withdraws it, since the registration outlasts a single
// fixture. The parameterised suites reuse this fixture for a table of errors and a table of
// stopping points.
class LoadPipeline : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override { VynMainFolder::SetModifiedValuesFile(&values_); }
  void TearDown() override { VynMainFolder::SetModifiedValuesFile(nullptr); }

  // Returns the printed text, not the error. An error that stops the load is not caught here, so
  // tests that expect one call app_.LoadModel inside ThrownHeader instead.
  std::string Load(const std::string& model, const std::string& arguments = std::string()) {
    return CaptureOutput([&] { app_.LoadModel(&progress_, ModelPath(model), arguments); });
  }
  VynMainFolder& Main() { return app_.UpdMainFolder(); }

  loadtest::TestApp app_;
  loadtest::RecordingProgress progress_;
  loadtest::CountingValuesFile values_;
};

TEST_F(LoadPipeline, PrintsTheStepsAndTheElapsedTime) {
  const std::string printed = Load("include/main.vyn");
  const std::string file = ModelPath("include/main.vyn");
  const std::string expected = "Loading  Main  :  \"" + file +
                               "\"\nScanning...\nPassing...\nConstructing model tree...\nLinking identifiers...\n"
                               "Evaluating constants...\nConfiguring model...\nEvaluating model...\n"
                               "Loaded successfully.\nElapsed Time : ";
  ASSERT_EQ(printed.substr(0, expected.size()), expected);
  // Seconds with six decimals, then the line end.
  const std::string seconds = printed.substr(expected.size());
  // One digit, the point, six decimals and the line end make 9 characters, as in "0.012345" plus
  // the line end, so a load of ten seconds or more fails here.
  ASSERT_EQ(seconds.size(), 9u) << seconds;
  EXPECT_EQ(seconds.substr(1, 1), ".");
  EXPECT_EQ(seconds.back(), '\n');
  EXPECT_EQ(Main().GetLoadState(), VynMainFolder::kLoaded);
  EXPECT_FALSE(Main().IsLoading());
}

TEST_F(LoadPipeline, ReportsEveryStepWithItsUpdateCode) {
  Load("include/main.vyn");
  // A step contributes two events, its name at the start and "/" with the update code at the end.
  // The twelve pairs here, ten evaluation passes and the output step add up to 46 events.
  std::vector<std::string> expected = {"Scanning",
                                       "/16",
                                       "Parsing",
                                       "/0",
                                       "Constructing model tree",
                                       "/0",
                                       "Validating model tree",
                                       "/0",
                                       "Linking identifiers",
                                       "/0",
                                       "Validating references",
                                       "/0",
                                       "Looking up dependencies",
                                       "/0",
                                       "Updating",
                                       "/0",
                                       "Evaluating constants",
                                       "/0",
                                       "Configuring model (1/3)",
                                       "/0",
                                       "Configuring model (2/3)",
                                       "/0",
                                       "Configuring model (3/3)",
                                       "/0"};
  for (int k = 1; k <= 10; ++k) {
    expected.push_back("Evaluating variables (" + std::to_string(k) + "/10)");
    expected.push_back("/0");
  }
  expected.push_back("Configuring output");
  expected.push_back("/15");
  EXPECT_EQ(progress_.events, expected);
  // The values file is offered even though this test does not accept it, so offering and loading
  // are counted apart.
  EXPECT_EQ(values_.offers, 1);
}

TEST_F(LoadPipeline, AcceptedValuesFileIsLoadedInAStepOfItsOwn) {
  values_.accept = true;
  Load("include/main.vyn");
  // Guards the unsigned subtraction below, which would wrap round with fewer than two events.
  ASSERT_GE(progress_.events.size(), 2u);
  EXPECT_EQ(progress_.events[progress_.events.size() - 2], "");
  EXPECT_EQ(progress_.events.back(), "/5");
  EXPECT_EQ(values_.loads, 1);
}

TEST_F(LoadPipeline, IncludedFilesBuildOneModelListedOnce) {
  Load("include/main.vyn");
  EXPECT_EQ(NumberAt(Main(), "Sub.c"), 20.0);
  EXPECT_EQ(NumberAt(Main(), "total"), 22.0);
  // Comparing the whole vector pins the order, main file first, and that no file is listed twice.
  const std::vector<std::string> files = {ModelPath("include/main.vyn"), ModelPath("include/parts/defs.vyn"),
                                          ModelPath("include/parts/members.vyn")};
  EXPECT_EQ(Main().GetModelFiles(), files);
  EXPECT_EQ(std::string(Main().GetMainFileName()), ModelPath("include/main.vyn"));
}

TEST_F(LoadPipeline, SystemMembersAreVisibleAndSettable) {
  Load("system.vyn");
  EXPECT_EQ(NumberAt(Main(), "digits"), 15.0);
  // 2^31 - 1 fits a double exactly, so EXPECT_EQ will do; twoPi gets the small rounding tolerance
  // of EXPECT_DOUBLE_EQ instead.
  EXPECT_EQ(NumberAt(Main(), "maxInt"), 2147483647.0);
  EXPECT_DOUBLE_EQ(NumberAt(Main(), "twoPi"), 2 * 3.141592653589793);
  EXPECT_EQ(NumberAt(Main(), "threads"), 3.0);
}

TEST_F(LoadPipeline, SecondLoadClosesTheFirstModel) {
  Load("include/main.vyn");
  const std::string printed = Load("system.vyn");
  // Ending the text with the start of the loading line shows that the old model is gone before the
  // new load prints anything. The saving line appears although no value was set.
  const std::string closing =
      "\nClosing model...\n\nSaving modified values...\n\nDeleting loaded model...\n\n...Model deleted.\nLoading  Main";
  EXPECT_EQ(printed.substr(0, closing.size()), closing);
  EXPECT_EQ(Main().FindObject("Sub"), nullptr);
  EXPECT_EQ(NumberAt(Main(), "digits"), 15.0);
}

TEST_F(LoadPipeline, MissingMainFileLeavesNothingLoaded) {
  // Starts from a loaded model, so the empty tree and null parser checked below result from the
  // failed load and not from a fresh app.
  Load("include/main.vyn");
  const std::string missing = ModelPath("no_such_model.vyn");
  std::string header;
  CaptureOutput([&] { header = ThrownHeader([&] { app_.LoadModel(&progress_, missing, ""); }); });
  EXPECT_EQ(header, "ERROR(SCR.SCN1) :   Cannot open file  :  " + missing + "\n");
  EXPECT_TRUE(Main().GetMembers().empty());
  EXPECT_FALSE(Main().IsLoading());
  EXPECT_EQ(Main().GetParser(), nullptr);
}

// One faulty model and the complete header it must raise; the number in parentheses after a file
// name is the line the error points to.
struct ErrorCase {
  const char* model;
  const char* header;  ///< <models> stands for the fixture folder
};

class LoadErrors : public LoadPipeline, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoadErrors, StopAtTheFirstErrorWithFileAndLine) {
  std::string header;
  CaptureOutput([&] { header = ThrownHeader([&] { app_.LoadModel(&progress_, ModelPath(GetParam().model), ""); }); });
  const std::string expected =
      osmira::test::ReplaceAll(GetParam().header, "<models>", osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS"));
  EXPECT_EQ(header, expected);
  EXPECT_FALSE(Main().IsLoading());
  EXPECT_NE(Main().GetLoadState(), VynMainFolder::kLoaded);
}

// The circular dependency text lists a closed chain: it starts at p, goes on to q and ends by
// repeating p.
const ErrorCase kErrorCases[] = {
    {"errors/unresolved.vyn",
     "ERROR(SCR.PRS9) :   <models>/errors/unresolved.vyn(3)  :   'nothing'  :  Unresolved object\n"},
    {"errors/syntax.vyn", "ERROR(SCR.PRS11) :   <models>/errors/syntax.vyn(3)  :   ';' unexpected\n"},
    {"errors/missing_include.vyn",
     "ERROR(SCR.SCN1) :   <models>/errors/missing_include.vyn(2)  :   Cannot open file  :  "
     "<models>/errors/not_there.vyn\n"},
    {"errors/dependency.vyn",
     "ERROR(SCR.PRS7) :   <models>/errors/dependency.vyn(2)  :   'p'  :  Circular dependency in expression\n"
     "Circular dependency list : \n'Main.p'\n'Main.q'\n'Main.p'\n"},
    {"errors/references.vyn",
     "ERROR(SCR.PRS22) :   <models>/errors/references.vyn(3)  :   'toB'  :  Circular reference\n"},
    {"errors/division.vyn", "ERROR(SCR.EXP4) :   <models>/errors/division.vyn(3)  :   '/'  :  Division by zero\n"},
    // An operation that only a time study may own, declared in Main.
    {"errors/owner_not_accepted.vyn",
     "ERROR(OBJ4) :   <models>/errors/owner_not_accepted.vyn(2)  :   'Replay'  :  Wrong owner class for "
     "'VynOperationReplay'.  Accepted owner(s): VynTimeStudy or derived\n"},
    // A shell-execute operation without its obligatory file name.
    {"errors/missing_obligatory.vyn",
     "ERROR(OBJ2) :   <models>/errors/missing_obligatory.vyn(3)  :   'Run.FileName'  :  Obligatory initialization "
     "of member 'VynFileVar' 'FileName' is missing\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, LoadErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           std::string name = info.param.model;
                           // Test names may not contain a slash or a dot, so
                           // "errors/missing_include.vyn" becomes "missing_include". Without a
                           // slash, find gives npos and npos + 1 wraps to 0, which keeps the whole
                           // name.
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// The unresolved name is found after the tree exists, so object a stays reachable until the model
// is closed. That close leaves out the saving line that the close of a loaded model prints.
TEST_F(LoadPipeline, FailureAfterConstructionKeepsTheObjectsAndSavesNothing) {
  CaptureOutput([&] { ThrownHeader([&] { app_.LoadModel(&progress_, ModelPath("errors/unresolved.vyn"), ""); }); });
  EXPECT_EQ(Main().GetLoadState(), VynMainFolder::kConstructed);
  EXPECT_NE(Main().FindObject("a"), nullptr);
  const std::string printed = CaptureOutput([&] { app_.UnloadModel(nullptr); });
  EXPECT_EQ(printed, "\nClosing model...\n\nDeleting loaded model...\n\n...Model deleted.\n");
  EXPECT_EQ(values_.saves, 0);
}

TEST_F(LoadPipeline, CloseOfAModelWithoutSetValuesLeavesTheValuesFileAlone) {
  Load("include/main.vyn");
  CaptureOutput([&] { app_.UnloadModel(nullptr); });
  EXPECT_EQ(values_.saves, 0) << "writing would empty the user's file";
}

// A load stopped after a step: the progress lines printed up to it, the
// sink's events, how far the model got. What the later steps do is checked
// through the model: members appear with the tree, numbers with evaluation.
struct StopCase {
  ALoadStep last;
  const char* lines;  ///< printed after the "Loading" line
  size_t events;      ///< progress events (begins and ends)
  // Expected GetLoadState, which is coarser than the steps: Scan and Parse both give kScanned, and
  // ConstructTree up to Evaluate give kConstructed.
  int32_t state;
  bool members;
  // Whether total must read 22; when false, the value is not looked at.
  bool numbers;
};

class LoadStops : public LoadPipeline, public ::testing::WithParamInterface<StopCase> {};

// Everything after the "Loading  Main  :  ..." line.
std::string AfterLoadingLine(const std::string& printed) {
  // Cuts at the first line end, so the loading line must come first. After an earlier load the
  // output would begin with the closing text instead.
  const size_t end = printed.find('\n');
  return end == std::string::npos ? std::string() : printed.substr(end + 1);
}

TEST_P(LoadStops, StopAfterTheStepAsked) {
  const StopCase& c = GetParam();
  const std::string printed =
      CaptureOutput([&] { app_.LoadModel(&progress_, ModelPath("include/main.vyn"), "", c.last); });
  EXPECT_EQ(AfterLoadingLine(printed), c.lines);
  EXPECT_EQ(progress_.events.size(), c.events);
  EXPECT_EQ(Main().GetLoadState(), c.state);
  EXPECT_FALSE(Main().IsLoading());
  EXPECT_TRUE(Main().HasRunLoadStep(c.last));
  if (c.last != ALoadStep::Loaded) {
    // The following step is found by adding one, which relies on the enumerators being numbered
    // consecutively in load order.
    EXPECT_FALSE(Main().HasRunLoadStep(static_cast<ALoadStep>(static_cast<int>(c.last) + 1)));
  }
  EXPECT_EQ(Main().FindObject("Sub.c") != nullptr, c.members);
  if (c.numbers) {
    EXPECT_EQ(NumberAt(Main(), "total"), 22.0);
  }
  // A load has to reach Loaded before the values file is offered; no case in kStopCases goes that
  // far, so each expects 0.
  EXPECT_EQ(values_.offers, c.last == ALoadStep::Loaded ? 1 : 0);
}

// Event counts are running totals of begin and end pairs: Scan makes 2, Parse 4, ConstructTree
// adds construction and validation for 8, LinkIds four pairs for 16, EvaluateConstants one for 18,
// Configure three for 24 and Evaluate ten for 44.
const StopCase kStopCases[] = {
    {ALoadStep::Scan, "Scanning...\n", 2, VynMainFolder::kScanned, false, false},
    {ALoadStep::Parse, "Scanning...\nPassing...\n", 4, VynMainFolder::kScanned, false, false},
    {ALoadStep::ConstructTree, "Scanning...\nPassing...\nConstructing model tree...\n", 8, VynMainFolder::kConstructed,
     true, false},
    {ALoadStep::LinkIds, "Scanning...\nPassing...\nConstructing model tree...\nLinking identifiers...\n", 16,
     VynMainFolder::kConstructed, true, false},
    {ALoadStep::EvaluateConstants,
     "Scanning...\nPassing...\nConstructing model tree...\nLinking identifiers...\nEvaluating constants...\n", 18,
     VynMainFolder::kConstructed, true, false},
    {ALoadStep::Configure,
     "Scanning...\nPassing...\nConstructing model tree...\nLinking identifiers...\nEvaluating constants...\n"
     "Configuring model...\n",
     24, VynMainFolder::kConstructed, true, false},
    {ALoadStep::Evaluate,
     "Scanning...\nPassing...\nConstructing model tree...\nLinking identifiers...\nEvaluating constants...\n"
     "Configuring model...\nEvaluating model...\n",
     44, VynMainFolder::kConstructed, true, true},
};

INSTANTIATE_TEST_SUITE_P(Steps, LoadStops, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return "After" + std::to_string(static_cast<int>(info.param.last));
                         });

TEST_F(LoadPipeline, ContinuedLoadEndsAsAWholeLoad) {
  const std::string whole = Load("include/main.vyn");
  const std::vector<std::string> wholeEvents = progress_.events;
  progress_.events.clear();
  std::string printed = CaptureOutput([&] {
    app_.LoadModel(&progress_, ModelPath("include/main.vyn"), "", ALoadStep::Parse);
    Main().ContinueLoad(&progress_, ALoadStep::ConstructTree);
    // Without a step argument the load runs on to its end.
    Main().ContinueLoad(&progress_);
  });
  // The second load closes the first model before it starts.
  printed = printed.substr(printed.find("Loading  Main"));
  const std::string elapsed = "Elapsed Time : ";
  // Both texts are cut before the elapsed time, which differs from run to run.
  EXPECT_EQ(printed.substr(0, printed.find(elapsed)), whole.substr(0, whole.find(elapsed)));
  // Equal lists also show that closing the first model adds no event to the sink.
  EXPECT_EQ(progress_.events, wholeEvents);
  EXPECT_EQ(Main().GetLoadState(), VynMainFolder::kLoaded);
  EXPECT_EQ(NumberAt(Main(), "total"), 22.0);
}

TEST_F(LoadPipeline, ContinuingToAStepAlreadyRunDoesNothing) {
  CaptureOutput([&] { app_.LoadModel(&progress_, ModelPath("include/main.vyn"), "", ALoadStep::LinkIds); });
  const size_t events = progress_.events.size();
  // An error would escape and fail the test, so this also pins that an earlier step is accepted
  // silently, unlike the refusals in NothingToContinueIsRefused.
  EXPECT_EQ(CaptureOutput([&] { Main().ContinueLoad(&progress_, ALoadStep::Parse); }), "");
  EXPECT_EQ(progress_.events.size(), events);
  EXPECT_TRUE(Main().HasRunLoadStep(ALoadStep::LinkIds));
  EXPECT_FALSE(Main().HasRunLoadStep(ALoadStep::EvaluateConstants));
}

// A load that failed, or a model that was closed, leaves nothing a later
// step could build on: continuing is refused, and nothing runs.
TEST_F(LoadPipeline, NothingToContinueIsRefused) {
  const std::string refused = "ERROR(SYS1) :   Model load  :  Unknown error\n  There is no model load to continue\n";
  std::string header;
  CaptureOutput([&] { header = ThrownHeader([&] { Main().ContinueLoad(&progress_); }); });
  EXPECT_EQ(header, refused) << "before any load";

  CaptureOutput([&] { ThrownHeader([&] { app_.LoadModel(&progress_, ModelPath("errors/unresolved.vyn"), ""); }); });
  progress_.events.clear();
  // ThrownHeader overwrites header on each call, with "" when nothing is thrown, so the text left
  // from the first refusal cannot satisfy the check after this one.
  CaptureOutput([&] { header = ThrownHeader([&] { Main().ContinueLoad(&progress_); }); });
  EXPECT_EQ(header, refused) << "after a failed load";
  EXPECT_TRUE(progress_.events.empty());
  EXPECT_FALSE(Main().IsLoading());

  CaptureOutput([&] { app_.LoadModel(&progress_, ModelPath("include/main.vyn"), "", ALoadStep::Parse); });
  // A load stopped after Parse could still be continued, so the refusal below is due to this
  // close.
  CaptureOutput([&] { app_.UnloadModel(nullptr); });
  CaptureOutput([&] { header = ThrownHeader([&] { Main().ContinueLoad(&progress_); }); });
  EXPECT_EQ(header, refused) << "after a close";
}

}  // namespace

namespace {

// Array literals of numbers load to the numbers written, negative ones and
// commas on another line than their number included.
class ArrayLiterals : public loadtest::ModelTest {};

TEST_F(ArrayLiterals, NumbersLoadToTheValuesWritten) {
  ASSERT_EQ(Load("array_literals.vyn"), "") << output_;
  // DataAt gives the type, the element count and the values, so whole numbers that turned into
  // floats, or a lost element, would fail as well.
  EXPECT_EQ(DataAt("A"), "VynFloat[6] {1.5, -2.0, -0.25, 3.0, -1000.0, 0.0}");
  EXPECT_EQ(DataAt("B"), "VynInt[3] {-1, 2, -2147483647}");
  EXPECT_EQ(DataAt("C"), "VynFloat[3] {-1.0, 2.5, -3.0}");
  EXPECT_EQ(DataAt("D"), "VynFloat[3] {-1.0, -2.0, -4.0}");
  EXPECT_EQ(DataAt("E"), "VynInt[2] {-3, -4}");
  // The fractions sit at positions 17 and 19, after a long run of whole numbers, and must come
  // through unrounded.
  EXPECT_EQ(DataAt("F"),
            "VynFloat[19] {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 2.5, "
            "18.0, 0.625}");
  EXPECT_EQ(DataAt("G"), "VynInt[18] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 2147483647}");
  EXPECT_EQ(DataAt("H"),
            "VynFloat[20] {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, "
            "17.0, 18.0, 1.5, 4.0}");
}

}  // namespace
