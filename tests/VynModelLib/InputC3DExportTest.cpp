// "Save as VynScript" of the motion-capture input on a small file built in
// the test: the written texts against goldens put together by
// golden/make_c3d_export_golden.py from the file's values, a model that
// includes the written main file in place of the input and reads the same
// values back, and the exports that must stop or write less.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/C3DExport.h"
#include "VynScript/ClassOperationInterface.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/math/dataio/C3DFileBuilder.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using osmira::test::C3DFileBuilder;
using osmira::test::Int16s;
using osmira::test::Reals;

namespace {

const char* const kSuffixes[] = {"Header.vyn",         "Groups.vyn",           "vyn",
                                 "Points.Markers.vyn", "Points.Processed.vyn", "Analog.vyn",
                                 "Main.vyn",           "MarkerListMover.vyn",  "ProcessedListMover.vyn",
                                 "MarkerMover.vyn"};

/// Three points (RASI, L.SI, RASI; only the first seen by a camera) over
/// frames first to last, one analog channel F1 at two samples per frame, two
/// events, and parameters of every type with quotes, a backslash, a tab and
/// a NUL character in their texts. frames of data are written.
C3DFileBuilder SmallFile(int first, int last, int frames,
                         const std::string& pointDescription = "3-D \"points\" \\ here") {
  C3DFileBuilder b;
  b.SetLayout(3, 2, 2, first, last, -0.1f, 100.0f);
  b.SetWord(151, 2);
  b.SetReal(304, 0.25f), b.SetReal(308, 1.5f);
  b.SetByte(376, 0), b.SetByte(377, 1);
  const std::string labels = "R.HSTOE ";
  for (size_t i = 0; i < labels.size(); ++i) b.SetByte(396 + i, uint8_t(labels[i]));
  b.AddGroup("POINT", -1, pointDescription);
  b.AddStrings(1, "LABELS", {"RASI", "L.SI", "RASI"}, 4);
  b.AddReals(1, "RATE", {100.0f});
  b.AddRaw(1, "GRID", 2, {2, 3}, Int16s({1, 2, 3, 4, 5, -6}));
  b.AddRaw(1, "BYTE", 1, {}, "\xfd");
  b.AddRaw(1, "CHAR", -1, {}, "\"");
  b.AddRaw(1, "EMPTY", 2, {0}, "");
  b.AddGroup("ANALOG", -2, "tab\there");
  b.AddStrings(2, "LABELS", {"F1"}, 2);
  b.AddRaw(2, "UNITS", -1, {2, 2}, std::string("N\0q\"", 4));
  b.AddReals(2, "GEN_SCALE", {1.0f});
  b.AddReals(2, "SCALE", {1.0f});
  b.AddIntegers(2, "OFFSET", {0});
  const std::vector<std::vector<float>> data = {
      {1.5f, -2.25f, 3.0f, 773, 10, 20, 30, -1, 0.125f, 0, -7, 2, 0.5f, -1.25f},
      {1.75f, -2.5f, 3.25f, 4097, 11, 21, 31, 3, 0.25f, 1, -8, 0, 2.0f, 4.0f}};
  std::string bytes;
  for (int k = 0; k < frames; ++k) bytes += Reals(data[size_t(k)]);
  b.SetData(bytes);
  return b;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class InputC3DExportTest : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("osmira_c3d_export_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteC3D(const C3DFileBuilder& builder) {
    C3DFileBuilder copy = builder;
    std::ofstream(dir_ / "trial.c3d", std::ios::binary) << copy.Build();
  }

  /// Loads Main with the input C3D on trial.c3d and the extra members, then
  /// anything else given.
  std::string LoadModel(const std::string& members, const std::string& more = "") {
    std::ofstream(dir_ / "model.vyn") << "Main = {\n  VynInputC3D C3D = {\n    FileName = \""
                                      << (dir_ / "trial.c3d").string()
                                      << "\";\n    MarkerFilterIndex = -1;\n    ProcessedDataFilterIndex = -1;\n"
                                      << "    MarkerInterPolType = PiecewiseLinear;\n"
                                      << members << "  };\n"
                                      << more << "};\n";
    return Load(dir_ / "model.vyn");
  }

  std::string Load(const fs::path& model) {
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
    return header;
  }

  /// Runs "Save as VynScript" on Main.C3D with the file argument, relative
  /// to the scratch folder.
  std::string Export(const std::string& argument) {
    VynObject* input = Main().FindObject("C3D");
    if (!input) return "no input";
    auto arguments = IOsmira::ArgumentList::OfString(argument);
    std::string header;
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        input->DoClassOperation(ACollectedStr::Get("Save as VynScript"), arguments.get(), dir_.string().c_str());
      });
    });
    return header;
  }

  std::vector<std::string> WrittenSuffixes(const std::string& base) {
    std::vector<std::string> written;
    for (const char* suffix : kSuffixes)
      if (fs::exists(dir_ / "out" / (base + "." + suffix))) written.emplace_back(suffix);
    return written;
  }

  const AData* DataOf(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    return value ? value->GetData() : nullptr;
  }

  /// The elements of the value at path as texts, numbers to 1e-9.
  std::vector<std::string> Elements(const std::string& path) {
    const AData* data = DataOf(path);
    if (!data) return {"no value " + path};
    std::vector<std::string> out;
    for (int i = 0; i < data->GetNumberOfElements(); ++i) {
      double number = 0.0;
      int integer = 0;
      const char* text = nullptr;
      // The data interface answers a code for any type: a probe.
      if (data->GetFloat(&number, i) == 0) {
        out.push_back(std::to_string(std::round(number * 1e9) / 1e9));
      } else if (data->GetInt(&integer, i) == 0) {
        out.push_back(std::to_string(std::round(integer * 1e9) / 1e9));
      } else if (data->GetString(text, i) == 0) {
        out.emplace_back(text ? text : "");
      } else {
        out.emplace_back("?");
      }
    }
    return out;
  }

  fs::path dir_;
  std::string printed_;
};

