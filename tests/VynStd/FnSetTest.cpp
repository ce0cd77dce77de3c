// The set functions: their signatures (names, order, members, listing), the
// element ordering of each value type, and every family, value type and
// argument count checked against a reference computed on ranks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/EnumValue.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValueBasic.h"
#include "VynStd/FnRegistration.h"
#include "VynStd/FnSet.h"
#include "VynStd/FnSetOrder.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// The value classes in the order of the signatures of one count.
struct ValueClass {
  // The argument count is appended to form a signature's name: "FloatFunction" and 3 give
  // "FloatFunction3".
  const char* stem;
  const char* typeName;
  // Held as a function so that the class record is asked for while a test runs, not while this
  // table is initialised.
  const VynRuntimeClass* (*record)();
};
// The row order is itself under test. The signature for n arguments and row v sits at (n -
// firstCount) * 6 + v, so moving, adding or removing a row shifts every expected position and the
// literal 6 used below.
const ValueClass kValueClasses[] = {
    {"ObjectPtrFunction", "VynObjectPtr", &VynObjectPtr::RuntimeClass},
    {"FloatFunction", "VynFloat", &VynFloat::RuntimeClass},
    {"IntFunction", "VynInt", &VynInt::RuntimeClass},
    {"StringFunction", "VynString", &VynString::RuntimeClass},
    {"FileFunction", "VynFile", &VynFile::RuntimeClass},
    {"EnumFunction", "VynEnum", &VynEnum::RuntimeClass},
};

struct Family {
  const char* name;
  // Smallest argument count with a signature. A union of one argument is allowed, while the other
  // two families need something to compare with; all run up to ten.
  int firstCount;
  // Gives the function object, and the same one when called again.
  VynFunction* (*registration)();
};
const Family kFamilies[] = {
    {"set_union", 1, &RegisterVynFunSetUnion},
    {"set_difference", 2, &RegisterVynFunSetDifference},
    {"set_intersection", 2, &RegisterVynFunSetIntersection},
};

VynFunction* FunctionNamed(const char* name) {
  // The search starts at the global root, so a model must be alive. The result is null when the
  // name is not found or belongs to something other than a function.
  return dynamic_cast<VynFunction*>(GetGlobalRoot()->FindMemberByName(ACollectedStr::Get(name)));
}

// Arguments count from 1: ("VynInt", 2) gives "VynInt[Undefined] Arg1, VynInt[Undefined] Arg2".
std::string ArgumentList(const char* typeName, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += (i > 1 ? ", " : "") + std::string(typeName) + "[Undefined] Arg" + std::to_string(i);
  return text;
}

// ---- Signatures ----

class FnSetSignatures : public ::testing::TestWithParam<Family> {};

