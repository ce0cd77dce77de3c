// The point-on-surface measure of surf/point_surface.vyn driven through the
// test study: worked values, Vel and Acc against central differences in
// time for moving points over a moving, turning sphere and ellipsoid, the
// Jacobians against the rates, and the measure's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinPointSurface.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSurface.h"
#include "mech/Surface.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynModelLib/support/SegmentMotion.h"

namespace {

using mechtest::AMotion;
using mechtest::MeasureValues;

// Seg1 carries the points around the surfaces Seg2 carries.
const AMotion kMoving[2] = {
    {{0.2, -0.1, 0.4}, {0.3, 0.1, -0.2}, {0.5, -0.4, 0.3}, {0.9, 0.1, -0.3, 0.3}, {0.7, -0.4, 0.9}},
    {{-0.1, 0.2, 0.1}, {-0.2, 0.3, 0.1}, {-0.3, 0.2, 0.4}, {0.5, -0.5, 0.5, 0.5}, {-0.3, 1.1, 0.6}},
};
// Seg1 rises along z at unit speed from (0, 0, 2); Seg2 rests.
const AMotion kRising[2] = {
    {{0.0, 0.0, 2.0}, {0.0, 0.0, 1.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
};

class KinPointSurface : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("surf/point_surface.vyn"), "");
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    ASSERT_EQ(study_->GetSegs().size(), 2u);
    study_->ResetToLoadTimePositions();
  }

  VynKinPointSurface* Measure(const char* name) {
    VynObject* object = Main().FindMemberByName(ACollectedStr(name));
    if (object == nullptr || !object->IsKindOf(VynKinPointSurface::RuntimeClass())) return nullptr;
    return static_cast<VynKinPointSurface*>(object);
  }

