#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "base/FileRead.h"
#include "tests/support/TestSupport.h"

namespace {

using osmira::test::TempDir;

class FileReadTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TempDir dir_;
};

TEST_F(FileReadTest, CrLfBecomesLfAndLoneCrStays) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb\rc\r\n", "a\nb\rc\n"}, {"\r\n", "\n"},     {"\r", "\r"},
      {"\r\r\n\n", "\r\n\n"},         {"end\r", "end\r"}, {std::string("a\0\r\nb", 5), std::string("a\0\nb", 4)},
  };
  for (const Case& c : cases) {
    const std::string path = Write("f.any", c.bytes);
    EXPECT_EQ(ReadWholeFile(path), std::optional<std::string>(c.text));
    EXPECT_EQ(ReadTextFile(path), std::optional<std::string>(c.text));
  }
}

// A large file of random line ends against a plain left-to-right rewrite.
TEST_F(FileReadTest, LargeFileMatchesPlainRewrite) {
  std::mt19937 random(7);
  std::string bytes;
  const char alphabet[] = {'\r', '\n', 'a', 'b', ' '};
  for (int i = 0; i < 300000; ++i) bytes.push_back(alphabet[random() % 5]);
  std::string expected;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    expected.push_back(bytes[i]);
  }
  EXPECT_EQ(ReadWholeFile(Write("big.any", bytes)), std::optional<std::string>(expected));
}

TEST_F(FileReadTest, EmptyFileGivesOneBlank) {
  const std::string path = Write("empty.any", "");
  EXPECT_EQ(ReadWholeFile(path), std::optional<std::string>(" "));
  EXPECT_EQ(ReadTextFile(path), std::optional<std::string>(" "));
}

TEST_F(FileReadTest, FileThatCannotBeOpenedIsReportedOnSystemChannel) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadWholeFile(dir_.Path() + "/missing.any"));
  EXPECT_FALSE(ReadWholeFile(dir_.Path()));
  EXPECT_FALSE(ReadTextFile(dir_.Path() + "/missing.any"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Failed to open file: No such file or directory\n\n"
            "Failed to open file: Is a directory\n\n"
            "Failed to open file: No such file or directory\n\n");
}

TEST_F(FileReadTest, PathWithCharacterReferencesOpensTheDecodedName) {
  Write("caf\xC3\xA9.any", "x = 1;\r\ny = 2;\r\n");
  Write("empty\xE2\x82\xAC.any", "");
  EXPECT_EQ(ReadTextFile(dir_.Path() + "/caf&#233;.any"), std::optional<std::string>("x = 1;\ny = 2;\n"));
  EXPECT_EQ(ReadTextFile(dir_.Path() + "/empty&#8364;.any"), std::optional<std::string>(""));
}

// The decoded name must never open another file than it names: no zero
// byte cutting the path, no replacement character for a lone surrogate.
TEST_F(FileReadTest, PathThatCannotBeDecodedOpensNothing) {
  Write("a", "wrong file");
  Write("a&#0;b", "literal name");
  Write("?", "wrong file");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadTextFile(dir_.Path() + "/a&#0;b"));
  EXPECT_FALSE(ReadTextFile(dir_.Path() + "/&#55357;"));
  EXPECT_FALSE(ReadTextFile(dir_.Path() + "/a&#70000;"));
  EXPECT_FALSE(ReadTextFile(dir_.Path() + "/missing&#65;.any"));  // no message on this road
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // ReadWholeFile takes its path literally.
  EXPECT_EQ(ReadWholeFile(dir_.Path() + "/a&#0;b"), std::optional<std::string>("literal name"));
}

TEST_F(FileReadTest, PathWithEmbeddedZeroByteIsRefused) {
  Write("a", "wrong file");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadWholeFile(dir_.Path() + std::string("/a\0b", 4)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file: Invalid argument\n\n");
}

// Devices, pipes and folders are refused at once with their reason, before
// anything is read: /dev/zero never ends, and a pipe without a writer would
// block the open for ever.
TEST_F(FileReadTest, DevicesPipesAndFoldersAreRefusedAtOnce) {
  const std::string fifo = dir_.Path() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string notRegular = std::string("Failed to open file: ") + NotRegularFileReason() + "\n\n";
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"/dev/zero", notRegular},
      {"/dev/urandom", notRegular},
      {fifo, notRegular},
      {dir_.Path(), "Failed to open file: Is a directory\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadWholeFile(c.path));
    EXPECT_FALSE(ReadTextFile(c.path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message + c.message);
  }
}

// The check readers make before they open: it opens nothing, so a pipe
// without a writer answers at once, and it leaves missing files to the
// reader's own message.
TEST_F(FileReadTest, NonRegularFileReasonNamesWhatIsNotRead) {
  const std::string fifo = dir_.Path() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), (dir_.Path() + "/link").c_str()), 0);
  const std::string file = Write("plain.any", "text");
  ASSERT_EQ(::symlink(file.c_str(), (dir_.Path() + "/filelink").c_str()), 0);
  struct Case {
    std::string path;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"/dev/zero", NotRegularFileReason()},
      {fifo, NotRegularFileReason()},
      {dir_.Path() + "/link", NotRegularFileReason()},
      {dir_.Path(), "Is a directory"},
      {file, std::nullopt},
      {dir_.Path() + "/filelink", std::nullopt},
      {dir_.Path() + "/missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NonRegularFileReason(c.path), c.reason) << c.path;
}

}  // namespace
