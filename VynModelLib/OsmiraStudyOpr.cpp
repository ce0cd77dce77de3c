// The inverse dynamics with muscle recruitment: per-muscle variables looked
// up once per run, then in every step the model of the step, its weights and
// bounds, one criterion and the write-back of its solution.
#include "VynModelLib/OsmiraStudyOpr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "VynModelLib/AMuscleSystemModel.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/OsmiraStudy.h"
#include "VynModelLib/VynMuscle.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/VynValueBasic.h"
#include "math/opt/CvxSolver.h"
#include "math/opt/SolverErrVal.h"
#include "musc/MuscleRecruitmentDense.h"
#include "musc/MuscleRecruitmentSparse.h"

VYN_IMPLEMENT_CLASS(VynMechOprInvMuscleDynAnl)

namespace {

using M = AMemberAttributes;
using V = AMath::LinAlg::MatrixFC<double>;
using I = AMath::LinAlg::MatrixFC<int>;
using Settings = VynOprSetMuscleRecruitment;

constexpr double kFactorTolerance = 1e-6;

// A direct float member of the muscle named name, at most ForceVar.
const double* FindRecruitmentVariable(VynMuscle* muscle, const std::string& name) {
  if (name.empty()) return nullptr;
  VynObject* member = muscle->FindMemberByName(ACollectedStr(name.c_str()));
  if (member == nullptr || member->GetOwner() != muscle || !member->IsKindOf(VynFloat::RuntimeClass())) return nullptr;
  auto* value = static_cast<VynFloat*>(member);
  if (value->GetMemberAttributes().GetEvalMoment() > M::ForceVar)
    VynErrorInObject_IncompleteCppCodedError(value,
                                             "This variable has been selected for use in Muscle Recruitment, but it "
                                             "is evaluated too late for this type of usage.",
                                             5)
        .Report();
  if (value->GetData()->GetNumberOfElements() < 1) return nullptr;
  return value->GetData()->GetDoubleData();
}

double NormalizationFactor(int32_t type, double s, double f, const double* v) {
  double factor = 1.0;
  if (type == 0) factor = std::max(s, kFactorTolerance);
  if (type == 2) factor = f >= kFactorTolerance ? s / f : (s >= kFactorTolerance ? s / kFactorTolerance : 1.0);
  if (v != nullptr) factor /= *v >= kFactorTolerance ? *v : kFactorTolerance;
  return factor;
}

double PrimaryPower(const Settings& settings) {
  switch (settings.GetType()) {
    case Settings::MR_Quadratic:
    case Settings::MR_QuadraticAux:
      return 2.0;
    case Settings::MR_Polynomial:
      return settings.GetPower();
    default:
      return 1.0;
  }
}

double Times(double value, const double* variable) { return variable != nullptr ? value * *variable : value; }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The bound lists as the criteria take them: values and unknown numbers.
// The entries live in the step's inputs, which are kept across steps.
struct ABoundList {
  std::vector<std::pair<int, double>>& entries;
  void ToColumns(V& values, I& indices) const {
    values.ResizeAndFill(static_cast<int>(entries.size()), 1, 0.0);
    indices.ResizeAndFill(static_cast<int>(entries.size()), 1, 0);
    for (size_t k = 0; k < entries.size(); ++k) {
      indices(static_cast<int>(k), 0) = entries[k].first;
      values(static_cast<int>(k), 0) = entries[k].second;
    }
  }
};

}  // namespace

VynMechOprInvMuscleDynAnl::VynMechOprInvMuscleDynAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMechOprInvDynAnl(owner, name, std::move(attributes)) {
  criterion_ = NewMember<VynOprSetMuscleRecruitment>({this, "Criterion", M::Optional, M::Const, M::Normal});
}

VynMechOprInvMuscleDynAnl::~VynMechOprInvMuscleDynAnl() = default;

OsmiraStudy* VynMechOprInvMuscleDynAnl::BodyStudy() const { return dynamic_cast<OsmiraStudy*>(study_); }

void VynMechOprInvMuscleDynAnl::PrepareRun() {
  noMusclesReported_ = false;
  boundReported_ = false;
  // Each run starts from a new model: the study's sizes may have changed
  // since the last one.
  model_.reset();
}

