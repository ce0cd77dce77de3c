// Muscle recruitment through the program: a macro loads the arm of
// tests/VynModelLib/models/recruit/arm.vyn with an output table, runs
// Main.Study.InverseDynamics with the default criterion, dense and sparse,
// and the muscle forces in the CSV table must equal those that
// recruitment_references.py found with cvxopt.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/console/ProgramRun.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

struct ARecruitmentRow {
  int criterion;
  int motion;
  double t;
  double forces[5];
};

const ARecruitmentRow kReference[] = {
#include "tests/VynModelLib/RecruitmentReferences.inc"
};

const double kStrengths[] = {500.0, 700.0, 900.0, 200.0, 300.0};

constexpr const char* kTable = R"(nStep = 5;
    VynOutputFile Table = {
      FileName = "forces.csv";
      Values = {&Main.Biceps.Fm, &Main.Brachialis.Fm, &Main.Triceps.Fm, &Main.Anconeus.Fm,
        &Main.Brachioradialis.Fm};
    };)";

TEST(RecruitmentProgramTest, MuscleForcesInTheTableEqualTheIndependentSolution) {
  for (const char* mode : {"On", "Off"}) {
    SCOPED_TRACE(mode);
    const std::string folder = testing::TempDir() + "recruitment_arm_" + mode;
    std::filesystem::create_directories(folder);
    std::string model =
        osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/recruit/arm.vyn");
    model = osmira::test::ReplaceAll(model, "ELBOW_DRIVE", "DriverPos = {0.6}; DriverVel = {0.8};");
    model = osmira::test::ReplaceAll(model, "CRITERION", std::string("NewRecruitmentSolversOnOff = ") + mode + ";");
    model = osmira::test::ReplaceAll(model, "nStep = 5;", kTable);
    std::ofstream(folder + "/arm.vyn") << model;
    std::ofstream(folder + "/run.vynmcr") << "load \"arm.vyn\"\noperation Main.Study.InverseDynamics\nrun\n";
    int exitCode = -1;
    const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_NE(out.find("Inverse dynamic analysis completed"), std::string::npos) << out;
    const auto rows = osmira::test::CsvNumericRows(osmira::test::ReadFile(folder + "/forces.csv"), 6);
    ASSERT_EQ(rows.size(), 5u) << out;
    size_t step = 0;
    for (const ARecruitmentRow& row : kReference) {
      if (row.criterion != 0 || row.motion != 1) continue;
      EXPECT_NEAR(rows[step][0], row.t, 1e-12);
      for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(rows[step][k + 1] / kStrengths[k], row.forces[k] / kStrengths[k], 2e-5) << step << " " << k;
      ++step;
    }
  }
}

// The number the program printed last for "print <path>".
double PrintedNumber(const std::string& out, const std::string& path) {
  const std::string key = path + " = ";
  const size_t at = out.rfind(key);
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + key.size()));
}

// A load beyond the muscles' strength (100 kg: all three fully active hold
// 879 N) leaves the polynomial criterion without a solution and the step to
// the min/max fallback: its activities are used, and the user is told that
// they are not the criterion's optimum, besides the overload.
TEST(RecruitmentProgramTest, AFallbackInPlaceOfTheCriterionIsReported) {
  const std::string folder = testing::TempDir() + "recruitment_slider_fallback";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/slider.vyn") << "#define MASS 100.0\n"
                                        << osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") +
                                                                  "/models/recruit/slider.vyn");
  std::ofstream(folder + "/run.vynmcr") << "load \"slider.vyn\"\noperation Main.Study.InverseDynamics\nrun\n";
  int exitCode = -1;
  const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Inverse dynamic analysis completed"), std::string::npos) << out;
  const size_t notice =
      out.find("the activities of this step are the min/max fallback's, not the optimum of the criterion");
  ASSERT_NE(notice, std::string::npos) << out;
  const size_t line = out.rfind('\n', notice);
  const std::string text = out.substr(line == std::string::npos ? 0 : line + 1, notice - line);
  EXPECT_NE(text.find("WARNING"), std::string::npos) << text;
  EXPECT_NE(text.find("Muscle recruitment solver :  solver aborted"), std::string::npos) << text;
  EXPECT_NE(out.find("Overloaded muscle configuration."), std::string::npos) << out;
}

