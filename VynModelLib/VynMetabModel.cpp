// Metabolism models and their once-per-analysis reports.
#include "VynModelLib/VynMetabModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "VynModelLib/StudyDataMessages.h"
#include "VynModelLib/VynMuscle.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"

// Turns a muscle's state into metabolic power through three models derived from one base. Design
// values are copied from the members into plain numbers at the design moment, and the power
// calculation of B and U works from those copies. These two gather the muscle's data with
// ReadInputs, fill in heat rates and end in PowerFromHeat, which decides how mechanical power is
// added. A positive fibre velocity means lengthening. Issues with volume or fibre length are
// counted in the model until ResetUpdateStamps clears the counts.
VYN_IMPLEMENT_CLASS(VynMetabModelBase)
VYN_IMPLEMENT_CLASS(VynMetabModelSimple)
VYN_IMPLEMENT_CLASS(VynMetabModelB)
VYN_IMPLEMENT_CLASS(VynMetabModelU)

namespace {

using M = AMemberAttributes;

constexpr const char* kZeroVolume = "Zero muscle volume";
constexpr const char* kFiberLengthIssue = "Fiber length issue";
constexpr const char* kSeveral = "Several muscles have similar issue in this metabolic model, see previous messages. ";
constexpr const char* kNeglectsB =
    "VynMetabModelB neglects activation, maintenance and basal metabolic power contributions.";
constexpr const char* kZeroLf0B =
    "Normalization problem because of zero optimal fiber-length. VynMetabModelB assumes optimal fiber length at all "
    "positions.";
constexpr const char* kNeglectsU =
    "VynMetabModelU neglects all heat rate contributions. Only the external muscle mechanical power is included.";
constexpr const char* kZeroVelocityU =
    "Normalization problem because max. contraction velocities are zero (e.g. due to zero optimal fiber length). "
    "VynMetabModelU neglects shortening-lengthening heat rate contribution.";
constexpr double kHalfPi = 1.5707963267948966;

VynVar* Coefficient(VynFolder* owner, const char* name, double value) {
  VynVar* member = NewVarMember({owner, name, M::Optional, M::DesignVar, M::Normal});
  member->SetAllElements(value);
  return member;
}

VynSwitchVar* Switch(VynFolder* owner, const char* name, bool on) {
  auto* member = NewMember<VynSwitchVar>({owner, name, M::Optional, M::DesignVar, M::Normal});
  if (member->GetStates()[0] != nullptr) member->GetData()->SetAt(member->GetStates()[on ? 1 : 0], 0);
  return member;
}

}  // namespace

// ---- VynMetabModelBase ----

VynMetabModelBase::VynMetabModelBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynConstitutiveModel(owner, name, std::move(attributes)) {}

VynMetabModelBase::~VynMetabModelBase() = default;

// Resetting both counts lets each kind of issue be reported in full once more.
void VynMetabModelBase::ResetUpdateStamps() {
  zeroVolumeCount_ = 0;
  fiberLengthIssueCount_ = 0;
}

void VynMetabModelBase::ComputeMetabolicPower(const VynMuscle&, double&, AMetabHeatRates&) {}

// Called every step: the element is read directly when the member holds
// floats, as the models' scalars do.
double VynMetabModelBase::ValueOf(const VynVar* member) {
  const double* data = member->GetData()->GetDoubleData();
  if (data != nullptr && member->GetData()->GetNumberOfElements() > 0) return data[0];
  double value = 0.0;
  member->GetData()->GetDouble(value, 0);
  return value;
}

AMetabInputs VynMetabModelBase::ReadInputs(const VynMuscle& muscle) {
  AMetabInputs in;
  in.pm = muscle.GetState().pm;
  in.activity = muscle.GetActivity();
  in.f0 = muscle.GetNominalStrength();
  in.fiber = muscle.GetFiberState();
  if (const VynMuscleModel* model = muscle.GetModel()) {
    const AMuscleModelValues& v = model->GetValues();
    in.vol0 = ValueOf(model->GetVol0());
    in.lf0 = ValueOf(model->GetEffectiveLf0());
    in.fastFiberFraction = v.FastFiberFraction;
    in.slowFiberMaxVelocity = v.SlowFiberMaxVelocity;
    in.fastFiberMaxVelocity = v.FastFiberMaxVelocity;
  }
  return in;
}

