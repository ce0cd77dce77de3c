// The assertion functions: results, which conditions fail, and what each
// kind reports.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// The length test must come first: with a shorter text the unsigned subtraction would wrap round
// and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Case {
  const char* declarations;
  const char* expected;
  const char* printed;  // the end of the printed message; "" for none
};

class FnAssert : public ::testing::TestWithParam<Case> {};

// The condition comes back unchanged whether it passes or fails; a failure shows in the printed
// text. Just the end of that text is compared, so the kind and the position in front of it are
// left to PrintTheirTypes.
TEST_P(FnAssert, ReturnsTheConditionAndReportsFailures) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
  const std::string printed = GetParam().printed;
  if (printed.empty())
    EXPECT_EQ(model.GetPrinted(), "");
  else
    EXPECT_TRUE(EndsWith(model.GetPrinted(), printed)) << model.GetPrinted();
}

// A condition fails as soon as one element is zero, an empty string or Off: {1, 0, 3} fails
// through its middle element, while -1.0 and " " pass.
const Case kCases[] = {
    {"VynInt r = assert(1);", "VynInt 1", ""},
    {"VynInt r = assert({1, 2, 3});", "VynInt[3] {1, 2, 3}", ""},
    {"VynFloat r = assert({0.5, -1.0});", "VynFloat[2] {0.5, -1.0}", ""},
    {"VynString r = assert(\" \");", "VynString \" \"", ""},
    {"VynSwitch r = assert(On);", "VynEnum On", ""},
    {"VynInt r = notice(1);", "VynInt 1", ""},
    {"VynInt r = expect({1, 0, 3});", "VynInt[3] {1, 0, 3}", "  :   r : 'expect' failed\n"},
    {"VynFloat r = warn(0.0, \"too small\");", "VynFloat 0.0", "  :   r : 'warn' triggered : too small\n"},
    {"VynString r = notice({\"a\", \"\"});", "VynString[2] {\"a\", \"\"}", "  :   r : 'notice' triggered\n"},
    {"VynSwitch r = warn(Off);", "VynEnum Off", "  :   r : 'warn' triggered\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnAssert, ::testing::ValuesIn(kCases));

TEST(FnAssertKinds, PrintTheirTypes) {
  struct Expect {
    const char* declarations;
    const char* printed;
  };
  for (const Expect& e : {Expect{"VynInt r = expect(0);", "ERROR(0) :   <model>(2)  :   r : 'expect' failed\n"},
                          Expect{"VynInt r = warn(0);", "WARNING(0) :   <model>(2)  :   r : 'warn' triggered\n"},
                          Expect{"VynInt r = notice(0);", "NOTICE(0) :   <model>(2)  :   r : 'notice' triggered\n"}}) {
    // A new model for each kind, so the text compared below holds one message.
    fntest::FnModel model;
    EXPECT_EQ(model.Result(e.declarations), "VynInt 0");
    EXPECT_EQ(model.GetPrinted(), e.printed);
  }
}

// Unlike the other three kinds, assert gives no value back on failure: its message ends the
// evaluation and takes the place of the result.
TEST(FnAssertKinds, AssertStopsTheEvaluationWithItsMessage) {
  fntest::FnModel model;
  const std::string result = model.Result("VynInt r = assert({1, 0, 3}, \"third\");");
  EXPECT_EQ(result, "ERROR: ERROR(0) :   <model>(2)  :   r : 'assert' failed : third\n");
  EXPECT_EQ(model.GetPrinted().find("assert failed"), std::string::npos);
}

// The test is a comparison with zero, not a look at the bits: NaN differs from zero and passes,
// -0.0 equals zero and fails. An empty array has no element that could fail, so it passes and
// keeps its shape.
TEST(FnAssertData, NaNPassesAndNegativeZeroFails) {
  fntest::FnModel model;
  auto nan = MakeData<AFloatData, double>({}, {std::numeric_limits<double>::quiet_NaN()});
  auto zero = MakeData<AFloatData, double>({}, {-0.0});
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  EXPECT_EQ(fntest::Call("assert", {nan.get()}), "VynFloat nan");
  EXPECT_EQ(fntest::Call("assert", {zero.get()}), "ERROR: 'assert' failed");
  EXPECT_EQ(fntest::Call("assert", {empty.get()}), "VynInt[0] ");
}

}  // namespace
