#pragma once
// The program run on a macro in a folder of its own, and the numbers of the
// comma-separated tables it writes there.

#include <string>
#include <vector>

namespace osmira::test {

/// Runs osmiracon on run.vynmcr in folder, with HOME and XDG_DATA_HOME
/// inside it; returns its standard output and error, and sets the exit code
/// (-1 when it did not exit normally).
std::string RunProgramMacro(const std::string& folder, int& exitCode);

/// The rows of exactly width numbers of a comma-separated text (lines that
/// start with a number).
std::vector<std::vector<double>> CsvNumericRows(const std::string& text, size_t width);

}  // namespace osmira::test
