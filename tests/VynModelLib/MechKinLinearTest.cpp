// Linear measures of kin_linear.vyn driven through the test study: values
// against closed forms, rates against central differences in time along
// smooth segment motions, frame and segment Jacobians against central
// differences of the position, and the measure base's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinLinear2.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueCallback.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using Vec = std::array<double, 3>;
constexpr double kPi = 3.141592653589793;

using mechtest::ExpectMatrixNear;
using mechtest::MeasureValues;

class KinLinear : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("kin_linear.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
    MoveTo(0.3);
  }

  VynKinMeasureReal* Measure(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    if (object == nullptr || !object->IsKindOf(VynKinMeasureReal::RuntimeClass())) return nullptr;
    return static_cast<VynKinMeasureReal*>(object);
  }
  VynSeg* Seg(int k) { return study_->GetSegs()[k]; }

  // Writes the coordinates of both motions at time t and brings every
  // measure up to date.
  void MoveTo(double t) {
    mechtest::MoveSegments(*study_, mechtest::kTumbling, t);
    mechtest::UpdateMeasures(*study_);
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

const char* const kAllMeasures[] = {"OneGlobal",     "OneOwnAxes",  "TwoRefFirst", "TwoRefTruncated",
                                    "TwoRefOutside", "FixedToNode", "SameSegment", "SphX",
                                    "SphY",          "SphZ",        "CylX",        "CylY",
                                    "CylZ",          "CylSeg2",     "Lines1",      "Lines3",
                                    "Lines5",        "LinesXY",     "TrajPlaced",  "TrajTwo",
                                    "TrajNone"};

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
    VynKinMeasureReal* m = Measure(c.name);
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
    ExpectMatrixNear(MeasureValues(m, 0).data(), expected, 3, 1e-14, c.name);
  }
}

TEST_F(KinLinear, SphericalAndCylindricalOfAFixedPoint) {
  const double r2 = std::sqrt(2.0);
  const double sphZ[3] = {r2, kPi / 4.0, 0.0};
  const double sphX[3] = {r2, 0.0, kPi / 4.0};
  ExpectMatrixNear(MeasureValues(Measure("SphFixedZ"), 0).data(), sphZ, 3, 1e-14, "about z");
  ExpectMatrixNear(MeasureValues(Measure("SphFixedX"), 0).data(), sphX, 3, 1e-14, "about x");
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
    VynKinMeasureReal* m = Measure(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    const auto& frames = m->GetDependentFrames();
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = frames[1]->GetPosition()[i] - frames[0]->GetPosition()[i];
    const double rho = std::hypot(d[c.i], d[c.j]);
    const double phi = std::atan2(d[c.j], d[c.i]);
    const double expected[3] = {c.spherical ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) : rho, phi,
                                c.spherical ? std::atan2(d[c.k], rho) : d[c.k]};
    ExpectMatrixNear(MeasureValues(m, 0).data(), expected, 3, 1e-14, c.name);
  }
}

// Vel and Acc against central differences in time of Pos and Vel.
TEST_F(KinLinear, RatesEqualCentralDifferencesInTime) {
  const double t = 0.3, h = 1e-5;
  for (const char* name : kAllMeasures) {
    VynKinMeasureReal* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    MoveTo(t + h);
    const auto posUp = MeasureValues(m, 0), velUp = MeasureValues(m, 1);
    MoveTo(t - h);
    const auto posDown = MeasureValues(m, 0), velDown = MeasureValues(m, 1);
    MoveTo(t);
    std::vector<double> dPos(m->GetDim()), dVel(m->GetDim());
    for (int k = 0; k < m->GetDim(); ++k) {
      dPos[k] = (posUp[k] - posDown[k]) / (2 * h);
      dVel[k] = (velUp[k] - velDown[k]) / (2 * h);
    }
    ExpectMatrixNear(MeasureValues(m, 1).data(), dPos.data(), m->GetDim(), 1e-8, std::string(name) + " Vel");
    ExpectMatrixNear(MeasureValues(m, 2).data(), dVel.data(), m->GetDim(), 1e-8, std::string(name) + " Acc");
  }
}

