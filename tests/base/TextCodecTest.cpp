#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/TextCodec.h"

namespace {

using namespace TextCodec;

// Decoding cases: the narrow and the wide form must agree on each of them.
// nullptr: malformed.
struct DecodeCase {
  const char* text;
  const char* decoded;
};
const DecodeCase kDecodeCases[] = {
    {"", ""},
    {"&#65;", "A"},
    {"x&#65;y&#66;", "xAyB"},
    {"&#65", nullptr},      // the text ends inside the reference
    {"&#;", nullptr},       // no number
    {"&#x41;", nullptr},    // no hexadecimal form
    {"&#70000;", nullptr},  // above one UTF-16 code unit
    {"&#65536;", nullptr},
    {"&#65535;", "\xEF\xBF\xBF"},
    {"a&b", "a&b"},  // an ampersand without number sign passes
    {"ab&", "ab&"},
    {"&&#65;", "&A"},
    {"&# 65;", "A"},  // the decimal conversion skips leading blanks
    {"&#+65;", "A"},
    {"&#-65;", nullptr},      // read as unsigned, far above the range
    {"&#65 ;", nullptr},      // a trailing blank is not consumed
    {"&#000065;", "A"},       // six characters are still a reference
    {"&#0000065;", nullptr},  // a seventh makes it malformed
    {"&#0;", nullptr},        // would cut the text: malformed
    {"&#-0;", nullptr},
    {"&#00;", nullptr},
    {"a&#0;b.txt", nullptr},
    {"caf&#233;", "caf\xC3\xA9"},
    {"&#8364;", "\xE2\x82\xAC"},               // above 255: written in UTF-8
    {"&#55357;&#56832;", "\xF0\x9F\x98\x80"},  // a surrogate pair: one character
    {"&#55357;x", "?x"},                       // a lone surrogate
};

std::u16string Wide(const char* utf8) { return Utf8ToWide(utf8).value(); }

TEST(TextCodecDecode, NarrowForm) {
  for (const DecodeCase& c : kDecodeCases) {
    const auto decoded = DecodeEntities(std::string_view(c.text));
    if (!c.decoded)
      EXPECT_FALSE(decoded) << c.text;
    else
      EXPECT_EQ(decoded, std::optional<std::string>(c.decoded)) << c.text;
  }
}

TEST(TextCodecDecode, WideFormAndAnsiToWideAgree) {
  for (const DecodeCase& c : kDecodeCases) {
    const auto decoded = DecodeEntities(std::u16string_view(Wide(c.text)));
    const auto viaAnsi = AnsiToWide(c.text);
    EXPECT_EQ(decoded, viaAnsi) << c.text;
    if (!c.decoded) {
      EXPECT_FALSE(decoded) << c.text;
    } else if (std::string_view(c.decoded) != "?x") {
      EXPECT_EQ(decoded, std::optional<std::u16string>(Wide(c.decoded))) << c.text;
    }
  }
  EXPECT_EQ(AnsiToWide("&#55357;x"), std::optional<std::u16string>(u"\xD83Dx"));
}

TEST(TextCodecDecode, ToAnsiMatchesNarrowDecodingAndLeavesTargetOnFailure) {
  for (const DecodeCase& c : kDecodeCases) {
    std::string target = "unchanged";
    const bool ok = DecodeEntitiesToAnsi(c.text, target);
    EXPECT_EQ(ok, c.decoded != nullptr) << c.text;
    EXPECT_EQ(target, c.decoded ? c.decoded : "unchanged") << c.text;
  }
}

TEST(TextCodecConvert, InvalidUtf8FailsAndLoneSurrogatesBecomeDefaultChar) {
  EXPECT_FALSE(Utf8ToWide("a\xFF"));
  EXPECT_FALSE(AnsiToWide("\xC3"));
  EXPECT_FALSE(Utf8ToAnsi("\xED\xA0\x80"));  // a surrogate encoded in UTF-8
  EXPECT_EQ(Utf8ToWide("a\xC3\xA9\xF0\x9F\x98\x80"), std::optional<std::u16string>(u"a\u00E9\U0001F600"));
  EXPECT_EQ(WideToAnsi(u"a\U0001F600\xDC00z"), "a\xF0\x9F\x98\x80?z");
  EXPECT_EQ(AnsiToUtf8("&#65;\xC3\xA9"), std::optional<std::string>("&#65;\xC3\xA9"));  // not decoded
  EXPECT_EQ(Utf8ToAnsi(""), std::optional<std::string>(""));
  EXPECT_EQ(WideToAnsi(u""), "");
  // The narrow decoder copies bytes it does not decode unchanged.
  EXPECT_EQ(DecodeEntities(std::string_view("\xFF&#65;")), std::optional<std::string>("\xFF"
                                                                                      "A"));
}

// ASCII texts take a shorter way than the others; both must give what the
// conversion through wide text gives: valid text unchanged, invalid refused
// even after a long ASCII start.
TEST(TextCodecConvert, Utf8ToAnsiKeepsValidTextAndRefusesInvalid) {
  const struct {
    std::string_view text;
    bool valid;
  } kCases[] = {
      {"/work/models/arm.vyn", true},
      {std::string_view("a\0\x7F\t", 4), true},  // a zero byte and DEL stay too
      {"C:\\models\\\xC3\xA9t\xC3\xA9.vyn", true},
      {"/work/models/\xFF.vyn", false},
      {"/work/models/\xED\xA0\x80", false},  // a surrogate encoded in UTF-8
      {"/work/models/\xC3", false},          // cut inside a character
  };
  for (const auto& c : kCases) {
    const auto converted = Utf8ToAnsi(c.text);
    EXPECT_EQ(converted, c.valid ? std::optional<std::string>(std::string(c.text)) : std::nullopt) << c.text;
  }
}

TEST(TextCodecEncode, EntityCharsRoundTrip) {
  EXPECT_EQ(EncodeEntityChars("a#b"), "a&#35;b");
  EXPECT_EQ(EncodeEntityChars("&#65;"), "&#38;&#35;65&#59;");
  EXPECT_EQ(EncodeEntityChars(""), "");
  for (const char* text : {"a#b", "&#65;", "x;y&z", "&#0;", "\xC3\xA9#"})
    EXPECT_EQ(DecodeEntities(std::string_view(EncodeEntityChars(text))), std::optional<std::string>(text)) << text;
}

TEST(TextCodecEncode, NonAsciiInEachMode) {
  EXPECT_EQ(EncodeNonAscii("&#8364;", ESCAPE_REFERENCE), std::optional<std::string>("&#8364;"));
  EXPECT_EQ(EncodeNonAscii("caf\xC3\xA9", ESCAPE_REFERENCE), std::optional<std::string>("caf&#233;"));
  EXPECT_EQ(EncodeNonAscii("caf\xC3\xA9", ESCAPE_UNDERSCORES), std::optional<std::string>("caf__233_"));
  EXPECT_EQ(EncodeNonAscii("caf\xC3\xA9", 7), std::optional<std::string>("caf233"));
  EXPECT_EQ(EncodeNonAscii("\xF0\x9F\x98\x80", ESCAPE_REFERENCE), std::optional<std::string>("&#55357;&#56832;"));
  EXPECT_EQ(EncodeNonAscii("a&b", ESCAPE_REFERENCE), std::optional<std::string>("a&b"));
  EXPECT_EQ(EncodeNonAscii("", ESCAPE_REFERENCE), std::optional<std::string>(""));
  EXPECT_FALSE(EncodeNonAscii("&#;", ESCAPE_REFERENCE));
}

TEST(TextCodecEscape, IdentifierCases) {
  struct Case {
    std::u16string text;
    int mode;
    std::u16string escaped;
  };
  const Case cases[] = {
      {u"9 word", ESCAPE_REFERENCE, u"&#57;&#32;word"},
      {u"9 word", ESCAPE_UNDERSCORES, u"__57___32_word"},
      {u"9 word", ESCAPE_BARE, u"5732word"},
      {u"12a3", ESCAPE_REFERENCE, u"&#49;&#50;a3"},  // only leading digits
      {u"a&#233;b", ESCAPE_REFERENCE, u"a&#233;b"},  // a reference stays
      {u"a&b", ESCAPE_REFERENCE, u"a&#38;b"},
      {u"a&#b", ESCAPE_REFERENCE, u"a&#38;&#35;b"},
      {u"a&#12", ESCAPE_REFERENCE, u"a&#38;&#35;12"},    // no semicolon before the end
      {u"&#0;", ESCAPE_REFERENCE, u"&#38;&#35;0&#59;"},  // not a reference the decoder takes
      {u"x\u00E9_Z", ESCAPE_REFERENCE, u"x&#233;_Z"},
      {u"", ESCAPE_REFERENCE, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscapeWide(c.text, c.mode), c.escaped) << WideToAnsi(c.text) << " mode " << c.mode;
  EXPECT_EQ(EscapeWideToAnsi(u"9\u00E9", ESCAPE_UNDERSCORES), "__57___233_");
}

// An escaped identifier decodes back to the text it was made from.
TEST(TextCodecEscape, IdentifierDecodesToItsText) {
  for (const char* text : {"1st muscle", "caf\xC3\xA9", "a&b;c#d", "x&#65;y", "\xF0\x9F\x98\x80 z", ""}) {
    const auto identifier = EscapeIdentifier(text, ESCAPE_REFERENCE);
    ASSERT_TRUE(identifier) << text;
    std::string expected;
    ASSERT_TRUE(DecodeEntitiesToAnsi(text, expected));
    EXPECT_EQ(DecodeEntities(std::string_view(*identifier)), std::optional<std::string>(expected)) << text;
  }
  EXPECT_EQ(EscapeIdentifier("1 b", ESCAPE_REFERENCE), std::optional<std::string>("&#49;&#32;b"));
  EXPECT_FALSE(EscapeIdentifier("a&#70000;", ESCAPE_REFERENCE));
}

}  // namespace
