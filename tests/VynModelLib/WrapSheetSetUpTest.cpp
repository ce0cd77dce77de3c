// Set-up of wrapping sheets and sheet muscles: one table of small models
// with the texts the load throws or prints and the sizes it makes, the part
// accessors, and the messages of the initial positions and the contact
// iteration.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/WrapAnalysisModes.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// Writes small models to a temporary script, loads them and compares what the load throws, prints
// and sizes with tables of expected texts. A test hands member text to LoadSheet, which returns
// the thrown header and leaves the printed text in output_. Sizes and Sheet then read the loaded
// model, so they may be called only after a load that returned an empty header. Messages that
// appear only while positions are computed need a second step after the load: reset the update
// stamps, then update, under a capture of their own. The global analysis modes are the one state
// shared with other tests.
class WrapSheetSetUp : public modellibtest::ModelLibModelTest {
 protected:
  // The modes are global, so they are cleared before a test as well as after it; a setting left
  // behind by another test in the same process would otherwise reach the sheets loaded here.
  void SetUp() override { g_SPSheetAnalysisModes = {}; }
  void TearDown() override { g_SPSheetAnalysisModes = {}; }

  // Loads fixed frames F0..F2 (one row), H0..H2 and G0..G2, a cylinder S
  // and a far ball T (on W and V), the sheet L with the given members and what else is
  // given.
  std::string LoadSheet(const std::string& members, const std::string& extra = "") {
    // The file name is fixed and each call overwrites the file and output_. What a test needs from
    // one load must therefore be checked before it loads again.
    const std::string path = testing::TempDir() + "wrap_sheet_setup.vyn";
    std::ofstream out(path);
    out << "Main = {\n";
    const char* rows[3] = {"F", "H", "G"};
    // Row r gives the centre of a frame row and s shifts it along z by -0.3, 0 or 0.3. F0 is thus
    // at (-2.0, -0.1, -0.9) and G2 at (1.5, 0.3, 1.1). Rows run in x from F over H to G, the order
    // in which the sheets list them.
    const double x[3] = {-2.0, 0.0, 1.5}, y[3] = {-0.1, 2.0, 0.3}, z[3] = {-0.6, 0.1, 0.8};
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s)
        out << "  VynFixedRefFrame " << rows[r] << s << " = { Origin = {" << x[r] << ", " << y[r] << ", "
            << z[r] + 0.3 * (s - 1) << "}; };\n";
    // The frames of the sheet lie between z = -0.9 and 1.1 while the ball sits at z = 60, so a
    // sheet given only the ball has a surface its strings do not reach. Flat, Wide and Thin are
    // deliberately misshapen initial positions: Flat has two dimensions instead of three, Wide has
    // four points in a row, and Thin has points of two components.
    out << "  VynFixedRefFrame W = { Origin = {0.0, 0.0, -2.0}; VynSurfCylinder S = { Radius = 0.5; Length = 4.0; };"
           " };\n"
           "  VynFixedRefFrame V = { Origin = {0.0, 0.0, 60.0}; VynSurfSphere T = { Radius = 0.1; }; };\n"
           "  VynMatrix Flat = {{0.0, 1.0, 0.0}};\n"
           "  VynFloat Wide = {{{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}}};\n"
           "  VynFloat Thin = {{{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}};\n"
           "  VynKinSPSheet L = {\n"
        << members << "\n  };\n"
        << extra << "};\n";
    // The stream has to be closed before the load, or the loader could read a file whose end is
    // still in the buffer.
    out.close();
    std::string header;
    // The exception is caught inside the output capture, so the printed text is kept even when the
    // load throws, and the file below is removed in both cases. The header stays empty when
    // nothing was thrown.
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, path, ""); }); });
    std::remove(path.c_str());
    return header;
  }

  // The cast is unchecked and the lookup needs a model that holds L, so tests assert a clean load
  // before they use the result.
  VynKinSPSheet* Sheet() { return static_cast<VynKinSPSheet*>(Main().FindObject("L")); }

  // "nDim 3 counts 12 first 0 P 12x3 switch 1 1 1" of the loaded sheet.
  std::string Sizes() {
    // Turns the sizes into one line of text so that a table row can state them all and a mismatch
    // shows every number at once. The order of the pieces is part of the expected strings in the
    // tests and must change together with them.
    VynKinSPSheet* sheet = Sheet();
    const auto* nDim = static_cast<VynValue*>(Main().FindObject("L.nDim"));
    // Starts at -1, a value no expected text contains, so a read that leaves it untouched shows up
    // as a mismatch.
    int32_t dim = -1;
    nDim->GetData()->GetInt(dim, 0);
    std::string out = "nDim " + std::to_string(dim) + " counts";
    // A sheet has one part fewer than it has frame rows. With a single row both loops add nothing,
    // which gives "counts first P 0x3" with no numbers between the words.
    for (int i = 0; i < sheet->GetPartCount(); ++i) out += " " + std::to_string(sheet->GetPartPointCount(i));
    out += " first";
    for (int i = 0; i < sheet->GetPartCount(); ++i) out += " " + std::to_string(sheet->GetPartFirstPoint(i));
    const AData* p = static_cast<VynValue*>(Main().FindObject("L.P"))->GetData();
    out += " P " + std::to_string(p->GetDimension(0)) + "x" + std::to_string(p->GetDimension(1)) + " switch";
    const AData* w = static_cast<VynValue*>(Main().FindObject("L.SurfacesSwitch"))->GetData();
    // The switch matrix is read as one flat run, row after row, with a row per surface and a
    // column per string. For two surfaces and three strings {{1, 0, 1}, {0, 1, 0}} comes out as "1
    // 0 1 0 1 0".
    for (int k = 0; k < w->GetNumberOfElements(); ++k) {
      int32_t v = 0;
      w->GetInt(v, k);
      out += " " + std::to_string(v);
    }
    return out;
  }
};

