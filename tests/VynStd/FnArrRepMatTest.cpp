// "repmat": stacking with one count, tiling with two, and the refusals.

#include <gtest/gtest.h>

#include <string>

#include "tests/VynStd/FnModel.h"

namespace {

// The expected text has two forms: the complete text of r, or the word ERROR and a space followed
// by a fragment of the message.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrRepMat : public ::testing::TestWithParam<Case> {};

// A row counts as a refusal when its text starts with ERROR. The offset of 6 skips those five
// letters and the space, so a row written without the space would lose the first character of its
// fragment.
TEST_P(FnArrRepMat, GivesTheExpectedData) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  // Errors are compared by their short text.
  if (std::string(GetParam().expected).rfind("ERROR", 0) == 0)
    EXPECT_NE(result.find(GetParam().expected + 6), std::string::npos) << result;
  else
    EXPECT_EQ(result, GetParam().expected) << GetParam().declarations;
}

// A string literal, pasted between its neighbours in the table, so the script text holds the
// matrix itself.
#define M2 "{{1, 2}, {3, 4}}"

// One count repeats along the first index and keeps the rest, so three copies of a [2][2][2] value
// give [6][2][2]. Two counts tile a matrix, where a scalar acts as [1][1] and a list as a column:
// {1, 2, 3} is [3][1], and 2 by 2 copies make [6][2]. That form stops at two dimensions. The
// bounds divide 2147483647 by the size already fixed: two elements leave 1073741823 repeats, 65536
// rows leave 32767 columns.
const Case kCases[] = {
    {"VynFloat r = repmat(3, 2.5);", "VynFloat[3] {2.5, 2.5, 2.5}"},
    {"VynFloat r = repmat(1, 2.5);", "VynFloat[1] {2.5}"},
    {"VynFloat r = repmat(0, 2.5);", "VynFloat[0] "},
    {"VynInt r = repmat(2, {1, 2, 3});", "VynInt[6] {1, 2, 3, 1, 2, 3}"},
    {"VynInt r = repmat(2, {{1, 2, 3}, {4, 5, 6}});", "VynInt[4][3] {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}}"},
    {"VynInt r = repmat(3, {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}});",
     "VynInt[6][2][2] {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{1, 2}, {3, 4}}, "
     "{{5, 6}, {7, 8}}}"},
    {"VynInt r = repmat(2, 3, 7);", "VynInt[2][3] {{7, 7, 7}, {7, 7, 7}}"},
    {"VynInt r = repmat(1, 1, 7);", "VynInt[1][1] {{7}}"},
    {"VynInt r = repmat(2, 2, {1, 2, 3});", "VynInt[6][2] {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 2}, {3, 3}}"},
    {"VynInt r = repmat(2, 2, " M2 ");", "VynInt[4][4] {{1, 2, 1, 2}, {3, 4, 3, 4}, {1, 2, 1, 2}, {3, 4, 3, 4}}"},
    {"VynInt r = repmat(0, 2, " M2 ");", "VynInt[0][4] "},
    {"VynInt r = repmat(2, 0, " M2 ");", "VynInt[4][0] "},
    // An empty stack repeated stays empty.
    {"VynInt e = iarr(1, 0); VynInt r = repmat(3, e);", "VynInt[0] "},
    {"VynInt r = repmat(-1, 2);",
     "ERROR Numerical value of argument 'Repeat' of function 'repmat'('Repeat','Value') is out of range :  [0..Inf["},
    {"VynInt r = repmat(-1, -1, 2);",
     "ERROR Numerical value of argument 'RepeatRows' of function 'repmat'('RepeatRows','RepeatCols','Value') is "
     "out of range :  [0..Inf["},
    {"VynInt r = repmat(1, -1, 2);", "ERROR Numerical value of argument 'RepeatCols' of function 'repmat'"},
    {"VynInt r = repmat(2, 2, {{{1}}});",
     "ERROR Error in function 'repmat' :  RepMat(m,n,arr) only works with arrays of dimension up to 2"},
    {"VynInt r = repmat(3, {{{1}}});", "VynInt[3][1][1] {{{1}}, {{1}}, {{1}}}"},
    {"VynString r = repmat(2, \"a\");", "ERROR Illegal function argument list 'repmat'('VynInt','VynString')."},
    {"VynFloat r = repmat(2.0, 1.0);", "ERROR Illegal function argument list 'repmat'('VynFloat','VynFloat')."},
    // Counts are multiplied in 64 bits and refused beyond the element range.
    {"VynInt r = repmat(1073741824, {1, 2});",
     "ERROR Numerical value of argument 'Repeat' of function 'repmat'('Repeat','Value') is out of range :  "
     "[0..1073741823]"},
    {"VynInt r = repmat(65536, 65536, 1);",
     "ERROR Numerical value of argument 'RepeatCols' of function 'repmat'('RepeatRows','RepeatCols','Value') is "
     "out of range :  [0..32767]"},
    {"VynInt r = repmat(1073741824, 1, {1, 2});",
     "ERROR Numerical value of argument 'RepeatRows' of function 'repmat'('RepeatRows','RepeatCols','Value') is "
     "out of range :  [0..1073741823]"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrRepMat, ::testing::ValuesIn(kCases));

// These value types are repeated, while the table above has a string value refused. The switch
// value is declared as VynSwitch but its result prints as VynEnum.
TEST(FnArrRepMatValues, EnumAndObjectPointerElementsAreCopiedAsTheyAre) {
  const char* const cases[][2] = {
      {"VynFolder A = {}; VynObjectPtr r = repmat(1, 2, &A);", "VynObjectPtr[1][2] {{Main.A, Main.A}}"},
      {"VynFolder B = {}; VynObjectPtr p = &B; VynObjectPtr r = repmat(2, p);", "VynObjectPtr[2] {Main.B, Main.B}"},
      {"VynSwitch r = repmat(2, On);", "VynEnum[2] {On, On}"},
  };
  for (const auto& c : cases) {
    // The cases all declare r, so they cannot share a model.
    fntest::FnModel model;
    EXPECT_EQ(model.Result(c[0]), c[1]);
  }
}

}  // namespace
