#pragma once
// The fixture of the organiser and combination tests: the fixture model is
// loaded, driven along two smooth segment motions by the test study, and
// checked by central differences in time and of Pos.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace kincombtest {

using Vec = std::array<double, 3>;

inline void ExpectMatrixNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  double scale = 1.0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(expected[i]));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol * scale) << what << " element " << i;
}

inline std::array<double, 4> QuatMul(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

inline std::array<double, 4> QuatOf(const Vec& w) {
  const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (angle == 0.0) return {1.0, 0.0, 0.0, 0.0};
  const double s = std::sin(angle / 2.0) / angle;
  return {std::cos(angle / 2.0), s * w[0], s * w[1], s * w[2]};
}

// Constant linear acceleration, constant angular velocity in own axes.
struct AMotion {
  Vec r0, v, a;
  std::array<double, 4> e0;
  Vec w;
};

inline const AMotion kMotions[] = {
    {{0.2, -0.1, 0.4}, {0.3, 0.1, -0.2}, {0.5, -0.4, 0.3}, {0.9, 0.1, -0.3, 0.3}, {0.7, -0.4, 0.9}},
    {{1.3, 0.6, -0.2}, {-0.4, 0.2, 0.1}, {-0.2, 0.6, 0.1}, {0.5, -0.5, 0.5, 0.5}, {-0.3, 1.1, 0.2}},
};

// Small global rotation about axis i applied to row-major axes A (R·A).
inline void RotateGlobally(double A[9], int i, double angle) {
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int col = 0; col < 3; ++col) {
    const double aj = A[3 * j + col], ak = A[3 * k + col];
    A[3 * j + col] = c * aj - s * ak;
    A[3 * k + col] = s * aj + c * ak;
  }
}

inline std::vector<double> Values(const VynKinMeasureBase* m, int level) {
  std::vector<double> out(m->GetDim());
  level == 0 ? m->GetPos(out.data()) : level == 1 ? m->GetVel(out.data()) : m->GetAcc(out.data());
  return out;
}

// The measure's own level after its sub-measures', walks off.
inline void EvaluatePosTree(VynKinMeasureBase* m) {
  for (int32_t i = 0; i < m->GetSourceCount(); ++i) EvaluatePosTree(m->GetSource(i));
  m->EvaluatePos();
}

inline void EvaluateJacobianTree(VynKinMeasureBase* m) {
  for (int32_t i = 0; i < m->GetSourceCount(); ++i) EvaluateJacobianTree(m->GetSource(i));
  m->EvaluateFrameJacobians();
}

class KinCombFixture : public modellibtest::ModelLibModelTest {
 protected:
  void LoadAndMove(const char* model) {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load(model), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
    MoveTo(0.3);
  }

  VynKinMeasureBase* Measure(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    if (object == nullptr || !object->IsKindOf(VynKinMeasureBase::RuntimeClass())) return nullptr;
    return static_cast<VynKinMeasureBase*>(object);
  }

