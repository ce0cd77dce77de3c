/*
 * Finds how a three-element muscle, a contractile and a parallel element pulling on a tendon,
 * shares out its length and force. UpdateStrength solves for the tendon length at which fibre and
 * tendon forces balance, once at zero activation and once at full, and draws the linear force law
 * through the two results. UpdateState needs no search: it starts from a given tendon force and
 * works back to the fibre. Both use laws_, so a DesignVar validation must come first. Trial
 * evaluations write to the same fields that hold the results.
 */
#include "VynModelLib/VynMuscleModel3E.h"

#include <cmath>
#include <limits>

#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynMuscleModel3E)

namespace {

constexpr double kRightAngle = 1.5707963267948966;
// 88.2 degrees.
constexpr double kSteepPennation = 1.5393804002589986;
constexpr double kDifferenceStep = 1e-8;
constexpr int kMaxIterations = 1000;

constexpr const char* kStretched = "The muscle has been stretched too much";
constexpr const char* kSteepAngle = "Pennation angle close to 90 degrees";
constexpr const char* kSearchFailed = "Muscle model failure, check the muscle length parameters";
constexpr const char* kNegativeFiberForce =
    "Internal muscle model equilibrium corrected: extreme conditions led to negative fiber force.";
constexpr const char* kLfbarIgnored = "Lfbar is ignored, Lf0 is used.";
constexpr const char* kGammabarIgnored = "Gammabar is ignored, Gamma0 is used.";
constexpr const char* kEpsilonbarIgnored = "Epsilonbar is ignored, Epsilon0 is used.";
constexpr const char* kDeprecated3E =
    "Lfbar, Gammabar, and Espilonbar are deprecated objects. It is recommended to use Lf0, Gamma0, and Epsilon0, "
    "respectively.";

VynVar* Declare(VynFolder* owner, const char* name, TInitialisation initialisation, double initial) {
  VynVar* member = NewVarMember({owner, name, initialisation, AMemberAttributes::DesignVar, AMemberAttributes::Normal});
  if (!std::isnan(initial)) member->SetAllElements(initial);
  return member;
}

}  // namespace

VynMuscleModel3E::VynMuscleModel3E(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleModel(owner, name, std::move(attributes)) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  constexpr auto kOptional = AMemberAttributes::Optional;
  lt0_ = Declare(this, "Lt0", AMemberAttributes::Obligatory, kNone);
  gamma0_ = Declare(this, "Gamma0", kOptional, 0.0);
  epsilon0_ = Declare(this, "Epsilon0", kOptional, 0.05);
  fcfast_ = Declare(this, "Fcfast", AMemberAttributes::Obligatory, 0.5);
  jt_ = Declare(this, "Jt", kOptional, 3.0);
  jpe_ = Declare(this, "Jpe", kOptional, 3.0);
  k1_ = Declare(this, "K1", kOptional, 2.0);
  k2_ = Declare(this, "K2", kOptional, 8.0);
  peFactor_ = Declare(this, "PEFactor", kOptional, 5.0);
  lfbar_ = Declare(this, "Lfbar", kOptional, kNone);
  gammabar_ = Declare(this, "Gammabar", kOptional, 0.0);
  epsilonbar_ = Declare(this, "Epsilonbar", kOptional, 0.05);
}

VynMuscleModel3E::~VynMuscleModel3E() = default;