TEST_F(InputC3DExportTest, WritesTheLayoutsBesideTheExportPath) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel(""), "") << output_;
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  const std::string header = Export("out/c3d_small.vyn");
  fs::current_path(previous);
  ASSERT_EQ(header, "") << printed_;
  EXPECT_NE(printed_.find("Saving C3D data as VynScript..."), std::string::npos) << printed_;
  const fs::path golden = fs::path(osmira::test::SourcePath("tests/VynModelLib")) / "golden";
  for (const char* suffix : kSuffixes) {
    const std::string name = std::string("c3d_small.") + suffix;
    EXPECT_EQ(FileText(dir_ / "out" / name), FileText(golden / name)) << name;
  }
  // The main file lies with its parts, not in the working directory.
  EXPECT_FALSE(fs::exists(dir_ / "c3d_small.vyn"));
}

TEST_F(InputC3DExportTest, ExportPathWithoutExtensionNamesEveryFile) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel(""), "") << output_;
  ASSERT_EQ(Export("out/walk"), "") << printed_;
  EXPECT_EQ(WrittenSuffixes("walk").size(), std::size(kSuffixes));
  const std::string main = FileText(dir_ / "out" / "walk.vyn");
  EXPECT_NE(main.find("#include \"walk.Header.vyn\" \n"), std::string::npos) << main;
  EXPECT_NE(FileText(dir_ / "out" / "walk.Main.vyn").find("#include \"walk.vyn\"\n"), std::string::npos);
}

