#pragma once
// Kinematic models for the optimisation problems and solvers, built from
// rows that are sums of separable terms c * g(t) * u(q_j) * v(q_k) plus a
// function of time, so every derivative in time and in the coordinates is
// exact. Each row is hard or soft and has a weight given as a polynomial in
// time. Every model query is counted.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "mech/KinematicModel.h"

namespace KinOptFix {

/// c0 + c1 t + c2 t^2 + c3 t^3.
struct Poly {
  std::array<double, 4> c{};
  double Derivative(double t, int order) const;
};

enum Basis { kNone, kCos, kSin, kLinear };

/// c * g(t) * u(q_j) * v(q_k); a factor of kind kNone is 1.
struct Term {
  double c = 1.0;
  Poly g{{1.0, 0.0, 0.0, 0.0}};
  int j = -1;
  Basis u = kNone;
  int k = -1;
  Basis v = kNone;
};

struct Row {
  std::vector<Term> terms;
  Poly f;        // added to the terms
  int kind = 1;  // 0 hard, 1 soft
  Poly weight{{1.0, 0.0, 0.0, 0.0}};
};

class CTermModel : public AMech::CKinematicModel {
 public:
  CTermModel(int n, std::vector<Row> rows);

  int GetNumCoordinates() const override { return n_; }
  int GetNumParameters() const override { return 0; }
  int GetNumConstraints() const override { return static_cast<int>(rows_.size()); }
  int GetNumVelocityConstraints() const override { return GetNumConstraints(); }
  int GetNumSoftConstraints() const override { return static_cast<int>(soft_.size()); }
  int GetNumSoftVelocityConstraints() const override { return GetNumSoftConstraints(); }
  int GetNumHardConstraints() const override { return static_cast<int>(hard_.size()); }
  int GetNumHardVelocityConstraints() const override { return GetNumHardConstraints(); }

  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override { v_.assign(v, v + n_); }
  void SetAccelerations(const double* a) override { a_.assign(a, a + n_); }
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override { std::copy(q_.begin(), q_.end(), q); }
  void GetPositionRates(double* q) const override { GetVelocities(q); }
  void GetVelocities(double* v) const override { std::copy(v_.begin(), v_.begin() + GetNumVelocities(), v); }
  void GetAccelerations(double* a) const override { std::copy(a_.begin(), a_.begin() + GetNumVelocities(), a); }

  t_ErrVal GetConstraintValues(double* out) override;
  t_ErrVal GetConstraintJacobian(double* jac) override;
  t_ErrVal GetSoftConstraintVelocities(double* out) override { return Velocities(soft_, "SoftVel", out); }
  t_ErrVal GetHardConstraintVelocities(double* out) override { return Velocities(hard_, "HardVel", out); }
  t_ErrVal GetSoftAccelerationRHS(double* out) override { return AccelerationRHS(soft_, "SoftAccRHS", out); }
  t_ErrVal GetHardAccelerationRHS(double* out) override { return AccelerationRHS(hard_, "HardAccRHS", out); }
  t_ErrVal GetSoftVelocityJacobian(double* jac) override { return DenseJacobian(soft_, "SoftVelJac", jac); }
  t_ErrVal GetHardVelocityJacobian(double* jac) override { return DenseJacobian(hard_, "HardVelJac", jac); }

#define KINOPT_SET(Set, list)                                                                                         \
  t_ErrVal Get##Set##ConstraintValues(double* out) override { return Values(list, #Set "Values", 0, out); }           \
  t_ErrVal Get##Set##ConstraintJacobian(AMech::CTensor2& t) override { return Tensor2(list, #Set "Jac", 0, t); }      \
  t_ErrVal Get##Set##ConstraintHessian(AMech::CTensor3& t) override { return Tensor3(list, #Set "Hess", 0, t); }      \
  t_ErrVal Get##Set##ConstraintThirdDerivatives(AMech::CTensor4& t) override {                                        \
    return Tensor4(list, #Set "Third", t);                                                                            \
  }                                                                                                                   \
  t_ErrVal Get##Set##ConstraintTimeDerivatives(double* out) override { return Values(list, #Set "ValuesT", 1, out); } \
  t_ErrVal Get##Set##ConstraintSecondTimeDerivatives(double* out) override {                                          \
    return Values(list, #Set "ValuesTT", 2, out);                                                                     \
  }                                                                                                                   \
  t_ErrVal Get##Set##ConstraintJacobianTimeDerivatives(AMech::CTensor2& t) override {                                 \
    return Tensor2(list, #Set "JacT", 1, t);                                                                          \
  }                                                                                                                   \
  t_ErrVal Get##Set##ConstraintJacobianSecondTimeDerivatives(AMech::CTensor2& t) override {                           \
    return Tensor2(list, #Set "JacTT", 2, t);                                                                         \
  }                                                                                                                   \
  t_ErrVal Get##Set##ConstraintHessianTimeDerivatives(AMech::CTensor3& t) override {                                  \
    return Tensor3(list, #Set "HessT", 1, t);                                                                         \
  }
  KINOPT_SET(Soft, soft_)
  KINOPT_SET(Hard, hard_)
#undef KINOPT_SET

