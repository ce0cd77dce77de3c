// "Save as VynScript" of a BVH input: the file names, the texts of a small
// file and of the real example.bvh (golden from bvh_export_reference.py), and
// a model that includes the written main file and reads the values back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "VynModelLib/InputBVHExport.h"
#include "math/dataio/BVHReader.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/support/TestPaths.h"

using AMath::DataIO::CBVHReader;
using namespace bvhinput;

namespace {

// The text is taken by value because fmemopen needs a writable buffer and reads straight from it
// without a copy. The stream is closed before the buffer goes out of scope, and the reader is used
// afterwards without either.
std::unique_ptr<CBVHReader> ReadText(std::string text) {
  auto r = std::make_unique<CBVHReader>(1, 1);
  FILE* f = fmemopen(text.data(), text.size(), "rb");
  r->LoadStream(f);
  std::fclose(f);
  return r;
}

// Binary mode keeps the line ends as they are, so golden files are compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the ending .vyn is taken off: walk and walk.vyn give the same names, while run.vy keeps its
// ending and becomes run.vy.vyn. includeBase has no folder, since the main file names the other
// two as its neighbours.
TEST(InputBVHExport, FileNamesShareTheFolderOfThePath) {
  struct Case {
    const char* path;
    ExportFiles files;
  } cases[] = {
      {"out/walk.vyn", {"out/walk.Header.vyn", "out/walk.Groups.vyn", "out/walk.vyn", "walk"}},
      {"out/walk", {"out/walk.Header.vyn", "out/walk.Groups.vyn", "out/walk.vyn", "walk"}},
      {"walk.vyn", {"walk.Header.vyn", "walk.Groups.vyn", "walk.vyn", "walk"}},
      {"/a/b.c/run.vy", {"/a/b.c/run.vy.Header.vyn", "/a/b.c/run.vy.Groups.vyn", "/a/b.c/run.vy.vyn", "run.vy"}},
  };
  for (const Case& c : cases) {
    const ExportFiles f = ExportFileNames(c.path);
    EXPECT_EQ(f.header, c.files.header) << c.path;
    EXPECT_EQ(f.groups, c.files.groups) << c.path;
    EXPECT_EQ(f.main, c.files.main) << c.path;
    EXPECT_EQ(f.includeBase, c.files.includeBase) << c.path;
  }
  EXPECT_EQ(MainFileText("Walk", "walk"),
            " VynFolder Walk ={ \n#include \"walk.Header.vyn\" \n#include \"walk.Groups.vyn\" \n }; \n");
}

TEST(InputBVHExport, TextsOfASmallFile) {
  // The names carry characters that need replacing: the colon becomes &#58;, the quote &#34;, the
  // two bytes of é one &#233;, and the space in End Site an underscore. End Site has no channels,
  // so it gets no Motion and is not counted in BVHJointsNo.
  auto r = ReadText(
      "HIERARCHY\nROOT mixamorig:Hips\n{\nOFFSET 1 2 3\nCHANNELS 2 Xposition Q\"\xc3\xa9\n"
      "End Site\n{\nOFFSET 0 10.5 0\n}\n}\nMOTION\nFrames: 2\nFrame Time: 0.0083333\n1 -2.5\n3 4\n");
  EXPECT_EQ(
      HeaderFileText(*r),
      "VynFolder Header = {\nVynInt BVHJointsNo = 1;\nVynInt FramesNo = 2;\nVynFloat FrameTime = 0.0083333000;\n};");
  EXPECT_EQ(GroupsFileText(*r),
            "VynFolder Groups = {\n"
            "VynFolder mixamorig&#58;Hips = {\n"
            "VynFloat OFFSET = {1.0000000000,2.0000000000,3.0000000000};\n"
            "VynString CHANNELS = {\"Xposition\",\"Q&#34;&#233;\"};\n"
            "VynFloat Motion = {{1.0000000000,-2.5000000000},{3.0000000000,4.0000000000}};\n"
            "VynFolder End_Site = {\n"
            "VynFloat OFFSET = {0.0000000000,10.5000000000,0.0000000000};\n"
            "};\n"
            "};\n"
            "};");
}

TEST(InputBVHExport, ManyFramesGiveOneListEach) {
  std::string text = "ROOT A\n{\nCHANNELS 3 Zrotation Xrotation Yrotation\n}\nFrames: 100\n";
  for (int i = 0; i < 100; ++i) text += "1 2 3\n";
  const std::string groups = GroupsFileText(*ReadText(text));
  const size_t motion = groups.find("VynFloat Motion = {");
  ASSERT_NE(motion, std::string::npos);
  // Cuts out the Motion value alone, up to the first line that ends in a semicolon, so that lists
  // elsewhere cannot be counted.
  const std::string lists = groups.substr(motion, groups.find(";\n", motion) - motion);
  size_t inner = 0;
  // Moving on by one character after each hit keeps find from returning the same list again.
  for (size_t at = 0; (at = lists.find("{1.0000000000,2.0000000000,3.0000000000}", at)) != std::string::npos; ++at)
    ++inner;
  EXPECT_EQ(inner, 100u);
}

TEST(InputBVHExport, ExampleFileMatchesGolden) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  const std::string path = root ? std::string(root) + "/bvh/example.bvh" : std::string();
  if (path.empty() || !std::filesystem::exists(path)) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  CBVHReader r(1, 1);
  // Each byte of the path becomes one UTF-16 unit, which is right for ASCII paths.
  ASSERT_TRUE(r.Load(std::u16string(path.begin(), path.end())));
  const std::string golden = osmira::test::SourcePath("tests/VynModelLib") + "/golden/bvh_example.";
  EXPECT_EQ(HeaderFileText(r), FileText(golden + "Header.vyn"));
  EXPECT_EQ(GroupsFileText(r), FileText(golden + "Groups.vyn"));
}

