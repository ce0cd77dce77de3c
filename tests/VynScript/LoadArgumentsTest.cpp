// The definitions of a load: the built-in ones the application writes, the
// ones given as load arguments (kept for later loads until given again), and
// the escaping of paths and names that go into them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/VynScript/LoadTestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::NumberAt;
using loadtest::TextAt;

// Each test gets a new application object, so definitions carry over between the loads of one test
// but not from one test to the next.
class LoadArguments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  // Loads the same model every time, so only the arguments differ; the printed output is dropped.
  void Load(const std::string& arguments) {
    CaptureOutput([&] { app_.LoadModel(nullptr, ModelPath("arguments.vyn"), arguments); });
  }
  VynMainFolder& Main() { return app_.UpdMainFolder(); }
  // Puts the kind before the value, so a path and a plain definition with the same text stay
  // distinguishable. An absent name gives "(none)", which differs from an empty value.
  std::string Definition(const std::string& name) const {
    for (const ALoadDefinition& d : app_.GetLoadArguments())
      if (d.name == name) return (d.kind == ALoadDefinition::kPath ? "path " : "def ") + d.value;
    return "(none)";
  }

  loadtest::TestApp app_;
};

TEST_F(LoadArguments, StayInForceForLaterLoadsUntilGivenAgain) {
  Load("-def X=1");
  EXPECT_EQ(NumberAt(Main(), "fromArg"), 1.0);
  Load("");
  EXPECT_EQ(NumberAt(Main(), "fromArg"), 1.0);
  // Spaces around the equals sign are accepted, and the new value replaces the 1 kept from the
  // first load.
  Load("-def X = 5");
  EXPECT_EQ(NumberAt(Main(), "fromArg"), 5.0);
}

TEST_F(LoadArguments, BuiltInDefinitionsNameTheMainFile) {
  Load("-def X=0");
  EXPECT_EQ(TextAt(Main(), "arch"), "x64");
  EXPECT_EQ(TextAt(Main(), "file"), "arguments.vyn");
  EXPECT_EQ(TextAt(Main(), "name"), "arguments");
}

TEST_F(LoadArguments, UserOptionReplacesTheBuiltInDefinition) {
  // The parser receives ---"\"arm\"". The outer quotes enclose the value and the escaped inner
  // ones belong to it, so the script sees a string literal and reads arm.
  Load("-def X=0 -def OSMIRA_ARCH=---\"\\\"arm\\\"\"");
  EXPECT_EQ(TextAt(Main(), "arch"), "arm");
}

TEST_F(LoadArguments, TextOfNoOptionIsReportedAndTheRestApplies) {
  // Does not use Load(), because that drops the output this test examines.
  const std::string printed =
      CaptureOutput([&] { app_.LoadModel(nullptr, ModelPath("arguments.vyn"), "stray -def X=2"); });
  EXPECT_NE(printed.find("Warning : arguments has no effect :\n   stray"), std::string::npos) << printed;
  EXPECT_EQ(NumberAt(Main(), "fromArg"), 2.0);
}

TEST_F(LoadArguments, MergeKeepsFirstPlaceAndTakesTheNewKind) {
  app_.ParseLoadArguments("-def A=1 -p B=---\"/b\" -def C=3");
  // A is given again as a path: it stays at index 0 but changes from def 1 to path /a, while B and
  // C remain as they were.
  app_.ParseLoadArguments("-p A=---\"/a\"");
  ASSERT_EQ(app_.GetLoadArguments().size(), 3u);
  EXPECT_EQ(app_.GetLoadArguments()[0].name, "A");
  EXPECT_EQ(Definition("A"), "path /a");
  EXPECT_EQ(Definition("B"), "path /b");
  EXPECT_EQ(Definition("C"), "def 3");
}

// The application's paths and names as the definitions show them.
class SystemDefinitions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  // Only host and user vary between the tests; the folders stay fixed so that the expected values
  // can be written out.
  void SetPaths(const char* host, const char* user) {
    app_.SetSystemPaths("/opt/osmira", "/opt/osmira/bin/osmiracon", "/usr/share/osmira", "/home/u/.osmira",
                        "/home/u/.local/osmira", "/home/u/Documents", nullptr, host, user);
  }
  // The definitions the built-in text gives, after the parser read it.
  std::string Read(const std::string& mainFile, const std::string& name) {
    std::string text;
    app_.BuildSystemDefinitions(text, mainFile);
    // Merges into the definitions already kept, so reading again with another main file replaces
    // the values of the previous call.
    app_.ParseLoadArguments(text);
    for (const ALoadDefinition& d : app_.GetLoadArguments())
      if (d.name == name) return d.value;
    return "(none)";
  }

  loadtest::TestApp app_;
};

