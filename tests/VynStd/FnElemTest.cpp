// The element-wise functions: one-argument functions on Float and Int data
// of several shapes, the two-argument functions with their shape rule, the
// Int conversion, and the calls they refuse.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "VynScript/Parser/TypedData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "VynStd/FnElem.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

using Case = fntest::ResultCase;
using fntest::ResultOf;

// Both tables below run through this one fixture; a row is script declarations and the text of the
// value or error they lead to.
class FnElem : public fntest::ResultTable {};

TEST_P(FnElem, GivesTheExpectedData) { CheckRow(); }

// The result keeps the shape of the argument. sqrt and its like turn Int data into Float, abs
// keeps the type, and ceil, floor and round give Int. round takes halves away from zero: 2.5 gives
// 3 and -0.5 gives -1. The last rows sit at the ends of the Int range, where the result and not
// the argument has to fit: round(2147483647.4) is 2147483647.
const Case kOneArgument[] = {
    {"VynFloat r = sin({{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}});", "VynFloat[2][3] {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}"},
    {"VynFloat r = sin(0.0);", "VynFloat 0.0"},
    {"VynFloat r = cos({0, 0});", "VynFloat[2] {1.0, 1.0}"},
    {"VynFloat r = sqrt(4);", "VynFloat 2.0"},
    {"VynFloat r = sqrt({{{4.0}, {9.0}}, {{16.0}, {0.25}}});", "VynFloat[2][2][1] {{{2.0}, {3.0}}, {{4.0}, {0.5}}}"},
    {"VynFloat r = exp({0});", "VynFloat[1] {1.0}"},
    {"VynFloat r = log10({1, 100, 1000});", "VynFloat[3] {0.0, 2.0, 3.0}"},
    {"VynInt r = abs(-3);", "VynInt 3"},
    {"VynInt r = abs({{-1, 2}, {3, -4}});", "VynInt[2][2] {{1, 2}, {3, 4}}"},
    {"VynFloat r = abs(-0.5);", "VynFloat 0.5"},
    {"VynInt r = ceil(2.1);", "VynInt 3"},
    {"VynInt r = ceil(-2.1);", "VynInt -2"},
    {"VynInt r = floor(-2.1);", "VynInt -3"},
    {"VynInt r = floor(2.9);", "VynInt 2"},
    {"VynInt r = round({2.5, -2.5, -0.5, 0.5, 1.49});", "VynInt[5] {3, -3, -1, 1, 1}"},
    {"VynInt r = ceil(7);", "VynInt 7"},
    {"VynInt r = floor({7, -7});", "VynInt[2] {7, -7}"},
    {"VynInt r = round({{7}});", "VynInt[1][1] {{7}}"},
    {"VynInt r = round({2147483647.4, -2147483648.4});", "VynInt[2] {2147483647, -2147483648}"},
    {"VynInt r = floor({2147483647.5, -2147483648.0});", "VynInt[2] {2147483647, -2147483648}"},
    {"VynInt r = ceil({2147483647.0, -2147483648.5});", "VynInt[2] {2147483647, -2147483648}"},
};
INSTANTIATE_TEST_SUITE_P(OneArgument, FnElem, ::testing::ValuesIn(kOneArgument));

// An Int result no Int holds: the function's value is refused, naming the range.
#define INT_RANGE(function)                                                       \
  "ERROR: ERROR(OBJ6) :     :   '" function "'  :  Numerical value of '" function \
  "' is out of range :  "                                                         \
  "[-2147483648..2147483647]\n"

