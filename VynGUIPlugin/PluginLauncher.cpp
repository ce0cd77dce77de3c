// The launcher of GUI plug-ins: one process per plug-in id, started with
// posix_spawn and an argument vector (no shell ever reads the model's texts),
// watched with waitpid and ended with the program.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "VynGUIPlugin/VynGUIPlugin.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynScriptApp.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/PythonPlugin.h"
#include "base/ErrorHook.h"
#include "base/LogSystem.h"
#include "base/PathUtil.h"
#include "base/ProcessStart.h"

extern char** environ;

namespace {

/// What the exit-code query answers for a process that still runs.
constexpr uint32_t kStillActive = 259;
/// The code of a tool the user ended (Ctrl+C, a closed terminal, a plain
/// termination request): not a failure.
constexpr uint32_t kEndedByUser = 0xC000013A;
/// The interpreter's name, with a console or without.
constexpr const char* kPythonProgram = "python3";

/// The plug-in processes by id. At program end every one that still runs is
/// ended and reaped, so no tool outlives the program unwatched.
class ARunningPlugins {
 public:
  ~ARunningPlugins() { EndAll(); }
  void EndAll();
  std::map<std::string, pid_t> entries;
};

/// Reaps the plug-ins that have ended; a process that is no longer this
/// one's child is forgotten too, and never signalled: its number may belong
/// to another process by now.
void ReapEnded(std::map<std::string, pid_t>& entries) {
  for (auto it = entries.begin(); it != entries.end();) {
    int status = 0;
    const pid_t ended = waitpid(it->second, &status, WNOHANG);
    it = ended == it->second || (ended < 0 && errno == ECHILD) ? entries.erase(it) : std::next(it);
  }
}

void ARunningPlugins::EndAll() {
  ReapEnded(entries);
  for (const auto& [id, pid] : entries) ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    ReapEnded(entries);
    if (entries.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const auto& [id, pid] : entries) {
    ::kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  entries.clear();
}

ARunningPlugins& RunningPlugins() {
  static ARunningPlugins plugins;
  return plugins;
}

int32_t gPluginInterfacePort = 0;

/// The exit code of the process in the exit-code query's terms; false when
/// the process's status cannot be read.
bool ReadExitCode(pid_t pid, uint32_t& code) {
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (ended < 0) return false;
  if (ended == 0) {
    code = kStillActive;
  } else if (WIFEXITED(status)) {
    code = static_cast<uint32_t>(WEXITSTATUS(status));
  } else {
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    code = signal == SIGINT || signal == SIGHUP || signal == SIGTERM ? kEndedByUser : 128u + signal;
  }
  return true;
}

/// The path in double quotes, each quote or ampersand inside it marked by an
/// ampersand.
std::string QuotedProgram(const std::string& path) {
  std::string out = "\"";
  for (const char c : path) {
    if (c == '"' || c == '&') out += '&';
    out += c;
  }
  return out + "\"";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

/// The program to start: the path itself when absolute, else the one in the
/// plug-in's folder, else the first executable of that name on PATH; empty
/// when none is found. The current folder is never searched: a file there
/// must not stand in for the interpreter.
std::string LookUpProgram(const std::string& program, const std::string& pluginFolder, const std::string& path) {
  if (!program.empty() && program.front() == '/') return program;
  if (!pluginFolder.empty()) {
    std::string candidate = JoinPath(pluginFolder, program);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0) {
      if (candidate.front() == '/') return candidate;
      char cwd[4096];
      return getcwd(cwd, sizeof cwd) ? JoinPath(cwd, candidate) : candidate;
    }
  }
  if (program.find('/') != std::string::npos) return {};
  std::istringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    std::string candidate = JoinPath(folder, program);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

/// This process's environment with the Python folder's variables in place
/// of its own; the process's environment itself is left alone.
std::vector<std::string> ComposeEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& value : values) replaced = replaced || value.first == name;
    if (!replaced) out.emplace_back(text);
  }
  for (const auto& [name, value] : values) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

int32_t GetPluginInterfacePort() { return gPluginInterfacePort; }
void SetPluginInterfacePort(int32_t port) { gPluginInterfacePort = port; }

std::ostream& WriteQuotedList(std::ostream& out, const std::vector<std::string>& texts) {
  if (texts.empty()) return out << "[]";
  out << "['";
  for (size_t i = 0; i < texts.size(); ++i) out << (i ? "', '" : "") << texts[i];
  return out << "']";
}

int32_t GetRunningPluginProcess(const std::string& pluginId) {
  const auto& entries = RunningPlugins().entries;
  const auto it = entries.find(pluginId);
  return it == entries.end() ? 0 : static_cast<int32_t>(it->second);
}

void EndRunningPlugins() { RunningPlugins().EndAll(); }

std::pair<std::string, std::string> VynGUIPlugin::BuildScriptArguments(const std::string& command,
                                                                       const std::string& file) const {
  if (!file.empty()) {
    if (!command.empty() && command != DefaultPluginCommand())
      Log(LogChan::PLUGIN.Warning, "Only one of command or script file can be used. Command will be ignored.\n");
    return {"", file};
  }
  if (!command.empty()) return {"-c", command};
  return {"-", ""};
}

std::string VynGUIPlugin::GetPluginPythonExe(const std::string& name) {
  const VynScriptApp* app = GetVynScriptApp();
  const std::string folder = app ? app->GetPluginPythonHome() : std::string();
  if (folder.empty()) return {};
  return JoinPath(JoinPath(folder, "bin"), name);
}

bool VynGUIPlugin::Launch() {
  if (CheckExitCode()) {
    // No window to bring forward here: the tool's own window manager decides.
    Log(LogChan::PLUGIN.Debug, "Plugin %s runs already (process %d)\n", GetTitleName().c_str(),
        GetRunningPluginProcess(pluginId_));
    return true;
  }
  return StartNewProcess();
}

bool VynGUIPlugin::StartNewProcess() {
  const auto [option, value] = BuildScriptArguments(GetCommandText(), GetPluginFileName());
  const bool interactive = IsInteractive();
  const std::string programName = kPythonProgram;
  const std::string fullPath = GetPluginPythonExe(programName);
  const VynScriptApp* app = GetVynScriptApp();
  const char* currentPath = getenv("PATH");
  const auto pythonValues = ComposePythonEnvironment(app ? app->GetPluginPythonHome() : std::string(), currentPath);
  const std::string pluginFolder = PathUtil::ParentPath(GetPluginFileName());
  std::vector<std::string> arguments;
  for (const std::string& text : {std::string(interactive ? "-i" : ""), option, value, std::string("-p"),
                                  std::to_string(gPluginInterfacePort), std::string("-id"), pluginId_})
    if (!text.empty()) arguments.push_back(text);
  const std::string searchPath = pythonValues.empty() ? (currentPath ? currentPath : "") : pythonValues[2].second;
  const std::string program = LookUpProgram(fullPath.empty() ? programName : fullPath, pluginFolder, searchPath);
  std::ostringstream listing;
  WriteQuotedList(listing, arguments);
  Log(LogChan::PLUGIN.Debug, "Plugin exe: %s args-listing: %s\n", QuotedProgram(program).c_str(),
      listing.str().c_str());
  auto& entries = RunningPlugins().entries;
  if (entries.count(pluginId_)) return true;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::vector<std::string> environment = ComposeEnvironment(pythonValues);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::StartProcess(program, words, pluginFolder, envp.data(), ProgramLookup::Exact, pid);
  if (error != 0) {
    Log(LogChan::PLUGIN.Error, "Failed to start plugin: %d %s\n", error, std::strerror(error));
    Log(LogChan::PLUGIN.Error, "With command: %s %s\n", QuotedProgram(program).c_str(), listing.str().c_str());
    return false;
  }
  entries.emplace(pluginId_, pid);
  return true;
}

bool VynGUIPlugin::CheckExitCode() {
  auto& entries = RunningPlugins().entries;
  const auto it = entries.find(pluginId_);
  if (it == entries.end()) return false;
  uint32_t code = 0;
  if (!ReadExitCode(it->second, code)) {
    DisplayLastError(("Failed to read process exit status, plugin name: " + GetTitleName()).c_str(),
                     "GetExitCodeProcess failed", true);
    return false;
  }
  if (code == kStillActive) return true;
  entries.erase(it);
  if (code == 0 || code == kEndedByUser) return false;
  const bool wasDiagnostic = diagnosticMode_;
  diagnosticMode_ = true;
  std::string text = "The plugin " + GetDisplayName() + " returned a non-zero error code: " + std::to_string(code);
  if (!wasDiagnostic)
    text +=
        "\n\nNOTE: The plugin will launched in as diagnostic way and attempted restarted for troubleshooting "
        "purposes.";
  DisplayLastError(text.c_str(), "Plugin Error", false);
  if (wasDiagnostic) return false;
  VynEnumState* on = FindGlobalState("On");
  SetStateDefault(console_, on);
  SetStateDefault(interactive_, on);
  Launch();
  return CheckExitCode();
}
