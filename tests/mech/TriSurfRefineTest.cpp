// Refinement of both triangulated surfaces and their FORMAT 2 cache file,
// read back by the surface file object.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "mech/STLSurfaceBarycentric.h"
#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/mech/TriSurfTestUtil.h"

namespace {

using AMech::STLSurface;
using AMech::STLSurfacebarycentric;
using mechtest::MeshCopy;

// Each edge is stored with its smaller vertex first, so the two triangles that run along it in
// opposite directions, say 2 to 5 and 5 to 2, add the single entry (2, 5).
size_t CountEdges(const STLSurface& s) {
  std::set<std::pair<int32_t, int32_t>> edges;
  const int32_t* t = s.GetTriangles();
  for (int32_t i = 0; i < s.GetNumTriangles(); ++i)
    for (int k = 0; k < 3; ++k) {
      const int32_t u = t[3 * i + k], w = t[3 * i + (k + 1) % 3];
      edges.insert({std::min(u, w), std::max(u, w)});
    }
  return edges.size();
}

// A negative entry marks a border edge, which is accepted only on an open mesh. The other entries
// must point back, though the slot that does so is not checked.
void ExpectSymmetricNeighbours(const STLSurface& s, bool closed) {
  const int32_t* nb = s.GetTriangleNeighbours();
  for (int32_t i = 0; i < s.GetNumTriangles(); ++i)
    for (int k = 0; k < 3; ++k) {
      const int32_t n = nb[3 * i + k];
      if (n < 0) {
        EXPECT_FALSE(closed) << "triangle " << i << " misses a neighbour";
        continue;
      }
      const int32_t* m = nb + 3 * n;
      EXPECT_TRUE(m[0] == i || m[1] == i || m[2] == i) << i << " -> " << n;
      // Neighbours share two corners.
      int shared = 0;
      // All nine corner pairs are compared. With distinct corners inside a triangle, each common
      // vertex counts once, so 2 means exactly one shared edge and 3 would mean the same three
      // corners.
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) shared += s.GetTriangles()[3 * i + a] == s.GetTriangles()[3 * n + b];
      EXPECT_EQ(shared, 2);
    }
}

struct RefineCase {
  const char* name;
  // A plain function pointer suffices because the lambdas in the table capture nothing; each call
  // builds a fresh mesh.
  MeshCopy (*make)();
  bool closed;
};

const RefineCase kCases[] = {
    {"icosphere", [] { return mechtest::Icosphere(); }, true},
    {"flat grid", [] { return mechtest::FlatGrid(4, 0.5); }, false},
};

