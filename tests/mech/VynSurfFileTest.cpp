// The surface file object built from STL files: corner merging, derived
// data, transforms, copies and the STL writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AMech;
using mechtest::Wide;
using mechtest::WriteBytes;

class SurfFileFromSTL : public ::testing::Test {
 protected:
  /// A surface file read from an ASCII STL of the facets.
  std::unique_ptr<CVynSurfFile_Implementation> Load(const std::vector<std::vector<double>>& facets) {
    const std::string path = dir_.Path() + "/f" + std::to_string(files_++) + ".stl";
    WriteBytes(path, mechtest::AsciiSTL(facets));
    auto file = std::make_unique<CVynSurfFile_Implementation>(u"unused.vynsurf");
    EXPECT_TRUE(file->ReadSTL(Wide(path)));
    return file;
  }
  osmira::test::TempDir dir_;
  int files_ = 0;
};

TEST_F(SurfFileFromSTL, CubeIsClosedWithOutwardNormals) {
  auto cube = Load(mechtest::CubeFacets());
  ASSERT_EQ(cube->GetNumVertices(), 8);
  ASSERT_EQ(cube->GetNumTriangles(), 12);
  EXPECT_FALSE(cube->IsOpen());
  EXPECT_FALSE(cube->HasCollapsedTriangles());
  const int32_t* nb = cube->GetTriangleNeighbours();
  const int32_t* tri = cube->GetTriangles();
  const double* p = cube->GetVertices();
  double area = 0;
  for (int t = 0; t < 12; ++t) {
    area += cube->GetTriangleAreas()[t];
    EXPECT_EQ(cube->GetTriangleValues()[t], -0.0001);
    const double* n = cube->GetTriangleNormals() + 3 * t;
    double outward = 0;
    for (int k = 0; k < 3; ++k) outward += n[k] * (p[3 * tri[3 * t] + k] + p[3 * tri[3 * t + 1] + k] - 1.0);
    EXPECT_GT(outward, 0.0) << t;
    for (int e = 0; e < 3; ++e) {
      const int32_t other = nb[3 * t + e];
      ASSERT_GE(other, 0);
      EXPECT_TRUE(nb[3 * other] == t || nb[3 * other + 1] == t || nb[3 * other + 2] == t);
      const double angle = cube->GetNeighbourAngles()[3 * t + e];
      EXPECT_TRUE(std::abs(angle) < 1e-12 || std::abs(angle - M_PI / 2) < 1e-12) << angle;
    }
  }
  EXPECT_NEAR(area, 6.0, 1e-12);
  EXPECT_NEAR(cube->GetMeshScale(), 3 * std::sqrt(2.0), 1e-12);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cube->GetBoundingBoxMin()[k], 0.0);
    EXPECT_EQ(cube->GetBoundingBoxMax()[k], 1.0);
  }
  for (int v = 0; v < 8; ++v) {  // angle-weighted: each face meets a corner with 90 degrees in all
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(cube->GetVertexNormals()[3 * v + k], (p[3 * v + k] - 0.5) * 2 / std::sqrt(3.0), 1e-12);
    int32_t count = 0;
    const int32_t* around = cube->GetVertexTriangles(v, count);
    EXPECT_TRUE(count == 4 || count == 5 || count == 6);
    EXPECT_TRUE(std::is_sorted(around, around + count));
  }
}

