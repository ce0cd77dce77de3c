// The vector reductions: results along the last dimension for Float and Int
// data of several shapes, the section integral's pairing of abscissae, and
// the calls they refuse with their exact messages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

using Case = fntest::ResultCase;
using fntest::ResultOf;

// Adds nothing to ResultTable but a suite name of its own; the comparison of a row is CheckRow's.
class FnVec : public fntest::ResultTable {};

TEST_P(FnVec, GivesTheExpectedData) { CheckRow(); }

// Adjacent string literals are joined by the compiler, so M22 and F23 can stand in the middle of a
// declaration.
#define M22 "{{1, 2}, {3, 4}}"
// The second row mixes signs: its sum is -9.5, its product (-2)(-8)(0.5) = 8, its maximum 0.5 at
// index 2 and its minimum -8 at index 1.
#define F23 "{{1.0, 5.0, 3.0}, {-2.0, -8.0, 0.5}}"

// An Int result no Int holds: the function's value is refused, naming the range.
#define INT_RANGE(function)                                                       \
  "ERROR: ERROR(OBJ6) :     :   '" function "'  :  Numerical value of '" function \
  "' is out of range :  "                                                         \
  "[-2147483648..2147483647]\n"

// The Int range applies to the final result, not to the steps: 2147483647 + 1 - 2 passes through
// 2147483648 yet gives 2147483646, and 65536 * 32768 * -1 gives -2147483648, while 65536 * -32768
// * -1 ends at 2147483648 and is refused. Ties go to the first position, so argmax({3, 7, 7}) is
// 1, and argfind gives -1 where nothing matches. In the norm of {50000, 0} the square, 2500000000,
// exceeds an Int. Abscissae beyond the row's length are ignored, like the 10 in {0, 1, 2, 10}.
const Case kCases[] = {
    {"VynInt r = sum({1, 2, 3});", "VynInt 6"},
    {"VynInt r = sum(" M22 ");", "VynInt[2] {3, 7}"},
    {"VynInt r = sum(5);", "VynInt 5"},
    {"VynFloat r = sum(" F23 ");", "VynFloat[2] {9.0, -9.5}"},
    {"VynInt r = sum({{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}});", "VynInt[2][2] {{3, 7}, {11, 15}}"},
    {"VynInt r = sum({2147483647, 1});", INT_RANGE("sum")},
    {"VynInt r = sum({{2147483647, 1, -2}, {-2147483647, -1, 0}});", "VynInt[2] {2147483646, -2147483648}"},
    {"VynInt r = prod(" M22 ");", "VynInt[2] {2, 12}"},
    {"VynInt r = prod({65536, 65536});", INT_RANGE("prod")},
    {"VynInt r = prod({{65536, 32768, -1}, {65536, 65536, 0}});", "VynInt[2] {-2147483648, 0}"},
    {"VynInt r = prod({65536, -32768, -1});", INT_RANGE("prod")},
    {"VynFloat r = prod(" F23 ");", "VynFloat[2] {15.0, 8.0}"},
    {"VynFloat r = max(" F23 ");", "VynFloat[2] {5.0, 0.5}"},
    {"VynInt r = max({{3, 7, 7}});", "VynInt[1] {7}"},
    {"VynFloat r = min(" F23 ");", "VynFloat[2] {1.0, -8.0}"},
    {"VynInt r = min(-4);", "VynInt -4"},
    {"VynFloat r = mean({1, 2});", "VynFloat 1.5"},
    {"VynFloat r = mean(" F23 ");", "VynFloat[2] {3.0, -3.1666666666666665}"},
    {"VynInt r = argmax({3, 7, 7});", "VynInt 1"},
    {"VynInt r = argmin({2, 1, 1});", "VynInt 1"},
    {"VynInt r = argmax(4.0);", "VynInt 0"},
    {"VynInt r = argmax(" F23 ");", "VynInt[2] {1, 2}"},
    {"VynInt r = argmin(" F23 ");", "VynInt[2] {0, 1}"},
    {"VynInt r = argfind({1, 2, 3, 2}, 2);", "VynInt 1"},
    {"VynInt r = argfind({1, 2, 3, 2}, 5);", "VynInt -1"},
    {"VynInt r = argfind({{1, 2}, {2, 2}, {3, 4}}, 2);", "VynInt[3] {1, 0, -1}"},
    {"VynInt r = argfind({-0.0, 1.0}, 0.0);", "VynInt 0"},
    {"VynInt r = argfind({\"Abc\", \"abc\", \"ab\"}, \"abc\");", "VynInt 1"},
    {"VynInt r = argfind({\"ABC\", \"ab\"}, \"abc\");", "VynInt -1"},
    {"VynFloat r = vnorm({3, 4});", "VynFloat 5.0"},
    {"VynFloat r = vnorm({3.0, 4.0}, 1);", "VynFloat 7.0"},
    {"VynFloat r = vnorm({3.0, 4.0}, 2);", "VynFloat 5.0"},
    {"VynFloat r = vnorm({3.0, 4.0}, 2.0);", "VynFloat 5.0"},
    {"VynFloat r = vnorm({{3, 4}, {6, 8}}, 2);", "VynFloat[2] {5.0, 10.0}"},
    {"VynFloat r = vnorm({50000, 0});", "VynFloat 50000.0"},
    {"VynFloat r = secint({1, 1, 1}, {0, 1, 3});", "VynFloat 3.0"},
    {"VynFloat r = secint({0.0, 2.0}, {0.0, 1.0});", "VynFloat 1.0"},
    {"VynFloat r = secint({{1.0, 1.0, 1.0}, {0.0, 1.0, 2.0}}, {0, 1, 2, 10});", "VynFloat[2] {2.0, 2.0}"},
    {"VynFloat r = secint({{1, 1, 1}, {0, 1, 2}}, {{0.0, 1.0, 2.0}, {0.0, 2.0, 4.0}});", "VynFloat[2] {2.0, 4.0}"},
    {"VynFloat r = secint({1.0, 1.0}, {1, 0});", "VynFloat -1.0"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FnVec, ::testing::ValuesIn(kCases));
#undef INT_RANGE

TEST(FnVecData, NaNsFollowTheComparisons) {
  fntest::FnModel model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto first = MakeData<AFloatData, double>({3}, {nan, 1.0, 2.0});
  auto later = MakeData<AFloatData, double>({3}, {1.0, nan, 2.0});
  // Both results fit a search that starts at element 0 and moves on a strict comparison, which is
  // false when either side is NaN. Nothing is greater than NaN, so index 0 stays; in {1, NaN, 2}
  // the NaN is passed over and 2 > 1 moves the result to index 2.
  EXPECT_EQ(fntest::Call("argmax", {first.get()}), "VynInt 0");
  EXPECT_EQ(fntest::Call("argmax", {later.get()}), "VynInt 2");
  EXPECT_EQ(fntest::Call("max", {later.get()}), "VynFloat 2.0");
  auto nanValue = MakeData<AFloatData, double>({}, {nan});
  // NaN is unequal to itself, so searching for it finds nothing even though element 0 is NaN.
  EXPECT_EQ(fntest::Call("argfind", {first.get(), nanValue.get()}), "VynInt -1");
  auto* max = dynamic_cast<VynFunction*>(::GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("max")));
  // A NaN at the start stays the maximum. It is read from the result's elements and tested with
  // isnan, as an equality check against NaN would fail.
  EXPECT_TRUE(std::isnan(*static_cast<const double*>(max->Evaluate(nullptr, {first.get()})->GetElements())));
}

