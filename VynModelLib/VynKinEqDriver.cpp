// The driver base and the closed-form drivers: members, the dimension
// checks at DesignVar and the driver values at the object's time.
#include "VynModelLib/VynKinEqDriver.h"

#include <numbers>
#include <stdexcept>

#include "VynModelLib/MechSystemMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynReacForce.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

// Makes a measure follow prescribed values by subtracting d(t) and its derivatives from the
// measure's position, velocity and acceleration, so that a zero constraint value means the motion
// is met. SetTime refreshes the three arrays through virtual evaluators, and the Update methods
// subtract whatever the arrays then hold, so a new time must be set before updating. The
// closed-form drivers fill the arrays from start values, polynomial coefficients or Fourier terms.
// They check their dimensions at DesignVar, and the polynomial and Fourier drivers configure again
// when the storage of their matrices has changed since.
VYN_IMPLEMENT_CLASS(VynKinEqDriver)
VYN_IMPLEMENT_CLASS(VynKinEqSimpleDriver)
VYN_IMPLEMENT_CLASS(VynKinEqPolynomialDriver)
VYN_IMPLEMENT_CLASS(VynKinEqFourierDriver)

namespace {

using M = AMemberAttributes;

constexpr const char* kPolyRows =
    "The number of rows in the matrix must be the same as the number of driven coordinates";
constexpr const char* kFourierRowsB =
    "Number of rows in the matrix must be the same as the number of driven coordinates";
constexpr const char* kFourierTerms = "The same number of Fourier terms, i.e., columns, must be specified in A and B";

// Does not return, so the code after a failed dimension check can rely on matching sizes.
[[noreturn]] void Fail(const VynObject* owner, const char* text) {
  VynErrorInObject_IncompleteCppCodedError(owner, text, 5).Raise();
}

// A missing dimension counts as 0. A matrix without a second extent therefore has 0 columns
// instead of causing a read past the list.
int32_t Extent(const VynValue* value, size_t index) {
  const std::vector<int32_t> extents = fnparam::ExtentsOf(value->GetData());
  return index < extents.size() ? extents[index] : 0;
}

}  // namespace

// ---- VynKinEqDriver ----

VynKinEqDriver::VynKinEqDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEq(owner, name, std::move(attributes)) {}

VynKinEqDriver::~VynKinEqDriver() = default;

double VynKinEqDriver::GetTime() const { return GetTimeVariable()->GetData()->GetDoubleData()[0]; }

// The arrays get their nDim elements here, after the base load, and start at zero. The evaluators
// write through raw pointers to them, so this must have run before SetTime.
void VynKinEqDriver::AfterLoad() {
  VynKinEq::AfterLoad();
  const size_t n = static_cast<size_t>(dim_);
  for (std::vector<double>* v : {&d_, &dVel_, &dAcc_}) v->assign(n, 0.0);
}

// Leaves the tracking error in pos_: a measured 0.75 with d = 0.5 gives 0.25. Components held by
// force-dependent kinematics lose d here too, after the base has taken off their offset.
void VynKinEqDriver::UpdatePos() {
  VynKinEq::UpdatePos();
  for (int32_t i = 0; i < dim_; ++i) pos_[i] -= d_[static_cast<size_t>(i)];
}

// Held components keep their measured velocity, unlike in UpdatePos. The flags come from the last
// UpdatePos, so positions have to be updated before velocities and accelerations.
void VynKinEqDriver::UpdateVel() {
  VynKinEq::UpdateVel();
  for (int32_t i = 0; i < dim_; ++i)
    if (!IsForceDependent(i)) vel_[i] -= dVel_[static_cast<size_t>(i)];
}

void VynKinEqDriver::UpdateAcc() {
  VynKinEq::UpdateAcc();
  for (int32_t i = 0; i < dim_; ++i)
    if (!IsForceDependent(i)) acc_[i] -= dAcc_[static_cast<size_t>(i)];
}

// Sums reaction force times driver velocity over the components: forces {10, 4} and velocities
// {0.5, 2} give 5 + 8 = 13. The loop stops at the shorter list, so an empty Fout gives 0, as does
// a missing reaction.
double VynKinEqDriver::GetPmech() const {
  const VynReacForce* reaction = GetReaction();
  if (reaction == nullptr) return 0.0;
  const std::span<const double> fout = reaction->GetFout();
  double power = 0.0;
  for (size_t i = 0; i < dVel_.size() && i < fout.size(); ++i) power += fout[i] * dVel_[i];
  return power;
}

