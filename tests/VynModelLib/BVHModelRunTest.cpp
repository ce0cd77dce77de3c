// A kinematic run of the stick-figure model a BVH input builds, written back
// by the BVH output: at the frame times the linearly interpolating drivers
// reach the imported channels, so the written motion equals the read one to
// the solver's tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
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

/// The file's lines before MOTION as the input keeps them: empty lines
/// left out, each ended by a line feed.
std::string HierarchyLines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("MOTION", 0) == 0) break;
    if (!line.empty()) out += line + "\n";
  }
  return out;
}

/// The channel names of every joint, in the order of the motion columns.
std::vector<std::vector<std::string>> JointChannels(const std::string& hierarchy) {
  std::istringstream in(hierarchy);
  std::vector<std::vector<std::string>> joints;
  for (std::string word; in >> word;) {
    if (word != "CHANNELS") continue;
    int count = 0;
    in >> count;
    joints.emplace_back(size_t(count));
    for (std::string& name : joints.back()) in >> name;
  }
  return joints;
}

/// Row-major product of the rotations of the joint's rotation channels
/// (degrees), in their order: each about the axes the ones before turned.
std::vector<double> JointRotation(const std::vector<std::string>& channels, const double* values) {
  std::vector<double> R = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (size_t i = 0; i < channels.size(); ++i) {
    const char axis = char(std::toupper(static_cast<unsigned char>(channels[i][0])));
    if (channels[i].size() < 2 || std::toupper(static_cast<unsigned char>(channels[i][1])) != 'R') continue;
    const double c = std::cos(values[i] * kDegree), s = std::sin(values[i] * kDegree);
    const int a = axis - 'X', b = (a + 1) % 3, d = (a + 2) % 3;
    std::vector<double> turn(9, 0.0);
    turn[3 * a + a] = 1.0;
    turn[3 * b + b] = c;
    turn[3 * b + d] = -s;
    turn[3 * d + b] = s;
    turn[3 * d + d] = c;
    std::vector<double> product(9, 0.0);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) product[3 * r + j] += R[3 * r + k] * turn[3 * k + j];
    R = product;
  }
  return R;
}

class BVHModelRunTest : public MechStudyTest {
 protected:
  /// Runs the kinematics of the input's model over its frames, the output
  /// writing them to out.bvh; "" or the thrown header.
  std::string Run(const std::string& file, int frames, double frameTime, const std::string& members = "",
                  const std::string& settings = "TranslationScale = 0.01; InterPolType = PiecewiseLinear;") {
    const std::string text = "Main = {\n  VynInputBVH BVH = { FileName = \"" + file + "\"; RotationScale = pi/180; " +
                             settings + " " + members +
                             " };\n"
                             "  VynMechStudy Study = { VynFolder &Model = Main.BVH.Model; Gravity = {0.0, 0.0, -9.81}; "
                             "tStart = 0.0; tEnd = " +
                             std::to_string((frames - 1) * frameTime) + "; nStep = " + std::to_string(frames) +
                             ";\n    VynOutputBVH Out = { FileName = \"" + out_ +
                             "\"; BVHReader = &Main.BVH; };\n  };\n};\n";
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

// A real file read by the input, run by the kinematic analysis of the model
// the input builds and written back by the BVH output: the same hierarchy,
// the frame count and time, and the same motion. The file's Euler angles of
// the right upper arm jump by more than half a turn between its two frames
// (the other solution of the sequence near gimbal lock); the model measures
// them again nearest the first frame, so the written angles may be the other
// solution of the same rotation.
TEST_F(BVHModelRunTest, RealFileComesBackWithItsSkeletonAndMotion) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) GTEST_SKIP() << "real BVH files not found (OSMIRA_REALDATA)";
  const std::string in = std::string(root) + "/bvh/example.bvh";
  if (!std::filesystem::exists(in)) GTEST_SKIP() << "real data file bvh/example.bvh not found";
  // The input's own B-spline drivers, up to the last frame's time.
  ASSERT_EQ(Run(in, 2, 0.033333, "", ""), "") << output_;
  EXPECT_NE(output_.find("Kinematic analysis completed"), std::string::npos) << output_;
  const std::string read = osmira::test::ReadFile(in);
  const std::string written = osmira::test::ReadFile(out_);
  const std::string hierarchy = HierarchyLines(read);
  ASSERT_EQ(written.substr(0, hierarchy.size()), hierarchy);
  EXPECT_EQ(written.substr(hierarchy.size(), 17), "MOTION\nFrames: 2\n");
  const size_t time = written.find("Frame Time: ");
  ASSERT_NE(time, std::string::npos);
  EXPECT_NEAR(std::stod(written.substr(time + 12)), 0.033333, 1e-12);

  const std::vector<std::vector<std::string>> joints = JointChannels(hierarchy);
  const std::vector<std::vector<double>> before = MotionRows(read);
  const std::vector<std::vector<double>> after = MotionRows(written);
  ASSERT_EQ(after.size(), 2u);
  ASSERT_EQ(before.size(), 2u);
  for (size_t f = 0; f < 2; ++f) {
    ASSERT_EQ(after[f].size(), before[f].size());
    size_t column = 0;
    for (size_t j = 0; j < joints.size(); ++j) {
      const std::vector<std::string>& channels = joints[j];
      for (size_t i = 0; i < channels.size(); ++i) {
        const bool rotation = std::toupper(static_cast<unsigned char>(channels[i][1])) == 'R';
        // Lengths come back to the solver's tolerance; so does every value
        // of the first frame, where the model starts from the file's angles.
        if (!rotation || f == 0)
          EXPECT_NEAR(after[f][column + i], before[f][column + i], 1e-5) << "frame " << f << " joint " << j << " " << i;
      }
      const std::vector<double> R0 = JointRotation(channels, &before[f][column]);
      const std::vector<double> R1 = JointRotation(channels, &after[f][column]);
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(R1[size_t(k)], R0[size_t(k)], 1e-7) << "frame " << f << " joint " << j;
      column += channels.size();
    }
  }
}

}  // namespace