// The count stops at 2. The first issue is reported with its muscle, the second with a summary
// that names no muscle, and later ones are silent, so 500 muscles with zero volume write two
// messages.
void VynMetabModelBase::Report(int32_t& count, const VynMuscle* muscle, const char* issue, const char* text) {
  if (count == 0) {
    const std::string full = std::string(issue) + " :  " + text;
    AMessageMuscSystem_MetabolicModel(this, muscle, full.c_str(), 4).Report();
  } else if (count == 1) {
    const std::string summary = std::string(issue) + " :  " + kSeveral;
    AMessageMuscSystem_MetabolicModel(this, nullptr, summary.c_str(), 3).Report();
  }
  if (count < 2) ++count;
}

void VynMetabModelBase::ReportZeroVolume(const VynMuscle* muscle, const char* text) {
  Report(zeroVolumeCount_, muscle, kZeroVolume, text);
}

void VynMetabModelBase::ReportFiberLengthIssue(const VynMuscle* muscle, const char* text) {
  Report(fiberLengthIssueCount_, muscle, kFiberLengthIssue, text);
}

// A volume of 0 or below means "not given": a negative product would turn
// every heat rate into a cooling.
double VynMetabModelBase::Mass(double vol0, double density) { return std::max(0.0, vol0 * density); }

// Shortening adds the muscle power to the heat. Lengthening leaves it out unless addForEcc is set,
// and then weights it with addCoef: heat 50 and pm −20 give 30 with the switch on and a
// coefficient of 1, and 50 with it off.
double VynMetabModelBase::PowerFromHeat(double heat, double pm, double v, bool addForEcc, double addCoef) {
  if (std::isnan(pm)) pm = 0.0;
  // Written as a negation so that a NaN velocity takes this branch together with zero and
  // shortening.
  if (!(v > 0.0)) return heat + pm;
  return addForEcc ? pm * addCoef + heat : heat;
}

// ---- VynMetabModelSimple ----

VynMetabModelSimple::VynMetabModelSimple(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMetabModelBase(owner, name, std::move(attributes)) {
  etaConMember_ = Coefficient(this, "EtaCon", 0.25);
  etaEccMember_ = Coefficient(this, "EtaEcc", -1.2);
  GetUpdDesign()->AddDependency(etaConMember_);
  GetUpdDesign()->AddDependency(etaEccMember_);
}

VynMetabModelSimple::~VynMetabModelSimple() = default;

void VynMetabModelSimple::TakeEfficiencies() {
  etaCon_ = ValueOf(etaConMember_);
  etaEcc_ = ValueOf(etaEccMember_);
}

// The base class runs first at every moment. At the design moment the copies are refreshed and the
// answer is true; otherwise the base's answer stands.
bool VynMetabModelSimple::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynMetabModelBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  TakeEfficiencies();
  return true;
}

void VynMetabModelSimple::UpdateDesign() {
  VynMetabModelBase::UpdateDesign();
  TakeEfficiencies();
}

void VynMetabModelSimple::ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates&) {
  pmet = Compute(muscle.GetState().pm);
}

// ---- VynMetabModelB ----

VynMetabModelB::VynMetabModelB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMetabModelBase(owner, name, std::move(attributes)) {
  members_[kBasal] = Coefficient(this, "CoefBasalPower", 0.0225);
  members_[kSLConIso] = Coefficient(this, "CoefSLPowerConIso", 0.16);
  members_[kSLCon] = Coefficient(this, "CoefSLPowerCon", 0.18);
  members_[kSLEcc] = Coefficient(this, "CoefSLPowerEcc", 0.157);
  members_[kActPhi0] = Coefficient(this, "CoefActPowerPhi0", 0.06);
  members_[kActSlow] = Coefficient(this, "CoefActPowerSlow", 40.0);
  members_[kActFast] = Coefficient(this, "CoefActPowerFast", 133.0);
  members_[kMaintSlow] = Coefficient(this, "CoefMaintPowerSlow", 74.0);
  members_[kMaintFast] = Coefficient(this, "CoefMaintPowerFast", 111.0);
  members_[kDensity] = Coefficient(this, "MuscleDensity", 1059.7);
  addForEcc_ = Switch(this, "AddMusclePowerForEcc", true);
  members_[kAddCoef] = Coefficient(this, "AddMusclePowerForEccCoef", 1.0);
}

