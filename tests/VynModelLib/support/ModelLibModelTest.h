#pragma once
// The fixture of suites that load models using the model library's classes.

#include "VynModelLib/ModelLibStartup.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace modellibtest {

// Starts the model library around the load-test process set-up once per
// suite: its install must come before the libraries start, its build after.
class ModelLibModelTest : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    InstallModelLibStartup();
    loadtest::PrepareProcess();
    BuildModelLibStartup();
  }
};

}  // namespace modellibtest
