// "Obj2Num" and "Obj2Str": one block of the result per pointer, laid out by
// the common trailing extents of the pointed values.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/ObjectData.h"
#include "tests/VynStd/FnObjModel.h"

namespace {

// The declarations are VynScript text that a test appends to its shared tree, and expected is the
// printed form of the result r: type, extents, then elements.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnObjValue : public ::testing::TestWithParam<Case> {};

TEST_P(FnObjValue, GivesTheBlocksOfThePointedValues) {
  fntest::FnModel model;
  // These shared declarations come first, so a case can point at s, v3 or Model and must choose
  // other names for its own variables.
  const std::string tree =
      "VynFolder Model = { VynFolder Seg1 = {}; };\n"
      "VynVar s = 2.5; VynVar one = 1; VynVar two = 2; VynVar three = 3;\n"
      "VynFloat v2 = {1, 2}; VynFloat v3 = {3, 4, 5}; VynFloat w3 = {6, 7, 8};\n"
      "VynFloat m22 = {{1, 2}, {3, 4}};\n";
  EXPECT_EQ(fntest::ResultAfterAll(model, tree + GetParam().declarations), GetParam().expected)
      << GetParam().declarations;
}

// Extents are aligned at their last dimension and the largest of each is taken. For {&m22, &v3}
// the shapes 2x2 and 3 meet as 2x3, and the pointer count goes in front: [2][2][3]. v3 fills the
// first row of its block and the rest is 0.0. A single pointer without braces adds no leading
// extent. A folder has no value to give, so its block holds 0.0 or an empty string.
const Case kCases[] = {
    {"VynFloat r = Obj2Num(&s);", "VynFloat 2.5"},
    {"VynFloat r = Obj2Num({&one, &two, &three});", "VynFloat[3] {1.0, 2.0, 3.0}"},
    {"VynFloat r = Obj2Num({&v3, &w3});", "VynFloat[2][3] {{3.0, 4.0, 5.0}, {6.0, 7.0, 8.0}}"},
    {"VynFloat r = Obj2Num({&v2, &v3});", "VynFloat[2][3] {{1.0, 2.0, 0.0}, {3.0, 4.0, 5.0}}"},
    {"VynFloat r = Obj2Num({&s, &v3});", "VynFloat[2][3] {{2.5, 0.0, 0.0}, {3.0, 4.0, 5.0}}"},
    {"VynFloat r = Obj2Num({&m22, &v3});",
     "VynFloat[2][2][3] {{{1.0, 2.0, 0.0}, {3.0, 4.0, 0.0}}, {{3.0, 4.0, 5.0}, {0.0, 0.0, 0.0}}}"},
    {"VynFloat r = Obj2Num({&Model, &s});", "VynFloat[2] {0.0, 2.5}"},
    {"VynString t = \"12.5 m\"; VynFloat r = Obj2Num(&t);", "VynFloat 12.5"},
    {"VynString t = \"abc\"; VynFloat r = Obj2Num(&t);", "VynFloat 0.0"},
    {"VynSwitchVar on = On; VynFloat r = Obj2Num(&on);", "VynFloat 1.0"},
    {"VynSwitchVar on = On; VynString r = Obj2Str(&on);", "VynString \"On\""},
    {"VynInt i = 3; VynString r = Obj2Str(&i);", "VynString \"3.0\""},
    {"VynVar f = 0.1; VynString r = Obj2Str(&f);", "VynString \"0.1\""},
    {"VynVar f = 123456789; VynString r = Obj2Str(&f);", "VynString \"1.2345679e+08\""},
    {"VynObjectPtr p = &Model.Seg1; VynString r = Obj2Str(&p);", "VynString \"Main.Model.Seg1\""},
    {"VynString r = Obj2Str({&Model, &s});", "VynString[2] {\"\", \"2.5\"}"},
    {"VynFile f = \"/data/x.txt\"; VynFloat r = Obj2Num(&f);", "VynFloat 0.0"},
    {"VynFile f = \"/data/x.txt\"; VynString r = Obj2Str(&f);", "VynString \"/data/x.txt\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnObjValue, ::testing::ValuesIn(kCases));

// The pointer arrays are built in code from extents and elements. No pointers give an array of
// extent 0 that keeps its type, and a null pointer takes a 0.0 block instead of failing.
TEST(FnObjValueData, EmptyAndNullPointers) {
  fntest::FnModel model;
  auto empty = fntest::MakeData<AObjectPtrData, TObjectPtrData>({0}, {});
  EXPECT_EQ(fntest::Call("Obj2Str", {empty.get()}), "VynString[0] ");
  auto none = fntest::MakeData<AObjectPtrData, TObjectPtrData>({2}, {TObjectPtrData{}, TObjectPtrData{}});
  EXPECT_EQ(fntest::Call("Obj2Num", {none.get()}), "VynFloat[2] {0.0, 0.0}");
}

// A plain number is refused when the argument list is matched, so Result answers the error text in
// place of data.
TEST(FnObjValueData, OnlyObjectPointersFitTheSignature) {
  fntest::FnModel model;
  const std::string result = model.Result("VynFloat r = Obj2Num(1.0);");
  EXPECT_NE(result.find("Illegal function argument list 'Obj2Num'"), std::string::npos) << result;
}

}  // namespace
