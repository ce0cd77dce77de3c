// Number texts are matched by hand against the two token forms, integer
// "[-+]?[0-9]+" and float "[-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)?", so that a
// document of a million numbers mirrors in well under a second.
#include "VynModelLib/XMLInputText.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace xmlinput {

namespace {

// Reads lists of numbers from text and writes numbers back as text. ReadNumbers turns separators
// into spaces, sorts each token into integer or float by the matchers and gives up on the whole
// list at the first token that is neither. IsIntegerFormatPattern and FormatIndex share
// ReadSpecifier, so they agree on which index specifiers count.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from at; answers the position after them.
size_t SkipDigits(std::string_view token, size_t at) {
  while (at < token.size() && IsDigit(token[at])) ++at;
  return at;
}

// Needs at least one digit after the optional sign: "-12" passes, "+" and an empty token do not.
bool IsIntegerToken(std::string_view token) {
  const size_t start = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  return start < token.size() && SkipDigits(token, start) == token.size();
}

// The token must not be empty, as token[0] is read without a test further down; ReadNumbers
// ensures this.
bool IsFloatToken(std::string_view token) {
  size_t at = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  const size_t whole = SkipDigits(token, at);
  at = whole;
  if (at < token.size() && token[at] == '.') {
    const size_t fraction = SkipDigits(token, at + 1);
    if (fraction == at + 1) return false;  // "1." and "." need a digit after the point
    at = fraction;
  } else if (whole == (token[0] == '+' || token[0] == '-' ? 1u : 0u)) {
    // Reached without a decimal point when no digit was found, which turns away a lone "-" or
    // "e5". A text like ".5" takes the branch above and is accepted.
    return false;
  }
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < token.size() && (token[exponent] == '+' || token[exponent] == '-')) ++exponent;
    const size_t end = SkipDigits(token, exponent);
    // An exponent mark needs digits: "1e" and "1e+" are refused.
    if (end == exponent) return false;
    at = end;
  }
  return at == token.size();
}

double ParseDouble(std::string_view token) {
  // from_chars reads the float form but for a leading "+".
  const char* first = token.data() + (token[0] == '+' ? 1 : 0);
  double number = 0.0;
  const auto result = std::from_chars(first, token.data() + token.size(), number);
  // from_chars leaves number untouched when the value is out of range, so without this branch
  // "1e999" would come back as 0.0.
  if (result.ec == std::errc::result_out_of_range) {
    const std::string copy(token);  // strtod gives the overflowed or underflowed value
    return std::strtod(copy.c_str(), nullptr);
  }
  return number;
}

// The specifier at pattern[at] == '%': its length and its padding, or 0.
struct ASpecifier {
  size_t length = 0;
  bool zero = false;
  int32_t width = 0;
};
// Accepts "%d" with optional zeros and a width of up to two digits. "%03d" gives length 4, zero
// padding and width 3; "%123d" and "%-5d" give length 0.
ASpecifier ReadSpecifier(std::string_view pattern, size_t at) {
  ASpecifier spec;
  size_t i = at + 1;
  while (i < pattern.size() && pattern[i] == '0') {
    spec.zero = true;
    ++i;
  }
  const size_t digits = i;
  // Widths beyond two digits are refused; the digits are only counted, so a
  // long run of them cannot overflow the width.
  while (i < pattern.size() && IsDigit(pattern[i])) {
    if (i - digits < 2) spec.width = spec.width * 10 + (pattern[i] - '0');
    ++i;
  }
  if (i - digits > 2 || i >= pattern.size() || pattern[i] != 'd') return {};
  spec.length = i + 1 - at;
  return spec;
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  // An empty pattern matches at every position, so the loop below would not end properly.
  if (pattern.empty()) return;
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

ANumbers ReadNumbers(std::string_view text, std::string_view separation) {
  std::string copy(text);
  ReplaceAll(copy, separation, " ");
  ANumbers numbers;
  // Trailing space, or a trailing separator that became one, yields the empty result: "1,2," with
  // "," is refused. It also guarantees that each token below has at least one character.
  if (copy.empty() || IsSpace(copy.back())) return numbers;
  bool integer = true;
  size_t at = 0;
  while (at < copy.size()) {
    while (at < copy.size() && IsSpace(copy[at])) ++at;
    size_t end = at;
    while (end < copy.size() && !IsSpace(copy[end])) ++end;
    const std::string_view token(copy.data() + at, end - at);
    int64_t whole = 0;
    const bool isInteger = IsIntegerToken(token);
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    // Parsing into 64 bits first lets the range test work: 3000000000 is read correctly, fails the
    // 32-bit limit and continues as a double.
    const bool fits = isInteger && std::from_chars(first, token.data() + token.size(), whole).ec == std::errc() &&
                      whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max();
    if (fits) {
      numbers.ints.push_back(static_cast<int32_t>(whole));
      numbers.doubles.push_back(static_cast<double>(whole));
    } else if (isInteger || IsFloatToken(token)) {
      integer = false;
      numbers.doubles.push_back(ParseDouble(token));
    } else {
      return ANumbers{};
    }
    at = end;
  }
  numbers.count = static_cast<int32_t>(numbers.doubles.size());
  numbers.integer = integer;
  // Integers are all or nothing. For "1 2.5 3" the list has gathered 1 and 3 by now, which no
  // longer line up with the three doubles.
  if (!integer) numbers.ints.clear();
  return numbers;
}

bool IsIntegerFormatPattern(std::string_view pattern) {
  int specifiers = 0;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%') continue;
    if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
      ++at;
      continue;
    }
    const ASpecifier spec = ReadSpecifier(pattern, at);
    if (spec.length == 0) return false;
    ++specifiers;
    // Stops on the specifier's last character, since the loop's own step moves past it.
    at += spec.length - 1;
  }
  // Exactly one: a pattern without an index, or with two, is refused, and "%%" does not count.
  return specifiers == 1;
}

std::string FormatIndex(std::string_view pattern, int32_t number) {
  std::string out;
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%') {
      out += pattern[at];
      continue;
    }
    if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
      out += '%';
      ++at;
      continue;
    }
    const ASpecifier spec = ReadSpecifier(pattern, at);
    if (spec.length == 0) {
      // A percent sign that starts no accepted specifier is copied as plain text, and the
      // characters after it follow in later rounds.
      out += pattern[at];
      continue;
    }
    const bool negative = number < 0;
    // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(number) : number);
    const size_t used = digits.size() + (negative ? 1 : 0);
    // The comparison comes before the subtraction, as the unsigned difference would wrap for a
    // number wider than the field.
    const size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > used ? spec.width - used : 0;
    // Zeros go behind the sign, spaces in front of it: -7 becomes "-007" with "%04d" and "  -7"
    // with "%4d".
    if (spec.zero)
      out += (negative ? "-" : "") + std::string(pad, '0') + digits;
    else
      out += std::string(pad, ' ') + (negative ? "-" : "") + digits;
    at += spec.length - 1;
  }
  return out;
}

std::string ShortestDoubleText(double number) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, result.ptr);
  // Marks whole numbers as floating point: 5 becomes "5.0". Texts with a point, an exponent or
  // letters, such as "0.5", "1e+20" or "inf", stay as they are.
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

}  // namespace xmlinput
