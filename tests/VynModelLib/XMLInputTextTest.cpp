// The text rules of the XML input: which texts are numbers, the indexing
// pattern, and number texts that read back to the same double.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "VynModelLib/XMLInputText.h"

namespace {

using xmlinput::ANumbers;

// One unfit token turns the whole text into a string, as in "1,5". Separators may lead or repeat,
// so "1;;2" gives two numbers, but a trailing one as in "1 2 " is refused. A point needs digits
// after it: ".5" passes, "1." does not.
TEST(XMLInputText, TextsClassifyAsIntegersFloatsOrStrings) {
  const struct {
    const char* text;
    const char* separation;
    // 0 stands for a text that is not a list of numbers.
    int32_t count;
    bool integer;
    std::vector<double> values;
  } cases[] = {
      {"1 2 3", " ", 3, true, {1, 2, 3}},
      {"  -4\n+5", " ", 2, true, {-4, 5}},
      {"1.5 2", " ", 2, false, {1.5, 2}},
      {"1;2;3", ";", 3, true, {1, 2, 3}},
      {"1;;2", ";", 2, true, {1, 2}},
      {".5 2E-3 -1e+2", " ", 3, false, {0.5, 0.002, -100}},
      {"2147483647 -2147483648", " ", 2, true, {2147483647.0, -2147483648.0}},
      // Beyond 32 bits an integer token makes the value Float, never wraps.
      {"2147483648 1", " ", 2, false, {2147483648.0, 1}},
      {"99999999999999999999", " ", 1, false, {1e20}},
      {"1 2 ", " ", 0, false, {}},
      {"", " ", 0, false, {}},
      {"   ", " ", 0, false, {}},
      {"1.", " ", 0, false, {}},
      {"1e", " ", 0, false, {}},
      {"+", " ", 0, false, {}},
      {"- 3", " ", 0, false, {}},
      {"1,5", " ", 0, false, {}},
      {"0x10", " ", 0, false, {}},
  };
  for (const auto& c : cases) {
    const ANumbers numbers = xmlinput::ReadNumbers(c.text, c.separation);
    EXPECT_EQ(numbers.count, c.count) << '"' << c.text << '"';
    // For a refused text the row's integer and values are mere fillers.
    if (c.count == 0) continue;
    EXPECT_EQ(numbers.integer, c.integer) << c.text;
    EXPECT_EQ(numbers.doubles, c.values) << c.text;
    if (c.integer) EXPECT_EQ(numbers.ints.size(), c.values.size()) << c.text;
  }
}

// A zero flag and a width are accepted, a minus flag or a length modifier is not. Width 99 passes
// and 100 is refused, and a width too long for an int must not wrap into an accepted one. A
// doubled percent sign is literal text and does not count as a specifier.
TEST(XMLInputText, IndexingPatternsNeedExactlyOneIntegerSpecifier) {
  const struct {
    const char* pattern;
    bool accepted;
    // Null skips the comparison: for refused patterns, and for "%099d", whose result is checked by
    // its length below.
    const char* index7;
  } cases[] = {
      {"_%02d", true, "_07"},    {"_%d", true, "_7"},      {"-%3d-", true, "-  7-"},
      {"%%_%d%%", true, "%_7%"}, {"%099d", true, nullptr}, {"_%x", false, nullptr},
      {"_", false, nullptr},     {"%d%d", false, nullptr}, {"%s", false, nullptr},
      {"%100d", false, nullptr}, {"%n%d", false, nullptr}, {"%", false, nullptr},
      {"%-3d", false, nullptr},  {"%ld", false, nullptr},  {"%77777777777777777777d", false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xmlinput::IsIntegerFormatPattern(c.pattern), c.accepted) << c.pattern;
    if (c.index7) EXPECT_EQ(xmlinput::FormatIndex(c.pattern, 7), c.index7) << c.pattern;
  }
  EXPECT_EQ(xmlinput::FormatIndex("%099d", 12).size(), 99u);
  // The width is a minimum, so the three digits of 123 are not cut to two.
  EXPECT_EQ(xmlinput::FormatIndex("_%02d", 123), "_123");
}

// A whole number keeps ".0", so -2.0 does not become the integer text "-2"; a text with an
// exponent, such as "1e+22", goes without it.
TEST(XMLInputText, NumberTextsReadBackToTheSameDouble) {
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {3.14159265, "3.14159265"}, {0.1, "0.1"},    {-2.0, "-2.0"}, {0.0, "0.0"}, {1e-300, "1e-300"},
      {123456.789, "123456.789"}, {1e22, "1e+22"},
  };
  for (const auto& c : cases) {
    const std::string text = xmlinput::ShortestDoubleText(c.number);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.number) << text;
  }
}

// The search resumes behind the inserted text: in "aaa" each a becomes aa, which gives six
// letters, whereas searching the inserted text again would never end. An empty pattern leaves the
// text as it is.
TEST(XMLInputText, ReplaceAllGoesOnAfterEachReplacement) {
  const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"1;2;3", ";", " ", "1 2 3"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abc", "", "x", "abc"},
      {"a::b", "::", ";", "a;b"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    xmlinput::ReplaceAll(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.result) << c.text;
  }
}

}  // namespace
