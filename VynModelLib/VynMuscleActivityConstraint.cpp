// Bounds and linear relations on muscle activities: the picked muscles as
// the force list, and the rows the body study's recruitment reads.
#include "VynModelLib/VynMuscleActivityConstraint.h"

#include <algorithm>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMuscle.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

// Turns bounds and linear relations on muscle activities into coefficient rows with one constant
// per row, read through GetActivityCoefficient and GetActivityConstant. The base class can fill
// the force list from the picked muscles and allocates a column per force entry; a derived class
// sets the row count, calls the base UpdateConfig and then fills in its numbers. Row count and
// signs are settled at configuration, while bounds, Coef and Const are taken again when values of
// the VelVar moment are validated. Inequalities are stored in one direction: row times activities
// is at most the constant.
VYN_IMPLEMENT_CLASS(VynForceConOnMuscleActivity)
VYN_IMPLEMENT_CLASS(VynMuscleActivityBound)
VYN_IMPLEMENT_CLASS(VynMuscleActivityConstraint)

namespace {

using M = AMemberAttributes;

constexpr const char* kCoefSize =
    "Number of rows of Coef must match number of constraints (nCon) and number of columns must match number of "
    "muscles.";
constexpr const char* kConstSize = "Number of elements in Const must match number of constraints (nCon).";

double ValueOf(const VynVar* value) { return value->GetData()->GetDoubleData()[0]; }

int32_t IntOf(const VynIntVar* value) {
  int out = 0;
  value->GetData()->GetInt(out, 0);
  return out;
}

}  // namespace

// ---- VynForceConOnMuscleActivity ----

VynForceConOnMuscleActivity::VynForceConOnMuscleActivity(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes)
    : VynForceConstraint(owner, name, std::move(attributes)),
      musclePick_(new VynPick<VynMuscle, VynPickOnce_PickPolicy<VynMuscle>>(this)) {
  GetExpectedMembers().Remove(VynForceBase::RuntimeClass());
  GetExpectedMembers().Add(VynMuscle::RuntimeClass(), 1, 0, 0);
}

VynForceConOnMuscleActivity::~VynForceConOnMuscleActivity() = default;

// Refreshes the pick at every call, so the list follows the current model. The pointers are
// borrowed; the caller must not delete them.
std::vector<VynMuscle*> VynForceConOnMuscleActivity::PickMuscles() {
  musclePick_->Refresh();
  std::vector<VynMuscle*> muscles;
  for (size_t i = 0; i < musclePick_->Size(); ++i) muscles.push_back(musclePick_->GetAt(i));
  return muscles;
}

void VynForceConOnMuscleActivity::SetDefaultForces() {
  // A force list given in the model is left alone, and its index list with it.
  if (GetForceArr()->IsDefinedInModel()) return;
  const std::vector<VynMuscle*> muscles = PickMuscles();
  const int32_t shape[] = {static_cast<int32_t>(muscles.size()), -2};
  GetForceArr()->GetData()->SetDimensions(shape);
  for (size_t i = 0; i < muscles.size(); ++i)
    GetForceArr()->GetData()->SetAt(TObjectPtrData{muscles[i], nullptr}, static_cast<int32_t>(i));
  if (GetForceIndexArr()->IsDefinedInModel()) return;
  // Takes the shape of the force list, so that entry i of both lists belongs to the same muscle.
  // The index is 0 throughout because a muscle acts along a single one-dimensional measure.
  GetForceIndexArr()->GetData()->SetDimensions(shape);
  for (size_t i = 0; i < muscles.size(); ++i) GetForceIndexArr()->GetData()->SetInt(0, static_cast<int32_t>(i));
}

void VynForceConOnMuscleActivity::UpdateConfig() {
  // The constraint's ordinary row count is set to 0; activity rows are counted apart in
  // activityRowCount_, which the derived class must set before this runs.
  SetRowCount(0);
  VynForceConstraint::UpdateConfig();
  const auto rows = static_cast<size_t>(std::max(activityRowCount_, 0));
  // Sized after the base update, so that the columns match the force entries as configured there.
  // The zeros make a row neutral until the derived class fills it.
  rows_.assign(rows, AMath::LinAlg::Vector<double>(GetEntryCount(), 0.0));
  constants_.assign(rows, 0.0);
  activityBuilt_ = RowsBuilt();
}

