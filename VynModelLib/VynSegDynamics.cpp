// Segments: gravity and inertia wrenches, mass matrix, the Euler-parameter
// constraint and Jacobian rows. A wrench is the force in global axes, then
// the moment about the segment origin in segment axes.
//
// The kernels hold their vectors in registers (vec3::V3, segwrench::Vec),
// so results stay bit for bit those of the array helpers.
#include <cstring>

#include "VynModelLib/PairLanes.h"
#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSegWrench.h"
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

using segwrench::Vec;

Vec<double> Load(const double* p) { return {p[0], p[1], p[2]}; }

void AddWrench(double* wrench, const segwrench::Wrench<double>& w) {
  AddWrench(wrench, {w.F.x, w.F.y, w.F.z}, {w.M.x, w.M.y, w.M.z});
}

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

void VynSeg::AddRigidBodyInertiaWrench(double wrench[6], const segwrench::Motion<double>& q, const double g[3]) const {
  const AInertiaBlock& b = inertia_;
  AddWrench(wrench, segwrench::RigidBodyWrench(b.m, b.offset, Load(b.s), b.diagonal, b.J, rot_, q, Load(g)));
}

void VynSeg::AddInertiaWrench(double wrench[6]) const {
  const double none[3] = {0.0, 0.0, 0.0};
  AddRigidBodyInertiaWrench(
      wrench, {Load(acc_), Load(omega_), Load(omegaDot_), Load(omegaLocal_.data()), Load(omegaDotLocal_.data())}, none);
}

