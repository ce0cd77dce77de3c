// The VRML 2.0 and X3D geometry writers against the expected texts of
// export/ (written by export/make_export_goldens.py from the formats' rules
// and checked with VTK's importer and xmllint by export/check_export.py),
// and their number formatting against the stream's own.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <sstream>
#include <string>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPLine.h"
#include "scene/ExportText.h"
#include "scene/GeometryExport.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// The closing slash matters, since file names are appended directly.
const std::string kFolder = osmira::test::SourcePath("tests/scene") + "/export/";

// One case of the list. Keys missing from the file keep the zeros set here, the rotation and scale
// included, so a case has to state them itself. The geometry is reference counted, so a copied
// case shares it with the original. The last field is the number of triangles each writer is
// expected to leave out.
struct ExportCase {
  std::string name, owner;
  double colour[3] = {}, rotation[4] = {}, scale[3] = {}, position[3] = {};
  double transparency = 0;
  bool hasTransform = false;
  double transform[3] = {};
  osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
  int dropped = 0;
};

void ReadValues(std::istringstream& in, double* out, int n) {
  for (int k = 0; k < n; ++k) in >> out[k];
}

// Reads n vectors from the file itself, not from the key's line, as they stand on the lines that
// follow. It stops right behind the last number, so the caller still has to finish that line. The
// array is returned without an owner; the geometry it is set on takes it over.
osg::Vec3Array* ReadVectors(std::istream& file, int n) {
  auto* array = new osg::Vec3Array;
  for (int k = 0; k < n; ++k) {
    float x, y, z;
    file >> x >> y >> z;
    array->push_back(osg::Vec3(x, y, z));
  }
  return array;
}

// The cases of export/cases.txt (see make_export_goldens.py).
std::vector<ExportCase> ReadCases() {
  std::ifstream file(kFolder + "cases.txt");
  std::vector<ExportCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    // Must come before the guard below, which skips everything until a first case exists. The line
    // then falls through, as no later key equals "case".
    if (key == "case") cases.emplace_back(), in >> cases.back().name;
    if (cases.empty() || key.empty() || key[0] == '#') continue;
    // Fetched anew for each line, because adding a case can move the vector's elements and leave
    // an older reference dangling.
    ExportCase& c = cases.back();
    int n = 0;
    if (key == "owner") in >> c.owner;
    if (key == "colour") ReadValues(in, c.colour, 3);
    if (key == "rotation") ReadValues(in, c.rotation, 4);
    if (key == "scale") ReadValues(in, c.scale, 3);
    if (key == "position") ReadValues(in, c.position, 3);
    if (key == "transparency") in >> c.transparency;
    if (key == "transform") c.hasTransform = true, ReadValues(in, c.transform, 3);
    if (key == "dropped") in >> c.dropped;
    if (key == "vertices") in >> n, c.geometry->setVertexArray(ReadVectors(file, n));
    // Bound per vertex, so a case needs as many normals as vertices.
    if (key == "normals") in >> n, c.geometry->setNormalArray(ReadVectors(file, n), osg::Array::BIND_PER_VERTEX);
    // The primitive mode stands first as its OpenGL number, then indices up to the end of the
    // line: "elements 4 0 1 2" is GL_TRIANGLES with one triangle. Indices are not checked here,
    // which lets a case name vertices that do not exist. Each such line adds another primitive
    // set.
    if (key == "elements") {
      GLenum mode;
      in >> mode;
      auto* set = new osg::DrawElementsUInt(mode);
      for (unsigned index; in >> index;) set->push_back(index);
      c.geometry->addPrimitiveSet(set);
    }
    // Mode, first vertex and count: "arrays 5 0 4" is a triangle strip over vertices 0 to 3.
    if (key == "arrays") {
      GLenum mode;
      GLint first;
      GLsizei count;
      in >> mode >> first >> count;
      c.geometry->addPrimitiveSet(new osg::DrawArrays(mode, first, count));
    }
    if (key == "vertices" || key == "normals") std::getline(file, line);  // the rest of the last vector's line
  }
  return cases;
}

class GeometryExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
};