// Each vertex's incident list holds exactly the triangles that use it, in
// ascending order, as a search of every triangle finds them; a triangle
// using a vertex twice is listed twice.
TEST_F(SurfFileFromSTL, EachVertexListsExactlyTheTrianglesThatUseIt) {
  const std::vector<std::vector<std::vector<double>>> meshes = {
      mechtest::CubeFacets(),
      {{0, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}},
  };
  for (const auto& facets : meshes) {
    auto mesh = Load(facets);
    const int32_t* tri = mesh->GetTriangles();
    for (int32_t v = 0; v < mesh->GetNumVertices(); ++v) {
      std::vector<int32_t> expected;
      for (int32_t t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
          if (tri[3 * t + k] == v) expected.push_back(t);
      int32_t count = 0;
      const int32_t* around = mesh->GetVertexTriangles(v, count);
      ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << "vertex " << v;
      EXPECT_EQ(std::vector<int32_t>(around, around + count), expected) << "vertex " << v;
    }
  }
}

TEST_F(SurfFileFromSTL, SingleFacetIsOpenAndCollapsedCornersShow) {
  auto single = Load({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
  ASSERT_EQ(single->GetNumVertices(), 3);
  EXPECT_TRUE(single->IsOpen());
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(single->GetTriangleNeighbours()[e], -1);
    EXPECT_EQ(single->GetNeighbourAngles()[e], -1.0);
  }
  EXPECT_FALSE(single->HasCollapsedTriangles());
  auto collapsed = Load({{0, 0, 0, 1, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}});
  EXPECT_EQ(collapsed->GetNumVertices(), 3);
  EXPECT_TRUE(collapsed->HasCollapsedTriangles());
}

TEST_F(SurfFileFromSTL, CornersMergeOnlyStrictlyWithinTolerance) {
  // The box is [0,10]^3 whatever d is, so the tolerance is known; both near
  // corners lie in the first grid cell.
  const double tolerance = 0.0001 * std::sqrt(300.0);
  for (double factor : {0.9, 1.0}) {
    const double d = factor * tolerance;
    auto file = Load({{0, 0, 0, 10, 0, 0, 0, 10, 10}, {d, 0, 0, 0, 5, 0, 10, 10, 10}});
    EXPECT_EQ(file->GetNumVertices(), factor < 1 ? 5 : 6) << factor;
    EXPECT_EQ(file->GetTriangles()[3], factor < 1 ? 0 : 3) << factor;
  }
}

TEST_F(SurfFileFromSTL, CornerOnTheUpperFaceKeepsOneVertex) {
  // x spans [0.1, 0.3], where 0.1 + 20 * (0.2 / 20) rounds below 0.3: the
  // corner at x = 0.3 must land in the last cell whatever corner precedes it.
  auto file = Load({{0.3, 0.1, 0.1, 0.1, 0.2, 0, 0.1, 0, 0.2}, {0.2, 0.1, 0.1, 0.3, 0.1, 0.1, 0.1, 0.2, 0}});
  EXPECT_EQ(file->GetNumVertices(), 4);
  EXPECT_EQ(file->GetTriangles()[4], 0);
}

/// Corner merging written straight from its definition: every pair in one
/// cell, each later corner taking the representative of the first close one.
std::vector<int32_t> MergeByPairs(const std::vector<double>& c) {
  const size_t n = c.size() / 3;
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = c[k];
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[3 * i + k]), hi[k] = std::max(hi[k], c[3 * i + k]);
  const double e[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  const double t = 0.0001 * std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  double cmin = 1e50;
  if (e[1] > 0) cmin = e[1];
  if (e[2] > 0 && e[2] < cmin) cmin = e[2];
  int g = 20;
  while (t > cmin / (g * g) && g > 1) g /= 2;
  std::vector<int> key(n);
  int prev[3] = {0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double w = e[k] / g, x = c[3 * i + k];
      for (int cell = 0; cell < g; ++cell)
        if (lo[k] + cell * w <= x && x <= (cell + 1 == g ? hi[k] : lo[k] + (cell + 1) * w)) {
          prev[k] = cell;
          break;
        }
    }
    key[i] = prev[1] + g * (prev[0] + g * prev[2]);
  }
  std::vector<int32_t> rep(n);
  for (size_t i = 0; i < n; ++i) rep[i] = int32_t(i);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const double dx = c[3 * i] - c[3 * j], dy = c[3 * i + 1] - c[3 * j + 1], dz = c[3 * i + 2] - c[3 * j + 2];
      if (rep[j] == int32_t(j) && key[i] == key[j] && std::sqrt(dx * dx + dy * dy + dz * dz) < t) rep[j] = rep[i];
    }
  std::vector<int32_t> vertexOf(n);
  int32_t nV = 0;
  for (size_t i = 0; i < n; ++i) vertexOf[i] = rep[i] == int32_t(i) ? nV++ : vertexOf[rep[i]];
  return vertexOf;
}