void VynMechOprInvMuscleDynAnl::AfterLoad() {
  VynMechOprInvDynAnl::AfterLoad();
  if (study_ != nullptr && BodyStudy() == nullptr)
    VynErrorInObject_IncompleteCppCodedError(
        this, "The inverse dynamics with muscle recruitment can only be used in an OsmiraStudy.", 5)
        .Raise();
}

bool VynMechOprInvMuscleDynAnl::PrepareSteps() {
  OsmiraStudy* study = BodyStudy();
  if (study == nullptr) return false;
  const std::vector<VynMuscle*>& muscles = study->GetMuscles();
  VynOprSetMuscleRecruitmentNormalization* terms[] = {criterion_->PrimaryTerm(), criterion_->AuxLinearTerm(),
                                                      criterion_->AuxQuadraticTerm(), criterion_->UpperBoundVar(),
                                                      criterion_->LowerBoundVar()};
  std::string names[10];
  for (int t = 0; t < 5; ++t) {
    names[2 * t] = terms[t]->GetNfactorSearchName();
    names[2 * t + 1] = terms[t]->GetWeightSearchName();
  }
  for (auto& list : variables_) list.assign(muscles.size(), nullptr);
  for (size_t i = 0; i < muscles.size(); ++i)
    for (int list = 0; list < 10; ++list) variables_[list][i] = FindRecruitmentVariable(muscles[i], names[list]);
  // Most models give their muscles none of these variables: a list that
  // names none is left empty, so that a step does not read a pointer a
  // muscle from it to find each null.
  for (auto& list : variables_)
    if (std::all_of(list.begin(), list.end(), [](const double* variable) { return variable == nullptr; })) list.clear();
  return true;
}

void VynMechOprInvMuscleDynAnl::ReportDroppedBound(const char* which) {
  if (boundReported_) return;
  boundReported_ = true;
  VynErrorInObject_IncompleteCppCodedError(this,
                                           (std::string("A muscle's ") + which +
                                            " activity bound has a zero or non-finite divisor (term weight, "
                                            "per-muscle weight or normalisation factor) and is left out.")
                                               .c_str(),
                                           3)
      .Report();
}

