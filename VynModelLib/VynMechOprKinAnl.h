#pragma once
/// The kinematic analysis of a mechanical study: for each time of the
/// study it solves the positions, velocities and accelerations of the
/// segments, with the study's own first-generation solve or with a
/// kinematic solver over the study model, and records the step. The solver
/// objects are built from the operation's members and settings
/// (VynMechOprKinAnlSolvers.cpp).

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynMechOpr.h"
#include "math/ErrVal.h"

class VynIntVar;
class VynKinAnlSolverOptions;
class VynKinSolverType;
class VynObjectPtrVar;
class VynOprSetKinematics;
class VynOprSetNLEqSolver;
class VynSwitchVar;
class VynVar;

namespace AMath::Opt {
class CNonLinEqSolver;
}  // namespace AMath::Opt
namespace AMech {
class CKinematicSolver;
class CKinOptProblem;
class CKinSolver_ApproximateVelAccAnal;
}  // namespace AMech
namespace AMechStudy {
class CVynMechStudyModel;
}  // namespace AMechStudy

class VynMechOprKinAnl : public VynMechOpr {
  VYN_RUNTIME_CLASS(VynMechOprKinAnl)

  /// The states of SolverType by their codes.
  enum TSolverType : int32_t {
    KinSolDeterminate = 0,
    KinSolOverDeterminate = 1,
    KinSolOff = 2,
    KinSolDeterminate2 = 3,
    KinSolSettingNotUsed = 4
  };

  VynMechOprKinAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOprKinAnl() override;

  bool NeedsLoadTimeReset() override;
  void DoAnalysis(Control* control) override;
  int32_t GetStepCount() override;
  /// Refuses a MaxIteration below 1 when the members are evaluated.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  /// Solves the study at t; an empty value on success.
  virtual t_ErrVal DoKinematicAnalysis(double t, bool forceDependent, bool singleIteration);
  /// The position coordinates of each solved step of the last run, one
  /// block of the study's coordinate count per step: the start of a
  /// parameter identification over the same steps.
  const std::vector<double>& GetStepPositions() const { return stepPositions_; }
  /// The study model and the solvers, from SolverType or Solver.
  void CreateSolvers();
  /// A nonlinear equation solver for the current position solver.
  AMath::Opt::CNonLinEqSolver* CreateNLEqSolver(VynOprSetNLEqSolver* settings, double tolerance);
  /// The after-step checks; reports a failed step.
  void CheckStepResult(int32_t step, double tolerance, t_ErrVal& error);

  int32_t GetSolverType() const;
  double GetKinematicTol() const;
  AMech::CKinematicSolver* GetPositionSolver() const { return positionSolver_.get(); }
  AMechStudy::CVynMechStudyModel* GetStudyModel() const { return studyModel_.get(); }
  VynObjectPtrVar* GetSolverMember() const { return solver_; }
  VynKinAnlSolverOptions* GetSolverOptions() const { return solverOptions_; }
  VynSwitchVar* GetSingleStepOnOff() const { return singleStepOnOff_; }
  VynSwitchVar* GetSmallStepAssumptionOnOff() const { return smallStepAssumptionOnOff_; }

 private:
  void StepLoop(Control* control);
  void SingleStep(Control* control);
  /// The analysis's Solver when SolverType leaves the choice to it; thrown
  /// error on the member that is empty.
  VynOprSetKinematics* SettingsInUse() const;
  t_ErrVal NewtonRaphsonPath(double t, int32_t maxIterations, double relaxation, bool forceDependent,
                             bool singleIteration, bool positionOnly);
  t_ErrVal OptimizationPath(double t, int32_t maxIterations, double relaxation, bool withFallbacks,
                            bool singleIteration, bool positionOnly);
  void StoreKinematicError(double error);
  void LogPositions(const char* label);

  VynVar* kinematicTol_;
  VynIntVar* maxIteration_;
  VynIntVar* maxFallback_;
  VynVar* relax_;
  VynVar* kinematicError_;
  VynSwitchVar* singleStepOnOff_;
  VynIntVar* singleStepNo_;
  VynSwitchVar* useStartGuessOnOff_;
  VynSwitchVar* posAnalysisOnlyOnOff_;
  VynVar* approxVelAccPerturb_;
  VynSwitchVar* smallStepAssumptionOnOff_;
  VynObjectPtrVar* solver_;
  VynKinAnlSolverOptions* solverOptions_;
  VynVar* sparseSolverDiagEps_;
  VynIntVar* sparseSolverMaxIterativeRefinements_;
  VynSwitchVar* sparseSolver2x2pivoting_;
  VynKinSolverType* solverType_;

  // The solver objects of the last CreateSolvers; the problem and the
  // velocity-acceleration solver refer to the study model and the position
  // solver, so they go first.
  std::unique_ptr<AMechStudy::CVynMechStudyModel> studyModel_;
  std::unique_ptr<AMech::CKinOptProblem> problem_;
  std::unique_ptr<AMech::CKinematicSolver> positionSolver_;
  std::unique_ptr<AMech::CKinSolver_ApproximateVelAccAnal> velAccSolver_;
  std::vector<double> zeros_;
  // The study's positions handed to the solver at the start of a step,
  // sized with the solvers so that a step allocates nothing.
  std::vector<double> startPositions_;
  // The positions of every solved step of the last run, step after step.
  std::vector<double> stepPositions_;
};
