// Camera recorders in the program over a whole study, on the virtual display
// CTest starts this binary on (tools/with-xvfb.sh): the four-bar kinematic
// study of tests/VynModelLib with recorders added. A picture is written at
// every scene update; a name no image writer takes is reported at every
// update and still counted; without a display each recorder says once per load that it
// cannot render, however many steps and runs follow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kModel = osmira::test::SourcePath("tests/VynModelLib") + "/models/kinstudy/fourbar.vyn";
const std::string kNoRenderer = "Framebuffer Object graphics context could not be created.";
const std::string kNotSaved = "Failed to save image data to file.";

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The integer the program printed last for "print <path>".
int PrintedInt(const std::string& out, const std::string& path) {
  const std::string key = path + " = ";
  const size_t at = out.rfind(key);
  if (at == std::string::npos) return -1;
  return std::stoi(out.substr(at + key.size()));
}

// The four-bar model with a camera and the given recorders, and the macro,
// in a fresh folder.
std::string Prepare(const std::string& name, const std::string& recorders, const std::string& macro) {
  const std::string folder = testing::TempDir() + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string model = osmira::test::ReadFile(kModel);
  const size_t end = model.rfind("};");
  EXPECT_NE(end, std::string::npos);
  model = model.substr(0, end) +
          "  VynCameraLookAt Cam = {\n"
          "    EyePoint = {1.5, 0, 8}; LookAtPoint = {1.5, 0, 0}; UpPoint = {1.5, 1, 0};\n" +
          recorders + "  };\n};\n";
  std::ofstream(folder + "/fourbar.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << macro;
  return folder;
}

int StudySteps(const std::string& folder) {
  return static_cast<int>(osmira::test::CsvNumericRows(osmira::test::ReadFile(folder + "/fourbar.csv"), 4).size());
}

// Width and height from a PNG's header; nothing when it is no PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const std::string& path) {
  const std::string bytes = osmira::test::ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return std::make_pair(word(16), word(20));
}

// Runs the program with DISPLAY removed from its environment.
std::string RunWithoutDisplay(const std::string& folder, int& exitCode) {
  const char* display = std::getenv("DISPLAY");
  const std::optional<std::string> saved = display ? std::optional<std::string>(display) : std::nullopt;
  unsetenv("DISPLAY");
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
  return out;
}

TEST(SceneRenderProgram, AnImageNoWriterTakesIsReportedEachStepAndCounted) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this binary through tools/with-xvfb.sh";
  const std::string folder =
      Prepare("scene_render_webp",
              "    VynCamRecorder Shots = { FileName = \"shot.png\"; pxWidth = 32; pxHeight = 24; Trig = On; };\n"
              "    VynCamRecorder Webp = { FileName = \"shot.webp\"; pxWidth = 32; pxHeight = 24; Trig = On; };\n",
              "load \"fourbar.vyn\"\n"
              "operation Main.Study.Kinematics\n"
              "run\n"
              "print Main.Cam.Shots.Counter\n"
              "print Main.Cam.Webp.Counter\n");
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_EQ(Occurrences(out, kNoRenderer), 0u) << out;
  const int steps = StudySteps(folder);
  ASSERT_GT(steps, 1) << out;
  // The scene is updated at the end of every step of the operation and its
  // sub-operations: at least once a table row. Each update takes one
  // picture, or reports one failure, and counts it.
  const int shots = PrintedInt(out, "Main.Cam.Shots.Counter");
  EXPECT_GE(shots, steps) << out;
  EXPECT_EQ(PrintedInt(out, "Main.Cam.Webp.Counter"), shots) << out;
  EXPECT_EQ(Occurrences(out, kNotSaved), static_cast<size_t>(shots)) << out;
  // Each report is an error about the file, naming it.
  const size_t report = out.find(kNotSaved);
  ASSERT_NE(report, std::string::npos);
  const size_t lineStart = out.rfind('\n', report) == std::string::npos ? 0 : out.rfind('\n', report);
  const std::string around = out.substr(lineStart, report - lineStart + kNotSaved.size());
  EXPECT_NE(around.find("ERROR"), std::string::npos) << around;
  EXPECT_NE(out.find("shot.webp"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(folder + "/shot.webp"));
  EXPECT_EQ(PngSize(folder + "/shot.png"), std::make_pair(32u, 24u));
}

// A picture beyond the context's largest viewport or render buffer is
// refused once, before anything is made for it; the study goes on, and a
// recorder of a size that fits still records.
TEST(SceneRenderProgram, APictureLargerThanTheContextIsRefusedOnce) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this binary through tools/with-xvfb.sh";
  const std::string folder =
      Prepare("scene_render_too_large",
              "    VynCamRecorder Wide = { FileName = \"wide.png\"; pxWidth = 32768; pxHeight = 1; Trig = On; };\n"
              "    VynCamRecorder Huge = { FileName = \"huge.png\"; pxWidth = 20000; pxHeight = 20000; Trig = On; };\n"
              "    VynCamRecorder Shots = { FileName = \"shot.png\"; pxWidth = 32; pxHeight = 24; Trig = On; };\n",
              "load \"fourbar.vyn\"\n"
              "operation Main.Study.Kinematics\n"
              "run\n");
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_EQ(Occurrences(out, "Total simulation time: "), 1u) << out;
  const std::string refused = "is larger than the graphics context can render";
  EXPECT_EQ(Occurrences(out, "The picture of 32768 x 1 pixels (pxWidth x pxHeight) " + refused), 1u) << out;
  EXPECT_EQ(Occurrences(out, "The picture of 20000 x 20000 pixels (pxWidth x pxHeight) " + refused), 1u) << out;
  EXPECT_EQ(Occurrences(out, kNoRenderer), 0u) << out;
  EXPECT_FALSE(std::filesystem::exists(folder + "/wide.png"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/huge.png"));
  EXPECT_EQ(PngSize(folder + "/shot.png"), std::make_pair(32u, 24u));
}

TEST(SceneRenderProgram, WithoutADisplayEachRecorderSaysSoOncePerLoad) {
  const std::string folder =
      Prepare("scene_render_no_display",
              "    VynCamRecorder Shots = { FileName = \"shot.png\"; pxWidth = 32; pxHeight = 24; Trig = On; };\n"
              "    VynCamRecorder Stills = { FileName = \"still.png\"; pxWidth = 32; pxHeight = 24; Trig = On; };\n",
              "load \"fourbar.vyn\"\n"
              "operation Main.Study.Kinematics\n"
              "run\n"
              "run\n"
              "print Main.Cam.Shots.Counter\n"
              "load \"fourbar.vyn\"\n"
              "operation Main.Study.Kinematics\n"
              "run\n"
              "print Main.Cam.Stills.Counter\n");
  int exitCode = -1;
  const std::string out = RunWithoutDisplay(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  // The study went on to its end each time.
  EXPECT_EQ(Occurrences(out, "Total simulation time: "), 3u) << out;
  EXPECT_GT(StudySteps(folder), 1) << out;
  EXPECT_EQ(Occurrences(out, kNoRenderer), 4u) << "once per recorder and load\n" << out;
  EXPECT_EQ(Occurrences(out, "'Shots'"), 2u) << out;
  EXPECT_EQ(Occurrences(out, "'Stills'"), 2u) << out;
  EXPECT_EQ(PrintedInt(out, "Main.Cam.Shots.Counter"), 0) << out;
  EXPECT_EQ(PrintedInt(out, "Main.Cam.Stills.Counter"), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(folder + "/shot.png"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/still.png"));
}

}  // namespace
