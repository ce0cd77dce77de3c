/*
 * Pins the numeric codes, names and stepping rules of the three member attribute enumerations, and
 * the independence of the setters of AMemberAttributes. Numbers from outside go through the
 * FromNumber functions, which answer an empty optional for a code without a table entry, while the
 * name functions throw for such a code. The evaluation moments run from -1 to 14, appearances from
 * 0 to 5 and initialisations from 0 to 2, and the cases sit on those borders.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "VynScript/MemberAttributes.h"

namespace {

TEST(MemberAttributes, DisplayNamesOfTheThreeEnumerations) {
  const char* const moments[] = {"NotDefinedDemand", "SysConst",      "PreprocVar", "Const",
                                 "ConfigVar",        "DesignVar",     "TimeVar",    "PosVar",
                                 "VelVar",           "AccVar",        "ForceVar",   "OutputVar",
                                 "DesignMeasureVar", "ModelSceneVar", "RuntimeVar", "NotDefined"};
  // Moments start at -1, so the index is shifted by one: -1 reads moments[0],
  // \"NotDefinedDemand\", and 14 reads moments[15], \"NotDefined\". Dereferencing the optional
  // relies on each number in the loop being valid.
  for (int32_t m = -1; m <= 14; ++m) EXPECT_EQ(GetEvaluationMomentName(*EvalMomentFromNumber(m)), moments[m + 1]);
  const char* const appearances[] = {"Normal", "Hidden", "Detailed", "System", "Deprecated", "MarkedForRemoval"};
  for (int32_t a = 0; a <= 5; ++a) EXPECT_EQ(GetAppearanceName(*AppearanceFromNumber(a)), appearances[a]);
  EXPECT_EQ(GetInitialisationName(AMemberAttributes::Optional), "Optional");
  EXPECT_EQ(GetInitialisationName(AMemberAttributes::Obligatory), "Obligatory");
  EXPECT_EQ(GetInitialisationName(AMemberAttributes::Denied), "Denied");
  // The same text every time, alive until the process ends.
  EXPECT_EQ(&GetAppearanceName(AMemberAttributes::Hidden), &GetAppearanceName(AMemberAttributes::Hidden));
}

// The numbers files and older models store are the codes of the tables.
TEST(MemberAttributes, CodesKeepTheirNumbers) {
  // Literal numbers are compared on purpose: inserting or reordering an enumerator would shift the
  // codes and change the meaning of stored ones.
  EXPECT_EQ(AMemberAttributes::NotDefinedDemand, -1);
  EXPECT_EQ(AMemberAttributes::Const, 2);
  EXPECT_EQ(AMemberAttributes::RuntimeVar, 13);
  EXPECT_EQ(AMemberAttributes::NotDefined, 14);
  EXPECT_EQ(AMemberAttributes::MarkedForRemoval, 5);
  EXPECT_EQ(AMemberAttributes::Denied, 2);
}

TEST(MemberAttributes, NumbersFromOutsideAreCheckedAgainstTheTables) {
  struct Case {
    int64_t number;
    bool moment, appearance, initialisation;
  };
  // The rows stand on both sides of each limit: 2 is the last initialisation and 3 the first
  // number beyond it, 5 and 6 do the same for appearances, 14 and 15 for moments. The last row, 2
  // to the power of 32, would become 0 if cut to 32 bits and then pass as valid, so the range must
  // be checked on the full 64-bit number.
  const Case kCases[] = {
      {-2, false, false, false}, {-1, true, false, false},
      {0, true, true, true},     {2, true, true, true},
      {3, true, true, false},    {5, true, true, false},
      {6, true, false, false},   {14, true, false, false},
      {15, false, false, false}, {int64_t{1} << 32, false, false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(EvalMomentFromNumber(c.number).has_value(), c.moment) << c.number;
    EXPECT_EQ(AppearanceFromNumber(c.number).has_value(), c.appearance) << c.number;
    EXPECT_EQ(InitialisationFromNumber(c.number).has_value(), c.initialisation) << c.number;
    if (c.moment) EXPECT_EQ(*EvalMomentFromNumber(c.number), c.number);
  }
}

TEST(MemberAttributes, MomentStepsAndOrder) {
  EXPECT_EQ(NextMoment(AMemberAttributes::NotDefinedDemand), AMemberAttributes::SysConst);
  EXPECT_EQ(NextMoment(AMemberAttributes::RuntimeVar), AMemberAttributes::NotDefined);
  EXPECT_EQ(PreviousMoment(AMemberAttributes::SysConst), AMemberAttributes::NotDefinedDemand);
  EXPECT_EQ(PreviousMoment(AMemberAttributes::ConfigVar), AMemberAttributes::Const);
  // The same pair is given in both orders, so the result must depend on the moments and not on the
  // argument position.
  EXPECT_EQ(LaterMoment(AMemberAttributes::PosVar, AMemberAttributes::Const), AMemberAttributes::PosVar);
  EXPECT_EQ(LaterMoment(AMemberAttributes::Const, AMemberAttributes::PosVar), AMemberAttributes::PosVar);
  int32_t steps = 0;
  // Walks from -1 up to, but not including, 14, which takes 15 steps. A NextMoment that skipped a
  // code would give a smaller count.
  for (TEvaluationMoment m = AMemberAttributes::NotDefinedDemand; m < AMemberAttributes::NotDefined; m = NextMoment(m))
    ++steps;
  EXPECT_EQ(steps, 15);
}

// Only a cast can make a code outside its table; the names refuse it.
TEST(MemberAttributes, CastCodesOutsideTheTablesThrow) {
  // 15 and -2 are the first codes above and below the moments, so an off-by-one in either bound
  // shows up here.
  EXPECT_THROW(GetEvaluationMomentName(static_cast<TEvaluationMoment>(15)), std::out_of_range);
  EXPECT_THROW(GetEvaluationMomentName(static_cast<TEvaluationMoment>(-2)), std::out_of_range);
  EXPECT_THROW(GetAppearanceName(static_cast<TObjectAppearanceState>(6)), std::out_of_range);
  EXPECT_THROW(GetInitialisationName(static_cast<TInitialisation>(3)), std::out_of_range);
}

TEST(MemberAttributes, SettersChangeOnlyTheirParts) {
  AMemberAttributes attributes(AMemberAttributes::Obligatory, AMemberAttributes::PosVar, AMemberAttributes::Normal);
  // The constructor with three arguments leaves the description empty; in this test it is
  // SetAppearance that fills it.
  EXPECT_EQ(attributes.GetDescription(), "");
  attributes.SetAppearance(AMemberAttributes::Deprecated, "use Pos instead");
  EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Obligatory);
  EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::PosVar);
  EXPECT_EQ(attributes.GetAppearance(), AMemberAttributes::Deprecated);
  EXPECT_EQ(attributes.GetDescription(), "use Pos instead");
  // The description was stored together with the appearance, and it must survive changes to the
  // other two parts.
  attributes.SetInitialisation(AMemberAttributes::Denied);
  attributes.SetEvalMoment(AMemberAttributes::RuntimeVar);
  EXPECT_EQ(attributes.GetInitialisation(), AMemberAttributes::Denied);
  EXPECT_EQ(attributes.GetEvalMoment(), AMemberAttributes::RuntimeVar);
  EXPECT_EQ(attributes.GetDescription(), "use Pos instead");
}

}  // namespace
