/*
 * Evaluates one design at a time and decides which values of the model are recorded for it. After
 * loading, the study opens its log and counts its design variables and measures; validation then
 * marks the floats of the whole model, and IsRecorded consults these marks. RunAnalysis applies
 * the design variables, executes the Analysis sequence and updates the measures, in that order.
 * CheckDesignVariables lets an operation test the variables beforehand.
 */
#include "VynModelLib/DesignStudy.h"

#include <cstring>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/OperationHost.h"
#include "VynScript/VynMainFolder.h"
#include "base/LogStream.h"
#include "base/UsrMsg.h"

VYN_IMPLEMENT_CLASS(VynDesStudy)

namespace {

constexpr const char* kIncompleteAnalysis = "Incomplete analysis has been terminated.";

bool IsOwnVal(const VynValue* value, const char* name) { return std::strcmp(value->GetName().CStr(), name) == 0; }

// The value is the Val of one of the picked objects.
template <class Pick>
bool IsValOfPicked(const VynValue* value, Pick* pick) {
  const VynFolder* owner = value->GetOwner();
  if (!owner || !IsOwnVal(value, "Val")) return false;
  // Compares owners by identity, so a Val in an object that was not picked does not count, even if
  // that object has the same class.
  for (size_t i = 0; i < pick->Size(); ++i)
    if (static_cast<const VynFolder*>(pick->GetAt(i)) == owner) return true;
  return false;
}

}  // namespace

VynDesStudy::VynDesStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynStudy(owner, name, std::move(attributes)) {
  RegisterDesignStudyClassOperations();
  logFile_ = NewFileVarMember(
      {this, "LogFile", AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal});
  analysis_ = NewMember<VynOperationSequence>(
      {this, "Analysis", AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal});
  // The analysis may be empty: then only the design measures are evaluated.
  analysis_->GetExpectedMembers().Remove(VynOperation::RuntimeClass());
  analysis_->GetExpectedMembers().Add(VynOperation::RuntimeClass(), 0, 0, 0);
  GetExpectedMembers().Add(VynDesVar::RuntimeClass(), 1, 0, 0);
  GetExpectedMembers().Add(VynDesMeasure::RuntimeClass(), 1, 0, 0);
  designVariables_ = new VynPick<VynDesVar, VynPick_PickPolicy<VynDesVar>>(this);
  designMeasures_ = new VynPick<VynDesMeasure, VynPick_PickPolicy<VynDesMeasure>>(this);
  measureHandler_ = std::make_unique<AExpressionHandler>(AMemberAttributes::DesignMeasureVar, this, GetDesignHandler());
}

// The handler was built with this study and the base's design handler, so it is released here,
// while both still exist.
VynDesStudy::~VynDesStudy() {
  log_.reset();
  measureHandler_.reset();
}

VynPick<VynDesVar, VynPick_PickPolicy<VynDesVar>>* VynDesStudy::GetDesignVariables() {
  designVariables_->RefreshIfStale();
  return designVariables_;
}

VynPick<VynDesMeasure, VynPick_PickPolicy<VynDesMeasure>>* VynDesStudy::GetDesignMeasures() {
  designMeasures_->RefreshIfStale();
  return designMeasures_;
}

void VynDesStudy::AfterLoad() {
  VynStudy::AfterLoad();
  if (logFile_->IsDefinedInModel()) {
    // Closes an earlier stream before the file is opened again, since opening truncates it. A
    // repeated load thus starts an empty log.
    log_.reset();
    const std::string name(logFile_->GetData()->GetFileName(0).Str());
    // A stream that fails to open stays failed; the study that writes to it
    // reports it.
    log_ = std::make_unique<std::ofstream>(name, std::ios::out | std::ios::trunc);
  }
  designVariables_->Refresh();
  designMeasures_->Refresh();
  // The counts are a snapshot taken right after the refresh. Later refreshes through the getters
  // do not change them.
  designVariableCount_ = static_cast<int32_t>(designVariables_->Size());
  designMeasureCount_ = static_cast<int32_t>(designMeasures_->Size());
  RegisterHandlerObjects(measureHandler_.get());
}

void VynDesStudy::ValidateTree() {
  VynFolder* root = this;
  while (root->GetOwner()) root = root->GetOwner();
  // Marking starts at the topmost folder because design quantities may lie outside this study. It
  // precedes the base call, which needs the marks when it builds the output.
  MarkDesignOutput(root);
  VynStudy::ValidateTree();
}

