// "ObjSort": rows reordered by the data themselves or by a key pointer; the
// settings of a sort object the model declares.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynStd/StdPlaceholders.h"
#include "tests/VynStd/FnObjModel.h"

namespace {

using fntest::Call;
using fntest::MakeData;

struct Case {
  const char* declarations;
  const char* expected;
};

class FnObjSort : public ::testing::TestWithParam<Case> {};

TEST_P(FnObjSort, OrdersTheRows) {
  fntest::FnModel model;
  // Evaluates k and the sort object's settings before r, because the function reads the key
  // through a pointer and needs its data at the call.
  EXPECT_EQ(fntest::ResultAfterAll(model, GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// A key gives the sort position of each row: with {2, 0, 1} the second row comes first, then the
// third, then the first. Texts sort without regard to case, so "c", "a", "B" order the rows 2, 3,
// 1. "&#65;x" decodes to "Ax" and follows "Ab"; undecoded it starts with "&", which sorts before
// "A". A scalar comes back as a scalar.
const Case kCases[] = {
    {"VynFloat r = ObjSort({3.0, 1.0, 2.0});", "VynFloat[3] {1.0, 2.0, 3.0}"},
    {"VynInt r = ObjSort({3, -1, 2});", "VynInt[3] {-1, 2, 3}"},
    {"VynFloat k = {2, 0, 1}; VynFloat r = ObjSort({{1, 2}, {3, 4}, {5, 6}}, &k);",
     "VynFloat[3][2] {{3.0, 4.0}, {5.0, 6.0}, {1.0, 2.0}}"},
    {"VynString k = {\"c\", \"a\", \"B\"}; VynInt r = ObjSort({1, 2, 3}, &k);", "VynInt[3] {2, 3, 1}"},
    {"VynString r = ObjSort({\"b\", \"A\", \"c\"});", "VynString[3] {\"A\", \"b\", \"c\"}"},
    {"VynFile r = ObjSort({\"b.txt\", \"A.txt\"});", "VynFile[2] {\"A.txt\", \"b.txt\"}"},
    {"VynFloat k = {1, 0}; VynObjectPtr r = ObjSort({&Main, &Main}, &k);", "VynObjectPtr[2] {Main, Main}"},
    // A key pointer to a folder leaves the key to the data themselves.
    {"VynFolder F = {}; VynFloat r = ObjSort({2.0, 1.0}, &F);", "VynFloat[2] {1.0, 2.0}"},
    {"VynFloat r = ObjSort(5.0);", "VynFloat 5.0"},
    {"VynFunObjSort Down = { Ascending = Off; }; VynFloat r = Down({3.0, 1.0, 2.0});", "VynFloat[3] {3.0, 2.0, 1.0}"},
    {"VynFloat k = {1, 2, 3}; VynFunObjSort ByK = { Key = &.k; Ascending = Off; }; VynFloat r = ByK({7.0, 8.0, 9.0});",
     "VynFloat[3] {9.0, 8.0, 7.0}"},
    // Texts with a character reference: decoded only in the wide mode.
    {"VynString r = ObjSort({\"&#65;x\", \"Ab\"});", "VynString[2] {\"Ab\", \"&#65;x\"}"},
    {"VynFunObjSort Plain = { UseEncodingInStrings = Off; }; VynString r = Plain({\"Ab\", \"&#65;x\"});",
     "VynString[2] {\"&#65;x\", \"Ab\"}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnObjSort, ::testing::ValuesIn(kCases));

// Every row needs exactly one key element: a longer or shorter key, or a
// matrix sorted by all its elements, is refused rather than leaving rows
// unwritten or filling them with zeros.
TEST(FnObjSortKey, AKeyOfAnotherLengthIsRefused) {
  {
    // The block ends this model before the next is made; its destructor clears the process-wide
    // roots and would otherwise take them from the newer one.
    fntest::FnModel longer;
    EXPECT_EQ(
        fntest::ResultAfterAll(longer, "VynFloat k = {5, 4, 3, 2, 1}; VynFloat r = ObjSort({1.0, 2.0, 3.0}, &k);"),
        "ERROR: ERROR(SCR.EXP.FUN2) :   <model>(2)  :   Error in function 'ObjSort' :  Argument no. 2 "
        "('VynFloat[5]') :  Sorting-key's number of elements differs from the number of rows to sort\n");
  }
  // The temporary model lives until the end of this statement, so the returned text is all that
  // remains when the next one is constructed.
  const std::string shortKey =
      fntest::ResultAfterAll(fntest::FnModel(), "VynFloat k = {1}; VynFloat r = ObjSort({1.0, 2.0, 3.0}, &k);");
  EXPECT_NE(shortKey.find("Argument no. 2 ('VynFloat[1]') :  Sorting-key's number of elements differs"),
            std::string::npos)
      << shortKey;
  // Without a key the data are their own key: four elements stand against two rows, and the
  // message therefore names argument 1.
  const std::string byItself =
      fntest::ResultAfterAll(fntest::FnModel(), "VynFloat r = ObjSort({{1.0, 2.0}, {3.0, 4.0}});");
  EXPECT_NE(byItself.find("Argument no. 1 ('VynFloat[2][2]') :  Sorting-key's number"), std::string::npos) << byItself;
}

TEST(FnObjSortKey, ObjectPointerKeysAreNotSupported) {
  fntest::FnModel model;
  // Pointers can be the rows to sort, as in the table above with a numeric key, but they have no
  // order of their own to serve as key.
  const std::string result = fntest::ResultAfterAll(model, "VynFolder F = {}; VynObjectPtr r = ObjSort({&F, &F});");
  EXPECT_NE(result.find("Error in function 'ObjSort' :  Argument no. 1 ('VynObjectPtr[2]') :  "
                        "Sorting-key's data type is not supported"),
            std::string::npos)
      << result;
}

TEST(FnObjSortKey, NaNKeysComeLastInBothDirections) {
  // Needed even for the direct call below, which looks the function up in the global root this
  // model installs.
  fntest::FnModel model;
  auto data = MakeData<AFloatData, double>({5}, {2.0, NAN, 1.0, NAN, 3.0});
  const std::string up = Call("ObjSort", {data.get()});
  // Only the start is compared, which leaves open how a NaN prints.
  EXPECT_EQ(up.rfind("VynFloat[5] {1.0, 2.0, 3.0, ", 0), 0u) << up;
  // Loads the descending sort object; r is there only because ResultAfterAll evaluates a value of
  // that name.
  ASSERT_EQ(fntest::ResultAfterAll(model, "VynFunObjSort Down = { Ascending = Off; }; VynFloat r = 1.0;"),
            "VynFloat 1.0");
  // Down is a member of Main and not of the global root, so Call cannot find it and it is
  // evaluated directly.
  auto* down = dynamic_cast<VynFunction*>(model.GetModelRoot()->FindObject("Down"));
  ASSERT_NE(down, nullptr);
  const AData* result = down->Evaluate(nullptr, {data.get()});
  ASSERT_NE(result, nullptr);
  const double* x = static_cast<const double*>(result->GetElements());
  // Reversing the ascending result would put the NaNs in front; the expected order is 3, 2, 1,
  // NaN, NaN.
  EXPECT_EQ(x[0], 3.0);
  EXPECT_EQ(x[1], 2.0);
  EXPECT_EQ(x[2], 1.0);
  EXPECT_TRUE(std::isnan(x[3]) && std::isnan(x[4]));
}

TEST(FnObjSortEnum, EnumerationsGiveTheirValues) {
  fntest::FnModel model;
  // Off counts as 0 and On as 1, so {On, Off, On} sorts to {0, 1, 1} and fits a VynInt.
  EXPECT_EQ(fntest::ResultAfterAll(model, "VynSwitch s = {On, Off, On}; VynInt r = ObjSort(s);"),
            "VynInt[3] {0, 1, 1}");
}

}  // namespace
