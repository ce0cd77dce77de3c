// The introspection functions: what the argument names, and its shape.

#include <gtest/gtest.h>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// Asks the introspection functions about named objects, pointers, computed values and arrays, and
// compares the printed answers. The table evaluates script text on top of a small fixed object
// tree. The later tests call the functions directly, first with an argument that has a real answer
// and then with one that has none, to show that no earlier result leaks through.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnIntrospection : public ::testing::TestWithParam<Case> {};

TEST_P(FnIntrospection, GivesTheExpectedData) {
  fntest::FnModel model;
  // Placed before the row's declarations so that they can refer to Model.Seg.Mass.
  const std::string tree = "VynFolder Model = { VynFolder Seg = { VynVar Mass = 2.0; }; };\n";
  EXPECT_EQ(model.Result(tree + GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// A reference yields its object's name, and a pointer variable is followed to its target:
// NameOf(p) gives Seg, not p. Computed values and literals give a fixed text, and an array of two
// pointers gives the MULTIPLE text. A 3 by 4 matrix has 2 dimensions, sizes {3, 4} and 12
// elements; a scalar has 0 dimensions, no sizes and 1 element.
const Case kCases[] = {
    {"VynString r = NameOf(Model.Seg.Mass);", "VynString \"Mass\""},
    {"VynString r = CompleteNameOf(Model.Seg.Mass);", "VynString \"Main.Model.Seg.Mass\""},
    {"VynString r = ClassNameOf(Model.Seg.Mass);", "VynString \"VynVar\""},
    {"VynString s = \"text\"; VynString r = NameOf(s);", "VynString \"s\""},
    {"VynString r = NameOf(2.0);", "VynString \"<NO NAME AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = NameOf(2 * Model.Seg.Mass);", "VynString \"<NO NAME AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = CompleteNameOf(bool(1));", "VynString \"<NO NAME AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = ClassNameOf(\"x\");", "VynString \"<NO CLASS NAME AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynObjectPtr p = &Model.Seg; VynString r = NameOf(p);", "VynString \"Seg\""},
    {"VynObjectPtr p = &Model.Seg; VynString r = CompleteNameOf(p);", "VynString \"Main.Model.Seg\""},
    {"VynObjectPtr p = &Model.Seg; VynString r = ClassNameOf(p);", "VynString \"VynFolder\""},
    {"VynString r = NameOf(&Model.Seg);", "VynString \"Seg\""},
    {"VynString r = NameOf({&Model, &Model.Seg});", "VynString \"<MULTIPLE NAMES AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = CompleteNameOf({&Model, &Model.Seg});",
     "VynString \"<MULTIPLE NAMES AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = ClassNameOf({&Model, &Model.Seg});",
     "VynString \"<MULTIPLE CLASS NAMES AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynInt r = DimOf(1.0);", "VynInt 0"},
    {"VynInt r = NumElemOf(1.0);", "VynInt 1"},
    {"VynInt r = DimOf({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});", "VynInt 2"},
    {"VynInt r = SizesOf({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});", "VynInt[2] {3, 4}"},
    {"VynInt r = NumElemOf({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});", "VynInt 12"},
    {"VynInt r = SizesOf({1.0, 2.0, 3.0, 4.0, 5.0});", "VynInt[1] {5}"},
    {"VynInt r = SizesOf(\"a\");", "VynInt[0] "},
    {"VynInt r = NumElemOf({&Model, &Model.Seg});", "VynInt 2"},
    {"VynInt r = SizesOf(2 * {1, 2});", "VynInt[1] {2}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnIntrospection, ::testing::ValuesIn(kCases));

// An empty object pointer or one to no object names nothing, whatever the
// signature answered before.
TEST(FnIntrospectionData, NoObjectNeverGivesTheLastAnswer) {
  fntest::FnModel model;
  // Must run first: it makes NameOf answer "Seg", the text that the calls below must not repeat.
  ASSERT_EQ(model.Result("VynFolder Seg = {}; VynString r = NameOf(&Seg);"), "VynString \"Seg\"");
  auto empty = MakeData<AObjectPtrData, TObjectPtrData>({0}, {});
  // A scalar pointer that refers to no object, unlike the array above it, which has no elements at
  // all.
  auto none = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{}});
  for (const char* function : {"NameOf", "CompleteNameOf"}) {
    EXPECT_EQ(fntest::Call(function, {empty.get()}), "VynString \"<NO NAME AVAILABLE FOR THIS EXPRESSION>\"");
    EXPECT_EQ(fntest::Call(function, {none.get()}), "VynString \"<NO NAME AVAILABLE FOR THIS EXPRESSION>\"");
  }
  EXPECT_EQ(fntest::Call("ClassNameOf", {none.get()}), "VynString \"<NO CLASS NAME AVAILABLE FOR THIS EXPRESSION>\"");
}

TEST(FnIntrospectionData, SizesOfAScalarIsEmptyAfterAVector) {
  fntest::FnModel model;
  auto vector = MakeData<AIntData, int32_t>({3}, {1, 2, 3});
  auto scalar = MakeData<AIntData, int32_t>({}, {7});
  // The order matters, since the scalar call has to shrink a result that held one element to none.
  // The text expected after it has empty braces, unlike the SizesOf row in the table.
  EXPECT_EQ(fntest::Call("SizesOf", {vector.get()}), "VynInt[1] {3}");
  EXPECT_EQ(fntest::Call("SizesOf", {scalar.get()}), "VynInt[0] {}");
}

}  // namespace
