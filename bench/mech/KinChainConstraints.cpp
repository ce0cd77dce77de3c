// The chain's constraint values and derivatives, joint by joint.
#include <cmath>

#include "bench/mech/KinChainModel.h"

namespace KinBench {

namespace {

using P4 = std::array<double, 4>;

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Apply(const double R[3][3], const Vec3& a) {
  return {R[0][0] * a[0] + R[0][1] * a[1] + R[0][2] * a[2], R[1][0] * a[0] + R[1][1] * a[1] + R[1][2] * a[2],
          R[2][0] * a[0] + R[2][1] * a[1] + R[2][2] * a[2]};
}
// The transpose undoes Apply: it takes a global vector into the segment's own axes, where the
// angular velocities are expressed.
Vec3 ApplyT(const double R[3][3], const Vec3& a) {
  return {R[0][0] * a[0] + R[1][0] * a[1] + R[2][0] * a[2], R[0][1] * a[0] + R[1][1] * a[1] + R[2][1] * a[2],
          R[0][2] * a[0] + R[1][2] * a[1] + R[2][2] * a[2]};
}
// Treats the four parameters as independent, with no unit length assumed; that condition has its
// own constraint row. For p = (1, 0, 0, 0), k = 3 and a = (1, 0, 0) the result is (0, 2, 0), a
// turn about z.
Vec3 DRdp(const P4& p, int k, const Vec3& a) {
  // d(R a)/dp_k = 2 (p_k a + ...) written out from the quadratic form of R.
  const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
  const double x = a[0], y = a[1], z = a[2];
  switch (k) {
    case 0:
      return {2 * (p0 * x - p3 * y + p2 * z), 2 * (p3 * x + p0 * y - p1 * z), 2 * (-p2 * x + p1 * y + p0 * z)};
    case 1:
      return {2 * (p1 * x + p2 * y + p3 * z), 2 * (p2 * x - p1 * y - p0 * z), 2 * (p3 * x + p0 * y - p1 * z)};
    case 2:
      return {2 * (-p2 * x + p1 * y + p0 * z), 2 * (p1 * x + p2 * y + p3 * z), 2 * (-p0 * x + p3 * y - p2 * z)};
    default:
      return {2 * (-p3 * x - p0 * y + p1 * z), 2 * (p0 * x - p3 * y + p2 * z), 2 * (p1 * x + p2 * y + p3 * z)};
  }
}
// Reads three of a segment's six velocity components: `first` is 0 for the origin, 3 for the
// angular part. Segment 2 with first = 3 reads entries 15 to 17. Index -1, the parent of the first
// joint, is at rest.
Vec3 Segment(const std::vector<double>& v, int s, int first) {
  if (s < 0) return {0, 0, 0};
  return {v[6 * s + first], v[6 * s + first + 1], v[6 * s + first + 2]};
}

/// d = (R_P e) . (R_C b) and its derivatives.
struct DotTerm {
  // `rate` is the first time derivative; `gamma` is the part of the second that is quadratic in
  // the angular velocities. Parts not asked for stay zero.
  double value, rate, gamma;
  // Derivatives by the Euler parameters of parent and child; velP and velC below are the factors
  // of their angular velocities.
  double posP[4], posC[4];
  Vec3 velP, velC;
};

}  // namespace

// Bit flags, combined with | to choose what Dot2 computes.
enum Parts { kPos = 1, kVel = 2, kRate = 4, kGamma = 8 };

struct CChainModel::Detail {
  /// The parts of d asked for (the value always).
  static DotTerm Dot2(const CChainModel& m, int i, const Vec3& e, const Vec3& b, const std::vector<double>& v,
                      int parts) {
    const Frame& P = m.Parent(i);
    const Frame& C = m.frames_[i];
    DotTerm d{};
    const Vec3 we = Apply(P.R, e), wb = Apply(C.R, b);
    d.value = Dot(we, wb);
    if (parts & kPos)
      for (int k = 0; k < 4; ++k) {
        // The first joint's parent has no columns in the Jacobian, so its derivatives stay zero.
        if (i > 0) d.posP[k] = Dot(DRdp(P.p, k, e), wb);
        d.posC[k] = Dot(we, DRdp(C.p, k, b));
      }
    if (parts & (kVel | kRate)) {
      // From (w x e) . u = w . (e x u), with u brought into the parent's axes: the rate is then a
      // plain dot product with w. kRate needs these vectors as well, hence the shared condition.
      d.velP = Cross(e, ApplyT(P.R, wb));
      d.velC = Cross(b, ApplyT(C.R, we));
    }
    if (parts & (kRate | kGamma)) {
      const Vec3 wP = Segment(v, i - 1, 3), wC = Segment(v, i, 3);
      if (parts & kRate) d.rate = Dot(wP, d.velP) + Dot(wC, d.velC);
      if (parts & kGamma) {
        const Vec3 ePe = Cross(wP, e), eCb = Cross(wC, b);
        // Differentiating the dot product twice gives the parent's centripetal term, twice the
        // product of both first derivatives, and the child's centripetal term. Angular
        // accelerations are left out; they enter through `rate`.
        d.gamma = Dot(Apply(P.R, Cross(wP, ePe)), wb) + 2 * Dot(Apply(P.R, ePe), Apply(C.R, eCb)) +
                  Dot(we, Apply(C.R, Cross(wC, eCb)));
      }
    }
    return d;
  }
};

// Rows are grouped by kind: five per joint first, then n driven angles from 5n, then n unit-length
// conditions from 6n. With n = 20 these groups begin at 0, 100 and 120. The Jacobians and Rates
// use the same numbering.
t_ErrVal CChainModel::GetConstraintValues(double* phi) {
  const double t = GetTime();
  for (int i = 0; i < n_; ++i) {
    const Frame& P = Parent(i);
    const Frame& C = frames_[i];
    const Vec3 off = Apply(P.R, offset_);
    for (int k = 0; k < 3; ++k) phi[5 * i + k] = P.r[k] + off[k] - C.r[k];
    const Vec3 aC = Apply(C.R, Axis(i));
    // These two rows hold the child's joint axis perpendicular to two directions of the parent,
    // which leaves the turn about that axis free for the driver row.
    phi[5 * i + 3] = Dot(Apply(P.R, XAxis(i)), aC);
    phi[5 * i + 4] = Dot(Apply(P.R, YAxis(i)), aC);
    const Vec3 xC = Apply(C.R, XAxis(i));
    const double th = Angle(i, t);
    // With the child's x direction at angle phi from the parent's, this is sin(phi - th). It also
    // vanishes half a turn away, so the position solve must start near the wanted branch.
    phi[5 * n_ + i] = std::cos(th) * Dot(Apply(P.R, YAxis(i)), xC) - std::sin(th) * Dot(Apply(P.R, XAxis(i)), xC);
    phi[6 * n_ + i] = C.p[0] * C.p[0] + C.p[1] * C.p[1] + C.p[2] * C.p[2] + C.p[3] * C.p[3] - 1.0;
  }
  return t_ErrVal();
}

// Writes a row-major 7n by 7n matrix, but touches just the entries that can be nonzero; the rest
// of J keeps what the caller put there.
t_ErrVal CChainModel::GetConstraintJacobian(double* J) {
  const int nc = 7 * n_;
  const double t = GetTime();
  auto at = [&](int row, int col) -> double& { return J[static_cast<size_t>(row) * nc + col]; };
  for (int i = 0; i < n_; ++i) {
    const Frame& C = frames_[i];
    // For the first joint `cp` is -7, so each use of it must stay behind i > 0.
    const int cp = 7 * (i - 1), cc = 7 * i;
    for (int k = 0; k < 3; ++k) {
      at(5 * i + k, cc + k) = -1.0;
      if (i > 0) at(5 * i + k, cp + k) = 1.0;
    }
    if (i > 0)
      for (int j = 0; j < 4; ++j) {
        const Vec3 d = DRdp(Parent(i).p, j, offset_);
        for (int k = 0; k < 3; ++k) at(5 * i + k, cp + 3 + j) = d[k];
      }
    const double th = Angle(i, t);
    const DotTerm ax = Detail::Dot2(*this, i, XAxis(i), Axis(i), v_, kPos),
                  ay = Detail::Dot2(*this, i, YAxis(i), Axis(i), v_, kPos);
    // The driver row combines these two terms with the same cosine and sine as in
    // GetConstraintValues; time is held fixed.
    const DotTerm dy = Detail::Dot2(*this, i, YAxis(i), XAxis(i), v_, kPos),
                  dx = Detail::Dot2(*this, i, XAxis(i), XAxis(i), v_, kPos);
    for (int j = 0; j < 4; ++j) {
      if (i > 0) {
        at(5 * i + 3, cp + 3 + j) = ax.posP[j];
        at(5 * i + 4, cp + 3 + j) = ay.posP[j];
        at(5 * n_ + i, cp + 3 + j) = std::cos(th) * dy.posP[j] - std::sin(th) * dx.posP[j];
      }
      at(5 * i + 3, cc + 3 + j) = ax.posC[j];
      at(5 * i + 4, cc + 3 + j) = ay.posC[j];
      at(5 * n_ + i, cc + 3 + j) = std::cos(th) * dy.posC[j] - std::sin(th) * dx.posC[j];
      at(6 * n_ + i, cc + 3 + j) = 2.0 * C.p[j];
    }
  }
  return t_ErrVal();
}

// Has 6n rows and columns: angular velocities replace the Euler parameters, so the unit-length
// rows drop out. As above, entries that are zero by structure are not written.
t_ErrVal CChainModel::GetVelocityJacobian(double* J) {
  const int nc = 6 * n_;
  const double t = GetTime();
  auto at = [&](int row, int col) -> double& { return J[static_cast<size_t>(row) * nc + col]; };
  for (int i = 0; i < n_; ++i) {
    const int cp = 6 * (i - 1), cc = 6 * i;
    for (int k = 0; k < 3; ++k) {
      at(5 * i + k, cc + k) = -1.0;
      if (i > 0) {
        at(5 * i + k, cp + k) = 1.0;
        for (int j = 0; j < 3; ++j) {
          // Builds column j of the map from the parent's angular velocity to the offset point's
          // velocity by feeding in a unit vector. An offset (L, 0, 0) turning about z gives (0, L,
          // 0) before rotation to global axes.
          Vec3 unit{0, 0, 0};
          unit[j] = 1.0;
          at(5 * i + k, cp + 3 + j) = Apply(Parent(i).R, Cross(unit, offset_))[k];
        }
      }
    }
    const double th = Angle(i, t);
    const DotTerm ax = Detail::Dot2(*this, i, XAxis(i), Axis(i), v_, kVel),
                  ay = Detail::Dot2(*this, i, YAxis(i), Axis(i), v_, kVel);
    const DotTerm dy = Detail::Dot2(*this, i, YAxis(i), XAxis(i), v_, kVel),
                  dx = Detail::Dot2(*this, i, XAxis(i), XAxis(i), v_, kVel);
    for (int j = 0; j < 3; ++j) {
      if (i > 0) {
        at(5 * i + 3, cp + 3 + j) = ax.velP[j];
        at(5 * i + 4, cp + 3 + j) = ay.velP[j];
        at(5 * n_ + i, cp + 3 + j) = std::cos(th) * dy.velP[j] - std::sin(th) * dx.velP[j];
      }
      at(5 * i + 3, cc + 3 + j) = ax.velC[j];
      at(5 * i + 4, cc + 3 + j) = ay.velC[j];
      at(5 * n_ + i, cc + 3 + j) = std::cos(th) * dy.velC[j] - std::sin(th) * dx.velC[j];
    }
  }
  return t_ErrVal();
}

/// J w plus, when `withTime`, the explicit time terms; or, with `gamma`,
/// J w + Jdot v + d2Phi/dt2 at the model's velocities.
void CChainModel::Rates(const std::vector<double>& w, bool withTime, bool gamma, double* out) const {
  const double t = GetTime();
  for (int i = 0; i < n_; ++i) {
    const Frame& P = Parent(i);
    const Vec3 rP = Segment(w, i - 1, 0), rC = Segment(w, i, 0), oP = Segment(w, i - 1, 3);
    const Vec3 lin = Apply(P.R, Cross(oP, offset_));
    const Vec3 vP = Segment(v_, i - 1, 3);
    // Centripetal acceleration of the offset point, taken from the model's velocities even when
    // `w` holds accelerations.
    const Vec3 quad = Apply(P.R, Cross(vP, Cross(vP, offset_)));
    for (int k = 0; k < 3; ++k) out[5 * i + k] = rP[k] + lin[k] - rC[k] + (gamma ? quad[k] : 0.0);
    const DotTerm ax = Detail::Dot2(*this, i, XAxis(i), Axis(i), w, kRate),
                  ay = Detail::Dot2(*this, i, YAxis(i), Axis(i), w, kRate);
    const DotTerm dy = Detail::Dot2(*this, i, YAxis(i), XAxis(i), w, kRate),
                  dx = Detail::Dot2(*this, i, XAxis(i), XAxis(i), w, kRate);
    const double c = std::cos(Angle(i, t)), s = std::sin(Angle(i, t));
    out[5 * i + 3] = ax.rate, out[5 * i + 4] = ay.rate;
    out[5 * n_ + i] = c * dy.rate - s * dx.rate;
    // These must remain the first and second time derivatives of Angle; whoever changes that
    // function has to change them too. For i = 0 and t = 0 they are 0.3 and 0.
    const double w1 = 0.3 * std::cos(t + 0.1 * i), w2 = -0.3 * std::sin(t + 0.1 * i);  // angle rate, acceleration
    // On an assembled joint with unit axes, dy.value is s and dx.value is c, so this adds just
    // -w1: relative turning speed minus prescribed speed.
    if (withTime) out[5 * n_ + i] += -w1 * (s * dy.value + c * dx.value);
    if (gamma) {
      // Evaluated again with v_, because the terms above were formed with `w`, which is the
      // acceleration vector here.
      const DotTerm gx = Detail::Dot2(*this, i, XAxis(i), Axis(i), v_, kRate | kGamma),
                    gy = Detail::Dot2(*this, i, YAxis(i), Axis(i), v_, kRate | kGamma);
      const DotTerm vy = Detail::Dot2(*this, i, YAxis(i), XAxis(i), v_, kRate | kGamma),
                    vx = Detail::Dot2(*this, i, XAxis(i), XAxis(i), v_, kRate | kGamma);
      out[5 * i + 3] += gx.gamma, out[5 * i + 4] += gy.gamma;
      // Second derivative of c * y - s * x without the angular accelerations: the 2 * w1 part
      // couples the driver's speed with the segments', and the w2 and w1 * w1 parts come from the
      // driver alone.
      out[5 * n_ + i] += c * vy.gamma - s * vx.gamma - 2 * w1 * (s * vy.rate + c * vx.rate) -
                         w2 * (s * vy.value + c * vx.value) - w1 * w1 * (c * vy.value - s * vx.value);
    }
  }
}

t_ErrVal CChainModel::GetConstraintVelocities(double* out) {
  Rates(v_, true, false, out);
  return t_ErrVal();
}

// Gives the negated second derivative at the current a_, so with a_ at zero it is the usual
// right-hand side, and otherwise the remainder that a correction of a_ has to remove. `withTime`
// stays false because its term belongs to the velocity equation.
t_ErrVal CChainModel::GetAccelerationRHS(double* out) {
  Rates(a_, false, true, out);
  for (int r = 0; r < 6 * n_; ++r) out[r] = -out[r];
  return t_ErrVal();
}

}  // namespace KinBench
