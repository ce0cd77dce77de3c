/*
 * Turns the length and velocity of a muscle-tendon unit, and later its tendon force, into the
 * strength and inner state of three muscle models. The DesignVar validation caches design values,
 * SetLength refreshes the strength results, and SetTendonForce then derives the state. These steps
 * share the values_ record, so their order matters: UpdateState divides by the Strength that
 * UpdateStrength left there. The two-element model runs the base validation first and then
 * replaces the fibre constants it set.
 */
#include "VynModelLib/VynMuscleModel.h"

#include <cmath>
#include <typeinfo>

#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynMuscleModel)
VYN_IMPLEMENT_CLASS(VynMuscleModelUsr1)
VYN_IMPLEMENT_CLASS(VynMuscleModel2ELin)

bool VynMuscleModel::DeprecationNoticeGiven = false;

namespace {

constexpr const char* kBadActivity = "Bad muscle activity calculation: Muscle force and strength leads to NaN.";
constexpr const char* kLfbarIgnored = "Lfbar is ignored, Lf0 is used.";
constexpr const char* kEpsilonbarIgnored = "Epsilonbar is ignored, Epsilon0 is used.";
constexpr const char* kDeprecated2ELin =
    "Lfbar and Espilonbar are deprecated objects. It is recommended to use Lf0 and Epsilon0, respectively.";

VynVar* Declare(VynFolder* owner, const char* name, TInitialisation initialisation, TEvaluationMoment moment) {
  return NewVarMember({owner, name, initialisation, moment, AMemberAttributes::Normal});
}

// NaN on either side counts as a change.
bool Differs(double stored, double given) { return std::isnan(stored) || std::isnan(given) || stored != given; }

}  // namespace

// ---- VynMuscleModel ----

VynMuscleModel::VynMuscleModel(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynConstitutiveModel(owner, name, std::move(attributes)) {
  f0_ = Declare(this, "F0", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar);
  lf0_ = Declare(this, "Lf0", AMemberAttributes::Optional, AMemberAttributes::DesignVar);
  lf0_->SetAllElements(0.0);
  vol0_ = Declare(this, "Vol0", AMemberAttributes::Optional, AMemberAttributes::DesignVar);
  vol0_->SetAllElements(0.0);
  lf0Effective_ = lf0_;
}

VynMuscleModel::~VynMuscleModel() = default;

double VynMuscleModel::ValueOf(const VynVar* member) {
  double value = 0.0;
  if (member->GetData()->GetDouble(value, 0) != IOsmira::kDataOk) return 0.0;
  return value;
}

bool VynMuscleModel::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynConstitutiveModel::ValidateValuesOfMoment(moment);
  if (moment != AMemberAttributes::DesignVar) return reacted;
  // True for an object of exactly this class; a derived one may override UpdateStrength, so
  // SetLength must call it virtually.
  ownStrength_ = typeid(*this) == typeid(VynMuscleModel);
  designF0_ = ValueOf(f0_);
  // The default constants of the three-element model's K1, K2 and Fcfast.
  const double lf0 = ValueOf(lf0Effective_);
  values_.FastFiberFraction = 0.5;
  values_.SlowFiberMaxVelocity = 2.0 * lf0;
  values_.FastFiberMaxVelocity = (8.0 + 2.0) * lf0;
  return true;
}

void VynMuscleModel::UpdateConfig() { DeprecationNoticeGiven = false; }

void VynMuscleModel::SetCalibratedFiberLength(IMuscleCalibration& calibration, double value) {
  calibration.SetCalibratedLength(lf0_, value);
}

void VynMuscleModel::SetCalibratedTendonLength(IMuscleCalibration&, double) {}

void VynMuscleModel::UpdateStrength(double, double, bool) {
  values_.Strength = designF0_;
  values_.Ft0Grad = designF0_;
  values_.Ft0 = 0.0;
}

