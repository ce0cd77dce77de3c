// Organisers and combinations of kin_comb.vyn driven through the test
// study: selected components, frame Jacobians as copies of the sub-measures'
// rows, forces at frames, approximate positions; rates against central
// differences in time and Jacobians against central differences of Pos.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinMeasureFunComb.h"
#include "VynModelLib/VynKinMeasureLinComb.h"
#include "VynModelLib/VynKinMeasureNormComb.h"
#include "VynModelLib/VynKinMeasureOrg.h"
#include "VynModelLib/VynKinMeasureProd.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using Vec = std::array<double, 3>;

void ExpectMatrixNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  double scale = 1.0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(expected[i]));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol * scale) << what << " element " << i;
}

std::array<double, 4> QuatMul(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

std::array<double, 4> QuatOf(const Vec& w) {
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

const AMotion kMotions[] = {
    {{0.2, -0.1, 0.4}, {0.3, 0.1, -0.2}, {0.5, -0.4, 0.3}, {0.9, 0.1, -0.3, 0.3}, {0.7, -0.4, 0.9}},
    {{1.3, 0.6, -0.2}, {-0.4, 0.2, 0.1}, {-0.2, 0.6, 0.1}, {0.5, -0.5, 0.5, 0.5}, {-0.3, 1.1, 0.2}},
};

// Small global rotation about axis i applied to row-major axes A (R·A).
void RotateGlobally(double A[9], int i, double angle) {
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int col = 0; col < 3; ++col) {
    const double aj = A[3 * j + col], ak = A[3 * k + col];
    A[3 * j + col] = c * aj - s * ak;
    A[3 * k + col] = s * aj + c * ak;
  }
}

std::vector<double> Values(const VynKinMeasureBase* m, int level) {
  std::vector<double> out(m->GetDim());
  level == 0 ? m->GetPos(out.data()) : level == 1 ? m->GetVel(out.data()) : m->GetAcc(out.data());
  return out;
}

// The measure's own level after its sub-measures', walks off.
void EvaluatePosTree(VynKinMeasureBase* m) {
  for (int32_t i = 0; i < m->GetSourceCount(); ++i) EvaluatePosTree(m->GetSource(i));
  m->EvaluatePos();
}

void EvaluateJacobianTree(VynKinMeasureBase* m) {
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

class KinOrg : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_comb.vyn"); }
};

const char* const kOrganisers[] = {"All", "Pick20", "Pick3", "Mixed", "Nested"};

TEST_F(KinOrg, EntriesFollowMeasureOrganizer) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> entries;
  } cases[] = {
      {"All", {{"One", 0}, {"Three", 0}, {"Three", 1}, {"Three", 2}}},
      {"Pick20", {{"Three", 1}, {"One", 0}}},
      {"Pick3", {{"Three", 2}}},
      {"Mixed", {{"Three", 0}, {"Other", 1}, {"Three", 2}}},
      {"Nested", {{"Other", 1}, {"Pick20", 0}}},
  };
  for (const auto& c : cases) {
    VynKinMeasureBase* m = Measure(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    ASSERT_EQ(m->GetDim(), static_cast<int32_t>(c.entries.size())) << c.name;
    ASSERT_EQ(m->GetEntryCount(), m->GetDim()) << c.name;
    for (int level = 0; level < 3; ++level) {
      const auto values = Values(m, level);
      for (size_t i = 0; i < c.entries.size(); ++i) {
        VynKinMeasureBase* source = Measure(c.entries[i].first);
        EXPECT_EQ(m->GetKinMeasure(static_cast<int32_t>(i)), source) << c.name << " entry " << i;
        EXPECT_EQ(values[i], Values(source, level)[c.entries[i].second]) << c.name << " entry " << i;
      }
    }
  }
}

