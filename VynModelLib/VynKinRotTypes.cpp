// The rotation vector and the planar angle of a rotational measure.
#include <cmath>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinRotational.h"
#include "math/LUCompletePivoting.h"

namespace {

// Pivots below this count as zero in the rotation-vector rates.
constexpr double kPivotTolerance = 1e-6;
constexpr const char* kRotVectorText =
    "Orientation close to singular position for RotVector (i.e. zero angle or a number of complete rotations). "
    "Output values may be discontinous in this range of the motion.";
constexpr const char* kPlanarText =
    "Orientation close to singlar position for PlanarAngles, i.e., when the planes of the expected rotation are "
    "perpendicular";

}  // namespace

// With e_ = (cos(θ/2), n·sin(θ/2)), the vector θ·n is v times θ / |v|. A quarter turn about the
// first axis has |v| = 0.707 and factor 2.221, which gives (π/2, 0, 0).
void VynKinRotational::RotVectorPos() {
  const double* approx = GetApproxPos();
  const double* v = e_ + 1;
  const double s = std::sqrt(vec3::Dot(v, v));
  double factor = 2.0;
  if (s > 1e-6) {
    // The reference for the angle is the approximate rotation vector projected on the present
    // axis, so it changes sign together with v when the quaternion does.
    const double reference = vec3::Dot(approx, v) / s;
    factor = UnwrapAngle(2.0 * std::atan2(s, e_[0]), reference) / s;
  } else {
    // Here v has no usable direction. The factor stays 2, the limit of θ / sin(θ/2) for small θ.
    WarnSingular(kRotVectorText, 1);
  }
  for (int i = 0; i < 3; ++i) pos_[i] = factor * v[i];
  FactoriseRotVectorRates();
}

// T depends on the position only: it is built and factorised once per
// position, for the velocity level and the unit steps of the Jacobians.
void VynKinRotational::FactoriseRotVectorRates() {
  const double* phi = pos_;
  theta2_ = vec3::Dot(phi, phi);
  // Up to an angle of 1e-6, T is taken as the identity. T_ and rank_ then keep older contents, so
  // callers must test smallAngle_ before solving with them.
  smallAngle_ = !(theta2_ > 1e-12);
  if (smallAngle_) return;
  theta_ = std::sqrt(theta2_);
  sinTheta_ = std::sin(theta_);
  cosTheta_ = std::cos(theta_);
  a_ = (cosTheta_ - 1.0) / theta2_;
  b_ = (1.0 - sinTheta_ / theta_) / theta2_;
  const double a = a_, b = b_;
  // T = I − a·[φ]× + b·[φ]×² maps the rate of the rotation vector to Omega. Its determinant 2·(1 −
  // cos θ) / θ² vanishes at full turns, which is why the factorisation reports a rank that the
  // solve needs.
  T_[0] = 1.0 - b * (phi[1] * phi[1] + phi[2] * phi[2]);
  T_[1] = b * phi[0] * phi[1] + a * phi[2];
  T_[2] = b * phi[0] * phi[2] - a * phi[1];
  T_[3] = b * phi[0] * phi[1] - a * phi[2];
  T_[4] = 1.0 - b * (phi[0] * phi[0] + phi[2] * phi[2]);
  T_[5] = b * phi[1] * phi[2] + a * phi[0];
  T_[6] = b * phi[0] * phi[2] + a * phi[1];
  T_[7] = b * phi[1] * phi[2] - a * phi[0];
  T_[8] = 1.0 - b * (phi[0] * phi[0] + phi[1] * phi[1]);
  rank_ = AMath::LinAlg::LUDecomposeCompletePivoting(T_, 3, 3, P_, Q_, 1.0, kPivotTolerance);
}

// Solves in place: B holds the right-hand sides on entry and the solutions on return.
void VynKinRotational::SolveRotVectorRates(double* B, int columns) const {
  AMath::LinAlg::LUCompletePivotingSolve(T_, 3, 3, B, columns, P_, Q_, rank_, kPivotTolerance);
}