// The weights and bound lists of one step, from the criterion settings, the
// model's strengths and the muscles' own variables.
void VynMechOprInvMuscleDynAnl::BuildWeightsAndBounds(const AMusc::CMuscleSystemModel& model, AStepInputs& in) {
  const Settings& c = *criterion_;
  const double wP = c.PrimaryTerm()->GetWeight();
  const double rL = c.AuxLinearTerm()->GetWeight() / wP;
  const double rQ = c.AuxQuadraticTerm()->GetWeight() / wP;
  const double wU = c.UpperBoundVar()->GetWeight();
  const double wB = c.LowerBoundVar()->GetWeight();
  const int n = model.NumUnknowns;
  const bool upperOn = c.IsUpperBoundOn();
  const double lowerValue = c.IsLowerBoundOn() ? c.GetLowerBound() : 0.0;
  const double p = PrimaryPower(c);
  for (V* column : {&in.W, &in.AL, &in.AQ, &in.Z}) column->ResizeAndFill(n, 1, 0.0);
  const auto unknowns = static_cast<size_t>(std::max(n, 0));
  if (in.primaryPowers.size() != unknowns) in.primaryPowers.assign(unknowns, {});
  in.lowerEntries.clear();
  in.upperEntries.clear();
  ABoundList lower{in.lowerEntries}, upper{in.upperEntries};
  // The recruited muscles' positions in the study's list, for their variables.
  const std::vector<VynMuscle*>& all = BodyStudy()->GetMuscles();
  const std::vector<VynMuscle*>& recruited = BodyStudy()->GetRecruited();
  size_t position = 0;
  // Each list's storage is taken once: GetVariable would find the list's
  // ends anew for every read, ten a muscle.
  constexpr int kLists = static_cast<int>(std::extent_v<decltype(variables_)>);
  const double* const* lists[kLists];
  size_t listSizes[kLists];
  for (int list = 0; list < kLists; ++list) {
    lists[list] = variables_[list].data();
    listSizes[list] = variables_[list].size();
  }
  const auto variable = [&](int list) { return position < listSizes[list] ? lists[list][position] : nullptr; };
  // The terms' normalisation types are settings of the load: read once a
  // step, not once a muscle (each read looks the state up by name).
  const int32_t primaryType = c.PrimaryTerm()->GetType(), linearType = c.AuxLinearTerm()->GetType();
  const int32_t quadraticType = c.AuxQuadraticTerm()->GetType();
  const int32_t upperType = c.UpperBoundVar()->GetType(), lowerType = c.LowerBoundVar()->GetType();
  const double upperValue = c.GetUpperBound();
  const auto factor = [&](int32_t type, double s, double f, int list) {
    return NormalizationFactor(type, s, f, variable(list));
  };
  for (int i = 0; i < n; ++i) {
    const int kind = model.UnknownKinds[i];
    if (kind == AMusc::NonNegativeReaction) lower.entries.emplace_back(i, 0.0);
    if (kind == AMusc::NonPositiveReaction) upper.entries.emplace_back(i, 0.0);
    if (kind != AMusc::MuscleActivity) continue;
    while (position < all.size() && all[position] != recruited[i]) ++position;
    const double s = (*model.Strengths)(i, 0), f = (*model.NominalStrengths)(i, 0);
    const double nL = factor(linearType, s, f, kLinearN), nQ = factor(quadraticType, s, f, kQuadN);
    // pow gives the same bits for the same base and power.
    const double base = factor(primaryType, s, f, kPrimaryN);
    AStepInputs::APrimaryPower& primary = in.primaryPowers[static_cast<size_t>(i)];
    if (!primary.known || !SameBits(primary.base, base) || !SameBits(primary.exponent, p))
      primary = {base, p, std::pow(base, p), true};
    in.W(i, 0) = Times(primary.power, variable(kPrimaryW));
    in.AL(i, 0) = Times(nL * rL, variable(kLinearW));
    in.AQ(i, 0) = Times(nQ * nQ * rQ, variable(kQuadW));
    const double d = Times(factor(lowerType, s, f, kLowerN) * wB, variable(kLowerW));
    if (d != 0.0 && std::isfinite(lowerValue / d))
      lower.entries.emplace_back(i, lowerValue / d);
    else
      ReportDroppedBound("lower");
    if (!upperOn) continue;
    const double e = Times(factor(upperType, s, f, kUpperN) * wU, variable(kUpperW));
    if (e != 0.0 && std::isfinite(upperValue / e))
      upper.entries.emplace_back(i, upperValue / e);
    else
      ReportDroppedBound("upper");
  }
  lower.ToColumns(in.lbValues, in.lbIndices);
  upper.ToColumns(in.ubValues, in.ubIndices);
}

std::unique_ptr<AMusc::CMuscleRecruitment> VynMechOprInvMuscleDynAnl::CreateCriterion(AMusc::CMuscleSystemModel* model,
                                                                                      const AStepInputs& in) {
  const Settings& c = *criterion_;
  const bool sparse = c.IsNewRecruitmentSolversOn();
  const bool mf = c.IsMultifrontalCholeskyOn();
  const int steps = c.GetIterativeRefinementSteps();
  const V& W = in.W;
  switch (c.GetType()) {
    case Settings::MR_MinMaxStrict:
      if (sparse)
        return std::make_unique<AMusc::CMuscleRecruitmentIterativeMinMax_sparse>(
            model, W, in.lbValues, in.lbIndices, in.ubValues, in.ubIndices, 4, 1e-8, 1e-6, mf, steps);
      return std::make_unique<AMusc::CMuscleRecruitmentIterativeMinMax>(model, W, in.lbValues, in.lbIndices,
                                                                        in.ubValues, in.ubIndices, 4, 1e-8, 1e-6);
    case Settings::MR_MinMaxAux:
      if (sparse)
        return std::make_unique<AMusc::CMuscleRecruitmentMinMaxAux_sparse>(
            model, W, in.AQ, in.AL, in.lbValues, in.lbIndices, in.ubValues, in.ubIndices, 1e-6, mf, steps);
      return std::make_unique<AMusc::CMuscleRecruitmentMinMaxAux>(model, W, in.AQ, in.AL, in.lbValues, in.lbIndices,
                                                                  in.ubValues, in.ubIndices, 1e-6);
    case Settings::MR_Linear:
    case Settings::MR_Quadratic:
    case Settings::MR_QuadraticAux: {
      // The second argument is the quadratic column, the third the linear.
      const bool linear = c.GetType() == Settings::MR_Linear;
      const V& quadratic = linear ? in.Z : W;
      const V& linearTerm = linear ? W : (c.GetType() == Settings::MR_Quadratic ? in.Z : in.AL);
      if (sparse)
        return std::make_unique<AMusc::CMuscleRecruitmentLinearQuadratic_sparse>(
            model, quadratic, linearTerm, in.lbValues, in.lbIndices, in.ubValues, in.ubIndices, 1e-6, mf, steps);
      return std::make_unique<AMusc::CMuscleRecruitmentLinearQuadratic>(model, quadratic, linearTerm, in.lbValues,
                                                                        in.lbIndices, in.ubValues, in.ubIndices, 1e-6);
    }
    case Settings::MR_Polynomial:
      if (sparse)
        return AMusc::CMuscleRecruitmentPolynomial_sparse::Make(model, W, in.lbValues, in.lbIndices, in.ubValues,
                                                                in.ubIndices, c.GetPower(), 1e-6, mf, steps);
      return std::make_unique<AMusc::CMuscleRecruitmentPolynomial>(model, W, in.lbValues, in.lbIndices, in.ubValues,
                                                                   in.ubIndices, c.GetPower(), 1e-6);
    default:
      VynErrorInObject_IncompleteCppCodedError(
          this, "No appropiate muscle recruitment solver was found. This is unexpected behaviour", 5)
          .Raise();
      return nullptr;
  }
}

