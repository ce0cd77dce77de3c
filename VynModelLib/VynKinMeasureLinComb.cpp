// Linear combinations of measures: members, dimension checks, time-dependent
// coefficients and the update formulas. The quadratic part is in
// VynKinMeasureQuadComb.cpp.
#include "VynModelLib/VynKinMeasureLinComb.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"

// Computes Pos = C·x + d, where C is Coef plus the value of CoefTimeFun and d is Const plus the
// value of ConstTimeFun, and differentiates that sum by the product rule for velocity and
// acceleration. Loading fixes the output dimension, fills in missing matrices with zeros and sets
// up the inputs; the DesignVar check then compares all shapes and sizes the work buffers the
// updates write to. Each update level reuses what the levels below it left (x_, v_, C_, C1_ and
// the rate flags), so position, velocity and acceleration must run in that order for the same
// time.
VYN_IMPLEMENT_CLASS(VynKinMeasureLinComb)

namespace {

using M = AMemberAttributes;

// Never the Jacobians data: the frame Jacobians come from the chain rule.
const double kLinCombSentinel[6] = {};

template <class... Args>
std::string Format(const char* format, Args... args) {
  // A message longer than 511 characters is cut off, not written past the buffer.
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

[[noreturn]] void Fail(const VynObject* member, const std::string& text) {
  VynErrorInObject_IncompleteCppCodedError(member, text.c_str(), 5).Raise();
}

// Gives null for a pointer that is undefined, empty or aimed at something other than a parametric
// function. Callers take null to mean that the coefficients do not vary with time.
VynParamFun* ParamFunOf(const VynObjectPtrVar* pointer) {
  if (!pointer->IsDefinedInModel()) return nullptr;
  const auto* data = pointer->GetData();
  if (data->GetNumberOfElements() < 1) return nullptr;
  VynObject* object = data->At(0).object;
  return object != nullptr && object->IsKindOf(VynParamFun::RuntimeClass()) ? static_cast<VynParamFun*>(object)
                                                                            : nullptr;
}

// The cast to VynFloat is unchecked, so only values of floating-point type may be passed.
void SetZeros(VynValue* value, std::initializer_list<int32_t> extents) {
  std::vector<int32_t> list(extents);
  // SetDimensions receives no length, so the -2 marks the end of the extents: {2, 3} is handed
  // over as 2, 3, -2.
  list.push_back(-2);
  value->GetData()->SetDimensions(list.data());
  static_cast<VynFloat*>(value)->SetAllElements(0.0);
}

}  // namespace

VynKinMeasureLinComb::VynKinMeasureLinComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureCombBase(owner, name, std::move(attributes)) {
  outDim_ = NewMember<VynIntVar>({this, "OutDim", M::Obligatory, M::Const});
  coef_ = NewMember<VynMatrix>({this, "Coef", M::Obligatory, M::DesignVar});
  const_ = NewMember<VynVector>({this, "Const", M::Optional, M::DesignVar});
  coefTimeFun_ = NewMember<VynObjectPtrVar>({this, "CoefTimeFun", M::Optional, M::Const});
  constTimeFun_ = NewMember<VynObjectPtrVar>({this, "ConstTimeFun", M::Optional, M::Const});
  coefTimeFun_->AddAllowedClass(VynParamFun::RuntimeClass());
  constTimeFun_->AddAllowedClass(VynParamFun::RuntimeClass());
  // OutDim starts at 1, the smallest value ComputeOutputDimension accepts.
  outDim_->GetData()->SetAt(1, 0);
  // The two function pointers are inputs of nDim although they do not affect its value: the same
  // computation resolves coefFun_ and constFun_, which would otherwise go stale.
  for (VynValue* input : std::initializer_list<VynValue*>{outDim_, coefTimeFun_, constTimeFun_})
    GetDimMember()->AddDependency(input);
}

VynKinMeasureLinComb::~VynKinMeasureLinComb() = default;

// Counts the entries, one per input component and not one per sub-measure; this is the number of
// columns Coef must have.
int32_t VynKinMeasureLinComb::GetInputCount() const { return GetKinMeasureArr()->GetData()->GetNumberOfElements(); }

double VynKinMeasureLinComb::GetTime() const { return GetTimeVariable()->GetData()->GetDoubleData()[0]; }

void VynKinMeasureLinComb::ComputeOutputDimension() {
  const int32_t m = outDim_->GetData()->At(0);
  if (m < 1) {
    AErrorInObject_IntegerValueOutOfRange(outDim_, 1, true, false, 0, false, true).Raise();
  }
  coefFun_ = ParamFunOf(coefTimeFun_);
  constFun_ = ParamFunOf(constTimeFun_);
  SetDim(m);
}

// Coef and Const written in the model as load-time values are known by now:
// a count of rows that cannot match OutDim stops the load before the
// buffers, the Jacobians and the defaults are sized by OutDim. The checks
// run in the order of the DesignVar checks, so the message is the same.
void VynKinMeasureLinComb::CheckShapesKnownAtLoad() {
  if (!coef_->IsDefinedInModel()) return;
  // A Coef that is not evaluated yet is left to the DesignVar check. Const is then skipped too,
  // since reporting it first would change which message appears.
  if (!coef_->IsEvaluated()) return;
  const auto* coef = coef_->GetData();
  CheckCoefDimensions(coef_, coef->GetDimension(0), coef->GetDimension(1));
  if (const_->IsDefinedInModel() && const_->IsEvaluated())
    CheckConstDimension(const_, const_->GetData()->GetNumberOfElements());
}

// Needs dim_ and the entry list to be final. With OutDim 2 and 3 inputs, a missing Coef becomes 2
// by 3 zeros, so that CoefTimeFun alone can supply the six coefficients.
void VynKinMeasureLinComb::SetDefaults() {
  if (!coef_->IsDefinedInModel()) SetZeros(coef_, {dim_, GetInputCount()});
  if (!const_->IsDefinedInModel()) SetZeros(const_, {dim_});
}

void VynKinMeasureLinComb::ComputeDimension() { ComputeOutputDimension(); }

// The updates step through C_ by the number of inputs per row, so a wrong column count would shift
// every row after the first. The member is a parameter so that the error names the matrix that is
// at fault.
void VynKinMeasureLinComb::CheckCoefDimensions(const VynObject* member, int32_t rows, int32_t columns) {
  const int32_t n = GetInputCount();
  if (columns != n)
    Fail(member, Format("The number of columns in the coefficient matrices (named Coef*) must match the number of "
                        "components in the sub-measures (there are %d components in %zu sub-measures)",
                        n, GetSources().size()));
  if (rows != dim_)
    Fail(member, Format("The number of rows in the coefficient matrices (named Coef*) must match the number of "
                        "components in the new measure (there are %d components in the output measure)",
                        dim_));
}

// Serves both Const and the output count of ConstTimeFun; the member tells the user which of the
// two is wrong.
void VynKinMeasureLinComb::CheckConstDimension(const VynObject* member, int32_t count) {
  if (count != dim_)
    Fail(member, Format("The number of elements in the constant vector (named Const*) must match the number of "
                        "components in the new measure, i.e., the number of rows in 'Coef' (there are %d components "
                        "in the output measure)",
                        dim_));
}

bool VynKinMeasureLinComb::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  const auto* coef = coef_->GetData();
  if (coef_->IsDefinedInModel()) CheckCoefDimensions(coef_, coef->GetDimension(0), coef->GetDimension(1));
  if (const_->IsDefinedInModel()) CheckConstDimension(const_, const_->GetData()->GetNumberOfElements());
  const int32_t elements = coef->GetNumberOfElements();
  // The function writes its values straight into C_, C1_ and C2_, which get exactly this many
  // elements below; a larger count would overrun them.
  if (coefFun_ != nullptr && coefFun_->GetOutputCount() != elements)
    Fail(coefTimeFun_, Format("The number of elements returned by the function 'CoefTimeFun' must match the number "
                              "of components in the 'Coef' matrix (%d by %d, or in total %d)",
                              coef->GetDimension(0), coef->GetDimension(1), elements));
  if (constFun_ != nullptr) CheckConstDimension(constTimeFun_, constFun_->GetOutputCount());
  const size_t c = static_cast<size_t>(elements);
  const size_t k = static_cast<size_t>(const_->GetData()->GetNumberOfElements());
  // The derivative buffers start at zero, so without a time function they need no writing at all.
  for (std::vector<double>* v : {&C_, &C1_, &C2_, &zeroC_}) v->assign(c, 0.0);
  for (std::vector<double>* v : {&d_, &d1_, &d2_, &zeroD_}) v->assign(k, 0.0);
  return true;
}