TEST_F(InputC3DExportTest, IncludedMainFileGivesTheImportedValuesBack) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel("    ConstructModelOnOff = Off;\n"), "") << output_;
  ASSERT_EQ(Export("out/copy.vyn"), "") << printed_;
  // The same file imported beside its exported copy.
  const std::string header = LoadModel("", "  VynFolder Copy = {\n#include \"out/copy.vyn\"\n  };\n");
  ASSERT_EQ(header, "") << output_;
  struct Pair {
    std::string imported, exported;
  };
  std::vector<Pair> pairs;
  for (const char* name : {"FileType", "DataType", "DataSign", "FirstFrameNo", "LastFrameNo",
                           "NoAnalogSamplesPer3DFrame", "VideoFrameRate", "No3DPoints", "Events.R_46_HS.EventTime",
                           "Events.R_46_HS.DisplayFlag", "Events.TOE.EventTime", "Events.TOE.DisplayFlag"})
    pairs.push_back({std::string("C3D.Header.") + name, std::string("Copy.C3D.Header.") + name});
  pairs.push_back({"C3D.Header.TotalNoAnalogMeas", "Copy.C3D.Header.TotalNoAnalogPer3DFrame"});
  for (const char* group : {"POINT", "ANALOG"}) {
    for (const char* name : {"ID"})
      pairs.push_back(
          {std::string("C3D.Groups.") + group + "." + name, std::string("Copy.C3D.Groups.") + group + "." + name});
    pairs.push_back(
        {std::string("C3D.Groups.") + group + ".Locked", std::string("Copy.C3D.Groups.") + group + ".locked"});
  }
  for (const char* parameter :
       {"POINT.LABELS", "POINT.RATE", "POINT.GRID", "POINT.BYTE", "ANALOG.OFFSET", "ANALOG.LABELS", "ANALOG.SCALE"})
    for (const char* name : {"ID", "Description", "Data"})
      pairs.push_back({std::string("C3D.Groups.") + parameter + "." + name,
                       std::string("Copy.C3D.Groups.") + parameter + "." + name});
  // The import makes the second RASI unique; the export writes it as read.
  const std::pair<const char*, const char*> points[] = {{"Markers.RASI", "Markers.RASI"},
                                                        {"ProcessedData.L_46_SI", "ProcessedData.L_46_SI"},
                                                        {"ProcessedData.RASI_1", "ProcessedData.RASI"}};
  for (const auto& [imported, exported] : points)
    for (const char* member : {"Pos", "Residual", "CamMask", "Sign"})
      pairs.push_back({std::string("C3D.Points.") + imported + "." + member,
                       std::string("Copy.C3D.Points.") + exported + "." + member});
  pairs.push_back({"C3D.Analog.Data.F1", "Copy.C3D.Analog.Data.F1"});
  for (const Pair& p : pairs) {
    const std::vector<std::string> imported = Elements(p.imported);
    EXPECT_FALSE(imported.empty()) << p.imported;
    EXPECT_EQ(std::count(imported.begin(), imported.end(), "?"), 0) << p.imported;
    EXPECT_EQ(imported, Elements(p.exported)) << p.imported;
  }
  // A quoted model text has no way to hold a quote, a tab or a line end:
  // they come back as the character references the export wrote.
  EXPECT_EQ(Elements("Copy.C3D.Groups.POINT.Description"), std::vector<std::string>{"3-D &#34;points&#34; \\\\ here"});
  EXPECT_EQ(Elements("Copy.C3D.Groups.ANALOG.Description"), std::vector<std::string>{"tab&#9;here"});
  EXPECT_EQ(Elements("Copy.C3D.Groups.POINT.CHAR.Data"), std::vector<std::string>{"&#34;"});
  EXPECT_EQ(Elements("Copy.C3D.Groups.ANALOG.UNITS.Data"), (std::vector<std::string>{"N", "", "q", "&#34;"}));
}