bool VynMuscleModel3E::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynMuscleModel::ValidateValuesOfMoment(moment);
  if (moment != AMemberAttributes::DesignVar) return reacted;
  lf0Effective_ = ChooseEffective(GetLf0(), lfbar_, kLfbarIgnored, kDeprecated3E, true);
  VynVar* epsilon = ChooseEffective(epsilon0_, epsilonbar_, kEpsilonbarIgnored, kDeprecated3E, true);
  // Gamma0 is not demanded: with neither form assigned its default of 0 stands, whereas fibre
  // length and tendon strain must each be given in one of their forms.
  VynVar* gamma = ChooseEffective(gamma0_, gammabar_, kGammabarIgnored, kDeprecated3E, false);
  ReadCompatibilityMode();
  AMuscle3EParameters p;
  p.F0 = ValueOf(GetF0());
  p.Lf0 = ValueOf(lf0Effective_);
  p.Gamma0 = ValueOf(gamma);
  p.Epsilon0 = ValueOf(epsilon);
  p.Lt0 = ValueOf(lt0_);
  p.Fcfast = ValueOf(fcfast_);
  p.Jt = ValueOf(jt_);
  p.Jpe = ValueOf(jpe_);
  p.K1 = ValueOf(k1_);
  p.K2 = ValueOf(k2_);
  p.PEFactor = ValueOf(peFactor_);
  p.LegacyPennation = legacyPennation_;
  laws_.Set(p);
  values_.FastFiberFraction = p.Fcfast;
  values_.CorrectedActivity = 0.0;
  // Bounds of the tendon length search, from half the F0 strain below Lt0 to ten times that strain
  // above it: Lt0 = 0.2 m and a strain of 0.05 give 0.195 to 0.3 m.
  searchLow_ = p.Lt0 - p.Lt0 * p.Epsilon0 * 0.5;
  searchHigh_ = p.Lt0 * p.Epsilon0 * 10.0 + p.Lt0;
  values_.SlowFiberMaxVelocity = p.K1 * p.Lf0;
  values_.FastFiberMaxVelocity = (p.K2 + p.K1) * p.Lf0;
  return true;
}

void VynMuscleModel3E::ReadCompatibilityMode() {
  VynFolder* global = GetGlobalRoot();
  VynObject* mode = global ? global->FindObject("System.Compatibility.CompatibilityMode_Osmira5_3") : nullptr;
  int32_t value = 0;
  auto* number = dynamic_cast<VynValue*>(mode);
  // A missing root, object or number and an unreadable value leave the legacy pennation rule off;
  // exactly 1 turns it on.
  legacyPennation_ = number && number->GetData()->GetInt(value, 0) == IOsmira::kDataOk && value == 1;
}

void VynMuscleModel3E::ResetUpdateStamps() {
  VynMuscleModel::ResetUpdateStamps();
  // Arms each message for one more report. The failure flag also steers the search, which gives up
  // early on a missing sign change while the flag is set.
  stretchWarningPending_ = true;
  failureMessagePending_ = true;
}

void VynMuscleModel3E::SetCalibratedFiberLength(IMuscleCalibration& calibration, double value) {
  VynMuscleModel::SetCalibratedFiberLength(calibration, value);
  calibration.SetCalibratedLength(lfbar_, value);
}

void VynMuscleModel3E::SetCalibratedTendonLength(IMuscleCalibration& calibration, double value) {
  calibration.SetCalibratedLength(lt0_, value);
}

double VynMuscleModel3E::Residual(double activation, double lt) { return TrialResidual(activation, lt, true); }

double VynMuscleModel3E::TrialResidual(double activation, double lt, bool keepAngle) {
  ++residualEvaluations_;
  const AMuscle3EParameters& p = laws_.GetParameters();
  const double lp = values_.Lmt - lt;
  const double h = laws_.GetFiberThickness();
  // The fibre is the hypotenuse over lp and the thickness, with the sign of
  // lp; the search needs the angle itself only at its root.
  double c;
  if (lp != 0.0) {
    // With lp = 0.04 m and a thickness of 0.03 m the fibre is 0.05 m long and c is 0.8. A tendon
    // longer than the whole unit makes lp and lf_ negative, while c stays positive.
    lf_ = std::copysign(std::sqrt(lp * lp + h * h), lp);
    c = lp / lf_;
  } else {
    c = std::cos(std::atan(h / lp));
    lf_ = lp / c;
  }
  if (keepAngle) values_.PennationAngle = std::atan(h / lp);
  values_.Fiber.FiberLength = lf_;
  const double ft = laws_.TendonForce(lt);
  const double fpe = laws_.ParallelForce(lf_);
  const double v = c * values_.LmtDot;
  values_.Fiber.FiberVelocity = v;
  // The force-length factor is finite (or NaN with lf_, which makes r NaN
  // anyway): at zero activation it need not be computed.
  const double lengthFactor = activation == 0.0 ? 0.0 : laws_.ForceLength(lf_, p.Gamma0);
  const double fce = lengthFactor * p.F0 * laws_.ForceVelocity(v) * activation;
  const double r = c * (fce + fpe) - ft;
  // The clamps come after r, so the search still sees how far a force lies below 0.
  values_.Ft = ft < 0.0 ? 0.0 : ft;
  fpe_ = fpe < 0.0 ? 0.0 : fpe;
  fce_ = fce < 0.0 ? 0.0 : fce;
  return r;
}

