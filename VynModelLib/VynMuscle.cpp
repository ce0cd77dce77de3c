// Recruited forces and the muscle's three update levels.
#include "VynModelLib/VynMuscle.h"

#include <cmath>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/VynConstitutiveSearch.h"
#include "VynModelLib/VynMetabModel.h"
#include "VynModelLib/VynMuscleModel3E.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/GivenStorage.h"
#include "VynScript/VynValueClasses.h"

// Carries a muscle through a step. Position and velocity give its length and lengthening velocity,
// the force level asks the muscle model for strength and passive load, and the output level turns
// the recruited force into tendon force, activity, energies and powers. The levels pass their
// numbers on through state_, so the output level relies on the force level having run and on
// SetRecruitedForce having been called since. Loading selects the muscle model and binds the
// output members to state_ or to their own elements. Metabolic power comes from a metabolism model
// if one is found, else from fixed efficiencies.
VYN_IMPLEMENT_CLASS(VynRecruitedForce)
VYN_IMPLEMENT_CLASS(VynMuscle)

namespace {

using M = AMemberAttributes;

constexpr const char* kOneDimension = "Only a single 1-dimensional kinematic measure is allowed inside a muscle (YET)";
constexpr const char* kShared3E =
    "Two muscles use the same muscle model. This is not allowed for VynMuscleModel3E, yet!";
constexpr const char* kNoModel =
    "A muscle model (VynMuscleModel) or a reference to one must be declared in this object";
constexpr const char* kTwoModels =
    "More than one muscle model inside a muscle -  the one declared first will be used by default";

// One row of kOutputs. The constructor pairs row i with outputs_[i], so the table needs
// kOutputCount rows in the order of the enum; a swapped row would put a value under another
// output's name without any error.
struct AOutputDeclaration {
  const char* name;
  TEvaluationMoment moment;
  TObjectAppearanceState appearance;
  // 0: depends on nothing, 1: on the time, 2: on the output counter.
  int dependency;
};

// In the order of VynMuscle::Output.
constexpr AOutputDeclaration kOutputs[] = {
    {"Lmt", M::PosVar, M::Detailed, 1},
    {"Lm", M::OutputVar, M::Detailed, 2},
    {"Lt", M::OutputVar, M::Detailed, 2},
    {"LmtDot", M::VelVar, M::Detailed, 1},
    {"LmDot", M::OutputVar, M::Detailed, 2},
    {"Activity", M::OutputVar, M::Normal, 1},
    {"CorrectedActivity", M::OutputVar, M::Detailed, 2},
    {"Fm", M::OutputVar, M::Normal, 2},
    {"Ft", M::OutputVar, M::Detailed, 2},
    {"Fp", M::OutputVar, M::Detailed, 2},
    {"Strength", M::ForceVar, M::Normal, 1},
    {"Ft0", M::ForceVar, M::Detailed, 1},
    {"Ft0Grad", M::ForceVar, M::Detailed, 1},
    {"PennationAngle", M::OutputVar, M::Detailed, 2},
    {"EPOTt", M::OutputVar, M::Detailed, 2},
    {"EPOTp", M::OutputVar, M::Detailed, 2},
    {"EPOTmt", M::OutputVar, M::Detailed, 2},
    {"Pt", M::OutputVar, M::Detailed, 2},
    {"Pm", M::OutputVar, M::Detailed, 2},
    {"Pmt", M::OutputVar, M::Detailed, 2},
    {"Pmet", M::OutputVar, M::Detailed, 2},
};

}  // namespace

// ---- VynRecruitedForce ----

VynRecruitedForce::VynRecruitedForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynAppliedForce(owner, name, std::move(attributes)) {
  GetExpectedMembers().Add(VynKinMeasure::RuntimeClass(), 1, 1, 0);
  AddDependentClass(VynDrawMuscle::RuntimeClass());
}

