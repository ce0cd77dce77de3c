/*
 * Exercises which log channel and level a CMathObject writes on, and what its NaN report returns
 * and logs. The plain cases need no configuration: they bind an object, capture standard output
 * and compare the text. The MathObjectLog cases set a private data folder first, then configure
 * LogSystem, log and read the files back inside a child process, so that configuration does not
 * reach the other cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "math/MathObject.h"
#include "tests/support/TestSupport.h"

namespace {

using AMath::CMathObject;
using osmira::test::ReadFile;
using osmira::test::RunInChild;
using osmira::test::TempDir;

/// Log files exist only after a configuration, so each case configures the
/// registry in a child process with its own data folder.
class MathObjectLog : public testing::Test {
 protected:
  // Runs before the test body, so the folder is in the environment by the time Configure is
  // called. The last argument 1 replaces a value that is already set.
  void SetUp() override { setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1); }
  // Joins the regular files below the folder, whatever their names. The iteration order is
  // unspecified, so callers search for a piece of one line and do not compare the whole text.
  std::string LogText() const {
    std::string all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
      if (e.is_regular_file()) all += ReadFile(e.path().string());
    return all;
  }
  TempDir dir_;
};

TEST(MathObject, NewObjectWritesOnMathAtInfo) {
  CMathObject object;
  EXPECT_EQ(object.GetStream().GetChannelName(), "MATH");
  EXPECT_EQ(object.GetStream().GetLevel(), LOG_INFO);
  EXPECT_EQ(&object.GetLogChannel(), &LogChan::MATH);
  testing::internal::CaptureStdout();
  const int written = object.PrintMessage("%d of %s\n", 3, "four");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 of four\n");
  // "3 of four" is 9 characters and the newline makes 10: the return value counts characters, as
  // printf does.
  EXPECT_EQ(written, 10);
}

TEST(MathObject, SetLogChannelRebindsToDebug) {
  CMathObject object;
  object.SetLogChannel(LogChan::KIN);
  EXPECT_EQ(object.GetStream().GetChannelName(), "KIN");
  EXPECT_EQ(object.GetStream().GetLevel(), LOG_DEBUG);
  testing::internal::CaptureStdout();
  object.PrintMessage("detail\n");  // DEBUG is not echoed on standard output
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MathObject, SetLogChannelAtCriticalReachesStandardOutput) {
  // Bound before and after the stream is made: both bindings take the level.
  for (const bool streamFirst : {false, true}) {
    CMathObject object;
    if (streamFirst) object.GetStream();
    object.SetLogChannel(LogChan::KIN, LOG_CRITICAL);
    EXPECT_EQ(&object.GetLogChannel(), &LogChan::KIN);
    EXPECT_EQ(object.GetStream().GetChannelName(), "KIN");
    EXPECT_EQ(object.GetStream().GetLevel(), LOG_CRITICAL);
    testing::internal::CaptureStdout();
    object.PrintMessage("%d redundant\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "3 redundant\n");
  }
}

TEST(MathObject, CopyLogsOnMathWhateverTheSource) {
  CMathObject source;
  source.SetLogChannel(LogChan::KIN);
  // The source is bound to KIN at DEBUG here; the expectations show that a copy starts at MATH and
  // INFO instead of taking over that binding.
  const CMathObject copy(source);
  CMathObject& mutableCopy = const_cast<CMathObject&>(copy);
  EXPECT_EQ(mutableCopy.GetStream().GetChannelName(), "MATH");
  EXPECT_EQ(mutableCopy.GetStream().GetLevel(), LOG_INFO);
}

TEST_F(MathObjectLog, DebugChannelReachesItsLogFile) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem::Instance().Configure("KIN=DEBUG");
    CMathObject object;
    object.SetLogChannel(LogChan::KIN);
    object.PrintMessage("rebound %d\n", 7);
    // Searches for channel and level along with the text, so a message filed under the wrong
    // channel would fail.
    EXPECT_NE(LogText().find("KIN DEBUG  rebound 7"), std::string::npos) << LogText();
  }));
}

TEST_F(MathObjectLog, ReportBadNumbersCountsOnlyNaN) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem::Instance().Configure("MATH=DEBUG");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Two NaN and two infinities among five values: a count of 2 shows that infinities are not
    // reported.
    const double values[] = {1.0, nan, inf, -inf, nan};
    EXPECT_TRUE(CMathObject::ReportBadNumbers(LogChan::MATH, values, 5, "Jacobian"));
    EXPECT_NE(LogText().find("MATH DEBUG  Jacobian: 2 of 5 bad numbers (NAN, etc.)"), std::string::npos) << LogText();
    const double clean[] = {1.0, inf};
    EXPECT_FALSE(CMathObject::ReportBadNumbers(LogChan::MATH, clean, 2, "clean"));
    // The array still holds NaN, but with a count of 0 none of it may be looked at.
    EXPECT_FALSE(CMathObject::ReportBadNumbers(LogChan::MATH, values, 0, "none"));
    EXPECT_EQ(LogText().find("clean"), std::string::npos);
  }));
}

TEST_F(MathObjectLog, ReportBadNumbersIsSilentWhenDebugIsOff) {
  EXPECT_TRUE(RunInChild([] {
    LogSystem::Instance().Configure("MATH=INFO");
    const double values[] = {std::numeric_limits<double>::quiet_NaN()};
    // The value is NaN and the result is still false. With DEBUG off, false therefore does not
    // tell a caller that the numbers are free of NaN.
    EXPECT_FALSE(CMathObject::ReportBadNumbers(LogChan::MATH, values, 1, "hidden"));
  }));
}

TEST(MathObject, MathLogWritesOnMathAtInfo) {
  testing::internal::CaptureStdout();
  AMath::MathLog() << "solver line" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "solver line\n");
}

}  // namespace
