#pragma once
/// The application context of the script language: one per process. It owns
/// the model root "Main", holds the folders and names the program started
/// with, turns them into the built-in definitions of every load, keeps the
/// definitions and paths given as load arguments across loads, and writes
/// the message catalogue. Derived applications supply the global and
/// settings roots and the built-in definitions hook.

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynMainFolder.h"

class ALoadProgress;
class VynFolder;

class VynScriptApp {
 public:
  /// Enters itself as the process's script application and as the tree roots.
  VynScriptApp();
  VynScriptApp(const VynScriptApp&) = delete;
  VynScriptApp& operator=(const VynScriptApp&) = delete;
  /// Removes the temporary folders of ended processes and leaves the
  /// process-wide entries; then the model goes with the model root.
  virtual ~VynScriptApp();

  /// The application's global root folder; null when it has none.
  virtual VynFolder* GetGlobalRoot() = 0;
  /// The application's settings root; null when it has none.
  virtual VynFolder* GetSettingsRoot() = 0;

  /// Loads the main file under the progress sink, up to and including the
  /// step `last`; load errors are thrown. Answers 1.
  virtual int32_t LoadModel(ALoadProgress* progress, const std::string& mainFile, const std::string& loadArguments,
                            ALoadStep last = ALoadStep::Loaded);
  /// Closes the loaded model; answers 1.
  virtual int32_t UnloadModel(ALoadProgress* progress);
  /// Hooks of the derived applications; nothing here.
  virtual int32_t OnOperationSelected(void*) { return 0; }
  virtual int32_t RunSelectedOperation(void*) { return 0; }
  virtual void UpdateStep() {}
  /// The last act of the main folder's load, before it is announced: what
  /// this throws fails the load.
  virtual void OnModelLoaded() {}
  /// Appends the built-in definitions for the main file to text; nothing here.
  virtual void BuildSystemDefinitions(std::string& text, const std::string& mainFile);
  /// Derived applications answer whether the plug-in works; the base logs
  /// that it should not have been called and answers false.
  virtual bool isPluginActive(std::string name);
  /// Forwards to the class libraries' self-test; the number that ran one.
  virtual int32_t RunSelfTest(const char* name, int32_t& testsRun, int32_t& errors);

  VynMainFolder& UpdMainFolder() { return main_; }
  const VynMainFolder& GetMainFolder() const { return main_; }

  /// The nine system paths; a null argument takes the default the text
  /// of each field describes. Then makes the temporary folder and removes
  /// the folders of ended processes.
  void SetSystemPaths(const char* installFolder, const char* executablePath, const char* commonAppData,
                      const char* appData, const char* localAppData, const char* documents, const char* tempBase,
                      const char* hostName, const char* userName);
  /// This process's temporary folder, made on first use; empty when it
  /// cannot be made (the next call tries again).
  const std::string& GetTemporaryFolder();
  /// Removes the temporary folders of processes that no longer run.
  void CleanTemporaryFolders();

  /// The built-in definitions of the main file, then the request's
  /// load-argument text, parsed into the kept list; answers the list.
  const std::vector<ALoadDefinition>& BuildLoadArguments(const std::string& loadArguments, const std::string& mainFile);
  /// Parses the option text and merges each "def" and "path" option into the
  /// kept list: an identifier given again replaces its entry.
  void ParseLoadArguments(const std::string& text);
  const std::vector<ALoadDefinition>& GetLoadArguments() const { return loadArguments_; }

  /// Replaces text with the built-in definitions as option text.
  void WriteSystemDefinitions(std::string& text, const std::string& mainFile, const std::string& version, int32_t major,
                              int32_t minor, int32_t patch, int32_t fourth, const std::string& copyright) const;

  /// Writes "OsmiraMessages.xml" into the folder, reporting progress to log.
  /// False, after an error line on "SYSTEM", when the file cannot be written.
  bool WriteMessageCatalogue(const std::string& folder, std::ostream& log) const;

  const std::string& GetInstallFolder() const { return installFolder_; }
  const std::string& GetExecutablePath() const { return executablePath_; }
  const std::string& GetAppDataFolder() const { return appData_; }
  const std::string& GetCommonAppDataFolder() const { return commonAppData_; }
  const std::string& GetLocalAppDataFolder() const { return localAppData_; }
  const std::string& GetDocumentsFolder() const { return documents_; }
  const std::string& GetTemporaryBaseFolder() const { return tempBase_; }
  const std::string& GetHostName() const { return hostName_; }
  const std::string& GetUserName() const { return userName_; }
  const std::string& GetPythonHome() const { return pythonHome_; }
  const std::string& GetPluginPythonHome() const { return pluginPythonHome_; }
  void SetPythonHomes(const std::string& home, const std::string& pluginHome) {
    pythonHome_ = home;
    pluginPythonHome_ = pluginHome;
  }

  /// The text kept for the application interface, unscrambled.
  std::string GetStoredText() const;
  void SetStoredText(const std::string& text);

 private:
  /// The object model reaches the two roots through this.
  class TreeRoots : public AScriptTreeRoots {
   public:
    explicit TreeRoots(VynScriptApp& app) : app_(app) {}
    VynFolder* GetModelRoot() const override { return &app_.main_; }
    VynFolder* GetGlobalRoot() const override { return app_.GetGlobalRoot(); }

   private:
    VynScriptApp& app_;
  };

  VynMainFolder main_;
  TreeRoots roots_{*this};
  std::vector<ALoadDefinition> loadArguments_;
  std::string storedText_;
  std::string installFolder_;
  std::string executablePath_;
  std::string appData_;
  std::string commonAppData_;
  std::string localAppData_;
  std::string documents_;
  std::string tempFolder_;
  std::string tempBase_;
  std::string hostName_;
  std::string userName_;
  std::string pythonHome_;
  std::string pluginPythonHome_;
  mutable std::mutex lock_;
};

/// The process's script application; null when none exists.
VynScriptApp* GetVynScriptApp();

/// A path as model text reads it back: every UTF-16 code unit from 128 on as
/// "&#N;", then every backslash doubled.
std::string EscapeForScript(const std::string& path);
