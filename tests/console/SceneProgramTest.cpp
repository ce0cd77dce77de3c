// The scene services in the program: the four-bar kinematic study of
// tests/VynModelLib with a camera, its drawing and two recorders added runs
// through a macro. Every step ends with the scene update: the triggering
// recorder builds the graph of the whole model at its first step and takes
// one picture a step, or, where no picture can be rendered, says so once
// and counts none; the recorder that only resets stays at 0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kModel = osmira::test::SourcePath("tests/VynModelLib") + "/models/kinstudy/fourbar.vyn";

// Placed before the model's closing brace.
constexpr const char* kCamera = R"(
  VynCameraLookAt Cam = {
    EyePoint = {1.5, 0, 8}; LookAtPoint = {1.5, 0, 0}; UpPoint = {1.5, 1, 0};
    VynDrawCamera Symbol = {};
    VynCamRecorder Shots = { FileName = "shot.png"; pxWidth = 32; pxHeight = 24; Trig = On; };
    VynCamRecorder Resets = { FileName = "reset.png"; pxWidth = 32; pxHeight = 24; ResetTrig = On; };
  };
};
)";

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The integer the program printed for "print <path>".
int PrintedInt(const std::string& out, const std::string& path) {
  const std::string key = path + " = ";
  const size_t at = out.rfind(key);
  if (at == std::string::npos) return -1;
  return std::stoi(out.substr(at + key.size()));
}

TEST(SceneProgramTest, RecordersCountTheirPicturesOverTheStudy) {
  const std::string folder = testing::TempDir() + "scene_program";
  std::filesystem::create_directories(folder);
  std::string model = osmira::test::ReadFile(kModel);
  const size_t end = model.rfind("};");
  ASSERT_NE(end, std::string::npos);
  model = model.substr(0, end) + kCamera;
  std::ofstream(folder + "/fourbar.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << "load \"fourbar.vyn\"\n"
                                           "operation Main.Study.Kinematics\n"
                                           "run\n"
                                           "print Main.Cam.Shots.Counter\n"
                                           "print Main.Cam.Resets.Counter\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Total simulation time: "), std::string::npos) << out;
  EXPECT_EQ(out.find("Model view graph could not be created."), std::string::npos) << out;
  // One table row a step.
  const int steps =
      static_cast<int>(osmira::test::CsvNumericRows(osmira::test::ReadFile(folder + "/fourbar.csv"), 4).size());
  ASSERT_GT(steps, 1) << out;
  const size_t failures = Occurrences(out, "Framebuffer Object graphics context could not be created.");
  if (failures == 0) {
    // One picture per scene update: every step of the study and of its
    // sub-operations, so at least one a table row.
    EXPECT_GE(PrintedInt(out, "Main.Cam.Shots.Counter"), steps) << out;
    EXPECT_TRUE(std::filesystem::exists(folder + "/shot.png"));
  } else {
    EXPECT_EQ(failures, 1u) << "reported once, not once a step\n" << out;
    EXPECT_NE(out.find("'Shots'"), std::string::npos) << out;
    EXPECT_EQ(PrintedInt(out, "Main.Cam.Shots.Counter"), 0) << out;
  }
  EXPECT_EQ(PrintedInt(out, "Main.Cam.Resets.Counter"), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(folder + "/reset.png"));
}

}  // namespace
