// The logical functions bool, not, andfun and orfun over loaded models, and
// over data a model text cannot write (NaN, empty arrays, object pointers).

#include <gtest/gtest.h>

#include <cmath>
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

class FnLogical : public ::testing::TestWithParam<Case> {};

TEST_P(FnLogical, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

const Case kCases[] = {
    // One argument: truth per element, the argument's shape.
    {"VynInt r = bool(0.0);", "VynInt 0"},
    {"VynInt r = bool(-0.0);", "VynInt 0"},
    {"VynInt r = bool(2.5);", "VynInt 1"},
    {"VynInt r = bool({0, 3, -1});", "VynInt[3] {0, 1, 1}"},
    {"VynInt r = not({0, 3, -1});", "VynInt[3] {1, 0, 0}"},
    {"VynInt r = bool({{0.0, 1.0}, {2.0, 0.0}});", "VynInt[2][2] {{0, 1}, {1, 0}}"},
    {"VynInt r = bool(\"\");", "VynInt 0"},
    {"VynInt r = bool(\"a\");", "VynInt 1"},
    {"VynInt r = not(\"a\");", "VynInt 0"},
    {"VynInt r = bool(On);", "VynInt 1"},
    {"VynInt r = not(Off);", "VynInt 1"},
    // An enumeration that is no switch counts by its state's value.
    {"VynInt r = bool(DecimalNumber);", "VynInt 0"},
    {"VynInt r = bool(CompactNumber);", "VynInt 1"},
    {"VynFolder F = {}; VynObjectPtr p = &F; VynInt r = not(p);", "VynInt 0"},
    {"VynFolder F = {}; VynObjectPtr p = &F; VynInt r = bool(p);", "VynInt 1"},
    // Two arguments: a single element repeats, else the smaller count wins.
    {"VynInt r = andfun({1, 1, 1}, {1, 0});", "VynInt[2] {1, 0}"},
    {"VynInt r = andfun({1, 0}, {1, 1, 1});", "VynInt[2] {1, 0}"},
    {"VynInt r = andfun({1, 0, 1}, 1);", "VynInt[3] {1, 0, 1}"},
    {"VynInt r = orfun(0, {0, 2});", "VynInt[2] {0, 1}"},
    {"VynInt r = andfun(1, {1});", "VynInt 1"},
    {"VynInt r = andfun({1}, 1);", "VynInt[1] {1}"},
    {"VynInt r = andfun({{1, 0, 1}, {1, 1, 0}}, {{1, 1}, {1, 1}, {0, 0}});", "VynInt[3][2] {{1, 0}, {1, 1}, {0, 0}}"},
    // Float and Int pair in either order, each tested by its own type.
    {"VynInt r = andfun(1, 2.5);", "VynInt 1"},
    {"VynInt r = orfun(0, 0.0);", "VynInt 0"},
    {"VynInt r = orfun(0.5, 0);", "VynInt 1"},
    {"VynInt r = andfun(-0.0, 1);", "VynInt 0"},
    {"VynInt r = orfun(On, Off);", "VynInt 1"},
    {"VynInt r = andfun(On, Off);", "VynInt 0"},
    // The first element decides alone where it can.
    {"VynInt r = andfun({0, 0, 1}, {1, 0, 0});", "VynInt[3] {0, 0, 0}"},
    {"VynInt r = orfun({1, 1, 0}, {0, 1, 0});", "VynInt[3] {1, 1, 0}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnLogical, ::testing::ValuesIn(kCases));

TEST(FnLogicalData, NaNIsTrueAndSignedZeroFalse) {
  fntest::FnModel model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto values = MakeData<AFloatData, double>({4}, {nan, -0.0, 0.0, -1.0});
  EXPECT_EQ(fntest::Call("bool", {values.get()}), "VynInt[4] {1, 0, 0, 1}");
  EXPECT_EQ(fntest::Call("not", {values.get()}), "VynInt[4] {0, 1, 1, 0}");
  auto one = MakeData<AIntData, int32_t>({}, {1});
  EXPECT_EQ(fntest::Call("andfun", {values.get(), one.get()}), "VynInt[4] {1, 0, 0, 1}");
  EXPECT_EQ(fntest::Call("orfun", {one.get(), values.get()}), "VynInt[4] {1, 1, 1, 1}");
}

TEST(FnLogicalData, EmptyArgumentsGiveEmptyResultsOfTheirShape) {
  fntest::FnModel model;
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  auto one = MakeData<AIntData, int32_t>({}, {1});
  auto two = MakeData<AIntData, int32_t>({2}, {1, 1});
  EXPECT_EQ(fntest::Call("not", {empty.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("andfun", {one.get(), empty.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("andfun", {empty.get(), one.get()}), "VynInt[0] ");
  EXPECT_EQ(fntest::Call("orfun", {empty.get(), two.get()}), "VynInt[0] ");
}

TEST(FnLogicalData, PointerToNoObjectIsFalse) {
  fntest::FnModel model;
  auto none = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{}});
  EXPECT_EQ(fntest::Call("not", {none.get()}), "VynInt 1");
  EXPECT_EQ(fntest::Call("bool", {none.get()}), "VynInt 0");
}

}  // namespace