bool VynDesStudy::IsRecorded(const VynValue* value) const {
  // A not-recorded mark overrules everything below. A recorded mark does not settle the matter:
  // the value must still pass one of the next tests or the base's own.
  if (value->GetOutputMark() == kOutputMarkNotRecorded) return false;
  if (value->GetMemberAttributes().GetEvalMoment() == AMemberAttributes::DesignMeasureVar) return true;
  // The getters may refresh stale picks and are therefore not const, though the question asked
  // here is.
  auto* self = const_cast<VynDesStudy*>(this);
  if (IsValOfPicked(value, self->GetDesignMeasures())) return true;
  if (recordsDesignVariables_ && IsValOfPicked(value, self->GetDesignVariables())) return true;
  return VynStudy::IsRecorded(value);
}

void VynDesStudy::RunAnalysis(VynOperation::Control* control, VynOperation*) {
  UpdateDesignVariables();
  analysisCompleted_ = true;
  // Tells a user's interrupt from a failed analysis. If the count was 4 before the run and is 5 in
  // the handler, the message is thrown on and the measures are not updated; if it is still 4, only
  // this design is given up.
  const uint64_t terminations = VynOperation::GetTerminationCount();
  try {
    analysis_->Execute(control);
  } catch (const AUsrIO::AStdUsrMsg& message) {
    // A user's interrupt inside the analysis stops the whole study, not
    // only this design.
    if (VynOperation::GetTerminationCount() != terminations) throw;
    {
      LogStream log(message.GetChannel());
      message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
    }
    LogStream(message.GetChannel()) << kIncompleteAnalysis << "\n";
    analysisCompleted_ = false;
    // The exception left the sequence midway, so the controls are unwound to the one this call was
    // given before the study goes on.
    GetOperationHost().UnwindControlsTo(control);
  }
  // Runs after an incomplete analysis too, so callers have to ask IsAnalysisCompleted before
  // relying on the measures.
  measureHandler_->Update();
}

void CheckDesignVariables(VynDesStudy* study, VynOperation* operation, bool requireBounds) {
  VynObject* reportOn = operation ? static_cast<VynObject*>(operation) : study;
  auto* variables = study->GetDesignVariables();
  variables->Refresh();
  if (variables->Size() == 0)
    AErrorInDesignStudy_OptimizationFailed(
        reportOn, "No design variables to optimize. Add VynDesVar to the optimization study.", 5)
        .Report();
  if (!requireBounds) return;
  // Every variable is examined before the final error, so one run names all missing bounds. If two
  // of five variables lack a bound, two messages come first and then a single error for the
  // operation.
  bool failed = false;
  for (size_t i = 0; i < variables->Size(); ++i) {
    VynDesVar* variable = variables->GetAt(i);
    const bool hasMin = variable->GetMinValue()->IsDefinedInModel();
    const bool hasMax = variable->GetMaxValue()->IsDefinedInModel();
    if (hasMin && hasMax) continue;
    const char* detail = !hasMin && !hasMax ? "Upper bound (Max) and lower bound (Min) are missing."
                         : !hasMax          ? "Upper bound (Max) is missing."
                                            : "Lower bound (Min) missing.";
    AErrorInDesignStudy_DesVarBoundsNotUserDefined(variable, detail, 4).Report();
    failed = true;
  }
  if (failed)
    AErrorInDesignStudy_OptimizationFailed(
        reportOn,
        "This optimization operation requires the design domain to be limitted by the design variable bounds.", 5)
        .Report();
}

void MarkDesignOutput(VynFolder* root) {
  std::vector<VynValue*> values;
  VynMainFolder::CollectValuesOfTree(root, values);
  const VynRuntimeClass* floatClass = VynFloat::RuntimeClass();
  for (VynValue* value : values) {
    // A float that already has a mark keeps it, so running this again, or from a second design
    // study, changes nothing for it.
    if (!value->IsKindOf(floatClass) || value->GetOutputMark() != 0) continue;
    const VynFolder* owner = value->GetOwner();
    // Any float directly inside a design variable or measure counts as a design quantity, whereas
    // an output function contributes only its Val.
    const bool design = value->GetMemberAttributes().GetEvalMoment() == AMemberAttributes::DesignMeasureVar ||
                        IsVynDesMeasure(owner) || IsVynDesVar(owner);
    const bool outputFunction = owner && owner->IsKindOf(VynOutputFun::RuntimeClass()) && IsOwnVal(value, "Val");
    value->SetOutputMark(design || outputFunction ? kOutputMarkRecorded : kOutputMarkNotRecorded);
  }
}
