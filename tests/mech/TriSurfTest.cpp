// The triangulated surfaces on small meshes: the centroid walk, the locator
// and the full search, the projections onto one triangle, the proximity box,
// ownership of the arrays and the refinement.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <random>
#include <set>

#include "math/opt/SolverErrVal.h"
#include "mech/STLSurfaceBarycentric.h"
#include "tests/mech/TriSurfTestUtil.h"

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime, whose header the compiler may lack.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using AMech::STLMeshArrays;
using AMech::STLSurface;
using AMech::STLSurfacebarycentric;
using mechtest::MeshCopy;

// The triangle whose centroid is nearest to p, lowest index on ties.
int32_t NearestCentroid(const STLSurface& s, const double* p) {
  int32_t best = -1;
  double bestD = 1e300;
  for (int32_t t = 0; t < s.GetNumTriangles(); ++t) {
    double c[3], loc[1] = {double(t)};
    s.GetPoint(c, loc);
    const double d = std::hypot(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
    if (d < bestD) bestD = d, best = t;
  }
  return best;
}

// Two flat 4 x 4 patches 10 apart along x: a walk cannot cross the gap.
MeshCopy TwoPatches() {
  MeshCopy a = mechtest::FlatGrid(4, 1.0);
  std::vector<double> v = a.vertices;
  std::vector<int32_t> t = a.triangles;
  const int32_t nV = int32_t(v.size() / 3);
  for (size_t i = 0; i < a.vertices.size(); i += 3) v.insert(v.end(), {a.vertices[i] + 10, a.vertices[i + 1], 0});
  for (int32_t c : a.triangles) t.push_back(c + nV);
  return MeshCopy(std::move(v), std::move(t));
}

TEST(TriSurf, RecordZeroUsesTheLocatorAndRestartTheFullSearch) {
  MeshCopy mesh = TwoPatches();
  const STLSurface surface(mesh.Borrowed());
  const double far[3] = {11.3, 0.7, 0.2};
  const int32_t nearest = NearestCentroid(surface, far);
  ASSERT_GE(nearest, 32);  // on the second patch

  double loc[4] = {5, 0, 0, 0};  // a triangle of the first patch
  ASSERT_TRUE(surface.FindClosestPoint(far, loc, false).IsEmpty());
  EXPECT_LT(loc[0], 32) << "the walk stays on its own patch";
  loc[0] = 0;
  ASSERT_TRUE(surface.FindClosestPoint(far, loc, false).IsEmpty());
  EXPECT_EQ(loc[0], nearest);
  loc[0] = 5;
  ASSERT_TRUE(surface.FindClosestPoint(far, loc, true).IsEmpty());
  EXPECT_EQ(loc[0], nearest);
  // Out-of-range records take the locator too.
  for (double start : {-3.0, 64.0, 1e9}) {
    loc[0] = start;
    ASSERT_TRUE(surface.FindClosestPoint(far, loc, false).IsEmpty());
    EXPECT_EQ(loc[0], nearest);
  }
}

TEST(TriSurf, WalkEndsAtTheNearestCentroidOfItsNeighbourhood) {
  MeshCopy mesh = mechtest::FlatGrid(6, 1.0);
  const STLSurface surface(mesh.Borrowed());
  for (int32_t start : {1, 17, 40, 71}) {
    for (int32_t target : {3, 30, 55}) {
      double c[3], loc[4] = {double(target), 0, 0, 0};
      surface.GetPoint(c, loc);
      c[2] = 0.3;
      loc[0] = start;
      ASSERT_TRUE(surface.FindClosestPoint(c, loc, false).IsEmpty());
      EXPECT_EQ(loc[0], target) << "from " << start;
    }
  }
  // A point over a triangle's own centroid keeps the start.
  double c[3], loc[4] = {20, 0, 0, 0};
  surface.GetPoint(c, loc);
  ASSERT_TRUE(surface.FindClosestPoint(c, loc, false).IsEmpty());
  EXPECT_EQ(loc[0], 20);
}

TEST(TriSurf, LocatorTiesGoToTheLowestTriangle) {
  // Four copies of one triangle: every centroid is at the same place.
  std::vector<double> v = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  MeshCopy mesh(v, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2});
  const STLSurface surface(mesh.Borrowed());
  const double p[3] = {0.2, 0.2, 1};
  for (bool restart : {false, true}) {
    double loc[4] = {0, 0, 0, 0};
    ASSERT_TRUE(surface.FindClosestPoint(p, loc, restart).IsEmpty());
    EXPECT_EQ(loc[0], 0);
  }
}