// Two Ints give an Int, and one Float makes the result Float. Int results outside the range are
// refused, not wrapped: 46340 * 46340 = 2147395600 fits, 65536 * 32768 = 2147483648 is one too
// many, and one such element refuses the whole call. Fractions are cut towards zero: div(-7, 2) is
// -3, pow(2, -1) is 0 and atan2(1, -1), about 2.36, is 2. When both sides hold one element the
// second gives the shape, so {3.0} with 2.0 is a scalar.
const Case kTwoArguments[] = {
    {"VynInt r = mult({1, 2, 3}, 2);", "VynInt[3] {2, 4, 6}"},
    {"VynFloat r = mult({1, 2, 3}, 2.0);", "VynFloat[3] {2.0, 4.0, 6.0}"},
    {"VynInt r = mult(2147483647, 2);", INT_RANGE("mult")},
    {"VynInt r = mult({46340, -65536}, {46340, 32768});", "VynInt[2] {2147395600, -2147483648}"},
    {"VynInt r = mult({1, 65536}, {1, 32768});", INT_RANGE("mult")},
    {"VynFloat r = mult({{1.0, 2.0}, {3.0, 4.0}}, {{1.0, 2.0}, {3.0, 4.0}});",
     "VynFloat[2][2] {{1.0, 4.0}, {9.0, 16.0}}"},
    {"VynInt r = div(7, 2);", "VynInt 3"},
    {"VynInt r = div(-7, 2);", "VynInt -3"},
    {"VynInt r = div({7, -7}, {-2, -2});", "VynInt[2] {-3, 3}"},
    {"VynFloat r = div(7.0, 2);", "VynFloat 3.5"},
    {"VynFloat r = div(12, {1.0, 2.0, 4.0});", "VynFloat[3] {12.0, 6.0, 3.0}"},
    {"VynFloat r = div({{2.0, 4.0}}, 2.0);", "VynFloat[1][2] {{1.0, 2.0}}"},
    {"VynInt r = pow(2, 10);", "VynInt 1024"},
    {"VynInt r = pow(2, -1);", "VynInt 0"},
    {"VynInt r = pow(2, 31);", INT_RANGE("pow")},
    {"VynInt r = pow(-2, 31);", "VynInt -2147483648"},
    {"VynInt r = pow(0, -1);", INT_RANGE("pow")},
    {"VynFloat r = pow(2.0, -1);", "VynFloat 0.5"},
    {"VynFloat r = pow({1, 2, 3}, 2.0);", "VynFloat[3] {1.0, 4.0, 9.0}"},
    {"VynInt r = atan2(1, -1);", "VynInt 2"},
    {"VynInt r = atan2(0, -1);", "VynInt 3"},
    {"VynInt r = atan2({1, -1}, {0, 0});", "VynInt[2] {1, -1}"},
    {"VynFloat r = mult({1.0, 2.0, 3.0}, 2.0);", "VynFloat[3] {2.0, 4.0, 6.0}"},
    {"VynFloat r = mult(2.0, {1.0, 2.0, 3.0});", "VynFloat[3] {2.0, 4.0, 6.0}"},
    {"VynFloat r = mult({3.0}, 2.0);", "VynFloat 6.0"},
    {"VynFloat r = mult(3.0, {2.0});", "VynFloat[1] {6.0}"},
};
INSTANTIATE_TEST_SUITE_P(TwoArguments, FnElem, ::testing::ValuesIn(kTwoArguments));
#undef INT_RANGE

// Truncation comes before the range test, so 2147483647.9 still fits as INT_MAX. INT_MIN stands
// for everything that does not fit, yet -2147483648.9 also truncates to it, so a caller cannot
// tell the two apart from the result alone.
TEST(FnElemConversion, IntOfDoubleTruncatesAndMarksWhatDoesNotFit) {
  fntest::FnModel model;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fnelem::IntOfDouble(-2.9), -2);
  EXPECT_EQ(fnelem::IntOfDouble(2147483647.9), INT_MAX);
  EXPECT_EQ(fnelem::IntOfDouble(-2147483648.9), INT_MIN);
  EXPECT_EQ(fnelem::IntOfDouble(2147483648.0), INT_MIN);
  EXPECT_EQ(fnelem::IntOfDouble(std::nan("")), INT_MIN);
  EXPECT_EQ(fnelem::IntOfDouble(inf), INT_MIN);
  EXPECT_EQ(fnelem::IntOfDouble(-inf), INT_MIN);
  // INT_MIN has no positive counterpart, so iabs hands it back negative; the script function abs
  // refuses this argument instead.
  EXPECT_EQ(fnelem::iabs(INT_MIN), INT_MIN);
  EXPECT_EQ(fnelem::iabs(-INT_MAX), INT_MAX);
  // Adding 0.5 to the largest double below 0.5 already gives 1.0.
  EXPECT_EQ(fnelem::intround(std::nextafter(0.5, 0.0)), 1);
  EXPECT_EQ(fnelem::intround(-std::nextafter(0.5, 0.0)), -1);
}

