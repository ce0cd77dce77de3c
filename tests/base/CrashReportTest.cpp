/*
 * Runs a helper program as a child process, because a real crash ends the process it happens in,
 * and checks what the child leaves behind. RunHelper hands back the process id, exit status and
 * standard output; NamedReport cuts the report path out of that output, and IsReportPath checks
 * its form against the id. Each run gets a temporary folder as its data home, so reports of
 * different runs can't mix.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/CrashReport.h"
#include "base/StrUtil.h"
#include "base/Version.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::ReadFile;
using osmira::test::TempDir;

// The status is the raw value from waitpid and has to be read with the WIF macros. The id is kept
// because report names contain it.
struct ChildRun {
  pid_t pid = 0;
  int status = 0;
  std::string out;
};

// Runs the helper program with XDG_DATA_HOME set and its standard output
// collected; no core file is left behind.
ChildRun RunHelper(const std::string& mode, const std::string& dataHome) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  const std::string helper = osmira::test::PathFromEnvironment("OSMIRA_BASE_TEST_HELPER");
  std::fflush(stdout);
  ChildRun run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    execl(helper.c_str(), helper.c_str(), mode.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stream flushing inherited
    // from the test process, and the status 127 then fails the callers' checks.
    _exit(127);
  }
  // The parent must give up its own write end, or the read loop would never see end of file.
  close(pipeFds[1]);
  char buffer[4096];
  // The pipe is drained before waitpid; the other way round, a child that filled the pipe would
  // block while the parent waited for it to end.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  waitpid(run.pid, &run.status, 0);
  return run;
}

// Ends with its newline, so the middle line of the message follows directly in NamedReport.
const std::string kApology = "Osmira has encountered a problem and needs to close. We are sorry for the inconvience.\n";

std::string CrashFolder(const TempDir& dir) { return dir.Path() + "/Osmira/Osmira.7.3.x/CrashDump"; }

// Digits masked to 9, so that times and process ids compare by form.
std::string Masked(std::string s) {
  for (char& c : s)
    if (c >= '0' && c <= '9') c = '9';
  return s;
}

// True when the path is a report of the process in the folder.
bool IsReportPath(const std::string& path, const std::string& folder, pid_t pid) {
  const std::string prefix = folder + "/CrashDump_";
  if (path.rfind(prefix, 0) != 0) return false;
  const std::string name = path.substr(prefix.size());
  const std::string tail = "_" + std::to_string(pid) + " .txt";
  return Masked(name) == "9999-99-99_99-99-99" + Masked(tail) && name.ends_with(tail);
}

// The report path named by the user message, or the empty text when the
// output is not that message with the given middle line.
std::string NamedReport(const std::string& out, const std::string& middle) {
  const std::string prefix = kApology + middle;
  if (out.rfind(prefix, 0) != 0 || !out.ends_with("\n")) return {};
  // The last 1 drops the final newline. Any mismatch above gives the empty text, which
  // IsReportPath then rejects.
  return out.substr(prefix.size(), out.size() - prefix.size() - 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The version text must hold a carriage return, as erase throws when find gives npos. The report
// is read back line by line, so the expected text keeps plain newlines only.
std::string VersionLines() {
  std::string version = GetVersionString(1);
  version.erase(version.find('\r'), 1);
  return "Version: " + version + "\n";
}

struct CrashCase {
  const char* mode;
  int signal;
  const char* crashLineEnd;  // after the quote that closes the address
  const char* frame;         // a function the frames must name
};

// The location 10 is the address 0x10 that the helper uses, in hexadecimal. The code is the signal
// number in the same base, so SIGSEGV, 11 on Linux, shows as b. The execute case names no frame,
// and the test then only asks that some frame is listed.
const CrashCase kCrashCases[] = {
    {"read", SIGSEGV, " with code: 'b' Access violation reading location: 10", "HelperReadNull"},
    {"write", SIGSEGV, " with code: 'b' Access violation writing location: 10", "HelperWriteNull"},
    {"execute", SIGSEGV, " with code: 'b' Access violation DEP violation location: 10", nullptr},
    {"abort", SIGABRT, " with code: '6'", "main"},
    {"raise-fpe", SIGFPE, " with code: '8'", "main"},
    {"throw", SIGABRT, " with code: '6'", "HelperThrow"},
};

TEST(CrashReport, FaultingChildLeavesReportAndNamesIt) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    // Taken on both sides of the run to bracket the time in the report. The stamps have fixed
    // width with the largest unit first, so comparing them as text orders them by time.
    const std::string before = LocalTimeStampText();
    const ChildRun run = RunHelper(c.mode, dir.Path());
    const std::string after = LocalTimeStampText();
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), c.signal);

    const std::string path = NamedReport(run.out, "We have created a crash dump of the error in the file: ");
    ASSERT_TRUE(IsReportPath(path, CrashFolder(dir), run.pid)) << run.out;
    const std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Masked(lines[0]), "Timestamp (localtime) : 9999-99-99_99-99-99");
    // The handler's own local time agrees with the C library's.
    const std::string stamp = lines[0].substr(lines[0].size() - 19);
    EXPECT_TRUE(before <= stamp && stamp <= after) << before << " " << stamp << " " << after;
    EXPECT_NE(path.find("CrashDump_" + stamp + "_"), std::string::npos);
    EXPECT_EQ(lines[1] + "\n" + lines[2] + "\n", VersionLines());
    const std::string crashPrefix = "Unhandled exception occured on: '";
    ASSERT_EQ(lines[3].rfind(crashPrefix, 0), 0u) << lines[3];
    // The address is exactly 16 upper-case hexadecimal digits, so the closing quote is expected at
    // a fixed place.
    const std::string address = lines[3].substr(crashPrefix.size(), 16);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].substr(crashPrefix.size() + 16), std::string("'") + c.crashLineEnd);
    std::string frames;
    for (size_t i = 4; i < lines.size(); ++i) frames += lines[i] + "\n";
    EXPECT_NE(frames.find("[0x"), std::string::npos) << frames;
    if (c.frame) {
      EXPECT_NE(frames.find(c.frame), std::string::npos) << frames;
    }

    struct stat info {};
    ASSERT_EQ(stat(CrashFolder(dir).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// The apology has to be at position 0, which shows that nothing was printed ahead of it when the
// folder exists.
TEST(CrashReport, ExistingFolderGivesNoFolderMessage) {
  TempDir dir;
  std::filesystem::create_directories(CrashFolder(dir));
  std::ofstream(CrashFolder(dir) + "/older report.txt") << "kept";
  const ChildRun run = RunHelper("abort", dir.Path());
  EXPECT_EQ(run.out.find("Failed to create directory"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(kApology), 0u) << run.out;
  EXPECT_EQ(ReadFile(CrashFolder(dir) + "/older report.txt"), "kept");
  size_t reports = 0;
  // Reports are told by their first words, so the older file, which holds only "kept", isn't
  // counted.
  for (const auto& e : std::filesystem::directory_iterator(CrashFolder(dir)))
    if (ReadFile(e.path().string()).rfind("Timestamp (localtime) : ", 0) == 0) ++reports;
  EXPECT_EQ(reports, 1u);
}

// A link planted where the folder goes is not followed, and the user is told
// that no report was written.
TEST(CrashReport, LinkedFolderIsNotFollowed) {
  TempDir dir;
  TempDir elsewhere;
  // Only the parent is made, leaving the last part of the path free for the link.
  std::filesystem::create_directories(std::filesystem::path(CrashFolder(dir)).parent_path());
  std::filesystem::create_directory_symlink(elsewhere.Path(), CrashFolder(dir));
  const ChildRun run = RunHelper("abort", dir.Path());
  const std::string path = NamedReport(run.out, "We could not write a crash dump of the error to the file: ");
  EXPECT_TRUE(IsReportPath(path, CrashFolder(dir), run.pid)) << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

// The data home is a regular file, so no folder can be made below it. The first output line names
// the full report path, not just the folder, and the later message must repeat it exactly, stamp
// included.
TEST(CrashReport, FolderThatCannotBeMadeIsReported) {
  TempDir dir;
  const std::string blocker = dir.Path() + "/file";
  std::ofstream(blocker) << "not a folder";
  const ChildRun run = RunHelper("abort", blocker);
  const std::string folder = blocker + "/Osmira/Osmira.7.3.x/CrashDump";
  const size_t firstLineEnd = run.out.find('\n');
  ASSERT_NE(firstLineEnd, std::string::npos) << run.out;
  const std::string folderMessage = "Failed to create directory: ";
  ASSERT_EQ(run.out.rfind(folderMessage, 0), 0u) << run.out;
  const std::string failedPath = run.out.substr(folderMessage.size(), firstLineEnd - folderMessage.size());
  EXPECT_TRUE(IsReportPath(failedPath, folder, run.pid)) << run.out;
  EXPECT_EQ(NamedReport(run.out.substr(firstLineEnd + 1), "We could not write a crash dump of the error to the file: "),
            failedPath);
}

// The child must end normally with status 0, and the exact comparison also rules out any crash
// message in its output.
TEST(CrashReport, OutputAlreadyInTheSlotIsKept) {
  TempDir dir;
  const ChildRun run = RunHelper("preset", dir.Path());
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  EXPECT_EQ(run.out, "not installed\n");
}

}  // namespace
