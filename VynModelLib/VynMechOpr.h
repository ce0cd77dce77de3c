#pragma once
/// The operations of mechanical studies: the common base (its study and its
/// display name), the operation proper with its pre- and post-operation and
/// the run protocol that times them and the analysis, the folder that runs
/// the operations declared in it, and the placeholder of operations that no
/// longer do anything.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/OperationBase.h"

class VynMechStudyBase;
class VynMechOprSubProcess;
class t_ErrVal;

class VynMechOprBase : public VynOperation {
  VYN_RUNTIME_CLASS(VynMechOprBase)

  VynMechOprBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOprBase() override;

  virtual void UpdateDesignVariables();
  virtual void ResetToLoadTimePositions();
  /// Whether the operation, when run, refreshes the design variables or
  /// re-establishes the load-time positions itself.
  virtual bool NeedsDesignUpdate() { return false; }
  virtual bool NeedsLoadTimeReset() { return false; }
  /// The analysis proper.
  virtual void DoAnalysis(Control*) {}

  VynMechStudyBase* GetStudy() const { return study_; }
  /// The name with every "_" shown as a blank: the title of the progress lines.
  const std::string& GetDisplayName() const { return displayName_; }

 protected:
  VynMechStudyBase* study_;

 private:
  std::string displayName_;
};

class VynMechOpr : public VynMechOprBase {
  VYN_RUNTIME_CLASS(VynMechOpr)

  VynMechOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOpr() override;

  void PrintSummary(std::ostream& os) override;
  bool LoadTimeStep(int32_t step) override;
  bool HasOutputData() override;
  bool IsTimeStepReady(int32_t step) override;
  int32_t GetTimeStepCount() override;
  /// The run protocol: design refresh and load-time reset when the count is
  /// announced, pre-operation, analysis, post-operation, all timed.
  void Execute(Control* control) override;
  bool NeedsDesignUpdate() override { return true; }
  bool NeedsLoadTimeReset() override { return true; }

  /// A hook at the start of every run.
  virtual void PrepareRun() {}
  /// The progress sub-steps DoAnalysis reports; negative: no count.
  virtual int32_t GetStepCount() { return -1; }
  /// Turns a failed step's error value into its user message and reports it.
  void ReportAnalysisFailure(int32_t step, const t_ErrVal& error);

  VynMechOprSubProcess* GetPreOperation() const { return preOperation_; }
  VynMechOprSubProcess* GetPostOperation() const { return postOperation_; }
  /// Milliseconds of the last completed run.
  int64_t GetRunTime() const { return runTime_; }
  int32_t GetRecordedState() const { return recordedState_; }

 protected:
  /// After a completed step: the output state this operation's rows belong to.
  void RecordOutputState();
  friend class VynMechOprInvDynAnl;
  bool replayCapable_ = false;

 private:
  VynMechOprSubProcess* preOperation_;
  VynMechOprSubProcess* postOperation_;
  int32_t recordedState_ = -1;
  int64_t runTime_ = 0;
  int64_t runStart_ = 0;
};

class VynMechOprSubProcess : public VynMechOprBase {
  VYN_RUNTIME_CLASS(VynMechOprSubProcess)

  VynMechOprSubProcess(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOprSubProcess() override;

  /// Runs the operations declared in the folder, in turn.
  void Execute(Control* control) override;
  bool NeedsDesignUpdate() override;
  bool NeedsLoadTimeReset() override;
  size_t GetOperationCount() { return operations_->Size(); }

 private:
  VynMechOprBase* FirstMechOperation();

  VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>* operations_;
};

class VynMechOprDeprecated : public VynMechOprBase {
  VYN_RUNTIME_CLASS(VynMechOprDeprecated)

  using VynMechOprBase::VynMechOprBase;
  ~VynMechOprDeprecated() override;

  void Execute(Control* control) override;
};

/// Ends the study's output files, and closes its log file if it has one,
/// when an error leaves a step loop, so that the rows written so far keep a
/// complete table (an XML table its closing tags) and the log is flushed; a
/// failure while ending them is logged and the first error goes on.
class AOutputCloseGuard {
 public:
  explicit AOutputCloseGuard(VynStudy* study, std::ofstream* log = nullptr);
  AOutputCloseGuard(const AOutputCloseGuard&) = delete;
  AOutputCloseGuard& operator=(const AOutputCloseGuard&) = delete;
  ~AOutputCloseGuard();

 private:
  VynStudy* study_;
  std::ofstream* log_;
  int pending_;
};
