/*
 * Renders text pieces in the four output modes and compares the results with fixed texts; kind
 * flag 0 asks for the content, 1 for the name of the kind. The table kCases feeds three
 * parameterised tests, which check the renderings, the clones and the validity of the HTML. The
 * later tests cover links read back through an HTML parser, the escaping functions, arrays of
 * pieces and the numbers of the modes. The stream operator takes its mode from SetTextMode, so a
 * test that changes that setting has to put it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "base/FileLocationOf.h"
#include "base/TextPieces.h"
#include "tests/base/HtmlCheck.h"

namespace {

using ATex::ToString;
using Renderings = std::array<std::string, 4>;  // modes 0, 1, 2, 3

// One table row: how to build a piece and what it must render as. Both Renderings are indexed by
// the number of the mode, so their entries must stay in the order 0 to 3.
struct PieceCase {
  const char* name;
  // A maker instead of a finished piece: rows are copied into the test parameters, which a
  // unique_ptr would not allow, and each test gets a piece of its own that no other test has
  // written before.
  std::function<std::unique_ptr<ATex::TextObject>()> make;
  Renderings content;  // kind flag 0
  Renderings kind;     // kind flag 1
  int halfTag = 0;     // 1 opens an element, 2 closes one: checked as HTML inside a pair
};

// gtest finds this overload by argument-dependent lookup and shows the case name in its messages;
// without it a row would be printed as raw bytes.
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

Renderings Same(const std::string& s) { return {s, s, s, s}; }
// The kind stands in single quotes, which modes 2 and 3 write as character references while mode 1
// leaves them plain. The name itself is not escaped here, so it must not hold characters that HTML
// replaces.
Renderings KindOf(const std::string& k) {
  return {"'" + k + "'", "'" + k + "'", "&apos;" + k + "&apos;", "&apos;" + k + "&apos;"};
}
// For pieces whose text mode 1 leaves as it is; escaping starts with mode 2.
Renderings PlainAndHtml(const std::string& plain, const std::string& html) { return {plain, plain, html, html}; }

// Only T has to be named, as Args follow from the call. The arguments are captured by value, so
// the maker stays usable after the table is built, and every call passes them on to a new piece.
template <class T, class... Args>
std::function<std::unique_ptr<ATex::TextObject>()> Make(Args... args) {
  return [=] { return std::make_unique<T>(args...); };
}

// This and the next string must stay above kCases: objects in one file are initialised in order,
// and the table copies their text while it is being built.
const std::string kRule = "-------------------------------\n";
// Gathers blanks, quotes, angle brackets and an ampersand, which could end an attribute early or
// be read as markup if left unescaped.
const std::string kOddPath = "/tmp/a \"b\" <c> & d.vyn";

const PieceCase kCases[] = {
    {"TextString", Make<ATex::TextString>("a <b> & 'c' \"d\"\nx y"),
     PlainAndHtml("a <b> & 'c' \"d\"\nx y", "a &lt;b&gt; &amp; &apos;c&apos; &quot;d&quot;<br/>x y"),
     PlainAndHtml("a <b> & 'c' \"d\"\nx y", "a &lt;b&gt; &amp; &apos;c&apos; &quot;d&quot;<br/>x y")},
    {"EmptyTextString", Make<ATex::TextString>(""), Same(""),
     PlainAndHtml("<MISSING STRING>", "&lt;MISSING STRING&gt;")},
    {"CommentWithMarkup", Make<ATex::CommentString>("see <b>bold</b> text"), Same("see <b>bold</b> text"),
     Same("see <b>bold</b> text")},
    {"CommentWithoutMarkup", Make<ATex::CommentString>("a b<c & d"),
     PlainAndHtml("a b<c & d", "a&nbsp;b&lt;c&nbsp;&amp;&nbsp;d"),
     PlainAndHtml("a b<c & d", "a&nbsp;b&lt;c&nbsp;&amp;&nbsp;d")},
    {"EmptyComment", Make<ATex::CommentString>(""), Same(""),
     PlainAndHtml("<MISSING STRING>", "&lt;MISSING STRING&gt;")},
    {"TagBoldStart", [] { return ATex::TagBoldStart.Clone(); }, {"", "<b>", "<b>", "<b>"}, Same(""), 1},
    {"TagBoldEnd", [] { return ATex::TagBoldEnd.Clone(); }, {"", "</b>", "</b>", "</b>"}, Same(""), 2},
    {"TagLineBreak", [] { return ATex::TagLineBreak.Clone(); }, {"\n", "<br/>", "<br/>", "<br/>"}, Same("")},
    {"TagIndent",
     [] { return ATex::TagIndent.Clone(); },
     {"    ", "\t", "&nbsp;&nbsp;&nbsp;&nbsp;", "&nbsp;&nbsp;&nbsp;&nbsp;"},
     Same("")},
    {"TagRule", [] { return ATex::TagRule.Clone(); }, {kRule, kRule, "<hr/>", "<hr/>"}, Same("")},
    {"OneTokenShowsItsKind", Make<ATex::TextObject1Token>("Module Name"), KindOf("Module Name"), KindOf("Module Name")},
    {"MessageString", Make<ATex::MessageStringAsToken>("x<y", "Module Name"), PlainAndHtml("x<y", "x&lt;y"),
     KindOf("Module Name")},
    {"MissingMessageString", Make<ATex::MessageStringAsToken>(nullptr, nullptr), Same("MISSING MESSAGE"),
     KindOf("MessageString")},
    {"IntNumber", Make<ATex::NumberAsToken>(int32_t{-7}), Same("-7"), KindOf("integer")},
    {"DoubleNumber", Make<ATex::NumberAsToken>(2.5), Same("2.500000"), KindOf("number")},
    {"SizeNumber", Make<ATex::NumberAsToken>(size_t{5000000000}), Same("5000000000"), KindOf("integer")},
    {"TokenString", Make<ATex::TokenStringOf>("a&b"), PlainAndHtml("'a&b'", "&apos;a&amp;b&apos;"),
     KindOf("TokenString")},
    {"LocationWithLineAndColumn",
     [] { return std::make_unique<ATex::FileLocationOf>("/models/arm/Arm.vyn", 12, 5, ""); },
     {"/models/arm/Arm.vyn(12,5)", "<qv:edt file=\"/models/arm/Arm.vyn\" line=\"12\">Arm.vyn(12,5)</qv:edt>",
      "/models/arm/Arm.vyn(12,5)", "<a href=\"about:Osmira -ed &quot;/models/arm/Arm.vyn:12&quot;\">Arm.vyn(12,5)</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationWithLineZero",
     [] { return std::make_unique<ATex::FileLocationOf>("/m/A.vyn", 0); },
     {"/m/A.vyn", "<qv:edt file=\"/m/A.vyn\">A.vyn</qv:edt>", "/m/A.vyn",
      "<a href=\"about:Osmira -ed &quot;/m/A.vyn&quot;\">A.vyn</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationColumnWithoutLine",
     [] { return std::make_unique<ATex::FileLocationOf>("m\\sub/B.vyn", std::nullopt, 5, ""); },
     {"m\\sub/B.vyn", "<qv:edt file=\"m\\sub/B.vyn\">B.vyn</qv:edt>", "m\\sub/B.vyn",
      "<a href=\"about:Osmira -ed &quot;m\\sub/B.vyn&quot;\">B.vyn</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationColumnZero",
     [] { return std::make_unique<ATex::FileLocationOf>("dir\\C.vyn", 3, 0, ""); },
     {"dir\\C.vyn(3)", "<qv:edt file=\"dir\\C.vyn\" line=\"3\">C.vyn(3)</qv:edt>", "dir\\C.vyn(3)",
      "<a href=\"about:Osmira -ed &quot;dir\\C.vyn:3&quot;\">C.vyn(3)</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationOfFolderKeepsPath",
     [] { return std::make_unique<ATex::FileLocationOf>("/models/", 2); },
     {"/models/(2)", "<qv:edt file=\"/models/\" line=\"2\">/models/(2)</qv:edt>", "/models/(2)",
      "<a href=\"about:Osmira -ed &quot;/models/:2&quot;\">/models/(2)</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationLabelInLinkModesOnly",
     [] { return std::make_unique<ATex::FileLocationOf>("/m/Arm.vyn", 4, "Main & <file>"); },
     {"/m/Arm.vyn(4)", "<qv:edt file=\"/m/Arm.vyn\" line=\"4\">Main &amp; &lt;file&gt;</qv:edt>", "/m/Arm.vyn(4)",
      "<a href=\"about:Osmira -ed &quot;/m/Arm.vyn:4&quot;\">Main &amp; &lt;file&gt;</a>"},
     KindOf("FileName(LineNo)")},
    {"LocationOddFileNameIsEscaped",
     [] { return std::make_unique<ATex::FileLocationOf>(kOddPath, 3); },
     {kOddPath + "(3)",
      "<qv:edt file=\"/tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn\" line=\"3\">a &quot;b&quot; &lt;c&gt; &amp; "
      "d.vyn(3)</qv:edt>",
      "/tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn(3)",
      "<a href=\"about:Osmira -ed &quot;/tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn:3&quot;\">a &quot;b&quot; "
      "&lt;c&gt; &amp; d.vyn(3)</a>"},
     KindOf("FileName(LineNo)")},
    {"FileName",
     [] { return std::make_unique<ATex::FileNameOf>("/m/lib/Seg.vyn", 7); },
     {"/m/lib/Seg.vyn(7)", "<a href=\"/m/lib/Seg.vyn\">Seg.vyn(7)</a>", "/m/lib/Seg.vyn(7)",
      "<a href=\"file:///m/lib/Seg.vyn\">Seg.vyn(7)</a>"},
     KindOf("FileName(LineNo)")},
    {"RelativeFileNameWithLabel",
     [] { return std::make_unique<ATex::FileNameOf>("lib/Seg.vyn", 0, "the library"); },
     {"lib/Seg.vyn", "<a href=\"lib/Seg.vyn\">the library</a>", "lib/Seg.vyn",
      "<a href=\"file:///lib/Seg.vyn\">the library</a>"},
     KindOf("FileName(LineNo)")},
    {"OddFileNameIsEscaped",
     [] { return std::make_unique<ATex::FileNameOf>(kOddPath, std::nullopt); },
     {kOddPath, "<a href=\"/tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn\">a &quot;b&quot; &lt;c&gt; &amp; d.vyn</a>",
      "/tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn",
      "<a href=\"file:///tmp/a &quot;b&quot; &lt;c&gt; &amp; d.vyn\">a &quot;b&quot; &lt;c&gt; &amp; d.vyn</a>"},
     KindOf("FileName(LineNo)")},
};

// Carries one row of kCases; each TEST_P below runs once per row.
class PieceRendering : public testing::TestWithParam<PieceCase> {};

TEST_P(PieceRendering, RendersEveryModeAndKind) {
  const PieceCase& c = GetParam();
  const std::unique_ptr<ATex::TextObject> piece = c.make();
  // An assertion, because the lines below dereference the piece and must not be reached with null.
  ASSERT_TRUE(piece);
  for (const ATex::TOutputMode mode : ATex::kOutputModes) {
    SCOPED_TRACE(mode);
    // The mode itself is the index into the four expected texts, which works only while the modes
    // are numbered 0 to 3.
    EXPECT_EQ(ToString(*piece, mode, 0), c.content[mode]);
    EXPECT_EQ(ToString(*piece, mode, 1), c.kind[mode]);
  }
  // A mode outside the table can only come from a cast; it still renders
  // plain, and every other flag shows the content.
  EXPECT_EQ(ToString(*piece, static_cast<ATex::TOutputMode>(7), 0), c.content[0]);
  EXPECT_EQ(ToString(*piece, static_cast<ATex::TOutputMode>(-1), 0), c.content[0]);
  EXPECT_EQ(ToString(*piece, ATex::kModeHtml, 5), c.content[2]);
}

TEST_P(PieceRendering, CopyRendersLikeTheOriginal) {
  const std::unique_ptr<ATex::TextObject> piece = GetParam().make();
  const std::unique_ptr<ATex::TextObject> copy = piece->Clone();
  ASSERT_TRUE(copy);
  // typeid of the dereferenced pointers compares the dynamic types. A derived piece that inherits
  // its parent's Clone would be caught here even if both happened to render alike.
  EXPECT_EQ(typeid(*copy), typeid(*piece));
  for (const ATex::TOutputMode mode : ATex::kOutputModes)
    EXPECT_EQ(ToString(*copy, mode, 0), ToString(*piece, mode, 0));
}

TEST_P(PieceRendering, HtmlModesParseAsHtml) {
  const PieceCase& c = GetParam();
  ATex::TextObjectArray text;
  // A lone start or end tag is not valid HTML, so the missing half is added: a start before a
  // closing piece, an end after an opening one. Under kind flag 1 both halves render as nothing,
  // so the pair stays balanced there too.
  if (c.halfTag == 2) text.Add(ATex::TagBoldStart);
  text.Add(c.make());
  if (c.halfTag == 1) text.Add(ATex::TagBoldEnd);
  for (const ATex::TOutputMode mode : {ATex::kModeHtml, ATex::kModeHtmlLinks})
    for (int kindFlag : {0, 1}) {
      const std::string html = ToString(text, mode, kindFlag);
      // The parser's complaints are compared as text, so a failure prints them next to the HTML
      // that caused them.
      EXPECT_EQ(osmira::test::HtmlErrors(html), "") << html;
    }
}

// The row names become part of the test names, so each has to be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(AllPieces, PieceRendering, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST(FileLocationOf, OddFileNameSurvivesTheHtmlParser) {
  const std::string link = ToString(ATex::FileLocationOf(kOddPath, 3), ATex::kModeHtmlLinks);
  // The parser turns the references back into characters, so the exact path must return. A quote
  // left unescaped would have ended the attribute early and cut the result after the first one.
  EXPECT_EQ(osmira::test::HtmlAttribute(link, "a", "href"), "about:Osmira -ed \"" + kOddPath + ":3\"");
  EXPECT_EQ(osmira::test::HtmlElementText(link, "a"), "a \"b\" <c> & d.vyn(3)");
  const std::string file = ToString(ATex::FileNameOf(kOddPath, std::nullopt), ATex::kModeHtmlLinks);
  // The path brings its own leading slash, so two slashes here make the three that the table
  // expects. For a relative path the piece adds the third itself.
  EXPECT_EQ(osmira::test::HtmlAttribute(file, "a", "href"), "file://" + kOddPath);
  EXPECT_EQ(osmira::test::HtmlElementText(ToString(ATex::TextString(kOddPath), ATex::kModeHtml), "div"), kOddPath);
}

TEST(FileNameOf, WritingSwitchesTheLocationFlagOff) {
  ATex::FileNameOf file("/m/A.vyn", 1);
  EXPECT_TRUE(file.GetLocationFlag());
  // Called for its side effect alone; the text is dropped. The flag starts out on and is cleared
  // by the writing.
  ToString(file, ATex::kModeTagged);
  EXPECT_FALSE(file.GetLocationFlag());
  // The second writing gives the same form of link as a fresh piece does in the table, line number
  // included, so the cleared flag does not alter this output.
  EXPECT_EQ(ToString(file, ATex::kModeTagged), "<a href=\"/m/A.vyn\">A.vyn(1)</a>");
}

TEST(CommentString, MarkupMustStartBeforeTheLastCharacter) {
  // Only certain tags count, and only as spelled: the upper-case B and the self-closed br are not
  // taken for markup, while an opening bracket with h is enough even without its end. The answer
  // decides whether a comment is written unchanged or escaped, as the two comment rows in kCases
  // show.
  struct Case {
    const char* text;
    bool markup;
  } const cases[] = {{"<b>x", true}, {"x<h", true},  {"<h", true},         {"x<", false},
                     {"<", false},   {"<B>", false}, {"<a href=x>", true}, {"<table>", true},
                     {"<p>", true},  {"<br>", true}, {"<i>", true},        {"a<br/>", false}};
  for (const Case& c : cases) EXPECT_EQ(ATex::CommentString::HoldsMarkup(c.text), c.markup) << c.text;
}

TEST(HtmlEscaped, UsesTheBlankTextGiven) {
  // The blank text is inserted as given and not escaped itself; otherwise the ampersand of the
  // reference would be replaced as well.
  EXPECT_EQ(ATex::HtmlEscaped("a b\n<'\"&>", "&nbsp;"), "a&nbsp;b<br/>&lt;&apos;&quot;&amp;&gt;");
  EXPECT_EQ(ATex::HtmlEscaped("", " "), "");
}

// Plain runs are written whole between the replaced characters: replaced
// characters at either end, side by side, or alone must still come out in
// place, and an empty blank drops the spaces.
TEST(HtmlEscaped, ReplacesAtTheEndsAndBetweenPlainRuns) {
  // The row with {} passes a view whose data pointer is null, the one with "" a view of an empty
  // text; both must drop the spaces. In the bracket row the replaced characters touch, so the
  // plain run between them has length zero.
  const struct {
    std::string_view text;
    std::string_view blank;
    const char* expected;
  } kCases[] = {
      {" a b ", "_", "_a_b_"}, {" a  b ", {}, "ab"},
      {" a b ", "", "ab"},     {"<<x>>", " ", "&lt;&lt;x&gt;&gt;"},
      {"\n", " ", "<br/>"},    {"plain/path.vyn", " ", "plain/path.vyn"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ATex::HtmlEscaped(c.text, c.blank), c.expected) << c.text;
}

TEST(AttrEscaped, ReplacesAtTheEndsAndBetweenPlainRuns) {
  // Attribute text follows other rules than HtmlEscaped: a line break becomes a numeric reference,
  // since an element cannot stand inside an attribute, and blanks stay as they are.
  const struct {
    std::string_view text;
    const char* expected;
  } kCases[] = {
      {"\"/a b/c.vyn\"", "&quot;/a b/c.vyn&quot;"},
      {"\r\n", "&#13;&#10;"},
      {"x&'y\n", "x&amp;&apos;y&#10;"},
      {"/work/models/arm.vyn", "/work/models/arm.vyn"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::ostringstream os;
    ATex::WriteAttrEscaped(os, c.text);
    EXPECT_EQ(os.str(), c.expected) << c.text;
  }
}

TEST(TextObject, BaseRendersNothingAndHasNoCopy) {
  const ATex::TextObject base;
  EXPECT_EQ(ToString(base, ATex::kModePlain), "");
  EXPECT_EQ(base.Clone(), nullptr);
}

TEST(TextObjectArray, AppendsCopiesInOrderAndChains) {
  ATex::TextObjectArray text;
  ATex::TextString word("word");
  // Six calls leave five pieces. Add skips a null piece, while AddText turns a null text into an
  // empty piece, which is invisible as content and reads as a missing string under kind flag 1.
  // 5000000000 needs more than 32 bits, so a narrowed size would show.
  text.AddText("a").Add(word).Add(nullptr).AddInt(-3).AddNumber(size_t{5000000000}).AddText(nullptr);
  EXPECT_EQ(text.Size(), 5u);
  // A different address proves that the array keeps its own copy and does not depend on the
  // lifetime of the local.
  EXPECT_NE(&text.At(1), &word);
  EXPECT_EQ(ToString(text, ATex::kModePlain), "aword-35000000000");
  EXPECT_EQ(ToString(text, ATex::kModePlain, 1), "aword'integer''integer'<MISSING STRING>");
}

TEST(TextObjectArray, EmptyArrayWritesNothing) {
  // The array has no kind name of its own, so even flag 1 gives nothing, unlike an empty
  // TextString.
  EXPECT_EQ(ToString(ATex::TextObjectArray(), ATex::kModeHtmlLinks, 1), "");
}

TEST(TextObjectArray, CopiesAreDeepAndAddAllCopiesItself) {
  ATex::TextObjectArray text;
  text.AddText("x").Add(ATex::TagLineBreak);
  ATex::TextObjectArray copy(text);
  // The array is source and target at once. The number of pieces has to be settled before the
  // first is added: two become four, whereas an end that moves along with the growing array would
  // never be reached.
  copy.AddAll(copy);
  EXPECT_EQ(ToString(text, ATex::kModeTagged), "x<br/>");
  EXPECT_EQ(ToString(copy, ATex::kModeTagged), "x<br/>x<br/>");
  ATex::TextObjectArray assigned;
  assigned = copy;
  EXPECT_EQ(ToString(assigned, ATex::kModePlain), "x\nx\n");
  // Equal texts could also come from shared pieces; only the addresses show that assignment copied
  // them.
  EXPECT_NE(&assigned.At(0), &copy.At(0));
}

TEST(WriteText, UsesTheTextPieceMode) {
  const ATex::TextString text("a<b");
  std::ostringstream plain;
  plain << text;
  EXPECT_EQ(plain.str(), "a<b");
  // The setting outlives the stream it is used for. It goes back to plain below, or later uses of
  // the operator would write HTML as well.
  ATex::SetTextMode(ATex::kModeHtml);
  std::ostringstream html;
  html << text;
  ATex::SetTextMode(ATex::kModePlain);
  EXPECT_EQ(html.str(), "a&lt;b");
  EXPECT_EQ(ATex::GetTextMode(), ATex::kModePlain);
}

// The numbers are those a host passes in, so each name keeps its value.
TEST(OutputMode, EveryNameHasItsNumberAndOthersAreRefused) {
  const struct {
    ATex::TOutputMode mode;
    int64_t number;
  } table[] = {
      {ATex::kModePlain, 0},
      {ATex::kModeTagged, 1},
      {ATex::kModeHtml, 2},
      {ATex::kModeHtmlLinks, 3},
  };
  // The loop indexes kOutputModes by the size of the table, so differing sizes must stop the test
  // first. A mode added to one and not to the other also fails here.
  ASSERT_EQ(std::size(ATex::kOutputModes), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    EXPECT_EQ(static_cast<int64_t>(table[i].mode), table[i].number);
    // Position and number must agree, because the rendering tests use a mode from this list
    // directly as an array index.
    EXPECT_EQ(ATex::kOutputModes[i], table[i].mode) << i;
    EXPECT_EQ(ATex::OutputModeFromNumber(table[i].number), table[i].mode) << table[i].number;
  }
  // 2^32 + 1 would name kModeTagged if the number were cut to 32 bits.
  for (const int64_t number : {int64_t{-1}, int64_t{4}, int64_t{7}, int64_t{1} << 32, (int64_t{1} << 32) + 1,
                               std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
    EXPECT_EQ(ATex::OutputModeFromNumber(number), std::nullopt) << number;
}

}  // namespace