// Every reduction refuses a first argument without elements with the text
// of an argument list that matches no signature (a direct call has no call
// expression, hence the empty names).
TEST(FnVecData, EmptyArgumentsAreUnsupported) {
  fntest::FnModel model;
  auto empty = MakeData<AFloatData, double>({0}, {});
  // Two rows of length zero: the outer dimension is not empty, yet there is no element to reduce,
  // and the refusal names the shape as VynFloat[2][0].
  auto emptyRows = MakeData<AFloatData, double>({2, 0}, {});
  auto x = MakeData<AFloatData, double>({2}, {0.0, 1.0});
  // Serves as the order of the norm for vnorm and as the value looked for by argfind; it fits
  // both, so the refusal comes from the empty argument.
  auto p = MakeData<AFloatData, double>({}, {2.0});
  // The complete text is pinned for sum alone; the loop below compares beginnings, because the
  // list of supported uses differs from function to function.
  EXPECT_EQ(fntest::Call("sum", {empty.get()}),
            "ERROR: ''  :  Illegal function argument list ''('VynFloat[0]').\nSupported function use : \n"
            "        sum ( VynFloat[Undefined] Arg )\n        sum ( VynInt[Undefined] Arg )\n");
  const std::string refused = "ERROR: ''  :  Illegal function argument list ''(";
  for (const char* name : {"sum", "prod", "max", "min", "mean", "argmax", "argmin", "vnorm"}) {
    EXPECT_EQ(fntest::Call(name, {empty.get()}).rfind(refused + "'VynFloat[0]').", 0), 0u) << name;
    EXPECT_EQ(fntest::Call(name, {emptyRows.get()}).rfind(refused + "'VynFloat[2][0]').", 0), 0u) << name;
  }
  EXPECT_EQ(fntest::Call("vnorm", {empty.get(), p.get()}).rfind(refused, 0), 0u);
  EXPECT_EQ(fntest::Call("argfind", {empty.get(), p.get()}).rfind(refused, 0), 0u);
  EXPECT_EQ(fntest::Call("secint", {empty.get(), x.get()}).rfind(refused, 0), 0u);
  // Empty abscissae are refused in the same way as empty samples.
  EXPECT_EQ(fntest::Call("secint", {x.get(), empty.get()}).rfind(refused, 0), 0u);
}

