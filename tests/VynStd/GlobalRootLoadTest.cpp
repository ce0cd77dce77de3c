// Loads models that use the global root: its constants and its System
// settings, applied at the load's configuration step.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "VynScript/SwitchValue.h"
#include "math/NumericalLibrary.h"
#include "tests/VynScript/LoadTestSupport.h"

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

}  // namespace
