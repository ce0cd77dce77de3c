#pragma once
/// The application interface: the one object through which the console
/// front end, the command language, operations, class operations and any
/// graphical host talk to the running application. The worker (AWorker)
/// implements it; a few operations are answered here by forwarding to the
/// script application.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/OperationHost.h"
#include "base/CollectedStr.h"
#include "console/ScriptApp.h"

class AData;

namespace IOsmira {

class AWorkerControl;
class AWorkerLock;
class MacroLevel;
struct MacroSourceRecord;

/// Unwinds the worker to a macro level: level -1 resets everything.
struct AWorkerControlException {
  I2VynObject* object = nullptr;
  int64_t level = -1;
};

/// Ends the job loop: thrown at the next pass once an exit was requested.
struct AWorker_AppExitException {};

/// Return codes of the checked operations.
enum : int32_t { kAppDone = 0, kAppRefused = -1, kAppCommandRefused = -3 };

/// A host's notification routine: code and data.
using HostCallback = std::function<void(uint32_t code, void* data)>;
/// A job for the worker's queue.
using WorkerJob = std::function<void()>;

class I2OsmiraApp {
 public:
  /// Becomes the process-wide instance.
  I2OsmiraApp();
  /// Clears the process-wide instance, closes the model and deletes the
  /// application; failures there are printed, never thrown.
  virtual ~I2OsmiraApp();
  I2OsmiraApp(const I2OsmiraApp&) = delete;
  I2OsmiraApp& operator=(const I2OsmiraApp&) = delete;

  // ---- Answered here, by forwarding to the script application ----
  I2VynObject* GetRootObject();
  I2VynObject* GetGlobalRoot();
  I2VynObject* GetSettingsRoot();
  /// 0 done, -1 refused by the worker or no application, -3 refused by the command check.
  int32_t Load(const std::string& mainFile, const std::string& loadArguments, int64_t third);
  int32_t SelectOperation(I2VynObject* operation);
  int32_t Run();
  int32_t Step(const void* first, const void* second, int64_t third);
  int32_t Break(const void* first, const void* second, int64_t third);
  int32_t Reset(const void* first, const void* second, int64_t third);
  /// values null: no argument list; otherwise a list of count clones.
  int32_t RunClassOperation(I2VynObject* object, const std::string& name, int32_t count, const AData* const* values);
  bool CanRunOperation();
  bool CanStepOperation();
  bool ReservedFalse1() { return false; }
  bool ReservedTrue() { return true; }
  bool ReservedFalse2() { return false; }
  void SetSystemPaths(const SystemPaths& paths);
  bool IsCommandAllowed(const void* first, const void* second, int64_t third);
  ACollectedStr GetApplicationText();
  int32_t SelfTest(const char* name, int32_t& testsRun, int32_t& errors);
  /// Debug mode 1 removes the catch-all handlers so that failures propagate.
  void SetDebugMode(int32_t mode);
  int32_t GetDebugMode();
  /// Receives the command line's definitions and paths; they have no effect.
  void AddCommandLineDefinition(const std::string&) {}
  /// The class-documentation and message-catalogue exports of the console run.
  void SaveClassDocumentation(const std::string& folder, std::ostream& log);
  void WriteMessageCatalogue(const std::string& folder, std::ostream& log);

  IScriptApp* GetApplication() const { return app_.get(); }
  /// Attaches the application; the interface owns it from now on.
  void SetApplication(std::unique_ptr<IScriptApp> app) { app_ = std::move(app); }

  // ---- The worker's operations ----
  virtual bool IsStopRequested() const = 0;
  virtual int32_t RequestExit(int32_t kind) = 0;
  virtual void ExitRequest(int32_t kind) = 0;
  virtual AWorkerControl* HeadControl() const = 0;
  virtual AWorkerControl* LastControl() const = 0;

  virtual bool CanLoad() = 0;
  virtual bool CanSelectOperation() = 0;
  virtual bool CanRun(const MacroSourceRecord* record) = 0;
  virtual bool CanStep(const MacroSourceRecord* record) = 0;
  virtual bool CanBreak() = 0;
  virtual bool CanReset() = 0;
  virtual bool CanRunClassOperation() = 0;
  virtual bool CanEnterCriticalSection() = 0;
  virtual bool CanLeaveCriticalSection() = 0;