TEST_F(SurfFileFromSTL, MergingEqualsThePairwiseDefinition) {
  // Corners on a coarse lattice, each shaken by up to about the tolerance,
  // so that chains of close corners and cell borders both occur.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> lattice(0, 9);
  std::uniform_real_distribution<double> shake(-1.5e-3, 1.5e-3);
  std::vector<std::vector<double>> facets(1500);
  std::vector<double> corners;
  for (auto& f : facets) {
    for (int k = 0; k < 9; ++k) f.push_back(lattice(random) + (random() % 3 == 0 ? shake(random) : 0.0));
    corners.insert(corners.end(), f.begin(), f.end());
  }
  auto file = Load(facets);
  const std::vector<int32_t> expected = MergeByPairs(corners);
  ASSERT_EQ(file->GetNumTriangles(), 1500);
  EXPECT_EQ(file->GetNumVertices(), *std::max_element(expected.begin(), expected.end()) + 1);
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), file->GetTriangles());
  EXPECT_EQ(mismatch.first, expected.end()) << "first differing corner " << (mismatch.first - expected.begin())
                                            << " expected " << *mismatch.first << " got " << *mismatch.second;
}

TEST_F(SurfFileFromSTL, StreamedBinaryMergingEqualsThePairwiseDefinition) {
  // A binary file is read in runs of records and merged in pieces of
  // corners: 2200 facets cross both kinds of boundary.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> lattice(0, 9);
  std::uniform_real_distribution<float> shake(-1.5e-3f, 1.5e-3f);
  std::vector<std::vector<float>> facets(2200);
  std::vector<double> corners;
  for (auto& f : facets) {
    for (int k = 0; k < 9; ++k) f.push_back(float(lattice(random)) + (random() % 3 == 0 ? shake(random) : 0.0f));
    corners.insert(corners.end(), f.begin(), f.end());
  }
  const std::string path = dir_.Path() + "/streamed.stl";
  WriteBytes(path, mechtest::BinarySTL(facets, "binary", uint32_t(facets.size())));
  CVynSurfFile_Implementation file(u"unused.vynsurf");
  ASSERT_TRUE(file.ReadSTL(Wide(path)));
  const std::vector<int32_t> expected = MergeByPairs(corners);
  ASSERT_EQ(file.GetNumTriangles(), 2200);
  ASSERT_EQ(file.GetNumVertices(), *std::max_element(expected.begin(), expected.end()) + 1);
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), file.GetTriangles());
  EXPECT_EQ(mismatch.first, expected.end()) << "first differing corner " << (mismatch.first - expected.begin());
  // Each vertex sits where the first corner that began it does.
  for (size_t i = 0, next = 0; i < expected.size(); ++i) {
    if (size_t(expected[i]) != next) continue;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(file.GetVertices()[3 * next + k], corners[3 * i + k]) << "vertex " << next;
    ++next;
  }
}

