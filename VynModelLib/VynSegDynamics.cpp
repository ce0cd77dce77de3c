// Segments: gravity and inertia wrenches, mass matrix, the Euler-parameter
// constraint and Jacobian rows. A wrench is the force in global axes, then
// the moment about the segment origin in segment axes.
#include <algorithm>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSeg.h"

void VynSeg::AddGravityWrench(double wrench[6], const IMechStudy* study) const {
  if (!study) return;
  double mg[3];
  study->GetGravity(mg);
  const double m = *mass_;
  for (int i = 0; i < 3; ++i) {
    mg[i] *= m;
    wrench[i] += mg[i];
  }
  if (!sCoM_) return;
  double local[3], moment[3];
  vec3::MulT(rot_, mg, local);
  vec3::Cross(sCoM_, local, moment);
  for (int i = 0; i < 3; ++i) wrench[3 + i] += moment[i];
}

void VynSeg::AddRigidBodyInertiaWrench(double wrench[6], const double a0[3], const double omega[3],
                                       const double omegaDot[3], const double omegaL[3],
                                       const double omegaDotL[3]) const {
  const double m = *mass_;
  double a[3];
  PointAcceleration(a, sCoM_, a0, rot_, omega, omegaDot);
  for (int i = 0; i < 3; ++i) wrench[i] -= m * a[i];
  double* moment = wrench + 3;
  const double* J = jmatrix_;
  if (sCoM_) {
    double a0L[3], sa[3];
    vec3::MulT(rot_, a0, a0L);
    vec3::Cross(sCoM_, a0L, sa);
    for (int i = 0; i < 3; ++i) moment[i] -= m * sa[i];
  }
  if (!jij_ && !sCoM_) {
    // Euler's equations in principal axes.
    const double* w = omegaL;
    const double* wd = omegaDotL;
    moment[0] += w[1] * w[2] * (J[4] - J[8]) - J[0] * wd[0];
    moment[1] += w[2] * w[0] * (J[8] - J[0]) - J[4] * wd[1];
    moment[2] += w[0] * w[1] * (J[0] - J[4]) - J[8] * wd[2];
    return;
  }
  double Jwd[3], Jw[3], gyro[3];
  vec3::Mul(J, omegaDotL, Jwd);
  vec3::Mul(J, omegaL, Jw);
  vec3::Cross(omegaL, Jw, gyro);
  for (int i = 0; i < 3; ++i) moment[i] -= Jwd[i] + gyro[i];
}

void VynSeg::AddInertiaWrench(double wrench[6]) const {
  AddRigidBodyInertiaWrench(wrench, acc_, omega_, omegaDot_, omegaLocal_.data(), omegaDotLocal_.data());
}

void VynSeg::AddInertiaWrenchRelative(double wrench[6], const VynRefFrame* frame) const {
  if (!frame) {
    AddInertiaWrench(wrench);
    return;
  }
  const double* rR = frame->GetPosition();
  const double* vR = frame->GetVelocity();
  const double* aR = frame->GetAcceleration();
  const double* wR = frame->GetOmega();
  const double* wdR = frame->GetOmegaDot();
  double d[3], v[3], wRel[3], alphaRel[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = pos_[i] - rR[i];
    v[i] = vel_[i] - vR[i];
    wRel[i] = omega_[i] - wR[i];
  }
  // Rates seen from the frame: derivatives taken in its rotating axes.
  double wRxwRel[3];
  vec3::Cross(wR, wRel, wRxwRel);
  for (int i = 0; i < 3; ++i) alphaRel[i] = omegaDot_[i] - wdR[i] - wRxwRel[i];
  double wRd[3], wRwRd[3], wRv[3], wdRd[3], aRel[3];
  vec3::Cross(wR, d, wRd);
  vec3::Cross(wR, wRd, wRwRd);
  vec3::Cross(wR, v, wRv);
  vec3::Cross(wdR, d, wdRd);
  for (int i = 0; i < 3; ++i) aRel[i] = acc_[i] - aR[i] + wRwRd[i] - 2.0 * wRv[i] - wdRd[i];
  double wRelL[3], alphaRelL[3];
  vec3::MulT(rot_, wRel, wRelL);
  vec3::MulT(rot_, alphaRel, alphaRelL);
  AddRigidBodyInertiaWrench(wrench, aRel, wRel, alphaRel, wRelL, alphaRelL);
}

void VynSeg::AddFrameJacobianRow(double row[6], const double p[3], const double* l, const double* a) const {
  if (l) {
    double d[3], dl[3], local[3];
    for (int i = 0; i < 3; ++i) {
      row[i] += l[i];
      d[i] = p[i] - pos_[i];
    }
    vec3::Cross(d, l, dl);
    vec3::MulT(rot_, dl, local);
    for (int i = 0; i < 3; ++i) row[3 + i] += local[i];
  }
  if (a) {
    double local[3];
    vec3::MulT(rot_, a, local);
    for (int i = 0; i < 3; ++i) row[3 + i] += local[i];
  }
}

void VynSeg::GetMassMatrix(double* M, int n) const {
  const double m = *mass_;
  for (int i = 0; i < 3; ++i) M[i * n + i] = m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[(3 + i) * n + 3 + j] = jmatrix_[3 * i + j];
  if (!sCoM_) return;
  // T = m·A·s̃; the coupling blocks are −T and −Tᵀ = m·s̃·Aᵀ.
  const double* s = sCoM_;
  const double* A = rot_;
  const double sTilde[9] = {0.0, -s[2], s[1], s[2], 0.0, -s[0], -s[1], s[0], 0.0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double T = m * (A[3 * i] * sTilde[j] + A[3 * i + 1] * sTilde[3 + j] + A[3 * i + 2] * sTilde[6 + j]);
      M[i * n + 3 + j] = -T;
      M[(3 + j) * n + i] = -T;
    }
  }
}

void VynSeg::GetConstraintValues(double* out) const {
  const double* e = storedPos_.data() + 3;
  out[0] = e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3] - 1.0;
}

void VynSeg::GetConstraintJacobian(double* row) const {
  for (int i = 0; i < 4; ++i) row[3 + i] = 2.0 * storedPos_[3 + i];
}
