// BVH motion output of a kinematic run over the skeleton of a small BVH
// input: the hierarchy written back unchanged, the frame count and time
// following the frames, the channel values unscaled, and the runs of a
// varying step. The joints' channel values are bound to values of the study
// here, as the input's model construction binds them to its joints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynOutputBVH.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

constexpr const char* kHierarchy =
    "HIERARCHY\n"
    "ROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
    "  JOINT LeftKnee\n  {\n    OFFSET 0 -4 0.5\n    CHANNELS 2 Xrotation Yrotation\n"
    "    End Site\n    {\n      OFFSET 0 -3 0\n    }\n  }\n}\n";
constexpr const char* kMotion = "MOTION\nFrames: 2\nFrame Time: 0.01\n0 1 2 10 179 5\n1 2 3 20 -179 6\n";

// Root channels in model units: (t, 2t, 3) scaled by 0.01 and 0.5 scaled by
// 0.5; the knee's two rotations 0.5 t and -0.25.
const char* const kModel = R"(
Main = {
  VynInputBVH BVH = { FileName = "INPUT"; TranslationScale = 0.01; RotationScale = 0.5; ConstructModelOnOff = Off; };
  VynFolder Model = {
    VynSeg Seg = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };
    VynKinLinear Lin = { VynRefFrame &F = Main.Model.Seg; };
    VynKinRotational Rot = { VynRefFrame &F = Main.Model.Seg; Type = RotVector; };
    VynKinEq Hold = { VynKinMeasure &L = Main.Model.Lin; VynKinMeasure &R = Main.Model.Rot; };
  };
  VynMechStudy Study = { VynFolder &Model = Main.Model; Gravity = {0.0, 0.0, -9.81}; TIMES
    Kinematics = { SolverType = KinSolOff; };
    VynVector RootChannels = {t, 2 * t, 3.0, 0.5};
    VynVector KneeChannels = {0.5 * t, -0.25};
    VynOutputBVH Out = { FileName = "OUTPUT"; BVHReader = &Main.BVH; FORMAT };
  };
};)";

class OutputBVHTest : public MechStudyTest {
 protected:
  std::string Path(const char* name) const { return dir_.Path() + "/" + name; }

  /// Loads the model with the study's times, binds the channel values and
  /// runs the kinematic analysis; "" or the thrown header.
  std::string LoadAndRun(const std::string& times, const std::string& format = "") {
    std::ofstream(Path("in.bvh")) << kHierarchy << kMotion;
    std::string text = osmira::test::ReplaceAll(kModel, "INPUT", Path("in.bvh"));
    text = osmira::test::ReplaceAll(text, "OUTPUT", Path("out.bvh"));
    text = osmira::test::ReplaceAll(text, "TIMES", times);
    text = osmira::test::ReplaceAll(text, "FORMAT", format);
    const std::string header = LoadText(text);
    if (!header.empty()) return header;
    auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
    EXPECT_NE(input, nullptr);
    for (BVHJointRecord& record : input->UpdJointRecords()) {
      const char* bound = record.channels.size() == 4   ? "Study.RootChannels"
                          : record.channels.size() == 2 ? "Study.KneeChannels"
                                                        : nullptr;
      if (bound) record.channelValue = dynamic_cast<VynFloat*>(Main().FindObject(bound));
    }
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Kinematics"));
    EXPECT_NE(operation, nullptr);
    std::string thrown;
    output_ = CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return thrown;
  }

  osmira::test::TempDir dir_;
};

std::string FrameTime(double time) {
  char text[64];
  std::snprintf(text, sizeof text, "Frame Time: %23.15e\n", time);
  return text;
}

std::vector<std::vector<double>> Rows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

TEST_F(OutputBVHTest, AConstantStepGivesAWellFormedFileOfTheInputsSkeleton) {
  // 11 frames: the header grows by a digit at the tenth, so the whole file
  // is rewritten once and in place otherwise.
  ASSERT_EQ(LoadAndRun("nStep = 11; tEnd = 1.0;"), "") << output_;
  const std::string text = osmira::test::ReadFile(Path("out.bvh"));
  // The frame time is the last step as the study computed its times.
  const double* times = Study()->GetTimes();
  const std::string header = std::string(kHierarchy) + "MOTION\nFrames: 11\n" + FrameTime(times[10] - times[9]);
  ASSERT_EQ(text.substr(0, header.size()), header) << text;
  EXPECT_EQ(text.find("ERROR"), std::string::npos);
  const std::vector<std::vector<double>> rows = Rows(text.substr(header.size()));
  ASSERT_EQ(rows.size(), 11u) << text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const double t = 0.1 * static_cast<double>(i);
    const std::vector<double> expected = {100 * t, 200 * t, 300.0, 1.0, t, -0.5};
    ASSERT_EQ(rows[i].size(), expected.size()) << i;
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(rows[i][k], expected[k], 1e-12) << i << ", " << k;
  }
  // Values are separated by single blanks, without leading ones.
  EXPECT_NE(text.find("\n0.000000000000000e+00 0.000000000000000e+00 3.000000000000000e+02 1.000000000000000e+00 "
                      "0.000000000000000e+00 -5.000000000000000e-01\n"),
            std::string::npos)
      << text;
}

TEST_F(OutputBVHTest, AVaryingStepListsEveryRunOfEqualSteps) {
  ASSERT_EQ(LoadAndRun("tArray = {0.0, 0.1, 0.2, 0.4};"), "") << output_;
  EXPECT_NE(output_.find("Varying time step size in data cannot be saved into in a BVH formatted file. The BVH file "
                         "will not be well-formatted"),
            std::string::npos)
      << output_;
  const std::string text = osmira::test::ReadFile(Path("out.bvh"));
  const std::string motion = std::string(
                                 "MOTION\nERROR - this file does not store data with constant frame time. All "
                                 "frame times are saved below, making this an ill-formed BVH file.\n") +
                             "Frames: 3\n" + FrameTime(0.1) + "Frames: 1\n" + FrameTime(0.2);
  EXPECT_EQ(text.find(kHierarchy), 0u);
  EXPECT_NE(text.find(motion), std::string::npos) << text;
  EXPECT_EQ(Rows(text.substr(text.find(motion) + motion.size())).size(), 4u);
}

TEST_F(OutputBVHTest, WithTheFormatSwitchedOffItIsAPlainTableInModelUnits) {
  ASSERT_EQ(LoadAndRun("nStep = 2; tEnd = 1.0;",
                       "BVHFormatOnOff = Off; Header = { TitleSectionOnOff = Off; "
                       "ConstSectionOnOff = Off; VarSectionOnOff = Off; };"),
            "")
      << output_;
  const std::string text = osmira::test::ReadFile(Path("out.bvh"));
  EXPECT_EQ(text.find("HIERARCHY"), std::string::npos) << text;
  const size_t names = text.find('\n');
  EXPECT_EQ(text.substr(0, names),
            "Main.Study.RootChannels[0],Main.Study.RootChannels[1],Main.Study.RootChannels[2],Main.Study."
            "RootChannels[3],Main.Study.KneeChannels[0],Main.Study.KneeChannels[1]");
  const std::vector<std::vector<double>> rows = Rows(osmira::test::ReplaceAll(text.substr(names + 1), ",", " "));
  ASSERT_EQ(rows.size(), 2u) << text;
  EXPECT_EQ(rows[1], (std::vector<double>{1.0, 2.0, 3.0, 0.5, 0.5, -0.25}));
}

}  // namespace
