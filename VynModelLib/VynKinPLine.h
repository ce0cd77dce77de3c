#pragma once
/// The length of a polyline through an ordered list of frames (the via
/// points): the sum of the straight distances between consecutive via
/// points, with its exact rate and acceleration. It is the measure of
/// via-point paths and the base of the wrapping lines and sheets, which
/// replace its updates with their shortest paths.

#include <vector>

#include "VynModelLib/VynKinMeasure.h"

class VynKinPLine : public VynKinMeasureReal {
  VYN_RUNTIME_CLASS(VynKinPLine)

  VynKinPLine(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinPLine() override;

  /// Binds the via points' positions, velocities and accelerations and
  /// sizes the segment arrays; fewer than two via points give length 0.
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ComputeDimension() override;
  /// The rows over the via points' rDot from the last position update; the
  /// rotational columns are zero.
  void EvaluateFrameJacobians() override;

  int32_t GetViaPointCount() const { return static_cast<int32_t>(r_.size()); }
  int32_t GetSegmentCount() const { return segmentCount_; }
  /// Length, rate and acceleration of segment j from the last updates.
  const std::vector<double>& GetSegmentLengths() const { return L_; }

 protected:
  // What EvaluateFrameJacobians reads, on one cache line: a step passes
  // through hundreds of paths, and spread over three lines of the object
  // these fields cost each path two more cache misses.
  alignas(64) int32_t segmentCount_ = 0;
  /// Each via point's entry among the dependent frames.
  std::vector<size_t> viaFrame_;
  std::vector<double> d_;
  std::vector<double> L_;
  std::vector<const double*> r_, v_, a_;
  std::vector<double> dv_, da_;
  std::vector<double> L1_, L2_;
};
