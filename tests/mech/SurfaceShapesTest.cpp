// Sphere, ellipsoid and torus: closed-form cases, curvature, derivatives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "math/opt/SolverErrVal.h"
#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"
#include "mech/SurfaceTorus.h"
#include "tests/mech/SurfaceTestUtil.h"

namespace {

using AMech::Ellipsoid;
using AMech::Sphere;
using AMech::Torus;
using std::numbers::pi;

// The expected values follow from the direction of q alone: u = atan2(y, x) / pi and v is the
// latitude divided by pi / 2. For q = (0, -1, -1) the longitude is -90 degrees and the latitude
// -45, so u = v = -0.5 whatever the radius.
TEST(Sphere, ClosestPointCases) {
  struct Case {
    double radius;
    double q[3];
    double u, v;
    bool centre;
  };
  const Case kCases[] = {
      {2.0, {0.0, 0.0, 5.0}, 0.0, 1.0, false},  // atan2(0, 0) = 0: the north pole
      {2.0, {-3.0, 0.0, 0.0}, 1.0, 0.0, false},
      {2.0, {0.0, -1.0, -1.0}, -0.5, -0.5, false},
      {1.0, {1e-40, 0.0, 0.0}, 0.0, 0.0, true},  // inside the centre tolerance
      {1.0, {1e-3, 0.0, 0.0}, 0.0, 0.0, false},
      {1.0, {0.0, 0.0, 0.0}, 0.0, 1.0, true},  // exactly the centre: the north pole
  };
  for (const Case& c : kCases) {
    Sphere sphere(c.radius);
    // The start value 0.3 equals no expected result, so a search that left loc untouched would
    // fail in each case.
    double loc[4] = {0.3, 0.3, 0, 0};
    const t_ErrVal status = sphere.FindClosestPoint(c.q, loc, true);
    EXPECT_NEAR(loc[0], c.u, 1e-15) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    EXPECT_NEAR(loc[1], c.v, 1e-15) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    // The location is checked above even when the centre status comes back: a query at distance
    // 1e-40 is reported as the centre and must still give the location of its direction, while one
    // at 1e-3 must give an empty status.
    if (c.centre)
      EXPECT_TRUE(status.IsSameAs(AMath::SolverErr::SurfSphereCentre()));
    else
      EXPECT_TRUE(status.IsEmpty());
  }
}

// Off the axis, u is the longitude over pi and v the angle around the tube over pi, atan2(z, rho -
// 0.3) / pi with rho the distance from the axis. For q = (0, -0.7, -0.4), rho - 0.3 = 0.4, so v =
// atan2(-0.4, 0.4) / pi = -0.25 and u = -0.5.
TEST(Torus, ClosestPointCases) {
  struct Case {
    double q[3];
    double u, v;
  };
  const Case kCases[] = {
      {{0.0, 0.0, 0.0}, -1.0, 0.0},  // the centre
      {{0.3, 0.0, 0.0}, 0.0, 0.0},   // on the centre circle
      {{0.6, 0.0, 0.0}, 0.0, 0.0},
      {{0.1, 0.0, 0.0}, 0.0, 1.0},                         // towards the inner equator
      {{0.0, 0.0, 0.5}, 0.0, std::atan2(0.5, -0.3) / pi},  // on the axis
      {{0.0, -0.7, -0.4}, -0.5, -0.25},
  };
  Torus torus(0.3, 0.2);
  for (const Case& c : kCases) {
    double loc[4] = {0.3, 0.3, 0, 0};
    EXPECT_TRUE(torus.FindClosestPoint(c.q, loc, false).IsEmpty());
    EXPECT_NEAR(loc[0], c.u, 1e-15) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
    EXPECT_NEAR(loc[1], c.v, 1e-15) << c.q[0] << ", " << c.q[1] << ", " << c.q[2];
  }
}

// The expected points come from the Lagrange condition x_i = a_i^2 q_i / (a_i^2 + t) together with
// the surface equation. Where two mirror-image points are equally close, as for a query in the
// plane z = 0 that leaves it, the table fixes the positive one.
TEST(Ellipsoid, ClosestPointCasesOnTheAxesAndPlanes) {
  struct Case {
    double axes[3];
    double q[3];
    double x[3];
  };
  // Height of the closest point for q = (0.5, 0, 0) and axes 3, 2, 1. With z free, t = -1, so x =
  // 9 * 0.5 / (9 - 1) = 9/16, x / 3 = 3/16, and the surface equation leaves this z.
  const double lift = std::sqrt(1.0 - (3.0 / 16.0) * (3.0 / 16.0));
  // On the long axis the closest point leaves the plane z = 0 only while 9 q / 8 < 3, that is q <
  // 8/3. Hence 0.5 lifts off, but 2.9, although inside, still goes to the vertex at 3.
  const Case kCases[] = {
      {{3, 2, 1}, {0.0, 0.0, 0.5}, {0.0, 0.0, 1.0}},          // one active axis
      {{3, 2, 1}, {0.5, 0.0, 0.0}, {9.0 / 16.0, 0.0, lift}},  // leaves the plane z = 0
      {{3, 2, 1}, {-0.5, 0.0, 0.0}, {-9.0 / 16.0, 0.0, lift}},
      {{3, 2, 1}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},  // the centre: shortest axis
      {{3, 2, 1}, {4.0, 0.0, 0.0}, {3.0, 0.0, 0.0}},  // outside on the longest axis
      {{3, 2, 1}, {0.0, -2.5, 0.0}, {0.0, -2.0, 0.0}},
      {{3, 2, 1}, {2.9, 0.0, 0.0}, {3.0, 0.0, 0.0}},  // inside beyond the evolute
      {{2, 2, 1}, {0.5, 0.0, 0.0}, {2.0 / 3.0, 0.0, std::sqrt(8.0 / 9.0)}},
      {{1, 2, 3}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},  // shortest axis is x
      {{3, 2, 1}, {0.0, 0.0, -3.0}, {0.0, 0.0, -1.0}},
  };
  for (const Case& c : kCases) {
    Ellipsoid ellipsoid(c.axes);
    double loc[4] = {0, 0, 0, 0};
    EXPECT_TRUE(ellipsoid.FindClosestPoint(c.q, loc, false).IsEmpty());
    double p[3];
    ellipsoid.GetPoint(p, loc);
    mechtest::ExpectArrayNear(p, c.x, 3, 1e-14, "closest point");
  }
  // The poles' locations.
  Ellipsoid e(3, 2, 1);
  double loc[4];
  const double q[3] = {0.0, 0.0, 0.5};
  e.FindClosestPoint(q, loc, false);
  // Comparing points cannot pin u at a pole, where the point barely depends on it, so the location
  // itself is compared, and exactly.
  EXPECT_EQ(loc[0], 0.0);
  EXPECT_EQ(loc[1], 1.0);
}

// The test looks at the distance from the origin, not from the surface: (0, 1.05, 0) is near the
// ellipsoid at zero margin because its largest semi-axis is 2.
TEST(Shapes, IsNearUsesTheBoundingSphereAndIgnoresNegativeMargins) {
  const Sphere sphere(1.0);
  const Ellipsoid ellipsoid(0.5, 2.0, 1.0);
  const Torus torus(0.3, 0.2);
  const double in[3] = {0.0, 0.9, 0.0}, out[3] = {0.0, 1.05, 0.0}, far[3] = {0.0, 2.05, 0.0};
  EXPECT_TRUE(sphere.IsNear(in, 0.0));
  EXPECT_FALSE(sphere.IsNear(out, 0.0));
  EXPECT_TRUE(sphere.IsNear(out, 0.1));
  EXPECT_FALSE(sphere.IsNear(out, -0.5));
  // This is the case that tells an ignored negative margin from an applied one: 0.9 lies within
  // radius 1, but would lie outside 1 - 0.5.
  EXPECT_TRUE(sphere.IsNear(in, -0.5));
  EXPECT_TRUE(ellipsoid.IsNear(out, 0.0));
  EXPECT_FALSE(ellipsoid.IsNear(far, -1.0));
  EXPECT_TRUE(ellipsoid.IsNear(far, 0.1));
  EXPECT_FALSE(torus.IsNear(in, 10.0));
}

TEST(Shapes, CurvatureMatchesClosedForms) {
  const Sphere sphere(2.0);
  const Torus torus(0.3, 0.2);
  // The last location, v = 1, is the pole of the sphere and the ellipsoid and the inner equator of
  // the torus.
  const double locs[][2] = {{0.1, 0.2}, {-0.7, -0.45}, {0.9, 0.8}, {0.3, 1.0}};
  for (const auto& l : locs) {
    double k[4];
    sphere.GetCurvature(k, l);
    // Both principal curvatures are 1 / 2, so the matrix is the same for any orthonormal pair of
    // tangents.
    const double ks[4] = {0.5, 0.0, 0.0, 0.5};
    mechtest::ExpectArrayNear(k, ks, 4, 1e-15, "sphere");
    torus.GetCurvature(k, l);
    const double theta = pi * l[1];
    // Around the tube the curvature is 1 / 0.2 = 5 everywhere. The other principal curvature
    // changes sign with cos(theta): 1 / 0.5 = 2 on the outer equator, -1 / 0.1 = -10 on the inner
    // one, where the surface is a saddle.
    const double kt[4] = {5.0, 0.0, 0.0, std::cos(theta) / (0.3 + 0.2 * std::cos(theta))};
    mechtest::ExpectArrayNear(k, kt, 4, 1e-14, "torus");
  }
  double k[4];
  const double outer[2] = {0.4, 0.0}, inner[2] = {0.4, 1.0};
  torus.GetCurvature(k, outer);
  EXPECT_NEAR(k[3], 1.0 / 0.5, 1e-14);
  torus.GetCurvature(k, inner);
  EXPECT_NEAR(k[3], -1.0 / 0.1, 1e-12);

  // Ellipsoid: the determinant is the Gaussian curvature.
  const double a = 3.0, b = 2.0, c = 1.0;
  const Ellipsoid ellipsoid(a, b, c);
  for (const auto& l : locs) {
    double p[3];
    ellipsoid.GetPoint(p, l);
    ellipsoid.GetCurvature(k, l);
    // The Gaussian curvature of an ellipsoid is 1 / (a^2 b^2 c^2 s^2). At the pole p = (0, 0, 1),
    // s = 1 and the result is 1 / 36, the product of the principal curvatures c / a^2 = 1/9 and c
    // / b^2 = 1/4.
    const double s = p[0] * p[0] / (a * a * a * a) + p[1] * p[1] / (b * b * b * b) + p[2] * p[2] / (c * c * c * c);
    EXPECT_NEAR(k[0] * k[3] - k[1] * k[2], 1.0 / (a * a * b * b * c * c * s * s), 1e-12);
    EXPECT_NEAR(k[1], k[2], 1e-15);
  }
}

TEST(Shapes, CurvatureMatchesTheTurningOfTheNormal) {
  const Sphere sphere(2.0);
  const Torus torus(0.3, 0.2);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const AMech::ParamSurf* shapes[] = {&sphere, &torus, &ellipsoid};
  // No location may sit at a pole here: dP/du vanishes there, and the helper divides by the
  // determinant of the first fundamental form.
  const double locs[][2] = {{0.1, 0.2}, {-0.7, -0.45}, {0.9, 0.8}, {0.55, -0.1}};
  for (const auto* s : shapes)
    for (const auto& l : locs) mechtest::ExpectCurvatureMatchesDifferences(*s, l, 1e-6, 1e-7);
}

TEST(Shapes, ParameterDerivativesMatchDifferences) {
  const Sphere sphere(2.0);
  const Torus torus(0.3, 0.2);
  // At v = 0.9, R + r cos(theta) is about 0.1 - 0.285 = -0.185 for the spindle, but about 0.11 for
  // the ring torus.
  const Torus spindle(0.1, 0.3);  // R + r cos(theta) < 0 near the inner equator
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const AMech::ParamSurf* shapes[] = {&sphere, &torus, &ellipsoid};
  const double locs[][2] = {{0.1, 0.2}, {-0.7, -0.45}, {0.9, 0.8}, {0.55, -0.1}};
  for (const auto* s : shapes)
    for (const auto& l : locs) mechtest::ExpectDerivativesMatchDifferences(*s, l, 1e-6, 2e-7);
  // On the spindle's inner part the normal parameter derivative is that of
  // the flipped normal.
  const double l[2] = {0.2, 0.9};
  double exact[3], n0[3];
  spindle.GetNormalParameterDerivative(exact, 1, l);
  // The unit normal of a torus depends on the two angles and not on the radii, apart from the
  // sign, so the ring torus can serve as the reference for the spindle.
  torus.GetNormalParameterDerivative(n0, 1, l);  // same angles, R + r cos(theta) > 0
  mechtest::ExpectArrayNear(exact, std::array<double, 3>{-n0[0], -n0[1], -n0[2]}.data(), 3, 1e-15, "spindle");
}

TEST(Shapes, NormalDerivativeMatchesDifferencesOfTheClosestNormal) {
  const Sphere sphere(2.0);
  const Torus torus(0.3, 0.2);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  // Two equal semi-axes give a surface of revolution, a case the three distinct axes above do not
  // reach.
  const Ellipsoid spheroid(2.0, 2.0, 1.0);
  const double queries[][3] = {{2.5, 1.0, 0.7}, {-0.6, 0.3, -0.4}, {0.2, -1.1, 0.35}, {0.1, 0.2, 1.9}};
  for (const auto& q : queries) {
    mechtest::ExpectNormalDerivativeMatchesDifferences(sphere, q, 1e-6, 1e-7);
    mechtest::ExpectNormalDerivativeMatchesDifferences(ellipsoid, q, 1e-6, 1e-6);
    mechtest::ExpectNormalDerivativeMatchesDifferences(spheroid, q, 1e-6, 1e-6);
  }
  // The first query lies about 0.32 from the centre circle, outside the tube of radius 0.2; the
  // other two lie about 0.11 and 0.19 from it, inside.
  const double tq[][3] = {{0.6, 0.1, 0.1}, {-0.2, 0.35, -0.05}, {0.05, -0.42, 0.15}};
  for (const auto& q : tq) mechtest::ExpectNormalDerivativeMatchesDifferences(torus, q, 1e-6, 1e-6);
}

TEST(Shapes, NormalDerivativeAgreesWithTheCurvatureForm) {
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const Torus torus(0.3, 0.2);
  const AMech::ParamSurf* shapes[] = {&ellipsoid, &torus};
  const double queries[][3] = {{2.5, 1.0, 0.7}, {-0.6, 0.3, -0.1}, {0.2, -0.5, 0.15}};
  for (const auto* s : shapes) {
    for (const auto& q : queries) {
      double loc[4] = {0, 0, 0, 0};
      s->FindClosestPoint(q, loc, false);
      double implicit[9], curvature[9];
      s->GetNormalDerivative(implicit, loc, q);
      // The qualified call runs the version in Surface even where the class overrides it, so the
      // two results can be compared at one location.
      s->Surface::GetNormalDerivative(curvature, loc, q);
      mechtest::ExpectArrayNear(implicit, curvature, 9, 1e-12, "normal derivative");
    }
  }
  // At a pole the parameter Hessian is singular: the curvature form answers.
  const Sphere sphere(2.0);
  const double q[3] = {0.0, 0.0, 3.0};
  double loc[4] = {0, 0, 0, 0};
  sphere.FindClosestPoint(q, loc, false);
  double d[9];
  sphere.GetNormalDerivative(d, loc, q);
  // The normal of a sphere is q / |q|, with derivative (I - n n^T) / |q|. The factor is therefore
  // 1/3 from the query's distance 3, not 1/2 from the radius, and moving q along z does not turn
  // the normal.
  const double expected[9] = {1.0 / 3.0, 0, 0, 0, 1.0 / 3.0, 0, 0, 0, 0};
  mechtest::ExpectArrayNear(d, expected, 9, 1e-15, "pole");
}

// The line hands the search's own closest point to the normal derivative:
// given GetPoint(location) it must answer the location-only form to the
// bit, and given the search's point the derivative of the closest normal.
TEST(Shapes, NormalDerivativeFromTheClosestPoint) {
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  // The query (0.6, 0, 0.64) lies on this surface, since 0.36 + (0.64 / 0.8)^2 = 1.
  const Ellipsoid oblate(1.0, 1.0, 0.8);
  const Ellipsoid flat(2.0, 1.0, 0.0);
  const Torus torus(0.3, 0.2);
  struct Case {
    const char* what;
    const AMech::Surface* surface;
    double q[3];
    bool differences;  // the closest point moves smoothly with q
  };
  const Case cases[] = {
      {"outside", &ellipsoid, {2.5, 1.0, 0.7}, true},
      {"inside", &ellipsoid, {-0.6, 0.3, -0.4}, true},
      {"just below the surface", &oblate, {0.3, -0.5, 0.6}, true},
      {"on the surface", &oblate, {0.6, 0.0, 0.64}, true},
      {"near the pole", &oblate, {1e-3, 2e-3, 0.9}, true},
      // The centre lies on the evolute, where the implicit form hands over
      // to the parameter form.
      {"the centre", &oblate, {0.0, 0.0, 0.0}, false},
      {"flat", &flat, {0.5, 0.3, 0.2}, false},
      {"torus, by default", &torus, {0.6, 0.1, 0.1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double loc[4] = {0, 0, 0, 0}, closest[3], normal[3], root = 0.0;
    c.surface->FindClosestPointAndNormal(c.q, loc, true, closest, normal, &root);
    double old[9], rebuilt[3], fromRebuilt[9], fromSearch[9];
    c.surface->GetNormalDerivative(old, loc, c.q);
    c.surface->GetPoint(rebuilt, loc);
    c.surface->GetNormalDerivativeAt(fromRebuilt, loc, rebuilt, c.q);
    // A byte comparison also tells 0.0 from -0.0, which comparing the values would not.
    EXPECT_EQ(0, std::memcmp(old, fromRebuilt, sizeof old));
    c.surface->GetNormalDerivativeAt(fromSearch, loc, closest, c.q);
    // The search's point and the one rebuilt from loc may differ by rounding, so this comparison
    // has a tolerance instead of asking for equal bits.
    mechtest::ExpectArrayNear(fromSearch, old, 9, 1e-12, "against the location form");
    if (!c.differences) continue;
    const double h = 1e-6;
    for (int j = 0; j < 3; ++j) {
      double qp[3] = {c.q[0], c.q[1], c.q[2]}, qm[3] = {c.q[0], c.q[1], c.q[2]};
      qp[j] += h;
      qm[j] -= h;
      double l[4] = {0, 0, 0, 0}, x[3], np[3], nm[3];
      c.surface->FindClosestPointAndNormal(qp, l, true, x, np, nullptr);
      c.surface->FindClosestPointAndNormal(qm, l, true, x, nm, nullptr);
      // Entry 3 * k + j holds the change of normal component k with query coordinate j.
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(fromSearch[3 * k + j], (np[k] - nm[k]) / (2.0 * h), 1e-6) << "entry (" << k << ", " << j << ")";
    }
  }
  // A kind without a form of its own ignores the point it is given.
  double loc[4] = {0, 0, 0, 0}, old[9], given[9];
  const double q[3] = {0.6, 0.1, 0.1}, elsewhere[3] = {5.0, -5.0, 5.0};
  torus.FindClosestPoint(q, loc, true);
  torus.GetNormalDerivative(old, loc, q);
  torus.GetNormalDerivativeAt(given, loc, elsewhere, q);
  EXPECT_EQ(0, std::memcmp(old, given, sizeof old));
}

TEST(Shapes, DifferentialsEqualTheSingleOperations) {
  const Sphere sphere(2.0);
  const Torus torus(0.3, 0.2);
  const Ellipsoid ellipsoid(3.0, 2.0, 1.0);
  const AMech::Cylinder ell(1.0, 4.0, 0.3, 0.2, false, false);
  const AMech::Cylinder circ(1.0, 4.0, 0.3, 0.2, true, true);
  const AMech::ParamSurf* shapes[] = {&sphere, &torus, &ellipsoid, &ell, &circ};
  const double locs[][2] = {{0.1, 0.2},  {-0.7, -0.45}, {0.9, 0.8}, {0.55, -0.1}, {0.3, 0.5},
                            {0.3, -0.5}, {-0.2, 0.6},   {0.4, 0.9}, {0.4, -0.9},  {0.4, -0.6}};
  for (const auto* s : shapes) {
    for (const auto& l : locs) {
      AMech::ParamSurf::Differentials g;
      s->GetDifferentials(g, l);
      double p[3], d[3];
      s->GetPoint(p, l);
      // Bits are compared, not values, so GetDifferentials has to round exactly as the single
      // operations do; reordering a sum in only one of them can fail this test.
      EXPECT_EQ(0, std::memcmp(p, g.point, sizeof p)) << l[0] << ", " << l[1];
      // The mixed second derivative is stored once, so dd holds uu, uv and vv in that order.
      const int pairs[3][2] = {{0, 0}, {0, 1}, {1, 1}};
      for (int i = 0; i < 2; ++i) {
        s->GetPointDerivative(d, i, l);
        EXPECT_EQ(0, std::memcmp(d, g.d[i], sizeof d)) << l[0] << ", " << l[1];
        s->GetNormalParameterDerivative(d, i, l);
        EXPECT_EQ(0, std::memcmp(d, g.dn[i], sizeof d)) << l[0] << ", " << l[1];
      }
      for (int k = 0; k < 3; ++k) {
        s->GetPointSecondDerivative(d, pairs[k][0], pairs[k][1], l);
        EXPECT_EQ(0, std::memcmp(d, g.dd[k], sizeof d)) << l[0] << ", " << l[1];
      }
    }
  }
}

}  // namespace
