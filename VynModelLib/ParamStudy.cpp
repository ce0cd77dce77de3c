/*
 * Runs a model's analysis for a series of design variable values and records the outputs of each
 * run. An operation finds its study through its owner and brackets the work; the parameter
 * operation also saves the design before the run and restores it afterwards. The studies differ in
 * where the values come from: a regular grid over all variables, the rows of a table, or the
 * design measures of a single analysis. The two parameter studies set the variables before each
 * analysis, while the design update sets them after it and keeps the result. In all three, the
 * output variables are updated before the step is finished.
 */
#include "VynModelLib/ParamStudy.h"

#include <algorithm>
#include <stdexcept>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/OperationHost.h"
#include "VynScript/SwitchValue.h"

VYN_IMPLEMENT_CLASS(VynParamStudyOpr)
VYN_IMPLEMENT_CLASS(VynParamStudyBase)
VYN_IMPLEMENT_CLASS(VynParamStudy)
VYN_IMPLEMENT_CLASS(VynParamStudy1D)
VYN_IMPLEMENT_CLASS(VynDesEvalStudyOpr)
VYN_IMPLEMENT_CLASS(VynDesEvalStudy)

namespace {

// Fixes the last attribute to Normal, so the member declarations in this file differ only in
// initialisation and evaluation moment.
AMemberDeclaration Declare(VynFolder* owner, const char* name, TInitialisation initialisation,
                           TEvaluationMoment moment) {
  return {owner, name, initialisation, moment, AMemberAttributes::Normal};
}

// A type 5 error about a study member, thrown.
[[noreturn]] void ThrowMemberError(VynObject* on, const char* text) {
  // Raise must not come back: the function is declared noreturn, so returning from it would be
  // undefined behaviour. Callers rely on this and have no return after a failed check.
  VynErrorInObject_IncompleteCppCodedError(on, text, 5).Raise();
}

void AnnounceSteps(VynOperation::Control* control, int32_t count) {
  // A run without a control has nobody to tell the step count to, and goes on without announcing
  // it.
  if (control) GetOperationHost().SetSubStepCount(control, count);
}

}  // namespace

// ---- VynParamStudyOpr ----

VynParamStudyOpr::VynParamStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)) {}

VynParamStudyOpr::~VynParamStudyOpr() = default;

// An error thrown during a run skips the restore at the end of Execute and leaves the variables at
// some varied value. Restoring here first means the next SaveDesign does not take that value for
// the design.
void VynParamStudyOpr::PrepareExecute() {
  if (auto* study = dynamic_cast<VynParamStudyBase*>(GetOwner())) study->RestoreDesign();
}

// With an owner of another kind it returns before BeginOperation, so no operation is left open.
// The design must be saved before RunVariation, which overwrites the variables, and restored only
// after the output is closed.
void VynParamStudyOpr::Execute(Control* control) {
  auto* study = dynamic_cast<VynParamStudyBase*>(GetOwner());
  if (!study) return;
  BeginOperation(control, "Parameter Study");
  study->SaveDesign();
  study->OpenOutput(this);
  study->RunVariation(control, this);
  study->CloseOutput();
  study->RestoreDesign();
  EndOperation(control, nullptr);
}

// ---- VynParamStudyBase ----

VynParamStudyBase::VynParamStudyBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDesStudy(owner, name, std::move(attributes)) {
  operation_ =
      NewMember<VynParamStudyOpr>(Declare(this, "ParameterStudy", AMemberAttributes::Denied, AMemberAttributes::Const));
}

VynParamStudyBase::~VynParamStudyBase() = default;

void VynParamStudyBase::SaveDesign() {
  auto* variables = GetDesignVariables();
  // Resizing to the current number of variables replaces an earlier save completely.
  savedDesign_.resize(variables->Size());
  for (size_t i = 0; i < variables->Size(); ++i) savedDesign_[i] = variables->GetAt(i)->GetValue();
  hasSavedDesign_ = true;
}

