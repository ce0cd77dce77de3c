// The plug-in launcher with a fake host and a recording stand-in for the
// interpreter: the argument lists, the program's lookup, the environment
// and folder the plug-in gets, texts that a shell would read, failed starts,
// and what an ended plug-in's exit code leads to.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/SwitchValue.h"
#include "VynStd/OperationSettings.h"
#include "tests/VynGUIPlugin/PluginTestSupport.h"

namespace plugintest {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class PluginLaunch : public PluginTest {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still follows.
    if (FindPython().empty()) GTEST_SKIP() << "no python3 to run the stand-in";
  }
  void SetCommand(VynGUIPlugin& plugin, const std::string& command) {
    AsVynValue(plugin.FindObject("PluginCommand"))->GetData()->SetString(command.c_str(), 0);
  }
  // The cast is unchecked: PluginFile must be a VynFile in the model.
  void SetFile(VynGUIPlugin& plugin, const std::string& file) {
    static_cast<VynFile*>(plugin.FindObject("PluginFile"))->SetFileName(file);
  }
  void SetSwitch(VynSwitchVar* value, const char* state) { SetStateDefault(value, FindGlobalState(state)); }
  /// Launches and waits for the stand-in; its one recorded run.
  PluginRun LaunchOnce(VynGUIPlugin& plugin, const Sandbox& sandbox) {
    // The record keeps earlier runs of the same sandbox, so the new run is recognised by the count
    // growing by exactly one. An unexpected restart would make it grow by two.
    const size_t before = sandbox.Runs().size();
    EXPECT_TRUE(plugin.Launch());
    EXPECT_TRUE(WaitUntilEnded(plugin));
    const std::vector<PluginRun> runs = sandbox.Runs();
    EXPECT_EQ(runs.size(), before + 1);
    // With nothing recorded an empty run is returned, so the caller's comparisons fail instead of
    // reading the last element of an empty list.
    return runs.empty() ? PluginRun() : runs.back();
  }
};

