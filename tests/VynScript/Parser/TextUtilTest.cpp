/*
 * Checks the parser's text helpers against fixed inputs: reading numbers, formatting, indenting,
 * splitting, stripping common parts, reading lines and spotting character references. The integer
 * and strip tests walk tables of cases. The line tests read from a TextStream, whose file position
 * carries over between calls, so each read depends on what the one before consumed. The number
 * tests also look at errno, which is how the parsers report a value out of range.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/TextUtil.h"

namespace {

using Pieces = std::vector<std::string>;

// One input and what ParseInt must do with it: taken is the expected return value, outOfRange
// whether errno must be ERANGE afterwards. The value is compared even when taken is false.
struct IntCase {
  const char* text;
  int32_t value;
  bool taken;
  bool outOfRange;
};

const IntCase kIntCases[] = {
    {"0", 0, true, false},
    {"-17", -17, true, false},
    {"  +42x", 42, true, false},
    {"2147483647", 2147483647, true, false},
    {"-2147483648", INT32_MIN, true, false},
    // long is 64-bit here, but literals keep the 32-bit clamp and range error.
    {"2147483648", 2147483647, true, true},
    {"-2147483649", INT32_MIN, true, true},
    {"99999999999999999999999", 2147483647, true, true},
    {"-99999999999999999999999", INT32_MIN, true, true},
    {"abc", 0, false, false},
    {"", 0, false, false},
};

TEST(TextUtil, ParseIntClampsTo32BitAndSetsRangeError) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.text);
    errno = ERANGE;  // a stale error must not leak into the answer
    // No row expects 7, so a call that leaves the variable untouched fails, also for "abc" and "",
    // which must store 0.
    int32_t value = 7;
    EXPECT_EQ(ParseInt(value, c.text), c.taken);
    EXPECT_EQ(value, c.value);
    // Compared both ways: 2147483647 fits and must clear the ERANGE set above, while 2147483648
    // gives the same value but must set it.
    EXPECT_EQ(errno == ERANGE, c.outOfRange);
  }
}

TEST(TextUtil, ParseDoubleReportsRange) {
  double d = 0;
  EXPECT_TRUE(ParseDouble(d, "1.5e3"));
  EXPECT_EQ(d, 1500.0);
  EXPECT_NE(errno, ERANGE);
  // The text is a number, so the call succeeds although 1e999 is beyond a double; only errno tells
  // of the overflow.
  EXPECT_TRUE(ParseDouble(d, "1e999"));
  EXPECT_EQ(errno, ERANGE);
  EXPECT_FALSE(ParseDouble(d, "x"));
}

TEST(TextUtil, FormatWithCharWidensAsSignedChar) {
  EXPECT_EQ(FormatWithChar("character : %#x", '\x01'), "character : 0x1");
  // As a signed char 0x80 is -128, which widens to the int 0xffffff80; an unsigned widening would
  // print 0x80.
  EXPECT_EQ(FormatWithChar("character : %#x", static_cast<char>(0x80)), "character : 0xffffff80");
  EXPECT_EQ(FormatWithChar("character : %#x", static_cast<char>(0xff)), "character : 0xffffffff");
  EXPECT_EQ(FormatWithChar("[%c]", 'q'), "[q]");
}

TEST(TextUtil, FormatWithTwoIntsNeverCuts) {
  EXPECT_EQ(FormatWithTwoInts("file=\"%d\" line=\"%d\"", 3, 14), "file=\"3\" line=\"14\"");
  // The result has 1503 characters, so a smaller fixed buffer would show as a cut end.
  const std::string longFormat = std::string(1500, 'a') + "%d-%d";
  const std::string text = FormatWithTwoInts(longFormat.c_str(), 1, 2);
  EXPECT_EQ(text, std::string(1500, 'a') + "1-2");
}

TEST(TextUtil, Indents) {
  std::ostringstream out;
  WriteIndent(out, 3);
  // Each level is two spaces, so 3 levels give six.
  EXPECT_EQ(out.str(), "      ");
  std::string s = "x";
  AppendIndent(s, 2);
  EXPECT_EQ(s, "x    ");
}

TEST(TextUtil, SplitTokens) {
  Pieces out;
  // The commas bound five fields, three of them empty; only "a" and "b" are stored and counted.
  EXPECT_EQ(SplitTokens(",a,,b,", ",", out), 2);
  EXPECT_EQ(out, (Pieces{"a", "b"}));
  out.clear();
  EXPECT_EQ(SplitTokens("", ",", out), 0);
  EXPECT_TRUE(out.empty());
  // The delimiter argument is a set of characters, not one separator string: the space and the
  // comma each split.
  EXPECT_EQ(SplitTokens("x y,z", " ,", out), 3);
  EXPECT_EQ(out, (Pieces{"x", "y", "z"}));
}

TEST(TextUtil, SplitKeepDelimitersJoinsBack) {
  Pieces out;
  // The count covers only the pieces between delimiters, 2 here, although five entries are stored.
  EXPECT_EQ(SplitKeepDelimiters(" a b ", " ", out), 2);
  EXPECT_EQ(out, (Pieces{" ", "a", " ", "b", " "}));
  out.clear();
  const std::string expr = "Main.Seg(1, 'x')";
  SplitKeepDelimiters(expr, " ,()'\"[]{}\n\r", out);
  std::string joined;
  for (const auto& p : out) joined += p;
  EXPECT_EQ(joined, expr);
  EXPECT_EQ(out.front(), "Main.Seg");
}

struct StripCase {
  Pieces texts;
  Pieces expected;
};

TEST(TextUtil, StripCommonParts) {
  // Only whole parts are stripped, from both ends. A text made up entirely of common parts leaves
  // "", and so does a single text, which shares everything with itself.
  const StripCase cases[] = {
      {{"x/y/z", "x/w/z"}, {"y", "w"}},
      {{"x/y", "x/y/z"}, {"", "z"}},
      {{"x/y/z"}, {""}},
      {{"a/b/c", "a/d/e"}, {"b/c", "d/e"}},
  };
  for (const StripCase& c : cases) {
    Pieces out;
    StripCommonParts(c.texts, "/", out);
    EXPECT_EQ(out, c.expected);
  }
}

// A stream over a fixed text, in a temporary file.
struct TextStream {
  explicit TextStream(const std::string& text) : file(std::tmpfile()) {
    std::fputs(text.c_str(), file);
    // Writing leaves the position at the end, and C requires a repositioning before a stream
    // switches from writing to reading.
    std::rewind(file);
  }
  ~TextStream() { std::fclose(file); }
  std::string Rest() {
    std::string rest;
    // The int keeps EOF apart from a character with the value 0xff.
    for (int c; (c = std::fgetc(file)) != EOF;) rest += static_cast<char>(c);
    return rest;
  }
  std::FILE* file;
};

TEST(TextUtil, ReadLineIntoKeepsWhatDoesNotFit) {
  TextStream in("abcdef\nz");
  char buffer[4];
  // Four bytes hold three characters and the terminator; false says the line end was not reached.
  EXPECT_FALSE(ReadLineInto(in.file, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abc");
  // Nothing is lost: the next read goes on with the character that did not fit.
  EXPECT_EQ(in.Rest(), "def\nz");
}

TEST(TextUtil, ReadLineIntoExactFitConsumesLineEnd) {
  TextStream in("abc\r\nxy");
  char buffer[4];
  // The buffer is already full at "c", yet the read must go on past "\r\n" to return true. A line
  // end left behind would make the next read return "" instead of "xy".
  EXPECT_TRUE(ReadLineInto(in.file, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_TRUE(ReadLineInto(in.file, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "xy");
}

TEST(TextUtil, ReadLineIntoLineEnds) {
  // "\r\n", a lone "\r" and "\n" each end one line, so "\n\n" holds an empty line. The last line
  // has no line end and still counts.
  TextStream in("a\r\nb\rc\n\nd");
  char buffer[16];
  const char* expected[] = {"a", "b", "c", "", "d"};
  for (const char* line : expected) {
    EXPECT_TRUE(ReadLineInto(in.file, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, line);
  }
  EXPECT_TRUE(std::feof(in.file));
}

TEST(TextUtil, ReadLineIntoEmptyStreamSetsEndOfFile) {
  TextStream in("");
  // The old content shows that the buffer is emptied even when there is nothing to read.
  char buffer[8] = "junk";
  ReadLineInto(in.file, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(std::feof(in.file));
}

TEST(TextUtil, ContainsCharacterReference) {
  EXPECT_TRUE(ContainsCharacterReference("a&#945;b"));
  EXPECT_TRUE(ContainsCharacterReference("&#1;"));
  EXPECT_FALSE(ContainsCharacterReference("&#;"));
  // A reference needs "&#", at least one digit and the closing semicolon, which is absent here.
  EXPECT_FALSE(ContainsCharacterReference("x&#12"));
  EXPECT_FALSE(ContainsCharacterReference("&x"));
  EXPECT_FALSE(ContainsCharacterReference(""));
}

}  // namespace
