// Landmark files of radial-basis-function transforms (rbf_landmarks.vyn):
// export then import restores the sources exactly, by order and by name,
// texts with markup characters survive, and malformed files are refused
// with their messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/VynFunTransform3DRBF.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

namespace fs = std::filesystem;

// Runs landmark export and import on transforms looked up by name in a loaded model, and judges
// them by the arrays, the file text and the printed messages left behind. Each test gets a freshly
// loaded model and a scratch folder, which is removed afterwards. Import changes the loaded model:
// coordinates land in the transform's Points1 and descriptions in PointDescriptions, so results
// are read back from there by path. Because that state persists between calls, the table of file
// variants reloads the model before every entry.
class RBFLandmarkFile : public modellibtest::ModelLibModelTest {
 protected:
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  void SetUp() override {
    ASSERT_EQ(Load("rbf_landmarks.vyn"), "") << output_;
    folder_ = fs::path(::testing::TempDir()) / ("rbf_landmarks_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  VynFunTransform3DRBF* Transform(const char* name) {
    return dynamic_cast<VynFunTransform3DRBF*>(Main().FindObject(name));
  }
  // Returns a copy, so a later import cannot alter a result already taken. A path that is no
  // value, or one without double data, gives an empty vector, which is why callers check the size
  // before slicing.
  std::vector<double> FloatsAt(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    if (!value || !value->GetData() || !value->GetData()->GetDoubleData()) return {};
    const AData& data = *value->GetData();
    return std::vector<double>(data.GetDoubleData(), data.GetDoubleData() + data.GetNumberOfElements());
  }
  std::string TextAt(const std::string& path, int index) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    const char* text = nullptr;
    if (!value || value->GetData()->GetString(&text, index) != 0 || !text) return "<none>";
    return text;
  }
  // The stream is a temporary that is closed at the end of its statement, so the text is
  // completely on disk before the path is handed to an import.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  fs::path folder_;
};

TEST_F(RBFLandmarkFile, ExportThenImportRestoresTheSourcesExactly) {
  for (const char* name : {"ByOrder", "ByName"}) {
    VynFunTransform3DRBF* transform = Transform(name);
    ASSERT_NE(transform, nullptr) << name;
    const std::string path = (folder_ / (std::string(name) + ".xml")).string();
    EXPECT_EQ(transform->ExportLandmarks(path), 1) << name;
    // The shell returns 0 here only if xmllint can be started. On machines without it the syntax
    // check is skipped with a note, and the round trip below still runs.
    if (std::system("xmllint --version >/dev/null 2>&1") == 0)
      EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << name;
    else
      std::printf("xmllint absent: the exported file is not validated\n");
    EXPECT_TRUE(transform->ImportTargetLandmarks(path)) << name;
    // The doubles are compared without a tolerance, so the coordinates must be written with enough
    // digits to read back to the same bits.
    EXPECT_EQ(FloatsAt(std::string(name) + ".Points1"), FloatsAt("P0")) << name;
  }
  // Names and descriptions are texts: '&' and '<' are written escaped and
  // read back as they were.
  EXPECT_EQ(TextAt("ByName.PointDescriptions", 0), "first");
  EXPECT_EQ(TextAt("ByName.PointDescriptions", 2), "x < y & z");
  std::ifstream in(folder_ / "ByName.xml");
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw file is searched as well, because the round trip alone would not show in which form
  // the markup characters were stored.
  EXPECT_NE(written.find("<Name>B &amp; &lt;C&gt;</Name>"), std::string::npos) << written;
  // The second landmark has no description element.
  EXPECT_EQ(written.find("<Description></Description>"), std::string::npos) << written;
}

