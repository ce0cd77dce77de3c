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
bool RunInChild(const std::function<void()>& body);

/// The whole content of a file.
std::string ReadFile(const std::string& path);

/// The annotated case files with the given extension in a folder, sorted by
/// name so that test names are stable.
std::vector<std::string> CaseFiles(const std::string& folder, const std::string& extension);

/// Every occurrence of from replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace osmira::test
