// The STL geometry primitive on the fixtures of stl/ (written, with what
// must be drawn from them, by stl/make_stl_fixtures.py with NumPy): arrays,
// mirror order and normal scaling in both formats, the normals mode, files
// that cannot be drawn, tokens and lines of any length, and the exports.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSTLGeometry.h"
#include "scene/OSGLinkGeode.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFolder = osmira::test::SourcePath("tests/scene") + "/stl/";

// A file value naming the path, deleted with the object.
struct FileValue {
  explicit FileValue(const std::string& path) : value(NewTempFileVar(path)) {}
  ~FileValue() { DeleteTempFileVar(value, false); }
  VynFileVar* value;
};

struct Expected {
  std::string mode, file;
  double scale[3] = {};
  std::vector<osg::Vec3> vertices, normals;
};

std::vector<osg::Vec3> ReadVectors(std::istream& in, int n) {
  std::vector<osg::Vec3> out;
  for (int k = 0; k < n; ++k) {
    float x, y, z;
    in >> x >> y >> z;
    out.emplace_back(x, y, z);
  }
  return out;
}

// The cases of stl/expected.txt.
std::vector<Expected> ReadExpected() {
  std::ifstream in(kFolder + "expected.txt");
  std::vector<Expected> cases;
  std::string key;
  while (in >> key) {
    if (key[0] == '#') {
      std::getline(in, key);
    } else if (key == "case") {
      cases.emplace_back();
      Expected& c = cases.back();
      std::string facets;
      int count;
      in >> c.mode >> c.file >> c.scale[0] >> c.scale[1] >> c.scale[2] >> facets >> count;
    } else if (key == "vertices" || key == "normals") {
      int n;
      in >> n;
      (key == "vertices" ? cases.back().vertices : cases.back().normals) = ReadVectors(in, n);
    }
  }
  return cases;
}

std::vector<osg::Vec3> Array(const osg::Array* array) {
  const auto* v = dynamic_cast<const osg::Vec3Array*>(array);
  return v ? std::vector<osg::Vec3>(v->begin(), v->end()) : std::vector<osg::Vec3>();
}

class STLGeometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }

  // Builds the primitive and keeps what it printed.
  std::unique_ptr<asg::ASGPrimitiveSTLGeometry> Make(const std::string& path, const double scale[3], bool normals) {
    FileValue file(path);
    std::unique_ptr<asg::ASGPrimitiveSTLGeometry> p;
    printed_ = loadtest::CaptureOutput([&] {
      p = std::make_unique<asg::ASGPrimitiveSTLGeometry>(&container_, nullptr, file.value, scale, kColour, normals,
                                                         true);
    });
    return p;
  }

  static constexpr double kColour[3] = {0.2, 0.4, 0.6};
  asg::ASGContainer container_;
  std::string printed_;
};

