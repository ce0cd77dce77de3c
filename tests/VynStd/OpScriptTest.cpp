// Script tests of operations driven by the command language: every
// cases/<case>.vynmcr runs as the start-up macro of a worker around a script
// application holding real operations (OpTestModel.h); its standard output
// must equal <case>.out followed by "== exit code: N". Elapsed times are
// masked as "<time>".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/UsrMsg.h"
#include "console/Worker.h"
#include "tests/VynStd/OpTestModel.h"
#include "tests/support/ConsoleStartup.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class OperationScript : public ::testing::TestWithParam<std::string> {};

TEST_P(OperationScript, MatchesTranscript) {
  const fs::path base = fs::path(osmira::test::SourcePath("tests/VynStd")) / "cases" / GetParam();
  const fs::path input = fs::path(base).replace_extension(".in");
  osmira::test::StartLikeTheConsole();
  const bool interactive = fs::exists(input);
  std::FILE* in = std::fopen(interactive ? input.c_str() : "/dev/null", "r");
  ASSERT_NE(in, nullptr);
  optest::GlobalRootScope roots;
  int32_t errors = 0;
  testing::internal::CaptureStdout();
  {
    IOsmira::AWorker worker(std::make_unique<optest::OpScriptApp>(roots));
    worker.SetInput(in);
    if (!interactive) worker.SetNonInteractive();
    worker.RunMacroFile(fs::path(base).replace_extension(".vynmcr").string());
    errors = worker.GetErrorCount();
  }
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  std::fclose(in);
  out = osmira::test::MaskLineTails(out, "Elapsed Time :", "<time>");
  out += "== exit code: " + std::to_string(errors > 0 ? 1 : 0) + "\n";
  osmira::test::ExpectTranscript(base.string(), out);
}

INSTANTIATE_TEST_SUITE_P(Cases, OperationScript,
                         ::testing::ValuesIn(osmira::test::MacroTranscriptCases(
                             (fs::path(osmira::test::SourcePath("tests/VynStd")) / "cases").string())),
                         [](const auto& info) { return osmira::test::CaseTestName(info.param); });

}  // namespace
