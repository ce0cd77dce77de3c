/*
 * Starts a program in a forked child joined by two pipes, collects what it prints and turns
 * comma-separated text into rows of numbers. The macro run goes through the general child run,
 * adding its arguments and environment; the table parser stands apart and works on text already
 * read.
 */
#include "tests/console/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/TestPaths.h"

namespace osmira::test {

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& input, const std::string& folder,
                  bool withErrors, const std::function<void()>& prepare) {
  int in[2];
  int out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    // With errors on the same pipe, both streams arrive in one text, in the order written.
    dup2(out[1], STDOUT_FILENO);
    if (withErrors) dup2(out[1], STDERR_FILENO);
    close(in[1]);
    close(out[0]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    // Runs after the fork, so its setenv calls leave the test process alone, and a PATH set here
    // steers the execvp search.
    if (prepare) prepare();
    std::vector<char*> words;
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);
    execvp(words[0], words.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, the read loop would never see end of file.
  close(out[1]);
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  close(in[1]);
  ChildRun run;
  char buffer[4096];
  // Draining before waitpid keeps a child that prints more than the pipe holds from blocking
  // forever.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string RunProgramMacro(const std::string& folder, int& exitCode) {
  const std::string program = osmira::test::PathFromEnvironment("OSMIRA_CONSOLE_EXE");
  const ChildRun run = RunChild({program, "-ni", "-m", "run.vynmcr"}, "", folder, true, [&] {
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  });
  exitCode = run.exitCode;
  return run.out;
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
      // A field without a leading number ends the row: at width 4, "1,2,x,4" stops at two numbers
      // and is dropped.
      if (end == field.c_str()) break;
      row.push_back(x);
    }
    if (row.size() == width) rows.push_back(row);
  }
  return rows;
}

}  // namespace osmira::test
