#pragma once
/// The console program: the console application object, the start record the
/// main function hands to the console run, the console run itself and the
/// Ctrl+C handling.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/ScriptApp.h"

namespace IOsmira {

class AWorker;

/// The console application. Until the script application exists it loads
/// no model: a load ends with an error that says so, and no object can be found.
class VynConsoleApp : public IScriptApp {
 public:
  /// Creates the class libraries once per process and sets plain message text.
  VynConsoleApp();

  IIVynObject* GetRootObject() override { return nullptr; }
  IIVynObject* GetGlobalRoot() override { return nullptr; }
  IIVynObject* GetSettingsRoot() override { return nullptr; }
  /// Throws: there is no model loader in this program yet.
  void LoadModel(const std::string& mainFile, const ArgumentList* arguments, AWorkerControl* control) override;
  bool UnloadModel(AWorkerControl*) override { return true; }
  bool OnOperationSelected(AWorkerControl*) override { return false; }
  int32_t RunSelectedOperation(AWorkerControl*) override { return 0; }
  void SetSystemPaths(const SystemPaths& paths) override { paths_ = paths; }
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) override;
  bool IsCommandAllowed(const void*, const void*, int64_t) override { return true; }
  bool IsPluginActive(const std::string&) override { return false; }
  bool ExpandPathDefinitions(std::string&, const std::string&) override { return false; }
  int32_t GetDebugMode() const override { return debugMode_; }
  void SetDebugMode(int32_t mode) override { debugMode_ = mode; }
  void SaveClassDocumentation(const std::string& folder, std::ostream& log) override;
  void WriteMessageCatalogue(const std::string& folder, std::ostream& log) override;

  const SystemPaths& GetSystemPaths() const { return paths_; }

 private:
  SystemPaths paths_;
  int32_t debugMode_ = 0;
};

/// What the main function hands to the console run.
struct ConsoleStartArgs {
  char** argv = nullptr;
  /// 0 go on; 1 help shown; 2 a command-line error shown.
  int* stop = nullptr;
  std::string* currentDir = nullptr;
  std::vector<std::string>* selfTests = nullptr;
  int32_t* testCount = nullptr;
  int32_t* errorCount = nullptr;
  std::string* exportFolder = nullptr;
  std::string* macroFile = nullptr;
};

/// Builds the class records, installs the crash handler and creates the
/// process-wide worker around a new console application; once per process.
AWorker& CreateConsoleApplication();

/// The console run: banner, signal handlers, folders, then the macro file or
/// the prompt. The program's exit code: 0 after a clean run, 1 after errors,
/// 2 after a command-line error, -1 when the signal handlers cannot be installed.
int ConsoleMain(ConsoleStartArgs* args);

/// The nine folders and names the application works with.
SystemPaths FindSystemPaths(const char* argv0);

/// Installs the handlers of SIGINT, SIGTERM and SIGHUP, which only ask the
/// worker to stop; false when that fails.
bool InstallConsoleSignalHandlers();

}  // namespace IOsmira
