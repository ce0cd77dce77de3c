#pragma once
/// Forces along kinematic measures. A force carries one generalised force
/// component per coordinate of its measure: Fin, put in at the force level,
/// and Fout, reported at the output level and mapped onto the measure's
/// frames as Jᵀ·Fout when RefFrameOutput.F or .M is read.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "VynModelLib/VynKinMeasureUsr.h"

class VynFloat;
class VynVector;

class VynForceBase : public VynKinMeasureUsr {
  VYN_RUNTIME_CLASS(VynForceBase)

  VynForceBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceBase() override;

  /// ForceVar zeroes Fin unless the model defines it; OutputVar zeroes Fout.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  void CollectDependencies(std::unordered_set<VynObject*>& objects) const override;
  /// The user measure's set-up, viewForce's default visibility, then Fin,
  /// Fout and the frame force tables sized.
  void AfterLoad() override;
  /// Fout·Vel.
  double GetPmech() const override;
  /// The sources' records for the segment, each coordinate's numbers scaled
  /// by its Fout, owned by this force.
  void CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out, const VynRefFrame* base) override;
  /// RefFrameOutput.F and .M from Fout and the frame Jacobians.
  virtual void ComputeForceAndMoment();

  /// The element storage of Fin and Fout, nDim each once loaded.
  std::span<double> GetFin() const { return {fin_, static_cast<size_t>(dim_)}; }
  std::span<double> GetFout() const { return {fout_, static_cast<size_t>(dim_)}; }
  VynVector* GetFinMember() const { return finMember_; }
  VynVector* GetFoutMember() const { return foutMember_; }
  VynFloat* GetFrameForces() const { return frameF_; }
  VynFloat* GetFrameMoments() const { return frameM_; }
  VynObject* GetDrawing() const { return viewForce_; }

 private:
  void RunComputeForceAndMoment() { ComputeForceAndMoment(); }

  VynObject* viewForce_;
  VynVector* finMember_;
  VynVector* foutMember_;
  VynFloat* frameF_;
  VynFloat* frameM_;
  double* fin_ = nullptr;
  double* fout_ = nullptr;
};

class VynAppliedForce : public VynForceBase {
  VYN_RUNTIME_CLASS(VynAppliedForce)

  VynAppliedForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynAppliedForce() override;

  /// Counts the output update, then Fout := Fin.
  void UpdateOutput() override;
};

class VynForce : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynForce)

  VynForce(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForce() override;

  /// VelVar gives an undefined F nDim zeros.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// VelVar refuses an F whose length is not nDim.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// The force-level walk, then Fin := F.
  void UpdateForce() override;

 private:
  VynVector* f_;
};
