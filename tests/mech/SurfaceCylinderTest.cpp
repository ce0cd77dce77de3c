// The capped cylinder: pieces, derivatives, closest-point cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceCylinder.h"
#include "tests/mech/SurfaceTestUtil.h"

namespace {

using AMech::Cylinder;
using AMech::Ellipsoid;
using AMech::Torus;

TEST(Cylinder, CircularCapWithRatioOneOrMoreBecomesEllipsoidal) {
  const Cylinder cylinder(1.0, 4.0, 1.2, 0.5, true, true);
  EXPECT_FALSE(cylinder.IsCircularTop());
  EXPECT_TRUE(cylinder.IsCircularBottom());
  const double pole[2] = {0.0, 1.0};
  double p[3];
  cylinder.GetPoint(p, pole);
  const double top[3] = {0.0, 0.0, 4.0 + 1.2};
  mechtest::ExpectArrayNear(p, top, 3, 1e-15, "top pole");
  const double south[2] = {0.0, -1.0};
  cylinder.GetPoint(p, south);
  const double disc[3] = {1e-16, 0.0, -0.5};
  mechtest::ExpectArrayNear(p, disc, 3, 1e-30, "bottom disc centre");
}

TEST(Cylinder, PiecesTakeTheirSubSurfaces) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Ellipsoid top(1.0, 1.0, 0.3), bottom(1.0, 1.0, 0.2);
  const Torus topRim(0.7, 0.3), bottomRim(0.8, 0.2);
  struct Case {
    const Cylinder* cylinder;
    const AMech::ParamSurf* sub;
    double v, subV, shift;
  };
  const Case kCases[] = {
      {&ell, &top, 0.8, 0.6, 4.0},
      {&ell, &bottom, -0.8, -0.6, 0.0},
      {&circ, &topRim, 0.6, 0.2, 4.0},
      {&circ, &bottomRim, -0.7, -0.4, 0.0},
  };
  for (const Case& c : kCases) {
    const double loc[2] = {0.35, c.v}, sub[2] = {0.35, c.subV};
    double p[3], ps[3], k[4], ks[4], n[3], ns[3];
    c.cylinder->GetPoint(p, loc);
    c.sub->GetPoint(ps, sub);
    ps[2] += c.shift;
    mechtest::ExpectArrayNear(p, ps, 3, 1e-15, "point");
    c.cylinder->GetNormal(n, loc);
    c.sub->GetNormal(ns, sub);
    mechtest::ExpectArrayNear(n, ns, 3, 1e-15, "normal");
    c.cylinder->GetCurvature(k, loc);
    c.sub->GetCurvature(ks, sub);
    mechtest::ExpectArrayNear(k, ks, 4, 1e-15, "curvature");
  }
  double k[4];
  const double barrel[2] = {0.35, 0.1}, disc[2] = {0.35, 0.9};
  ell.GetCurvature(k, barrel);
  const double kb[4] = {0.0, 0.0, 0.0, 1.0};
  mechtest::ExpectArrayNear(k, kb, 4, 0.0, "barrel");
  circ.GetCurvature(k, disc);
  const double kd[4] = {0.0, 0.0, 0.0, 0.0};
  mechtest::ExpectArrayNear(k, kd, 4, 0.0, "disc");
}

TEST(Cylinder, DerivativesMatchDifferencesWithinEachPiece) {
  const Cylinder ell(0.8, 3.0, 0.4, 0.25, false, false);
  const Cylinder circ(0.8, 3.0, 0.4, 0.25, true, true);
  const double ellV[] = {-0.8, -0.3, 0.1, 0.45, 0.7, 0.95};
  const double circV[] = {-0.9, -0.6, 0.2, 0.6, 0.7, 0.85};
  for (double v : ellV) {
    const double loc[2] = {0.3, v};
    mechtest::ExpectDerivativesMatchDifferences(ell, loc, 1e-6, 3e-7);
    mechtest::ExpectCurvatureMatchesDifferences(ell, loc, 1e-6, 1e-6);
  }
  for (double v : circV) {
    const double loc[2] = {-0.65, v};
    mechtest::ExpectDerivativesMatchDifferences(circ, loc, 1e-6, 3e-7);
  }
}

