#pragma once
/// The design study base: a study that applies design values to the model,
/// runs its Analysis sequence (operations of other studies), evaluates its
/// design measures and records one row per design. Its subclasses choose the
/// designs (parameter grids and tables, design updates, optimisation).

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>

#include "VynModelLib/DesignVariables.h"
#include "VynStd/OpGeneral.h"
#include "VynStd/Study.h"

class VynFileVar;

class VynDesStudy : public VynStudy {
  VYN_RUNTIME_CLASS(VynDesStudy)

  VynDesStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesStudy() override;

  /// The study's after-load set-up: the log file opened when the model
  /// names one, the pick lists counted, the design-measure handler attached.
  void AfterLoad() override;
  /// Classifies the model's unmarked floats once, then builds the output.
  void ValidateTree() override;
  bool IsRecorded(const VynValue* value) const override;

  /// One design evaluation: the DesignVar values, the Analysis sequence, the
  /// design measures. A user message thrown by the analysis is printed with
  /// "Incomplete analysis has been terminated." and clears the completed flag.
  virtual void RunAnalysis(VynOperation::Control* control, VynOperation* operation);

  VynPick<VynDesVar, VynPick_PickPolicy<VynDesVar>>* GetDesignVariables();
  VynPick<VynDesMeasure, VynPick_PickPolicy<VynDesMeasure>>* GetDesignMeasures();
  int32_t GetDesignVariableCount() const { return designVariableCount_; }
  int32_t GetDesignMeasureCount() const { return designMeasureCount_; }
  bool IsAnalysisCompleted() const { return analysisCompleted_; }
  bool RecordsDesignVariables() const { return recordsDesignVariables_; }
  int32_t GetDesignStep() const { return designStep_; }
  /// The log stream; null when the model names no log file.
  std::ofstream* GetLogStream() const { return log_.get(); }
  VynFileVar* GetLogFile() const { return logFile_; }
  VynOperationSequence* GetAnalysis() const { return analysis_; }
  AExpressionHandler* GetDesignMeasureHandler() const { return measureHandler_.get(); }

  /// "Save design" and "Load design" (design-value files).
  void SaveDesign(const char* path);
  void LoadDesign(const char* path);
  /// Reads name-value pairs and applies those within bounds; prints the
  /// counts and one message per design variable.
  void ReadDesignValues(std::istream& in);

 protected:
  void SetRecordsDesignVariables(bool on) { recordsDesignVariables_ = on; }
  void SetDesignStep(int32_t step) { designStep_ = step; }

 private:
  void WriteDesignList(std::ostream& out);
  void WriteDesignAssignments(std::ostream& out);

  VynFileVar* logFile_;
  VynOperationSequence* analysis_;
  VynPick<VynDesVar, VynPick_PickPolicy<VynDesVar>>* designVariables_;
  VynPick<VynDesMeasure, VynPick_PickPolicy<VynDesMeasure>>* designMeasures_;
  std::unique_ptr<AExpressionHandler> measureHandler_;
  std::unique_ptr<std::ofstream> log_;
  int32_t designVariableCount_ = 0;
  int32_t designMeasureCount_ = 0;
  int32_t designStep_ = 0;
  bool analysisCompleted_ = false;
  bool recordsDesignVariables_ = false;
};

/// Checks that the study has design variables and, when bounds are
/// required, that each has Min and Max given in the model; reports on
/// operation (the study when null).
void CheckDesignVariables(VynDesStudy* study, VynOperation* operation, bool requireBounds);

/// Enters "Save design" and "Load design" into VynDesStudy's class
/// operations; later calls do nothing.
void RegisterDesignStudyClassOperations();

/// The output marks of the design studies: every float of the tree below
/// root without a mark yet becomes recorded (1) when it is a design
/// quantity, else not recorded (2); output-function values stay recorded.
void MarkDesignOutput(VynFolder* root);
inline constexpr int32_t kOutputMarkRecorded = 1;
inline constexpr int32_t kOutputMarkNotRecorded = 2;