/// Facets of a cone's fan: a hub with `spokes` triangles round it (a closed
/// ring), `pages` more triangles all on the edge from the hub to the first
/// rim point, `collapsed` triangles that use the hub twice, as the poles of
/// a UV sphere do, and with `bridges` a second fan below the ring (a double
/// cone) and that many triangles on the edge between the two hubs, so that
/// two long lists share a few triangles. Facet order shuffled, so that a corner's
/// triangles are scattered through the numbering.
std::vector<std::vector<double>> HubFacets(int spokes, int pages, int collapsed, int bridges, unsigned seed) {
  auto rim = [spokes](int i) {
    const double a = 2 * M_PI * (i % spokes) / spokes;
    return std::vector<double>{std::cos(a), std::sin(a), 0.0};
  };
  const std::vector<double> hub = {0, 0, 1}, lower = {0, 0, -1};
  auto facet = [](const std::vector<double>& p, const std::vector<double>& q, const std::vector<double>& r) {
    std::vector<double> f = p;
    f.insert(f.end(), q.begin(), q.end());
    f.insert(f.end(), r.begin(), r.end());
    return f;
  };
  std::vector<std::vector<double>> facets;
  for (int i = 0; i < spokes; ++i) facets.push_back(facet(hub, rim(i), rim(i + 1)));
  for (int j = 0; j < pages; ++j) facets.push_back(facet(rim(0), hub, {0.5, 0.5 + 0.01 * j, -1.0}));
  for (int j = 0; j < collapsed; ++j) facets.push_back(facet(hub, rim(3 * j + 1), hub));
  for (int i = 0; bridges > 0 && i < spokes; ++i) facets.push_back(facet(lower, rim(i + 1), rim(i)));
  for (int j = 0; j < bridges; ++j) facets.push_back(facet(hub, lower, {0.7, 0.2 + 0.01 * j, 0.0}));
  // Each facet starts at a corner of its own (the orientation kept), so that
  // the hub is any of the three.
  std::mt19937 random(seed);
  for (auto& f : facets) std::rotate(f.begin(), f.begin() + 3 * (random() % 3), f.end());
  std::shuffle(facets.begin(), facets.end(), random);
  return facets;
}

// Across each edge (corners 0-1, 1-2, 0-2) lies the lowest other triangle
// that uses both of its corners, or none: checked by a search of every
// triangle on fans whose hub is used by hundreds of triangles and rim
// corners by a few, where a long list is met against a short one or
// another long one.
TEST_F(SurfFileFromSTL, EachEdgesNeighbourIsTheLowestOtherTriangleUsingBothCorners) {
  struct Case {
    int spokes, pages, collapsed, bridges;
    unsigned seed;
  };
  const Case kCases[] = {{6, 0, 0, 0, 1},    {300, 0, 0, 0, 2},   {300, 60, 0, 0, 3},
                         {257, 5, 40, 0, 4}, {40, 200, 10, 0, 5}, {200, 0, 20, 3, 6}};
  static const int kEdges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (const Case& c : kCases) {
    auto mesh = Load(HubFacets(c.spokes, c.pages, c.collapsed, c.bridges, c.seed));
    const int32_t nT = mesh->GetNumTriangles();
    ASSERT_EQ(nT, (c.bridges > 0 ? 2 : 1) * c.spokes + c.pages + c.collapsed + c.bridges);
    const int32_t* tri = mesh->GetTriangles();
    auto uses = [tri](int32_t t, int32_t v) { return tri[3 * t] == v || tri[3 * t + 1] == v || tri[3 * t + 2] == v; };
    int mismatches = 0;
    for (int32_t t = 0; t < nT; ++t)
      for (int e = 0; e < 3; ++e) {
        const int32_t u = tri[3 * t + kEdges[e][0]], v = tri[3 * t + kEdges[e][1]];
        int32_t expected = -1;
        for (int32_t s = 0; s < nT && expected < 0; ++s)
          if (s != t && uses(s, u) && uses(s, v)) expected = s;
        const int32_t got = mesh->GetTriangleNeighbours()[3 * t + e];
        if (got != expected && ++mismatches <= 5)
          ADD_FAILURE() << "spokes " << c.spokes << " triangle " << t << " edge " << e << ": " << got << " expected "
                        << expected;
      }
    EXPECT_EQ(mismatches, 0) << "spokes " << c.spokes;
  }
}

class Shift : public CPointMap3D {
 public:
  void TransformPoint(const double* in, double* out) const override {
    out[0] = in[0] + 1;
    out[1] = 2 * in[1];
    out[2] = in[2];
  }
};