  void MoveTo(const AMotion* motions, double t) {
    mechtest::MoveSegments(*study_, motions, t);
    mechtest::UpdateMeasures(*study_);
  }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(KinPointSurface, WorkedValues) {
  MoveTo(kRising, 0.25);
  EXPECT_NEAR(MeasureValues(Measure("One"), 0)[0], 1.0, 1e-14);
  EXPECT_NEAR(MeasureValues(Measure("Below"), 0)[0], -0.5, 1e-14);
  // −log2(2^−1 + 2^−3)
  EXPECT_NEAR(MeasureValues(Measure("SmoothMin"), 0)[0], 3.0 - std::log2(5.0), 1e-14);
  EXPECT_NEAR(MeasureValues(Measure("Rising"), 0)[0], 1.25, 1e-14);
  EXPECT_NEAR(MeasureValues(Measure("Rising"), 1)[0], 1.0, 1e-14);
  EXPECT_NEAR(MeasureValues(Measure("Rising"), 2)[0], 0.0, 1e-14);
  struct ACase {
    const char* name;
    int dim;
  };
  for (const ACase& c : {ACase{"BallEach", 3}, ACase{"BallMin", 1}, ACase{"EggEach", 3}, ACase{"EggMin", 1},
                         ACase{"One", 1}, ACase{"SmoothMin", 1}})
    EXPECT_EQ(Measure(c.name)->GetDim(), c.dim) << c.name;
}

// Vel and Acc are the time derivatives of Pos and Vel, for points and
// surfaces that both move and turn.
TEST_F(KinPointSurface, RatesEqualCentralDifferences) {
  const double h = 1e-5;
  for (double t : {0.1, 0.6}) {
    for (const char* name : {"BallEach", "BallMin", "EggEach", "EggMin"}) {
      SCOPED_TRACE(name);
      VynKinPointSurface* m = Measure(name);
      MoveTo(kMoving, t + h);
      const auto posUp = MeasureValues(m, 0), velUp = MeasureValues(m, 1);
      MoveTo(kMoving, t - h);
      const auto posDown = MeasureValues(m, 0), velDown = MeasureValues(m, 1);
      MoveTo(kMoving, t);
      const auto vel = MeasureValues(m, 1), acc = MeasureValues(m, 2);
      for (int k = 0; k < m->GetDim(); ++k) {
        EXPECT_NEAR(vel[k], (posUp[k] - posDown[k]) / (2 * h), 1e-7 * (1 + std::fabs(vel[k]))) << "t " << t;
        EXPECT_NEAR(acc[k], (velUp[k] - velDown[k]) / (2 * h), 1e-6 * (1 + std::fabs(acc[k]))) << "t " << t;
      }
    }
  }
}

// The segment Jacobians give the rate from the segments' velocities.
TEST_F(KinPointSurface, JacobiansGiveTheRates) {
  MoveTo(kMoving, 0.4);
  for (const char* name : {"BallEach", "BallMin", "EggEach", "EggMin"}) {
    SCOPED_TRACE(name);
    VynKinPointSurface* m = Measure(name);
    m->EvaluateFrameJacobians();
    m->EvaluateSegmentJacobians();
    const int dim = m->GetDim();
    std::vector<double> rate(dim, 0.0);
    for (int s = 0; s < 2; ++s) {
      VynSeg* seg = study_->GetSegs()[s];
      std::vector<double> J(6 * dim);
      m->GetSegmentJacobian(seg, J.data(), 6);
      double qd[6];
      for (int i = 0; i < 3; ++i) qd[i] = kMoving[s].v[i] + kMoving[s].a[i] * 0.4, qd[3 + i] = kMoving[s].w[i];
      for (int k = 0; k < dim; ++k)
        for (int c = 0; c < 6; ++c) rate[k] += J[6 * k + c] * qd[c];
    }
    const auto vel = MeasureValues(m, 1);
    for (int k = 0; k < dim; ++k) EXPECT_NEAR(rate[k], vel[k], 1e-12 * (1 + std::fabs(vel[k]))) << k;
    // Jacobian rows are exact: the measure's frames are the points and the
    // surface's carrier.
    EXPECT_EQ(m->GetFrameCount(), 4);
  }
}

// Segment Jacobians against central differences of Pos: each segment moved
// along a global axis, or turned about one of its own axes.
TEST_F(KinPointSurface, SegmentJacobiansEqualDifferencesOfPos) {
  const double h = 1e-6;
  MoveTo(kMoving, 0.4);
  for (const char* name : {"BallEach", "EggMin"}) {
    SCOPED_TRACE(name);
    VynKinPointSurface* m = Measure(name);
    m->UpdatePos();
    m->UpdateVel();
    m->EvaluateFrameJacobians();
    m->EvaluateSegmentJacobians();
    const int dim = m->GetDim();
    for (int s = 0; s < 2; ++s) {
      std::vector<double> J(6 * dim);
      m->GetSegmentJacobian(study_->GetSegs()[s], J.data(), 6);
      const std::vector<double> expected = mechtest::SegmentRowsByDifferences(*study_, m, s, h);
      for (int c = 0; c < 6; ++c)
        for (int k = 0; k < dim; ++k)
          EXPECT_NEAR(J[6 * k + c], expected[6 * k + c], 1e-7) << "segment " << s << " row " << k << " column " << c;
    }
  }
}

// A point fixed in space over a turning surface: nrm·Aᵀ·(−ω × rel).
TEST_F(KinPointSurface, FixedPointOverATurningSurface) {
  MoveTo(kMoving, 0.3);
  auto* egg = static_cast<VynSurface*>(Main().FindObject("Seg2.Carrier.Egg"));
  auto* fixed = static_cast<VynRefFrame*>(Main().FindObject("Ground.Fixed"));
  VynRefFrame* frame = egg->GetRefFrame();
  const double *A = frame->GetAxes(), *r = frame->GetPosition(), *w = frame->GetOmega(), *v = frame->GetVelocity();
  double rel[3], q[3], moving[3], lv[3];
  for (int i = 0; i < 3; ++i) rel[i] = fixed->GetPosition()[i] - r[i];
  const double wxr[3] = {w[1] * rel[2] - w[2] * rel[1], w[2] * rel[0] - w[0] * rel[2], w[0] * rel[1] - w[1] * rel[0]};
  for (int i = 0; i < 3; ++i) moving[i] = -v[i] - wxr[i];
  for (int j = 0; j < 3; ++j) {
    q[j] = A[j] * rel[0] + A[3 + j] * rel[1] + A[6 + j] * rel[2];
    lv[j] = A[j] * moving[0] + A[3 + j] * moving[1] + A[6 + j] * moving[2];
  }
  double params[4] = {}, nrm[3];
  ASSERT_TRUE(egg->ClosestPoint(q, params, egg, true));
  egg->GetNormal(nrm, params);
  EXPECT_NEAR(MeasureValues(Measure("EggEach"), 1)[2], nrm[0] * lv[0] + nrm[1] * lv[1] + nrm[2] * lv[2], 1e-12);
}

// Reaches the surface's protected geometry setter to take the geometry away.
struct AGeometryDropper : VynSurface {
  static void Drop(VynSurface* surface) { (surface->*(&AGeometryDropper::SetGeometry))(nullptr); }
};

TEST_F(KinPointSurface, NoClosestPointStopsTheUpdate) {
  MoveTo(kRising, 0.0);
  AGeometryDropper::Drop(static_cast<VynSurface*>(Main().FindObject("Ground.Unit")));
  VynKinPointSurface* m = Measure("One");
  const std::string header = loadtest::ThrownHeader([&] { m->EvaluatePos(); });
  EXPECT_NE(header.find("Closest point could not be found for point 'Main.Ground.Above' on 'Main.One' for surface "
                        "'Main.Ground.Unit."),
            std::string::npos)
      << header;
}

TEST_F(KinPointSurface, ExponentWithoutFiniteSmoothMinimumIsRefused) {
  study_.reset();  // it holds objects of the model the next load replaces
  for (const char* model : {"surf/exponent_one.vyn", "surf/exponent_negative.vyn"}) {
    const std::string refused = Load(model);
    EXPECT_NE(refused.find("Exponent of the normed measure must be positive and different from 1"), std::string::npos)
        << model << ": " << refused;
  }
}

}  // namespace
