#include "VynStd/PythonPlugin.h"

#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <boost/locale/encoding_utf.hpp>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/CollectedStr.h"
#include "base/LogSystem.h"
#include "extensions/include/osmira/IOsmira.h"

namespace {

struct Candidate {
  const char* library;
  /// The file of the configured folder that says it holds this Python.
  const char* probe;
};

const Candidate kCandidates[] = {
    {"libOsmira.Python.3.11.so", "lib/python3.11/os.py"}, {"libOsmira.Python.3.8.so", "lib/python3.8/os.py"},
    {"libOsmira.Python.3.7.so", "lib/python3.7/os.py"},   {"libOsmira.Python.3.6.so", "lib/python3.6/os.py"},
    {"libOsmira.Python.3.5.so", "lib/python3.5/os.py"},   {"libOsmira.Python.3.4.so", "lib/python3.4/os.py"},
    {"libOsmira.Python.2.7.so", "lib/python2.7/os.py"},
};

/// Osmira.Python/ beside the running program. Never the current or the
/// model's folder: a library planted there would run inside the program.
const std::string& PluginFolder() {
  static const std::string folder = [] {
    char exe[PATH_MAX];
    if (!realpath("/proc/self/exe", exe)) return std::string();
    std::string path = exe;
    return path.substr(0, path.rfind('/') + 1) + "Osmira.Python/";
  }();
  return folder;
}

/// The folder without trailing separators ("/" stays).
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string Join(const std::string& folder, const char* relative) {
  return folder.back() == '/' ? folder + relative : folder + "/" + relative;
}

/// The loaded library when it is a plug-in of interface version 1.
void* Accept(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto version = reinterpret_cast<IOsmira_GetIAPyExVersionFunction>(dlsym(handle, "IOsmira_GetIAPyExVersion"));
  void* create = dlsym(handle, "IOsmira_CreateAPyEx");
  int answer = 0;
  try {
    if (version) answer = version();
  } catch (...) {
    answer = 0;
  }
  if (answer != 1 || !create) {
    dlclose(handle);
    return nullptr;
  }
  // Pinned: the interpreter it starts is never finalised.
  dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return handle;
}

// The abort report and where it goes, made before the handler is installed:
// the handler may only write them.
std::string gRememberedPythonPath;
std::string gAbortReport;
std::vector<int> gAbortDescriptors;

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void PythonSignalHandler(int signal) {
  if (signal != SIGABRT) return;
  // The error-display hook is left out: it may allocate, lock or throw,
  // none of which a signal handler may do. The process ends after this.
  WriteAll(STDERR_FILENO, gAbortReport.data(), gAbortReport.size());
  for (int fd : gAbortDescriptors) WriteAll(fd, gAbortReport.data(), gAbortReport.size());
}

extern "C" void OnPythonAbortSignal(int signal) { PythonSignalHandler(signal); }

void ComposeAbortReport() {
  const APythonExDllContainer& container = GetPythonExDllContainer();
  gAbortDescriptors = LogSystem::Instance().SinkDescriptors("SYSTEM", LOG_CRITICAL);
  // Composed again only when a part of it changed: this runs before every call.
  static std::string composedFolder, composedPath, composedModule = "-";
  const std::string module = container.GetModulePath();
  if (composedFolder == container.GetPythonFolder() && composedPath == gRememberedPythonPath &&
      composedModule == module)
    return;
  composedFolder = container.GetPythonFolder();
  composedPath = gRememberedPythonPath;
  composedModule = module;
  gAbortReport =
      "Failed to initialize embedded python !\n\nA fatal error was encountered during a Python invocation "
      "(Py_Initialize).\nThis could be the result of OSMIRA_PATH_PYTHONHOME pointing to an incompatible or damaged "
      "Python installation.\n\nOsmiraPythonPath: '" +
      container.GetPythonFolder() + "'\nOsmiraPythonEnvPath: '" + gRememberedPythonPath + "'\nPath to helper dll: '" +
      module + "'\n";
}

}  // namespace

std::string APythonExDllContainer::GetModulePath() const { return handle_ ? path_ : std::string("hDll ERROR"); }

APythonExDllContainer& GetPythonExDllContainer() {
  static APythonExDllContainer container;
  return container;
}

