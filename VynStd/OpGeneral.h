#pragma once
/// The general operations of the standard class library: a no-op, a
/// sequence of member operations, macro commands, starting an external
/// program, replaying recorded study output and copying values.

#include <cstdint>

#include "VynStd/OperationBase.h"

class VynOperationDummy : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationDummy)
  VynOperationDummy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;
};

/// Runs its member operations in declaration order; its output is the last
/// member's with usable output.
class VynOperationSequence : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationSequence)
  VynOperationSequence(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;
  VynOperation* GetOutputOperation() override;
  bool HasOutputData() override { return GetOutputOperation() != nullptr; }
  int32_t GetTimeStepCount() override;
  bool IsTimeStepReady(int32_t step) override;
  bool LoadTimeStep(int32_t step) override;

 private:
  VynPick<VynOperation, VynPick_PickPolicy<VynOperation>>* operations_;
};

/// Hands "FileName" (as a runmacro command) and each "MacroStr" line to
/// the worker as one macro level.
class VynOperationMacro : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationMacro)
  VynOperationMacro(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;

 private:
  VynFileVar* fileName_;
  VynStringArray* macroStr_;
};

/// Starts "FileName" with "Arguments" in "WorkDir", waiting when "Wait" is On.
class VynOperationShellExec : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationShellExec)
  VynOperationShellExec(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;
  /// At Const, a "WorkDir" the model left empty becomes the folder of the
  /// defining model file.
  void BeginEvaluationMoment(int32_t moment) override;

 private:
  VynFileVar* fileName_;
  VynStringVar* arguments_;
  VynFileVar* workDir_;
  VynSwitchVar* show_;
  VynSwitchVar* wait_;
};

/// Copies "Source" elements into "Target" elements.
class VynOperationSetValue : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationSetValue)
  VynOperationSetValue(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;

 private:
  VynObjectPtrArray* source_;
  VynObjectPtrArray* target_;
};

/// What a replay needs of its time study: the study subsystem implements it.
class AReplayStudy {
 public:
  virtual ~AReplayStudy() = default;
  /// Null when the study has no output folder.
  virtual VynFolder* GetOutputFolder() = 0;
  /// Steps recorded (StateCountData's first extent).
  virtual int32_t GetRecordedStepCount() = 0;
  /// StateCountCurrent above 0.
  virtual bool HasCurrentState() = 0;
  /// StateCountData at step equals StateCountCurrent.
  virtual bool IsStepRecorded(int32_t step) = 0;
  /// Writes iStep and the output step position.
  virtual void SetStep(int32_t step) = 0;
  /// Evaluates OutputVar and RuntimeVar and finishes the step with the output files.
  virtual void FinishReplayedStep() = 0;
};

/// Plays recorded study output back into the model, step by step.
class VynOperationReplay : public VynOperation {
  VYN_RUNTIME_CLASS(VynOperationReplay)
  VynOperationReplay(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  void Execute(Control* control) override;
  bool HasOutputData() override;
  int32_t GetTimeStepCount() override;
  bool IsTimeStepReady(int32_t step) override;
  bool LoadTimeStep(int32_t step) override;
  void PrintSummary(std::ostream& os) override;

 private:
  /// The owner as a study; null when it is none.
  AReplayStudy* GetStudy() const;

  VynSwitchVar* postProcessing_;
};