VynMetabModelB::~VynMetabModelB() = default;

bool VynMetabModelB::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynMetabModelBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  // The loop reads every entry of members_, so a new coefficient index also needs its member
  // created in the constructor.
  for (int i = 0; i < kCoefCount; ++i) coef_[i] = ValueOf(members_[i]);
  addForEccOn_ = addForEcc_->IsOn();
  return true;
}

void VynMetabModelB::ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat) {
  pmet = Compute(ReadInputs(muscle), &muscle, heat);
}

// A volume of 0 or below is reported and the calculation goes on with zero mass: basal, activation
// and maintenance heat vanish, while the shortening-lengthening term, which does not depend on
// mass, remains.
double VynMetabModelB::Compute(const AMetabInputs& in, const VynMuscle* muscle, AMetabHeatRates& heat) {
  if (in.vol0 <= 0.0) ReportZeroVolume(muscle, kNeglectsB);
  const double m = Mass(in.vol0, coef_[kDensity]);
  const double fiso = in.fiber.LengthStrength > 0.0 ? in.fiber.LengthStrength : in.f0;
  const double a = in.activity;
  const double v = in.fiber.FiberVelocity;
  const double fc = in.fastFiberFraction;
  heat.basal = m * coef_[kBasal];
  // For v ≤ 0 the minus sign makes the heat of shortening positive. With the default coefficients,
  // fiso 1000, activity 0.5, fibre force 400 and v = −0.1 give (80 + 72) · 0.1 = 15.2; lengthening
  // at 0.1 gives 400 · 0.157 · 0.1 = 6.28.
  double s = v > 0.0 ? in.fiber.FiberForce * coef_[kSLEcc] * v
                     : -((fiso * a * coef_[kSLConIso] + in.fiber.FiberForce * coef_[kSLCon]) * v);
  if (s < 0.0) s = 0.0;
  heat.shorteningLengthening = s;
  const double aRec = std::isnan(a) ? 0.0 : a;
  double slow = 0.0, fast = 0.0;
  // Up to 1 the two curves rise differently: activity 0.5 gives slow 0.707 and fast 0.293. Both
  // reach 1 at activity 1, so the straight line above it joins without a jump. A negative activity
  // leaves both at 0.
  if (aRec > 1.0) {
    slow = fast = aRec;
  } else if (aRec >= 0.0) {
    slow = std::sin(aRec * kHalfPi);
    fast = 1.0 - std::cos(aRec * kHalfPi);
  }
  heat.activation = m * coef_[kActPhi0] * ((1.0 - fc) * coef_[kActSlow] * slow + fc * coef_[kActFast] * fast);
  const double r = in.fiber.FiberLength / in.lf0;
  // Scales the maintenance heat with fibre length: 0.5 up to r = 0.5, then r itself, then falling
  // from 1 at r = 1 to 0 at r = 1.5 and staying there. r = 1.25 gives 0.5. A NaN ratio, as from
  // 0/0, is reported and treated as optimal length.
  double g = 0.0;
  if (std::isnan(r)) {
    ReportFiberLengthIssue(muscle, kZeroLf0B);
    g = 1.0;
  } else if (r <= 0.5) {
    g = 0.5;
  } else if (r <= 1.0) {
    g = r;
  } else if (r <= 1.5) {
    g = 3.0 - 2.0 * r;
  }
  heat.maintenance = ((1.0 - fc) * coef_[kMaintSlow] * slow + fc * coef_[kMaintFast] * fast) * (g * m);
  const double sum = heat.basal + heat.activation + heat.maintenance + heat.shorteningLengthening;
  // The parts keep their own values when this floor acts, so they need not add up to total.
  heat.total = sum < heat.basal ? heat.basal : sum;
  return PowerFromHeat(heat.total, in.pm, v, addForEccOn_, coef_[kAddCoef]);
}

// ---- VynMetabModelU ----

