// "ObjSearch", "ObjSearchRecursive" and "ObjSelect" on a small tree; the
// calling value r sits in the folder F.

#include <gtest/gtest.h>

#include <string>

#include "VynStd/FnObjSearch.h"
#include "tests/VynStd/FnObjModel.h"

namespace {

// F holds Seg1, Seg2 (each with Mass), Seg, a reference SegRef to Seg2 and
// its own Mass; Segs holds a sub-folder with one more Mass.
const char* const kTree =
    "VynFolder F = {\n"
    "  VynFolder Seg1 = { VynVar Mass = 1.5; VynFolder Inner = { VynVar Mass = 9.0; }; };\n"
    "  VynFolder Seg2 = { VynVar Mass = 2.5; };\n"
    "  VynFolder Seg = {};\n"
    "  VynVar Mass = 7.0;\n"
    "  VynInt Count = 4;\n"
    "  VynString Label = \"abc\";\n"
    "  VynFolder &SegRef = Seg2;\n"
    "  VynObjectPtr r = %s;\n"
    "};\n";

struct Case {
  const char* call;
  const char* expected;
};

class FnObjSearch : public ::testing::TestWithParam<Case> {};

TEST_P(FnObjSearch, FindsTheObjectsInOrder) {
  fntest::FnModel model;
  std::string tree = kTree;
  // Puts the call in place of the two characters "%s". The text is never used as a printf format,
  // so the call needs no escaping.
  tree.replace(tree.find("%s"), 2, GetParam().call);
  // The other values are evaluated before F.r, so that conditions such as ">5" meet computed data.
  EXPECT_EQ(fntest::ResultAfterAll(model, tree, "F.r"), GetParam().expected) << GetParam().call;
}

// The rows fix the order as well as the set of hits: for "*" with ">5", Label comes before Mass
// although Mass is declared first. Found objects print under their own path, so "SegRef.Mass"
// appears as Main.F.Seg2.Mass. The last argument of ObjSearchRecursive limits the depth: 0 gives
// F's own Mass only, 1 adds those of Seg1 and Seg2, and -1 also reaches Seg1.Inner. An empty
// result keeps the trailing space that Describe writes.
const Case kCases[] = {
    {"ObjSearch(\"Seg*\")", "VynObjectPtr[3] {Main.F.Seg1, Main.F.Seg2, Main.F.SegRef}"},
    {"ObjSearch(\"Seg?\")", "VynObjectPtr[2] {Main.F.Seg1, Main.F.Seg2}"},
    {"ObjSearch(\"Seg?.Mass\")", "VynObjectPtr[2] {Main.F.Seg1.Mass, Main.F.Seg2.Mass}"},
    {"ObjSearch(\"SegRef.Mass\")", "VynObjectPtr[1] {Main.F.Seg2.Mass}"},
    {"ObjSearch(\"Mass.*\")", "VynObjectPtr[0] "},
    {"ObjSearch(\"Main\")", "VynObjectPtr[1] {Main}"},
    {"ObjSearch(\"Main.F\")", "VynObjectPtr[1] {Main.F}"},
    {"ObjSearch(\".F\")", "VynObjectPtr[1] {Main.F}"},
    {"ObjSearch(\"...*\")", "VynObjectPtr[0] "},
    {"ObjSearch(\"\")", "VynObjectPtr[0] "},
    {"ObjSearch(\"Seg*\", \"VynFolder\")", "VynObjectPtr[2] {Main.F.Seg1, Main.F.Seg2}"},
    // Through the reference: Seg2 found twice is stored once.
    {"ObjSearch(\"Seg*\", \"VynFolder&\")", "VynObjectPtr[2] {Main.F.Seg1, Main.F.Seg2}"},
    {"ObjSearch(\"*\", \"NoSuchClass\")", "VynObjectPtr[0] "},
    // Internal classes are not found by name.
    {"ObjSearch(\"Seg*\", \"VynRefObject\")", "VynObjectPtr[0] "},
    // A reference tested as itself is only an object.
    {"ObjSearch(\"Seg*\", \"VynObject\")", "VynObjectPtr[3] {Main.F.Seg1, Main.F.Seg2, Main.F.SegRef}"},
    {"ObjSearchRecursive(\"Seg1\", \"Mass\")", "VynObjectPtr[2] {Main.F.Seg1.Mass, Main.F.Seg1.Inner.Mass}"},
    {"ObjSearchRecursive(\".F\", \"Mass\", \"VynVar\", 1)",
     "VynObjectPtr[3] {Main.F.Mass, Main.F.Seg1.Mass, Main.F.Seg2.Mass}"},
    {"ObjSearchRecursive(\".F\", \"Mass\", \"VynVar\", 0)", "VynObjectPtr[1] {Main.F.Mass}"},
    {"ObjSearchRecursive(\".F\", \"Mass\", \"VynVar\", -1)",
     "VynObjectPtr[4] {Main.F.Mass, Main.F.Seg1.Mass, Main.F.Seg1.Inner.Mass, Main.F.Seg2.Mass}"},
    {"ObjSearchRecursive(\"SegRef\", \"Mass\")", "VynObjectPtr[0] "},
    {"ObjSearchRecursive(\"Mass\", \"*\")", "VynObjectPtr[0] "},
    {"ObjSelect(\"*\", \">5\")", "VynObjectPtr[2] {Main.F.Label, Main.F.Mass}"},
    {"ObjSelect(\"Seg?\", \"Mass\", \">=2\")", "VynObjectPtr[1] {Main.F.Seg2.Mass}"},
    {"ObjSelect(\"Seg*\", \"*\", \"<=9\")", "VynObjectPtr[2] {Main.F.Seg1.Mass, Main.F.Seg2.Mass}"},
    {"ObjSelect(\"\")", "VynObjectPtr[0] "},
    {"ObjSelect(\"*\", \"!5\")", "VynObjectPtr[0] "},
    {"ObjSelect(\"*\", \"=abc\")", "VynObjectPtr[1] {Main.F.Label}"},
    {"ObjSelect(\"*\", \"< 5\")", "VynObjectPtr[1] {Main.F.Count}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnObjSearch, ::testing::ValuesIn(kCases));

// Covers an array or a number where a text belongs, eleven arguments, and a depth that is not an
// integer. Each call gets its own model, as a model text loads once.
TEST(FnObjSearchCall, ArgumentsThatFitNoSignatureAreRefused) {
  for (const char* call : {"ObjSearch({\"a\", \"b\"})", "ObjSearch(1)",
                           "ObjSelect(\"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\")",
                           "ObjSearchRecursive(\"a\", \"b\", \"c\", 1.5)"}) {
    fntest::FnModel model;
    const std::string result = model.Result(std::string("VynObjectPtr r = ") + call + ";");
    // Result reports a load error and an evaluation error alike, so the check does not depend on
    // which step refuses the call.
    EXPECT_NE(result.find("Illegal function argument list"), std::string::npos) << call << result;
  }
}

struct ConditionCase {
  const char* declaration;
  const char* condition;
  bool holds;
};

class FnObjCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(FnObjCondition, TestsTheFirstElement) {
  fntest::FnModel model;
  ASSERT_EQ(model.Load(std::string("Main = { ") + GetParam().declaration + " };\n"), "");
  // Load only links, so the value has to be evaluated before its data can be tested. The returned
  // pointer is ignored: for a folder it is null, and the model merely records an error text.
  model.Evaluate("Probe");  // a folder has nothing to evaluate
  const VynObject* x = model.GetModelRoot()->FindObject("Probe");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(MatchesCondition(x, GetParam().condition), GetParam().holds)
      << GetParam().declaration << " " << GetParam().condition;
}

// Numbers compare with the number in the condition, and text that is no number counts as zero, so
// 0 satisfies "=x". Strings compare as text, "6" being greater than "5". Of {2, 9} only the 2 is
// tested against "<3". A switch, a folder and the unknown operator "!" give false, not an error.
const ConditionCase kConditionCases[] = {
    {"VynInt Probe = 4;", "=4", true},
    {"VynInt Probe = 4;", "==4", true},
    {"VynInt Probe = 4;", "<>4", false},
    {"VynInt Probe = 4;", "!=5", true},
    {"VynInt Probe = 4;", "< 10", true},
    {"VynInt Probe = 4;", ">=4", true},
    {"VynInt Probe = 0;", "=x", true},
    {"VynInt Probe = 4;", ">4", false},
    {"VynInt Probe = 4;", "!4", false},
    {"VynVar Probe = 1.5;", ">=1.5", true},
    {"VynVar Probe = 1.5;", "<1.5", false},
    {"VynVar Probe = 1.5;", "<>abc", true},
    {"VynFloat Probe = {2, 9};", "<3", true},
    {"VynString Probe = \"abc\";", "=abc", true},
    {"VynString Probe = \"abc\";", "<>abc", false},
    {"VynString Probe = \"abd\";", ">abc", true},
    {"VynString Probe = \"6\";", ">5", true},
    {"VynSwitchVar Probe = On;", "=1", false},
    {"VynFolder Probe = {};", "=0", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnObjCondition, ::testing::ValuesIn(kConditionCases));

}  // namespace
