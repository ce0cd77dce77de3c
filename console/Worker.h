#pragma once
/// AWorker: the implementation of the application interface. Everything that
/// changes what the application does arrives as a request, is checked
/// against the permission table and the worker-control stack, and runs in
/// the worker's job loop, which also reads the commands of the macro levels
/// and the prompt.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/ArgumentList.h"
#include "console/MacroLevel.h"
#include "console/OsmiraApp.h"
#include "console/WorkerControl.h"
#include "console/WorkerLock.h"
#include "console/WorkerTables.h"

namespace IOsmira {

class ACommandParser;

/// A request to the worker.
struct WorkerRequest {
  TRequestEvent event = INoEvent;
  I2VynObject* object = nullptr;
  ACollectedStr name;
  std::unique_ptr<ArgumentList> arguments;
  const MacroSourceRecord* record = nullptr;  ///< not owned; set for requests of operation macros
};

class AWorker final : public I2OsmiraApp {
 public:
  /// Thrown when a request refused by the table is executed anyway.
  class AWorkerControlCriticalResetException : public std::runtime_error {
   public:
    AWorkerControlCriticalResetException() : std::runtime_error("Worker control critical reset") {}
  };

  /// The worker of the application; it becomes the process-wide instance and owns app.
  explicit AWorker(std::unique_ptr<IScriptApp> app);
  ~AWorker() override;

  // ---- Requests and permissions ----
  bool IsStopRequested() const override { return stop_.load() != 0; }
  int32_t RequestExit(int32_t kind) override;
  void ExitRequest(int32_t kind) override;
  AWorkerControl* HeadControl() const override { return head_; }
  AWorkerControl* LastControl() const override { return bottom_; }
  bool CanLoad() override;
  bool CanSelectOperation() override;
  bool CanRun(const MacroSourceRecord* record) override;
  bool CanStep(const MacroSourceRecord* record) override;
  bool CanBreak() override;
  bool CanReset() override;
  bool CanRunClassOperation() override;
  bool CanEnterCriticalSection() override;
  bool CanLeaveCriticalSection() override;
  bool LoadModel(const std::string& mainFile, const std::string& loadArguments,
                 const MacroSourceRecord* record) override;
  bool SelectOperationRequest(I2VynObject* operation, const MacroSourceRecord* record) override;
  bool RunOperationRequest(const MacroSourceRecord* record) override;
  bool StepOperation(int32_t count, const MacroSourceRecord* record) override;
  bool BreakRequest(const MacroSourceRecord* record) override;
  bool ResetRequest(const MacroSourceRecord* record) override;
  bool RunClassOperationRequest(I2VynObject* object, const std::string& name, const ArgumentList* arguments,
                                const MacroSourceRecord* record) override;
  int32_t RunUIOperationSequence(int32_t id) override;
  bool EnterCriticalSection() override;
  bool LeaveCriticalSection() override;
  const IClassOperations* GetClassOperations(I2VynObject* object) override;

  /// Accepts "ILoad", "ISelectOperation", "IRunClassOperation" and "IRunUIOperationSequence".
  int32_t PostRequest(TRequestEvent event, I2VynObject* object, const std::string& name, const ArgumentList* arguments,
                      const MacroSourceRecord* record);
  /// Accepts every other event.
  int32_t PostControlRequest(TRequestEvent event, const ArgumentList* arguments, const MacroSourceRecord* record);
  /// The action the table gives the request against the control.
  TRequestAction GetRequestAction(TRequestEvent event, const AWorkerControl* control,
                                  const MacroSourceRecord* record) const;
  bool IsRequestAllowed(TRequestEvent event, const AWorkerControl* control, const MacroSourceRecord* record) const;
  int32_t ExecuteRequest(const WorkerRequest& request, AWorkerControl* control);

  // ---- The control stack ----
  AWorkerControl* PushControl(TControlKind kind, TControlSubState subState, I2VynObject* object, ACollectedStr name);
  bool PopControl();
  void UnwindControlsTo(AWorkerControl* control) override;
  size_t GetControlCount() const;

  // ---- Request execution and control events ----
  void SelectOperationAction(I2VynObject* object, const MacroSourceRecord* record);
  int32_t RunLoad(const WorkerRequest& request);
  int32_t DeleteModel(AWorkerControl* control);
  void RunOperation(AWorkerControl* control, const MacroSourceRecord* record);
  int32_t RunClassOperationAction(const WorkerRequest& request);
  void MarkIncomplete();
  /// After a run that did not finish: no stepping state or macro level of it stays.
  void EndUnfinishedRun(const MacroSourceRecord* record);
  void ResetControl(AWorkerControl* control);
  void BeginOperationControl(I2VynObject* object, const std::string& name) override;
  int32_t ControlEventOf(TControlEvent event, int32_t detail, AWorkerControl* control) override;
  int32_t ControlEvent(TControlEvent event, int32_t detail, AWorkerControl* control);
  void NotifyState(uint32_t detail, int32_t phase, bool withData);
  void Notify(uint32_t code, void* data);
  void SequenceTick();

