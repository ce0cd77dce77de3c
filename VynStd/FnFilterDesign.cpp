/*
 * Turns a design specification held in model members into a filter object. GetDesignSpec copies
 * the members into a plain struct, the math library checks it or designs from it, and
 * StoreComputedW writes cut-offs derived from Fc and Fs back to W. The base design class only
 * checks; the Butterworth class also fills filter_, which the inherited evaluation then uses.
 */
#include "VynStd/FnFilterDesign.h"

#include <iterator>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/EnumValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"

VYN_IMPLEMENT_CLASS(VynFilterType)
VYN_IMPLEMENT_CLASS(VynFunLinFilterDesignBase)
VYN_IMPLEMENT_CLASS(VynFunButterworthFilter)

namespace {

using M = AMemberAttributes;
using fnparam::FloatsOf;

constexpr const char* kFilterStates[] = {"LowPass", "HighPass", "BandPass", "BandStop"};
constexpr int32_t kScalar[] = {-2};

// Pairs the numbers with whether the model set them, so that a default or computed value is not
// taken for a user's choice.
AMath::FilterMember MemberOf(const VynValue* value) { return {FloatsOf(value), value->IsDefinedInModel()}; }

}  // namespace

// ---- VynFilterType ----

VynFilterType::VynFilterType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynEnum(owner, name, std::move(attributes), kScalar) {
  SetStateTable(GetStates());
}

VynFilterType::~VynFilterType() = default;

VynEnumState* const* VynFilterType::GetStates() const {
  // The table must outlive the call because its address is handed out, and each thread fills its
  // own. It has one slot more than there are names, 4 + 1 = 5, all null at first.
  static thread_local VynEnumState* states[std::size(kFilterStates) + 1] = {};
  return fnparam::FindGlobalStates(kFilterStates, states);
}

// ---- VynFunLinFilterDesignBase ----

VynFunLinFilterDesignBase::VynFunLinFilterDesignBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLinFilterBase(owner, name, std::move(attributes)) {
  n_ = NewMember<VynIntVar>({this, "N", M::Optional, M::DesignVar});
  // The default order. GetDesignSpec passes the same 2 to IntOf, so change both together.
  n_->GetData()->SetInt(2, 0);
  w_ = NewMember<VynVector>({this, "W", M::Optional, M::DesignVar});
  fs_ = NewMember<VynVar>({this, "Fs", M::Optional, M::DesignVar});
  fc_ = NewMember<VynVector>({this, "Fc", M::Optional, M::DesignVar});
  type_ = NewMember<VynFilterType>({this, "Type", M::Optional, M::DesignVar});
  for (VynObject* member : std::initializer_list<VynObject*>{n_, w_, fs_, fc_, type_}) AddDependency(member);
}

VynFunLinFilterDesignBase::~VynFunLinFilterDesignBase() = default;

AMath::FilterDesignSpec VynFunLinFilterDesignBase::GetDesignSpec() const {
  AMath::FilterDesignSpec spec;
  spec.order = fnparam::IntOf(n_, 2);
  // The enum value is cast unchanged, so the values of the global states must agree with
  // AMath::FilterType.
  spec.type = static_cast<AMath::FilterType>(fnparam::EnumValueOf(type_));
  spec.W = MemberOf(w_);
  spec.Fs = MemberOf(fs_);
  spec.Fc = MemberOf(fc_);
  spec.z0 = MemberOf(z0_);
  spec.automatic = IsAutomatic();
  spec.forwardBackward = IsForwardBackward();
  return spec;
}

void VynFunLinFilterDesignBase::StoreComputedW(const AMath::FilterDesignSpec& spec, const std::vector<double>& w) {
  // A W set by the model is never overwritten. Otherwise W takes the length of the result: two
  // computed cut-offs give it the shape {2}.
  if (spec.W.set || w.empty()) return;
  fnparam::SetFloats(*w_->GetData(), {static_cast<int32_t>(w.size())}, w);
}

void VynFunLinFilterDesignBase::SetupFilter() {
  const AMath::FilterDesignSpec spec = GetDesignSpec();
  std::vector<double> w;
  const auto msg = AMath::CheckFilterDesign(spec, w);
  // W is stored before the message is reported, so the computed cut-offs are kept even if the
  // report ends the work.
  StoreComputedW(spec, w);
  if (msg) fnparam::ReportFunMessage(this, *msg);
}

// ---- VynFunButterworthFilter ----

VynFunButterworthFilter::VynFunButterworthFilter(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynFunLinFilterDesignBase(owner, name, std::move(attributes)) {
  // These defaults are set on members the base constructors have already created.
  fnparam::SetEnumValue(type_, static_cast<int32_t>(AMath::FilterType::LowPass));
  fnparam::SetSwitchOn(automatic_);
  fnparam::SetSwitchOn(forwardBackward_);
}

VynFunButterworthFilter::~VynFunButterworthFilter() = default;

void VynFunButterworthFilter::SetupFilter() {
  const AMath::FilterDesignSpec spec = GetDesignSpec();
  std::vector<double> w;
  // The design can return several messages, errors and warnings alike, so the whole list is
  // reported, again after W is stored.
  const AMath::FunMsgList messages = AMath::CreateButterworthFilter(spec, w, filter_);
  StoreComputedW(spec, w);
  fnparam::ReportFunMessages(this, messages);
}
