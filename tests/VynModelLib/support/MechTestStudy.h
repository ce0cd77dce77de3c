#pragma once
// A stand-in for the mechanical study in tests: it collects the mechanical
// objects below a folder into lists by class, owns them, and drives the
// evaluation counter and the update sweeps the way the study does.

#include <array>
#include <vector>

#include "VynModelLib/VynMechObject.h"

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

  const std::vector<VynMechObject*>& GetAll() const { return all_; }
  const std::vector<VynMechObject*>& GetFixedFrames() const { return fixedFrames_; }
  /// Moving frames that are no nodes: segments and what stands in for them.
  const std::vector<VynMechObject*>& GetSegments() const { return segments_; }
  const std::vector<VynMechObject*>& GetKinConstraints() const { return kinConstraints_; }
  const std::vector<VynMechObject*>& GetAppliedForces() const { return appliedForces_; }
  const std::vector<VynMechObject*>& GetReactionForces() const { return reactionForces_; }

 private:
  std::vector<VynMechObject*> all_;
  std::vector<VynMechObject*> fixedFrames_;
  std::vector<VynMechObject*> segments_;
  std::vector<VynMechObject*> kinConstraints_;
  std::vector<VynMechObject*> appliedForces_;
  std::vector<VynMechObject*> reactionForces_;
  std::array<double, 3> gravity_{0.0, 0.0, -9.81};
  bool forceDepKinematics_ = false;
};

}  // namespace mechtest
