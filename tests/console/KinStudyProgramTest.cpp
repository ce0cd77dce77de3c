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

// The kinematic solvers' own accounts of a redundant, contradictory or
// failing step reach the user. The slider on a prismatic joint takes macros
// that make it redundant, contradictory or short of constraints; the
// four-bar takes kinematics settings, and with a revolute joint at C it has
// 24 constraint rows over its 21 coordinates.
struct SolverTextCase {
  const char* name;
  const char* slider;  // macros before the slider model; null: the four-bar
  const char* fourBarSettings;
  bool revoluteC;
  const char* expected;
};

class KinSolverTextTest : public ::testing::TestWithParam<SolverTextCase> {};

TEST_P(KinSolverTextTest, ReachesStandardOutput) {
  const SolverTextCase& c = GetParam();
  const std::string folder = testing::TempDir() + "kinsolvertext_" + c.name;
  std::filesystem::create_directories(folder);
  std::string model;
  if (c.slider) {
    const std::string models = osmira::test::SourcePath("tests/VynModelLib") + "/models/kinstudy/";
    model = std::string(c.slider) + "\n" + osmira::test::ReadFile(models + "slider_drivers.vyn");
  } else {
    model = osmira::test::ReplaceAll(osmira::test::ReadFile(kModel), "KinematicTol = 1e-12; SolverType = KinSolOff;",
                                     c.fourBarSettings);
    if (c.revoluteC)
      model = osmira::test::ReplaceAll(
          model, "VynKinEq JC = { VynKinLinear &P = Main.Model.PC; MeasureOrganizer = {0, 1}; };",
          "VynRevoluteJoint JC = { VynRefFrame &F0 = Main.Model.Coupler.C; VynRefFrame &F1 = Main.Model.Rocker.C; "
          "Axis = z; };");
  }
  std::ofstream(folder + "/model.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << "load \"model.vyn\"\noperation Main.Study.Kinematics\nrun\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_NE(out.find(c.expected), std::string::npos) << out;
}

#define SECOND_DRIVER(POS)                                                                            \
  "#define DRV2 VynKinEqSimpleDriver Drv2 = { VynKinMeasure &m = Main.Model.Joint; DriverPos = {" POS \
  "}; DriverVel = {1.0}; };"

const SolverTextCase kSolverTexts[] = {
    {"SliderRedundant", SECOND_DRIVER("1.0"), nullptr, false,
     "WARNING  :  Model is kinematically indeterminate. Additional constraints appear to be dependent (1 redundant "
     "constraint(s) found), so analysis completed successfully."},
    {"FourBarRedundant", nullptr, "SolverType = KinSolDeterminate;", true,
     "Additional constraints appear to be dependent (3 redundant constraint(s) found), so analysis completed "
     "successfully."},
    {"Contradiction", SECOND_DRIVER("1.1"), nullptr, false,
     "Position analysis failed :  1 unsolvable constraint(s) found"},
    {"ContradictionRow", SECOND_DRIVER("1.1"), nullptr, false,
     "Constraint #6 is above tolerance 1e-06, error = 0.100000, constr. #0 in 'Main.Model.Drv2'."},
    {"TooFew", "#define DRV1", nullptr, false,
     "Velocity and acceleration analysis failed :  5  independent constraints and 6 unknowns"},
    {"OneIteration", nullptr, "KinematicTol = 1e-12; SolverType = KinSolDeterminate; MaxIteration = 1;", false,
     "Failed to resolve kinematic constraints. Too many iterations used (final kin. error = "},
    {"OverDeterminate", nullptr,
     "KinematicTol = 1e-12; SolverType = KinSolOverDeterminate; MaxIteration = 1; MaxFallback = 3;", false,
     "CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis():"},
    {"OverDeterminateFallback", nullptr,
     "KinematicTol = 1e-12; SolverType = KinSolOverDeterminate; MaxIteration = 1; MaxFallback = 3;", false,
     "CKinSolver_Optimization_NewtonRaphson::DoPositionAnalysis_InsideFallbackLoop():\n"
     "Failed to resolve kinematic constraints. Too many iterations used (final kin. error = "},
    {"OverDeterminateProgress", nullptr,
     "KinematicTol = 1e-12; SolverType = KinSolOverDeterminate; MaxIteration = 1; MaxFallback = 3;", false,
     "Progressing to solve kinematic optimality conditions and hard constraints."},
};

INSTANTIATE_TEST_SUITE_P(Cases, KinSolverTextTest, ::testing::ValuesIn(kSolverTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The compatibility setting of the shortest-path solver is an integer; a
// wrapping line that sets no version of its own runs the one it gives.
TEST(WrapCompatibilityProgramTest, LineTakesTheCompatibilityVersion) {
  const std::string folder = testing::TempDir() + "wrap_compatibility";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/line.vyn")
      << "Main = {\n"
         "  System.Compatibility.ShortestPathSolverVersion = 2;\n"
         "  VynSeg A = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; r0 = {-1.0, 0.1, 0.0}; };\n"
         "  VynSeg B = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; r0 = {1.0, 0.1, 0.0}; };\n"
         "  VynFixedRefFrame G = { VynSurfSphere S = { Radius = 0.5; }; };\n"
         "  VynKinSPLine L = { VynRefFrame &p0 = Main.A; VynRefFrame &p1 = Main.B; VynSurface &s = Main.G.S; "
         "StringMesh = 4; };\n"
         "};\n";
  std::ofstream(folder + "/run.vynmcr") << "load \"line.vyn\"\nprint Main.L.SolverVersion\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_NE(out.find("Main.L.SolverVersion = 2.0;"), std::string::npos) << out;
}

}  // namespace