TEST(Cylinder, PointsAreContinuousAcrossPieceBoundaries) {
  const Cylinder ell(0.8, 3.0, 0.4, 0.25, false, false);
  const Cylinder circ(0.8, 3.0, 0.4, 0.25, true, true);
  const double eps = 1e-9;
  for (const Cylinder* c : {&ell, &circ}) {
    for (double v : {-0.75, -0.5, 0.5, 0.75}) {
      const double below[2] = {0.4, v - eps}, at[2] = {0.4, v}, above[2] = {0.4, v + eps};
      double pb[3], pa[3], p[3];
      c->GetPoint(pb, below);
      c->GetPoint(p, at);
      c->GetPoint(pa, above);
      mechtest::ExpectArrayNear(pb, p, 3, 1e-8, "from below");
      mechtest::ExpectArrayNear(pa, p, 3, 1e-8, "from above");
    }
    // v = 0.5 is on the ring z = L, with the barrel's derivative along v.
    const double ring[2] = {0.4, 0.5};
    double p[3], d[3];
    c->GetPoint(p, ring);
    EXPECT_NEAR(p[2], 3.0, 1e-15);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 0.8, 1e-15);
    c->GetPointDerivative(d, 1, ring);
    const double dz[3] = {0.0, 0.0, 3.0};
    mechtest::ExpectArrayNear(d, dz, 3, 0.0, "dP/dv at the ring");
  }
  // The disc keeps a tangent along phi at its centre.
  double t[3];
  const double centre[2] = {0.25, 1.0};
  EXPECT_GT(circ.GetTangent(t, 0, centre, nullptr), 0.0);
  EXPECT_NEAR(t[0], -std::sin(0.25 * std::numbers::pi), 1e-15);
}

TEST(Cylinder, ClosestPointCases) {
  const Cylinder ell(1.0, 4.0, 0.1, 0.1, false, false);
  const Cylinder circ(1.0, 4.0, 0.1, 0.1, true, true);
  struct Case {
    const Cylinder* cylinder;
    double q[3];
    double u, v, vTol;
    bool axis;
  };
  const Case kCases[] = {
      {&ell, {2.0, 0.0, 1.0}, 0.0, -0.25, 1e-15, false},
      {&ell, {0.0, 0.0, 5.0}, 0.0, 1.0, 0.0, false},                    // the top pole
      {&circ, {0.5, 0.0, 5.0}, 0.0, 1.0 - 0.5 / 3.6, 1e-15, false},     // over the disc
      {&circ, {0.95, 0.0, 3.99}, 0.0, 3.99 / 4.0 - 0.5, 1e-15, false},  // the barrel stays
      {&circ, {0.0, 0.0, 0.05}, 0.0, -1.0, 0.0, false},                 // the disc is nearer: v = rho / 3.6 - 1
      {&ell, {0.0, 0.0, 0.0}, 0.0, -1.0, 1e-6, true},                   // the pole, nearer than its curvature centre
      {&ell, {0.0, -0.3, 2.0}, -0.5, 0.0, 1e-15, false},
      {&circ, {-3.0, 0.0, 4.05}, 1.0, 0.5 + std::atan2(0.05, 2.1) / std::numbers::pi / 2.0, 1e-15, false},
  };
  for (const Case& c : kCases) {
    double loc[4] = {0.5, 0.5, 0, 0};
    const t_ErrVal status = c.cylinder->FindClosestPoint(c.q, loc, false);
    EXPECT_NEAR(loc[0], c.u, 1e-15) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    EXPECT_NEAR(loc[1], c.v, c.vTol) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    if (c.axis)
      EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::SurfCylinderAxis())) << c.q[2];
    else
      EXPECT_TRUE(status.IsEmpty()) << status.what();
  }
  // Beside the bottom cap: a location on the bottom ellipsoid.
  const double q[3] = {2.0, 0.0, -0.05};
  double loc[4] = {0, 0, 0, 0};
  EXPECT_TRUE(ell.FindClosestPoint(q, loc, false).IsEmpty());
  EXPECT_GT(loc[1], -1.0);
  EXPECT_LT(loc[1], -0.5);
}

