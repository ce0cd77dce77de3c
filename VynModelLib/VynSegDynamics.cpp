// Segments: gravity and inertia wrenches, mass matrix, the Euler-parameter
// constraint and Jacobian rows. A wrench is the force in global axes, then
// the moment about the segment origin in segment axes.
//
// The kernels hold their vectors in registers (vec3::V3), so results stay
// bit for bit those of the array helpers.
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSegKernels.h"
#include "math/opt/KernelClones.h"

namespace {

// Element by element, no array in between: a wrench assembled in a local
// array was written in pieces of one width and read back in another.
void AddWrench(double* wrench, vec3::V3 F, vec3::V3 M) {
  wrench[0] += F.x;
  wrench[1] += F.y;
  wrench[2] += F.z;
  wrench[3] += M.x;
  wrench[4] += M.y;
  wrench[5] += M.z;
}

double Component(const vec3::V3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// What the inertia forces read of a segment.
struct ABodyTerms {
  double m;
  const double* s;  // none without an offset centre of mass
  bool diagonal;
  const double* J;
  const double* A;
};

// The motion whose inertia forces are wanted: a0 at the origin, ω and ω̇
// global, ω' and ω̇' in segment axes.
struct AMotion {
  vec3::V3 a0, w, wd, wL, wdL;
};

// Adds the inertia wrench of the motion plus the gravity wrench of g; see
// AddRigidBodyInertiaWrench. With g zero the wrench is bit for bit that of
// the inertia forces alone: m·(s × Aᵀ·(0 − a0)) is −m·(s × Aᵀ·a0) exactly.
// Inlined into its callers, so that the motion stays in registers.
[[gnu::always_inline]] inline void AddRigidBodyWrench(const ABodyTerms& b, const AMotion& q, vec3::V3 g,
                                                      double* wrench) {
  const double m = b.m;
  // Gravity and the origin's acceleration act alike on the body.
  const vec3::V3 e{g.x - q.a0.x, g.y - q.a0.y, g.z - q.a0.z};
  vec3::V3 F = e;
  vec3::V3 moment{0.0, 0.0, 0.0};
  if (b.s) {
    const vec3::V3 s = vec3::Load(b.s);
    const vec3::V3 As = vec3::Mul(b.A, s);
    const vec3::V3 t = vec3::Cross(q.wd, As);
    const vec3::V3 c = vec3::Cross(q.w, vec3::Cross(q.w, As));
    const vec3::V3 se = vec3::Cross(s, vec3::MulT(b.A, e));
    F = {e.x - (t.x + c.x), e.y - (t.y + c.y), e.z - (t.z + c.z)};
    moment = {m * se.x, m * se.y, m * se.z};
  }
  const double* J = b.J;
  const vec3::V3 wL = q.wL, wdL = q.wdL;
  vec3::V3 M;
  if (b.diagonal) {
    // Euler's equations in principal axes.
    M = {moment.x + wL.y * wL.z * (J[4] - J[8]) - J[0] * wdL.x, moment.y + wL.z * wL.x * (J[8] - J[0]) - J[4] * wdL.y,
         moment.z + wL.x * wL.y * (J[0] - J[4]) - J[8] * wdL.z};
  } else {
    const vec3::V3 Jwd = vec3::Mul(J, wdL);
    const vec3::V3 gyro = vec3::Cross(wL, vec3::Mul(J, wL));
    M = {moment.x - Jwd.x - gyro.x, moment.y - Jwd.y - gyro.y, moment.z - Jwd.z - gyro.z};
  }
  AddWrench(wrench, {m * F.x, m * F.y, m * F.z}, M);
}

// The motion of a segment seen from a frame with position rR, velocity vR,
// acceleration aR, angular velocity ωR and angular acceleration ω̇R: rates
// are derivatives taken in the frame's rotating axes.
struct AFrameMotion {
  vec3::V3 r, v, a, w, wd;
};

// K = [ωR]×² − [ω̇R]×, so that K·d = ωR × (ωR × d) − ω̇R × d: the same for
// every segment, built once for all of them.
void FrameMatrix(const double w[3], const double wd[3], double K[9]) {
  const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  K[0] = w[0] * w[0] - ww;
  K[1] = w[0] * w[1] + wd[2];
  K[2] = w[0] * w[2] - wd[1];
  K[3] = w[1] * w[0] - wd[2];
  K[4] = w[1] * w[1] - ww;
  K[5] = w[1] * w[2] + wd[0];
  K[6] = w[2] * w[0] + wd[1];
  K[7] = w[2] * w[1] - wd[0];
  K[8] = w[2] * w[2] - ww;
}

// K and w2 = 2·ωR come from FrameMatrix.
[[gnu::always_inline]] inline AMotion RelativeMotion(const AFrameMotion& f, const double* K, vec3::V3 w2,
                                                     const double* A, vec3::V3 r, vec3::V3 rDot, vec3::V3 rDDot,
                                                     vec3::V3 w, vec3::V3 wd) {
  const vec3::V3 d{r.x - f.r.x, r.y - f.r.y, r.z - f.r.z};
  const vec3::V3 v{rDot.x - f.v.x, rDot.y - f.v.y, rDot.z - f.v.z};
  const vec3::V3 wRel{w.x - f.w.x, w.y - f.w.y, w.z - f.w.z};
  const vec3::V3 wRxwRel = vec3::Cross(f.w, wRel);
  const vec3::V3 alphaRel{wd.x - f.wd.x - wRxwRel.x, wd.y - f.wd.y - wRxwRel.y, wd.z - f.wd.z - wRxwRel.z};
  const vec3::V3 Kd = vec3::Mul(K, d);
  const vec3::V3 coriolis = vec3::Cross(w2, v);
  const vec3::V3 aRel{rDDot.x - f.a.x + (Kd.x - coriolis.x), rDDot.y - f.a.y + (Kd.y - coriolis.y),
                      rDDot.z - f.a.z + (Kd.z - coriolis.z)};
  return {aRel, wRel, alphaRel, vec3::MulT(A, wRel), vec3::MulT(A, alphaRel)};
}

}  // namespace

void VynSeg::AddGravityWrench(double wrench[6], const IMechStudy* study) const {
  if (!study) return;
  double g[3];
  study->GetGravity(g);
  const double m = inertia_.m;
  const vec3::V3 F{m * g[0], m * g[1], m * g[2]};
  vec3::V3 M{0.0, 0.0, 0.0};
  if (inertia_.offset) M = vec3::Cross(vec3::Load(inertia_.s), vec3::MulT(rot_, F));
  AddWrench(wrench, F, M);
}

void VynSeg::AddRigidBodyInertiaWrench(double wrench[6], const double a0[3], const double omega[3],
                                       const double omegaDot[3], const double omegaL[3],
                                       const double omegaDotL[3]) const {
  const ABodyTerms body{inertia_.m, inertia_.offset ? inertia_.s : nullptr, inertia_.diagonal, inertia_.J, rot_};
  AddRigidBodyWrench(
      body, {vec3::Load(a0), vec3::Load(omega), vec3::Load(omegaDot), vec3::Load(omegaL), vec3::Load(omegaDotL)},
      {0.0, 0.0, 0.0}, wrench);
}

void VynSeg::AddInertiaWrench(double wrench[6]) const {
  AddRigidBodyInertiaWrench(wrench, acc_, omega_, omegaDot_, omegaLocal_.data(), omegaDotLocal_.data());
}

void VynSeg::AddInertiaWrenchRelative(double wrench[6], const VynRefFrame* frame) const {
  if (!frame) {
    AddInertiaWrench(wrench);
    return;
  }
  const AFrameMotion f{vec3::Load(frame->GetPosition()), vec3::Load(frame->GetVelocity()),
                       vec3::Load(frame->GetAcceleration()), vec3::Load(frame->GetOmega()),
                       vec3::Load(frame->GetOmegaDot())};
  double K[9];
  FrameMatrix(frame->GetOmega(), frame->GetOmegaDot(), K);
  const vec3::V3 w2{2.0 * f.w.x, 2.0 * f.w.y, 2.0 * f.w.z};
  const ABodyTerms body{inertia_.m, inertia_.offset ? inertia_.s : nullptr, inertia_.diagonal, inertia_.J, rot_};
  AddRigidBodyWrench(body,
                     RelativeMotion(f, K, w2, rot_, vec3::Load(pos_), vec3::Load(vel_), vec3::Load(acc_),
                                    vec3::Load(omega_), vec3::Load(omegaDot_)),
                     {0.0, 0.0, 0.0}, wrench);
}

VynSeg::AReferenceMotion VynSeg::AReferenceMotion::Of(const VynRefFrame* frame, const IMechStudy* study) {
  AReferenceMotion reference;
  if (frame) {
    reference.moving = true;
    vec3::Store(vec3::Load(frame->GetPosition()), reference.r);
    vec3::Store(vec3::Load(frame->GetVelocity()), reference.v);
    vec3::Store(vec3::Load(frame->GetAcceleration()), reference.a);
    vec3::Store(vec3::Load(frame->GetOmega()), reference.w);
    vec3::Store(vec3::Load(frame->GetOmegaDot()), reference.wd);
    FrameMatrix(reference.w, reference.wd, reference.K);
    for (int k = 0; k < 3; ++k) reference.w2[k] = 2.0 * reference.w[k];
  }
  if (study) study->GetGravity(reference.gravity);
  return reference;
}

void VynSeg::AddInertiaAndGravityWrench(double wrench[6], const AReferenceMotion& reference) const {
  const ABodyTerms body{inertia_.m, inertia_.offset ? inertia_.s : nullptr, inertia_.diagonal, inertia_.J, rot_};
  const vec3::V3 g = vec3::Load(reference.gravity);
  if (!reference.moving) {
    AddRigidBodyWrench(body,
                       {vec3::Load(acc_), vec3::Load(omega_), vec3::Load(omegaDot_), vec3::Load(omegaLocal_.data()),
                        vec3::Load(omegaDotLocal_.data())},
                       g, wrench);
    return;
  }
  const AFrameMotion f{vec3::Load(reference.r), vec3::Load(reference.v), vec3::Load(reference.a),
                       vec3::Load(reference.w), vec3::Load(reference.wd)};
  AddRigidBodyWrench(body,
                     RelativeMotion(f, reference.K, vec3::Load(reference.w2), rot_, vec3::Load(pos_), vec3::Load(vel_),
                                    vec3::Load(acc_), vec3::Load(omega_), vec3::Load(omegaDot_)),
                     g, wrench);
}

void VynSeg::AddFrameJacobianRow(double row[6], const double p[3], const double* l, const double* a) const {
  if (l) {
    const vec3::V3 lin = vec3::Load(l);
    AddWrench(row, lin, vec3::MulT(rot_, vec3::Cross({p[0] - pos_[0], p[1] - pos_[1], p[2] - pos_[2]}, lin)));
  }
  if (a) {
    const vec3::V3 local = vec3::MulT(rot_, vec3::Load(a));
    row[3] += local.x;
    row[4] += local.y;
    row[5] += local.z;
  }
}

void VynSeg::GetMassMatrix(double* M, int n) const {
  const double m = inertia_.m;
  // Read before the first store: M might, for all the compiler knows,
  // overlap them.
  const double* J = inertia_.J;
  const vec3::V3 J0 = vec3::Load(J), J1 = vec3::Load(J + 3), J2 = vec3::Load(J + 6);
  const vec3::V3 rows[3] = {J0, J1, J2};
  for (int i = 0; i < 3; ++i) {
    M[i * n + i] = m;
    double* lower = M + (3 + i) * n + 3;
    lower[0] = rows[i].x;
    lower[1] = rows[i].y;
    lower[2] = rows[i].z;
  }
  if (!inertia_.offset) return;
  // Row i of −m·A·s̃ is m·(s × aᵢ) with aᵢ row i of A; the lower block is
  // its transpose m·s̃·Aᵀ.
  const vec3::V3 s = vec3::Load(inertia_.s);
  const vec3::V3 c0 = vec3::Cross(s, vec3::Load(rot_)), c1 = vec3::Cross(s, vec3::Load(rot_ + 3)),
                 c2 = vec3::Cross(s, vec3::Load(rot_ + 6));
  const vec3::V3 upper[3] = {
      {m * c0.x, m * c0.y, m * c0.z}, {m * c1.x, m * c1.y, m * c1.z}, {m * c2.x, m * c2.y, m * c2.z}};
  for (int i = 0; i < 3; ++i) {
    double* row = M + i * n + 3;
    row[0] = upper[i].x;
    row[1] = upper[i].y;
    row[2] = upper[i].z;
  }
  for (int j = 0; j < 3; ++j) {
    double* row = M + (3 + j) * n;
    row[0] = Component(upper[0], j);
    row[1] = Component(upper[1], j);
    row[2] = Component(upper[2], j);
  }
}

void VynSeg::GetConstraintValues(double* out) const {
  const double* e = storedPos_.data() + 3;
  out[0] = e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3] - 1.0;
}

void VynSeg::GetConstraintJacobian(double* row) const {
  for (int i = 0; i < 4; ++i) row[3 + i] = 2.0 * storedPos_[3 + i];
}

// The per-segment arithmetic is inlined into each build of the loop: one
// dispatch per right-hand side instead of one per segment.
[[gnu::flatten]] OSMIRA_CLONED_KERNEL void segkernel::AddInertiaAndGravityWrenches(
    const VynSeg* const* segments, std::size_t n, const VynSeg::AReferenceMotion& reference, double* out) {
  for (std::size_t i = 0; i < n; ++i) segments[i]->AddInertiaAndGravityWrench(out + 6 * i, reference);
}