TEST_F(PluginLaunch, TheArgumentListsOfFileCommandAndInteractive) {
  Sandbox sandbox;
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
  const std::string file = loadtest::ModelPath("viewer.py");
  const std::string& def = DefaultPluginCommand();
  // One start: the members to set and the arguments they must lead to. A file wins over a command,
  // an empty command becomes "-" so that Python reads from standard input, and Console never
  // changes the list. Without a file, an undefined Interactive gives "-i" as with Shell, while a
  // defined one decides by its value: Debug with the default command gives "-c" and the command,
  // and with "On" and no command "-i" and "-".
  struct Case {
    const char* plugin;
    std::string file;
    std::string command;
    const char* interactive;  // null: as the model left it
    const char* console;
    Args before;  // the arguments in front of "-p", "0", "-id", id
  };
  // Viewer names a script; Shell names none and leaves Interactive
  // undefined; Debug defines Interactive.
  const Case cases[] = {
      {"Viewer", file, def, nullptr, "Off", {file}},   {"Viewer", file, "print(1)", nullptr, "Off", {file}},
      {"Viewer", file, "", nullptr, "On", {file}},     {"Shell", "", def, nullptr, "Off", {"-i", "-c", def}},
      {"Shell", "", "", nullptr, "Off", {"-i", "-"}},  {"Shell", "", "", nullptr, "On", {"-i", "-"}},
      {"Debug", "", def, nullptr, "Off", {"-c", def}}, {"Debug", "", "", "On", "Off", {"-i", "-"}},
      {"Debug", file, "", "On", "On", {"-i", file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " file '" + c.file + "' command '" + c.command.substr(0, 12) + "'");
    VynGUIPlugin& plugin = Plugin(c.plugin);
    // An empty entry leaves the plug-in's file as it is and does not clear it. Debug's row with a
    // file must therefore come after its rows without one.
    if (!c.file.empty()) SetFile(plugin, c.file);
    SetCommand(plugin, c.command);
    // A switch set here also stays set, so Debug's row that uses the model's own value has to come
    // before those that turn it on.
    if (c.interactive) SetSwitch(plugin.GetInteractive(), c.interactive);
    SetSwitch(plugin.GetConsole(), c.console);
    Args expected = c.before;
    expected.insert(expected.end(), {"-p", "0", "-id", plugin.GetPluginId()});
    EXPECT_EQ(LaunchOnce(plugin, sandbox).args, expected);
  }
  // The port belongs to the program and not to a plug-in. It is set back to 0 below, because other
  // tests expect "-p", "0".
  SetPluginInterfacePort(4711);
  // The last Shell row left the command empty, so the default is put back to get "-c" again.
  SetCommand(Plugin("Shell"), def);
  EXPECT_EQ(LaunchOnce(Plugin("Shell"), sandbox).args,
            (Args{"-i", "-c", def, "-p", "4711", "-id", Plugin("Shell").GetPluginId()}));
  SetPluginInterfacePort(0);
}

TEST_F(PluginLaunch, ACommandBesideAFileIsWarnedAboutAndTheStartLogged) {
  Sandbox sandbox;
  // Quotes and ampersands in the program's path are marked in the start line.
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py&\"x"));
  VynGUIPlugin& viewer = Plugin("Viewer");
  const std::string file = loadtest::ModelPath("viewer.py");
  const std::string warning = "Only one of command or script file can be used. Command will be ignored.";
  // Remembers how long the log is now, so that only text written from here on is searched and
  // lines of earlier tests do not count.
  const size_t start = LogText().size();
  LaunchOnce(viewer, sandbox);
  // The default command beside a file gives no warning; only the changed command below does.
  EXPECT_EQ(LogText().find(warning, start), std::string::npos);
  SetCommand(viewer, "print(1)");
  LaunchOnce(viewer, sandbox);
  const std::string log = LogText().substr(start);
  EXPECT_NE(log.find("PLUGIN WARNING  " + warning), std::string::npos) << log;
  // Each ampersand and quote gets an ampersand in front: in the folder name `py&"x` the `&`
  // becomes `&&` and the `"` becomes `&"`, which gives `py&&&"x`.
  const std::string line = "PLUGIN DEBUG  Plugin exe: \"" + sandbox.Path() +
                           "/py&&&\"x/bin/python3\" args-listing: ['" + file + "', '-p', '0', '-id', '" +
                           viewer.GetPluginId() + "']";
  EXPECT_NE(log.find(line), std::string::npos) << log;
}

TEST_F(PluginLaunch, ThePluginGetsThePythonVariablesAndItsFolderAndTheProgramKeepsItsOwn) {
  Sandbox sandbox;
  const std::string python = sandbox.MakePythonFolder("py");
  LoadWithPython("plugins.vyn", python);
  // Taken before the launch, to show afterwards that only the plug-in's environment was changed.
  const char* path = getenv("PATH");
  const std::string pathBefore = path ? path : "";
  const PluginRun run = LaunchOnce(Plugin("Viewer"), sandbox);
  EXPECT_EQ(run.program, python + "/bin/python3");
  // A process sees its working folder with symbolic links resolved, so the expected folder is
  // resolved in the same way.
  EXPECT_EQ(run.cwd, fs::canonical(loadtest::ModelFolder()).string());
  EXPECT_EQ(run.env.at("PYTHONHOME"), python);
  // Only the beginning is fixed: the Python folder, then its library folder. What follows the last
  // colon is left open.
  EXPECT_EQ(run.env.at("PYTHONPATH").rfind(python + ":" + python + "/lib/python3.11:", 0), 0u);
  // The interpreter's folder goes in front of the old PATH. With an empty PATH no colon may
  // follow, as an empty entry would mean the current folder.
  EXPECT_EQ(run.env.at("PATH"), python + "/bin" + (pathBefore.empty() ? "" : ":" + pathBefore));
  // Holds only if the tests themselves are run without PYTHONHOME set.
  EXPECT_EQ(getenv("PYTHONHOME"), nullptr);
  EXPECT_EQ(getenv("PATH") ? std::string(getenv("PATH")) : "", pathBefore);
  // A command plug-in has no folder of its own: it starts in the current one.
  EXPECT_EQ(LaunchOnce(Plugin("Shell"), sandbox).cwd, fs::current_path().string());
}

