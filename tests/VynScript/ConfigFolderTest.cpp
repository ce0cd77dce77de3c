/*
 * Tests how configuration folders enter the global configuration table, configure themselves and
 * their dependencies, and receive evaluation events. A test folder names its dependencies in
 * dependsOn. Its AfterLoad configures and records them, and DoLoad_SetupDependencyArray then
 * derives the dependency order from those records. ConfigureAll therefore has to run before that
 * call wherever dependencies matter. The table outlives a single test, so the fixture clears it
 * before and after each one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ConfigFolder.h"
#include "VynScript/FolderLoadSteps.h"
#include "VynScript/PlaceholderClasses.h"
#include "base/TextObject.h"
#include "tests/VynScript/ObjectModelFakes.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/MessageTestSupport.h"

namespace {

using A = AMemberAttributes;

/// A configuration folder whose configuration step configures the folders
/// it is told to depend on, and which records the events it receives.
class TestConfigFolder : public VynConfigFolder {
 public:
  // Without a log the events are accepted and not recorded, which suits the tests that look at
  // configuration only.
  TestConfigFolder(VynFolder* owner, const char* name, std::string* log = nullptr)
      : VynConfigFolder(owner, ACollectedStr(name), objtest::Attrs()), log_(log) {
    // Gives the object the configuration folder's class record, by which the class search
    // recognises it.
    SetRuntimeClass(VynConfigFolder::RuntimeClass());
  }
  // Counts the run first, so that a run cut short by a cycle is counted too. Each dependency is
  // configured before it is recorded, and this nested Configure call is what meets a cycle.
  void AfterLoad() override {
    ++afterLoads;
    for (VynConfigFolder* dependency : dependsOn) {
      Configure(dependency);
      AddConfigDependency(dependency);
    }
  }
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override { return Record("begin", moment); }
  bool OnEvaluationMoment(TEvaluationMoment moment) override { return Record("step", moment); }
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override { return Record("end", moment); }

  std::vector<VynConfigFolder*> dependsOn;
  int afterLoads = 0;

 private:
  // Writes the event and the folder's name but not the moment, so a test has to clear or divide
  // the log itself. The result is false for every event.
  bool Record(const char* what, int32_t) {
    if (log_) *log_ += std::string(what) + ":" + std::string(GetName().Str()) + " ";
    return false;
  }
  std::string* log_;
};

int32_t IntOf(const VynIntVar* value) {
  // Starts at -1 so that a failed read cannot pass for a counter that is still 0.
  int32_t number = -1;
  value->GetData()->GetInt(number, 0);
  return number;
}

// An emptied table slot is written as "null", so the result shows gaps as well as order.
std::string Names(const std::vector<VynConfigFolder*>& folders) {
  std::string out;
  for (const VynConfigFolder* folder : folders) out += folder ? std::string(folder->GetName().Str()) + " " : "null ";
  return out;
}

class ConfigFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisteredLibraries();
    // Table positions are counted from the start of the table, so leftovers from another test
    // would shift every index checked here.
    ClearConfigurationTable();
  }
  void TearDown() override { ClearConfigurationTable(); }

  VynFolder main_{nullptr, ACollectedStr("Main"), objtest::Attrs()};
};

TEST_F(ConfigFolderTest, NewFolderHasItsCountersAndTheNextTablePosition) {
  auto* first = new TestConfigFolder(&main_, "First");
  auto* folder = new TestConfigFolder(&main_, "Second");
  EXPECT_EQ(first->GetTableIndex(), 0u);
  EXPECT_EQ(folder->GetTableIndex(), 1u);
  EXPECT_EQ(GetConfigurationTable().size(), 2u);
  // The three counters are the folder's only members, in this order. They differ in their
  // evaluation moment and share the denied initialisation, the system appearance and the starting
  // value 0.
  const struct {
    VynIntVar* counter;
    const char* name;
    TEvaluationMoment moment;
  } cases[] = {{folder->GetUpdConfig(), "UpdConfig", A::Const},
               {folder->GetUpdDesign(), "UpdDesign", A::DesignVar},
               {folder->GetUpdOutput(), "UpdOutput", A::OutputVar}};
  ASSERT_EQ(folder->GetMemberCount(), 3u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(folder->GetMembers()[i], cases[i].counter);
    EXPECT_EQ(cases[i].counter->GetName().Str(), cases[i].name);
    EXPECT_EQ(cases[i].counter->GetMemberAttributes().GetInitialisation(), A::Denied);
    EXPECT_EQ(cases[i].counter->GetMemberAttributes().GetAppearance(), A::System);
    EXPECT_EQ(cases[i].counter->GetMemberAttributes().GetEvalMoment(), cases[i].moment);
    EXPECT_EQ(IntOf(cases[i].counter), 0);
  }
  EXPECT_EQ(folder->GetConfigurationState(), 0);
}

TEST_F(ConfigFolderTest, EvaluatingTheCounterRunsTheUpdateOperation) {
  auto* folder = new TestConfigFolder(&main_, "F");
  folder->GetUpdConfig()->UpdateValidEvaluationMoment();
  // Evaluating the counter raises it from 0 to 1. The design counter must stay at 0, so each
  // counter is updated separately.
  folder->GetUpdConfig()->Evaluate(A::Const, false);
  EXPECT_EQ(IntOf(folder->GetUpdConfig()), 1);
  EXPECT_EQ(IntOf(folder->GetUpdDesign()), 0);
}

TEST_F(ConfigFolderTest, ConfiguringTwiceRunsTheStepOnce) {
  auto* folder = new TestConfigFolder(&main_, "F");
  VynConfigFolder::Configure(folder);
  VynConfigFolder::Configure(folder);
  EXPECT_EQ(folder->afterLoads, 1);
  // The state goes from 0 on a new folder to 1 once it is configured, and the second call then
  // does not run AfterLoad again.
  EXPECT_EQ(folder->GetConfigurationState(), 1);
}

TEST_F(ConfigFolderTest, ACycleOfDependenciesIsReportedOnTheFolderMetAgain) {
  auto* a = new TestConfigFolder(&main_, "A");
  auto* b = new TestConfigFolder(&main_, "B");
  a->dependsOn = {b};
  b->dependsOn = {a};
  // Configuring A configures B, which asks for A again while A is still in progress. The error
  // names A, the folder met twice, and not B. A is left in state -1 and B's step has run once.
  const std::string header = osmira::test::ThrownHeader([&] { VynConfigFolder::Configure(a); });
  EXPECT_EQ(header, "ERROR(OBJ1) :     :   'A'  :  Circular dependency in configuration.\n");
  EXPECT_EQ(a->GetConfigurationState(), -1);
  EXPECT_EQ(b->afterLoads, 1);
}

TEST_F(ConfigFolderTest, DependenciesAreOrderedFirst) {
  auto* a = new TestConfigFolder(&main_, "A");
  new TestConfigFolder(&main_, "B");
  auto* c = new TestConfigFolder(&main_, "C");
  a->dependsOn = {c};
  // Runs the AfterLoad steps, which record that A needs C. Without it the next call would find no
  // dependencies to order by.
  VynConfigFolder::ConfigureAll(&main_);
  DoLoad_SetupDependencyArray();
  // The table order is A, B, C. A needs C, so C moves to the front, and B, which needs nothing,
  // keeps its place after A.
  EXPECT_EQ(Names(GetOrderedConfigurations()), "C A B ");
  const std::vector<VynConfigFolder*> before = GetOrderedConfigurations();
  // A second call must rebuild the list and not append to it.
  DoLoad_SetupDependencyArray();
  EXPECT_EQ(GetOrderedConfigurations(), before);
}

// The dependencies are written in the description's text mode: links in
// the tagged and HTML modes, one dependency a line in each.
TEST_F(ConfigFolderTest, TheDescriptionListsTheDependenciesInItsTextMode) {
  auto* a = new TestConfigFolder(&main_, "A");
  auto* b = new TestConfigFolder(&main_, "B");
  auto* c = new TestConfigFolder(&main_, "C");
  // Given as C before B, against the table order, to show that the description follows the order
  // in which dependencies were added.
  a->dependsOn = {c, b};
  VynConfigFolder::ConfigureAll(&main_);
  const std::pair<ATex::TOutputMode, std::string> cases[] = {
      {ATex::kModePlain, "Configuration dependencies:\n    'Main.C'\n    'Main.B'\n\n"},
      {ATex::kModeTagged,
       "Configuration dependencies:<br/>\t<qv:obj name=\"Main.C\">Main.C</qv:obj><br/>"
       "\t<qv:obj name=\"Main.B\">Main.B</qv:obj><br/><br/>"},
      {ATex::kModeHtml,
       "Configuration dependencies:<br/>&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"about:Osmira -ob Main.C\">Main.C</a><br/>"
       "&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"about:Osmira -ob Main.B\">Main.B</a><br/><br/>"},
  };
  for (const auto& [mode, expected] : cases) {
    ATex::SetTextMode(mode);
    std::ostringstream description;
    a->WriteSystemDescription(description);
    // The text mode is global, so it is put back before the check to keep it from leaking into
    // later output.
    ATex::SetTextMode(ATex::kModePlain);
    EXPECT_EQ(description.str(), expected) << mode;
  }
  std::ostringstream none;
  // B has no dependencies, so not even the heading is written.
  b->WriteSystemDescription(none);
  EXPECT_EQ(none.str(), "");
}

TEST_F(ConfigFolderTest, ADestroyedFolderLeavesANullEntryAndNoOrderedPointer) {
  new TestConfigFolder(&main_, "A");
  auto* b = new TestConfigFolder(&main_, "B");
  new TestConfigFolder(&main_, "C");
  DoLoad_SetupDependencyArray();
  ASSERT_EQ(GetOrderedConfigurations().size(), 3u);
  // The table keeps the slot as null, so C's position does not change. The ordered list drops the
  // folder at once, as a pointer left there would dangle.
  delete b;
  EXPECT_EQ(Names(GetConfigurationTable()), "A null C ");
  EXPECT_EQ(Names(GetOrderedConfigurations()), "A C ");
  new TestConfigFolder(&main_, "D");
  // D comes after the gap in the table, and rebuilding the order skips the null slot.
  DoLoad_SetupDependencyArray();
  EXPECT_EQ(Names(GetOrderedConfigurations()), "A C D ");
}

TEST_F(ConfigFolderTest, AFolderFromAnEarlierTableDoesNotClearANewEntry) {
  auto* old = new TestConfigFolder(&main_, "Old");
  // Old was at position 0, and after this call New takes position 0 too. Deleting Old must not
  // null that slot by index alone, since it now belongs to New.
  ClearConfigurationTable();
  new TestConfigFolder(&main_, "New");
  delete old;
  EXPECT_EQ(Names(GetConfigurationTable()), "New ");
}

TEST_F(ConfigFolderTest, ConfigureAllTakesDirectMembersFirst) {
  std::vector<std::string> order;
  struct Recorder : TestConfigFolder {
    Recorder(VynFolder* owner, const char* name, std::vector<std::string>* order)
        : TestConfigFolder(owner, name), order_(order) {}
    // Replaces the base step entirely, so dependsOn is not used and only the order of the calls is
    // seen.
    void AfterLoad() override { order_->emplace_back(GetName().Str()); }
    std::vector<std::string>* order_;
  };
  new Recorder(&main_, "X", &order);
  auto* plain = objtest::Make<VynFolder>(&main_, "P");
  auto* y = new Recorder(plain, "Y", &order);
  new Recorder(y, "Y1", &order);
  new Recorder(&main_, "Z", &order);
  VynConfigFolder::ConfigureAll(&main_);
  // Z is created last but is a direct member of Main, so it comes before Y, which is inside the
  // plain folder P. Y1 comes after its owner Y. A plain folder is searched but has no step of its
  // own.
  EXPECT_EQ(order, (std::vector<std::string>{"X", "Z", "Y", "Y1"}));
}

TEST_F(ConfigFolderTest, CollectEntersAFolderReachedThroughAReferenceOnce) {
  auto* f = new TestConfigFolder(&main_, "F");
  auto* g = new TestConfigFolder(f, "G");
  auto* ref = new VynRefObject(f, ACollectedStr("Self"), objtest::Attrs(), f->GetRuntimeClass());
  // The reference sits inside F and points back to F. A search that followed it without
  // remembering visited folders would list F again or never end.
  ref->SetTarget(f);
  const std::vector<VynObject*> found = CollectObjectsOfClass(&main_, VynConfigFolder::RuntimeClass());
  EXPECT_EQ(found, (std::vector<VynObject*>{f, g}));
}

TEST_F(ConfigFolderTest, EventsFromConfigVarOnAreDispatchedOnceInDependencyOrder) {
  std::string log;
  auto* x = new TestConfigFolder(&main_, "X", &log);
  auto* y = new TestConfigFolder(&main_, "Y", &log);
  x->dependsOn = {y};
  VynConfigFolder::ConfigureAll(&main_);
  DoLoad_SetupDependencyArray();

  // At Const the folders answer in table order, X then Y. At PosVar the dependency Y comes before
  // X. There X gets begin and end twice and step once, so the strings pin the number of calls as
  // well as the order.
  const struct {
    TEvaluationMoment moment;
    const char* expected;
  } cases[] = {
      {A::Const, "begin:X begin:Y | step:X step:Y | end:X end:Y "},
      {A::PosVar, "begin:Y begin:X begin:X | step:Y step:X | end:Y end:X end:X "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    log.clear();
    // Repeated before each moment, so that every case starts its begin, step and end round from a
    // prepared tree.
    main_.PrepareBeginEvaluation();
    BeginEvaluateExpressions(main_, c.moment);
    log += "| ";
    StepEvaluateExpressions(main_, c.moment);
    log += "| ";
    EndEvaluateExpressions(main_, c.moment);
    EXPECT_EQ(log, c.expected);
  }
}

}  // namespace
