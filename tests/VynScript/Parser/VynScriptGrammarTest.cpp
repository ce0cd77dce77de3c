// The grammar over token lists made by hand: tokens the preprocessor never
// lets through still reach the grammar only as syntax errors, and the parser
// stack grows to its limit and no further.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptGrammar.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/RegisteredLibraries.h"

namespace {

class GrammarTokens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisteredLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
  }

  // Emits the blank-separated words as tokens of line 1, then the end of the
  // main file and the terminator.
  void Emit(const std::string& words) {
    std::istringstream in(words);
    for (std::string w; in >> w;) {
      int32_t code = kTokIdentifier;
      if (w == "==")
        code = kTokEqual;
      else if (w == "#var")
        code = kTokVar;
      else if (w == "#default")
        code = kTokDefault;
      else if (std::isdigit(static_cast<unsigned char>(w[0])))
        code = kTokInteger;
      else if (w.size() == 1 && !std::isalpha(static_cast<unsigned char>(w[0])))
        code = w[0];
      AToken* token = parser_.NewToken(code, w.c_str(), file_, 1);
      if (code == kTokInteger)
        parser_.EmitInteger(token);
      else
        parser_.EmitCopy(token);
    }
    parser_.EmitCopy(parser_.NewToken(kTokEndOfInput, "EOF", file_, 2));
    parser_.EmitCopy(parser_.NewToken(0, "", file_, 2));
  }

  // The header of the message the parse threw, or "" when it returned.
  std::string Parse(int* result = nullptr) {
    parser_.UpdScopes().SetModelRoot(&main_);
    try {
      const int r = parser_.Parse();
      if (result) *result = r;
      return "";
    } catch (const AUsrIO::AStdUsrMsg& m) {
      std::ostringstream header;
      m.WriteHeader(header, ATex::kModePlain, 0);
      return header.str();
    }
  }

  ACollectedStr* file_ = &ACollectedStr::Get("m.vyn");
  VynFolder main_{
      nullptr, ACollectedStr("Main"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal)};
  AVynScriptParser parser_;
};

TEST_F(GrammarTokens, AcceptsAModelAndReturnsZero) {
  Emit("Main = { VynVar a = 1 ; VynVar b = a + 2 ; } ;");
  int result = -1;
  EXPECT_EQ(Parse(&result), "");
  EXPECT_EQ(result, 0);
  ASSERT_NE(parser_.GetRootScope(), nullptr);
  EXPECT_EQ(parser_.GetRootScope()->GetChildren().size(), 3u);
}

TEST_F(GrammarTokens, ComparisonIsNoOperatorOfTheModelLanguage) {
  Emit("Main = { VynVar a = 1 == 2 ; } ;");
  EXPECT_EQ(Parse(), "ERROR(SCR.PRS11) :   m.vyn(1)  :   '==' unexpected\n");
}

TEST_F(GrammarTokens, LessThanAfterANameIsReported) {
  Emit("Main = { Name < 3 ; } ;");
  EXPECT_EQ(Parse(), "ERROR(SCR.PRS11) :   m.vyn(1)  :   '<' unexpected\n");
}

TEST_F(GrammarTokens, DefaultOutsideATemplateNamesTheVarToken) {
  Emit("Main = { #var VynVar x = #default ; } ;");
  EXPECT_EQ(Parse(), "ERROR(SCR.PRS27) :   m.vyn(1)  :   '#var'  :  only allowed inside #class_template definition.\n");
}

TEST_F(GrammarTokens, DefaultAssignmentOutsideATemplateNamesTheDefaultToken) {
  Emit("Main = { VynVar x = 1 ; x = #default ; } ;");
  EXPECT_EQ(Parse(),
            "ERROR(SCR.PRS27) :   m.vyn(1)  :   '#default'  :  only allowed inside #class_template definition.\n");
}

TEST_F(GrammarTokens, TheStackGrowsFarBeyondItsFirstSize) {
  std::string words = "Main = { VynVar x = ";
  for (int i = 0; i < 3000; ++i) words += "( ";
  words += "1 ";
  for (int i = 0; i < 3000; ++i) words += ") ";
  Emit(words + "; } ;");
  EXPECT_EQ(Parse(), "");
}

TEST_F(GrammarTokens, AStackBeyondItsLimitIsASyntaxError) {
  std::string words = "Main = { VynVar x = ";
  for (int i = 0; i < 12000; ++i) words += "( ";
  words += "1 ";
  for (int i = 0; i < 12000; ++i) words += ") ";
  Emit(words + "; } ;");
  EXPECT_EQ(Parse(), "ERROR(SCR.PRS11) :   m.vyn(1)  :   '(' unexpected\n");
}

}  // namespace
