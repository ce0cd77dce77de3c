// The numeric built-ins in a fixture model loaded by the load pipeline:
// names resolve in the global root, results feed other calls and values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/VynStdApp.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// The scalar Int value at the dotted path below Main (NumberAt reads Floats).
int32_t IntAt(VynMainFolder& main, const char* path) {
  const VynValue* value = AsVynValue(main.FindObject(path));
  if (!value || value->GetData()->GetNumberOfElements() != 1) return -12345;
  return *static_cast<const int32_t*>(value->GetData()->GetElements());
}

// The LAPACK functions are globals of the model library, which this program
// does not link: the fixture puts them into each new global root instead.
void CreateLinearAlgebraFunctions(VynFolder*) {
#define FN_LIBRARY(name, Class, Register) Register();
#include "VynStd/FnBuiltIns.def"
}

class FnElemLoadedModel : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    ModelTest::SetUpTestSuite();
    VynStdApp::SetGlobalRootExtension(&CreateLinearAlgebraFunctions);
  }
  static void TearDownTestSuite() { VynStdApp::SetGlobalRootExtension(nullptr); }
};

TEST_F(FnElemLoadedModel, NumericFunctionsGiveTheirResults) {
  ASSERT_EQ(Load("numeric.vyn"), "");
  VynMainFolder& main = app_.UpdMainFolder();
  EXPECT_NEAR(loadtest::NumberAt(main, "Unity"), 2.0, 1e-15);
  EXPECT_EQ(loadtest::NumberAt(main, "Area"), 2.0);
  EXPECT_EQ(loadtest::NumberAt(main, "Solved"), 2.0);
  EXPECT_EQ(IntAt(main, "Rounded"), 3);
  EXPECT_EQ(IntAt(main, "Quotient"), 3);
  EXPECT_EQ(loadtest::NumberAt(main, "Integral"), 3.0);
  EXPECT_EQ(loadtest::NumberAt(main, "TurnCosine"), std::cos(0.5));
}

}  // namespace
