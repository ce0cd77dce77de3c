/*
 * Evaluates quantities that depend on one float parameter and rebuilds their evaluators when the
 * defining data has changed. A call f(t) enters through VynMonoParamFun, which gets the function
 * configured, shapes the result and lets the function fill it block by block. The start of an
 * evaluation moment may clear configured_; EnsureConfigured then compares the defining members
 * with the stamp of the last configuration and runs Configure on a difference. A derived class
 * registers its defining members in its constructor, sets the output shape in Configure and writes
 * its values in EvaluateDerivative.
 */
#include "VynStd/FnParamFun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // This float has no owner folder, so the signature holds it by unique_ptr.
    returnTensor_ = std::make_unique<VynFloat>(nullptr, ACollectedStr::Get("ReturnTensor"),
                                               AMemberAttributes(M::Denied, M::ConfigVar, M::Normal));
  }
  VynValue* GetReturn() const override { return return_; }

  VynValue* Evaluate(VynFunction* function, AExpression3Gen*, const ADataList& arguments) override {
    auto* f = dynamic_cast<VynParamFun*>(function);
    // A null function, or one of another class, falls back to the folder that declares this
    // signature.
    if (!f) f = dynamic_cast<VynParamFun*>(GetOwner());
    // Must come before the shape is read, because Configure is what sets it.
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
    // For an argument of extents {3} and an output shape {2} the result is {3, 2} and block is 2,
    // so argument element 1 writes doubles 2 and 3.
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
  // The extents go into the caller's vector, which outlives the returned array whether that keeps
  // a view or a copy. Several arrays in one call therefore need a vector each.
  extents = ExtentsOf(value->GetData());
  return {extents, FloatsOf(value)};
}

}  // namespace

// ---- AParamFunDataStamp ----

