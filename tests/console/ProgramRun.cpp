#include "tests/console/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/TestPaths.h"

namespace osmira::test {

std::string RunProgramMacro(const std::string& folder, int& exitCode) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  const std::string program = osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    execl(program.c_str(), "osmiracon", "-ni", "-m", "run.vynmcr", static_cast<char*>(nullptr));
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

std::vector<std::vector<double>> CsvNumericRows(const std::string& text, size_t width) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string field; std::getline(fields, field, ',');) {
      char* end = nullptr;
      const double x = std::strtod(field.c_str(), &end);
      if (end == field.c_str()) break;
      row.push_back(x);
    }
    if (row.size() == width) rows.push_back(row);
  }
  return rows;
}

}  // namespace osmira::test
