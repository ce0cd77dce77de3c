// Line-to-line distances of a linear measure: frame 0's axis is an
// infinite line through its origin, frame 1's a segment of the axis length
// centred at its origin. Skewed lines whose common normal meets the
// segment give the distance between the lines (status 0); otherwise the
// distance from frame 0's line to the centre of the segment (status 1,
// parallel axes) or to its nearer end (statuses 2 and 3).
#include <algorithm>
#include <cmath>

#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynRefFrame.h"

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
    AWarningMechSystem_SingularPosition(this, kParallelText, 3).Report();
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

// The velocity of PairVel written as a linear map of the frames' rates at
// the pose of the last PairPos, with uDot = omega0 × u and wDot = omega1 × w
// and the triple products turned so that each rate stands alone:
// (omega × a)·b = omega·(a × b).
void VynKinLinear::PairRows(const APair& P, double lin[3], double ang0[3], double ang1[3]) const {
  double a[3], b[3];
  if (P.status == 0) {
    // eDot·d + e·dDot with eDot = nDot/s − (sDot/s²)·n, sDot = −c·cDot/s and
    // cDot = (omega0 − omega1)·n.
    const double sign = P.delta < 0.0 ? -1.0 : 1.0;
    const double inv = P.inverse;
    const double kappa = P.c * inv * inv * inv * vec3::Dot(P.n, d_);
    double wd[3], du[3];
    vec3::Cross(P.w, d_, wd);
    vec3::Cross(d_, P.u, du);
    vec3::Cross(P.u, wd, a);
    vec3::Cross(P.w, du, b);
    for (int i = 0; i < 3; ++i) {
      lin[i] = sign * P.e[i];
      ang0[i] = sign * (a[i] * inv + kappa * P.n[i]);
      ang1[i] = sign * (b[i] * inv - kappa * P.n[i]);
    }
    return;
  }
  // (pi·piDot)/|pi| with piDot = vDot − tDot·u − t·uDot; pi·u is zero but
  // for rounding, and kept so that the rows are those of the velocity as
  // computed.
  const double side = P.status == 2 ? h_ : P.status == 3 ? -h_ : 0.0;
  const double inv = P.inverse;
  const double pu = vec3::Dot(P.pi, P.u);
  double upi[3], uv[3], wpi[3], wu[3];
  vec3::Cross(P.u, P.pi, upi);
  vec3::Cross(P.u, P.v, uv);
  vec3::Cross(P.w, P.pi, wpi);
  vec3::Cross(P.w, P.u, wu);
  for (int i = 0; i < 3; ++i) {
    lin[i] = (P.pi[i] - pu * P.u[i]) * inv;
    ang0[i] = -(pu * uv[i] + P.t * upi[i]) * inv;
    ang1[i] = side * (wpi[i] - pu * wu[i]) * inv;
  }
}

void VynKinLinear::EvaluateFrameJacobians() {
  if (typeValue_ != LineLine) {
    VynKinMeasureReal::EvaluateFrameJacobians();
    return;
  }
  AMechWalkSwitchOff off;
  const size_t dim = static_cast<size_t>(dim_);
  const std::vector<VynRefFrame*>& frames = GetDependentFrames();
  double* jacobians = MutableFrameJacobians();
  std::fill(jacobians, jacobians + 6 * dim * frames.size(), 0.0);
  for (size_t k = 0; k < dim && k < pairs_.size(); ++k) {
    double lin[3], ang0[3], ang1[3];
    PairRows(pairs_[k], lin, ang0, ang1);
    // A frame is frame 0, frame 1 or both: its rates are what the bindings
    // read.
    for (size_t f = 0; f < frames.size(); ++f) {
      double* row = jacobians + (f * dim + k) * 6;
      if (frames[f]->GetVelocity() == f1_.rDot)
        for (int i = 0; i < 3; ++i) {
          row[i] += lin[i];
          row[3 + i] += ang1[i];
        }
      if (frames[f]->GetVelocity() == f0_.rDot)
        for (int i = 0; i < 3; ++i) {
          row[i] -= lin[i];
          row[3 + i] += ang0[i];
        }
    }
  }
  // The velocity of the current state, as the unit steps leave it.
  UpdateVel();
}
