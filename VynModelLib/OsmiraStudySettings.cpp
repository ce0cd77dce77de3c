// The recruitment criterion settings and their term folders, with the checks
// that refuse settings no criterion could work with.
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/OsmiraStudyOpr.h"
#include "VynModelLib/VynOprSetOptim.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynOprSetMuscleRecruitmentNormalization)
VYN_IMPLEMENT_CLASS(VynOprSetMuscleRecruitment)

namespace {

using M = AMemberAttributes;

// Puts the state of the given value from the class's own list into element 0.
void SetState(VynEnum* value, VynEnumState* const* states, int32_t stateValue) {
  // The state list ends with a null entry, and a null list leaves the value as it was. A state
  // value that is not in the list also changes nothing and reports nothing. The loop does not stop
  // at a match, so if two states shared a value, the later one would stand.
  for (VynEnumState* const* s = states; s != nullptr && *s != nullptr; ++s)
    if ((*s)->GetValue() == stateValue) value->GetData()->SetAt(*s, 0);
}

// Reads element 0 without looking at the element count, so the setting must already hold a value.
// The constructors below give each setting read this way a default when they create it.
double DoubleOf(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

bool IsOn(const VynSwitchVar* value) { return value->IsOn(); }

// A string setting without elements reads as an empty string, so callers need no separate test for
// a search name that was not set.
std::string StringOf(const VynStringVar* value) {
  if (value->GetData()->GetNumberOfElements() < 1) return std::string();
  return std::string(value->GetData()->GetElement(0).Str());
}

// An empty state name means no state is chosen and gives -1. That matches none of the TType values
// 0 to 5, so the type-specific checks further down are then skipped.
int32_t StateValueOf(const VynEnum* value) { return value->GetStateName().Length() > 0 ? value->GetValue() : -1; }

// Puts the report on the folder that is passed in, not on one of its members. The single-setting
// checks on Power and the refinement steps name their member instead.
void Indeterminate(const VynObject* owner, const char* text) {
  AErrorMuscSystem_MuscleRecruitmentProblemIndeterminate(owner, text).Raise();
}

}  // namespace

// ---- VynOprSetMuscleRecruitmentNormalization ----

VynOprSetMuscleRecruitmentNormalization::VynOprSetMuscleRecruitmentNormalization(VynFolder* owner, ACollectedStr name,
                                                                                 AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumMuscleRecruitmentNormalizationType>({this, "Type", M::Optional, M::Const, M::Normal});
  // State value 1 is put in at construction, so GetType has an answer even when the optional
  // member is left out of the model.
  SetState(type_, VynEnumMuscleRecruitmentNormalizationType::Table(), 1);
  weight_ = NewSettingVar(this, "Weight", 1.0);
  lowerLimit_ = NewSettingVar(this, "LowerLimit", 1.0);
  nfactorSearchName_ = NewStringVarMember({this, "Nfactor_SearchName", M::Optional, M::Const, M::Normal});
  weightSearchName_ = NewStringVarMember({this, "Weight_SearchName", M::Optional, M::Const, M::Normal});
}

VynOprSetMuscleRecruitmentNormalization::~VynOprSetMuscleRecruitmentNormalization() = default;

// The inherited check runs first, whatever the moment, and its result is returned unchanged. This
// class refuses a value by raising an error, never through the return value. Its own check waits
// for the Const moment, the one at which these settings are declared to be evaluated. A weight of
// exactly 0 passes here.
bool VynOprSetMuscleRecruitmentNormalization::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynOprSetMechSolver::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return inherited;
  if (GetWeight() < 0.0)
    VynErrorInObject_IncompleteCppCodedError(
        weight_, "Weight factor for a muscle recruitment criterion term must be nonnegative.", 5)
        .Raise();
  return inherited;
}

// Writes all elements, while GetWeight reads only the first. The criterion calls this right after
// creating a term, replacing the 1.0 from the term's own constructor.
void VynOprSetMuscleRecruitmentNormalization::SetDefaultWeight(double weight) { weight_->SetAllElements(weight); }
int32_t VynOprSetMuscleRecruitmentNormalization::GetType() const { return StateValueOf(type_); }
double VynOprSetMuscleRecruitmentNormalization::GetWeight() const { return DoubleOf(weight_); }
double VynOprSetMuscleRecruitmentNormalization::GetLowerLimit() const { return DoubleOf(lowerLimit_); }
std::string VynOprSetMuscleRecruitmentNormalization::GetNfactorSearchName() const {
  return StringOf(nfactorSearchName_);
}
std::string VynOprSetMuscleRecruitmentNormalization::GetWeightSearchName() const { return StringOf(weightSearchName_); }

// ---- VynOprSetMuscleRecruitment ----

