/*
 * Holds two fixed build records, one for the front end and one for the base, and formats texts
 * from either. A record's constructor copies its texts into fixed buffers and derives the GUID
 * bytes from the GUID text. FormatVersion does the formatting for both string getters, while the
 * numeric getters read the front-end record. Each record is built on the first call that asks for
 * it and then shared by reference.
 */
#include "base/Version.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

namespace {

constexpr char16_t kGuidText[] = u"{6F1E2A3C-8B4D-4E5F-9A60-7B1C2D3E4F50}";

// Parses "{8-4-4-4-12}" into the 16 bytes of a GUID in its memory order
// (first three groups little-endian, the rest as written).
void ParseGuid(const char16_t* text, uint8_t out[16]) {
  std::memset(out, 0, 16);
  std::string hex;
  for (const char16_t* p = text; *p; ++p)
    if ((*p >= u'0' && *p <= u'9') || (*p >= u'a' && *p <= u'f') || (*p >= u'A' && *p <= u'F'))
      hex.push_back(static_cast<char>(*p));
  // Any digit count other than 32 leaves the output all zero; braces and dashes were skipped above
  // without checking their places.
  if (hex.size() != 32) return;
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  // Reverses the first three groups: 6F1E2A3C is stored as 3C 2A 1E 6F, and 8B4D as 4D 8B.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) out[i] = bytes[order[i]];
}

std::string AscTimeUtc(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[64];
  asctime_r(&utc, buffer);
  // The line end must go, or BuildDateText's comparison with the stored date would never match.
  std::string s(buffer);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Finds the second that buildSecond leaves out by trying all 60 of its minute. For the base
// record, 42840 is 11:54:00 and i = 37 matches "11:54:37", giving "24.10.04". A date text that
// disagrees with the day and minute gives the empty text.
std::string BuildDateText(const VersionInfo& v) {
  tzset();
  for (int i = 0; i < 60; ++i) {
    // Widened before multiplying, since a 32-bit product would overflow from day 24856.
    const std::time_t t = static_cast<std::time_t>(v.buildDay) * 86400 + v.buildSecond + i;
    if (AscTimeUtc(t) != v.buildDate) continue;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%02d", (utc.tm_year + 1900) % 100, utc.tm_mon + 1, utc.tm_mday);
    return buffer;
  }
  return {};
}

}  // namespace

VersionInfo::VersionInfo(int32_t major_, int32_t minor_, int32_t patch_, const char* builder_, int32_t revision_,
                         int32_t buildDay_, int32_t buildSecond_, const char* buildDate_, const char16_t* guidText_)
    : major(major_), minor(minor_), patch(patch_), revision(revision_), buildDay(buildDay_), buildSecond(buildSecond_) {
  std::snprintf(builder, sizeof builder, "%s", builder_ ? builder_ : "");
  std::snprintf(buildDate, sizeof buildDate, "%s", buildDate_ ? buildDate_ : "");
  size_t i = 0;
  // Copies at most 255 units, leaving room for the terminator; a null pointer gives an empty text.
  for (; guidText_ && guidText_[i] && i + 1 < 256; ++i) guidText[i] = guidText_[i];
  guidText[i] = 0;
  ParseGuid(guidText, guid);
}

const VersionInfo& FrontEndVersion() {
  static const VersionInfo v(7, 3, 0, "osmira", 1, 20000, 43200, "Fri Oct  4 12:00:36 2024", kGuidText);
  return v;
}

const VersionInfo& BaseVersion() {
  static const VersionInfo v(7, 3, 0, "osmira", 1, 20000, 42840, "Fri Oct  4 11:54:37 2024", kGuidText);
  return v;
}

std::string FormatVersion(int style, const VersionInfo& v) {
  std::ostringstream out;
  // Prints fields as unsigned, so -1 would appear as 4294967295.
  const auto u = [](int32_t n) { return static_cast<uint32_t>(n); };
  switch (style) {
    case 0:
      out << "Osmira version : " << u(v.major) << ". " << u(v.minor) << ". " << u(v.patch);
      break;
    case 1:
      out << u(v.major) << ". " << u(v.minor) << ". " << u(v.patch) << ". " << u(v.revision) << " "
          << "(64-bit version) "
          << "\r\nBuild : " << u(v.buildDay) << "." << u(v.buildSecond);
      break;
    case 3:
      out << "Osmira." << u(v.major) << "." << u(v.minor) << " (64-bit)";
      break;
    case 4:
      out << "Osmira." << u(v.major) << "." << u(v.minor) << ".x";
      break;
    case 5:
      out << u(v.major) << "." << u(v.minor) << "." << u(v.patch);
      break;
    case 6:
      out << BuildDateText(v);
      break;
    default:
      break;
  }
  return out.str();
}

// Turns an exception into the empty text, which an unknown style also gives;
// GetFrontEndVersionString lets it through.
std::string GetVersionString(int style) {
  try {
    return FormatVersion(style, BaseVersion());
  } catch (...) {
    return {};
  }
}

std::string GetFrontEndVersionString(int style) { return FormatVersion(style, FrontEndVersion()); }
int32_t GetVersionMajor() { return FrontEndVersion().major; }
int32_t GetVersionMinor() { return FrontEndVersion().minor; }
int32_t GetVersionPatch() { return FrontEndVersion().patch; }
int32_t GetVersionRevision() { return FrontEndVersion().revision; }

std::string GetCopyrightLine() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::ostringstream out;
  out << "Copyright (c) 2019 - " << (utc.tm_year + 1900) << " Osmira developers";
  return out.str();
}
