// Saved output data through the program: a macro loads the driven double
// pendulum, runs its inverse dynamics, saves the study's output in both
// layouts, loads the model again (nothing recorded then) and loads each file
// back with "Load data". A chart's data table shows what the output holds:
// after each load the driver moments of every step, which must equal the
// moments tests/VynModelLib/mech_study_references.py derived by virtual
// work. Options are taken by name, in whatever order they are typed.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const double kMoments[][3] = {
#include "tests/VynModelLib/MechStudyReferences.inc"
};

const std::string kModel = osmira::test::SourcePath("tests/VynModelLib") + "/models/mechstudy/double_pendulum.vyn";

// Each row: the abscissa and the value of the two series.
constexpr const char* kChart = R"(VynChart Table = {
    Series = {
      VynChartSerie Shoulder = { Value = "Main.Study.Output.Model.ShoulderDriver.Reaction.Fout"; };
      VynChartSerie Elbow = { Value = "Main.Study.Output.Model.ElbowDriver.Reaction.Fout"; };
    };
  };
  VynMechStudy Study)";

constexpr const char* kMacro = R"(load "double_pendulum.vyn"
operation Main.Study.InverseDynamics
run
classoperation Main.Study.Output "Save data" -t "Flat" -f "saved_flat.vyndata.h5"
classoperation Main.Study.Output "Save data" --file=saved_deep.vyndata.h5 --type=Deep
load "double_pendulum.vyn"
classoperation Main.Table "Save data as text" --file=before.txt -s ","
classoperation Main.Study.Output "Load data" --file=saved_flat.vyndata.h5
classoperation Main.Table "Save data as text" --file=flat.txt -s ","
load "double_pendulum.vyn"
classoperation Main.Study.Output "Load data" --file=saved_deep.vyndata.h5
classoperation Main.Table "Save data as text" -s "," --file=deep.txt
)";

TEST(OutputDataProgramTest, LoadDataRestoresTheRecordedMomentsOfARun) {
  const std::string folder = testing::TempDir() + "outdata_program";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string model = osmira::test::ReplaceAll(osmira::test::ReadFile(kModel), "VynMechStudy Study", kChart);
  std::ofstream(folder + "/double_pendulum.vyn") << model;
  std::ofstream(folder + "/run.vynmcr") << kMacro;
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("...saving succeed."), std::string::npos) << out;
  EXPECT_NE(out.find("Main.Study.Output :  Loading output data file..."), std::string::npos) << out;

  // Freshly loaded, the output holds no moment of a run: its steps are zero.
  const std::string before = osmira::test::ReadFile(folder + "/before.txt");
  for (const auto& row : osmira::test::CsvNumericRows(before, 4)) {
    EXPECT_EQ(row[1], 0.0) << before;
    EXPECT_EQ(row[3], 0.0) << before;
  }
  for (const char* table : {"flat.txt", "deep.txt"}) {
    SCOPED_TRACE(table);
    const auto rows = osmira::test::CsvNumericRows(osmira::test::ReadFile(folder + "/" + table), 4);
    ASSERT_EQ(rows.size(), std::size(kMoments)) << out;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(rows[i][0], kMoments[i][0], 1e-12) << i;
      EXPECT_NEAR(rows[i][2], kMoments[i][0], 1e-12) << i;
      EXPECT_NEAR(rows[i][1], kMoments[i][1], 1e-8 * std::fabs(kMoments[i][1])) << "step " << i;
      EXPECT_NEAR(rows[i][3], kMoments[i][2], 1e-8 * std::fabs(kMoments[i][2])) << "step " << i;
    }
  }
}

}  // namespace
