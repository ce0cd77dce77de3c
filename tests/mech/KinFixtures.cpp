/*
 * Implements small constraint models from explicit formulas, so that solver results can be
 * compared with known answers. The base class stores positions, velocities and accelerations and
 * assembles each query from the virtual Phi, Jac, PhiT and Gamma, which the derived models supply
 * or inherit. State and time have to be set before a query, because the formulas read whatever is
 * current. A query told to fail still writes its output and only then returns the failure status.
 */
#include "tests/mech/KinFixtures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KinFix {

CAnalyticModel::CAnalyticModel(int n, int m) : n_(n), m_(m), q_(n, 0.0), v_(n, 0.0), a_(n, 0.0) {}

// The history grows with each call, so trial points that a solver later rejects are recorded as
// well.
void CAnalyticModel::SetPositions(const double* q) {
  q_.assign(q, q + n_);
  history.push_back(q_);
}
void CAnalyticModel::GetPositions(double* q) const { std::copy(q_.begin(), q_.end(), q); }
void CAnalyticModel::GetVelocities(double* v) const { std::copy(v_.begin(), v_.end(), v); }
void CAnalyticModel::GetAccelerations(double* a) const { std::copy(a_.begin(), a_.end(), a); }

t_ErrVal CAnalyticModel::GetConstraintValues(double* phi) {
  Phi(q_.data(), GetTime(), phi);
  return Status(Query::Values);
}

// In the non-zeros mode, entries that are zero are not touched, so the caller must clear the
// buffer first or stale numbers remain in it.
void CAnalyticModel::WriteJacobian(double* jac) const {
  if (!writeNonZerosOnly) return Jac(q_.data(), jac);
  std::vector<double> full(static_cast<size_t>(m_) * n_);
  Jac(q_.data(), full.data());
  for (size_t k = 0; k < full.size(); ++k)
    if (full[k] != 0.0) jac[k] = full[k];
}

t_ErrVal CAnalyticModel::GetConstraintJacobian(double* jac) {
  WriteJacobian(jac);
  return Status(Query::Jacobian);
}

t_ErrVal CAnalyticModel::GetVelocityJacobian(double* jac) {
  WriteJacobian(jac);
  return Status(Query::VelocityJacobian);
}

// Entries are compared with exact zero: for the slider-crank at q = (0, 0, 4), row 0 keeps only
// the -1 in column 2. EndRow also runs for an empty row, which keeps the row count at m_.
void CAnalyticModel::WriteRows(AMech::CSparseRows& jac) const {
  std::vector<double> full(static_cast<size_t>(m_) * n_);
  Jac(q_.data(), full.data());
  for (int i = 0; i < m_; ++i) {
    for (int j = 0; j < n_; ++j)
      if (full[static_cast<size_t>(i) * n_ + j] != 0.0) jac.Add(j, full[static_cast<size_t>(i) * n_ + j]);
    jac.EndRow();
  }
}

t_ErrVal CAnalyticModel::GetConstraintJacobianRows(AMech::CSparseRows& jac) {
  if (!offerRows) return NotAvailable(&jac);
  WriteRows(jac);
  return Status(Query::Jacobian);
}

t_ErrVal CAnalyticModel::GetVelocityJacobianRows(AMech::CSparseRows& jac) {
  if (!offerRows) return NotAvailable(&jac);
  WriteRows(jac);
  return Status(Query::VelocityJacobian);
}

// Forms J v + dPhi/dt. PhiT must assign every entry of out, since the products are added on top of
// it.
t_ErrVal CAnalyticModel::GetConstraintVelocities(double* out) {
  std::vector<double> jac(static_cast<size_t>(m_) * n_);
  Jac(q_.data(), jac.data());
  PhiT(q_.data(), GetTime(), out);
  for (int i = 0; i < m_; ++i)
    for (int j = 0; j < n_; ++j) out[i] += jac[i * n_ + j] * v_[j];
  return Status(Query::Velocities);
}