bool VynMuscleModel3E::SolveTendonLength(double activation, double lo, double hi, double tol, double& root) {
  const double fl = TrialResidual(activation, lo, false);
  const double fh = TrialResidual(activation, hi, false);
  // Without a sign change the search goes on only once the error is given.
  if (((fl > 0.0 && fh > 0.0) || (fl < 0.0 && fh < 0.0)) && failureMessagePending_) return false;
  if (fl == 0.0) return root = lo, true;
  if (fh == 0.0) return root = hi, true;
  // xl is the end with the negative residual, whichever bound that is; the bracket updates in the
  // loop rely on this.
  double xl = fl < 0.0 ? lo : hi;
  double xh = fl < 0.0 ? hi : lo;
  double x = (lo + hi) * 0.5;
  double dxold = std::fabs(hi - lo);
  double dx = dxold;
  double f = TrialResidual(activation, x, false);
  double df = (TrialResidual(activation, x + kDifferenceStep, false) - f) / kDifferenceStep;
  for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
    const double prevdx = dx;
    bool stalled;
    // Bisects when the Newton step would reach or leave the bracket, or exceeds half the step
    // before last: with dxold at 0.1 m a Newton step above 0.05 m is refused.
    if (((x - xh) * df - f) * ((x - xl) * df - f) >= 0.0 || std::fabs(2.0 * f) > std::fabs(dxold * df)) {
      dx = (xh - xl) * 0.5;
      x = xl + dx;
      stalled = x == xl;
    } else {
      dx = f / df;
      const double before = x;
      x -= dx;
      stalled = x == before;
    }
    f = TrialResidual(activation, x, false);
    df = (TrialResidual(activation, x + kDifferenceStep, false) - f) / kDifferenceStep;
    // Tested before the stall, so a point that can move no further still counts when its residual
    // is small enough. Once x is NaN neither test can pass, and the iteration limit ends the loop.
    if (tol > std::fabs(f)) return root = x, true;
    if (stalled) return false;
    if (f < 0.0)
      xl = x;
    else
      xh = x;
    // The safeguard compares with the step taken two iterations before.
    dxold = prevdx;
  }
  return false;
}

void VynMuscleModel3E::SetNoStrength() {
  fpe_ = fce_ = values_.Ft = 0.0;
  values_.PennationAngle = kRightAngle;
  values_.Fiber.FiberLength = 0.0;
  values_.Lt = laws_.GetParameters().Lt0;
  values_.Strength = values_.Ft0 = values_.Ft0Grad = 0.0;
  lf_ = laws_.GetFiberThickness();
  values_.Fiber.FiberVelocity = 0.0;
}

void VynMuscleModel3E::FailSearch() {
  // A failed search gives no tendon length to evaluate the laws at: the
  // muscle has no strength, as when overstretched.
  SetNoStrength();
  if (!failureMessagePending_) return;
  // Lowered before Raise, so that it stays down even if Raise does not return.
  failureMessagePending_ = false;
  AErrorMath_ConvergenceFailed(this, kSearchFailed).Raise();
}

