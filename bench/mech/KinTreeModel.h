#pragma once
// A tree of rigid segments in the study model's layout (per segment r, then
// Euler parameters p0..p3; velocities rDot and the angular velocity in
// segment axes) for the over-determinate solvers: a free root with four
// chains of four segments on spherical joints, two of them revolute (50
// degrees of freedom), and markers tracking a smooth synthetic motion as
// soft rows. Hard rows: the joints, then one Euler condition per segment.
// Every row is linear in the origins and a quadratic form in one segment's
// Euler parameters (the revolute axis rows: a product of two), so values,
// Jacobians and Hessians are exact; tensors are written in key order.

#include <array>
#include <vector>

#include "mech/KinematicModel.h"

namespace KinBench {

class CTreeModel : public AMech::CKinematicModel {
 public:
  explicit CTreeModel(int markers);

  int GetNumCoordinates() const override { return 7 * kSegments; }
  int GetNumVelocities() const override { return 6 * kSegments; }
  int GetNumParameters() const override { return 0; }
  int GetNumConstraints() const override { return static_cast<int>(rows_.size()); }
  int GetNumVelocityConstraints() const override { return numJoint_ + numSoft_; }
  int GetNumSoftConstraints() const override { return numSoft_; }
  int GetNumSoftVelocityConstraints() const override { return numSoft_; }
  int GetNumHardConstraints() const override { return numJoint_ + kSegments; }
  int GetNumHardVelocityConstraints() const override { return numJoint_; }

  void SetTime(double t) override;
  void SetPositions(const double* q) override { q_.assign(q, q + 7 * kSegments); }
  void SetVelocities(const double* v) override { v_.assign(v, v + 6 * kSegments); }
  void SetAccelerations(const double* a) override { a_.assign(a, a + 6 * kSegments); }
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override { std::copy(q_.begin(), q_.end(), q); }
  void GetPositionRates(double*) const override {}
  void GetVelocities(double* v) const override { std::copy(v_.begin(), v_.end(), v); }
  void GetAccelerations(double* a) const override { std::copy(a_.begin(), a_.end(), a); }

  t_ErrVal GetSoftConstraintValues(double* out) override {
    ++softValueFetches;
    return Values(soft_, out);
  }
  t_ErrVal GetHardConstraintValues(double* out) override { return Values(hard_, out); }
  t_ErrVal GetSoftConstraintJacobian(AMech::CTensor2& t) override { return Jacobian(soft_, t); }
  t_ErrVal GetHardConstraintJacobian(AMech::CTensor2& t) override { return Jacobian(hard_, t); }
  t_ErrVal GetSoftConstraintHessian(AMech::CTensor3& t) override { return Hessian(soft_, t); }
  t_ErrVal GetHardConstraintHessian(AMech::CTensor3& t) override { return Hessian(hard_, t); }
  t_ErrVal GetSoftConstraintWeights(double* out) override;
  t_ErrVal GetSoftConstraintVelocities(double* out) override { return Velocities(soft_, numSoft_, out); }
  t_ErrVal GetHardConstraintVelocities(double* out) override { return Velocities(hard_, numJoint_, out); }
  t_ErrVal GetSoftVelocityJacobian(double* jac) override { return VelocityJacobian(soft_, numSoft_, jac); }
  t_ErrVal GetHardVelocityJacobian(double* jac) override { return VelocityJacobian(hard_, numJoint_, jac); }
  t_ErrVal GetSoftAccelerationRHS(double* out) override { return AccelerationRHS(soft_, numSoft_, out); }
  t_ErrVal GetHardAccelerationRHS(double* out) override { return AccelerationRHS(hard_, numJoint_, out); }

  /// The synthetic motion's positions at time t.
  void ExactPositions(double t, double* q) const;
  static constexpr int kSegments = 17;
  /// Soft-value fetches so far: one per configuration the solvers visit.
  long softValueFetches = 0;

 private:
  using Form = std::array<double, 16>;  // 4 x 4, row-major
  struct Row {
    int linear[2] = {-1, -1};  // origin coordinates with coefficient +1, -1
    int quadSegment = -1;      // p^T Q p of that segment's Euler parameters
    Form Q{};
    int productA = -1, productB = -1;  // sum_k (pA^T U_k pA)(pB^T W_k pB)
    std::array<Form, 3> U{}, W{};
    int target = -1;  // soft rows: index of the target component
    double constant = 0.0;
  };

  double Value(const Row& row) const;
  /// Adds the row's gradient into grad_ (dense, n) and lists its coordinates.
  void Gradient(const Row& row, std::vector<int>& coords);
  /// Adds the row's Hessian into hess_ (dense, n x n) for the listed
  /// coordinates.
  void HessianInto(const Row& row);
  t_ErrVal Values(const std::vector<int>& list, double* out) const;
  t_ErrVal Jacobian(const std::vector<int>& list, AMech::CTensor2& t);
  t_ErrVal Hessian(const std::vector<int>& list, AMech::CTensor3& t);
  t_ErrVal Velocities(const std::vector<int>& list, int count, double* out);
  t_ErrVal VelocityJacobian(const std::vector<int>& list, int count, double* jac);
  t_ErrVal AccelerationRHS(const std::vector<int>& list, int count, double* out);
  /// The row's velocity-level Jacobian (nv) into vrow_.
  void VelocityRow(const Row& row);
  static Form RotatedPointForm(const std::array<double, 3>& s, int component);
  void Targets(double t, std::vector<double>& out);
  /// The targets' rates and accelerations at the time last set, made when
  /// first read: the position-level solvers set the time many times a step
  /// and read none of them.
  void UpdateTargetRates();

  std::vector<Row> rows_;
  std::vector<int> soft_, hard_;
  int numJoint_ = 0, numSoft_ = 0;
  std::vector<int> parent_;
  std::vector<bool> revolute_;
  std::vector<std::array<double, 3>> offset_, markerPoint_;
  std::vector<int> markerSegment_;
  std::vector<double> q_, v_, a_;
  std::vector<double> target_, targetRate_, targetAcc_, scratch_[2];
  double targetTime_ = 0.0;
  bool targetRatesValid_ = false;
  std::vector<double> grad_, hess_, vrow_, qDot_, qDdot0_, fk_;
  std::vector<int> coords_;
};

}  // namespace KinBench
