/*
 * Compares the version texts of each style, the byte order of a parsed GUID and the user data
 * folder with fixed strings, so a new version number needs new expectations here.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/AppFolders.h"
#include "base/Version.h"

namespace {

TEST(Version, Styles) {
  const std::pair<int, const char*> cases[] = {
      {0, "Osmira version : 7. 3. 0"},
      {1, "7. 3. 0. 1 (64-bit version) \r\nBuild : 20000.42840"},
      {3, "Osmira.7.3 (64-bit)"},
      {4, "Osmira.7.3.x"},
      {5, "7.3.0"},
      {6, "24.10.04"},
      {2, ""},
      {7, ""},
  };
  for (auto [style, text] : cases) EXPECT_EQ(GetVersionString(style), text) << style;
  EXPECT_EQ(GetFrontEndVersionString(1), "7. 3. 0. 1 (64-bit version) \r\nBuild : 20000.43200");
  EXPECT_EQ(GetFrontEndVersionString(6), "24.10.04");
}

// When the date text disagrees with the build numbers, style 6 gives an empty text.
TEST(Version, BuildDateThatMatchesNoSecondGivesEmptyText) {
  const VersionInfo v(7, 3, 0, "x", 1, 20000, 42840, "Sat Oct  5 11:54:37 2024", u"{}");
  EXPECT_EQ(FormatVersion(6, v), "");
}

TEST(Version, GuidIsParsedInMemoryOrder) {
  const VersionInfo v(1, 0, 0, "x", 0, 0, 0, "", u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // The first three groups are stored with their lowest byte first, so 00112233 becomes 33 22 11
  // 00; the last eight bytes keep their written order.
  const uint8_t expected[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.guid[i], expected[i]) << i;
}

TEST(AppFolders, UserAppDataFolderFollowsXdg) {
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(GetUserAppDataFolder(), "/tmp/xdg-test/Osmira/Osmira.7.3.x");
  // A relative path is ignored and the folder falls back to HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(GetUserAppDataFolder(), "/home/someone/.local/share/Osmira/Osmira.7.3.x");
}

}  // namespace