void VynKinMeasureLinComb::AfterLoad() {
  CheckShapesKnownAtLoad();
  // Comes before the combination is set up, so that Coef and Const have their full shapes from
  // then on, and after the shape check, which concerns only what the model wrote.
  SetDefaults();
  SetUpCombination(kLinCombSentinel);
}

void VynKinMeasureLinComb::SetApproxPos(double, int32_t) { WarnApproxPosNotSet(); }

void VynKinMeasureLinComb::EvaluateCoef() {
  const double* coef = coef_->GetData()->GetDoubleData();
  if (coefFun_ != nullptr) {
    // The function fills C_ first and Coef is added on top, so Coef acts as an offset: an element
    // of 2 with a function value of 0.5 gives 2.5.
    coefFun_->EvaluateDerivative(C_.data(), GetTime(), 0);
    for (size_t k = 0; k < C_.size(); ++k) C_[k] += coef[k];
  } else {
    std::copy(coef, coef + C_.size(), C_.begin());
  }
}

void VynKinMeasureLinComb::EvaluateConst() {
  const double* constant = const_->GetData()->GetDoubleData();
  if (constFun_ != nullptr) {
    constFun_->EvaluateDerivative(d_.data(), GetTime(), 0);
    for (size_t i = 0; i < d_.size(); ++i) d_[i] += constant[i];
  } else {
    std::copy(constant, constant + d_.size(), d_.begin());
  }
}

