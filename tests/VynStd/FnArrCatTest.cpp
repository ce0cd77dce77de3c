// "arrcat" and "flatten": joining along the first index, flattening, the
// dimension checks and the order of the generated signatures.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// Each row's declarations end in a value named r, and expected is its whole text with type and
// extents. A right list of elements in a wrong shape therefore fails too: arrcat(5) has to give
// VynInt[1] {5}, not the scalar 5.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnArrCat : public ::testing::TestWithParam<Case> {};

// A fresh model is built for each row, so names such as r and e can be declared again. The
// declarations are printed on failure because the generated test names only number the rows.
TEST_P(FnArrCat, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// A single argument and several arguments behave differently. One matrix loses its rows, so {{1,
// 2, 3}, {4, 5, 6}} becomes six elements, while two matrices keep them: one row plus two rows of
// width 2 give [3][2]. A scalar counts as one entry, so arrcat(1, {2, 3}, 4) has 1 + 2 + 1 = 4
// elements. Ten arguments is the largest count accepted; the refusals hold the call with eleven.
const Case kCases[] = {
    {"VynInt r = arrcat(5);", "VynInt[1] {5}"},
    {"VynInt r = flatten(5);", "VynInt[1] {5}"},
    {"VynInt r = flatten({{1, 2, 3}, {4, 5, 6}});", "VynInt[6] {1, 2, 3, 4, 5, 6}"},
    {"VynInt r = arrcat({{1, 2, 3}, {4, 5, 6}});", "VynInt[6] {1, 2, 3, 4, 5, 6}"},
    {"VynInt r = arrcat(1, 2);", "VynInt[2] {1, 2}"},
    {"VynInt r = arrcat(1, {2, 3}, 4);", "VynInt[4] {1, 2, 3, 4}"},
    {"VynFloat r = arrcat({1.0, 2.0}, {3.0, 4.0, 5.0});", "VynFloat[5] {1.0, 2.0, 3.0, 4.0, 5.0}"},
    {"VynInt r = arrcat({{1, 2}}, {{3, 4}, {5, 6}});", "VynInt[3][2] {{1, 2}, {3, 4}, {5, 6}}"},
    {"VynString r = arrcat(\"a\", {\"b\", \"c\"});", "VynString[3] {\"a\", \"b\", \"c\"}"},
    {"VynInt r = arrcat(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);", "VynInt[10] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}"},
    // A scalar first argument with only empty rows after it is still a row.
    {"VynInt e = flatten(iarr(1, 0)); VynInt r = arrcat(7, e);", "VynInt[1] {7}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrCat, ::testing::ValuesIn(kCases));

// Here shortText is only a fragment that has to occur somewhere in the result, so the rows do not
// depend on the text around it.
struct Refusal {
  const char* declarations;
  const char* shortText;
};

// The refusals need a fixture of their own: a TEST_P runs for all tables instantiated on its
// fixture, and these rows are searched for a fragment where Case rows are compared whole.
class FnArrCatRefusal : public ::testing::TestWithParam<Refusal> {};

// The message names the first argument that does not fit, counted from 1.
TEST_P(FnArrCatRefusal, NamesTheArgument) {
  fntest::FnModel model;
  const std::string result = model.Result(GetParam().declarations);
  EXPECT_NE(result.find(GetParam().shortText), std::string::npos) << result;
}

// Two wordings have to be told apart. {1, 2} against a matrix differs in the number of dimensions,
// while rows of 2 against rows of 3 agree in that number and differ in entry size. In the call
// with three matrices the second one fits, so number 3 is named. Mixed value types and an eleventh
// argument match no signature and are reported as an illegal argument list instead.
const Refusal kRefusals[] = {
    {"VynInt r = arrcat({{1, 2}, {3, 4}}, {{1, 2, 3}, {4, 5, 6}});",
     "Wrong dimensionality or dimensions of function argument number 2. All arguments must have array entries of the "
     "same dimensionality and size as the first argument"},
    {"VynInt r = arrcat({1, 2}, {{1, 2}, {3, 4}});",
     "Wrong dimensionality or dimensions of function argument number 2. All arguments must have the same "
     "dimensionality as the first argument"},
    {"VynInt r = arrcat({{1, 2}, {3, 4}}, 5);",
     "Wrong dimensionality or dimensions of function argument number 2. All arguments must have the same "
     "dimensionality as the first argument"},
    {"VynInt r = arrcat({{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, {{1, 2, 3}, {4, 5, 6}});",
     "Wrong dimensionality or dimensions of function argument number 3. All arguments must have array entries of the "
     "same dimensionality and size as the first argument"},
    {"VynFloat r = arrcat(1, 2.0);", "Illegal function argument list 'arrcat'('VynInt','VynFloat')."},
    {"VynInt r = arrcat(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);", "Illegal function argument list 'arrcat'"},
    {"VynInt r = flatten(1, 2);", "Illegal function argument list 'flatten'('VynInt','VynInt')."},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnArrCatRefusal, ::testing::ValuesIn(kRefusals));

// Joins the signature names in stored order, which makes that order comparable as one string. A
// space follows the last name as well, so the expected text must end with one. The function has to
// exist as a VynFunction in the model's global root.
std::string SignatureNames(fntest::FnModel& model, const char* function) {
  auto* object = dynamic_cast<VynFunction*>(model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(function)));
  std::string names;
  for (const VynMonoFunction* signature : object->GetSignatures())
    names += std::string(signature->GetName().Str()) + " ";
  return names;
}

TEST(FnArrCatSignatures, AreTriedCountByCountThenByValueClass) {
  fntest::FnModel model;
  auto* arrcat = dynamic_cast<VynFunction*>(model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("arrcat")));
  ASSERT_NE(arrcat, nullptr);
  const auto& signatures = arrcat->GetSignatures();
  // Ten argument counts times six value classes make 60. This is an ASSERT because the loop below
  // indexes up to 59.
  ASSERT_EQ(signatures.size(), 60u);
  const char* stems[] = {"ObjectPtrFunction", "FloatFunction", "IntFunction",
                         "StringFunction",    "FileFunction",  "EnumFunction"};
  // The count is the outer order and the value class the inner one: n = 2 and k = 0 give index 6,
  // which must be ObjectPtrFunction2. Changing the order of stems breaks this mapping.
  for (int n = 1; n <= 10; ++n)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(signatures[(n - 1) * 6 + k]->GetName().Str(), std::string(stems[k]) + std::to_string(n));
  EXPECT_EQ(SignatureNames(model, "flatten"),
            "ObjectPtrFunction FloatFunction IntFunction StringFunction FileFunction EnumFunction ");
}

// Argument names, moments and the Return shape of the two signature forms.
TEST(FnArrCatSignatures, DeclareTheirMembers) {
  fntest::FnModel model;
  auto* arrcat = dynamic_cast<VynFunction*>(model.GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("arrcat")));
  ASSERT_NE(arrcat, nullptr);
  // With six signatures per count, index 1 is FloatFunction1 and index 55 = 9 * 6 + 1 is
  // FloatFunction10. Both positions rest on the order checked in the test above.
  const VynMonoFunction* one = arrcat->GetSignatures()[1];
  const VynMonoFunction* ten = arrcat->GetSignatures()[55];
  std::string text;
  one->GetArgList()->ListArguments(text);
  // The sole argument of the short form is called Arg without a number, while the long form
  // numbers its arguments from 1, so index 9 there is Arg10.
  EXPECT_EQ(text, "VynFloat[Undefined] Arg");
  ASSERT_EQ(ten->GetArguments().size(), 10u);
  EXPECT_EQ(ten->GetArguments()[9]->GetName().Str(), std::string("Arg10"));
  // The evaluation moment differs between the forms: Const with ten arguments, DesignVar with one.
  EXPECT_EQ(ten->GetArguments()[0]->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
  EXPECT_EQ(one->GetArguments()[0]->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::DesignVar);
  std::string shape;
  one->GetReturn()->GetData()->GetDimensions()->ToString(shape);
  EXPECT_EQ(shape, "[ ]");
  // The string is used again, so it is emptied to compare the second shape alone.
  shape.clear();
  ten->GetReturn()->GetData()->GetDimensions()->ToString(shape);
  EXPECT_EQ(shape, "[Undefined]");
  EXPECT_EQ(ten->GetReturn()->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
  EXPECT_EQ(ten->GetRuntimeClass(), VynMonoFunction::RuntimeClass());
}

// Elements of every type are copied as they are; results of one signature
// never keep the shape of an earlier call.
TEST(FnArrCatData, CopiesElementsAndTakesEachCallsShape) {
  fntest::FnModel model;
  // The folders have to be in a loaded model, since the pointer elements are expected to print as
  // Main.A and Main.B.
  ASSERT_EQ(model.Load("Main = { VynFolder A = {}; VynFolder B = {}; };"), "");
  VynObject* a = model.GetModelRoot()->FindObject("A");
  VynObject* b = model.GetModelRoot()->FindObject("B");
  // Empty extents make a scalar, which joins as one entry: 1 + 2 gives the three pointers expected
  // below. The data objects own their storage and must outlive the call, which gets raw pointers.
  auto first = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{a}});
  auto second = MakeData<AObjectPtrData, TObjectPtrData>({2}, {TObjectPtrData{b}, TObjectPtrData{a}});
  EXPECT_EQ(fntest::Call("arrcat", {first.get(), second.get()}), "VynObjectPtr[3] {Main.A, Main.B, Main.A}");
  auto matrix = MakeData<AIntData, int32_t>({2, 2}, {1, 2, 3, 4});
  auto row = MakeData<AIntData, int32_t>({1, 2}, {5, 6});
  EXPECT_EQ(fntest::Call("arrcat", {matrix.get(), row.get()}), "VynInt[3][2] {{1, 2}, {3, 4}, {5, 6}}");
  // Two integer arguments again, straight after a [3][2] result: a shape kept from that call would
  // show here, where [2] is expected. The same object is passed twice, so reading the first
  // argument must not disturb the second.
  auto scalar = MakeData<AIntData, int32_t>({}, {9});
  EXPECT_EQ(fntest::Call("arrcat", {scalar.get(), scalar.get()}), "VynInt[2] {9, 9}");
}

}  // namespace
