/*
 * Evaluates the constraint rows of a segment tree, and their first and second derivatives, from
 * one table of rows. The constructor fills that table in the order joints, markers, Euler
 * conditions, and two index lists pick the hard and the soft rows out of it. Gradient and
 * HessianInto add one row's derivatives into dense scratch arrays, and each caller clears the
 * entries it has read, so the next row starts from zeros. The velocity and acceleration routines
 * map those derivatives from seven coordinates to six velocities per segment. SetTime must run
 * before target values or rates are read, because both belong to the time last set.
 */
#include "bench/mech/KinTreeModel.h"

#include <algorithm>
#include <cmath>

namespace KinBench {

namespace {

using P4 = std::array<double, 4>;
using V3 = std::array<double, 3>;

// No division by |p|^2, so every entry stays a homogeneous quadratic in p, which RotatedPointForm
// depends on. The result is a pure rotation only for unit p; otherwise it is scaled by |p|^2.
void Rotation(const P4& p, double R[3][3]) {
  const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
  R[0][0] = p0 * p0 + p1 * p1 - p2 * p2 - p3 * p3, R[0][1] = 2 * (p1 * p2 - p0 * p3), R[0][2] = 2 * (p1 * p3 + p0 * p2);
  R[1][0] = 2 * (p1 * p2 + p0 * p3), R[1][1] = p0 * p0 - p1 * p1 + p2 * p2 - p3 * p3, R[1][2] = 2 * (p2 * p3 - p0 * p1);
  R[2][0] = 2 * (p1 * p3 - p0 * p2), R[2][1] = 2 * (p2 * p3 + p0 * p1), R[2][2] = p0 * p0 - p1 * p1 - p2 * p2 + p3 * p3;
}

V3 Apply(const P4& p, const V3& s) {
  double R[3][3];
  Rotation(p, R);
  return {R[0][0] * s[0] + R[0][1] * s[1] + R[0][2] * s[2], R[1][0] * s[0] + R[1][1] * s[1] + R[1][2] * s[2],
          R[2][0] * s[0] + R[2][1] * s[1] + R[2][2] * s[2]};
}

// Quaternion product, scalar part first: the result rotates by b, then by a.
P4 Multiply(const P4& a, const P4& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

P4 AxisAngle(const V3& w) {
  const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  // A vanishing angle would make the quotient below 0/0, so it yields the identity.
  if (angle < 1e-15) return {1, 0, 0, 0};
  const double s = std::sin(angle / 2) / angle;
  return {std::cos(angle / 2), s * w[0], s * w[1], s * w[2]};
}

/// p^T Q p.
double Quad(const std::array<double, 16>& Q, const double* p) {
  double sum = 0.0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) sum += p[a] * Q[4 * a + b] * p[b];
  return sum;
}

/// 2 Q p into g.
void QuadGradient(const std::array<double, 16>& Q, const double* p, double scale, double* g) {
  for (int a = 0; a < 4; ++a) {
    double sum = 0.0;
    for (int b = 0; b < 4; ++b) sum += Q[4 * a + b] * p[b];
    // Adds to g, so several terms of a row can accumulate. 2 Q p is the gradient only because the
    // forms are symmetric.
    g[a] += 2.0 * scale * sum;
  }
}

// The second difference divides by the square of this step, 1e-8, so rounding near 1e-16 in a
// target becomes about 1e-8 in its acceleration. A much smaller step would amplify it further.
constexpr double kTargetStep = 1e-4;

}  // namespace

// Recovers the symmetric matrix of the quadratic p -> (R(p) s)[k] by probing it with unit vectors:
// f(ea) is the diagonal entry, and f(ea + eb) - f(ea) - f(eb) is twice the off-diagonal one. For s
// = (0, 0, 1) and k = 0, f is 2 (p1 p3 + p0 p2), so f(e0 + e2) = 2 and Q[0][2] = Q[2][0] = 1.
CTreeModel::Form CTreeModel::RotatedPointForm(const V3& s, int k) {
  auto f = [&](const P4& p) { return Apply(p, s)[k]; };
  Form Q{};
  for (int a = 0; a < 4; ++a) {
    P4 ea{};
    ea[a] = 1.0;
    Q[5 * a] = f(ea);
    for (int b = 0; b < a; ++b) {
      P4 eb{}, eab{};
      eb[b] = 1.0;
      eab = ea;
      eab[b] = 1.0;
      Q[4 * a + b] = Q[4 * b + a] = 0.5 * (f(eab) - f(ea) - f(eb));
    }
  }
  return Q;
}

CTreeModel::CTreeModel(int markers)
    : parent_(kSegments, -1),
      revolute_(kSegments, false),
      offset_(kSegments),
      q_(7 * kSegments, 0.0),
      v_(6 * kSegments, 0.0),
      a_(6 * kSegments, 0.0),
      grad_(7 * kSegments, 0.0),
      hess_(7 * kSegments * 7 * kSegments, 0.0),
      vrow_(6 * kSegments, 0.0),
      qDot_(7 * kSegments, 0.0),
      qDdot0_(7 * kSegments, 0.0),
      fk_(7 * kSegments, 0.0) {
  // Four chains of four segments from the root; two revolute joints.
  for (int i = 1; i < kSegments; ++i) {
    // Segments 1 to 4 hang from the root and later ones from the segment four below, so 9 hangs
    // from 5. A parent's index is always smaller than its child's, which lets ExactPositions work
    // in one pass.
    parent_[i] = i <= 4 ? 0 : i - 4;
    revolute_[i] = i == 6 || i == 11;
    offset_[i] = i <= 4 ? V3{i % 2 ? 0.15 : -0.15, i <= 2 ? 0.1 : -0.1, 0.0} : V3{0.0, 0.02, 0.3};
  }
  for (int i = 1; i < kSegments; ++i) {
    for (int k = 0; k < 3; ++k) {
      Row row;
      row.linear[0] = 7 * i + k;
      row.linear[1] = 7 * parent_[i] + k;
      row.quadSegment = parent_[i];
      row.Q = RotatedPointForm(offset_[i], k);
      // Value adds the form, so the sign is flipped here: the row reads child origin minus parent
      // origin minus rotated offset, zero when the joint is closed.
      for (double& x : row.Q) x = -x;
      rows_.push_back(row);
    }
    if (!revolute_[i]) continue;
    // The parent's x and y axes must both be perpendicular to the child's z axis, which leaves
    // only rotation about z. Summed over k, the products of U and W form that dot product.
    for (const V3& across : {V3{1, 0, 0}, V3{0, 1, 0}}) {
      Row row;
      row.productA = parent_[i];
      row.productB = i;
      for (int k = 0; k < 3; ++k) {
        row.U[k] = RotatedPointForm(across, k);
        row.W[k] = RotatedPointForm({0, 0, 1}, k);
      }
      rows_.push_back(row);
    }
  }
  // Must be taken before the marker rows follow: 16 joints of 3 rows plus 2 revolute joints of 2
  // more give 52.
  numJoint_ = static_cast<int>(rows_.size());
  for (int m = 0; m < markers; ++m) {
    const int s = m % kSegments;
    markerSegment_.push_back(s);
    markerPoint_.push_back({0.05 * (m % 3 - 1), 0.04 * (m % 5 - 2), 0.1 + 0.02 * (m % 4)});
    for (int k = 0; k < 3; ++k) {
      Row row;
      row.linear[0] = 7 * s + k;
      row.quadSegment = s;
      row.Q = RotatedPointForm(markerPoint_.back(), k);
      row.target = 3 * m + k;
      rows_.push_back(row);
    }
  }
  numSoft_ = 3 * markers;
  for (int s = 0; s < kSegments; ++s) {
    Row row;
    row.quadSegment = s;
    // The identity form with constant -1 gives |p|^2 - 1.
    for (int a = 0; a < 4; ++a) row.Q[5 * a] = 1.0;
    row.constant = -1.0;
    rows_.push_back(row);
  }
  // Joints come first in the hard list, so the velocity-level getters can leave out the Euler
  // conditions by passing numJoint_ as the count.
  for (int i = 0; i < numJoint_; ++i) hard_.push_back(i);
  for (int i = 0; i < numSoft_; ++i) soft_.push_back(numJoint_ + i);
  for (int s = 0; s < kSegments; ++s) hard_.push_back(numJoint_ + numSoft_ + s);
  // The target arrays need their full size before SetTime, since Targets writes by index.
  target_.assign(numSoft_, 0.0);
  targetRate_ = targetAcc_ = scratch_[0] = scratch_[1] = target_;
  SetTime(0.0);
  ExactPositions(0.0, q_.data());
}

void CTreeModel::ExactPositions(double t, double* q) const {
  for (int i = 0; i < kSegments; ++i) {
    V3 r;
    P4 p;
    if (i == 0) {
      r = {0.1 * t, 0.05 * std::sin(t), 1.0};
      p = AxisAngle({0.1 * std::sin(t), 0.05 * t, 0.2 * std::cos(t)});
    } else {
      const double* qp = q + 7 * parent_[i];
      const P4 pp{qp[3], qp[4], qp[5], qp[6]};
      const V3 off = Apply(pp, offset_[i]);
      r = {qp[0] + off[0], qp[1] + off[1], qp[2] + off[2]};
      // Both kinds of relative rotation are unit quaternions; the revolute one turns about z
      // alone, so the motion satisfies the axis rows as well as the joint and Euler rows, up to
      // rounding.
      const P4 rel = revolute_[i] ? AxisAngle({0, 0, 0.4 * std::sin(t + i)})
                                  : AxisAngle({0.3 * std::sin(t + 0.1 * i), 0.2 * std::sin(1.3 * t + 0.2 * i),
                                               0.25 * std::cos(0.7 * t + i)});
      p = Multiply(pp, rel);
    }
    std::copy(r.begin(), r.end(), q + 7 * i);
    std::copy(p.begin(), p.end(), q + 7 * i + 3);
  }
}

void CTreeModel::Targets(double t, std::vector<double>& out) {
  // Uses its own buffer, so computing targets leaves the positions set by the solver untouched.
  std::vector<double>& q = fk_;
  ExactPositions(t, q.data());
  for (size_t m = 0; m < markerSegment_.size(); ++m) {
    const double* qs = q.data() + 7 * markerSegment_[m];
    const V3 x = Apply({qs[3], qs[4], qs[5], qs[6]}, markerPoint_[m]);
    // A few millimetres of measurement offset, so the fit leaves residuals.
    for (int k = 0; k < 3; ++k) out[3 * m + k] = qs[k] + x[k] + 0.002 * ((7 * static_cast<int>(m) + k) % 5 - 2);
  }
}

void CTreeModel::SetTime(double t) {
  CKinematicModel::SetTime(t);
  // Values need the targets at once, while the rates are only marked stale here.
  Targets(t, target_);
  targetTime_ = t;
  targetRatesValid_ = false;
}

void CTreeModel::UpdateTargetRates() {
  if (targetRatesValid_) return;
  const double t = targetTime_;
  Targets(t + kTargetStep, scratch_[0]);
  Targets(t - kTargetStep, scratch_[1]);
  for (int i = 0; i < numSoft_; ++i) {
    targetRate_[i] = (scratch_[0][i] - scratch_[1][i]) / (2 * kTargetStep);
    // target_ serves as the middle sample, so it must belong to targetTime_; SetTime updates the
    // two together. The fixed measurement offsets cancel in both differences.
    targetAcc_[i] = (scratch_[0][i] + scratch_[1][i] - 2 * target_[i]) / (kTargetStep * kTargetStep);
  }
  targetRatesValid_ = true;
}

double CTreeModel::Value(const Row& row) const {
  double value = row.constant;
  if (row.linear[0] >= 0) value += q_[row.linear[0]];
  if (row.linear[1] >= 0) value -= q_[row.linear[1]];
  if (row.quadSegment >= 0) value += Quad(row.Q, &q_[7 * row.quadSegment + 3]);
  if (row.productA >= 0)
    for (int k = 0; k < 3; ++k)
      value += Quad(row.U[k], &q_[7 * row.productA + 3]) * Quad(row.W[k], &q_[7 * row.productB + 3]);
  if (row.target >= 0) value -= target_[row.target];
  return value;
}

// Expects grad_ to be zero on entry. The listed coordinates are distinct for the rows built here,
// which matters because callers zero an entry after reading it, and a repeat would then read zero.
void CTreeModel::Gradient(const Row& row, std::vector<int>& coords) {
  coords.clear();
  if (row.linear[0] >= 0) grad_[row.linear[0]] += 1.0, coords.push_back(row.linear[0]);
  if (row.linear[1] >= 0) grad_[row.linear[1]] -= 1.0, coords.push_back(row.linear[1]);
  auto addP = [&](int s) {
    for (int a = 0; a < 4; ++a) coords.push_back(7 * s + 3 + a);
  };
  if (row.quadSegment >= 0) {
    QuadGradient(row.Q, &q_[7 * row.quadSegment + 3], 1.0, &grad_[7 * row.quadSegment + 3]);
    addP(row.quadSegment);
  }
  if (row.productA >= 0) {
    const double* pA = &q_[7 * row.productA + 3];
    const double* pB = &q_[7 * row.productB + 3];
    for (int k = 0; k < 3; ++k) {
      // Product rule: each factor's gradient is scaled by the other factor's value.
      QuadGradient(row.U[k], pA, Quad(row.W[k], pB), &grad_[7 * row.productA + 3]);
      QuadGradient(row.W[k], pB, Quad(row.U[k], pA), &grad_[7 * row.productB + 3]);
    }
    addP(row.productA);
    addP(row.productB);
  }
  // Terms are gathered out of order. The x row of segment 5 lists 35, 7, 10 to 13, and the tensor
  // is to be written as 7, 10 to 13, 35.
  std::sort(coords.begin(), coords.end());
}

void CTreeModel::HessianInto(const Row& row) {
  const size_t n = 7 * kSegments;
  auto block = [&](int sa, int sb, double scale, const Form& Q) {
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) hess_[(7 * sa + 3 + a) * n + 7 * sb + 3 + b] += 2.0 * scale * Q[4 * a + b];
  };
  // The origins enter linearly and add nothing here.
  if (row.quadSegment >= 0) block(row.quadSegment, row.quadSegment, 1.0, row.Q);
  if (row.productA >= 0) {
    const double* pA = &q_[7 * row.productA + 3];
    const double* pB = &q_[7 * row.productB + 3];
    for (int k = 0; k < 3; ++k) {
      block(row.productA, row.productA, Quad(row.W[k], pB), row.U[k]);
      block(row.productB, row.productB, Quad(row.U[k], pA), row.W[k]);
      double gA[4] = {}, gB[4] = {};
      QuadGradient(row.U[k], pA, 1.0, gA);
      QuadGradient(row.W[k], pB, 1.0, gB);
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
          // Mixed derivatives of the product are the outer product of the two gradients, written
          // to both off-diagonal blocks to keep the matrix symmetric.
          hess_[(7 * row.productA + 3 + a) * n + 7 * row.productB + 3 + b] += gA[a] * gB[b];
          hess_[(7 * row.productB + 3 + b) * n + 7 * row.productA + 3 + a] += gA[a] * gB[b];
        }
    }
  }
}

