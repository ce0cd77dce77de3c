// The public STL files through VynSurfSTL, against the figures that
// stl_surface_reference.py took from admesh and from the exact corner
// positions. Each file is copied to a temporary folder, where the load
// writes its cache file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/VynModelLib/support/SurfSTLFixture.h"

namespace {

namespace fs = std::filesystem;

struct AFileFigures {
  const char* name;
  int facets;
  int admeshDisconnected;  // -1: admesh gives up on the file
  int admeshDegenerate;
  int boundaryEdges;
  int sharedEdges;  // edges of more than two facets
  int collapsed;
};

const AFileFigures kFiles[] = {
#include "tests/VynModelLib/SurfSTLReference.inc"
};

struct ASphereFigures {
  double centre[3];
  double rMin, rMax, chordGap;
};
const ASphereFigures kSphere = {SPHERE_FILE_FIGURES};

std::string RealFolder() {
  const char* root = std::getenv("OSMIRA_REALDATA");
  const std::string folder = root ? std::string(root) + "/stl" : "";
  return root && fs::is_directory(folder) ? folder : "";
}

class SurfSTLRealData : public surfstltest::SurfSTLModelTest {
 protected:
  void SetUp() override {
    source_ = RealFolder();
    if (source_.empty()) GTEST_SKIP() << "real data not available: $OSMIRA_REALDATA/stl";
  }
  // Loads a copy of the file; "" or the load's thrown header.
  std::string LoadCopy(const char* name) {
    const std::string folder = Dir() + "/" + std::to_string(++copies_);
    fs::create_directory(folder);
    fs::copy_file(source_ + "/" + name, folder + "/" + name);
    return LoadSurfaces(folder, {name});
  }

  std::string source_;
  int copies_ = 0;
};

TEST_F(SurfSTLRealData, CountsAndMeshChecksAgreeWithAdmesh) {
  for (const AFileFigures& f : kFiles) {
    SCOPED_TRACE(f.name);
    ASSERT_EQ(LoadCopy(f.name), "") << output_;
    VynSurfSTL* surface = Surface("S0");
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->GetGeometry(), nullptr);
    double upper = 0.0;
    surface->GetParamUpperBounds(&upper);
    EXPECT_EQ(upper + 1.0, double(f.facets));
    EXPECT_EQ(surface->GetActiveMesh()->GetNumTriangles(), f.facets);

    bool open = false, degenerate = false;
    // The notice is below the printing threshold; the warning is printed.
    const std::string printed = loadtest::CaptureOutput([&] {
      open = surface->CheckOpenSurface();
      degenerate = surface->CheckDegenerateTriangles();
    });
    EXPECT_EQ(open, f.boundaryEdges > 0);
    // admesh also counts the facets left over at an edge of more than two.
    if (f.admeshDisconnected >= 0 && f.sharedEdges == 0) EXPECT_EQ(open, f.admeshDisconnected > 0);
    EXPECT_EQ(degenerate, f.admeshDegenerate >= 0 ? f.admeshDegenerate > 0 : f.collapsed > 0);
    EXPECT_EQ(surfstltest::CountOf(printed, "Degenerated triangles found in surface file"), degenerate ? 1 : 0);
    if (degenerate) EXPECT_NE(printed.find("Degenerate triangels found."), std::string::npos) << printed;
  }
}

// Closest points of points around the sphere lie on its outer shell, within
// the gap between the shell and its facets.
TEST_F(SurfSTLRealData, ClosestPointsOnTheSphereFileAreOnItsShell) {
  ASSERT_EQ(LoadCopy("sphere_10cm_radius.stl"), "") << output_;
  VynSurfSTL* surface = Surface("S0");
  ASSERT_NE(surface, nullptr);
  const double directions[][3] = {{1, 0, 0},    {0, -1, 0},      {0, 0, 1},  {1, 1, 1},
                                  {-2, 1, 0.5}, {0.3, -0.7, -1}, {-1, -1, 2}};
  for (const auto& d : directions) {
    const double length = std::hypot(d[0], d[1], d[2]);
    for (double distance : {0.15, 0.3}) {
      double p[3], params[4] = {}, q[3];
      for (int k = 0; k < 3; ++k) p[k] = kSphere.centre[k] + distance * d[k] / length;
      ASSERT_TRUE(surface->ClosestPoint(p, params, surface, true));
      surface->GetPoint(q, params);
      const double r = std::hypot(q[0] - kSphere.centre[0], q[1] - kSphere.centre[1], q[2] - kSphere.centre[2]);
      EXPECT_GE(r, kSphere.rMin - kSphere.chordGap);
      EXPECT_LE(r, kSphere.rMax);
      // And along the direction of the query point.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR((q[k] - kSphere.centre[k]) / r, d[k] / length, 0.02);
    }
  }
}

}  // namespace
