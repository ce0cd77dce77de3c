#include "base/TextCodec.h"

#include <algorithm>
#include <boost/locale/encoding_utf.hpp>

namespace TextCodec {

namespace {

// The characters between "&#" and ";" may number six at most.
constexpr size_t kMaxReferenceChars = 6;

bool IsCSpace(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsIdentifierChar(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_'; }

// Reads the number of a reference as the C library's base-10 conversion
// does (leading white space, an optional sign, then digits only). A value
// of 0 is refused: a zero code unit would cut the text for every reader,
// and a decoded file name must never name another file than it says.
template <class Char>
std::optional<char16_t> ReferenceValue(const Char* first, const Char* last) {
  const Char* p = first;
  while (p != last && IsCSpace(static_cast<char16_t>(*p))) ++p;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == last) return std::nullopt;
  long value = 0;
  for (; p != last; ++p) {
    if (!IsDigit(static_cast<char16_t>(*p))) return std::nullopt;
    value = value * 10 + (*p - '0');
  }
  // A negative value read as unsigned lies far above the range.
  if (value == 0 || value > 0xFFFF || negative) return std::nullopt;
  return static_cast<char16_t>(value);
}

// One pass of the reference state machine over the text. The sink gets
// Plain(character) for copied characters and Reference(code unit) for every
// decoded reference. False when the text is malformed.
template <class Char, class Sink>
bool ScanReferences(std::basic_string_view<Char> text, Sink& sink) {
  enum { PLAIN, AMPERSAND, NUMBER } state = PLAIN;
  size_t numberStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    switch (state) {
      case PLAIN:
        if (c == '&')
          state = AMPERSAND;
        else
          sink.Plain(c);
        break;
      case AMPERSAND:
        if (c == '#') {
          state = NUMBER;
          numberStart = i + 1;
          break;
        }
        sink.Plain('&');
        if (c != '&') {
          sink.Plain(c);
          state = PLAIN;
        }
        break;
      case NUMBER:
        if (c == ';') {
          const auto value = ReferenceValue(text.data() + numberStart, text.data() + i);
          if (!value) return false;
          sink.Reference(*value);
          state = PLAIN;
        } else if (i - numberStart == kMaxReferenceChars) {
          return false;
        }
        break;
    }
  }
  if (state == NUMBER) return false;
  if (state == AMPERSAND) sink.Plain('&');
  return true;
}

struct WideSink {
  std::u16string out;
  void Plain(char16_t c) { out.push_back(c); }
  void Reference(char16_t unit) { out.push_back(unit); }
};

// Decoded code units are collected until the next plain byte, so that a
// surrogate pair written as two references becomes one UTF-8 character.
struct NarrowSink {
  std::string out;
  std::u16string units;
  void Flush() {
    if (units.empty()) return;
    out += WideToAnsi(units);
    units.clear();
  }
  void Plain(char c) {
    Flush();
    out.push_back(c);
  }
  void Reference(char16_t unit) { units.push_back(unit); }
};

template <class String>
void AppendEscape(String& out, unsigned value, int mode) {
  const std::string digits = std::to_string(value);
  const char* open = mode == ESCAPE_REFERENCE ? "&#" : (mode == ESCAPE_UNDERSCORES ? "__" : "");
  const char* close = mode == ESCAPE_REFERENCE ? ";" : (mode == ESCAPE_UNDERSCORES ? "_" : "");
  for (const char* p = open; *p; ++p) out.push_back(static_cast<typename String::value_type>(*p));
  for (char d : digits) out.push_back(static_cast<typename String::value_type>(d));
  for (const char* p = close; *p; ++p) out.push_back(static_cast<typename String::value_type>(*p));
}

// Length of the reference at pos when it is one the decoder accepts and
// consists of digits only; 0 otherwise.
size_t KeptReferenceLength(std::u16string_view text, size_t pos) {
  if (text.substr(pos, 2) != u"&#") return 0;
  size_t end = pos + 2;
  while (end < text.size() && IsDigit(text[end])) ++end;
  const size_t digits = end - pos - 2;
  if (digits == 0 || digits > kMaxReferenceChars || end >= text.size() || text[end] != ';') return 0;
  if (!ReferenceValue(text.data() + pos + 2, text.data() + end)) return 0;
  return end + 1 - pos;
}

}  // namespace

std::string WideToAnsi(std::u16string_view wide) {
  namespace conv = boost::locale::conv;
  std::u16string units(wide);
  for (size_t i = 0; i < units.size(); ++i) {
    if (!IsSurrogate(units[i])) continue;
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
      continue;
    }
    units[i] = u'?';
  }
  return conv::utf_to_utf<char>(units.data(), units.data() + units.size(), conv::stop);
}