  t_ErrVal GetSoftConstraintWeights(double* out) override { return Weights("Weights", 0, out); }
  t_ErrVal GetSoftConstraintWeightRates(double* out) override { return Weights("WeightRates", 1, out); }
  t_ErrVal GetSoftConstraintWeightSecondRates(double* out) override { return Weights("WeightRates2", 2, out); }

  /// The value of d^order/dt^order d/dq_idx... of row r at the current state.
  double Derivative(const Row& row, const std::vector<int>& idx, int timeOrder) const;
  const std::vector<Row>& GetRows() const { return rows_; }

  /// Queries by name since the last ResetCounts.
  std::map<std::string, int> counts;
  void ResetCounts() { counts.clear(); }
  /// Without second derivatives the Hessians and third derivatives succeed
  /// without entries.
  bool secondDerivatives = true;
  /// Scales every Jacobian the model reports (a wrong Jacobian for the
  /// step-control cases).
  double jacobianScale = 1.0;
  /// The query (by count name) that answers `failure`.
  std::string failing;
  t_ErrVal failure{"model query failed"};

 protected:
  t_ErrVal Count(const char* name);
  t_ErrVal Values(const std::vector<int>& list, const char* name, int timeOrder, double* out);
  t_ErrVal Tensor2(const std::vector<int>& list, const char* name, int timeOrder, AMech::CTensor2& t);
  t_ErrVal Tensor3(const std::vector<int>& list, const char* name, int timeOrder, AMech::CTensor3& t);
  t_ErrVal Tensor4(const std::vector<int>& list, const char* name, AMech::CTensor4& t);
  t_ErrVal Velocities(const std::vector<int>& list, const char* name, double* out);
  t_ErrVal AccelerationRHS(const std::vector<int>& list, const char* name, double* out);
  t_ErrVal DenseJacobian(const std::vector<int>& list, const char* name, double* jac);
  t_ErrVal Weights(const char* name, int order, double* out);
  /// The coordinates a row depends on, ascending.
  std::vector<int> Coordinates(const Row& row) const;

  int n_;
  std::vector<Row> rows_;
  std::vector<int> soft_, hard_;
  std::vector<double> q_, v_, a_;
};

/// The same model with one velocity coordinate fewer than coordinates.
class CFewerVelocities : public CTermModel {
 public:
  using CTermModel::CTermModel;
  int GetNumVelocities() const override { return n_ - 1; }
};

/// Planar four-bar q = (crank, coupler, rocker angle): two hard loop rows,
/// seven soft marker rows (targets polynomial in time, weights varying in
/// time). The same model is written out in make_kinopt_refs.py.
CTermModel FourBar();
/// A start near the four-bar's solution at time 0.3.
std::vector<double> FourBarStart();

/// Linear rows in two coordinates: three soft rows following targets of the
/// given polynomial degree and one hard row, so the solved motion and the
/// soft values are polynomials of that degree.
CTermModel LinearTracking(int degree);

}  // namespace KinOptFix