double VynForceConOnMuscleActivity::GetActivityCoefficient(int32_t row, int32_t column) const {
  // Before the rows are built, or for a row out of range, the answer is 0. The column is not
  // tested and must lie below GetEntryCount().
  return activityBuilt_ && row >= 0 && row < activityRowCount_ ? rows_[static_cast<size_t>(row)][column] : 0.0;
}

double VynForceConOnMuscleActivity::GetActivityConstant(int32_t row) const {
  return activityBuilt_ && row >= 0 && row < activityRowCount_ ? constants_[static_cast<size_t>(row)] : 0.0;
}

// ---- VynMuscleActivityBound ----

VynMuscleActivityBound::VynMuscleActivityBound(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynForceConOnMuscleActivity(owner, name, std::move(attributes)) {
  lowerOn_ = NewSwitchVarMember({this, "LowerBoundOnOff", M::Optional, M::Const});
  lower_ = NewVarMember({this, "LowerBound", M::Optional, M::VelVar});
  lower_->SetAllElements(0.0);
  upperOn_ = NewSwitchVarMember({this, "UpperBoundOnOff", M::Optional, M::Const});
  upper_ = NewVarMember({this, "UpperBound", M::Optional, M::VelVar});
  // With both switches on and no values given, the activity is held between 0 and 1.
  upper_->SetAllElements(1.0);
  GetExpectedMembers().Remove(VynMuscle::RuntimeClass());
  GetExpectedMembers().Add(VynMuscle::RuntimeClass(), 1, 1, 0);
  // The switches decide how many rows exist, so changing one must rebuild the configuration. The
  // bound values affect the constants alone and need no rebuild.
  GetUpdConfig()->AddDependency(lowerOn_);
  GetUpdConfig()->AddDependency(upperOn_);
}

VynMuscleActivityBound::~VynMuscleActivityBound() = default;

void VynMuscleActivityBound::UpdateConfig() {
  // Gives 0, 1 or 2 rows. It has to precede the base call, which allocates by this count.
  SetActivityRowCount((lowerOn_->IsOn() ? 1 : 0) + (upperOn_->IsOn() ? 1 : 0));
  VynForceConOnMuscleActivity::UpdateConfig();
  if (!ActivityRowsBuilt()) return;
  size_t row = 0;
  AMath::LinAlg::Vector<double>* rows = Rows().data();
  // The lower bound is stored negated, as -activity at most -LowerBound, so that it has the same
  // direction as the upper one.
  if (lowerOn_->IsOn()) rows[row].ResizeAndFill(GetEntryCount(), 1, -1.0), ++row;
  if (upperOn_->IsOn()) rows[row].ResizeAndFill(GetEntryCount(), 1, 1.0);
  WriteConstants();
}

// Must keep the row order of UpdateConfig, lower before upper. Bounds 0.1 and 0.8 give the
// constants -0.1 and 0.8; with the lower switch off, 0.8 moves to row 0.
void VynMuscleActivityBound::WriteConstants() {
  if (!ActivityRowsBuilt()) return;
  size_t row = 0;
  if (lowerOn_->IsOn()) Constants()[row++] = -ValueOf(lower_);
  if (upperOn_->IsOn()) Constants()[row] = ValueOf(upper_);
}

bool VynMuscleActivityBound::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynForceConOnMuscleActivity::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar) return handled;
  // The bounds can change during an analysis, so the constants are renewed here, while the
  // coefficients -1 and 1 stay from the configuration.
  WriteConstants();
  return true;
}

// ---- VynMuscleActivityConstraint ----