// The names count frame rows by strings. Two rows make one part from F to G, three rows make two
// parts that meet at H.
constexpr const char* kRow2x3 = "RefFrames = {{&Main.F0, &Main.F1, &Main.F2}, {&Main.G0, &Main.G1, &Main.G2}};\n";
// The two strings use columns 0 and 2 of the frames, so they lie 0.6 apart in z.
constexpr const char* kRow2x2 = "RefFrames = {{&Main.F0, &Main.F2}, {&Main.G0, &Main.G2}};\n";
constexpr const char* kRow3x2 = "RefFrames = {{&Main.F0, &Main.F2}, {&Main.H0, &Main.H2}, {&Main.G0, &Main.G2}};\n";
constexpr const char* kCyl = "VynSurface &s = Main.W.S;\n";
constexpr const char* kBoth = "VynSurface &s = Main.W.S; VynSurface &ball = Main.V.T;\n";
// The cases tie this text to a first entry of 0, to an empty list and to a negative later entry. A
// later entry of 0 is different: {3, 0} loads and gives a second part without points.
constexpr const char* kMeshLongText =
    "At least two points of contact in axial direction must specified to enable wrapping (i.e. MeshLong > 2)";

// Taking std::string elements lets the character constants above, std::string values and literals
// be mixed in one list; two character pointers could not be added with +.
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

