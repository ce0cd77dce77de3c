// The preprocessor's token source: replaying stored token lists with
// parameters replaced, stringized and pasted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"

namespace {

// A copy of what one delivered token shows. The defaulted equality lets a test compare whole
// sequences at once.
struct Delivered {
  int code;
  std::string text;
  std::string file;
  int line;
  friend bool operator==(const Delivered&, const Delivered&) = default;
};

// GoogleTest prints mismatching elements through this operator.
std::ostream& operator<<(std::ostream& os, const Delivered& d) {
  return os << d.code << " '" << d.text << "' " << d.file << ":" << d.line;
}

// A test first sets the scanner input, which is the text after the call, then replays a stored
// body through CallMacro or its own OpenCall and StartExpansion, and finally reads tokens one by
// one or with DrainTo. Each test gets a fresh parser, so records and frames do not carry over.
class TokenSource : public ::testing::Test {
 protected:
  ACollectedStr* defs = &ACollectedStr::Get("defs.vyn");

  // Emits tokens made from (code, text) pairs into the record's body.
  void Store(ADefinitionRecord* record, const std::vector<std::pair<int, const char*>>& tokens, int line) {
    // Emitted tokens go to the record only until the matching PopCapture, so the two calls must
    // stay paired.
    parser.PushCapture(record);
    for (const auto& [code, text] : tokens) parser.EmitCopy(parser.NewToken(code, text, defs, line));
    parser.PopCapture();
  }

  // A macro record with the given parameters and body, called with arguments.
  void CallMacro(const char* name, const std::vector<const char*>& parameters,
                 const std::vector<std::pair<int, const char*>>& body,
                 const std::vector<std::vector<std::pair<int, const char*>>>& arguments) {
    ADefinitionRecord* macro = parser.NewDefineRecord(parser.NewToken(261, name, defs, 1));
    for (const char* p : parameters) macro->macroParameters.push_back(parser.NewToken(261, p, defs, 1));
    Store(macro, body, 1);
    // The call frame must be open before the loop below, which adds the arguments to the last
    // frame. The file and line given here are the place the delivered tokens report.
    parser.OpenCall(macro, &ACollectedStr::Get("use.vyn"), 9);
    for (size_t i = 0; i < arguments.size(); ++i) {
      // Arguments match parameters by position, so there must not be more arguments than
      // parameters.
      ADefinitionRecord* argument = parser.NewRecord(kDefinitionMacro, macro->macroParameters[i]);
      Store(argument, arguments[i], 9);
      parser.UpdCallFrames().back().arguments.push_back(argument);
      // The frame's count is kept by hand in step with its argument list.
      parser.UpdCallFrames().back().count++;
    }
    // Comes last, when the frame holds all its arguments.
    parser.StartExpansion();
  }

  std::vector<Delivered> DrainTo(int last) {
    std::vector<Delivered> out;
    // The bound ends the test if the awaited code never comes.
    for (int guard = 0; guard < 100; ++guard) {
      const int code = parser.NextPreprocessedToken();
      const AToken* t = parser.GetCurrentToken();
      out.push_back({code, std::string(t->GetText().Str()), std::string(t->GetFileName().Str()), t->GetLine()});
      // The closing token is already stored, so expected sizes include it; code 0 stops the loop
      // too.
      if (code == last || code == 0) break;
    }
    return out;
  }