// Each frame row equals the central difference of Pos when the frame alone
// is displaced along a global axis or turned about one.
TEST_F(KinLinear, FrameJacobiansEqualDifferencesOfPos) {
  const double h = 1e-6;
  for (const char* name : kAllMeasures) {
    VynKinMeasureReal* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    m->EvaluateFrameJacobians();
    const int n = m->GetDim();
    const size_t frames = m->GetDependentFrames().size();
    for (size_t f = 0; f < frames; ++f) {
      const std::vector<double> expected = mechtest::FrameRowsByDifferences(m, f, h, [m] { m->EvaluatePos(); });
      ExpectMatrixNear(m->GetFrameJacobians() + 6 * n * f, expected.data(), 6 * n, 1e-7,
                       std::string(name) + " frame " + std::to_string(f));
    }
  }
}

// Each segment row equals the central difference of Pos under the
// segment's own steps: along the global axes, and about its own axes.
TEST_F(KinLinear, SegmentJacobiansEqualDifferencesUnderSegmentSteps) {
  const double h = 1e-6;
  for (const char* name : kAllMeasures) {
    VynKinMeasureReal* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    m->EvaluateFrameJacobians();
    m->EvaluateSegmentJacobians();
    const int n = m->GetDim();
    for (int s = 0; s < 2; ++s) {
      std::vector<double> actual(8 * n, -7.0);
      m->GetSegmentJacobian(Seg(s), actual.data(), 8);
      const std::vector<double> expected = mechtest::SegmentRowsByDifferences(*study_, m, s, h);
      for (int k = 0; k < n; ++k) {
        ExpectMatrixNear(actual.data() + 8 * k, expected.data() + 6 * k, 6, 1e-7,
                         std::string(name) + " segment " + std::to_string(s) + " row " + std::to_string(k));
        // The gaps of a wider destination stay as they were.
        EXPECT_EQ(actual[8 * k + 6], -7.0);
        EXPECT_EQ(actual[8 * k + 7], -7.0);
      }
    }
  }
}

// The segment rows are the frame rows turned by VynSeg::AddFrameJacobianRow,
// frame after frame and row after row, to the bit; a segment the measure
// does not reach has no rows.
TEST_F(KinLinear, SegmentRowsAreTheFrameRowsTurnedRowByRowToTheBit) {
  for (const char* name : kAllMeasures) {
    VynKinMeasureReal* m = Measure(name);
    ASSERT_NE(m, nullptr) << name;
    m->EvaluateFrameJacobians();
    m->EvaluateSegmentJacobians();
    const size_t n = static_cast<size_t>(m->GetDim());
    const std::vector<VynRefFrame*>& frames = m->GetDependentFrames();
    for (int s = 0; s < 2; ++s) {
      const double* rows = m->FindSegmentJacobianRows(Seg(s));
      const auto& reached = m->GetSegments();
      if (std::find(reached.begin(), reached.end(), Seg(s)) == reached.end()) {
        EXPECT_EQ(rows, nullptr) << name << " segment " << s;
        continue;
      }
      ASSERT_NE(rows, nullptr) << name << " segment " << s;
      std::vector<double> expected(6 * n, 0.0);
      for (size_t f = 0; f < frames.size(); ++f) {
        if (frames[f]->GetBaseFrame() != Seg(s)) continue;
        for (size_t k = 0; k < n; ++k) {
          const double* row = m->GetFrameJacobians() + (f * n + k) * 6;
          Seg(s)->AddFrameJacobianRow(expected.data() + 6 * k, frames[f]->GetPosition(), row, row + 3);
        }
      }
      EXPECT_EQ(std::memcmp(rows, expected.data(), expected.size() * sizeof(double)), 0) << name << " segment " << s;
    }
  }
}

