/*
 * Lets the plug-in tests start real processes without a real plug-in: a recorder script takes the
 * interpreter's place and writes down how it was called. Sandbox steers it through environment
 * variables that the started process inherits, and Runs reads back the record. They must be set
 * before a launch, and because they belong to the whole process, only one Sandbox may live at a
 * time. PluginTest sends the log to a temporary folder and ends leftover processes after each
 * test.
 */
#include "tests/VynGUIPlugin/PluginTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "VynGUIPlugin/GUIPluginStartup.h"
#include "base/ErrorHook.h"
#include "base/LogSystem.h"
#include "base/ProcessStart.h"

namespace plugintest {

namespace fs = std::filesystem;

namespace {

// Sandbox's destructor clears exactly these, so a new steering variable must be added here or it
// leaks into later tests.
constexpr const char* kSteering[] = {"OSMIRA_PLUGIN_RECORD", "OSMIRA_PLUGIN_EXIT", "OSMIRA_PLUGIN_SIGNAL",
                                     "OSMIRA_PLUGIN_SLEEP"};

// Created at the first call and the same for the whole run, since the log is configured only once.
const std::string& LogFolder() {
  static osmira::test::TempDir folder;
  return folder.Path();
}

}  // namespace

// The hook holds this object's address, so the destructor has to remove it. No earlier hook is put
// back.
HookRecorder::HookRecorder() {
  GetErrorHook() = [this](const char* text, const char* caption, bool platformError) {
    reports.push_back({text, caption, platformError});
  };
}

HookRecorder::~HookRecorder() { GetErrorHook().reset(); }

std::string FindPython() {
  if (IsExecutableFile("/usr/bin/python3")) return "/usr/bin/python3";
  std::istringstream folders(getenv("PATH") ? getenv("PATH") : "");
  std::string folder;
  // Empty PATH entries are skipped, as they would turn into "/python3".
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && IsExecutableFile(folder + "/python3")) return folder + "/python3";
  return {};
}

Sandbox::Sandbox() : record_(dir_.Path() + "/record.txt") { setenv("OSMIRA_PLUGIN_RECORD", record_.c_str(), 1); }

Sandbox::~Sandbox() {
  for (const char* name : kSteering) unsetenv(name);
}

void Sandbox::WriteStandIn(const std::string& path) const {
  fs::create_directories(fs::path(path).parent_path());
  // -I: the stand-in must start whatever PYTHONHOME the launcher hands it.
  std::ofstream(path) << "#!" << FindPython() << " -I\n"
                      << osmira::test::ReadFile(loadtest::ModelPath("plugin_recorder.py"));
  // The stream above is a temporary and already closed here, so the script is complete before it
  // can be started.
  chmod(path.c_str(), 0755);
}

std::string Sandbox::MakePythonFolder(const std::string& name) const {
  const std::string folder = Path() + "/" + name;
  WriteStandIn(Path() + "/standin.py");
  fs::create_directories(folder + "/bin");
  // Throws if the link exists, so a name can be used once per sandbox.
  fs::create_symlink(Path() + "/standin.py", folder + "/bin/python3");
  return folder;
}

void Sandbox::EndWith(int exitCode, int signal, double sleepSeconds) const {
  setenv("OSMIRA_PLUGIN_EXIT", std::to_string(exitCode).c_str(), 1);
  if (signal)
    setenv("OSMIRA_PLUGIN_SIGNAL", std::to_string(signal).c_str(), 1);
  else
    unsetenv("OSMIRA_PLUGIN_SIGNAL");
  // Zero clears an earlier setting, as for the signal.
  if (sleepSeconds > 0)
    setenv("OSMIRA_PLUGIN_SLEEP", std::to_string(sleepSeconds).c_str(), 1);
  else
    unsetenv("OSMIRA_PLUGIN_SLEEP");
}

std::vector<PluginRun> Sandbox::Runs() const {
  std::vector<PluginRun> runs;
  std::ifstream in(record_);
  std::string line;
  PluginRun run;
  while (std::getline(in, line)) {
    // A run counts only once its end line is there; one cut short is dropped.
    if (line == "end") {
      runs.push_back(run);
      run = PluginRun();
    } else if (line.rfind("program=", 0) == 0) {
      run.program = line.substr(8);
    } else if (line.rfind("cwd=", 0) == 0) {
      run.cwd = line.substr(4);
    } else if (line.rfind("arg=", 0) == 0) {
      run.args.push_back(line.substr(4));
    } else if (line.rfind("env ", 0) == 0) {
      // Splits at the first equals sign, so values may contain more: in "env PATH=/a" it is at 8,
      // and the name is the 4 characters from 4.
      const size_t equals = line.find('=');
      run.env[line.substr(4, equals - 4)] = line.substr(equals + 1);
    }
  }
  return runs;
}

// The polling itself triggers reports and restarts. Gives up after about 20 seconds.
bool WaitUntilEnded(VynGUIPlugin& plugin) {
  for (int i = 0; i < 2000; ++i) {
    if (!plugin.CheckExitCode()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string LogText() {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(LogFolder()))
    if (entry.is_regular_file()) all += osmira::test::ReadFile(entry.path().string());
  return all;
}

void PluginTest::SetUpTestSuite() {
  InstallGUIPluginStartup();
  loadtest::ModelTest::SetUpTestSuite();
  // The initialiser runs once, however many suites share it.
  static const bool configured = [] {
    setenv("XDG_DATA_HOME", LogFolder().c_str(), 1);
    LogSystem::Instance().Configure("PLUGIN=DEBUG");
    return true;
  }();
  (void)configured;
}

void PluginTest::TearDown() {
  EndRunningPlugins();
  app_.SetPythonHomes("", "");
}

VynGUIPlugin& PluginTest::Plugin(const char* path) {
  auto* plugin = dynamic_cast<VynGUIPlugin*>(Main().FindObject(path));
  if (!plugin) throw std::runtime_error(std::string("no plug-in ") + path + "\n" + output_);
  return *plugin;
}

void PluginTest::LoadWithPython(const std::string& model, const std::string& pythonFolder) {
  const std::string header = Load(model);
  if (!header.empty()) throw std::runtime_error(header + output_);
  app_.SetPythonHomes("", pythonFolder);
}

}  // namespace plugintest
