// "Save as VynScript" of the motion-capture input run from a macro through
// the console's worker, started as the program starts it: the classoperation
// command writes the export beside its file argument, relative to the
// macro's folder, and a model that includes the written main file loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/ConsoleApp.h"
#include "console/Worker.h"
#include "tests/math/dataio/C3DFileBuilder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string SmallC3D() {
  osmira::test::C3DFileBuilder b;
  b.SetLayout(1, 0, 0, 1, 4, -0.1f, 100.0f);
  b.AddGroup("POINT", -1, "points");
  b.AddStrings(1, "LABELS", {"KNEE"}, 4);
  std::string data;
  for (int k = 0; k < 4; ++k) data += osmira::test::Reals({1.0f + float(k), 2.0f, 3.0f, 773});
  b.SetData(data);
  return b.Build();
}

TEST(InputC3DExportMacro, ClassOperationWritesTheExportThatLoadsBack) {
  const osmira::test::TempDir dir;
  const fs::path folder(dir.Path());
  std::ofstream(folder / "knee.c3d", std::ios::binary) << SmallC3D();
  std::ofstream(folder / "model.vyn") << "Main = {\n  VynInputC3D C3D = {\n    FileName = \"knee.c3d\";\n"
                                      << "    MarkerFilterIndex = -1;\n  };\n};\n";
  std::ofstream(folder / "copy.vyn") << "Main = {\n#include \"export/knee.vyn\"\n};\n";
  fs::create_directories(folder / "export");
  std::ofstream(folder / "run.vynmcr") << "load \"model.vyn\"\n"
                                       << "classoperation Main.C3D \"Save as VynScript\" --file=export/knee.vyn\n"
                                       << "load \"copy.vyn\"\n";
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  IOsmira::AWorker& worker = IOsmira::CreateConsoleApplication();
  worker.SetNonInteractive();
  testing::internal::CaptureStdout();
  worker.RunMacroFile((folder / "run.vynmcr").string());
  const std::string out = testing::internal::GetCapturedStdout();
  fs::current_path(previous);
  EXPECT_EQ(worker.GetErrorCount(), 0) << out;
  EXPECT_NE(out.find("Main.C3D :  Saving C3D data as VynScript..."), std::string::npos) << out;
  for (const char* name : {"knee.vyn", "knee.Header.vyn", "knee.Groups.vyn", "knee.Points.Markers.vyn",
                           "knee.Analog.vyn", "knee.Main.vyn", "knee.MarkerListMover.vyn", "knee.MarkerMover.vyn"})
    EXPECT_TRUE(fs::exists(folder / "export" / name)) << name;
  EXPECT_NE(osmira::test::ReadFile((folder / "export" / "knee.Points.Markers.vyn").string())
                .find("VynFloat Pos = {{1.0000000000,2.0000000000,3.0000000000},{2.0000000000,"),
            std::string::npos);
  // Both loads succeed, the second one on the included export.
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  size_t loads = 0;
  for (size_t at = 0; (at = out.find("Loaded successfully.", at)) != std::string::npos; ++at) ++loads;
  EXPECT_EQ(loads, 2u) << out;
}

}  // namespace
