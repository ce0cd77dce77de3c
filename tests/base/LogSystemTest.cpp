/*
 * Runs the process-wide log registry through configuration, filtering and output, and compares the
 * resulting files and standard output with expected texts. The fixture points XDG_DATA_HOME to its
 * own TempDir before RunInChild starts the child, so LogFiles lists just what that test made. An
 * entry of a configuration, such as KIN+MATH=T, becomes a sink with its own file; a message goes
 * to the sinks that name its channel and whose level admits it, and on its own account to standard
 * output. Captured output keeps logged text out of the test report.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/LogFlushBatch.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::ReadFile;
using osmira::test::RunInChild;
using osmira::test::TempDir;

// The registry is process-wide and its first configuration is special, so
// each case runs in a fresh child process with its own XDG_DATA_HOME.
class LogSystemTest : public testing::Test {
 protected:
  // Must happen before the child starts, since the child takes over the environment as it is then.
  void SetUp() override { setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1); }
  std::string LogFolder() const { return dir_.Path() + "/Osmira/Osmira.7.3.x/logs"; }
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> files;
    // A configuration without sinks may leave no folder, and directory_iterator would throw on a
    // missing one.
    if (!std::filesystem::exists(LogFolder())) return files;
    for (const auto& e : std::filesystem::directory_iterator(LogFolder())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  TempDir dir_;
};

// Texts are compared with every digit masked to 9, so times compare by form.
const std::string kStamp = "9999-99-99_99-99-99";
const std::string kEntryTime = "9999:99:99-99:99:99";
// Keeps the length, so a time with a missing digit still shows up. Digits in messages and process
// ids change as well: "first 1" becomes "first 9".
std::string Masked(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = '9';
  return s;
}

// A null channel silences the message even at CRITICAL, a level that otherwise reaches standard
// output.
TEST_F(LogSystemTest, NullChannelWritesNothing) {
  EXPECT_TRUE(RunInChild([] {
    testing::internal::CaptureStdout();
    LogSystem::Instance().Write(nullptr, "hidden", LOG_CRITICAL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }));
}

TEST_F(LogSystemTest, CriticalToPrintReachStandardOutputDetailDoesNot) {
  EXPECT_TRUE(RunInChild([] {
    LogSystem::Instance().Configure("");
    testing::internal::CaptureStdout();
    // Goes through the levels in rising order. The expected text ends with PRINT, so the levels
    // above it, among them DEBUG and TRACE, are filtered out.
    for (int level = LOG_DISABLED; level <= LOG_TRACE; ++level)
      LogSystem::Instance().Write("SYSTEM", std::string(LogLevelName(level)) + ";", level);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DISABLED;CRITICAL;ERROR;WARNING;INFO;PRINT;");
  }));
}

TEST_F(LogSystemTest, PendingEntriesReachTheFilesOfTheFirstConfiguration) {
  EXPECT_TRUE(RunInChild([this] {
    testing::internal::CaptureStdout();
    // Nothing is configured yet, so these entries wait in the registry. The first configuration
    // hands them to the sinks that take their channel and level.
    Log(LogChan::SYSTEM.Info, "first %d\n", 1);
    Log(LogChan::MATH.Print, "second\n");
    Log(LogChan::KIN.Error, "third\n");
    Log(LogChan::SYSTEM.Debug, "never\n");  // detail before configuration is dropped
    // Two entries make two files: SYSTEM and MATH share one, KIN has the other, and W is written
    // out as WARNING in its name.
    LogSystem::Instance().Configure("SYSTEM+MATH=DEBUG,KIN=W");
    Log(LogChan::MATH.Debug, "after\n");
    testing::internal::GetCapturedStdout();
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 2u);
    std::string systemMath, kin;
    for (const auto& f : files) {
      const std::string name = std::filesystem::path(f).filename().string();
      if (name.find("SYSTEM+MATH=DEBUG") != std::string::npos) systemMath = f;
      if (name.find("KIN=WARNING") != std::string::npos) kin = f;
      // Read inside the child, because the file name carries the process id of the process that
      // logs.
      const std::string pid = Masked(std::to_string(getpid()));
      EXPECT_TRUE(Masked(name) == kStamp + "_SYSTEM+MATH=DEBUG_" + pid + " .txt" ||
                  Masked(name) == kStamp + "_KIN=WARNING_" + pid + " .txt")
          << name;
    }
    ASSERT_FALSE(systemMath.empty());
    ASSERT_FALSE(kin.empty());
    // An entry starts with a line break instead of ending with one, so the file has an empty
    // second line and no break at its end. The line break that ended each message is gone.
    const std::string expected = "Create timestamp (localtime) : " + kStamp + "\n" +  //
                                 "\n" + kEntryTime + " SYSTEM INFO  first 9" +        //
                                 "\n" + kEntryTime + " MATH PRINT  second" +          //
                                 "\n" + kEntryTime + " MATH DEBUG  after";
    EXPECT_EQ(Masked(ReadFile(systemMath)), expected);
    EXPECT_EQ(Masked(ReadFile(kin)),
              "Create timestamp (localtime) : " + kStamp + "\n\n" + kEntryTime + " KIN ERROR  third");
  }));
}

TEST_F(LogSystemTest, MultiLineTextsGetOneHeaderPerLine) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem::Instance().Configure("ALL=T");
    testing::internal::CaptureStdout();
    // One leading and one trailing line break are dropped, which leaves "a", an empty line and
    // "b": three entries, each with its own header.
    LogSystem::Instance().Write("SYSTEM", "\na\n\nb\n", LOG_DEBUG);
    // An empty text writes no entry, not even a header, so the expected body has no X INFO line.
    LogSystem::Instance().Write("X", "", LOG_INFO);
    LogSystem::Instance().Write("X", "-", LOG_DISABLED);
    testing::internal::GetCapturedStdout();
    const auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadFile(files[0]);
    // Cuts off the first line with its changing creation time; the body then begins with the line
    // break of the first entry.
    const std::string body = text.substr(text.find('\n') + 1);
    EXPECT_EQ(Masked(body), "\n" + kEntryTime + " SYSTEM DEBUG  a\n" + kEntryTime + " SYSTEM DEBUG  \n" + kEntryTime +
                                " SYSTEM DEBUG  b\n" + kEntryTime + " X DISABLED  -");
  }));
}

// Shows how a configuration text is read, by way of the descriptions in the file names it
// produces.
TEST_F(LogSystemTest, ConfigurationTextsAndTheirFiles) {
  struct Case {
    const char* text;
    std::vector<const char*> descriptions;
  };
  // Names are put in capitals, and blanks and "-" are dropped from them. The first letter of a
  // level decides, so WHATEVER reads as WARNING, while x stands for no level and is left out. ALL
  // swallows the other channels of its entry, repeated channels stay in their order, and an entry
  // without a channel makes no file.
  const Case cases[] = {
      {"ALL=T", {"ALL=TRACE"}},
      {"system = error", {"SYSTEM=ERROR"}},
      {"SYSTEM", {"SYSTEM"}},
      {"A+ALL+B=I", {"ALL=INFO"}},
      {"=ERROR,+,-=D", {}},
      {"SYS-TEM=E", {"SYSTEM=ERROR"}},
      {"KIN=WHATEVER", {"KIN=WARNING"}},
      {"MATH=x", {"MATH"}},
      {"B+A+B=P", {"B+A+B=PRINT"}},
      {"kin=c", {"KIN=CRITICAL"}},
      {"MATH=Debug", {"MATH=DEBUG"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Replaces the folder set in SetUp, so that the files of one case are not counted in the next.
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    EXPECT_TRUE(RunInChild([&] {
      LogSystem::Instance().Configure(c.text);
      std::vector<std::string> names;
      const std::string folder = dir.Path() + "/Osmira/Osmira.7.3.x/logs";
      if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
          const std::string n = e.path().filename().string();
          // Takes the description out of the name: the time stamp has 19 characters and a "_"
          // follows, so it starts at 20 and runs up to the last "_", the one before the process
          // id. With KIN=WARNING that "_" is at 31, which gives 11 characters.
          names.push_back(n.substr(20, n.rfind('_') - 20));
        }
      std::sort(names.begin(), names.end());
      std::vector<std::string> expected(c.descriptions.begin(), c.descriptions.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(names, expected) << c.text;
    })) << c.text;
  }
}

TEST_F(LogSystemTest, ChannelLevelIsTheHighestOfItsEntries) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem& log = LogSystem::Instance();
    log.Configure("KIN=E,KIN=T");
    // Entries are not merged by channel: KIN is named twice and gets two files, while its level is
    // the higher one, TRACE.
    EXPECT_EQ(LogFiles().size(), 2u);
    EXPECT_TRUE(log.IsEnabled("KIN", LOG_TRACE));
    EXPECT_FALSE(log.IsEnabled("SYSTEM", LOG_DEBUG));
    EXPECT_TRUE(log.IsEnabled("SYSTEM", LOG_CRITICAL));  // an unknown channel reads CRITICAL
    EXPECT_FALSE(log.IsEnabled("SYSTEM", LOG_ERROR));
    // A later configuration replaces the whole table and makes new files.
    log.Configure("SYSTEM=D");
    EXPECT_FALSE(log.IsEnabled("KIN", LOG_TRACE));
    EXPECT_TRUE(log.IsEnabled("SYSTEM", LOG_DEBUG));
    // The two files of the first configuration stay on disk and one is added.
    EXPECT_EQ(LogFiles().size(), 3u);
    log.Configure("SYSTEM=D");  // the same text again changes nothing
    EXPECT_EQ(LogFiles().size(), 3u);
  }));
}

TEST_F(LogSystemTest, EachSinkTakesItsChannelsUpToItsLevel) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem& log = LogSystem::Instance();
    // KIN is in both sinks, with ERROR and TRACE as their limits. The error passes both, the trace
    // just the second; MATH is in the second alone, and SYSTEM is in neither, so its message
    // reaches no file.
    log.Configure("KIN=E,KIN+MATH=T");
    testing::internal::CaptureStdout();
    Log(LogChan::KIN.Error, "both\n");
    Log(LogChan::KIN.Trace, "detail\n");
    Log(LogChan::MATH.Warning, "math\n");
    Log(LogChan::SYSTEM.Error, "none\n");
    testing::internal::GetCapturedStdout();
    std::string errorFile, traceFile;
    // The conditional chooses which of the two strings receives the file's text; the description
    // in the file name tells the sinks apart.
    for (const auto& f : LogFiles()) (f.find("KIN=ERROR") != std::string::npos ? errorFile : traceFile) = ReadFile(f);
    const std::string first = "Create timestamp (localtime) : " + kStamp + "\n";
    EXPECT_EQ(Masked(errorFile), first + "\n" + kEntryTime + " KIN ERROR  both");
    EXPECT_EQ(Masked(traceFile), first + "\n" + kEntryTime + " KIN ERROR  both\n" + kEntryTime +
                                     " KIN TRACE  detail\n" + kEntryTime + " MATH WARNING  math");
  }));
}

// Every configuration with a new text makes its files anew, even for the
// same entries: a file of the same second is appended to with a new first line.
TEST_F(LogSystemTest, NewTextMakesNewFilesForTheSameEntries) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem& log = LogSystem::Instance();
    log.Configure("KIN=W");
    log.Configure("kin = w");
    size_t firstLines = 0;
    // Counts first lines instead of files, because the outcome depends on the clock: two files
    // with one each, or one file with two when both configurations fall into the same second. The
    // ++pos moves past the last match.
    for (const auto& f : LogFiles())
      for (size_t pos = 0; (pos = ReadFile(f).find("Create timestamp", pos)) != std::string::npos; ++pos) ++firstLines;
    EXPECT_EQ(firstLines, 2u);
  }));
}

TEST_F(LogSystemTest, LogFolderThatCannotBeMadeThrowsAndLeavesRegistryUnconfigured) {
  EXPECT_TRUE(RunInChild([this] {
    std::filesystem::create_directories(dir_.Path() + "/Osmira");
    // A regular file where a folder is needed makes the creation fail whatever rights the test
    // runs with.
    std::ofstream(dir_.Path() + "/Osmira/Osmira.7.3.x") << "a file where the folder goes";
    testing::internal::CaptureStdout();
    Log(LogChan::SYSTEM.Info, "pending\n");
    LogSystem& log = LogSystem::Instance();
    EXPECT_THROW(log.Configure("SYSTEM=I"), std::filesystem::filesystem_error);
    // A failed configuration must not count as the first one.
    EXPECT_FALSE(log.IsConfigured());
    testing::internal::GetCapturedStdout();
  }));
}

TEST_F(LogSystemTest, EmptyFirstConfigurationDiscardsPendingAndDisablesAll) {
  EXPECT_TRUE(RunInChild([this] {
    LogSystem& log = LogSystem::Instance();
    testing::internal::CaptureStdout();
    Log(LogChan::SYSTEM.Info, "pending\n");
    log.Configure("_");  // equal to the remembered text: nothing happens
    EXPECT_FALSE(log.IsConfigured());
    // This text differs from the remembered one, so it counts as the first configuration. It has
    // no sinks, so the pending entry finds no file.
    log.Configure("");
    EXPECT_TRUE(log.IsConfigured());
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_FALSE(log.IsEnabled("ANY", LOG_ERROR));
    // The message was printed when it was logged, and configuring does not print it a second time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pending\n");
  }));
}

TEST_F(LogSystemTest, UnopenableFileIsReportedAndOtherSinksGoOn) {
  EXPECT_TRUE(RunInChild([this] {
    // A folder standing where the SYSTEM file goes makes it unopenable, also
    // for root; cover the next seconds so the time stamp cannot miss it.
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < 5; ++i) {
      const std::time_t t = now + i;
      std::tm local{};
      localtime_r(&t, &local);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
      // The folder's name has to equal the file's name in full, with the level written out, this
      // child's process id and the blank before the extension.
      std::filesystem::create_directories(LogFolder() + "/" + stamp + "_SYSTEM=INFO_" + std::to_string(getpid()) +
                                          " .txt");
    }
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    LogSystem::Instance().Configure("SYSTEM=I,KIN=I");
    Log(LogChan::KIN.Info, "kept\n");
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The report goes to standard error and Configure returns normally, so the KIN sink is still
    // set up.
    EXPECT_NE(err.find("Cannot open log file \"" + LogFolder()), std::string::npos) << err;
    bool kinWritten = false;
    // LogFiles lists folders too, so the blocking ones are in the list; only the KIN path is read.
    for (const auto& f : LogFiles())
      if (f.find("KIN=INFO") != std::string::npos) kinWritten = ReadFile(f).find("KIN INFO  kept") != std::string::npos;
    EXPECT_TRUE(kinWritten);
  }));
}

TEST_F(LogSystemTest, LogStreamWritesWhenDestroyed) {
  EXPECT_TRUE(RunInChild([] {
    LogSystem::Instance().Configure("");
    testing::internal::CaptureStdout();
    {
      // The text is collected and written when the scope ends, without a line break. LogLine adds
      // one, hence "x = 3line" in the result.
      LogStream out(LogChan::VYNSCRIPT.Warning);
      out << "x = " << 3;
      EXPECT_EQ(out.GetLevel(), LOG_WARNING);
    }
    {
      LogStream hidden(LogChan::VYNSCRIPT.Debug);
      hidden << "hidden";
    }
    LogLine(LogChan::SYSTEM.Print, "line");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x = 3line\n");
  }));
}

// Standard output is read from its file without flushing it here: what a
// batch held back must be there once the outermost batch has ended, whole and
// in order, also when an exception ended it.
TEST_F(LogSystemTest, FlushBatchesDeliverEveryPrintedMessageInOrderWhenTheyEnd) {
  const std::string path = dir_.Path() + "/stdout.txt";
  EXPECT_TRUE(RunInChild([&path] {
    LogSystem::Instance().Configure("");
    // Empties the buffer while the old target is still in place; otherwise earlier text would land
    // in the file.
    std::fflush(stdout);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // Swaps the descriptor beneath the stdout stream. It is not restored, as the process is a
    // child made for this test.
    dup2(file, STDOUT_FILENO);
    close(file);
    {
      LogFlushBatch outer;
      {
        LogFlushBatch inner;
        LogStream(LogChan::VYNSCRIPT.Warning) << "first\n";
      }
      // The inner batch has ended but the outer one is still open, so "first" and "second" are
      // both due when the outer one ends.
      LogLine(LogChan::SYSTEM.Print, "second");
    }
    const std::string afterBatches = ReadFile(path);
    try {
      LogFlushBatch batch;
      LogLine(LogChan::SYSTEM.Print, "third");
      // Unwinding destroys the batch before the handler is entered, so "third" must be in the file
      // when it is read next.
      throw std::runtime_error("calibration aborted");
    } catch (const std::runtime_error&) {
    }
    const std::string afterException = ReadFile(path);
    LogLine(LogChan::SYSTEM.Print, "fourth");
    // With no batch open, a message has to be in the file as soon as LogLine returns.
    const std::string unbatched = ReadFile(path);
    // Checked at the end: a failed check prints to standard output.
    EXPECT_EQ(afterBatches, "first\nsecond\n");
    EXPECT_EQ(afterException, "first\nsecond\nthird\n");
    EXPECT_EQ(unbatched, "first\nsecond\nthird\nfourth\n");
  }));
}

TEST_F(LogSystemTest, DisabledDetailIsNotFormatted) {
  EXPECT_TRUE(RunInChild([] {
    LogSystem::Instance().Configure("");
    // %n would write through its pointer if the text were formatted.
    int sentinel = 7;
    // Formatting would store 3 in sentinel, the number of characters before the %n.
    Log(LogChan::SYSTEM.Debug, "abc%n", &sentinel);
    EXPECT_EQ(sentinel, 7);
  }));
}

}  // namespace