// The result data of a call of a global function (null when it threw).
const AData* CallData(const char* name, const std::vector<const AData*>& arguments) {
  // The lookup goes through the global root, so each test that calls this builds its FnModel
  // first. An unknown name, or a member that is no function, ends as null through the
  // dynamic_cast.
  auto* function = dynamic_cast<VynFunction*>(::GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(name)));
  return function ? function->Evaluate(nullptr, arguments) : nullptr;
}

// Copies the elements, so the vector does not depend on the data afterwards. The cast checks
// nothing: data must be Float data and not null, so the call that made it must have succeeded.
std::vector<double> FloatsOf(const AData* data) {
  const double* e = static_cast<const double*>(data->GetElements());
  return std::vector<double>(e, e + data->GetNumberOfElements());
}

// An element whose rounded value no Int holds (NaN and the infinities too)
// is an error naming the argument and the range it may take, where a
// conversion would give a made-up number.
TEST(FnElemData, RoundingOutsideTheIntRangeIsRefused) {
  fntest::FnModel model;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* function;
    double element;
    std::string range;
  };
  // The limits are printed to five digits and look alike, so the brackets tell the three functions
  // apart: round excludes both ends, ceil includes the upper one and floor the lower one.
  // 2147483647.5 is refused by round and ceil, which would give 2147483648, whereas floor accepts
  // it in the table of one-argument calls.
  const Case cases[] = {
      {"round", 3e9, "]-2.1475e+09..2.1475e+09["},           {"round", 2147483647.5, "]-2.1475e+09..2.1475e+09["},
      {"round", -2147483648.5, "]-2.1475e+09..2.1475e+09["}, {"round", nan, "]-2.1475e+09..2.1475e+09["},
      {"ceil", 2147483647.5, "]-2.1475e+09..2.1475e+09]"},   {"ceil", -inf, "]-2.1475e+09..2.1475e+09]"},
      {"floor", -2147483648.5, "[-2.1475e+09..2.1475e+09["}, {"floor", inf, "[-2.1475e+09..2.1475e+09["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.element));
    // The bad element follows a good one, so the check has to look past the first element.
    auto data = MakeData<AFloatData, double>({2}, {1.0, c.element});
    const std::string name = std::string("'") + c.function + "'";
    EXPECT_EQ(fntest::Call(c.function, {data.get()}), "ERROR: " + name +
                                                          "  :  Numerical value of argument'Arg' of function " + name +
                                                          " is out of range :  " + c.range);
  }
}

// The Int absolute value of -2147483648 does not exist: the argument is
// refused with the range it may take, in every element.
TEST(FnElemData, IntAbsOfTheLowestIntIsRefused) {
  fntest::FnModel model;
  auto data = MakeData<AIntData, int32_t>({3}, {3, INT_MIN, -4});
  EXPECT_EQ(fntest::Call("abs", {data.get()}),
            "ERROR: 'abs'  :  Numerical value of argument 'Arg' of function 'abs'('Arg') is out of range :  "
            "[-2147483647..2147483647]");
  // -2147483647 is the lowest Int that has an absolute value, so this pair is just accepted.
  auto lowest = MakeData<AIntData, int32_t>({2}, {-INT_MAX, INT_MAX});
  EXPECT_EQ(fntest::Call("abs", {lowest.get()}), "VynInt[2] {2147483647, 2147483647}");
}

