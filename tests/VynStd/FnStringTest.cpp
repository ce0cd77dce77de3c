// The string functions: escapes, quotes, numbers as text, HTML anchors.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynStd/FnString.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::Call;
using fntest::MakeData;

// Holds the text as the decoder receives it, after the C++ compiler has resolved its own escapes:
// the first row's text is the four characters a, backslash, n and b, and must come back as three,
// with a line feed in the middle.
struct DecodeCase {
  std::string text;
  std::string decoded;
};

class FnStringDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(FnStringDecode, DecodesLeftToRight) { EXPECT_EQ(DecodeEscapes(GetParam().text), GetParam().decoded); }

// The numeric rows fix how many digits an escape takes. In \1011 the digits 101 are octal for 65,
// the letter A, and the last 1 stays as text; \x414 takes 41, also A, and leaves the 4. Octal 777
// is 511, or 0x1FF, of which the low byte 0xFF remains.
const DecodeCase kDecodeCases[] = {
    {"a\\nb", "a\nb"},
    {"\\101", "A"},
    {"\\x41g", "Ag"},
    {"\\xg", ""},        // no hex digit: byte 0 ends the text
    {"\\b", "b"},        // not a backspace
    {"a\\\\b", "a\\b"},  // a doubled backslash gives one
    {"\"q\"", "\"q\""},
    {"\\1011", "A1"},  // three octal digits at most
    {"\\x414", "A4"},  // two hex digits at most
    {"\\t\\v\\f\\r\\a", "\t\v\f\r\a"},
    {"ab\\", "ab"},     // a trailing backslash is dropped
    {"a\\0b", "a"},     // a decoded zero ends the text
    {"\\777", "\xff"},  // the low 8 bits of the value
};

INSTANTIATE_TEST_SUITE_P(Cases, FnStringDecode, ::testing::ValuesIn(kDecodeCases));

struct FormatCase {
  const char* format;
  bool integer;
  bool accepted;
};

class FnStringFormatCheck : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FnStringFormatCheck, AcceptsExactlyOneConversionOfTheKind) {
  EXPECT_EQ(IsSingleConversionFormat(GetParam().format, GetParam().integer), GetParam().accepted) << GetParam().format;
}

// A doubled percent sign reads no argument and so does not count as a conversion. A star is
// refused because printf would take the width or precision from a further int argument, and %ld
// because it would read a long. %lf is refused too, though printf treats it like %f. A precision
// with more digits than an int can hold must fail like 4097 does, instead of wrapping round into
// the accepted range.
const FormatCase kFormatCases[] = {
    {"%8.3f", false, true},
    {"x = %g m", false, true},
    {"%-+ #010.4e", false, true},
    {"100%% %A", false, true},
    {"%d", false, false},
    {"%s", false, false},
    {"%n", false, false},
    {"%f %f", false, false},
    {"%*f", false, false},
    {"%.*f", false, false},
    {"%lf", false, false},
    {"", false, false},
    {"no conversion", false, false},
    {"%", false, false},
    {"%5", false, false},
    {"%i", true, true},
    {"%04x", true, true},
    {"[%c]", true, true},
    {"%X%%", true, true},
    {"%f", true, false},
    {"%ld", true, false},
    {"%d%d", true, false},
    {"%p", true, false},
    {"%4096.4096f", false, true},  // widths and precisions up to 4096
    {"%4097f", false, false},
    {"%.4097e", false, false},
    {"%2147483647d", true, false},
    {"%.99999999999999999999i", true, false},  // past int: no overflow
};

INSTANTIATE_TEST_SUITE_P(Cases, FnStringFormatCheck, ::testing::ValuesIn(kFormatCases));

struct Case {
  const char* declarations;
  const char* expected;
};

class FnString : public ::testing::TestWithParam<Case> {};

