#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "base/TextPieces.h"
#include "tests/support/MessageTestSupport.h"

namespace {

std::string Header(const AUsrIO::AStdUsrMsg& msg, ATex::TOutputMode mode = ATex::kModePlain, int kindFlag = 0) {
  return osmira::test::MessageHeader(msg, mode, kindFlag);
}

std::string Detail(const AUsrIO::AStdUsrMsg& msg) {
  std::ostringstream os;
  msg.WriteDetail(os, ATex::kModePlain, 0);
  return os.str();
}

using osmira::test::Reported;

class ScannerMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_F(ScannerMessagesTest, HeadersOfTheNewClasses) {
  struct Case {
    std::unique_ptr<AUsrIO::AStdUsrMsg> msg;
    const char* header;
  };
  const Case cases[] = {
      {std::make_unique<AErrorScanner_IncludeSyntax>("m.vyn", 4),
       "ERROR(SCR.SCN3) :   m.vyn(4)  :   Syntax error in include statement\n"},
      {std::make_unique<AErrorScanner_DefineRedefinition>("N", "m.vyn", 4, "defs.vyn", 9),
       "ERROR(SCR.SCN7) :   m.vyn(4)  :   'N' :  Identifier already defined at :  defs.vyn(9)\n"},
      {std::make_unique<AErrorScanner_IsNotDefined>("N", "m.vyn", 4),
       "ERROR(SCR.SCN11) :   m.vyn(4)  :   'N' : Not defined.\n"},
      {std::make_unique<AErrorScanner_ObligatoryTemplateArgumentDefinitionExpected>("Arg", "m.vyn", 4, "Tpl", "tpl.vyn",
                                                                                    2),
       "ERROR(SCR.SCN17) :   m.vyn(4)  :   'Arg' : Obligatory template argument definition expected.\n  See template "
       "declaration : 'Tpl' : tpl.vyn(2)\n"},
      {std::make_unique<AErrorScanner_TooFewArguments>("MAC", "m.vyn", 4, "MAC", "defs.vyn", std::nullopt),
       "ERROR(SCR.SCN21) :   m.vyn(4)  :   'MAC' : Too few arguments.\n  See definition : 'MAC' : defs.vyn\n"},
      {std::make_unique<AErrorScanner_IncludeNestingTooDeep>("deep.vyn", 200, "m.vyn", 4),
       "ERROR(SCR.SCN23) :   m.vyn(4)  :   Include files nested too deeply  :  deep.vyn : more than 200 nested "
       "include levels.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Header(*c.msg), c.header);
}

TEST_F(ScannerMessagesTest, GlobalSymbolConflictIsAWarningAndGoesOn) {
  const ATex::TokenStringOf name("Main.Global.t");
  const AErrorScanner_DefineUsesGlobalSymbol msg("t", "m.vyn", 4, &name);
  EXPECT_EQ(Reported(msg),
            "WARNING(SCR.SCN8) :   m.vyn(4)  :   't' : #define- or #path-statement conflicts with predefined global "
            "identifier name. \n  Conflicting object :  'Main.Global.t'. The global variable will be inaccessible in "
            "the script, because the preprocessor definition have higher priority. \n");
}

TEST_F(ScannerMessagesTest, PathDoesNotExistTakesTheCallersType) {
  EXPECT_EQ(Reported(AErrorScanner_PathDoesNotExist("/no/such", "m.vyn", 4, 4)),
            "ERROR(SCR.SCN9) :   m.vyn(4)  :   '/no/such' : Path does not exist.\n");
  EXPECT_EQ(Reported(AErrorScanner_PathDoesNotExist("/no/such", "m.vyn", 4, 5)), "thrown");
}

TEST_F(ScannerMessagesTest, DocCommentKinds) {
  struct Case {
    int32_t kind;
    const char* text;
  } const cases[] = {
      {AErrorScanner_DocCommentError::kMalformed, "Malformed Documentation Comment."},
      {AErrorScanner_DocCommentError::kInsideDefine,
       "Documentation Comments are not allowed inside #define statements."},
      {7, "MISSING MESSAGE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ATex::ToString(AErrorScanner_DocCommentError(c.kind, "m.vyn", 4).GetShortText(), ATex::kModePlain),
              std::string("Documentation Comment error :  ") + c.text);
}

TEST_F(ScannerMessagesTest, MessagesWithoutDetailWriteTheFallback) {
  const char* const fallback = "Sorry - there is no detailed description or explanation related to this message.\n";
  EXPECT_EQ(Detail(AErrorScanner_IncludeSyntax("m.vyn", 4)), fallback);
  EXPECT_EQ(Detail(AErrorScanner_ValueOutOfRange("1e999", "m.vyn", 4)), fallback);
}

TEST_F(ScannerMessagesTest, PrototypesShowKinds) {
  const AUsrIO::AUsrMsg& prototype = AErrorScanner_PathCanNotBeOverridenLocally::StaticMessageClass().GetPrototype();
  EXPECT_EQ(Header(static_cast<const AUsrIO::AStdUsrMsg&>(prototype), ATex::kModePlain, 1),
            "ERROR(SCR.SCN22) :   'TokenString' :  Defined #path can not be used as define or class template "
            "argument identifier.\n  See definition : 'TokenString' : 'FileName(LineNo)'\n");
  EXPECT_STREQ(AErrorScanner_DefineUsesGlobalSymbol::StaticMessageClass().GetPrototype().GetSeverityName(),
               "Important warning");
}

}  // namespace