TEST_F(KinLinear, SegmentsAreTheBaseFramesOfTheDependentFrames) {
  const struct {
    const char* name;
    size_t frames;
    std::vector<int> segments;
  } cases[] = {{"OneGlobal", 1, {0}}, {"FixedToNode", 2, {1}}, {"SameSegment", 2, {0}}, {"TwoRefFirst", 2, {0, 1}}};
  for (const auto& c : cases) {
    VynKinMeasureReal* m = Measure(c.name);
    EXPECT_EQ(m->GetDependentFrames().size(), c.frames) << c.name;
    ASSERT_EQ(m->GetSegments().size(), c.segments.size()) << c.name;
    for (size_t i = 0; i < c.segments.size(); ++i) EXPECT_EQ(m->GetSegments()[i], Seg(c.segments[i])) << c.name;
  }
}

// Frame 1: A_Rᵀ and 0; frame 0: −A_Rᵀ, and as Ref frame A_Rᵀ·[d]×.
TEST_F(KinLinear, CartesianRowsHaveTheirClosedForm) {
  VynKinMeasureReal* m = Measure("TwoRefFirst");
  m->EvaluateFrameJacobians();
  const auto& frames = m->GetDependentFrames();
  const double* A = frames[0]->GetAxes();
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = frames[1]->GetPosition()[i] - frames[0]->GetPosition()[i];
  const double dx[9] = {0, -d[2], d[1], d[2], 0, -d[0], -d[1], d[0], 0};
  double expected[36];
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) {
      double ad = 0.0;
      for (int l = 0; l < 3; ++l) ad += A[3 * l + k] * dx[3 * l + c];
      expected[6 * k + c] = -A[3 * c + k];
      expected[6 * k + 3 + c] = ad;
      expected[18 + 6 * k + c] = A[3 * c + k];
      expected[18 + 6 * k + 3 + c] = 0.0;
    }
  }
  ExpectMatrixNear(m->GetFrameJacobians(), expected, 36, 1e-14, "TwoRefFirst");
}

TEST_F(KinLinear, ForceAtPointIsTheTransposedFrameRows) {
  VynKinMeasureReal* m = Measure("TwoRefFirst");
  m->EvaluateFrameJacobians();
  const double* J = m->GetFrameJacobians();
  for (size_t f = 0; f < 2; ++f) {
    const VynRefFrame* frame = m->GetDependentFrames()[f];
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    m->CollectForceAtPoint(records, frame->GetBaseFrame());
    ASSERT_EQ(records.size(), 1u);
    const AForceAtPointMeasure& r = *records[0];
    EXPECT_EQ(r.frame, frame);
    ExpectMatrixNear(r.point, frame->GetPosition(), 3, 0.0, "point");
    for (int k = 0; k < 3; ++k) {
      ExpectMatrixNear(r.force.data() + 3 * k, J + 18 * f + 6 * k, 3, 0.0, "force");
      ExpectMatrixNear(r.moment.data() + 3 * k, J + 18 * f + 6 * k + 3, 3, 0.0, "moment");
    }
  }
  std::vector<std::unique_ptr<AForceAtPointMeasure>> none;
  m->CollectForceAtPoint(none, static_cast<VynRefFrame*>(Main().FindMemberByName(ACollectedStr("Ground"))));
  EXPECT_TRUE(none.empty());
}

TEST_F(KinLinear, MarkMeasureTreeRegistersAMeasureOncePerPass) {
  AVynUpdateEngine engine;
  VynKinMeasureReal* a = Measure("OneGlobal");
  VynKinMeasureReal* b = Measure("SphZ");
  // The fixture's study registered every measure at its set-up; clear the
  // flags as a set-up does before it registers.
  for (VynKinMeasureBase* measure : study_->GetKinMeasures()) measure->SetVisited(false);
  for (int pass = 0; pass < 2; ++pass) {
    VynKinMeasureBase::MarkMeasureTree(a, engine, &VynKinMeasureBase::EvaluateFrameJacobians);
    VynKinMeasureBase::MarkMeasureTree(b, engine, &VynKinMeasureBase::EvaluateFrameJacobians);
  }
  EXPECT_EQ(engine.GetCount(), 2u);
  EXPECT_TRUE(a->IsVisited());
}

