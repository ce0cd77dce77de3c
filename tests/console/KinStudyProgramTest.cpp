// The kinematic study run through the program: a macro loads the four-bar
// fixture, runs Main.Study.Kinematics, and the rocker's angle, rate and
// acceleration in the CSV output table must equal the closed form that
// tests/VynModelLib/kin_study_references.py wrote, with the first-generation
// solver and with the determinate one alike. The arm of the muscle tests
// runs the same way on its elbow hinge, and its muscle and ligament outputs
// must equal the geometry of tests/VynModelLib/muscle_force_references.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/VynModelLib/MuscleForceReferences.h"
#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const double kReference[][4] = {
#include "tests/VynModelLib/KinStudyReferences.inc"
};

using namespace muscle_refs;

const std::string kModel = osmira::test::SourcePath("tests/VynModelLib") + "/models/kinstudy/fourbar.vyn";

// The numeric rows of width columns of a CSV table.
std::vector<std::vector<double>> NumericRows(const std::string& path, size_t width) {
  return osmira::test::CsvNumericRows(osmira::test::ReadFile(path), width);
}

class KinStudyProgramTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KinStudyProgramTest, RockerMotionEqualsTheClosedForm) {
  const std::string folder = testing::TempDir() + "kinstudy_" + GetParam();
  std::filesystem::create_directories(folder);
  std::string model = osmira::test::ReadFile(kModel);
  model = osmira::test::ReplaceAll(model, "SolverType = KinSolOff;", std::string("SolverType = ") + GetParam() + ";");
  std::ofstream(folder + "/fourbar.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << "load \"fourbar.vyn\"\noperation Main.Study.Kinematics\nrun\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Total simulation time: "), std::string::npos) << out;
  const auto rows = NumericRows(folder + "/fourbar.csv", 4);
  ASSERT_EQ(rows.size(), std::size(kReference)) << out;
  for (size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(rows[i][k], kReference[i][k], 1e-9) << "step " << i << " column " << k;
}

INSTANTIATE_TEST_SUITE_P(Solvers, KinStudyProgramTest, ::testing::Values("KinSolOff", "KinSolDeterminate"));

// The arm's table: time, Lmt of the six muscles, their LmtDot, then length
// and force of each ligament, at t = k/12.
constexpr size_t kArmColumns = 19;
const char* const kArmMuscles[] = {"Biceps", "Triceps", "Brachialis", "Weak", "Limp", "General"};

void ExpectClose(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-9 * (1.0 + std::fabs(expected))) << what;
}

TEST(ArmStudyProgramTest, MuscleAndLigamentOutputsFollowTheElbowSweep) {
  const std::string folder = testing::TempDir() + "kinstudy_arm";
  std::filesystem::create_directories(folder);
  const std::string models = osmira::test::SourcePath("tests/VynModelLib") + "/models/muscle/";
  for (const char* file : {"muscle_arm_study.vyn", "muscle_arm_parts.vyn"})
    std::ofstream(folder + "/" + file) << osmira::test::ReadFile(models + file);
  std::ofstream(folder + "/run.vynmcr") << "load \"muscle_arm_study.vyn\"\noperation Main.Study.Kinematics\nrun\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  const auto rows = NumericRows(folder + "/arm.csv", kArmColumns);
  ASSERT_EQ(rows.size(), 13u) << out;

  // Lengths and ligament loads at t = k/6; a stretched ligament pulls
  // against lengthening.
  for (size_t k = 0; k < std::size(kSweep); ++k) {
    const ASweepRow& ref = kSweep[k];
    const std::vector<double>& row = rows[2 * k];
    const std::string at = " at t = " + std::to_string(ref.t);
    ExpectClose(row[0], ref.t, "time" + at);
    ExpectClose(row[1], ref.biceps, "Biceps" + at);
    ExpectClose(row[2], ref.triceps, "Triceps" + at);
    ExpectClose(row[3], ref.brachialis, "Brachialis" + at);
    ExpectClose(row[6], ref.general, "General" + at);
    ExpectClose(row[13], ref.lig, "Lig length" + at);
    ExpectClose(row[14], -ref.ligForce, "Lig force" + at);
    ExpectClose(row[15], ref.ligVia, "LigVia length" + at);
    ExpectClose(row[16], -ref.ligViaForce, "LigVia force" + at);
    ExpectClose(row[17], ref.ligVia2, "LigVia2 length" + at);
    ExpectClose(row[18], -ref.ligVia2Force, "LigVia2 force" + at);
  }
  // Lengths and rates of every muscle at the reference's step times, which
  // are multiples of 1/12; the general muscle's rate has the opposite sign
  // of its measure's.
  for (const AMuscleRow& ref : kMuscleRows) {
    const double t = kSteps[ref.step].t;
    const std::vector<double>& row = rows[static_cast<size_t>(std::lround(12.0 * t))];
    const size_t i = static_cast<size_t>(std::find_if(std::begin(kArmMuscles), std::end(kArmMuscles),
                                                      [&](const char* name) { return std::string(name) == ref.name; }) -
                                         std::begin(kArmMuscles));
    ASSERT_LT(i, std::size(kArmMuscles)) << ref.name;
    const std::string at = std::string(ref.name) + " at t = " + std::to_string(t);
    ExpectClose(row[1 + i], ref.lmt, "Lmt of " + at);
    ExpectClose(row[7 + i], ref.lmtDot, "LmtDot of " + at);
  }
}

}  // namespace