TEST(Cylinder, IsNearIsTheBoundingCylinder) {
  const Cylinder cylinder(1.0, 4.0, 0.2, 0.1, false, true);
  struct Case {
    double q[3];
    double margin;
    bool near;
  };
  const Case kCases[] = {
      {{0.5, 0.5, 2.0}, 0.0, true},   {{0.0, 0.0, 4.19}, 0.0, true},  {{0.0, 0.0, 4.21}, 0.0, false},
      {{0.0, 0.0, 4.21}, 0.05, true}, {{0.0, 0.0, -0.09}, 0.0, true}, {{0.0, 0.0, -0.11}, -1.0, false},
      {{1.05, 0.0, 2.0}, 0.0, false}, {{1.05, 0.0, 2.0}, 0.1, true},  {{0.8, 0.8, 2.0}, 0.0, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(cylinder.IsNear(c.q, c.margin), c.near) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
}

TEST(Cylinder, NormalDerivativeMatchesDifferences) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const double queries[][3] = {{1.5, 0.3, 2.0}, {0.4, -0.2, 1.7}, {0.6, 0.5, 4.4}, {-1.2, 0.4, -0.1}};
  for (const auto& q : queries) {
    mechtest::ExpectNormalDerivativeMatchesDifferences(ell, q, 1e-6, 1e-6);
    mechtest::ExpectNormalDerivativeMatchesDifferences(circ, q, 1e-6, 1e-6);
  }
}

// The barrel of a cylinder and the ellipsoid answer the normal derivative in
// closed form; the parameter form (derivatives of the parameterisation at
// the location found) is the other route, on both sides of the surface, off
// the end planes, over the caps (where the cylinder hands over to it) and
// near the poles. At a pole itself the parameter form is singular: there
// the normal turns by kappa / (1 + kappa d) along each axis, kappa the
// curvature c / a^2 or c / b^2 and d the height above the pole.
TEST(Cylinder, ClosedFormNormalDerivativesAreTheParameterForm) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Ellipsoid spheroid(2.0, 2.0, 1.0);
  const double barrel[][3] = {
      {1.5, 0.3, 2.0},     // outside the barrel
      {0.4, -0.2, 1.7},    // inside it
      {-0.9, -0.45, 0.1},  // inside, near the bottom end plane
      {0.7, 0.7, 3.95},    // outside, near the top end plane
      {0.6, 0.5, 4.4},     // over the top cap
      {-1.2, 0.4, -0.1},   // beside the bottom cap
      {1e-3, 2e-3, 3.0},   // beside the axis
  };
  const double egg[][3] = {
      {2.5, 1.0, 0.7},    // off the ellipsoid
      {0.2, -1.1, 0.35},  // inside it
      {1e-3, 2e-3, 1.9},  // near a pole
      {-0.6, 0.3, -0.4},  // inside, below the equator
  };
  const struct {
    const AMech::ParamSurf* surface;
    const double (*queries)[3];
    size_t count;
  } cases[] = {{&ell, barrel, std::size(barrel)},
               {&circ, barrel, std::size(barrel)},
               {&ellipsoid, egg, std::size(egg)},
               {&spheroid, egg, std::size(egg)}};
  for (const auto& c : cases)
    for (size_t i = 0; i < c.count; ++i) {
      const AMech::ParamSurf* surface = c.surface;
      const double* q = c.queries[i];
      double loc[4] = {0, 0, 0, 0};
      surface->FindClosestPoint(q, loc, false);
      double closed[9], parametric[9];
      surface->GetNormalDerivative(closed, loc, q);
      surface->ParamSurf::GetNormalDerivative(parametric, loc, q);
      double scale = 1.0;
      for (const double v : parametric) scale = std::max(scale, std::fabs(v));
      // Near a pole the parameter form loses a few digits.
      mechtest::ExpectArrayNear(closed, parametric, 9, 1e-11 * scale, "normal derivative");
    }
  const double pole[3] = {0.0, 0.0, 1.9};
  double loc[4] = {0, 0, 0, 0}, d[9];
  ellipsoid.FindClosestPoint(pole, loc, false);
  ellipsoid.GetNormalDerivative(d, loc, pole);
  const double kx = 1.0 / 9.0, ky = 1.0 / 4.0;
  const double expected[9] = {kx / (1.0 + 0.9 * kx), 0, 0, 0, ky / (1.0 + 0.9 * ky), 0, 0, 0, 0};
  mechtest::ExpectArrayNear(d, expected, 9, 1e-14, "pole");
}