// Does nothing until a design has been saved. The flag stays set afterwards, so the same values
// can be put back again, as happens after a run and once more before the next.
void VynParamStudyBase::RestoreDesign() {
  if (!hasSavedDesign_) return;
  auto* variables = GetDesignVariables();
  // Takes the smaller count in case the number of variables has changed since the save; variables
  // beyond it keep their values.
  const size_t count = std::min(savedDesign_.size(), variables->Size());
  for (size_t i = 0; i < count; ++i) variables->GetAt(i)->SetValue(savedDesign_[i]);
  UpdateDesignVariables();
}

// The base study varies nothing: without an override, Execute opens and closes the output around
// no steps.
void VynParamStudyBase::RunVariation(VynOperation::Control*, VynOperation*) {}

// ---- VynParamStudy ----

VynParamStudy::VynParamStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamStudyBase(owner, name, std::move(attributes)) {
  nStep_ = NewMember<VynIntArray>(Declare(this, "nStep", AMemberAttributes::Obligatory, AMemberAttributes::Const));
}

VynParamStudy::~VynParamStudy() = default;

// Does no range check. The dimension is the index of a design variable, and AfterLoad makes sure
// nStep has one element for each.
int32_t VynParamStudy::StepCount(int32_t dimension) const { return nStep_->GetData()->GetIntData()[dimension]; }

// The element count is compared first, because the loop then reads one element per variable. A
// step count of 1 is allowed and holds the variable at its minimum.
void VynParamStudy::AfterLoad() {
  VynParamStudyBase::AfterLoad();
  const int32_t count = GetDesignVariableCount();
  if (nStep_->GetData()->GetNumberOfElements() != count)
    ThrowMemberError(nStep_, "Number of elements in nStep must be the same as number of design variables.");
  for (int32_t i = 0; i < count; ++i)
    if (StepCount(i) < 1)
      ThrowMemberError(nStep_, "The number of parameter variation steps must be a positve integer larger than 0.");
}

VynObject* VynParamStudy::GetStepCountMember() { return nStep_; }

void VynParamStudy::ValidateTree() {
  VynAbscissaFolder* abscissa = GetOutput()->GetAbscissa();
  auto* variables = GetDesignVariables();
  int32_t added = 0;
  // Gives each design variable its own abscissa output. Step counts are stored at the number of
  // outputs accepted so far, not at the variable's index. The check after the loop demands that
  // all were accepted, which keeps output d paired with variable d, as RunGrid needs.
  for (size_t i = 0; i < variables->Size(); ++i) {
    VynDesVar* variable = variables->GetAt(i);
    if (!abscissa->AddOutputFloat(variable->GetVal(), variable->GetName().CStr())) continue;
    abscissa->SetStepCountAt(added, StepCount(static_cast<int32_t>(i)));
    ++added;
  }
  if (added != static_cast<int32_t>(variables->Size()))
    ThrowMemberError(this, "Ouptut configuration error in VynParamStudy.");
  GetOutput()->SelectAbscissaAt(0);
  VynParamStudyBase::ValidateTree();
}

// Works in two passes. FillGrid first records the variable values of the whole grid without any
// analysis, then RunGrid reads them back and analyses each point. The total is the product of the
// step counts, so 3 and 4 steps announce 12.
void VynParamStudy::RunVariation(VynOperation::Control* control, VynOperation* operation) {
  CheckDesignVariables(this, operation, true);
  FillGrid(0);
  OpenOutput(operation);
  int32_t total = 1;
  for (int32_t d = 0; d < GetDesignVariableCount(); ++d) total *= StepCount(d);
  AnnounceSteps(control, total);
  designCount_ = 0;
  RunGrid(0, control, operation);
}

void VynParamStudy::FillGrid(int32_t dimension) {
  VynDesVar* variable = GetDesignVariables()->GetAt(static_cast<size_t>(dimension));
  const int32_t k = StepCount(dimension);
  const double min = variable->GetMin();
  // The steps include both limits: minimum 2, maximum 10 and 5 steps give h = 8 / 4 = 2 and the
  // values 2, 4, 6, 8, 10. A single step would divide by zero, so h is 0 and only the minimum is
  // used.
  const double h = k > 1 ? (variable->GetMax() - min) / (k - 1) : 0.0;
  const bool last = dimension == GetDesignVariableCount() - 1;
  for (int32_t i = 0; i < k; ++i) {
    variable->SetValue(min + i * h);
    SetStepIndex(dimension, i);
    // Only the innermost dimension records a point, because only there have all variables and step
    // indices been set.
    if (!last) {
      FillGrid(dimension + 1);
      continue;
    }
    UpdateOutputVariables();
    FinishStep(false);
  }
}

