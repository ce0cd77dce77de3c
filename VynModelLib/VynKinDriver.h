#pragma once
/// Drivers whose d(t) is the sum of the parameter functions declared in
/// them plus a constant-acceleration part: VynKinDriver (hard, with a
/// reaction, by default), VynKinMotion (soft, no reaction, by default) and
/// VynKinDriverMarker, which drives its own trajectory measure to zero.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinEqDriver.h"
#include "VynScript/SystemFolderPick.h"

class VynKinLinear2;
class VynParamFun;
class VynRefFrame;

class VynKinDriver : public VynKinEqDriver {
  VYN_RUNTIME_CLASS(VynKinDriver)

  VynKinDriver(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinDriver() override;

  /// At DesignVar once configured: open start values become nDim zeros.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// Refreshes the function pick; at DesignVar every function must give a
  /// vector of nDim values and the start values nDim elements.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Then DriverPos, DriverVel and DriverAcc sized to nDim.
  void AfterLoad() override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

 protected:
  VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>* GetFunctionPick() const { return functions_; }
  /// False where the functions are not part of d (the marker's trajectory).
  bool sumsFunctions_ = true;

 private:
  /// Sum of the functions' order-th derivatives plus the start values' part,
  /// into out and the output member.
  void Evaluate(int order, std::vector<double>& out, VynVector* output);

  VynPick<VynParamFun, VynPick_PickPolicy<VynParamFun>>* functions_;
  VynVector* pos0_;
  VynVector* vel0_;
  VynVector* acc0_;
  VynVector* outputs_[3];
  std::vector<VynParamFun*> picked_;
  std::vector<double> scratch_;
};

class VynKinMotion : public VynKinDriver {
  VYN_RUNTIME_CLASS(VynKinMotion)

  VynKinMotion(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMotion() override;

  /// Soft components and no reaction unless the model says otherwise.
  void AfterLoad() override;
};

/// Drives the error between a point (one or two frames) and its trajectory
/// function, measured by the built-in Linear, to zero.
class VynKinDriverMarker : public VynKinDriver {
  VYN_RUNTIME_CLASS(VynKinDriverMarker)

  VynKinDriverMarker(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinDriverMarker() override;

  /// Hands the frames and the trajectory function to Linear, then the
  /// defaults (soft, no reaction) and the driver set-up.
  void AfterLoad() override;
  /// A composite linked to the driver holding its own marker drawing node,
  /// hidden until a view asks for it, and its member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  void EvaluateDriverPos() override;
  void EvaluateDriverVel() override;
  void EvaluateDriverAcc() override;

  VynKinLinear2* GetLinear() const { return linear_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* frames_;
  VynKinLinear2* linear_;
};
