/*
 * Feeds command lines to CProgramArgParser and checks what it makes of them. The parser matches
 * words against the table kOptions, pairs options with values, converts these to the option's kind
 * and puts what it cannot use into a leftover text. Most tests go through ParseText, which uses a
 * new parser each time and returns the parsed options with the leftover; the others call Parse
 * themselves to set a mode or ask for more of its lists.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/ProgramArgParser.h"

namespace {

using Option = CProgramArgParser::Option;

// The row with null names ends the table. A row's position is the index reported for its option,
// so b has index 6; inserting a row shifts the numbers and counts expected below.
const CProgramArgParser::Spec kOptions[] = {
    {"?", "help", "Help", CProgramArgParser::kFlag, nullptr},
    {"d", "dir", "Sets current directory to 'dirname'.", CProgramArgParser::kText, "dirname"},
    {"m", "macro", "Specifies the macro file.", CProgramArgParser::kText, "macrofile"},
    {"def", "define", "Definitions.", CProgramArgParser::kText, "<identifier>=<value>"},
    {"ni", "noninteractive", "Line one\nline two", CProgramArgParser::kFlag, nullptr},
    {"deb", "debugmode", "Specifies the debug mode to run.", CProgramArgParser::kInt, nullptr},
    {"b", "bool", nullptr, CProgramArgParser::kBool, "onoff"},
    {"r", "real", nullptr, CProgramArgParser::kReal, "x"},
    {nullptr, nullptr, nullptr, 0, nullptr},
};

struct Parsed {
  std::vector<Option> options;
  std::string leftover;
};

// Outputs that are not wanted are passed as null.
Parsed ParseText(const std::string& text) {
  CProgramArgParser parser(kOptions);
  Parsed p;
  parser.Parse(text, nullptr, nullptr, &p.options, nullptr, &p.leftover);
  return p;
}

struct ValueCase {
  const char* text;
  const char* shortName;  // null: nothing parsed
  const char* value;
  const char* assigned;
};

TEST(ProgramArgParser, PairsOptionsWithValues) {
  // The cases also show that quotes are removed from a value but outer braces stay, with nested
  // pairs and blanks inside. A "-" or "}" within a word is ordinary text.
  const ValueCase cases[] = {
      {"-d dir", "d", "dir", ""},
      {"/d dir", "d", "dir", ""},
      {"-d = dir", "d", "dir", ""},  // the equals sign after a short option is dropped
      {"--dir=x", "d", "x", ""},
      {"--dir = x", "d", "x", ""},
      {"--dir x", nullptr, nullptr, nullptr},  // a long option takes its value only after "="
      {"-def A = 1", "def", "A", "1"},
      {"-def A=1", "def", "A", "1"},
      {"-m \"a b.vynmcr\"", "m", "a b.vynmcr", ""},
      {"-d C:\\Models\\x-y}", "d", "C:\\Models\\x-y}", ""},
      {"-dir x", nullptr, nullptr, nullptr},  // -dir is no short name d
      {"-d=x", "d", "x", ""},
      {"-m {a {b} c}", "m", "{a {b} c}", ""},
  };
  for (const ValueCase& c : cases) {
    const Parsed p = ParseText(c.text);
    if (!c.shortName) {
      EXPECT_TRUE(p.options.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(p.options.size(), 1u) << c.text;
    EXPECT_EQ(p.options[0].shortName, c.shortName) << c.text;
    EXPECT_EQ(p.options[0].valueText, c.value) << c.text;
    EXPECT_EQ(p.options[0].assignedText, c.assigned) << c.text;
    EXPECT_TRUE(p.options[0].valid) << c.text;
  }
}

TEST(ProgramArgParser, EscapedTexts) {
  // Three dashes before a quoted text turn on escapes. After \x the hex digits are read as far as
  // they go, so \x41 is "A" but \x41B is one other character.
  const std::pair<const char*, std::string> cases[] = {
      {"-d ---\"a\\tb\"", "a\tb"},        {"-d ---\"\\x41\"", "A"},
      {"-d ---\"\\x41B\"", "\xD0\x9B"},                               // code point 1051 in UTF-8
      {"-d ---\"q\\\"q\\\\\"", "q\"q\\"}, {"-d ---\"a\\zb\"", "ab"},  // an unknown escape drops both characters
      {"-d ---\"\\xD800x\"", "x"},                                    // a surrogate gives nothing
  };
  for (const auto& [text, value] : cases) {
    const Parsed p = ParseText(text);
    ASSERT_EQ(p.options.size(), 1u) << text;
    EXPECT_EQ(p.options[0].valueText, value) << text;
  }
}

TEST(ProgramArgParser, NegativeNumbersMustBeQuoted) {
  // The word -5 looks like an option, so -deb is left without a value and is dropped; the quotes
  // make it a value.
  Parsed p = ParseText("-deb -5");
  EXPECT_TRUE(p.options.empty());
  p = ParseText("-deb \"-5\"");
  ASSERT_EQ(p.options.size(), 1u);
  EXPECT_TRUE(p.options[0].valid);
  EXPECT_EQ(p.options[0].intValue, -5);
  // A value that cannot be converted keeps its option in the list, marked invalid and with the
  // number 0.
  p = ParseText("--debugmode=x");
  ASSERT_EQ(p.options.size(), 1u);
  EXPECT_FALSE(p.options[0].valid);
  EXPECT_EQ(p.options[0].intValue, 0);
}

TEST(ProgramArgParser, NegativeNumberValuesWhenAsked) {
  CProgramArgParser parser(kOptions);
  // With this setting a word that reads as a number after "-" can be a value, also with an
  // exponent or without a digit before the point.
  parser.SetNegativeNumberValues(true);
  std::vector<Option> parsed;
  std::string leftover;
  parser.Parse("-deb -5 -r -2.5e-1 --real=-.5", nullptr, nullptr, &parsed, nullptr, &leftover);
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0].intValue, -5);
  EXPECT_TRUE(parsed[0].valid);
  EXPECT_DOUBLE_EQ(parsed[1].realValue, -0.25);
  EXPECT_DOUBLE_EQ(parsed[2].realValue, -0.5);
  // A flag takes no value, and a word that is no number stays an unknown
  // option: both are dropped as without the setting.
  for (const char* text : {"-ni -3", "-d -x", "-d -2x"}) {
    // Uses the same vector again: Parse clears it first, or the three earlier options would still
    // be there.
    parser.Parse(text, nullptr, nullptr, &parsed, nullptr, &leftover);
    EXPECT_TRUE(parsed.empty()) << text;
    // Takes the word after the blank, for instance "-3" from "-ni -3", and expects to find it in
    // the leftover.
    EXPECT_NE(leftover.find(std::string(text).substr(std::string(text).find(' ') + 1)), std::string::npos) << text;
  }
}

TEST(ProgramArgParser, ConvertsKinds) {
  // A bool is stored in intValue, so true gives 1; "maybe" is neither true nor false and makes its
  // option invalid.
  Parsed p = ParseText("-b true -r 2.5 -b maybe");
  ASSERT_EQ(p.options.size(), 3u);
  EXPECT_EQ(p.options[0].intValue, 1);
  EXPECT_TRUE(p.options[0].valid);
  EXPECT_DOUBLE_EQ(p.options[1].realValue, 2.5);
  EXPECT_FALSE(p.options[2].valid);
  EXPECT_EQ(p.options[2].index, 6);
}

TEST(ProgramArgParser, OptionFollowedByOptionTakesThePendingTextAsValue) {
  const Parsed p = ParseText("-ni -m a.vynmcr -m");
  ASSERT_EQ(p.options.size(), 3u);
  EXPECT_EQ(p.options[0].shortName, "ni");
  // The flag is completed when the next option begins and gets the text read up to then, its own
  // word with a blank before it.
  EXPECT_EQ(p.options[0].valueText, " -ni");
  EXPECT_EQ(p.options[1].valueText, "a.vynmcr");
  EXPECT_EQ(p.options[2].shortName, "m");
  EXPECT_EQ(p.options[2].valueText, "");
  EXPECT_FALSE(p.options[2].valid);  // a text option at the end has no value
}

TEST(ProgramArgParser, UnterminatedTextsGoToTheLeftover) {
  Parsed p = ParseText("-d \"abc");
  // The option stays in the list with an empty value, and the text from the open quote on goes to
  // the leftover.
  EXPECT_TRUE(p.options.size() == 1u && p.options[0].valueText.empty());
  EXPECT_NE(p.leftover.find("\"abc"), std::string::npos);
  p = ParseText("word -d x");
  ASSERT_EQ(p.options.size(), 1u);
  EXPECT_NE(p.leftover.find("word"), std::string::npos);
}

// Words written as options that name none are listed for callers that
// refuse them; plain words, quoted texts and ---words are not options.
TEST(ProgramArgParser, ListsTheOptionsItDoesNotKnow) {
  CProgramArgParser parser(kOptions);
  std::vector<Option> parsed;
  std::string leftover;
  // Filled beforehand to show that Parse empties the list before it adds to it.
  std::vector<std::string> unmatched = {"stale"};
  parser.Parse("-x 1 --nothing=2 -dir y word \"-q\" ---w /zz -deb -5 -d ok", nullptr, nullptr, &parsed, nullptr,
               &leftover, &unmatched);
  // Listed in their order and without a value: "--nothing" has lost its "=2". The -deb before -5
  // is missing because its name is known, although it got no value.
  EXPECT_EQ(unmatched, (std::vector<std::string>{"-x", "--nothing", "-dir", "/zz", "-5"}));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].valueText, "ok");
  EXPECT_NE(leftover.find("--nothing"), std::string::npos);
  // All other outputs may be null, and a line whose options are known leaves the list empty.
  parser.Parse("-d ok", nullptr, nullptr, nullptr, nullptr, nullptr, &unmatched);
  EXPECT_TRUE(unmatched.empty());
}

TEST(ProgramArgParser, PerOptionAndNotGivenLists) {
  CProgramArgParser parser(kOptions);
  std::vector<Option> perOption, parsed, notGiven;
  std::string path, leftover;
  parser.Parse("\"/opt/osmira/osmiracon\" -m a -m b", &path, &perOption, &parsed, &notGiven, &leftover);
  // The program path is returned with its quotes.
  EXPECT_EQ(path, "\"/opt/osmira/osmiracon\"");
  // One entry for each row of the table, in the table's order, whether the option was given or
  // not.
  ASSERT_EQ(perOption.size(), 8u);
  EXPECT_EQ(perOption[2].valueText, "a");  // the first occurrence
  // An empty short name marks a row that was not given; such an entry still reads as valid, so
  // valid alone does not show that an option was used.
  EXPECT_TRUE(perOption[0].shortName.empty());
  EXPECT_TRUE(perOption[0].valid);
  // Seven of the eight options are missing, as both occurrences are -m; the parsed list keeps
  // both.
  EXPECT_EQ(notGiven.size(), 7u);
  EXPECT_EQ(parsed.size(), 2u);
}

TEST(ProgramArgParser, PrintsTheOptionTable) {
  CProgramArgParser parser(kOptions);
  std::ostringstream out;
  parser.PrintOptions(&out, "    ");
  const std::string text = out.str();
  // Compares the start of the text, up to the third option. Names are indented by the given four
  // blanks and descriptions by four more.
  EXPECT_EQ(text.substr(0, text.find("/m")),
            "    /?, -?, --help\n"
            "        Help\n"
            "    /d <dirname>, -d <dirname>, --dir=<dirname>\n"
            "        Sets current directory to 'dirname'.\n"
            "    ");
  // Each line of a description is indented, not just the first.
  EXPECT_NE(text.find("    /ni, -ni, --noninteractive\n        Line one\n        line two\n"), std::string::npos);
  // An option that takes a value but has no name for it shows empty brackets; a flag shows none.
  EXPECT_NE(text.find("    /deb <>, -deb <>, --debugmode=<>\n"), std::string::npos);
  // A null stream is accepted and nothing is printed.
  parser.PrintOptions(nullptr, "");
}

TEST(ProgramArgParserDeath, NameRegisteredTwiceEndsTheProcess) {
  // The block runs in a child process, whose standard error must contain the text. The long names
  // differ, so the repeated short name is enough to end it.
  EXPECT_DEATH(
      {
        CProgramArgParser parser;
        parser.AddOption("d", "dir", nullptr, 1, "x");
        parser.AddOption("d", "other", nullptr, 1, "x");
      },
      "registered twice");
}

}  // namespace