TEST_F(PluginLaunch, TheInterpreterIsLookedForInThePythonFolderThenBesideTheScriptThenOnPath) {
  Sandbox sandbox;
  const std::string python = sandbox.MakePythonFolder("py");
  const std::string script = sandbox.Path() + "/tool/tool.py";
  sandbox.WriteStandIn(sandbox.Path() + "/tool/python3");
  sandbox.WriteStandIn(sandbox.Path() + "/onpath/python3");
  const std::string pathBefore = getenv("PATH") ? getenv("PATH") : "";
  // All three places now hold a python3. Each step below takes away the one just found, so the
  // next launch shows which place comes second and which third.
  setenv("PATH", (sandbox.Path() + "/onpath:" + pathBefore).c_str(), 1);
  LoadWithPython("plugins.vyn", python);
  VynGUIPlugin& viewer = Plugin("Viewer");
  SetFile(viewer, script);
  EXPECT_EQ(LaunchOnce(viewer, sandbox).program, python + "/bin/python3");
  // An empty Python folder takes the first place out of the lookup.
  app_.SetPythonHomes("", "");
  EXPECT_EQ(LaunchOnce(viewer, sandbox).program, sandbox.Path() + "/tool/python3");
  fs::remove(sandbox.Path() + "/tool/python3");
  EXPECT_EQ(LaunchOnce(viewer, sandbox).program, sandbox.Path() + "/onpath/python3");
  // PATH belongs to the whole process, so it is put back for later tests. The checks above are not
  // fatal, so a failed one still reaches this line.
  setenv("PATH", pathBefore.c_str(), 1);
}

TEST_F(PluginLaunch, ShellTextsReachPythonAsSingleArgumentsAndNothingRunsThem) {
  Sandbox sandbox;
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
  // What a shell would run leaves a file "pwned" in the folder it runs in.
  const std::string folder = sandbox.Path() + "/a b 'q' \"d\"; & $(touch pwned)";
  const std::string file = folder + "/x;y & $(touch pwned) `touch pwned`.py";
  // Only the folder has to exist, because the plug-in is started in it; the script itself is not
  // created.
  fs::create_directories(folder);
  const std::string command = "print(\"a b\"); $(touch pwned) & echo 'c' `touch pwned`";
  VynGUIPlugin& viewer = Plugin("Viewer");
  SetFile(viewer, file);
  const PluginRun run = LaunchOnce(viewer, sandbox);
  // The whole path, with its blanks, quotes and semicolon, must come back as one argument.
  // Splitting or unquoting anywhere on the way would change the list.
  EXPECT_EQ(run.args, (Args{file, "-p", "0", "-id", viewer.GetPluginId()}));
  EXPECT_EQ(run.cwd, folder);
  VynGUIPlugin& shell = Plugin("Shell");
  SetCommand(shell, command);
  EXPECT_EQ(LaunchOnce(shell, sandbox).args, (Args{"-i", "-c", command, "-p", "0", "-id", shell.GetPluginId()}));
  // The script's folder and the current folder are where the two plug-ins start, and the sandbox
  // is checked as well.
  for (const std::string& where : {folder, sandbox.Path(), fs::current_path().string()})
    EXPECT_FALSE(fs::exists(where + "/pwned")) << where;
}

