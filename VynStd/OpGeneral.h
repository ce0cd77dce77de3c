#pragma once
/// The general operations of the standard class library: a no-op, a
/// sequence of member operations, macro commands, starting an external
/// program, replaying recorded study output and copying values.

#include <cstdint>
#include <memory>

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
  void BeginEvaluationMoment(TEvaluationMoment moment) override;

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
  /// The owner as a time study; null when it is none.
  VynTimeStudy* GetStudy() const;
  /// The study's output folder; null without a study.
  VynOutputFolder* GetOutputFolder() const;

  VynSwitchVar* postProcessing_;
  /// Evaluates the values declared inside the replay (TimeVar to
  /// RuntimeVar) for each loaded step when "PostProcessingOnOff" is On.
  std::unique_ptr<AExpressionHandler> handler_;
};