TEST_F(KinOrg, FrameJacobiansAreTheSubMeasuresRowsOrZero) {
  for (const char* name : kOrganisers) {
    VynKinMeasureBase* m = Measure(name);
    EvaluateJacobianTree(m);
    const int n = m->GetDim();
    const auto& frames = m->GetDependentFrames();
    for (size_t f = 0; f < frames.size(); ++f) {
      for (int k = 0; k < n; ++k) {
        const VynKinMeasureBase* source = m->GetKinMeasure(k);
        const int h = m->GetKinMeasureIndexArr()->GetData()->At(k);
        const auto& own = source->GetDependentFrames();
        const auto at = std::find(own.begin(), own.end(), frames[f]);
        double expected[6] = {};
        if (at != own.end())
          std::copy_n(source->GetFrameJacobians() + ((at - own.begin()) * source->GetDim() + h) * 6, 6, expected);
        ExpectMatrixNear(m->GetFrameJacobians() + (f * n + k) * 6, expected, 6, 0.0,
                         std::string(name) + " frame " + std::to_string(f) + " entry " + std::to_string(k));
      }
    }
  }
  // Mixed has a zero row for each frame its entry's measure lacks.
  VynKinMeasureBase* mixed = Measure("Mixed");
  EXPECT_EQ(mixed->GetDependentFrames().size(), 3u);
}

TEST_F(KinOrg, JacobiansEqualCentralDifferences) {
  for (const char* name : kOrganisers) {
    ExpectFrameJacobiansEqualDifferences(name);
    ExpectSegmentJacobiansEqualDifferences(name);
  }
}

TEST_F(KinOrg, RatesEqualCentralDifferencesInTime) {
  for (const char* name : kOrganisers) ExpectRatesEqualDifferences(name, 0.3);
}

// One and Three both depend on Seg2.M1: one merged record whose rows are
// the transposed frame rows of the organiser; every velocity as before.
TEST_F(KinOrg, ForcesAtAFrameMergeAndLeaveVelocitiesAlone) {
  for (const char* name : {"All", "Nested"}) ExpectForcesAreTransposedRows(name, "Seg2.M1");
}

// The azimuth of a spherical measure is continued towards its approximate
// position: a value pushed through the organiser moves it by whole turns.
TEST_F(KinOrg, SetApproxPosReachesTheSelectedComponent) {
  auto* org = static_cast<VynKinMeasure*>(Measure("OverSph"));
  VynKinMeasureBase* sph = Measure("Sph");
  const auto before = Values(sph, 0);
  const double turns = 6.0 * 3.141592653589793;
  org->SetApproxPos(before[1] + turns, 1);
  ++VynMechObject::EvaluationCounter;
  sph->UpdatePos();
  const auto after = Values(sph, 0);
  EXPECT_NEAR(after[1], before[1] + turns, 1e-12);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
}

// An owner (a joint, a driver) that fills the entries itself.
class AOwnerFilledOrg : public VynKinMeasureOrg {
 public:
  AOwnerFilledOrg(VynFolder* owner, const char* name, VynKinMeasureBase* measure, bool claim)
      : VynKinMeasureOrg(owner, ACollectedStr(name),
                         AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                                           AMemberAttributes::Normal)) {
    if (claim) AddKinMeasure(measure);
    // As if the model had assigned both: an organiser entry outside the
    // components and the index array.
    const int32_t one[] = {1, -2};
    GetMeasureOrganizer()->GetData()->SetDimensions(one);
    GetMeasureOrganizer()->GetData()->SetAt(9, 0);
    GetMeasureOrganizer()->SetCodeInitialisationKind(3);
    GetKinMeasureIndexArr()->SetCodeInitialisationKind(3);
  }
};

