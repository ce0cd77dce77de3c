#pragma once
// Test-only mechanical objects: one that counts the runs of each update
// level, and a moving frame whose pose the test writes.

#include <array>
#include <stdexcept>

#include "VynModelLib/VynRefFrame.h"

namespace mechtest {

/// Counts each level's runs, then walks; throws at the position level
/// while throwing is set.
class ACountingObject : public VynMechObject {
 public:
  using VynMechObject::VynMechObject;

  void UpdatePos() override {
    ++runs[0];
    if (throwing) throw std::runtime_error("position update failed");
    VynMechObject::UpdatePos();
  }
  void UpdateVel() override {
    ++runs[1];
    VynMechObject::UpdateVel();
  }
  void UpdateAcc() override {
    ++runs[2];
    VynMechObject::UpdateAcc();
  }
  void UpdateForce() override {
    ++runs[3];
    VynMechObject::UpdateForce();
  }

  std::array<int, 4> runs{};
  bool throwing = false;
};

/// A moving frame standing in for a segment: the test writes its pose.
class ATestMovingFrame : public VynMovingRefFrame {
 public:
  using VynMovingRefFrame::VynMovingRefFrame;

  struct Pose {
    std::array<double, 3> r, rDot, rDDot, omega, omegaDot;
    std::array<double, 9> axes;
    std::array<double, 4> euler;
  };

  void SetPose(const Pose& pose) {
    for (int i = 0; i < 3; ++i) {
      pos_[i] = pose.r[i];
      vel_[i] = pose.rDot[i];
      acc_[i] = pose.rDDot[i];
      omega_[i] = pose.omega[i];
      omegaDot_[i] = pose.omegaDot[i];
    }
    for (int i = 0; i < 9; ++i) rot_[i] = pose.axes[i];
    for (int i = 0; i < 4; ++i) eulerBuffer_[i] = pose.euler[i];
    euler_ = eulerBuffer_;
  }

  void UpdatePos() override {
    if (throwing) throw std::runtime_error("frame update failed");
    VynMovingRefFrame::UpdatePos();
  }

  bool throwing = false;
};

}  // namespace mechtest