// A fixture of its own is needed because gtest does not allow TEST and TEST_F to share a suite
// name.
class InputBVHExportLoad : public modellibtest::ModelLibModelTest {};

TEST_F(InputBVHExportLoad, IncludedMainFileGivesTheValuesBack) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("osmira_bvh_export_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "out");
  // Each frame line is shared out in the order of the channels: of "1 2 3" Hips takes 1 and 2 and
  // Knee takes 3. Over both frames this gives {{1, 2}, {4, 5}} and {{3}, {6}}.
  auto r = ReadText(
      "ROOT Hips\n{\nOFFSET 1 2 3\nCHANNELS 2 Xposition Zrotation\nJOINT Knee\n{\nOFFSET 0 -4.25 0\n"
      "CHANNELS 1 Yrotation\n}\n}\nFrames: 2\nFrame Time: 0.5\n1 2 3\n4 5 6\n");
  const ExportFiles files = ExportFileNames((folder / "out" / "walk.vyn").string());
  // A null pointer means success; otherwise the result is the message.
  ASSERT_EQ(WriteExportFiles(*r, "Walk", files), nullptr);
  EXPECT_FALSE(std::filesystem::exists("walk.vyn"));  // nothing in the working directory
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the load. The model sits one folder above the export, which tests that the includes inside
  // walk.vyn are found from its own place.
  std::ofstream(folder / "model.vyn") << "Main = {\n#include \"out/walk.vyn\"\n};\n";
  std::string header;
  output_ = loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, (folder / "model.vyn").string(), ""); }); });
  EXPECT_EQ(header, "") << output_;
  EXPECT_EQ(DataAt("Walk.Header.BVHJointsNo"), "VynInt 2");
  EXPECT_EQ(DataAt("Walk.Header.FramesNo"), "VynInt 2");
  EXPECT_EQ(DataAt("Walk.Groups.Hips.OFFSET"), "VynFloat[3] {1.0, 2.0, 3.0}");
  EXPECT_EQ(DataAt("Walk.Groups.Hips.Motion"), "VynFloat[2][2] {{1.0, 2.0}, {4.0, 5.0}}");
  EXPECT_EQ(DataAt("Walk.Groups.Hips.Knee.OFFSET"), "VynFloat[3] {0.0, -4.25, 0.0}");
  EXPECT_EQ(DataAt("Walk.Groups.Hips.Knee.Motion"), "VynFloat[2][1] {{3.0}, {6.0}}");
  std::filesystem::remove_all(folder);
}

TEST(InputBVHExport, UnopenableFileIsNamed) {
  auto r = ReadText("ROOT A\n{\n}\n");
  const ExportFiles files = ExportFileNames("/nonexistent/osmira/walk.vyn");
  // The folder does not exist, so none of the three files can be opened; the message expected is
  // the one for the header.
  EXPECT_STREQ(WriteExportFiles(*r, "A", files), "Failed to open the specified output header file\n");
}

}  // namespace
