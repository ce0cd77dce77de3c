/*
 * Checks that scopes add their time and entry count to a timer, that a timer writes its report to
 * the log when it ends, and that Toc measures from the marks Tic sets. Bodies that touch the log
 * setup or the marks go through RunInChild or a helper program, so that this state does not reach
 * other tests. Tests that read a log first point XDG_DATA_HOME at a fresh folder, so the file
 * found there comes from their own run.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/LogSystem.h"
#include "base/ScopeTimer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::ReadFile;
using osmira::test::RunInChild;
using osmira::test::TempDir;

// In nanoseconds, the unit of the totals and of Toc.
constexpr int64_t kMillisecond = 1000000;

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Turns each digit into 9, so that a text with changing times can be compared whole. The number of
// digits still counts: 12 becomes 99, not 9.
std::string Masked(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = '9';
  return s;
}

// The one log file under a data folder, or the empty text.
std::string OnlyLogFile(const std::string& dataHome) {
  const std::string folder = dataHome + "/Osmira/Osmira.7.3.x/logs";
  std::string found;
  // directory_iterator throws on a missing folder; the check lets a run that wrote no log give the
  // empty text.
  if (std::filesystem::exists(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder)) found = e.path().string();
  return found;
}

TEST(ScopeTimer, ReportTextTruncatesToWholeMilliseconds) {
  // 2999999 ns is one short of 3 ms and must still give 2, so rounding would fail here.
  EXPECT_EQ(ScopeTimer::FormatReport("VynKinSPLine::UpdateAcc::4075", 1, 2999999),
            "\nSCOPE TIMER RESULT   VynKinSPLine::UpdateAcc::4075 (1 entries) total time spent: 2\n");
  EXPECT_EQ(ScopeTimer::FormatReport("t", 0, 0), "\nSCOPE TIMER RESULT   t (0 entries) total time spent: 0\n");
  EXPECT_EQ(ScopeTimer::FormatReport("t", 12, 3000000), "\nSCOPE TIMER RESULT   t (12 entries) total time spent: 3\n");
}

TEST(ScopeTimer, ScopesAccumulate) {
  TempDir dir;
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  EXPECT_TRUE(RunInChild([] {
    ScopeTimer timer("test::ScopesAccumulate");
    for (int i = 0; i < 3; ++i) {
      ScopeTimer::Scope scope(timer);
      Sleep(5);
    }
    EXPECT_EQ(timer.GetCount(), 3u);
    // sleep_for never returns early, so three sleeps of 5 ms give a firm lower bound. The upper
    // bound is loose because a busy machine may sleep much longer.
    EXPECT_GE(timer.GetTotal(), 15 * kMillisecond);
    EXPECT_LT(timer.GetTotal(), 5000 * kMillisecond);
  }));
}

// The report goes to PROFILE at DEBUG: into a log file that takes that
// level, never onto standard output.
TEST(ScopeTimer, ReportGoesToProfileAtDebug) {
  for (const char* configuration : {"PROFILE=D", "PROFILE=I"}) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    EXPECT_TRUE(RunInChild([&] {
      LogSystem::Instance().Configure(configuration);
      testing::internal::CaptureStdout();
      {
        // Locals are destroyed in reverse order, so the scope adds its entry before the timer
        // reports at the closing brace.
        ScopeTimer timer("test::Report::12");
        ScopeTimer::Scope scope(timer);
      }
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      const std::string text = ReadFile(OnlyLogFile(dir.Path()));
      // Without a line break find gives npos, and npos + 1 wraps to 0, which keeps the whole text.
      const std::string body = text.substr(text.find('\n') + 1);  // behind the first line
      const bool debug = std::string(configuration) == "PROFILE=D";
      EXPECT_EQ(Masked(body), debug ? "\n9999:99:99-99:99:99 PROFILE DEBUG  SCOPE TIMER RESULT   test::Report::99 "
                                      "(9 entries) total time spent: 9"
                                    : "")
          << configuration;
    }));
  }
}

// A static timer reports when the process ends.
TEST(ScopeTimer, StaticTimerReportsAtExit) {
  TempDir dir;
  const std::string helper = osmira::test::PathFromEnvironment("OSMIRA_BASE_TEST_HELPER");
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    // The ending null needs the cast because variable arguments are not converted to a pointer.
    // execl returns only on failure; _exit then leaves without running the exit handlers copied
    // from the test program.
    execl(helper.c_str(), helper.c_str(), "timer", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The report is written as the helper ends, so the log is read only after waitpid. A failed
  // execl shows up here as status 127.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string text = ReadFile(OnlyLogFile(dir.Path()));
  EXPECT_NE(text.find(" PROFILE DEBUG  SCOPE TIMER RESULT   helper::TimedWork::1 (2 entries) total time spent: "),
            std::string::npos)
      << text;
}

TEST(ScopeTimer, TocMeasuresFromFirstTicOrFromCreation) {
  EXPECT_TRUE(RunInChild([] {
    const int64_t first = ScopeTimer::Toc();  // makes the stack
    EXPECT_LT(first, 1000 * kMillisecond);
    Sleep(20);
    const int64_t sinceCreation = ScopeTimer::Toc();
    EXPECT_GE(sinceCreation, 20 * kMillisecond);
    EXPECT_GE(ScopeTimer::Toc(), sinceCreation);  // still from the creation

    // Taken before the first Tic, so the time from here to a later Now() is an upper bound for
    // what Toc measured.
    const int64_t beforeTic = ScopeTimer::Now();
    ScopeTimer::Tic("pos_timing");
    Sleep(20);
    ScopeTimer::Tic("second");
    // The marks lie 20 ms apart, so a result of at least 20 ms shows that the first one counts,
    // not the second.
    const int64_t sinceFirstTic = ScopeTimer::Toc();
    EXPECT_GE(sinceFirstTic, 20 * kMillisecond);
    EXPECT_LE(sinceFirstTic, ScopeTimer::Now() - beforeTic);
    // The marks are gone: back to the creation time.
    EXPECT_GE(ScopeTimer::Toc(), sinceCreation + 20 * kMillisecond);
  }));
}

TEST(ScopeTimer, PrintElapsedWritesSecondsToSystemInfo) {
  testing::internal::CaptureStdout();
  ScopeTimer::PrintElapsed(1500);
  ScopeTimer::PrintElapsed(-20);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Elapsed Time : 1.500000\nElapsed Time : -0.020000\n");
}

}  // namespace
