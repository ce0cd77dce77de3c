// Script tests of the command language: every cases/<feature>/<case>.vynmcr
// runs as the start-up macro of a worker around the fake application, and
// its standard output must equal <case>.out, followed by the line
// "== exit code: N" (0 when no error was reported). A case with a
// <case>.in file runs interactively with that file as its input; every
// other case runs non-interactively.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/UsrMsg.h"
#include "console/Worker.h"
#include "tests/console/FakeScriptApp.h"
#include "tests/support/ConsoleStartup.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class CommandScript : public ::testing::TestWithParam<std::string> {};

TEST_P(CommandScript, MatchesTranscript) {
  const fs::path base = fs::path(osmira::test::SourcePath("tests/console")) / "cases" / GetParam();
  const fs::path input = fs::path(base).replace_extension(".in");
  osmira::test::StartLikeTheConsole();
  const bool interactive = fs::exists(input);
  std::FILE* in = std::fopen(interactive ? input.c_str() : "/dev/null", "r");
  ASSERT_NE(in, nullptr);
  int32_t errors = 0;
  testing::internal::CaptureStdout();
  {
    IOsmira::AWorker worker(std::make_unique<fake::FakeScriptApp>());
    worker.SetInput(in);
    if (!interactive) worker.SetNonInteractive();
    worker.RunMacroFile(fs::path(base).replace_extension(".vynmcr").string());
    errors = worker.GetErrorCount();
  }
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  std::fclose(in);
  out += "== exit code: " + std::to_string(errors > 0 ? 1 : 0) + "\n";
  osmira::test::ExpectTranscript(base.string(), out);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandScript,
                         ::testing::ValuesIn(osmira::test::MacroTranscriptCases(
                             (fs::path(osmira::test::SourcePath("tests/console")) / "cases").string())),
                         [](const auto& info) { return osmira::test::CaseTestName(info.param); });

}  // namespace
