// The console's worker in process, over the standard application with the
// test time study registered: a macro that runs a study and replays it must
// print models/study/replay.out. Elapsed times show as "<time>" and the
// fixture folder as "<models>".
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "VynScript/LibraryStartup.h"
#include "VynStd/StdClassLibrary.h"
#include "VynStd/StdStartup.h"
#include "console/ConsoleApp.h"
#include "console/Worker.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Mask(const std::string& text, const std::string& folder) {
  return osmira::test::ReplaceAll(osmira::test::MaskLineTails(text, "Elapsed Time :", "<time>"), folder, "<models>");
}

TEST(StudyTranscript, RunAndReplayFromAMacro) {
  const fs::path folder = fs::path(osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS")) / "study";
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  // The standard library's class list, and its part of the start-up.
  ASSERT_FALSE(GetStdClassList().empty());
  InstallStdStartup();
  studytest::RegisterTestClasses();
  StartLibraries(AStartupStep::ClassRecords);
  auto app = std::make_unique<IOsmira::VynConsoleApp>();
  int32_t errors = 0;
  testing::internal::CaptureStdout();
  {
    IOsmira::AWorker worker(std::move(app));
    StartLibraries();
    worker.SetNonInteractive();
    worker.RunMacroFile((folder / "replay.vynmcr").string());
    errors = worker.GetErrorCount();
  }
  std::fflush(stdout);
  std::string out = Mask(testing::internal::GetCapturedStdout(), folder.string());
  fs::current_path(previous);
  out += "== errors: " + std::to_string(errors) + "\n";
  const fs::path golden = folder / "replay.out";
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) std::ofstream(fs::path(golden).replace_extension(".actual")) << out;
  EXPECT_EQ(out, osmira::test::ReadFile(golden.string()));
}

}  // namespace
