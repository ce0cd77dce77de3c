// Modified-values files: "Save Values", the value-file loader, "Load
// Values", "Reset Values", the close hook and the load offer; "Set Value" in
// its argument form; "Send to".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "VynScript/ClassOperationObject.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FolderClassOps.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/ModifiedValues.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ModifiedValueLoader.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/VynValueBasic.h"
#include "base/ProgramArgParser.h"
#include "tests/VynScript/DumpFixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers message boxes with a fixed answer and counts them.
class AnsweringHost : public AScriptDialogHost {
 public:
  bool IsNonInteractive() const override { return !interactive; }
  int32_t ShowMessageBox(const std::string& text, int32_t type) override {
    questions.push_back(text);
    types.push_back(type);
    return answer;
  }
  bool interactive = false;
  int32_t answer = kAnswerOk;
  std::vector<std::string> questions;
  std::vector<int32_t> types;
};

class ModifiedValues : public dumptest::LoadedModel {
 protected:
  void SetUp() override {
    LoadedModel::SetUp();
    Load(dumptest::kFixtureModel);
    RegisterDumpClassOperations();
    // Values a user may change: computed after the load.
    for (const char* path : {"x", "s", "v", "F.m", "F.G.n"})
      Find(path)->GetMemberAttributes().SetEvalMoment(AMemberAttributes::DesignVar);
  }
  void TearDown() override {
    SetScriptDialogHost(nullptr);
    SetDefaultValueFileQuery(nullptr);
    SetModelFileSource(nullptr);
    LoadedModel::TearDown();
  }
  void Set(const char* path, const std::string& text) {
    VynValue* value = Find<VynValue>(path);
    const std::unique_ptr<AData> data = ReadValueTextArgument(*value, text);
    ASSERT_NE(data, nullptr) << path;
    ASSERT_EQ(value->SetValue(data.get(), false), 0);
  }
  std::string Elements(const char* path) {
    std::string text;
    int counter = 0;
    Find<VynValue>(path)->GetData()->PrintElements(text, 0, 0, counter, nullptr, true);
    return text;
  }
  std::string Captured(const std::function<void()>& step) {
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
  }
  void Run(VynObject& object, const char* operation, const IOsmira::ArgumentList* arguments = nullptr) {
    object.DoClassOperation(ACollectedStr::Get(operation), arguments, nullptr);
  }
};

// Windows paths: every backslash is written and read as it is.
constexpr const char* kWindowsPath = R"(\\server\share\\new\t1.txt\)";

TEST_F(ModifiedValues, SaveWritesTheChangedValuesLastDeclaredFirst) {
  Set("x", "2.25");
  Set("s", kWindowsPath);
  Set("F.G.n", "7");
  const std::string file = Folder() + "/not/yet/there/values.vynset";  // folders are made
  const std::string log = Captured([&] { SaveModifiedValues(main_, file.c_str()); });
  EXPECT_EQ(log, "Saving modified values to '" + file + "'\n");
  EXPECT_EQ(ReadFile(file), "Main.s = \"" + std::string(kWindowsPath) + "\";\nMain.x = 2.25;\nMain.F.G.n = 7;\n");

  // A reset value is no longer written; a sub-folder writes its own values
  // with their complete names.
  Find<VynValue>("s")->RestoreKeptCopy();
  Captured([&] { SaveModifiedValues(*Find("F"), file.c_str()); });
  EXPECT_EQ(ReadFile(file), "Main.F.G.n = 7;\n");
}

