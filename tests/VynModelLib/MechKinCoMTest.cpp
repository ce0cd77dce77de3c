// Centre-of-mass measures of kin_com.vyn: the closed-form example, which
// segments are gathered and how often, rates against central differences in
// time and segment Jacobians against central differences under segment
// steps, and the load errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinCoM.h"
#include "VynModelLib/VynSeg.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using mechtest::Quat;
using mechtest::QuatMul;
using mechtest::QuatOf;

void ExpectNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol) << what << " element " << i;
}

class KinCoM : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("kin_com.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
  }

  VynKinCoM* Measure(const char* name) { return static_cast<VynKinCoM*>(Main().FindObject(name)); }
  size_t SegCount() const { return study_->GetSegs().size(); }

  // Segment k: r = r0 + v t + a t²/2 and e = e0 ⊗ exp(w t / 2), with
  // numbers made from k.
  void MoveTo(double t) {
    const size_t n = SegCount();
    std::vector<double> q(7 * n), qd(6 * n), qdd(6 * n);
    for (size_t k = 0; k < n; ++k) {
      const double x = 0.3 * static_cast<double>(k + 1);
      const double r0[3] = {x, -0.5 * x, 0.2}, v[3] = {0.1, x, -0.3}, a[3] = {-0.4, 0.2, x};
      const double w[3] = {0.5 - x, 0.3, 0.8 * x};
      const mechtest::Vec wt = {w[0] * t, w[1] * t, w[2] * t};
      const Quat e = QuatMul({std::cos(x), 0.0, std::sin(x), 0.0}, QuatOf(wt));
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = r0[i] + v[i] * t + 0.5 * a[i] * t * t;
        qd[6 * k + i] = v[i] + a[i] * t;
        qd[6 * k + 3 + i] = w[i];
        qdd[6 * k + i] = a[i];
        qdd[6 * k + 3 + i] = 0.0;
      }
      for (int i = 0; i < 4; ++i) q[7 * k + 3 + i] = e[i];
    }
    study_->SetTime(t);
    study_->SetAllPosCoords(q.data());
    study_->SetAllVelCoords(qd.data());
    study_->SetAllAccCoords(qdd.data());
  }

  static std::array<double, 3> Level(VynKinCoM* m, int level) {
    std::array<double, 3> out{};
    level == 0 ? m->GetPos(out.data()) : level == 1 ? m->GetVel(out.data()) : m->GetAcc(out.data());
    return out;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

const char* const kMeasures[] = {"Example", "Twice", "FolderRef", "Mixed", "Settings"};

TEST_F(KinCoM, MassesOneAndThreeAtZeroAndFourGiveThree) {
  // Every segment unturned at rest: A at the origin, B at (4, 0, 0).
  std::vector<double> q(7 * SegCount(), 0.0), zero(6 * SegCount(), 0.0);
  for (size_t k = 0; k < SegCount(); ++k) {
    q[7 * k + 3] = 1.0;
    if (study_->GetSegs()[k] == Main().FindObject("B")) q[7 * k] = 4.0;
  }
  study_->SetAllPosCoords(q.data());
  study_->SetAllVelCoords(zero.data());
  study_->SetAllAccCoords(zero.data());
  for (const char* name : {"Example", "Twice", "Settings"}) {
    VynKinCoM* m = Measure(name);
    m->UpdatePos();
    const double expected[3] = {3.0, 0.0, 0.0};
    ExpectNear(Level(m, 0).data(), expected, 3, 1e-15, name);
    // The time moment of a step writes the total mass.
    EXPECT_TRUE(m->OnEvaluationMoment(AMemberAttributes::TimeVar));
    EXPECT_EQ(DataAt((std::string(name) + ".MassTotal").c_str()), "VynFloat 4.0") << name;
    EXPECT_EQ(m->GetDim(), 3);
  }
}

TEST_F(KinCoM, EverySegmentFoundCountsOnceInTheOrderReached) {
  const struct {
    const char* name;
    const char* segNames;
    double mass;
  } cases[] = {
      {"Example", "VynString[2] {\"Main.A\", \"Main.B\"}", 4.0},
      {"Twice", "VynString[2] {\"Main.A\", \"Main.B\"}", 4.0},
      {"FolderRef", "VynString[2] {\"Main.Limbs.L1\", \"Main.Limbs.L2\"}", 2.5},
      {"Mixed", "VynString[4] {\"Main.C\", \"Main.Limbs.L1\", \"Main.Limbs.L2\", \"Main.Mixed.Own\"}", 4.7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataAt((std::string(c.name) + ".SegNames").c_str()), c.segNames) << c.name;
    EXPECT_DOUBLE_EQ(Measure(c.name)->GetTotalMass(), c.mass) << c.name;
    EXPECT_EQ(Measure(c.name)->GetDependentFrames().size(), Measure(c.name)->GetGatheredSegments().size());
  }
}

TEST_F(KinCoM, RatesEqualCentralDifferencesInTime) {
  const double t = 0.4, h = 1e-5;
  for (const char* name : kMeasures) {
    VynKinCoM* m = Measure(name);
    std::array<double, 3> side[2][2];
    for (int s = 0; s < 2; ++s) {
      MoveTo(s == 0 ? t + h : t - h);
      m->UpdatePos();
      m->UpdateVel();
      side[s][0] = Level(m, 0);
      side[s][1] = Level(m, 1);
    }
    MoveTo(t);
    m->UpdatePos();
    m->UpdateVel();
    m->UpdateAcc();
    double dPos[3], dVel[3];
    for (int i = 0; i < 3; ++i) {
      dPos[i] = (side[0][0][i] - side[1][0][i]) / (2 * h);
      dVel[i] = (side[0][1][i] - side[1][1][i]) / (2 * h);
    }
    ExpectNear(Level(m, 1).data(), dPos, 3, 1e-8, std::string(name) + " Vel");
    ExpectNear(Level(m, 2).data(), dVel, 3, 1e-8, std::string(name) + " Acc");
  }
}

// Each segment's rows equal the central difference of Pos under the
// segment's own steps: along the global axes and about its own axes.
TEST_F(KinCoM, SegmentJacobiansEqualDifferencesUnderSegmentSteps) {
  MoveTo(0.4);
  const double h = 1e-6;
  const size_t n = SegCount();
  for (const char* name : kMeasures) {
    VynKinCoM* m = Measure(name);
    m->UpdatePos();
    m->UpdateVel();
    // The rows equal those of the measure base's unit steps.
    m->VynKinMeasureReal::EvaluateFrameJacobians();
    const size_t count = 18 * m->GetFrameCount();
    const std::vector<double> steps(m->GetFrameJacobians(), m->GetFrameJacobians() + count);
    m->EvaluateFrameJacobians();
    for (size_t i = 0; i < count; ++i) EXPECT_NEAR(m->GetFrameJacobians()[i], steps[i], 1e-14) << name << " " << i;
    m->EvaluateSegmentJacobians();
    for (size_t s = 0; s < n; ++s) {
      VynSeg* seg = study_->GetSegs()[s];
      double actual[18];
      m->GetSegmentJacobian(seg, actual, 6);
      const std::vector<double> expected = mechtest::SegmentRowsByDifferences(*study_, m, int(s), h);
      for (int c = 0; c < 6; ++c)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(actual[6 * k + c], expected[6 * k + c], 1e-8)
              << name << " segment " << s << " row " << k << " column " << c;
    }
  }
}

class KinCoMLoad : public modellibtest::ModelLibModelTest {};

TEST_F(KinCoMLoad, MasslessOrMissingSegmentsStopTheLoad) {
  EXPECT_NE(Load("kin_com_massless.vyn").find("The total mass of all segments must be positive"), std::string::npos);
  const std::string header = Load("kin_com_empty.vyn");
  EXPECT_NE(header.find("VynSeg"), std::string::npos) << header;
}

}  // namespace