// Points are counted as strings times MeshLong, part after part. Two strings with {3, 2} give 6
// and 4 points, the second part starts at point 6 and P has 10 rows. A single entry serves all
// parts, so {3} on two parts gives 6 and 6, while three entries for two parts are refused.
TEST_F(WrapSheetSetUp, TextsAndSizes) {
  // The size limit applies to the sum over the parts: {3, 50000} with two strings asks for 6 +
  // 100000 = 100006 points and is refused. {2000000000} with two strings would be 4000000000
  // points, more than a 32-bit int holds, so a product formed in that type would already have
  // overflowed before any comparison.
  const struct {
    // Most constraint and stiffness cases use two strings and MeshLong = {4}, that is points 0 to
    // 7. Point index 7 therefore loads and 8 does not. Stiffness along the strings needs a row per
    // element, 4 points + 1 part = 5 rows, with 2 columns; across the strings it needs 4 rows and
    // 2 - 1 = 1 column. A row that breaks one rule should keep the others, since the load reports
    // the text of the check it meets first.
    std::string members;
    const char* thrown;   // part of the thrown header, "" for none
    const char* printed;  // part of what the load printed, "" for nothing asked
    const char* sizes;    // of a load that did not throw
  } cases[] = {
      // Mesh numbering: S * m_i points per part, rows of S points.
      {Join({kRow2x3, kCyl, "MeshLong = {4};"}), "", "", "nDim 3 counts 12 first 0 P 12x3 switch 1 1 1"},
      {Join({kRow3x2, kCyl, "MeshLong = {3, 2};"}), "", "", "nDim 2 counts 6 4 first 0 6 P 10x3 switch 1 1"},
      {Join({kRow3x2, kCyl, "MeshLong = {3};"}), "", "", "nDim 2 counts 6 6 first 0 6 P 12x3 switch 1 1"},
      {Join({kRow3x2, kCyl, "MeshLong = {3, 0};"}), "", "", "nDim 2 counts 6 0 first 0 6 P 6x3 switch 1 1"},
      // One row: strings without parts.
      {Join({"RefFrames = {{&Main.F0, &Main.F1}};", kCyl, "MeshLong = {5};"}), "", "",
       "nDim 2 counts first P 0x3 switch 1 1"},
      {Join({kRow2x2, kCyl, "MeshLong = {0};"}), kMeshLongText, "", ""},
      // An empty MeshLong has no first entry.
      {Join({kRow2x2, kCyl}), kMeshLongText, "", ""},
      {Join({kRow3x2, kCyl, "MeshLong = {3, -1};"}), kMeshLongText, "", ""},
      // Counts whose points no sheet can hold are refused before they are sized.
      {Join({kRow2x2, kCyl, "MeshLong = {2000000000};"}),
       "MeshLong asks for more mesh points than the 100000 a wrapping sheet can hold.", "", ""},
      {Join({kRow3x2, kCyl, "MeshLong = {3, 50000};"}),
       "MeshLong asks for more mesh points than the 100000 a wrapping sheet can hold.", "", ""},
      {Join({kRow3x2, kCyl, "MeshLong = {3, 4, 5};"}),
       "Number of axial mesh sizes does not fit to the number of axial sheet parts.", "", ""},
      // The surface switch: written back as ones, or checked.
      {Join({kRow2x3, kBoth, "MeshLong = {4};"}), "", "", "nDim 3 counts 12 first 0 P 12x3 switch 1 1 1 1 1 1"},
      {Join({kRow2x3, kBoth, "MeshLong = {4}; SurfacesSwitch = {{1, 0, 1}, {0, 1, 0}};"}), "", "",
       "nDim 3 counts 12 first 0 P 12x3 switch 1 0 1 0 1 0"},
      {Join({kRow2x3, kBoth, "MeshLong = {4}; SurfacesSwitch = {{1, 0}, {0, 1}};"}),
       "Number of columns in matrix SurfacesSwitch has to be equal to number of strings in the sheet.", "", ""},
      {Join({kRow2x3, kBoth, "MeshLong = {4}; SurfacesSwitch = {{1, 0, 1}};"}),
       "Number of rows in matrix SurfacesSwitch has to be equal to number of wrapping surfaces.", "", ""},
      // Linear constraints.
      {Join({kRow2x2, kCyl, "MeshLong = {4}; ConLinPointIndex = {1};"}),
       "All arrays ConLinDir, ConLinPointIndex, ConLinDirRefFrame and ConLinRefFrame need to be initialized for the "
       "definition of linear constraints.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0, 0.0}}; ConLinRefFrame = {&Main.H0}; "
             "ConLinDirRefFrame = {&Main.H0, &Main.H1};"}),
       "Input in ConLinDirRefFrame needs to have the same length as ConLinPointIndex", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0, 0.0}}; ConLinRefFrame = {&Main.H0, "
             "&Main.H1}; ConLinDirRefFrame = {&Main.H0};"}),
       "Input in ConLinRefFrame needs to have the same length as ConLinPointIndex", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}}; ConLinRefFrame "
             "= {&Main.H0}; ConLinDirRefFrame = {&Main.H0};"}),
       "Input in ConLinDir needs to have the same length as ConLinPointIndex", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0}}; ConLinRefFrame = {&Main.H0}; "
             "ConLinDirRefFrame = {&Main.H0};"}),
       "Input in ConLinDir should only contain vectors of length 3", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {8}; ConLinDir = {{0.0, 1.0, 0.0}}; ConLinRefFrame = {&Main.H0}; "
             "ConLinDirRefFrame = {&Main.H0};"}),
       "ConLinPointIndex 8 is not a mesh point of the sheet (0 to 7).", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConLinPointIndex = {7}; ConLinDir = {{0.0, 1.0, 0.0}}; ConLinRefFrame = {&Main.H0}; "
             "ConLinDirRefFrame = {&Main.H0};"}),
       "", "", "nDim 2 counts 8 first 0 P 8x3 switch 1 1"},
      // Distance constraints.
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLongIndex = {0}; ConDistLongPointSwitch = {{1, 1, 0, 0}, {0, 0, 1, 1}};"
             " ConDistLongValue = {0.1};"}),
       "Arrays ConDistLongPointSwitch, ConDistLongIndex, ConDistLongValue and ConstAxStiffFactor need to have the "
       "same number of entries.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLongIndex = {0}; ConDistLongPointSwitch = {{1, 1, 0}};"
             " ConDistLongValue = {0.1};"}),
       "Rows in ConDistLongPointSwitch need to have the same length as the sum of all wrapping points in axial "
       "direction.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLatIndex = {0, 1}; ConDistLatPointSwitch = {{1, 1}};"
             " ConDistLatValue = {0.1, 0.1};"}),
       "Arrays ConDistLatPointSwitch, ConDistLatIndex, ConDistLatValue and ConstLatStiffFactor need to have the same "
       "number of entries.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLatIndex = {0}; ConDistLatPointSwitch = {{1, 1, 1}};"
             " ConDistLatValue = {0.1};"}),
       "Rows in ConDistLatPointSwitch need to have the same length as lateral points in the mesh defined in "
       "RefFrames.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLongIndex = {0, 1}; ConDistLongPointSwitch = {{1, 1, 0, 0}, "
             "{0, 1, 1, 0}}; ConDistLongValue = {0.1};"}),
       "ConDistLongValue needs one value per longitudinal distance constraint.", "", ""},
      {Join({kRow2x2, kCyl, "MeshLong = {4}; ConDistLatIndex = {0}; ConDistLatPointSwitch = {{1, 1}};"}),
       "ConDistLatValue needs one value per lateral distance constraint.", "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; ConDistLongIndex = {2}; ConDistLongPointSwitch = {{1, 1, 0, 0}};"
             " ConDistLongValue = {0.1};"}),
       "ConDistLongIndex 2 is not a string of the sheet (0 to 1).", "", ""},
      {Join({kRow3x2, kCyl,
             "MeshLong = {2, 2}; ConDistLongIndex = {1}; ConDistLongPointSwitch = {{0, 1, 1, 0}};"
             " ConDistLongValue = {0.1};"}),
       "", "Axial constraints between different sheet segments are not allowed.",
       "nDim 2 counts 4 4 first 0 4 P 8x3 switch 1 1"},
      // Stiffness ratios.
      {Join({kRow2x2, kCyl, "MeshLong = {4}; StiffnessRatiosLat = {{1.0}, {1.0}, {1.0}};"}),
       "Number of lines in StiffnessRatiosLat has to fit the number of axial wrapping points in VynKinSPSheet.", "",
       ""},
      {Join({kRow2x2, kCyl, "MeshLong = {4}; StiffnessRatiosLat = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};"}),
       "Number of colums in StiffnessRatiosLat has to fit the number of elements in lateral direction (i.e. one less "
       "than number of ref nodes in lateral direction) in VynKinSPSheet.",
       "", ""},
      {Join({kRow2x2, kCyl, "MeshLong = {4}; StiffnessRatiosLong = {{1.0, 1.0}, {1.0, 1.0}};"}),
       "Number of rows in StiffnessRatiosLong has to fit the number of elements in axial direction (i.e. number of "
       "wrapping points + number of sheet segments) in VynKinSPSheet.",
       "", ""},
      {Join({kRow2x2, kCyl, "MeshLong = {4}; StiffnessRatiosLong = {{1.0}, {1.0}, {1.0}, {1.0}, {1.0}};"}),
       "Number of colums in StiffnessRatiosLong has to fit the number of ref nodes in lateral direction in "
       "VynKinSPSheet.",
       "", ""},
      {Join({kRow2x2, kCyl,
             "MeshLong = {4}; StiffnessRatiosLong = {{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}}; "
             "StiffnessRatiosLat = {{1.0}, {2.0}, {3.0}, {4.0}};"}),
       "", "", "nDim 2 counts 8 first 0 P 8x3 switch 1 1"},
      // Initial wrap positions: the count is checked at set-up.
      {Join({kRow2x2, kCyl, "MeshLong = {4}; InitWrapPosVecArr = {&Main.Wide, &Main.Wide};"}), "",
       "One array of 3D vector is expected for each segment of the string in VynKinSPLine.",
       "nDim 2 counts 8 first 0 P 8x3 switch 1 1"},
  };
  for (const auto& c : cases) {
    const std::string thrown = LoadSheet(c.members);
    // An empty expected text needs its own branch: a search for "" succeeds at position 0 of any
    // string, so the comparison below would pass whatever had been thrown.
    if (*c.thrown == '\0') {
      // This has to be an assertion and not an expectation, because Sizes reads through objects
      // that a failed load need not have made. A failure here ends the whole table.
      ASSERT_EQ(thrown, "") << c.members;
      EXPECT_EQ(Sizes(), c.sizes) << c.members;
    } else {
      EXPECT_NE(thrown.find(c.thrown), std::string::npos) << c.members << ": " << thrown;
    }
    // Printed text is checked apart from thrown text, since some faults in the input only warn: a
    // constraint across two parts or a wrong number of initial arrays still leaves a sheet with
    // the sizes given in its row.
    if (*c.printed) EXPECT_NE(output_.find(c.printed), std::string::npos) << c.members << ": " << output_;
  }
}