VynMetabModelU::VynMetabModelU(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMetabModelBase(owner, name, std::move(attributes)) {
  members_[kAMSlow] = Coefficient(this, "CoefActMaintPowerSlow", 25.0);
  members_[kAMFast] = Coefficient(this, "CoefActMaintPowerFast", 128.0);
  members_[kSLEcc] = Coefficient(this, "CoefSLPowerEcc", 0.3);
  members_[kAMAer] = Coefficient(this, "CoefActMaintPowerAer", 1.5);
  members_[kHeatMin] = Coefficient(this, "HeatPowerMinPerMass", 1.0);
  members_[kDensity] = Coefficient(this, "MuscleDensity", 1059.7);
  // Off by default, unlike in VynMetabModelB, so muscle power during lengthening is left out
  // unless this is switched on.
  addForEcc_ = Switch(this, "AddMusclePowerForEcc", false);
  members_[kAddCoef] = Coefficient(this, "AddMusclePowerForEccCoef", 1.0);
}

VynMetabModelU::~VynMetabModelU() = default;

bool VynMetabModelU::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynMetabModelBase::ValidateValuesOfMoment(moment);
  if (moment != M::DesignVar) return reacted;
  for (int i = 0; i < kCoefCount; ++i) coef_[i] = ValueOf(members_[i]);
  addForEccOn_ = addForEcc_->IsOn();
  return true;
}

void VynMetabModelU::ComputeMetabolicPower(const VynMuscle& muscle, double& pmet, AMetabHeatRates& heat) {
  pmet = Compute(ReadInputs(muscle), &muscle, heat);
}

// Works with rates per mass and multiplies by the mass at the end, so a volume of 0 or below gives
// zero heat. The basal and maintenance fields of heat are not written here; one coefficient set
// covers activation and maintenance together, and its result goes to activation.
double VynMetabModelU::Compute(const AMetabInputs& in, const VynMuscle* muscle, AMetabHeatRates& heat) {
  if (in.vol0 <= 0.0) ReportZeroVolume(muscle, kNeglectsU);
  const double vs = in.slowFiberMaxVelocity;
  const double vf = in.fastFiberMaxVelocity;
  if (vf <= 0.0 || vs <= 0.0) ReportFiberLengthIssue(muscle, kZeroVelocityU);
  const double m = Mass(in.vol0, coef_[kDensity]);
  const double fl = in.fiber.LengthStrength / in.fiber.NominalStrength;
  const double fc = in.fastFiberFraction;
  // A velocity limit of 0 gives a coefficient of 0 instead of a division by zero. With the default
  // coefficients and limits of 12 for fast and 2.5 for slow fibres, alphaF = 153 / 12 = 12.75,
  // alphaS = 100 / 2.5 = 40 and alphaL = 0.3 · 40 = 12.
  const double alphaF = vf > 0.0 ? (coef_[kAMFast] + coef_[kAMSlow]) / vf : 0.0;
  const double alphaS = vs > 0.0 ? coef_[kAMSlow] * 4.0 / vs : 0.0;
  const double alphaL = alphaS * coef_[kSLEcc];
  const double hAM0 = fc * coef_[kAMFast] + coef_[kAMSlow];
  // pow with the exponent 0.6 yields NaN for a negative base, so negative and NaN activities
  // become 0 first.
  const double a = std::isnan(in.activity) ? 0.0 : std::max(0.0, in.activity);
  const double base = std::pow(a, 0.6) * hAM0 * coef_[kAMAer];
  const bool longFibre = !(in.fiber.FiberLength <= in.lf0);
  // Beyond the optimal length, 40 % of the rate does not depend on the length-dependent strength:
  // fl = 0.5 gives 0.7 · base.
  const double hAM = longFibre ? base * (0.6 * fl + 0.4) : base;
  const double scale = longFibre ? fl : 1.0;
  const double v = in.fiber.FiberVelocity;
  // With positive coefficients s takes the sign of v, so the product v · s below counts as heat in
  // both directions.
  double s = v > 0.0 ? a * alphaL : -(a * a * ((1.0 - fc) * alphaS + fc * alphaF));
  if (std::isnan(s)) s = 0.0;
  const double hSL = v * coef_[kAMAer] * scale * s;
  heat.activation = hAM * m;
  heat.shorteningLengthening = hSL * m;
  // The minimum must stay the first argument: std::max returns it when the comparison with a NaN
  // rate fails, so total falls back to the minimum. The floor acts on total alone, not on the two
  // parts above.
  heat.total = std::max(coef_[kHeatMin], hSL + hAM) * m;
  return PowerFromHeat(heat.total, in.pm, v, addForEccOn_, coef_[kAddCoef]);
}
