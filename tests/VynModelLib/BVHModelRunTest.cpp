// A kinematic run of the stick-figure model a BVH input builds, written back
// by the BVH output: at the frame times the linearly interpolating drivers
// reach the imported channels, so the written motion equals the read one to
// the solver's tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/VynRefFrame.h"
#include "VynStd/OperationBase.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

constexpr double kDegree = 3.141592653589793 / 180.0;

/// The numbers of the MOTION rows after the frame time line.
std::vector<std::vector<double>> MotionRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text.substr(text.find("Frame Time:")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

class BVHModelRunTest : public MechStudyTest {
 protected:
  /// Runs the kinematics of the input's model over its frames, the output
  /// writing them to out.bvh; "" or the thrown header.
  std::string Run(const std::string& file, int frames, double frameTime, const std::string& members = "") {
    const std::string text =
        "Main = {\n  VynInputBVH BVH = { FileName = \"" + file +
        "\"; RotationScale = pi/180; TranslationScale = 0.01; InterPolType = PiecewiseLinear; " + members +
        " };\n"
        "  VynMechStudy Study = { VynFolder &Model = Main.BVH.Model; Gravity = {0.0, 0.0, -9.81}; "
        "tStart = 0.0; tEnd = " +
        std::to_string((frames - 1) * frameTime) + "; nStep = " + std::to_string(frames) +
        ";\n    VynOutputBVH Out = { FileName = \"" + out_ + "\"; BVHReader = &Main.BVH; };\n  };\n};\n";
    const std::string header = LoadText(text);
    if (!header.empty()) return header;
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Kinematics"));
    EXPECT_NE(operation, nullptr);
    std::string thrown;
    output_ = CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return thrown;
  }

  void ExpectRoundTrip(const std::string& in, double tolerance) {
    const std::vector<std::vector<double>> read = MotionRows(osmira::test::ReadFile(in));
    const std::vector<std::vector<double>> written = MotionRows(osmira::test::ReadFile(out_));
    ASSERT_EQ(written.size(), read.size()) << output_;
    for (size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(written[i].size(), read[i].size()) << "frame " << i;
      for (size_t k = 0; k < read[i].size(); ++k)
        EXPECT_NEAR(written[i][k], read[i][k], tolerance) << "frame " << i << " column " << k;
    }
  }

  osmira::test::TempDir dir_;
  std::string out_ = dir_.Path() + "/out.bvh";
};

TEST_F(BVHModelRunTest, TheWrittenMotionEqualsTheReadOne) {
  const std::string in = dir_.Path() + "/in.bvh";
  const std::string head =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n";
  const std::string tail =
      "    End Site\n    {\n      OFFSET 0 -3 0\n    }\n  }\n}\nMOTION\nFrames: 5\nFrame Time: 0.01\n";
  const std::string knee3 = "  JOINT Knee\n  {\n    OFFSET 0 -4 0.5\n    CHANNELS 3 Zrotation Xrotation Yrotation\n";
  const std::string knee6 =
      "  JOINT Knee\n  {\n    OFFSET 0 -4 0.5\n    CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
      "Yrotation\n";
  const std::string rows3 = "0 1 2 10 30 20 5\n1 2 3 20 35 -20 6\n2 3 4 30 40 10 7\n3 4 5 40 45 0 8\n4 5 6 50 50 5 9\n";
  const std::string rows6 =
      "0 1 2 10 1 2 3 30 20 5\n1 2 3 20 2 2 3 35 -20 6\n2 3 4 30 3 2 1 40 10 7\n3 4 5 40 4 0 3 45 0 8\n"
      "4 5 6 50 5 2 -3 50 5 9\n";
  // The knee's place at the last frame, in the hips' axes: its offset, its
  // translation from the hips' origin, or both.
  struct Case {
    std::string text;
    const char* members;
    double knee[3];
  } cases[] = {
      {head + knee3 + tail + rows3, "", {0.0, -4.0, 0.5}},
      {head + knee6 + tail + rows6, "", {5.0, 2.0, -3.0}},
      {head + knee6 + tail + rows6, "AddTranslationsToOffsetOnOff = On;", {5.0, -2.0, -2.5}},
      // The older interpolating drivers with their own copy of the motion.
      {head + knee3 + tail + rows3,
       "CompatibilityMode_72 = On; TranslationalDataFilterIndex = -1; RotationalDataFilterIndex = -1;",
       {0.0, -4.0, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(c.text.find("CHANNELS", 60), 12) + c.members);
    std::ofstream(in) << c.text;
    ASSERT_EQ(Run(in, 5, 0.01, c.members), "") << output_;
    // Degrees: the solver stops within about 1e-7 rad.
    ExpectRoundTrip(in, 1e-5);
    // The model stays at the last step: hips at (4, 5, 6) turned 50 degrees
    // about z, lengths scaled by 0.01.
    const auto* knee = dynamic_cast<VynRefFrame*>(Main().FindObject("BVH.Model.Hips.Knee.Seg"));
    ASSERT_NE(knee, nullptr);
    const double co = std::cos(50 * kDegree), si = std::sin(50 * kDegree);
    const double expected[3] = {0.01 * (4 + co * c.knee[0] - si * c.knee[1]),
                                0.01 * (5 + si * c.knee[0] + co * c.knee[1]), 0.01 * (6 + c.knee[2])};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(knee->GetPosition()[k], expected[k], 1e-8) << k;
  }
}

}  // namespace
