/*
 * Builds the chain's pose from joint angles and keeps it in two forms. ExactPositions walks
 * outward from the ground frame, composing one joint turn per segment, and writes seven numbers
 * for each. SetPositions stores such a vector in q_ and refreshes frames_ from it, so the two
 * agree after each call. The constructor runs both at time zero.
 */
#include "bench/mech/KinChainModel.h"

#include <algorithm>
#include <cmath>

namespace KinBench {

namespace {

using P4 = std::array<double, 4>;

// Nothing is normalised: the matrix is orthogonal only for unit p, otherwise it is scaled by the
// squared norm, so p = (2, 0, 0, 0) gives 4 times the identity.
void Rotation(const P4& p, double R[3][3]) {
  const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
  R[0][0] = p0 * p0 + p1 * p1 - p2 * p2 - p3 * p3, R[0][1] = 2 * (p1 * p2 - p0 * p3), R[0][2] = 2 * (p1 * p3 + p0 * p2);
  R[1][0] = 2 * (p1 * p2 + p0 * p3), R[1][1] = p0 * p0 - p1 * p1 + p2 * p2 - p3 * p3, R[1][2] = 2 * (p2 * p3 - p0 * p1);
  R[2][0] = 2 * (p1 * p3 - p0 * p2), R[2][1] = 2 * (p2 * p3 + p0 * p1), R[2][2] = p0 * p0 - p1 * p1 - p2 * p2 + p3 * p3;
}

Vec3 Apply(const double R[3][3], const Vec3& a) {
  return {R[0][0] * a[0] + R[0][1] * a[1] + R[0][2] * a[2], R[1][0] * a[0] + R[1][1] * a[1] + R[1][2] * a[2],
          R[2][0] * a[0] + R[2][1] * a[1] + R[2][2] * a[2]};
}
// Order matters: the rotation of the product is that of a times that of b.
P4 Multiply(const P4& a, const P4& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

}  // namespace

CChainModel::CChainModel(int segments)
    : n_(segments),
      offset_{0.05, 0.02, 0.3},
      frames_(segments),
      q_(7 * segments),
      v_(6 * segments, 0.0),
      a_(6 * segments, 0.0) {
  // The ground frame must be complete before ExactPositions, which starts from it.
  ground_.r = {0, 0, 0};
  ground_.p = {1, 0, 0, 0};
  Rotation(ground_.p, ground_.R);
  std::vector<double> q(7 * segments);
  ExactPositions(0.0, q.data());
  SetPositions(q.data());
}

double CChainModel::Angle(int joint, double t) { return 0.2 + 0.3 * std::sin(t + 0.1 * joint); }

// For either parity XAxis cross YAxis gives Axis, a right-handed triad.
Vec3 CChainModel::Axis(int i) const { return i % 2 ? Vec3{1, 0, 0} : Vec3{0, 0, 1}; }
Vec3 CChainModel::XAxis(int i) const { return i % 2 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}; }
Vec3 CChainModel::YAxis(int i) const { return i % 2 ? Vec3{0, 0, 1} : Vec3{0, 1, 0}; }

void CChainModel::ExactPositions(double t, double* q) const {
  Frame parent = ground_;
  for (int i = 0; i < n_; ++i) {
    const double th = Angle(i, t);
    const Vec3 ax = Axis(i);
    // Half angles, because the rotation matrix is quadratic in p.
    const P4 turn{std::cos(th / 2), std::sin(th / 2) * ax[0], std::sin(th / 2) * ax[1], std::sin(th / 2) * ax[2]};
    Frame child;
    const Vec3 off = Apply(parent.R, offset_);
    for (int k = 0; k < 3; ++k) child.r[k] = parent.r[k] + off[k];
    // The turn goes on the right since its axis is given in the parent's axes.
    child.p = Multiply(parent.p, turn);
    Rotation(child.p, child.R);
    std::copy(child.r.begin(), child.r.end(), q + 7 * i);
    std::copy(child.p.begin(), child.p.end(), q + 7 * i + 3);
    parent = child;
  }
}

// q must hold 7 * n_ values; segment 1 has r at 7..9 and p at 10..13.
void CChainModel::SetPositions(const double* q) {
  std::copy(q, q + 7 * n_, q_.begin());
  for (int s = 0; s < n_; ++s) {
    Frame& f = frames_[s];
    std::copy(q + 7 * s, q + 7 * s + 3, f.r.begin());
    std::copy(q + 7 * s + 3, q + 7 * s + 7, f.p.begin());
    Rotation(f.p, f.R);
  }
}

void CChainModel::GetPositions(double* q) const { std::copy(q_.begin(), q_.end(), q); }
void CChainModel::GetVelocities(double* v) const { std::copy(v_.begin(), v_.end(), v); }
void CChainModel::GetAccelerations(double* a) const { std::copy(a_.begin(), a_.end(), a); }

}  // namespace KinBench
