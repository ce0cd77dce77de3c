// GUI plug-in declarations: their ids across loads and places, the
// members' defaults, the class-operation list, and "Start Plug-in" refused
// without a user-interface host and blocking the macro only on "true".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynScript/ClassOperationInterface.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/SwitchValue.h"
#include "base/Ripemd160.h"
#include "tests/VynGUIPlugin/PluginTestSupport.h"

namespace plugintest {
namespace {

// Adds nothing to PluginTest and only gives these tests a suite of their own. None of them expects
// a plug-in process to start, so there is no skip for a missing python3 as in the launch tests.
class PluginDeclaration : public PluginTest {};

TEST_F(PluginDeclaration, IdsNameTheDeclarationOfTheMainFile) {
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  const std::string main = loadtest::ModelPath("plugins.vyn");
  const std::string viewer = Plugin("Viewer").GetPluginId();
  // Both ids are kept as copied strings, because the reloads below are compared with them.
  const std::string moved = Plugin("Tools.Viewer").GetPluginId();
  // The main file's name and the complete name, with nothing between them.
  EXPECT_EQ(viewer, Ripemd160Hex(main + "Main.Viewer"));
  EXPECT_EQ(moved, Ripemd160Hex(main + "Main.Tools.Viewer"));
  EXPECT_EQ(Plugin("Viewer").GetMainFileName(), main);
  EXPECT_NE(viewer, Plugin("Shell").GetPluginId());
  EXPECT_NE(viewer, moved);

  // A second load of the same file must give the same id, since a running process is looked up by
  // id and has to be found again after a reload.
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  EXPECT_EQ(Plugin("Viewer").GetPluginId(), viewer);
  // Here the object has the same path and only the main file differs, so the file's name must be
  // part of what is hashed.
  ASSERT_EQ(Load("plugins_other_main.vyn"), "") << output_;
  EXPECT_NE(Plugin("Viewer").GetPluginId(), viewer);
}

TEST_F(PluginDeclaration, SwitchesDefaultToOffAndTheCommandToThePrintingProgram) {
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  VynGUIPlugin& viewer = Plugin("Viewer");
  for (const char* name : {"Console", "Interactive", "ExcludeFromToolBar", "ShowToolbarIconOnly"})
    EXPECT_EQ(DataAt((std::string("Viewer.") + name).c_str()), "VynEnum Off") << name;
  EXPECT_EQ(loadtest::TextAt(Main(), "Viewer.PluginCommand"), DefaultPluginCommand());
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  // Started as `-c <command> -p 0 -id <id>`, Python sets sys.argv to "-c", "-p", "0", and so on,
  // which makes sys.argv[2] the port.
  EXPECT_EQ(DefaultPluginCommand().rfind("import sys;print(f'''Lauched new interface on port:{sys.argv[2]}", 0), 0u);
  EXPECT_FALSE(viewer.IsDiagnosticMode());
  // The title falls back to the object's name when DisplayName is empty.
  EXPECT_EQ(viewer.GetTitleName(), "Viewer");
  EXPECT_EQ(Plugin("Shell").GetTitleName(), "Shell");
}

TEST_F(PluginDeclaration, EightMembersAreDocumentedAndTheCommandIsNot) {
  const MemberDocumentationRegistry& docs = MemberDocumentationRegistry::Instance();
  const VynRuntimeClass* record = VynGUIPlugin::RuntimeClass();
  const auto text = [&](const char* name) {
    return std::string(docs.Lookup(record, name, MemberDocKind::ObjectMember));
  };
  EXPECT_EQ(docs.Entries(record).size(), 8u);
  EXPECT_EQ(text("PluginFile"), "Filename of the plugin.");
  EXPECT_EQ(text("Interactive"),
            "For debugging: implies 'Console' - run python with the -i option for interactive mode.");
  EXPECT_EQ(text("ShowToolbarIconOnly"),
            "Chooses whether or not the plug-in should only display as an icon on the toolbar");
  // A member without documentation is looked up as an empty text, and it is not among the eight
  // entries counted above.
  EXPECT_EQ(text("PluginCommand"), "");
}

TEST_F(PluginDeclaration, ToolTipIsObligatory) {
  // Load returns "" on success, so here the returned text itself must name the missing member.
  const std::string header = Load("plugins_no_tooltip.vyn");
  EXPECT_NE(header.find("ToolTip"), std::string::npos) << header << output_;
}

TEST_F(PluginDeclaration, TheClassOperationsEndWithStartPluginAndItsBlockingOption) {
  const AClassOperations* table = GetClassOperationTable(VynGUIPlugin::RuntimeClass());
  const AClassOperations* folder = GetClassOperationTable(VynFolder::RuntimeClass());
  // Fatal on a mismatch, because the loop and the last-entry access below index the table by these
  // counts. The folder's operations keep their positions and the plug-in's own one comes after
  // them.
  ASSERT_EQ(table->GetCount(), folder->GetCount() + 1);
  for (int32_t i = 0; i < folder->GetCount(); ++i) EXPECT_EQ(table->GetEntry(i).name, folder->GetEntry(i).name) << i;
  const IOsmira::ClassOperationInfo& start = table->GetEntry(table->GetCount() - 1);
  EXPECT_STREQ(start.name.CStr(), "Start Plug-in");
  ASSERT_EQ(start.arguments.size(), 1u);
  const IOsmira::ArgumentDescription& blocking = start.arguments[0];
  EXPECT_STREQ(blocking.shortName.CStr(), "b");
  EXPECT_STREQ(blocking.longName.CStr(), "blocking");
  EXPECT_STREQ(blocking.description.CStr(), "Block macro execution until GUI Plugin returns");
  EXPECT_EQ(blocking.kind, 1);
  EXPECT_STREQ(blocking.valueName.CStr(), "FALSE");
}

TEST_F(PluginDeclaration, WithoutAHostStartPluginPrintsTheRefusalAndStartsNothing) {
  Sandbox sandbox;
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  // A working interpreter folder is set, so that nothing starting is due to the refusal and not to
  // a failed lookup.
  app_.SetPythonHomes("", sandbox.MakePythonFolder("py"));
  FakeHost host(false);
  VynGUIPlugin& viewer = Plugin("Viewer");
  for (const char* argument : {"TRUE", "FALSE", ""}) {
    SCOPED_TRACE(argument);
    const auto arguments = IOsmira::ArgumentList::OfString(argument);
    const std::string printed = loadtest::CaptureOutput([&] { viewer.StartPlugInOperation(arguments.get()); });
    EXPECT_NE(printed.find("ERROR"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Starting VynGUIPlugins using ClassOperation is not supported in the console "
                           "application."),
              std::string::npos)
        << printed;
  }
  // A null argument list must be accepted too. Its output is not compared; the checks below show
  // that it starts nothing either.
  loadtest::CaptureOutput([&] { viewer.StartPlugInOperation(nullptr); });
  EXPECT_EQ(GetRunningPluginProcess(viewer.GetPluginId()), 0);
  // Stays empty although "TRUE" was among the arguments: the refusal comes before a plug-in is
  // marked as pending.
  EXPECT_TRUE(host.pending.empty());
  EXPECT_TRUE(sandbox.Runs().empty());
}

TEST_F(PluginDeclaration, OnlyABlockingTrueInAnyCaseMakesThePluginPending) {
  Sandbox sandbox;
  // No interpreter there: every start fails at once, and pending is set all the same.
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  app_.SetPythonHomes("", sandbox.Path() + "/missing");
  VynGUIPlugin& viewer = Plugin("Viewer");
  // Only the word itself counts, in any case: "yes" and "1" do not block, nor do an empty argument
  // and a null argument list.
  const struct {
    const char* argument;
    bool pending;
  } cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"FALSE", false},
               {"yes", false}, {"1", false},   {"", false},    {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument ? c.argument : "no argument");
    // Each case gets a new host, so an id left pending by an earlier case cannot satisfy or spoil
    // this one.
    FakeHost host(true);
    const auto arguments = c.argument ? IOsmira::ArgumentList::OfString(c.argument) : nullptr;
    loadtest::CaptureOutput([&] { viewer.StartPlugInOperation(arguments.get()); });
    if (c.pending)
      EXPECT_EQ(host.pending, std::vector<std::string>{viewer.GetPluginId()});
    else
      EXPECT_TRUE(host.pending.empty());
  }
}

}  // namespace
}  // namespace plugintest