// Returns -(J a + gamma) with the stored accelerations: zero accelerations give the plain
// right-hand side -gamma, and accelerations that satisfy the constraints give zero.
t_ErrVal CAnalyticModel::GetAccelerationRHS(double* out) {
  std::vector<double> jac(static_cast<size_t>(m_) * n_);
  Jac(q_.data(), jac.data());
  Gamma(q_.data(), v_.data(), GetTime(), out);
  for (int i = 0; i < m_; ++i) {
    for (int j = 0; j < n_; ++j) out[i] += jac[i * n_ + j] * a_[j];
    out[i] = -out[i];
  }
  return Status(Query::AccelerationRHS);
}

void CAnalyticModel::PhiT(const double*, double, double* out) const { std::fill(out, out + m_, 0.0); }
void CAnalyticModel::Gamma(const double*, const double*, double, double* out) const { std::fill(out, out + m_, 0.0); }

// The rate stays between 0.8 and 1.2, so the crank never stops or reverses.
double Drive::Theta(double t) { return t + 0.2 * std::sin(t); }
double Drive::ThetaDot(double t) { return 1.0 + 0.2 * std::cos(t); }
double Drive::ThetaDdot(double t) { return -0.2 * std::sin(t); }

CSliderCrank::CSliderCrank(int extra) : CAnalyticModel(3, extra ? 4 : 3), extra_(extra) {}

// The second loop equation gives sin(ph) = -a sin(th) / b. With a = 1 and b = 3 this stays within
// 1/3 in magnitude, so cp is positive and the divisions by b * cp are well defined. At th = 0 the
// slider is at x = 1 + 3 = 4.
void CSliderCrank::Exact(double t, double* q, double* v, double* acc) {
  const double th = Drive::Theta(t), w = Drive::ThetaDot(t), al = Drive::ThetaDdot(t);
  const double ph = std::asin(-a * std::sin(th) / b);
  const double s = std::sin(th), c = std::cos(th), sp = std::sin(ph), cp = std::cos(ph);
  const double phd = -a * c * w / (b * cp);
  // Comes from differentiating a c w + b cp phd = 0 once more and solving for phdd.
  const double phdd = (a * s * w * w + b * sp * phd * phd - a * c * al) / (b * cp);
  q[0] = th, q[1] = ph, q[2] = a * c + b * cp;
  v[0] = w, v[1] = phd, v[2] = -a * s * w - b * sp * phd;
  acc[0] = al, acc[1] = phdd;
  acc[2] = -a * c * w * w - a * s * al - b * cp * phd * phd - b * sp * phdd;
}

void CSliderCrank::Phi(const double* q, double t, double* phi) const {
  phi[0] = a * std::cos(q[0]) + b * std::cos(q[1]) - q[2];
  phi[1] = a * std::sin(q[0]) + b * std::sin(q[1]);
  phi[2] = q[0] - Drive::Theta(t);
  if (extra_ == 1) phi[3] = 2.0 * phi[1];
  // Equals phi[2] - 0.5, so the two driver rows can never vanish together.
  if (extra_ == 2) phi[3] = q[0] - Drive::Theta(t) - 0.5;
}

void CSliderCrank::Jac(const double* q, double* J) const {
  const double rows[4][3] = {{-a * std::sin(q[0]), -b * std::sin(q[1]), -1.0},
                             {a * std::cos(q[0]), b * std::cos(q[1]), 0.0},
                             {1.0, 0.0, 0.0},
                             {1.0, 0.0, 0.0}};
  // Only the first three rows are copied here, because without an extra constraint the buffer has
  // room for just nine entries.
  std::copy(&rows[0][0], &rows[0][0] + 9, J);
  if (extra_ == 1)
    for (int j = 0; j < 3; ++j) J[9 + j] = 2.0 * rows[1][j];
  if (extra_ == 2) std::copy(rows[3], rows[3] + 3, J + 9);
}

