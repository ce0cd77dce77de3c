#pragma once
/// The inverse dynamics of a mechanical study: per time step the kinematics
/// through the kinematic analysis it holds (or refers to), then the force
/// solve of the study, both recorded in the study's output. The muscle
/// inverse dynamics replaces the preparation and the force solve.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "VynModelLib/VynMechOpr.h"
#include "math/ErrVal.h"

class VynMechOprKinAnl;
struct AFDKWork;
class VynOprSetForceDepKin;
class VynSwitchVar;
class VynVar;

class VynMechOprInvDynAnl : public VynMechOpr {
  VYN_RUNTIME_CLASS(VynMechOprInvDynAnl)

  VynMechOprInvDynAnl(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechOprInvDynAnl() override;

  void DoAnalysis(Control* control) override;
  int32_t GetStepCount() override;

  virtual void RunStepLoop(Control* control);
  /// The kinematics of one step; an empty value on success.
  virtual t_ErrVal DoKinematics(double t, bool forceDependent, bool singleIteration);
  virtual bool PrepareSteps() { return true; }
  virtual bool DoForceAnalysis(bool includeForceDependent);
  virtual bool DoForceDepKinStep(double t);

  /// The kinematic analysis of the last run; null before the first.
  VynMechOprKinAnl* GetKinematicAnalysis() const { return kinematicAnalysis_; }
  VynOprSetForceDepKin* GetForceDepKin() const { return forceDepKin_; }
  bool IsForceDependentStep() const { return forceDependentStep_; }

  // ---- Force-dependent kinematics (ForceDepKin*.cpp) ----

  /// Kinematics with the force-dependent components prescribed (small step:
  /// one Newton step from the saved start positions), then the force solve
  /// with their reactions; false when either fails.
  bool EvaluateFDKState(double t, bool smallStep);
  /// The force-dependent reactions into f; a failed evaluation (a raised
  /// message is logged, not passed on) fills f with 1e16 and answers false.
  bool EvaluateFDKResidual(double* f, double t, bool smallStep);
  /// The Newton correction dx (to be subtracted) for the residual f at the
  /// prescribed values, and with adaptive tolerances new tol; false when a
  /// perturbed evaluation fails or the Jacobian is rank deficient.
  bool ComputeFDKNewtonStep(const double* f, double* dx, double* tol, double t, std::FILE* dump);
  void ConfigureComplexSolver(double objectiveTol, double designTol, double boxSize);
  /// One force-dependent step at t; false ends the analysis.
  virtual bool SolveFDKNewton(double t);
  virtual bool SolveFDKComplex(double t);
  /// The finite-difference Jacobian at the prescribed values around the
  /// unperturbed residual f, row-major into the work Jacobian; the state is
  /// then evaluated again at the unperturbed values.
  bool EvaluateFDKJacobian(const double* f, double t);
  std::vector<double>& GetSavedStartPositions() { return startPositions_; }
  /// The work of the force-dependent step, sized at the start of a run.
  AFDKWork& GetFDKWork() { return *fdk_; }
  double GetForceDepKinError() const;

 private:
  /// Sizes the work and, for the Complex solver, builds its objects.
  void PrepareForceDepKin();
  void CreateComplexSolver();
  /// The line search of a Newton iteration: 0 go on, 1 leave (tiny steps),
  /// -1 failed.
  int FDKGoldenSection(double t, double& E, double& S, bool& tiny);
  bool FDKHalveStep(double t, double& E, double& S, double g);
  void SetForceDepKinError(double error);

  std::unique_ptr<AFDKWork> fdk_;

  VynSwitchVar* forceDepKinOnOff_;
  VynOprSetForceDepKin* forceDepKin_;
  VynVar* forceDepKinError_;
  VynPick<VynMechOprKinAnl, VynPick_PickPolicy<VynMechOprKinAnl>>* kinematicPick_;
  VynMechOprKinAnl* kinematicAnalysis_ = nullptr;
  bool forceDependentStep_ = false;
  std::vector<double> startPositions_;
};