TEST_F(InputC3DExportTest, TextsFromTheFileNeverBecomeModelText) {
  WriteC3D(SmallFile(1, 2, 2, "x\"; VynInt Injected = 1; //\n#include \"/etc/passwd\""));
  ASSERT_EQ(LoadModel("    ConstructModelOnOff = Off;\n"), "") << output_;
  ASSERT_EQ(Export("out/copy.vyn"), "") << printed_;
  ASSERT_EQ(LoadModel("", "  VynFolder Copy = {\n#include \"out/copy.vyn\"\n  };\n"), "") << output_;
  EXPECT_EQ(Main().FindObject("Copy.C3D.Groups.POINT.Injected"), nullptr);
  EXPECT_EQ(Elements("Copy.C3D.Groups.POINT.Description"),
            std::vector<std::string>{"x&#34;; VynInt Injected = 1; //&#10;#include &#34;/etc/passwd&#34;"});
}

TEST_F(InputC3DExportTest, SettingsAndFramesDecideWhichFilesAreWritten) {
  const std::vector<std::string> headerOnly = {"Header.vyn", "Groups.vyn", "vyn"};
  const std::vector<std::string> data = {"Header.vyn",         "Groups.vyn",           "vyn",
                                         "Points.Markers.vyn", "Points.Processed.vyn", "Analog.vyn"};
  struct Case {
    const char* name;
    C3DFileBuilder file;
    std::string members;
    std::vector<std::string> written;
    bool includesData;
  } cases[] = {
      {"no data", SmallFile(1, 2, 2), "    ReadAllDataOnOff = Off;\n", headerOnly, false},
      {"no model", SmallFile(1, 2, 2), "    ConstructModelOnOff = Off;\n", data, true},
      {"no frames", SmallFile(1, 0, 0), "    ConstructChartOnOff = Off;\n", headerOnly, false},
  };
  for (Case& c : cases) {
    WriteC3D(c.file);
    ASSERT_EQ(LoadModel(c.members), "") << c.name << output_;
    ASSERT_EQ(Export("out/" + std::string(c.name) + ".vyn"), "") << c.name << printed_;
    EXPECT_EQ(WrittenSuffixes(c.name), c.written) << c.name;
    const std::string main = FileText(dir_ / "out" / (std::string(c.name) + ".vyn"));
    EXPECT_EQ(main.find("Points.Markers.vyn") != std::string::npos, c.includesData) << c.name << main;
    EXPECT_EQ(main.find("VynFolder Model"), std::string::npos) << c.name << main;
    // What is written loads back on its own.
    std::ofstream(dir_ / "copy.vyn") << "Main = {\n#include \"out/" << c.name << ".vyn\"\n};\n";
    EXPECT_EQ(Load(dir_ / "copy.vyn"), "") << c.name << output_;
  }
  // Without frames the header claims none.
  EXPECT_EQ(FileText(dir_ / "out" / "no frames.Header.vyn").find("Frames = {"), std::string::npos);
}

TEST_F(InputC3DExportTest, FailuresStopTheExportWithAFileMessage) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel(""), "") << output_;
  // A folder that does not exist: the first file cannot be opened.
  std::string header = Export("missing/trial.vyn");
  EXPECT_NE(header, "");
  EXPECT_NE((header + printed_).find("Failed to open the specified output header file"), std::string::npos)
      << header << printed_;
  // The file lost its data section after the import: the export stops with
  // the reader's text once header, groups and main file are written.
  WriteC3D(SmallFile(1, 2, 1));
  header = Export("out/short.vyn");
  EXPECT_NE(header, "") << printed_;
  EXPECT_EQ(WrittenSuffixes("short"), (std::vector<std::string>{"Header.vyn", "Groups.vyn", "vyn"}));
}

TEST_F(InputC3DExportTest, WithoutAFileNameTheExportIsCancelled) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel(""), "") << output_;
  // An empty argument is the base folder itself, which names no file.
  EXPECT_EQ(Export(""), "");
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // out, model, trial
  // No argument and no user to ask in this process: the dialog answers no file.
  printed_ = loadtest::CaptureOutput([&] {
    Main().FindObject("C3D")->DoClassOperation(ACollectedStr::Get("Save as VynScript"), nullptr, dir_.string().c_str());
  });
  EXPECT_NE(printed_.find("...saving canceled"), std::string::npos) << printed_;
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

