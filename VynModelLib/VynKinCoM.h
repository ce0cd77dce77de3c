#pragma once
/// The common centre of mass of the segments declared inside the measure
/// (as members, references, or in folders, also folders reached through
/// references), each counted once: a global three-vector with its velocity,
/// acceleration and Jacobians. It stands wherever a linear measure is
/// expected, but the linear measure's own settings do not enter it.

#include <vector>

#include "VynModelLib/VynKinLinear.h"

class VynStringArray;

class VynKinCoM : public VynKinLinear {
  VYN_RUNTIME_CLASS(VynKinCoM)

  VynKinCoM(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinCoM() override;

  /// TimeVar writes the total mass into MassTotal.
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// DesignVar sums the masses and refuses a total that is not positive.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Gathers the segments, makes them the dependent frames, names them in
  /// SegNames.
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ComputeDimension() override;
  /// The rows over each segment's rDot and omega, from the positions.
  void EvaluateFrameJacobians() override;

  const std::vector<VynSeg*>& GetGatheredSegments() const { return segs_; }
  double GetTotalMass() const { return massTotal_; }

 private:
  /// Depth first through members and references, each folder once.
  std::vector<VynSeg*> GatherSegments();
  /// Brings gathered segments the walk of the measure's own members does
  /// not reach up to date.
  void UpdateSegments(EMechLevel level) const;
  template <typename Query>
  void WeightedMean(double* out, Query query) const;

  VynVar* massMember_;
  VynStringArray* segNames_;
  std::vector<VynSeg*> segs_;
  double massTotal_ = 0.0;
  double inverseMass_ = 0.0;
};
