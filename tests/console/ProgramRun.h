#pragma once
// The program run on a macro in a folder of its own, and the numbers of the
// comma-separated tables it writes there.

#include <functional>
#include <string>
#include <vector>

namespace osmira::test {

struct ChildRun {
  std::string out;
  int exitCode = -1;  // -1 when the child did not exit normally
};

/// Runs argv (argv[0] searched on PATH when it names no folder) in folder
/// with the input typed at it, and returns its standard output (and its
/// standard error too, where withErrors). prepare runs in the child before
/// the program starts: the environment it needs. The input is small: it
/// fits the pipe before the program reads it.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& input, const std::string& folder,
                  bool withErrors, const std::function<void()>& prepare);

/// Runs osmiracon on run.vynmcr in folder, with HOME and XDG_DATA_HOME
/// inside it; returns its standard output and error, and sets the exit code
/// (-1 when it did not exit normally).
std::string RunProgramMacro(const std::string& folder, int& exitCode);

/// The rows of exactly width numbers of a comma-separated text (lines that
/// start with a number).
std::vector<std::vector<double>> CsvNumericRows(const std::string& text, size_t width);

}  // namespace osmira::test