TEST(FnVecData, RefusedCallsPrintTheirMessage) {
  // The searched value must have the element type of the array: an Int is not converted to look
  // through Float data, whereas the second argument of vnorm takes either type.
  EXPECT_EQ(ResultOf("VynInt r = argfind({1.0, 2.0}, 2);"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'argfind'  :  Illegal function argument list "
            "'argfind'('VynFloat[2]','VynInt').\n"
            "Supported function use : \n"
            "        argfind ( VynFloat[Undefined] Arg1, VynFloatVar Arg2 )\n"
            "        argfind ( VynInt[Undefined] Arg1, VynIntVar Arg2 )\n"
            "        argfind ( VynString[Undefined] Arg1, VynStringVar Arg2 )\n"
            "\n");
  // An array of one element does not count as a single value, so {2} matches none of the
  // signatures although its element type is right.
  EXPECT_EQ(ResultOf("VynInt r = argfind({1, 2}, {2});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'argfind'  :  Illegal function argument list "
            "'argfind'('VynInt[2]','VynInt[1]').\n"
            "Supported function use : \n"
            "        argfind ( VynFloat[Undefined] Arg1, VynFloatVar Arg2 )\n"
            "        argfind ( VynInt[Undefined] Arg1, VynIntVar Arg2 )\n"
            "        argfind ( VynString[Undefined] Arg1, VynStringVar Arg2 )\n"
            "\n");
  EXPECT_EQ(ResultOf("VynFloat r = vnorm({1.0, 2.0}, {2.0});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'vnorm'  :  Illegal function argument list "
            "'vnorm'('VynFloat[2]','VynFloat[1]').\n"
            "Supported function use : \n"
            "        vnorm ( VynFloat[Undefined] Arg )\n"
            "        vnorm ( VynInt[Undefined] Arg )\n"
            "        vnorm ( VynFloat[Undefined] Arg1, VynVar Arg2 )\n"
            "        vnorm ( VynFloat[Undefined] Arg1, VynIntVar Arg2 )\n"
            "        vnorm ( VynInt[Undefined] Arg1, VynVar Arg2 )\n"
            "        vnorm ( VynInt[Undefined] Arg1, VynIntVar Arg2 )\n"
            "\n");
  EXPECT_EQ(ResultOf("VynFloat r = sum(\"a\");"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'sum'  :  Illegal function argument list 'sum'('VynString').\n"
            "Supported function use : \n"
            "        sum ( VynFloat[Undefined] Arg )\n"
            "        sum ( VynInt[Undefined] Arg )\n"
            "\n");
}

// The section integral's shape errors, and a row of a single sample, which
// has no interval: an error of argument 1 instead of a read past the row.
TEST(FnVecData, SectionIntegralShapesPrintTheirMessage) {
  // The integral is a sum of trapezoids: samples {1, 1, 1} at {0, 1, 3} give 1 + 2 = 3, and
  // falling abscissae count negative. A single number has no dimension to integrate along, so
  // argument 1 is named as wrong here and in the next call, whatever the shape of argument 2.
  EXPECT_EQ(ResultOf("VynFloat r = secint(1.0, {0.0, 1.0});"),
            "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument "
            "number 1. Expected dimensions  :  'VynFloat'\n");
  EXPECT_EQ(ResultOf("VynFloat r = secint(1.0, {{0.0, 1.0}});"),
            "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument "
            "number 1. Expected dimensions  :  'VynFloat'\n");
  EXPECT_EQ(ResultOf("VynFloat r = secint({1.0, 2.0, 3.0}, {0.0, 1.0});"),
            "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument "
            "number 2. Expected dimensions  :  'VynFloat[3]',  'VynFloat[3]'\n");
  // One row of abscissae wrapped in a second dimension is not spread over both sample rows. It has
  // to be a plain list, shared by the rows, or have a row for each of them.
  EXPECT_EQ(ResultOf("VynFloat r = secint({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}}, {{0.0, 1.0, 2.0}});"),
            "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument "
            "number 2. Expected dimensions  :  'VynFloat[2][3]',  'VynFloat[3]'\n");
  // A third dimension in the abscissae is refused even where the first two, {2, 3}, fit the
  // samples.
  EXPECT_EQ(
      ResultOf(
          "VynFloat r = secint({{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}}, {{{0.0}, {1.0}, {2.0}}, {{0.0}, {1.0}, {2.0}}});"),
      "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument number "
      "2. Expected dimensions  :  'VynFloat[2][3]',  'VynFloat[3]'\n");
  EXPECT_EQ(ResultOf("VynFloat r = secint({{1.0}, {2.0}}, {0.0, 1.0});"),
            "ERROR: ERROR(SCR.EXP.FUN1) :   <model>(2)  :   Wrong dimensionality or dimensions of function argument "
            "number 1. The section integral needs at least two samples along the last dimension.\n");
}

}  // namespace
