#include "VynScript/Parser/DataText.h"

#include <cctype>
#include <climits>
#include <cstdlib>

const char* const kQuotedTextPattern = "\"[^\"\t\n]*\"";

void AppendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

bool CanQuoteText(std::string_view text) { return text.find_first_of("\"\t\n\r") == std::string_view::npos; }

bool ReadQuotedText(std::string_view quoted, std::string& out) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  const std::string_view text = quoted.substr(1, quoted.size() - 2);
  if (text.find('"') != std::string_view::npos) return false;
  out = std::string(text);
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
