// The initialisation check of values and the values that must hold their
// data before the load evaluates anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "tests/VynScript/ValueTestSupport.h"
#include "tests/support/MessageTestSupport.h"

namespace {

using namespace valuetest;
using M = AMemberAttributes;

using osmira::test::ThrownHeader;

// Supplies registered messages, plain output, two tokens and an owner folder. The tests add values
// to that folder and describe their declarations with scopes and elements built by hand.
class ValueChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    // The callback does nothing with the accessors it is handed, as these tests only need the
    // registration itself.
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    VynFolder::RuntimeClass();
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  AToken recordToken{261, "v", &ACollectedStr::Get("main.vyn"), 12};
  AToken contentToken{261, "5", &ACollectedStr::Get("main.vyn"), 13};
  VynFolder main{nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand)};
};

// Has no file or line, because a missing initialization leaves no record to point at.
constexpr const char* kDefineDemand =
    "ERROR(OBJ2) :     :   'v'  :  Obligatory initialization of member 'VynFloat' 'v' is missing\n";
constexpr const char* kDefaultNotAllowed =
    "ERROR(SCR.PRS29) :   main.vyn(13)  :   '5'  :  incorrect member variables initialization.\nmain.vyn(12) : 'v' : "
    "#default assignment is not allowed for obligatory initialization variables.\n";
constexpr const char* kInitDenied = "ERROR(SCR.PRS10) :   main.vyn(12)  :   'v'  :  Initialization denied\n";
constexpr const char* kSetToObligatory =
    "ERROR(SCR.PRS31) :   main.vyn(13)  :   '5'  :  incorrect member variables initialization.\nmain.vyn(12) : 'v' : "
    "was set to obligatory but it was not initialized.\n";

// Every row and column of the check's table: the member's rule (or its own
// assignment) against what the assignment record holds.
TEST_F(ValueChecksTest, TableOfRulesAndRecords) {
  enum Record { None, Plain, Expression, Default };
  // An unmarked Obligatory member accepts plain content or an expression, but no default. Denied
  // refuses expressions and defaults, yet lets unmarked plain content pass. The obligatory mark
  // asks for an expression or a default, so plain content fails under it. An own assignment lifts
  // the member's rule, as the Denied row with an expression shows, but not the mark: Optional,
  // own, Plain, marked still fails.
  struct Case {
    TInitialisation rule;
    bool ownAssignment;
    Record record;
    bool obligatoryMark;
    const char* expected;  // "" for no message
  } const cases[] = {
      {M::Optional, false, None, false, ""},
      {M::Optional, false, Plain, false, ""},
      {M::Optional, false, Expression, false, ""},
      {M::Optional, false, Default, false, ""},
      {M::Optional, false, Plain, true, kSetToObligatory},
      {M::Optional, false, Expression, true, ""},
      {M::Optional, false, Default, true, ""},
      {M::Obligatory, false, None, false, kDefineDemand},
      {M::Obligatory, false, Plain, false, ""},
      {M::Obligatory, false, Expression, false, ""},
      {M::Obligatory, false, Default, false, kDefaultNotAllowed},
      {M::Obligatory, false, Plain, true, kSetToObligatory},
      {M::Obligatory, false, Expression, true, ""},
      {M::Obligatory, false, Default, true, kDefaultNotAllowed},
      {M::Denied, false, None, false, ""},
      {M::Denied, false, Plain, false, ""},
      {M::Denied, false, Expression, false, kInitDenied},
      {M::Denied, false, Default, false, kInitDenied},
      {M::Denied, false, Plain, true, kInitDenied},
      {M::Denied, false, Expression, true, kInitDenied},
      {M::Denied, false, Default, true, kInitDenied},
      {M::Obligatory, true, None, false, ""},
      {M::Denied, true, Expression, false, ""},
      {M::Optional, true, Plain, true, kSetToObligatory},
      {M::Obligatory, true, Default, false, ""},
  };
  for (const Case& c : cases) {
    // Made anew in each pass, so no row sees state left by the one before.
    VynFloat* value = MakeScalar(&main, "v", M::Const, c.rule);
    ValueScope scope;
    ValueElement own(&recordToken);
    ValueElement record(&recordToken);
    ConstExpr expression(value, 1.0, &contentToken);
    record.contentToken = &contentToken;
    record.hasContent = c.record != None;
    // The expression object exists in every pass, but is linked only for rows that call for it.
    record.expression = c.record == Expression ? &expression : nullptr;
    record.isDefault = c.record == Default;
    record.obligatory = c.obligatoryMark;
    // For None the scope keeps no record at all, which differs from a record without content.
    if (c.record != None) scope.record = &record;
    // An own assignment is the declaration that constructs the value.
    if (c.ownAssignment) scope.assignmentElement = scope.initialiser = &own;
    // The check reads the record through this scope, so it must be attached first.
    value->SetDeclarationScope(&scope, nullptr, 0);
    EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), c.expected)
        << "rule " << c.rule << (c.ownAssignment ? " own" : "") << " record " << c.record << " mark "
        << c.obligatoryMark;
    // Deleted while the scope and the elements it was given still exist, and so that the next row
    // finds no older member named v.
    delete value;
  }
}

