// Design studies in loaded models: design variables linked to model values,
// the parameter grid and table, the design update and the design files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/ModelLibStartup.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"

namespace {

class DesignStudyTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    studytest::RegisterTestClasses();
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
  }

  template <class T>
  T* Find(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }
  double Number(const char* path) { return loadtest::NumberAt(Main(), path); }
  // Runs the operation without a worker; "" or the header of what it threw.
  std::string Run(const char* path) {
    std::string header;
    auto* operation = Find<VynOperation>(path);
    if (!operation) return std::string("no operation ") + path;
    printed_ = loadtest::CaptureOutput([&] {
      header = loadtest::ThrownHeader([&] {
        operation->PrepareExecute();
        operation->Execute(nullptr);
      });
    });
    return header;
  }

  std::string printed_;
};

TEST_F(DesignStudyTest, GridLoads) {
  ASSERT_EQ(Load("design/grid.vyn"), "") << output_;
  EXPECT_EQ(Run("Grid.ParameterStudy"), "") << printed_;
  std::cout << printed_ << DataAt("Grid.Output.Code.Val") << "\n" << DataAt("Grid.Output.Abscissa.DA") << "\n";
}

}  // namespace