void VynKinRotational::RotVectorVel() {
  for (int i = 0; i < 3; ++i) vel_[i] = Omega_[i];
  if (!smallAngle_) SolveRotVectorRates(vel_, 1);
}

void VynKinRotational::RotVectorAcc() {
  if (smallAngle_) {
    for (int i = 0; i < 3; ++i) acc_[i] = OmegaDot_[i];
    return;
  }
  // Differentiating Omega = T·φ' leaves T·φ'' plus terms in φ × φ'. These move to the right-hand
  // side, and the position's factorisation serves again. vel_ must hold φ' of the current state.
  const double* phi = pos_;
  const double* phiDot = vel_;
  const double thetaDot = vec3::Dot(phi, phiDot) / theta_;
  const double aDot = -thetaDot * (2.0 * a_ / theta_ + sinTheta_ / theta2_);
  const double bDot = thetaDot * (3.0 * sinTheta_ / (theta2_ * theta2_) - (cosTheta_ + 2.0) / (theta2_ * theta_));
  double k[3], pp[3], kpp[3];
  for (int i = 0; i < 3; ++i) k[i] = b_ * phiDot[i] + bDot * phi[i];
  vec3::Cross(phi, phiDot, pp);
  vec3::Cross(k, pp, kpp);
  for (int i = 0; i < 3; ++i) acc_[i] = OmegaDot_[i] - (kpp[i] - aDot * pp[i]);
  SolveRotVectorRates(acc_, 1);
}

void VynKinRotational::PlanarPos() {
  const double* approx = GetApproxPos();
  const double y = e_[planarY_];
  // For a turn about the chosen axis alone, e_[0] and y are cosine and sine of half the angle:
  // 0.866 and 0.5 give 60 degrees. The other two results are bare quaternion components, not
  // angles.
  pos_[0] = UnwrapAngle(2.0 * std::atan2(y, e_[0]), approx[0]);
  pos_[1] = e_[planarOther_[0]];
  pos_[2] = e_[planarOther_[1]];
  // Both vanish for a half turn about an axis perpendicular to the chosen one. The angle is then
  // undefined, and the rates divide by the sum of the same two squares.
  if (std::fabs(e_[0]) < 1e-6 && std::fabs(y) < 1e-6) WarnSingular(kPlanarText, 3);
}

void VynKinRotational::PlanarVel() {
  // eDot_ is kept for PlanarAcc, which reads it without computing it again.
  HalfQuaternionRate(Omega_, e_, eDot_);
  const double e0 = e_[0], y = e_[planarY_];
  vel_[0] = 2.0 * (e0 * eDot_[planarY_] - y * eDot_[0]) / (e0 * e0 + y * y);
  vel_[1] = eDot_[planarOther_[0]];
  vel_[2] = eDot_[planarOther_[1]];
}

void VynKinRotational::PlanarAcc() {
  double eDDot[4];
  HalfQuaternionRate(OmegaDot_, e_, eDDot);
  const double w2 = 0.25 * vec3::Dot(Omega_, Omega_);
  for (int i = 0; i < 4; ++i) eDDot[i] -= w2 * e_[i];
  const double e0 = e_[0], y = e_[planarY_];
  const double yDot = eDot_[planarY_], yDDot = eDDot[planarY_];
  const double B = e0 * e0 + y * y;
  const double mm = e0 * eDot_[0] + y * yDot;
  const double N = e0 * yDot - y * eDot_[0];
  // The quotient rule on 2·N / B: the derivative of B is 2·mm, and in that of N the products of
  // first rates cancel.
  acc_[0] = 2.0 * ((e0 * yDDot - y * eDDot[0]) / B - 2.0 * mm * N / (B * B));
  acc_[1] = eDDot[planarOther_[0]];
  acc_[2] = eDDot[planarOther_[1]];
}
