#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ExpressionMessages.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynFunction.h"
#include "tests/VynScript/Parser/ExpressionTestSupport.h"
#include "tests/support/MessageTestSupport.h"

namespace {

std::string Header(const AUsrIO::AStdUsrMsg& msg) { return osmira::test::MessageHeader(msg); }

std::string Short(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetShortText(), ATex::kModePlain); }
std::string Detail(const AUsrIO::AStdUsrMsg& msg) { return ATex::ToString(msg.GetDetailText(), ATex::kModePlain); }

using osmira::test::Reported;

class ScriptMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    VynFolder::RuntimeClass();  // so that folders find their class by type
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  static AMemberAttributes Attributes() {
    return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                             AMemberAttributes::Normal);
  }
  AToken token{261, "Seg", &ACollectedStr::Get("main.vyn"), 12};
  AToken earlier{261, "Seg", &ACollectedStr::Get("body.vyn"), 3};
  VynFolder main{nullptr, ACollectedStr("Main"), Attributes()};
  VynFolder* model = new VynFolder(&main, ACollectedStr("Model"), Attributes());
};

// ---- Parser and model-structure messages ----

TEST_F(ScriptMessagesTest, ParserMessagesStartWithTheTokenPrefix) {
  struct Case {
    std::unique_ptr<AUsrIO::AStdUsrMsg> msg;
    const char* header;
  };
  const Case cases[] = {
      {std::make_unique<AError_ObjectAlreadyDeclared>(&token, &earlier),
       "ERROR(SCR.PRS1) :   main.vyn(12)  :   'Seg'  :  Object already declared at  : \n  body.vyn(3)  :  'Seg'\n"},
      {std::make_unique<AError_ObjectAlreadyDeclaredByOwner>(&token, model),
       "ERROR(SCR.PRS2) :   main.vyn(12)  :   'Seg'  :  Object already auto declared by owner  :  'Main'\n"},
      {std::make_unique<AError_UnresolvedObject>(&token),
       "ERROR(SCR.PRS9) :   main.vyn(12)  :   'Seg'  :  Unresolved object\n"},
      {std::make_unique<AError_IllegalReassignment>(&token, &earlier),
       "ERROR(SCR.PRS20) :   main.vyn(12)  :   'Seg'  :  Illegal assignment: \n  'Seg' already assigned at :  "
       "body.vyn(3)\n"},
      {std::make_unique<AError_DefaultIsNotAllovedForObligatoryInit>(&token, &earlier),
       "ERROR(SCR.PRS29) :   main.vyn(12)  :   'Seg'  :  incorrect member variables initialization.\nbody.vyn(3) : "
       "'Seg' : #default assignment is not allowed for obligatory initialization variables.\n"},
      {std::make_unique<AError_VynScriptStatementsAreNotExpectedAferMainScopeEnd>(&token),
       "ERROR(SCR.PRS32) :   main.vyn(12)  :   'Seg'  :  VynScript statements are not expected after Main scope end "
       "at : main.vyn(12)\n"},
      {std::make_unique<AError_ConstructionOfObjectInsideGlobal>(&token),
       "ERROR(SCR.PRS34) :   main.vyn(12)  :   'Seg'  :  New object construction inside global.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Header(*c.msg), c.header);
}

TEST_F(ScriptMessagesTest, TokenUnexpectedHasNoTokenPrefix) {
  EXPECT_EQ(Short(AError_TokenUnexpected(&token)), "'Seg' unexpected");
  EXPECT_EQ(Short(AError_TokenUnexpected(nullptr)), "'' unexpected");
}

TEST_F(ScriptMessagesTest, IncorrectGlobalObjectUseStartsWithAGivenName) {
  EXPECT_EQ(Short(AError_IncorrectGlobalObjectUse(&token, "Global")), "Global : Illegal use of a global object");
  EXPECT_EQ(Short(AError_IncorrectGlobalObjectUse(&token, nullptr)), "'Seg'  :  Illegal use of a global object");
}

TEST_F(ScriptMessagesTest, NullTokenGivesAnEmptyTokenText) {
  EXPECT_EQ(Short(AError_ReservedName(nullptr)), "''  :  Reserved identifier used for object name");
  EXPECT_EQ(Header(AError_ReservedName(nullptr)),
            "ERROR(SCR.PRS13) :   ''  :  Reserved identifier used for object name\n");
}

TEST_F(ScriptMessagesTest, ClassesAndObjectsInParserMessages) {
  const VynRuntimeClass* folder = VynFolder::RuntimeClass();
  const VynRuntimeClass* value = VynValue::RuntimeClass();
  EXPECT_EQ(Short(AError_AbstractClassCreation(&token, value)),
            "'Seg'  :  Objects of class 'VynValue' cannot be created because it is an abstract class");
  EXPECT_TRUE(Detail(AError_AbstractClassCreation(&token, value))
                  .ends_with(" Or maybe you intended this to be a reference to an 'VynValue' object."));
  EXPECT_EQ(Short(AError_ReferenceToNonFolder(&token, model)),
            "'Seg'  :  Reference to non-folder object. 'Model' is of class 'VynFolder'");
  EXPECT_EQ(Short(AError_ReferenceToWrongClass(&token, folder, value)),
            "'Seg'  :  Reference of class 'VynFolder' cannot refer to an object of class 'VynValue'");
}

TEST_F(ScriptMessagesTest, TypeFourClassesArePrintedNotThrown) {
  EXPECT_EQ(Reported(AError_ReferenceToWrongClass(&token, nullptr, nullptr)),
            "ERROR(SCR.PRS17) :   main.vyn(12)  :   'Seg'  :  Reference of class ''No Class Information'' cannot "
            "refer to an object of class ''No Class Information''\n");
  EXPECT_EQ(Reported(AError_UnresolvedObject_InValueSetParsers(&token)),
            "ERROR(SCR.PRS33) :   main.vyn(12)  :   'Seg'  :  Unresolved object\n");
  EXPECT_EQ(Detail(AError_UnresolvedObject_InValueSetParsers(&token)), Detail(AError_UnresolvedObject(&token)));
  EXPECT_EQ(Reported(AError_ExpressionErrorForPreProcVar(&token)),
            "ERROR(SCR.EXP12) :   main.vyn(12)  :   'Seg'  :  Error in expression for preprocessor variable. "
            "Evaluation skipped.\n");
  EXPECT_EQ(Reported(AError_ModelLoadFromGUIMacro(&token)),
            "ERROR(MPRS1) :   main.vyn(12)  :   'Seg'  :  Command is not allowed from VynOperationMacro.\n");
  EXPECT_EQ(Reported(AError_UnresolvedObject(&token)), "thrown");
  EXPECT_EQ(Reported(AError_DivideByZero(&token)), "thrown");
}

// ---- Expression messages ----

TEST_F(ScriptMessagesTest, ExpressionTexts) {
  const VynRuntimeClass* folder = VynFolder::RuntimeClass();
  EXPECT_EQ(Short(AError_IllegalTypeConversion(5, &token, folder, folder, nullptr)),
            "'Seg'  :  Illegal type conversion from 'VynFolder' to 'VynFolder'");
  EXPECT_EQ(Short(AError_IllegalTypeConversion(4, &token, nullptr, folder, "rounded")),
            "'Seg'  :  Illegal type conversion  to 'VynFolder' :  rounded");
  EXPECT_EQ(AError_IllegalTypeConversion(4, &token, nullptr, folder, "rounded").GetType(), 4);
  EXPECT_EQ(Short(AError_IndexOutOfRange(&token, nullptr, 5)), "'Seg'  :  Index [5] out of range for ''");
  EXPECT_EQ(Short(AError_IllegalOperation(&token, nullptr, nullptr)),
            "Operator 'Seg'  :  Illegal operation for given argument types  :  'List of '''");
  EXPECT_EQ(Short(AError_ArgumentNotEvaluatedYet(&token, AMemberAttributes::Const, model, AMemberAttributes::TimeVar)),
            "'Seg'  :  Expression evaluation failed at moment 'Const' : \n   :  'Model' : argument will not be ready "
            "for evaluation until moment 'TimeVar'");
}

TEST_F(ScriptMessagesTest, UnsupportedArgumentsWithEmptyOrNoList) {
  const ADataList empty;
  EXPECT_EQ(Short(AError_UnsupportedFunctionArgumentsList(&token, &empty, nullptr)),
            "'Seg'  :  Illegal function argument list 'Seg'().\nSupported function use : \n");
  EXPECT_EQ(Short(AError_UnsupportedFunctionArgumentsList(&token, nullptr, nullptr)),
            "'Seg'  :  Illegal function argument list 'Seg'('List of ''').\nSupported function use : \n");
}

TEST_F(ScriptMessagesTest, EnumerationMessagesNameStateAndClass) {
  VynEnumState* state = new VynEnumState(&main, ACollectedStr("On"), Attributes());
  state->SetRuntimeClass(VynEnumState::RuntimeClass());
  EXPECT_EQ(Short(AError_OperationEnumToEnumAssignmentIncompatibility(&token, nullptr, state)),
            "'Seg'  :  Illegal state value (On) in assignment of ''No Class Information''. Allowed values  :  ");
  EXPECT_EQ(Short(AError_OperationIntToEnumConversionIncompatibility(&token, nullptr, 7)),
            "'Seg'  :  Illegal use of VynInt. State value 7 is out of range of valid states while converting to ''No "
            "Class Information''. Allowed values  :  ");
}

// ---- Function and object messages ----

TEST(MakeIntervalText, BracketsAndBounds) {
  EXPECT_EQ(MakeIntervalText("%i", 0, true, true, 10, false, false), "[0..10]");
  EXPECT_EQ(MakeIntervalText("%i", 0, false, true, 5, true, false), "]-Inf..5]");
  EXPECT_EQ(MakeIntervalText("%i", 1, true, true, 0, false, true), "[1..Inf[");
  EXPECT_EQ(MakeIntervalText("%.4e", 0.5, false, true, 0.0, false, true), "]5.0000e-01..Inf[");
  EXPECT_EQ(MakeIntervalText("%.4e", 0.0, true, true, 0.0, true, true), "]-Inf..Inf[");
  EXPECT_EQ(MakeIntervalText("%s", "min", false, false, "max", false, false), "]min..max[");
}

TEST_F(ScriptMessagesTest, OutOfRangeMessages) {
  EXPECT_EQ(Short(AErrorInObject_IntegerValueOutOfRange(model, 0, true, true, 10, false, false)),
            "'Model'  :  Numerical value of 'Model' is out of range :  [0..10]");
  const int32_t index[] = {2, 0};
  EXPECT_EQ(Short(AErrorInObject_IntegerValueOutOfRange(model, index, 0, true, false, 3, false, false)),
            "'Model'  :  Numerical value of 'Model'[2][0] is out of range :  [0..3[");
  EXPECT_EQ(Short(AErrorInObject_FloatValueOutOfRange(model, 0.5, false, true, 0.0, false, true)),
            "'Model'  :  Numerical value of 'Model' is out of range :  ]5.0000e-01..Inf[");
  EXPECT_TRUE(Detail(AErrorInObject_FloatValueOutOfRange(model, 0.0, true, true, 1.0, false, false))
                  .ends_with("The 'Allowed Range' is specified by:\n\n"
                             "  Closed bounded interval limits: [min..max]\n"
                             "  Open bounded interval limits:   ]min..max[\n"
                             "  Unbounded upper limit:          [min..Inf[\n"
                             "  Unbounded lower limit:          ]-Inf..max]\n"));
}

TEST_F(ScriptMessagesTest, MemberExpectationWithEqualLimits) {
  const AMemberExpectation expectation{VynFolder::RuntimeClass(), 2, 2, 0};
  EXPECT_EQ(Short(AErrorInObject_MemberExpectationNotSatisfied(&main, &expectation, AMemberCount{1, true})),
            "'Main'  :  Member expectations are not satisfied :  \n  Members of class 'VynFolder' or derived are "
            "expected in 'VynFolder' :  1 found, 2 expected.");
  const AMemberExpectation deep{VynFolder::RuntimeClass(), 0, 1, -1};
  EXPECT_EQ(Short(AErrorInObject_MemberExpectationNotSatisfied(&main, &deep, AMemberCount{3, true})),
            "'Main'  :  Member expectations are not satisfied :  \n  Too many members of class 'VynFolder' or "
            "derived have been declared in 'VynFolder' :  3 found, 0..1 expected.  Notice that 'VynFolder' searches "
            "for 'VynFolder' objects  all the way down the VynScript object tree.");
  EXPECT_EQ(Short(AErrorInObject_MemberExpectationNotSatisfied(&main, nullptr, AMemberCount{})),
            "'Main'  :  Member expectations are not satisfied :  \nExpectation information");
}

TEST_F(ScriptMessagesTest, FunctionMessages) {
  EXPECT_EQ(Short(AErrorInFunction_General(nullptr, nullptr, "bad", 0, nullptr)), "Error in function 'nullptr' :  bad");
  EXPECT_EQ(Short(AErrorInFunction_General(nullptr, nullptr, "bad", 2, nullptr)),
            "Error in function 'nullptr' :  Argument no. 2 :  bad");
  EXPECT_EQ(Header(AErrorInFunction_General(nullptr, nullptr, "bad", 0, nullptr)),
            "ERROR(SCR.EXP.FUN2) :   Error in function 'nullptr' :  bad\n");
}

TEST_F(ScriptMessagesTest, AssertionsBelongToNoGroup) {
  EXPECT_EQ(Reported(AErrorInFunction_AssertErrrorMsg(nullptr, nullptr, nullptr, "x > 0", false)),
            "ERROR(0) :   'nullptr' failed : x > 0\n");
  EXPECT_EQ(Reported(AErrorInFunction_AssertErrrorMsg(nullptr, nullptr, nullptr, nullptr, true)), "thrown");
  EXPECT_EQ(Reported(AErrorInFunction_AssertWarningMsg(nullptr, nullptr, nullptr, nullptr)),
            "WARNING(0) :   'nullptr' triggered\n");
  EXPECT_EQ(AErrorInFunction_AssertNoticeMsg(nullptr, nullptr, nullptr, nullptr).GetType(), 2);
}

TEST_F(ScriptMessagesTest, ObjectMessages) {
  EXPECT_EQ(Short(VynErrorInObject_IncompleteCppCodedError(model, "wrong size", 4)), "'Model'  :  wrong size");
  ATex::TextObjectArray pieces;
  pieces.AddText("part ").AddInt(3);
  const VynErrorInObject_IncompleteCppCodedError fromPieces(model, pieces, 3, nullptr);
  EXPECT_EQ(Short(fromPieces), "'Model'  :  part 3");
  EXPECT_EQ(Detail(fromPieces),
            "This message is a general \"object error\" in which the full message text is varying from case to case "
            "and no further explanation is available here.");
  EXPECT_EQ(Short(AErrorInObject_OwnerNotAccepted(model, VynFolder::RuntimeClass(), true)),
            "'Model'  :  Wrong owner class for 'VynFolder'.  Accepted owner: 'VynFolder' or derived");
  EXPECT_EQ(Short(AErrorInObject_OwnerNotAccepted(model, static_cast<const char*>(nullptr))),
            "'Model'  :  Wrong owner class for 'VynFolder'.  Accepted owner(s): ");
  const AErrorInObject_InitializationWithoutEffect warning(model, "set twice", true);
  EXPECT_EQ(warning.GetType(), 3);
  EXPECT_EQ(Short(warning), "'Main'  :  Initialization without effect :  set twice");
  EXPECT_EQ(Short(AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch(model, &main)),
            "'Model'  :   and 'Main'  :  contains mismatching quantity of members.\n");
  const AErrorInObject_VynOperationAssignment_SourceAndTargetValuesQuantityMismatch alone(model, nullptr);
  EXPECT_EQ(Short(alone), "'Model'  :  ");
  EXPECT_TRUE(alone.GetDetailText().IsEmpty());
}

TEST_F(ScriptMessagesTest, TypeRestrictedPointerPrototypeShowsOneClassAndMore) {
  const AUsrIO::AUsrMsg& prototype =
      AErrorInObject_TypeErrorForTypeRestrictedPointer::StaticMessageClass().GetPrototype();
  std::ostringstream os;
  prototype.WriteHeader(os, ATex::kModePlain, 1);
  EXPECT_EQ(os.str(),
            "ERROR(OBJ8) :   'ObjectName'  :  Type restricted object-pointer has been linked with object 'ObjectName' "
            "of unacceptable class 'ClassName'\n  Allowed classes are: 'ClassName', ...\n");
}

}  // namespace

namespace {

// A call node: its own token, and the scope of the declaration it stands in.
class CallNode : public AExpression3Gen {
 public:
  CallNode(const AExpressionScope* scope, const AToken* token) : AExpression3Gen(nullptr, scope, token) {}
  void Print(std::ostream&) const override {}
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return AMemberAttributes::Const; }
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}
};