// Goes through the grid depth first with the last variable changing fastest. With 2 and 3 steps
// the index pairs run (0,0), (0,1), (0,2), (1,0), (1,1), (1,2).
void VynParamStudy::RunGrid(int32_t dimension, VynOperation::Control* control, VynOperation* operation) {
  VynDesVar* variable = GetDesignVariables()->GetAt(static_cast<size_t>(dimension));
  VynAbscissaFolder* abscissa = GetOutput()->GetAbscissa();
  const VynOutputFloat* grid = abscissa->GetAbscissaOutputs()[static_cast<size_t>(dimension)];
  const int32_t k = StepCount(dimension);
  const bool last = dimension == GetDesignVariableCount() - 1;
  for (int32_t i = 0; i < k; ++i) {
    // The index has to be set before the value is read, since CurrentStepIndex decides which
    // element is taken. Deeper indices may still stand where an earlier pass left them. FillGrid
    // gave this variable the same value at all of those points, so the read does not depend on
    // them.
    SetStepIndex(dimension, i);
    variable->SetValue(grid->GetData()->GetDoubleData()[abscissa->CurrentStepIndex()]);
    if (!last) {
      RunGrid(dimension + 1, control, operation);
      continue;
    }
    // Steps begin and end only at the innermost level, so their number matches the announced
    // product.
    operation->BeginStep(control, nullptr);
    RunAnalysis(control, operation);
    UpdateOutputVariables();
    FinishStep(true);
    operation->EndStep(control, nullptr, true);
    ++designCount_;
  }
}

// ---- VynParamStudy1D ----

