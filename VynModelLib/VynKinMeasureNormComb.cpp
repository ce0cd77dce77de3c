// The norm combination of measures.
#include "VynModelLib/VynKinMeasureNormComb.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"

// Combines the sub-measure components into one scalar: each is weighted and shifted by the offset,
// raised to the power p, and summed; the p-th root minus the offset is the position. Defaults and
// checks happen at DesignVar, which also caches the parameters that the updates read. AfterLoad
// then sizes the work vectors. The updates build on each other, so they must run in the order
// position, velocity, acceleration: each reads sums and per-component terms the earlier ones left
// in the members.
VYN_IMPLEMENT_CLASS(VynKinMeasureNormComb)

namespace {

using M = AMemberAttributes;

// Never the Jacobians data: the frame Jacobians come from the chain rule.
const double kNormCombSentinel[6] = {};

[[noreturn]] void Fail(const VynObject* member, const std::string& text) {
  VynErrorInObject_IncompleteCppCodedError(member, text.c_str(), 5).Raise();
}

// Counts the entries of KinMeasureArr, which hold one component each, so a sub-measure with three
// components counts three times.
int32_t InputCount(const VynKinMeasureBase* m) { return m->GetKinMeasureArr()->GetData()->GetNumberOfElements(); }

}  // namespace

VynKinMeasureNormComb::VynKinMeasureNormComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureCombBase(owner, name, std::move(attributes)) {
  order_ = NewMember<VynVar>({this, "Order", M::Optional, M::DesignVar});
  offset_ = NewMember<VynVar>({this, "Offset", M::Optional, M::DesignVar});
  weight_ = NewMember<VynVector>({this, "Weight", M::Optional, M::DesignVar});
}

VynKinMeasureNormComb::~VynKinMeasureNormComb() = default;

bool VynKinMeasureNormComb::OnEvaluationMomentStart(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::OnEvaluationMomentStart(moment);
  if (moment != M::DesignVar) return inherited;
  if (!order_->IsDefinedInModel()) order_->SetAllElements(2.0);
  if (!offset_->IsDefinedInModel()) offset_->SetAllElements(0.0);
  // The default weights take their length from KinMeasureArr, so its entries must be collected
  // before this moment.
  if (!weight_->IsDefinedInModel()) {
    const int32_t shape[] = {InputCount(this), -2};
    weight_->GetData()->SetDimensions(shape);
    weight_->SetAllElements(1.0);
  }
  return true;
}

bool VynKinMeasureNormComb::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  o_ = offset_->GetData()->GetDoubleData()[0];
  p_ = order_->GetData()->GetDoubleData()[0];
  // The updates divide by p, so zero has no meaning here.
  if (order_->IsDefinedInModel() && p_ == 0.0) Fail(order_, "The 'Order', must be a non-zero number");
  const int32_t n = InputCount(this);
  if (weight_->IsDefinedInModel() && weight_->GetData()->GetNumberOfElements() != n) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "The number of elements in the weight vector, 'Weight', must match the number of components in the "
                  "input measures (there are %d components in the %zu input measures)",
                  n, GetSources().size());
    Fail(weight_, text);
  }
  // Keeps a pointer into the data of Weight rather than a copy; the updates read through it at
  // each step.
  w_ = weight_->GetData()->GetDoubleData();
  return true;
}

// The work vectors take their length from x_, which is empty until SetUpCombination has sized it.
void VynKinMeasureNormComb::AfterLoad() {
  SetUpCombination(kNormCombSentinel);
  const size_t n = x_.size();
  for (std::vector<double>* v : {&u_, &y_, &wv_, &dS_, &wa_, &e_}) v->assign(n, 0.0);
}

void VynKinMeasureNormComb::SetApproxPos(double, int32_t) { WarnApproxPosNotSet(); }

// The powers are the runtime library's without guard: a zero sum with
// p > 1, or a negative base with a non-integer p, gives what pow gives.
void VynKinMeasureNormComb::UpdatePos() {
  // With weights 1, offset 0, p = 2 and inputs 3 and 4, S_ is 9 + 16 = 25, r_ is 0.5 and the
  // position is 5.
  VynKinMeasureCombBase::UpdatePos();
  GatherInputs(0);
  S_ = 0.0;
  for (size_t i = 0; i < x_.size(); ++i) {
    u_[i] = x_[i] * w_[i] + o_;
    y_[i] = std::pow(u_[i], p_);
    S_ += y_[i];
  }
  r_ = 1.0 / p_;
  pos_[0] = std::pow(S_, r_) - o_;
}

// Applies the chain rule to the root of the sum, with S_, u_ and r_ taken from UpdatePos.
// Continuing with inputs 3 and 4 and velocities 1 and 0: D_ is 6, g_ is 25^(-0.5) = 0.2, and the
// velocity is 0.2 · 6 / 2 = 0.6.
void VynKinMeasureNormComb::UpdateVel() {
  VynKinMeasureCombBase::UpdateVel();
  GatherInputs(1);
  D_ = 0.0;
  for (size_t i = 0; i < x_.size(); ++i) {
    wv_[i] = v_[i] * w_[i];
    dS_[i] = p_ * std::pow(u_[i], p_ - 1.0) * wv_[i];
    D_ += dS_[i];
  }
  g_ = std::pow(S_, r_ - 1.0);
  vel_[0] = g_ * D_ / p_;
}

// Differentiates the velocity once more, reusing wv_, D_ and g_ from UpdateVel, which must
// therefore have run at the same state. With zero accelerations in the same example, E_ is 2 and
// the result is (0.008 · (-0.5) · 36 + 2 · 0.2) / 2 = 0.128.
void VynKinMeasureNormComb::UpdateAcc() {
  VynKinMeasureCombBase::UpdateAcc();
  GatherInputs(2);
  E_ = 0.0;
  for (size_t i = 0; i < x_.size(); ++i) {
    wa_[i] = w_[i] * a_[i];
    e_[i] = p_ * ((p_ - 1.0) * std::pow(u_[i], p_ - 2.0) * wv_[i] * wv_[i] + std::pow(u_[i], p_ - 1.0) * wa_[i]);
    E_ += e_[i];
  }
  acc_[0] = (std::pow(S_, r_ - 2.0) * (r_ - 1.0) * D_ * D_ + E_ * g_) / p_;
}