TEST_F(KinOrg, EntriesFilledByTheOwnerIgnoreMeasureOrganizer) {
  VynKinMeasureBase* three = Measure("Three");
  auto* owned = new AOwnerFilledOrg(&Main(), "Owned", three, true);
  owned->SetKinMeasureCount(2);
  owned->SetKinMeasure(three, 2, 0);
  owned->SetKinMeasure(three, 0, 1);
  EXPECT_EQ(loadtest::ThrownHeader([&] {
              owned->DoLoad_LookUpDependencies();
              owned->CollectKinMeasures();
            }),
            "");
  owned->ComputeDimension();
  owned->AfterLoad();
  owned->UpdatePos();
  const auto values = Values(three, 0);
  const double expected[2] = {values[2], values[0]};
  ExpectMatrixNear(Values(owned, 0).data(), expected, 2, 0.0, "owned");
  // Collected entries with an assigned index array are refused.
  auto* collected = new AOwnerFilledOrg(&Main(), "Collected", three, false);
  const std::string header = loadtest::ThrownHeader([&] { collected->DoLoad_LookUpDependencies(); });
  EXPECT_NE(header.find("'KinMeasureIndexArr' cannot be initialized without 'KinMeasureArr' also being set"),
            std::string::npos)
      << header;
}

class KinNormFunProd : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_comb.vyn"); }

  // Seg2 unturned at r with velocity rDot and acceleration rDDot; Seg1 at
  // rest at the origin.
  void PlaceSeg2(const Vec& r, const Vec& rDot, const Vec& rDDot) {
    const double q[14] = {0, 0, 0, 1, 0, 0, 0, r[0], r[1], r[2], 1, 0, 0, 0};
    const double qd[12] = {0, 0, 0, 0, 0, 0, rDot[0], rDot[1], rDot[2], 0, 0, 0};
    const double qdd[12] = {0, 0, 0, 0, 0, 0, rDDot[0], rDDot[1], rDDot[2], 0, 0, 0};
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
    for (const char* name : {"Other", "Norm", "NormOrder1", "NormOffset"}) {
      VynKinMeasureBase* m = Measure(name);
      m->UpdatePos();
      m->UpdateVel();
      m->UpdateAcc();
    }
  }
};

const char* const kNormFunProd[] = {"Norm", "NormGeneral", "Fun", "Prod"};

