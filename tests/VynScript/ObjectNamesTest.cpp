/*
 * Checks wildcard matching of whole names against a table of cases, then with lengths shorter than
 * the texts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "VynScript/ObjectNames.h"

namespace {

TEST(MatchWildcard, WholeNamesCaseSensitive) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A star inside the pattern may stand for nothing, so ac fits a*c, but a closing star needs at
  // least one character, so abc does not fit abc*. A question mark takes exactly one.
  const Case cases[] = {
      {"abc", "a*c", true},     {"ac", "a*c", true},  {"abc", "abc*", false},   {"abcd", "abc*", true},
      {"ac", "a?c", false},     {"abc", "a?c", true}, {"xy", "x*y", true},      {"xy", "xy*", false},
      {"xyz", "xy*", true},     {"", "*", false},     {"", "", true},           {"a", "", false},
      {"Seg", "seg", false},    {"a*c", "a*c", true}, {"a?", "a?", true},       {"abcbc", "a*bc", true},
      {"abcbd", "a*bc", false}, {"a.b", "a?b", true}, {"aXbYc", "a*b*c", true}, {"ab", "a*b*", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchWildcard(c.name, std::strlen(c.name), c.pattern, std::strlen(c.pattern)), c.matches)
        << c.name << " ~ " << c.pattern;
}

TEST(MatchWildcard, LengthsBoundBothTexts) {
  EXPECT_TRUE(MatchWildcard("Segment", 3, "Seg", 3));
  // Cut to two characters the pattern is S*, so the rest of it plays no part.
  EXPECT_TRUE(MatchWildcard("Seg", 3, "S*.x", 2));
}

}  // namespace