VynRecruitedForce::~VynRecruitedForce() = default;

void VynRecruitedForce::AfterLoad() {
  VynAppliedForce::AfterLoad();
  // A measure of dimension 0 passes this check, which is why the muscle's updates test GetDim()
  // before they touch element 0 of a position, velocity or force.
  if (GetDim() >= 2) VynErrorInObject_IncompleteCppCodedError(this, kOneDimension, 5).Raise();
}

// ---- VynMuscle ----

VynMuscle::VynMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynRecruitedForce(owner, name, std::move(attributes)) {
  metabModel_ = NewMember<VynObjectPtrVar>({this, "MetabModel", M::Optional, M::DesignVar, M::Detailed});
  metabModel_->AddAllowedClass(VynMetabModelBase::RuntimeClass());
  for (int i = 0; i < kOutputCount; ++i) {
    const AOutputDeclaration& d = kOutputs[i];
    outputs_[i] = NewVarMember({this, d.name, M::Denied, d.moment, d.appearance});
    outputs_[i]->SetAllElements(0.0);
    if (d.dependency == 1) outputs_[i]->AddDependency(GetTimeVariable());
    if (d.dependency == 2) outputs_[i]->AddDependencyAndUpdateSource(GetUpdOutput());
  }
  // A changed MetabModel reference makes the design level run again, and UpdateDesign resolves it
  // there.
  GetUpdDesign()->AddDependency(metabModel_);
  GetExpectedMembers().Add(VynMuscleModel::RuntimeClass(), 1, 1, 0);
  KeepFramePositions();
}

VynMuscle::~VynMuscle() = default;

void VynMuscle::AfterLoad() {
  VynRecruitedForce::AfterLoad();
  SelectModel();
  // Must come before the pointers are taken below: an output that fits moves its element into
  // state_, and a pointer taken earlier would still lead to the old storage.
  KeepOutputsInState();
  for (int i = 0; i < kOutputCount; ++i) data_[i] = outputs_[i]->GetData()->GetDoubleData();
  Write(kFm, state_.fm);
}

void VynMuscle::KeepOutputsInState() {
  // The state's values are the ones the muscle reports, so they are not
  // overwritten by the elements' zeros.
  const std::pair<Output, double*> kept[] = {
      {kStrength, &state_.strength}, {kFt0, &state_.ft0}, {kFt0Grad, &state_.ft0Grad}, {kFm, &state_.fm}};
  bool all = true;
  for (const auto& [which, field] : kept) {
    const double value = *field;
    // On success the output's element is the state field itself, so the muscle must keep its
    // address for as long as the output uses that storage.
    if (UseGivenStorageIfFits<AFloatData>(outputs_[which]->GetData(), field, 1))
      *field = value;
    else
      all = false;
  }
  // One output that does not fit is enough to clear the flag. All four are then written
  // explicitly, which for those that did fit just stores a value onto itself.
  stateOutputs_ = all;
}

void VynMuscle::SelectModel() {
  const std::vector<VynConfigFolder*> models = FindConstitutiveModels(this, VynMuscleModel::RuntimeClass());
  if (models.empty()) VynErrorInObject_IncompleteCppCodedError(this, kNoModel, 5).Raise();
  if (models.size() > 1) VynErrorInObject_IncompleteCppCodedError(this, kTwoModels, 3).Report();
  if (models.empty()) return;
  model_ = static_cast<VynMuscleModel*>(models.front());
  if (model_->IsKindOf(VynMuscleModel3E::RuntimeClass())) {
    auto* model3E = static_cast<VynMuscleModel3E*>(model_);
    // A 3E model remembers its muscle, so sharing is caught at load, when the second muscle finds
    // the first as owner. Finding this muscle itself is accepted, so the selection can run again.
    if (model3E->GetOwnerMuscle() != nullptr && model3E->GetOwnerMuscle() != this)
      VynErrorInObject_IncompleteCppCodedError(this, kShared3E, 5).Raise();
    model3E->SetOwnerMuscle(this);
  }
}