// The points a constraint keeps: a lateral row takes the selected strings
// of its axial row, a longitudinal row the selected points of its string,
// only in the part of its first point.
TEST_F(WrapSheetSetUp, ConstraintPointLists) {
  // Two strings with MeshLong = {2, 3} give axial rows 0 and 1 in the first part, points 0 to 3,
  // and rows 2 to 4 in the second, points 4 to 9. The point of string s in row r is 2 * r + s, and
  // the switches of a longitudinal constraint count the rows through both parts.
  ASSERT_EQ(
      LoadSheet(Join({kRow3x2, kCyl,
                      "MeshLong = {2, 3}; ConDistLatIndex = {3, 9}; ConDistLatPointSwitch = {{1, 1}, {1, 1}};"
                      " ConDistLatValue = {0.1, 0.1}; ConDistLongIndex = {1, 0};"
                      " ConDistLongPointSwitch = {{0, 1, 1, 0, 0}, {0, 0, 1, 1, 1}}; ConDistLongValue = {0.1, 0.1};"})),
      "");
  VynKinSPSheet* sheet = Sheet();
  // Axial row 3 holds points 2 * 3 + 0 = 6 and 2 * 3 + 1 = 7, and both strings are switched on.
  EXPECT_EQ(sheet->GetLatConPoints(0), (std::vector<int>{6, 7}));
  EXPECT_TRUE(sheet->GetLatConPoints(1).empty());  // row 9 lies outside the sheet
  // The switches select rows 1 and 2 of string 1, which are points 3 and 5. Point 3 is in the
  // first part and fixes the part of the constraint; point 5 is in the second, so it is dropped
  // and the load prints the warning checked below.
  EXPECT_EQ(sheet->GetLongConPoints(0), (std::vector<int>{3}));
  // Rows 2, 3 and 4 of string 0 are points 4, 6 and 8. They all lie in the second part, so none is
  // dropped.
  EXPECT_EQ(sheet->GetLongConPoints(1), (std::vector<int>{4, 6, 8}));
  EXPECT_NE(output_.find("Axial constraints between different sheet segments are not allowed."), std::string::npos);
}