t_ErrVal CTreeModel::Values(const std::vector<int>& list, double* out) const {
  for (size_t i = 0; i < list.size(); ++i) out[i] = Value(rows_[list[i]]);
  return t_ErrVal();
}

t_ErrVal CTreeModel::Jacobian(const std::vector<int>& list, AMech::CTensor2& t) {
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    Gradient(rows_[list[i]], coords_);
    for (int c : coords_) {
      t.SetValue({i, c}, grad_[c]);
      grad_[c] = 0.0;
    }
  }
  return t_ErrVal();
}

t_ErrVal CTreeModel::Hessian(const std::vector<int>& list, AMech::CTensor3& t) {
  const size_t n = 7 * kSegments;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const Row& row = rows_[list[i]];
    // Only Euler parameters enter nonlinearly: the row's segments, in order.
    int segments[3], count = 0;
    // Insertion sort that skips absent (-1) and repeated segments. A repeat would visit a block
    // again after it was cleared.
    for (int s : {row.quadSegment, row.productA, row.productB}) {
      if (s < 0 || std::find(segments, segments + count, s) != segments + count) continue;
      int at = count++;
      for (; at > 0 && segments[at - 1] > s; --at) segments[at] = segments[at - 1];
      segments[at] = s;
    }
    HessianInto(row);
    for (int sa = 0; sa < count; ++sa)
      for (int a = 7 * segments[sa] + 3; a < 7 * segments[sa] + 7; ++a)
        for (int sb = 0; sb < count; ++sb)
          for (int b = 7 * segments[sb] + 3; b < 7 * segments[sb] + 7; ++b) {
            t.SetValue({i, a, b}, hess_[a * n + b]);
            hess_[a * n + b] = 0.0;
          }
  }
  return t_ErrVal();
}

