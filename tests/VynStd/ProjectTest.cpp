// Projects in a loaded model: which project is active, its source and data
// file lists, the values file the model root takes from it, the "Send to"
// records of its data-file patterns, and the folders' help texts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/OperationHost.h"
#include "VynStd/Project.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// Loads project models from disk and checks what their projects make of them: the active project,
// its file lists, the "Send to" records and the help texts. Pattern matching is tested without a
// model. The task tests put a RecordingProgram in the place of the host program; executing a task
// then leaves a list of calls, which shows what was asked for and in which order. That host is
// registered for the whole process, so it lives only as long as the test code that needs it.
class ProjectLoad : public loadtest::ModelTest {
 protected:
  // Gives null both for an unknown name and for an object of another class.
  VynProject* Project(const char* name) { return dynamic_cast<VynProject*>(Main().FindObject(name)); }
  // The complete paths of a file value's elements, below the project folder.
  static std::vector<std::string> Paths(VynFile* files) {
    std::vector<std::string> out;
    const std::string folder = loadtest::ModelPath("project") + "/";
    for (int i = 0; i < files->GetData()->GetNumberOfElements(); ++i) {
      std::string path(files->GetData()->GetFileName(i).Str());
      // Only paths below the project folder are shortened; others, such as an empty name, stay as
      // they are. Order and duplicates are kept.
      if (path.rfind(folder, 0) == 0) path = path.substr(folder.size());
      out.push_back(path);
    }
    return out;
  }
};

TEST_F(ProjectLoad, TheFirstMatchingProjectIsActiveAndListsTheModelsFiles) {
  ASSERT_EQ(Load("project/main.vyn"), "") << output_;
  ASSERT_NE(Project("First"), nullptr);
  EXPECT_TRUE(Project("First")->IsActiveProject());
  // Several projects can match the loaded main file at once; the model root then takes the first
  // one.
  EXPECT_TRUE(Project("Second")->IsActiveProject());
  // File names are case-sensitive here.
  EXPECT_FALSE(Project("Upper")->IsActiveProject());
  EXPECT_EQ(Main().GetActiveProject(), Project("First"));
  EXPECT_EQ(std::string(Main().GetValueInitFileName()), loadtest::ModelPath("project/values.txt"));

  EXPECT_EQ(Paths(Project("First")->GetFiles()->GetSourceFiles()), (std::vector<std::string>{"main.vyn", "part.vyn"}));
  // Every file value evaluated before ConfigVar, the projects' own included.
  EXPECT_EQ(
      Paths(Project("First")->GetFiles()->GetDataFiles()),
      (std::vector<std::string>{"data/*.csv", "main.vyn", "values.txt", "main.vyn", "other.txt", "MAIN.vyn", ""}));
  // A project that is not active lists no files at all.
  EXPECT_TRUE(Paths(Project("Upper")->GetFiles()->GetSourceFiles()).empty());
  EXPECT_TRUE(Paths(Project("Upper")->GetFiles()->GetDataFiles()).empty());
}

TEST_F(ProjectLoad, SendToListsThePatternsOrdinaryFilesOnly) {
  ASSERT_EQ(Load("project/main.vyn"), "") << output_;
  std::vector<SendToFileRecord> records;
  // The records also cover other files, so the loop below picks out the pattern's matches by kind
  // and extension.
  ASSERT_TRUE(Project("First")->CollectSendToFiles(records));
  const std::string folder = loadtest::ModelPath("project");
  std::vector<std::string> csv;
  for (const SendToFileRecord& record : records)
    if (record.kind == 2 && record.displayText.ends_with(".csv")) csv.push_back(record.sourcePath);
  // a.csv and b.csv; neither the hidden file nor the folder folder.csv.
  EXPECT_EQ(csv, (std::vector<std::string>{folder + "/data/a.csv", folder + "/data/b.csv"}));
  ASSERT_FALSE(records.empty());
  // The main file comes first, ahead of the pattern's matches.
  EXPECT_EQ(records.front().kind, 0);
  EXPECT_EQ(records.front().displayText, "main.vyn");
}

TEST(FilePattern, StarAndQuestionMarkOnly) {
  // A pattern must cover the whole name, so "*.csv" refuses "a.csv.bak". A question mark takes
  // exactly one character, a star also none, and brackets and braces stand for themselves. The
  // last two cases need the matcher to try several places for a star: "**a*b*" has to skip to the
  // a in "xxaxxb", and "a*a*a*a*b" must give up on a long row without a b.
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.csv", "a.csv", true},      {"*.csv", "a.csv.bak", false},
      {"?.csv", "ab.csv", false},    {"a?c*", "abc", true},
      {"[ab].csv", "a.csv", false},  {"[ab].csv", "[ab].csv", true},
      {"{a,b}.csv", "a.csv", false}, {"*", "", true},
      {"**a*b*", "xxaxxb", true},    {"a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(ProjectLoad, FoldersWithoutADescriptionWriteTheirHelpText) {
  ASSERT_EQ(Load("project/main.vyn"), "") << output_;
  // Of the modes used here, only the one with HTML links adds a line break tag after the text.
  // Upper.Views writes its title line instead of a help text.
  const struct {
    const char* path;
    ATex::TOutputMode mode;
    std::string expected;
  } cases[] = {
      {"First.Views", ATex::kModeHtmlLinks,
       "To set a ModelView Definition, please select it in this folder and press the Set Model View button.\n<br />\n"},
      {"First.Tasks", ATex::kModeHtmlLinks,
       "To perform a Project Task, please select it in this folder and press the Execute Task button.\n<br />\n"},
      {"First.Output", ATex::kModePlain,
       "To use an VynProject Output, please select it in this folder and follow the Output-specific instructions in "
       "the description pane.\n"},
      {"First.Autos", ATex::kModeHtml,
       "To view the Auto values for this project, please expand this node of the tree.\n"},
      {"First.Files", ATex::kModeTagged,
       "To view the Files used by this project, please expand this node of the tree.\n"},
      {"Upper.Views", ATex::kModePlain, "Title:        Views\n"},
  };
  for (const auto& c : cases) {
    auto* folder = dynamic_cast<VynProjectDescriptionObject*>(Main().FindObject(c.path));
    ASSERT_NE(folder, nullptr) << c.path;
    // A new stream for each folder keeps one text from running into the next.
    std::ostringstream os;
    folder->WriteDescription(os, c.mode, false);
    EXPECT_EQ(os.str(), c.expected) << c.path;
  }
}

}  // namespace

