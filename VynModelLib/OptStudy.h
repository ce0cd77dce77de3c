#pragma once
/// The optimisation study: a design study whose operation hands the study,
/// seen as a design problem (every evaluation one design analysed), to one
/// of the numerical library's design solvers and records one row per solver
/// iteration.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "VynModelLib/DesignStudy.h"
#include "math/opt/OptProb.h"

namespace AMath::Opt {
class COptSolver;
}  // namespace AMath::Opt

class VynOptStudy;
class VynEnumOptSolver;

/// The study as the solvers see it: response 0 the objective, then the
/// equality measures, then the inequality measures with GreaterThanZero
/// negated so that every inequality reads <= 0 when it holds.
class AOptStudyProblem : public AMath::Opt::COptProb {
 public:
  AOptStudyProblem(uint64_t designCount, uint64_t equalityCount, uint64_t inequalityCount, VynOptStudy* study);
  ~AOptStudyProblem() override;

  /// Copies the design and applies each value to its design variable.
  void SetDesign(const double* values) override;
  void SetDesignVariable(uint64_t i, double value) override;
  /// One design evaluation; false when the analysis of the design failed.
  bool Evaluate() override;
  /// Forward differences with the per-variable perturbations.
  bool EvaluateGradients() override;

  void SetRun(VynOperation* operation, VynOperation::Control* control) {
    operation_ = operation;
    control_ = control;
  }
  std::vector<double>& GetPerturbations() { return perturbations_; }
  /// How many design evaluations the problem has made.
  uint64_t GetEvaluationCount() const { return evaluations_; }

 private:
  VynOptStudy* study_;
  VynOperation* operation_ = nullptr;
  VynOperation::Control* control_ = nullptr;
  std::vector<double> perturbations_;
  uint64_t evaluations_ = 0;
};

class VynOptStudyOprSolverData : public VynOprData {
  VYN_RUNTIME_CLASS(VynOptStudyOprSolverData)

  VynOptStudyOprSolverData(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOptStudyOprSolverData() override;

  VynFloat* GetObjective() const { return objective_; }
  VynFloat* GetConstraints() const { return constraints_; }
  VynFloat* GetDesVars() const { return desVars_; }

 private:
  VynFloat* objective_;
  VynFloat* constraints_;
  VynFloat* desVars_;
};

class VynOptStudyOpr : public VynOperation {
  VYN_RUNTIME_CLASS(VynOptStudyOpr)

  VynOptStudyOpr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOptStudyOpr() override;

  /// Completes the per-variable and per-constraint arrays, checks the
  /// settings against the study's counts and sizes the solver data.
  void AfterLoad() override;
  void Execute(Control* control) override;

  AOptStudyProblem* GetProblem() const { return problem_.get(); }
  VynOptStudyOprSolverData* GetSolverData() const { return solverData_; }
  /// The Complex solver's random sequence starts from this seed instead of
  /// the clock, so that a run can be repeated.
  static void SetComplexSeed(std::optional<uint32_t> seed);

 private:
  void CheckArrayLength(VynVector* array, VynVar* scalar, int32_t count, const char* lengthText,
                        const char* overrideText);
  void CheckComplexSettings(int32_t designCount);
  void SizeSolverData(int32_t designCount, int32_t constraintCount);
  void CreateSolver();
  void ConfigureSolver();
  void OpenLog();
  void CloseLog();
  void RunStepZero(Control* control);
  bool RunIterations(Control* control);
  void RecordSolverData();

  VynOptStudy* study_;
  VynEnumOptSolver* solver_;
  VynVar* convergenceObjectiveTol_;
  VynVar* convergenceDesignTol_;
  VynVector* convergenceDesignTolArr_;
  VynVar* constraintActivationTol_;
  VynVector* constraintActivationTolArr_;
  VynVar* numSensitivityPerturbation_;
  VynVector* numSensitivityPerturbationArr_;
  VynIntVar* populationSize_;
  VynVar* populationBoxSize_;
  VynVector* populationBoxSizeArr_;
  VynVar* complexAlpha_;
  VynIntVar* complexMaxNumRepeat_;
  VynVar* complexPenalty_;
  VynVar* complexPenaltyPowerExponent_;
  VynVar* complexAnalysisFailedPenalty_;
  VynOptStudyOprSolverData* solverData_;

  std::unique_ptr<AOptStudyProblem> problem_;
  std::unique_ptr<AMath::Opt::COptProbUnconstrainedPolynomial> penaltyProblem_;
  std::unique_ptr<AMath::Opt::COptSolver> optimizer_;
};

class VynOptStudy : public VynDesStudy {
  VYN_RUNTIME_CLASS(VynOptStudy)

  VynOptStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOptStudy() override;

  /// At DesignVar: the objective and the two constraint lists, by Type.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// The IterationStep abscissa gets MaxIterationStep rows.
  void ValidateTree() override;
  VynObject* GetStepCountMember() override;

  VynDesMeasure* GetObjective() const { return objective_; }
  const std::vector<VynDesMeasure*>& GetEqualities() const { return equalities_; }
  const std::vector<VynDesMeasure*>& GetInequalities() const { return inequalities_; }
  int32_t GetMaxIterationStep() const;
  void SetIterationStep(double step);
  VynOptStudyOpr* GetOptimization() const { return optimization_; }

 private:
  VynFloatVar* iterationStep_;
  VynIntVar* maxIterationStep_;
  VynOptStudyOpr* optimization_;
  VynDesMeasure* objective_ = nullptr;
  std::vector<VynDesMeasure*> equalities_;
  std::vector<VynDesMeasure*> inequalities_;
};

/// Counts the study's design measures of type EqualToZero, and of types
/// LessThanZero or GreaterThanZero.
void CountConstraintMeasures(VynDesStudy* study, int32_t& equalities, int32_t& inequalities);