void VynMuscleModel::UpdateState(double ft) {
  values_.Lm = values_.Lmt;
  values_.LmDot = values_.LmtDot;
  values_.CorrectedActivity = ActivityRatio(this, ft, values_.Strength);
  // Filled by position, so the order must match FiberState. No length or velocity law applies
  // here, hence Strength twice.
  values_.Fiber = {ValueOf(f0_), values_.Strength, values_.Strength, ValueOf(lf0Effective_), values_.LmDot, ft};
}

void VynMuscleModel::SetLength(double lmt, double lmtDot, bool recompute) {
  bool changed = false;
  if (Differs(values_.Lmt, lmt)) {
    values_.Lmt = lmt;
    changed = true;
  }
  if (Differs(values_.LmtDot, lmtDot)) {
    values_.LmtDot = lmtDot;
    changed = true;
  }
  // Unchanged lengths do not prove the strength current: S of the user model or a revalidated F0
  // can change meanwhile, and then the caller must pass recompute. A NaN input never takes this
  // exit.
  if (!changed && !recompute) return;
  if (ownStrength_)
    VynMuscleModel::UpdateStrength(values_.Lmt, values_.LmtDot, recompute);
  else
    UpdateStrength(values_.Lmt, values_.LmtDot, recompute);
}

void VynMuscleModel::SetTendonForce(double ft) {
  // Must follow SetLength, as a strength update of the three-element model leaves its own trial
  // force in Ft.
  values_.Ft = ft;
  UpdateState(ft);
}

double VynMuscleModel::ActivityRatio(const VynObject* object, double force, double strength) {
  // The negated comparison makes a NaN force give 0 too. A positive force over a strength of 0 is
  // infinite, not NaN, and is returned as such; 50 N over 200 N gives 0.25.
  if (!(force > 0.0)) return 0.0;
  const double ratio = force / strength;
  if (!std::isnan(ratio)) return ratio;
  if (force >= 1e-6) VynErrorInObject_IncompleteCppCodedError(object, kBadActivity, 4).Report();
  return 0.0;
}

VynVar* VynMuscleModel::ChooseEffective(VynVar* current, VynVar* old, const char* ignoredText,
                                        const char* deprecatedText, bool demanded) {
  const bool currentGiven = current->IsDefinedInModel();
  if (old->IsDefinedInModel()) {
    // The flag is shared by the muscle models, so a model that assigns both Lfbar and Epsilonbar
    // reports just the first one checked. The choice of member below does not depend on it.
    if (!DeprecationNoticeGiven) {
      ASystemMessages::AError_DeprecatedMessage(old, currentGiven ? ignoredText : deprecatedText, 3).Report();
      DeprecationNoticeGiven = true;
    }
    return currentGiven ? current : old;
  }
  if (!currentGiven && demanded) AErrorInObject_DefineDemandUnsatisfied(current).Raise();
  return current;
}

// ---- VynMuscleModelUsr1 ----

VynMuscleModelUsr1::VynMuscleModelUsr1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleModel(owner, name, std::move(attributes)) {
  s_ = Declare(this, "S", AMemberAttributes::Obligatory, AMemberAttributes::VelVar);
}

VynMuscleModelUsr1::~VynMuscleModelUsr1() = default;

void VynMuscleModelUsr1::UpdateStrength(double, double, bool) {
  values_.Strength = ValueOf(s_);
  values_.Ft0Grad = values_.Strength;
  values_.Ft0 = 0.0;
}

// ---- VynMuscleModel2ELin ----

VynMuscleModel2ELin::VynMuscleModel2ELin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleModel(owner, name, std::move(attributes)) {
  lfbar_ = Declare(this, "Lfbar", AMemberAttributes::Optional, AMemberAttributes::DesignVar);
  lt0_ = Declare(this, "Lt0", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar);
  epsilon0_ = Declare(this, "Epsilon0", AMemberAttributes::Optional, AMemberAttributes::DesignVar);
  epsilon0_->SetAllElements(0.05);
  epsilonbar_ = Declare(this, "Epsilonbar", AMemberAttributes::Optional, AMemberAttributes::DesignVar);
  epsilonbar_->SetAllElements(0.05);
  v0Member_ = Declare(this, "V0", AMemberAttributes::Obligatory, AMemberAttributes::DesignVar);
}

