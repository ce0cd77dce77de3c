// Angle sequences of a rotational measure: R = Rot(e_i1, alpha)·
// Rot(e_i2, beta)·Rot(e_i3, gamma), rotations about the successively
// turned axes, with the relative angular velocity decomposed as
// Omega = alphaDot·u1 + betaDot·u2 + gammaDot·c3.
#include <cmath>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinRotational.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Below this length of u1 × c3 the line of nodes has no direction.
constexpr double kLockedNodeLength = 1e-12;
constexpr const char* kGimbalLockText =
    "Orientation close to Gimbal Lock, i.e., first and third axis of rotation being parallel";

double Clamp(double x) { return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x); }

// v := Rot(e_k, angle)·v.
void RotateAbout(int k, double angle, double v[3]) {
  const int j = (k + 1) % 3, l = (k + 2) % 3;
  const double c = std::cos(angle), s = std::sin(angle);
  const double vj = v[j], vl = v[l];
  v[j] = c * vj - s * vl;
  v[l] = s * vj + c * vl;
}

double Distance2(const double a[3], const double* b) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

}  // namespace

void VynKinRotational::AnglesPos() {
  const double* approx = GetApproxPos();
  for (int k = 0; k < 3; ++k) c3_[k] = R_[3 * k + i3_];
  const double c = R_[3 * i1_ + i3_];
  double v[3];
  v[i1_] = 0.0;
  v[next1_] = -c3_[prev1_];
  v[prev1_] = c3_[next1_];
  const double nv = std::sqrt(vec3::Dot(v, v));
  locked_ = nv < kLockedNodeLength;
  if (locked_) {
    LockedAnglesPos(approx);
  } else {
    const double f = sgn_ / nv;
    double w[3];
    w[i3_] = 0.0;
    w[next3_] = R_[3 * i1_ + prev3_];
    w[prev3_] = -R_[3 * i1_ + next3_];
    for (int i = 0; i < 3; ++i) {
      u2_[i] = f * v[i];
      u2f_[i] = f * w[i];
    }
    R_[3 * i1_ + i3_] = Clamp(c);
    double angles[3], other[3];
    angles[1] = sgn_ * (std::acos(R_[3 * i1_ + i3_]) - alpha0_);
    angles[0] = std::acos(Clamp(u2_[i2_]));
    if (!(f * R_[3 * i2_ + i3_] > 0.0)) angles[0] = -angles[0];
    angles[2] = std::acos(Clamp(u2f_[i2_]));
    if (!(f * R_[3 * i1_ + i2_] > 0.0)) angles[2] = -angles[2];
    other[0] = angles[0] < 0.0 ? angles[0] + kPi : angles[0] - kPi;
    other[2] = angles[2] < 0.0 ? angles[2] + kPi : angles[2] - kPi;
    if (i1_ == i3_)
      other[1] = -angles[1];
    else
      other[1] = angles[1] < 0.0 ? kPi - angles[1] : -kPi - angles[1];
    for (int i = 0; i < 3; ++i) {
      angles[i] = UnwrapAngle(angles[i], approx[i]);
      other[i] = UnwrapAngle(other[i], approx[i]);
    }
    const bool takeOther = Distance2(angles, approx) > Distance2(other, approx);
    for (int i = 0; i < 3; ++i) {
      pos_[i] = takeOther ? other[i] : angles[i];
      if (takeOther) u2_[i] = -u2_[i];
    }
    double m1[3], m2[3], m3[3];
    vec3::Cross(u2_, c3_, m1);
    vec3::Cross(c3_, u1_, m2);
    vec3::Cross(u1_, u2_, m3);
    const double inverse = 1.0 / m1[i1_];
    for (int i = 0; i < 3; ++i) {
      rateRows_[i] = m1[i] * inverse;
      rateRows_[3 + i] = m2[i] * inverse;
      rateRows_[6 + i] = m3[i] * inverse;
    }
  }
  if (std::fabs(std::fabs(c) - 1.0) < 1e-4) WarnSingular(kGimbalLockText, 3);
}

// First and third axes parallel: only alpha + gamma (or their difference)
// is fixed by R. Alpha stays where the approximate position has it, gamma
// takes the rest, and the rates split the turn about the common axis
// equally (the minimum-norm solution of the rank-deficient decomposition).
void VynKinRotational::LockedAnglesPos(const double* approx) {
  R_[3 * i1_ + i3_] = Clamp(R_[3 * i1_ + i3_]);
  const double alpha = approx[0];
  const double beta = sgn_ * (std::acos(R_[3 * i1_ + i3_]) - alpha0_);
  // Rows next3 and prev3 of Rot(e_i2, beta)ᵀ·Rot(e_i1, alpha)ᵀ·R are the
  // turned axes g_r = Rot(e_i1, alpha)·Rot(e_i2, beta)·e_r against R.
  double g[2][3] = {};
  g[0][next3_] = 1.0;
  g[1][prev3_] = 1.0;
  for (double* axis : g) {
    RotateAbout(i2_, beta, axis);
    RotateAbout(i1_, alpha, axis);
  }
  double cosGamma = 0.0, sinGamma = 0.0;
  for (int i = 0; i < 3; ++i) {
    cosGamma += g[0][i] * R_[3 * i + next3_];
    sinGamma += g[1][i] * R_[3 * i + next3_];
  }
  pos_[0] = alpha;
  pos_[1] = UnwrapAngle(beta, approx[1]);
  pos_[2] = UnwrapAngle(std::atan2(sinGamma, cosGamma), approx[2]);
  for (int i = 0; i < 3; ++i) u2_[i] = u2f_[i] = 0.0;
  u2_[i2_] = 1.0;
  RotateAbout(i1_, alpha, u2_);
  const double side = c3_[i1_] < 0.0 ? -0.5 : 0.5;
  for (int i = 0; i < 3; ++i) {
    rateRows_[i] = 0.5 * u1_[i];
    rateRows_[3 + i] = u2_[i];
    rateRows_[6 + i] = side * u1_[i];
  }
}

void VynKinRotational::AnglesVel() { vec3::Mul(rateRows_, Omega_, vel_); }

void VynKinRotational::AnglesAcc() {
  double wc[3], uu[3], rhs[3];
  vec3::Cross(Omega_, c3_, wc);
  vec3::Cross(u1_, u2_, uu);
  for (int i = 0; i < 3; ++i) rhs[i] = OmegaDot_[i] - vel_[2] * wc[i] - vel_[0] * vel_[1] * uu[i];
  vec3::Mul(rateRows_, rhs, acc_);
}