void VynMuscle::UpdateDesign() {
  VynRecruitedForce::UpdateDesign();
  // Cleared first, so that an empty reference, a null target or an object of another kind does not
  // leave the model of an earlier run in place.
  resolvedMetab_ = nullptr;
  if (metabModel_->GetData()->GetNumberOfElements() == 0) return;
  VynObject* target = metabModel_->GetData()->At(0).object;
  if (target != nullptr && target->IsKindOf(VynMetabModelBase::RuntimeClass()))
    resolvedMetab_ = static_cast<VynMetabModelBase*>(target);
}

void VynMuscle::UpdatePos() {
  VynRecruitedForce::UpdatePos();
  // The frames have their positions of this update: the force step's rows
  // read them from here.
  RefreshKeptFramePositions();
  if (GetDim() != 1) return;
  // Lmt is the measure seen with the muscle's sign: a position of 0.3 with direction_ -1 and one
  // of -0.3 with direction_ 1 both give 0.3. UpdateVel, UpdateForce and UpdateOutput use the same
  // test, so the sign rule has to change in all four together.
  state_.lmt = direction_ < 0 ? pos_[0] : -pos_[0];
  Write(kLmt, state_.lmt);
}

void VynMuscle::UpdateVel() {
  VynRecruitedForce::UpdateVel();
  if (GetDim() != 1) return;
  state_.lmtDot = direction_ < 0 ? vel_[0] : -vel_[0];
  Write(kLmtDot, state_.lmtDot);
}

void VynMuscle::UpdateForce() {
  if (model_ == nullptr) return;
  model_->SetLength(state_.lmt, state_.lmtDot, true);
  VynMechObject::UpdateForce();
  const AMuscleModelValues& v = model_->GetValues();
  state_.strength = v.Strength;
  state_.ft0 = v.Ft0;
  state_.ft0Grad = v.Ft0Grad;
  // With stateOutputs_ set, the assignments above have already written the output elements.
  if (!stateOutputs_) {
    Write(kStrength, state_.strength);
    Write(kFt0, state_.ft0);
    Write(kFt0Grad, state_.ft0Grad);
  }
  // The load opposes lengthening: direction_ -1 and Ft0 20 give -20. For either sign, load times
  // measure velocity equals -(Ft0 * LmtDot).
  if (GetDim() == 1) GetFin()[0] = direction_ < 0 ? -state_.ft0 : state_.ft0;
}

void VynMuscle::SetRecruitedForce(double value) {
  state_.fm = value >= 0.0 ? value : 0.0;
  if (!stateOutputs_) Write(kFm, state_.fm);
}

void VynMuscle::ResetUpdateStamps() {
  // Goes through SetRecruitedForce so that the Fm output is cleared with the state even when it
  // has storage of its own.
  if (GetDim() == 1) SetRecruitedForce(0.0);
}

// The model's own copy of F0, on the line its strength update has just
// used, rather than the member's data three objects away: a recruitment
// asks this of every muscle in every step.
double VynMuscle::GetNominalStrength() const { return model_ != nullptr ? model_->GetValidatedF0() : 0.0; }

// Combines LmtDot of the last velocity update with Ft of the last output update, so it fits the
// current step once UpdateOutput has run. Shortening delivers power: LmtDot -0.1 and Ft 260 give
// 26.
double VynMuscle::GetPmech() const { return -(state_.lmtDot * state_.ft); }

