/*
 * Checks how a typed user message turns its type, origin and text pieces into a header line, a
 * detail text, a log channel and a choice to drop, write or throw. The fixture binds one message
 * class to a number and switches the output to plain mode; both settings outlive a single message,
 * so tests share them. Small helpers render a message into a string or capture standard output
 * around Report, which lets the expectations compare whole texts down to the spaces. The log file
 * is checked in a child process started from the same executable.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "base/LogSystem.h"
#include "base/MessageClass.h"
#include "base/UsrMsg.h"
#include "tests/base/HtmlCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using AUsrIO::AStdUsrMsg;
using AUsrIO::MsgOrigin;

// A message class of the kind the script folders declare: file form, one
// text piece, bound to SCR.PRS11 like a parser message.
class TestFileMsg : public AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  // A null file makes the message unlocated even when a line is given. The short text ends up in
  // the header, the detail text only in WriteDetail.
  TestFileMsg(int32_t type, const char* file, std::optional<uint64_t> line, const char* text)
      : AStdUsrMsg(type, file, line) {
    UpdShortText().AddText(text);
    // The token piece adds its own quotes when rendered, so plain mode gives "Check the 'Main'
    // folder." and HTML mode writes the quotes as &apos;.
    UpdDetailText().AddText("Check the ").Add(ATex::TokenStringOf("Main")).AddText(" folder.");
  }
};
// The values after the class name line up with the constructor's parameters: type 4, no file, no
// line, empty text. Keep both in step.
OSMIRA_MESSAGE_CLASS_DEFINE(TestFileMsg, 4, nullptr, std::nullopt, "");

// Never bound to a group.
class TestUnboundMsg : public AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  explicit TestUnboundMsg(int32_t type) : AStdUsrMsg(type) { UpdShortText().AddText("not registered"); }
};
OSMIRA_MESSAGE_CLASS_DEFINE(TestUnboundMsg, 3);

// Returned by reference, so a registration reaches the shared group and not a copy.
MessageGroup& Prs() { return GetScriptCoreMessageGroups().Prs; }

// The kind flag matters for the place: in link mode, flag 1 writes a fixed 'FileName(LineNo)' text
// where flag 0 writes the real link.
std::string Header(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode, int kindFlag = 0) {
  std::ostringstream os;
  msg.WriteHeader(os, mode, kindFlag);
  return os.str();
}

std::string Detail(const AUsrIO::AUsrMsg& msg, ATex::TOutputMode mode) {
  std::ostringstream os;
  msg.WriteDetail(os, mode, 0);
  return os.str();
}

class UsrMsgTest : public testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test of the fixture, so the same class is registered under 11 many times in
    // one process. The headers must still read SCR.PRS11 after a repeat.
    RegisterMessageClass(TestFileMsg::StaticMessageClass(), Prs(), 11);
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  // Tagged is the mode the program starts with, and UsrMsgSettings, which has no fixture, expects
  // to find it whatever ran before.
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

// Reports the message and answers what reached standard output.
std::string ReportOutput(const AStdUsrMsg& msg) {
  // Use this for types below 5 only: a throw from Report would skip GetCapturedStdout and leave
  // the capture running.
  testing::internal::CaptureStdout();
  msg.Report();
  return testing::internal::GetCapturedStdout();
}

TEST_F(UsrMsgTest, TypeFourPrintsTheHeaderOnStandardOutput) {
  const TestFileMsg msg(4, "/models/Arm.vyn", 12, "Unexpected token");
  // The detail text is set too but does not appear, because Report writes the header alone.
  EXPECT_EQ(ReportOutput(msg), "ERROR(SCR.PRS11) :   /models/Arm.vyn(12)  :   Unexpected token\n");
}

TEST_F(UsrMsgTest, TypesZeroAndOneAreDroppedTwoToFourWritten) {
  // Indexed by type. Types 0 and 1 have header names as well, yet give no output because they lie
  // below the print threshold of 2.
  const char* const expected[] = {"", "", "NOTICE(SCR.PRS11) :   x\n", "WARNING(SCR.PRS11) :   x\n",
                                  "ERROR(SCR.PRS11) :   x\n"};
  for (int32_t type = 0; type <= 4; ++type)
    EXPECT_EQ(ReportOutput(TestFileMsg(type, nullptr, std::nullopt, "x")), expected[type]) << type;
  // Checked outside the loop because -1 cannot index the table.
  EXPECT_EQ(ReportOutput(TestFileMsg(-1, nullptr, std::nullopt, "x")), "");
}

TEST_F(UsrMsgTest, TypesFiveAndSixAreThrownWithTheirTexts) {
  for (int32_t type : {5, 6}) {
    const TestFileMsg msg(type, "/models/Arm.vyn", 3, "Fatal");
    testing::internal::CaptureStdout();
    try {
      msg.Report();
      ADD_FAILURE() << "not thrown";
    } catch (const AStdUsrMsg& thrown) {
      // The thrown object is exactly the base class, so a handler cannot catch TestFileMsg.
      // Number, place and texts must therefore survive the copy into the base.
      EXPECT_EQ(typeid(thrown), typeid(AStdUsrMsg));
      EXPECT_EQ(thrown.GetType(), type);
      EXPECT_EQ(Header(thrown, ATex::kModePlain), "ERROR(SCR.PRS11) :   /models/Arm.vyn(3)  :   Fatal\n");
      EXPECT_EQ(Detail(thrown, ATex::kModePlain), "Check the 'Main' folder.\n");
    }
    // Ends the capture after the handler, so it is closed whether or not Report threw.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// Raise throws what Report throws for the same message: the same class, type
// and texts, and nothing written.
TEST_F(UsrMsgTest, RaiseThrowsWhatReportThrows) {
  for (int32_t type : {5, 6}) {
    const TestFileMsg msg(type, "/models/Arm.vyn", 3, "Fatal");
    testing::internal::CaptureStdout();
    std::string reported;
    try {
      msg.Report();
    } catch (const AStdUsrMsg& thrown) {
      reported = Header(thrown, ATex::kModePlain) + Detail(thrown, ATex::kModePlain);
    }
    // Without this flag a Raise that simply returned would pass, since the expectations in the
    // handler would not run.
    bool raised = false;
    try {
      msg.Raise();
    } catch (const AStdUsrMsg& thrown) {
      raised = true;
      EXPECT_EQ(typeid(thrown), typeid(AStdUsrMsg));
      EXPECT_EQ(thrown.GetType(), type);
      EXPECT_EQ(Header(thrown, ATex::kModePlain) + Detail(thrown, ATex::kModePlain), reported);
    }
    EXPECT_TRUE(raised) << type;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Compares with a literal as well, so that a Report that throws nothing and leaves the string
    // empty is noticed.
    EXPECT_EQ(reported, "ERROR(SCR.PRS11) :   /models/Arm.vyn(3)  :   Fatal\nCheck the 'Main' folder.\n");
  }
}

// A call site that raises a message Report would only write or drop still
// never comes back, and the program goes on: the message is thrown as it is,
// and nothing is written.
TEST_F(UsrMsgTest, RaisingAReportedTypeThrowsItAndWritesNothing) {
  for (int32_t type : {0, 1, 2, 3, 4}) {
    const TestFileMsg msg(type, "/models/Arm.vyn", 3, "Written");
    testing::internal::CaptureStdout();
    // Starts at -1, which is none of the looped types; a start value of 0 would hide a missing
    // throw for type 0.
    int32_t thrownType = -1;
    std::string text;
    try {
      msg.Raise();
    } catch (const AStdUsrMsg& thrown) {
      thrownType = thrown.GetType();
      text = Detail(thrown, ATex::kModePlain);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << type;
    EXPECT_EQ(thrownType, type);
    EXPECT_EQ(text, Detail(msg, ATex::kModePlain)) << type;
  }
}

// The log registry fixes its folder when it is made, which start-up does, so
// the check of the log file runs in a fresh copy of this program.
constexpr const char* kLogChildFlag = "OSMIRA_USRMSG_LOG_CHILD";

TEST(UsrMsgLog, TypeFourGoesThroughTheVynscriptChannelAtError) {
  osmira::test::TempDir dir;
  const pid_t pid = fork();
  // The environment is set before the exec, so the new program already sees the temporary folder
  // when its log registry is made.
  if (pid == 0) {
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    setenv(kLogChildFlag, "1", 1);
    // Replaces the forked copy with a newly started program that runs the child test alone. The
    // second flag is needed because that test carries the DISABLED_ prefix.
    execl("/proc/self/exe", "base_usrmsg_tests", "--gtest_filter=UsrMsgLogChild.*", "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. Using _exit skips destructors and exit handlers, so the child
    // does not remove the folder the parent still uses, and 127 fails the parent's check.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal fails the first half. A skipped child test would also exit with 0,
  // so the search of the log below is still needed.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string logs;
  // Joins the regular files at any depth, so the test does not depend on the log's name or
  // subfolder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
    if (e.is_regular_file()) logs += osmira::test::ReadFile(e.path().string());
  EXPECT_NE(logs.find(" VYNSCRIPT ERROR  ERROR(SCR.PRS11) :   /m/A.vyn(2)  :   in the log"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("a warning is below ERROR"), std::string::npos) << logs;
}

// The prefix keeps this out of ordinary runs, and the flag check covers a run that enables
// disabled tests without the parent.
TEST(UsrMsgLogChild, DISABLED_ReportsIntoTheLog) {
  if (!getenv(kLogChildFlag)) GTEST_SKIP() << "runs inside UsrMsgLog.TypeFourGoesThroughTheVynscriptChannelAtError";
  // There is no fixture here, so the binding and the plain mode are set by hand before the first
  // message.
  RegisterMessageClass(TestFileMsg::StaticMessageClass(), Prs(), 11);
  AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  // Lets type 4, logged at LOG_ERROR, into the file and keeps type 3, logged at LOG_WARNING, out.
  LogSystem::Instance().Configure("VYNSCRIPT=E");
  TestFileMsg(4, "/m/A.vyn", 2, "in the log").Report();
  TestFileMsg(3, "/m/A.vyn", 2, "a warning is below ERROR").Report();
}

TEST_F(UsrMsgTest, ChannelLevelsFollowTheType) {
  // Levels do not rise steadily with the type: type 1 is a warning while type 2 is back at info.
  const int32_t levels[] = {LOG_INFO, LOG_WARNING, LOG_INFO, LOG_WARNING, LOG_ERROR, LOG_ERROR, LOG_CRITICAL};
  const char* const severities[] = {"Message/notice", "Warning",     "Important notice",  "Important warning",
                                    "Error",          "Fatal error", "Fatal system error"};
  for (int32_t type = 0; type <= 6; ++type) {
    const AStdUsrMsg msg(type);
    EXPECT_STREQ(msg.GetChannel().name, "VYNSCRIPT");
    EXPECT_EQ(msg.GetChannel().level, levels[type]) << type;
    EXPECT_STREQ(msg.GetSeverityName(), severities[type]);
  }
  try {
    // Type 7 lies past the last known type. The channel lookup throws, whereas the severity name
    // is null, so callers must test that name before printing it.
    AStdUsrMsg(7).GetChannel();
    ADD_FAILURE() << "not thrown";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "unhandled message type");
  }
  EXPECT_EQ(AStdUsrMsg(7).GetSeverityName(), nullptr);
}

TEST_F(UsrMsgTest, HeaderInEveryMode) {
  const TestFileMsg msg(4, "/models/Arm.vyn", 12, "a < b");
  // Tagged mode leaves "a < b" unescaped, while both HTML modes write &lt;. Tagged and link modes
  // show the bare file name and keep the full path in the attribute; plain HTML shows the full
  // path.
  EXPECT_EQ(Header(msg, ATex::kModeTagged),
            "<qv:msg>ERROR(SCR.PRS11)</qv:msg> :   <qv:edt file=\"/models/Arm.vyn\" line=\"12\">Arm.vyn(12)</qv:edt>"
            "  :   a < b\n");
  EXPECT_EQ(Header(msg, ATex::kModeHtml), "ERROR(SCR.PRS11) :   /models/Arm.vyn(12)  :   a &lt; b\n");
  EXPECT_EQ(Header(msg, ATex::kModeHtmlLinks),
            "ERROR(SCR.PRS11) :   <a href=\"about:Osmira -ed &quot;/models/Arm.vyn:12&quot;\">Arm.vyn(12)</a>"
            "  :   a &lt; b\n");
  EXPECT_EQ(Header(msg, ATex::kModeHtmlLinks, 1), "ERROR(SCR.PRS11) :   &apos;FileName(LineNo)&apos;  :   a &lt; b\n");
  EXPECT_EQ(osmira::test::HtmlErrors(Header(msg, ATex::kModeHtmlLinks)), "");
  EXPECT_EQ(msg.GetSeverityName(), std::string("Error"));
}

TEST_F(UsrMsgTest, UnboundAndClasslessMessagesShowNumberZero) {
  // WriteHeader does not apply the print threshold, so type 1 gets a header here although Report
  // would drop it.
  EXPECT_EQ(Header(TestUnboundMsg(1), ATex::kModePlain), "WARNING(0) :   not registered\n");
  EXPECT_EQ(Header(AStdUsrMsg(4), ATex::kModePlain), "ERROR(0) :   \n");
}

TEST_F(UsrMsgTest, WithoutFileNameTheFileFormIsNotLocated) {
  const TestFileMsg msg(4, nullptr, 12, "text");
  EXPECT_FALSE(msg.IsLocated());
  EXPECT_EQ(msg.GetFileLocation(), nullptr);
  EXPECT_EQ(Header(msg, ATex::kModePlain), "ERROR(SCR.PRS11) :   text\n");
}

// Builds an origin with both a location and a definition place. The line-present flag is separate
// from the line, because -1 with the flag set and -1 without it lead to different headers.
MsgOrigin Origin(const char* file, std::optional<uint64_t> line, const char* defFile, int64_t defLine,
                 bool defLinePresent) {
  MsgOrigin origin;
  origin.located = true;
  origin.location = std::make_unique<ATex::FileLocationOf>(file, line);
  origin.definitionFile = defFile;
  origin.definitionLine = defLine;
  origin.definitionLinePresent = defLinePresent;
  return origin;
}

TEST_F(UsrMsgTest, DefinitionPlaceOnlyWhenItDiffersFromTheLocation) {
  struct Case {
    const char* name;
    const char* defFile;
    int64_t defLine;
    bool present;
    const char* shown;  // between the location and the short text
  } const cases[] = {
      {"straight from a file", "", -1, true, ""},
      {"same file and line", "/m/A.vyn", 12, true, ""},
      {"other line", "/m/A.vyn", 3, true, "  Defined at :   /m/A.vyn(3)  :   "},
      {"other file", "/m/Macros.vyn", 12, true, "  Defined at :   /m/Macros.vyn(12)  :   "},
      {"file names differ in case", "/m/a.vyn", 12, true, "  Defined at :   /m/a.vyn(12)  :   "},
      {"line -1 with flag", "/m/B.vyn", -1, true, ""},
      {"no line flag", "/m/A.vyn", -1, false, "  Defined at :   /m/A.vyn  :   "},
  };
  for (const Case& c : cases) {
    // The plain base class has no number and no text here, so the header ends right after the part
    // under test.
    const AStdUsrMsg msg(3, Origin("/m/A.vyn", 12, c.defFile, c.defLine, c.present));
    EXPECT_EQ(Header(msg, ATex::kModePlain), std::string("WARNING(0) :   /m/A.vyn(12)  :   ") + c.shown + "\n")
        << c.name;
  }
}

TEST_F(UsrMsgTest, DefinitionLineComparesWithZeroWhenTheLocationHasNoLine) {
  const AStdUsrMsg msg(3, Origin("/m/A.vyn", std::nullopt, "/m/A.vyn", 0, true));
  EXPECT_EQ(Header(msg, ATex::kModePlain), "WARNING(0) :   /m/A.vyn  :   \n");
}

TEST_F(UsrMsgTest, OriginPrefixStartsTheShortText) {
  MsgOrigin origin;
  // The prefix goes into the short text during construction, so text added later follows it. It
  // does not make the message located.
  origin.prefix = std::make_unique<ATex::TokenStringOf>("Main.Arm");
  AStdUsrMsg msg(4, std::move(origin));
  msg.UpdShortText().AddText("text");
  EXPECT_FALSE(msg.IsLocated());
  EXPECT_EQ(Header(msg, ATex::kModePlain), "ERROR(0) :   'Main.Arm'  :  text\n");
}

TEST_F(UsrMsgTest, LocatedWithoutLocationWritesNoPlace) {
  MsgOrigin origin;
  // IsLocated follows this flag and not the pointer, so true does not promise a location; the
  // header leaves the place out.
  origin.located = true;
  const AStdUsrMsg msg(4, std::move(origin));
  EXPECT_TRUE(msg.IsLocated());
  EXPECT_EQ(Header(msg, ATex::kModeTagged), "<qv:msg>ERROR(0)</qv:msg> :   \n");
}

TEST_F(UsrMsgTest, DetailFallsBackToTheApology) {
  EXPECT_EQ(Detail(AStdUsrMsg(4), ATex::kModePlain),
            "Sorry - there is no detailed description or explanation related to this message.\n");
  EXPECT_EQ(Detail(TestFileMsg(4, nullptr, std::nullopt, ""), ATex::kModeHtml), "Check the &apos;Main&apos; folder.\n");
}

TEST_F(UsrMsgTest, CopyKeepsTheRecordOfItsSource) {
  const TestFileMsg msg(4, "/m/A.vyn", 1, "x");
  const AStdUsrMsg copy(msg);
  // The copy has no message class yet still shows SCR.PRS11, so the number must travel with the
  // copy. Copying the copy proves it does not depend on the class of the source.
  EXPECT_EQ(copy.GetMessageClass(), nullptr);
  EXPECT_EQ(Header(copy, ATex::kModePlain), Header(msg, ATex::kModePlain));
  const AStdUsrMsg copyOfCopy(copy);
  EXPECT_EQ(Header(copyOfCopy, ATex::kModePlain), "ERROR(SCR.PRS11) :   /m/A.vyn(1)  :   x\n");
  // Checked first because a null pointer would also differ from the source's location and satisfy
  // the next line.
  ASSERT_NE(copy.GetFileLocation(), nullptr);
  EXPECT_NE(copy.GetFileLocation(), msg.GetFileLocation());
}

TEST_F(UsrMsgTest, MessageIsATextPieceWithoutCopy) {
  const TestFileMsg msg(2, nullptr, std::nullopt, "note");
  EXPECT_EQ(ATex::ToString(msg, ATex::kModePlain), "NOTICE(SCR.PRS11) :   note\n");
  // A message can be rendered like a text piece but not stored as one: Clone gives null and the
  // array stays empty after Add.
  EXPECT_EQ(msg.Clone(), nullptr);
  ATex::TextObjectArray text;
  text.Add(msg);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(UsrMsgTest, ReportWritesInTheMessageOutputMode) {
  // Overrides the plain mode from SetUp; Report takes no mode argument and reads this setting.
  AUsrIO::SetMessageOutputMode(ATex::kModeTagged);
  EXPECT_EQ(ReportOutput(TestFileMsg(2, nullptr, std::nullopt, "n")), "<qv:msg>NOTICE(SCR.PRS11)</qv:msg> :   n\n");
}

TEST(UsrMsgSettings, OutputModeStartsTaggedAndThresholdsAreFixed) {
  EXPECT_EQ(AUsrIO::GetMessageOutputMode(), ATex::kModeTagged);
  // Together the thresholds give the three ranges: below 2 dropped, 2 to 4 written, 5 and up
  // thrown.
  EXPECT_EQ(AUsrIO::kPrintThreshold, 2);
  EXPECT_EQ(AUsrIO::kThrowThreshold, 5);
  EXPECT_STREQ(AUsrIO::GetHeaderName(0), "NOTICE");
  EXPECT_STREQ(AUsrIO::GetHeaderName(7), "");
}

}  // namespace
