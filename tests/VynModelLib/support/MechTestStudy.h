#pragma once
// The mechanical study of tests and benchmarks whose models declare none:
// the real study, set up in code over the mechanical objects below a root
// folder instead of those below itself. Collection, update levels, the
// load-time state and the accessors are the study's own; what is added here
// are the settings a model would give (gravity, reference frame, load time)
// and a few readings of the objects for the tests.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "VynModelLib/VynMechStudyBase.h"

class VynKinEq;
class VynRefFrame;
class VynSeg;

namespace mechtest {

class MechTestStudy : public VynMechStudyBase {
 public:
  /// Collects the mechanical objects below root (through references, each
  /// once), sets up the system and claims the objects. Gravity is
  /// (0, 0, −9.81), the load time 0.
  explicit MechTestStudy(VynFolder* root);
  ~MechTestStudy() override;

  /// Writes the study's Gravity, in the reference frame's axes.
  void SetGravity(const std::array<double, 3>& gravity);
  /// The frame whose motion the inertia forces are relative to (the
  /// study's InertialRef); none: absolute motion.
  void SetReferenceFrame(const VynRefFrame* frame);

  using VynMechStudyBase::ResetToLoadTimePositions;
  /// The load-time state at the given start time.
  void ResetToLoadTimePositions(double tStart);

  const std::vector<VynMechObject*>& GetAll() const { return GetAllObjects(); }
  const std::vector<VynSeg*>& GetSegs() const { return GetSegments(); }
  const std::vector<VynKinEq*>& GetKinEqs() const { return GetKinConstraints(); }
  const std::vector<VynReacForce*>& GetReactionForces() const { return GetReactions(); }

  /// One Euler-parameter row per segment: values[k], and row k of the
  /// row-major Jacobian (columns wide) over the position coordinates, 7 per
  /// segment; the position columns are not written.
  void GetSegmentConstraintRows(double* values, double* jacobian, int columns) const;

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
};

}  // namespace mechtest
