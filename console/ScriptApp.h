#pragma once
/// What the worker and the command language need of the script application
/// and of the model's objects: load and unload a model, select and run an
/// operation, find objects by complete name, list and run class operations.
/// The console application implements it; until a script application
/// exists, the console's own answers say that no model can be loaded. The
/// object handle I2VynObject is the script core's (ClassOperationInterface.h).

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/ClassOperationInterface.h"
#include "base/CollectedStr.h"

namespace IOsmira {

class AWorkerControl;

/// The nine system paths, in the order the application takes them.
struct SystemPaths {
  std::string installFolder;
  std::string executablePath;
  std::string commonAppData;
  std::string userAppData;
  std::string localAppData;
  std::string documents;
  std::string tempBase;
  std::string hostName;
  std::string userName;
};

/// The script application as the worker drives it.
class IScriptApp {
 public:
  virtual ~IScriptApp() = default;

  /// The model root "Main", the global root and the settings root; null when absent.
  virtual I2VynObject* GetRootObject() = 0;
  virtual I2VynObject* GetGlobalRoot() = 0;
  virtual I2VynObject* GetSettingsRoot() = 0;

  /// Loads the main file with the load arguments (one string: the load-argument
  /// text) under the control; throws user messages or other failures.
  virtual void LoadModel(const std::string& mainFile, const ArgumentList* arguments, AWorkerControl* control) = 0;
  /// Closes the current model; false when that failed.
  virtual bool UnloadModel(AWorkerControl* control) = 0;
  /// The head control names the operation to select; answers whether one is selected.
  virtual bool OnOperationSelected(AWorkerControl* head) = 0;
  /// Runs the selected operation with the head control; 0 when none is selected.
  virtual int32_t RunSelectedOperation(AWorkerControl* head) = 0;

  virtual void SetSystemPaths(const SystemPaths& paths) = 0;
  /// Asks every class library for the named test; the number of libraries that ran one.
  virtual int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors) = 0;
  /// The application's command check, asked before each command.
  virtual bool IsCommandAllowed(const void* first, const void* second, int64_t third) = 0;
  /// True while the named plug-in works on its own.
  virtual bool IsPluginActive(const std::string& name) = 0;
  /// Expands a "<NAME>" path definition of the current model in a macro
  /// file name; false (out unchanged) when there is none to expand.
  virtual bool ExpandPathDefinitions(std::string& out, const std::string& text) = 0;

  /// The debug mode, kept in the settings root.
  virtual int32_t GetDebugMode() const = 0;
  virtual void SetDebugMode(int32_t mode) = 0;

  /// The text the application keeps for GetApplicationText.
  virtual std::string GetApplicationText() const { return std::string(); }
  /// The class-documentation and message-catalogue exports into a folder.
  virtual void SaveClassDocumentation(const std::string& folder, std::ostream& log) = 0;
  virtual void WriteMessageCatalogue(const std::string& folder, std::ostream& log) = 0;
};

}  // namespace IOsmira
