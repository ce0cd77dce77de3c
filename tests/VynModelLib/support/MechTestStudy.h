#pragma once
// A stand-in for the mechanical study in tests: it collects the mechanical
// objects below a folder into lists by class, owns them, and drives the
// evaluation counter and the update sweeps the way the study does.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "VynModelLib/VynMechObject.h"

class VynKinEq;
class VynRefFrame;
class VynSeg;

namespace mechtest {

class MechTestStudy : public IMechStudy {
 public:
  /// Collects the mechanical objects below root (through references, each
  /// once) and becomes their owning study.
  explicit MechTestStudy(VynFolder* root);
  ~MechTestStudy() override;

  void GetGravity(double gravity[3]) const override;
  bool IsForceDepKinematics() const override { return forceDepKinematics_; }
  void SetGravity(const std::array<double, 3>& gravity) { gravity_ = gravity; }
  void SetForceDepKinematics(bool on) { forceDepKinematics_ = on; }

  /// Counter 0, every stamp 0 (segments first), then the start time.
  void ResetToLoadTimePositions(double tStart = 0.0);
  /// Writes the time into every mechanical object.
  void SetTime(double time);
  /// Each adds 1 to the counter, then runs its level on the lists.
  void UpdatePositions();
  void UpdateVelocities();
  void UpdateAccelerations();
  void UpdateForces();

  /// Write 7, 6 or 6 numbers per segment, in segment order, then run the
  /// matching sweep.
  void SetAllPosCoords(const double* q);
  void SetAllVelCoords(const double* qd);
  void SetAllAccCoords(const double* qdd);
  /// The frame whose motion the inertia forces are relative to; none:
  /// absolute motion.
  void SetReferenceFrame(const VynRefFrame* frame) { referenceFrame_ = frame; }
  /// The right-hand side, six rows per segment: zeroed, then the inertia
  /// wrench relative to the reference frame plus the gravity wrench.
  void GetGravityAndInertiaForces(double* rhs) const;
  /// Each segment's 6x6 block on the diagonal of M (leading dimension n),
  /// segment k's starting at element 6k·(n + 1); nothing else is written.
  void GetMassMatrixBlocks(double* M, int n) const;
  /// One Euler-parameter row per segment: values[k], and row k of the
  /// row-major Jacobian (columns wide) over the position coordinates, 7 per
  /// segment; the position columns are not written.
  void GetSegmentConstraintRows(double* values, double* jacobian, int columns) const;

  const std::vector<VynMechObject*>& GetAll() const { return all_; }
  const std::vector<VynMechObject*>& GetFixedFrames() const { return fixedFrames_; }
  /// Moving frames that are no nodes: segments and what stands in for them.
  const std::vector<VynMechObject*>& GetSegments() const { return segments_; }
  /// The segments proper (VynSeg), whose coordinates the study writes.
  const std::vector<VynSeg*>& GetSegs() const { return segs_; }
  const std::vector<VynMechObject*>& GetKinConstraints() const { return kinConstraints_; }
  /// The kinematic constraints proper (every VynKinEq, drivers and joint
  /// constraints included).
  const std::vector<VynKinEq*>& GetKinEqs() const { return kinEqs_; }

  /// What the study reads of a constraint: per organised component the
  /// type value (7 hard, 8 least squares) and, for 8, its weight (0 for 7).
  struct AConstraintRead {
    int32_t organised = 0;
    std::vector<int32_t> types;
    std::vector<double> weights;
  };
  static AConstraintRead ReadConstraint(const VynKinEq& constraint);
  /// The components held by force-dependent kinematics after the last
  /// position sweep: (constraint, component), in list order.
  std::vector<std::pair<VynKinEq*, int32_t>> GetForceDepComponents() const;
  const std::vector<VynMechObject*>& GetAppliedForces() const { return appliedForces_; }
  const std::vector<VynMechObject*>& GetReactionForces() const { return reactionForces_; }

 private:
  std::vector<VynMechObject*> all_;
  std::vector<VynMechObject*> fixedFrames_;
  std::vector<VynMechObject*> segments_;
  std::vector<VynSeg*> segs_;
  std::vector<VynMechObject*> kinConstraints_;
  std::vector<VynKinEq*> kinEqs_;
  std::vector<VynMechObject*> appliedForces_;
  std::vector<VynMechObject*> reactionForces_;
  std::array<double, 3> gravity_{0.0, 0.0, -9.81};
  bool forceDepKinematics_ = false;
  const VynRefFrame* referenceFrame_ = nullptr;
};

}  // namespace mechtest