TEST_F(KinNormFunProd, NormsOfKnownPoints) {
  PlaceSeg2({3.0, 4.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  EXPECT_NEAR(Values(Measure("Norm"), 0)[0], 5.0, 1e-15);
  EXPECT_NEAR(Values(Measure("Norm"), 1)[0], 0.6, 1e-15);
  // Order 1: the weighted sum plus (n - 1)·o.
  EXPECT_NEAR(Values(Measure("NormOrder1"), 0)[0], 0.2 * 3.0 - 0.3 * 4.0 + 2 * 0.5, 1e-15);
  EXPECT_NEAR(Values(Measure("NormOrder1"), 1)[0], 0.2, 1e-15);
  // All inputs zero: √n·|o| − o, and without offset no finite velocity.
  PlaceSeg2({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
  EXPECT_NEAR(Values(Measure("NormOffset"), 0)[0], std::sqrt(3.0) * 0.4 - 0.4, 1e-15);
  EXPECT_EQ(Values(Measure("Norm"), 0)[0], 0.0);
  EXPECT_FALSE(std::isfinite(Values(Measure("Norm"), 1)[0]));
}

TEST_F(KinNormFunProd, RatesEqualCentralDifferencesInTime) {
  for (const char* name : kNormFunProd) ExpectRatesEqualDifferences(name, 0.3);
}

TEST_F(KinNormFunProd, JacobiansEqualCentralDifferences) {
  for (const char* name : kNormFunProd) {
    ExpectFrameJacobiansEqualDifferences(name);
    ExpectSegmentJacobiansEqualDifferences(name);
  }
}

// Fa(x) = 0.1 + 0.5 x + 0.3 x²; the empty entry passes its component on;
// Fb of 4 coefficients is cubic.
TEST_F(KinNormFunProd, FunctionsOfOneComponentAndEmptyEntries) {
  VynKinMeasureBase* fun = Measure("Fun");
  const auto x = Values(Measure("Three"), 0), v = Values(Measure("Three"), 1), a = Values(Measure("Three"), 2);
  const double fb[3] = {-0.2 + x[2] + 0.4 * x[2] * x[2] * x[2], (1.0 + 1.2 * x[2] * x[2]) * v[2],
                        (1.0 + 1.2 * x[2] * x[2]) * a[2] + 2.4 * x[2] * v[2] * v[2]};
  const double expected[3][3] = {
      {0.1 + 0.5 * x[0] + 0.3 * x[0] * x[0], x[1], fb[0]},
      {(0.5 + 0.6 * x[0]) * v[0], v[1], fb[1]},
      {(0.5 + 0.6 * x[0]) * a[0] + 0.6 * v[0] * v[0], a[1], fb[2]},
  };
  for (int level = 0; level < 3; ++level)
    ExpectMatrixNear(Values(fun, level).data(), expected[level], 3, 1e-14, "level " + std::to_string(level));
  EXPECT_EQ(Values(fun, 0)[1], x[1]);
}

// Every output component is x[0]·f with f the interpolation's first value,
// whatever the further rows of Data hold.
TEST_F(KinNormFunProd, AProductGivesTheSameValueInEveryComponent) {
  VynKinMeasureBase* prod = Measure("Prod");
  ASSERT_EQ(prod->GetDim(), 2);
  for (int level = 0; level < 3; ++level) {
    const auto values = Values(prod, level);
    EXPECT_EQ(values[0], values[1]) << level;
  }
  EXPECT_NE(Values(prod, 0)[0], 0.0);
}

TEST_F(KinNormFunProd, AProductOutsideItsTimesFailsItsStep) {
  VynKinMeasureBase* prod = Measure("Prod");
  study_->SetTime(3.5);
  const std::string header = loadtest::ThrownHeader([&] { prod->EvaluatePos(); });
  EXPECT_NE(header.find("Time, 't', has an invalid value for this interpolation"), std::string::npos) << header;
  EXPECT_TRUE(VynMechObject::DependencyWalkOn);
}

TEST_F(KinNormFunProd, ProductNoticesComeWithTheLoad) {
  for (const char* text :
       {"Please use VynKinMeasureLinComb, which now offers the same functionality. VynKinMeasureProd "
        "was an experimental class introduced in Osmira v7.2 Beta.",
        "initialization of OutDim was previously (v.5.x) not needed in all cases",
        "The time array T must have at least two elements for a proper interpolation. A constant "
        "function will be used instead"})
    EXPECT_NE(output_.find(text), std::string::npos) << text;
  EXPECT_EQ(Measure("ProdOnePoint")->GetDim(), 1);
  EXPECT_EQ(Values(Measure("ProdOnePoint"), 0)[0], 0.5 * Values(Measure("Three"), 0)[0]);
}

// Every combination answers an approximate position with its own warning
// and leaves its sub-measures alone; the organiser passes it on instead.
TEST_F(KinNormFunProd, CombinationsDoNotPushApproximatePositions) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"Norm", "this is not possible in VynKinMeasureNormComb"},
               {"Fun", "this is not possible in VynKinMeasureFunComb1"},
               {"Prod", "this is not possible in VynKinMeasureProd"}};
  VynKinMeasureBase* sph = Measure("Sph");
  for (const auto& c : cases) {
    auto* m = static_cast<VynKinMeasureCombBase*>(Measure(c.name));
    EXPECT_STREQ(m->ApproxPosNotSetText(), c.text);
    const auto before = Values(sph, 0);
    m->SetApproxPos(before[1] + 12.0, 0);
    ++VynMechObject::EvaluationCounter;
    sph->UpdatePos();
    EXPECT_EQ(Values(sph, 0), before) << c.name;
  }
  EXPECT_STREQ(static_cast<VynKinMeasureCombBase*>(Measure("All"))->ApproxPosNotSetText(), "");
}

class KinLinComb : public KinCombFixture {
 protected:
  void SetUp() override { LoadAndMove("kin_lincomb.vyn"); }

  // The values of a quadratic polynomial per output at t (PolyCoef rows).
  std::vector<double> Poly(const char* function, double t) {
    const VynValue* value = AsVynValue(Main().FindObject((std::string(function) + ".PolyCoef").c_str()));
    const int rows = value->GetData()->GetDimension(0);
    const double* c = value->GetData()->GetDoubleData();
    std::vector<double> out(rows);
    for (int r = 0; r < rows; ++r) out[r] = c[3 * r] + c[3 * r + 1] * t + c[3 * r + 2] * t * t;
    return out;
  }
};

struct ACombCase {
  const char* name;
  const char* coefFun;
  const char* constFun;
  bool quadratic;
  bool organised;
};

const ACombCase kCombinations[] = {
    {"Lin", nullptr, nullptr, false, false},
    {"LinTime", "LinTimeCoef", "LinTimeConst", false, false},
    {"LinConstFun", nullptr, "LinTimeConst", false, false},
    {"Quad", nullptr, nullptr, true, false},
    {"QuadTime", "QuadTimeCoef", nullptr, true, false},
    {"QuadDefault", nullptr, nullptr, true, false},
    {"QuadOrg", nullptr, nullptr, true, true},
    {"QuadOrgTensor", nullptr, nullptr, true, false},
    {"LinNested", nullptr, nullptr, false, false},
};

// d + C·x + Σ Q x x + Σ s x[o] x from the members and the sub-measures'
// positions, time functions included.
TEST_F(KinLinComb, PositionsEqualADirectEvaluation) {
  for (double t : {0.3, 1.1}) {
    MoveTo(t);
    for (const ACombCase& c : kCombinations) {
      VynKinMeasureBase* m = Measure(c.name);
      ASSERT_NE(m, nullptr) << c.name;
      std::vector<double> x;
      for (int32_t s = 0; s < m->GetSourceCount(); ++s) {
        const auto values = Values(m->GetSource(s), 0);
        x.insert(x.end(), values.begin(), values.end());
      }
      const size_t n = x.size();
      const int dim = m->GetDim();
      const std::string at = std::string(c.name) + ".";
      std::vector<double> C(DataOf(at + "Coef"), DataOf(at + "Coef") + dim * n);
      std::vector<double> d(DataOf(at + "Const"), DataOf(at + "Const") + dim);
      if (c.coefFun != nullptr) {
        const auto f = Poly(c.coefFun, t);
        for (size_t e = 0; e < C.size(); ++e) C[e] += f[e];
      }
      if (c.constFun != nullptr) {
        const auto f = Poly(c.constFun, t);
        for (int k = 0; k < dim; ++k) d[k] += f[k];
      }
      std::vector<double> expected(dim);
      for (int k = 0; k < dim; ++k) {
        double sum = d[k];
        for (size_t j = 0; j < n; ++j) sum += C[k * n + j] * x[j];
        if (c.quadratic) {
          const double* Q = DataOf(at + "CoefQuadTensor");
          for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) sum += Q[(k * n + i) * n + j] * x[i] * x[j];
        }
        if (c.organised) {
          const VynValue* org = AsVynValue(Main().FindObject((at + "CoefMeasureOrg").c_str()));
          const double* scale = DataOf(at + "CoefMeasureScaleFactors");
          for (size_t i = 0; i < n; ++i) {
            const int o = org->GetData()->GetIntData()[k * n + i];
            if (o >= 0) sum += scale[k * n + i] * x[o] * x[i];
          }
        }
        expected[k] = sum;
      }
      ExpectMatrixNear(Values(m, 0).data(), expected.data(), dim, 1e-14,
                       std::string(c.name) + " at " + std::to_string(t));
    }
  }
}