TEST_F(STLGeometry, DrawsWhatTheFileHolds) {
  const std::vector<Expected> cases = ReadExpected();
  ASSERT_EQ(cases.size(), 11u);
  for (const Expected& c : cases) {
    const std::string what = c.mode + " " + c.file + " scale " + std::to_string(c.scale[0]) + " " +
                             std::to_string(c.scale[1]) + " " + std::to_string(c.scale[2]);
    auto p = Make(kFolder + c.file, c.scale, c.mode == "normals");
    EXPECT_EQ(printed_, "") << what;
    const osg::Geometry* g = p->GetGeometry();
    ASSERT_NE(g, nullptr) << what;
    EXPECT_EQ(p->GetDrawable(), g) << what;
    EXPECT_EQ(Array(g->getVertexArray()), c.vertices) << what;
    if (c.mode == "surface") {
      EXPECT_EQ(Array(g->getNormalArray()), c.normals) << what;
      EXPECT_EQ(g->getNormalBinding(), osg::Geometry::BIND_PER_VERTEX) << what;
      ASSERT_EQ(g->getNumPrimitiveSets(), 1u) << what;
      const auto* set = dynamic_cast<const osg::DrawArrays*>(g->getPrimitiveSet(0));
      ASSERT_NE(set, nullptr) << what;
      EXPECT_EQ(set->getMode(), GLenum(GL_TRIANGLES)) << what;
      EXPECT_EQ(set->getFirst(), 0) << what;
      EXPECT_EQ(size_t(set->getCount()), c.vertices.size()) << what;
      EXPECT_EQ(g->getStateSet()->getMode(GL_NORMALIZE), osg::StateAttribute::ON) << what;
      const asg::MaterialState& m = p->GetViewStateMap().at(1).material;
      EXPECT_EQ(std::vector<double>(&m.values[3], &m.values[6]), std::vector<double>(kColour, kColour + 3)) << what;
    } else {
      // One line of two vertices per facet, as a set of its own; white.
      EXPECT_EQ(g->getNormalArray(), nullptr) << what;
      ASSERT_EQ(g->getNumPrimitiveSets(), c.vertices.size() / 2) << what;
      for (unsigned i = 0; i < g->getNumPrimitiveSets(); ++i) {
        const auto* line = dynamic_cast<const osg::DrawElementsUInt*>(g->getPrimitiveSet(i));
        ASSERT_NE(line, nullptr) << what;
        EXPECT_EQ(line->getMode(), GLenum(GL_LINES)) << what;
        EXPECT_EQ(std::vector<GLuint>(line->begin(), line->end()), (std::vector<GLuint>{2 * i, 2 * i + 1})) << what;
      }
      const asg::MaterialState& m = p->GetViewStateMap().at(1).material;
      EXPECT_EQ(std::vector<double>(&m.values[3], &m.values[6]), std::vector<double>(3, 1.0)) << what;
    }
  }
}

TEST_F(STLGeometry, FilesThatCannotBeDrawn) {
  const double one[3] = {1, 1, 1};
  const std::string missing = kFolder + "no_such_file.stl";
  struct Case {
    std::string path;
    bool normals;
    std::string printed;
  };
  osmira::test::TempDir dir;
  const std::string empty = dir.Path() + "/empty.stl";
  std::ofstream(empty).close();
  const Case cases[] = {
      {empty, false, "WARNING  :  Stl-file '" + empty + "' is too short for an STL header; it is not drawn.\n"},
      {missing, false, "WARNING  :  No Stl-file with the name '" + missing + "' was found.\n"},
      {missing, true, "WARNING  :  No Stl-file with the name '" + missing + "' was found.\n"},
      {kFolder + "short_bin.stl", false,
       "WARNING  :  Stl-file '" + kFolder +
           "short_bin.stl' declares 10 triangles but holds only 9; it is not drawn.\n"},
      // Nothing is reserved for a count no file of this size can hold.
      {kFolder + "huge_count_bin.stl", false,
       "WARNING  :  Stl-file '" + kFolder +
           "huge_count_bin.stl' declares 4294967295 triangles but holds only 1; it is not drawn.\n"},
  };
  for (const Case& c : cases) {
    auto p = Make(c.path, one, c.normals);
    EXPECT_EQ(printed_, c.printed) << c.path;
    EXPECT_EQ(p->GetGeometry(), nullptr) << c.path;
    EXPECT_EQ(p->GetDrawable(), nullptr) << c.path;
    EXPECT_EQ(p->GetGeode()->getNumDrawables(), 0u) << c.path;
    std::ostringstream vrml, x3d;
    p->ExportVRML(vrml);
    p->ExportX3D(x3d);
    EXPECT_EQ(vrml.str() + x3d.str(), "") << c.path;
  }
}

// Tokens and lines far longer than any fixed buffer are read whole; the
// numbers after a vertex keyword are still found.
TEST_F(STLGeometry, TokensAndLinesOfAnyLength) {
  osmira::test::TempDir dir;
  const std::string path = dir.Path() + "/long.stl";
  const std::string token(100000, 'q'), tail = std::string(100000, ' ') + std::string(100000, 'z');
  std::ofstream(path) << "solid long\n"
                      << token << "\nfacet normal 0 0 2" << tail << "\nouter loop\n"
                      << "vertex 1 2 3" << tail << "\nvertex 4 5 6\nvertex 7 8 9" << tail << "\nendloop\nendfacet\n"
                      << "endsolid long\n";
  const double scale[3] = {1, 1, 2};
  for (bool normals : {false, true}) {
    auto p = Make(path, scale, normals);
    ASSERT_NE(p->GetGeometry(), nullptr);
    const std::vector<osg::Vec3> want = normals
                                            ? std::vector<osg::Vec3>{{4, 5, 12}, {4, 5, (6.0f + 0.003f * 2.0f) * 2.0f}}
                                            : std::vector<osg::Vec3>{{1, 2, 6}, {4, 5, 12}, {7, 8, 18}};
    EXPECT_EQ(Array(p->GetGeometry()->getVertexArray()), want) << normals;
    if (!normals) {
      EXPECT_EQ(Array(p->GetGeometry()->getNormalArray()), std::vector<osg::Vec3>(3, {0, 0, 1}));
    }
  }
}