TEST(Cylinder, CapRatioZeroGivesFlatEnds) {
  // The caps are ellipsoids with a zero semi-axis: flat discs, never NaN.
  const Cylinder cylinder(1.0, 4.0, 0.0, 0.0, false, false);
  struct Case {
    double q[3];
    double p[3];
  };
  const Case kCases[] = {
      {{0.5, 0.0, 5.0}, {0.5, 0.0, 4.0}}, {{1.5, 0.0, 4.5}, {1.0, 0.0, 4.0}}, {{0.0, -0.5, -1.0}, {0.0, -0.5, 0.0}},
      {{0.3, 0.4, 3.9}, {0.3, 0.4, 4.0}}, {{0.0, 0.0, 6.0}, {0.0, 0.0, 4.0}}, {{-2.0, 0.0, -0.5}, {-1.0, 0.0, 0.0}},
  };
  for (const Case& c : kCases) {
    double loc[4] = {0, 0, 0, 0};
    cylinder.FindClosestPoint(c.q, loc, false);
    double p[3];
    cylinder.GetPoint(p, loc);
    mechtest::ExpectArrayNear(p, c.p, 3, 1e-7, "flat end");
  }
  const Ellipsoid flat(2.0, 1.0, 0.0);
  const double q[3] = {1.0, 0.5, -3.0};
  double loc[4] = {0, 0, 0, 0};
  flat.FindClosestPoint(q, loc, false);
  double p[3];
  flat.GetPoint(p, loc);
  const double expected[3] = {1.0, 0.5, 0.0};
  mechtest::ExpectArrayNear(p, expected, 3, 1e-15, "flat ellipsoid");
  EXPECT_LT(loc[1], 0.0);
}

TEST(Cylinder, RefinementSearchesWhereTheCapAnswersItsHiddenHalf) {
  // A negative ratio turns the bottom cap into a dent: the sub-surface's
  // closest point lies on the half the cylinder does not use, and the
  // compass and Newton searches over the whole cylinder take over.
  const Cylinder dented(1.0, 4.0, 0.3, -0.3, false, false);
  struct Case {
    double q[3];
    bool converged;
  };
  const Case kCases[] = {
      {{0.2, 0.1, -0.5}, true},
      {{0.5, 0.0, -0.1}, true},
      {{1.5, 0.3, -0.2}, false},  // closest on the edge between barrel and dent
  };
  for (const Case& c : kCases) {
    double loc[4] = {0.3, 0.9, 0, 0};
    const t_ErrVal status = dented.FindClosestPoint(c.q, loc, false);
    if (c.converged)
      EXPECT_TRUE(status.IsEmpty()) << status.what();
    else
      EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::SurfParamNotConverged()));
    double p[3];
    dented.GetPoint(p, loc);
    const double d = std::hypot(p[0] - c.q[0], p[1] - c.q[1], p[2] - c.q[2]);
    double best = 1e100;
    for (int i = 0; i < 400; ++i) {
      for (int j = 0; j <= 400; ++j) {
        const double g[2] = {-1.0 + i / 200.0, -1.0 + j / 200.0};
        double pg[3];
        dented.GetPoint(pg, g);
        best = std::min(best, std::hypot(pg[0] - c.q[0], pg[1] - c.q[1], pg[2] - c.q[2]));
      }
    }
    EXPECT_LE(d, best + 1e-12) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    EXPECT_GT(d, best - 1e-4);
  }
}

