#pragma once
/// A study's output folder: at load it mirrors the study's tree (one output
/// per recorded float, a folder per folder that holds recorded values, a
/// reference where a folder is reached again) and keeps the abscissa folder
/// with the step counts, the step counters and the recording states.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "VynStd/OutputFloat.h"

class VynStudy;
class VynIntVar;

/// What every output folder does per run: size its outputs, store a step.
class VynOutputFolderBase : public VynOprBase {
  VYN_RUNTIME_CLASS_NO_FACTORY(VynOutputFolderBase)

  VynOutputFolderBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  virtual void AllocateSteps() = 0;
  virtual void StoreStep(int32_t i) = 0;
};

/// The axis of the recorded series: its abscissa outputs (one per
/// dimension), the step count and counter of each dimension, and the
/// recording state of each linear step.
class VynAbscissaFolder : public VynOutputFolderBase {
  VYN_RUNTIME_CLASS(VynAbscissaFolder)

  VynAbscissaFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// A new abscissa output recording source, named name (source's name when
  /// null), with a step count of 0.
  VynOutputFloat* AddOutputFloat(VynFloat* source, const char* name);
  void SetStepCountAt(int32_t i, int32_t n);
  /// SetStepCountAt for the first abscissa output recording source.
  void SetStepCountFor(const VynValue* source, int32_t n);
  /// Sizes the abscissa outputs, zeroes the counters, starts state 1 with
  /// every step's state 0.
  void AllocateSteps() override;
  /// Stores the abscissa outputs and marks step i with the current state.
  void StoreStep(int32_t i) override;
  /// Row-major over the counters: the last dimension varies fastest.
  int32_t CurrentStepIndex() const;
  /// The next recording state; counters back to 0.
  void StartNewState();
  /// Gives every abscissa output and StateCountData the shape of the step
  /// counts again (a load of saved data may have left other shapes); a
  /// re-shaped StateCountData starts with no step recorded. The state number
  /// is kept, so steps of earlier states never read as current.
  void ResizeToStepCounts();
  /// Every counter at the last step of its dimension.
  void SetCountersToLastStep();
  /// Writes the counter of one dimension; outside the counters nothing.
  void SetStepCounter(int32_t dimension, int32_t step);

  const std::vector<VynOutputFloat*>& GetAbscissaOutputs() const { return outputs_; }
  const std::vector<int32_t>& GetStepCounts() const { return stepCounts_; }
  const std::vector<int32_t>& GetStepCounters() const { return counters_; }
  VynIntVar* GetStateCountCurrent() const { return stateCountCurrent_; }
  VynInt* GetStateCountData() const { return stateCountData_; }
  /// StateCountCurrent's number.
  int32_t GetCurrentState() const;

 private:
  VynIntVar* stateCountCurrent_;
  VynInt* stateCountData_;
  std::vector<VynOutputFloat*> outputs_;
  std::vector<int32_t> stepCounts_;
  std::vector<int32_t> counters_;
};

/// The study's member "Output".
class VynOutputFolder : public VynOutputFolderBase {
  VYN_RUNTIME_CLASS(VynOutputFolder)

  VynOutputFolder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

  /// The owning study (when the owner is one) mirrors itself into this folder.
  void BuildOutputs();
  /// Mirrors source's members into destination; the objects created.
  int32_t BuildOutputTree(VynFolder* source, VynFolder* destination);
  /// Binds output to source and lists it; source's entry names it.
  void AttachOutput(VynOutputFloat* output, VynFloat* source);
  void AllocateSteps() override;
  void StoreStep(int32_t i) override;
  void StoreAbscissaStep(int32_t i);
  void StoreAbscissaCurrentStep();
  void StoreCurrentStep();
  /// Every output back to the step counts times its source's extents,
  /// abscissa included; outputs already in shape are left as they are.
  void ResizeToStepCounts();
  /// The first abscissa output recording source; else index 0, output kept.
  void SelectAbscissa(const VynValue* source);
  /// Throws std::out_of_range past the abscissa outputs (the index stays).
  void SelectAbscissaAt(int32_t i);
  /// Whether linear step i was stored in the current recording state.
  bool IsStepOfCurrentState(int32_t i) const;
  /// StateCountData's first extent: the steps that can hold data.
  int32_t GetRecordedStepCount() const;

  VynAbscissaFolder* GetAbscissa() const { return abscissa_; }
  const std::vector<VynOutputFloat*>& GetOutputs() const { return outputs_; }
  VynStudy* GetStudy() const { return study_; }
  int32_t GetSelectedAbscissaIndex() const { return selectedIndex_; }
  VynOutputFloat* GetSelectedAbscissa() const { return selectedOutput_; }

 private:
  /// The study's answer; false without a study.
  bool IsRecordedHere(VynFloat* value) const;
  /// The output-tree folder mirroring a model folder during a build; null when none.
  VynFolder* MirrorOf(VynFolder* folder) const;

  VynAbscissaFolder* abscissa_;
  std::vector<VynOutputFloat*> outputs_;
  VynStudy* study_ = nullptr;
  int32_t selectedIndex_ = 0;
  VynOutputFloat* selectedOutput_ = nullptr;
  /// The mirror of each model folder, kept from the start of a build (the
  /// study clears the model's marks right before) until the next one.
  std::unordered_map<VynFolder*, VynFolder*> mirrors_;
};