TEST_F(GeometryExport, TextsEqualTheExpectedOnes) {
  const std::vector<ExportCase> cases = ReadCases();
  // A missing or unreadable list would give no cases, and the loop below would then pass without
  // comparing anything.
  ASSERT_GE(cases.size(), 10u);
  for (const ExportCase& c : cases) {
    // Stays null for a case without a transform, so the writers are run both with and without one.
    osg::ref_ptr<osg::MatrixTransform> transform;
    if (c.hasTransform)
      transform = new osg::MatrixTransform(osg::Matrixd::translate(c.transform[0], c.transform[1], c.transform[2]));
    std::ostringstream vrml, x3d;
    // One capture spans both writers, so a case with dropped triangles prints its warning twice.
    const std::string printed = loadtest::CaptureOutput([&] {
      asg::ExportVRML(vrml, c.geometry.get(), c.colour, c.transparency, transform.get(), c.rotation, c.scale,
                      c.position, c.owner);
      asg::ExportX3D(x3d, c.geometry.get(), c.colour, c.transparency, transform.get(), c.rotation, c.scale, c.position,
                     c.owner);
    });
    EXPECT_EQ(vrml.str(), osmira::test::ReadFile(kFolder + c.name + ".wrl")) << c.name;
    EXPECT_EQ(x3d.str(), osmira::test::ReadFile(kFolder + c.name + ".x3d")) << c.name;
    // A bad index is one warning per text naming the primitive; nothing
    // else is printed, no stray "0" above all.
    const std::string warning = "WARNING  :  " + std::to_string(c.dropped) + " triangles of '" + c.owner +
                                "' name vertices beyond its 4 and were left out of the export.\n";
    // With two dropped triangles the output is the line for "2 triangles" once from VRML and once
    // from X3D. The text says 4 vertices, so a case that drops triangles must have exactly four.
    EXPECT_EQ(printed, c.dropped ? warning + warning : "") << c.name;
  }
}

TEST_F(GeometryExport, NoGeometryWritesTheFrameWithEmptyLists) {
  const double colour[3] = {1, 1, 1}, q[4] = {1, 0, 0, 0}, s[3] = {1, 1, 1}, p[3] = {0, 0, 0};
  osg::ref_ptr<osg::Geometry> empty = new osg::Geometry;
  // Both writers share one signature and can be called through a pointer. Default arguments do not
  // apply there, so the owner is passed explicitly.
  for (auto writer : {&asg::ExportVRML, &asg::ExportX3D}) {
    std::ostringstream none, blank;
    writer(none, nullptr, colour, 0.0, nullptr, q, s, p, "");
    writer(blank, empty.get(), colour, 0.0, nullptr, q, s, p, "");
    EXPECT_EQ(none.str(), blank.str());
  }
  std::ostringstream x3d;
  asg::ExportX3D(x3d, empty.get(), colour, 0.0, nullptr, q, s, p, "");
  EXPECT_EQ(x3d.str(), osmira::test::ReadFile(kFolder + "empty.x3d"));
}

// Every number the writers compute is printed as the stream would print it,
// whatever precision and float field the stream has.
TEST_F(GeometryExport, NumbersAreTheStreamsOwn) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Chosen for the places where formatting changes: signed zeros, infinities and NaNs, exponents
  // below -4 or beyond the precision that switch general notation to an exponent, and 9.99995,
  // which carries into a new digit when rounded to four. The float constants widen to doubles with
  // long tails, such as 0.10000000149.
  const std::vector<double> values = {
      0.0,   -0.0,    1.0, -2.5, 0.1, 1.0 / 3, 123456789.0, 1e-7, 1.5e-5,       9.99995,
      1e300, -1e-300, nan, -nan, inf, -inf,    0.5f,        0.1f, 6.12323e-17f, 0.30655249953269958};
  struct Format {
    const char* name;
    std::ios_base::fmtflags field;
    std::ios_base::fmtflags extra;
    int precision;
  };
  const Format formats[] = {
      {"default", {}, {}, 6},
      {"general 0", {}, {}, 0},
      {"general 17", {}, {}, 17},
      {"fixed 3", std::ios_base::fixed, {}, 3},
      {"fixed 0", std::ios_base::fixed, {}, 0},
      {"scientific 10", std::ios_base::scientific, {}, 10},
      {"negative precision", {}, {}, -1},
      {"hexfloat", std::ios_base::fixed | std::ios_base::scientific, {}, 6},
      {"showpos", {}, std::ios_base::showpos, 6},
      {"uppercase scientific", std::ios_base::scientific, std::ios_base::uppercase, 4},
      {"showpoint", {}, std::ios_base::showpoint, 4},
  };
  for (const Format& f : formats) {
    std::ostringstream mine, theirs;
    for (std::ostringstream* os : {&mine, &theirs}) {
      // The mask clears the old float field first, so an empty field means general notation. The
      // next call has no mask and just adds its flags.
      os->setf(f.field, std::ios_base::floatfield);
      os->setf(f.extra);
      os->precision(f.precision);
    }
    {
      // The block ends this object's life before the stream is read, so the comparison does not
      // depend on when it hands its text over.
      asg::detail::ExportText text(mine);
      for (double v : values) {
        text.Real(v);
        text << ' ';
      }
      // The largest 32-bit index has to come out unsigned, not as -1, and without a plus sign even
      // under showpos.
      text.Index(4294967295u);
    }
    for (double v : values) theirs << v << ' ';
    theirs << 4294967295u;
    EXPECT_EQ(mine.str(), theirs.str()) << f.name;
  }
}

