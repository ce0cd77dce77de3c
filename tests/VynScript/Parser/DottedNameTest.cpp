/*
 * Checks how dotted names are split, shortened, resolved to objects and built from objects, and
 * how wildcard patterns match. The tree has folder b inside a inside Main, and beside a the
 * reference r, which starts without a target. Resolving begins with the root's own name and goes
 * down one component at a time, passing through a reference to its target if more components
 * follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/DottedName.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"

namespace {

AMemberAttributes Attrs() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

std::vector<std::string> Split(const char* text) { return ObjectNamePath(text).GetComponents(); }

TEST(ObjectNamePath, SplitsDottedTexts) {
  struct Case {
    const char* text;
    std::vector<std::string> components;
  };
  // Each leading dot becomes a component of its own, so "..a.b" yields four. A double dot inside
  // the text yields an empty component, and an empty text yields none.
  const Case kCases[] = {
      {"a.b.c", {"a", "b", "c"}}, {".a", {".", "a"}}, {"..a.b", {".", ".", "a", "b"}},
      {"a..b", {"a", "", "b"}},   {"a", {"a"}},       {"", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(Split(c.text), c.components) << c.text;
}

TEST(ObjectNamePath, ShortNameKeepsTheLastTwoComponents) {
  // The leading dots appear only when something was cut off; two components or fewer stay as they
  // are.
  EXPECT_EQ(GetShortName(ObjectNamePath("a.b.c")), "...b.c");
  EXPECT_EQ(GetShortName(ObjectNamePath("a.b")), "a.b");
  EXPECT_EQ(GetShortName(ObjectNamePath("a")), "a");
}

class ResolveTree : public ::testing::Test {
 protected:
  VynFolder main_{nullptr, ACollectedStr("Main"), Attrs()};
  VynFolder* a_ = new VynFolder(&main_, ACollectedStr("a"), Attrs());
  VynFolder* b_ = new VynFolder(a_, ACollectedStr("b"), Attrs());
  VynRefObject* r_ = new VynRefObject(&main_, ACollectedStr("r"), Attrs(), VynFolder::RuntimeClass());
};

TEST_F(ResolveTree, ResolvesFromTheRootByName) {
  r_->SetTarget(a_);
  struct Case {
    const char* path;
    VynObject* expected;
  };
  // Main.r ends on the reference itself, whereas Main.r.b goes on through its target a to b. A
  // first component other than the root's name finds nothing.
  const Case kCases[] = {
      {"Main", &main_},     {"Main.a.b", b_},    {"Main.r", r_},       {"Main.r.b", b_},
      {"Other.a", nullptr}, {"Main.x", nullptr}, {".Main.a", nullptr}, {"", nullptr},
  };
  for (const Case& c : kCases) EXPECT_EQ(ObjectNamePath(c.path).Resolve(&main_), c.expected) << c.path;
}

TEST_F(ResolveTree, AReferenceToNothingEndsThePath) {
  // The fixture is new for each test, so r has no target here and nothing can be looked up behind
  // it.
  EXPECT_EQ(ObjectNamePath("Main.r.b").Resolve(&main_), nullptr);
  ObjectNamePath::SetMainRoot(&main_);
  EXPECT_EQ(ObjectNamePath("Main.a").ResolveFromMain(), a_);
  // The root is static and main_ dies with this test, so the pointer must be cleared before it
  // dangles.
  ObjectNamePath::SetMainRoot(nullptr);
}

TEST_F(ResolveTree, CompleteNamesStopBelowTheAncestor) {
  // The ancestor's own name is left out; with a null ancestor the name starts at the root.
  EXPECT_EQ(GetCompleteName(b_, a_), "b");
  EXPECT_EQ(GetCompleteName(b_, nullptr), "Main.a.b");
  EXPECT_EQ(GetCompleteName(b_, &main_), "a.b");
}

TEST(MatchWildcard, MatchesAsTheTableSays) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // The pattern must cover the whole text. A question mark takes exactly one character. A star may
  // stand for nothing in the middle, as in "ac" against a*c, but at the end it needs at least one
  // character, so "abc" fails against abc* and an empty text fails against a lone star.
  const Case kCases[] = {
      {"abc", "a*c", true}, {"ac", "a*c", true},  {"abc", "abc*", false}, {"ac", "a?c", false},
      {"abc", "a?c", true}, {"a*c", "a*c", true}, {"", "*", false},       {"abc", "*", true},
      {"abc", "ab", false}, {"ab", "abc", false}, {"axbxc", "a*c", true}, {"abcd", "a*c", false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(MatchWildcard(c.text, std::string(c.text).size(), c.pattern, std::string(c.pattern).size()), c.match)
        << c.text << " ~ " << c.pattern;
}

}  // namespace