// Entries of the frame lists that are none stop the load before anything
// reads through them.
TEST_F(WrapSheetSetUp, EntriesThatAreNoFramesStopTheLoad) {
  // Apart from the None entry the members are consistent, for instance point index 1 exists in a
  // mesh of one string and three points. That way the entry itself is what stops the load and not
  // one of the length or range checks.
  const struct {
    const char* members;
    const char* member;
  } cases[] = {
      {"RefFrames = {{&Main.F0, &Main.F1}, {&Main.G0, &None}}; MeshLong = {3};", "L.RefFrames"},
      {"RefFrames = {{&Main.F0}, {&Main.G0}}; MeshLong = {3}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0, 0.0}};"
       " ConLinRefFrame = {&None}; ConLinDirRefFrame = {&Main.H0};",
       "L.ConLinRefFrame"},
      {"RefFrames = {{&Main.F0}, {&Main.G0}}; MeshLong = {3}; ConLinPointIndex = {1}; ConLinDir = {{0.0, 1.0, 0.0}};"
       " ConLinRefFrame = {&Main.H0}; ConLinDirRefFrame = {&None};",
       "L.ConLinDirRefFrame"},
  };
  for (const auto& c : cases) {
    const std::string thrown = LoadSheet(std::string(c.members) + kCyl);
    // The name of the member and the word None are looked for separately, so the test holds the
    // message to naming both without fixing the words between them.
    EXPECT_NE(thrown.find(c.member), std::string::npos) << c.members << ": " << thrown;
    EXPECT_NE(thrown.find("None"), std::string::npos) << c.members << ": " << thrown;
  }
}