// Applies the chain rule from coordinates to velocities and leaves grad_ cleared. Coordinate 38 is
// segment 5, local 3, thus p0, and it feeds velocity columns 33 to 35.
void CTreeModel::VelocityRow(const Row& row) {
  std::fill(vrow_.begin(), vrow_.end(), 0.0);
  Gradient(row, coords_);
  for (int c : coords_) {
    const int s = c / 7, local = c % 7;
    const double g = grad_[c];
    grad_[c] = 0.0;
    if (local < 3) {
      vrow_[6 * s + local] += g;
      continue;
    }
    // dp/dt = 1/2 L(p) omega, omega in segment axes.
    const double* p = &q_[7 * s + 3];
    // Each column of L is perpendicular to p, so no angular velocity changes |p|; the Euler
    // conditions therefore need no velocity rows.
    const double L[4][3] = {{-p[1], -p[2], -p[3]}, {p[0], -p[3], p[2]}, {p[3], p[0], -p[1]}, {-p[2], p[1], p[0]}};
    for (int k = 0; k < 3; ++k) vrow_[6 * s + 3 + k] += 0.5 * g * L[local - 3][k];
  }
}

t_ErrVal CTreeModel::Velocities(const std::vector<int>& list, int count, double* out) {
  UpdateTargetRates();
  for (int i = 0; i < count; ++i) {
    const Row& row = rows_[list[i]];
    VelocityRow(row);
    // Total time derivative of the row: the moving target contributes its negative rate, the
    // segments the row times v_.
    double value = row.target >= 0 ? -targetRate_[row.target] : 0.0;
    for (size_t j = 0; j < vrow_.size(); ++j) value += vrow_[j] * v_[j];
    out[i] = value;
  }
  return t_ErrVal();
}

