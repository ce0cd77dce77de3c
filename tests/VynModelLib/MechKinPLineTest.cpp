// Polyline measures of kin_pline.vyn: the closed-form examples, rates
// against central differences in time, frame Jacobians against central
// differences under frame displacements, lines of fewer than two via points,
// and the states of the wrapping solver choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynKinPLine.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using Vec = std::array<double, 3>;

class KinPLine : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("kin_pline.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 3u);
    study_->ResetToLoadTimePositions();
  }

  VynKinPLine* Measure(const char* name) { return static_cast<VynKinPLine*>(Main().FindObject(name)); }

  // Segments A, B, C unturned at r with velocity v and acceleration a.
  void Place(const std::array<Vec, 3>& r, const std::array<Vec, 3>& v, const std::array<Vec, 3>& a) {
    double q[21] = {}, qd[18] = {}, qdd[18] = {};
    const char* names[3] = {"A", "B", "C"};
    for (int s = 0; s < 3; ++s) {
      int k = 0;
      while (study_->GetSegs()[k] != Main().FindObject(names[s])) ++k;
      q[7 * k + 3] = 1.0;
      for (int i = 0; i < 3; ++i) {
        q[7 * k + i] = r[s][i];
        qd[6 * k + i] = v[s][i];
        qdd[6 * k + i] = a[s][i];
      }
    }
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
  }

  // Turning and moving segments at time t.
  void MoveTo(double t) {
    double q[21], qd[18], qdd[18];
    for (int k = 0; k < 3; ++k) {
      const double x = 0.4 * (k + 1), w[3] = {0.3 * x, -0.7, x}, half = 0.5 * t;
      const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      for (int i = 0; i < 3; ++i) {
        const double r0 = (i == k ? 1.0 : 0.0) + 0.1 * x, v = 0.2 * (i - k), a = 0.3 * x - 0.1 * i;
        q[7 * k + i] = r0 + v * t + 0.5 * a * t * t;
        qd[6 * k + i] = v + a * t;
        qdd[6 * k + i] = a;
        qd[6 * k + 3 + i] = w[i];
        qdd[6 * k + 3 + i] = 0.0;
        q[7 * k + 4 + i] = std::sin(half * angle) * w[i] / angle;
      }
      q[7 * k + 3] = std::cos(half * angle);
    }
    study_->SetTime(t);
    study_->SetAllPosCoords(q);
    study_->SetAllVelCoords(qd);
    study_->SetAllAccCoords(qdd);
  }

  static std::array<double, 3> Levels(VynKinPLine* m) {
    m->UpdatePos();
    m->UpdateVel();
    m->UpdateAcc();
    std::array<double, 3> out{};
    m->GetPos(&out[0]);
    m->GetVel(&out[1]);
    m->GetAcc(&out[2]);
    return out;
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(KinPLine, ExamplesHaveTheirClosedForms) {
  const struct {
    const char* name;
    std::array<Vec, 3> r, v, a;
    std::array<double, 3> expected;
  } cases[] = {
      // 5 + 12; the last point moving along the last segment.
      {"Three", {{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}}, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, {}, {17.0, 1.0, 0.0}},
      // Moving across the segment: no rate yet, but quadratic growth.
      {"Two", {{{0, 0, 0}, {1, 0, 0}, {5, 5, 5}}}, {{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {}, {1.0, 0.0, 1.0}},
      // Accelerating along the segment.
      {"Two",
       {{{0, 0, 0}, {0, 2, 0}, {5, 5, 5}}},
       {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
       {{{0, 0, 0}, {0, -3, 0}, {0, 0, 0}}},
       {2.0, 0.0, -3.0}},
  };
  for (const auto& c : cases) {
    Place(c.r, c.v, c.a);
    const auto values = Levels(Measure(c.name));
    for (int level = 0; level < 3; ++level)
      EXPECT_NEAR(values[level], c.expected[level], 1e-15) << c.name << " level " << level;
  }
}

TEST_F(KinPLine, RatesEqualCentralDifferencesInTime) {
  const double t = 0.3, h = 1e-5;
  for (const char* name : {"Three", "Two", "Five"}) {
    VynKinPLine* m = Measure(name);
    MoveTo(t + h);
    const auto up = Levels(m);
    MoveTo(t - h);
    const auto down = Levels(m);
    MoveTo(t);
    const auto now = Levels(m);
    EXPECT_NEAR(now[1], (up[0] - down[0]) / (2 * h), 1e-8) << name;
    EXPECT_NEAR(now[2], (up[1] - down[1]) / (2 * h), 1e-8) << name;
  }
}

// A frame's row: the central difference of Pos when the frame alone moves
// along a global axis; turning a via point does not move it.
TEST_F(KinPLine, FrameJacobiansEqualDifferencesUnderDisplacements) {
  MoveTo(0.3);
  const double h = 1e-6;
  VynKinPLine* m = Measure("Five");
  Levels(m);
  m->EvaluateFrameJacobians();
  const auto& frames = m->GetDependentFrames();
  ASSERT_EQ(frames.size(), 4u);
  ASSERT_EQ(m->GetSegments().size(), 3u);
  for (size_t f = 0; f < frames.size(); ++f) {
    auto* r = const_cast<double*>(frames[f]->GetPosition());
    const double* row = m->GetFrameJacobians() + 6 * f;
    for (int c = 0; c < 3; ++c) {
      const double saved = r[c];
      double side[2];
      for (int s = 0; s < 2; ++s) {
        r[c] = saved + (s == 0 ? h : -h);
        m->EvaluatePos();
        m->GetPos(&side[s]);
      }
      r[c] = saved;
      EXPECT_NEAR(row[c], (side[0] - side[1]) / (2 * h), 1e-8) << "frame " << f << " column " << c;
      EXPECT_EQ(row[3 + c], 0.0) << "frame " << f;
    }
  }
  // The rows of the measure base's unit steps.
  m->EvaluatePos();
  m->EvaluateFrameJacobians();
  const std::vector<double> rows(m->GetFrameJacobians(), m->GetFrameJacobians() + 24);
  m->VynKinMeasureReal::EvaluateFrameJacobians();
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(m->GetFrameJacobians()[i], rows[i], 1e-14) << i;
}

// A via point's row is −u_j for the segment it starts and +u_{j−1} for the
// one it ends (u the segment's unit vector), summed onto a cleared row in
// the order of the segments, to the bit, with zero rotational columns;
// whatever the rows held before is overwritten. Five passes a frame twice,
// the other lines pass each frame once.
TEST_F(KinPLine, FrameRowsAreTheSegmentsUnitVectorsSummedOntoClearedRows) {
  MoveTo(0.9);
  for (const char* name : {"Two", "Three", "Five", "Nine", "Eighteen"}) {
    VynKinPLine* m = Measure(name);
    Levels(m);
    const auto& frames = m->GetDependentFrames();
    const auto* via = m->GetRefFramesMember()->GetData();
    std::vector<double> expected(6 * frames.size(), 0.0);
    for (int32_t j = 0; j + 1 < via->GetNumberOfElements(); ++j) {
      const auto* from = static_cast<const VynRefFrame*>(via->At(j).object);
      const auto* to = static_cast<const VynRefFrame*>(via->At(j + 1).object);
      const size_t start = std::find(frames.begin(), frames.end(), from) - frames.begin();
      const size_t end = std::find(frames.begin(), frames.end(), to) - frames.begin();
      ASSERT_LT(start, frames.size()) << name;
      ASSERT_LT(end, frames.size()) << name;
      double d[3];
      for (int i = 0; i < 3; ++i) d[i] = to->GetPosition()[i] - from->GetPosition()[i];
      const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int i = 0; i < 3; ++i) {
        const double u = d[i] / length;
        expected[6 * start + i] -= u;
        expected[6 * end + i] += u;
      }
    }
    auto* rows = const_cast<double*>(m->GetFrameJacobians());
    std::fill(rows, rows + expected.size(), std::numeric_limits<double>::quiet_NaN());
    m->EvaluateFrameJacobians();
    EXPECT_EQ(std::memcmp(rows, expected.data(), expected.size() * sizeof(double)), 0) << name;
  }
}

// The segment rows are the frame rows turned by VynSeg::AddFrameJacobianRow,
// frame after frame in the order of the dependent frames, at the frames'
// positions of the moment, to the bit; a segment the line does not reach
// has no rows. The lines run from two frames to more than the look-up scans
// (8) and the step reads ahead (16), at two poses.
TEST_F(KinPLine, SegmentRowsAreTheFrameRowsTurnedAtTheFramesOfTheMoment) {
  for (const double t : {0.3, 0.9}) {
    MoveTo(t);
    for (const char* name : {"Two", "Five", "Nine", "Eighteen"}) {
      VynKinPLine* m = Measure(name);
      Levels(m);
      m->EvaluateFrameJacobians();
      m->EvaluateSegmentJacobians();
      const auto& frames = m->GetDependentFrames();
      for (size_t s = 0; s < study_->GetSegs().size(); ++s) {
        VynSeg* segment = study_->GetSegs()[s];
        const std::string where = std::string(name) + " at " + std::to_string(t) + " on segment " + std::to_string(s);
        double expected[6] = {};
        bool reached = false;
        for (size_t f = 0; f < frames.size(); ++f) {
          if (frames[f]->GetBaseFrame() != segment) continue;
          reached = true;
          const double* row = m->GetFrameJacobians() + 6 * f;
          segment->AddFrameJacobianRow(expected, frames[f]->GetPosition(), row, row + 3);
        }
        const double* rows = m->FindSegmentJacobianRows(segment);
        if (!reached) {
          EXPECT_EQ(rows, nullptr) << where;
          continue;
        }
        ASSERT_NE(rows, nullptr) << where;
        EXPECT_EQ(std::memcmp(rows, expected, sizeof expected), 0) << where;
      }
    }
  }
}

TEST_F(KinPLine, ALineThroughOneFrameHasLengthZero) {
  auto* m = new VynKinPLine(
      &Main(), ACollectedStr("Single"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  m->SetRefFrameCount(1);
  m->SetRefFrame(static_cast<VynRefFrame*>(Main().FindObject("A")), 0);
  m->ComputeDimension();
  m->AfterLoad();
  MoveTo(0.3);
  EXPECT_EQ(m->GetSegmentCount(), 0);
  const auto values = Levels(m);
  for (int level = 0; level < 3; ++level) EXPECT_EQ(values[level], 0.0) << level;
}

class KinPLineLoad : public modellibtest::ModelLibModelTest {};

TEST_F(KinPLineLoad, OneViaPointStopsTheLoad) {
  const std::string header = Load("kin_pline_one.vyn");
  EXPECT_NE(header.find("VynRefFrame"), std::string::npos) << header;
}

TEST_F(KinPLineLoad, WrappingSolverChoiceTakesItsTwoStatesOnly) {
  auto* value = static_cast<VynEnum*>(VynKinSPSheetSolverType::RuntimeClass()->CreateObject(
      &Main(), ACollectedStr("Solver"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)));
  const struct {
    const char* text;
    int accepted;
    int value;
  } cases[] = {{"SPSolverModes", 1, 3}, {"SPSolverFull", 1, 0}, {"RotVector", 0, 0}, {"On", 0, 0},
               {"SPSolverMode", 0, 0},  {"spsolverfull", 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(value->SetElementFromText(c.text, 0, 4), c.accepted) << c.text;
    EXPECT_EQ(value->GetData()->At(0)->GetValue(), c.value) << c.text;
  }
}

}  // namespace
