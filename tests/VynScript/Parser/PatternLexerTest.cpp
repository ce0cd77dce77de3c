#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/Parser/PatternLexer.h"
#include "VynScript/Parser/TokenCodes.h"

namespace {

struct LexCase {
  std::string text;
  int code;    // -1: no pattern accepts
  int length;  // on failure: up to and including the failing character
};

// The model token table at the start of a text. 513 is "one character".
const LexCase kModelCases[] = {
    {"12 ", 258, 2},
    {"0x1F", 258, 1},
    {"12e ", -1, 4},  // the exponent pattern goes on at e and then fails
    {"1. ", -1, 3},
    {"1.5 ", 259, 3},
    {".5;", 259, 2},
    {"1e5", 259, 3},
    {"1.5e-3)", 259, 6},
    {"7E+2", 259, 4},
    {"12.5e3x", 259, 6},
    {"abc## ", -1, 6},  // the pasting pattern goes on at "#"
    {"xy##cd ", 263, 6},
    {"a##b##c_1;", 263, 9},
    {"xy ## cd", 261, 2},
    {"_a1 ", 261, 3},
    {"a&#945;b ", 261, 1},  // the scanner extends it by the reference run
    {"&#945;b ", 261, 7},
    {"&#945;&#946;", 261, 12},
    {"&#x", -1, 3},
    {"& ", 513, 1},
    {"#include \"x\"", 262, 8},
    {"#Include", 262, 8},
    {"# x", -1, 2},
    {"\"abc\" ", 260, 5},
    {"\"a b;\"", 260, 6},
    {"\"a\tb\"", -1, 3},  // no tab inside a string
    {"\"ab\ncd\"", -1, 4},
    {"==", 300, 2},
    {"= ", 513, 1},
    {"!=", 301, 2},
    {"!x", 513, 1},
    {"<=", 302, 2},
    {"< ", 513, 1},
    {">=", 303, 2},
    {"/**<", 281, 4},
    {"/*** ", 277, 4},
    {"/**^x", 283, 4},
    {"/** x", 279, 3},
    {"/**/", 279, 3},
    {"/* x", 277, 2},
    {"//// x", 276, 4},
    {"///< x", 280, 4},
    {"///^", 282, 4},
    {"/// x", 278, 3},
    {"// x", 276, 2},
    {"/ x", 513, 1},
    {"   \t x", 0, 5},
    {"\\\nx", 0, 2},
    {"\\x", -1, 2},
    {"\n", 10, 1},
    {"\r\n", 10, 1},
    {"?", -1, 1},
    {"%", -1, 1},
    {"$home", -1, 1},
    {"\xc3\xa9", -1, 1},    // outside strings no pattern takes a UTF-8 character
    {"x\xc3\xa9", 261, 1},  // the name ends before it
    {"12\xe2\x82\xac", 258, 2},
    {"//\xc3\xa9", 276, 2},  // a comment opener ends before it too
    {"///\xc3\xa9", 278, 3},
    {"/**\xe2\x88\x9a*/", 279, 3},
    {"\"M\xc3\xbcller\" ", 260, 9},  // strings take UTF-8 characters
    {"\"\xe2\x88\x9a\xf0\x9f\x98\x80\"", 260, 9},
    {"\"\xc3\xa9\t\"", -1, 4},  // still no tab
};

TEST(PatternLexer, ModelTableCases) {
  const APatternLexer& lexer = GetModelLexer();
  for (const LexCase& c : kModelCases) {
    SCOPED_TRACE("text: " + c.text);
    const char* cursor = c.text.c_str();
    const char* start = nullptr;
    int length = -7;
    EXPECT_EQ(lexer.Match(cursor, start, length), c.code);
    EXPECT_EQ(start, c.text.c_str());
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(cursor, start + length);
  }
}

TEST(PatternLexer, MatchCodeStopsOnTheEndingCharacter) {
  const APatternLexer& lexer = GetModelLexer();
  const std::string ok = "abc ";
  const char* cursor = ok.c_str();
  EXPECT_EQ(lexer.MatchCode(cursor), 261);
  EXPECT_EQ(cursor, ok.c_str() + 3);
  const std::string bad = "12e;";
  cursor = bad.c_str();
  EXPECT_EQ(lexer.MatchCode(cursor), -1);
  EXPECT_EQ(cursor, bad.c_str() + 3);
}

int MatchOne(const APatternLexer& lexer, const char* text, int* length = nullptr) {
  const char* cursor = text;
  const char* start;
  int n;
  const int code = lexer.Match(cursor, start, n);
  if (length) *length = n;
  return code;
}

TEST(PatternLexer, SinglePatternNeedsDigitsAfterPoint) {
  const APatternTableEntry table[] = {{"[0-9]*[.][0-9]+", 1}, {nullptr, 0}};
  auto lexer = APatternLexer::Build(table);
  int length = 0;
  EXPECT_EQ(MatchOne(*lexer, ".5", &length), 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(MatchOne(*lexer, "12.5", &length), 1);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(MatchOne(*lexer, "12.", &length), -1);  // fails on the terminating zero
}

TEST(PatternLexer, TiesGoToTheFirstOfTheMergedPair) {
  const APatternTableEntry pair[] = {{"ab", 1}, {"ab", 2}, {nullptr, 0}};
  EXPECT_EQ(MatchOne(*APatternLexer::Build(pair), "ab "), 1);
  // Patterns merge pairwise from a queue: the third is merged, as the first
  // of the pair, with the product of the first two, so it wins their tie.
  const APatternTableEntry three[] = {{"ab", 1}, {"ab", 2}, {"[a-z]+", 3}, {nullptr, 0}};
  auto lexer = APatternLexer::Build(three);
  EXPECT_EQ(MatchOne(*lexer, "ab "), 3);
  EXPECT_EQ(MatchOne(*lexer, "abc "), 3);  // the longer run wins anyway
  const APatternTableEntry four[] = {{"ab", 1}, {"ab", 2}, {"[a-z]+", 3}, {"z", 4}, {nullptr, 0}};
  EXPECT_EQ(MatchOne(*APatternLexer::Build(four), "ab "), 1);
}

TEST(PatternLexer, NoBackingUpToAnEarlierAccept) {
  const APatternTableEntry table[] = {{"a", 1}, {"abc", 2}, {nullptr, 0}};
  auto lexer = APatternLexer::Build(table);
  EXPECT_EQ(MatchOne(*lexer, "a "), 1);
  EXPECT_EQ(MatchOne(*lexer, "abc"), 2);
  EXPECT_EQ(MatchOne(*lexer, "ab "), -1);
}

TEST(PatternLexer, OptionalGroupAndNegatedClass) {
  const APatternTableEntry table[] = {{"x(yz)?w", 1}, {"[^xyzw\\-]+", 2}, {nullptr, 0}};
  auto lexer = APatternLexer::Build(table);
  int length = 0;
  EXPECT_EQ(MatchOne(*lexer, "xw", &length), 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(MatchOne(*lexer, "xyzw", &length), 1);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(MatchOne(*lexer, "xyw"), -1);
  // A negated class holds tab, line ends and printable characters only.
  EXPECT_EQ(MatchOne(*lexer, "ab\t\r\nc\x01", &length), 2);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(MatchOne(*lexer, "-"), -1);
  // ... and the bytes of UTF-8 characters.
  EXPECT_EQ(MatchOne(*lexer, "a\xc3\xa9\xe2\x82\xac-", &length), 2);
  EXPECT_EQ(length, 6);
}

TEST(PatternLexer, OnlyNegatedClassesTakeNonAsciiBytes) {
  const APatternTableEntry table[] = {{"[a-z\x80-\xff]+", 1}, {"\xc3", 2}, {"q[^q]", 3}, {nullptr, 0}};
  auto lexer = APatternLexer::Build(table);
  int length = 0;
  // A listed class or a quoted byte never takes one: their columns are 0..127.
  EXPECT_EQ(MatchOne(*lexer, "ab\xc3\xa9", &length), 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(MatchOne(*lexer, "\xc3", &length), -1);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(MatchOne(*lexer, "q\xc3", &length), 3);
  EXPECT_EQ(length, 2);
}

TEST(PatternLexer, TooManyStatesThrows) {
  std::vector<std::string> patterns(40, std::string(1000, 'q'));
  std::vector<APatternTableEntry> table;
  for (const auto& p : patterns) table.push_back({p.c_str(), 1});
  table.push_back({nullptr, 0});
  EXPECT_THROW(APatternLexer::Build(table.data()), std::overflow_error);
}

TEST(PatternLexer, ModelAutomatonIsSmall) {
  const APatternLexer& lexer = GetModelLexer();
  EXPECT_EQ(lexer.GetStartState(), 0);
  EXPECT_GT(lexer.GetStateCount(), 20);
  EXPECT_LT(lexer.GetStateCount(), 200);
}

}  // namespace
