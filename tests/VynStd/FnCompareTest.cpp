// The comparison functions: pairing, Int/Float mixing, IEEE rules, strings,
// enumerations and object pointers by complete name.

#include <gtest/gtest.h>

#include <limits>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

struct Case {
  const char* declarations;
  const char* expected;
};

class FnCompare : public ::testing::TestWithParam<Case> {};

TEST_P(FnCompare, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// The answers are Ints for every argument type. A single element is paired with each element of
// the other side; otherwise the shorter side sets the count, so 3 against 5 gives 3. The 2x3 array
// against 6 elements takes the shape of the second argument, [6]. Between two single elements the
// first gives the shape: {1} with 1 is [1], 1 with {1} is a scalar. On equals ScientificNumber, so
// enumerations are not compared by name.
const Case kCases[] = {
    {"VynInt r = gtfun(2.5, 2);", "VynInt 1"},
    {"VynInt r = eqfun(3, 3.0);", "VynInt 1"},
    {"VynInt r = gtfun({1, 5, 3}, 2);", "VynInt[3] {0, 1, 1}"},
    {"VynInt r = ltfun(2, {1, 5, 3});", "VynInt[3] {0, 1, 1}"},
    {"VynInt r = eqfun({1}, 1);", "VynInt[1] {1}"},
    {"VynInt r = eqfun(1, {1});", "VynInt 1"},
    {"VynInt r = ltfun({1, 2, 3}, {2, 2, 2, 2, 2});", "VynInt[3] {1, 0, 0}"},
    {"VynInt r = ltfun({2, 2, 2, 2, 2}, {1, 2, 3});", "VynInt[3] {0, 0, 1}"},
    {"VynInt r = eqfun({{1, 2, 3}, {4, 5, 6}}, {1, 2, 0, 4, 0, 6});", "VynInt[6] {1, 1, 0, 1, 0, 1}"},
    {"VynInt r = lteqfun({1.0, 2.0}, {1, 1});", "VynInt[2] {1, 0}"},
    {"VynInt r = gteqfun({1, 2}, {1.5, 1.5});", "VynInt[2] {0, 1}"},
    {"VynInt r = neqfun({1, 2}, {1, 3});", "VynInt[2] {0, 1}"},
    {"VynInt r = eqfun(-0.0, 0.0);", "VynInt 1"},
    {"VynInt r = ltfun(-0.0, 0.0);", "VynInt 0"},
    {"VynInt r = lteqfun(-0.0, 0.0);", "VynInt 1"},
    {"VynInt r = eqfun({\"a\", \"A\", \"\"}, {\"a\", \"a\", \"\"});", "VynInt[3] {1, 0, 1}"},
    {"VynInt r = neqfun(\"abc\", \"abd\");", "VynInt 1"},
    {"VynInt r = eqfun(On, On);", "VynInt 1"},
    {"VynInt r = eqfun(On, ScientificNumber);", "VynInt 1"},
    {"VynInt r = neqfun(Off, CompactNumber);", "VynInt 1"},
    {"VynFolder A = {}; VynFolder B = {}; VynObjectPtr p = &A; VynObjectPtr q = &A; VynInt r = eqfun(p, q);",
     "VynInt 1"},
    {"VynFolder A = {}; VynFolder B = {}; VynInt r = eqfun({&A, &B}, &A);", "VynInt[2] {1, 0}"},
    {"VynFolder A = {}; VynFolder B = {}; VynInt r = neqfun({&A, &B}, {&B, &B});", "VynInt[2] {1, 0}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnCompare, ::testing::ValuesIn(kCases));

// Each function gets the same data object twice, so an equality shortcut on the address would
// show. lteqfun cannot be the negation of gtfun: that would give 1 for NaN, where 0 is due.
TEST(FnCompareData, NaNIsUnorderedAndUnequal) {
  fntest::FnModel model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto a = MakeData<AFloatData, double>({}, {nan});
  struct Expect {
    const char* function;
    const char* result;
  };
  for (const Expect& e : {Expect{"eqfun", "VynInt 0"}, Expect{"neqfun", "VynInt 1"}, Expect{"ltfun", "VynInt 0"},
                          Expect{"lteqfun", "VynInt 0"}, Expect{"gtfun", "VynInt 0"}, Expect{"gteqfun", "VynInt 0"}})
    EXPECT_EQ(fntest::Call(e.function, {a.get(), a.get()}), e.result) << e.function;
}

// One element against none is stretched to no element at all, whichever side is empty. Of two
// empty arguments the second gives the shape, here [0][2].
TEST(FnCompareData, EmptyArgumentsGiveEmptyResultsOfTheirShape) {
  fntest::FnModel model;
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  auto empty2 = MakeData<AIntData, int32_t>({0, 2}, {});
  auto one = MakeData<AIntData, int32_t>({}, {1});
  EXPECT_EQ(fntest::Call("eqfun", {empty.get(), one.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("eqfun", {one.get(), empty.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("eqfun", {empty.get(), empty2.get()}), "VynInt[0][2] ");
}

TEST(FnCompareData, PointersToNoObjectAreEqualToEachOtherOnly) {
  fntest::FnModel model;
  auto none = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{}});
  // The global root serves as a real object to point at. It comes from the model, which must
  // therefore outlive this data.
  auto some = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{model.GetGlobalRoot(), nullptr}});
  // A null pointer has no object whose name could be read, so these pairs have to be decided
  // without one.
  EXPECT_EQ(fntest::Call("eqfun", {none.get(), none.get()}), "VynInt 1");
  EXPECT_EQ(fntest::Call("eqfun", {none.get(), some.get()}), "VynInt 0");
  EXPECT_EQ(fntest::Call("neqfun", {some.get(), none.get()}), "VynInt 1");
}

}  // namespace