  // ---- Dialogs, progress, output ----
  int32_t RedirectOutput(const std::string& path) override;
  void ShowInfo(const std::string& text, bool first, bool second, const std::string& title) override;
  int32_t ShowMessageBox(const std::string& text, int32_t type) override;
  int32_t ShowTextDialog(const std::string& title, const std::string& text, const std::string& label,
                         const std::string* extraText, std::string& value) override;
  void ShowOpenFileDialog(std::string& fileName, std::string& filePath, bool open, const std::string& defaultExtension,
                          const std::string& namePattern, const std::string& title, int32_t flags,
                          const std::string& filter) override;
  void ShowComboBoxDialog(const std::string& title, const std::vector<std::string>& entries, std::string& current,
                          int32_t& index) override;
  void ShowFolderDialog(const std::string& firstText, std::string& folder) override;
  void BeginProgress(const std::string& title, int32_t a, int32_t b, int32_t c) override;
  void ShowProgress(int32_t percentage) override;
  void ShowProgressDone() override;
  /// The stream console dialogs and the prompt read; standard input by default.
  void SetInput(std::FILE* input) { input_ = input; }
  std::FILE* GetInput() const { return input_; }

  // ---- Job loop and macro levels ----
  int32_t JobLoop(TJobLoopMode mode, std::optional<int64_t> level);
  int32_t TakeActivityState() override { return activity_.exchange(0); }
  bool IsIdle() override { return activity_.load() == 1; }
  bool IsRequestSlotFree() override;
  void PostJob(WorkerJob job, int32_t mode) override;
  AWorkerLock& GetWorkerLock() override { return lock_; }
  int32_t StartWorkerThread(HostCallback callback) override;
  int32_t RunJobLoop() override;
  bool HasHostCallback() const override { return static_cast<bool>(callback_); }
  void RunCommand(const char* text, int32_t echo) override;
  int32_t RunMacroFile(const std::string& fileName) override;
  int32_t RunMacroNonInteractive(const std::string& fileName) override;
  void AddMacroSource(const std::string& text, const std::string& fileName, int32_t line) override;
  void RunMacroSources(I2VynObject* owner) override;
  ACollectedStr CurrentCommandFolder() override;
  void PrintCommandHelpAll() override;
  void ResetMacroLevels(bool levels, bool stepping, bool controls) override;
  void ResetMacroLevelsFrom(bool controls, int64_t level);
  void DropMacroLevels();
  MacroLevel* CurrentMacroLevel() override { return levels_.back().get(); }
  MacroLevel* GetMacroLevel(int64_t index);
  size_t GetMacroLevelCount() const { return levels_.size(); }
  bool IsNonInteractive() const override;
  void SetNonInteractive() override;
  void SetPendingPlugin(const std::string& name) override { pendingPlugin_ = name; }
  void StepMacroLevels(TControlEvent event, AWorkerControl* control);
  int32_t StepMacroLevel(int64_t index, bool owned);

  ACommandParser& GetCommandParser() { return *parser_; }
  int32_t GetSteppingState() const { return stepping_; }
  int32_t GetJobLoopDepth() const { return depth_; }
  /// Set the leave flag: the innermost waiting job loop returns.
  void SetLeave() { leave_ = 1; }
  /// Counts an error the user was told about; the program's exit code follows it.
  void CountError() { ++errors_; }
  int32_t GetErrorCount() const { return errors_; }

 private:
  int32_t SubmitRequest(TRequestEvent event, I2VynObject* object, const std::string& name,
                        const ArgumentList* arguments, AWorkerControl* control, const MacroSourceRecord* record);
  int32_t PostRequestToSlot(const WorkerRequest& request);
  bool TakePendingRequest(WorkerRequest& out);
  bool IsSteppingRefused(TRequestEvent event) const;
  AWorkerControl* FindOwnerControl(const MacroSourceRecord* record) const;
  void RunLoadBody(const WorkerRequest& request);
  void LoadFailed();
  void RunOperationBody(AWorkerControl* control, const MacroSourceRecord* record);
  void RunClassOperationBody(const WorkerRequest& request);
  bool RunPass(TJobLoopMode mode, std::optional<int64_t> level);
  bool HandleControlException(const AWorkerControlException& e, std::optional<int64_t> level);
  void MoveInboxToLevelZero();
  void PopControlsAndReselect(std::optional<int64_t> ownedLevel);
  void PauseAtStep(TJobLoopMode mode);
  bool OnHostThread() const;
  bool OnForeignThread() const;
  std::string ReadInputLine(bool* ended);
  int ReadInputKey();

  std::ofstream output_;
  int savedStdout_ = -1;
  std::FILE* input_ = stdin;

  int32_t stepping_ = 0;
  int32_t stepProcessing_ = 0;
  /// Step ends left before an operation stepped from level 0 pauses: the
  /// count of its last "step".
  int32_t stepsToPause_ = 1;
  std::atomic<int32_t> activity_{0};
  std::mutex jobMutex_;
  AWorkerLock lock_;
  std::deque<WorkerJob> jobs_;
  std::string pendingPlugin_;
  std::thread workerThread_;
  std::thread::id hostThread_;
  std::thread::id workerThreadId_;

  AWorkerControl* head_ = nullptr;
  AWorkerControl* bottom_ = nullptr;
  std::mutex slotMutex_;
  WorkerRequest slot_;

  int32_t depth_ = -1;
  int32_t leave_ = 0;
  std::atomic<int32_t> stop_{0};
  int32_t errors_ = 0;

  std::unique_ptr<ACommandParser> parser_;
  std::vector<std::unique_ptr<MacroLevel>> levels_;
  std::mutex inboxMutex_;
  MacroLevel inbox_;
  HostCallback callback_;
  int32_t sequenceId_ = -1;
  int32_t sequenceCounter_ = -1;
  int32_t lastDetail_ = 0;
  int32_t stepData_[2] = {0, 0};

  /// Operation-macro sources recorded by AddMacroSource until RunMacroSources takes them.
  std::vector<std::unique_ptr<AMacroSource>> pendingSources_;
};

}  // namespace IOsmira