TEST_F(InputC3DExportTest, OneFrameWritesSingleRows) {
  WriteC3D(SmallFile(1, 1, 1));
  ASSERT_EQ(LoadModel(""), "") << output_;
  ASSERT_EQ(Export("out/one.vyn"), "") << printed_;
  EXPECT_NE(FileText(dir_ / "out" / "one.Header.vyn").find("VynInt Frames = {1};\n"), std::string::npos);
  const std::string markers = FileText(dir_ / "out" / "one.Points.Markers.vyn");
  EXPECT_NE(markers.find("VynFloat Pos = {{1.5000000000,-2.2500000000,3.0000000000}};\n"), std::string::npos)
      << markers;
  EXPECT_NE(markers.find("VynFloat Sign = {1};\n"), std::string::npos) << markers;
  // One frame is interpolated as a constant, and the mover says so.
  EXPECT_NE(FileText(dir_ / "out" / "one.MarkerMover.vyn").find("Type=ConstantValue;\n"), std::string::npos);
  std::ofstream(dir_ / "copy.vyn") << "Main = {\n#include \"out/one.vyn\"\n};\n";
  EXPECT_EQ(Load(dir_ / "copy.vyn"), "") << output_;
}

TEST(InputC3DExportNames, PartFilesShareTheFolderOfThePath) {
  struct Case {
    const char* path;
    const char* header;
    const char* main;
    const char* study;
    const char* base;
  } cases[] = {
      {"out/walk.vyn", "out/walk.Header.vyn", "out/walk.vyn", "out/walk.Main.vyn", "walk"},
      {"out/walk", "out/walk.Header.vyn", "out/walk.vyn", "out/walk.Main.vyn", "walk"},
      {"walk.VYN", "walk.VYN.Header.vyn", "walk.VYN.vyn", "walk.VYN.Main.vyn", "walk.VYN"},
      {"/a/b.c/run.vyn", "/a/b.c/run.Header.vyn", "/a/b.c/run.vyn", "/a/b.c/run.Main.vyn", "run"},
  };
  for (const Case& c : cases) {
    const c3dexport::ExportFiles f = c3dexport::ExportFileNames(c.path);
    EXPECT_EQ(f.header, c.header) << c.path;
    EXPECT_EQ(f.main, c.main) << c.path;
    EXPECT_EQ(f.study, c.study) << c.path;
    EXPECT_EQ(f.includeBase, c.base) << c.path;
  }
}

}  // namespace

namespace {

// The marker model of the export, and the study over it, load as written.
// Two frames are too few for a driver's B-spline; every model of these tests
// interpolates linearly.
TEST_F(InputC3DExportTest, ExportedMarkerModelLoads) {
  WriteC3D(SmallFile(1, 2, 2));
  ASSERT_EQ(LoadModel(""), "") << output_;
  ASSERT_EQ(Export("out/copy.vyn"), "") << printed_;
  std::ofstream(dir_ / "copy.vyn") << "Main = {\n#include \"out/copy.vyn\"\n};\n";
  const std::string mover = FileText(dir_ / "out" / "copy.MarkerMover.vyn");
  EXPECT_NE(mover.find("Type=PiecewiseLinear;\n"), std::string::npos) << mover;
  EXPECT_EQ(mover.find("BsplineOrder"), std::string::npos) << mover;
  EXPECT_EQ(Load(dir_ / "copy.vyn"), "") << output_;
  EXPECT_NE(Main().FindObject("C3D.Model.Markers.RASI.LinDrv"), nullptr);
  EXPECT_EQ(Load(dir_ / "out" / "copy.Main.vyn"), "") << output_;
  EXPECT_NE(Main().FindObject("Study"), nullptr);
}

}  // namespace