t_ErrVal CTreeModel::VelocityJacobian(const std::vector<int>& list, int count, double* jac) {
  const size_t nv = vrow_.size();
  for (int i = 0; i < count; ++i) {
    VelocityRow(rows_[list[i]]);
    // The output is dense and row-major, with 102 columns per row.
    std::copy(vrow_.begin(), vrow_.end(), jac + i * nv);
  }
  return t_ErrVal();
}

t_ErrVal CTreeModel::AccelerationRHS(const std::vector<int>& list, int count, double* out) {
  UpdateTargetRates();
  const size_t n = 7 * kSegments;
  // qDot = T v and the Euler parameters' second derivative at zero angular
  // acceleration, -|omega|^2 p / 4.
  for (int s = 0; s < kSegments; ++s) {
    const double* p = &q_[7 * s + 3];
    const double* w = &v_[6 * s + 3];
    const double L[4][3] = {{-p[1], -p[2], -p[3]}, {p[0], -p[3], p[2]}, {p[3], p[0], -p[1]}, {-p[2], p[1], p[0]}};
    const double w2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    for (int k = 0; k < 3; ++k) qDot_[7 * s + k] = v_[6 * s + k], qDdot0_[7 * s + k] = 0.0;
    for (int a = 0; a < 4; ++a) {
      qDot_[7 * s + 3 + a] = 0.5 * (L[a][0] * w[0] + L[a][1] * w[1] + L[a][2] * w[2]);
      qDdot0_[7 * s + 3 + a] = -0.25 * w2 * p[a];
    }
  }
  for (int i = 0; i < count; ++i) {
    const Row& row = rows_[list[i]];
    VelocityRow(row);
    double value = row.target >= 0 ? -targetAcc_[row.target] : 0.0;
    for (size_t j = 0; j < vrow_.size(); ++j) value += vrow_[j] * a_[j];
    // VelocityRow has already cleared grad_, so the gradient is built again for the
    // second-derivative term.
    Gradient(row, coords_);
    for (int c : coords_) {
      value += grad_[c] * qDdot0_[c];
      grad_[c] = 0.0;
    }
    HessianInto(row);
    // HessianInto writes only between Euler parameters listed in coords_, so this double loop both
    // reads and clears all it wrote.
    for (int a : coords_)
      for (int b : coords_) {
        value += qDot_[a] * hess_[a * n + b] * qDot_[b];
        hess_[a * n + b] = 0.0;
      }
    // The sum is the row's full second time derivative at the accelerations in a_, negated to
    // stand on the right-hand side. With a_ zero it holds just the velocity and target terms.
    out[i] = -value;
  }
  return t_ErrVal();
}

t_ErrVal CTreeModel::GetSoftConstraintWeights(double* out) {
  // The three components of a marker share one weight, cycling through 1, 1.5 and 2: i = 4 belongs
  // to marker 1 and gets 1.5.
  for (int i = 0; i < numSoft_; ++i) out[i] = 1.0 + 0.5 * ((i / 3) % 3);
  return t_ErrVal();
}

}  // namespace KinBench
