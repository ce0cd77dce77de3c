#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VynScript/Parser/RegularExpression.h"

namespace {

constexpr const char* kEntityRun = "(&#[0-9]+;[_0-9a-zA-Z]*)+";

struct MatchCase {
  const char* expression;
  const char* text;
  int start;
  bool matches;
  const char* matched;  // the characters taken, when it matches
};

const MatchCase kCases[] = {
    {kEntityRun, "&#945;&#946;x y", 0, true, "&#945;&#946;x"},
    {kEntityRun, "&#945;", 0, true, "&#945;"},
    {kEntityRun, "ab&#945;_1 ", 2, true, "&#945;_1"},
    {kEntityRun, "abc", 0, false, nullptr},
    {kEntityRun, "&#x41;", 0, false, nullptr},
    {kEntityRun, "&#12", 0, false, nullptr},
    {"[-+.0-9a-z]*", "-+.09az!", 0, true, "-+.09az"},
    {"[-+.0-9a-z]*", "A", 0, true, ""},
    {"[^a-c]+", "xyzab", 0, true, "xyz"},
    {"a*a", "aaa", 0, false, nullptr},  // greedy, nothing retried
    {"a?b", "b", 0, true, "b"},
    {"a?b", "ab", 0, true, "ab"},
    {"x.z", "xyz", 0, true, "xyz"},
    {"x.z", "x\nz", 0, false, nullptr},
    {"[:blank:]+x", " \t x", 0, true, " \t x"},
    {"[:space:]+x", " \n\r\v\fx", 0, true, " \n\r\v\fx"},
    {"\\[\\]", "[]", 0, true, "[]"},
    {"{|}^$", "{|}^$", 0, true, "{|}^$"},
    {"[a\\]", "\\", 0, true, "\\"},   // a backslash in a set stands for itself
    {"xy)zw", "xyq", 0, true, "xy"},  // the rest after ")" is ignored
    {"(ab)*c", "ababc", 0, true, "ababc"},
    {"(ab)*", "abac", 0, true, "ab"},
    {"(a*)*b", "aab", 0, true, "aab"},  // a pass that takes nothing ends
    {"(a*)*b", "b", 0, true, "b"},
    {"[b-a]x", "bx", 0, false, nullptr},  // a reversed range covers nothing
    {"[abc", "cab", 0, true, "c"},        // an open set ends with the expression
};

TEST(RegularExpression, MatchTable) {
  for (const MatchCase& c : kCases) {
    SCOPED_TRACE(std::string(c.expression) + " at " + c.text);
    std::unique_ptr<ARegularExpression_Impl> re(ARegularExpression_Impl::Compile(c.expression));
    int position = c.start;
    std::string matched = "unchanged";
    EXPECT_EQ(re->MatchAt(c.text, position, true, &matched), c.matches);
    if (c.matches) {
      EXPECT_EQ(matched, c.matched);
      EXPECT_EQ(position, c.start + static_cast<int>(matched.size()));
    } else {
      EXPECT_EQ(position, c.start);
      EXPECT_EQ(matched, "unchanged");
    }
  }
}

TEST(RegularExpression, SetMarksHighBytesOnly) {
  std::unique_ptr<ARegularExpression_Impl> re(ARegularExpression_Impl::Compile("[\x80-\x82]+"));
  int position = 0;
  EXPECT_TRUE(re->Match("\x80\x81\x82\x83", position));
  EXPECT_EQ(position, 3);
  position = 0;
  EXPECT_FALSE(re->Match("\x7f", position));
}

TEST(RegularExpression, MatchWithoutTextOut) {
  std::unique_ptr<ARegularExpression_Impl> re(ARegularExpression_Impl::Compile("[0-9]+"));
  int position = 1;
  EXPECT_TRUE(re->Match("x123y", position));
  EXPECT_EQ(position, 4);
}

}  // namespace
