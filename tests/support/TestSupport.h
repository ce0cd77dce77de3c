#pragma once
/// Helpers shared by the test binaries.

#include <functional>
#include <string>
#include <vector>

namespace osmira::test {

/// A fresh temporary folder, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

/// Runs body in a forked child and returns true when it finished without a
/// test failure: for tests of process-wide state that must start fresh.
/// The child starts from the test process's state, so a case that uses it
/// is listed under OWN_PROCESS in its binary's osmira_test().
bool RunInChild(const std::function<void()>& body);

/// As RunInChild, and the child is killed (false) as soon as its resident
/// size has grown by more than limitBytes: for a case that must not
/// allocate what a model asks for, without letting it take the machine's
/// memory when it does.
bool RunInChildWithinMemory(const std::function<void()>& body, long long limitBytes);

/// The whole content of a file.
std::string ReadFile(const std::string& path);

/// The annotated case files with the given extension in a folder, sorted by
/// name so that test names are stable.
std::vector<std::string> CaseFiles(const std::string& folder, const std::string& extension);

/// Every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

/// The rest of the line after every occurrence of label replaced by
/// placeholder: for figures that change from run to run, such as the
/// seconds after "Elapsed Time :".
std::string MaskLineTails(std::string text, const std::string& label, const std::string& placeholder);

/// The macro script cases below root, sub-folders included: every
/// <case>.vynmcr that has its transcript <case>.out beside it, named by its
/// path relative to root without the extension, sorted.
std::vector<std::string> MacroTranscriptCases(const std::string& root);

/// A case name as a test name: every character that is not a letter or a
/// digit becomes '_'.
std::string CaseTestName(std::string name);

/// Compares what a case printed with its transcript <base>.out. With
/// OSMIRA_WRITE_ACTUAL set in the environment the text is also written to
/// <base>.actual, to be read and renamed when a case is new.
void ExpectTranscript(const std::string& base, const std::string& printed);

}  // namespace osmira::test
