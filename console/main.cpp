// The console program osmiracon.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/LogSystem.h"
#include "console/CommandLine.h"
#include "console/ConsoleApp.h"
#include "console/Worker.h"

namespace {

// Answers an empty string when getcwd fails, for instance because the path does not fit the
// buffer.
std::string CurrentDirectory() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// A fatal error is never a clean run.
constexpr int kFatalExitCode = 1;

}  // namespace

int main(int argc, char** argv) {
  LogSystem::Instance().Configure("");
  IOsmira::AWorker& worker = IOsmira::CreateConsoleApplication();

  std::string macroFile;
  std::string exportFolder;
  std::string currentDir;
  std::vector<std::string> selfTests;
  int32_t testCount = 0;
  int32_t errorCount = 0;
  // Holds 1 until ParseCommandLine answers; ConsoleMain then gets it by pointer.
  int stop = 1;
  try {
    currentDir = CurrentDirectory();
    stop = IOsmira::ParseCommandLine(argc, argv, currentDir, macroFile, exportFolder, selfTests);
  } catch (...) {
    std::printf("Unknown Osmira Console application command line parsing error.\n");
    return kFatalExitCode;
  }

  // The fields point at main's own variables, which stay alive for the whole ConsoleMain call, so
  // what it writes through them lands here.
  IOsmira::ConsoleStartArgs args;
  args.argv = argv;
  args.stop = &stop;
  args.currentDir = &currentDir;
  args.selfTests = &selfTests;
  args.testCount = &testCount;
  args.errorCount = &errorCount;
  args.exportFolder = &exportFolder;
  args.macroFile = &macroFile;

  int result;
  // In debug mode 1 an exception is not caught here and so ends the program, which lets a debugger
  // stop at it. Otherwise it becomes a message and the fatal exit code.
  if (worker.GetDebugMode() == 1) {
    result = IOsmira::ConsoleMain(&args);
  } else {
    try {
      result = IOsmira::ConsoleMain(&args);
    } catch (...) {
      std::printf("Error: Unknown Osmira Console application error.\n");
      std::fflush(stdout);
      return kFatalExitCode;
    }
  }
  std::fflush(stdout);
  return result;
}