void VynKinEqDriver::SetTime(double time) {
  // The base goes first because the evaluators take the time from the time variable, not from the
  // argument.
  VynKinEq::SetTime(time);
  EvaluateDriverPos();
  EvaluateDriverVel();
  EvaluateDriverAcc();
}

// Values given in the model are left as they are, even with a wrong count; CheckDriverCount is
// what refuses those.
void VynKinEqDriver::ZeroIfOpen(VynVector* vector) const {
  if (vector->IsDefinedInModel()) return;
  const int32_t shape[] = {dim_, -2};
  vector->GetData()->SetDimensions(shape);
  vector->SetAllElements(0.0);
}

// Identifies where a value's data is held. It is kept at configuration and compared later to
// notice a change.
ADataStorage VynKinEqDriver::StorageOf(const VynValue* value) { return ADataStorage::Of(value->GetData()); }

void VynKinEqDriver::CheckDriverCount(VynVector* vector) const {
  if (vector->GetData()->GetNumberOfElements() == dim_) return;
  AErrorMechSystem_WrongNumberOfDriverCoord(vector, this, "").Raise();
}

// ---- VynKinEqSimpleDriver ----

VynKinEqSimpleDriver::VynKinEqSimpleDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEqDriver(owner, name, std::move(attributes)) {
  driverPos_ = NewMember<VynVector>({this, "DriverPos", M::Optional, M::DesignVar});
  driverVel_ = NewMember<VynVector>({this, "DriverVel", M::Obligatory, M::DesignVar});
  driverAcc_ = NewMember<VynVector>({this, "DriverAcc", M::Optional, M::DesignVar});
}

VynKinEqSimpleDriver::~VynKinEqSimpleDriver() = default;

// Runs the zero fill ahead of the count check in ValidateValuesOfMoment, where an open vector
// would otherwise not have nDim elements.
bool VynKinEqSimpleDriver::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar || GetConfigurationState() != 1) return handled;
  for (VynVector* v : {driverPos_, driverVel_, driverAcc_}) ZeroIfOpen(v);
  return true;
}

bool VynKinEqSimpleDriver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::ValidateValuesOfMoment(moment);
  if (moment == M::DesignVar)
    for (VynVector* v : {driverPos_, driverVel_, driverAcc_}) CheckDriverCount(v);
  return handled;
}

// The order picks the derivative, 0 to 2, and out must have room for nDim values.
void VynKinEqSimpleDriver::Evaluate(int order, double* out) const {
  AMech::SimpleDriverValues(driverPos_->GetData()->GetDoubleData(), driverVel_->GetData()->GetDoubleData(),
                            driverAcc_->GetData()->GetDoubleData(), dim_, GetTime(), order, out);
}

void VynKinEqSimpleDriver::EvaluateDriverPos() { Evaluate(0, d_.data()); }
void VynKinEqSimpleDriver::EvaluateDriverVel() { Evaluate(1, dVel_.data()); }
void VynKinEqSimpleDriver::EvaluateDriverAcc() { Evaluate(2, dAcc_.data()); }

// ---- VynKinEqPolynomialDriver ----

VynKinEqPolynomialDriver::VynKinEqPolynomialDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEqDriver(owner, name, std::move(attributes)) {
  coef_ = NewMember<VynMatrix>({this, "PolyCoef", M::Obligatory, M::DesignVar});
}

VynKinEqPolynomialDriver::~VynKinEqPolynomialDriver() = default;

bool VynKinEqPolynomialDriver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return handled;
  Configure();
  // It reacted: a study's later updates of the design values must call it
  // again, so that coefficients set since are configured again.
  return true;
}

// Needs one row per driven coordinate; the columns give the number of coefficients in each row.
// With nDim 2, a 2 by 3 matrix passes and sets m_ to 3, while a 3 by 2 matrix fails.
void VynKinEqPolynomialDriver::Configure() {
  if (Extent(coef_, 0) != dim_) Fail(coef_, kPolyRows);
  m_ = Extent(coef_, 1);
  // This pointer goes into the matrix's own data, so it holds just as long as that storage does.
  // The storage is recorded with it for the comparison in Coefficients.
  coefData_ = coef_->GetData()->GetDoubleData();
  configuredOn_ = StorageOf(coef_);
}

