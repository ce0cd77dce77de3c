/*
 * Checks the PathUtil functions on tables of inputs and expected results. Paths may use either
 * slash; the results that are rebuilt use "/", while a path returned unchanged keeps its own. No
 * case touches the file system, so the paths need not exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/PathUtil.h"

namespace {

// Functions with one argument take a and leave b empty.
struct PathCase {
  std::string a;
  std::string b;
  std::string expected;
};

TEST(PathUtil, FileName) {
  const PathCase cases[] = {
      {"/Models/Arm/arm.any", "", "arm.any"},    {"/Models/Arm/", "", ""},  // ends with a separator
      {"\\Models\\Arm\\arm.any", "", "arm.any"}, {"arm.any", "", "arm.any"}, {"/", "", ""}, {"", "", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(PathUtil::FileName(c.a), c.expected) << c.a;
}

// A trailing separator counts as an empty file name, so "Models/Arm/" has the parent "Models/Arm".
TEST(PathUtil, ParentPath) {
  const PathCase cases[] = {
      {"arm.any", "", ""},  // a bare file name has no parent
      {"/Models/Arm/arm.any", "", "/Models/Arm"},
      {"/Models//arm.any", "", "/Models"},
      {"\\Models\\Arm", "", "/Models"},
      {"/arm.any", "", "/"},  // the root stays
      {"/", "", "/"},
      {"Models/Arm/", "", "Models/Arm"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(PathUtil::ParentPath(c.a), c.expected) << c.a;
}

// Each ".." removes one folder before it. In the last case two of them use up Models and Arm, and
// the third has nothing left to remove and stays.
TEST(PathUtil, JoinNormalises) {
  const PathCase cases[] = {
      {"/Models/Arm", "../Leg/./leg.any", "/Models/Leg/leg.any"},
      {"\\Models\\Arm", "..\\Leg\\.\\leg.any", "/Models/Leg/leg.any"},
      {"/Models/Arm", "/Data/./x/../y.txt", "/Data/y.txt"},  // a rooted path replaces the folder
      {"Models", "a.any", "Models/a.any"},
      {"", "a/./b", "a/b"},
      {"Models/Arm", "../../..", ".."},
  };
  for (const PathCase& c : cases) EXPECT_EQ(PathUtil::Join(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

// Here a is the base folder. From Models/Arm/Hand to Models/x.any the common part is Models, so
// two steps up come first.
TEST(PathUtil, RelativeTo) {
  const PathCase cases[] = {
      {"", "/Models/a.any", "/Models/a.any"},         // no base
      {"Models", "/Models/a.any", "/Models/a.any"},   // one rooted, one not
      {"/Models", "Models\\a.any", "Models\\a.any"},  // unchanged, as given
      {"/Models/Arm", "/Models/Arm", "."},
      {"/Models/Arm", "/Models/Leg/leg.any", "../Leg/leg.any"},
      {"\\Models\\Arm\\Hand", "\\Models\\x.any", "../../x.any"},
      {"/Models", "/Models/Arm/arm.any", "Arm/arm.any"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(PathUtil::RelativeTo(c.a, c.b), c.expected) << c.a << " | " << c.b;
}

// The new extension may come with or without its dot, and only the last extension is replaced.
TEST(PathUtil, ReplaceExtension) {
  const PathCase cases[] = {
      {"/Models/v1.2/arm", "any", "/Models/v1.2/arm.any"},  // the folder's "." does not count
      {"/Models/.hidden", "txt", "/Models/.hidden.txt"},    // nor a leading "."
      {"/Models/arm.txt", "", "/Models/arm.txt"},           // empty: unchanged
      {"/Models/arm.txt", ".any", "/Models/arm.any"},      {"arm.tar.gz", "x", "arm.tar.x"},
      {"\\Models\\arm.txt", "any", "/Models/arm.any"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(PathUtil::ReplaceExtension(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// The result points into the argument, and EXPECT_EQ compares such pointers by address. Folders
// are not told apart from names here, unlike in ReplaceExtension.
TEST(PathUtil, ExtensionPointsBehindTheLastDot) {
  const char* inFolder = "/Models/v1.2/arm";
  EXPECT_EQ(PathUtil::Extension(inFolder), inFolder + 11);  // into the folder name
  const char* name = "arm.model.any";
  EXPECT_EQ(PathUtil::Extension(name), name + 10);
  const char* trailing = "arm.";
  // A dot at the end gives an empty string, the terminator at index 4, whereas a text without a
  // dot gives null.
  EXPECT_EQ(PathUtil::Extension(trailing), trailing + 4);
  EXPECT_EQ(PathUtil::Extension("arm"), nullptr);
  EXPECT_EQ(PathUtil::Extension(""), nullptr);
  EXPECT_EQ(PathUtil::Extension(nullptr), nullptr);
}

TEST(PathUtil, EncodePathText) {
  // The bytes C3 A9 are one character in UTF-8, code point 233.
  EXPECT_EQ(PathUtil::EncodePathText("/Data/caf\xC3\xA9/"), std::optional<std::string>("/Data/caf&#233;/"));
  // Without the C++ escapes, the input has two backslashes after "C:" and after "Data", which
  // become one each; the single one at the end stays.
  EXPECT_EQ(PathUtil::EncodePathText("C:\\\\Data\\\\x\\"), std::optional<std::string>("C:\\Data\\x\\"));
  EXPECT_EQ(PathUtil::EncodePathText("/Data/&#65;"), std::optional<std::string>("/Data/A"));
  // Code 0 cannot be part of a path text, so there is no result.
  EXPECT_FALSE(PathUtil::EncodePathText("/Data/&#0;"));
}

}  // namespace