// Walks the flat signature list once, with the count as the outer loop and the value class as the
// inner one, and checks each signature together with its return value and arguments.
TEST_P(FnSetSignatures, FollowCountThenValueClass) {
  fntest::FnModel model;
  const Family& family = GetParam();
  VynFunction* function = family.registration();
  ASSERT_NE(function, nullptr);
  // Registering twice must not create a second function, and the lookup by name must lead to that
  // same object.
  EXPECT_EQ(family.registration(), function);
  EXPECT_EQ(FunctionNamed(family.name), function);

  const std::vector<VynMonoFunction*>& signatures = function->GetSignatures();
  // Ten counts give 60 signatures for set_union; nine counts give 54 for the others. It must stop
  // here on a mismatch, because the loop below indexes without a check.
  ASSERT_EQ(signatures.size(), static_cast<size_t>((11 - family.firstCount) * 6));
  // The signatures are the function's only members.
  EXPECT_EQ(function->GetMembers().size(), signatures.size());
  size_t position = 0;
  for (int n = family.firstCount; n <= 10; ++n) {
    for (const ValueClass& value : kValueClasses) {
      const VynMonoFunction* signature = signatures[position++];
      SCOPED_TRACE(std::string(family.name) + " " + value.stem + std::to_string(n));
      EXPECT_EQ(signature->GetName().Str(), value.stem + std::to_string(n));
      EXPECT_EQ(signature->GetRuntimeClass(), VynMonoFunction::RuntimeClass());
      EXPECT_EQ(signature->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
      EXPECT_EQ(signature->GetMemberAttributes().GetEvalMoment(), 14);
      EXPECT_EQ(signature->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);
      EXPECT_EQ(signature->GetMemberAttributes().GetDescription(), "");

      const auto& members = signature->GetMembers();
      ASSERT_EQ(members.size(), 2u);
      EXPECT_EQ(members[0], signature->GetArgList());
      const VynValue* ret = signature->GetReturn();
      // Compares addresses: the return value must be the very object held as second member, after
      // the argument list. The return value is marked hidden by its appearance and description,
      // unlike the arguments below.
      ASSERT_EQ(members[1], ret);
      EXPECT_EQ(ret->GetName().Str(), "Return");
      EXPECT_EQ(ret->GetRuntimeClass(), value.record());
      EXPECT_EQ(ret->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
      EXPECT_EQ(ret->GetMemberAttributes().GetEvalMoment(), 14);
      EXPECT_EQ(ret->GetMemberAttributes().GetAppearance(), AMemberAttributes::Deprecated);
      EXPECT_EQ(ret->GetMemberAttributes().GetDescription(), "Hidden object for return-data management.");
      // Undefined dimensions let one signature serve scalars, rows and matrices alike, as the
      // calls further down do.
      EXPECT_FALSE(ret->GetData()->GetDimensions()->IsDefined());

      const std::vector<VynValue*>& arguments = signature->GetArguments();
      ASSERT_EQ(arguments.size(), static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(arguments[i]->GetName().Str(), "Arg" + std::to_string(i + 1));
        EXPECT_EQ(arguments[i]->GetRuntimeClass(), value.record());
        EXPECT_EQ(arguments[i]->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
        // Arguments are Const, while the signature and its return value share the moment 14.
        EXPECT_EQ(arguments[i]->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
        EXPECT_EQ(arguments[i]->GetMemberAttributes().GetAppearance(), AMemberAttributes::Normal);
        EXPECT_EQ(arguments[i]->GetMemberAttributes().GetDescription(), "");
        EXPECT_FALSE(arguments[i]->GetData()->GetDimensions()->IsDefined());
        EXPECT_EQ(arguments[i]->GetData()->GetNumberOfElements(), 0);
      }
    }
  }
}

TEST_P(FnSetSignatures, KeepTheirSlotsInCreationOrder) {
  fntest::FnModel model;
  VynFunction* function = GetParam().registration();
  // The slots are reached through the concrete class, so each cast is tried in turn. One fits the
  // family under test; if none does, the pointer stays null and the assertion stops the test.
  const std::vector<VynMonoFunction*>* slots = nullptr;
  if (auto* u = dynamic_cast<VynFunSetUnion*>(function)) slots = &u->GetSignatureSlots();
  if (auto* d = dynamic_cast<VynFunSetDifference*>(function)) slots = &d->GetSignatureSlots();
  if (auto* i = dynamic_cast<VynFunSetIntersection*>(function)) slots = &i->GetSignatureSlots();
  ASSERT_NE(slots, nullptr);
  // Vectors of pointers: the same objects in the same order, not merely equal names.
  EXPECT_EQ(*slots, function->GetSignatures());
  EXPECT_TRUE(function->IsKindOf(VynFunInit::RuntimeClass()));
}

// Builds the whole list from the two tables, so a changed name, order, indentation or line end
// shows up here.
TEST_P(FnSetSignatures, ListEverySignatureInMemberOrder) {
  fntest::FnModel model;
  const Family& family = GetParam();
  std::string expected;
  for (int n = family.firstCount; n <= 10; ++n)
    for (const ValueClass& value : kValueClasses)
      expected += "        " + std::string(family.name) + " ( " + ArgumentList(value.typeName, n) + " )\n";
  std::string listed;
  family.registration()->ListSignatures(listed);
  EXPECT_EQ(listed, expected);
}

// The function name becomes the test's suffix. The framework accepts only letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Families, FnSetSignatures, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FnSetSignatureNames, SitWhereCallsLookForThem) {
  fntest::FnModel model;
  struct Where {
    VynFunction* (*registration)();
    size_t index;
    const char* name;
  };
  // Fixed positions, written out independently of the loops above. FloatFunction3 is at (3-1)*6+1
  // = 13 for set_union, but at (3-2)*6+1 = 7 where counts start at 2. EnumFunction10 is the last
  // one, at 9*6+5 = 59.
  const Where kWhere[] = {
      {&RegisterVynFunSetUnion, 13, "FloatFunction3"},       {&RegisterVynFunSetDifference, 7, "FloatFunction3"},
      {&RegisterVynFunSetIntersection, 7, "FloatFunction3"}, {&RegisterVynFunSetUnion, 21, "StringFunction4"},
      {&RegisterVynFunSetDifference, 15, "StringFunction4"}, {&RegisterVynFunSetIntersection, 15, "StringFunction4"},
      {&RegisterVynFunSetUnion, 59, "EnumFunction10"},       {&RegisterVynFunSetDifference, 0, "ObjectPtrFunction2"},
  };
  for (const Where& where : kWhere)
    EXPECT_EQ(where.registration()->GetSignatures().at(where.index)->GetName().Str(), where.name);
  std::string listed;
  RegisterVynFunSetUnion()->ListSignatures(listed);
  // The indentation and line end are part of the search, so a longer signature that merely starts
  // with these two arguments does not match.
  EXPECT_NE(listed.find("        set_union ( VynFloat[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"),
            std::string::npos);
}

TEST(FnSetSignatureNames, DocumentTheirReturnAndArguments) {
  fntest::FnModel model;
  std::ostringstream doc;
  // Position 13 is FloatFunction3, hence the three arguments expected below.
  RegisterVynFunSetUnion()->GetSignatures().at(13)->WriteClassML(doc);
  std::string expected = "<vynclassml:MonoFunction>\n<vynclassml:ReturnValue>VynFloat</vynclassml:ReturnValue>\n";
  for (const char* name : {"Arg1", "Arg2", "Arg3"})
    expected += std::string("<vynclassml:Argument><vynclassml:ClassName>VynFloat</vynclassml:ClassName>") +
                "<vynclassml:ObjectName>" + name + "</vynclassml:ObjectName></vynclassml:Argument>\n";
  expected += "</vynclassml:MonoFunction>\n";
  EXPECT_EQ(doc.str(), expected);
}

// ---- Calls in models ----

struct Case {
  // Must declare a value named r, the one whose data is compared.
  const char* declarations;
  const char* expected;
};

class FnSetCalls : public ::testing::TestWithParam<Case> {};

TEST_P(FnSetCalls, GiveTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// Results are rows, even from one scalar or a matrix, and an empty one prints as "VynInt[0] " with
// a trailing space. Differences start from the first argument: {1, 2, 3, 4} loses 4, 1 and 2 to
// later arguments, the 9s remove nothing, and 3 remains. Intersections stay empty once emptied:
// {1, 2} with {2} leaves 2, then {1} removes it. Texts sort by byte, so "B" comes before "a";
// objects sort by complete name.
const Case kCalls[] = {
    {"VynInt r = set_union({3, 1, 2, 3}, {5, 2});", "VynInt[4] {1, 2, 3, 5}"},
    {"VynInt r = set_union({4, 4, 1});", "VynInt[2] {1, 4}"},
    {"VynInt r = set_union(7);", "VynInt[1] {7}"},
    {"VynInt r = set_union({{4, 2}, {2, 9}});", "VynInt[3] {2, 4, 9}"},
    {"VynInt r = set_union(3, {1, 3}, {{2, 1}, {5, 3}});", "VynInt[4] {1, 2, 3, 5}"},
    {"VynInt r = set_union({-1, 2}, {-5});", "VynInt[3] {-5, -1, 2}"},
    {"VynInt r = set_difference({3, 1, 2, 3}, {2});", "VynInt[2] {1, 3}"},
    {"VynInt r = set_intersection({5, 1, 5, 3}, {3, 5, 7});", "VynInt[2] {3, 5}"},
    {"VynInt A = {4, 1, 4}; VynInt r = set_difference(A, A);", "VynInt[0] "},
    {"VynInt A = {4, 1, 4}; VynInt r = set_intersection(A, A);", "VynInt[2] {1, 4}"},
    {"VynInt r = set_difference({1, 2, 3, 4}, {4}, {1}, 9, 9, 9, 9, 9, 9, {2});", "VynInt[1] {3}"},
    {"VynInt r = set_intersection({1, 2}, {2}, {1}, {1, 2}, 2, 2, 2, 2, 2, 2);", "VynInt[0] "},
    {"VynInt r = set_union(1, 2, 3, 4, 5, 6, 7, 8, 9, {10, 1});", "VynInt[10] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}"},
    {"VynFloat r = set_difference({0.0}, {-0.0});", "VynFloat[0] "},
    {"VynFloat r = set_union({2.5, -1.0}, 2.5);", "VynFloat[2] {-1.0, 2.5}"},
    {"VynString r = set_union({\"a\", \"B\", \"xyz\"}, {\"xy\", \"\", \"a\"});",
     "VynString[5] {\"\", \"B\", \"a\", \"xy\", \"xyz\"}"},
    {"VynString r = set_difference({\"b\", \"a\"}, \"a\");", "VynString[1] {\"b\"}"},
    {"VynFolder A = {VynFolder Seg = {};}; VynFolder B = {}; VynObjectPtr r = set_union({&B, &A.Seg, &B});",
     "VynObjectPtr[2] {Main.A.Seg, Main.B}"},
    {"VynFolder A = {}; VynFolder B = {}; VynObjectPtr r = set_intersection({&A, &B}, &B);",
     "VynObjectPtr[1] {Main.B}"},
    {"VynInt r = set_union(set_union({3, 1}, {2}), set_union({9}, {1}));", "VynInt[4] {1, 2, 3, 9}"},
    {"VynInt r = set_difference(set_difference({1, 2, 3}, {1}), set_difference({3, 4}, {4}));", "VynInt[1] {2}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnSetCalls, ::testing::ValuesIn(kCalls));

// Zeros of either sign are one element, the first one met; the printed
// form does not show the sign, so the test reads it.
TEST(FnSetCallsOnZeros, KeepTheSignOfTheFirstZeroMet) {
  struct Zero {
    const char* declarations;
    int32_t count;
    // Whether the first result element carries the minus sign.
    bool negative;
  };
  // Rows come in pairs with the zeros swapped, so keeping the last zero, or always a positive one,
  // would fail one row of each pair.
  const Zero kZeros[] = {
      {"VynFloat r = set_union({-0.0}, {0.0});", 1, true},
      {"VynFloat r = set_union({0.0}, {-0.0});", 1, false},
      {"VynFloat r = set_intersection({-0.0}, {0.0});", 1, true},
      {"VynFloat r = set_intersection({0.0}, {-0.0});", 1, false},
      {"VynFloat r = set_difference({0.0, -0.0, 1.0}, {1.0});", 1, false},
      {"VynFloat r = set_difference({-0.0, 0.0, 1.0}, {1.0}, {2.0});", 1, true},
  };
  for (const Zero& zero : kZeros) {
    fntest::FnModel model;
    ASSERT_EQ(model.Load(std::string("Main = {\n") + zero.declarations + "\n};\n"), "") << zero.declarations;
    const AData* data = model.Evaluate("r");
    ASSERT_NE(data, nullptr) << model.GetError();
    // Stops before element 0 is read from a result that may be empty.
    ASSERT_EQ(data->GetNumberOfElements(), zero.count) << zero.declarations;
    const double first = static_cast<const double*>(data->GetElements())[0];
    EXPECT_EQ(first, 0.0) << zero.declarations;
    // Needed beside the comparison above, since -0.0 == 0.0 holds.
    EXPECT_EQ(std::signbit(first), zero.negative) << zero.declarations;
  }
}

// ---- Calls no signature accepts ----

std::string Listing(const char* name) {
  std::string text;
  // The pointer is used unchecked: the name must belong to a registered function and a model must
  // be alive.
  FunctionNamed(name)->ListSignatures(text);
  return text;
}

TEST(FnSetUnsupported, CallsOutsideTheCountsOrTypesListTheSignatures) {
  struct Bad {
    const char* call;
    const char* function;
    const char* actual;
  };
  // Too few arguments, eleven where ten is the limit, and mixed types: {1} is not converted to fit
  // {1.5}. The last field is the list of argument types as the message prints it, empty for a call
  // without arguments.
  const Bad kBad[] = {
      {"set_union()", "set_union", ""},
      {"set_difference({1, 2})", "set_difference", "'VynInt[2]'"},
      {"set_intersection(1)", "set_intersection", "'VynInt'"},
      {"set_union({1}, {1.5})", "set_union", "'VynInt[1]','VynFloat[1]'"},
      {"set_union(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)", "set_union",
       "'VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt'"},
      {"set_intersection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)", "set_intersection",
       "'VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt','VynInt'"},
  };
  for (const Bad& bad : kBad) {
    fntest::FnModel model;
    // Built after the model, because Listing looks the function up in that model's global root.
    const std::string expected = std::string("ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   '") + bad.function +
                                 "'  :  Illegal function argument list '" + bad.function + "'(" + bad.actual +
                                 ").\nSupported function use : \n" + Listing(bad.function) + "\n";
    EXPECT_EQ(model.Result(std::string("VynInt r = ") + bad.call + ";"), expected) << bad.call;
  }
}

TEST(FnSetUnsupported, ListsHaveALinePerSignature) {
  fntest::FnModel model;
  const std::string unionList = Listing("set_union");
  const std::string differenceList = Listing("set_difference");
  // Six value classes for each count: 10 * 6 = 60 lines for one to ten arguments, 9 * 6 = 54 for
  // two to ten.
  EXPECT_EQ(std::count(unionList.begin(), unionList.end(), '\n'), 60);
  EXPECT_EQ(std::count(differenceList.begin(), differenceList.end(), '\n'), 54);
}

}  // namespace
