// Line-to-line distances of a linear measure: frame 0's axis is an
// infinite line through its origin, frame 1's a segment of the axis length
// centred at its origin. Skewed lines whose common normal meets the
// segment give the distance between the lines (status 0); otherwise the
// distance from frame 0's line to the centre of the segment (status 1,
// parallel axes) or to its nearer end (statuses 2 and 3).
#include <cmath>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinLinear.h"

namespace {

// Ten times the machine epsilon of double.
constexpr double kParallel = 2.220446049250313e-15;

constexpr const char* kParallelText =
    "Line-to-line distance measure is applied to parallel or almost parallel axes.\n"
    "The transition between parallel and skewed is a singular case.";

void Column(const double A[9], int c, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = A[3 * i + c];
}

}  // namespace

void VynKinLinear::PairPos(APair& P, int32_t index) {
  Column(f0_.A, pairAxes_[index][0], P.u);
  Column(f1_.A, pairAxes_[index][1], P.w);
  P.c = vec3::Dot(P.u, P.w);
  P.p = vec3::Dot(P.u, d_);
  P.q = vec3::Dot(P.w, d_);
  P.S = 1.0 - P.c * P.c;
  if (P.S >= kParallel) {
    const double tau = P.c * P.p - P.q;
    if (-P.S * h_ <= tau && tau <= P.S * h_) {
      vec3::Cross(P.u, P.w, P.n);
      P.s = std::sqrt(P.S);
      P.inverse = 1.0 / P.s;
      for (int i = 0; i < 3; ++i) P.e[i] = P.n[i] * P.inverse;
      P.delta = vec3::Dot(P.e, d_);
      pos_[index] = std::fabs(P.delta);
      P.status = 0;
      return;
    }
    const double side = tau > P.S * h_ ? h_ : -h_;
    for (int i = 0; i < 3; ++i) P.v[i] = d_[i] + side * P.w[i];
    P.t = vec3::Dot(P.u, P.v);
    P.status = tau > P.S * h_ ? 2 : 3;
  } else {
    for (int i = 0; i < 3; ++i) P.v[i] = d_[i];
    P.t = P.p;
    P.status = 1;
  }
  for (int i = 0; i < 3; ++i) P.pi[i] = P.v[i] - P.t * P.u[i];
  pos_[index] = std::sqrt(vec3::Dot(P.pi, P.pi));
  P.inverse = 1.0 / pos_[index];
  if (warningArmed_) {
    warningArmed_ = false;
    AWarningMechSystem_SingularPosition(this, kParallelText, 3).Report(__FILE__, __LINE__);
  }
}

void VynKinLinear::PairVel(APair& P, int32_t index) {
  vec3::Cross(f0_.omega, P.u, P.uDot);
  vec3::Cross(f1_.omega, P.w, P.wDot);
  P.cDot = vec3::Dot(P.w, P.uDot) + vec3::Dot(P.wDot, P.u);
  P.pDot = vec3::Dot(P.u, dDot_) + vec3::Dot(P.uDot, d_);
  P.qDot = vec3::Dot(P.w, dDot_) + vec3::Dot(P.wDot, d_);
  if (P.status == 0) {
    P.SDot = -2.0 * P.c * P.cDot;
    const double inv = P.inverse;
    P.sDot = 0.5 * P.SDot * inv;
    double a[3], b[3];
    vec3::Cross(P.uDot, P.w, a);
    vec3::Cross(P.u, P.wDot, b);
    for (int i = 0; i < 3; ++i) {
      P.nDot[i] = a[i] + b[i];
      P.eDot[i] = P.nDot[i] * inv - (P.sDot * inv * inv) * P.n[i];
    }
    const double rate = vec3::Dot(P.eDot, d_) + vec3::Dot(P.e, dDot_);
    vel_[index] = P.delta < 0.0 ? -rate : rate;
    return;
  }
  const double side = P.status == 2 ? h_ : P.status == 3 ? -h_ : 0.0;
  for (int i = 0; i < 3; ++i) P.vDot[i] = dDot_[i] + side * P.wDot[i];
  P.tDot = P.status == 1 ? P.pDot : vec3::Dot(P.uDot, P.v) + vec3::Dot(P.u, P.vDot);
  for (int i = 0; i < 3; ++i) P.piDot[i] = P.vDot[i] - P.tDot * P.u[i] - P.t * P.uDot[i];
  vel_[index] = vec3::Dot(P.pi, P.piDot) * P.inverse;
}

void VynKinLinear::PairAcc(APair& P, int32_t index) {
  double t0[3], t1[3];
  vec3::Cross(f0_.omegaDot, P.u, t0);
  vec3::Cross(f0_.omega, P.uDot, t1);
  for (int i = 0; i < 3; ++i) P.uDDot[i] = t0[i] + t1[i];
  vec3::Cross(f1_.omegaDot, P.w, t0);
  vec3::Cross(f1_.omega, P.wDot, t1);
  for (int i = 0; i < 3; ++i) P.wDDot[i] = t0[i] + t1[i];
  if (P.status == 0) {
    const double cDDot = vec3::Dot(P.u, P.wDDot) + vec3::Dot(P.w, P.uDDot) + 2.0 * vec3::Dot(P.uDot, P.wDot);
    const double SDDot = -2.0 * (P.c * cDDot + P.cDot * P.cDot);
    const double inv = P.inverse, inv2 = inv * inv;
    const double sDDot = 0.5 * SDDot * inv - 0.5 * P.SDot * P.sDot * inv2;
    double a[3], b[3], c[3], eDDot[3];
    vec3::Cross(P.uDDot, P.w, a);
    vec3::Cross(P.uDot, P.wDot, b);
    vec3::Cross(P.u, P.wDDot, c);
    for (int i = 0; i < 3; ++i) {
      const double nDDot = a[i] + 2.0 * b[i] + c[i];
      eDDot[i] = nDDot * inv - 2.0 * (P.sDot * inv2) * P.nDot[i] - (sDDot * inv2) * P.n[i] +
                 2.0 * (P.sDot * P.sDot * inv2 * inv) * P.n[i];
    }
    const double rate = vec3::Dot(eDDot, d_) + 2.0 * vec3::Dot(P.eDot, dDot_) + vec3::Dot(P.e, dDDot_);
    acc_[index] = P.delta < 0.0 ? -rate : rate;
    return;
  }
  const double side = P.status == 2 ? h_ : P.status == 3 ? -h_ : 0.0;
  double vDDot[3];
  for (int i = 0; i < 3; ++i) vDDot[i] = dDDot_[i] + side * P.wDDot[i];
  double tDDot;
  if (P.status == 1) {
    tDDot = vec3::Dot(P.uDDot, d_) + vec3::Dot(P.u, dDDot_) + 2.0 * vec3::Dot(P.uDot, dDot_);
  } else {
    tDDot = vec3::Dot(P.uDDot, P.v) + 2.0 * vec3::Dot(P.uDot, P.vDot) + vec3::Dot(P.u, vDDot);
  }
  double piDDot[3];
  for (int i = 0; i < 3; ++i) piDDot[i] = vDDot[i] - tDDot * P.u[i] - 2.0 * P.tDot * P.uDot[i] - P.t * P.uDDot[i];
  acc_[index] = (vec3::Dot(P.pi, piDDot) + vec3::Dot(P.piDot, P.piDot) - vel_[index] * vel_[index]) * P.inverse;
}
