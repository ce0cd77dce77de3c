#pragma once
/// The vector between two frame origins minus a prescribed trajectory: the
/// sum of the measure's parametric functions of time, optionally placed by
/// a fixed frame (rT + AT·sum). Driving it to zero makes the second frame
/// follow the trajectory.

#include "VynModelLib/VynKinLinear.h"

class VynIntVar;
class VynObjectPtrVar;
class VynParamFun;
class VynVec3;

class VynKinLinear2 : public VynKinMeasureReal {
  VYN_RUNTIME_CLASS(VynKinLinear2)

  VynKinLinear2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinLinear2() override;

  /// At DesignVar: the first function must give 3 values.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// A composite linked to the measure holding its own trajectory-measure
  /// drawing node and its member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// Then the trajectory at the new time, once per change of time.
  void SetTime(double time) override;
  void ComputeDimension() override { SetDim(3); }
  virtual void EvaluateTrajectoryPos() { EvaluateTrajectory(0); }
  virtual void EvaluateTrajectoryVel() { EvaluateTrajectory(1); }
  virtual void EvaluateTrajectoryAcc() { EvaluateTrajectory(2); }

  /// result = A_Rᵀ·v with a Ref frame, else v.
  void ToRefAxes(double result[3], const double v[3]) const;

 private:
  void EvaluateTrajectory(int order);

  VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>* functions_;
  VynIntVar* ref_;
  VynVec3* trajectory_[3];
  VynObjectPtrVar* refTrajectory_;

  size_t functionCount_ = 0;
  AFrameBinding f0_ = AFrameBinding::Global();
  AFrameBinding f1_ = AFrameBinding::Global();
  bool hasRef_ = false;
  AFrameBinding refFrame_ = AFrameBinding::Global();
  double* traj_[3] = {nullptr, nullptr, nullptr};
  const double* placeOrigin_ = nullptr;
  const double* placeAxes_ = nullptr;
  double d_[3] = {}, dDot_[3] = {}, wd_[3] = {};
};
