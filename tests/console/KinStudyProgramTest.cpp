// The kinematic study run through the program: a macro loads the four-bar
// fixture, runs Main.Study.Kinematics, and the rocker's angle, rate and
// acceleration in the CSV output table must equal the closed form that
// tests/VynModelLib/kin_study_references.py wrote, with the first-generation
// solver and with the determinate one alike.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

const double kReference[][4] = {
#include "tests/VynModelLib/KinStudyReferences.inc"
};

const std::string kModel = std::string(OSMIRA_MODELLIB_TEST_DIR) + "/models/kinstudy/fourbar.vyn";

// Runs the program on the macro in folder; its output and exit code.
std::string RunMacro(const std::string& folder, int& exitCode) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    execl(OSMIRA_CONSOLE_EXE, "osmiracon", "-ni", "-m", "run.vynmcr", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

// The numeric rows of a CSV table (lines that start with a number).
std::vector<std::vector<double>> NumericRows(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string field; std::getline(fields, field, ',');) {
      char* end = nullptr;
      const double x = std::strtod(field.c_str(), &end);
      if (end == field.c_str()) break;
      row.push_back(x);
    }
    if (row.size() == 4) rows.push_back(row);
  }
  return rows;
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
  const std::string out = RunMacro(folder, exitCode);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("Total simulation time: "), std::string::npos) << out;
  const auto rows = NumericRows(folder + "/fourbar.csv");
  ASSERT_EQ(rows.size(), std::size(kReference)) << out;
  for (size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(rows[i][k], kReference[i][k], 1e-9) << "step " << i << " column " << k;
}

INSTANTIATE_TEST_SUITE_P(Solvers, KinStudyProgramTest, ::testing::Values("KinSolOff", "KinSolDeterminate"));

}  // namespace