// A stream with a decimal comma prints what the stream prints.
TEST_F(GeometryExport, ALocalesDecimalCommaIsKept) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  std::ostringstream mine, theirs;
  // The locale owns the facet and deletes it with its last copy, so there is no delete here.
  mine.imbue(std::locale(std::locale::classic(), new Comma));
  theirs.imbue(mine.getloc());
  {
    asg::detail::ExportText text(mine);
    text.Real(2.5);
  }
  theirs << 2.5;
  // The literal is needed beside the comparison: if the facet had no effect, both streams would
  // print "2.5" and still agree.
  EXPECT_EQ(mine.str(), "2,5");
  EXPECT_EQ(mine.str(), theirs.str());
}

// The X3D of a mirroring scale reverses every triangle; the VRML is the
// same as without the mirror except for the scale line.
TEST_F(GeometryExport, OnlyX3DFollowsAMirror) {
  const double colour[3] = {1, 0, 0}, q[4] = {1, 0, 0, 0}, p[3] = {0, 0, 0};
  osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
  auto* v = new osg::Vec3Array;
  for (int k = 0; k < 4; ++k) v->push_back(osg::Vec3(float(k), float(k % 2), 0));
  g->setVertexArray(v);
  auto* normals = new osg::Vec3Array;
  for (int k = 0; k < 4; ++k) normals->push_back(osg::Vec3(0, 0, 1));
  g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
  // Four indices make two triangles, 0 1 2 and 1 2 3. Every second triangle of a strip runs the
  // other way round, so X3D lists the second one as 2 1 3 to keep one winding.
  auto* strip = new osg::DrawElementsUInt(GL_TRIANGLE_STRIP);
  for (unsigned k = 0; k < 4; ++k) strip->push_back(k);
  g->addPrimitiveSet(strip);
  struct Case {
    double scale[3];
    const char* coordIndex;
  };
  // The sign of the product of the three factors decides. One negative factor mirrors and swaps
  // the first and last corner, turning 2 1 3 into 3 1 2. Two negative factors are a half turn and
  // change nothing, and the size of a factor, as in -2, plays no part.
  const Case cases[] = {{{1, 1, 1}, "0 1 2 -1 \n2 1 3 -1 \n"},
                        {{-1, 1, 1}, "2 1 0 -1 \n3 1 2 -1 \n"},
                        {{-1, -1, 1}, "0 1 2 -1 \n2 1 3 -1 \n"},
                        {{1, 1, -2}, "2 1 0 -1 \n3 1 2 -1 \n"}};
  for (const Case& c : cases) {
    std::ostringstream x3d, vrml;
    asg::ExportX3D(x3d, g.get(), colour, 0, nullptr, q, c.scale, p);
    asg::ExportVRML(vrml, g.get(), colour, 0, nullptr, q, c.scale, p);
    EXPECT_NE(x3d.str().find(std::string("coordIndex='") + c.coordIndex + "'"), std::string::npos) << x3d.str();
    // VRML lists the second triangle as 1, 2, 3, in plain strip order, and does so for all four
    // scales.
    EXPECT_NE(vrml.str().find("coordIndex [\n0, 1, 2, -1,\n1, 2, 3, -1,\n]"), std::string::npos);
  }
}

}  // namespace

