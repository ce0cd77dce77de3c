// The function combination of measures: one parametric function of one
// sub-measure component per output component.
#include "VynModelLib/VynKinMeasureFunComb.h"

#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamFun.h"

// Passes each input component through its own scalar function and carries velocity and
// acceleration along by the chain rule. ComputeDimension turns the entries of Functions into f_,
// where a null lets its component through unchanged, and the checks make sure that one index fits
// inputs, functions and outputs alike. The updates build on each other at one state: UpdateVel
// reads the x_ of the position level and leaves slope_ for UpdateAcc, so they must run in the
// order position, velocity, acceleration.
VYN_IMPLEMENT_CLASS(VynKinMeasureFunComb1)

namespace {

using M = AMemberAttributes;

// Never the Jacobians data: the frame Jacobians come from the chain rule.
const double kFunCombSentinel[6] = {};

[[noreturn]] void Fail(const VynObject* member, const std::string& text) {
  VynErrorInObject_IncompleteCppCodedError(member, text.c_str(), 5).Raise();
}

}  // namespace

VynKinMeasureFunComb1::VynKinMeasureFunComb1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynKinMeasureCombBase(owner, name, std::move(attributes)) {
  functions_ = NewMember<VynObjectPtrArray>({this, "Functions", M::Obligatory, M::Const});
  functions_->AddAllowedClass(RuntimeClassOf(VynTypeTag<VynObjectPtrNone>{}));
  functions_->AddAllowedClass(VynParamFun::RuntimeClass());
  // nDim is the length of Functions, so a change of that member has to reach ComputeDimension,
  // which also resolves f_.
  GetDimMember()->AddDependency(functions_);
}

VynKinMeasureFunComb1::~VynKinMeasureFunComb1() = default;

void VynKinMeasureFunComb1::ComputeDimension() {
  const auto* data = functions_->GetData();
  const int32_t k = data->GetNumberOfDimensions() > 0 ? data->GetDimension(0) : 0;
  SetDim(k);
  // Entries that hold no parametric function stay null. With a function in entry 0 and none in
  // entry 1, nDim is 2 and the second output equals the second input.
  f_.assign(static_cast<size_t>(k), nullptr);
  for (int32_t i = 0; i < k && i < data->GetNumberOfElements(); ++i) {
    VynObject* object = data->At(i).object;
    if (object != nullptr && object->IsKindOf(VynParamFun::RuntimeClass())) f_[i] = static_cast<VynParamFun*>(object);
  }
  slope_.assign(static_cast<size_t>(k), 0.0);
}

// A function of more values would write past its component.
void VynKinMeasureFunComb1::CheckScalar(size_t i) const {
  if (f_[i] == nullptr) return;
  f_[i]->EnsureConfigured();
  const int32_t count = f_[i]->GetOutputCount();
  if (count == 1) return;
  char text[200];
  std::snprintf(text, sizeof text,
                "The function of entry %zu of 'Functions' gives %d values; each function must give exactly one value",
                i, count);
  Fail(functions_, text);
}

bool VynKinMeasureFunComb1::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool inherited = VynKinMeasureCombBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return inherited;
  for (size_t i = 0; i < f_.size(); ++i) CheckScalar(i);
  return true;
}

// The updates read x_, v_ and a_ by the output index, so a longer Functions would run past the
// inputs and a shorter one would drop some. Sub-measures with 3 and 1 components need exactly 4
// entries.
void VynKinMeasureFunComb1::CheckSetUp() {
  if (dim_ != GetTotalComponents())
    Fail(functions_,
         "The number of input measures must match the number of functions provide by pointers to the 'Functions' "
         "member.");
}

void VynKinMeasureFunComb1::AfterLoad() { SetUpCombination(kFunCombSentinel); }

void VynKinMeasureFunComb1::SetApproxPos(double, int32_t) { WarnApproxPosNotSet(); }

void VynKinMeasureFunComb1::UpdatePos() {
  VynKinMeasureCombBase::UpdatePos();
  GatherInputs(0);
  for (int32_t i = 0; i < dim_; ++i) {
    if (f_[i] != nullptr)
      f_[i]->EvaluateDerivative(pos_ + i, x_[i], 0);
    else
      pos_[i] = x_[i];
  }
}

void VynKinMeasureFunComb1::UpdateVel() {
  VynKinMeasureCombBase::UpdateVel();
  GatherInputs(1);
  for (int32_t i = 0; i < dim_; ++i) {
    if (f_[i] != nullptr) {
      // The slope is kept per component because UpdateAcc needs the same f'(x) and does not
      // evaluate it again.
      f_[i]->EvaluateDerivative(&slope_[i], x_[i], 1);
      vel_[i] = slope_[i] * v_[i];
    } else {
      vel_[i] = v_[i];
    }
  }
}

void VynKinMeasureFunComb1::UpdateAcc() {
  VynKinMeasureCombBase::UpdateAcc();
  GatherInputs(2);
  for (int32_t i = 0; i < dim_; ++i) {
    if (f_[i] != nullptr) {
      double curvature = 0.0;
      f_[i]->EvaluateDerivative(&curvature, x_[i], 2);
      // Second derivative of f(x(t)): f'·a + f''·v². For f = x² at x = 3, v = 2, a = 1 the slope
      // is 6 and the curvature 2, which gives 6·1 + 2·4 = 14.
      acc_[i] = slope_[i] * a_[i] + curvature * v_[i] * v_[i];
    } else {
      acc_[i] = a_[i];
    }
  }
}