  AVynScriptParser parser;
};

TEST_F(TokenSource, ArgumentsReplaceParametersAtThePlaceOfUse) {
  // The "z" stands behind the call and is scanned only once the stored tokens are used up.
  parser.UpdScannerInput().Set("z", &ACollectedStr::Get("use.vyn"), 9);
  CallMacro("ADD", {"x"}, {{261, "x"}, {'+', "+"}, {258, "1"}}, {{{258, "7"}}});
  const std::vector<Delivered> expected = {{258, "7", "use.vyn", 9},
                                           {'+', "+", "use.vyn", 9},
                                           {258, "1", "use.vyn", 9},
                                           {261, "z", "use.vyn", 9},
                                           {269, "EOF", "use.vyn", 9}};
  EXPECT_EQ(DrainTo(269), expected);
  // The expansion is gone once its tokens are drained.
  EXPECT_TRUE(parser.GetExpansions().empty());
}

TEST_F(TokenSource, DeliveredTokensLeadBackToTheDefinition) {
  parser.UpdScannerInput().Set("", &ACollectedStr::Get("use.vyn"), 9);
  CallMacro("ONE", {}, {{258, "1"}}, {});
  EXPECT_EQ(parser.NextPreprocessedToken(), 258);
  const AToken* t = parser.GetCurrentToken();
  EXPECT_STREQ(t->GetFileName().CStr(), "use.vyn");
  // The token's own place is the call; the root still names where the body was written.
  EXPECT_STREQ(t->GetRootFileName().CStr(), "defs.vyn");
  EXPECT_EQ(t->GetRootLine(), 1);
}

TEST_F(TokenSource, ArgumentTokensAreNotSubstitutedAgain) {
  parser.UpdScannerInput().Set("", nullptr, 1);
  // The argument is the parameter's own name: it comes out as it is.
  CallMacro("SELF", {"x"}, {{261, "x"}}, {{{261, "x"}, {'*', "*"}, {258, "2"}}});
  const std::vector<Delivered> got = DrainTo(269);
  // The three argument tokens and the end token. If the delivered x were looked up as a parameter
  // again, it would bring in its own list without end.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].text, "x");
  EXPECT_EQ(got[1].text, "*");
  EXPECT_EQ(got[2].text, "2");
}

TEST_F(TokenSource, StringizeJoinsWithoutSeparator) {
  parser.UpdScannerInput().Set("", nullptr, 1);
  // The two argument tokens x and y join to the single text "xy".
  CallMacro("STR", {"x"}, {{262, "#x"}, {262, "#other"}}, {{{261, "x"}, {261, "y"}}});
  const std::vector<Delivered> got = DrainTo(269);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].code, 260);
  EXPECT_EQ(got[0].text, "xy");
  EXPECT_EQ(got[1].code, 262);  // not a parameter: unchanged
  EXPECT_EQ(got[1].text, "#other");
}

TEST_F(TokenSource, PasteReplacesArgumentPartsAndClassifies) {
  parser.UpdScannerInput().Set("", nullptr, 1);
  // Must exist before the paste below, since the pasted text is looked up among the known macros
  // to get its code.
  parser.NewDefineRecord(parser.NewToken(261, "fooBar", defs, 1));
  // Parts that name a parameter are replaced and the others kept: a##Bar gives foo and Bar,
  // a##b##_x gives foo, 2 and _x.
  CallMacro("CAT", {"a", "b"}, {{263, "a##Bar"}, {263, "a##b##_x"}}, {{{261, "foo"}}, {{258, "2"}}});
  const std::vector<Delivered> got = DrainTo(269);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].code, 297);  // the pasted name names a macro
  EXPECT_EQ(got[0].text, "fooBar");
  EXPECT_EQ(got[1].code, 261);
  EXPECT_EQ(got[1].text, "foo2_x");
}

TEST_F(TokenSource, SubstitutionOffDeliversParameterNames) {
  parser.UpdScannerInput().Set("", nullptr, 1);
  CallMacro("M", {"x"}, {{261, "x"}}, {{{258, "5"}}});
  // Switched after the expansion has started but before the first token is read, so it acts on
  // delivery, not on the stored body.
  parser.SetArgumentSubstitution(false);
  EXPECT_EQ(parser.NextPreprocessedToken(), 261);
  EXPECT_STREQ(parser.GetCurrentToken()->CStr(), "x");
}

TEST_F(TokenSource, ReferenceParametersOfTemplatesStay) {
  parser.UpdScannerInput().Set("", nullptr, 1);
  ADefinitionRecord* tmpl = parser.NewTemplateRecord(parser.NewToken(261, "T", defs, 1));
  ADefinitionRecord* value = parser.NewRecord(kDefinitionParameter, parser.NewToken(261, "n", defs, 1));
  Store(value, {{258, "3"}}, 1);
  ADefinitionRecord* ref = parser.NewRecord(kDefinitionParameter, parser.NewToken(261, "r", defs, 1));
  // The type token marks r as a reference parameter. It has no stored tokens either, whereas n has
  // no type and stores a 3, which replaces it.
  ref->typeToken = parser.NewToken(261, "VynFolder", defs, 1);
  tmpl->templateParameters = {value, ref};
  Store(tmpl, {{261, "n"}, {261, "r"}}, 2);
  // No arguments are added: the values come from the template's own parameter records.
  parser.OpenCall(tmpl, nullptr, 1);
  parser.StartExpansion();
  const std::vector<Delivered> got = DrainTo(269);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].text, "3");
  EXPECT_EQ(got[1].text, "r");
}

}  // namespace
