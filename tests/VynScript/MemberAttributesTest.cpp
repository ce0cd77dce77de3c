#include <gtest/gtest.h>

#include <stdexcept>

#include "VynScript/MemberAttributes.h"

namespace {

TEST(MemberAttributes, DisplayNamesOfTheThreeEnumerations) {
  const char* const moments[] = {"NotDefinedDemand", "SysConst",      "PreprocVar", "Const",
                                 "ConfigVar",        "DesignVar",     "TimeVar",    "PosVar",
                                 "VelVar",           "AccVar",        "ForceVar",   "OutputVar",
                                 "DesignMeasureVar", "ModelSceneVar", "RuntimeVar", "NotDefined"};
  for (int32_t m = -1; m <= 14; ++m) EXPECT_EQ(GetEvaluationMomentName(m), moments[m + 1]);
  const char* const appearances[] = {"Normal", "Hidden", "Detailed", "System", "Deprecated", "MarkedForRemoval"};
  for (int32_t a = 0; a <= 5; ++a) EXPECT_EQ(GetAppearanceName(a), appearances[a]);
  EXPECT_EQ(GetInitialisationName(0), "Optional");
  EXPECT_EQ(GetInitialisationName(1), "Obligatory");
  EXPECT_EQ(GetInitialisationName(2), "Denied");
  // The same text every time, alive until the process ends.
  EXPECT_EQ(&GetAppearanceName(1), &GetAppearanceName(1));
}

TEST(MemberAttributes, ValuesOutsideTheTablesThrow) {
  EXPECT_THROW(GetEvaluationMomentName(15), std::out_of_range);
  EXPECT_THROW(GetEvaluationMomentName(-2), std::out_of_range);
  EXPECT_THROW(GetAppearanceName(6), std::out_of_range);
  EXPECT_THROW(GetInitialisationName(3), std::out_of_range);
}

TEST(MemberAttributes, SettersChangeOnlyTheirParts) {
  AMemberAttributes attributes(AMemberAttributes::Obligatory, AMemberAttributes::PosVar, AMemberAttributes::Normal);
  EXPECT_EQ(attributes.GetDescription(), "");
  attributes.SetAppearance(AMemberAttributes::Deprecated, "use Pos instead");
  EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Obligatory);
  EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::PosVar);
  EXPECT_EQ(attributes.GetAppearance(), AMemberAttributes::Deprecated);
  EXPECT_EQ(attributes.GetDescription(), "use Pos instead");
  attributes.SetInitialisation(AMemberAttributes::Denied);
  attributes.SetEvalMoment(AMemberAttributes::RuntimeVar);
  EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Denied);
  EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::RuntimeVar);
  EXPECT_EQ(attributes.GetDescription(), "use Pos instead");
}

}  // namespace