TEST_F(ScriptMessagesTest, FunctionMessagesReadTheCallAndTheSignatures) {
  auto* f = new VynFunction(&main, ACollectedStr::Get("f"), BuiltInFunctionAttributes());
  f->SetRuntimeClass(VynFunction::RuntimeClass());
  VynMonoFunction* two = AddSignature<VynMonoFunction>(f, "Two");
  CreateFloatMember(two->GetArgList(), ACollectedStr::Get("x"), ArgumentAttributes());
  CreateIntMember(two->GetArgList(), ACollectedStr::Get("n"), ArgumentAttributes());
  AddSignature<VynMonoFunction>(f, "None");

  // The assertion names the declaration the call stands in and is located
  // at the call.
  AToken nameToken{261, "r", &ACollectedStr::Get("main.vyn"), 4};
  AToken callToken{261, "f", &ACollectedStr::Get("main.vyn"), 5};
  exprtest::FakeScope scope{"r", &nameToken};
  CallNode call(&scope, &callToken);
  EXPECT_EQ(Reported(AErrorInFunction_AssertWarningMsg(f, &call, nullptr, "low")),
            "WARNING(0) :   main.vyn(5)  :   r : 'f' triggered : low\n");
  CallNode unscoped(nullptr, &callToken);
  EXPECT_EQ(Reported(AErrorInFunction_AssertWarningMsg(f, &unscoped, nullptr, nullptr)),
            "WARNING(0) :   main.vyn(5)  :    : 'f' triggered\n");

  // Every signature, with its declared arguments.
  const ADataList arguments;
  EXPECT_EQ(Short(AError_UnsupportedFunctionArgumentsList(&callToken, &arguments, f)),
            "'f'  :  Illegal function argument list 'f'().\nSupported function use : \n"
            "        f ( VynFloat[Undefined] x, VynInt[Undefined] n )\n        f (  )\n");
  EXPECT_EQ(Short(AErrorInObject_IntegerValueOutOfRange(two, 1, 0, true, true, 9, false, false)),
            "'f'  :  Numerical value of argument 'n' of function 'f'('x','n') is out of range :  [0..9]");
}

}  // namespace
