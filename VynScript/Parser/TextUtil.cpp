/*
 * Wraps the C library's number conversion and formatting, and cuts or joins texts with plain index
 * scans. The splitting functions share one delimiter test, and StripCommonParts builds on
 * SplitTokens. Results are appended to the caller's vector, which is not cleared first. The only
 * state kept between calls is a formatting buffer per thread, plus errno, which the number
 * functions clear on entry.
 */
#include "VynScript/Parser/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFormatBufferSize = 1024;

// Formats into a per-thread buffer and falls back to a string of the exact
// measured size when the text does not fit, so the result is never cut.
template <typename... Args>
std::string FormatSmall(const char* format, Args... args) {
  thread_local char buffer[kFormatBufferSize];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  // The answer excludes the terminator, so a text of exactly 1024 characters fails the test below
  // and takes the measured path.
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  const int needed = std::snprintf(nullptr, 0, format, args...);
  if (needed <= 0) return std::string();
  std::string text(static_cast<size_t>(needed), '\0');
  // The extra byte lets snprintf put its terminator on the one the string already has.
  std::snprintf(text.data(), text.size() + 1, format, args...);
#pragma GCC diagnostic pop
  return text;
}

// strchr also finds the terminator of the delimiter text, so a zero character must be excluded
// first; it counts as ordinary text.
bool IsDelimiter(char c, const char* delimiters) { return c != '\0' && std::strchr(delimiters, c) != nullptr; }

}  // namespace

bool ParseInt(int32_t& out, const char* text) {
  // long is 64-bit here; the clamp and range error of a 32-bit long are kept
  // because model files and value files rely on them.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // "3000000000" fits in long long and is clamped here to 2147483647. Longer digit strings are
  // already saturated by strtoll and land in the same two branches.
  if (value > INT32_MAX) {
    out = INT32_MAX;
    errno = ERANGE;
  } else if (value < INT32_MIN) {
    out = INT32_MIN;
    errno = ERANGE;
  } else {
    out = static_cast<int32_t>(value);
  }
  return end != text;
}

bool ParseDouble(double& out, const char* text) {
  errno = 0;
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text;
}

std::string FormatWithChar(const char* format, char c) {
  return FormatSmall(format, static_cast<int>(static_cast<signed char>(c)));
}

std::string FormatWithTwoInts(const char* format, int first, int second) { return FormatSmall(format, first, second); }

void WriteIndent(std::ostream& out, int n) {
  for (int i = 0; i < n; ++i) out << "  ";
}

void AppendIndent(std::string& s, int n) {
  if (n > 0) s.append(static_cast<size_t>(2 * n), ' ');
}

int SplitTokens(std::string_view text, const char* delimiters, std::vector<std::string>& out) {
  int pieces = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(text[i], delimiters)) ++i;
    const size_t begin = i;
    while (i < text.size() && !IsDelimiter(text[i], delimiters)) ++i;
    if (i > begin) {
      out.emplace_back(text.substr(begin, i - begin));
      ++pieces;
    }
  }
  return pieces;
}

int SplitKeepDelimiters(std::string_view text, const char* delimiters, std::vector<std::string>& out) {
  int words = 0;
  size_t i = 0;
  while (i < text.size()) {
    // The kind of the first character decides the whole run: "a,,b" cut at "," gives "a", ",," and
    // "b", and the answer is 2.
    const bool delimiterRun = IsDelimiter(text[i], delimiters);
    const size_t begin = i;
    while (i < text.size() && IsDelimiter(text[i], delimiters) == delimiterRun) ++i;
    out.emplace_back(text.substr(begin, i - begin));
    if (!delimiterRun) ++words;
  }
  return words;
}

void StripCommonParts(const std::vector<std::string>& texts, const char* delimiters, std::vector<std::string>& out) {
  if (texts.empty()) return;
  std::vector<std::vector<std::string>> pieces(texts.size());
  size_t smallest = SIZE_MAX;
  for (size_t t = 0; t < texts.size(); ++t) {
    SplitTokens(texts[t], delimiters, pieces[t]);
    smallest = std::min(smallest, pieces[t].size());
  }
  // Positions count from the front, and only those every text has can be common. "a/b/c" and
  // "a/x/c" give "b" and "x"; a single text agrees with itself everywhere and gives an empty
  // string.
  std::vector<bool> common(smallest, true);
  for (size_t p = 0; p < smallest; ++p)
    for (size_t t = 1; t < texts.size() && common[p]; ++t) common[p] = pieces[t][p] == pieces[0][p];
  for (const auto& list : pieces) {
    std::string joined;
    bool first = true;
    for (size_t p = 0; p < list.size(); ++p) {
      if (p < smallest && common[p]) continue;
      if (!first) joined += delimiters;
      joined += list[p];
      first = false;
    }
    out.push_back(std::move(joined));
  }
}

bool ReadLineInto(std::FILE* in, char* buffer, size_t size) {
  if (size == 0) return false;
  size_t stored = 0;
  bool complete = true;
  flockfile(in);
  for (;;) {
    const int c = getc_unlocked(in);
    if (c == EOF || c == '\n') break;
    if (c == '\r') {
      // Looks one character ahead so that "\r\n" ends one line, not two; any other character goes
      // back to start the next line.
      const int next = getc_unlocked(in);
      if (next != '\n' && next != EOF) ungetc(next, in);
      break;
    }
    // One byte stays reserved for the terminator.
    if (stored + 1 >= size) {
      // The character does not fit: leave it for the next read instead of
      // dropping it.
      ungetc(c, in);
      complete = false;
      break;
    }
    buffer[stored++] = static_cast<char>(c);
  }
  funlockfile(in);
  buffer[stored] = '\0';
  return complete;
}

bool ContainsCharacterReference(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&' || text[i + 1] != '#') continue;
    size_t j = i + 2;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // Requires at least one digit: "&#12;" matches, "&#;" does not.
    if (j > i + 2 && j < text.size() && text[j] == ';') return true;
  }
  return false;
}
