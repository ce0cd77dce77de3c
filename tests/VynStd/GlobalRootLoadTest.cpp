// Loads models that use the global root: its constants and its System
// settings, applied at the load's configuration step.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "VynScript/SwitchValue.h"
#include "math/NumericalLibrary.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using loadtest::NumberAt;

class GlobalRootLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }
  void SetUp() override { VynMainFolder::SetModifiedValuesFile(&values_); }
  void TearDown() override { VynMainFolder::SetModifiedValuesFile(nullptr); }

  std::string Load(const std::string& model) {
    return loadtest::CaptureOutput([&] { app_.LoadModel(&progress_, loadtest::ModelPath(model), ""); });
  }

  loadtest::TestApp app_;
  loadtest::RecordingProgress progress_;
  loadtest::CountingValuesFile values_;
};

TEST_F(GlobalRootLoad, ModelSeesTheGlobalsAndItsSettingsApplyAtConfiguration) {
  AMath::SetLibraryThreads(1);
  Load("globalroot.vyn");
  VynMainFolder& main = app_.UpdMainFolder();
  EXPECT_DOUBLE_EQ(NumberAt(main, "halfPi"), std::numbers::pi / 2);
  EXPECT_EQ(NumberAt(main, "epsilon"), 2.220446049250313e-16);
  EXPECT_EQ(NumberAt(main, "solver"), 4.0);
  EXPECT_EQ(NumberAt(main, "avx2"), 10.0);
  EXPECT_EQ(AMath::GetLibraryThreads(), 2);
  auto* all =
      dynamic_cast<VynSwitchVar*>(app_.GetGlobalRoot()->FindObject("System.Drawing.DefaultVisibility.AllOnOff"));
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->IsOn());
  AMath::SetLibraryThreads(1);
}

// The model's constants are evaluated before the global root's own moment
// starts: the host texts must be there before them.
TEST_F(GlobalRootLoad, ConstantsOfTheModelReadTheHostTexts) {
  osmira::test::TempDir dir;
  const char* base = dir.Path().c_str();
  app_.SetSystemPaths(base, nullptr, base, base, base, base, base, "host-7", "ana");
  Load("environment.vyn");
  VynMainFolder& main = app_.UpdMainFolder();
  EXPECT_EQ(loadtest::TextAt(main, "host"), "host-7");
  EXPECT_EQ(loadtest::TextAt(main, "user"), "ana");
  EXPECT_EQ(loadtest::TextAt(main, "python"), "/opt/py");
}

}  // namespace