TEST_F(KinLinComb, RatesEqualCentralDifferencesInTime) {
  for (const ACombCase& c : kCombinations) ExpectRatesEqualDifferences(c.name, 0.3);
}

TEST_F(KinLinComb, JacobiansEqualCentralDifferences) {
  for (const ACombCase& c : kCombinations) {
    EXPECT_GE(Measure(c.name)->GetDependentFrames().size(), 2u) << c.name;
    ExpectFrameJacobiansEqualDifferences(c.name);
    ExpectSegmentJacobiansEqualDifferences(c.name);
  }
}

TEST_F(KinLinComb, ForcesAtAFrameAreTheTransposedRows) {
  for (const char* name : {"Lin", "Quad", "LinNested"}) ExpectForcesAreTransposedRows(name, "Seg2.M1");
}

// The deprecated organised terms and the equivalent tensor agree at every
// level and in the frame Jacobians.
TEST_F(KinLinComb, OrganisedTermsAgreeWithTheEquivalentTensor) {
  VynKinMeasureBase* org = Measure("QuadOrg");
  VynKinMeasureBase* tensor = Measure("QuadOrgTensor");
  for (int level = 0; level < 3; ++level)
    ExpectMatrixNear(Values(org, level).data(), Values(tensor, level).data(), 2, 1e-14, "level");
  EvaluateJacobianTree(org);
  EvaluateJacobianTree(tensor);
  ASSERT_EQ(org->GetDependentFrames(), tensor->GetDependentFrames());
  ExpectMatrixNear(org->GetFrameJacobians(), tensor->GetFrameJacobians(),
                   static_cast<int>(org->GetDependentFrames().size()) * 2 * 6, 1e-14, "rows");
}

