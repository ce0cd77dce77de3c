#pragma once
/// The muscle recruitment of a body study: the criterion settings with their
/// five term folders, and the inverse dynamics that recruits the muscles in
/// every step from those settings.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "VynModelLib/VynMechOprInvDynAnl.h"
#include "VynModelLib/VynOprSetMech.h"
#include "math/MatrixFC.h"

class OsmiraStudy;
namespace AMusc {
class CMuscleRecruitment;
class CMuscleSystemModel;
class CMuscleSystemModelForOsmiraStudy;
}  // namespace AMusc
class VynEnumMuscleRecruitmentNormalizationType;
class VynEnumMuscleRecruitmentType;
class VynIntVar;
class VynMuscle;
class VynStringVar;
class VynSwitchVar;
class VynVar;

class VynOprSetMuscleRecruitmentNormalization : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynOprSetMuscleRecruitmentNormalization)

  VynOprSetMuscleRecruitmentNormalization(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetMuscleRecruitmentNormalization() override;

  /// Refuses a negative Weight.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  void SetDefaultWeight(double weight);
  /// The normalisation state's value; -1 without a state.
  int32_t GetType() const;
  double GetWeight() const;
  double GetLowerLimit() const;
  std::string GetNfactorSearchName() const;
  std::string GetWeightSearchName() const;

 private:
  VynEnumMuscleRecruitmentNormalizationType* type_;
  VynVar* weight_;
  VynVar* lowerLimit_;
  VynStringVar* nfactorSearchName_;
  VynStringVar* weightSearchName_;
};

class VynOprSetMuscleRecruitment : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynOprSetMuscleRecruitment)

  /// The values of the criterion states.
  enum TType : int32_t {
    MR_MinMaxStrict = 0,
    MR_MinMaxAux = 1,
    MR_Linear = 2,
    MR_Quadratic = 3,
    MR_QuadraticAux = 4,
    MR_Polynomial = 5
  };

  VynOprSetMuscleRecruitment(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetMuscleRecruitment() override;

  /// The settings that would make the criterion meaningless, the first found
  /// first.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// The criterion state's value; -1 without a state.
  int32_t GetType() const;
  double GetPower() const;
  bool IsUpperBoundOn() const;
  double GetUpperBound() const;
  bool IsLowerBoundOn() const;
  double GetLowerBound() const;
  int32_t GetIterativeRefinementSteps() const;
  bool IsNewRecruitmentSolversOn() const;
  bool IsMultifrontalCholeskyOn() const;

  VynOprSetMuscleRecruitmentNormalization* PrimaryTerm() const { return terms_[0]; }
  VynOprSetMuscleRecruitmentNormalization* AuxLinearTerm() const { return terms_[1]; }
  VynOprSetMuscleRecruitmentNormalization* AuxQuadraticTerm() const { return terms_[2]; }
  VynOprSetMuscleRecruitmentNormalization* UpperBoundVar() const { return terms_[3]; }
  VynOprSetMuscleRecruitmentNormalization* LowerBoundVar() const { return terms_[4]; }

 private:
  VynEnumMuscleRecruitmentType* type_;
  VynVar* power_;
  VynSwitchVar* upperBoundOnOff_;
  VynVar* upperBound_;
  VynSwitchVar* lowerBoundOnOff_;
  VynVar* lowerBound_;
  VynOprSetMuscleRecruitmentNormalization* terms_[5];
  VynIntVar* iterativeRefinementSteps_;
  VynSwitchVar* newRecruitmentSolversOnOff_;
  VynSwitchVar* multifrontalCholeskyOnOff_;
};

class VynMechOprInvMuscleDynAnl : public VynMechOprInvDynAnl {
  VYN_RUNTIME_CLASS(VynMechOprInvMuscleDynAnl)

  VynMechOprInvMuscleDynAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOprInvMuscleDynAnl() override;

  /// The recruitment reads the body study's muscles and equation arrays: in
  /// any other study the operation is refused.
  void AfterLoad() override;
  void PrepareRun() override;
  bool PrepareSteps() override;
  bool DoForceAnalysis(bool includeForceDependent) override;

  VynOprSetMuscleRecruitment* GetCriterion() const { return criterion_; }

  /// The per-muscle variables of the ten term lists, in the order of the
  /// search names (primary Nfactor, primary Weight, auxiliary linear ...).
  enum TList : int { kPrimaryN, kPrimaryW, kLinearN, kLinearW, kQuadN, kQuadW, kUpperN, kUpperW, kLowerN, kLowerW };
  /// The value of a muscle's variable of the list; null when it has none (a
  /// list that names no variable is empty).
  const double* GetVariable(int list, size_t muscle) const {
    return muscle < variables_[list].size() ? variables_[list][muscle] : nullptr;
  }
  /// A bound left out for a zero or non-finite divisor: said once per run.
  void ReportDroppedBound(const char* which);

  // The parts of a step, open so that a benchmark can time them one by one.
  struct AStepInputs {
    AMath::LinAlg::MatrixFC<double> W, AL, AQ, Z, lbValues, ubValues;
    AMath::LinAlg::MatrixFC<int> lbIndices, ubIndices;
    std::vector<std::pair<int, double>> lowerEntries, upperEntries;
    /// Each unknown's last base and power of the primary term and what
    /// raising it gave, where known: a base that stays from step to step (a
    /// strength that does not change with the posture) is not raised again.
    struct APrimaryPower {
      double base = 0.0, exponent = 0.0, power = 0.0;
      bool known = false;
    };
    std::vector<APrimaryPower> primaryPowers;
  };
  void BuildWeightsAndBounds(const AMusc::CMuscleSystemModel& model, AStepInputs& inputs);
  /// The criterion the settings choose; null after the (thrown) report of an
  /// unknown type.
  std::unique_ptr<AMusc::CMuscleRecruitment> CreateCriterion(AMusc::CMuscleSystemModel* model,
                                                             const AStepInputs& inputs);

 private:
  OsmiraStudy* BodyStudy() const;

  VynOprSetMuscleRecruitment* criterion_;
  bool noMusclesReported_ = false;
  bool boundReported_ = false;
  std::vector<const double*> variables_[10];
  std::unique_ptr<AMusc::CMuscleSystemModelForOsmiraStudy> model_;
  AStepInputs inputs_;
};