TEST(TriSurfRefine, BothClassesGiveFourChildrenPerTriangleAndMutualNeighbours) {
  for (const RefineCase& c : kCases) {
    SCOPED_TRACE(c.name);
    MeshCopy mesh = c.make();
    // Both surfaces borrow the arrays of the same mesh, which therefore has to stay alive and
    // unchanged until the end of the loop body.
    STLSurface base(mesh.Borrowed());
    STLSurfacebarycentric bary(mesh.Borrowed());
    const size_t edges = CountEdges(base);
    std::unique_ptr<STLSurface> refined[2] = {base.Refine(), bary.Refine()};
    for (const auto& r : refined) {
      EXPECT_EQ(r->GetNumTriangles(), 4 * base.GetNumTriangles());
      // Refinement adds one vertex per edge, shared by the triangles on both sides. The 4 x 4 grid
      // has 25 vertices and 20 + 20 + 16 = 56 edges, giving 81 vertices, those of an 8 x 8 grid; a
      // midpoint duplicated per triangle would exceed this.
      EXPECT_EQ(size_t(r->GetNumVertices()), size_t(base.GetNumVertices()) + edges);
      EXPECT_DOUBLE_EQ(r->GetMeshScale(), 0.5 * mesh.meshScale);
      EXPECT_TRUE(r->GetOrientation());
      ExpectSymmetricNeighbours(*r, c.closed);
      // The children cover their parent.
      for (int32_t k = 0; k < base.GetNumTriangles(); k += 7) {
        // The children of triangle k are numbers 4k to 4k + 3. The sum goes through
        // GetTriangleArea because the plain refinement has no stored area array to read.
        double sum = 0;
        for (int i = 0; i < 4; ++i) sum += r->GetTriangleArea(4 * k + i);
        EXPECT_NEAR(sum, base.GetTriangleArea(k), 1e-15);
      }
    }
    // Plain refinement: the central child keeps the parent's normal, the
    // corner children the unnormalised mean of their vertex normals.
    const STLSurface& plain = *refined[0];
    EXPECT_EQ(plain.GetTriangleValues(), nullptr);
    EXPECT_EQ(plain.GetTriangleAreas(), nullptr);
    // The central child comes first among the four, so its normal starts at 3 * 4k = 12k. It is
    // compared exactly, as a copy and not a recomputed value.
    for (int32_t k = 0; k < base.GetNumTriangles(); ++k) {
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(plain.GetTriangleNormals()[12 * k + j], base.GetTriangleNormals()[3 * k + j]);
      // These are the corners of child 4k + 1, the first corner child; for k = 2 that is triangle
      // 9, with entries 27 to 29. The other two corner children are not compared here.
      const int32_t* child = plain.GetTriangles() + 12 * k + 3;
      for (int j = 0; j < 3; ++j) {
        const double* vn = plain.GetVertexNormals();
        const double mean = (vn[3 * child[0] + j] + vn[3 * child[1] + j] + vn[3 * child[2] + j]) / 3;
        EXPECT_NEAR(plain.GetTriangleNormals()[12 * k + 3 + j], mean, 1e-16);
      }
    }
    // Barycentric refinement: unit normals of the corners' cross product,
    // turned like the parent's, and the areas and values it stores.
    const STLSurface& fine = *refined[1];
    for (int32_t t = 0; t < fine.GetNumTriangles(); ++t) {
      const int32_t* v = fine.GetTriangles() + 3 * t;
      const double* a = fine.GetVertices() + 3 * v[0];
      const double* b = fine.GetVertices() + 3 * v[1];
      const double* d = fine.GetVertices() + 3 * v[2];
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
      const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
      // The cross product's length is twice the triangle's area, so it serves both to normalise
      // the expected normal and, halved, as the expected area.
      const double len = std::hypot(x[0], x[1], x[2]);
      const double* n = fine.GetTriangleNormals() + 3 * t;
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(n[j], x[j] / len, 1e-15);
      const double* parent = base.GetTriangleNormals() + 3 * (t / 4);
      // Integer division gives the parent, so t = 9 belongs to triangle 2. A child wound the other
      // way would give a dot product near -1.
      EXPECT_GT(n[0] * parent[0] + n[1] * parent[1] + n[2] * parent[2], 0.9);
      EXPECT_NEAR(fine.GetTriangleAreas()[t], 0.5 * len, 1e-17);
      EXPECT_EQ(fine.GetTriangleValues()[t], -0.0001);
    }
    for (int32_t v = 0; v < fine.GetNumVertices(); ++v) {
      const double* n = fine.GetVertexNormals() + 3 * v;
      EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-15);
    }
  }
}

TEST(TriSurfRefine, RefinedSurfaceFindsTheNearestTriangle) {
  MeshCopy mesh = mechtest::Icosphere();
  STLSurfacebarycentric coarse(mesh.Borrowed());
  auto fine = coarse.Refine();
  // Refine returns a pointer to the base class, while Project belongs to the barycentric one. The
  // cast is unchecked and relies on a barycentric surface refining into its own kind.
  const auto& surface = static_cast<const STLSurfacebarycentric&>(*fine);
  double loc[4] = {0, 0, 0, 0};
  // The points follow a spiral 0.0003 outside the radius 0.1, from polar angle 0.2 to 2.7. The
  // location is carried along, so after the first step each search starts from the previous
  // answer.
  for (int i = 0; i < 40; ++i) {
    const double s = i / 39.0, r = 0.1003;
    const double p[3] = {r * std::sin(0.2 + 2.5 * s) * std::cos(7 * s), r * std::sin(0.2 + 2.5 * s) * std::sin(7 * s),
                         r * std::cos(0.2 + 2.5 * s)};
    ASSERT_TRUE(surface.FindClosestPoint(p, loc, false).IsEmpty());
    double best = 1e300, w[3];
    for (int32_t t = 0; t < surface.GetNumTriangles(); ++t) best = std::min(best, surface.Project(p, t, w));
    // Distances are compared instead of triangle numbers, since a point nearest to a shared edge
    // or corner has several equally near triangles.
    EXPECT_NEAR(surface.Project(p, int32_t(loc[0]), w), best, 1e-15) << "step " << i;
  }
}