VynMuscleActivityConstraint::VynMuscleActivityConstraint(VynFolder* owner, ACollectedStr name,
                                                         AMemberAttributes attributes)
    : VynForceConOnMuscleActivity(owner, name, std::move(attributes)) {
  cType_ = NewMember<VynForceConstraintType>({this, "CType", M::Optional, M::Const, M::Normal});
  nCon_ = NewIntVarMember({this, "nCon", M::Optional, M::Const, M::Normal});
  nCon_->GetData()->SetInt(1, 0);
  coef_ = NewMember<VynMatrix>({this, "Coef", M::Obligatory, M::VelVar, M::Normal});
  const_ = NewVectorMember({this, "Const", M::Obligatory, M::VelVar, M::Normal});
  // CType fixes the sign of the rows and nCon their number, both settled in UpdateConfig, so a
  // change of either must run it again.
  GetUpdConfig()->AddDependency(cType_);
  GetUpdConfig()->AddDependency(nCon_);
}

VynMuscleActivityConstraint::~VynMuscleActivityConstraint() = default;

void VynMuscleActivityConstraint::UpdateConfig() {
  // Called for its refresh of the pick; the returned list is not used here.
  PickMuscles();
  const int32_t n = IntOf(nCon_);
  if (n < 0) AErrorInObject_IntegerValueOutOfRange(nCon_, 0, true, false, 0, false, true).Raise();
  SetActivityRowCount(std::max(n, 0));
  VynForceConOnMuscleActivity::UpdateConfig();
  const std::string state(cType_->GetStateName().Str());
  // The two inequality states share kind 1 and any other state gives 2. NonNegative differs from
  // NonPositive just by negateRows_, which flips the numbers when they are copied.
  constraintKind_ = state == "NonPositive" || state == "NonNegative" ? 1 : 2;
  negateRows_ = state == "NonNegative";
}

// The rows are read from Coef with the force list's length as the stride:
// both must agree, or a row would take the next row's numbers (or read past
// Coef), so a force list of another length is refused with the size error.
bool VynMuscleActivityConstraint::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynForceConOnMuscleActivity::ValidateValuesOfMoment(moment);
  if (moment != M::VelVar) return handled;
  const int32_t rows = GetActivityRowCount();
  const auto* coef = coef_->GetData();
  const int32_t coefRows = coef->GetNumberOfElements() == 0 ? 0 : coef->GetDimension(0);
  const int32_t coefColumns = coef->GetNumberOfElements() == 0 ? 0 : coef->GetDimension(1);
  const auto muscles = static_cast<int32_t>(PickMuscles().size());
  // With nCon 0 the columns are not compared, so an empty Coef, counted as 0 by 0, is accepted.
  // Otherwise the columns must agree with both the picked muscles and the force list, which can
  // differ when the list is given in the model.
  if (coefRows != rows || (rows > 0 && (coefColumns != muscles || coefColumns != GetEntryCount())))
    VynErrorInObject_IncompleteCppCodedError(this, kCoefSize, 5).Raise();
  if (const_->GetData()->GetNumberOfElements() != rows)
    VynErrorInObject_IncompleteCppCodedError(this, kConstSize, 5).Raise();
  // The sizes are checked before this exit, so a wrong Coef or Const is refused even when there
  // are no rows to fill.
  if (!ActivityRowsBuilt()) return true;
  const double* values = coef->GetDoubleData();
  const double* constants = const_->GetData()->GetDoubleData();
  for (int32_t i = 0; i < rows; ++i) {
    AMath::LinAlg::Vector<double>& row = Rows()[static_cast<size_t>(i)];
    for (int32_t k = 0; k < GetEntryCount(); ++k) {
      // Coef is stored row by row: with 3 columns, row 1 and column 2 are element 1 * 3 + 2 = 5.
      const double c = values[static_cast<size_t>(i) * static_cast<size_t>(coefColumns) + static_cast<size_t>(k)];
      row[k] = negateRows_ ? -c : c;
    }
    // Const stands on the left of the relation, Coef * activities + Const, and changes sign when
    // moved to the right. Coef {1, -2} and Const 0.5 give row {1, -2} and constant -0.5 for
    // NonPositive; NonNegative negates the whole relation, giving {-1, 2} and 0.5.
    Constants()[static_cast<size_t>(i)] = negateRows_ ? constants[i] : -constants[i];
  }
  return true;
}
