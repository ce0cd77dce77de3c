#include "base/StrUtil.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace StrUtil {

namespace {
constexpr int kFormatBufferSize = 1024;
}

std::string VFormat(const char* format, va_list args) {
  thread_local char buffer[kFormatBufferSize];
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(buffer, kFormatBufferSize, format, args);
  std::string result;
  if (n < 0) {
    va_end(again);
    return result;
  }
  // vsnprintf keeps one byte for the terminator: a text of exactly the
  // buffer's size did not fit and needs the measuring pass.
  if (n < kFormatBufferSize) {
    result.assign(buffer, static_cast<size_t>(n));
  } else {
    result.resize(static_cast<size_t>(n));
    std::vsnprintf(result.data(), static_cast<size_t>(n) + 1, format, again);
  }
  va_end(again);
  return result;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = VFormat(format, args);
  va_end(args);
  return result;
}

int CompareC(const std::string& s, const char* text) {
  const int c = std::strcmp(s.c_str(), text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareNoCase(const std::string& s, const char* text) { return strcasecmp(s.c_str(), text); }

int Find(const std::string& s, const char* text) {
  const size_t pos = s.find(text);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int ReverseFindChar(const std::string& s, char c) {
  const size_t pos = s.rfind(c);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

std::string Left(const std::string& s, int n) {
  if (n <= 0) return {};
  return s.substr(0, static_cast<size_t>(n));
}

std::string Right(const std::string& s, int n) {
  if (n <= 0) return {};
  if (static_cast<size_t>(n) >= s.size()) return s;
  return s.substr(s.size() - static_cast<size_t>(n));
}

std::string SpanIncluding(const std::string& s, const char* set) {
  // The span stops at the first zero byte, as a C text would.
  const size_t n = std::strspn(s.c_str(), set);
  return s.substr(0, n);
}

void TrimLeft(std::string& s, char c) {
  const char set[2] = {c, '\0'};
  TrimLeft(s, set);
}

void TrimLeft(std::string& s, const char* set) {
  const size_t pos = s.find_first_not_of(set);
  s.erase(0, pos == std::string::npos ? s.size() : pos);
}

void TrimRight(std::string& s, char c) {
  const size_t pos = s.find_last_not_of(c);
  s.erase(pos == std::string::npos ? 0 : pos + 1);
}

void RemoveChar(std::string& s, char c) { std::erase(s, c); }

void ReplaceChar(std::string& s, char find, char replacement) {
  for (char& ch : s)
    if (ch == find) ch = replacement;
}

void ReplaceAll(std::string& s, const char* find, const char* replacement) {
  const size_t findLength = std::strlen(find);
  if (findLength == 0) return;
  const size_t replacementLength = std::strlen(replacement);
  size_t pos = 0;
  while ((pos = s.find(find, pos, findLength)) != std::string::npos) {
    s.replace(pos, findLength, replacement, replacementLength);
    pos += replacementLength;
  }
}

void FromChar(std::string& s, char c) { s.assign(1, c); }

std::string Repeat(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string(); }

std::string FromCString(const char* text, int n) {
  std::string s(text ? text : "");
  s.resize(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  return s;
}

char* GrowBuffer(std::string& s, int n) {
  if (n >= 0 && static_cast<size_t>(n) > s.size()) s.resize(static_cast<size_t>(n), '\0');
  return s.data();
}

char* SetLengthBuffer(std::string& s, int n) {
  s.resize(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  return s.data();
}

void Truncate(std::string& s, int n) {
  if (n < 0) {
    const size_t zero = s.find('\0');
    if (zero != std::string::npos) s.resize(zero);
    return;
  }
  s.resize(static_cast<size_t>(n), '\0');
}

}  // namespace StrUtil

std::string LocalTimeStampText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[80];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(buffer, n);
}

int CountDecimalDigits(int value) {
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  int digits = 0;
  while (magnitude > 0) {
    ++digits;
    magnitude /= 10;
  }
  return digits;
}