TEST(TriSurf, FailuresAndTheEmptySurface) {
  MeshCopy mesh = mechtest::FlatGrid(2, 1.0);
  const STLSurfacebarycentric surface(mesh.Borrowed());
  const double p[3] = {0.1, 0.1, 0.1}, bad[3] = {0.1, NAN, 0.1};
  double loc[4] = {NAN, 0, 0, 0};
  EXPECT_TRUE(surface.FindClosestPoint(p, loc, false).IsSameAs(AMath::SolverErr::SurfSTLNotFound()));
  double kept[4] = {3, 0.2, 0.3, 0.5};
  EXPECT_TRUE(surface.FindClosestPoint(bad, kept, false).IsSameAs(AMath::SolverErr::SurfSTLNotFound()));
  EXPECT_EQ(kept[0], 3);
  EXPECT_EQ(kept[1], 0.2);

  const STLSurfacebarycentric empty{STLMeshArrays{}};
  double e[4] = {0, 0, 0, 0};
  EXPECT_TRUE(empty.FindClosestPoint(p, e, false).IsSameAs(AMath::SolverErr::SurfSTLNotFound()));
  EXPECT_TRUE(empty.FindClosestPoint(p, e, true).IsSameAs(AMath::SolverErr::SurfSTLNotFound()));
  EXPECT_FALSE(empty.IsNear(p, 100.0));
  EXPECT_EQ(empty.GetBoundingRadius(), 0.0);
}

struct ProjectionCase {
  const char* name;
  double p[3];
  double weights[3];
  double distance;
};

TEST(TriSurf, ProjectionOntoOneTriangle) {
  const ProjectionCase cases[] = {
      {"inside, above the centre", {1.0 / 3, 1.0 / 3, 0.5}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 0.5},
      {"inside, below", {0.2, 0.3, -0.25}, {0.5, 0.2, 0.3}, 0.25},
      {"beyond edge a-b", {0.25, -1, 0.5}, {0.75, 0.25, 0}, std::sqrt(1.25)},
      {"beyond edge b-c", {1, 1, 0}, {0, 0.5, 0.5}, std::sqrt(0.5)},
      {"beyond edge c-a", {-2, 0.6, 0}, {0.4, 0, 0.6}, 2},
      {"beyond corner b", {2, -1, 0}, {0, 1, 0}, std::sqrt(2.0)},
      {"beyond corner c", {-1, 3, 1}, {0, 0, 1}, std::sqrt(6.0)},
  };
  for (bool flag : {true, false}) {
    // With the orientation flag clear the stored normal is reversed.
    MeshCopy mesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    if (!flag) {
      mesh.orientation = false;
      for (double& n : mesh.triangleNormals) n = -n;
    }
    const STLSurfacebarycentric surface(mesh.Borrowed());
    for (const ProjectionCase& c : cases) {
      double w[3];
      EXPECT_NEAR(surface.Project(c.p, 0, w), c.distance, 1e-15) << c.name;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], c.weights[k], 1e-15) << c.name << " flag " << flag;
      double loc[4] = {0, 0, 0, 0}, x[3];
      ASSERT_TRUE(surface.FindClosestPoint(c.p, loc, false).IsEmpty());
      surface.GetPoint(x, loc);
      EXPECT_NEAR(std::hypot(x[0] - c.p[0], x[1] - c.p[1], x[2] - c.p[2]), c.distance, 1e-15) << c.name;
    }
  }
}

