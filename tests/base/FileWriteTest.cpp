/*
 * Checks that ReplaceFileContents either gives a file its new contents and returns nullopt, or
 * returns a reason as text and leaves the folder as it was. Each test works in its own TempDir and
 * compares the returned optional, the contents where there is a file to read, and the folder's
 * names.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/FileRead.h"
#include "base/FileWrite.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::ReadFile;
using osmira::test::TempDir;

// Files in the folder, by name: a failed write must leave no temporary file.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileWrite, ReplacesTheContentsAndKeepsThePermissions) {
  TempDir dir;
  const std::string path = dir.Path() + "/values.vynset";
  EXPECT_EQ(ReplaceFileContents(path, "A = 1;\n"), std::nullopt);
  EXPECT_EQ(ReadFile(path), "A = 1;\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFileContents(path, "B = 2;\n"), std::nullopt);
  EXPECT_EQ(ReadFile(path), "B = 2;\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask 07777 cuts off the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"values.vynset"});
}

// A disk that fills up while the file is written (here: a file-size limit
// below the text's size) is reported, and the old file stays as it was.
TEST(FileWrite, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.Path() + "/values.vynset";
  std::ofstream(path) << "A = 1;\n";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the limit raises SIGXFSZ, which by default ends the process; when it is ignored, the
  // write fails with EFBIG instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering just the soft limit lets the saved value be restored without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::optional<std::string> failure = ReplaceFileContents(path, std::string(10000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  // Checked after limit and handler are back, as both apply to the whole process.
  EXPECT_EQ(failure, std::optional<std::string>("File too large"));
  EXPECT_EQ(ReadFile(path), "A = 1;\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"values.vynset"});
}

TEST(FileWrite, DevicesFoldersAndMissingFoldersAreRefused) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", NotRegularFileReason()},
      {"/dev/null", NotRegularFileReason()},
      {dir.Path(), "Is a directory"},
      {dir.Path() + "/missing/values.vynset", "No such file or directory"},
      {"", "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReplaceFileContents(c.path, "A = 1;\n"), std::optional<std::string>(c.reason));
  }
  EXPECT_TRUE(Names(dir.Path()).empty());
}

}  // namespace
