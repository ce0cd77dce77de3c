#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::Render;
using osmira::test::ScannedToken;
using osmira::test::ScanText;
using Tokens = std::vector<ScannedToken>;

ScannedToken T(int line, int code, const char* text) { return {code, true, text, line}; }
ScannedToken Skipped(int code) { return {code, false, "", 0}; }

struct ScanCase {
  const char* name;
  std::string text;
  Tokens expected;
};

const ScanCase kCases[] = {
    {"EndsWithoutNewline", "a//x", {T(1, 261, "a"), Skipped(276), T(1, 269, "EOF")}},
    {"LineCommentTakesItsNewline",
     "x = 5; // c\ny",
     {T(1, 261, "x"), T(1, '=', "="), T(1, 258, "5"), T(1, ';', ";"), Skipped(276), T(2, 261, "y"), T(2, 269, "EOF")}},
    {"NewlineTokenCarriesNextLine", "a\nb", {T(1, 261, "a"), T(2, 10, "\n"), T(2, 261, "b"), T(2, 269, "EOF")}},
    {"LoneCarriageReturnIsNewline", "a\rb", {T(1, 261, "a"), T(2, 10, "\r"), T(2, 261, "b"), T(2, 269, "EOF")}},
    {"ContinuationKeepsTheLine", "a\\\nb", {T(1, 261, "a"), T(1, 261, "b"), T(1, 269, "EOF")}},
    {"EmptyText", "", {T(1, 269, "EOF")}},
    {"DocBlockRunsToNextClose", "/**/ y */ z", {T(1, 279, "/ y "), T(1, 261, "z"), T(1, 269, "EOF")}},
    {"BlockCommentLineIsItsEnd", "/* a\nb\n*/x", {Skipped(277), T(3, 261, "x"), T(3, 269, "EOF")}},
    {"PrefixDocLineKeepsNewline", "/// hi\nx", {T(2, 278, " hi\n"), T(2, 261, "x"), T(2, 269, "EOF")}},
    {"DocLineAtEndOfText", "///< p", {T(1, 280, " p"), T(1, 269, "EOF")}},
    {"ScopeDocLine", "///^ s\n", {T(2, 282, " s\n"), T(2, 269, "EOF")}},
    {"DocBlocks",
     "/**< b */ /**^ c\n*/ /*** d */",
     {T(1, 281, " b "), T(2, 283, " c\n"), Skipped(277), T(2, 269, "EOF")}},
    {"OrdinaryLineComments", "//// x\n// y\nz", {Skipped(276), Skipped(276), T(3, 261, "z"), T(3, 269, "EOF")}},
    {"OpenDocBlockMakesNoToken", "x /** never closed", {T(1, 261, "x"), Skipped(277), T(1, 269, "EOF")}},
    {"IdentifierWithReferences", "a&#945;b c", {T(1, 261, "a&#945;b"), T(1, 261, "c"), T(1, 269, "EOF")}},
    {"ReferenceAlone", "&#945;", {T(1, 261, "&#945;"), T(1, 269, "EOF")}},
    {"ReferenceRunAfterName", "x&#1;&#2;y_&#3;;", {T(1, 261, "x&#1;&#2;y_&#3;"), T(1, ';', ";"), T(1, 269, "EOF")}},
    {"Directives",
     "#include #import #Include #define #path #class_template #x",
     {T(1, 266, "#include"), T(1, 266, "#import"), T(1, 262, "#Include"), T(1, 288, "#define"), T(1, 284, "#path"),
      T(1, 274, "#class_template"), T(1, 262, "#x"), T(1, 269, "EOF")}},
    {"Pasting", "xy##cd", {T(1, 263, "xy##cd"), T(1, 269, "EOF")}},
    {"Numbers",
     "12 1.5 .5 1e3 12.5E-2",
     {T(1, 258, "12"), T(1, 259, "1.5"), T(1, 259, ".5"), T(1, 259, "1e3"), T(1, 259, "12.5E-2"), T(1, 269, "EOF")}},
    {"StringsHaveNoEscapes", "\"a \\ b\" \"\"", {T(1, 260, "a \\ b"), T(1, 260, ""), T(1, 269, "EOF")}},
    {"Comparisons",
     "a==b!=c<=d>=e<f",
     {T(1, 261, "a"), T(1, 300, "=="), T(1, 261, "b"), T(1, 301, "!="), T(1, 261, "c"), T(1, 302, "<="), T(1, 261, "d"),
      T(1, 303, ">="), T(1, 261, "e"), T(1, '<', "<"), T(1, 261, "f"), T(1, 269, "EOF")}},
};

TEST(VynScanner, ScanTable) {
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    AVynScriptParser parser;
    EXPECT_EQ(Render(ScanText(parser, c.text)), Render(c.expected));
  }
}

struct ErrorCase {
  const char* name;
  std::string text;
  const char* shortText;
  int line;
};

