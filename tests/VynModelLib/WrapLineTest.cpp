// Wrapping lines of wrap/wrap_line.vyn with solver version 2: the shortest
// paths over a cylinder, a sphere and an ellipsoid of revolution against
// the references of wrap_line_references.py, their convergence with the
// mesh, the length rate against central differences in time, and the
// initial and straight seeding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynMusclePath.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynSurface.h"
#include "tests/VynModelLib/WrapLineFixture.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using namespace wraplinetest;

// The error of the discrete path falls about four times per doubling of the
// mesh, and the finest mesh lies close to the reference.
TEST_F(WrapLine, LengthsConvergeToTheReferences) {
  const struct {
    const char* surface;
    double reference;
    double finest;
  } cases[] = {
      {"Cyl", kCylinderLength, 2e-3},
      {"Sph", kSphereLength, 2e-3},
      {"Ell", kEllipsoidLength, 2e-3},
  };
  for (const auto& c : cases) {
    double error[3];
    for (int m = 0; m < 3; ++m) {
      const std::string name = std::string(c.surface) + std::to_string(10 << m);
      double len = 0.0;
      const std::string thrown = loadtest::ThrownHeader([&] { len = Length(Line(name)); });
      ASSERT_EQ(thrown, "") << name;
      error[m] = len - c.reference;
      EXPECT_TRUE(std::isfinite(error[m])) << name;
    }
    for (int m = 0; m < 2; ++m) {
      const double ratio = error[m] / error[m + 1];
      EXPECT_GT(ratio, 3.0) << c.surface << " " << error[m] << " " << error[m + 1];
      EXPECT_LT(ratio, 5.5) << c.surface << " " << error[m] << " " << error[m + 1];
    }
    EXPECT_LT(std::fabs(error[2]), c.finest * c.reference) << c.surface;
  }
}

