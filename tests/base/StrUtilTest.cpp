/*
 * Pins down the edge cases of the StrUtil helpers for formatting, cutting, replacing, searching,
 * trimming and buffer access, and of two free functions for digits and time stamps. The editing
 * helpers change the string they are given, so several tests carry one string through a chain of
 * steps. There each step depends on what the one before left behind, and the order matters.
 */
#include <gtest/gtest.h>

#include "base/LogSystem.h"
#include "base/StrUtil.h"

namespace {

TEST(StrUtilFormat, TextsAroundTheBufferSizeComeBackWhole) {
  // With a buffer of 1024 bytes, 1023 characters are the most that fit beside the terminating
  // zero; 1024 is the first length that does not.
  for (int n : {0, 1, 1023, 1024, 1025, 5000}) {
    const std::string expected(static_cast<size_t>(n), 'x');
    EXPECT_EQ(StrUtil::Format("%s", expected.c_str()), expected) << "length " << n;
  }
}

TEST(StrUtilFormat, MixesArgumentKinds) {
  EXPECT_EQ(StrUtil::Format("%s=%d %u %zu %.2f 100%%", "a", -3, 7u, size_t{42}, 1.5), "a=-3 7 42 1.50 100%");
}

TEST(StrUtilFormat, NestedCallsKeepTheirTexts) {
  const std::string inner(1500, 'i');
  // The temporaries behind both c_str() pointers live until the whole expression ends. The three
  // calls must not share one buffer, or an inner text would be overwritten before the outer call
  // reads it.
  EXPECT_EQ(StrUtil::Format("[%s][%s]", StrUtil::Format("%s", inner.c_str()).c_str(), StrUtil::Format("%d", 5).c_str()),
            "[" + inner + "][5]");
}

TEST(StrUtilLog, DoubledPercentSignIsWrittenOnce) {
  testing::internal::CaptureStdout();
  Log(LogChan::SYSTEM.Info, "100%% done\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% done\n");
}

struct CutCase {
  const char* text;
  int n;
  const char* left;
  const char* right;
};

TEST(StrUtilCut, LeftAndRight) {
  // For both ends, a negative count acts as 0 and a count beyond the length gives the whole text.
  const CutCase cases[] = {
      {"abcdef", 0, "", ""},
      {"abcdef", 2, "ab", "ef"},
      {"abcdef", 6, "abcdef", "abcdef"},
      {"abcdef", 9, "abcdef", "abcdef"},
      {"", 3, "", ""},
      {"abc", -1, "", ""},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(StrUtil::Left(c.text, c.n), c.left) << c.text << " " << c.n;
    EXPECT_EQ(StrUtil::Right(c.text, c.n), c.right) << c.text << " " << c.n;
  }
}

TEST(StrUtilReplace, ReplaceAllIsLeftToRightAndNonOverlapping) {
  std::string s = "aaa";
  // The search goes on behind each match: the first two letters become b, and the single a left
  // over cannot match.
  StrUtil::ReplaceAll(s, "aa", "b");
  EXPECT_EQ(s, "ba");
  s = "abc";
  // An empty search text changes nothing; it would match at every position.
  StrUtil::ReplaceAll(s, "", "x");
  EXPECT_EQ(s, "abc");
  s = "a.b.c";
  StrUtil::ReplaceAll(s, ".", "..");  // replaced text is not searched again
  EXPECT_EQ(s, "a..b..c");
  StrUtil::RemoveChar(s, '.');
  EXPECT_EQ(s, "abc");
  StrUtil::ReplaceChar(s, 'b', 'B');
  EXPECT_EQ(s, "aBc");
}

TEST(StrUtilSearch, FindSpanAndCompare) {
  EXPECT_EQ(StrUtil::SpanIncluding("123abc", "0123456789"), "123");
  EXPECT_EQ(StrUtil::SpanIncluding("abc", "0123456789"), "");
  EXPECT_EQ(StrUtil::Find("abc", ""), 0);
  EXPECT_EQ(StrUtil::Find("abcabc", "ca"), 2);
  EXPECT_EQ(StrUtil::Find("abc", "x"), -1);
  EXPECT_EQ(StrUtil::ReverseFindChar("a/b/c", '/'), 3);
  EXPECT_EQ(StrUtil::ReverseFindChar("abc", '/'), -1);
  // 0xC3 is 195 unsigned but -61 as a signed char, which would sort before z (122).
  EXPECT_EQ(StrUtil::CompareC("\xC3", "z"), 1);  // bytes compare unsigned
  EXPECT_EQ(StrUtil::CompareC("a", "b"), -1);
  EXPECT_EQ(StrUtil::CompareC("b", "b"), 0);
  EXPECT_EQ(StrUtil::CompareNoCase("Hello", "hELLO"), 0);
  // By plain byte order B (66) would come before a (97) and reverse this result.
  EXPECT_LT(StrUtil::CompareNoCase("apple", "Banana"), 0);
}

TEST(StrUtilTrim, TrimsTheGivenCharacters) {
  std::string s = "  \tx y ";
  StrUtil::TrimLeft(s, " \t");
  EXPECT_EQ(s, "x y ");
  StrUtil::TrimRight(s, ' ');
  EXPECT_EQ(s, "x y");
  s = "000";
  StrUtil::TrimLeft(s, '0');
  EXPECT_EQ(s, "");
  StrUtil::FromChar(s, 'q');
  EXPECT_EQ(s, "q");
  EXPECT_EQ(StrUtil::Repeat('-', 3), "---");
  EXPECT_EQ(StrUtil::Repeat('-', 0), "");
}

TEST(StrUtilBuffer, BufferAccessAndTruncation) {
  std::string s = StrUtil::FromCString("abcdef", 3);
  EXPECT_EQ(s, "abc");
  // The length given decides, not the end of the text, so two zero bytes follow ab. The expected
  // string needs its length too, or it would stop at the first zero.
  s = StrUtil::FromCString("ab", 4);
  EXPECT_EQ(s, std::string("ab\0\0", 4));

  s = "abc";
  StrUtil::GrowBuffer(s, 2);
  EXPECT_EQ(s, "abc");
  char* p = StrUtil::GrowBuffer(s, 8);
  EXPECT_EQ(s.size(), 8u);
  // The letter behind the zero shows that Truncate with -1 cuts at the first zero and does not
  // merely strip trailing ones.
  p[3] = '\0';
  p[4] = 'z';
  StrUtil::Truncate(s, -1);
  EXPECT_EQ(s, "abc");
  StrUtil::SetLengthBuffer(s, 1);
  EXPECT_EQ(s, "a");
}

TEST(StrUtilDigits, CountDecimalDigits) {
  // Zero counts as no digits, and the sign is not counted. The smallest int has no positive
  // counterpart, so negating it first would overflow; it is written as a difference because
  // 2147483648 does not fit an int.
  const std::pair<int, int> cases[] = {{0, 0}, {7, 1}, {-120, 3}, {1000000, 7}, {-2147483647 - 1, 10}};
  for (auto [value, digits] : cases) EXPECT_EQ(CountDecimalDigits(value), digits) << value;
}

TEST(StrUtilTime, LocalTimeStampHasTheFileNameForm) {
  const std::string t = LocalTimeStampText();
  // Stops the test on a wrong length, since the indexes below reach up to 13.
  ASSERT_EQ(t.size(), 19u);
  EXPECT_EQ(t[4], '-');
  EXPECT_EQ(t[10], '_');
  EXPECT_EQ(t[13], '-');
}

}  // namespace
