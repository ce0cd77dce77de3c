/*
 * Gives tests temporary folders, forked children, case lists and text clean-up for comparing
 * output. The child runners report through the exit status, because failures recorded in a child's
 * memory never reach the parent. Folder listings are sorted since directory iteration has no fixed
 * order. Output is masked or rewritten by the caller before it is compared with a stored
 * transcript.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace osmira::test {

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so the string must be writable and holds the
  // real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "osmira-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool RunInChild(const std::function<void()>& body) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    std::fflush(stdout);
    // _exit skips the exit handlers and static destructors inherited from the parent, and also the
    // stdio flush, hence the explicit one before it. A failure the current test recorded before
    // the fork is inherited and counts here as well.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal did not exit normally, so it gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// VmRSS of a process in bytes; -1 once it can no longer be read.
long long ResidentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

}  // namespace

bool RunInChildWithinMemory(const std::function<void()>& body, long long limitBytes) {
  std::fflush(stdout);
  const long long start = ResidentBytes(getpid());
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // An unreadable size is -1, which makes the difference negative, so a child that has just
    // ended is not taken for one over a non-negative limit.
    if (ResidentBytes(pid) - start > limitBytes) {
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise remain a zombie.
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the child grew by more than " << limitBytes << " bytes";
      return false;
    }
    usleep(2000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The case lists are built at start-up, where a throw would end the program
// before it said which folder it could not read (a missing OSMIRA_SOURCE_ROOT
// above all); a failure of the run names it, and the suite without cases
// fails as well.
std::vector<std::string> CaseFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) ADD_FAILURE() << "cannot read the case folder " << folder << ": " << error.message();
  // After an error the iterator equals the end, so the loop is skipped and the list is empty.
  for (const auto& entry : entries)
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string MaskLineTails(std::string text, const std::string& label, const std::string& placeholder) {
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const size_t begin = at + label.size();
    // On a last line without a newline find gives npos, which min turns into the text's end.
    const size_t end = std::min(text.find('\n', begin), text.size());
    text.replace(begin, end - begin, placeholder);
  }
  return text;
}

std::vector<std::string> MacroTranscriptCases(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> cases;
  std::error_code error;
  fs::recursive_directory_iterator entries(root, error);
  if (error) ADD_FAILURE() << "cannot read the case folder " << root << ": " << error.message();
  for (const auto& entry : entries) {
    if (entry.path().extension() == ".vynmcr" && fs::exists(fs::path(entry.path()).replace_extension(".out")))
      cases.push_back(fs::relative(entry.path(), root).replace_extension().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Distinct names can meet: "a-b" and "a/b" both become "a_b".
std::string CaseTestName(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

void ExpectTranscript(const std::string& base, const std::string& printed) {
  if (std::getenv("OSMIRA_WRITE_ACTUAL")) {
    std::ofstream actual(base + ".actual", std::ios::binary);
    actual << printed;
  }
  EXPECT_EQ(printed, ReadFile(base + ".out"));
}

}  // namespace osmira::test