TEST_P(FnString, GivesTheExpectedData) {
  fntest::FnModel model;
  EXPECT_EQ(model.Result(GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// Results print with their type, and quotes inside a text are not escaped: strquote() gives one
// quote character, shown as three quotes in a row. Without a format, strval writes 1/3.0 with
// fifteen threes, and of an array it takes the first element. An empty second text for strlink is
// used as given and does not fall back to the target.
const Case kCases[] = {
    {"VynString r = strquote();", "VynString \"\"\""},
    {"VynString r = strquote({\"a\", \"b\"});", "VynString[2] {\"\"a\"\", \"\"b\"\"}"},
    {"VynString r = strval(0.1);", "VynString \"0.1\""},
    {"VynString r = strval(1/3.0);", "VynString \"0.333333333333333\""},
    {"VynString r = strval(42);", "VynString \"42\""},
    {"VynString r = strval({2.5, 7.0});", "VynString \"2.5\""},
    {"VynString r = strval(3.14159, \"%8.3f\");", "VynString \"   3.142\""},
    {"VynString r = strval(7, \"<%03d>\");", "VynString \"<007>\""},
    {"VynString r = strlink(\"http://x.org\");", "VynString \"<a href=\"http://x.org\">http://x.org</a>\""},
    {"VynString r = strlink(\"t\", \"shown\");", "VynString \"<a href=\"t\">shown</a>\""},
    {"VynString r = strlink(\"t\", \"\");", "VynString \"<a href=\"t\"></a>\""},
    {"VynString s = \"u\"; VynString r = strlink(s);", "VynString \"<a href=\"u\">u</a>\""},
    {"VynString r = strformat({{\"a\", \"b\", \"c\"}, {\"d\", \"e\", \"f\"}});",
     "VynString[2][3] {{\"a\", \"b\", \"c\"}, {\"d\", \"e\", \"f\"}}"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnString, ::testing::ValuesIn(kCases));

// A format from the model must name exactly one conversion of the argument's
// kind: printf never reads an argument it was not given.
TEST(FnStringValue, RefusesFormatsThatDoNotFitTheArgument) {
  for (const char* declarations : {"VynString r = strval(1.5, \"%s\");", "VynString r = strval(1.5, \"%n\");",
                                   "VynString r = strval(1.5, \"%f %f\");", "VynString r = strval(1, \"%f\");",
                                   "VynString r = strval(1.5, \"%d\");", "VynString r = strval(1.5, \"\");"}) {
    fntest::FnModel model;
    const std::string result = model.Result(declarations);
    EXPECT_NE(result.find("Illegal function argument list 'strval'"), std::string::npos) << declarations << result;
  }
}

TEST(FnStringValue, AnEmptyArgumentIsRefused) {
  fntest::FnModel model;
  // The shape {0} is one dimension without elements; the empty shape {} of the format below is a
  // single value. strval turns an element into text, so with none there it has to refuse, with or
  // without a format.
  auto empty = MakeData<AFloatData, double>({0}, {});
  auto format = MakeData<AStringData, ACollectedStr>({}, {ACollectedStr::Get("%g")});
  EXPECT_EQ(Call("strval", {empty.get()}).rfind("ERROR: ", 0), 0u);
  EXPECT_EQ(Call("strval", {empty.get(), format.get()}).rfind("ERROR: ", 0), 0u);
}

TEST(FnStringValue, LongTextsComeBackWhole) {
  fntest::FnModel model;
  auto number = MakeData<AFloatData, double>({}, {1.0});
  auto format = MakeData<AStringData, ACollectedStr>({}, {ACollectedStr::Get("%2000.1f")});
  const std::string result = Call("strval", {number.get(), format.get()});
  // The text 1.0 has three characters, so a width of 2000 leaves 1997 spaces before it.
  EXPECT_EQ(result, "VynString \"" + std::string(1997, ' ') + "1.0\"");
}

TEST(FnStringFormat, DecodesEveryElementOfTheArgument) {
  fntest::FnModel model;
  // The elements are handed over directly, so the backslashes reach strformat as characters and
  // the decoding seen is its own.
  auto texts = MakeData<AStringData, ACollectedStr>({2}, {ACollectedStr::Get("a\\tb"), ACollectedStr::Get("\\x41")});
  EXPECT_EQ(Call("strformat", {texts.get()}), "VynString[2] {\"a\tb\", \"A\"}");
}

// A file links to its complete path and shows the name it was given; a
// link's selection is not extracted to make the anchor.
TEST(FnStringLink, AFileLinksToItsCompletePath) {
  fntest::FnModel model;
  AFileData files;
  const int32_t shape[] = {2, -2};
  files.SetDimensions(shape);
  files.SetFileName(ACollectedStr::Get("doc.xml#xpointer(/a/b)"), 0);
  files.SetBaseFolder(ACollectedStr::Get("/m"), 0);
  files.SetFileName(ACollectedStr::Get("sub/x.txt"), 1);
  files.SetBaseFolder(ACollectedStr::Get("/m"), 1);
  // The base folder /m and the name doc.xml make the path /m/doc.xml; the part from # on is left
  // out of the target but kept in the shown text. Of the two files, the first is the one linked.
  EXPECT_EQ(Call("strlink", {&files}), "VynString \"<a href=\"/m/doc.xml\">doc.xml#xpointer(/a/b)</a>\"");
  EXPECT_FALSE(files.UpdRecord(0).materialised);
  auto shown = MakeData<AStringData, ACollectedStr>({}, {ACollectedStr::Get("the file")});
  EXPECT_EQ(Call("strlink", {&files, shown.get()}), "VynString \"<a href=\"/m/doc.xml\">the file</a>\"");
}

TEST(FnStringLink, AnEmptyTextArrayHasNoLink) {
  fntest::FnModel model;
  auto empty = MakeData<AStringData, ACollectedStr>({0}, {});
  // Unlike strval on an empty argument, this is a normal result with a fixed text and not an
  // error.
  EXPECT_EQ(Call("strlink", {empty.get()}), "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\"");
}

}  // namespace
