#include "VynStd/FnParamFun.h"

#include <algorithm>
#include <cmath>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynParamFun)
VYN_IMPLEMENT_CLASS(VynFunConst)
VYN_IMPLEMENT_CLASS(VynFunPolynomial)
VYN_IMPLEMENT_CLASS(VynFunExponentialSerie)

namespace {

using M = AMemberAttributes;
using fnparam::ExtentsOf;
using fnparam::FloatsOf;

/// The one signature of a parametric function: f(Arg) for a float argument
/// of any shape. A one-element argument gives Return in the output shape;
/// any other gives ReturnTensor, the argument's extents followed by the
/// output shape, one output block per argument element.
class VynMonoParamFun final : public VynMonoFunction {
 public:
  VynMonoParamFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ =
        CreateFloatMember(this, ACollectedStr::Get("Return"), AMemberAttributes(M::Denied, M::ConfigVar, M::Normal));
    DocumentReturnMember(return_);
    CreateFloatMember(GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
    returnTensor_ = std::make_unique<VynFloat>(nullptr, ACollectedStr::Get("ReturnTensor"),
                                               AMemberAttributes(M::Denied, M::ConfigVar, M::Normal));
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen*, const ADataList& arguments) override {
    auto* f = dynamic_cast<VynParamFun*>(function);
    if (!f) f = dynamic_cast<VynParamFun*>(GetOwner());
    f->EnsureConfigured();
    const AData& x = *arguments[0];
    const std::span<const double> t = FloatsOf(&x);
    std::vector<int32_t> shape = f->GetOutputShape();
    if (t.size() == 1) {
      fnparam::SetFloats(*return_->GetData(), shape, {});
      f->Evaluate(return_->GetData()->GetDoubleData(), t[0]);
      return return_;
    }
    std::vector<int32_t> extents = ExtentsOf(&x);
    if (extents.empty()) extents.push_back(0);  // an argument without shape gives an empty result
    extents.insert(extents.end(), shape.begin(), shape.end());
    AData& out = *returnTensor_->GetData();
    fnparam::SetFloats(out, extents, {});
    const int32_t block = f->GetOutputCount();
    double* target = out.GetDoubleData();
    for (size_t i = 0; i < t.size(); ++i) f->Evaluate(target + i * block, t[i]);
    return returnTensor_.get();
  }

 private:
  VynFloat* return_;
  std::unique_ptr<VynFloat> returnTensor_;
};

AMath::FunArray ArrayOf(const VynValue* value, std::vector<int32_t>& extents) {
  extents = ExtentsOf(value->GetData());
  return {extents, FloatsOf(value)};
}

}  // namespace

// ---- VynParamFun ----

VynParamFun::VynParamFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunction(owner, name, std::move(attributes)) {
  function_ =
      new VynMonoParamFun(this, ACollectedStr::Get("Function"), AMemberAttributes(M::Denied, M::Const, M::Normal));
  function_->SetRuntimeClass(VynMonoFunction::RuntimeClass());
  updFunData_ = NewMember<VynIntVar>({this, "UpdFunData", M::Denied, M::DesignVar, M::System});
  AddDependency(updFunData_);
  updFunData_->SetUpdateFunction(this, &VynParamFun::UpdateFunctionData);
}

VynParamFun::~VynParamFun() = default;

void VynParamFun::AddDefiningMember(VynValue* member) {
  definingMembers_.push_back(member);
  updFunData_->AddDependency(member);
}

int32_t VynParamFun::LatestMoment(const std::vector<VynValue*>& values) {
  int32_t latest = M::NotDefinedDemand;
  for (const VynValue* value : values) latest = std::max(latest, value->GetMemberAttributes().GetEvalMoment());
  return latest;
}

int32_t VynParamFun::GetOutputCount() const {
  int32_t count = 1;
  for (int32_t extent : outputShape_) count *= extent;
  return count;
}

void VynParamFun::ReportError(const char* text) const {
  VynErrorInObject_IncompleteCppCodedError(this, text, 5).Report(fnparam::kMessageLocation, 0);
}

void VynParamFun::BeginEvaluationMoment(int32_t moment) {
  VynFunction::BeginEvaluationMoment(moment);
  configMoment_ = LatestMoment(definingMembers_);
  if (moment == configMoment_) configured_ = false;
}

void VynParamFun::BeforeDesignVar() {
  if (LatestMoment(definingMembers_) >= M::DesignVar) configured_ = false;
}

bool VynParamFun::OnEvaluationMomentStart(int32_t moment) {
  const bool reacted = VynFunction::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar) return reacted;
  BeforeDesignVar();
  return true;
}

bool VynParamFun::OnEvaluationMoment(int32_t moment) {
  const bool reacted = VynFunction::OnEvaluationMoment(moment);
  if (moment != M::DesignVar) return reacted;
  BeforeDesignVar();
  return true;
}