void CSliderCrank::PhiT(const double*, double t, double* out) const {
  std::fill(out, out + m_, 0.0);
  out[2] = -Drive::ThetaDot(t);
  // The offset of 0.5 is constant and drops out, so both driver rows agree at velocity and
  // acceleration level; they conflict in position only.
  if (extra_ == 2) out[3] = -Drive::ThetaDot(t);
}

void CSliderCrank::Gamma(const double* q, const double* v, double t, double* out) const {
  // The time derivative of -a sin(q0) v0 at fixed v0 is -a cos(q0) v0^2; the slider term is linear
  // and adds nothing.
  out[0] = -a * std::cos(q[0]) * v[0] * v[0] - b * std::cos(q[1]) * v[1] * v[1];
  out[1] = -a * std::sin(q[0]) * v[0] * v[0] - b * std::sin(q[1]) * v[1] * v[1];
  out[2] = -Drive::ThetaDdot(t);
  if (extra_ == 1) out[3] = 2.0 * out[1];
  if (extra_ == 2) out[3] = -Drive::ThetaDdot(t);
}

CFourBar::CFourBar() : CAnalyticModel(3, 3) {}

// The distance from (0, 1) to (2, 0) is sqrt(5), and the coupler takes 1 of it, so this length
// makes coupler and rocker just reach in a straight line.
double CFourBar::c() { return std::sqrt(5.0) - 1.0; }

std::vector<double> CFourBar::DeadCentre() {
  const double angle = std::atan2(-1.0, 2.0);  // from B = (0, 1) towards D = (2, 0)
  return {std::numbers::pi / 2, angle, angle};
}

void CFourBar::Phi(const double* q, double t, double* phi) const {
  // The rocker points from D to C = B + b (cos phi, sin phi): C - D = c (cos psi, sin psi)
  // with psi measured from D's side, so at the dead centre psi = phi + pi;
  // writing C - D = -c (cos psi, sin psi) keeps psi = phi there.
  phi[0] = a * std::cos(q[0]) + b * std::cos(q[1]) + c() * std::cos(q[2]) - d;
  phi[1] = a * std::sin(q[0]) + b * std::sin(q[1]) + c() * std::sin(q[2]);
  phi[2] = q[0] - t;
}

// The determinant is b c sin(psi - phi), so the rank falls from 3 to 2 at the dead centre, where
// psi = phi.
void CFourBar::Jac(const double* q, double* J) const {
  const double rows[9] = {-a * std::sin(q[0]),
                          -b * std::sin(q[1]),
                          -c() * std::sin(q[2]),
                          a * std::cos(q[0]),
                          b * std::cos(q[1]),
                          c() * std::cos(q[2]),
                          1.0,
                          0.0,
                          0.0};
  std::copy(rows, rows + 9, J);
}

void CFourBar::PhiT(const double*, double, double* out) const { out[0] = 0.0, out[1] = 0.0, out[2] = -1.0; }

CRankSwitch::CRankSwitch(std::function<bool(double)> deficient)
    : CAnalyticModel(2, 2), deficient_(std::move(deficient)) {}

// In the deficient region the second row's value vanishes along with its gradient, so the lost
// rank does not make the system contradictory. For x = 2, a Newton step gives 2 - 31 / 80 =
// 1.6125.
void CRankSwitch::Phi(const double* q, double, double* phi) const {
  phi[0] = std::pow(q[0], 5) - 1.0;
  phi[1] = (deficient_(q[0]) ? 0.0 : 1.0) * (q[1] - 1.0);
}

void CRankSwitch::Jac(const double* q, double* J) const {
  J[0] = 5.0 * std::pow(q[0], 4), J[1] = 0.0, J[2] = 0.0;
  J[3] = deficient_(q[0]) ? 0.0 : 1.0;
}

// phi feeds only the constraint value and dphi only the Jacobian, so a test can choose the Newton
// step independently of the residual.
CScalar::CScalar(std::function<double(double)> phi, std::function<double(double)> dphi)
    : CAnalyticModel(1, 1), phi_(std::move(phi)), dphi_(std::move(dphi)) {}

}  // namespace KinFix
