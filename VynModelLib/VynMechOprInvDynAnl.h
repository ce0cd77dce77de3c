#pragma once
/// The inverse dynamics of a mechanical study: per time step the kinematics
/// through the kinematic analysis it holds (or refers to), then the force
/// solve of the study, both recorded in the study's output. The muscle
/// inverse dynamics replaces the preparation and the force solve.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynMechOpr.h"
#include "math/ErrVal.h"

class VynMechOprKinAnl;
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

 private:
  VynSwitchVar* forceDepKinOnOff_;
  VynOprSetForceDepKin* forceDepKin_;
  VynVar* forceDepKinError_;
  VynPick<VynMechOprKinAnl, VynPick_PickPolicy<VynMechOprKinAnl>>* kinematicPick_;
  VynMechOprKinAnl* kinematicAnalysis_ = nullptr;
  bool forceDependentStep_ = false;
  std::vector<double> startPositions_;
};
