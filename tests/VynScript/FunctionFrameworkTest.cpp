// The function framework: signature selection, the unsupported-arguments
// message, dependencies, the element-by-element base and the formatting
// helpers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VynScript/FunctionMembers.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynFunctionElementwise.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

/// A signature that answers its number.
class Probe : public VynMonoFunction {
 public:
  // Return is created on the signature itself, not in GetArgList(), so it does not count as an
  // argument: a probe without further members still matches a call with no arguments.
  Probe(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynMonoFunction(owner, name, std::move(attributes)) {
    return_ = CreateIntMember(this, ACollectedStr::Get("Return"), ArgumentAttributes());
    DocumentReturnMember(return_);
  }
  VynValue* GetReturn() const override { return return_; }
  // Ignores the call's arguments and answers only its own number, so a result such as VynInt 2
  // tells which signature was selected and nothing else.
  VynValue* Evaluate(VynFunction*, AExpression3Gen*, const ADataList&) override {
    // No dimension stands before the closing -2, so the result is a scalar and prints as VynInt 2,
    // without brackets.
    const int32_t scalar[] = {-2};
    return_->GetData()->SetDimensions(scalar);
    ElementsOf<int32_t>(*return_->GetData())[0] = number;
    return return_;
  }
  // Set by AddProbe after construction, because AddSignature creates the probe through its fixed
  // constructor parameters.
  int32_t number = 0;

 private:
  // One member serves every call. Evaluate overwrites it, so a result has to be read before the
  // same probe is evaluated again.
  VynInt* return_;
};

/// A function object for the tests, made in the global root.
VynFunction* MakeFunction(VynFolder* global, const char* name) {
  // Created with the global root as its owner; the tests keep only a plain pointer and never
  // delete it.
  auto* f = new VynFunction(global, ACollectedStr::Get(name), BuiltInFunctionAttributes());
  f->SetRuntimeClass(VynFunction::RuntimeClass());
  return f;
}

// The order of these calls is the order of the signatures in the function, and the selection tests
// depend on it.
Probe* AddProbe(VynFunction* f, const char* name, int32_t number) {
  Probe* p = AddSignature<Probe>(f, name);
  p->number = number;
  return p;
}

// Turns both outcomes into text: the described result, or the message behind the prefix "ERROR: ".
// Tests can then compare a refused call in the same way as a successful one. Exceptions of other
// types are not caught and fail the test.
std::string CallWith(VynFunction* f, const ADataList& arguments) {
  try {
    return fntest::Describe(*f->Evaluate(nullptr, arguments));
  } catch (const AUsrIO::AStdUsrMsg& message) {
    return "ERROR: " + ATex::ToString(message.GetShortText(), ATex::kModePlain);
  }
}

TEST(FunctionSelection, NoArgumentsSelectTheFirstSignatureWithoutArguments) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  // The signature with an argument comes first on purpose: it has to be passed over. Empty and
  // Empty2 then fit equally well, and the answer 2 shows that the earlier one is taken.
  CreateFloatMember(AddProbe(f, "WithArg", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  AddProbe(f, "Empty", 2);
  AddProbe(f, "Empty2", 3);
  EXPECT_EQ(CallWith(f, {}), "VynInt 2");
}

// An int argument is not converted to float. With only a float signature the call is refused, and
// in g the int signature wins although the float one stands before it.
TEST(FunctionSelection, AnIntSelectsOnlyAnIntSignature) {
  fntest::FnModel model;
  VynFunction* onlyFloat = MakeFunction(model.GetGlobalRoot(), "f");
  CreateFloatMember(AddProbe(onlyFloat, "F", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  VynFunction* both = MakeFunction(model.GetGlobalRoot(), "g");
  CreateFloatMember(AddProbe(both, "F", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  CreateIntMember(AddProbe(both, "I", 2)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  auto integer = MakeData<AIntData, int32_t>({}, {1});
  // rfind with position 0 can match only at the start of the text, so this checks the prefix and
  // leaves the wording open.
  EXPECT_EQ(CallWith(onlyFloat, {integer.get()}).rfind("ERROR: ", 0), 0u);
  EXPECT_EQ(CallWith(both, {integer.get()}), "VynInt 2");
}

TEST(FunctionSelection, DeclaredShapesDecide) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  // Declared as a single string, so it takes a plain string but refuses an array of one string.
  CreateStringVarMember(AddProbe(f, "One", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  VynFloat* columns =
      CreateFloatMember(AddProbe(f, "Cols", 2)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  // Any number of rows with exactly three columns: 5x3 fits, while 5x4 and a plain array of 3 fall
  // through to the next signature.
  const int32_t openBy3[] = {-1, 3, -2};
  columns->GetData()->SetDimensions(openBy3);
  CreateFloatMember(AddProbe(f, "Any", 3)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  // Declared just like Any but added later, so whatever it could accept is already taken and no
  // case expects 4.
  CreateFloatMember(AddProbe(f, "Never", 4)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());

  struct Case {
    std::unique_ptr<AData> argument;
    const char* expected;
  };
  // The 5x3 array would fit Any as well; it gets 2 because Cols is added earlier. The float arrays
  // list no values, since the probes do not read their arguments.
  Case cases[] = {
      {MakeData<AStringData, ACollectedStr>({}, {ACollectedStr::Get("a")}), "VynInt 1"},
      {MakeData<AStringData, ACollectedStr>({1}, {ACollectedStr::Get("a")}), "ERROR"},
      {MakeData<AFloatData, double>({5, 3}, {}), "VynInt 2"},
      {MakeData<AFloatData, double>({5, 4}, {}), "VynInt 3"},
      {MakeData<AFloatData, double>({3}, {}), "VynInt 3"},
      {MakeData<AFloatData, double>({}, {1.0}), "VynInt 3"},
  };
  for (const Case& c : cases) {
    const std::string result = CallWith(f, {c.argument.get()});
    // Compares only as many characters as expected has, so "ERROR" stands for any refusal. Probe
    // numbers must stay at one digit, because "VynInt 1" would also match "VynInt 12".
    EXPECT_EQ(result.substr(0, std::string(c.expected).size()), c.expected) << fntest::Describe(*c.argument);
  }
}

// The message lists the actual types and every signature in member order.
TEST(FunctionSelection, NoMatchListsTheSupportedUses) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  CreateFloatMember(AddProbe(f, "F", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  // A member created without a shape of its own is listed as [Undefined], while the actual
  // argument is shown with its type alone because it is a scalar.
  EXPECT_EQ(model.Result("VynString r = f(\"x\");"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'f'  :  Illegal function argument list 'f'('VynString').\n"
            "Supported function use : \n"
            "        f ( VynFloat[Undefined] Arg )\n\n");
}

TEST(FunctionSelection, ComparisonsListTheirSignatures) {
  fntest::FnModel model;
  // The braces make the second argument an array with one string, hence VynString[1] beside the
  // plain VynString.
  EXPECT_EQ(model.Result("VynInt r = ltfun(\"a\", {\"b\"});"),
            "ERROR: ERROR(SCR.EXP8) :   <model>(2)  :   'ltfun'  :  Illegal function argument list "
            "'ltfun'('VynString','VynString[1]').\n"
            "Supported function use : \n"
            "        ltfun ( VynFloat[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n"
            "        ltfun ( VynInt[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "        ltfun ( VynFloat[Undefined] Arg1, VynInt[Undefined] Arg2 )\n"
            "        ltfun ( VynInt[Undefined] Arg1, VynFloat[Undefined] Arg2 )\n\n");
}

TEST(FunctionSelection, ArgumentsListedByClassWhenItIsNotTheTypeName) {
  fntest::FnModel model;
  // Neither form fits two ints: the first takes one argument and the second wants a text in second
  // place. Only these two lines are searched for, so the rest of the message may change freely.
  const std::string result = model.Result("VynInt r = warn(0, 1);");
  EXPECT_NE(result.find("        warn ( VynSwitch Arg )\n"), std::string::npos) << result;
  EXPECT_NE(result.find("        warn ( VynInt[Undefined] Arg, VynStringVar User message )\n"), std::string::npos)
      << result;
}

TEST(FunctionSelection, TheFirstOfTwoEqualSignaturesWins) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  CreateIntMember(AddProbe(f, "A", 1)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  CreateIntMember(AddProbe(f, "B", 2)->GetArgList(), ACollectedStr::Get("Arg"), ArgumentAttributes());
  auto integer = MakeData<AIntData, int32_t>({3}, {1, 2, 3});
  EXPECT_EQ(CallWith(f, {integer.get()}), "VynInt 1");
  // The repeated call checks that an earlier selection does not influence the next one.
  EXPECT_EQ(CallWith(f, {integer.get()}), "VynInt 1");
}

TEST(FunctionDependencies, ExtraDependenciesAreKeptOnceAndPassedOn) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  VynInt* member = CreateIntMember(f, ACollectedStr::Get("Setting"), ArgumentAttributes());
  AddProbe(f, "A", 1);
  // Has no owner and lies outside the function, so its members can reach a dependency list only
  // through the calls below.
  VynFolder holder(nullptr, ACollectedStr::Get("H"), ArgumentAttributes());
  VynInt* read = CreateIntMember(&holder, ACollectedStr::Get("read"), ArgumentAttributes());
  VynInt* head = CreateIntMember(&holder, ACollectedStr::Get("head"), ArgumentAttributes());
  f->AddDependency(read);
  // A second registration of the same value must leave a single entry.
  f->AddDependency(read);
  EXPECT_EQ(f->GetExtraDependencyList().size(), 1u);

  std::vector<VynValue*> chain = {head};
  // With false the head of the chain stays untouched; with true it receives the function's own
  // value member Setting, but neither the signature A nor the extra dependency read.
  f->AddMemberDependencies(chain, false);
  EXPECT_TRUE(head->GetDependencies().empty());
  f->AddMemberDependencies(chain, true);
  ASSERT_EQ(head->GetDependencies().size(), 1u) << "the value member, no signature";
  EXPECT_EQ(head->GetDependencies()[0], member);

  VynInt* user = CreateIntMember(&holder, ACollectedStr::Get("user"), ArgumentAttributes());
  // The counterpart to the call above: this passes on only the extra dependencies, so user gets
  // read and not Setting.
  f->AddRegisteredDependencies(user);
  ASSERT_EQ(user->GetDependencies().size(), 1u);
  EXPECT_EQ(user->GetDependencies()[0], read);
}

TEST(FunctionDocumentation, SignatureWithoutReturnDocumentsVoid) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "f");
  // Uses the base class directly. Unlike Probe it sets up no return member, and the documentation
  // then states void.
  VynMonoFunction* plain = AddSignature<VynMonoFunction>(f, "Plain");
  CreateIntMember(plain->GetArgList(), ACollectedStr::Get("Count"), ArgumentAttributes());
  std::ostringstream os;
  plain->WriteClassML(os);
  EXPECT_EQ(os.str(),
            "<vynclassml:MonoFunction>\n"
            "<vynclassml:ReturnValue>void</vynclassml:ReturnValue>\n"
            "<vynclassml:Argument><vynclassml:ClassName>VynInt</vynclassml:ClassName>"
            "<vynclassml:ObjectName>Count</vynclassml:ObjectName></vynclassml:Argument>\n"
            "</vynclassml:MonoFunction>\n");
}

// ---- Element by element ----

int32_t Twice(int32_t x) { return 2 * x; }

TEST(FunctionElementwise, ShapesMustBeEqual) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "twice");
  using Sig = VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, int32_t, VynInt, Twice>;
  Sig* sig = AddSignature<Sig>(f, "IntFunction");
  // Twice reads one argument only. The extra member lets the signature accept a second one, whose
  // shape is checked although its values do not enter the result.
  CreateIntMember(sig->GetArgList(), ACollectedStr::Get("Other"), ArgumentAttributes());
  auto a3 = MakeData<AIntData, int32_t>({3}, {1, 2, 3});
  auto b3 = MakeData<AIntData, int32_t>({3}, {0, 0, 0});
  // Holds three elements like a3, yet is refused: the dimensions themselves must agree, not just
  // the element count.
  auto c13 = MakeData<AIntData, int32_t>({1, 3}, {0, 0, 0});
  auto d4 = MakeData<AIntData, int32_t>({4}, {});
  auto s = MakeData<AIntData, int32_t>({}, {5});
  EXPECT_EQ(CallWith(f, {a3.get(), b3.get()}), "VynInt[3] {2, 4, 6}");
  EXPECT_EQ(CallWith(f, {a3.get(), c13.get()}).rfind("ERROR: ", 0), 0u);
  EXPECT_EQ(CallWith(f, {a3.get(), d4.get()}).rfind("ERROR: ", 0), 0u);
  // A scalar is not spread over an array either, even when it comes first.
  EXPECT_EQ(CallWith(f, {s.get(), a3.get()}).rfind("ERROR: ", 0), 0u);
}

TEST(FunctionElementwise, ReturnTakesTheArgumentShapeEachCall) {
  fntest::FnModel model;
  VynFunction* f = MakeFunction(model.GetGlobalRoot(), "twice");
  AddSignature<VynMonoFunctionOnAllMembers1By1_1Arg<int32_t, VynInt, int32_t, VynInt, Twice>>(f, "IntFunction");
  auto m = MakeData<AIntData, int32_t>({2, 2}, {1, 2, 3, 4});
  auto empty = MakeData<AIntData, int32_t>({0}, {});
  EXPECT_EQ(CallWith(f, {m.get()}), "VynInt[2][2] {{2, 4}, {6, 8}}");
  // The same signature goes from 2x2 to an empty array and back, so a shape or values left over
  // from the previous call would show up here.
  EXPECT_EQ(CallWith(f, {empty.get()}), "VynInt[0] {}");
  EXPECT_EQ(CallWith(f, {m.get()}), "VynInt[2][2] {{2, 4}, {6, 8}}");
}

// ---- Formatting helpers ----

TEST(FunctionFormat, LongTextsComeBackWhole) {
  EXPECT_EQ(FormatWithInt("n=%d", 42), "n=42");
  EXPECT_EQ(FormatWithString("<%s>", "a"), "<a>");
  // The neighbouring lengths 1024 and 1025 must both come back complete.
  const std::string fits(1024, 'x');
  EXPECT_EQ(FormatWithString("%s", fits.c_str()), fits);
  const std::string longer(1025, 'y');
  EXPECT_EQ(FormatWithString("%s", longer.c_str()), longer);
  // The format asks for a width of 5000 filled with zeros, so 4999 zeros stand before the single
  // digit 7.
  EXPECT_EQ(FormatWithInt("%05000d", 7), std::string(4999, '0') + "7");
}

}  // namespace