VynMuscleModel2ELin::~VynMuscleModel2ELin() = default;

bool VynMuscleModel2ELin::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynMuscleModel::ValidateValuesOfMoment(moment);
  if (moment != AMemberAttributes::DesignVar) return reacted;
  lf0Effective_ = ChooseEffective(GetLf0(), lfbar_, kLfbarIgnored, kDeprecated2ELin, true);
  VynVar* epsilon = ChooseEffective(epsilon0_, epsilonbar_, kEpsilonbarIgnored, kDeprecated2ELin, true);
  lf0Value_ = ValueOf(lf0Effective_);
  lt0Value_ = ValueOf(lt0_);
  epsilonValue_ = ValueOf(epsilon);
  v0_ = ValueOf(v0Member_);
  // designF0_ comes from the base validation, which is why that runs first. With F0 = 1000 N, Lt0
  // = 0.2 m and a strain of 0.05 the stiffness is 1000 / 0.01 = 100000 N/m, so a force of F0
  // stretches the tendon by 0.01 m.
  k_ = designF0_ / (lt0Value_ * epsilonValue_);
  // Slow fibres reach -V0, fast ones five times that with half the fibres
  // fast and their velocity constants 2 and 8.
  static const double c = 8.0 / 2.0;
  static const double f = 0.5;
  // The bracket is 1 - 0.5 * 4 = -1, so a negative V0 gives positive velocities: V0 = -1 m/s and
  // Lf0 = 0.1 m make h 10 per second, 1 m/s for slow and 5 m/s for fast fibres.
  const double h = v0_ / ((1.0 - f * c) * lf0Value_);
  values_.SlowFiberMaxVelocity = lf0Value_ * h;
  values_.FastFiberMaxVelocity = (c * h + h) * lf0Value_;
  values_.FastFiberFraction = 0.5;
  return true;
}

void VynMuscleModel2ELin::SetCalibratedFiberLength(IMuscleCalibration& calibration, double value) {
  VynMuscleModel::SetCalibratedFiberLength(calibration, value);
  // Both forms get the value, so it applies whichever of Lf0 and Lfbar is the effective one. The
  // cached lf0Value_ follows at the next DesignVar validation.
  calibration.SetCalibratedLength(lfbar_, value);
}

void VynMuscleModel2ELin::SetCalibratedTendonLength(IMuscleCalibration& calibration, double value) {
  calibration.SetCalibratedLength(lt0_, value);
}

void VynMuscleModel2ELin::UpdateStrength(double lmt, double lmtDot, bool) {
  values_.Ft0 = 0.0;
  values_.Strength = designF0_ * (2.0 * lmt - 2.0 * lt0Value_ - lf0Value_) * (lmtDot - v0_) /
                     (3.0 * lt0Value_ * (lmtDot - v0_) / 25.0 - v0_ * lf0Value_);
  values_.Ft0Grad = values_.Strength;
}

void VynMuscleModel2ELin::UpdateState(double ft) {
  values_.LmDot = values_.LmtDot;
  values_.Lt = ft / k_ + lt0Value_;
  values_.Lm = values_.Lmt - values_.Lt;
  values_.CorrectedActivity = ActivityRatio(this, ft, values_.Strength);
  const double f0 = ValueOf(GetF0());
  // Equals F0 at Lm = Lf0, 0 at half of Lf0 and is negative below that. The velocity factor that
  // follows is 0.5 for V0 = -1 and LmDot = -0.5 m/s, and 1.5 for lengthening at that speed.
  const double lengthStrength = (2.0 * values_.Lm / lf0Value_ - 1.0) * f0;
  values_.Fiber = {f0, lengthStrength, (1.0 - values_.LmDot / v0_) * lengthStrength, values_.Lm, values_.LmDot, ft};
  // Half the stiffness times the stretch squared: 0.01 m at 100000 N/m gives 5 J. This model
  // leaves EPOTp at 0.
  values_.EPOTt = (ft / k_) * (ft / k_) * (k_ * 0.5);
  values_.EPOTmt = values_.EPOTt + values_.EPOTp;
}