TEST(TriSurfRefine, CacheFileReadsBackAsTheSameMesh) {
  MeshCopy mesh = mechtest::Icosphere();
  STLSurfacebarycentric coarse(mesh.Borrowed());
  // The process number in the name keeps test runs going on at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("trisurf_cache_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int which = 0; which < 2; ++which) {
    // Declared outside the condition so that the refined surface lives as long as the reference s
    // that may be bound to it.
    std::unique_ptr<STLSurface> plain;
    if (which == 1) plain = coarse.Refine();
    STLSurface& s = which == 0 ? coarse : *plain;
    const std::string path = (dir / ("mesh" + std::to_string(which) + ".vynsurf")).string();
    s.WriteCacheFile(path);
    AMech::CVynSurfFile_Implementation file(mechtest::Wide(path));
    ASSERT_TRUE(file.ReadCacheFile());
    EXPECT_EQ(file.GetFormatNumber(), 2);
    // The counts must match before the arrays are compared: std::equal takes its length from s
    // alone and would read past the end of a shorter array in the file object.
    ASSERT_EQ(file.GetNumVertices(), s.GetNumVertices());
    ASSERT_EQ(file.GetNumTriangles(), s.GetNumTriangles());
    const size_t nV = size_t(s.GetNumVertices()), nT = size_t(s.GetNumTriangles());
    EXPECT_TRUE(std::equal(s.GetVertices(), s.GetVertices() + 3 * nV, file.GetVertices()));
    EXPECT_TRUE(std::equal(s.GetVertexNormals(), s.GetVertexNormals() + 3 * nV, file.GetVertexNormals()));
    EXPECT_TRUE(std::equal(s.GetTriangles(), s.GetTriangles() + 3 * nT, file.GetTriangles()));
    EXPECT_TRUE(std::equal(s.GetTriangleNormals(), s.GetTriangleNormals() + 3 * nT, file.GetTriangleNormals()));
    EXPECT_TRUE(
        std::equal(s.GetTriangleNeighbours(), s.GetTriangleNeighbours() + 3 * nT, file.GetTriangleNeighbours()));
    EXPECT_EQ(file.GetMeshScale(), s.GetMeshScale());
    // Values the plain refinement lacks are written as 0.
    for (size_t t = 0; t < nT; ++t)
      EXPECT_EQ(file.GetTriangleValues()[t], s.GetTriangleValues() ? s.GetTriangleValues()[t] : 0.0);
    // Areas and box come from the mesh, not from the zero corners written.
    for (size_t t = 0; t < nT; t += 13) EXPECT_NEAR(file.GetTriangleAreas()[t], s.GetTriangleArea(int32_t(t)), 1e-17);
    // The icosphere reaches 0.1 along every axis, and refining it adds only points within its flat
    // triangles, so both rounds expect the same box.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(file.GetBoundingBoxMax()[k], 0.1, 1e-15);
      EXPECT_NEAR(file.GetBoundingBoxMin()[k], -0.1, 1e-15);
    }
  }
  // An unwritable path writes nothing and does not fail loudly.
  coarse.WriteCacheFile((dir / "missing" / "x.vynsurf").string());
  // The writer must not create the absent parent directory either.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::remove_all(dir);
}

}  // namespace
