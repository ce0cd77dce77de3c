#pragma once
/// Studies that evaluate designs chosen in advance: the parameter study over
/// a regular grid of the design space (VynParamStudy), over the rows of a
/// table of designs (VynParamStudy1D), and the design-evaluation study that
/// moves each design variable to the value of its paired design measure.

#include <cstdint>
#include <vector>

#include "VynModelLib/DesignStudy.h"

class VynParamStudyOpr : public VynOperation {
  VYN_RUNTIME_CLASS(VynParamStudyOpr)

  VynParamStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamStudyOpr() override;

  /// Gives the model back the design of before the last run.
  void PrepareExecute() override;
  /// Saves the design, runs the variation between OpenOutput and
  /// CloseOutput, then restores the design.
  void Execute(Control* control) override;
};

class VynParamStudyBase : public VynDesStudy {
  VYN_RUNTIME_CLASS(VynParamStudyBase)

  VynParamStudyBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamStudyBase() override;

  /// Every design variable back at its saved value (when a run saved one),
  /// then the DesignVar values updated.
  void RestoreDesign();
  /// Takes the current design as the one to restore.
  void SaveDesign();
  /// Evaluates the designs; nothing here.
  virtual void RunVariation(VynOperation::Control* control, VynOperation* operation);

  VynParamStudyOpr* GetParameterStudy() const { return operation_; }

 private:
  VynParamStudyOpr* operation_;
  std::vector<double> savedDesign_;
  bool hasSavedDesign_ = false;
};

class VynParamStudy : public VynParamStudyBase {
  VYN_RUNTIME_CLASS(VynParamStudy)

  VynParamStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamStudy() override;

  /// nStep must give one step count of at least 1 per design variable.
  void AfterLoad() override;
  /// One abscissa output per design variable, sized by its step count.
  void ValidateTree() override;
  VynObject* GetStepCountMember() override;
  void RunVariation(VynOperation::Control* control, VynOperation* operation) override;

 private:
  int32_t StepCount(int32_t dimension) const;
  void FillGrid(int32_t dimension);
  void RunGrid(int32_t dimension, VynOperation::Control* control, VynOperation* operation);

  VynIntArray* nStep_;
  int32_t designCount_ = 0;
};

class VynParamStudy1D : public VynParamStudyBase {
  VYN_RUNTIME_CLASS(VynParamStudy1D)

  VynParamStudy1D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamStudy1D() override;

  /// DesignValues must have one column per design variable.
  void AfterLoad() override;
  void ValidateTree() override;
  VynObject* GetStepCountMember() override;
  void RunVariation(VynOperation::Control* control, VynOperation* operation) override;

  int32_t GetRowCount() const { return rowCount_; }

 private:
  VynFloatVar* iterationStep_;
  VynMatrix* designValues_;
  VynSwitchVar* enforceBounds_;
  int32_t rowCount_ = 0;
};

class VynDesEvalStudyOpr : public VynOperation {
  VYN_RUNTIME_CLASS(VynDesEvalStudyOpr)

  VynDesEvalStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesEvalStudyOpr() override;

  /// Evaluates the current design, records it and moves each design
  /// variable to its design measure's value within the bounds.
  void Execute(Control* control) override;
};

class VynDesEvalStudy : public VynDesStudy {
  VYN_RUNTIME_CLASS(VynDesEvalStudy)

  VynDesEvalStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDesEvalStudy() override;

  /// As many design measures as design variables.
  void AfterLoad() override;
  /// One update of the design (what UpdateDesign runs).
  void UpdateDesign(VynOperation::Control* control, VynOperation* operation);

 private:
  VynDesEvalStudyOpr* operation_;
};
