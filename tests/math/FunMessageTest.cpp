/*
 * Compares the message table in FunMessages.def with a golden file and checks the messages built
 * from it by id, severity and optional line, text or count. Editing a table entry therefore means
 * updating the golden file too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "math/FunMessage.h"
#include "tests/support/TestPaths.h"

namespace {

using AMath::FunMsgId;

/// The whole table, one "id|kind|member|text" line per message, so that a
/// changed character in any text shows.
TEST(FunMessage, TableMatchesTheGoldenFile) {
  std::ostringstream rendered;
// The include below expands this once per table row. Id and kind are printed as spelled in the
// table, member and text as values.
#define X(id, kind, member, text) rendered << #id << '|' << #kind << '|' << member << '|' << text << '\n';
#include "math/FunMessages.def"
#undef X
  std::ifstream golden(osmira::test::SourcePath("tests/math/ref") + "/FunMessages.golden");
  ASSERT_TRUE(golden) << "golden file missing";
  std::ostringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(rendered.str(), expected.str());
}

TEST(FunMessage, MessagesCarryTextMemberTypeAndLine) {
  const AMath::FunMsg msg = AMath::MakeFunMsg(FunMsgId::FileTooManyValues, AMath::kFunMsgReported, 12);
  EXPECT_EQ(msg.text, "Too many values on line in data file.");
  EXPECT_STREQ(msg.GetMember(), "FileName");
  EXPECT_EQ(msg.GetKind(), AMath::FunMsgKind::InFile);
  EXPECT_EQ(msg.line, 12);
  EXPECT_FALSE(msg.EndsWork());
  // The first message alone does not end the work, so one ending message in the list suffices.
  EXPECT_TRUE(AMath::EndsWork({msg, AMath::MakeFunMsg(FunMsgId::EmptyT)}));
  // The percent sign must survive, so a supplied text is not used as a format string.
  EXPECT_EQ(AMath::MakeFunMsgText(FunMsgId::FilterStatus, AMath::kFunMsgError, "50% done").text, "50% done");
  const std::string skipped = AMath::MakeFunMsgCount(FunMsgId::ThresholdSkipped, AMath::kFunMsgWarning, 3).text;
  EXPECT_TRUE(skipped.ends_with("'dT'. 3 transitions were skipped!")) << skipped;
}

}  // namespace
