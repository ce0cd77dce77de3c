// The public STL files, read in place from $OSMIRA_REALDATA/stl, against the
// figures of stl_reference.py (admesh and VTK).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "mech/STLFile.h"
#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"

namespace {

using namespace AMech;

// Expected figures for one file. The type uses the values of GetSTLFileType, and distinctCorners
// counts corners after equal ones are merged, not three per facet.
struct Reference {
  const char* name;
  int type;
  uint64_t facets;
  int32_t distinctCorners;
  bool open;
  double area;
};

const Reference kReferences[] = {
#include "tests/mech/STLReference.inc"
};

class RealSTL : public ::testing::TestWithParam<Reference> {};

TEST_P(RealSTL, MatchesTheReference) {
  const Reference& r = GetParam();
  const char* root = std::getenv("OSMIRA_REALDATA");
  const std::string path = root ? std::string(root) + "/stl/" + r.name : "";
  // Testing root first keeps an unset variable from being used; without the data the test is
  // skipped, not failed.
  if (!root || !std::filesystem::exists(path)) GTEST_SKIP() << "real data not available: " << r.name;
  EXPECT_EQ(GetSTLFileType(path), r.type);
  const std::u16string wide = mechtest::Wide(path);
  EXPECT_EQ(CountSTLTriangles(wide, r.type == 1), r.facets);
  std::optional<uint64_t> count;
  std::unique_ptr<double[]> vertices, normals;
  EXPECT_TRUE(ReadSTLFile(wide, count, vertices, normals));
  EXPECT_EQ(count, r.facets);

  CVynSurfFile_Implementation file(u"unused");
  ASSERT_TRUE(file.ReadSTL(wide));
  ASSERT_EQ(uint64_t(file.GetNumTriangles()), r.facets);
  EXPECT_EQ(file.GetNumVertices(), r.distinctCorners);
  EXPECT_EQ(file.IsOpen(), r.open);
  // Neighbours are mutual across every edge that exactly two triangles use;
  // some files have edges of three or more triangles.
  const int32_t* tri = file.GetTriangles();
  // Three entries per triangle, one for each edge, in the edge numbering of the lambda below.
  const int32_t* nb = file.GetTriangleNeighbours();
  std::map<std::pair<int32_t, int32_t>, int> uses;
  // Edge 0 joins corners 0 and 1, edge 1 corners 1 and 2, edge 2 corners 0 and 2. Sorting the pair
  // gives both triangles at an edge the same key, whichever way they run along it.
  auto edge = [&](int32_t t, int e) {
    const int32_t u = tri[3 * t + (e == 1 ? 1 : 0)], v = tri[3 * t + (e == 0 ? 1 : 2)];
    return std::make_pair(std::min(u, v), std::max(u, v));
  };
  // The uses must be complete before the next loop, which asks how many triangles share an edge.
  for (int32_t t = 0; t < file.GetNumTriangles(); ++t)
    for (int e = 0; e < 3; ++e) ++uses[edge(t, e)];
  double area = 0;
  for (int32_t t = 0; t < file.GetNumTriangles(); ++t) {
    area += file.GetTriangleAreas()[t];
    for (int e = 0; e < 3; ++e) {
      const int32_t n = nb[3 * t + e];
      if (uses[edge(t, e)] != 2) continue;
      ASSERT_GE(n, 0);
      EXPECT_TRUE(nb[3 * n] == t || nb[3 * n + 1] == t || nb[3 * n + 2] == t) << t << " " << n;
    }
  }
  // The tolerance scales with the area because the files differ in size.
  EXPECT_NEAR(area, r.area, 1e-9 * r.area);
}

// Test names may hold only letters, digits and underscores, so a-b.stl becomes a_b_stl; two files
// must not end up with the same name. The cast is needed because isalnum is undefined for negative
// char values.
INSTANTIATE_TEST_SUITE_P(Files, RealSTL, ::testing::ValuesIn(kReferences), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
