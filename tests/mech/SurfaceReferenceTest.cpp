// Closest points of the analytic surfaces against references found
// independently (surface_reference.py beside this file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "mech/SurfaceCylinder.h"
#include "mech/SurfaceEllipsoid.h"
#include "mech/SurfaceSphere.h"
#include "mech/SurfaceTorus.h"

namespace {

struct ReferenceCase {
  int kind;
  double shape[6];
  double q[3];
  double closest[3];
  double distance;
};

struct LagrangeCase {
  double axes[3];
  double q[3];
  double closest[3];
};

#include "tests/mech/SurfaceReference.inc"

std::unique_ptr<AMech::ParamSurf> MakeSurface(const ReferenceCase& c) {
  const double* s = c.shape;
  switch (c.kind) {
    case 0:
      return std::make_unique<AMech::Sphere>(s[0]);
    case 1:
      return std::make_unique<AMech::Ellipsoid>(s);
    case 2:
      return std::make_unique<AMech::Torus>(s[0], s[1]);
    default:
      return std::make_unique<AMech::Cylinder>(s[0], s[1], s[2], s[3], s[4] != 0.0, s[5] != 0.0);
  }
}

/// Whether the cylinder settles the point by its golden-section search along
/// an ellipsoidal cap: that search stops on distances within 1e-14, which
/// leaves the point itself a few 1e-9 from the minimum of the flat distance.
bool ByGoldenSection(const ReferenceCase& c) {
  if (c.kind != 3) return false;
  const double radius = c.shape[0], length = c.shape[1], z = c.q[2];
  if (z < 0.0 || z > length) return false;
  const bool top = !(z < 0.5 * length);
  const bool circular = top ? (c.shape[4] != 0.0 && c.shape[2] < 1.0) : (c.shape[5] != 0.0 && c.shape[3] < 1.0);
  const double e = top ? length - z : z;
  return !circular && radius - std::hypot(c.q[0], c.q[1]) > e;
}

TEST(SurfaceReference, ClosestPointsMatchSamplingAndLocalMinimisation) {
  int golden = 0;
  int count[4] = {0, 0, 0, 0};
  for (const ReferenceCase& c : kReferenceCases) {
    const auto surface = MakeSurface(c);
    double loc[4] = {0, 0, 0, 0};
    const t_ErrVal status = surface->FindClosestPoint(c.q, loc, false);
    EXPECT_TRUE(status.IsEmpty()) << status.what();
    double p[3];
    surface->GetPoint(p, loc);
    const double d = std::sqrt((c.q[0] - p[0]) * (c.q[0] - p[0]) + (c.q[1] - p[1]) * (c.q[1] - p[1]) +
                               (c.q[2] - p[2]) * (c.q[2] - p[2]));
    const std::string where = "kind " + std::to_string(c.kind) + " q = " + std::to_string(c.q[0]) + ", " +
                              std::to_string(c.q[1]) + ", " + std::to_string(c.q[2]);
    EXPECT_NEAR(d, c.distance, 1e-9) << where;
    const double pointTol = ByGoldenSection(c) ? 1e-8 : 1e-9;
    golden += ByGoldenSection(c);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.closest[k], pointTol) << where << " component " << k;
    ++count[c.kind];
  }
  for (int kind = 0; kind < 4; ++kind) EXPECT_GE(count[kind], 10) << "kind " << kind;
  EXPECT_GE(golden, 4);
}

TEST(SurfaceReference, EllipsoidMatchesTheRootOfTheLagrangeEquation) {
  for (const LagrangeCase& c : kLagrangeCases) {
    AMech::Ellipsoid ellipsoid(c.axes);
    double x[3];
    ellipsoid.FindClosestSurfacePoint(x, c.q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], c.closest[k], 1e-12) << k;
    double loc[4] = {0, 0, 0, 0};
    ellipsoid.FindClosestPoint(c.q, loc, false);
    double p[3];
    ellipsoid.GetPoint(p, loc);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.closest[k], 1e-12) << k;
  }
}

// The wrapping line queries points that lie within a fraction of the
// smallest semi-axis of the surface, on both sides; the closest point must
// be as exact there as far away, down to elevations of 1e-9.
TEST(SurfaceReference, EllipsoidClosestPointsCloseToTheSurface) {
  int inside = 0;
  for (const LagrangeCase& c : kNearSurfaceLagrangeCases) {
    AMech::Ellipsoid ellipsoid(c.axes);
    double x[3];
    ellipsoid.FindClosestSurfacePoint(x, c.q);
    const double scale = std::max({c.axes[0], c.axes[1], c.axes[2]});
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(x[k], c.closest[k], 1e-13 * scale) << "axes " << c.axes[0] << " query " << c.q[0] << " " << k;
    double level = 0.0;
    for (int k = 0; k < 3; ++k) level += (c.q[k] / c.axes[k]) * (c.q[k] / c.axes[k]);
    inside += level < 1.0;
  }
  EXPECT_GE(inside, 8);
}

// A wrapping line keeps the Lagrange root of each point's last search and
// starts the next one there. Whatever that start (the point's own root, the
// root of a point elsewhere, far out on either side of the bracket, or not
// a number) the search must end on the root of the Lagrange equation, and
// leave there the root a search from nothing leaves.
TEST(SurfaceReference, EllipsoidSearchFromAKeptRootEndsOnTheSameRoot) {
  std::vector<LagrangeCase> cases(std::begin(kLagrangeCases), std::end(kLagrangeCases));
  cases.insert(cases.end(), std::begin(kNearSurfaceLagrangeCases), std::end(kNearSurfaceLagrangeCases));
  double elsewhere = 0.0;
  for (const LagrangeCase& c : cases) {
    const AMech::Ellipsoid ellipsoid(c.axes);
    const double scale = std::max({c.axes[0], c.axes[1], c.axes[2]});
    double own = 0.0, x[3];
    ellipsoid.FindClosestSurfacePoint(x, c.q, &own);
    const double starts[] = {0.0, own, elsewhere, 1e6, -0.9999, -1e6, std::nan(""), HUGE_VAL};
    for (const double start : starts) {
      double kept = start;
      ellipsoid.FindClosestSurfacePoint(x, c.q, &kept);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(x[k], c.closest[k], 1e-13 * scale) << "query " << c.q[0] << " start " << start << " " << k;
      EXPECT_NEAR(kept, own, 1e-13 * (1.0 + std::fabs(own))) << "query " << c.q[0] << " start " << start;
    }
    // The joint query keeps the root too, and a restart ignores the kept one.
    double location[4] = {0, 0, 0, 0}, closest[3], normal[3], kept = 1e6;
    ellipsoid.FindClosestPointAndNormal(c.q, location, true, closest, normal, &kept);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(closest[k], c.closest[k], 1e-13 * scale) << k;
    EXPECT_NEAR(kept, own, 1e-13 * (1.0 + std::fabs(own)));
    elsewhere = own;
  }
}

}  // namespace
