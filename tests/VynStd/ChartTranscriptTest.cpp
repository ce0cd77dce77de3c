// The chart's class operations through the console's classoperation
// command: the console's worker in process, over the standard application
// with the test time study registered, runs models/chart/output.vynmcr in a
// copy of the fixture folder. The transcript must be models/chart/output.out
// (the folder shows as "<tmp>", elapsed times as "<time>") and the saved
// files the goldens of the chart output tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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

TEST(ChartTranscript, ClassOperationsSaveTheTableAndTheScript) {
  const fs::path fixtures = fs::path(osmira::test::PathFromEnvironment("OSMIRA_LOAD_MODELS")) / "chart";
  const osmira::test::TempDir dir;
  for (const char* name : {"output.vyn", "output.vynmcr"}) fs::copy_file(fixtures / name, fs::path(dir.Path()) / name);
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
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
    worker.RunMacroFile((fs::path(dir.Path()) / "output.vynmcr").string());
    errors = worker.GetErrorCount();
  }
  std::fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  fs::current_path(previous);
  out = osmira::test::ReplaceAll(osmira::test::MaskLineTails(out, "Elapsed Time :", "<time>"), dir.Path(), "<tmp>");
  out += "== errors: " + std::to_string(errors) + "\n";
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) std::ofstream((fixtures / "output.out.actual").string()) << out;
  EXPECT_EQ(out, osmira::test::ReadFile((fixtures / "output.out").string()));
  EXPECT_EQ(osmira::test::ReadFile(dir.Path() + "/table.txt"),
            osmira::test::ReadFile((fixtures / "table.txt").string()));
  EXPECT_EQ(osmira::test::ReadFile(dir.Path() + "/plot_Plane.py"),
            osmira::test::ReadFile((fixtures / "plot_Plane.py.golden").string()));
}

}  // namespace