bool VynParamFun::SnapshotMatches() const {
  if (snapshot_.size() != definingMembers_.size()) return false;
  for (size_t i = 0; i < snapshot_.size(); ++i) {
    const AData* now = definingMembers_[i]->GetData();
    if (!snapshot_[i] || !now) {
      if (snapshot_[i].get() != now) return false;
      continue;
    }
    if (!snapshot_[i]->IsEqual(*now) || !(snapshot_[i]->GetDimensions() == now->GetDimensions())) return false;
  }
  return true;
}

void VynParamFun::TakeSnapshot() {
  snapshot_.clear();
  for (const VynValue* member : definingMembers_) snapshot_.push_back(member->CloneData());
}

void VynParamFun::UpdateFunctionData() {
  if (AData* data = updFunData_->GetData())
    if (int32_t* counter = data->GetIntData()) ++counter[0];
  EnsureConfigured();
}

void VynParamFun::EnsureConfigured() {
  if (configured_) return;
  if (!everConfigured_ || !SnapshotMatches()) {
    Configure();
    everConfigured_ = true;
    fnparam::SetFloats(*function_->GetReturn()->GetData(), outputShape_, {});
    TakeSnapshot();
  }
  configured_ = true;
}

void VynParamFun::EvaluateDerivative(double* out, double, int) { std::fill(out, out + GetOutputCount(), 0.0); }

// ---- VynFunConst ----

VynFunConst::VynFunConst(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  value_ = NewMember<VynFloat>({this, "Value", M::Obligatory, M::DesignVar});
  AddDefiningMember(value_);
}

VynFunConst::~VynFunConst() = default;

void VynFunConst::Configure() {
  std::vector<int32_t> extents;
  if (auto msg = AMath::CheckConstValue(ArrayOf(value_, extents))) fnparam::ReportFunMessage(this, *msg);
  SetOutputShape(extents);
}

void VynFunConst::EvaluateDerivative(double* out, double, int order) {
  EnsureConfigured();
  const std::span<const double> values = FloatsOf(value_);
  const size_t count = std::min(values.size(), static_cast<size_t>(GetOutputCount()));
  for (size_t i = 0; i < count; ++i) out[i] = order == 0 ? values[i] : 0.0;
}

// ---- VynFunPolynomial ----

VynFunPolynomial::VynFunPolynomial(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  polyCoef_ = NewMember<VynFloat>({this, "PolyCoef", M::Obligatory, M::DesignVar});
  AddDefiningMember(polyCoef_);
}

VynFunPolynomial::~VynFunPolynomial() = default;

AFunction* VynFunPolynomial::GetNumericalFunction() { return polynomial_.get(); }

void VynFunPolynomial::Configure() {
  // The evaluator borrows its coefficients: a copy of its own cannot move
  // when the member's data is reshaped.
  std::vector<int32_t> extents = ExtentsOf(polyCoef_->GetData());
  const std::span<const double> values = FloatsOf(polyCoef_);
  coefficients_.assign(values.begin(), values.end());
  std::vector<int> shape;
  if (auto msg = AMath::ConfigurePolynomial({extents, coefficients_}, shape, polynomial_))
    fnparam::ReportFunMessage(this, *msg);
  SetOutputShape(std::vector<int32_t>(shape.begin(), shape.end()));
}

void VynFunPolynomial::EvaluateDerivative(double* out, double t, int order) {
  EnsureConfigured();
  if (auto msg = AMath::EvaluatePolynomial(*polynomial_, t, order, out)) fnparam::ReportFunMessage(this, *msg);
}

// ---- VynFunExponentialSerie ----

VynFunExponentialSerie::VynFunExponentialSerie(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  base_ = NewMember<VynVar>({this, "Base", M::Optional, M::DesignVar});
  base_->GetData()->SetDouble(std::exp(1.0), 0);
  c0_ = NewMember<VynFloat>({this, "C0", M::Optional, M::DesignVar});
  c1_ = NewMember<VynFloat>({this, "C1", M::Obligatory, M::DesignVar});
  c2_ = NewMember<VynFloat>({this, "C2", M::Obligatory, M::DesignVar});
  for (VynValue* member :
       {base_, static_cast<VynValue*>(c0_), static_cast<VynValue*>(c1_), static_cast<VynValue*>(c2_)})
    AddDefiningMember(member);
}

VynFunExponentialSerie::~VynFunExponentialSerie() = default;

void VynFunExponentialSerie::Configure() {
  std::vector<int32_t> e0, e1, e2;
  const bool c0Set = c0_->IsDefinedInModel();
  if (auto msg = serie_.Configure(fnparam::FloatOf(base_, std::exp(1.0)), ArrayOf(c0_, e0), c0Set, ArrayOf(c1_, e1),
                                  ArrayOf(c2_, e2)))
    fnparam::ReportFunMessage(this, *msg);
  const std::vector<int>& shape = serie_.GetOutputShape();
  SetOutputShape(std::vector<int32_t>(shape.begin(), shape.end()));
  if (!c0Set) fnparam::SetFloats(*c0_->GetData(), GetOutputShape(), serie_.GetC0());
}

void VynFunExponentialSerie::EvaluateDerivative(double* out, double t, int order) {
  EnsureConfigured();
  serie_.EvaluateDerivative(out, t, order);
}