void* FindPythonPluginDll(const std::string& pythonFolder) {
  APythonExDllContainer& container = GetPythonExDllContainer();
  if (container.handle_) return container.handle_;
  const Candidate* picked = nullptr;
  if (!pythonFolder.empty())
    for (const Candidate& row : kCandidates)
      if (access(Join(pythonFolder, row.probe).c_str(), R_OK) == 0) {
        picked = &row;
        break;
      }
  // The plug-in's own dependencies load with the configured Python in view.
  PythonEnvGuard guard(pythonFolder);
  const std::string& folder = PluginFolder();
  for (const Candidate& row : kCandidates) {
    if (picked && &row != picked) continue;
    const std::string path = folder + row.library;
    if (void* handle = folder.empty() ? nullptr : Accept(path)) {
      container.handle_ = handle;
      container.pythonFolder_ = pythonFolder;
      container.path_ = path;
      break;
    }
  }
  return container.handle_;
}

std::vector<std::pair<std::string, std::string>> ComposePythonEnvironment(const std::string& pythonFolder,
                                                                          const char* currentPath) {
  if (pythonFolder.empty()) return {};
  const std::string home = Trimmed(pythonFolder);
  const std::string lib = Join(home, "lib/python3.11");
  std::string pythonPath = home + ":" + lib + ":" + lib + "/lib-dynload:" + lib +
                           "/site-packages:" + Join(home, "lib/python3/dist-packages");
  // An empty PATH entry would mean the current folder: none is added.
  const std::string bin = Join(home, "bin");
  std::string path = currentPath && *currentPath ? bin + ":" + currentPath : bin;
  return {{"PYTHONHOME", home}, {"PYTHONPATH", std::move(pythonPath)}, {"PATH", std::move(path)}};
}

// The three variables, in the order of ComposePythonEnvironment.
namespace {
constexpr std::string_view kGuarded[3] = {"PYTHONHOME", "PYTHONPATH", "PATH"};

/// Which of the three the entry "NAME=value" sets; -1 for any other.
int GuardedIndex(const char* entry) {
  if (entry[0] != 'P') return -1;
  for (int k = 0; k < 3; ++k)
    if (std::strncmp(entry, kGuarded[k].data(), kGuarded[k].size()) == 0 && entry[kGuarded[k].size()] == '=') return k;
  return -1;
}

}  // namespace

/// The entries for one folder and PATH. Never freed: a program that asked
/// getenv during the call may still hold the text, as it may after setenv.
struct PythonEnvGuard::Composed {
  std::string folder;
  std::optional<std::string> currentPath;
  std::string pythonPath;
  char* entries[3] = {};
};

/// What the thread's last guard found and put in force, left by a guard
/// whose environment nobody changed while it lived; its arrays are reused
/// either way, so that a call allocates nothing.
struct PythonEnvGuard::Parked {
  char** found = nullptr;
  std::vector<char*> foundCopy;
  const char* foundEntries[3] = {};
  std::vector<char*> entries;
  std::vector<char*> expected;
  const Composed* composed = nullptr;
};

PythonEnvGuard::Parked& PythonEnvGuard::ParkedOfThread() {
  thread_local Parked parked;
  return parked;
}

PythonEnvGuard::PythonEnvGuard(const std::string& pythonFolder) {
  if (pythonFolder.empty()) return;
  found_ = environ;
  Parked& parked = ParkedOfThread();
  foundCopy_ = std::move(parked.foundCopy);
  entries_ = std::move(parked.entries);
  expected_ = std::move(parked.expected);
  if (!ReuseParked(pythonFolder)) Compose(pythonFolder);
  environ = entries_.data();
}

bool PythonEnvGuard::ReuseParked(const std::string& pythonFolder) {
  Parked& parked = ParkedOfThread();
  const Composed* composed = parked.composed;
  if (!composed || parked.found != found_ || !found_ || composed->folder != pythonFolder) return false;
  // The same array may hold other entries: setenv replaces one in place,
  // unsetenv closes up the rest. Only the copy's closing null is null, so
  // an entry of the array is read only after the one before it matched a
  // non-null entry: the walk never passes the array's own end.
  const char* const* copy = foundCopy_.data();
  const size_t count = foundCopy_.size();
  if (count == 0 || entries_.empty()) return false;
  // Four entries a step: each is read only once the one before it matched
  // an entry that is not the closing null (i + 3 < count).
  size_t i = 0;
  for (; i + 3 < count; i += 4) {
    if (found_[i] != copy[i]) return false;
    if (found_[i + 1] != copy[i + 1]) return false;
    if (found_[i + 2] != copy[i + 2]) return false;
    if (found_[i + 3] != copy[i + 3]) return false;
  }
  for (; i < count; ++i)
    if (found_[i] != copy[i]) return false;
  // A text given with putenv can change without its entry changing; the
  // composed PATH holds the old one.
  const char* path = parked.foundEntries[2];
  if (path && (!composed->currentPath || std::strcmp(composed->currentPath->c_str(), path + kGuarded[2].size() + 1)))
    return false;
  for (int k = 0; k < 3; ++k) foundEntries_[k] = parked.foundEntries[k];
  composed_ = composed;
  return true;
}

