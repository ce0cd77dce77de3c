#pragma once
/// The length of a polyline through an ordered list of frames (the via
/// points): the sum of the straight distances between consecutive via
/// points, with its exact rate and acceleration. It is the measure of
/// via-point paths and the base of the wrapping lines and sheets, which
/// replace its updates with their shortest paths.

#include <cstdint>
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

  /// Caches the frame count and the Jacobians' place beside the spans.
  void SetUpJacobianLayout() override;

  int32_t GetViaPointCount() const { return static_cast<int32_t>(r_.size()); }
  int32_t GetSegmentCount() const { return segmentCount_; }

 protected:
  /// Segment j between via points j and j + 1: their difference and its
  /// length from the last position update, and the via points' entries
  /// among the dependent frames.
  struct ASpan {
    double d[3];
    double length;
    uint32_t start;
    uint32_t end;
  };
  // What EvaluateFrameJacobians reads, on one cache line, and the spans in
  // one block: a step passes through hundreds of paths, and with the
  // differences, the lengths and the frame entries in three blocks and the
  // frame count and Jacobians on two more lines of the object, each path
  // cost about three more cache misses.
  alignas(64) int32_t segmentCount_ = 0;
  uint32_t frameCount_ = 0;
  /// Via point j is dependent frame j, each frame once.
  bool inOrder_ = false;
  double* frameJacobians_ = nullptr;
  std::vector<ASpan> spans_;
  std::vector<const double*> r_, v_, a_;
  std::vector<double> dv_, da_;
  std::vector<double> L1_, L2_;
};
