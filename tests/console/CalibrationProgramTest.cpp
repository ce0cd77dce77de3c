// The calibration study run through the program: a macro loads the swept
// arm of tests/VynModelLib/models/calibration/sweep.vyn, runs the
// fibre-and-tendon calibration and then the ligament calibration, and prints
// the calibrated lengths, which must equal those that
// tests/VynModelLib/calibration_references.py computed from the geometry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "tests/VynModelLib/CalibrationReferences.h"
#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using calibrationtest::kNaN;
using calibrationtest::kReferences;
using calibrationtest::ReferenceRow;

// The number the program printed for "print name" (eight significant
// digits), NaN when it printed none.
double Printed(const std::string& out, const std::string& name) {
  const std::string label = name + " = ";
  const size_t at = out.rfind(label);
  if (at == std::string::npos) return kNaN;
  return std::strtod(out.c_str() + at + label.size(), nullptr);
}

TEST(CalibrationProgramTest, CalibratedLengthsArePrintedAfterTheOperations) {
  const std::string folder = testing::TempDir() + "calibration_program";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/sweep.vyn") << osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") +
                                                                 "/models/calibration/sweep.vyn");
  std::ofstream(folder + "/run.vynmcr") << "load \"sweep.vyn\"\n"
                                           "operation Main.Study.FiberAndTendonLengthAdjustment\nrun\n"
                                           "operation Main.Study.LigamentLengthAdjustment\nrun\n"
                                           "print Main.Model.TwoE.M.Lf0\nprint Main.Model.TwoE.M.Lt0\n"
                                           "print Main.Model.ThreeE.M.Lf0\nprint Main.Model.ThreeE.M.Lt0\n"
                                           "print Main.Model.Pennate.M.Lf0\nprint Main.Model.Pennate.M.Lt0\n"
                                           "print Main.Model.Lig.M.L0\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Muscle Fiber and Tendon Length Adjustment finished."), std::string::npos) << out;
  EXPECT_NE(out.find("Design variables of the calibration model have been updated."), std::string::npos) << out;
  int checked = 0;
  for (const ReferenceRow& row : kReferences) {
    const std::string kase = row.kase;
    if (kase == "on") {
      const std::string model = std::string("Main.Model.") + row.object + ".M.";
      EXPECT_NEAR(Printed(out, model + "Lf0"), row.lf0, 1e-7 * row.lf0) << row.object << out;
      EXPECT_NEAR(Printed(out, model + "Lt0"), row.lt0, 1e-7 * row.lt0) << row.object << out;
      ++checked;
    } else if (kase == "ligament") {
      EXPECT_NEAR(Printed(out, "Main.Model.Lig.M.L0"), row.lt0, 1e-7 * row.lt0) << out;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4);
}

}  // namespace