// Both segments unturned, segment 2 at d from segment 1, at rest.
void KinLinearPlace(mechtest::MechTestStudy& study, const Vec& d) {
  double q[14] = {0, 0, 0, 1, 0, 0, 0, d[0], d[1], d[2], 1, 0, 0, 0};
  const double zero[12] = {};
  study.SetAllPosCoords(q);
  study.SetAllVelCoords(zero);
  study.SetAllAccCoords(zero);
}

int CountWarnings(const std::string& output) {
  int count = 0;
  for (size_t at = output.find("Close to singular position"); at != std::string::npos;
       at = output.find("Close to singular position", at + 1))
    ++count;
  return count;
}

// Half axis length 0.25: the x axis of segment 1 against the y axis of
// segment 2 is skewed, so its status follows tau = -d_y against S h = 0.25.
TEST_F(KinLinear, LineDistancesThroughEveryStatus) {
  const struct {
    Vec d;
    double xy;  // expected LinesXY
    int warnings;
  } cases[] = {
      {{0.7, 0.1, 0.4}, 0.4, 0},                     // status 0
      {{0.7, -0.25, 0.4}, 0.4, 0},                   // tau = S h: still status 0
      {{0.7, -0.3, 0.4}, std::hypot(0.05, 0.4), 1},  // status 2, the end at +h
      {{0.7, 0.3, -0.4}, std::hypot(0.05, 0.4), 1},  // status 3, the end at -h
  };
  for (const auto& c : cases) {
    study_->ResetToLoadTimePositions();
    KinLinearPlace(*study_, c.d);
    VynKinMeasureReal* xy = Measure("LinesXY");
    const std::string out = loadtest::CaptureOutput([&] { xy->UpdatePos(); });
    EXPECT_NEAR(MeasureValues(xy, 0)[0], c.xy, 1e-15) << c.d[1];
    EXPECT_EQ(CountWarnings(out), c.warnings) << c.d[1];
  }
  // Five pairs: three parallel (status 1), one skewed, one past its end.
  const Vec d = {0.7, 0.1, 0.4};
  KinLinearPlace(*study_, d);
  VynKinMeasureReal* five = Measure("Lines5");
  five->UpdatePos();
  const double expected[5] = {std::hypot(d[1], d[2]), std::hypot(d[0], d[2]), std::hypot(d[0], d[1]), 0.4,
                              std::hypot(0.45, 0.4)};
  ExpectMatrixNear(MeasureValues(five, 0).data(), expected, 5, 1e-15, "Lines5");
  EXPECT_EQ(five->GetDim(), 5);
  EXPECT_EQ(Measure("Lines1")->GetDim(), 1);
  EXPECT_EQ(Measure("Lines3")->GetDim(), 3);
}

TEST_F(KinLinear, ParallelAxesWarnOncePerReset) {
  VynKinMeasureReal* five = Measure("Lines5");
  for (int reset = 0; reset < 2; ++reset) {
    study_->ResetToLoadTimePositions();
    const std::string out = loadtest::CaptureOutput([&] {
      for (int step = 0; step < 3; ++step) {
        KinLinearPlace(*study_, {0.7, 0.1 * step, 0.4});
        five->UpdatePos();
        five->UpdateVel();
        five->UpdateAcc();
      }
    });
    EXPECT_EQ(CountWarnings(out), 1) << "reset " << reset;
  }
}

