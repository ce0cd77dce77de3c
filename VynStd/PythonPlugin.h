#pragma once
/// The process's Python plug-in library (Osmira.Python/ beside the
/// executable), the environment guard that points the process at the
/// configured Python folder while Python works, and the abort guard around
/// the interpreter's start.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace IOsmira {
class IAPyEx;
}

/// The one plug-in library of the process, chosen on first use and kept
/// (never unloaded: numpy's threads may still run at exit).
class APythonExDllContainer {
 public:
  void* GetHandle() const { return handle_; }
  /// The configured Python folder when the library was accepted.
  const std::string& GetPythonFolder() const { return pythonFolder_; }
  /// The library's file, or "hDll ERROR" while none is loaded.
  std::string GetModulePath() const;

 private:
  friend void* FindPythonPluginDll(const std::string& pythonFolder);
  void* handle_ = nullptr;
  std::string pythonFolder_;
  std::string path_;
};

APythonExDllContainer& GetPythonExDllContainer();

/// The accepted plug-in library, searching while there is none: with a
/// folder, the row whose interpreter it holds and that row only; else the
/// rows in order. A library is accepted when it loads and exports both
/// functions and its version function answers 1. Null when none is.
void* FindPythonPluginDll(const std::string& pythonFolder);

/// The values PYTHONHOME, PYTHONPATH and PATH take for the Python folder, in
/// that order, with currentPath (null: unset) behind the folder's bin/; none
/// for an empty folder.
std::vector<std::pair<std::string, std::string>> ComposePythonEnvironment(const std::string& pythonFolder,
                                                                          const char* currentPath);

/// While it lives, PYTHONHOME, PYTHONPATH and PATH point at the Python
/// folder; its end puts back exactly what it found (an unset variable is
/// unset again), so programs started later never inherit them. Does nothing
/// for an empty folder.
///
/// It runs around every Python call, so it swaps the whole environment in
/// one step (an array of the entries found with the three replaced) instead
/// of six setenv calls, each a locked scan of the environment. Changes made
/// to the environment during its life are kept: only the three are put back.
/// A guard that finds the environment its thread's last guard left (the same
/// array, the same entries, PATH with the same text, the same folder) puts
/// that guard's array in force again without scanning or composing.
class PythonEnvGuard {
 public:
  explicit PythonEnvGuard(const std::string& pythonFolder);
  ~PythonEnvGuard();
  PythonEnvGuard(const PythonEnvGuard&) = delete;
  PythonEnvGuard& operator=(const PythonEnvGuard&) = delete;

  /// The composed PYTHONPATH; empty when the guard does nothing.
  const std::string& GetPythonPath() const;

 private:
  struct Composed;
  struct Parked;
  static Parked& ParkedOfThread();
  bool ReuseParked(const std::string& pythonFolder);
  void Compose(const std::string& pythonFolder);

  /// The environment in force when the guard began.
  char** found_ = nullptr;
  /// Its entries then, the closing null included, to know it again by.
  std::vector<char*> foundCopy_;
  /// The entries "NAME=value" of the three when the guard began; null: unset.
  const char* foundEntries_[3] = {};
  /// The environment while the guard lives, and a copy to see changes by.
  std::vector<char*> entries_;
  std::vector<char*> expected_;
  const Composed* composed_ = nullptr;
};
/// Starts the plug-in's interpreter with the search path, with a SIGABRT
/// handler in place that reports a failing start before the process ends.
/// Throws std::runtime_error when the handler cannot be set or set back.
bool InitialisePythonWithAbortHandler(IOsmira::IAPyEx* python, const std::string& pythonPath);
