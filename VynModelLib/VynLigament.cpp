// Ligaments and the polynomial ligament model.
#include "VynModelLib/VynLigament.h"

#include <cmath>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynConstitutiveSearch.h"
#include "VynModelLib/VynKinPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "base/LogStream.h"

// Turns the length of a one-dimensional measure into a passive pulling force. Loading finds the
// constitutive model and keeps it in model_; each force update then passes the current length to
// that model and reads the force back in the same call. The polynomial model works only from
// values cached when the design variables are validated, so that validation has to come before the
// first force. The via-point variant differs just in where its measure comes from.
VYN_IMPLEMENT_CLASS(VynLigament)
VYN_IMPLEMENT_CLASS(VynLigamentViaPoint)
VYN_IMPLEMENT_CLASS(VynViaPointLigament)
VYN_IMPLEMENT_CLASS(VynLigamentModel)
VYN_IMPLEMENT_CLASS(VynLigamentModelPol)

namespace {

using M = AMemberAttributes;

constexpr const char* kOneDimension =
    "Only a single 1-dimensional kinematic measure is allowed inside a ligament (YET !!!!)";
constexpr const char* kNoModel =
    "A ligament model (VynLigamentModel) or a reference to one must be declared in this object";
constexpr const char* kTwoModels =
    "WARNING - More than one ligament model inside a ligament -  the one declared first will be used by default";

const int32_t kScalar[] = {-2};

// Reads element 0; the result stays 0.0 if GetDouble writes nothing.
double ValueOf(const VynVar* member) {
  double value = 0.0;
  member->GetData()->GetDouble(value, 0);
  return value;
}

}  // namespace

// ---- VynLigament ----

VynLigament::VynLigament(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)) {
  posMember_ = NewVarMember({this, "Pos", M::Denied, M::ForceVar, M::Normal});
  posMember_->SetAllElements(0.0);
}

VynLigament::~VynLigament() = default;

// The dimension and model checks come first because front() needs a non-empty list. With several
// models the first found is used and the rest only cause a warning. model_ and posData_ are both
// set here, so UpdateForce, which returns early without a model, relies on this having run.
void VynLigament::AfterLoad() {
  VynAppliedForce::AfterLoad();
  if (GetDim() >= 2) VynErrorInObject_IncompleteCppCodedError(this, kOneDimension, 5).Raise();
  const std::vector<VynConfigFolder*> models = FindConstitutiveModels(this, VynLigamentModel::RuntimeClass());
  if (models.empty()) VynErrorInObject_IncompleteCppCodedError(this, kNoModel, 5).Raise();
  if (models.size() > 1) {
    LogStream log(LogChan::VYNSCRIPT.Warning);
    log << kTwoModels << '\n';
  }
  model_ = static_cast<VynLigamentModel*>(models.front());
  posMember_->AddDependency(GetTimeVariable());
  posData_ = posMember_->GetData()->GetDoubleData();
}

void VynLigament::UpdateForce() {
  // A measure without components has no length to hand over.
  if (model_ == nullptr || GetDim() != 1) {
    // The walk still runs, so the object's members are brought up to date although no force is
    // written.
    VynMechObject::UpdateForce();
    return;
  }
  const double length = pos_[0];
  // The length must be in the model before the walk, which may reach the model as a member. A
  // model keeps a single length, so one that several ligaments refer to holds that of the last to
  // set it.
  model_->SetCurrentLength(length);
  *posData_ = length;
  VynMechObject::UpdateForce();
  model_->UpdateForce();
  // The minus sign makes a positive model force oppose lengthening: a force of 10 is applied as
  // -10.
  GetFin()[0] = -model_->GetForce();
}

// ---- VynLigamentViaPoint ----

VynLigamentViaPoint::VynLigamentViaPoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynLigament(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  // This ligament takes frames instead of a declared measure; its measure is the Line member
  // created below.
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 2, 0, 0);
  line_ = NewViaPointLine(this, "Line", M::Normal);
}

VynLigamentViaPoint::~VynLigamentViaPoint() = default;

void VynLigamentViaPoint::AfterLoad() {
  HandFramesToLine(framePick_, line_);
  VynLigament::AfterLoad();
}

