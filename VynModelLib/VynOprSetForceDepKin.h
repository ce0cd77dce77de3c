#pragma once
/// The settings of the force-dependent kinematics step of an inverse
/// dynamics: force tolerance, iteration limit, finite-difference step, and
/// the options of the Newton and Complex solvers.

#include <cstdint>

#include "VynModelLib/VynOprSetMech.h"

class VynFDKSolverType;
class VynIntVar;
class VynSwitchVar;
class VynVar;

/// The largest population a Complex solver accepts: its points and their
/// records are sized by it before the first step.
inline constexpr int32_t kMaxComplexPopulation = 100000;

class VynOprSetForceDepKin : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynOprSetForceDepKin)

  /// The codes of SolverType.
  enum TSolver : int32_t { FDK_Solver_Newton = 0, FDK_Solver_Complex = 1 };

  VynOprSetForceDepKin(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetForceDepKin() override;

  /// Refuses a ForceTol that is not positive, then a MaxIteration below 1.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

  double GetForceTol() const;
  int32_t GetMaxIteration() const;
  double GetPerturbation() const;
  int32_t GetSolverType() const;
  double GetComplexPowerExp() const;
  double GetComplexAnalysisFailedPenalty() const;
  /// The model's population size; -1 when it leaves it to the solver.
  int32_t GetComplexPopulationSize() const;
  /// Records the size the solver chose, so that the model can read it.
  void SetComplexPopulationSize(int32_t size);
  bool IsAdaptiveForceTol() const;
  bool IsPerturbationSymmetric() const;
  bool IsLocalSearch() const;
  double GetMaxNewtonStep() const;
  double GetComplexAlpha() const;
  int32_t GetComplexMaxNumRepeat() const;

  /// Objective tolerance, design tolerance and start-box half-width of one
  /// run of the Complex solver.
  struct AComplexPhase {
    double objectiveTol, designTol, boxSize;
  };
  /// The first run's settings, or those of the refinement run.
  AComplexPhase GetComplexPhase(bool refinement) const;

 private:
  VynVar* forceTol_;
  VynSwitchVar* useAdaptiveForceTolOnOff_;
  VynIntVar* maxIteration_;
  VynVar* perturbation_;
  VynSwitchVar* perturbationSymmetricOnOff_;
  VynSwitchVar* localSearchOnOff_;
  VynVar* maxNewtonStep_;
  VynFDKSolverType* solverType_;
  VynVar* complexPowerExp_;
  VynVar* complexAlpha_;
  VynIntVar* complexMaxNumRepeat_;
  VynIntVar* complexPopulationSize_;
  VynVar* complexAnalysisFailedPenalty_;
  /// Objective tolerance, design tolerance and box size, first run then
  /// refinement.
  VynVar* complexPhase_[6];
};