// A facet cut short is dropped; a fourth vertex starts the next triangle
// with the facet's normal.
TEST_F(STLGeometry, VerticesCountPerFacet) {
  osmira::test::TempDir dir;
  const std::string path = dir.Path() + "/counts.stl";
  std::ofstream(path) << "solid c\nfacet normal 1 0 0\nvertex 9 9 9\nvertex 9 9 9\nendfacet\n"
                      << "facet normal 0 1 0\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\nvertex 2 1 0\n"
                      << "vertex 1 2 0\nendfacet\nendsolid c\n";
  const double one[3] = {1, 1, 1};
  auto p = Make(path, one, false);
  ASSERT_NE(p->GetGeometry(), nullptr);
  EXPECT_EQ(Array(p->GetGeometry()->getVertexArray()),
            (std::vector<osg::Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}}));
  EXPECT_EQ(Array(p->GetGeometry()->getNormalArray()), std::vector<osg::Vec3>(6, {0, 1, 0}));
}

// The VRML export is the expected text of export/stl_export.wrl, which
// check_export.py compares with VTK's reading of tetra.stl; the VRML
// transparency is one minus the opacity, so an opaque drawing stays
// visible.
TEST_F(STLGeometry, ExportsItsTriangles) {
  const double one[3] = {1, 1, 1};
  auto p = Make(kFolder + "tetra.stl", one, false);
  p->SetPosition(0.5, 0, -1);
  std::ostringstream vrml;
  p->ExportVRML(vrml);
  EXPECT_EQ(vrml.str(), osmira::test::ReadFile(osmira::test::SourcePath("tests/scene") + "/export/stl_export.wrl"));

  p->SetTransparency(0.25, 1, 0);
  std::ostringstream seeThrough, x3d;
  p->ExportVRML(seeThrough);
  EXPECT_NE(seeThrough.str().find("\ntransparency 0.75\n"), std::string::npos);
  p->ExportX3D(x3d);
  EXPECT_EQ(x3d.str().rfind("<Transform center='0.0000 0.0000 0.0000' rotation='0 0 1 0' scale='1 1 1' "
                            "translation='0.5 0 -1'>\n",
                            0),
            0u);
  EXPECT_NE(x3d.str().find("coordIndex='0 1 2 -1 3 4 5 -1 6 7 8 -1 9 10 11 -1 ' normalIndex='0 1 2 -1 \n"),
            std::string::npos);
}

// The node the parent attaches is the transform; a full update turns it by
// the orientation and then moves it to the position.
TEST_F(STLGeometry, PlacedByAFullUpdate) {
  const double one[3] = {1, 1, 1};
  auto p = Make(kFolder + "centroid.stl", one, false);
  const double h = std::sqrt(0.5);
  p->SetOrientation(h, 0, 0, h);  // a quarter turn about z
  p->SetPosition(1, 2, 3);
  p->Update(false, true, true);
  EXPECT_TRUE(osg::Matrixd(p->GetPoseMatrix().data()).isIdentity());
  EXPECT_EQ(p->BuildNode(), p->GetTransform());
  p->Update(true, false, false);
  const osg::Vec3d moved = osg::Vec3d(1, 0, 0) * osg::Matrixd(p->GetPoseMatrix().data());
  EXPECT_NEAR(moved.x(), 1, 1e-12);
  EXPECT_NEAR(moved.y(), 3, 1e-12);
  EXPECT_NEAR(moved.z(), 3, 1e-12);
  ASSERT_EQ(p->GetBoundList().size(), 1u);
}

}  // namespace