// The evaluators get their coefficients here, so that a matrix whose storage was replaced is
// checked again and its new pointer and column count are used.
const double* VynKinEqPolynomialDriver::Coefficients() {
  // Before DesignVar has configured it there is nothing to compare with.
  if (configuredOn_ != ADataStorage{} && StorageOf(coef_) != configuredOn_) Configure();
  return coefData_;
}

void VynKinEqPolynomialDriver::EvaluateDriverPos() {
  const double* coef = Coefficients();  // first: it may change m_
  AMech::PolynomialDriverValues(coef, dim_, m_, GetTime(), 0, d_.data());
}
void VynKinEqPolynomialDriver::EvaluateDriverVel() {
  const double* coef = Coefficients();
  AMech::PolynomialDriverValues(coef, dim_, m_, GetTime(), 1, dVel_.data());
}
void VynKinEqPolynomialDriver::EvaluateDriverAcc() {
  const double* coef = Coefficients();
  AMech::PolynomialDriverValues(coef, dim_, m_, GetTime(), 2, dAcc_.data());
}

// ---- VynKinEqFourierDriver ----

VynKinEqFourierDriver::VynKinEqFourierDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinEqDriver(owner, name, std::move(attributes)) {
  type_ = NewMember<VynEnumFourierSerieType>({this, "Type", M::Obligatory, M::Const});
  freq_ = NewMember<VynVar>({this, "Freq", M::Obligatory, M::DesignVar});
  a_ = NewMember<VynMatrix>({this, "A", M::Obligatory, M::DesignVar});
  b_ = NewMember<VynMatrix>({this, "B", M::Obligatory, M::DesignVar});
}

VynKinEqFourierDriver::~VynKinEqFourierDriver() = default;

bool VynKinEqFourierDriver::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool handled = VynKinEqDriver::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return handled;
  Configure();
  // The series holds its own terms: only a call at each of a study's updates
  // of the design values brings it coefficients and a frequency set since.
  return true;
}

// A and B must agree in both extents, with one row per driven coordinate. With nDim 2 and A of 2
// by 5, B has to be 2 by 5 as well.
void VynKinEqFourierDriver::Configure() {
  if (Extent(a_, 0) != dim_) Fail(a_, kPolyRows);
  const int32_t n = Extent(a_, 1);
  if (Extent(b_, 0) != dim_) Fail(b_, kFourierRowsB);
  // Names the driver itself rather than a matrix, since the mismatch lies between the two.
  if (Extent(b_, 1) != n) Fail(this, kFourierTerms);
  const double freq = fnparam::FloatOf(freq_, 0.0);
  // The numeric value of the model's enum is used directly, so it has to match the numbering of
  // AMech::FourierSeriesType.
  const auto type = static_cast<AMech::FourierSeriesType>(fnparam::EnumValueOf(type_));
  // Converts the frequency from cycles to radians per unit of time, 2 * pi * Freq: a Freq of 0.5
  // gives pi.
  values_.Configure(type, (freq + freq) * std::numbers::pi, a_->GetData()->GetDoubleData(),
                    b_->GetData()->GetDoubleData(), dim_, n);
  configuredA_ = StorageOf(a_);
  configuredB_ = StorageOf(b_);
}

// A change in either matrix configures the whole series again, because the terms are set together.
// Testing configuredA_ alone for a first configuration is enough, as Configure records both
// storages.
AMech::CFourierDriverValues& VynKinEqFourierDriver::Values() {
  // Before DesignVar has configured it there is nothing to compare with.
  if (configuredA_ != ADataStorage{} && (StorageOf(a_) != configuredA_ || StorageOf(b_) != configuredB_)) Configure();
  return values_;
}

// Each evaluator goes through Values, so the storage comparison happens before the series is used.
void VynKinEqFourierDriver::EvaluateDriverPos() { Values().Evaluate(GetTime(), 0, d_.data()); }
void VynKinEqFourierDriver::EvaluateDriverVel() { Values().Evaluate(GetTime(), 1, dVel_.data()); }
void VynKinEqFourierDriver::EvaluateDriverAcc() { Values().Evaluate(GetTime(), 2, dAcc_.data()); }