TEST_F(SurfFileFromSTL, TransformsMoveOnlyVertices) {
  auto file = Load({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
  const double before = file->GetTriangleAreas()[0];
  Shift shift;
  file->TransformVertices(&shift);
  file->TransformVertices(nullptr);
  file->TranslateVertices(0, 0, 3);
  const double rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // a quarter turn about z
  file->RotateVertices(rotation);
  const double expected[9] = {0, 1, 3, 0, 2, 3, -2, 1, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(file->GetVertices()[i], expected[i]) << i;
  EXPECT_EQ(file->GetTriangleAreas()[0], before);  // until UpdateDerivedData
  file->UpdateDerivedData();
  EXPECT_DOUBLE_EQ(file->GetTriangleAreas()[0], 1.0);
  EXPECT_EQ(file->GetBoundingBoxMin()[0], -2.0);
}

TEST_F(SurfFileFromSTL, MirrorReversesNormalsAndWrittenCorners) {
  auto file = Load({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
  file->ScaleVertices(-1, 1, 1);
  file->UpdateDerivedData();
  EXPECT_FALSE(file->GetOrientation());
  // Corners now (0,0,0), (-1,0,0), (0,1,0): (b-a)x(c-a) points along -z.
  EXPECT_EQ(file->GetTriangleNormals()[2], 1.0);
  std::ostringstream out;
  file->WriteASCIISTL(out, "m", "%5.1f");
  EXPECT_EQ(out.str(),
            "solid m\nfacet normal  0.0 -0.0  1.0\n  outer loop\n    vertex -0.0  1.0  0.0\n"
            "    vertex -1.0  0.0  0.0\n    vertex -0.0  0.0  0.0\n  endloop\nendfacet\nendsolid m\n");
}

TEST_F(SurfFileFromSTL, UnsafeNumberFormatFallsBackToDefault) {
  auto file = Load({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
  std::ostringstream safe, unsafe;
  file->WriteASCIISTL(safe, nullptr, nullptr);
  for (const char* format : {"%s", "%n%e", "%e %e", "%*e", "no conversion"}) {
    std::ostringstream out;
    file->WriteASCIISTL(out, nullptr, format);
    EXPECT_EQ(out.str(), safe.str()) << format;
  }
  EXPECT_NE(safe.str().find("vertex    1.000000000000000e+00"), std::string::npos);
}

TEST_F(SurfFileFromSTL, CopyFromKeepsArraysOfEqualCountsAndCloneSharesNothing) {
  auto a = Load(mechtest::CubeFacets());
  auto b = Load(mechtest::CubeFacets());
  b->ScaleVertices(2, 2, 2);
  const double* arrays = a->GetVertices();
  a->CopyFrom(*b);
  EXPECT_EQ(a->GetVertices(), arrays);
  EXPECT_EQ(a->GetVertices()[3 * 6], 2.0);
  std::unique_ptr<CVynSurfFile> clone(CVynSurfFile_Implementation::Clone(*a));
  EXPECT_NE(clone->GetVertices(), a->GetVertices());
  clone->TranslateVertices(1, 0, 0);
  EXPECT_EQ(a->GetVertices()[3 * 6], 2.0);
  EXPECT_EQ(clone->GetTriangles()[5], a->GetTriangles()[5]);
}

TEST_F(SurfFileFromSTL, SmoothTrianglesStopAtBentEdges) {
  auto cube = Load(mechtest::CubeFacets());
  const int32_t vertex = 0;
  int32_t count = 0;
  const int32_t* around = cube->GetVertexTriangles(vertex, count);
  std::set<int32_t> flat, all;
  cube->CollectSmoothTriangles(vertex, around[0], -1, 0.1, flat);
  cube->CollectSmoothTriangles(vertex, around[0], -1, 2.0, all);
  EXPECT_LE(flat.size(), 1u);  // at most the partner in the same face
  // Round the vertex the fan closes, so the walk comes back to where it began.
  const std::set<int32_t> fan(around, around + count);
  EXPECT_EQ(all, fan);
}

}  // namespace
