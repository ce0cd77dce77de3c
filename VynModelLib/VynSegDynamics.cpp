// Segments: gravity and inertia wrenches, mass matrix, the Euler-parameter
// constraint and Jacobian rows. A wrench is the force in global axes, then
// the moment about the segment origin in segment axes.
#include <algorithm>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSeg.h"

namespace {

// What the inertia forces read of a segment. The pointers do not alias the
// wrench being written, so the compiler may keep what it loaded.
struct ABodyTerms {
  double m;
  const double* __restrict s;  // none without an offset centre of mass
  bool diagonal;
  const double* __restrict J;
  const double* __restrict A;
};

// Inertia wrench of the motion (a0 at the origin, ω and ω̇ global, ω' and
// ω̇' in segment axes) into out; see AddRigidBodyInertiaWrench.
void RigidBodyInertiaWrench(const ABodyTerms& b, const double* __restrict a0, const double* __restrict w,
                            const double* __restrict wd, const double* __restrict wL, const double* __restrict wdL,
                            double* __restrict out) {
  const double m = b.m;
  const double* J = b.J;
  double a[3] = {a0[0], a0[1], a0[2]};
  double moment[3] = {0.0, 0.0, 0.0};
  if (b.s) {
    double As[3], t[3], wAs[3], c[3];
    vec3::Mul(b.A, b.s, As);
    vec3::Cross(wd, As, t);
    vec3::Cross(w, As, wAs);
    vec3::Cross(w, wAs, c);
    double a0L[3], sa[3];
    vec3::MulT(b.A, a0, a0L);
    vec3::Cross(b.s, a0L, sa);
    for (int i = 0; i < 3; ++i) {
      a[i] += t[i] + c[i];
      moment[i] = -m * sa[i];
    }
  }
  for (int i = 0; i < 3; ++i) out[i] = -m * a[i];
  if (b.diagonal) {
    // Euler's equations in principal axes.
    out[3] = moment[0] + wL[1] * wL[2] * (J[4] - J[8]) - J[0] * wdL[0];
    out[4] = moment[1] + wL[2] * wL[0] * (J[8] - J[0]) - J[4] * wdL[1];
    out[5] = moment[2] + wL[0] * wL[1] * (J[0] - J[4]) - J[8] * wdL[2];
    return;
  }
  double Jwd[3], Jw[3], gyro[3];
  vec3::Mul(J, wdL, Jwd);
  vec3::Mul(J, wL, Jw);
  vec3::Cross(wL, Jw, gyro);
  for (int i = 0; i < 3; ++i) out[3 + i] = moment[i] - Jwd[i] - gyro[i];
}

void AddTo(double* __restrict wrench, const double* __restrict terms) {
  for (int i = 0; i < 6; ++i) wrench[i] += terms[i];
}

}  // namespace

void VynSeg::AddGravityWrench(double wrench[6], const IMechStudy* study) const {
  if (!study) return;
  double g[3];
  study->GetGravity(g);
  const double m = *mass_;
  double terms[6] = {m * g[0], m * g[1], m * g[2], 0.0, 0.0, 0.0};
  if (sCoM_) {
    double A[9], s[3] = {sCoM_[0], sCoM_[1], sCoM_[2]}, local[3];
    for (int i = 0; i < 9; ++i) A[i] = rot_[i];
    vec3::MulT(A, terms, local);
    vec3::Cross(s, local, terms + 3);
  }
  AddTo(wrench, terms);
}

void VynSeg::AddRigidBodyInertiaWrench(double wrench[6], const double a0[3], const double omega[3],
                                       const double omegaDot[3], const double omegaL[3],
                                       const double omegaDotL[3]) const {
  const ABodyTerms body{*mass_, sCoM_, !jij_ && !sCoM_, jmatrix_, rot_};
  double terms[6];
  RigidBodyInertiaWrench(body, a0, omega, omegaDot, omegaL, omegaDotL, terms);
  AddTo(wrench, terms);
}

void VynSeg::AddInertiaWrench(double wrench[6]) const {
  double a0[3], w[3], wd[3];
  for (int i = 0; i < 3; ++i) {
    a0[i] = acc_[i];
    w[i] = omega_[i];
    wd[i] = omegaDot_[i];
  }
  AddRigidBodyInertiaWrench(wrench, a0, w, wd, omegaLocal_.data(), omegaDotLocal_.data());
}

void VynSeg::AddInertiaWrenchRelative(double wrench[6], const VynRefFrame* frame) const {
  if (!frame) {
    AddInertiaWrench(wrench);
    return;
  }
  const double* rR = frame->GetPosition();
  const double* vR = frame->GetVelocity();
  const double* aR = frame->GetAcceleration();
  const double* wRp = frame->GetOmega();
  const double* wdRp = frame->GetOmegaDot();
  double d[3], v[3], wR[3], wdR[3], wRel[3], alphaRel[3], A[9];
  for (int i = 0; i < 3; ++i) {
    d[i] = pos_[i] - rR[i];
    v[i] = vel_[i] - vR[i];
    wR[i] = wRp[i];
    wdR[i] = wdRp[i];
    wRel[i] = omega_[i] - wR[i];
  }
  for (int i = 0; i < 9; ++i) A[i] = rot_[i];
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
  vec3::MulT(A, wRel, wRelL);
  vec3::MulT(A, alphaRel, alphaRelL);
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
  double J[9];
  for (int i = 0; i < 9; ++i) J[i] = jmatrix_[i];
  for (int i = 0; i < 3; ++i) {
    M[i * n + i] = m;
    for (int j = 0; j < 3; ++j) M[(3 + i) * n + 3 + j] = J[3 * i + j];
  }
  if (!sCoM_) return;
  // Row i of −m·A·s̃ is m·(s × aᵢ) with aᵢ row i of A; the lower block is
  // its transpose m·s̃·Aᵀ.
  const double s[3] = {sCoM_[0], sCoM_[1], sCoM_[2]};
  double A[9];
  for (int i = 0; i < 9; ++i) A[i] = rot_[i];
  for (int i = 0; i < 3; ++i) {
    double c[3];
    vec3::Cross(s, A + 3 * i, c);
    for (int j = 0; j < 3; ++j) {
      M[i * n + 3 + j] = m * c[j];
      M[(3 + j) * n + i] = m * c[j];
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
