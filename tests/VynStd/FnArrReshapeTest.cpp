// "reshape": new extents over the same elements, and its refusals.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// The extents are part of the expected text, which matters here because a reshape changes nothing
// else: the same six numbers must fail when they come back as [2][3] instead of [3][2].
struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrReshape : public ::testing::TestWithParam<Case> {};

TEST_P(FnArrReshape, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// V6 and M23 hold the same six numbers in the same row order, so a list and a matrix reshaped to
// {3, 2} must give equal results. They are literals, joined with the script text around them.
#define V6 "{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}"
#define M23 "{{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}"
#define NEGATIVE "Negative numbers not accepted as dimension sizes"
#define MISMATCH "New dimension sizes do not match the data to reshape. Data is not reshaped"

// The product of the new extents must equal the element count, and elements keep their row order
// with the last index running fastest. Going from [2][2][3] to {3, 4}, all 12 elements stay in
// sequence, so 4 moves up from the second row to end the first. An empty list fits {0, 5} since
// that product is 0 too.
const Case kCases[] = {
    {"VynFloat r = reshape(" V6 ", {2, 3});", "VynFloat[2][3] {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}"},
    {"VynFloat r = reshape(" V6 ", {3, 2});", "VynFloat[3][2] {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}"},
    {"VynFloat r = reshape(" M23 ", {3, 2});", "VynFloat[3][2] {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}"},
    {"VynFloat r = reshape(" M23 ", {6});", "VynFloat[6] {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}"},
    {"VynFloat r = reshape(" M23 ", {1, 6});", "VynFloat[1][6] {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}}"},
    {"VynFloat r = reshape(" M23 ", {6, 1});", "VynFloat[6][1] {{1.0}, {2.0}, {3.0}, {4.0}, {5.0}, {6.0}}"},
    {"VynInt r = reshape({{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}}, {3, 4});",
     "VynInt[3][4] {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}"},
    {"VynString r = reshape({\"a\", \"b\"}, {2, 1});", "VynString[2][1] {{\"a\"}, {\"b\"}}"},
    {"VynInt e = iarr(1, 0); VynInt r = reshape(e, {0, 5});", "VynInt[0][5] "},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrReshape, ::testing::ValuesIn(kCases));

// Rows give as much of the message as they need: some include the argument number and type, others
// just the reason.
struct Refusal {
  const char* declarations;
  const char* text;
};

class FnArrReshapeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FnArrReshapeRefusal, ReportsTheMessage) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  EXPECT_NE(result.find(GetParam().text), std::string::npos) << result;
}

// {-2, -3} multiplies to 6, the size of V6, so a product test alone would let it through. {0, 5}
// gives 0 against six elements. A bare 6 is a scalar, and the sizes have to be an array. {0,
// 65536, 65536} does match the empty list with its product of 0, but the extents after the first
// multiply to 2^32 and are refused for that.
const Refusal kRefusals[] = {
    {"VynFloat r = reshape(" V6 ", {2, 2});",
     "Error in function 'reshape' :  Argument no. 2 ('VynInt[2]') :  " MISMATCH},
    // The negative test comes first, although the product would fit.
    {"VynFloat r = reshape(" V6 ", {-2, -3});",
     "Error in function 'reshape' :  Argument no. 2 ('VynInt[2]') :  " NEGATIVE},
    {"VynFloat r = reshape(" V6 ", {0, 5});", MISMATCH},
    {"VynFloat r = reshape(" V6 ", 6);", "Illegal function argument list 'reshape'('VynFloat[6]','VynInt')."},
    // A product beyond 32 bits must not wrap to the element count (2^32 is
    // 0 modulo 2^32).
    {"VynInt e = iarr(1, 0); VynInt r = reshape(e, {65536, 65536});", MISMATCH},
    // An empty result whose trailing extents no value can stride over.
    {"VynInt e = iarr(1, 0); VynInt r = reshape(e, {0, 65536, 65536});",
     "Argument no. 2 ('VynInt[3]') :  The result would exceed the largest number of elements a value can hold"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrReshapeRefusal, ::testing::ValuesIn(kRefusals));

TEST(FnArrReshapeData, EmptySizesMakeAScalarAndEachCallKeepsItsShape) {
  fntest::FnModel model;
  auto scalar = MakeData<AFloatData, double>({}, {2.5});
  auto vector = MakeData<AFloatData, double>({2}, {1.0, 2.0});
  // An array with no elements, unlike the empty extents of scalar, which hold one value. As a list
  // of sizes it has the empty product 1, so it fits the scalar 2.5 and is a mismatch for the two
  // elements of vector.
  auto none = MakeData<AIntData, int32_t>({0}, {});
  auto two = MakeData<AIntData, int32_t>({1}, {2});
  auto twoByOne = MakeData<AIntData, int32_t>({2}, {2, 1});
  EXPECT_EQ(fntest::Call("reshape", {scalar.get(), none.get()}), "VynFloat 2.5");
  EXPECT_EQ(fntest::Call("reshape", {vector.get(), twoByOne.get()}), "VynFloat[2][1] {{1.0}, {2.0}}");
  // One size after two: the number of dimensions drops from the previous call, so a second extent
  // left behind would show as [2][1].
  EXPECT_EQ(fntest::Call("reshape", {vector.get(), two.get()}), "VynFloat[2] {1.0, 2.0}");
  EXPECT_EQ(fntest::Call("reshape", {vector.get(), none.get()}),
            "ERROR: Error in function 'reshape' :  Argument no. 2 ('VynInt[0]') :  " MISMATCH);
}

}  // namespace