// The joint query is what wrapping lines ask at every step; it must give
// the separate queries' numbers on every piece, including the piece ends,
// to the bit: a sheet's contacts ask it in place of the two.
TEST(Cylinder, PointAndNormalTogetherMatchTheSeparateQueries) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const AMech::Surface* surfaces[] = {&ell, &circ, &ellipsoid};
  const double locations[][2] = {{0.3, 0.0}, {-0.9, 0.49}, {0.7, 0.5},   {0.2, -0.5}, {-0.4, 0.6},
                                 {0.1, 0.8}, {1.0, 1.0},   {-0.6, -0.7}, {0.5, -0.9}, {0.0, -1.0}};
  for (const AMech::Surface* surface : surfaces) {
    for (const auto& location : locations) {
      double p[3], n[3], pj[3], nj[3];
      surface->GetPoint(p, location);
      surface->GetNormal(n, location);
      surface->GetPointAndNormal(pj, nj, location);
      mechtest::ExpectArrayNear(pj, p, 3, 1e-15, "point");
      mechtest::ExpectArrayNear(nj, n, 3, 1e-15, "normal");
      EXPECT_EQ(0, std::memcmp(pj, p, sizeof p)) << location[0] << ", " << location[1];
      EXPECT_EQ(0, std::memcmp(nj, n, sizeof n)) << location[0] << ", " << location[1];
    }
  }
}

// Points about the capped cylinders (radius 1, length 4) and the
// ellipsoids (semi-axes up to 3) of the joint queries below.
const double kJointQueries[][3] = {
    {1.01, 0.02, 2.0},   // just outside the barrel
    {-0.7, 0.6, 0.5},    // inside it
    {0.3, -0.999, 3.9},  // near the top rim, inside
    {0.0, 0.0, 0.0},     // on the axis in the bottom end plane
    {0.4, 0.3, 4.25},    // over the top cap
    {1.5, -0.2, -0.1},   // beside the bottom cap
    {0.0, 0.0, 5.0},     // over the top pole
    {2.9, 0.4, 0.3},     // near the ellipsoid's long end
    {0.0, 0.0, 1.0},     // the ellipsoid's pole itself
    {-1.2, 1.7, -0.05},  // near its equator, below it
    {0.0, 0.0, 0.0},     // its centre
    {-0.3, 0.0, 0.2},    // inside, on the plane y = 0
    {0.0, 0.0, 2.0},     // on the axis between the end planes
    {0.2, -0.1, 0.0},    // in the bottom end plane, off the axis
    {0.6, 0.5, 4.0},     // in the top end plane
    {-0.9, -0.1, 3.95},  // inside, nearer the top end than the barrel
};

// The closest-point query that also answers the point and normal must find
// the location (and status) of the plain search, to the bit, and the point
// and normal of the separate queries at that location. The cylinder's
// barrel and the ellipsoid answer from the search's own point, so they
// agree to rounding only.
TEST(Cylinder, ClosestPointWithNormalIsTheSearchThenTheQueries) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Ellipsoid flat(3.0, 2.0, 0.0);
  const Ellipsoid round(1.5, 1.5, 1.5);
  const AMech::Surface* surfaces[] = {&ell, &circ, &ellipsoid, &flat, &round};
  for (const AMech::Surface* surface : surfaces) {
    for (const auto& q : kJointQueries) {
      double expected[4] = {0.1, 0.2, 0, 0}, location[4] = {0.1, 0.2, 0, 0};
      const t_ErrVal status = surface->FindClosestPoint(q, expected, false);
      double p[3], n[3], closest[3], normal[3];
      surface->GetPointAndNormal(p, n, expected);
      const t_ErrVal jointStatus = surface->FindClosestPointAndNormal(q, location, false, closest, normal, nullptr);
      EXPECT_TRUE(jointStatus.IsSameAs(status) || (jointStatus.IsEmpty() && status.IsEmpty()))
          << q[0] << ", " << q[1] << ", " << q[2];
      EXPECT_EQ(location[0], expected[0]) << q[0] << ", " << q[1] << ", " << q[2];
      EXPECT_EQ(location[1], expected[1]) << q[0] << ", " << q[1] << ", " << q[2];
      mechtest::ExpectArrayNear(closest, p, 3, 1e-12, "point");
      mechtest::ExpectArrayNear(normal, n, 3, 1e-12, "normal");
    }
  }
}