namespace {

// A program that records what the tasks ask of it and answers as told.
class RecordingProgram : public AOperationHost {
 public:
  // Registers itself as the host, and the destructor sets the host to null, not to an earlier one.
  // Two of these must therefore not overlap.
  RecordingProgram() { SetOperationHost(this); }
  ~RecordingProgram() override { SetOperationHost(nullptr); }
  bool IsAttached() const override { return true; }
  // Remembers the operation even if the answer is a refusal, so a test can check what was offered.
  int32_t SelectOperation(IOsmira::I2VynObject* operation) override {
    calls.push_back("select");
    selected = operation;
    return selectAnswer;
  }
  bool CanRunOperation() override { return runAllowed; }
  int32_t RunOperation() override {
    calls.push_back("run");
    return 0;
  }
  bool CanLoadModel() override { return loadAllowed; }
  int32_t LoadModel(const std::string& mainFile, const std::string& arguments) override {
    calls.push_back("load " + mainFile + " [" + arguments + "]");
    return 0;
  }
  int32_t selectAnswer = 0;
  bool runAllowed = true;
  bool loadAllowed = true;
  IOsmira::I2VynObject* selected = nullptr;
  std::vector<std::string> calls;
};

class ProjectTasks : public loadtest::ModelTest {
 protected:
  template <class T>
  T* Task(const char* name) {
    auto* task = dynamic_cast<T*>(Main().FindObject((std::string("Project.Tasks.") + name).c_str()));
    // A fatal assertion needs a function returning void, so a missing task is reported here and
    // null is still returned.
    EXPECT_NE(task, nullptr) << name;
    return task;
  }
};

TEST_F(ProjectTasks, AnOperationTaskSelectsItsOperationAndRunsItWhenAllowed) {
  ASSERT_EQ(Load("project/tasks.vyn"), "") << output_;
  // The task selects first and runs only if the answer is 0 and running is allowed; its result is
  // true only if it got as far as the run.
  const struct {
    int32_t selectAnswer;
    bool runAllowed;
    bool result;
    std::vector<std::string> calls;
  } cases[] = {
      {0, true, true, {"select", "run"}},
      {0, false, false, {"select"}},
      // Refused: whatever the program had selected before must not run.
      {-1, true, false, {"select"}},
  };
  for (const auto& c : cases) {
    // Local to the loop body, so each case starts with an empty call list and the host is removed
    // before the next one registers.
    RecordingProgram program;
    program.selectAnswer = c.selectAnswer;
    program.runAllowed = c.runAllowed;
    EXPECT_EQ(Task<VynProjectTaskOperation>("Run")->ExecuteTask(), c.result) << c.selectAnswer << c.runAllowed;
    EXPECT_EQ(program.calls, c.calls) << c.selectAnswer << c.runAllowed;
    EXPECT_EQ(program.selected, Main().FindObject("Op")->GetInterface());
  }
  RecordingProgram program;
  // A task without an operation counts as done: it returns true and does not turn to the program.
  EXPECT_TRUE(Task<VynProjectTaskOperation>("Nothing")->ExecuteTask());
  EXPECT_TRUE(program.calls.empty());
}

TEST_F(ProjectTasks, ALoadTaskLoadsItsMainFileWhenAllowed) {
  ASSERT_EQ(Load("project/tasks.vyn"), "") << output_;
  RecordingProgram program;
  // While loading is refused the task must not call LoadModel. The same program then allows it, so
  // the final list holds only the two later calls.
  program.loadAllowed = false;
  Task<VynProjectTaskLoadModel>("Load")->ExecuteTask();
  EXPECT_TRUE(program.calls.empty());
  program.loadAllowed = true;
  Task<VynProjectTaskLoadModel>("Load")->ExecuteTask();
  // Without a main file the program is still asked to load, with an empty name; that is why "load
  // []" has two spaces.
  Task<VynProjectTaskLoadModel>("LoadNone")->ExecuteTask();
  // The file relative to the model's folder; the task's arguments are not
  // handed on.
  EXPECT_EQ(program.calls,
            (std::vector<std::string>{"load " + loadtest::ModelPath("project/main.vyn") + " []", "load  []"}));
}

}  // namespace
