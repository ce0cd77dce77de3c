#pragma once
/// The setting folders of the kinematic analysis: the nonlinear equation
/// solver settings (Newton and continuation kinds), the kinematic system with
/// its primary and fallback solvers, and the prepared set every kinematic
/// analysis carries as SolverOptions.

#include <cstdint>

#include "VynModelLib/VynOprSetMech.h"

class VynEnumKinSys;
class VynEnumNewtonSolver;
class VynFloatVar;
class VynIntVar;
class VynObjectPtrArray;
class VynObjectPtrVar;
class VynSwitchVar;

class VynOprSetNLEqSolver : public VynOprSetSolver {
  VYN_RUNTIME_CLASS(VynOprSetNLEqSolver)

  VynOprSetNLEqSolver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetNLEqSolver() override;

  /// Refuses a MaxIteration below 1 when the settings are evaluated.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  int32_t GetMaxIteration() const;
  double GetSearchIntervalLength() const;
  /// The integer code of Type (NEWTON_RELAX 0 ... CONTINUATION2 3).
  int32_t GetType() const;
  void SetType(int32_t code);
  VynEnumNewtonSolver* GetTypeValue() const { return type_; }

 private:
  VynIntVar* maxIteration_;
  VynFloatVar* searchIntervalLength_;
  VynEnumNewtonSolver* type_;
};

class VynOprSetNLEqSolverNewton : public VynOprSetNLEqSolver {
  VYN_RUNTIME_CLASS(VynOprSetNLEqSolverNewton)

  VynOprSetNLEqSolverNewton(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetNLEqSolverNewton() override;

 private:
  VynIntVar* maxLineSearchIteration_;
};

class VynOprSetNLEqSolverCont : public VynOprSetNLEqSolver {
  VYN_RUNTIME_CLASS(VynOprSetNLEqSolverCont)

  VynOprSetNLEqSolverCont(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetNLEqSolverCont() override;

  double GetInitStepSize() const;
  double GetNomAngle() const;
  double GetNomContraction() const;
  double GetNomDistance() const;

 private:
  VynIntVar* maxLineSearchIteration_;
  VynFloatVar* initStepSize_;
  VynFloatVar* nomAngle_;
  VynFloatVar* nomContraction_;
  VynFloatVar* nomDistance_;
};

class VynOprSetKinematics : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynOprSetKinematics)

  VynOprSetKinematics(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetKinematics() override;

  /// The integer code of Type (KIN_SYS_DET1 0 ... KIN_SYS_OVER_DET1 2).
  int32_t GetType() const;
  void SetType(int32_t code);
  VynEnumKinSys* GetTypeValue() const { return type_; }
  VynObjectPtrVar* GetSolverMember() const { return solver_; }
  VynObjectPtrArray* GetFallBackSolverMember() const { return fallBackSolver_; }
  /// The primary solver's settings; null when Solver is empty.
  VynOprSetNLEqSolver* GetSolver() const;
  /// Fills Solver and the two-entry fallback array.
  void SetSolvers(VynOprSetNLEqSolver* primary, VynOprSetNLEqSolver* first, VynOprSetNLEqSolver* second);

 private:
  VynEnumKinSys* type_;
  VynObjectPtrVar* solver_;
  VynObjectPtrArray* fallBackSolver_;
};

class VynKinAnlSolverOptions : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynKinAnlSolverOptions)

  VynKinAnlSolverOptions(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinAnlSolverOptions() override;

  VynOprSetKinematics* GetKinSolDet1() const { return kinSolDet1_; }
  bool UseNormalizedEulerParInJacobian() const;

 private:
  VynOprSetKinematics* kinSolDet1_;
  VynSwitchVar* normalizedEuler_;
};

/// The object when it is of the class (or derived), else null; null gives null.
VynOprSetNLEqSolver* AsNLEqSolver(VynObject* object);
VynOprSetNLEqSolverCont* AsNLEqSolverCont(VynObject* object);
VynOprSetNLEqSolverNewton* AsNLEqSolverNewton(VynObject* object);