namespace {

// A 64-bit fingerprint of a block of bytes: four lanes of a multiply-rotate
// round (the products of the lanes overlap), folded together with the tail
// and the length. Any change of the bits changes it but with odds of 2^-64.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// r must lie between 1 and 63: with 0 the right shift would be by 64 bits, which is undefined.
uint64_t RotateLeft(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t Round(uint64_t lane, uint64_t word) { return RotateLeft(lane + word * kPrime2, 31) * kPrime1; }

// The copy through memcpy reads a word at any alignment and breaks no aliasing rule. The word
// follows the machine's byte order, so fingerprints compare only between machines that share it.
uint64_t Word(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

uint64_t Fingerprint(const void* block, size_t size) {
  const auto* p = static_cast<const unsigned char*>(block);
  const unsigned char* const end = p + size;
  uint64_t h;
  // Five doubles are 40 bytes: one round of the four lanes, then one 8-byte word. Three 32-bit
  // integers are 12 bytes: no lanes, one word and four single bytes.
  if (size >= 32) {
    // The arithmetic is unsigned, so sums, products and this negation wrap modulo 2^64 by
    // definition.
    uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    for (; p + 32 <= end; p += 32)
      for (int k = 0; k < 4; ++k) lane[k] = Round(lane[k], Word(p + 8 * k));
    h = RotateLeft(lane[0], 1) + RotateLeft(lane[1], 7) + RotateLeft(lane[2], 12) + RotateLeft(lane[3], 18);
    for (uint64_t l : lane) h = (h ^ Round(0, l)) * kPrime1 + kPrime4;
  } else {
    h = kPrime5;
  }
  h += size;
  for (; p + 8 <= end; p += 8) h = RotateLeft(h ^ Round(0, Word(p)), 27) * kPrime1 + kPrime4;
  for (; p < end; ++p) h = RotateLeft(h ^ (*p * kPrime5), 11) * kPrime1;
  // The closing shifts and multiplications spread every input bit over the whole result, low bits
  // included.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}

bool IsNumberData(const AData& data) {
  return data.GetTypeCode() == kAFloatDataCode || data.GetTypeCode() == kAIntDataCode;
}

uint64_t FingerprintOf(const AData& data) {
  const void* elements = data.GetElements();
  // Both factors are widened before the product, so a large data block does not overflow 32 bits.
  const size_t bytes = static_cast<size_t>(data.GetNumberOfElements()) * static_cast<size_t>(data.GetElementSize());
  return elements ? Fingerprint(elements, bytes) : 0;
}

}  // namespace

// A member without data leaves present false, which Same matches only with a member that again has
// none.
AParamFunDataStamp::Entry AParamFunDataStamp::Of(const VynValue& member) {
  Entry entry;
  const AData* data = member.GetData();
  if (!data) return entry;
  entry.present = true;
  entry.type = data->GetTypeCode();
  // The address stands for the shape: Same takes another ADimensions object as a change, even with
  // equal extents.
  entry.shape = data->GetDimensions();
  if (IsNumberData(*data))
    entry.bits = FingerprintOf(*data);
  else
    entry.copy = member.CloneData();
  return entry;
}

bool AParamFunDataStamp::Same(const Entry& entry, const AData* data) {
  if (!data || !entry.present) return !data && !entry.present;
  if (entry.type != data->GetTypeCode() || entry.shape != data->GetDimensions()) return false;
  // Comparing bits makes 0.0 and -0.0 different, which costs one needless configuration, while a
  // NaN with unchanged bits counts as equal.
  if (IsNumberData(*data)) return entry.bits == FingerprintOf(*data);
  return entry.copy && entry.copy->IsEqual(*data);
}

// Entries are matched to members by position, so Take and Matches need the same list in the same
// order.
void AParamFunDataStamp::Take(const std::vector<VynValue*>& members) {
  entries_.clear();
  for (const VynValue* member : members) entries_.push_back(Of(*member));
}

bool AParamFunDataStamp::Matches(const std::vector<VynValue*>& members) const {
  if (entries_.size() != members.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!Same(entries_[i], members[i]->GetData())) return false;
  return true;
}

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

// A member has to be in both places: the dependency makes UpdFunData follow it, and the list puts
// its data into the stamp and its moment into LatestMoment.
void VynParamFun::AddDefiningMember(VynValue* member) {
  definingMembers_.push_back(member);
  updFunData_->AddDependency(member);
}

TEvaluationMoment VynParamFun::LatestMoment(const std::vector<VynValue*>& values) {
  // The comparison relies on the numeric order of the moments. An empty list gives this starting
  // value.
  TEvaluationMoment latest = M::NotDefinedDemand;
  for (const VynValue* value : values) latest = std::max(latest, value->GetMemberAttributes().GetEvalMoment());
  return latest;
}

int32_t VynParamFun::GetOutputCount() const {
  // Starting from 1 makes an empty shape a scalar with one output; {2, 3} gives 6, and any zero
  // extent gives 0.
  int32_t count = 1;
  for (int32_t extent : outputShape_) count *= extent;
  return count;
}

void VynParamFun::ReportError(const char* text) const {
  VynErrorInObject_IncompleteCppCodedError(this, text, 5).Raise();
}

void VynParamFun::BeginEvaluationMoment(TEvaluationMoment moment) {
  VynFunction::BeginEvaluationMoment(moment);
  configMoment_ = LatestMoment(definingMembers_);
  // Clearing the flag only makes a check due; unchanged data still spares the configuration in
  // EnsureConfigured.
  if (moment == configMoment_) configured_ = false;
}

void VynParamFun::BeforeDesignVar() {
  if (LatestMoment(definingMembers_) >= M::DesignVar) configured_ = false;
}

bool VynParamFun::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool reacted = VynFunction::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar) return reacted;
  // The call is virtual, so a derived class can clear flags of its own through the same two hooks.
  BeforeDesignVar();
  return true;
}

bool VynParamFun::OnEvaluationMoment(TEvaluationMoment moment) {
  const bool reacted = VynFunction::OnEvaluationMoment(moment);
  if (moment != M::DesignVar) return reacted;
  BeforeDesignVar();
  return true;
}

void VynParamFun::UpdateFunctionData() {
  // The counter rises at each update, also when the data is unchanged and nothing is configured.
  if (AData* data = updFunData_->GetData())
    if (int32_t* counter = data->GetIntData()) ++counter[0];
  EnsureConfigured();
}

void VynParamFun::EnsureConfigured() {
  if (configured_) return;
  if (!DefiningDataUnchanged()) Reconfigure();
  // Set last, so an exception from Configure leaves the flag down and the next call tries again.
  // Once it is set, the repeated calls from EvaluateDerivative return at the first line.
  configured_ = true;
}

void VynParamFun::Reconfigure() {
  Configure();
  everConfigured_ = true;
  fnparam::SetFloats(*function_->GetReturn()->GetData(), outputShape_, {});
  // The stamp follows Configure because Configure may write a defining member: the exponential
  // series fills an unset C0. A stamp taken earlier would hold the old C0 and report a change at
  // the next check.
  stamp_.Take(definingMembers_);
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
  // The output takes the shape of Value: a 2x3 matrix gives six outputs per block.
  SetOutputShape(extents);
}

void VynFunConst::EvaluateDerivative(double* out, double, int order) {
  EnsureConfigured();
  const std::span<const double> values = FloatsOf(value_);
  // The values are read from the member at each call, so the smaller count keeps the loop inside
  // both the member's data and out.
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

// Null until the first configuration has built the polynomial.
AFunction* VynFunPolynomial::GetNumericalFunction() { return polynomial_.get(); }

void VynFunPolynomial::Configure() {
  // The evaluator borrows its coefficients: a copy of its own cannot move
  // when the member's data is reshaped.
  std::vector<int32_t> extents = ExtentsOf(polyCoef_->GetData());
  const std::span<const double> values = FloatsOf(polyCoef_);
  // The refill may move the storage the previous evaluator borrows, so that evaluator must not be
  // used before ConfigurePolynomial has replaced it.
  coefficients_.assign(values.begin(), values.end());
  std::vector<int> shape;
  if (auto msg = AMath::ConfigurePolynomial({extents, coefficients_}, shape, polynomial_))
    fnparam::ReportFunMessage(this, *msg);
  SetOutputShape(std::vector<int32_t>(shape.begin(), shape.end()));
}

void VynFunPolynomial::EvaluateDerivative(double* out, double t, int order) {
  EnsureConfigured();
  // With one row of coefficients 1, 2, 3 and t = 2, order 0 gives 1 + 4 + 12 = 17 and order 1
  // gives 2 + 12 = 14.
  if (auto msg = AMath::EvaluatePolynomial(*polynomial_, t, order, out)) fnparam::ReportFunMessage(this, *msg);
}

// ---- VynFunExponentialSerie ----

VynFunExponentialSerie::VynFunExponentialSerie(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynParamFun(owner, name, std::move(attributes)) {
  base_ = NewMember<VynVar>({this, "Base", M::Optional, M::DesignVar});
  // Written at construction, so a model that leaves Base out gets a series of natural
  // exponentials.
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
  // When the model gives no C0, the member receives the one the series worked out, so reading C0
  // shows what is in use. It needs the output shape set just above.
  if (!c0Set) fnparam::SetFloats(*c0_->GetData(), GetOutputShape(), serie_.GetC0());
}

void VynFunExponentialSerie::EvaluateDerivative(double* out, double t, int order) {
  EnsureConfigured();
  serie_.EvaluateDerivative(out, t, order);
}
