#pragma once
/// The program's build identity and the texts formatted from it.

#include <cstdint>
#include <string>

struct VersionInfo {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  char builder[256] = {};
  int32_t revision = 0;
  int32_t buildDay = 0;      ///< days since 1970-01-01 (UTC)
  int32_t buildSecond = 0;   ///< second of the day, whole minutes
  char buildDate[256] = {};  ///< asctime text without its line end
  uint8_t guid[16] = {};
  char16_t guidText[256] = {};

  VersionInfo() = default;
  VersionInfo(int32_t major, int32_t minor, int32_t patch, const char* builder, int32_t revision, int32_t buildDay,
              int32_t buildSecond, const char* buildDate, const char16_t* guidText);
};

/// Styles: 0 "Osmira version : 7. 3. 0", 1 banner version with build line,
/// 3 registry-key name, 4 product folder, 5 "7.3.0", 6 build date "24.10.04";
/// any other style gives the empty text.
std::string FormatVersion(int style, const VersionInfo& record);
std::string GetVersionString(int style);
std::string GetFrontEndVersionString(int style);
int32_t GetVersionMajor();
int32_t GetVersionMinor();
int32_t GetVersionPatch();
int32_t GetVersionRevision();
std::string GetCopyrightLine();

const VersionInfo& FrontEndVersion();
const VersionInfo& BaseVersion();