TEST_F(SystemDefinitions, VersionArchitectureAndFolders) {
  SetPaths("box", "ann");
  // The two dots show that only the last extension is removed: Leg.main.vyn gives the name
  // Leg.main.
  const std::string main = "/models/leg/Leg.main.vyn";
  // Values with inner quotes are string literals for the script, while folder paths and numbers
  // come without them. The first entry is defined with an empty value, which is not the same as
  // "(none)".
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"OSMIRA_7_3_0", ""},
      {"OSMIRA_V1", "7"},
      {"OSMIRA_V4", "1"},
      {"OSMIRA_COPYRIGHT", "\"Test copyright\""},
      {"OSMIRA_ARCH", "\"x64\""},
      {"OSMIRA_HOSTNAME", "\"box\""},
      {"OSMIRA_USERNAME", "\"ann\""},
      {"OSMIRA_PATH_INSTALLDIR", "/opt/osmira"},
      {"OSMIRA_PATH_EXEDIR", "/opt/osmira/bin"},
      {"OSMIRA_PATH_EXE", "\"/opt/osmira/bin/osmiracon\""},
      {"OSMIRA_FILENAME_EXE", "\"osmiracon\""},
      {"OSMIRA_PATH_APPDATA", "/home/u/.osmira"},
      {"OSMIRA_PATH_APPDATA_COMMON", "/usr/share/osmira"},
      {"OSMIRA_PATH_APPDATA_LOCAL", "/home/u/.local/osmira"},
      {"OSMIRA_PATH_MYFILES", "/home/u/Documents"},
      {"OSMIRA_FILENAME_MAINFILE", "\"Leg.main.vyn\""},
      {"OSMIRA_NAME_MAINFILE", "\"Leg.main\""},
      {"OSMIRA_PATH_MAINFILE", "\"/models/leg/Leg.main.vyn\""},
      {"OSMIRA_PATH_MAINFILEDIR", "/models/leg"},
      {"OSMIRA_NAME_MAINFILEDIR", "\"leg\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(main, c.name), c.value) << c.name;
}

TEST_F(SystemDefinitions, MainFileEdgeCases) {
  SetPaths("box", "ann");
  // Without an extension the whole file name is the name. A file directly under the root has an
  // empty folder name, still quoted, and a bare file name has an empty folder path.
  EXPECT_EQ(Read("/models/Plain", "OSMIRA_NAME_MAINFILE"), "\"Plain\"");
  EXPECT_EQ(Read("/Root.vyn", "OSMIRA_NAME_MAINFILEDIR"), "\"\"");
  EXPECT_EQ(Read("Bare.vyn", "OSMIRA_PATH_MAINFILEDIR"), "");
}

// Names from the system are escaped like paths: a quote or backslash in them
// can no longer end the definition early or add definitions of its own.
TEST_F(SystemDefinitions, HostUserAndProgramNamesAreEscapedLikePaths) {
  SetPaths("b\\ox", "ann\" -def INJECTED=1 \"");
  // The backslash is doubled in the built text and the parser turns the pair back into one.
  EXPECT_EQ(Read("/m/M.vyn", "OSMIRA_HOSTNAME"), "\"b\\ox\"");
  // Quotes stay in the value as &#34;, so the text after them remains part of the user name
  // instead of being read as another option.
  EXPECT_EQ(Read("/m/M.vyn", "OSMIRA_USERNAME"), "\"ann&#34; -def INJECTED=1 &#34;\"");
  EXPECT_EQ(Read("/m/M.vyn", "INJECTED"), "(none)");
}

// Characters outside ASCII are written by UTF-16 unit in decimal: U+00E4 gives 228, and U+1F600
// needs the pair D83D and DE00, which are 55357 and 56832.
TEST(EscapeForScript, WritesWideCharactersAsReferencesAndDoublesBackslashes) {
  const struct {
    const char* path;
    const char* escaped;
  } cases[] = {
      {"/plain/path.vyn", "/plain/path.vyn"},     {"C:\\models\\a.vyn", "C:\\\\models\\\\a.vyn"},
      {"/m\xc3\xa4n/x", "/m&#228;n/x"},            // one UTF-16 unit
      {"/\xf0\x9f\x98\x80", "/&#55357;&#56832;"},  // a surrogate pair
      {"/odd\xe4name", "/odd&#228;name"},          // not UTF-8: bytes stand for themselves
      {"/say \"hi\"", "/say &#34;hi&#34;"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForScript(c.path), c.escaped) << c.path;
}

}  // namespace
