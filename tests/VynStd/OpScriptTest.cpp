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
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FindCases() {
  std::vector<std::string> cases;
  const fs::path root = fs::path(OSMIRA_VYNSTD_TEST_DIR) / "cases";
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path().extension() == ".vynmcr" && fs::exists(fs::path(entry.path()).replace_extension(".out")))
      cases.push_back(entry.path().stem().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// The number after each "Elapsed Time :" becomes "<time>".
std::string MaskTimes(std::string text) {
  static const std::string kLabel = "Elapsed Time :";
  for (size_t at = text.find(kLabel); at != std::string::npos; at = text.find(kLabel, at + 1)) {
    const size_t begin = at + kLabel.size();
    size_t end = begin;
    while (end < text.size() && text[end] != '\n') ++end;
    text.replace(begin, end - begin, "<time>");
  }
  return text;
}

class OperationScript : public ::testing::TestWithParam<std::string> {};

TEST_P(OperationScript, MatchesTranscript) {
  const fs::path base = fs::path(OSMIRA_VYNSTD_TEST_DIR) / "cases" / GetParam();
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
  out = MaskTimes(out);
  out += "== exit code: " + std::to_string(errors > 0 ? 1 : 0) + "\n";
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) {
    std::FILE* actual = std::fopen(fs::path(base).replace_extension(".actual").c_str(), "w");
    std::fputs(out.c_str(), actual);
    std::fclose(actual);
  }
  EXPECT_EQ(out, osmira::test::ReadFile(fs::path(base).replace_extension(".out").string()));
}

INSTANTIATE_TEST_SUITE_P(Cases, OperationScript, ::testing::ValuesIn(FindCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