VynOprSetMuscleRecruitment::VynOprSetMuscleRecruitment(VynFolder* owner, ACollectedStr name,
                                                       AMemberAttributes attributes)
    : VynOprSetMechSolver(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumMuscleRecruitmentType>({this, "Type", M::Optional, M::Const, M::Normal});
  // The defaults have to pass the checks in ValidateValuesOfMoment together: Polynomial with Power
  // 3.0 lies within 2.0 to 5.0, and the bounds 0.0 and 1.0 are in order. Changing one default
  // means checking it against the others.
  SetState(type_, VynEnumMuscleRecruitmentType::Table(), MR_Polynomial);
  power_ = NewSettingVar(this, "Power", 3.0);
  upperBoundOnOff_ = NewSettingSwitch(this, "UpperBoundOnOff", true);
  upperBound_ = NewSettingVar(this, "UpperBound", 1.0);
  lowerBoundOnOff_ = NewSettingSwitch(this, "LowerBoundOnOff", false);
  lowerBound_ = NewSettingVar(this, "LowerBound", 0.0);
  // The order is fixed by the accessors in the header, which pick terms by index: PrimaryTerm is
  // terms_[0] and LowerBoundVar is terms_[4]. Names and weights are parallel arrays, so a
  // reordering must change both arrays and the accessors.
  const char* termNames[] = {"PrimaryTerm", "AuxLinearTerm", "AuxQuadraticTerm", "UpperBoundVar", "LowerBoundVar"};
  // Both auxiliary terms start with weight 0. Choosing MR_MinMaxAux without giving at least one of
  // them a weight is therefore refused by the check below.
  const double weights[] = {1.0, 0.0, 0.0, 1.0, 1.0};
  for (int i = 0; i < 5; ++i) {
    terms_[i] =
        NewMember<VynOprSetMuscleRecruitmentNormalization>({this, termNames[i], M::Optional, M::Const, M::Normal});
    terms_[i]->SetDefaultWeight(weights[i]);
  }
  iterativeRefinementSteps_ = NewIntVarMember({this, "IterativeRefinementSteps", M::Optional, M::Const, M::Normal});
  // The value comes first and the element index second, so this sets one refinement step in
  // element 0.
  iterativeRefinementSteps_->GetData()->SetInt(1, 0);
  newRecruitmentSolversOnOff_ = NewSettingSwitch(this, "NewRecruitmentSolversOnOff", true);
  multifrontalCholeskyOnOff_ = NewSettingSwitch(this, "MultifrontalCholeskyOnOff", false);
}

VynOprSetMuscleRecruitment::~VynOprSetMuscleRecruitment() = default;

// The bound checks hold whatever the switches say: a switch may be turned on
// later without the values being looked at again.
bool VynOprSetMuscleRecruitment::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynOprSetMechSolver::ValidateValuesOfMoment(moment);
  if (moment != M::Const) return inherited;
  // Stricter than the term's own check, which lets 0 through: a primary term with weight 0 is
  // refused here, while the other terms may have it.
  if (PrimaryTerm()->GetWeight() <= 0.0) Indeterminate(this, "PrimaryTerm.Weight must be positive");
  if (GetUpperBound() <= 0.0) Indeterminate(this, "Upper bound must be positive");
  // Comparing with exactly 0 is enough, since each term folder refuses a negative weight itself.
  // Weights 0 and 0.001 pass; 0 and 0 do not.
  if (GetType() == MR_MinMaxAux && AuxLinearTerm()->GetWeight() == 0.0 && AuxQuadraticTerm()->GetWeight() == 0.0)
    Indeterminate(this,
                  "For MR_MinMaxAux recruitment either AuxLinearTerm.Weight or AuxQuadraticTerm.Weight should be "
                  "positive.");
  // Both ends of the range are allowed, and Power is looked at for this type only. A Power of 1.0
  // is refused with MR_Polynomial but passes with MR_Quadratic.
  if (GetType() == MR_Polynomial && (GetPower() < 2.0 || GetPower() > 5.0))
    VynErrorInObject_IncompleteCppCodedError(power_, "The Polynomial criterion allows only Power values of 2.0..5.0", 5)
        .Raise();
  if (GetIterativeRefinementSteps() < 0)
    VynErrorInObject_IncompleteCppCodedError(iterativeRefinementSteps_,
                                             "The number of iterative refinement steps must be non-negative", 5)
        .Raise();
  // Equal bounds are refused too, as they would leave no room between them: lower 1.0 with upper
  // 1.0 fails, while the default 0.0 with 1.0 passes.
  if (GetLowerBound() >= GetUpperBound()) Indeterminate(this, "Lower bound must be less than upper bound");
  if (GetLowerBound() < 0.0) Indeterminate(this, "Lower bound must be positive");
  return inherited;
}

int32_t VynOprSetMuscleRecruitment::GetType() const { return StateValueOf(type_); }
double VynOprSetMuscleRecruitment::GetPower() const { return DoubleOf(power_); }
bool VynOprSetMuscleRecruitment::IsUpperBoundOn() const { return IsOn(upperBoundOnOff_); }
double VynOprSetMuscleRecruitment::GetUpperBound() const { return DoubleOf(upperBound_); }
bool VynOprSetMuscleRecruitment::IsLowerBoundOn() const { return IsOn(lowerBoundOnOff_); }
double VynOprSetMuscleRecruitment::GetLowerBound() const { return DoubleOf(lowerBound_); }
bool VynOprSetMuscleRecruitment::IsNewRecruitmentSolversOn() const { return IsOn(newRecruitmentSolversOnOff_); }
bool VynOprSetMuscleRecruitment::IsMultifrontalCholeskyOn() const { return IsOn(multifrontalCholeskyOnOff_); }

int32_t VynOprSetMuscleRecruitment::GetIterativeRefinementSteps() const {
  // Starts at 0 so that the result is defined even if GetInt were to write nothing.
  int out = 0;
  iterativeRefinementSteps_->GetData()->GetInt(out, 0);
  return out;
}