const ErrorCase kErrors[] = {
    {"GraphicRunAfterRejected", "x\n$home x", "'$home' :  Unexpected character.", 2},
    {"PastingNeedsNames", "xy ## cd", "'##' :  Unexpected character.", 1},
    {"TabInString", "\"ab\tcd\" x", "'\"ab\tcd\"' :  Unexpected character.", 1},
    {"NonAsciiByte", "\xc3\xa9", "'character : 0xffffffc3' :  Unexpected character.", 1},
    {"ControlCharacter", "a \x01", "'character : 0x1' :  Unexpected character.", 1},
    {"ExponentWithoutDigits", "12e;", "'12e;' :  Unexpected character.", 1},
    // The match read the terminating zero: nothing past the text is shown.
    {"OpenStringAtEnd", "\"abc", "'\"abc' :  Unexpected character.", 1},
    {"LoneQuoteAtEnd", "\"", "'\"' :  Unexpected character.", 1},
};

TEST(VynScanner, UnacceptedTextIsReported) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.name);
    AVynScriptParser parser;
    try {
      ScanText(parser, c.text, "err.vyn");
      ADD_FAILURE() << "no message thrown";
    } catch (const AUsrIO::AStdUsrMsg& m) {
      EXPECT_EQ(m.GetType(), 5);
      EXPECT_EQ(ATex::ToString(m.GetShortText(), ATex::kModePlain), c.shortText);
      ASSERT_NE(m.GetFileLocation(), nullptr);
      EXPECT_EQ(m.GetFileLocation()->GetFileName(), "err.vyn");
      EXPECT_EQ(m.GetFileLocation()->GetLine(), static_cast<uint64_t>(c.line));
    }
  }
}

TEST(VynScanner, EmbeddedZeroByteIsReportedNotEndOfText) {
  AVynScriptParser parser;
  parser.UpdScannerInput().Set(std::make_shared<const std::string>(std::string("a\0b", 3)),
                               &ACollectedStr::Get("z.vyn"), 1);
  EXPECT_EQ(parser.ScanToken(), 261);
  try {
    parser.ScanToken();
    FAIL() << "no message thrown";
  } catch (const AUsrIO::AStdUsrMsg& m) {
    EXPECT_EQ(ATex::ToString(m.GetShortText(), ATex::kModePlain), "'character : 0' :  Unexpected character.");
  }
}

TEST(VynScanner, NoTextGivesZero) {
  AVynScriptParser parser;
  EXPECT_EQ(parser.ScanToken(), 0);
}

TEST(VynScanner, DescribeText) {
  AVynScriptParser parser;
  const std::string text = "\n ab!c d";
  parser.UpdScannerInput().Set(text.c_str(), nullptr, 1);
  const char* begin = parser.GetScannerInput().GetBegin();
  EXPECT_EQ(parser.DescribeText(begin, 1), "\\n (new line)");
  EXPECT_EQ(parser.DescribeText(begin + 1, 1), "' ' (space)");
  EXPECT_EQ(parser.DescribeText(begin + 2, 1), "ab!c");
  EXPECT_EQ(parser.DescribeText(begin + 2, 3), "ab!c");
}

TEST(VynScanner, IdentifiersAreClassified) {
  osmira::test::TempDir dir;
  AVynScriptParser parser;
  ACollectedStr* file = &ACollectedStr::Get("defs.vyn");
  parser.NewTemplateRecord(parser.NewToken(261, "Tmpl", file, 1));
  parser.NewDefineRecord(parser.NewToken(261, "Mac", file, 2));
  ADefinitionRecord* here = parser.NewPathRecord(parser.NewToken(261, "Here", file, 3));
  here->AppendBody(parser.NewToken(260, dir.Path().c_str(), file, 3));
  ADefinitionRecord* gone = parser.NewPathRecord(parser.NewToken(261, "Gone", file, 4));
  gone->AppendBody(parser.NewToken(260, (dir.Path() + "/missing").c_str(), file, 4));

  const Tokens tokens = ScanText(parser, "Tmpl Mac Here Gone plain");
  EXPECT_EQ(Render(tokens), Render({T(1, 296, "Tmpl"), T(1, 297, "Mac"), T(1, 287, "Here"), T(1, 286, "Gone"),
                                    T(1, 261, "plain"), T(1, 269, "EOF")}));
  parser.UpdScannerInput().Set("Mac", nullptr, 1);
  EXPECT_EQ(parser.ScanToken(), 297);
  EXPECT_EQ(parser.GetTokenValue(), parser.FindDefine(ACollectedStr::Get("Mac")));
}

TEST(VynScanner, MacroCacheDiesWithItsParser) {
  {
    AVynScriptParser first;
    first.NewDefineRecord(first.NewToken(261, "ShortLived", nullptr, 1));
    EXPECT_NE(first.FindDefine(ACollectedStr::Get("ShortLived")), nullptr);
  }
  AVynScriptParser second;
  second.NewDefineRecord(second.NewToken(261, "Other", nullptr, 1));
  EXPECT_EQ(second.FindDefine(ACollectedStr::Get("ShortLived")), nullptr);
  second.UpdScannerInput().Set("ShortLived", nullptr, 1);
  EXPECT_EQ(second.ScanToken(), 261);
}

}  // namespace
