// Launch plus the CheckExitCode that reaps the ended process, with /bin/true
// standing in for the interpreter, against a bare posix_spawn and waitpid of
// /bin/true with the same arguments; and CheckExitCode of a plug-in whose
// process runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynGUIPlugin/GUIPluginStartup.h"
#include "VynGUIPlugin/VynGUIPlugin.h"
#include "VynScript/LibraryStartup.h"
#include "VynScript/MemberCreation.h"
#include "VynStd/StdStartup.h"
#include "VynStd/VynStdApp.h"
#include "base/ProcessStart.h"

namespace {

namespace fs = std::filesystem;

/// A plug-in Python folder whose bin/python3 is the given program, removed
/// at the end.
class PythonFolder {
 public:
  PythonFolder() {
    std::string pattern = (fs::temp_directory_path() / "osmira-plugin-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(path_ + "/bin");
  }
  ~PythonFolder() { fs::remove_all(path_); }
  void Link(const std::string& program) const {
    fs::remove(path_ + "/bin/python3");
    fs::create_symlink(program, path_ + "/bin/python3");
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

VynStdApp& App() {
  static VynStdApp* app = [] {
    InstallStdStartup();
    InstallGUIPluginStartup();
    StartLibraries();
    return new VynStdApp;
  }();
  return *app;
}

/// A declared plug-in with no script: "-i", "-c" and the default command.
VynGUIPlugin* NewPlugin(const char* name) {
  return NewMember<VynGUIPlugin>({&App().UpdMainFolder(), name, AMemberAttributes::Optional, AMemberAttributes::Const});
}

void BM_BareSpawnAndWait(benchmark::State& state) {
  const std::vector<std::string> words{"/bin/true", "-i", "-c",  DefaultPluginCommand(),
                                       "-p",        "0",  "-id", std::string(40, 'a')};
  for (auto _ : state) {
    pid_t pid = 0;
    if (StartProcess(words[0], words, "", nullptr, ProgramLookup::Exact, pid) != 0) {
      state.SkipWithError("the start failed");
      return;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}
BENCHMARK(BM_BareSpawnAndWait)->Unit(benchmark::kMicrosecond);

void BM_LaunchAndReap(benchmark::State& state) {
  PythonFolder folder;
  folder.Link("/bin/true");
  App().SetPythonHomes("", folder.Path());
  VynGUIPlugin* plugin = NewPlugin("BenchLaunch");
  for (auto _ : state) {
    if (!plugin->Launch()) {
      state.SkipWithError("the start failed");
      return;
    }
    // Waits for the end without reaping: the reaping is CheckExitCode's.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(GetRunningPluginProcess(plugin->GetPluginId())), &info, WEXITED | WNOWAIT) <
               0 &&
           errno == EINTR) {
    }
    if (plugin->CheckExitCode()) {
      state.SkipWithError("the plug-in still runs");
      return;
    }
  }
  App().SetPythonHomes("", "");
}
BENCHMARK(BM_LaunchAndReap)->Unit(benchmark::kMicrosecond);

void BM_CheckExitCodeOfARunningPlugin(benchmark::State& state) {
  PythonFolder folder;
  // Sleeps whatever arguments it is given.
  const std::string sleeper = folder.Path() + "/sleeper";
  std::ofstream(sleeper) << "#!/bin/sh\nexec sleep 600\n";
  fs::permissions(sleeper, fs::perms::owner_all);
  folder.Link(sleeper);
  App().SetPythonHomes("", folder.Path());
  VynGUIPlugin* plugin = NewPlugin("BenchRunning");
  if (!plugin->Launch()) {
    state.SkipWithError("the start failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(plugin->CheckExitCode());
  EndRunningPlugins();
  App().SetPythonHomes("", "");
}
BENCHMARK(BM_CheckExitCodeOfARunningPlugin)->Unit(benchmark::kNanosecond);

}  // namespace
