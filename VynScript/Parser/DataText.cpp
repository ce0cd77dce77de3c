#include "VynScript/Parser/DataText.h"

#include <cctype>
#include <climits>
#include <cstdlib>

const char* const kQuotedTextPattern = "\"[^\"\\\\\t\n]*(\\\\[^\t\n][^\"\\\\\t\n]*)*\"";

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

bool ReadQuotedText(std::string_view quoted, std::string& out) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  std::string text;
  const size_t end = quoted.size() - 1;
  for (size_t i = 1; i < end; ++i) {
    const char c = quoted[i];
    if (c == '"') return false;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (i + 1 == end) return false;  // the closing quote is escaped
    switch (quoted[i + 1]) {
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      default:
        text += '\\';
        continue;  // not an escape: the next character is read on its own
    }
    ++i;
  }
  out = std::move(text);
  return true;
}

namespace {

/// True when nothing but blanks and tabs follows.
bool OnlyBlanksFrom(const char* rest) {
  while (*rest == ' ' || *rest == '\t') ++rest;
  return *rest == '\0';
}

/// True when the number, after white space and a sign, begins with "0x" or
/// "0X": strtod would read it as hexadecimal.
bool IsHexForm(const char* p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

}  // namespace

bool ReadIntElementText(std::string_view text, int32_t& value) {
  const std::string copy(text);
  char* end = nullptr;
  long long n = std::strtoll(copy.c_str(), &end, 10);
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  if (n == 0 && !OnlyBlanksFrom(end)) return false;
  value = static_cast<int32_t>(n);
  return true;
}

bool ReadDoubleElementText(std::string_view text, double& value) {
  const std::string copy(text);
  const char* begin = copy.c_str();
  char* end = nullptr;
  double d = 0.0;
  if (IsHexForm(begin)) {
    end = const_cast<char*>(begin) + copy.find_first_of("xX");  // only the leading 0 is decimal
  } else {
    d = std::strtod(begin, &end);
  }
  if (d == 0.0 && !OnlyBlanksFrom(end)) return false;
  value = d;
  return true;
}
