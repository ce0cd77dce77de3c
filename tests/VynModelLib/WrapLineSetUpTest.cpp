// Set-up of wrapping lines: one table of small models with the texts the
// load throws or prints and the sizes it makes, the environment defaults of
// the solver version and the largest angle, and the mesh-point accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

#include "VynModelLib/VynKinSPLine.h"
#include "VynStd/SystemValues.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// Builds small models as text, loads each through the fixture's application, and compares what the
// load throws, prints and allocates with expected strings. LoadLine runs the load once and
// delivers two results: it returns the thrown header and leaves the printed text in output_, which
// the next load overwrites. Sizes and the accessor tests then look up L in the loaded model, so
// they need a load that returned an empty header first. The environment test stands apart: it
// calls two free reading functions and loads no model.
class WrapLineSetUp : public modellibtest::ModelLibModelTest {
 protected:
  // Loads a model of four segments, two spheres on a fixed frame and the
  // line L with the given via points, surfaces and members.
  std::string LoadLine(const std::string& vias, const std::string& surfaces, const std::string& members) {
    // One file name serves every call, so each load must be finished with the file before the next
    // LoadLine truncates it.
    const std::string path = testing::TempDir() + "wrap_line_setup.vyn";
    // The stream is a temporary that dies at the end of this statement, which flushes and closes
    // the file before LoadModel opens it. A named stream would still hold text in its buffer at
    // that point.
    std::ofstream(path) << "Main = {\n"
                           "  VynSeg A = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
                           "  VynSeg B = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
                           "  VynSeg C = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
                           "  VynSeg D = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };\n"
                           "  VynFixedRefFrame G = { VynSurfSphere S = { Radius = 0.5; }; "
                           "VynSurfSphere T = { Radius = 0.2; }; };\n"
                           "  VynMatrix Pts = {{0.0, 1.0, 0.0}};\n"
                           "  VynKinSPLine L = {\n"
                        << vias << surfaces << members << "\n  };\n};\n";
    // Declared outside the lambda because CaptureOutput hands back only the printed text; the
    // header leaves through the reference capture.
    std::string header;
    // The capture encloses the catching of the exception, so warnings printed ahead of a throw
    // still reach output_.
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, ""); }); });
    std::remove(path.c_str());
    return header;
  }

  // "counts 5 8 8 first 0 5 13 21 P 21x3 active 1 1 ..." of the loaded line.
  std::string Sizes() {
    // The cast result is used without a null test, so L must exist: call this only after a load
    // that did not throw.
    auto* line = static_cast<VynKinSPLine*>(Main().FindObject("L"));
    std::string out = "counts";
    const int nSeg = line->GetSegmentCount();
    for (int k = 0; k < nSeg; ++k) out += " " + std::to_string(line->GetNumberOfWrapPoints(k));
    out += " first";
    // Runs one past the last segment: that extra entry is the total number of mesh points. Counts
    // 5, 8, 8 give the starts 0, 5, 13 and the end 21, which has to match the rows of P.
    for (int k = 0; k <= nSeg; ++k) out += " " + std::to_string(line->GetFirstMeshPoint(k));
    // The dimensions come from the model value L.P itself, not from the line's accessors, so a
    // disagreement between the two shows up in the string.
    const AData* p = static_cast<VynValue*>(Main().FindObject("L.P"))->GetData();
    out += " P " + std::to_string(p->GetDimension(0)) + "x" + std::to_string(p->GetDimension(1)) + " active";
    // Segment by segment, surfaces innermost: with two surfaces, "1 0 0 1" means segment 0 touches
    // only the first and segment 1 only the second.
    for (int k = 0; k < nSeg; ++k)
      for (size_t s = 0; s < line->GetSurfaceCount(); ++s) out += line->IsSurfaceActive(k, s) ? " 1" : " 0";
    return out;
  }
};

// Via points are one more than segments: three frames make two segments, the four of kThree make
// three.
constexpr const char* kTwo = "VynRefFrame &p0 = Main.A; VynRefFrame &p1 = Main.B; VynRefFrame &p2 = Main.C;\n";
constexpr const char* kThree =
    "VynRefFrame &p0 = Main.A; VynRefFrame &p1 = Main.B; VynRefFrame &p2 = Main.C; VynRefFrame &p3 = Main.D;\n";
constexpr const char* kOne = "VynSurface &s = Main.G.S;\n";
constexpr const char* kBoth = "VynSurface &s = Main.G.S; VynSurface &s2 = Main.G.T;\n";