TEST_F(RBFLandmarkFile, FilesAreReadByElementNames) {
  const std::string point = "<Point><Coordinate>1 2 3</Coordinate></Point>";
  // ByOrder takes exactly three points, so four are refused. The entry with a lower-case root is
  // accepted although it also holds a lower-case point element: were that one counted, there would
  // be four points and the import would fail. A null message or an empty firstRows leaves that
  // check out.
  const struct {
    const char* transform;
    std::string text;
    bool taken;
    const char* message;            // in the output, or none
    std::vector<double> firstRows;  // Points1's first two rows after the call, or none
  } cases[] = {
      {"ByOrder", "<Landmarks>" + point + "</Landmarks>", false, "Unexpected root keyword: Landmarks", {}},
      {"ByOrder", "<Entities/>", false, "... Problem reading the XML structure.", {}},
      {"ByOrder", "<entities>" + point + point + "<point/>" + point + "</entities>", true, nullptr, {1, 2, 3, 1, 2, 3}},
      {"ByOrder",
       "<Entities>" + point + point + point + point + "</Entities>",
       false,
       "... The number of read points (4) does not correspond to the size of Points0",
       {}},
      // Missing coordinates keep their values.
      {"ByOrder",
       "<Entities><Point><Coordinate>7 8</Coordinate></Point><Point/><Point><Coordinate/></Point></Entities>",
       true,
       nullptr,
       {7, 8, 0, 0, 0, 0}},
      {"NoTargets",
       "<Entities><Point><Name>A</Name></Point></Entities>",
       false,
       "... PointNames is required for loading a landmark set with given names.",
       {}},
      // An empty entry of PointNames still names its row.
      {"EmptyName",
       "<Entities><Point><Name>c &amp; d</Name><Coordinate>4 5 6</Coordinate></Point>"
       "<Point><Name>a</Name><Coordinate>1 2 3</Coordinate></Point></Entities>",
       true,
       nullptr,
       {1, 2, 3, 0, 0, 0}},
      // Unknown names are skipped; matched ones fill their own rows.
      {"ByName",
       "<Entities><Point><Name>Z</Name><Coordinate>9 9 9</Coordinate></Point>"
       "<Point><Coordinate>4 5 6</Coordinate><Name>B &amp; &lt;C&gt;</Name><Description>d</Description></Point>"
       "</Entities>",
       true,
       nullptr,
       {0, 0, 0, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    // Imports write into the loaded model, and partial files leave the remaining values as they
    // were. Without this reload the "7 8" entry would find 1 2 3 in the rows from the earlier
    // accepted file and give 7 8 3 1 2 3 instead of 7 8 0 0 0 0.
    ASSERT_EQ(Load("rbf_landmarks.vyn"), "") << output_;
    const std::string path = Write("case.xml", "<?xml version=\"1.0\"?>" + c.text);
    bool taken = false;
    const std::string out =
        loadtest::CaptureOutput([&] { taken = Transform(c.transform)->ImportTargetLandmarks(path); });
    EXPECT_EQ(taken, c.taken) << c.text << out;
    if (c.message) EXPECT_NE(out.find(c.message), std::string::npos) << c.text << out;
    if (!c.firstRows.empty()) {
      const std::vector<double> points1 = FloatsAt(std::string(c.transform) + ".Points1");
      // Nine values are three points of three coordinates. The size must be certain before six of
      // them are sliced off below.
      ASSERT_EQ(points1.size(), 9u) << c.text;
      EXPECT_EQ(std::vector<double>(points1.begin(), points1.begin() + 6), c.firstRows) << c.text;
    }
  }
  // Reads the model left by the last table entry, so that entry has to stay last: another one
  // after it would reload the model and lose the description. The text belongs at index 1, the row
  // of the matched name, although its point comes second after a skipped one.
  EXPECT_EQ(TextAt("ByName.PointDescriptions", 1), "d");
}

TEST_F(RBFLandmarkFile, ImportWithoutTargetsWarnsAndFailedSavesAreErrors) {
  VynFunTransform3DRBF* transform = Transform("NoTargets");
  const std::string path = (folder_ / "no_targets.xml").string();
  ASSERT_EQ(transform->ExportLandmarks(path), 1);
  bool taken = false;
  // A missing Points1 is no failure of the import: it still returns true, and the warning is the
  // sign that the coordinates have no effect.
  std::string out = loadtest::CaptureOutput([&] { taken = transform->ImportTargetLandmarks(path); });
  EXPECT_TRUE(taken) << out;
  EXPECT_NE(out.find("imported target landmarks will not be used"), std::string::npos) << out;

  // Starts at a value that is neither result of an export seen here, 1 for success and 0 for
  // failure, so the 0 below must come from the call.
  int written = -1;
  // The scratch folder exists but "no/such" inside it does not, so the file cannot be opened for
  // writing.
  out = loadtest::CaptureOutput([&] { written = transform->ExportLandmarks((folder_ / "no/such/dir.xml").string()); });
  EXPECT_EQ(written, 0);
  EXPECT_NE(out.find("Could not write the landmark file"), std::string::npos) << out;
  // A failed save must not also print the success message.
  EXPECT_EQ(out.find("successfully"), std::string::npos) << out;
  // Without an argument and with the dialog cancelled nothing is written.
  out = loadtest::CaptureOutput([&] {
    // The results of these operations are not looked at here, so the cancellation lines they print
    // are what shows the outcome.
    transform->ExportLandmarksOperation(ACollectedStr::Get("Export landmarks"), nullptr, nullptr);
    transform->ImportTargetLandmarksOperation(ACollectedStr::Get("Import target landmarks"), nullptr, nullptr);
  });
  EXPECT_NE(out.find("...Export operation canceled"), std::string::npos) << out;
  EXPECT_NE(out.find("...Target landmarks have not been imported"), std::string::npos) << out;
}

}  // namespace
