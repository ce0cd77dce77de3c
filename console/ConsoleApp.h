#pragma once
/// The console program: the console application object, the start record the
/// main function hands to the console run, the console run itself and the
/// Ctrl+C handling.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynStd/VynStdApp.h"
#include "console/ScriptApp.h"

namespace IOsmira {

class AWorker;

/// The worker's view of the script application, with the two root queries
/// renamed: the script application answers GetGlobalRoot and
/// GetSettingsRoot with its folders.
class AConsoleScriptInterface : public IScriptApp {
 public:
  I2VynObject* GetGlobalRoot() final { return GetGlobalRootObject(); }
  I2VynObject* GetSettingsRoot() final { return GetSettingsRootObject(); }
  virtual I2VynObject* GetGlobalRootObject() = 0;
  virtual I2VynObject* GetSettingsRootObject() = 0;
};

/// The console application: the standard script application driven by the
/// worker. A load runs under the worker's load control, which receives the
/// load's progress steps.
class VynConsoleApp : public VynStdApp, public AConsoleScriptInterface {
 public:
  /// Installs the settings root with its number style "Floating_number_style",
  /// creates the class libraries once per process and sets plain message text.
  VynConsoleApp();
  ~VynConsoleApp() override;

  I2VynObject* GetRootObject() override;
  I2VynObject* GetGlobalRootObject() override;
  I2VynObject* GetSettingsRootObject() override;
  /// Loads the model; the argument list's first string is the load-argument
  /// text. Load errors are thrown.
  void LoadModel(const std::string& mainFile, const ArgumentList* arguments, AWorkerControl* control) override;
  bool UnloadModel(AWorkerControl* control) override;
  /// Records the operation the head control names as the selected one.
  bool OnOperationSelected(AWorkerControl* head) override;
  /// Runs that operation under the head control; 0 when there is none.
  int32_t RunSelectedOperation(AWorkerControl* head) override;
  void SetSystemPaths(const SystemPaths& paths) override;
  int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) override;
  bool IsCommandAllowed(const void*, const void*, int64_t) override { return true; }
  bool IsPluginActive(const std::string&) override { return false; }
  /// Expands a "<NAME>" path definition of the loaded model.
  bool ExpandPathDefinitions(std::string& out, const std::string& text) override;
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

/// Installs the handler of SIGINT (Ctrl+C), which only asks the worker to
/// stop, and gives SIGTERM and SIGHUP their default action of ending the
/// process; false when that fails.
bool InstallConsoleSignalHandlers();

}  // namespace IOsmira