void VynMuscleModel3E::UpdateStrength(double lmt, double, bool) {
  const AMuscle3EParameters& p = laws_.GetParameters();
  // Lf0 = 0.1 m and Lt0 = 0.2 m put the limit at 0.44 m. A length of 0 also gives no strength, but
  // without a warning.
  const bool stretched = lmt > 2.0 * p.Lf0 + 1.2 * p.Lt0;
  if (stretched || lmt == 0.0) {
    SetNoStrength();
    if (stretched && stretchWarningPending_) {
      stretchWarningPending_ = false;
      AWarningMuscSystem_MuscleWithNoStrength(this, kStretched).Report();
    }
    return;
  }
  const double tol = p.F0 * 1e-8;
  double lt = 0.0;
  if (!SolveTendonLength(0.0, searchLow_, searchHigh_, tol, lt)) return FailSearch();
  values_.Lt = lt;
  // Evaluated again at the root because the search leaves Ft, fpe_ and lf_ from its last trial
  // point, which need not be the root, and does not set the pennation angle.
  Residual(0.0, lt);
  const double ft0 = values_.Ft;
  if (!SolveTendonLength(1.0, searchLow_, searchHigh_, tol, lt)) return FailSearch();
  values_.Lt = lt;
  Residual(1.0, lt);
  const double f1 = values_.Ft;
  const double alpha1 = values_.PennationAngle;
  const double fpe1 = fpe_;
  const double c = std::cos(alpha1);
  values_.Ft0 = ft0;
  // The ft0 terms cancel, leaving the force at full activation less the passive share. With f1 =
  // 1000 N, fpe1 = 100 N and c = 0.8 this is 920 N, or 875 N by the legacy rule.
  values_.Strength = p.LegacyPennation ? (ft0 - fpe1 / c) + (f1 - ft0) : (ft0 - c * fpe1) + (f1 - ft0);
  if (alpha1 > kSteepPennation && values_.Strength != 0.0)
    AWarningMuscSystem_MuscleWithNoStrength(this, kSteepAngle).Report();
  values_.Ft0Grad = f1 - ft0;
}

void VynMuscleModel3E::UpdateState(double ft) {
  const AMuscle3EParameters& p = laws_.GetParameters();
  const double h = laws_.GetFiberThickness();
  values_.Lt = laws_.TendonLength(ft);
  values_.Lm = values_.Lmt - values_.Lt;
  lf_ = std::sqrt(values_.Lm * values_.Lm + h * h);
  double fpe = laws_.ParallelForce(lf_);
  // A tendon without force cannot balance the parallel element; a positive fpe kept here would
  // turn the fibre force below negative.
  if (ft == 0.0 && fpe != 0.0) fpe = 0.0;
  const double alpha = lf_ >= h ? std::asin(h / lf_) : kRightAngle;
  const double c = std::cos(alpha);
  values_.PennationAngle = alpha;
  values_.Fp = c * fpe;
  double fce;
  if (p.LegacyPennation) {
    fce = ft / c - c * fpe;
    if (fce < 0.0) {
      VynErrorInObject_IncompleteCppCodedError(this, kNegativeFiberForce, 3).Report();
      fce = 0.0;
      values_.Fp = ft / c;
      fpe = ft / c / c;
    }
  } else {
    // Solves ft = c * (fce + fpe), the balance the search uses. For ft = 400 N, c = 0.8 and fpe =
    // 600 N it gives -100 N, so fce becomes 0, fpe 500 N and Fp 400 N.
    fce = ft / c - fpe;
    if (fce < 0.0) {
      // A shortfall within the force tolerance of the search is corrected without a message.
      if (-fce > p.F0 * 1e-8) VynErrorInObject_IncompleteCppCodedError(this, kNegativeFiberForce, 3).Report();
      fce = 0.0;
      fpe = ft / c;
      values_.Fp = (ft / c) * c;
    }
  }
  fpe_ = fpe;
  fce_ = fce;
  const double v = c * values_.LmtDot;
  const double lengthFactor = laws_.ForceLength(lf_, alpha);
  const double activeStrength = p.F0 * lengthFactor * laws_.ForceVelocity(v);
  values_.Fiber = {p.F0, p.F0 * lengthFactor, activeStrength, lf_, v, fce};
  // Measured in the fibre: the contractile force over what the fibre could give at this length and
  // velocity, not the tendon force over Strength.
  values_.CorrectedActivity = ActivityRatio(this, fce, activeStrength);
  values_.LmDot = values_.LmtDot;
  values_.EPOTt = AMuscle3ELaws::SpringEnergy(values_.Lt, p.Lt0, laws_.GetTendonLengthAtF0(), p.F0, p.Jt);
  values_.EPOTp = AMuscle3ELaws::SpringEnergy(lf_, p.Lf0, p.Lf0 * p.PEFactor, p.F0, p.Jpe);
  values_.EPOTmt = values_.EPOTp + values_.EPOTt;
}