TEST_F(PluginLaunch, AFailedStartIsLoggedAndRegistersNothing) {
  Sandbox sandbox;
  // The folder is never created, so starting its bin/python3 fails with ENOENT.
  const std::string missing = sandbox.Path() + "/missing";
  LoadWithPython("plugins.vyn", missing);
  VynGUIPlugin& shell = Plugin("Shell");
  const size_t start = LogText().size();
  EXPECT_FALSE(shell.Launch());
  EXPECT_EQ(GetRunningPluginProcess(shell.GetPluginId()), 0);
  const std::string log = LogText().substr(start);
  // On Linux this reads "Failed to start plugin: 2 No such file or directory".
  EXPECT_NE(log.find("PLUGIN ERROR  Failed to start plugin: " + std::to_string(ENOENT) + " " + std::strerror(ENOENT)),
            std::string::npos)
      << log;
  // The failed command still names the program in the missing folder: once a Python folder is set,
  // the lookup does not go on to PATH.
  EXPECT_NE(log.find("PLUGIN ERROR  With command: \"" + missing + "/bin/python3\" ['-i', '-c', '"), std::string::npos)
      << log;
  EXPECT_TRUE(sandbox.Runs().empty());
}

TEST_F(PluginLaunch, ARunningPluginIsNotStartedAgainAndEndsWithTheProgram) {
  Sandbox sandbox;
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
  sandbox.EndWith(0, 0, 60);
  VynGUIPlugin& viewer = Plugin("Viewer");
  const std::string id = viewer.GetPluginId();
  ASSERT_TRUE(viewer.Launch());
  const int32_t pid = GetRunningPluginProcess(id);
  // Fatal, because pid is passed to kill below, where 0 would address the test's own process group
  // and succeed.
  ASSERT_NE(pid, 0);
  // For a plug-in that is already running, true means that it runs, not that a new process was
  // started; the unchanged pid shows that.
  EXPECT_TRUE(viewer.Launch());
  EXPECT_TRUE(viewer.CheckExitCode());
  EXPECT_EQ(GetRunningPluginProcess(id), pid);
  // The reload's declaration finds the same process under the same id.
  ASSERT_EQ(Load("plugins.vyn"), "") << output_;
  EXPECT_TRUE(Plugin("Viewer").CheckExitCode());
  EndRunningPlugins();
  EXPECT_EQ(GetRunningPluginProcess(id), 0);
  // Signal 0 only asks whether the process exists. An ended child that nobody has waited for would
  // still be found, so ESRCH shows that it was reaped too.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_LE(sandbox.Runs().size(), 1u);
}