void VynMuscle::UpdateOutput() {
  VynRecruitedForce::UpdateOutput();
  if (model_ == nullptr) return;
  AState& s = state_;
  // Ft is linear in the recruited force, starting at Ft0 and rising by Ft0Grad at full strength.
  // Strength 500, Ft0Grad 480, Ft0 20 and Fm 250 give 480 / 500 * 250 + 20 = 260. A strength of 0
  // or below gives 0 here and for the activity, which avoids the division.
  s.ft = s.strength > 0.0 ? s.ft0Grad / s.strength * s.fm + s.ft0 : 0.0;
  if (GetDim() == 1) GetFout()[0] = direction_ < 0 ? -s.ft : s.ft;
  model_->SetLength(s.lmt, s.lmtDot, false);
  // The tendon force goes in after the length and before the values are read, so that v belongs to
  // this length and this force.
  model_->SetTendonForce(s.ft);
  const AMuscleModelValues& v = model_->GetValues();
  s.fp = v.Fp;
  fiber_ = v.Fiber;
  s.activity = s.strength > 0.0 ? s.fm / s.strength : 0.0;
  s.pmt = -(s.lmtDot * s.ft);
  // LmDot is negative while the fibre shortens, so a concentric fibre has positive power. The
  // fixed efficiencies are chosen by this sign.
  s.pm = -(s.fm * v.LmDot);
  s.pt = 0.0;
  double t = 0.0;
  GetTimeVariable()->GetData()->GetDouble(t, 0);
  const double dt = t - previousTime_;
  // Tendon power is the change of stored energy since the last output update: 1.0 to 1.2 in 0.01 s
  // gives 20. If time stands still or goes back, as at the start of a repeated analysis, pt stays
  // 0.
  if (dt > 0.0) s.pt = (v.EPOTt - previousEPOTt_) / dt;
  // Needs pm, activity and fiber_ from above: the fixed efficiencies read pm from state_, and a
  // metabolism model is given the muscle itself, which shows what has been stored so far.
  s.pmet = MetabolicPower();
  // Moved on after pt is computed, also when dt was not positive, so that the next difference
  // starts from this update.
  previousTime_ = t;
  previousEPOTt_ = v.EPOTt;
  // Lmt, LmtDot, Strength, Ft0 and Ft0Grad are absent because the earlier levels have written
  // them.
  const std::pair<Output, double> written[] = {{kFt, s.ft},
                                               {kFp, s.fp},
                                               {kPennationAngle, v.PennationAngle},
                                               {kLt, v.Lt},
                                               {kLm, v.Lm},
                                               {kLmDot, v.LmDot},
                                               {kFm, s.fm},
                                               {kActivity, s.activity},
                                               {kCorrectedActivity, v.CorrectedActivity},
                                               {kEPOTt, v.EPOTt},
                                               {kEPOTp, v.EPOTp},
                                               {kEPOTmt, v.EPOTmt},
                                               {kPmt, s.pmt},
                                               {kPm, s.pm},
                                               {kPt, s.pt},
                                               {kPmet, s.pmet}};
  for (const auto& [which, value] : written) Write(which, value);
}

// A muscle without a model of its own would use the body study's; the body
// study is not there yet, so the fixed efficiencies serve.
double VynMuscle::MetabolicPower() const {
  // A muscle without a model of its own takes its body study's default.
  VynMetabModelBase* metab = resolvedMetab_;
  // The muscle's own model comes first, then the one of an owning OsmiraStudy. Under another kind
  // of study the fixed efficiencies below apply.
  if (metab == nullptr)
    if (const auto* body = dynamic_cast<const OsmiraStudy*>(GetOwningStudy()))
      metab = body->GetResolvedMetabolicModel();
  if (metab != nullptr) {
    double pmet = 0.0;
    AMetabHeatRates heat;
    metab->ComputeMetabolicPower(*this, pmet, heat);
    return pmet;
  }
  const AMuscleModelValues& v = model_->GetValues();
  // An eccentric efficiency below 0 turns the negative fibre power into a positive cost: -60 /
  // -1.2 = 50, while a concentric 50 / 0.25 gives 200.
  return state_.pm >= 0.0 ? state_.pm / v.ConcentricEfficiency : state_.pm / v.EccentricEfficiency;
}