TEST(FnElemData, SpecialValuesComeFromTheMathLibraryWithoutMessages) {
  fntest::FnModel model;
  const double inf = std::numeric_limits<double>::infinity();
  // Each check below reads an element at or beyond the edge of its function's domain: index 0 is
  // the 0.0 for log and log10, 1 the -1.0 for log and sqrt, 2 the 2.0 for acos, and 3 the 1000.0
  // whose exp overflows to infinity. These results come back as values and do not fail the call.
  auto values = MakeData<AFloatData, double>({2, 2}, {0.0, -1.0, 2.0, 1000.0});
  std::vector<double> log = FloatsOf(CallData("log", {values.get()}));
  EXPECT_EQ(log[0], -inf);
  EXPECT_TRUE(std::isnan(log[1]));
  EXPECT_TRUE(std::isnan(FloatsOf(CallData("sqrt", {values.get()}))[1]));
  EXPECT_TRUE(std::isnan(FloatsOf(CallData("acos", {values.get()}))[2]));
  EXPECT_EQ(FloatsOf(CallData("exp", {values.get()}))[3], inf);
  EXPECT_EQ(FloatsOf(CallData("log10", {values.get()}))[0], -inf);

  auto intMin = MakeData<AIntData, int32_t>({}, {INT_MIN});
  // No Int holds the absolute value of -2147483648: refused, not given back.
  EXPECT_EQ(fntest::Call("abs", {intMin.get()}),
            "ERROR: 'abs'  :  Numerical value of argument 'Arg' of function 'abs'('Arg') is out of range :  "
            "[-2147483647..2147483647]");
}

// Division by zero is an error between Ints; with Floats 1.0 / 0.0 is infinity and 0.0 / 0.0 is
// NaN.
TEST(FnElemData, FloatDivisionFollowsIeee) {
  fntest::FnModel model;
  auto a = MakeData<AFloatData, double>({2}, {1.0, 0.0});
  auto zero = MakeData<AFloatData, double>({}, {0.0});
  const std::vector<double> r = FloatsOf(CallData("div", {a.get(), zero.get()}));
  EXPECT_EQ(r[0], std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(r[1]));
  auto base = MakeData<AFloatData, double>({}, {-8.0});
  auto half = MakeData<AFloatData, double>({}, {0.5});
  EXPECT_TRUE(std::isnan(FloatsOf(CallData("pow", {base.get(), half.get()}))[0]));
  auto y = MakeData<AFloatData, double>({2}, {1.0, 0.0});
  auto x = MakeData<AFloatData, double>({}, {-1.0});
  const std::vector<double> angles = FloatsOf(CallData("atan2", {y.get(), x.get()}));
  // The signs of y and x choose the quadrant: the quotient -1 alone would give -pi/4, while (1,
  // -1) lies at 3 pi/4. EXPECT_DOUBLE_EQ leaves room for the rounding of these values.
  EXPECT_DOUBLE_EQ(angles[0], 3.0 * M_PI / 4.0);
  EXPECT_DOUBLE_EQ(angles[1], M_PI);
}

TEST(FnElemData, EmptyArgumentsGiveEmptyResultsOfTheirShape) {
  fntest::FnModel model;
  auto empty = MakeData<AFloatData, double>({0}, {});
  auto empty2 = MakeData<AIntData, int32_t>({2, 0}, {});
  auto one = MakeData<AFloatData, double>({}, {2.0});
  EXPECT_EQ(fntest::Call("sin", {empty.get()}), "VynFloat[0] ");
  EXPECT_EQ(fntest::Call("round", {empty2.get()}), "VynInt[2][0] ");
  EXPECT_EQ(fntest::Call("mult", {one.get(), empty.get()}), "VynFloat[0] ");
  // Both sides are empty, so the second gives the shape, and the Float on the left still makes the
  // result Float.
  EXPECT_EQ(fntest::Call("mult", {empty.get(), empty2.get()}), "VynFloat[2][0] ");
}

struct ErrorCase {
  const char* function;
  std::vector<int32_t> extents1;
  std::vector<int32_t> extents2;
};