// Normalisation factors of very different sizes: 2, 1 and 0 (which divides
// by 1e-6) or 0.001 give N = 1/Nf and weights W = N^3 from 1/8 to 1e18. The
// sparse criterion minimises sum W_i a_i^3 over the one equation, whose
// optimum is a_i = c (k_i / W_i)^(1/2), as for the strengths; the dense one
// minimises sum (W_i a_i)^3, the same with W_i^3, terms of up to 1e54.
TEST(RecruitmentProgramTest, PolynomialCriterionOverWidelyDifferentWeightsReachesTheOptimum) {
  const double k[] = {300.0, 500.0 * 0.3 / std::sqrt(0.13), 200.0 * 0.2 / std::sqrt(0.06)};
  for (const char* sparse : {"On", "Off"}) {
    for (const auto& [nf3, name] : {std::pair{0.0, "0.0"}, std::pair{0.001, "0.001"}}) {
      SCOPED_TRACE(std::string(name) + " sparse " + sparse);
      const bool dense = std::string(sparse) == "Off";
      const std::string folder = testing::TempDir() + "recruitment_slider_nf" + name + "_sparse" + sparse;
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/slider.vyn")
          << "#define NF3 " << name << "\n"
          << "#define CRITERION PrimaryTerm.Nfactor_SearchName = \"Nf\"; NewRecruitmentSolversOnOff = " << sparse
          << ";\n"
          << osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/recruit/slider.vyn");
      std::ofstream(folder + "/run.vynmcr") << "load \"slider.vyn\"\noperation Main.Study.InverseDynamics\nrun\n"
                                               "print Main.M1.Activity\nprint Main.M2.Activity\nprint "
                                               "Main.M3.Activity\n";
      int exitCode = -1;
      const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
      EXPECT_EQ(exitCode, 0) << out;
      EXPECT_EQ(out.find("Muscle recruitment solver"), std::string::npos) << out;
      const double nf[] = {2.0, 1.0, nf3 > 0.0 ? nf3 : 1e-6};
      double weight[3], shape[3], sum = 0.0;
      for (int i = 0; i < 3; ++i) {
        weight[i] = std::pow(1.0 / nf[i], dense ? 9 : 3);
        shape[i] = std::sqrt(k[i] / weight[i]);
        sum += k[i] * shape[i];
      }
      const double c = 5.0 * 9.81 / sum;
      double objective = 0.0, found = 0.0;
      for (int i = 0; i < 3; ++i) {
        const std::string path = "Main.M" + std::to_string(i + 1) + ".Activity";
        const double a = PrintedNumber(out, path), expected = c * shape[i];
        // The weak third muscle is held near 0 only to the solver's gap.
        EXPECT_NEAR(a, expected, i < 2 ? 1e-6 * expected : 1e-6) << path << "\n" << out;
        objective += weight[i] * expected * expected * expected;
        found += weight[i] * std::fabs(a * a * a);
      }
      EXPECT_NEAR(found, objective, 1e-5 * objective);
    }
  }
}

// The polynomial criterion over the muscles' strengths, W = S^p: one
// equation sum k_i a_i = m g and no active bound. The sparse criterion
// minimises sum W_i a_i^p, so the Lagrange conditions p W_i a_i^(p-1) =
// lambda k_i give a_i = c (k_i / W_i)^(1/(p-1)) with c from the equation;
// the dense one minimises sum (W_i a_i)^p, the same with W_i^p. Weights of
// 8e6 to 3e13 must not keep either solver from it.
TEST(RecruitmentProgramTest, PolynomialCriterionOverLargeWeightsReachesTheOptimum) {
  const double strengths[] = {300.0, 500.0, 200.0};
  const double k[] = {300.0, 500.0 * 0.3 / std::sqrt(0.13), 200.0 * 0.2 / std::sqrt(0.06)};
  for (const auto& [power, sparse] : {std::pair{3, "On"}, std::pair{5, "On"}, std::pair{3, "Off"}}) {
    SCOPED_TRACE(std::to_string(power) + " sparse " + sparse);
    const std::string folder =
        testing::TempDir() + "recruitment_slider_power" + std::to_string(power) + "_sparse" + sparse;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/slider.vyn")
        << "#define CRITERION PrimaryTerm.Type = MR_Constant; Power = " << power
        << "; NewRecruitmentSolversOnOff = " << sparse << ";\n"
        << osmira::test::ReadFile(osmira::test::SourcePath("tests/VynModelLib") + "/models/recruit/slider.vyn");
    std::ofstream(folder + "/run.vynmcr") << "load \"slider.vyn\"\noperation Main.Study.InverseDynamics\nrun\n"
                                             "print Main.M1.Activity\nprint Main.M2.Activity\nprint Main.M3.Activity\n";
    int exitCode = -1;
    const std::string out = osmira::test::RunProgramMacro(folder, exitCode);
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_EQ(out.find("Muscle recruitment solver"), std::string::npos) << out;
    double shape[3], sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double weight = std::pow(strengths[i], power);
      shape[i] = std::pow(k[i] / (std::string(sparse) == "On" ? weight : std::pow(weight, power)), 1.0 / (power - 1));
      sum += k[i] * shape[i];
    }
    const double c = 5.0 * 9.81 / sum;
    for (int i = 0; i < 3; ++i) {
      const std::string path = "Main.M" + std::to_string(i + 1) + ".Activity";
      EXPECT_NEAR(PrintedNumber(out, path), c * shape[i], 1e-6 * c * shape[i]) << path << "\n" << out;
    }
  }
}

}  // namespace
