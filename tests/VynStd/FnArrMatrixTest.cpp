// "eye", "ones" and "zeros": matrices of given sizes and the count checks.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

// Results and refusals share this table and are both compared whole, so a refusal row must match
// its complete message, final line break included.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrMatrix : public ::testing::TestWithParam<Case> {};

TEST_P(FnArrMatrix, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// The message is put together by joining adjacent string literals, so the arguments must be
// literals themselves. The macro supplies the outer quotes of the list; a list of two names brings
// the inner ones along, as in nRows','nCols, which becomes ('nRows','nCols').
#define RANGE(argument, function, list, range)                                                                        \
  "ERROR: ERROR(OBJ6) :     :   '" function "'  :  Numerical value of argument '" argument "' of function '" function \
  "'('" list "') is out of range :  " range "\n"

// The upper bounds come from the largest 32-bit count, 2147483647. 46340 squared is 2147395600 and
// fits, 46341 squared is 2147488281 and does not. With 65536 rows, 2147483647 / 65536 leaves 32767
// columns; with 2 rows it leaves 1073741823. 65536 * 65536 is 2^32, which would wrap to 0 in 32
// bits. Zero columns are accepted by eye with two arguments but refused by ones and zeros, and
// when both sizes are bad the rows are named.
const Case kCases[] = {
    {"VynFloat r = eye(3);", "VynFloat[3][3] {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}"},
    {"VynFloat r = eye(1);", "VynFloat[1][1] {{1.0}}"},
    {"VynFloat r = eye(2, 3);", "VynFloat[2][3] {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}"},
    {"VynFloat r = eye(3, 2);", "VynFloat[3][2] {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}}"},
    {"VynFloat r = eye(2, 0);", "VynFloat[2][0] "},
    {"VynFloat r = ones(2, 3);", "VynFloat[2][3] {{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}}"},
    {"VynFloat r = zeros(2, 3);", "VynFloat[2][3] {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}"},
    {"VynFloat r = ones(1, 1);", "VynFloat[1][1] {{1.0}}"},
    {"VynFloat r = zeros(1, 1);", "VynFloat[1][1] {{0.0}}"},
    {"VynFloat r = eye(0);", RANGE("NumberOfRows", "eye", "NumberOfRows", "[1..Inf[")},
    {"VynFloat r = eye(-1);", RANGE("NumberOfRows", "eye", "NumberOfRows", "[1..Inf[")},
    {"VynFloat r = eye(0, 3);", RANGE("nRows", "eye", "nRows','nCols", "[1..Inf[")},
    {"VynFloat r = ones(0, 3);", RANGE("NumberOfRows", "ones", "NumberOfRows','NumberOfCols", "[1..Inf[")},
    {"VynFloat r = zeros(3, 0);", RANGE("NumberOfCols", "zeros", "NumberOfRows','NumberOfCols", "[1..Inf[")},
    {"VynFloat r = ones(0, 0);", RANGE("NumberOfRows", "ones", "NumberOfRows','NumberOfCols", "[1..Inf[")},
    // Sizes are multiplied in 64 bits; a result beyond the element range of
    // a value is refused, a negative column count too.
    {"VynFloat r = eye(46341);", RANGE("NumberOfRows", "eye", "NumberOfRows", "[1..46340]")},
    {"VynFloat r = eye(2, -1);", RANGE("nCols", "eye", "nRows','nCols", "[0..Inf[")},
    {"VynFloat r = eye(65536, 65536);", RANGE("nCols", "eye", "nRows','nCols", "[0..32767]")},
    {"VynFloat r = zeros(65536, 65536);", RANGE("NumberOfCols", "zeros", "NumberOfRows','NumberOfCols", "[1..32767]")},
    {"VynFloat r = ones(2, 1073741824);",
     RANGE("NumberOfCols", "ones", "NumberOfRows','NumberOfCols", "[1..1073741823]")},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrMatrix, ::testing::ValuesIn(kCases));

// The argument count is right in the first three calls, so their refusal rests on type and shape
// alone: 3.0 is not turned into an integer, and the one-element array {2} does not pass for a
// scalar.
TEST(FnArrMatrixSelection, TakesOnlyIntegerScalars) {
  const char* const calls[][2] = {
      {"VynFloat r = eye(3.0);", "Illegal function argument list 'eye'('VynFloat')."},
      {"VynFloat r = ones(2.0, 3);", "Illegal function argument list 'ones'('VynFloat','VynInt')."},
      {"VynFloat r = zeros({2}, 3);", "Illegal function argument list 'zeros'('VynInt[1]','VynInt')."},
      {"VynFloat r = eye(1, 2, 3);", "Illegal function argument list 'eye'('VynInt','VynInt','VynInt')."},
  };
  for (const auto& call : calls) {
    fntest::FnModel model;
    const std::string result = model.Result(call[0]);
    EXPECT_NE(result.find(call[1]), std::string::npos) << result;
  }
}

// The second eye call and the second ones call ask for fewer rows than the call before them, so
// extents or elements left over from the earlier result would show in the text.
TEST(FnArrMatrixSelection, EachCallGetsItsOwnShape) {
  fntest::FnModel model;
  // Empty extents make these scalars; with {1} they would be arrays, which the integer signatures
  // do not take.
  auto two = fntest::MakeData<AIntData, int32_t>({}, {2});
  auto one = fntest::MakeData<AIntData, int32_t>({}, {1});
  EXPECT_EQ(fntest::Call("eye", {two.get(), two.get()}), "VynFloat[2][2] {{1.0, 0.0}, {0.0, 1.0}}");
  EXPECT_EQ(fntest::Call("eye", {one.get(), two.get()}), "VynFloat[1][2] {{1.0, 0.0}}");
  EXPECT_EQ(fntest::Call("ones", {two.get(), one.get()}), "VynFloat[2][1] {{1.0}, {1.0}}");
  EXPECT_EQ(fntest::Call("ones", {one.get(), one.get()}), "VynFloat[1][1] {{1.0}}");
}

}  // namespace
