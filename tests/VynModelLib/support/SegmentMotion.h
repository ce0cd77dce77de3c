#pragma once
// Two free segments on smooth motions, and the difference quotients the
// measure tests compare their rates and segment rows with.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace mechtest {

using Vec = std::array<double, 3>;
using Quat = std::array<double, 4>;

/// Hamilton product, scalar first.
inline Quat QuatMul(const Quat& a, const Quat& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

/// The rotation by angle |w| about w, as Euler parameters.
inline Quat QuatOf(const Vec& w) {
  const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (angle == 0.0) return {1.0, 0.0, 0.0, 0.0};
  const double s = std::sin(angle / 2.0) / angle;
  return {std::cos(angle / 2.0), s * w[0], s * w[1], s * w[2]};
}

/// A segment moving with constant linear acceleration and constant angular
/// velocity in its own axes: r = r0 + v t + a t²/2, e = e0 ⊗ exp(w t / 2).
struct AMotion {
  Vec r0, v, a;
  Quat e0;
  Vec w;
};

/// Two segments tumbling apart, so that no measure between them sits at a
/// special pose.
inline const AMotion kTumbling[2] = {
    {{0.2, -0.1, 0.4}, {0.3, 0.1, -0.2}, {0.5, -0.4, 0.3}, {0.9, 0.1, -0.3, 0.3}, {0.7, -0.4, 0.9}},
    {{1.3, 0.6, -0.2}, {-0.4, 0.2, 0.1}, {-0.2, 0.6, 0.1}, {0.5, -0.5, 0.5, 0.5}, {-0.3, 1.1, 0.2}},
};

/// Element by element within tol times the size of the expected values.
inline void ExpectMatrixNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  double scale = 1.0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(expected[i]));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol * scale) << what << " element " << i;
}

/// Writes time, coordinates and their rates of the two segments' motions at t.
inline void MoveSegments(MechTestStudy& study, const AMotion* motions, double t) {
  double q[14], qd[12], qdd[12];
  for (int k = 0; k < 2; ++k) {
    const AMotion& m = motions[k];
    const Quat e = QuatMul(m.e0, QuatOf({m.w[0] * t, m.w[1] * t, m.w[2] * t}));
    for (int i = 0; i < 3; ++i) {
      q[7 * k + i] = m.r0[i] + m.v[i] * t + 0.5 * m.a[i] * t * t;
      qd[6 * k + i] = m.v[i] + m.a[i] * t;
      qd[6 * k + 3 + i] = m.w[i];
      qdd[6 * k + i] = m.a[i];
      qdd[6 * k + 3 + i] = 0.0;
    }
    for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i];
  }
  study.SetTime(t);
  study.SetAllPosCoords(q);
  study.SetAllVelCoords(qd);
  study.SetAllAccCoords(qdd);
}

/// Brings every measure of the study up to date, all three levels.
inline void UpdateMeasures(MechTestStudy& study) {
  for (VynMechObject* object : study.GetAll()) {
    if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
    object->UpdatePos();
    object->UpdateVel();
    object->UpdateAcc();
  }
}

/// The measure's values at one level: 0 position, 1 velocity, 2 acceleration.
inline std::vector<double> MeasureValues(const VynKinMeasureBase* m, int level) {
  std::vector<double> out(m->GetDim());
  level == 0 ? m->GetPos(out.data()) : level == 1 ? m->GetVel(out.data()) : m->GetAcc(out.data());
  return out;
}

/// Central differences of the measure's Pos under steps h of segment s:
/// along the global axes, then about the segment's own axes. Row k of the
/// result holds the six columns of component k; the pose is restored.
inline std::vector<double> SegmentRowsByDifferences(MechTestStudy& study, VynKinMeasureBase* m, int s, double h) {
  const int n = m->GetDim();
  const auto& segs = study.GetSegs();
  std::vector<double> q(7 * segs.size());
  for (size_t k = 0; k < segs.size(); ++k) segs[k]->GetPosCoords(q.data() + 7 * k);
  std::vector<double> rows(6 * n);
  for (int c = 0; c < 6; ++c) {
    std::vector<double> side[2];
    for (int sgn = 0; sgn < 2; ++sgn) {
      std::vector<double> moved = q;
      const double step = sgn == 0 ? h : -h;
      if (c < 3) {
        moved[7 * s + c] += step;
      } else {
        Vec axis = {0, 0, 0};
        axis[c - 3] = step;
        const Quat turned = QuatMul({q[7 * s + 3], q[7 * s + 4], q[7 * s + 5], q[7 * s + 6]}, QuatOf(axis));
        std::copy(turned.begin(), turned.end(), moved.begin() + 7 * s + 3);
      }
      study.SetAllPosCoords(moved.data());
      m->UpdatePos();
      side[sgn] = MeasureValues(m, 0);
    }
    for (int k = 0; k < n; ++k) rows[6 * k + c] = (side[0][k] - side[1][k]) / (2 * h);
  }
  study.SetAllPosCoords(q.data());
  m->UpdatePos();
  return rows;
}

/// Turns row-major axes A by a small global rotation about axis i (R·A).
inline void RotateGlobally(double A[9], int i, double angle) {
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int col = 0; col < 3; ++col) {
    const double aj = A[3 * j + col], ak = A[3 * k + col];
    A[3 * j + col] = c * aj - s * ak;
    A[3 * k + col] = s * aj + c * ak;
  }
}

/// Central differences of the measure's Pos when its dependent frame f
/// alone is displaced along a global axis or turned about one; evaluate()
/// brings Pos up to date. Row k holds the six columns of component k; the
/// frame is restored and evaluated again.
template <class Evaluate>
std::vector<double> FrameRowsByDifferences(VynKinMeasureBase* m, size_t f, double h, Evaluate evaluate) {
  const int n = m->GetDim();
  const auto& frames = m->GetDependentFrames();
  auto* r = const_cast<double*>(frames[f]->GetPosition());
  auto* A = const_cast<double*>(frames[f]->GetAxes());
  const Vec savedR = {r[0], r[1], r[2]};
  std::array<double, 9> savedA;
  std::copy(A, A + 9, savedA.begin());
  std::vector<double> rows(6 * n);
  for (int c = 0; c < 6; ++c) {
    std::vector<double> side[2];
    for (int sgn = 0; sgn < 2; ++sgn) {
      const double step = sgn == 0 ? h : -h;
      if (c < 3)
        r[c] = savedR[c] + step;
      else
        RotateGlobally(A, c - 3, step);
      evaluate();
      side[sgn] = MeasureValues(m, 0);
      std::copy(savedR.begin(), savedR.end(), r);
      std::copy(savedA.begin(), savedA.end(), A);
    }
    for (int k = 0; k < n; ++k) rows[6 * k + c] = (side[0][k] - side[1][k]) / (2 * h);
  }
  evaluate();
  return rows;
}

}  // namespace mechtest