void VynSeg::AddInertiaWrenchRelative(double wrench[6], const VynRefFrame* frame) const {
  if (!frame) {
    AddInertiaWrench(wrench);
    return;
  }
  AddInertiaAndGravityWrench(wrench, AReferenceMotion::Of(frame, nullptr));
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

segwrench::FrameMotion VynSeg::AReferenceMotion::Frame() const {
  return {Load(r), Load(v), Load(a), Load(w), Load(wd), K, Load(w2)};
}

void VynSeg::AddInertiaAndGravityWrench(double wrench[6], const AReferenceMotion& reference) const {
  if (!reference.moving) {
    AddRigidBodyInertiaWrench(
        wrench, {Load(acc_), Load(omega_), Load(omegaDot_), Load(omegaLocal_.data()), Load(omegaDotLocal_.data())},
        reference.gravity);
    return;
  }
  const double* A = rot_;
  AddRigidBodyInertiaWrench(wrench,
                            segwrench::RelativeMotion(reference.Frame(), A, Load(pos_), Load(vel_), Load(acc_),
                                                      Load(omega_), Load(omegaDot_)),
                            reference.gravity);
}

namespace {

// A frame row turned by a segment of axes A whose origin is lever away from
// the frame: the linear part l keeps its global axes and adds its moment
// about the origin in segment axes, Aᵀ·(lever × l); the angular part a adds
// Aᵀ·a after it. Two components share the two lanes of one vector. Each
// lane makes the scalar products and sums in their written order, and the
// build fuses no multiply and add, so each lane rounds as the scalar sums
// do. Both row forms add through TurnRow and AddTurnedRow.
using pairlanes::Pair;

// The axes and the lever as the lanes read them. Aᵀ·v is
// {A0, A1}·v0 + {A3, A4}·v1 + {A6, A7}·v2 in its first two components and
// A2·v0 + A5·v1 + A8·v2 in its third; lever × l is
// {lever1, lever2}·{l2, l0} − {lever2, lever0}·{l1, l2}, then
// lever0·l1 − lever1·l0.
struct ATurn {
  Pair a01, a34, a67, a22, a55, a88;
  Pair lever12, lever20;
  double lever0, lever1;
};

ATurn TurnOf(const double* A, const double* origin, const double p[3]) {
  const double lever[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  ATurn t;
  t.a01 = Pair{A[0], A[1]};
  t.a34 = Pair{A[3], A[4]};
  t.a67 = Pair{A[6], A[7]};
  t.a22 = Pair{A[2], A[2]};
  t.a55 = Pair{A[5], A[5]};
  t.a88 = Pair{A[8], A[8]};
  t.lever12 = Pair{lever[1], lever[2]};
  t.lever20 = Pair{lever[2], lever[0]};
  t.lever0 = lever[0];
  t.lever1 = lever[1];
  return t;
}

// A row's two turned parts: the first two components of the moment and of
// the angular part, and both third components (moment, then angular).
struct ATurnedRow {
  Pair moment, angular, third;
};

ATurnedRow TurnRow(const ATurn& t, const double* l, const double* a) {
  const Pair m01 = t.lever12 * Pair{l[2], l[0]} - t.lever20 * Pair{l[1], l[2]};
  const double m2 = t.lever0 * l[1] - t.lever1 * l[0];
  const Pair m0 = {m01[0], m01[0]}, m1 = {m01[1], m01[1]}, m22 = {m2, m2};
  const Pair a0 = {a[0], a[0]}, a1 = {a[1], a[1]}, a2 = {a[2], a[2]};
  ATurnedRow turned;
  turned.moment = t.a01 * m0 + t.a34 * m1 + t.a67 * m22;
  turned.angular = t.a01 * a0 + t.a34 * a1 + t.a67 * a2;
  turned.third = t.a22 * Pair{m01[0], a[0]} + t.a55 * Pair{m01[1], a[1]} + t.a88 * Pair{m2, a[2]};
  return turned;
}

// row += [l; moment], then row += [0; angular], each part only when asked;
// onto zeros the row is taken as +0 instead of read. The sums still start
// from +0: a −0 in the turned row comes out +0, as it does added to a
// cleared row.
void AddTurnedRow(double* row, const double* l, const ATurnedRow& t, bool linear, bool angular,
                  bool ontoZeros = false) {
  Pair turned = ontoZeros ? Pair{0.0, 0.0} : pairlanes::Load(row + 3);
  double third = ontoZeros ? 0.0 : row[5];
  if (linear) {
    const Pair head = ontoZeros ? Pair{0.0, 0.0} : pairlanes::Load(row);
    const double second = ontoZeros ? 0.0 : row[2];
    pairlanes::Store(row, head + pairlanes::Load(l));
    row[2] = second + l[2];
    turned += t.moment;
    third += t.third[0];
  }
  if (angular) {
    turned += t.angular;
    third += t.third[1];
  }
  pairlanes::Store(row + 3, turned);
  row[5] = third;
}

}  // namespace

void VynSeg::AddFrameJacobianRow(double row[6], const double p[3], const double* l, const double* a) const {
  // A missing part is turned as zeros and not added.
  static constexpr double kNone[3] = {0.0, 0.0, 0.0};
  AddTurnedRow(row, l, TurnRow(TurnOf(rot_, pos_, p), l ? l : kNone, a ? a : kNone), l != nullptr, a != nullptr);
}

// A recruitment step turns every muscle's frame rows by its segments, about
// a thousand calls: both forms are built for the wider vector units too,
// where the pairs need fewer moves between registers.
OSMIRA_CLONED_KERNEL void VynSeg::AddFrameJacobianRows(double* rows, const double p[3], const double* frameRows,
                                                       size_t count) const {
  // Held in registers: a store to a row could, for all the compiler knows,
  // change the axes, which would then be read again for every row.
  const ATurn turn = TurnOf(rot_, pos_, p);
  for (size_t k = 0; k < count; ++k, rows += 6, frameRows += 6)
    AddTurnedRow(rows, frameRows, TurnRow(turn, frameRows, frameRows + 3), true, true);
}

OSMIRA_CLONED_KERNEL void VynSeg::SetFrameJacobianRows(double* rows, const double p[3], const double* frameRows,
                                                       size_t count) const {
  const ATurn turn = TurnOf(rot_, pos_, p);
  for (size_t k = 0; k < count; ++k, rows += 6, frameRows += 6)
    AddTurnedRow(rows, frameRows, TurnRow(turn, frameRows, frameRows + 3), true, true, true);
}

void VynSeg::GetMassMatrix(double* M, int n) const {
  const double m = inertia_.m;
  // Read before the first store: M might, for all the compiler knows,
  // overlap them.
  const double* J = inertia_.J;
  const vec3::V3 rows[3] = {vec3::Load(J), vec3::Load(J + 3), vec3::Load(J + 6)};
  // Row i of U = −m·A·s̃ is m·(s × aᵢ) with aᵢ row i of A; the lower block is
  // its transpose m·s̃·Aᵀ. Without an offset U is +0, whatever A holds.
  vec3::V3 upper[3] = {};
  if (inertia_.offset) {
    const vec3::V3 s = vec3::Load(inertia_.s);
    for (int i = 0; i < 3; ++i) {
      const vec3::V3 c = vec3::Cross(s, vec3::Load(rot_ + 3 * i));
      upper[i] = {m * c.x, m * c.y, m * c.z};
    }
  }
  // Every entry of the block, zeros too: the caller's matrix may hold
  // anything there.
  for (int i = 0; i < 3; ++i) {
    double* row = M + i * n;
    for (int j = 0; j < 3; ++j) row[j] = i == j ? m : 0.0;
    row[3] = upper[i].x;
    row[4] = upper[i].y;
    row[5] = upper[i].z;
  }
  for (int j = 0; j < 3; ++j) {
    double* row = M + (3 + j) * n;
    row[0] = Component(upper[0], j);
    row[1] = Component(upper[1], j);
    row[2] = Component(upper[2], j);
    row[3] = rows[j].x;
    row[4] = rows[j].y;
    row[5] = rows[j].z;
  }
}

void VynSeg::GetConstraintValues(double* out) const {
  const double* e = storedPos_.data() + 3;
  out[0] = e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3] - 1.0;
}

void VynSeg::GetConstraintJacobian(double* row) const {
  for (int i = 0; i < 4; ++i) row[3 + i] = 2.0 * storedPos_[3 + i];
}