TEST_F(PluginLaunch, AnEndedPluginIsReportedOnceAndRestartedOnceInDiagnosticForm) {
  const std::string note =
      "\n\nNOTE: The plugin will launched in as diagnostic way and attempted restarted for troubleshooting purposes.";
  // Exit code 0, SIGINT and SIGTERM count as normal ends. Other signals are reported as 128 plus
  // their number: SIGSEGV is 11, which gives 139.
  const struct {
    const char* plugin;
    int exitCode;
    int signal;
    const char* code;          // null: ends silently
    const char* restartFirst;  // the restart's first argument
  } cases[] = {
      {"Viewer", 0, 0, nullptr, nullptr},
      {"Viewer", 0, SIGINT, nullptr, nullptr},
      {"Viewer", 0, SIGTERM, nullptr, nullptr},
      {"Viewer", 1, 0, "1", nullptr},
      {"Debug", 1, 0, "1", "-i"},
      {"Viewer", 0, SIGSEGV, "139", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " exit " + std::to_string(c.exitCode) + " signal " + std::to_string(c.signal));
    // A new sandbox starts with an empty record and the reload gives a new declaration, so a
    // diagnostic mode set by an earlier case does not suppress the restart expected here.
    Sandbox sandbox;
    LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
    sandbox.EndWith(c.exitCode, c.signal);
    HookRecorder hook;
    VynGUIPlugin& plugin = Plugin(c.plugin);
    ASSERT_TRUE(plugin.Launch());
    EXPECT_TRUE(WaitUntilEnded(plugin));
    EXPECT_EQ(GetRunningPluginProcess(plugin.GetPluginId()), 0);
    const std::vector<PluginRun> runs = sandbox.Runs();
    if (!c.code) {
      EXPECT_TRUE(hook.reports.empty());
      EXPECT_EQ(runs.size(), 1u);
      EXPECT_FALSE(plugin.IsDiagnosticMode());
      continue;
    }
    const std::string text = std::string("The plugin ") + c.plugin + " returned a non-zero error code: " + c.code;
    ASSERT_EQ(hook.reports.size(), 2u);
    EXPECT_EQ(hook.reports[0].text, text + note);
    // The second report lacks the note: a plug-in already in diagnostic mode is not started a
    // third time.
    EXPECT_EQ(hook.reports[1].text, text);
    for (const Report& report : hook.reports) {
      EXPECT_EQ(report.caption, "Plugin Error");
      EXPECT_FALSE(report.platformError);
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(plugin.IsDiagnosticMode());
    EXPECT_TRUE(plugin.GetConsole()->IsOn());
    EXPECT_TRUE(plugin.GetInteractive()->IsOn());
    Args restart = runs[0].args;
    // Debug gets "-i" in front of its first list. Viewer restarts with the same list, although its
    // Interactive now reads as on too.
    if (c.restartFirst) restart.insert(restart.begin(), c.restartFirst);
    EXPECT_EQ(runs[1].args, restart);
  }
}

TEST_F(PluginLaunch, WithoutAnErrorHookTheFailureIsThrownAndNotRestarted) {
  Sandbox sandbox;
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
  sandbox.EndWith(1);
  VynGUIPlugin& viewer = Plugin("Viewer");
  ASSERT_TRUE(viewer.Launch());
  std::string thrown;
  // Polls by hand because CheckExitCode throws here, which WaitUntilEnded would pass on. If the
  // plug-in ends without an exception, the loop stops and the empty text fails the check below.
  for (int i = 0; i < 2000 && thrown.empty(); ++i) {
    try {
      if (!viewer.CheckExitCode()) break;
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Caption and text are joined with nothing between them, hence "Plugin ErrorThe plugin".
  EXPECT_EQ(thrown.rfind("DisplayLastError not installed. Overall description: Plugin ErrorThe plugin Viewer", 0), 0u)
      << thrown;
  // Diagnostic mode is already on when the exception leaves, but the restart would come after the
  // report and is never reached, so one run is recorded.
  EXPECT_TRUE(viewer.IsDiagnosticMode());
  EXPECT_EQ(GetRunningPluginProcess(viewer.GetPluginId()), 0);
  EXPECT_EQ(sandbox.Runs().size(), 1u);
}

TEST_F(PluginLaunch, AProcessWhoseStatusCannotBeReadIsReportedAndKept) {
  Sandbox sandbox;
  LoadWithPython("plugins.vyn", sandbox.MakePythonFolder("py"));
  sandbox.EndWith(0, 0, 60);
  HookRecorder hook;
  VynGUIPlugin& viewer = Plugin("Viewer");
  ASSERT_TRUE(viewer.Launch());
  const pid_t pid = GetRunningPluginProcess(viewer.GetPluginId());
  // Someone else reaps the process: its status is gone.
  ::kill(pid, SIGKILL);
  int status = 0;
  // Waits until the process is dead and reaped, so that the next status query is certain to find
  // no such child.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // False does not mean here that the entry was removed, unlike after a normal end; the checks
  // below find it still registered.
  EXPECT_FALSE(viewer.CheckExitCode());
  ASSERT_EQ(hook.reports.size(), 1u);
  EXPECT_EQ(hook.reports[0].text, "Failed to read process exit status, plugin name: Viewer");
  EXPECT_EQ(hook.reports[0].caption, "GetExitCodeProcess failed");
  EXPECT_TRUE(hook.reports[0].platformError);
  // The entry stays, so a start starts nothing.
  EXPECT_TRUE(viewer.Launch());
  EXPECT_EQ(GetRunningPluginProcess(viewer.GetPluginId()), pid);
  // The second report comes from Launch, which queries the registered process again before it
  // decides to start nothing.
  EXPECT_EQ(hook.reports.size(), 2u);
}

}  // namespace
}  // namespace plugintest
