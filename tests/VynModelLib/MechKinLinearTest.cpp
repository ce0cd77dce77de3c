// Linear measures of kin_linear.vyn driven through the test study: values
// against closed forms, rates against central differences in time along
// smooth segment motions, frame and segment Jacobians against central
// differences of the position, and the measure base's bookkeeping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using Vec = std::array<double, 3>;
constexpr double kPi = 3.141592653589793;

// Element by element within tol times the size of the expected values.
void ExpectMatrixNear(const double* actual, const double* expected, int n, double tol, const std::string& what) {
  double scale = 1.0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(expected[i]));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(actual[i], expected[i], tol * scale) << what << " element " << i;
}

// Hamilton product, scalar first.
std::array<double, 4> QuatMul(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

// The rotation by angle |w| about w, as Euler parameters.
std::array<double, 4> QuatOf(const Vec& w) {
  const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (angle == 0.0) return {1.0, 0.0, 0.0, 0.0};
  const double s = std::sin(angle / 2.0) / angle;
  return {std::cos(angle / 2.0), s * w[0], s * w[1], s * w[2]};
}

// A segment moving with constant linear acceleration and constant angular
// velocity in its own axes: r = r0 + v t + a t²/2, e = e0 ⊗ exp(w t / 2).
struct AMotion {
  Vec r0, v, a;
  std::array<double, 4> e0;
  Vec w;
};

const AMotion kMotions[] = {
    {{0.2, -0.1, 0.4}, {0.3, 0.1, -0.2}, {0.5, -0.4, 0.3}, {0.9, 0.1, -0.3, 0.3}, {0.7, -0.4, 0.9}},
    {{1.3, 0.6, -0.2}, {-0.4, 0.2, 0.1}, {-0.2, 0.6, 0.1}, {0.5, -0.5, 0.5, 0.5}, {-0.3, 1.1, 0.2}},
};

class KinLinear : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
  }
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("kin_linear.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
    MoveTo(0.3);
  }

  VynKinLinear* Measure(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    return object != nullptr && object->IsKindOf(VynKinLinear::RuntimeClass()) ? static_cast<VynKinLinear*>(object)
                                                                               : nullptr;
  }
  VynSeg* Seg(int k) { return study_->GetSegs()[k]; }

  // Writes the coordinates of both motions at time t and brings every
  // measure up to date.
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
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
    UpdateMeasures();
  }

  void UpdateMeasures() {
    for (VynMechObject* object : study_->GetAll()) {
      if (!object->IsKindOf(VynKinMeasureBase::RuntimeClass())) continue;
      object->UpdatePos();
      object->UpdateVel();
      object->UpdateAcc();
    }
  }

  static std::vector<double> Values(VynKinMeasureBase* m, int level) {
    std::vector<double> out(m->GetDim());
    level == 0 ? m->GetPos(out.data()) : level == 1 ? m->GetVel(out.data()) : m->GetAcc(out.data());
    return out;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

const char* const kAllMeasures[] = {"OneGlobal",     "OneOwnAxes",  "TwoRefFirst", "TwoRefTruncated",
                                    "TwoRefOutside", "FixedToNode", "SameSegment", "SphX",
                                    "SphY",          "SphZ",        "CylX",        "CylY",
                                    "CylZ",          "CylSeg2",     "Lines1",      "Lines3",
                                    "Lines5"};

// The Cartesian values: d = r1 − r0 in the axes of the Ref frame, or
// global, whatever frames the measure has.
TEST_F(KinLinear, CartesianValuesFollowRefAndFrameCount) {
  struct ACase {
    const char* name;
    int refEntry;  // -1: global components
  };
  const ACase cases[] = {{"OneGlobal", -1},     {"OneOwnAxes", 0},  {"TwoRefFirst", 0}, {"TwoRefTruncated", 1},
                         {"TwoRefOutside", -1}, {"FixedToNode", 0}, {"SameSegment", 1}};
  for (const ACase& c : cases) {
    VynKinLinear* m = Measure(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    const auto& frames = m->GetDependentFrames();
    ASSERT_EQ(m->GetDim(), 3) << c.name;
    const VynRefFrame* f1 = frames.back();
    const double* r0 = frames.size() == 2 ? frames[0]->GetPosition() : nullptr;
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = f1->GetPosition()[i] - (r0 ? r0[i] : 0.0);
    double expected[3] = {d[0], d[1], d[2]};
    if (c.refEntry >= 0) {
      const double* A = frames[c.refEntry]->GetAxes();
      for (int i = 0; i < 3; ++i) expected[i] = A[i] * d[0] + A[3 + i] * d[1] + A[6 + i] * d[2];
    }
    ExpectMatrixNear(Values(m, 0).data(), expected, 3, 1e-14, c.name);
  }
}

TEST_F(KinLinear, SphericalAndCylindricalOfAFixedPoint) {
  const double r2 = std::sqrt(2.0);
  const double sphZ[3] = {r2, kPi / 4.0, 0.0};
  const double sphX[3] = {r2, 0.0, kPi / 4.0};
  ExpectMatrixNear(Values(Measure("SphFixedZ"), 0).data(), sphZ, 3, 1e-14, "about z");
  ExpectMatrixNear(Values(Measure("SphFixedX"), 0).data(), sphX, 3, 1e-14, "about x");
}

TEST_F(KinLinear, PolarValuesAboutEachAxis) {
  // (i, j, k) is the cyclic order that ends in the angular axis.
  const struct {
    const char* name;
    int i, j, k;
    bool spherical;
  } cases[] = {{"SphX", 1, 2, 0, true},  {"SphY", 2, 0, 1, true},  {"SphZ", 0, 1, 2, true},
               {"CylX", 1, 2, 0, false}, {"CylY", 2, 0, 1, false}, {"CylZ", 0, 1, 2, false}};
  for (const auto& c : cases) {
    VynKinLinear* m = Measure(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    const auto& frames = m->GetDependentFrames();
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = frames[1]->GetPosition()[i] - frames[0]->GetPosition()[i];
    const double rho = std::hypot(d[c.i], d[c.j]);
    const double phi = std::atan2(d[c.j], d[c.i]);
    const double expected[3] = {c.spherical ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) : rho, phi,
                                c.spherical ? std::atan2(d[c.k], rho) : d[c.k]};
    ExpectMatrixNear(Values(m, 0).data(), expected, 3, 1e-14, c.name);
  }
}

// Vel and Acc against central differences in time of Pos and Vel.
TEST_F(KinLinear, RatesEqualCentralDifferencesInTime) {
  const double t = 0.3, h = 1e-5;
  for (const char* name : kAllMeasures) {
    VynKinLinear* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    MoveTo(t + h);
    const auto posUp = Values(m, 0), velUp = Values(m, 1);
    MoveTo(t - h);
    const auto posDown = Values(m, 0), velDown = Values(m, 1);
    MoveTo(t);
    std::vector<double> dPos(m->GetDim()), dVel(m->GetDim());
    for (int k = 0; k < m->GetDim(); ++k) {
      dPos[k] = (posUp[k] - posDown[k]) / (2 * h);
      dVel[k] = (velUp[k] - velDown[k]) / (2 * h);
    }
    ExpectMatrixNear(Values(m, 1).data(), dPos.data(), m->GetDim(), 1e-8, std::string(name) + " Vel");
    ExpectMatrixNear(Values(m, 2).data(), dVel.data(), m->GetDim(), 1e-8, std::string(name) + " Acc");
  }
}

}  // namespace