std::optional<std::u16string> Utf8ToWide(std::string_view utf8) {
  namespace conv = boost::locale::conv;
  try {
    return conv::utf_to_utf<char16_t>(utf8.data(), utf8.data() + utf8.size(), conv::stop);
  } catch (const conv::conversion_error&) {
    return std::nullopt;
  }
}

std::optional<std::u16string> AnsiToWide(std::string_view narrow) {
  const auto wide = Utf8ToWide(narrow);
  if (!wide) return std::nullopt;
  return DecodeEntities(std::u16string_view(*wide));
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  // Every message location passes its path through here; a text of ASCII
  // bytes alone is valid and comes back unchanged, so it skips the two
  // conversions and their buffers.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(utf8);
  const auto wide = Utf8ToWide(utf8);
  if (!wide) return std::nullopt;
  return WideToAnsi(*wide);
}

std::optional<std::string> AnsiToUtf8(std::string_view narrow) { return Utf8ToAnsi(narrow); }

std::optional<std::string> DecodeEntities(std::string_view narrow) {
  NarrowSink sink;
  sink.out.reserve(narrow.size());
  if (!ScanReferences(narrow, sink)) return std::nullopt;
  sink.Flush();
  return std::move(sink.out);
}

std::optional<std::u16string> DecodeEntities(std::u16string_view wide) {
  WideSink sink;
  sink.out.reserve(wide.size());
  if (!ScanReferences(wide, sink)) return std::nullopt;
  return std::move(sink.out);
}

bool DecodeEntitiesToAnsi(std::string_view narrow, std::string& target) {
  const auto wide = AnsiToWide(narrow);
  if (!wide) return false;
  target = WideToAnsi(*wide);
  return true;
}

std::string EncodeEntityChars(std::string_view narrow) {
  std::string out;
  out.reserve(narrow.size());
  for (char c : narrow) {
    if (c == '#' || c == '&' || c == ';')
      AppendEscape(out, static_cast<unsigned char>(c), ESCAPE_REFERENCE);
    else
      out.push_back(c);
  }
  return out;
}

std::optional<std::string> EncodeNonAscii(std::string_view narrow, int mode) {
  const auto wide = AnsiToWide(narrow);
  if (!wide) return std::nullopt;
  std::string out;
  out.reserve(wide->size());
  for (char16_t unit : *wide) {
    if (unit < 128)
      out.push_back(static_cast<char>(unit));
    else
      AppendEscape(out, unit, mode);
  }
  return out;
}

std::u16string EscapeWide(std::u16string_view wide, int mode) {
  std::u16string out;
  out.reserve(wide.size());
  size_t i = 0;
  for (; i < wide.size() && IsDigit(wide[i]); ++i) AppendEscape(out, wide[i], mode);
  while (i < wide.size()) {
    const char16_t c = wide[i];
    if (IsIdentifierChar(c)) {
      out.push_back(c);
      ++i;
    } else if (const size_t kept = c == '&' ? KeptReferenceLength(wide, i) : 0) {
      out.append(wide.substr(i, kept));
      i += kept;
    } else {
      AppendEscape(out, c, mode);
      ++i;
    }
  }
  return out;
}

std::string EscapeWideToAnsi(std::u16string_view wide, int mode) { return WideToAnsi(EscapeWide(wide, mode)); }

std::optional<std::string> EscapeIdentifier(std::string_view narrow, int mode) {
  const auto wide = AnsiToWide(narrow);
  if (!wide) return std::nullopt;
  return EscapeWideToAnsi(*wide, mode);
}

namespace detail {
std::optional<std::string> WideToUtf8Exact(std::u16string_view wide) {
  namespace conv = boost::locale::conv;
  try {
    return conv::utf_to_utf<char>(wide.data(), wide.data() + wide.size(), conv::stop);
  } catch (const conv::conversion_error&) {
    return std::nullopt;
  }
}
}  // namespace detail

}  // namespace TextCodec
