/*
 * Declares the linear filter functions and runs their calls. The constructor registers four
 * signatures, and each of them forwards its arguments to the static FilterAlongDimension, which
 * shapes the Return value and runs the filter over it. All signatures of one function share a
 * single filter object. It is dropped before the DesignVar values change, built again once they
 * are known, and built on demand by UpdFilter if a call comes while there is none.
 */
#include "VynStd/FnFilter.h"

#include <ostream>
#include <stdexcept>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "math/LinFilterSetup.h"

VYN_IMPLEMENT_CLASS(VynFunLinFilterBase)
VYN_IMPLEMENT_CLASS(VynFunLinFilter)

namespace {

using M = AMemberAttributes;
using fnparam::FloatsOf;

/// One filtering signature: f(x), with the down-sampling coefficient m when
/// HasM and the initial conditions z0 when HasZ0, in that order.
template <bool HasM, bool HasZ0>
class VynMonoFunLinFilter final : public VynMonoFunction {
 public:
  // The order in which the arguments are created here fixes the positions that Evaluate reads, so
  // the two must change together.
  VynMonoFunLinFilter(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ =
        CreateFloatMember(this, ACollectedStr::Get("Return"), AMemberAttributes(M::Denied, M::ConfigVar, M::Normal));
    DocumentReturnMember(return_);
    CreateFloatMember(GetArgList(), ACollectedStr::Get("x"), ArgumentAttributes());
    if (HasM) CreateValueMember<VynIntVar>(GetArgList(), ACollectedStr::Get("m"), ArgumentAttributes());
    if (HasZ0) NewMember<VynVector>(GetArgList(), ACollectedStr::Get("z0"), ArgumentAttributes());
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen*, const ADataList& arguments) override {
    // The position of z0 depends on whether m precedes it: in f(x, m, z0) it is argument 2, in
    // f(x, z0) it is argument 1. An argument the signature lacks is passed on as null.
    const AData* m = HasM ? arguments[1] : nullptr;
    const AData* z0 = HasZ0 ? arguments[HasM ? 2 : 1] : nullptr;
    return VynFunLinFilterBase::FilterAlongDimension(this, *arguments[0], nullptr, m, z0, function);
  }

 private:
  VynFloat* return_;
};

template <bool HasM, bool HasZ0>
void AddFilterSignature(VynFunction* function, const char* name) {
  auto* signature = new VynMonoFunLinFilter<HasM, HasZ0>(function, ACollectedStr::Get(name),
                                                         AMemberAttributes(M::Denied, M::NotDefinedDemand, M::Normal));
  // The template instantiations have no class record of their own, so each signature is given that
  // of VynMonoFunction.
  signature->SetRuntimeClass(VynMonoFunction::RuntimeClass());
}

// Writes one line such as " A = {1, 0.5};" in the number style of the application. The separator
// goes before every element but the first, so a count of 0 gives empty braces.
void WriteNumbers(std::ostream& os, const char* label, const double* values, int32_t count) {
  const ANumberStyle* style = GetApplicationNumberStyle();
  os << ' ' << label << " = {";
  for (int32_t i = 0; i < count; ++i) os << (i ? ", " : "") << style->NumberToString(values[i]);
  os << "};\n";
}

}  // namespace

// ---- VynFunLinFilterBase ----

VynFunLinFilterBase::VynFunLinFilterBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {
  // z0 belongs to the DesignVar moment, the one the hooks below react to, so a new z0 leads to a
  // new filter.
  z0_ = NewMember<VynVector>({this, "z0", M::Optional, M::DesignVar});
  automatic_ = NewMember<VynSwitchVar>({this, "AutomaticInitialConditionOnOff", M::Optional, M::Const});
  forwardBackward_ = NewMember<VynSwitchVar>({this, "FilterForwardBackwardOnOff", M::Optional, M::Const});
  AddFilterSignature<false, false>(this, "FilterFun1");
  AddFilterSignature<true, false>(this, "FilterFun2");
  AddFilterSignature<false, true>(this, "FilterFun3");
  AddFilterSignature<true, true>(this, "FilterFun4");
}

VynFunLinFilterBase::~VynFunLinFilterBase() = default;

bool VynFunLinFilterBase::IsAutomatic() const { return automatic_->IsOn(); }
bool VynFunLinFilterBase::IsForwardBackward() const { return forwardBackward_->IsOn(); }