// A member that class code made and the text assigns keeps its own rule: an
// assignment without a declaration that constructs the value is not the
// value's own, so a Denied member is refused.
TEST_F(ValueChecksTest, AnAssignedMemberThatCodeMadeKeepsItsRule) {
  VynFloat* value = MakeScalar(&main, "v", M::Const, M::Denied);
  ValueScope scope;
  ValueElement record(&recordToken);
  ConstExpr expression(value, 1.0, &contentToken);
  record.contentToken = &contentToken;
  record.hasContent = true;
  record.expression = &expression;
  scope.record = &record;
  // Only the assignment is set. The table's own rows set the initialiser too, and that is what
  // frees a value from its rule.
  scope.assignmentElement = &record;
  value->SetDeclarationScope(&scope, nullptr, 0);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), kInitDenied);
  delete value;
}

// A member whose content class code supplied from imported data or computed
// while loading has no record in the model text: not the model's error.
TEST_F(ValueChecksTest, DeniedMemberFilledByCodeIsNoModelError) {
  VynFloat* value = MakeScalar(&main, "v", M::Const, M::Denied);
  // Done before any scope is attached, so the first check runs on a value without a declaration
  // and the second on one whose declaration is empty.
  value->SetCodeInitialisationKind(4);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "");
  ValueScope scope;  // declared, still nothing assigned
  value->SetDeclarationScope(&scope, nullptr, 0);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "");
}

TEST_F(ValueChecksTest, RecordsWithoutTokensLeaveTheirPlacesEmpty) {
  VynFloat* value = MakeScalar(&main, "v", M::Const, M::Denied);
  ValueScope scope;
  // A null token is allowed: the message then prints empty quotes and leaves out file and line.
  ValueElement record(nullptr);
  record.isDefault = true;
  scope.record = &record;
  value->SetDeclarationScope(&scope, nullptr, 0);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "ERROR(SCR.PRS10) :   ''  :  Initialization denied\n");
  // The record stays the same and just the rule changes, which turns the refusal into the message
  // about defaults.
  value->GetMemberAttributes().SetInitialisation(M::Obligatory);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }),
            "ERROR(SCR.PRS29) :   ''  :  incorrect member variables initialization.\n : '' : #default assignment is "
            "not allowed for obligatory initialization variables.\n");
}

// The owner is assigned as a whole and the assignment does not cover the
// member: an optional member counts as denied, an obligatory one is missing.
TEST_F(ValueChecksTest, OwnerAssignedPastTheMember) {
  ValueScope ownerScope;
  ValueElement ownerAssignment(&recordToken);
  ownerAssignment.hasContent = true;
  // Marks the owner as assigned in one piece. Members then depend on whether that assignment lists
  // their scope as covered.
  ownerScope.assignmentElement = &ownerAssignment;
  auto* owner = new VynFolder(&main, ACollectedStr("owner"), Attrs(M::NotDefinedDemand));
  owner->SetDeclarationScope(&ownerScope, nullptr, 0);

  VynFloat* value = MakeScalar(owner, "v", M::Const, M::Optional);
  ValueScope scope;
  ValueElement record(&recordToken);
  ConstExpr expression(value, 1.0, &contentToken);
  record.expression = &expression;
  record.hasContent = true;
  scope.record = &record;
  value->SetDeclarationScope(&scope, nullptr, 0);
  // Refused although the member is Optional and has an expression, because the covered list is
  // still empty.
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), kInitDenied);

  // Listing the member's scope is enough for the same record to be accepted.
  ownerAssignment.covered.push_back(&scope);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "");
  ownerAssignment.covered.clear();
  // With the list empty again, the obligatory element on the owner's scope lifts the refusal by
  // itself.
  ownerScope.obligatoryElement = true;
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "");
  // Cleared so that the last check rests on the missing coverage alone.
  ownerScope.obligatoryElement = false;

  // The member still has its record with an expression, yet it is reported as missing. That this
  // check fails after two that passed also shows that the member's own rule is tested on each
  // call.
  value->GetMemberAttributes().SetInitialisation(M::Obligatory);
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), kDefineDemand);
}