bool VynMechOprInvMuscleDynAnl::DoForceAnalysis(bool includeForceDependent) {
  OsmiraStudy* study = BodyStudy();
  if (study == nullptr) return false;
  // The model and the inputs keep their storage from step to step of a run.
  if (model_ == nullptr || model_->Study != study)
    model_ = std::make_unique<AMusc::CMuscleSystemModelForOsmiraStudy>(study, 0.0, includeForceDependent);
  AMusc::CMuscleSystemModelForOsmiraStudy& model = *model_;
  model.PrimaryLowerLimit = criterion_->PrimaryTerm()->GetLowerLimit();
  model.IncludeForceDepKinReactions = includeForceDependent;
  model.Update();
  if (model.NumMuscles == 0 && !noMusclesReported_) {
    noMusclesReported_ = true;
    VynErrorInObject_IncompleteCppCodedError(this, "No muscles in the model.", 2).Report();
  }
  if (model.NumEquations == 0) {
    model.StoreSolution(nullptr);
    return true;
  }
  if (model.NumEquations > model.NumUnknowns) {
    model.StoreSolution(nullptr);
    VynErrorInObject_IncompleteCppCodedError(
        this, "No solution found :  There are fewer unknown forces (muscles and reactions) than dynamic equations.", 4)
        .Report();
    return true;
  }
  AStepInputs& inputs = inputs_;
  BuildWeightsAndBounds(model, inputs);
  std::unique_ptr<AMusc::CMuscleRecruitment> criterion = CreateCriterion(&model, inputs);
  if (criterion == nullptr) return true;
  // The force-dependent kinematics differentiate this solve numerically: a
  // start from the previous evaluation would put each evaluation's history
  // into the difference quotients, so those evaluations start fresh.
  if (includeForceDependent && model.RecruitmentStart) model.RecruitmentStart->Held = false;
  const t_ErrVal status = criterion->Solve();
  model.StoreSolution(&criterion->Solution);
  // The next step may renew it rather than build its own.
  model.KeptCriterion = std::move(criterion);
  // The fallback's activities solve the equations but not the criterion:
  // the step goes on with them, and the user learns why.
  if (!model.KeptCriterion->FallbackFrom.IsEmpty())
    AErrorMuscSystem_MuscleRecruitmentSolverMessage(
        this,
        (std::string(model.KeptCriterion->FallbackFrom.what()) +
         "; the activities of this step are the min/max fallback's, not the optimum of the criterion")
            .c_str(),
        3)
        .Report();
  if (status.IsSameAs(AMath::SolverErr::MusInfeasibleUpperBounds()))
    AWarningMuscSystem_OverloadedMuscleConfiguration(this).Report();
  else if (!AMusc::IsSolverSuccess(status))
    AErrorMuscSystem_MuscleRecruitmentSolverMessage(this, status.what(), 5).Report();
  return true;
}