VynParamStudy1D::VynParamStudy1D(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamStudyBase(owner, name, std::move(attributes)) {
  iterationStep_ = NewMember<VynFloatVar>(
      Declare(this, "IterationStep", AMemberAttributes::Denied, AMemberAttributes::DesignMeasureVar));
  iterationStep_->SetAllElements(0.0);
  designValues_ =
      NewMember<VynMatrix>(Declare(this, "DesignValues", AMemberAttributes::Obligatory, AMemberAttributes::Const));
  enforceBounds_ =
      NewMember<VynSwitchVar>(Declare(this, "EnforceBounds", AMemberAttributes::Optional, AMemberAttributes::Const));
  SetRecordsDesignVariables(true);
  // The row number serves as the abscissa, since the table rows need not be evenly spaced or
  // sorted in any variable.
  GetOutput()->GetAbscissa()->AddOutputFloat(iterationStep_, nullptr);
}

VynParamStudy1D::~VynParamStudy1D() = default;

void VynParamStudy1D::AfterLoad() {
  VynParamStudyBase::AfterLoad();
  const AData* data = designValues_->GetData();
  // The dimension count is tested first, so the column count is only asked of a true
  // two-dimensional table. Each row is one design, with a column per variable.
  if (data->GetNumberOfDimensions() != 2 || data->GetDimension(1) != GetDesignVariableCount())
    ThrowMemberError(designValues_,
                     "Number of columns in DesignValues must be the same as number of design variables.");
  rowCount_ = data->GetDimension(0);
}

VynObject* VynParamStudy1D::GetStepCountMember() { return designValues_; }

void VynParamStudy1D::ValidateTree() {
  // Uses the row count that AfterLoad stored, so AfterLoad must have run before.
  GetOutput()->GetAbscissa()->SetStepCountFor(iterationStep_, rowCount_);
  GetOutput()->SelectAbscissaAt(0);
  VynParamStudyBase::ValidateTree();
}

void VynParamStudy1D::RunVariation(VynOperation::Control* control, VynOperation* operation) {
  const bool enforce = enforceBounds_->IsOn();
  auto* variables = GetDesignVariables();
  const size_t columns = variables->Size();
  // The table and step pointers are taken once and used for all rows, so the storage behind them
  // must stay in place during the analyses.
  const double* table = designValues_->GetData()->GetDoubleData();
  double* step = iterationStep_->GetData()->GetDoubleData();
  const int32_t stepElements = iterationStep_->GetData()->GetNumberOfElements();
  AnnounceSteps(control, rowCount_);
  for (int32_t i = 0; i < rowCount_; ++i) {
    operation->BeginStep(control, nullptr);
    for (int32_t e = 0; e < stepElements; ++e) step[e] = i;
    SetStepIndex(0, i);
    for (size_t k = 0; k < columns; ++k) {
      VynDesVar* variable = variables->GetAt(k);
      // The table lies row by row: with 3 columns, row 2 and column 1 is element 2 * 3 + 1 = 7.
      double c = table[static_cast<size_t>(i) * columns + k];
      // With bounds enforced, a value outside the limits is moved to the nearer one: for limits 0
      // and 5, a 7 becomes 5 and a -1 becomes 0. Otherwise the table value is used as it is.
      if (enforce) {
        if (variable->GetMin() > c)
          c = variable->GetMin();
        else if (variable->GetMax() < c)
          c = variable->GetMax();
      }
      variable->SetValue(c);
    }
    RunAnalysis(control, operation);
    UpdateOutputVariables();
    FinishStep(true);
    operation->EndStep(control, nullptr, true);
  }
}

// ---- VynDesEvalStudyOpr ----

VynDesEvalStudyOpr::VynDesEvalStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOperation(owner, name, std::move(attributes)) {}

VynDesEvalStudyOpr::~VynDesEvalStudyOpr() = default;

// Unlike the parameter study, this saves and restores nothing: the values from UpdateDesign remain
// as the new design.
void VynDesEvalStudyOpr::Execute(Control* control) {
  auto* study = dynamic_cast<VynDesEvalStudy*>(GetOwner());
  if (!study) return;
  BeginOperation(control, "Design Update Study");
  study->UpdateDesign(control, this);
  EndOperation(control, nullptr);
}

// ---- VynDesEvalStudy ----

VynDesEvalStudy::VynDesEvalStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDesStudy(owner, name, std::move(attributes)) {
  operation_ =
      NewMember<VynDesEvalStudyOpr>(Declare(this, "UpdateDesign", AMemberAttributes::Denied, AMemberAttributes::Const));
}

VynDesEvalStudy::~VynDesEvalStudy() = default;

void VynDesEvalStudy::AfterLoad() {
  VynDesStudy::AfterLoad();
  // UpdateDesign assigns measure i to variable i, so the two lists must have the same length.
  if (GetDesignMeasureCount() != GetDesignVariableCount())
    ThrowMemberError(this,
                     "There must be the same number of design variable (VynDesVar) and design measures "
                     "(VynDesMeasure) in this type study.");
}

// Makes one update, not an iteration to convergence. The analysis has to run before the measures
// are read, as they supply the new variable values, each limited to its variable's range.
void VynDesEvalStudy::UpdateDesign(VynOperation::Control* control, VynOperation* operation) {
  OpenOutput(operation);
  SetDesignStep(0);
  AnnounceSteps(control, 1);
  operation->BeginStep(control, nullptr);
  RunAnalysis(control, operation);
  auto* variables = GetDesignVariables();
  auto* measures = GetDesignMeasures();
  const size_t count = std::min(variables->Size(), measures->Size());
  for (size_t i = 0; i < count; ++i) {
    VynDesVar* variable = variables->GetAt(i);
    const double v = measures->GetAt(i)->GetValue();
    // A measure that is not a number fails both comparisons and is applied.
    const double value =
        v < variable->GetMin() ? variable->GetMin() : (v > variable->GetMax() ? variable->GetMax() : v);
    variable->SetValue(value);
  }
  // Comes after the assignments, so the output variables are updated with the new design already
  // in place.
  UpdateOutputVariables();
  FinishStep(true);
  operation->EndStep(control, nullptr, true);
  SetDesignStep(GetDesignStep() + 1);
  CloseOutput();
}
