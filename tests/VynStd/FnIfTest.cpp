// The conditional iffun: the three-way pairing of condition and results.

#include <gtest/gtest.h>

#include <limits>

#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// Evaluates iffun and compares the printed result, type and shape included. The table goes through
// script text, where a model is loaded and r is read back. The tests after it build the arguments
// directly and use fntest::Call, which lets them pass NaN and empty arrays. Those arguments are
// handed over as raw pointers, so the objects made by MakeData must outlive the call.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnIf : public ::testing::TestWithParam<Case> {};

TEST_P(FnIf, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// A scalar condition picks one result whole, with that result's own shape, so the unused one may
// differ in length. An array condition selects element by element: single values repeat, and
// otherwise the shortest argument sets the length. For example {0, 1} with 7 and {4, 5, 6} gives
// {4, 7}.
const Case kCases[] = {
    {"VynFloat r = iffun(1, 10.0, 20.0);", "VynFloat 10.0"},
    {"VynFloat r = iffun(0, 10.0, 20.0);", "VynFloat 20.0"},
    {"VynInt r = iffun({1, 0, 1}, {1, 2, 3}, {4, 5, 6});", "VynInt[3] {1, 5, 3}"},
    {"VynInt r = iffun({1, 0, 1}, 7, 8);", "VynInt[3] {7, 8, 7}"},
    {"VynInt r = iffun({1}, 7, 8);", "VynInt[1] {7}"},
    {"VynInt r = iffun(1, 7, 8);", "VynInt 7"},
    {"VynFloat r = iffun(1, {1.0, 2.0, 3.0}, 0.0);", "VynFloat[3] {1.0, 2.0, 3.0}"},
    {"VynFloat r = iffun(0, {1.0, 2.0, 3.0}, 0.0);", "VynFloat 0.0"},
    {"VynInt r = iffun(1, {1, 2, 3, 4}, {5, 6});", "VynInt[4] {1, 2, 3, 4}"},
    {"VynInt r = iffun(0, {1, 2, 3, 4}, {5, 6});", "VynInt[2] {5, 6}"},
    {"VynInt r = iffun({1, 0}, {1, 2, 3}, {4, 5, 6});", "VynInt[2] {1, 5}"},
    {"VynInt r = iffun({1, 0, 1, 1}, {1, 2, 3}, {4, 5, 6});", "VynInt[3] {1, 5, 3}"},
    {"VynInt r = iffun({1, 0, 1}, {1, 2}, {4, 5, 6});", "VynInt[2] {1, 5}"},
    {"VynInt r = iffun({0, 1}, 7, {4, 5, 6});", "VynInt[2] {4, 7}"},
    {"VynInt r = iffun({{1, 0}, {0, 1}}, 1, 0);", "VynInt[2][2] {{1, 0}, {0, 1}}"},
    // Float, Int and enumeration conditions; -0.0 is false.
    {"VynInt r = iffun(-0.0, 1, 2);", "VynInt 2"},
    {"VynInt r = iffun(0.5, 1, 2);", "VynInt 1"},
    {"VynInt r = iffun(On, 1, 2);", "VynInt 1"},
    {"VynInt r = iffun(Off, 1, 2);", "VynInt 2"},
    {"VynInt r = iffun(DecimalNumber, 1, 2);", "VynInt 2"},
    {"VynInt r = iffun(ScientificNumber, 1, 2);", "VynInt 1"},
    // String and enumeration results keep the selected elements.
    {"VynString r = iffun({1, 0}, \"a\", \"b\");", "VynString[2] {\"a\", \"b\"}"},
    {"VynInt r = eqfun(iffun({0, 1}, On, Off), {Off, On});", "VynInt[2] {1, 1}"},
    {"VynSwitch r = iffun({0, 1}, On, Off);", "VynEnum[2] {Off, On}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnIf, ::testing::ValuesIn(kCases));

TEST(FnIfData, NaNSelectsTheFirstResult) {
  fntest::FnModel model;
  // NaN does not compare equal to zero, so it counts as true and selects 1, while 0.0 selects 2.
  auto condition = MakeData<AFloatData, double>({2}, {std::numeric_limits<double>::quiet_NaN(), 0.0});
  auto first = MakeData<AIntData, int32_t>({}, {1});
  auto second = MakeData<AIntData, int32_t>({}, {2});
  EXPECT_EQ(fntest::Call("iffun", {condition.get(), first.get(), second.get()}), "VynInt[2] {1, 2}");
}

TEST(FnIfData, AnEmptyArgumentGivesNoElementsAndNoShape) {
  fntest::FnModel model;
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  auto one = MakeData<AIntData, int32_t>({}, {1});
  auto three = MakeData<AIntData, int32_t>({3}, {1, 2, 3});
  // Shape {0} means an array without elements, whereas {} is a scalar. The empty argument takes
  // each of the three positions in turn, and the expected text ends in a blank with no braces.
  EXPECT_EQ(fntest::Call("iffun", {empty.get(), one.get(), three.get()}), "VynInt[Undefined] ");
  EXPECT_EQ(fntest::Call("iffun", {one.get(), empty.get(), three.get()}), "VynInt[Undefined] ");
  EXPECT_EQ(fntest::Call("iffun", {three.get(), three.get(), empty.get()}), "VynInt[Undefined] ");
}

}  // namespace