// Frames are numbered over parts and strings together as part * strings + string. With two
// strings, number 2 is string 0 of the second part and runs from H0 to G0. The end frames of one
// part are the start frames of the next.
TEST_F(WrapSheetSetUp, PartAccessors) {
  ASSERT_EQ(LoadSheet(Join({kRow3x2, kCyl, "MeshLong = {3, 2};"})), "");
  VynKinSPSheet* sheet = Sheet();
  const char* starts[] = {"F0", "F2", "H0", "H2"};
  const char* ends[] = {"H0", "H2", "G0", "G2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sheet->GetPartStartFrame(i), Main().FindObject(starts[i])) << i;
    EXPECT_EQ(sheet->GetPartEndFrame(i), Main().FindObject(ends[i])) << i;
  }
  // The numbers just outside 0 to 3 must give null instead of a frame of a neighbouring row.
  for (int i : {-1, 4}) {
    EXPECT_EQ(sheet->GetPartStartFrame(i), nullptr);
    EXPECT_EQ(sheet->GetPartEndFrame(i), nullptr);
  }
  // The accessor is compared by address, so it must point into the storage of P and not to a copy.
  // P holds three doubles per point: point 3 of the second part is point 6 + 3 = 9 of the sheet
  // and starts at P + 27.
  const double* P = static_cast<VynValue*>(Main().FindObject("L.P"))->GetData()->GetDoubleData();
  const struct {
    int part, k;
    // The index is checked against the part and not against the whole mesh. Point 6 of the first
    // part gives null although P has a row 6, because that row belongs to the second part.
    const double* expected;
  } points[] = {{0, 0, P},       {0, 5, P + 15},   {1, 0, P + 18},  {1, 3, P + 27},  {0, 6, nullptr},
                {1, 4, nullptr}, {-1, 0, nullptr}, {2, 0, nullptr}, {1, -1, nullptr}};
  for (const auto& p : points) EXPECT_EQ(sheet->GetPartMeshPoint(p.part, p.k), p.expected) << p.part << " " << p.k;
  // A part that does not exist answers -1, which keeps it apart from a part with no points, whose
  // count is 0.
  const int counts[][2] = {{-1, -1}, {0, 6}, {1, 4}, {2, -1}};
  for (const auto& c : counts) EXPECT_EQ(sheet->GetPartPointCount(c[0]), c[1]) << c[0];
}