TEST(TriSurf, DegenerateEdgeUsesTheStartOfTheEdge) {
  // Corners a and b coincide: edge a-b has zero length and the normal is 0.
  MeshCopy mesh({0, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 1, 2});
  for (double& n : mesh.triangleNormals) n = 0;
  const STLSurfacebarycentric surface(mesh.Borrowed());
  const double p[3] = {1, 0.5, 0};
  double w[3];
  EXPECT_EQ(surface.Project(p, 0, w), 1.0);
  EXPECT_EQ(w[0], 0.0);
  EXPECT_EQ(w[1], 0.5);
  EXPECT_EQ(w[2], 0.5);
  const double q[3] = {-1, -1, 0};  // nearest to the collapsed edge
  EXPECT_EQ(surface.Project(q, 0, w), std::sqrt(2.0));
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(w[1], 0.0);
}

TEST(TriSurf, FlatMeshIsNearWithinOneMeshScale) {
  MeshCopy mesh = mechtest::FlatGrid(4, 0.5);
  const STLSurfacebarycentric surface(mesh.Borrowed());
  const double scale = mesh.meshScale;
  EXPECT_GE(surface.GetEnlargedBoxMax()[2] - surface.GetEnlargedBoxMin()[2], scale * (1 - 1e-15));
  const double inside[3] = {0.9, -0.9, 0.45 * scale}, above[3] = {0.9, -0.9, 0.55 * scale};
  EXPECT_TRUE(surface.IsNear(inside, 0));
  EXPECT_FALSE(surface.IsNear(above, 0));
  EXPECT_FALSE(surface.IsNear(above, -1.0)) << "a negative margin counts as 0";
  EXPECT_TRUE(surface.IsNear(above, 0.1 * scale));
  const double side[3] = {1.2, 0, 0};
  EXPECT_FALSE(surface.IsNear(side, 0));
  EXPECT_TRUE(surface.IsNear(side, 0.2));
  EXPECT_DOUBLE_EQ(surface.GetBoundingRadius(), std::sqrt(2.0));
}

TEST(TriSurf, OwnedArraysAreReleasedOnceWhenBothValueReferencesShareOne) {
  // Run under the address sanitiser: a second release would be reported.
  MeshCopy mesh = mechtest::FlatGrid(2, 1.0);
  STLMeshArrays m = mesh.Borrowed();
  auto copy = [](const auto& v) {
    auto* p = new std::remove_cv_t<std::remove_reference_t<decltype(v[0])>>[v.size()];
    std::copy(v.begin(), v.end(), p);
    return p;
  };
  m.vertices = copy(mesh.vertices);
  m.vertexNormals = copy(mesh.vertexNormals);
  m.triangles = copy(mesh.triangles);
  m.neighbours = copy(mesh.neighbours);
  m.triangleNormals = copy(mesh.triangleNormals);
  m.triangleValues = m.triangleValues2 = copy(mesh.values);
  m.triangleAreas = copy(mesh.areas);
  m.owns = true;
  auto surface = std::make_unique<STLSurfacebarycentric>(m);
  EXPECT_EQ(surface->GetNumTriangles(), 8);
  surface.reset();
}

// The closest point as the barycentric query is defined: the base walk
// gives the start triangle, then every vertex-adjacent triangle is
// projected, round after round, until none is strictly nearer.
void NeighbourhoodSearch(const STLSurfacebarycentric& s, const double* p, double* loc) {
  ASSERT_TRUE(s.STLSurface::FindClosestPoint(p, loc, false).IsEmpty());
  int32_t best = int32_t(loc[0]);
  double w[3];
  double bestD = s.Project(p, best, w);
  std::copy(w, w + 3, loc + 1);
  for (;;) {
    int32_t candidate = -1;
    for (int32_t t : s.GetVertexAdjacent(best)) {
      const double d = s.Project(p, t, w);
      if (d < bestD) bestD = d, candidate = t, std::copy(w, w + 3, loc + 1);
    }
    if (candidate < 0) return;
    best = candidate;
    loc[0] = double(best);
  }
}