VynViaPointLigament::~VynViaPointLigament() = default;

// ---- VynLigamentModel ----

VynLigamentModel::VynLigamentModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynConstitutiveModel(owner, name, std::move(attributes)) {}

VynLigamentModel::~VynLigamentModel() = default;

// ---- VynLigamentModelPol ----

VynLigamentModelPol::VynLigamentModelPol(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynLigamentModel(owner, name, std::move(attributes)) {
  l0Member_ = NewVarMember({this, "L0", M::Obligatory, M::DesignVar, M::Normal});
  eps1Member_ = NewVarMember({this, "eps1", M::Obligatory, M::DesignVar, M::Normal});
  f1Member_ = NewVarMember({this, "F1", M::Obligatory, M::DesignVar, M::Normal});
  // With a0 and a1 both 1, the higher coefficients vanish and the law is the straight line F1/d
  // times the elongation.
  a0Member_ = NewVarMember({this, "a0", M::Optional, M::DesignVar, M::Normal});
  a0Member_->SetAllElements(1.0);
  a1Member_ = NewVarMember({this, "a1", M::Optional, M::DesignVar, M::Normal});
  a1Member_->SetAllElements(1.0);
  linRegion_ = NewMember<VynSwitch>({this, "LinRegionOnOff", M::Optional, M::DesignVar, M::Normal});
  linRegion_->GetData()->SetDimensions(kScalar);
  if (linRegion_->GetStates()[0] != nullptr) linRegion_->GetData()->SetAt(linRegion_->GetStates()[1], 0);
}

VynLigamentModelPol::~VynLigamentModelPol() = default;

// Refreshes the cached numbers that GetForce uses; a changed member has no effect on the force
// until this runs at DesignVar.
bool VynLigamentModelPol::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynLigamentModel::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  l0_ = ValueOf(l0Member_);
  f1_ = ValueOf(f1Member_);
  l1_ = (ValueOf(eps1Member_) + 1.0) * l0_;
  d_ = l1_ - l0_;
  // Every coefficient divides by the nominal elongation: without one the
  // force law is not defined, and a model would only meet it as forces of
  // infinity in the recruitment.
  if (!(std::isfinite(d_) && d_ != 0.0)) {
    // Picks the member to blame: L0 if it is zero or not finite, otherwise eps1. L0 = 2 with eps1
    // = 0 blames eps1.
    const bool slack = l0_ == 0.0 || !std::isfinite(l0_);
    VynErrorInObject_IncompleteCppCodedError(slack ? l0Member_ : eps1Member_,
                                             "The nominal elongation (eps1*L0) of the ligament model must be a nonzero "
                                             "finite number: eps1 and L0 must both be nonzero.",
                                             5)
        .Raise();
  }
  k0_ = f1_ / d_ * ValueOf(a0Member_);
  k1_ = f1_ / d_ * ValueOf(a1Member_);
  // The coefficients give slope k0 at zero elongation, and force F1 with slope k1 at elongation d.
  // For L0 = 2, eps1 = 0.5, F1 = 10, a0 = 0 and a1 = 2, d is 1, k1 is 20 and the coefficients are
  // 0, 10, 0.
  c_[0] = k0_;
  c_[1] = (2.0 * f1_ / d_ - 1.5 * k0_ - 0.5 * k1_) / d_;
  c_[2] = ((k1_ + k0_) * 0.5 - f1_ / d_) / (d_ * d_ * d_);
  linearRegion_ = linRegion_->GetValue();
  return true;
}

double VynLigamentModelPol::GetForce() const {
  const double length = GetLength();
  const double x = length - l0_;
  // Written as a negated comparison so that a NaN length also gives 0.
  if (!(x > 0.0)) return 0.0;
  // Force and slope both match the polynomial at l1_, so the switch-over has no jump. In the
  // example above, length 3.5 gives 10 + 0.5 * 20 = 20, while the polynomial would give 22.5.
  if (length >= l1_ && linearRegion_ != 0) return f1_ + (length - l1_) * k1_;
  return ((x * c_[2] * x + c_[1]) * x + c_[0]) * x;
}