// The check walks into the dependencies once until the mark is reset.
TEST_F(ValueChecksTest, DependenciesAreCheckedOncePerReset) {
  // Obligatory and without any scope, so this input fails. The message names 'v' and not 'a',
  // which shows that the error comes from the dependency.
  VynFloat* input = MakeScalar(&main, "v", M::Const, M::Obligatory);
  VynFloat* value = MakeScalar(&main, "a", M::Const);
  SumExpr expression(value, {input});
  value->SetExpression(&expression);
  // Has to run before the check, which can only walk into dependencies that have been looked up.
  value->DoLoad_LookUpDependencies();
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), kDefineDemand);
  // The first walk ended in a throw and still counts as done, so the error isn't repeated until
  // the reset.
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), "");  // the walk was done
  value->ResetInitialisationCheck();
  EXPECT_EQ(ThrownHeader([&] { value->CheckInitialisation(); }), kDefineDemand);
}

// ---- Values evaluated while the model is built ----

TEST_F(ValueChecksTest, PreprocVarEvaluatesTheScopeFoundThroughItsOwners) {
  ValueScope ownerScope;
  ValueScope valueScope;
  auto* owner = new VynFolder(&main, ACollectedStr("owner"), Attrs(M::NotDefinedDemand));
  // Only the outermost folder gets a scope. The lookup climbs from the value to this owner and
  // then goes down by name, through "inner" to "v".
  owner->SetDeclarationScope(&ownerScope, nullptr, 0);
  auto* inner = new VynFolder(owner, ACollectedStr("inner"), Attrs(M::NotDefinedDemand));
  ValueScope innerScope;
  ownerScope.subScopes["inner"] = &innerScope;
  innerScope.subScopes["v"] = &valueScope;
  // Starts without a defined evaluation moment, so the PreprocVar found below must have been set
  // by the evaluation.
  VynFloat* value = MakeScalar(inner, "v", M::NotDefinedDemand);
  ConstExpr expression(value, 6.0);
  valueScope.expression = &expression;

  value->EvaluatePreprocVar();
  EXPECT_DOUBLE_EQ(Scalar(value), 6.0);
  // The scope found by name is tied to the value, although the test never attached it.
  EXPECT_EQ(valueScope.bound, value);
  EXPECT_EQ(value->GetMemberAttributes().GetEvalMoment(), M::PreprocVar);
  EXPECT_EQ(value->GetValidMoment(), M::PreprocVar);
  EXPECT_EQ(value->GetLatestInputMoment(), M::PreprocVar);
}

TEST_F(ValueChecksTest, PreprocVarFailures) {
  VynFloat* value = MakeScalar(&main, "v", M::NotDefinedDemand, M::Denied);
  ValueScope scope;
  ConstExpr expression(value, 6.0, &contentToken);
  scope.expression = &expression;
  ValueElement assignment(&recordToken);
  scope.assignmentElement = &assignment;
  value->SetDeclarationScope(&scope, nullptr, 0);
  EXPECT_EQ(ThrownHeader([&] { value->EvaluatePreprocVar(); }),
            "ERROR(SCR.PRS10) :   main.vyn(13)  :   '5'  :  Initialization denied\n");

  // An assignment that is not an expression: printed, the default stays.
  value->GetMemberAttributes().SetInitialisation(M::Optional);
  // The assignment element stays in place, so there is still an assignment, just none that can be
  // evaluated.
  scope.expression = nullptr;
  testing::internal::CaptureStdout();
  value->EvaluatePreprocVar();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR(SCR.EXP12) :   main.vyn(12)  :   'v'  :  Error in expression for preprocessor "
                         "variable. Evaluation skipped."),
            std::string::npos)
      << printed;
  EXPECT_DOUBLE_EQ(Scalar(value), 0.0);

  // No scope anywhere: an obligatory member is missing.
  VynFloat* lonely = MakeScalar(&main, "v", M::NotDefinedDemand, M::Obligatory);
  // Neither this value nor its owner has a scope, so the evaluation ends in the same message as
  // the initialisation check.
  EXPECT_EQ(ThrownHeader([&] { lonely->EvaluatePreprocVar(); }), kDefineDemand);
}

}  // namespace