// The length rate of version 2 against central differences of the length
// while the via points move.
TEST_F(WrapLine, RateEqualsCentralDifferences) {
  const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
  const double h = 1e-4;
  for (const char* name : {"Cyl20", "Sph20"}) {
    VynKinSPLine* line = Line(name);
    double length[2];
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? h : -h;
      Place({{{kViaA[0] + d * vA[0], kViaA[1] + d * vA[1], kViaA[2] + d * vA[2]},
              {kViaB[0] + d * vB[0], kViaB[1] + d * vB[1], kViaB[2] + d * vB[2]},
              {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
              {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
            {});
      length[side] = Length(line);
    }
    Place({{{kViaA[0], kViaA[1], kViaA[2]},
            {kViaB[0], kViaB[1], kViaB[2]},
            {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
            {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
          {{vA, vB, {}, {}}});
    Length(line);
    line->UpdateVel();
    double rate = 0.0;
    line->GetVel(&rate);
    const double difference = (length[0] - length[1]) / (2 * h);
    EXPECT_NEAR(rate, difference, 1e-5 * std::fabs(difference) + 1e-7) << name;
    double acceleration = 1.0;
    line->UpdateAcc();
    line->GetAcc(&acceleration);
    EXPECT_EQ(acceleration, 0.0) << name;
    EXPECT_FALSE(line->HasAcc());
    EXPECT_TRUE(line->HasVel());
  }
}

// A shortest-path muscle takes its length from its wrapping line: the line
// of the same frames, surface and mesh, and the closed form over the
// cylinder; its rate against central differences of its length.
TEST_F(WrapLine, ShortestPathMuscleFollowsItsLine) {
  auto* muscle = dynamic_cast<VynMuscleShortestPath*>(Main().FindObject("Wrapped"));
  ASSERT_NE(muscle, nullptr);
  ASSERT_NE(muscle->GetSPLine(), nullptr);
  EXPECT_EQ(muscle->GetSPLine()->GetSurfaceCount(), 1u);
  const Vec vA{0.3, -0.2, 0.5}, vB{-0.1, 0.4, 0.2};
  const auto place = [&](double d, bool moving) {
    Place({{{kViaA[0] + d * vA[0], kViaA[1] + d * vA[1], kViaA[2] + d * vA[2]},
            {kViaB[0] + d * vB[0], kViaB[1] + d * vB[1], kViaB[2] + d * vB[2]},
            {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
            {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
          moving ? std::array<Vec, 4>{vA, vB, {}, {}} : std::array<Vec, 4>{});
    muscle->UpdatePos();
  };
  const double h = 1e-4;
  double length[2];
  for (int side = 0; side < 2; ++side) {
    place(side == 0 ? h : -h, false);
    length[side] = muscle->GetState().lmt;
  }
  place(0.0, true);
  const double lmt = muscle->GetState().lmt;
  double ownLine = 0.0;
  muscle->GetSPLine()->GetPos(&ownLine);
  EXPECT_EQ(lmt, ownLine);
  // The two lines start from different mesh points and agree to the
  // solver's tolerance.
  EXPECT_NEAR(lmt, Length(Line("Cyl40")), 1e-8 * lmt);
  EXPECT_NEAR(lmt, kCylinderLength, 2e-3 * kCylinderLength);
  muscle->UpdateVel();
  const double difference = (length[0] - length[1]) / (2 * h);
  EXPECT_NEAR(muscle->GetState().lmtDot, difference, 1e-5 * std::fabs(difference) + 1e-7);
}

// Elevation, normal, penalty Hessian and curvature against the closed
// forms of a sphere of radius 1.2 at the origin (away from its poles) and a
// cylinder of radius 0.5 along z: the normal's derivative by the point is (I - n nᵀ)/|p| on the
// sphere and (I - n nᵀ - e_z e_zᵀ)/rho on the cylinder.
TEST_F(WrapLine, ElevationNormalAndCurvatureHaveTheirClosedForms) {
  VynKinSPLine* line = Line("Sph10");
  auto* ball = static_cast<VynSurface*>(Main().FindObject("Centre.Ball"));
  auto* cyl = static_cast<VynSurface*>(Main().FindObject("Ground.Cyl"));
  const double k = 10.0;
  const struct {
    VynSurface* surface;
    Vec p;
    double e;
    Vec n;
    double K[9];
  } cases[] = {
      {ball, {0.0, 2.0, 0.0}, 0.8, {0, 1, 0}, {0.5, 0, 0, 0, 0, 0, 0, 0, 0.5}},
      {ball, {0.6, 0.8, 0.0}, -0.2, {0.6, 0.8, 0}, {0.64, -0.48, 0, -0.48, 0.36, 0, 0, 0, 1}},
      {cyl, {0.0, 1.0, 0.5}, 0.5, {0, 1, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {cyl, {-0.3, 0.0, -1.0}, -0.2, {-1, 0, 0}, {0, 0, 0, 0, 1 / 0.3, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    double hint[4] = {}, H[9] = {}, n[3], local[3], K[9];
    const double e = line->ComputeElevation(c.surface, c.p.data(), hint, H, n, local, k, 0.0, true);
    EXPECT_NEAR(e, c.e, 1e-12);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c.n[i], 1e-12);
    ASSERT_TRUE(line->ComputeSurfaceCurvature(c.surface, c.p.data(), K));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(K[i], c.K[i], 1e-9) << i;
    // Below the surface the Hessian of k e^2/2; above it is left alone.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(H[3 * i + j], e < 0 ? e * k * c.K[3 * i + j] + k * c.n[i] * c.n[j] : 0.0, 1e-9);
    // The radius moves the elevation and nothing else.
    EXPECT_NEAR(line->ComputeElevationOnly(c.surface, c.p.data(), hint, k, 0.3), c.e - 0.3, 1e-12);
  }
}

// The penalty Hessian k n nᵀ + k e dn/dp below an ellipsoid, whose normal
// derivative comes from the search's closest point, against central
// differences of the penalty force k e n.
TEST_F(WrapLine, PenaltyHessianBelowAnEllipsoidIsTheForceDerivative) {
  VynKinSPLine* line = Line("Sph10");
  auto* egg = static_cast<VynSurface*>(Main().FindObject("Centre.Egg"));
  const double k = 10.0, h = 1e-6;
  const double* r = egg->GetFramePosition();
  const double* A = egg->GetFrameAxes();
  // In the surface's axes (semi-axes 1, 1, 0.8): inside, inside near the
  // equator, and near the pole.
  const Vec locals[] = {{0.3, -0.5, 0.6}, {0.7, 0.1, 0.5}, {0.05, 0.02, 0.75}};
  auto force = [&](const double* p, double* f) {
    double hint[4] = {}, n[3], local[3];
    const double e = line->ComputeElevation(egg, p, hint, nullptr, n, local, k, 0.0, true);
    for (int i = 0; i < 3; ++i) f[i] = k * e * n[i];
  };
  for (const Vec& q : locals) {
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = r[i] + A[3 * i] * q[0] + A[3 * i + 1] * q[1] + A[3 * i + 2] * q[2];
    double hint[4] = {}, H[9] = {}, n[3], local[3];
    ASSERT_LT(line->ComputeElevation(egg, p, hint, H, n, local, k, 0.0, true), 0.0);
    for (int j = 0; j < 3; ++j) {
      double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]}, fp[3], fm[3];
      pp[j] += h;
      pm[j] -= h;
      force(pp, fp);
      force(pm, fm);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(H[3 * i + j], (fp[i] - fm[i]) / (2.0 * h), 1e-5) << "(" << i << ", " << j << ") at " << q[0];
    }
  }
}

TEST_F(WrapLine, PointsAreDistributedByArcLength) {
  const struct {
    std::vector<Vec> corners;  // start, given points, end
    int count;
    std::vector<Vec> expected;
    double length;
  } cases[] = {
      {{{0, 0, 0}, {4, 0, 0}}, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 4.0},
      // A first piece of length 0: the points fall on the following pieces.
      {{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 4.0},
      // A point at a corner stays on the piece that ends there.
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 3, {{0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}}, 2.0},
      {{{0, 0, 0}, {0, 3, 0}, {0, 3, 4}}, 0, {}, 7.0},
  };
  for (const auto& c : cases) {
    const int m = static_cast<int>(c.corners.size()) - 2;
    std::vector<double> given, out(6 * (c.count + 1), -7.0);
    for (int i = 1; i <= m; ++i)
      for (int stride = 0; stride < 2; ++stride)
        for (int a = 0; a < 3; ++a) given.push_back(stride == 0 ? c.corners[i][a] : 99.0);
    double length = 0.0;
    DistributePointsOnPolyline(c.corners.front().data(), c.corners.back().data(), m, given.data(), c.count, out.data(),
                               &length, 2);
    EXPECT_DOUBLE_EQ(length, c.length);
    for (int j = 0; j < c.count; ++j)
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(out[6 * j + a], c.expected[j][a], 1e-15) << j;
        EXPECT_EQ(out[6 * j + 3 + a], -7.0);  // the stride's gaps stay untouched
      }
  }
}

TEST_F(WrapLine, SmallInversions) {
  double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
  const std::vector<double> before(singular, singular + 9);
  EXPECT_FALSE(VynKinSPLine::Invert3x3(singular));
  EXPECT_EQ(std::vector<double>(singular, singular + 9), before);
  double m[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4}, s[9];
  std::copy(m, m + 9, s);
  ASSERT_TRUE(VynKinSPLine::Invert3x3(m));
  ASSERT_TRUE(VynKinSPLine::InvertSymmetric3x3(s));
  const double a[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double product = 0.0;
      for (int l = 0; l < 3; ++l) product += a[3 * i + l] * m[3 * l + j];
      EXPECT_NEAR(product, i == j, 1e-15);
      EXPECT_NEAR(s[3 * i + j], m[3 * i + j], 1e-15);
    }
  double five[25] = {}, four[16] = {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4}, f[16];
  for (int i = 0; i < 5; ++i) five[6 * i] = 1.0;
  ASSERT_TRUE(VynKinSPLine::Invert5x5(five));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(five[i], i % 6 == 0 ? 1.0 : 0.0);
  std::copy(four, four + 16, f);
  ASSERT_TRUE(VynKinSPLine::Invert4x4(f));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double product = 0.0;
      for (int l = 0; l < 4; ++l) product += four[4 * i + l] * f[4 * l + j];
      EXPECT_NEAR(product, i == j, 1e-15);
    }
  EXPECT_EQ(VynKinSPLine::BlockDeterminant(five, 1), 1.0);
}

// After a study's reset the points lie on the chords; a reset of the stamps
// by anyone else shapes them from the initial members.
TEST_F(WrapLine, InitialPositions) {
  const Vec a{kViaA[0], kViaA[1], kViaA[2]}, b{kViaB[0], kViaB[1], kViaB[2]};
  VynKinSPLine* init = Line("Init");
  for (int j = 0; j < 5; ++j)
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(init->GetWrapPointPos(0, j)[x], a[x] + (j + 1) * (b[x] - a[x]) / 6, 1e-15);
  // Rows: (0, 1, 0) from A and none from B: the legs A -> Q1 -> B by arc length.
  init->ResetUpdateStamps();
  const Vec q1{a[0], a[1] + 1.0, a[2]};
  const double legB =
      std::sqrt((b[0] - q1[0]) * (b[0] - q1[0]) + (b[1] - q1[1]) * (b[1] - q1[1]) + (b[2] - q1[2]) * (b[2] - q1[2]));
  const double total = 1.0 + legB;
  for (int j = 0; j < 5; ++j) {
    const double s = total * (j + 1) / 6;
    for (int x = 0; x < 3; ++x) {
      const double expected = s < 1.0 ? a[x] + (q1[x] - a[x]) * s : q1[x] + (b[x] - q1[x]) * (s - 1.0) / legB;
      EXPECT_NEAR(init->GetWrapPointPos(0, j)[x], expected, 1e-14) << j;
    }
  }
  double value = 0.0;
  init->GetPos(&value);
  EXPECT_NEAR(value, total, 1e-14);

  // Point arrays: the first segment through Pts, the second on its chord,
  // whether its entry is None or missing (after a warning at load).
  EXPECT_EQ(Count(output_, "One array of 3D vector is expected for each segment of the string in VynKinSPLine."), 1u);
  VynKinSPLine* arr = Line("InitArr");
  VynKinSPLine* shortArr = Line("InitShort");
  arr->ResetUpdateStamps();
  shortArr->ResetUpdateStamps();
  const double* pts = static_cast<VynValue*>(Main().FindObject("Pts"))->GetData()->GetDoubleData();
  double expected[9], length = 0.0;
  DistributePointsOnPolyline(a.data(), b.data(), 2, pts, 3, expected, &length, 1);
  for (int j = 0; j < 3; ++j)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(arr->GetWrapPointPos(0, j)[x], expected[3 * j + x]);
      EXPECT_NEAR(arr->GetWrapPointPos(1, j)[x], b[x] + (j + 1) * (a[x] - b[x]) / 4, 1e-15);
      EXPECT_EQ(shortArr->GetWrapPointPos(1, j)[x], arr->GetWrapPointPos(1, j)[x]);
    }
}

TEST_F(WrapLine, WarningsOncePerAnalysis) {
  const struct {
    const char* line;
    const char* text;
    size_t perAnalysis;
  } cases[] = {
      {"Radius",
       "StringRadius is different from 0 for Main.Radius , even though this fuctionality, is not supported with the "
       "selected Shortest Path Solver",
       0},
      {"Capped",
       "Number of allowed iterations for contact solution has been exceeded in Main.Capped. Final error at "
       "time 0.000000e+00: ",
       2},
      {"Inside", "Via-point 'Main.Centre' on 'Main.Inside' is located below the wrapping surface'Main.Centre.Ball", 1},
  };
  for (const auto& c : cases) {
    VynKinSPLine* line = Line(c.line);
    std::string printed = loadtest::CaptureOutput([&] {
      Length(line);
      Length(line);
    });
    // The radius warning comes on the first analysis of the line only; the
    // iteration warning at every analysis; the via-point warning again
    // after a reset of the stamps.
    EXPECT_EQ(Count(printed, c.text), c.perAnalysis == 0 ? 1u : c.perAnalysis) << c.line << printed;
    printed = loadtest::CaptureOutput([&] {
      line->ResetUpdateStamps();
      Length(line);
    });
    EXPECT_EQ(Count(printed, c.text), c.perAnalysis == 0 ? 0u : 1u) << c.line << printed;
  }
  // The radius is otherwise ignored.
  EXPECT_NEAR(Length(Line("Radius")), Length(Line("Sph10")), 1e-8);
}

// Only the initial positions, at every update: the value is the length of
// the creation.
TEST_F(WrapLine, InitialPositionsOnly) {
  VynKinSPLine* line = Line("Inside");
  const double chord = std::sqrt(kViaB[0] * kViaB[0] + kViaB[1] * kViaB[1] + kViaB[2] * kViaB[2]);
  EXPECT_NEAR(Length(line), chord, 1e-15);
  for (int j = 0; j < 4; ++j)
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(line->GetWrapPointPos(0, j)[x], (j + 1) * kViaB[x] / 5, 1e-15);
}

// Coincident via points: the creation puts the points on them, the
// analysis converges on the absolute test alone and the rate of pieces of
// length 0 is 0; nothing becomes NaN.
TEST_F(WrapLine, ZeroLengthSegmentStaysFinite) {
  VynKinSPLine* line = Line("Degenerate");
  line->ResetUpdateStamps();
  for (int j = 0; j < 3; ++j)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(line->GetWrapPointPos(0, j)[x], kViaA[x]);
  Place({{{kViaA[0], kViaA[1], kViaA[2]},
          {kViaB[0], kViaB[1], kViaB[2]},
          {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
          {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}},
        {{{0.3, -0.2, 0.5}, {}, {}, {}}});
  std::string printed;
  double length = -1.0, rate = -1.0;
  printed = loadtest::CaptureOutput([&] {
    length = Length(line);
    line->UpdateVel();
    line->GetVel(&rate);
  });
  EXPECT_NEAR(length, 0.0, 1e-12);
  EXPECT_NEAR(rate, 0.0, 1e-12);
  EXPECT_EQ(printed.find("Number of allowed iterations"), std::string::npos) << printed;
}

// The rate over a cylinder that moves and turns (at the unturned pose, so
// the angular velocity is the same in global and segment axes) against
// central differences of the length along that motion.
TEST_F(WrapLine, RateOverAMovingSurfaceEqualsCentralDifferences) {
  VynKinSPLine* line = Line("MovingCyl");
  const Vec w{0.2, -0.1, 0.6}, v{0.1, 0.3, -0.2};
  const std::array<Vec, 4> at{{{kViaA[0], kViaA[1], kViaA[2]},
                               {kViaB[0], kViaB[1], kViaB[2]},
                               {kEllipsoidE[0], kEllipsoidE[1], kEllipsoidE[2]},
                               {kEllipsoidF[0], kEllipsoidF[1], kEllipsoidF[2]}}};
  const double h = 1e-4;
  double length[2];
  for (int side = 0; side < 2; ++side) {
    const double d = side == 0 ? h : -h;
    Place(at, {}, {d * w[0], d * w[1], d * w[2]}, {d * v[0], d * v[1], d * v[2]});
    length[side] = Length(line);
  }
  Place(at, {}, {}, {}, v, w);
  Length(line);
  line->UpdateVel();
  double rate = 0.0;
  line->GetVel(&rate);
  const double difference = (length[0] - length[1]) / (2 * h);
  EXPECT_GT(std::fabs(difference), 0.05);
  EXPECT_NEAR(rate, difference, 1e-5 * std::fabs(difference) + 1e-7);
}

}  // namespace