// A search that leaves the location for later answers the closest point,
// normal, root and status of the full one to the bit; the location
// completed from its query point and closest point is the full search's,
// and so is the normal derivative given no location at all. The full
// search's record and the deferred one start from a record that neither
// may read. Its status is the plain search's too (a point on the axis in
// the end plane has a ring of closest points), which shares no code with
// the joint searches' exits.
TEST(Cylinder, DeferredSearchLeavesOnlyTheLocation) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Ellipsoid flat(3.0, 2.0, 0.0);
  const Ellipsoid round(1.5, 1.5, 1.5);
  const Torus torus(0.3, 0.2);
  const struct {
    const AMech::Surface* surface;
    int left;  // queries whose location waits
  } cases[] = {{&ell, 4}, {&circ, 5}, {&ellipsoid, 16}, {&flat, 0}, {&round, 16}, {&torus, 0}};
  int doubtful = 0;
  for (const auto& c : cases) {
    const AMech::Surface* surface = c.surface;
    int left = 0;
    for (const auto& q : kJointQueries) {
      SCOPED_TRACE(testing::Message() << q[0] << ", " << q[1] << ", " << q[2]);
      double full[4] = {0.4, -0.7, 0.25, 0.5}, deferred[4] = {0.4, -0.7, 0.25, 0.5};
      double closest[2][3], normal[2][3], root[2] = {0.3, 0.3};
      const t_ErrVal status = surface->FindClosestPointAndNormal(q, full, false, closest[0], normal[0], &root[0]);
      bool located = true;
      const t_ErrVal deferredStatus =
          surface->FindClosestPointAndNormalDeferred(q, deferred, false, closest[1], normal[1], &root[1], located);
      EXPECT_TRUE(deferredStatus.IsSameAs(status));
      double plain[4] = {0.4, -0.7, 0.25, 0.5};
      const t_ErrVal plainStatus = surface->FindClosestPoint(q, plain, false);
      EXPECT_TRUE(deferredStatus.IsSameAs(plainStatus)) << (plainStatus.IsEmpty() ? "" : plainStatus.what());
      doubtful += !plainStatus.IsEmpty();
      EXPECT_EQ(0, std::memcmp(closest[0], closest[1], sizeof closest[0]));
      EXPECT_EQ(0, std::memcmp(normal[0], normal[1], sizeof normal[0]));
      EXPECT_EQ(0, std::memcmp(&root[0], &root[1], sizeof root[0]));
      double derivative[2][9];
      surface->GetNormalDerivativeAt(derivative[0], full, closest[0], q);
      surface->GetNormalDerivativeAt(derivative[1], located ? deferred : nullptr, closest[1], q);
      EXPECT_EQ(0, std::memcmp(derivative[0], derivative[1], sizeof derivative[0]));
      if (!located) {
        ++left;
        surface->CompleteLocation(deferred, q, closest[1]);
      }
      EXPECT_EQ(0, std::memcmp(full, deferred, sizeof full));
    }
    // Only the barrel between the end planes (the ellipsoidal caps' cylinder
    // searches its top cap for the last point and keeps the barrel: the
    // azimuth is then written) and the ellipsoid of three axes leave a
    // location; caps, end planes, axis and the flat ellipsoid write it.
    EXPECT_EQ(left, c.left) << &c - cases;
  }
  EXPECT_GT(doubtful, 0);
}