// Pushing an approximate position warns and changes nothing below.
TEST_F(KinLinComb, CombinationsDoNotPushApproximatePositions) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"Lin", "this is not possible in VynKinMeasureLinComb"},
               {"Quad", "This is not possible in VynKinMeasureQuadComb objects"}};
  for (const auto& c : cases) {
    auto* m = static_cast<VynKinMeasureCombBase*>(Measure(c.name));
    EXPECT_STREQ(m->ApproxPosNotSetText(), c.text);
    const auto before = Values(Measure("Three"), 0);
    m->SetApproxPos(3.0, 1);
    EXPECT_EQ(Values(Measure("Three"), 0), before) << c.name;
  }
}

// Without Coef, tensor and time functions: Const, at rest.
TEST_F(KinLinComb, AQuadraticCombinationOfDefaultsIsItsConstant) {
  VynKinMeasureBase* m = Measure("QuadDefault");
  EXPECT_EQ(Values(m, 0), std::vector<double>{0.7});
  EXPECT_EQ(Values(m, 1), std::vector<double>{0.0});
  EXPECT_EQ(Values(m, 2), std::vector<double>{0.0});
  EXPECT_EQ(DataAt("QuadDefault.CoefQuadTensor").substr(0, 18), "VynFloat[1][3][3] ");
}

class KinCombLoad : public modellibtest::ModelLibModelTest {
 protected:
  std::string LoadCase(int number) {
    std::string header;
    output_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        app_.LoadModel(nullptr, loadtest::ModelPath("kin_comb_errors.vyn"), "-def CASE=" + std::to_string(number));
      });
    });
    return header;
  }
};