  virtual bool LoadModel(const std::string& mainFile, const std::string& loadArguments,
                         const MacroSourceRecord* record) = 0;
  virtual bool SelectOperationRequest(I2VynObject* operation, const MacroSourceRecord* record) = 0;
  virtual bool RunOperationRequest(const MacroSourceRecord* record) = 0;
  virtual bool StepOperation(int32_t count, const MacroSourceRecord* record) = 0;
  virtual bool BreakRequest(const MacroSourceRecord* record) = 0;
  virtual bool ResetRequest(const MacroSourceRecord* record) = 0;
  virtual bool RunClassOperationRequest(I2VynObject* object, const std::string& name, const ArgumentList* arguments,
                                        const MacroSourceRecord* record) = 0;
  virtual int32_t RunUIOperationSequence(int32_t id) = 0;
  virtual bool EnterCriticalSection() = 0;
  virtual bool LeaveCriticalSection() = 0;
  virtual const IClassOperations* GetClassOperations(I2VynObject* object) = 0;

  /// Redirects standard output to the file (empty: ends a redirection); 0 or -1.
  virtual int32_t RedirectOutput(const std::string& path) = 0;
  virtual void ShowInfo(const std::string& text, bool first, bool second, const std::string& title) = 0;
  /// Message-box types 0..5 and results 0..7 as on the system message box.
  virtual int32_t ShowMessageBox(const std::string& text, int32_t type) = 0;
  virtual int32_t ShowTextDialog(const std::string& title, const std::string& text, const std::string& label,
                                 const std::string* extraText, std::string& value) = 0;
  virtual void ShowOpenFileDialog(std::string& fileName, std::string& filePath, bool open,
                                  const std::string& defaultExtension, const std::string& namePattern,
                                  const std::string& title, int32_t flags, const std::string& filter) = 0;
  virtual void ShowComboBoxDialog(const std::string& title, const std::vector<std::string>& entries,
                                  std::string& current, int32_t& index) = 0;
  virtual void ShowFolderDialog(const std::string& firstText, std::string& folder) = 0;
  virtual void BeginProgress(const std::string& title, int32_t a, int32_t b, int32_t c) = 0;
  virtual void ShowProgress(int32_t percentage) = 0;
  virtual void ShowProgressDone() = 0;

  /// Opens an operation control for an operation that starts itself.
  virtual void BeginOperationControl(I2VynObject* object, const std::string& name) = 0;
  virtual void EndOperationControl() {}
  /// Applies a control event to the control, or to the head when none is given.
  virtual int32_t ControlEventOf(TControlEvent event, int32_t detail, AWorkerControl* control) = 0;

  virtual int32_t TakeActivityState() = 0;
  virtual bool IsIdle() = 0;
  virtual bool IsRequestSlotFree() = 0;
  /// mode 0 queues, 1 runs at once under the worker lock, 2 runs at once when
  /// the lock is free and queues otherwise.
  virtual void PostJob(WorkerJob job, int32_t mode) = 0;
  virtual AWorkerLock& GetWorkerLock() = 0;
  virtual int32_t StartWorkerThread(HostCallback callback) = 0;
  virtual int32_t RunJobLoop() = 0;
  virtual bool HasHostCallback() const = 0;

  virtual void RunCommand(const char* text, int32_t echo) = 0;
  virtual int32_t RunMacroFile(const std::string& fileName) = 0;
  virtual int32_t RunMacroNonInteractive(const std::string& fileName) = 0;
  virtual void AddMacroSource(const std::string& text, const std::string& fileName, int32_t line) = 0;
  virtual void RunMacroSources(I2VynObject* owner) = 0;
  virtual ACollectedStr CurrentCommandFolder() = 0;
  virtual void PrintCommandHelpAll() = 0;
  virtual void ResetMacroLevels(bool levels, bool stepping, bool controls) = 0;
  virtual void UnwindControlsTo(AWorkerControl* control) = 0;
  virtual MacroLevel* CurrentMacroLevel() = 0;
  virtual bool IsNonInteractive() const = 0;
  virtual void SetNonInteractive() = 0;
  virtual void SetPendingPlugin(const std::string& name) = 0;

 protected:
  /// Closes the model and deletes the application (the destructor's work);
  /// the worker calls it first thing in its own destructor.
  void DeleteApplication();

  std::unique_ptr<IScriptApp> app_;
};

/// The process-wide application interface; null before it exists and after it is gone.
I2OsmiraApp* GetOsmiraApp();

}  // namespace IOsmira
