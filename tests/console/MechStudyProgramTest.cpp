// Inverse dynamics through the program: a macro loads the driven double
// pendulum with an output table added, runs Main.Study.InverseDynamics, and
// the driver moments in the CSV table must equal the moments that
// tests/VynModelLib/mech_study_references.py derived by virtual work. A
// failing step still leaves a closed table with the steps before it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const double kMoments[][3] = {
#include "tests/VynModelLib/MechStudyReferences.inc"
};

// {x, z} of the planar body's equilibrium, by fdk_references.py.
const double kPlanar[] = {
#include "tests/VynModelLib/ForceDepKinReferences.inc"
};

const std::string kModel = osmira::test::SourcePath("tests/VynModelLib") + "/models/mechstudy/double_pendulum.vyn";

constexpr const char* kTable = R"(VynOutputFile Table = {
      FileName = "moments.csv";
      Values = {&Main.Model.ShoulderDriver.Reaction.Fout, &Main.Model.ElbowDriver.Reaction.Fout};
    };
    VynOutputFun Moments)";

// The rows of three numbers (time and two moments) of a CSV table, and
// whether the file's text ends with a line break (a closed table).
std::vector<std::vector<double>> NumericRows(const std::string& path, bool& ended) {
  const std::string text = osmira::test::ReadFile(path);
  ended = !text.empty() && text.back() == '\n';
  return osmira::test::CsvNumericRows(text, 3);
}

std::string Prepare(const char* name, const std::string& replaceFrom, const std::string& replaceTo) {
  const std::string folder = testing::TempDir() + name;
  std::filesystem::create_directories(folder);
  std::string model = osmira::test::ReadFile(kModel);
  model = osmira::test::ReplaceAll(model, "VynOutputFun Moments", kTable);
  if (!replaceFrom.empty()) model = osmira::test::ReplaceAll(model, replaceFrom, replaceTo);
  std::ofstream(folder + "/double_pendulum.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << "load \"double_pendulum.vyn\"\noperation Main.Study.InverseDynamics\nrun\n";
  return folder;
}

TEST(MechStudyProgramTest, DriverMomentsInTheTableEqualTheVirtualWorkTorques) {
  const std::string folder = Prepare("mechstudy_pendulum", "", "");
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Inverse dynamic analysis completed"), std::string::npos) << out;
  bool ended = false;
  const auto rows = NumericRows(folder + "/moments.csv", ended);
  ASSERT_EQ(rows.size(), std::size(kMoments)) << out;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i][0], kMoments[i][0], 1e-12) << i;
    for (int k = 1; k < 3; ++k)
      EXPECT_NEAR(rows[i][k], kMoments[i][k], 1e-8 * std::fabs(kMoments[i][k])) << "step " << i << " column " << k;
  }
}

TEST(MechStudyProgramTest, KinematicFailureLeavesTheStepsUpToItInAClosedTable) {
  // Four Newton iterations per step: enough for the step to t = 0.01, too
  // few for the jump to t = 0.6.
  const std::string folder =
      Prepare("mechstudy_failure", "Kinematics = { KinematicTol = 1e-12;",
              "tArray = {0.0, 0.01, 0.6}; Kinematics = { KinematicTol = 1e-12; MaxIteration = 4;");
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_NE(out.find("Kinematic analysis failed in time step 2"), std::string::npos) << out;
  EXPECT_NE(out.find("Inverse dynamic analysis terminated"), std::string::npos) << out;
  bool ended = false;
  const auto rows = NumericRows(folder + "/moments.csv", ended);
  ASSERT_EQ(rows.size(), 3u) << out;
  EXPECT_TRUE(ended);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(rows[i][1], kMoments[i][1], 1e-8 * std::fabs(kMoments[i][1])) << i;
}

// Force-dependent kinematics through the program: the planar body on
// coupled springs, its position and force error written to a table.
TEST(MechStudyProgramTest, ForceDependentPositionsInTheTableMeetTheSpringEquilibrium) {
  const std::string folder = testing::TempDir() + "mechstudy_fdk";
  std::filesystem::create_directories(folder);
  std::string model = osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/fdk/planar.vyn");
  model = osmira::test::ReplaceAll(model, "VynOutputFun Position",
                                   "VynOutputFile Table = { FileName = \"planar.csv\"; Values = "
                                   "{&Main.Model.Lin.Pos, &Main.Study.InverseDynamics.ForceDepKinError}; };\n"
                                   "    VynOutputFun Position");
  std::ofstream(folder + "/planar.vyn") << "#define FDK ForceTol = 1e-6;\n" << model;
  std::ofstream(folder + "/run.vynmcr") << "load \"planar.vyn\"\noperation Main.Study.InverseDynamics\nrun\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_EQ(out.find("Failed to resolve"), std::string::npos) << out;
  const auto rows = osmira::test::CsvNumericRows(osmira::test::ReadFile(folder + "/planar.csv"), 5);
  ASSERT_EQ(rows.size(), 2u) << out;
  for (const auto& row : rows) {
    // Stiffness about 1100 N/m: within 1e-6 N of force, within 2e-9 m.
    EXPECT_NEAR(row[1], kPlanar[0], 2e-9);
    EXPECT_NEAR(row[2], 0.0, 1e-12);
    EXPECT_NEAR(row[3], kPlanar[1], 2e-9);
    EXPECT_LT(row[4], 1e-6);
  }
}

}  // namespace