// This version leaves filter_ null. A class that can be evaluated must override it and fill
// filter_, or UpdFilter throws.
void VynFunLinFilterBase::SetupFilter() {
  if (z0_->IsDefinedInModel() && IsAutomatic())
    fnparam::ReportFunMessage(this, AMath::MakeFunMsg(AMath::FunMsgId::InitialConditionWithAutomatic));
}

AMath::DataIO::CFilterDirectFormIITransposed& VynFunLinFilterBase::UpdFilter() {
  if (!filter_) SetupFilter();
  // Every declarable filter builds one or reports why it cannot.
  if (!filter_) throw std::logic_error("filter function without a filter object");
  return *filter_;
}

// Dropping the filter here is what makes new coefficients take effect: ValidateValuesOfMoment
// builds only when there is none and would otherwise keep the old one. For other moments the
// answer of the base class is passed through.
bool VynFunLinFilterBase::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool reacted = VynFunction::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar) return reacted;
  filter_.reset();
  return true;
}

bool VynFunLinFilterBase::OnEvaluationMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunction::OnEvaluationMoment(moment);
  if (moment != M::DesignVar) return reacted;
  filter_.reset();
  return true;
}

bool VynFunLinFilterBase::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunction::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  // A filter that already exists is kept, so the drop has to come before this step.
  if (!filter_) SetupFilter();
  return true;
}

void VynFunLinFilterBase::WriteSystemDescription(std::ostream& os) const {
  // Without a built filter nothing is written, not even the heading.
  if (!filter_) return;
  os << "Linear filter coefficients: \n";
  WriteNumbers(os, "A", filter_->GetA(), filter_->GetNA());
  WriteNumbers(os, "B", filter_->GetB(), filter_->GetNB());
  WriteNumbers(os, "z0", filter_->GetInitialState(), filter_->GetOrder());
}

VynValue* VynFunLinFilterBase::FilterAlongDimension(VynMonoFunction* signature, const AData& x, const AData* dimension,
                                                    const AData* m, const AData* z0, VynFunction* function) {
  // The two values stay 0 when their argument is missing. FindFilterLanes gets a null pointer in
  // that case, so it can tell a missing argument from one that is 0.
  int32_t dimensionValue = 0, mValue = 0;
  if (dimension) dimension->GetInt(&dimensionValue, 0);
  if (m) m->GetInt(&mValue, 0);
  const std::vector<int32_t> dims = fnparam::ExtentsOf(&x);
  AMath::FilterLanes lanes;
  if (auto msg = AMath::FindFilterLanes(dims, dimension ? &dimensionValue : nullptr, m ? &mValue : nullptr, lanes))
    fnparam::ReportFunMessage(function, *msg);
  VynValue* result = signature->GetReturn();
  AData& out = *result->GetData();
  // Return gets its shape before its data pointer is taken below, because the filter writes
  // straight into that storage. With 10 samples along the filtered dimension and m = 2, samples 0,
  // 3, 6 and 9 are kept, which makes an extent of 4.
  fnparam::SetFloats(out, std::vector<int32_t>(lanes.outDims.begin(), lanes.outDims.end()), {});
  // A function that is not a linear filter has no filter object to use; Return then has its shape
  // but gets no filtered values.
  auto* owner = dynamic_cast<VynFunLinFilterBase*>(function);
  if (!owner) return result;
  // The flag says whether the call passed z0 at all, which an empty vector alone could not show.
  const AMath::FilterMember initial{FloatsOf(z0), z0 != nullptr};
  if (auto msg =
          AMath::FilterAlongDimension(owner->UpdFilter(), lanes, FloatsOf(&x).data(), initial, out.GetDoubleData()))
    fnparam::ReportFunMessage(function, *msg);
  return result;
}

// ---- VynFunLinFilter ----

VynFunLinFilter::VynFunLinFilter(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLinFilterBase(owner, name, std::move(attributes)) {
  a_ = NewMember<VynVector>({this, "A", M::Obligatory, M::DesignVar});
  b_ = NewMember<VynVector>({this, "B", M::Obligatory, M::DesignVar});
}

VynFunLinFilter::~VynFunLinFilter() = default;

// Replaces the base version without calling it. z0 with its set flag and both switches go to
// CreateLinFilter together with the coefficients, and the result lands in filter_.
void VynFunLinFilter::SetupFilter() {
  const AMath::FilterMember z0{FloatsOf(z0_), z0_->IsDefinedInModel()};
  if (auto msg = AMath::CreateLinFilter(FloatsOf(a_), FloatsOf(b_), z0, IsAutomatic(), IsForwardBackward(), filter_))
    fnparam::ReportFunMessage(this, *msg);
}