TEST_F(WrapLineSetUp, TextsAndSizes) {
  const struct {
    const char* vias;
    const char* surfaces;
    const char* members;
    const char* thrown;   // part of the thrown header, "" for none
    const char* printed;  // part of what the load printed, "" for nothing asked
    const char* sizes;    // of a load that did not throw
  } cases[] = {
      {kTwo, "", "StringMesh = 10;",
       "There must be a least one surface to wrap about defined in this object. Alternatively, use VynKinPLine for "
       "defining a polyline without wrapping capailities.",
       "", ""},
      {kTwo, kOne, "StringMesh = 10;", "", "", "counts 10 10 first 0 10 20 P 20x3 active 1 1"},
      {kThree, kOne, "StringMesh = {5, 8}; SolverVersion = 4;", "",
       "3 line segments defined, but it has only got 2. The value of last entry is used for the missing entries.",
       "counts 5 8 8 first 0 5 13 21 P 21x3 active 1 1 1"},
      // Version 2 solves every segment with the largest count: P agrees.
      {kTwo, kOne, "StringMesh = {5, 8}; SolverVersion = 2;", "",
       "More than one value define, but the selected SolverVersion (2) is only supporting one value. The highest "
       "value is used for all line segments.",
       "counts 8 8 first 0 8 16 P 16x3 active 1 1"},
      {kTwo, kOne, "StringMesh = {0, 4}; SolverVersion = 2;", "", "", "counts 4 4 first 0 4 8 P 8x3 active 1 1"},
      {kTwo, kOne, "StringMesh = {-3, 4}; SolverVersion = 3;", "", "", "counts 0 4 first 0 0 4 P 4x3 active 1 1"},
      {kTwo, kOne, "StringMesh = {0, 0};",
       "At least one point of contact must specified to enable wrapping (i.e. nContacts>0)", "", ""},
      {kTwo, kOne, "StringMesh = -2;",
       "At least one point of contact must specified to enable wrapping (i.e. nContacts>0)", "", ""},
      {kTwo, kOne, "StringMesh = {{1, 2}, {3, 4}};", "StringMesh has more than 1 dimension", "", ""},
      // A count no line needs is refused before the work arrays are sized.
      {kTwo, kOne, "StringMesh = 2e9;", "StringMesh asks for more mesh points on a line segment than the 100000", "",
       ""},
      {kTwo, kOne, "StringMesh = {4, 2e9};", "StringMesh asks for more mesh points on a line segment than the 100000",
       "", ""},
      {kTwo, kBoth, "StringMesh = 3; StringSurfaceMap = {{On, Off}};",
       "2 line segments defined, but 1 entries defined for line segments in the StringSurfaceMap.", "", ""},
      {kTwo, kBoth, "StringMesh = 3; StringSurfaceMap = {{On}, {Off}};",
       "2 surfaces defined, but it has only got 1 entries in the StringSurfaceMap for line segment 0.", "", ""},
      {kTwo, kBoth, "StringMesh = 3; StringSurfaceMap = {{On, Off}, {Off, On}};", "", "",
       "counts 3 3 first 0 3 6 P 6x3 active 1 0 0 1"},
      {kTwo, kOne, "StringMesh = 3; InitWrapPosVectors = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}};", "", "",
       "counts 3 3 first 0 3 6 P 6x3 active 1 1"},
      {kTwo, kOne, "StringMesh = 3; InitWrapPosVectors = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}};",
       "Too many initial points are specified in 'InitWrapPosVectors'.", "", ""},
      {kTwo, kOne, "StringMesh = 3; InitWrapPosVectors = {{0, 1}, {1, 0}};",
       "Input only 3-D vectors in 'InitWrapPosVectors'", "", ""},
      {kTwo, kOne, "StringMesh = 3; InitWrapPosVecArr = {&Main.Pts};", "",
       "One array of 3D vector is expected for each segment of the string in VynKinSPLine.",
       "counts 3 3 first 0 3 6 P 6x3 active 1 1"},
      // A version above 4 would run no solver step and report its lengths.
      {kTwo, kOne, "StringMesh = 3; SolverVersion = 5;",
       "SolverVersion 5 is not a shortest-path solver version; use 2, 3 or 4.", "", ""},
  };
  // Each row is a fresh load that replaces the previous model and output_, so no row depends on an
  // earlier one.
  for (const auto& c : cases) {
    const std::string thrown = LoadLine(c.vias, c.surfaces, c.members);
    // A row without an expected throw needs its own branch, because searching for an empty text
    // succeeds in any string and would hide an unexpected exception.
    if (*c.thrown == '\0') {
      // Fatal on purpose of order: Sizes dereferences L, which a failed load may not provide. It
      // also ends the table at this row.
      ASSERT_EQ(thrown, "") << c.members;
      EXPECT_EQ(Sizes(), c.sizes) << c.members;
    } else {
      // Only a part of the header is compared, and the sizes column is ignored here.
      EXPECT_NE(thrown.find(c.thrown), std::string::npos) << c.members << ": " << thrown;
    }
    // Checked for throwing and loading rows alike. An empty column asks nothing; it does not
    // demand a silent load.
    if (*c.printed) EXPECT_NE(output_.find(c.printed), std::string::npos) << c.members << ": " << output_;
  }
}