// A sheet of one row has no parts: its strings have length 0 and rate 0.
TEST_F(WrapSheetSetUp, OneRowGivesZeroLengths) {
  ASSERT_EQ(LoadSheet(Join({"RefFrames = {{&Main.F0, &Main.F1, &Main.F2}};", kCyl, "MeshLong = {5};"})), "");
  VynKinSPSheet* sheet = Sheet();
  // The stamps are reset before the first update of the sheet, as in the other tests here that
  // compute positions.
  sheet->CallResetUpdateStamps();
  // The arrays need one entry per string. They start at 7 so that a getter that writes nothing
  // fails the test instead of passing on zeros that were there before.
  double pos[3] = {7, 7, 7}, vel[3] = {7, 7, 7};
  sheet->UpdatePos();
  sheet->UpdateVel();
  sheet->GetPos(pos);
  sheet->GetVel(vel);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(pos[s], 0.0);
    EXPECT_EQ(vel[s], 0.0);
  }
}

// The shape of InitWrapPosVecArr is checked when the initial positions are
// made.
TEST_F(WrapSheetSetUp, InitialArrayShapes) {
  // The sheet has one part and three strings, so it wants one entry, and a matrix in it needs
  // three points of three components per row. Wide fails on its four points and Thin on its two
  // components. A None entry is accepted in place of a matrix, but two of them are one too many
  // for a single part.
  const struct {
    const char* entries;
    const char* thrown;
    const char* printed;
  } cases[] = {
      {"{&Main.Flat}", "Input in 'InitWrapPosVecArr' have to be matrices", ""},
      {"{&Main.Wide}",
       "Input matrices need to have as many 3-D points in a row as reference nodes in lateral direction (i.e. number "
       "of "
       "points in a line of RefFrames).",
       ""},
      {"{&Main.Thin}", "Input only matrices of 3-D vectors or None in 'InitWrapPosVecArr'", ""},
      {"{&None, &None}", "Input in 'InitWrapPosVecArr' has to be as many objects as sheet segments.", ""},
      {"{&None}", "", ""},
  };
  for (const auto& c : cases) {
    // The load has to succeed even for the wrong shapes, because the shape is looked at only in
    // the update that follows. A header thrown here would mean the check has moved to set-up.
    ASSERT_EQ(LoadSheet(Join({kRow2x3,
                              "VynSurface &ball = Main.V.T; MeshLong = {4}; InitWrapPosOnlyOnOff = On;"
                              " InitWrapPosVecArr = ",
                              c.entries, ";"})),
              "")
        << c.entries;
    VynKinSPSheet* sheet = Sheet();
    std::string thrown;
    const std::string printed = loadtest::CaptureOutput([&] {
      thrown = loadtest::ThrownHeader([&] {
        sheet->CallResetUpdateStamps();
        sheet->UpdatePos();
      });
    });
    if (*c.thrown == '\0') {
      EXPECT_EQ(thrown, "") << c.entries;
    } else {
      EXPECT_NE(thrown.find(c.thrown), std::string::npos) << c.entries << ": " << thrown;
    }
    if (*c.printed) EXPECT_NE(printed.find(c.printed), std::string::npos) << c.entries << ": " << printed;
  }
}