// The closed-form line-to-line rows against the unit steps on the frames'
// velocities that every other real measure takes: at the tumbling pose and
// at poses of each status (0 skewed, 1 parallel, 2 and 3 past an end).
TEST_F(KinLinear, LineDistanceRowsEqualTheUnitStepRows) {
  const auto expectSameRows = [](VynKinMeasureReal* m, const std::string& where) {
    m->UpdatePos();
    m->UpdateVel();
    const std::vector<double> vel = MeasureValues(m, 1);
    const size_t size = 6 * m->GetDim() * m->GetDependentFrames().size();
    m->EvaluateFrameJacobians();
    const std::vector<double> closed(m->GetFrameJacobians(), m->GetFrameJacobians() + size);
    EXPECT_EQ(MeasureValues(m, 1), vel) << where << ": the velocity is left as it was";
    m->VynKinMeasureReal::EvaluateFrameJacobians();
    ExpectMatrixNear(closed.data(), m->GetFrameJacobians(), static_cast<int>(size), 1e-13, where);
  };
  for (const char* name : {"Lines1", "Lines3", "Lines5", "LinesXY"}) expectSameRows(Measure(name), name);
  const Vec poses[] = {{0.7, 0.1, 0.4}, {0.7, -0.3, 0.4}, {0.7, 0.3, -0.4}};
  for (const Vec& d : poses) {
    KinLinearPlace(*study_, d);
    // A turning, moving state: the rows must not depend on it.
    const double qd[12] = {0.3, -0.2, 0.1, 0.5, -0.7, 0.2, -0.1, 0.4, 0.6, -0.3, 0.8, 0.9};
    study_->SetAllVelCoords(qd);
    for (const char* name : {"Lines5", "LinesXY"})
      expectSameRows(Measure(name), std::string(name) + " at d_y " + std::to_string(d[1]));
  }
}

// The loop form of the angle continuation, as a reference.
double UnwrapByTurns(double a, double b) {
  const double twoPi = 6.283185307179586;
  while (std::fabs(a - b) > std::fabs(a - b + twoPi)) a += twoPi;
  while (std::fabs(a - b) > std::fabs(a - b - twoPi)) a -= twoPi;
  return a;
}

TEST(UnwrapAngle, MatchesTheOneTurnStepsIncludingTies) {
  const double cases[][2] = {{0.1, 0.0},       {0.1, 4 * kPi},   {kPi, 0.0},     {-kPi, 0.0},       {3 * kPi, 0.0},
                             {-3 * kPi, 0.0},  {5 * kPi, 0.0},   {0.1, 2000.05}, {-2000.0, 0.3},    {1.0e5, -2.0},
                             {2.5, 2.5 - kPi}, {2.5, 2.5 + kPi}, {-7.0, 7.0},    {1e-300, 2 * kPi}, {6.2, -0.05}};
  // Repeated turns and one multiple of a turn round differently; a wrong
  // branch is off by a whole turn.
  for (const auto& c : cases) {
    const double tol = 1e-12 * std::max({1.0, std::fabs(c[0]), std::fabs(c[1])});
    EXPECT_NEAR(UnwrapAngle(c[0], c[1]), UnwrapByTurns(c[0], c[1]), tol) << c[0] << " " << c[1];
  }
}

TEST_F(KinLinear, AzimuthRunsOnOverTwoTurnsAndRestartsAfterAReset) {
  VynKinMeasureReal* m = Measure("CylSeg2");
  const int steps = 60;
  for (int i = 0; i <= steps; ++i) {
    const double theta = 4 * kPi * i / steps;
    KinLinearPlace(*study_, {std::cos(theta), std::sin(theta), 0.2});
    m->UpdatePos();
    EXPECT_NEAR(MeasureValues(m, 0)[1], theta, 1e-12) << i;
    m->UpdateOutput();
  }
  study_->ResetToLoadTimePositions();
  KinLinearPlace(*study_, {std::cos(0.3), std::sin(0.3), 0.2});
  m->UpdatePos();
  EXPECT_NEAR(MeasureValues(m, 0)[1], 0.3, 1e-12);
}

// A measure whose velocity update throws after a given number of calls.
class AThrowingLinear : public VynKinLinear {
 public:
  using VynKinLinear::VynKinLinear;
  void UpdateVel() override {
    if (callsLeft-- == 0) throw std::runtime_error("velocity failed");
    VynKinLinear::UpdateVel();
  }
  int callsLeft = -1;
};