  void MoveTo(double t) {
    double q[14], qd[12], qdd[12];
    for (int k = 0; k < 2; ++k) {
      const AMotion& m = kMotions[k];
      const Vec wt = {m.w[0] * t, m.w[1] * t, m.w[2] * t};
      const auto e = QuatMul(m.e0, QuatOf(wt));
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = m.r0[i] + m.v[i] * t + 0.5 * m.a[i] * t * t;
        qd[6 * k + i] = m.v[i] + m.a[i] * t;
        qd[6 * k + 3 + i] = m.w[i];
        qdd[6 * k + i] = m.a[i];
        qdd[6 * k + 3 + i] = 0.0;
      }
      for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i];
    }
    study_->SetTime(t);
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
    for (int level = 0; level < 3; ++level) {
      ++VynMechObject::EvaluationCounter;
      for (VynMechObject* object : study_->GetAll()) {
        if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
        level == 0 ? object->UpdatePos() : level == 1 ? object->UpdateVel() : object->UpdateAcc();
      }
    }
  }

  // Vel and Acc against central differences in time of Pos and Vel.
  void ExpectRatesEqualDifferences(const char* name, double t) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    const double h = 1e-5;
    MoveTo(t + h);
    const auto posUp = Values(m, 0), velUp = Values(m, 1);
    MoveTo(t - h);
    const auto posDown = Values(m, 0), velDown = Values(m, 1);
    MoveTo(t);
    const int n = m->GetDim();
    std::vector<double> dPos(n), dVel(n);
    for (int k = 0; k < n; ++k) {
      dPos[k] = (posUp[k] - posDown[k]) / (2 * h);
      dVel[k] = (velUp[k] - velDown[k]) / (2 * h);
    }
    ExpectMatrixNear(Values(m, 1).data(), dPos.data(), n, 1e-7, std::string(name) + " Vel");
    ExpectMatrixNear(Values(m, 2).data(), dVel.data(), n, 1e-7, std::string(name) + " Acc");
  }

  // Each frame row against the central difference of Pos when the frame
  // alone is displaced along a global axis or turned about one.
  void ExpectFrameJacobiansEqualDifferences(const char* name) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    const double h = 1e-6;
    const int n = m->GetDim();
    const auto& frames = m->GetDependentFrames();
    for (size_t f = 0; f < frames.size(); ++f) {
      auto* r = const_cast<double*>(frames[f]->GetPosition());
      auto* A = const_cast<double*>(frames[f]->GetAxes());
      const Vec savedR = {r[0], r[1], r[2]};
      std::array<double, 9> savedA;
      std::copy(A, A + 9, savedA.begin());
      std::vector<double> expected(6 * n);
      for (int c = 0; c < 6; ++c) {
        std::vector<double> side[2];
        for (int sgn = 0; sgn < 2; ++sgn) {
          const double step = sgn == 0 ? h : -h;
          if (c < 3)
            r[c] = savedR[c] + step;
          else
            RotateGlobally(A, c - 3, step);
          EvaluatePosTree(m);
          side[sgn] = Values(m, 0);
          std::copy(savedR.begin(), savedR.end(), r);
          std::copy(savedA.begin(), savedA.end(), A);
        }
        for (int k = 0; k < n; ++k) expected[6 * k + c] = (side[0][k] - side[1][k]) / (2 * h);
      }
      EvaluatePosTree(m);
      ExpectMatrixNear(m->GetFrameJacobians() + 6 * n * f, expected.data(), 6 * n, 1e-7,
                       std::string(name) + " frame " + std::to_string(f));
    }
  }

  // Each segment row against the central difference of Pos under the
  // segment's own steps: along the global axes and about its own axes.
  void ExpectSegmentJacobiansEqualDifferences(const char* name) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    m->EvaluateSegmentJacobians();
    const double h = 1e-6;
    const int n = m->GetDim();
    double q[14];
    study_->GetSegs()[0]->GetPosCoords(q);
    study_->GetSegs()[1]->GetPosCoords(q + 7);
    for (int s = 0; s < 2; ++s) {
      std::vector<double> actual(6 * n);
      m->GetSegmentJacobian(study_->GetSegs()[s], actual.data(), 6);
      std::vector<double> expected(6 * n);
      for (int c = 0; c < 6; ++c) {
        std::vector<double> side[2];
        for (int sgn = 0; sgn < 2; ++sgn) {
          double moved[14];
          std::copy(q, q + 14, moved);
          const double step = sgn == 0 ? h : -h;
          if (c < 3) {
            moved[7 * s + c] += step;
          } else {
            Vec axis = {0, 0, 0};
            axis[c - 3] = step;
            const std::array<double, 4> e = {q[7 * s + 3], q[7 * s + 4], q[7 * s + 5], q[7 * s + 6]};
            const auto turned = QuatMul(e, QuatOf(axis));
            std::copy(turned.begin(), turned.end(), moved + 7 * s + 3);
          }
          study_->SetAllPosCoords(moved);
          m->UpdatePos();
          side[sgn] = Values(m, 0);
        }
        for (int k = 0; k < n; ++k) expected[6 * k + c] = (side[0][k] - side[1][k]) / (2 * h);
      }
      study_->SetAllPosCoords(q);
      m->UpdatePos();
      ExpectMatrixNear(actual.data(), expected.data(), 6 * n, 1e-7,
                       std::string(name) + " segment " + std::to_string(s));
    }
  }

  // The records at the frame's segment: one per frame, rows the transposed
  // frame rows; no measure's velocity changes.
  void ExpectForcesAreTransposedRows(const char* name, const char* framePath) {
    VynKinMeasureBase* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    EvaluateJacobianTree(m);
    std::vector<std::vector<double>> before;
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinMeasureBase::RuntimeClass()))
        before.push_back(Values(static_cast<VynKinMeasureBase*>(object), 1));
    const VynRefFrame* frame = static_cast<VynRefFrame*>(Main().FindObject(framePath));
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    m->CollectForceAtPoint(records, frame->GetBaseFrame());
    const auto& frames = m->GetDependentFrames();
    const int n = m->GetDim();
    for (const auto& record : records) {
      EXPECT_EQ(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r->frame == record->frame; }),
                1)
          << name;
      const size_t f = std::find(frames.begin(), frames.end(), record->frame) - frames.begin();
      ASSERT_LT(f, frames.size());
      for (int k = 0; k < n; ++k) {
        const double* row = m->GetFrameJacobians() + (f * n + k) * 6;
        ExpectMatrixNear(record->force.data() + 3 * k, row, 3, 1e-12, std::string(name) + " force");
        ExpectMatrixNear(record->moment.data() + 3 * k, row + 3, 3, 1e-12, std::string(name) + " moment");
      }
    }
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const auto& r) { return r->frame == frame; })) << name;
    std::vector<std::vector<double>> after;
    for (VynMechObject* object : study_->GetAll())
      if (object->IsKindOf(VynKinMeasureBase::RuntimeClass()))
        after.push_back(Values(static_cast<VynKinMeasureBase*>(object), 1));
    EXPECT_EQ(after, before) << name;
  }

  const double* DataOf(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    return value != nullptr ? value->GetData()->GetDoubleData() : nullptr;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

}  // namespace kincombtest
