// "DesignVar" in a model loaded by the load pipeline: the values it marks
// move to the DesignVar moment and keep their data. (Its re-evaluation when
// a study updates its design variables is for the study tests.)

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/FnModel.h"

namespace {

using loadtest::NumberAt;
using loadtest::TextAt;
using M = AMemberAttributes;

class FnArrDesignVar : public loadtest::ModelTest {
 protected:
  int32_t MomentOf(const char* path) {
    VynValue* value = AsVynValue(app_.UpdMainFolder().FindObject(path));
    return value ? value->GetMemberAttributes().GetEvalMoment() : -99;
  }
  std::string DataOf(const char* path) {
    VynValue* value = AsVynValue(app_.UpdMainFolder().FindObject(path));
    return value ? fntest::Describe(*value->GetData()) : "no value";
  }
};

TEST_F(FnArrDesignVar, MarkedValuesMoveToTheDesignVarMoment) {
  ASSERT_EQ(Load("arr_designvar.vyn"), "");
  EXPECT_LT(MomentOf("Constant"), M::DesignVar);
  for (const char* path : {"Length", "Twice", "Listed", "FromLength", "Ints", "Matrix", "Text", "Pointer"})
    EXPECT_EQ(MomentOf(path), M::DesignVar) << path;
  // Only the outermost call's function counts.
  EXPECT_EQ(MomentOf("Inner"), MomentOf("Constant"));
}

TEST_F(FnArrDesignVar, ValuesComeBackUnchanged) {
  ASSERT_EQ(Load("arr_designvar.vyn"), "");
  VynMainFolder& main = app_.UpdMainFolder();
  EXPECT_EQ(NumberAt(main, "Length"), 0.4);
  EXPECT_EQ(NumberAt(main, "Twice"), 0.8);
  EXPECT_EQ(NumberAt(main, "FromLength"), 1.4);
  EXPECT_EQ(TextAt(main, "Text"), "segment");
  EXPECT_EQ(DataOf("Listed"), "VynFloat[2] {1.0, 2.0}");
  EXPECT_EQ(DataOf("Inner"), "VynFloat[1] {0.5}");
  EXPECT_EQ(DataOf("Ints"), "VynInt[3] {1, 2, 3}");
  EXPECT_EQ(DataOf("Matrix"), "VynFloat[2][3] {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}");
  EXPECT_EQ(DataOf("Pointer"), "VynObjectPtr Main.Seg");
}

// Among the array functions only DesignVar carries a moment of its own.
TEST_F(FnArrDesignVar, OnlyDesignVarCarriesAMoment) {
  ASSERT_EQ(Load("arr_designvar.vyn"), "");
  for (const char* name : {"iarr", "farr", "zeros", "ones", "eye", "linspace", "smootherstep", "smoothramp", "repmat",
                           "arrcat", "flatten", "reshape", "DesignVar"}) {
    auto* function = dynamic_cast<VynFunction*>(app_.UpdMainFolder().FindGlobalObject(ACollectedStr::Get(name)));
    ASSERT_NE(function, nullptr) << name;
    EXPECT_EQ(function->GetFunctionEvaluationMoment(),
              std::string(name) == "DesignVar" ? M::DesignVar : M::NotDefinedDemand)
        << name;
  }
}

}  // namespace
