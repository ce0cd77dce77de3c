#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "VynScript/FileTempFolder.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FileTempFolder, ProcessFolderIsPrivateAndOldOnesAreCleared) {
  osmira::test::TempDir tmp;
  EXPECT_TRUE(osmira::test::RunInChild([&] {
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string root = tmp.Path() + "/Osmira";
    // A stale folder of a process that is gone, and one whose owner still
    // holds its lock (this process's own).
    fs::create_directories(root + "/tempPID1/sub");
    const std::string& own = GetProcessTempFolder();
    ASSERT_EQ(own, root + "/tempPID" + std::to_string(getpid()));
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    fs::create_directories(root + "/tempPIDx");  // not a process folder
    EXPECT_EQ(ClearOldTempFolders(), 1);
    EXPECT_FALSE(fs::exists(root + "/tempPID1"));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::exists(root + "/tempPIDx"));
  }));
}

}  // namespace