TEST_F(WrapLineSetUp, OneEntryAndNoVersionTwoWarningForOneValue) {
  // A single entry in braces is still one value: it serves both segments, giving 5 and 5, and
  // there is no second value for version 2 to discard.
  ASSERT_EQ(LoadLine(kTwo, kOne, "StringMesh = {5}; SolverVersion = 2;"), "");
  EXPECT_EQ(output_.find("More than one value define"), std::string::npos) << output_;
  EXPECT_EQ(Sizes(), "counts 5 5 first 0 5 10 P 10x3 active 1 1");
}

// The version is a whole number from 2 to 4, with nothing around it; the
// angle any decimal number.
TEST_F(WrapLineSetUp, EnvironmentDefaults) {
  // The same text goes to both readers, which differ in strictness. "1.5" and " 3" are refused as
  // versions, giving 4 with a warning, yet read as the angles 1.5 and 3. An unset variable gives
  // the defaults without a warning, while "x" gives them with one. The last row does not fit a
  // 32-bit int and must fall back too.
  const struct {
    const char* text;
    int version;
    bool warning;
    double angle;
  } cases[] = {
      {nullptr, 4, false, std::numbers::pi},
      {"1", 4, true, 1.0},
      {"1.5", 4, true, 1.5},
      {"3", 3, false, 3.0},
      {"+2", 2, false, 2.0},
      {"5", 4, true, 5.0},
      {"x", 4, true, std::numbers::pi},
      {"", 4, true, std::numbers::pi},
      {" 3", 4, true, 3.0},
      {"99999999999", 4, true, 99999999999.0},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected flag, so the reader has to write it in both outcomes;
    // leaving it untouched fails the row.
    bool warning = !c.warning;
    EXPECT_EQ(ReadShortestPathSolverVersion(c.text, warning), c.version) << (c.text ? c.text : "unset");
    EXPECT_EQ(warning, c.warning) << (c.text ? c.text : "unset");
    // Exact comparison, with no range applied to the angle: 5.0 comes back as it is although it
    // exceeds pi.
    EXPECT_EQ(ReadShortestPathMaxAngle(c.text), c.angle) << (c.text ? c.text : "unset");
  }
}

TEST_F(WrapLineSetUp, AccessorsAnswerNoneOutsideTheLine) {
  ASSERT_EQ(LoadLine(kTwo, kOne, "StringMesh = 4; SolverVersion = 2;"), "");
  auto* line = static_cast<VynKinSPLine*>(Main().FindObject("L"));
  const double* P = static_cast<VynValue*>(Main().FindObject("L.P"))->GetData()->GetDoubleData();
  // Segment 1 starts at row 4, so its point 2 is row 6, at offset 18 in P. Comparing addresses
  // shows that the accessor points into P's own storage and not at a copy.
  EXPECT_EQ(line->GetWrapPointPos(1, 2), P + 3 * 6);
  // Row 4 exists in P, but as the first point of segment 1: the limit is the segment's own count,
  // not the size of P.
  EXPECT_EQ(line->GetWrapPointPos(0, 4), nullptr);
  EXPECT_EQ(line->GetWrapPointPos(2, 0), nullptr);
  EXPECT_EQ(line->GetWrapPointPos(-1, 0), nullptr);
  EXPECT_EQ(line->GetWrapPointPos(0, -1), nullptr);
  EXPECT_EQ(line->GetNumberOfWrapPoints(1), 4);
  // The answer is -1 and not 0, since 0 is a valid count for a segment without mesh points.
  EXPECT_EQ(line->GetNumberOfWrapPoints(2), -1);
  EXPECT_EQ(line->GetNumberOfWrapPoints(-1), -1);
}

// Without model values the line takes the compatibility folder's; a model
// value is kept.
TEST_F(WrapLineSetUp, DefaultsFromTheCompatibilityFolder) {
  ASSERT_EQ(LoadLine(kTwo, kOne, "StringMesh = 4;"), "");
  // Matches the version that ReadShortestPathSolverVersion gives for an unset variable.
  EXPECT_EQ(loadtest::NumberAt(Main(), "L.SolverVersion"), 4.0);
  EXPECT_EQ(loadtest::NumberAt(Main(), "L.MaxAngle"), std::numbers::pi);
  ASSERT_EQ(LoadLine(kTwo, kOne, "StringMesh = 4; SolverVersion = 2.7; MaxAngle = 1.0;"), "");
  // The model value keeps its fraction, while the accessor below yields the whole number 2;
  // rounding to nearest would select version 3.
  EXPECT_EQ(loadtest::NumberAt(Main(), "L.SolverVersion"), 2.7);
  EXPECT_EQ(static_cast<VynKinSPLine*>(Main().FindObject("L"))->SolverVersion(), 2);
  EXPECT_EQ(loadtest::NumberAt(Main(), "L.MaxAngle"), 1.0);
}

}  // namespace