// Each case of kin_comb_errors.vyn stops the load with its message, on the
// member or measure it names.
TEST_F(KinCombLoad, DimensionErrorsStopTheLoad) {
  const char* const kConstText =
      "The number of elements in the constant vector (named Const*) must match the number of components in the new "
      "measure, i.e., the number of rows in 'Coef' (there are 2 components in the output measure)";
  const struct {
    int number;
    const char* object;
    const char* text;
  } cases[] = {
      {1, "'Bad'", "Wrong values in 'MeasureOrganizer"},
      {2, "'Bad'", "Wrong values in 'MeasureOrganizer"},
      {3, "'Bad.OutDim'", "Numerical value of 'OutDim' is out of range :  [1..Inf["},
      {4, "'Bad.Coef'",
       "The number of columns in the coefficient matrices (named Coef*) must match the number of "
       "components in the sub-measures (there are 4 components in 2 sub-measures)"},
      {5, "'Bad.Coef'",
       "The number of rows in the coefficient matrices (named Coef*) must match the number of "
       "components in the new measure (there are 2 components in the output measure)"},
      {6, "'Bad.Const'", kConstText},
      {7, "'Bad.CoefTimeFun'",
       "The number of elements returned by the function 'CoefTimeFun' must match the number "
       "of components in the 'Coef' matrix (2 by 4, or in total 8)"},
      {8, "'Bad.ConstTimeFun'", kConstText},
      // The language refuses a two-dimensional tensor before the measure sees it.
      {9, "Operator '='", "Illegal operation for given argument types  :  'VynFloat[ ][ ][ ]' '=' 'VynFloat[2][2]'"},
      {10, "'Bad.CoefQuadTensor'",
       "The number of matrices inside the coefficient tensor must match the number of "
       "components in the new measure (there are 2 components in the output measure)"},
      {11, "'Bad.CoefQuadTensor'",
       "The matrices inside the coefficient tensor must be square and the dimension must "
       "match the number of components in the sub-measures (there are 4 components in 2 "
       "sub-measures)"},
      {12, "'Bad.CoefMeasureOrg'", "Numerical value of 'CoefMeasureOrg' is out of range :  ]-Inf..3]"},
      {13, "'Bad.CoefMeasureScaleFactors'",
       "The number of rows in the coefficient matrices (named Coef*) must match the "
       "number of components in the new measure (there are 1 components in the output "
       "measure)"},
      {14, "'Bad.Order'", "The 'Order', must be a non-zero number"},
      {15, "'Bad.Weight'",
       "The number of elements in the weight vector, 'Weight', must match the number of components in the input "
       "measures (there are 4 components in the 2 input measures)"},
      {16, "'Bad.Functions'",
       "The number of input measures must match the number of functions provide by pointers to the 'Functions' "
       "member."},
      {17, "'Bad.Functions'",
       "The function of entry 1 of 'Functions' gives 2 values; each function must give exactly one value"},
      {18, "'Bad.OutDim'", "Numerical value of 'OutDim' is out of range :  [1..Inf["},
      {19, "'Bad'",
       "The order of the B-spline interpolation must be at least 4 for a kinematic driver (BsplineOrder>=4)."},
      {20, "'Bad'", "'BsplineOrder' can only be set for Type=Bspline."},
      {21, "'Bad'", "The order of the B-spline interpolation cannot exceed the number of data points."},
      {22, "'Bad.Coef'",
       "The number of columns in the coefficient matrix, 'Coef', must match the number of components in the "
       "sub-measures (there are 3 components in 1 sub-measures)"},
      {23, "'Bad.Coef'",
       "The number of rows in the coefficient matrix, 'Coef', must match the number of components in the new measure "
       "(there are 2 components in the output measure)"},
      {24, "'Bad.Const'",
       "The number of elements in the constant vector, 'Const', must match the number of components in the new "
       "measure, i.e., the number of rows in 'Coef' (there are 1 components in the output measure)"},
      {25, "'Bad.T'", "An empty parameter array, T, is not allowed for an interpolation"},
      {26, "'Bad.Data'",
       "The matrix must contain the same number of columns as T has elements, i.e., data points and time must match"},
      {27, "'Bad.Data'", "The matrix must contain the same number of rows as there are coordinates to be driven"},
      {28, "'Bad'", "Parameter values are not monotonically increasing."},
  };
  for (const auto& c : cases) {
    const std::string header = LoadCase(c.number);
    EXPECT_NE(header.find(c.text), std::string::npos) << c.number << ": " << header;
    EXPECT_NE(header.find(c.object), std::string::npos) << c.number << ": " << header;
  }
}

}  // namespace
