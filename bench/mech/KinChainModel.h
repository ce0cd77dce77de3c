#pragma once
// A spatial chain of revolute joints as a kinematic model in the study
// model's layout: per segment r (3) then Euler parameters p0..p3, velocity
// rDot (3) then the angular velocity in segment axes (3). Rows: 5 per joint
// (point coincidence, axis alignment), one driver per joint, then one Euler
// condition per segment. The joint axes alternate between z and x, the
// joint angles follow 0.2 + 0.3 sin(t + 0.1 i). The Jacobians are written
// at their non-zero entries only.

#include <array>
#include <vector>

#include "mech/KinematicModel.h"

namespace KinBench {

using Vec3 = std::array<double, 3>;

class CChainModel : public AMech::CKinematicModel {
 public:
  explicit CChainModel(int segments);

  int GetNumCoordinates() const override { return 7 * n_; }
  int GetNumVelocities() const override { return 6 * n_; }
  int GetNumParameters() const override { return 0; }
  int GetNumConstraints() const override { return 7 * n_; }
  int GetNumVelocityConstraints() const override { return 6 * n_; }
  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override { v_.assign(v, v + 6 * n_); }
  void SetAccelerations(const double* a) override { a_.assign(a, a + 6 * n_); }
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override;
  void GetPositionRates(double*) const override {}
  void GetVelocities(double* v) const override;
  void GetAccelerations(double* a) const override;

  t_ErrVal GetConstraintValues(double* phi) override;
  t_ErrVal GetConstraintJacobian(double* jac) override;
  t_ErrVal GetConstraintVelocities(double* out) override;
  t_ErrVal GetVelocityJacobian(double* jac) override;
  t_ErrVal GetAccelerationRHS(double* out) override;

  /// The exact positions at time t (forward kinematics).
  void ExactPositions(double t, double* q) const;
  static double Angle(int joint, double t);

 private:
  struct Frame {
    Vec3 r;
    std::array<double, 4> p;
    double R[3][3];
  };
  /// The parent frame of joint i (ground for the first joint).
  const Frame& Parent(int i) const { return i == 0 ? ground_ : frames_[i - 1]; }
  Vec3 Axis(int i) const;
  Vec3 XAxis(int i) const;
  Vec3 YAxis(int i) const;
  void Rates(const std::vector<double>& w, bool withTime, bool gamma, double* out) const;
  struct Detail;

  int n_;
  Vec3 offset_;  // joint location in the parent's axes
  Frame ground_;
  std::vector<Frame> frames_;
  std::vector<double> q_, v_, a_;
};

}  // namespace KinBench