// Without a function the derivative is zero; it is written only when
// something else (a subclass's terms) may have left other values there.
void VynKinMeasureLinComb::EvaluateCoefDerivative(std::vector<double>& out, int order, bool& flag) {
  // On entry the flag tells whether out may hold something other than zeros, on return whether a
  // function has just filled it. Without a function, a flag found set causes one copy of zeros and
  // is cleared, so the next call writes nothing.
  const bool had = flag;
  flag = coefFun_ != nullptr;
  if (flag)
    coefFun_->EvaluateDerivative(out.data(), GetTime(), order);
  else if (had)
    std::copy(zeroC_.begin(), zeroC_.end(), out.begin());
}

void VynKinMeasureLinComb::EvaluateConstDerivative(std::vector<double>& out, int order, bool& flag) {
  const bool had = flag;
  flag = constFun_ != nullptr;
  if (flag)
    constFun_->EvaluateDerivative(out.data(), GetTime(), order);
  else if (had)
    std::copy(zeroD_.begin(), zeroD_.end(), out.begin());
}

void VynKinMeasureLinComb::EvaluateCoefRate() { EvaluateCoefDerivative(C1_, 1, coefRate_); }
void VynKinMeasureLinComb::EvaluateConstRate() { EvaluateConstDerivative(d1_, 1, constRate_); }
void VynKinMeasureLinComb::EvaluateCoefAcc() { EvaluateCoefDerivative(C2_, 2, coefAcc_); }
void VynKinMeasureLinComb::EvaluateConstAcc() { EvaluateConstDerivative(d2_, 2, constAcc_); }

void VynKinMeasureLinComb::UpdatePos() {
  VynKinMeasureCombBase::UpdatePos();
  GatherInputs(0);
  EvaluateCoef();
  EvaluateConst();
  const size_t n = x_.size();
  for (int32_t i = 0; i < dim_; ++i) {
    double sum = d_[i];
    // C_ is stored row after row: with 3 inputs, the coefficients of output 1 start at element 3.
    const double* row = C_.data() + i * n;
    for (size_t j = 0; j < n; ++j) sum += row[j] * x_[j];
    pos_[i] = sum;
  }
}

void VynKinMeasureLinComb::UpdateVel() {
  VynKinMeasureCombBase::UpdateVel();
  GatherInputs(1);
  EvaluateCoefRate();
  EvaluateConstRate();
  const size_t n = x_.size();
  for (int32_t i = 0; i < dim_; ++i) {
    const double* row = C_.data() + i * n;
    double sum = 0.0;
    for (size_t j = 0; j < n; ++j) sum += row[j] * v_[j];
    // Coefficients that change with time add C'·x to C·v. With C = 2, C' = 3, x = 5 and v = 1 the
    // velocity is 2 + 15 = 17.
    if (coefRate_) {
      const double* rate = C1_.data() + i * n;
      for (size_t j = 0; j < n; ++j) sum += rate[j] * x_[j];
    }
    if (constRate_) sum += d1_[i];
    vel_[i] = sum;
  }
}

void VynKinMeasureLinComb::UpdateAcc() {
  VynKinMeasureCombBase::UpdateAcc();
  GatherInputs(2);
  EvaluateCoefAcc();
  EvaluateConstAcc();
  const size_t n = x_.size();
  for (int32_t i = 0; i < dim_; ++i) {
    const double* row = C_.data() + i * n;
    double sum = 0.0;
    for (size_t j = 0; j < n; ++j) sum += row[j] * a_[j];
    // The flags and C1_ come from UpdateVel and are not evaluated again here, so a velocity update
    // for the same time must have gone before.
    if (coefRate_) {
      const double* rate = C1_.data() + i * n;
      const double* acc = C2_.data() + i * n;
      // The factor 2 joins the two equal C'·v terms of the product rule. With C = 2, C' = 3, C'' =
      // 4, x = 5, v = 1 and a = 0.5 the sum is 1 + 6 + 20 = 27.
      for (size_t j = 0; j < n; ++j) sum += 2.0 * rate[j] * v_[j] + acc[j] * x_[j];
    }
    if (constRate_) sum += d2_[i];
    acc_[i] = sum;
  }
}
