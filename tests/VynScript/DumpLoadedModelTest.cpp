// Dumps, "Send to" and modified values on a model loaded by the load
// pipeline, through the class-operation tables as the console runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "VynScript/ClassOperationInterface.h"
#include "VynScript/ModifiedValues.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/VynMainFolder.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using loadtest::CaptureOutput;

// Binary mode keeps every byte, so two files compare equal only if they are identical. A file that
// cannot be opened gives an empty string, which then shows up as a mismatch in the caller's
// comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers Ok to whatever box comes up, so an operation that asks first can run without a user.
class OkHost : public AScriptDialogHost {
 public:
  int32_t ShowMessageBox(const std::string&, int32_t) override { return kAnswerOk; }
};

class DumpLoadedModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override {
    fs::create_directories(folder_);
    std::string thrown;
    // Output and exception are both caught as text, so a failed load is reported by the assertion
    // below together with all that was printed on the way.
    const std::string log = CaptureOutput([&] {
      thrown = loadtest::ThrownHeader(
          [&] { app_.LoadModel(&progress_, osmira::test::SourcePath("tests/VynScript/dumps") + "/main.vyn", ""); });
    });
    ASSERT_EQ(thrown, "") << log;
    ASSERT_EQ(Main().GetLoadState(), VynMainFolder::kLoaded);
  }
  void TearDown() override {
    // The host a test installs is a local of its body and is gone by now, so the pointer must not
    // outlive the test.
    SetScriptDialogHost(nullptr);
    fs::remove_all(folder_);
  }
  VynMainFolder& Main() { return app_.UpdMainFolder(); }
  IOsmira::I2VynObject* Object(const char* path) {
    VynObject* object = Main().FindObject(path);
    return object ? object->GetInterface() : nullptr;
  }
  // The result is what the operation printed. The path must name an existing object, as Object
  // answers null for an unknown one.
  std::string Run(const char* path, const char* operation, const IOsmira::ArgumentList* arguments = nullptr) {
    return CaptureOutput([&] { Object(path)->DoClassOperation(operation, arguments, nullptr); });
  }

  // Only receives what the tests write; the model itself is read from the source tree. The process
  // id keeps parallel runs apart.
  std::string folder_ = (fs::temp_directory_path() / ("osmira_dump_loaded_" + std::to_string(::getpid()))).string();
  loadtest::RecordingProgress progress_;
  loadtest::TestApp app_;
};

TEST_F(DumpLoadedModel, DumpAndDumpAllOfALoadedModel) {
  // Dump gives each member a line with its full path and shortens a folder to {...}; Dump All
  // nests the members instead.
  EXPECT_EQ(Run("Main.F", "Dump"), "\nMain.F = {...};\nMain.F.m = 1;\nMain.F.G = {...};\nMain.F.G.n = 2;\n");
  EXPECT_EQ(Run("Main.F", "Dump All"),
            "Main.F = \n  {\n    m = 1;\n    G = \n      {\n        n = 2;\n      };\n  };\n");
  EXPECT_EQ(Run("Main.label", "Dump"), "Main.label = \"a b\";\n");
}

TEST_F(DumpLoadedModel, SendToCopiesTheModelWithItsIncludes) {
  const std::string destination = folder_ + "/copy";
  const std::string log = Run("Main", "Send to", IOsmira::ArgumentList::OfString(destination).get());
  EXPECT_EQ(ReadFile(destination + "/main.vyn"),
            ReadFile(osmira::test::SourcePath("tests/VynScript/dumps") + "/main.vyn"))
      << log;
  // The included file must keep its place below the main file, here parts/part.vyn.
  EXPECT_EQ(ReadFile(destination + "/parts/part.vyn"),
            ReadFile(osmira::test::SourcePath("tests/VynScript/dumps") + "/parts/part.vyn"));
  EXPECT_NE(log.find("The main file of the copy is " + destination + "/main.vyn"), std::string::npos) << log;
}

TEST_F(DumpLoadedModel, SaveLoadAndResetValuesThroughTheTables) {
  for (const char* path : {"Main.mass", "Main.label"})
    Main().FindObject(path)->GetMemberAttributes().SetEvalMoment(AMemberAttributes::DesignVar);
  auto* x = dynamic_cast<VynValue*>(Main().FindObject("Main.mass"));
  auto* s = dynamic_cast<VynValue*>(Main().FindObject("Main.label"));
  ASSERT_EQ(x->SetValue(ReadValueTextArgument(*x, "-0.75").get(), false), 0);
  // The raw string holds \n and \t as two characters each. They must survive setting, saving and
  // loading without turning into a line break and a tab.
  ASSERT_EQ(s->SetValue(ReadValueTextArgument(*s, R"(C:\Data\new\t1.txt)").get(), false), 0);
  const std::string file = folder_ + "/values.vynset";
  Run("Main", "Save Values", IOsmira::ArgumentList::OfString(file).get());
  EXPECT_EQ(ReadFile(file), "Main.label = \"C:\\Data\\new\\t1.txt\";\nMain.mass = -0.75;\n");

  OkHost host;
  SetScriptDialogHost(&host);
  Run("Main", "Reset Values");
  // Back at the model's own values, so the numbers and text checked after Load Values can only
  // come from the file.
  EXPECT_EQ(loadtest::NumberAt(Main(), "mass"), 1.5);
  EXPECT_EQ(loadtest::TextAt(Main(), "label"), "a b");
  Run("Main", "Load Values", IOsmira::ArgumentList::OfString(file).get());
  EXPECT_EQ(loadtest::NumberAt(Main(), "mass"), -0.75);
  EXPECT_EQ(loadtest::TextAt(Main(), "label"), R"(C:\Data\new\t1.txt)");
  EXPECT_TRUE(x->IsModified());
}

}  // namespace