// The inline searches a wrapping line takes for every mesh point are the
// deferred search where they answer, to the bit, record and root included;
// elsewhere they write nothing and the deferred search runs. The barrel's
// answers are exactly the deferred search's that leave the location: a cap
// that might be nearer, the end planes, the axis and the points beyond the
// ends are all refused. A flat ellipsoid (a cap ratio of 0) is refused too.
TEST(Cylinder, InlineSearchesAreTheDeferredOnesWhereTheyAnswer) {
  const Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const Cylinder flatEnds(1.0, 4.0, 0.0, 0.0, false, false);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Ellipsoid flat(3.0, 2.0, 0.0);
  std::vector<std::array<double, 3>> queries;
  for (const auto& q : kJointQueries) queries.push_back({q[0], q[1], q[2]});
  // The barrel's edges: on the end planes beyond the radius, a hair inside
  // them, and a point whose circular rim is just nearer than the barrel.
  queries.push_back({1.3, 0.0, 0.0});
  queries.push_back({0.8, 0.6, 4.0});
  queries.push_back({1.2, 0.1, 1e-300});
  queries.push_back({0.9, 0.0, 3.95});
  queries.push_back({0.0, 1.0, 2.0});
  const struct {
    const AMech::Surface* surface;
    AMech::Surface::Shape shape;
    int answered;
  } cases[] = {{&ell, AMech::Surface::Shape::kCylinder, 5},
               {&circ, AMech::Surface::Shape::kCylinder, 7},
               {&flatEnds, AMech::Surface::Shape::kCylinder, 5},
               {&ellipsoid, AMech::Surface::Shape::kEllipsoid, 21},
               {&flat, AMech::Surface::Shape::kEllipsoid, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(c.surface->GetShape(), c.shape);
    int answered = 0;
    for (const auto& q : queries)
      for (const bool restart : {false, true}) {
        SCOPED_TRACE(testing::Message() << q[0] << ", " << q[1] << ", " << q[2] << " restart " << restart);
        double location[2][4] = {{0.4, -0.7, 0.25, 0.5}, {0.4, -0.7, 0.25, 0.5}};
        double closest[2][3] = {{9, 9, 9}, {9, 9, 9}}, normal[2][3] = {{9, 9, 9}, {9, 9, 9}}, root[2] = {0.3, 0.3};
        bool located = true;
        const t_ErrVal status = c.surface->FindClosestPointAndNormalDeferred(q.data(), location[0], restart, closest[0],
                                                                             normal[0], &root[0], located);
        const bool inline_ =
            c.shape == AMech::Surface::Shape::kCylinder
                ? static_cast<const Cylinder*>(c.surface)->FindOnBarrel(q.data(), location[1], closest[1], normal[1])
                : static_cast<const Ellipsoid*>(c.surface)->FindClosestPointAndNormalProper(
                      q.data(), restart, closest[1], normal[1], &root[1]);
        if (!inline_) {
          const double untouched[3] = {9, 9, 9}, record[4] = {0.4, -0.7, 0.25, 0.5};
          EXPECT_EQ(0, std::memcmp(closest[1], untouched, sizeof untouched));
          EXPECT_EQ(0, std::memcmp(normal[1], untouched, sizeof untouched));
          EXPECT_EQ(0, std::memcmp(location[1], record, sizeof record));
          EXPECT_EQ(root[1], 0.3);
          // Where the deferred search leaves the location, the cylinder's
          // inline search answers.
          EXPECT_TRUE(located || c.shape == AMech::Surface::Shape::kEllipsoid);
          continue;
        }
        ++answered;
        EXPECT_TRUE(status.IsEmpty());
        EXPECT_FALSE(located);
        EXPECT_EQ(0, std::memcmp(location[0], location[1], sizeof location[0]));
        EXPECT_EQ(0, std::memcmp(closest[0], closest[1], sizeof closest[0]));
        EXPECT_EQ(0, std::memcmp(normal[0], normal[1], sizeof normal[0]));
        EXPECT_EQ(0, std::memcmp(&root[0], &root[1], sizeof root[0]));
      }
    EXPECT_EQ(answered, 2 * c.answered) << &c - cases;
  }
}

// A line asks an ellipsoid about all of a segment's points at once: each
// answer must be that point's own search, to the bit, root included, and
// the batch must touch nothing between its strided records. The points
// cover every branch of the single search: the coordinate planes (the
// octant's search), a point exactly on the surface (no equation), far
// points that take many steps, kept, absent and infinite roots, and more
// points than the searches run side by side.
TEST(Ellipsoid, BatchedSearchesAreTheSingleOnesToTheBit) {
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Ellipsoid unit(1.0, 1.0, 1.0);
  const Ellipsoid flat(3.0, 2.0, 0.0);
  std::vector<std::array<double, 3>> queries;
  for (const auto& q : kJointQueries) queries.push_back({q[0], q[1], q[2]});
  queries.push_back({0.36, -0.48, 0.8});  // on the unit sphere to the bit
  queries.push_back({40.0, -25.0, 12.0});
  queries.push_back({-1e-3, 2e-3, -1e-3});
  queries.push_back({2.5, 1.0, 0.7});
  const int n = static_cast<int>(queries.size());
  ASSERT_GT(n, 16);
  const double starts[] = {0.0, 0.05, -0.2, 7.0, std::numeric_limits<double>::infinity()};
  for (const Ellipsoid* surface : {&ellipsoid, &unit})
    for (const bool restart : {false, true})
      for (const ptrdiff_t stride : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "restart " << restart << " stride " << stride);
        const size_t slots = static_cast<size_t>(n * stride);
        std::vector<double> points(3 * slots, -5.0), closest(3 * slots, 9.0), normals(3 * slots, 9.0),
            roots(slots, 9.0);
        for (int i = 0; i < n; ++i) {
          std::copy_n(queries[static_cast<size_t>(i)].data(), 3, &points[static_cast<size_t>(3 * stride * i)]);
          roots[static_cast<size_t>(stride * i)] = starts[i % 5];
        }
        ASSERT_TRUE(surface->FindClosestPointsAndNormalsProper(n, points.data(), stride, restart, closest.data(),
                                                               normals.data(), roots.data()));
        for (int i = 0; i < n; ++i) {
          SCOPED_TRACE(i);
          double c[3], m[3], root = starts[i % 5];
          ASSERT_TRUE(
              surface->FindClosestPointAndNormalProper(queries[static_cast<size_t>(i)].data(), restart, c, m, &root));
          const size_t at = static_cast<size_t>(stride * i);
          EXPECT_EQ(0, std::memcmp(c, &closest[3 * at], sizeof c));
          EXPECT_EQ(0, std::memcmp(m, &normals[3 * at], sizeof m));
          EXPECT_EQ(0, std::memcmp(&root, &roots[at], sizeof root));
          for (ptrdiff_t k = 1; k < stride; ++k) {
            EXPECT_EQ(roots[at + static_cast<size_t>(k)], 9.0);
            for (int a = 0; a < 3; ++a) {
              EXPECT_EQ(closest[3 * (at + static_cast<size_t>(k)) + static_cast<size_t>(a)], 9.0);
              EXPECT_EQ(normals[3 * (at + static_cast<size_t>(k)) + static_cast<size_t>(a)], 9.0);
            }
          }
        }
      }
  double point[3] = {1.0, 1.0, 1.0}, closest[3] = {9, 9, 9}, normal[3] = {9, 9, 9}, root = 0.3;
  EXPECT_FALSE(flat.FindClosestPointsAndNormalsProper(1, point, 1, true, closest, normal, &root));
  EXPECT_EQ(closest[0], 9.0);
  EXPECT_EQ(normal[0], 9.0);
  EXPECT_EQ(root, 0.3);
}

}  // namespace
