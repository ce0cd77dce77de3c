/*
 * Presents a design study to the numerical solvers as a design problem and sorts its measures into
 * an objective and two constraint lists. Validation at the DesignVar moment fills those lists.
 * Each evaluation then writes the solver's design into the study's variables, runs the analysis
 * and gathers the measure values as responses. The study also sizes its output by the iteration
 * count before the run fills it row by row.
 */
#include "VynModelLib/OptStudy.h"

#include <stdexcept>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynOptStudyOprSolverData)
VYN_IMPLEMENT_CLASS(VynOptStudy)

namespace {

using M = AMemberAttributes;

// The values are compared with GetType(), so their order must follow the Type numbering of the
// measures. A kOutputFun measure takes no part in the optimisation.
enum TMeasureType : int32_t { kOutputFun = 0, kObjectiveFun, kEqualToZero, kLessThanZero, kGreaterThanZero };

}  // namespace

// Resets both counts first, so the caller's old values do not matter. It reads the measures
// directly and therefore works before the study's own constraint lists are built.
void CountConstraintMeasures(VynDesStudy* study, int32_t& equalities, int32_t& inequalities) {
  equalities = 0;
  inequalities = 0;
  auto* measures = study->GetDesignMeasures();
  for (size_t i = 0; i < measures->Size(); ++i) {
    const int32_t type = measures->GetAt(i)->GetType();
    if (type == kEqualToZero) ++equalities;
    if (type == kLessThanZero || type == kGreaterThanZero) ++inequalities;
  }
}

// ---- AOptStudyProblem ----

AOptStudyProblem::AOptStudyProblem(uint64_t designCount, uint64_t equalityCount, uint64_t inequalityCount,
                                   VynOptStudy* study)
    : COptProb(designCount, equalityCount, inequalityCount), study_(study), perturbations_(designCount, 0.0) {}

AOptStudyProblem::~AOptStudyProblem() = default;

// The base class stores the design first; the variables then take their values from design_, so
// both sides agree.
void AOptStudyProblem::SetDesign(const double* values) {
  COptProb::SetDesign(values);
  auto* variables = study_->GetDesignVariables();
  for (uint64_t i = 0; i < designCount_ && i < variables->Size(); ++i) variables->GetAt(i)->SetValue(design_[i]);
}

void AOptStudyProblem::SetDesignVariable(uint64_t i, double value) {
  COptProb::SetDesignVariable(i, value);
  auto* variables = study_->GetDesignVariables();
  if (i < variables->Size()) variables->GetAt(i)->SetValue(value);
}

// Fills the responses in the fixed order objective, equalities, inequalities. The problem was
// sized from the same two lists, so k ends at the number of outputs.
bool AOptStudyProblem::Evaluate() {
  // Counted before the analysis, so a failed evaluation counts too.
  ++evaluations_;
  study_->RunAnalysis(control_, operation_);
  outputs_[0] = study_->GetObjective() ? study_->GetObjective()->GetValue() : 0.0;
  uint64_t k = 1;
  for (VynDesMeasure* measure : study_->GetEqualities()) outputs_[k++] = measure->GetValue();
  for (VynDesMeasure* measure : study_->GetInequalities()) {
    const double value = measure->GetValue();
    // A GreaterThanZero measure of 3 holds and is passed on as -3; one of -0.5 is violated and
    // becomes 0.5.
    outputs_[k++] = measure->GetType() == kGreaterThanZero ? -value : value;
  }
  return study_->IsAnalysisCompleted();
}

// The perturbations are zero until ConfigureSolver copies in the settings, so that must happen
// before gradients are asked for.
bool AOptStudyProblem::EvaluateGradients() { return FiniteDifferenceGradients(perturbations_.data()); }

// ---- VynOptStudyOprSolverData ----

VynOptStudyOprSolverData::VynOptStudyOprSolverData(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynOprData(owner, name, std::move(attributes)) {
  objective_ = NewMember<VynFloat>({this, "Objective", M::Denied, M::DesignMeasureVar});
  constraints_ = NewMember<VynFloat>({this, "Constraints", M::Denied, M::DesignMeasureVar});
  desVars_ = NewMember<VynFloat>({this, "DesVars", M::Denied, M::DesignMeasureVar});
}

VynOptStudyOprSolverData::~VynOptStudyOprSolverData() = default;

// ---- VynOptStudy ----

VynOptStudy::VynOptStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDesStudy(owner, name, std::move(attributes)) {
  iterationStep_ = NewFloatVarMember({this, "IterationStep", M::Denied, M::DesignMeasureVar});
  iterationStep_->SetAllElements(0.0);
  maxIterationStep_ = NewIntVarMember({this, "MaxIterationStep", M::Optional, M::Const});
  // The count includes step 0: with 100, the run records the start design and at most 99
  // iterations.
  maxIterationStep_->GetData()->SetInt(100, 0);
  optimization_ = NewMember<VynOptStudyOpr>({this, "Optimization", M::Denied, M::Const});
  // The run checks for design variables, so that a model may hold none
  // while it is being written.
  GetExpectedMembers().Remove(VynDesVar::RuntimeClass());
  GetExpectedMembers().Add(VynDesVar::RuntimeClass(), 0, 0, 0);
  SetRecordsDesignVariables(true);
  GetOutput()->GetAbscissa()->AddOutputFloat(iterationStep_, nullptr);
}

VynOptStudy::~VynOptStudy() = default;

int32_t VynOptStudy::GetMaxIterationStep() const {
  int out = 0;
  maxIterationStep_->GetData()->GetInt(out, 0);
  return out;
}

void VynOptStudy::SetIterationStep(double step) { iterationStep_->SetElement(step, 0); }

bool VynOptStudy::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool answer = VynDesStudy::ValidateValuesOfMoment(moment);
  if (moment == M::DesignMeasureVar) return true;
  if (moment != M::DesignVar) return answer;
  // Cleared first because validation can run again, and the measures would otherwise be listed
  // twice.
  objective_ = nullptr;
  equalities_.clear();
  inequalities_.clear();
  auto* measures = GetDesignMeasures();
  for (size_t i = 0; i < measures->Size(); ++i) {
    VynDesMeasure* measure = measures->GetAt(i);
    switch (measure->GetType()) {
      case kObjectiveFun:
        if (objective_)
          VynErrorInObject_IncompleteCppCodedError(this,
                                                   "Multiple objectives have been specified, only one is allowed.", 5)
              .Report();
        objective_ = measure;
        break;
      case kEqualToZero:
        equalities_.push_back(measure);
        break;
      case kLessThanZero:
      case kGreaterThanZero:
        inequalities_.push_back(measure);
        break;
      default:
        break;
    }
  }
  // Tested after the loop, since the objective may stand anywhere among the measures.
  if (!objective_) VynErrorInObject_IncompleteCppCodedError(this, "Objective function is missing.", 5).Raise();
  return true;
}

VynObject* VynOptStudy::GetStepCountMember() { return maxIterationStep_; }

void VynOptStudy::ValidateTree() {
  // The output is sized by the count before any iteration could refuse it.
  if (GetMaxIterationStep() < 0)
    AErrorInObject_IntegerValueOutOfRange(maxIterationStep_, 0, true, false, 0, false, true).Raise();
  // Rows are indexed from 0 to the count minus one, the same indices the run passes to
  // SetStepIndex.
  GetOutput()->GetAbscissa()->SetStepCountFor(iterationStep_, GetMaxIterationStep());
  GetOutput()->SelectAbscissaAt(0);
  VynDesStudy::ValidateTree();
}