namespace {

// Returns the numbers between the quotes of the first place where the attribute is written as
// name='...'; the 2 skips the equals sign and the opening quote. The attribute must occur in the
// text. The -1 that ends each face is kept, so "0 1 2 -1" yields four values.
std::vector<double> Numbers(const std::string& text, const std::string& attribute) {
  const size_t start = text.find(attribute + "='") + attribute.size() + 2;
  std::istringstream in(text.substr(start, text.find('\'', start) - start));
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// X3D faces are one-sided: the side strips of a tube, mirrored or not, must
// face out along the tube's vertex normals, as OpenGL draws them.
TEST_F(GeometryExport, X3DStripsFaceAlongTheirNormals) {
  asg::ASGContainer container;
  asg::ASGPLine3D tube(&container, nullptr, true);
  tube.AddPoint({0, 0, 0}, 0.2, {1, 0, 0});
  tube.AddPoint({1, 0, 0}, 0.2, {1, 0, 0});
  tube.AddPoint({2, 0.5, 0.25}, 0.3, {1, 0, 0});
  tube.BuildNode();
  const auto* g = static_cast<const osg::Geometry*>(tube.GetDrawable());
  ASSERT_NE(g, nullptr);
  // Takes over just the strips of the tube and leaves its other primitive sets out. Arrays and
  // strips are shared, not copied; the casts are needed because the setters take non-const
  // pointers.
  osg::ref_ptr<osg::Geometry> sides = new osg::Geometry;
  sides->setVertexArray(const_cast<osg::Array*>(g->getVertexArray()));
  sides->setNormalArray(const_cast<osg::Array*>(g->getNormalArray()), osg::Array::BIND_PER_VERTEX);
  for (unsigned s = 0; s < g->getNumPrimitiveSets(); ++s)
    if (g->getPrimitiveSet(s)->getMode() == GL_TRIANGLE_STRIP)
      sides->addPrimitiveSet(const_cast<osg::PrimitiveSet*>(g->getPrimitiveSet(s)));
  ASSERT_EQ(sides->getNumPrimitiveSets(), 2u);
  const double colour[3] = {1, 0, 0}, q[4] = {1, 0, 0, 0}, p[3] = {0, 0, 0};
  for (double mirror : {1.0, -1.0}) {
    const double scale[3] = {mirror, 1, 1};
    std::ostringstream x3d;
    asg::ExportX3D(x3d, sides.get(), colour, 0, nullptr, q, scale, p);
    const std::vector<double> index = Numbers(x3d.str(), "coordIndex"), point = Numbers(x3d.str(), "point"),
                              normal = Numbers(x3d.str(), "vector");
    // Two strips of 24 triangles, with three corners and a closing -1 each, make 192 numbers. The
    // loop below relies on this step of four.
    ASSERT_EQ(index.size(), 2u * 24 * 4);
    for (size_t t = 0; t < index.size(); t += 4) {
      osg::Vec3d corner[3], along;
      for (int k = 0; k < 3; ++k) {
        const size_t v = static_cast<size_t>(index[t + k]);
        // The scene as shown: the mirror applies to points and normals alike.
        corner[k] = osg::Vec3d(mirror * point[3 * v], point[3 * v + 1], point[3 * v + 2]);
        // The three normals are summed without normalising, since just the sign of the product
        // below counts. Under a mirror in x a normal changes like a point, by its x component
        // alone.
        along += osg::Vec3d(mirror * normal[3 * v], normal[3 * v + 1], normal[3 * v + 2]);
      }
      // In OSG ^ is the cross product and * the dot product. Mirroring the points alone would turn
      // this face normal against the vertex normals, so the test passes for -1 only if the writer
      // has reversed the corners.
      const osg::Vec3d face = (corner[1] - corner[0]) ^ (corner[2] - corner[0]);
      EXPECT_GT(face * along, 0) << "mirror " << mirror << ", triangle " << t / 4;
    }
  }
}

}  // namespace
