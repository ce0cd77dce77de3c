#pragma once
/// The kinematic study: a mechanical study with a kinematic analysis
/// (Kinematics) whose pre-operation runs a single-step analysis of the
/// initial conditions (InitialConditions) first.

#include <cstdint>

#include "VynModelLib/VynMechStudyBase.h"

class VynMechOprKinAnl;

class VynKinStudy : public VynMechStudyBase {
  VYN_RUNTIME_CLASS(VynKinStudy)

  VynKinStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinStudy() override;

  /// The base's behaviour; then InitialConditions follows the Solver of
  /// Kinematics unless the model sets its own.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;

  VynMechOprKinAnl* GetInitialConditions() const { return initialConditions_; }
  VynMechOprKinAnl* GetKinematics() const { return kinematics_; }

 private:
  void FollowKinematicsSolver();

  VynMechOprKinAnl* initialConditions_;
  VynMechOprKinAnl* kinematics_;
};
