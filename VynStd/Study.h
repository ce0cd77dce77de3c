#pragma once
/// Studies: configuration folders that own their operations and an output
/// folder, and define the protocol every operation drives them through
/// (open the output, per step evaluate and record, close the output). A time
/// study adds the time "t" and the step number "iStep" and records over t.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "VynStd/OperationBase.h"
#include "VynStd/OutputFolder.h"

/// The abstract base of every study.
class VynOutputFileBase;

class VynStudy : public VynConfigFolder {
  VYN_RUNTIME_CLASS(VynStudy)

  /// Creates "Output", the operation pick and the design, output and
  /// run-time handlers (DesignVar, OutputVar, RuntimeVar).
  VynStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynStudy() override;

  // ---- The study protocol (slot order) ----

  /// Attaches the handler to the study's tree.
  virtual void RegisterHandlerObjects(AExpressionHandler* handler);
  /// The value is the "Val" of an output function.
  virtual bool IsRecorded(const VynValue* value) const;
  virtual bool IsTimeVariable(const VynValue*) const { return false; }
  virtual bool IsExcludedFromOutput(const VynValue*) const { return false; }
  /// Sizes the output, then attaches the output and run-time handlers.
  virtual void ResetOutput();
  /// The member whose value sets the output's step counts, named where a
  /// count is refused; the study itself by default.
  virtual VynObject* GetStepCountMember() { return this; }
  /// Refuses a step count whose output (each recorded value once a step,
  /// and extraBytesPerStep more a step) would hold more elements than a
  /// value can, or more bytes than the computer's memory, before anything
  /// is sized by it; the message names GetStepCountMember(). Computed in
  /// 64 bits, so a product of counts cannot wrap.
  void CheckStepStorage(int64_t steps, double extraBytesPerStep = 0.0);
  virtual void UpdateDesignVariables();
  /// Collects the output files below the study for the run, prepares and
  /// starts each, then starts a new recording state.
  virtual void OpenOutput(VynOperation* operation);
  /// Selects abscissa output index (std::out_of_range past the outputs) and
  /// sets that dimension's counter to step.
  virtual void SetStepIndex(int32_t index, int32_t step);
  /// The output handler, then the run-time handler.
  virtual void UpdateOutputVariables();
  virtual void StoreAbscissaStep();
  /// Stores the step; with write, every output file of the run appends its row.
  virtual void FinishStep(bool write);
  /// Every output file of the run writes its end; the run's list is dropped.
  virtual void CloseOutput();

  /// Lists the output files below the study (tree order, each once) as the
  /// files of the run, without preparing them: OpenOutput does this itself;
  /// a run that writes rows without opening the output calls it first. The
  /// model does not change during a run, so the list holds until the run ends.
  void CollectOutputFiles();
  /// Drops the run's list of output files.
  void ClearOutputFiles() { outputFiles_.clear(); }
  const std::vector<VynOutputFileBase*>& GetOutputFiles() const { return outputFiles_; }

  /// Attaches the design handler.
  void AfterLoad() override;
  /// The folder's validation, then the output tree built afresh and sized.
  void ValidateTree() override;

  // ---- Output selection ----

  /// Recorded by this study and not excluded.
  bool IsOwnOutput(VynValue* value) const;
  /// The value's entry for Output when it has one; else recorded, or a
  /// dependency is the study's time or depends on the study.
  bool DependsOnStudy(VynValue* value) const;
  /// Marks the output-function values among value and its float
  /// dependencies (depth first) as recorded (output mark 1).
  void MarkOutputFunctionValues(VynValue* value) const;

  VynOutputFolder* GetOutput() const { return output_; }
  /// The operations declared directly in the study, brought up to date.
  VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>* GetOperations();
  AExpressionHandler* GetDesignHandler() const { return designHandler_.get(); }
  AExpressionHandler* GetOutputHandler() const { return outputHandler_.get(); }
  AExpressionHandler* GetRuntimeHandler() const { return runtimeHandler_.get(); }

 private:
  bool DependsOnStudy(VynValue* value, std::unordered_set<const VynValue*>& notDepending) const;

  VynOutputFolder* output_;
  VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>* operations_;
  std::unique_ptr<AExpressionHandler> designHandler_;
  std::unique_ptr<AExpressionHandler> outputHandler_;
  std::unique_ptr<AExpressionHandler> runtimeHandler_;
  // The output files of the current run; not owned (they are members below
  // the study).
  std::vector<VynOutputFileBase*> outputFiles_;
};

/// The abstract base of the studies that run over time.
class VynTimeStudy : public VynStudy {
  VYN_RUNTIME_CLASS(VynTimeStudy)

  /// Creates "t" and "iStep", records t as the abscissa and makes UpdOutput
  /// and iStep depend on t.
  VynTimeStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynTimeStudy() override;

  /// Writes t, then evaluates the TimeVar moment.
  virtual void SetTime(double time);
  /// Evaluates the TimeVar moment.
  virtual void EvaluateTimeDependents();

  bool IsTimeVariable(const VynValue* value) const override { return value == t_; }
  /// The design handler, then the time handler.
  void AfterLoad() override;

  VynVar* GetTime() const { return t_; }
  VynIntVar* GetStepValue() const { return iStep_; }
  /// Writes the step number into "iStep".
  void SetStepNumber(int32_t step);
  AExpressionHandler* GetTimeHandler() const { return timeHandler_.get(); }

 private:
  VynVar* t_;
  VynIntVar* iStep_;
  std::unique_ptr<AExpressionHandler> timeHandler_;
};

/// Clears the output-mirror and handler mark of folder and of every folder
/// below it (member folders; references are not followed).
void ClearMirrors(VynFolder* folder);
