#pragma once
// Analytic kinematic models with closed-form answers, shared by the kinematic
// solver tests: a driven planar slider-crank (also with a redundant and with
// an inconsistent extra constraint), a four-bar driven through its dead
// centre, and small models that steer the Jacobian's rank and the merit.

#include <functional>
#include <vector>

#include "mech/KinematicModel.h"

namespace KinFix {

/// The queries whose status a model can be told to fail.
enum class Query { None, Values, Jacobian, Velocities, VelocityJacobian, AccelerationRHS };

/// A model given by Phi(q, t), its Jacobian, dPhi/dt and gamma = Jdot v +
/// d2Phi/dt2; every position-level constraint is also a velocity-level one.
class CAnalyticModel : public AMech::CKinematicModel {
 public:
  CAnalyticModel(int n, int m);

  int GetNumCoordinates() const override { return n_; }
  int GetNumParameters() const override { return 0; }
  int GetNumConstraints() const override { return m_; }
  int GetNumVelocityConstraints() const override { return m_; }
  void SetPositions(const double* q) override;
  void SetVelocities(const double* v) override { v_.assign(v, v + n_); }
  void SetAccelerations(const double* a) override { a_.assign(a, a + n_); }
  void SetParameters(const double*) override {}
  void GetPositions(double* q) const override;
  void GetPositionRates(double* qDot) const override { GetVelocities(qDot); }
  void GetVelocities(double* v) const override;
  void GetAccelerations(double* a) const override;

  t_ErrVal GetConstraintValues(double* phi) override;
  t_ErrVal GetConstraintJacobian(double* jac) override;
  t_ErrVal GetConstraintVelocities(double* out) override;
  t_ErrVal GetVelocityJacobian(double* jac) override;
  t_ErrVal GetAccelerationRHS(double* out) override;
  /// The Jacobians' non-zeros by rows when `offerRows` is set; "not
  /// available" otherwise.
  t_ErrVal GetConstraintJacobianRows(AMech::CSparseRows& jac) override;
  t_ErrVal GetVelocityJacobianRows(AMech::CSparseRows& jac) override;

  /// Every position set, in order.
  std::vector<std::vector<double>> history;
  /// When set, the Jacobians are written at their non-zero entries only.
  bool writeNonZerosOnly = false;
  /// When set, the Jacobians are also given by rows, of their non-zeros
  /// only (so the pattern changes where an entry passes through zero).
  bool offerRows = false;
  /// The query that answers `failure` instead of its values.
  Query failing = Query::None;
  t_ErrVal failure{"model query failed"};

 protected:
  virtual void Phi(const double* q, double t, double* phi) const = 0;
  virtual void Jac(const double* q, double* jac) const = 0;
  virtual void PhiT(const double*, double, double* out) const;
  virtual void Gamma(const double*, const double*, double, double* out) const;

  int n_, m_;
  std::vector<double> q_, v_, a_;

 private:
  t_ErrVal Status(Query query) const { return failing == query ? failure : t_ErrVal(); }
  void WriteJacobian(double* jac) const;
  void WriteRows(AMech::CSparseRows& jac) const;
};

/// Crank angle theta(t) = t + 0.2 sin t, one revolution over t in [0, 2 pi].
struct Drive {
  static double Theta(double t);
  static double ThetaDot(double t);
  static double ThetaDdot(double t);
};

/// Planar slider-crank, q = (theta, phi, x): crank a = 1 at theta, rod
/// b = 3 at phi, slider at x on the x axis; theta driven by Drive. Extra
/// rows: 1 adds the row 2 * (second loop row) (consistent, redundant); 2
/// adds a second crank driver offset by 0.5 (inconsistent).
class CSliderCrank : public CAnalyticModel {
 public:
  explicit CSliderCrank(int extra = 0);
  static constexpr double a = 1.0, b = 3.0;
  /// The exact positions, velocities and accelerations at time t.
  static void Exact(double t, double* q, double* v, double* acc);

 protected:
  void Phi(const double* q, double t, double* phi) const override;
  void Jac(const double* q, double* jac) const override;
  void PhiT(const double* q, double t, double* out) const override;
  void Gamma(const double* q, const double* v, double t, double* out) const override;

 private:
  int extra_;
};

/// Four-bar, q = (theta, phi, psi): crank 1 from (0, 0), coupler 1, rocker
/// sqrt(5) - 1 from (2, 0); theta driven as theta = t. At t = pi / 2 coupler
/// and rocker are collinear (dead centre) and the crank cannot go further.
class CFourBar : public CAnalyticModel {
 public:
  CFourBar();
  static constexpr double a = 1.0, b = 1.0, d = 2.0;
  static double c();
  /// The dead-centre positions (theta = pi / 2).
  static std::vector<double> DeadCentre();

 protected:
  void Phi(const double* q, double t, double* phi) const override;
  void Jac(const double* q, double* jac) const override;
  void PhiT(const double* q, double t, double* out) const override;
};

/// q = (x, y): Phi = (x^5 - 1, k(x) (y - 1)) with k(x) = 0 where `deficient`
/// says so and 1 elsewhere: the Jacobian loses rank exactly there, and Newton
/// steps on x follow x <- 0.8 x + 0.2 / x^4.
class CRankSwitch : public CAnalyticModel {
 public:
  explicit CRankSwitch(std::function<bool(double)> deficient);

 protected:
  void Phi(const double* q, double t, double* phi) const override;
  void Jac(const double* q, double* jac) const override;

 private:
  std::function<bool(double)> deficient_;
};

/// One coordinate, one constraint: phi(x) with the given derivative (which
/// need not be the true one).
class CScalar : public CAnalyticModel {
 public:
  CScalar(std::function<double(double)> phi, std::function<double(double)> dphi);

 protected:
  void Phi(const double* q, double, double* phi) const override { phi[0] = phi_(q[0]); }
  void Jac(const double* q, double* jac) const override { jac[0] = dphi_(q[0]); }

 private:
  std::function<double(double)> phi_, dphi_;
};

}  // namespace KinFix