// A part that does not settle in 100 passes warns once per analysis and
// keeps its last pass.
TEST_F(WrapSheetSetUp, IterationWarning) {
  // A relative error does not fall below zero, so a tolerance of -1.0 is never met and both parts
  // run into the limit on passes. The ball is out of reach, so no contact is needed to bring the
  // warning about.
  ASSERT_EQ(LoadSheet(Join({kRow3x2, "VynSurface &ball = Main.V.T; MeshLong = {4}; RelTol = -1.0;"})), "");
  VynKinSPSheet* sheet = Sheet();
  sheet->CallResetUpdateStamps();
  std::string thrown;
  const std::string printed =
      loadtest::CaptureOutput([&] { thrown = loadtest::ThrownHeader([&] { sheet->UpdatePos(); }); });
  EXPECT_EQ(thrown, "");
  const std::string text =
      "Number of allowed iterations for contact solution has been exceeded in Main.L. Final error at time ";
  const size_t at = printed.find(text);
  ASSERT_NE(at, std::string::npos) << printed;
  // Both parts fail to settle, yet the text may appear once only. The second search starts one
  // character after the first hit, so it finds just a further copy.
  EXPECT_EQ(printed.find(text, at + 1), std::string::npos) << "warned twice";
  EXPECT_NE(printed.find("rel error, ", at), std::string::npos);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(sheet->GetPartPassCount(i), 100) << i;
  double pos[2];
  sheet->GetPos(pos);
  // The bound shows that the last pass left a usable path over the middle frames. F0 to H0 is
  // about 2.98 and H0 to G0 about 2.37, together 5.36, whereas the direct distance from F0 to G0
  // is only about 3.79 and would fail. The second string has the same distances.
  for (double l : pos) EXPECT_GT(l, 4.0);
}

// A sheet muscle refuses a string the sheet does not have and warns about
// frames and surfaces its sheet does not use.
TEST_F(WrapSheetSetUp, SheetMuscleSetUp) {
  // The sheet has three strings between the rows F and G and wraps on the cylinder alone, so valid
  // indices are 0 to 2. H1 and the ball are unknown to it and draw a warning, while F0 is one of
  // its own frames. Unknown frames and surfaces do not stop the load; a wrong index does.
  const struct {
    const char* muscle;
    const char* thrown;
    const char* printed;
  } cases[] = {
      {"SheetIndex = 3;", "SheetIndex 3 is not a string of the sheet (0 to 2).", ""},
      {"SheetIndex = -1;", "SheetIndex -1 is not a string of the sheet (0 to 2).", ""},
      {"SheetIndex = 2; VynRefFrame &f = Main.H1; VynRefFrame &g = Main.F0;", "",
       "VynRefFrame no 0 not declared in measure VynKinSPSheet. Declaration does not have any effect"},
      {"SheetIndex = 2; VynSurface &ball = Main.V.T;", "",
       "Surface no 0 not declared in measure VynKinSPSheet. Declaration does not have any effect"},
  };
  for (const auto& c : cases) {
    // The muscle goes in as extra text, which LoadSheet writes beside L in Main and not among the
    // members of the sheet, so that it can refer to Main.L.
    const std::string extra = std::string("  VynMuscleSheet M = { VynKinSPSheet &sheet = Main.L; ") + c.muscle +
                              " VynMuscleModel MM = { F0 = 100; Lf0 = 0.1; }; };\n";
    const std::string thrown = LoadSheet(Join({kRow2x3, kCyl, "MeshLong = {4};"}), extra);
    if (*c.thrown == '\0') {
      EXPECT_EQ(thrown, "") << c.muscle;
    } else {
      EXPECT_NE(thrown.find(c.thrown), std::string::npos) << c.muscle << ": " << thrown;
    }
    // Frames are numbered in the order the muscle declares them: H1 is number 0 and must be
    // reported, F0 is number 1 and must not be.
    if (*c.printed) {
      EXPECT_NE(output_.find(c.printed), std::string::npos) << c.muscle << ": " << output_;
      // Only the frame that the sheet does not use is reported.
      EXPECT_EQ(output_.find("VynRefFrame no 1 "), std::string::npos) << output_;
    }
  }
}

}  // namespace