// A text with a tab, a line break or a double quote would not read back as
// it was: the value is left out, named in a warning, and the others saved.
TEST_F(ModifiedValues, AStringTheFileCannotCarryIsLeftOutWithAWarning) {
  for (const char* text : {"tab\there", "two\nlines", "say \"hi\"", "cr\r"}) {
    SCOPED_TRACE(text);
    Set("x", "2.25");
    // No text the user types can hold these; a function result can.
    auto* s = Find<VynValue>("s");
    const std::unique_ptr<AData> data = s->CloneData();
    ASSERT_EQ(data->SetString(text, 0), 0);
    ASSERT_EQ(s->SetValue(data.get(), false), 0);
    const std::string file = Folder() + "/values.vynset";
    const std::string log = Captured([&] { SaveModifiedValues(main_, file.c_str()); });
    EXPECT_NE(log.find("WARNING("), std::string::npos) << log;
    EXPECT_NE(log.find("'s'  :  Value not saved"), std::string::npos) << log;
    EXPECT_NE(log.find("Value not saved"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(file), "Main.x = 2.25;\n");
  }
}

TEST_F(ModifiedValues, ALargeArrayEntrySpansLines) {
  auto* matrix = new VynFloat(
      &main_, ACollectedStr("big"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::DesignVar, AMemberAttributes::Normal));
  const int32_t extents[] = {2, 12, -2};
  matrix->GetData()->SetDimensions(extents);
  ASSERT_EQ(matrix->SetValue(nullptr, false), 0);
  const std::string file = Folder() + "/big.vynset";
  Captured([&] { SaveModifiedValues(*matrix, file.c_str()); });
  const std::string zeros = "0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0";
  EXPECT_EQ(ReadFile(file), "Main.big = {{" + zeros + "}, \n{" + zeros + "}};\n");
}

TEST_F(ModifiedValues, SaveThenLoadGivesTheSameState) {
  Set("x", "2.25");
  Set("s", kWindowsPath);
  Set("v", "{-1, 0.5, 1e3}");
  Set("F.m", "-4");
  const std::map<std::string, std::string> changed = {
      {"x", Elements("x")}, {"s", Elements("s")}, {"v", Elements("v")}, {"F.m", Elements("F.m")}};
  const std::string file = Folder() + "/values.vynset";
  Captured([&] { Run(main_, "Save Values", IOsmira::ArgumentList::OfString(file).get()); });

  AnsweringHost host;
  SetScriptDialogHost(&host);
  DoResetValuesOperation(main_);  // answered OK: every value returns
  EXPECT_EQ(host.types, std::vector<int32_t>{kBoxOkCancel});
  EXPECT_EQ(host.questions.front(), "Do you want to reset all edited values?");
  EXPECT_EQ(Elements("x"), "1.5");
  EXPECT_EQ(Elements("s"), "\"a b\"");
  EXPECT_FALSE(Find("v")->IsModified());

  const std::string log = Captured([&] { DoLoadValuesOperation(main_, file, nullptr); });
  EXPECT_EQ(log, "Loading and overriding values from : '" + file + "' ...\n...Values updated\n");
  for (const auto& [path, text] : changed) {
    EXPECT_EQ(Elements(path.c_str()), text) << path;
    EXPECT_TRUE(Find(path.c_str())->IsModified()) << path;
  }
  EXPECT_FALSE(Find("F.G.n")->IsModified());

  host.answer = kAnswerCancel;  // a cancelled reset changes nothing
  DoResetValuesOperation(main_);
  EXPECT_EQ(Elements("x"), "2.25");
}

TEST_F(ModifiedValues, LoaderFormsAndErrors) {
  struct Case {
    std::string text;
    std::string thrown;  // header of the thrown message, empty when none
    std::string printed;
    size_t assignments;
  };
  const std::string file = FileName() + ".vynset";
  const Case cases[] = {
      {"", "", "", 0},
      {"Main.F.m = 3;\nMain.x = -2;\n", "", "", 2},
      {"Main.F = {m = 1; G.n = 2;};\n", "", "", 2},
      {"Main.v = {1, 2, {3, 4}};\n", "", "", 1},
      {"Main.nothing = 1;\nMain.x = 2;\n", "",
       "ERROR(SCR.PRS33) :   " + file + "(1)  :   'nothing'  :  Unresolved object\n", 1},
      {"Main.v = {};\n", "ERROR(SCR.PRS11) :   " + file + "(1)  :   '}' unexpected\n", "", 0},
      {"// comment\n", "ERROR(SCR.SCN6) :   " + file + "(1)  :   '//' :  Unexpected character.\n", "", 0},
      {"Main.x = y;\n", "ERROR(SCR.PRS9) :   " + file + "(1)  :   'y'  :  Unresolved object\n", "", 0},
      // Object pointers are written as complete names: a dotted name is one.
      {"Main.x = Main.F.G;\nMain.v = {Main.F, Main.x};\n", "", "", 2},
      // One that names an object the model lacks costs only its own line.
      {"Main.v = {Main.F, Main.F.gone};\nMain.x = 2;\n", "",
       "ERROR(SCR.PRS33) :   " + file + "(1)  :   'gone'  :  Unresolved object\n", 1},
      // A folder, Main too, takes no value: an error at the line's name.
      {"Main.x = 2;\nMain.F = 5;\n",
       "ERROR(SCR.PRS14) :   " + file +
           "(2)  :   'Main'  :  Expression assignments are not allowed for VynFolder objects\n",
       "", 0},
      {"Main = 5;\n",
       "ERROR(SCR.PRS14) :   " + file +
           "(1)  :   'Main'  :  Expression assignments are not allowed for VynFolder objects\n",
       "", 0},
  };
  for (const Case& c : cases) {
    VynScriptValueInitLoader loader(&main_, nullptr, nullptr, 1);
    std::string thrown;
    const std::string printed = Captured([&] {
      try {
        loader.LoadText(c.text, file);
      } catch (const AUsrIO::AStdUsrMsg& message) {
        std::ostringstream header;
        message.WriteHeader(header, ATex::kModePlain, 0);
        thrown = header.str();
      }
    });
    EXPECT_EQ(thrown, c.thrown) << c.text;
    EXPECT_EQ(printed, c.printed) << c.text;
    if (c.thrown.empty()) {
      EXPECT_EQ(loader.GetAssignments().size(), c.assignments) << c.text;
    }
  }
}

// Values set before a failing one keep their new data: the log names the
// file, how many of its values were set and which were not.
TEST_F(ModifiedValues, AFailedLoadSaysWhatWasAppliedAndWhatNot) {
  const std::string file = Folder() + "/partial.vynset";
  std::ofstream(file) << "Main.x = 2.0;\nMain.F.m = \"t\";\nMain.v = {4.0, 5.0, 6.0};\n";
  const std::string log = Captured([&] { EXPECT_FALSE(LoadValuesFile(main_, file)); });
  EXPECT_NE(log.find("...2 of 3 values from '" + file + "' were applied; not applied: Main.F.m\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("...Values updated"), std::string::npos) << log;
  EXPECT_EQ(Elements("x"), "2.0");
  EXPECT_EQ(Elements("F.m"), "1");

  std::ofstream(file) << "Main.x = 3.0;\nMain.x = = 4.0;\n";
  const std::string refused = Captured([&] { EXPECT_FALSE(LoadValuesFile(main_, file)); });
  EXPECT_NE(refused.find("...No values from '" + file + "' were applied\n"), std::string::npos) << refused;
  EXPECT_EQ(Elements("x"), "2.0");
}

TEST_F(ModifiedValues, AMissingFileIsReportedAndNothingChanges) {
  const std::string missing = Folder() + "/missing.vynset";
  std::string log;
  log = Captured([&] { EXPECT_FALSE(LoadValuesFile(main_, missing)); });
  EXPECT_NE(log.find("Cannot open file  :  " + missing), std::string::npos) << log;
  EXPECT_FALSE(LoadValuesFile(main_, ""));  // no default file: nothing at all
}

TEST_F(ModifiedValues, SetValueInTheArgumentForm) {
  VynObject* v = Find("v");
  const ClassOperationEntry* entry = v->GetClassOperations()->Find(ACollectedStr::Get("Set Value"));
  ASSERT_NE(entry, nullptr);
  CProgramArgParser parser;
  for (const IOsmira::ArgumentDescription& argument : entry->arguments)
    parser.AddOption(argument.shortName.CStr(), argument.longName.CStr(), argument.description.CStr(), argument.kind,
                     argument.valueName.CStr());
  const auto run = [&](const std::string& text) {
    return Captured([&] {
      std::unique_ptr<IOsmira::ArgumentList> arguments = v->GetInterface()->ParseClassOperationArguments(parser, text);
      if (arguments) v->GetInterface()->DoClassOperation("Set Value", arguments.get(), nullptr);
    });
  };
  run("--value=\"{1,2,3}\"");
  EXPECT_EQ(Elements("v"), "{1.0, 2.0, 3.0}");
  EXPECT_TRUE(v->IsModified());
  const std::string shape = run("--value=\"{4,5}\"");
  EXPECT_NE(shape.find("Incorrectly sized array reinitialization data for 'VynFloat[3]'"), std::string::npos) << shape;
  const std::string type = run("--value=\"{1,2,abc}\"");
  EXPECT_NE(type.find("Illegal type conversion"), std::string::npos) << type;
  EXPECT_EQ(Elements("v"), "{1.0, 2.0, 3.0}");  // refused texts change nothing
}

TEST_F(ModifiedValues, ClosingWritesOnlyWhenValuesChanged) {
  const std::string file = Folder() + "/session.vynset";
  std::ofstream(file) << "Main.x = 9;\n";
  SetDefaultValueFileQuery([&] { return file; });
  SaveModifiedValuesOnClose(main_);  // nothing changed in this run: the file stays
  EXPECT_EQ(ReadFile(file), "Main.x = 9;\n");
  Set("x", "4.5");
  const std::string log = Captured([&] { SaveModifiedValuesOnClose(main_); });
  EXPECT_EQ(log, "\nSaving modified values...\nSaving modified values to '" + file + "'\n");
  EXPECT_EQ(ReadFile(file), "Main.x = 4.5;\n");
}

TEST_F(ModifiedValues, TheLoadOfferIsMadeInInteractiveRunsOnly) {
  const std::string file = Folder() + "/offer.vynset";
  std::ofstream(file) << "Main.x = 3.5;\n";
  SetDefaultValueFileQuery([&] { return file; });
  AnsweringHost host;
  host.answer = kAnswerYes;
  SetScriptDialogHost(&host);
  OfferModifiedValues(main_);  // non-interactive: never asked, nothing loaded
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(Elements("x"), "1.5");
  host.interactive = true;
  Captured([&] { OfferModifiedValues(main_); });
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "Project information in the model associates a file of modified values from a previous session\nFile: " +
                file + "\n\nDo you want to load these values ?\n");
  EXPECT_EQ(host.types[0], kBoxYesNo);
  EXPECT_EQ(Elements("x"), "3.5");
}

// The model's files as a loaded model lists them.
class FakeFiles : public AModelFileSource {
 public:
  std::string GetMainFile() const override { return main; }
  std::vector<std::string> GetIncludedFiles() const override { return includes; }
  std::string main;
  std::vector<std::string> includes;
};

TEST_F(ModifiedValues, SendToCopiesTheModelBelowTheDestination) {
  const std::string source = Folder() + "/src";
  for (const char* sub : {"/modelA", "/modelB/parts"}) fs::create_directories(source + sub);
  std::ofstream(source + "/modelA/main.vyn") << "main";
  std::ofstream(source + "/modelB/parts/leg.vyn") << "leg";
  FakeFiles files;
  files.main = source + "/modelA/main.vyn";
  // The include is named relative to the main file, with a detour; the main
  // file is included again.
  files.includes = {"../modelB/./parts/leg.vyn", "main.vyn"};
  SetModelFileSource(&files);

  const std::vector<SendToFileRecord> records = CollectSendToFiles(main_);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].relativeText, "modelA/main.vyn");  // the prefix ends at a separator
  EXPECT_EQ(records[1].relativeText, "modelB/parts/leg.vyn");
  EXPECT_EQ(records[1].folderComponents, (std::vector<std::string>{"modelB", "parts", "leg.vyn"}));

  const std::string destination = Folder() + "/copy";
  const std::string log = Captured([&] { DoSendToOperation(main_, destination, nullptr); });
  EXPECT_EQ(ReadFile(destination + "/modelA/main.vyn"), "main");
  EXPECT_EQ(ReadFile(destination + "/modelB/parts/leg.vyn"), "leg");
  EXPECT_EQ(log.rfind("Main :  Send model to ...\n", 0), 0u) << log;
  EXPECT_NE(log.find("The main file of the copy is " + destination + "/modelA/main.vyn\n"), std::string::npos);
  EXPECT_NE(log.find("...'Send model to' finished.\n"), std::string::npos);
}

TEST_F(ModifiedValues, SendToRefusesTargetsOutsideTheDestination) {
  const std::string source = Folder() + "/secret.txt";
  std::ofstream(source) << "x";
  const std::string destination = Folder() + "/out/inner";
  const std::vector<SendToFileRecord> records = {
      {source, "secret.txt", {"..", "escaped.txt"}, SendToFileRecord::kIncludedFile, "../escaped.txt"},
      {Folder() + "/absent.txt", "absent.txt", {"absent.txt"}, SendToFileRecord::kIncludedFile, "absent.txt"},
      {source, "secret.txt", {"ok.txt"}, SendToFileRecord::kIncludedFile, "ok.txt"},
  };
  const std::string log = Captured([&] { CopySendToFiles(records, destination); });
  EXPECT_FALSE(fs::exists(Folder() + "/out/escaped.txt"));
  EXPECT_NE(log.find("Target outside the destination folder"), std::string::npos) << log;
  EXPECT_NE(log.find(" - failed ("), std::string::npos);  // the missing file, and the copying goes on
  EXPECT_EQ(ReadFile(destination + "/ok.txt"), "x");
}

}  // namespace