TEST_F(KinLinear, AThrowingUpdateLeavesSwitchAndFrameVelocitiesRestored) {
  auto* m = new AThrowingLinear(
      &Main(), ACollectedStr("Throwing"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  VynKinMeasureReal* model = Measure("TwoRefFirst");
  const auto frames = model->GetDependentFrames();
  m->SetRefFrameCount(2);
  m->SetRefFrame(frames[0], 0);
  m->SetRefFrame(frames[1], 1);
  m->ComputeDimension();
  m->AfterLoad();
  ASSERT_EQ(m->GetDependentFrames().size(), 2u);
  std::vector<double> before;
  for (VynRefFrame* f : frames) {
    before.insert(before.end(), f->GetVelocity(), f->GetVelocity() + 3);
    before.insert(before.end(), f->GetOmega(), f->GetOmega() + 3);
  }
  // Fourteen velocity updates for the frame rows, eight for the forces at
  // one frame: throw at the first, in the middle and at the last.
  for (auto [rows, forces] : {std::pair{0, 0}, std::pair{9, 4}, std::pair{13, 7}}) {
    const int calls = rows;
    m->callsLeft = rows;
    EXPECT_THROW(m->EvaluateFrameJacobians(), std::runtime_error);
    EXPECT_TRUE(VynMechObject::DependencyWalkOn);
    m->callsLeft = forces;
    std::vector<std::unique_ptr<AForceAtPointMeasure>> records;
    EXPECT_THROW(m->CollectForceAtPoint(records, frames[1]->GetBaseFrame()), std::runtime_error);
    EXPECT_TRUE(VynMechObject::DependencyWalkOn);
    std::vector<double> after;
    for (VynRefFrame* f : frames) {
      after.insert(after.end(), f->GetVelocity(), f->GetVelocity() + 3);
      after.insert(after.end(), f->GetOmega(), f->GetOmega() + 3);
    }
    EXPECT_EQ(after, before) << calls;
  }
  m->callsLeft = -1;
  m->EvaluateFrameJacobians();
  // The same frames in global components: the rows of TwoRefOutside.
  VynKinMeasureReal* global = Measure("TwoRefOutside");
  global->EvaluateFrameJacobians();
  ExpectMatrixNear(m->GetFrameJacobians(), global->GetFrameJacobians(), 36, 0.0, "after the throws");
}

// f(t) = (t, 0, 0) placed at (1, 0, 0) turned a quarter about z.
TEST_F(KinLinear, TrajectoryIsPlacedByItsFixedFrame) {
  for (double t : {0.0, 0.3, 2.5}) {
    MoveTo(t);
    const double pos[3] = {1.0, t, 0.0}, vel[3] = {0.0, 1.0, 0.0}, acc[3] = {0.0, 0.0, 0.0};
    const double* values[3] = {pos, vel, acc};
    const char* names[3] = {"TrajPlaced.TrajectoryPos", "TrajPlaced.TrajectoryVel", "TrajPlaced.TrajectoryAcc"};
    for (int level = 0; level < 3; ++level) {
      auto* member = static_cast<VynFloat*>(Main().FindObject(names[level]));
      ASSERT_NE(member, nullptr);
      ExpectMatrixNear(member->GetData()->GetDoubleData(), values[level], 3, 1e-15, names[level]);
    }
    // The measure is the frame's position minus the trajectory.
    VynKinMeasureReal* m = Measure("TrajPlaced");
    const double* r = m->GetDependentFrames()[0]->GetPosition();
    const double expected[3] = {r[0] - 1.0, r[1] - t, r[2]};
    ExpectMatrixNear(MeasureValues(m, 0).data(), expected, 3, 1e-14, "TrajPlaced");
  }
}

// Without functions a trajectory measure is the Cartesian one.
TEST_F(KinLinear, TrajectoryWithoutFunctionsIsTheCartesianMeasure) {
  VynKinMeasureReal* traj = Measure("TrajNone");
  VynKinMeasureReal* linear = Measure("OneOwnAxes");
  for (int level = 0; level < 3; ++level)
    ExpectMatrixNear(MeasureValues(traj, level).data(), MeasureValues(linear, level).data(), 3, 0.0, "TrajNone");
}

class KinLinearLoad : public modellibtest::ModelLibModelTest {};

TEST_F(KinLinearLoad, ATrajectoryFunctionOfTwoValuesStopsTheLoad) {
  const std::string header = Load("kin_linear2_baddim.vyn");
  EXPECT_NE(header.find("The parameter function has an incorrect dimension"), std::string::npos) << header;
}

}  // namespace