// A wavy strip of slivers 20 times longer than wide, whose bounding spheres
// reach far past their triangles: points at every height above and below,
// each query starting from the last answer, get exactly the triangle and
// weights of the plain neighbourhood search.
TEST(TriSurf, QueriesGiveThePlainNeighbourhoodSearch) {
  std::vector<double> v;
  std::vector<int32_t> t;
  const int nx = 30, ny = 6;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double x = 0.1 * i, y = 2.0 * j;
      v.insert(v.end(), {x, y, 0.3 * std::sin(3 * x) * std::cos(0.7 * y)});
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int32_t a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  MeshCopy mesh(std::move(v), std::move(t));
  for (bool orientation : {true, false}) {
    mesh.orientation = orientation;
    const STLSurfacebarycentric surface(mesh.Borrowed());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-0.5, 3.5), y(-2.0, 14.0), z(-2.0, 2.0);
    double loc[4] = {0, 0, 0, 0}, ref[4];
    for (int i = 0; i < 3000; ++i) {
      // Mostly small steps, so that queries start near their answer.
      double p[3] = {x(random), y(random), z(random)};
      if (i % 10 != 0) {
        const double f = 0.02 * (i % 10);
        p[0] = 1.5 + 1.4 * std::cos(0.01 * i), p[1] = 6 + 5 * std::sin(0.013 * i), p[2] = f * z(random);
      }
      std::copy(loc, loc + 4, ref);
      ASSERT_TRUE(surface.FindClosestPoint(p, loc, false).IsEmpty());
      NeighbourhoodSearch(surface, p, ref);
      for (int k = 0; k < 4; ++k) ASSERT_EQ(loc[k], ref[k]) << "query " << i << " element " << k;
    }
  }
}

// Bytes the heap holds now, from the allocator the binary runs on.
size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A disc of n triangles round one centre vertex (a fan, as a cylinder's
// cap), each triangle given twice, as duplicated facets are.
MeshCopy DoubledFan(int n) {
  std::vector<double> v = {0.0, 0.0, 0.0};
  std::vector<int32_t> t;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    v.insert(v.end(), {std::cos(a), std::sin(a), 0.0});
  }
  for (int copy = 0; copy < 2; ++copy)
    for (int i = 0; i < n; ++i) t.insert(t.end(), {0, 1 + i, 1 + (i + 1) % n});
  return MeshCopy(std::move(v), std::move(t));
}

// The vertex-adjacent triangles against their definition, triangle by
// triangle: every other triangle with a corner in common, once, ascending.
// A fan's centre is shared by all triangles, a rim vertex by four.
TEST(TriSurf, VertexAdjacentTrianglesAreThoseSharingACorner) {
  MeshCopy fan = DoubledFan(12);
  MeshCopy grid = mechtest::FlatGrid(3, 1.0);
  for (MeshCopy* mesh : {&fan, &grid}) {
    auto s = mesh->Barycentric();
    const int32_t n = s->GetNumTriangles();
    for (int32_t t = 0; t < n; ++t) {
      std::vector<int32_t> expected;
      for (int32_t o = 0; o < n; ++o) {
        bool shares = false;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) shares |= mesh->triangles[3 * t + i] == mesh->triangles[3 * o + j];
        if (shares && o != t) expected.push_back(o);
      }
      const auto adjacent = s->GetVertexAdjacent(t);
      EXPECT_EQ(std::vector<int32_t>(adjacent.begin(), adjacent.end()), expected) << t;
    }
  }
}

// A fan of 4000 doubled triangles: what the surface keeps grows with the
// mesh, not with the square of the triangles at its centre (64 million
// entries), and the closest points on it are those of the disc.
TEST(TriSurf, FanSurfaceKeepsMemoryLinearInTheMesh) {
  const int n = 4000;
  MeshCopy fan = DoubledFan(n);
  const size_t before = HeapBytesInUse();
  auto s = fan.Barycentric();
  const size_t kept = HeapBytesInUse() - before;
  EXPECT_LT(kept, size_t(8) << 20);
  for (double angle : {0.1, 1.0, 2.5, 4.0}) {
    const double p[3] = {0.5 * std::cos(angle), 0.5 * std::sin(angle), 0.3};
    double loc[4] = {0.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(s->FindClosestPoint(p, loc, true).IsEmpty());
    double q[3];
    s->GetPoint(q, loc);
    EXPECT_NEAR(q[0], p[0], 1e-3) << angle;
    EXPECT_NEAR(q[1], p[1], 1e-3) << angle;
    EXPECT_NEAR(q[2], 0.0, 1e-12) << angle;
  }
}

}  // namespace