// Calls whose shapes the rule refuses, and the empty first argument that
// has nothing to pair with the second.
TEST(FnElemData, ShapesOutsideTheRuleAreUnsupportedArgumentLists) {
  fntest::FnModel model;
  // An equal number of elements is not enough: {2, 2} against {4} is refused, though eqfun takes
  // an array pair of equal count and different shape. {3} against {0} and {0} against {3} fail as
  // well, since it takes a single element to be stretched.
  const ErrorCase cases[] = {
      {"mult", {3}, {2}}, {"mult", {2, 2}, {4}}, {"div", {3}, {0}}, {"pow", {3}, {3, 1}}, {"atan2", {0}, {3}},
  };
  for (const ErrorCase& c : cases) {
    // The values do not matter here, only the shapes; sixteen ones are enough for the largest of
    // them, which needs four.
    auto a = MakeData<AFloatData, double>(c.extents1, std::vector<double>(16, 1.0));
    auto b = MakeData<AFloatData, double>(c.extents2, std::vector<double>(16, 1.0));
    // rfind from position 0 tests for a beginning only; the argument types and the list of
    // supported uses come after it.
    EXPECT_EQ(fntest::Call(c.function, {a.get(), b.get()}).rfind("ERROR: ''  :  Illegal function argument list ''(", 0),
              0u)
        << c.function;
  }
}

TEST(FnElemData, RefusedCallsPrintTheirMessage) {
  // The types match the first supported use; it is the lengths 3 and 2 that do not pair, yet the
  // message has the same form as for a wrong type or a wrong number of arguments.
  EXPECT_EQ(ResultOf("VynFloat r = mult({1.0, 2.0, 3.0}, {1.0, 2.0});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'mult'  :  Illegal function argument list "
            "'mult'('VynFloat[3]','VynFloat[2]').\n"
            "Supported function use : \n"
            "        mult ( VynFloat[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"
            "        mult ( VynFloat[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "        mult ( VynInt[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"
            "        mult ( VynInt[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "\n");
  EXPECT_EQ(ResultOf("VynFloat r = sin(\"a\");"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'sin'  :  Illegal function argument list 'sin'('VynString').\n"
            "Supported function use : \n"
            "        sin ( VynFloat[Undefined] Arg )\n"
            "        sin ( VynInt[Undefined] Arg )\n"
            "\n");
  EXPECT_EQ(ResultOf("VynFloat r = sin(1.0, 2.0);"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'sin'  :  Illegal function argument list "
            "'sin'('VynFloat','VynFloat').\n"
            "Supported function use : \n"
            "        sin ( VynFloat[Undefined] Arg )\n"
            "        sin ( VynInt[Undefined] Arg )\n"
            "\n");
  EXPECT_EQ(ResultOf("VynFloat r = pow(1.0, 2.0, 3.0);"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'pow'  :  Illegal function argument list "
            "'pow'('VynFloat','VynFloat','VynFloat').\n"
            "Supported function use : \n"
            "        pow ( VynFloat[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"
            "        pow ( VynFloat[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "        pow ( VynInt[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"
            "        pow ( VynInt[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "\n");
}

// An Int division without a result is an error of the call, not a crash.
TEST(FnElemData, IntDivisionWithoutResultIsAnArgumentError) {
  // 4 / 2 would succeed; the zero in the second element alone refuses the whole call.
  EXPECT_EQ(ResultOf("VynInt r = div({4, 5}, {2, 0});"),
            "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'div' :  Argument no. 2 ('VynInt[2]') :  "
            "Integer division by zero.\n");
  // The subtraction builds the lowest Int without the literal 2147483648, which no Int holds.
  // Divided by -1 it would have to give that same number, so the call is refused.
  EXPECT_EQ(ResultOf("VynInt r = div(-2147483647 - 1, -1);"),
            "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'div' :  Argument no. 2 ('VynInt') :  "
            "Integer division overflow: -2147483648 divided by -1.\n");
  EXPECT_EQ(ResultOf("VynInt r = div(5, 0);"),
            "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'div' :  Argument no. 2 ('VynInt') :  "
            "Integer division by zero.\n");
}

}  // namespace
