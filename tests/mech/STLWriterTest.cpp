// The STL writers against golden files that admesh and numpy-stl read back
// to the same triangles (stl_golden_check.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "mech/VynSurfFile.h"
#include "tests/mech/SurfFileTestUtil.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace AMech;

/// A tetrahedron with outward facets, read through an ASCII STL.
std::unique_ptr<CVynSurfFile_Implementation> Tetrahedron(const std::string& folder) {
  // The corners run counter-clockwise seen from outside. The first facet's edges (0,1,0) and
  // (1,0,0) have the cross product (0,0,-1), pointing down and away from the body.
  const std::vector<std::vector<double>> facets = {{0, 0, 0, 0, 1, 0, 1, 0, 0},
                                                   {0, 0, 0, 1, 0, 0, 0, 0, 1.5},
                                                   {0, 0, 0, 0, 0, 1.5, 0, 1, 0},
                                                   {1, 0, 0, 0, 1, 0, 0, 0, 1.5}};
  mechtest::WriteBytes(folder + "/tetra.stl", mechtest::AsciiSTL(facets));
  auto file = std::make_unique<CVynSurfFile_Implementation>(u"unused");
  EXPECT_TRUE(file->ReadSTL(mechtest::Wide(folder + "/tetra.stl")));
  return file;
}

/// Compares with the golden file; OSMIRA_WRITE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = osmira::test::SourcePath("tests/mech") + "/data/" + name;
  // The comparison still runs after a rewrite, but then against the bytes just written, so it says
  // nothing about the earlier golden file.
  if (std::getenv("OSMIRA_WRITE_GOLDEN")) mechtest::WriteBytes(path, bytes);
  EXPECT_EQ(osmira::test::ReadFile(path), bytes) << name;
}

TEST(STLWriter, WritesTheGoldenFiles) {
  osmira::test::TempDir dir;
  auto tetra = Tetrahedron(dir.Path());
  std::ostringstream ascii, binary, named;
  tetra->WriteASCIISTL(ascii, "tetra", nullptr);
  tetra->WriteBinarySTL(binary, nullptr);
  tetra->WriteBinarySTL(named, std::string(90, 'h').c_str());
  ExpectGolden("tetra_ascii.stl", ascii.str());
  ExpectGolden("tetra_binary.stl", binary.str());
  // The header has 80 bytes, so the 90-character name is cut there. Byte 81 is the low byte of the
  // little-endian facet count, 4.
  EXPECT_EQ(named.str().substr(0, 81), std::string(80, 'h') + '\4');

  // A negative factor mirrors the body and so reverses the sense of its facets: with its corners
  // in the same order, the first facet would now face up. The derived data are brought up to date
  // before anything is written.
  tetra->ScaleVertices(-1, 1, 1);
  tetra->UpdateDerivedData();
  std::ostringstream mirroredAscii, mirroredBinary;
  tetra->WriteASCIISTL(mirroredAscii, nullptr, "%14.6f");
  tetra->WriteBinarySTL(mirroredBinary, "mirrored");
  ExpectGolden("tetra_mirrored_ascii.stl", mirroredAscii.str());
  ExpectGolden("tetra_mirrored_binary.stl", mirroredBinary.str());
}

}  // namespace
