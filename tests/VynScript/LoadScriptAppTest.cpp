// The script application's own services: the system paths and their
// defaults, the temporary folder, the message catalogue and the process
// entry.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>

#include "VynScript/ScriptTreeRoots.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using loadtest::CaptureOutput;

// Exercises what the script application offers apart from loading models: registering itself
// globally, filling in system paths, keeping a temporary folder and writing the message catalogue.
// Each test builds its own TestApp on the stack, and the app is reachable through GetVynScriptApp
// only while that object lives, so the tests share no app. Where a service cannot do its work, the
// tests expect a false result and a printed line rather than an exception.
class ScriptApp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
};

// Gives "" when getcwd fails, for instance because the path does not fit the buffer.
std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

TEST_F(ScriptApp, IsTheProcessEntryAndTheTreeRootsWhileItLives) {
  {
    // The inner block ends the app's life before the two null checks that follow it.
    loadtest::TestApp app;
    EXPECT_EQ(GetVynScriptApp(), &app);
    EXPECT_EQ(GetModelRoot(), &app.UpdMainFolder());
    EXPECT_EQ(GetGlobalRoot(), app.GetGlobalRoot());
    EXPECT_STREQ(app.GetGlobalRoot()->GetName().CStr(), "Global");
  }
  EXPECT_EQ(GetVynScriptApp(), nullptr);
  EXPECT_EQ(GetScriptTreeRoots(), nullptr);
}

TEST_F(ScriptApp, MissingPathsTakeTheirDefaults) {
  loadtest::TestApp app;
  const std::string cwd = CurrentDirectory();
  // With no path at all, seven folders fall back to the working directory, but the host name stays
  // empty.
  app.SetSystemPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(app.GetInstallFolder(), cwd);
  EXPECT_EQ(app.GetExecutablePath(), cwd);
  EXPECT_EQ(app.GetCommonAppDataFolder(), cwd);
  EXPECT_EQ(app.GetAppDataFolder(), cwd);
  EXPECT_EQ(app.GetLocalAppDataFolder(), cwd);
  EXPECT_EQ(app.GetDocumentsFolder(), cwd);
  EXPECT_EQ(app.GetTemporaryBaseFolder(), cwd);
  EXPECT_EQ(app.GetHostName(), "");

  // An install folder switches the working directory default off: the executable and common data
  // paths become "", while the local data, documents and temporary folders take the "/data" given
  // in fourth place. The executable path also shows that nothing is kept from the call before.
  app.SetSystemPaths("/inst", nullptr, nullptr, "/data", nullptr, nullptr, nullptr, "host", "user");
  EXPECT_EQ(app.GetExecutablePath(), "") << "with an install folder the program path has no default";
  EXPECT_EQ(app.GetCommonAppDataFolder(), "");
  EXPECT_EQ(app.GetLocalAppDataFolder(), "/data");
  EXPECT_EQ(app.GetDocumentsFolder(), "/data");
  EXPECT_EQ(app.GetTemporaryBaseFolder(), "/data");
  EXPECT_EQ(app.GetUserName(), "user");
}

TEST_F(ScriptApp, TemporaryFolderIsPrivateAndKept) {
  loadtest::TestApp app;
  const std::string& folder = app.GetTemporaryFolder();
  ASSERT_FALSE(folder.empty());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask covers the permission bits of group and others; none may be set, which leaves access
  // to the owner alone.
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_NE(folder.find("tempPID" + std::to_string(getpid())), std::string::npos);
  // Cleaning never removes the folder of a process that runs, this one's included.
  app.CleanTemporaryFolders();
  EXPECT_EQ(stat(folder.c_str(), &info), 0);
}

TEST_F(ScriptApp, BaseClassPluginQueryLogsAndAnswersFalse) {
  loadtest::TestApp app;
  // Starts as true so that the false checked below must come from the call.
  bool active = true;
  // The qualified name bypasses virtual dispatch, so the base version runs even if TestApp
  // overrides it.
  const std::string printed = CaptureOutput([&] { active = app.VynScriptApp::isPluginActive("Plugin"); });
  EXPECT_FALSE(active);
  EXPECT_EQ(printed,
            "VynScriptApp::isPluginActive implementation called. Only the overwritten method is designed to be "
            "called.\n");
}

TEST_F(ScriptApp, MessageCatalogueListsGroupsAndMessages) {
  loadtest::TestApp app;
  osmira::test::TempDir dir;
  std::ostringstream log;
  ASSERT_TRUE(app.WriteMessageCatalogue(dir.Path(), log));
  const std::string xml = osmira::test::ReadFile(dir.Path() + "/OsmiraMessages.xml");
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!DOCTYPE AllMessages [\n<!ENTITY nbsp \"&#x00A0;\"> \n]>\n"
      "<AllMessages>\n<MsgGroup no=\"0\">\n  <ID>SYS</ID>\n";
  EXPECT_EQ(xml.substr(0, head.size()), head);
  // The closing tag has 14 characters and the line end makes 15.
  EXPECT_EQ(xml.substr(xml.size() - 15), "</AllMessages>\n");
  // A message with its place in the tree, severity and texts, and a
  // sub-group inside its parent.
  EXPECT_NE(xml.find("  <Msg no=\"0\" >\n    <ID>SYS1</ID>\n    <Severity>Fatal error</Severity>\n"
                     "    <ShortMessage>Osmira  :  Unknown error<br/>  </ShortMessage>\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<ID>SCR.SCN</ID>"), std::string::npos);
  EXPECT_NE(xml.find("<ID>SCR.SCN1</ID>"), std::string::npos);
  EXPECT_NE(log.str().find("writing message group :  SYS ... \n"), std::string::npos);
  EXPECT_NE(log.str().find("... end message group :  SYS\n"), std::string::npos);
}

TEST_F(ScriptApp, MessageCatalogueThatCannotBeWrittenIsAnError) {
  loadtest::TestApp app;
  std::ostringstream log;
  bool written = true;
  const std::string printed =
      CaptureOutput([&] { written = app.WriteMessageCatalogue("/nonexistent-folder/for/catalogue", log); });
  EXPECT_FALSE(written);
  EXPECT_EQ(printed,
            "Error : the message catalogue '/nonexistent-folder/for/catalogue/OsmiraMessages.xml' cannot be "
            "written\n");
  // The error goes to the process output while the log stays empty, so no group was announced
  // before the failure.
  EXPECT_EQ(log.str(), "");
}

}  // namespace