void PythonEnvGuard::Compose(const std::string& pythonFolder) {
  foundCopy_.clear();
  entries_.clear();
  for (char** entry = found_; entry && *entry; ++entry) {
    foundCopy_.push_back(*entry);
    const int k = GuardedIndex(*entry);
    if (k < 0)
      entries_.push_back(*entry);
    else if (!foundEntries_[k])
      foundEntries_[k] = *entry;
  }
  foundCopy_.push_back(nullptr);
  const char* currentPath = foundEntries_[2] ? foundEntries_[2] + kGuarded[2].size() + 1 : nullptr;

  // Composed again only when the folder or PATH changed; every composition
  // is kept (see Composed).
  static std::mutex mutex;
  static auto* all = new std::vector<std::unique_ptr<Composed>>;
  static const Composed* last = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (!last || last->folder != pythonFolder || last->currentPath.has_value() != (currentPath != nullptr) ||
      (currentPath && *last->currentPath != currentPath)) {
    auto made = std::make_unique<Composed>();
    made->folder = pythonFolder;
    if (currentPath) made->currentPath = currentPath;
    const auto values = ComposePythonEnvironment(pythonFolder, currentPath);
    for (int k = 0; k < 3; ++k) {
      const std::string entry = values[k].first + "=" + values[k].second;
      // Interned texts live as long as the process.
      made->entries[k] = const_cast<char*>(ACollectedStr::Get(entry).CStr());
    }
    made->pythonPath = values[1].second;
    last = made.get();
    all->push_back(std::move(made));
  }
  composed_ = last;
  for (char* entry : composed_->entries) entries_.push_back(entry);
  entries_.push_back(nullptr);
  expected_.assign(entries_.begin(), entries_.end());
}

PythonEnvGuard::~PythonEnvGuard() {
  if (!composed_) return;
  Parked& parked = ParkedOfThread();
  const bool untouched = environ == entries_.data() && entries_ == expected_;
  if (untouched) {
    environ = found_;
    parked.found = found_;
    for (int k = 0; k < 3; ++k) parked.foundEntries[k] = foundEntries_[k];
    parked.composed = composed_;
    parked.foundCopy = std::move(foundCopy_);
    parked.entries = std::move(entries_);
    parked.expected = std::move(expected_);
    return;
  }
  // Something set or unset a variable meanwhile. setenv may have moved the
  // array the guard found, so the environment stays as the call left it
  // and only the three go back; the guard's array may still be the one in
  // force and is kept for good. The next guard starts afresh.
  parked.composed = nullptr;
  parked.foundCopy = std::move(foundCopy_);
  static auto* kept = new std::vector<std::vector<char*>>;
  if (environ == entries_.data()) kept->push_back(std::move(entries_));
  for (int k = 0; k < 3; ++k) {
    const std::string name(kGuarded[k]);
    if (foundEntries_[k])
      setenv(name.c_str(), foundEntries_[k] + name.size() + 1, 1);
    else
      unsetenv(name.c_str());
  }
}

const std::string& PythonEnvGuard::GetPythonPath() const {
  static const std::string none;
  return composed_ ? composed_->pythonPath : none;
}

bool InitialisePythonWithAbortHandler(IOsmira::IAPyEx* python, const std::string& pythonPath) {
  // Once the interpreter has started, Initialise starts nothing, cannot
  // abort and answers true: the path is not even looked at on later calls.
  static bool started = false;
  if (started) return true;
  static std::wstring wide;
  if (gRememberedPythonPath != pythonPath || wide.empty()) {
    gRememberedPythonPath = pythonPath;
    wide = boost::locale::conv::utf_to_utf<wchar_t>(pythonPath);
  }
  ComposeAbortReport();
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnPythonAbortSignal;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGABRT, &action, &previous) != 0) throw std::runtime_error("Error setting signal handler for SIGABRT");
  const bool answer = python->Initialise(wide.c_str());
  if (sigaction(SIGABRT, &previous, nullptr) != 0)
    throw std::runtime_error("Error re-setting signal handler for SIGABRT");
  return started = answer;
}
