// Parser objects: path definitions in file names, emission into the output
// list and capture targets, and documentation-comment records.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"

namespace {

class ScriptParser : public ::testing::Test {
 protected:
  void DefinePath(const char* name, const char* value) {
    ADefinitionRecord* path = parser.NewPathRecord(parser.NewToken(261, name, file, 1));
    path->AppendBody(parser.NewToken(260, value, file, 1));
  }
  std::string ShortTextOf(const AUsrIO::AStdUsrMsg& m) { return ATex::ToString(m.GetShortText(), ATex::kModePlain); }

  AVynScriptParser parser;
  ACollectedStr* file = &ACollectedStr::Get("/models/arm/main.vyn");
};

struct ExpansionCase {
  const char* text;
  APathExpansion result;
  const char* expanded;
};

TEST_F(ScriptParser, ExpandPathDefinitions) {
  DefinePath("LIB", "/lib/body");
  DefinePath("SEP", "/lib/body/");
  const ExpansionCase cases[] = {
      {"<LIB>Leg.vyn", kPathExpanded, "/lib/body\\Leg.vyn"},  // one backslash joins value and name
      {"<LIB>/Leg.vyn", kPathExpanded, "/lib/body/Leg.vyn"},
      {"<SEP>/Leg.vyn", kPathExpanded, "/lib/body/Leg.vyn"},  // one separator remains
      {"<SEP>Leg.vyn", kPathExpanded, "/lib/body/Leg.vyn"},
      {"<\"LIB\">x/<y>", kPathExpanded, "/lib/body\\x/<y>"},  // quotes ignored; one expansion only
      {"a/<LIB>", kPathExpanded, "a//lib/body"},
      {"<LIB>", kPathExpanded, "/lib/body"},
      {"<NOPE>x.vyn", kPathUnknown, ""},
      {"x.vyn", kPathPlain, "x.vyn"},
      {"sub//x.vyn", kPathPlain, "sub/x.vyn"},  // separator runs collapse
      {"sub\\\\/x.vyn", kPathPlain, "sub\\x.vyn"},
      {"\\\\server\\x.vyn", kPathPlain, "\\\\server\\x.vyn"},  // a network path stays
      {"/abs.vyn", kPathPlain, "/abs.vyn"},                    // an absolute path
      {"//abs.vyn", kPathPlain, "/abs.vyn"},
      {"\\abs.vyn", kPathMalformed, ""},
      {"", kPathMalformed, ""},
      {"<LIB", kPathMalformed, ""},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    EXPECT_EQ(parser.ExpandPathDefinitions(out, c.text), c.result);
    if (c.result == kPathPlain || c.result == kPathExpanded) {
      EXPECT_EQ(out, c.expanded);
    }
  }
}

TEST_F(ScriptParser, ResolveFileName) {
  DefinePath("LIB", "/lib/body");
  auto resolve = [&](const char* text, const char* from) {
    std::string out;
    parser.ResolveFileName(parser.NewToken(260, text, file, 4), ACollectedStr::Get(from), out);
    return out;
  };
  EXPECT_EQ(resolve("Leg.vyn", "/models/arm/main.vyn"), "/models/arm/Leg.vyn");
  EXPECT_EQ(resolve("./x/../Leg.vyn", "/models/arm/main.vyn"), "/models/arm/Leg.vyn");
  EXPECT_EQ(resolve("..\\shared\\Leg.vyn", "/models/arm/main.vyn"), "/models/shared/Leg.vyn");
  EXPECT_EQ(resolve("<LIB>Leg.vyn", "/models/arm/main.vyn"), "/lib/body/Leg.vyn");
  // From the virtual definitions file, relative to the current folder.
  EXPECT_EQ(resolve("Leg.vyn", kVirtualDefinitionsFileName), "Leg.vyn");
  try {
    resolve("<NOPE>Leg.vyn", "/models/arm/main.vyn");
    FAIL() << "no message thrown";
  } catch (const AUsrIO::AStdUsrMsg& m) {
    EXPECT_EQ(ShortTextOf(m), "'<NOPE>Leg.vyn' : Path definition does not exist.");
    EXPECT_EQ(m.GetFileLocation()->GetLine(), 4u);
  }
  // An absolute name stands for itself, as a load's built-in paths need.
  EXPECT_EQ(resolve("/abs/x.vyn", "/models/arm/main.vyn"), "/abs/x.vyn");
  EXPECT_EQ(resolve("/abs/x.vyn", kVirtualDefinitionsFileName), "/abs/x.vyn");
  EXPECT_THROW(resolve("\\abs.vyn", "/models/arm/main.vyn"), AUsrIO::AStdUsrMsg);
}

std::vector<std::string> TextsFrom(const AToken* t) {
  std::vector<std::string> texts;
  ForEachOutputToken(t, [&](const AToken& token) { texts.emplace_back(token.CStr()); });
  return texts;
}

TEST_F(ScriptParser, EmitsAFreshTokenItselfAndCopiesAnyOther) {
  // A scanned token goes in itself, as its own stream copy: its own root,
  // with an empty file name where it had none.
  AToken* scanned = parser.NewToken(261, "a", file, 4);
  AToken* emitted = parser.EmitCopy(scanned);
  EXPECT_EQ(emitted, scanned);
  EXPECT_EQ(emitted->GetSequenceNumber(), 0);
  EXPECT_EQ(emitted->GetOrigin(), nullptr);
  EXPECT_EQ(emitted->GetRootFileName().Str(), file->Str());
  EXPECT_EQ(emitted->GetRootLine(), 4);
  AToken* fileless = parser.EmitCopy(parser.NewToken(260, "s", nullptr, 5));
  ASSERT_NE(fileless->GetFile(), nullptr);
  EXPECT_TRUE(fileless->GetFileName().IsEmpty());

  // Emitted once already, or not this parser's: a stream copy.
  AToken* again = parser.EmitCopy(scanned);
  EXPECT_NE(again, scanned);
  EXPECT_EQ(again->GetOrigin(), scanned);
  EXPECT_EQ(again->GetSequenceNumber(), 2);
  AToken outside(261, "x", file, 9);
  AToken* copied = parser.EmitCopy(&outside);
  EXPECT_NE(copied, &outside);
  EXPECT_EQ(outside.GetSequenceNumber(), -1);
  EXPECT_EQ(TextsFrom(parser.GetOutputHead()), (std::vector<std::string>{"a", "s", "a", "x"}));

  // A relocated copy of a stored token leads back to the definition.
  AToken* relocated = parser.CopyTokenAt(emitted, &ACollectedStr::Get("use.vyn"), 30);
  AToken* replayed = parser.EmitCopy(relocated);
  EXPECT_EQ(replayed, relocated);
  EXPECT_STREQ(replayed->GetFileName().CStr(), "use.vyn");
  EXPECT_EQ(replayed->GetRootFileName().Str(), file->Str());
  EXPECT_EQ(replayed->GetRootLine(), 4);
}

// A comma scanned right after a number on the number's line goes in as the
// number's following comma: numbered, its slot given back for the next token.
// Any other comma stays a token of its own.
TEST_F(ScriptParser, CommaAfterANumberOnItsLineHasNoTokenOfItsOwn) {
  struct Case {
    const char* name;
    int32_t beforeCode;  // the token emitted before the comma, on line 3
    int32_t commaLine;
    bool capturing;
    bool copied;  // the comma is a relocated copy of a stored one
    bool folded;
  };
  const Case cases[] = {
      {"integer", 258, 3, false, false, true},       {"float", 259, 3, false, false, true},
      {"name", 261, 3, false, false, false},         {"next line", 258, 4, false, false, false},
      {"into a macro", 258, 3, true, false, false},  {"expanded", 258, 3, false, true, false},
      {"second comma", ',', 3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AVynScriptParser p;
    ADefinitionRecord* record = p.NewDefineRecord(p.NewToken(261, "M", file, 1));
    AToken* stored = p.NewToken(',', ",", file, 1);
    // "7," holds its comma already: a second comma finds it taken.
    AToken* before = c.beforeCode == 261   ? p.EmitCopy(p.NewToken(261, "a", file, 3))
                     : c.beforeCode == ',' ? p.EmitInteger(p.NewToken(258, "7", file, 3))
                                           : p.EmitCopy(p.NewToken(c.beforeCode, "1", file, 3));
    if (c.beforeCode == ',') {
      EXPECT_EQ(p.EmitCharacter(p.NewToken(',', ",", file, 3)), before);
    }
    const int32_t taken = before->GetSequenceNumber() + (c.beforeCode == ',' ? 1 : 0);
    if (c.capturing) p.PushCapture(record);
    AToken* comma = c.copied ? p.CopyTokenAt(stored, file, c.commaLine) : p.NewToken(',', ",", file, c.commaLine);
    AToken* answered = p.EmitCharacter(comma);
    if (c.capturing) p.PopCapture();
    AToken* after = p.EmitCopy(p.NewToken(261, "z", file, 5));
    EXPECT_EQ(before->HasFollowingComma(), c.folded || c.beforeCode == ',');
    EXPECT_EQ(answered, c.folded ? before : comma);
    // The next token takes the folded comma's slot; the numbering goes on
    // as if it had a token (a captured comma is numbered too).
    EXPECT_EQ(after == comma, c.folded);
    EXPECT_EQ(after->GetSequenceNumber(), taken + 2);
  }
}

// Emits the first numbers of a list, each with its comma on line 2, that
// stay tokens of their own: 1, 2, ... 15.
void EmitListHead(AScriptParser& p, ACollectedStr* file) {
  for (int k = 1; k <= 15; ++k) {
    AToken* number = p.EmitInteger(p.NewToken(258, std::to_string(k).c_str(), file, 2));
    EXPECT_EQ(number->GetCode(), 258);
    p.EmitCharacter(p.NewToken(',', ",", file, 2));
  }
}

// What the output reads as: place, code, text, file, line and value.
std::vector<std::string> ReadOutput(const AScriptParser& p) {
  std::vector<std::string> read;
  ForEachOutputToken(p.GetOutputHead(), [&](const AToken& t) {
    std::string value;
    if (t.GetCode() == kTokInteger) value = " " + std::to_string(t.GetIntValue());
    if (t.GetCode() == kTokFloat) value = " " + std::to_string(t.GetFloatValue());
    read.push_back(std::to_string(t.GetSequenceNumber()) + " " + std::to_string(t.GetCode()) + " " + t.CStr() + " " +
                   t.GetFileName().CStr() + ":" + std::to_string(t.GetLine()) + value +
                   (t.GetOrigin() ? " copied" : "") + (t.GetRootLine() == t.GetLine() ? "" : " other root"));
  });
  return read;
}

// From the sixteenth number of a list on, the numbers that follow a number
// and its comma, on its line or later ones of the same file, go into one run
// token: each of them and of their commas gives its slot back. Read out, they
// are the tokens the scanner made, with their places, numbering and values.
// A number that goes into a macro, or comes from another file, stays a token
// of its own.
TEST_F(ScriptParser, NumbersAfterANumberAndItsCommaShareOneRunToken) {
  AVynScriptParser p;
  ACollectedStr* other = &ACollectedStr::Get("/models/arm/other.vyn");
  ADefinitionRecord* record = p.NewDefineRecord(p.NewToken(261, "M", file, 1));
  EmitListHead(p, file);
  AToken* run = p.EmitFloat(p.NewToken(259, "2.5", file, 2));
  p.EmitCharacter(p.NewToken(',', ",", file, 2));
  EXPECT_EQ(p.EmitInteger(p.NewToken(258, "3", file, 3)), run);
  EXPECT_EQ(p.EmitCharacter(p.NewToken(',', ",", file, 3)), run);
  // Numbers and commas given back leave the next token the slot after the run.
  AToken* captured = p.NewToken(258, "4", file, 3);
  EXPECT_EQ(captured, run + 1);
  p.PushCapture(record);
  p.EmitInteger(captured);
  p.PopCapture();
  p.EmitCharacter(p.NewToken(',', ",", file, 3));
  AToken* elsewhere = p.EmitInteger(p.NewToken(258, "5", other, 1));
  p.EmitCharacter(p.NewToken('}', "}", other, 1));

  ASSERT_EQ(run->GetCode(), kTokNumberRun);
  EXPECT_EQ(record->bodyFirst, captured);
  EXPECT_NE(elsewhere, run);
  const std::string main = file->CStr();
  const std::string second = other->CStr();
  std::vector<std::string> expected;
  for (int k = 1; k <= 15; ++k) {
    const std::string n = std::to_string(k);
    expected.push_back(std::to_string(2 * k - 2) + " 258 " + n + " " + main + ":2 " + n);
    expected.push_back(std::to_string(2 * k - 1) + " 44 , " + main + ":2");
  }
  const std::vector<std::string> tail = {
      "30 259 2.5 " + main + ":2 2.500000",
      "31 44 , " + main + ":2",
      "32 258 3 " + main + ":3 3",
      "33 44 , " + main + ":3",
      // "4" went into the macro, numbered as it was emitted.
      "35 44 , " + main + ":3",
      "36 258 5 " + second + ":1 5",
      "37 125 } " + second + ":1",
  };
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadOutput(p), expected);
}

// A token numbered between them (one a directive's discard took) keeps a
// number and its comma, or the next number, apart: read out, every token has
// its own place in the stream.
TEST_F(ScriptParser, ATokenNumberedInBetweenEndsARun) {
  for (const bool beforeComma : {true, false}) {
    SCOPED_TRACE(beforeComma ? "before the comma" : "before the number");
    AVynScriptParser p;
    EmitListHead(p, file);
    const AToken* run = p.EmitInteger(p.NewToken(258, "2", file, 2));
    const auto dropped = [&] {
      p.PushCapture(nullptr);
      p.EmitCopy(p.NewToken(261, "X", file, 2));
      p.PopCapture();
    };
    if (beforeComma) dropped();
    p.EmitCharacter(p.NewToken(',', ",", file, 2));
    if (!beforeComma) dropped();
    const AToken* three = p.EmitInteger(p.NewToken(258, "3", file, 2));
    EXPECT_EQ(run->GetCode(), kTokNumberRun);
    EXPECT_NE(three, run);
    std::vector<std::string> read = ReadOutput(p);
    read.erase(read.begin(), read.begin() + 30);
    const std::string main = file->CStr();
    const std::vector<std::string> expected =
        beforeComma ? std::vector<std::string>{"30 258 2 " + main + ":2 2", "32 44 , " + main + ":2",
                                               "33 258 3 " + main + ":2 3"}
                    : std::vector<std::string>{"30 258 2 " + main + ":2 2", "31 44 , " + main + ":2",
                                               "33 258 3 " + main + ":2 3"};
    EXPECT_EQ(read, expected);
  }
}

// A run keeps its numbers in chunks that grow and then stay at one size:
// every number reads back as it went in, across the chunk boundaries, with
// the line it was written on and its place in the stream.
TEST_F(ScriptParser, NumberRunReadsBackEveryNumberAcrossItsChunks) {
  ANumberRun run(file, 40);
  constexpr uint32_t kCount = 300000;  // past the doubling chunks into the fixed ones
  const char* texts[] = {"0", "1", "2", "3", "4", "5", "6"};
  for (uint32_t i = 0; i < kCount; ++i) {
    const bool integer = i % 3 != 0;
    AToken number(integer ? kTokInteger : kTokFloat, texts[i % 7], file, static_cast<int32_t>(2 + i / 1000));
    if (integer)
      number.SetIntValue(static_cast<int32_t>(i));
    else
      number.SetFloatValue(i + 0.5);
    run.Append(number);
  }
  run.SetTrailingComma();
  ASSERT_EQ(run.Size(), kCount);
  EXPECT_EQ(run.GetLastSequenceNumber(), 40 + 2 * static_cast<int32_t>(kCount - 1) + 1);
  for (uint32_t i : {0u, 15u, 16u, 47u, 48u, 999u, 1000u, 131055u, 131056u, 262127u, 262128u, 262129u, 299999u}) {
    SCOPED_TRACE(i);
    AToken token;
    run.MakeToken(i, token);
    EXPECT_EQ(token.GetCode(), i % 3 != 0 ? kTokInteger : kTokFloat);
    if (i % 3 != 0)
      EXPECT_EQ(token.GetIntValue(), static_cast<int32_t>(i));
    else
      EXPECT_EQ(token.GetFloatValue(), i + 0.5);
    EXPECT_STREQ(token.CStr(), texts[i % 7]);
    EXPECT_EQ(token.GetLine(), static_cast<int32_t>(2 + i / 1000));
    EXPECT_EQ(token.GetSequenceNumber(), 40 + 2 * static_cast<int32_t>(i));
    EXPECT_EQ(token.GetOrigin(), nullptr);
    EXPECT_EQ(run.GetToken(i)->GetIntValue(), token.GetIntValue());
  }
}

// A newline the preprocessor drops gives its slot back; one that went into
// the output, or is no longer the newest, keeps it.
TEST_F(ScriptParser, DroppedNewestTokenGivesItsSlotBack) {
  AToken* newline = parser.NewToken('\n', "\n", file, 2);
  parser.DropNewestToken(newline);
  AToken* next = parser.NewToken(261, "a", file, 2);
  EXPECT_EQ(next, newline);
  parser.EmitCopy(next);
  parser.DropNewestToken(next);
  EXPECT_NE(parser.NewToken(261, "b", file, 2), next);
  AToken* older = parser.NewToken('\n', "\n", file, 3);
  AToken* newest = parser.NewToken(261, "c", file, 3);
  parser.DropNewestToken(older);
  EXPECT_NE(parser.NewToken(261, "d", file, 3), newest);
  EXPECT_STREQ(newest->CStr(), "c");
}

TEST_F(ScriptParser, TokensOfManyBlocksStayPutAndAreFoundAsOwn) {
  std::vector<AToken*> made;
  for (int i = 0; i < 100000; ++i) made.push_back(parser.NewToken(258, "1", file, i));
  for (int i = 0; i < 100000; i += 9973) {
    EXPECT_EQ(made[static_cast<size_t>(i)]->GetLine(), i);
    EXPECT_EQ(parser.EmitCopy(made[static_cast<size_t>(i)]), made[static_cast<size_t>(i)]);
  }
}

TEST_F(ScriptParser, CapturesAndDiscards) {
  ADefinitionRecord* record = parser.NewDefineRecord(parser.NewToken(261, "M", file, 1));
  parser.EmitCopy(parser.NewToken(261, "a", file, 1));
  parser.PushCapture(record);
  parser.EmitCopy(parser.NewToken(261, "in", file, 1));
  parser.PushCapture(nullptr);
  AToken* dropped = parser.EmitCopy(parser.NewToken(261, "name", file, 1));
  parser.PopCapture();
  parser.PopCapture();
  AToken* last = parser.EmitCopy(parser.NewToken(261, "b", file, 1));
  EXPECT_EQ(TextsFrom(parser.GetOutputHead()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(TextsFrom(record->bodyFirst), (std::vector<std::string>{"in"}));
  EXPECT_EQ(parser.GetLastDiscardedToken(), dropped);
  EXPECT_EQ(last->GetSequenceNumber(), 3);  // every emission is numbered

  // The read cursor: none, then the head, then along, staying on the last.
  parser.ResetOutputCursor();
  EXPECT_EQ(parser.GetOutputEnd(), nullptr);
  parser.NextOutputToken();
  EXPECT_STREQ(parser.GetOutputEnd()->CStr(), "a");
  parser.NextOutputToken();
  parser.NextOutputToken();
  EXPECT_EQ(parser.GetOutputEnd(), last);
}

TEST_F(ScriptParser, IntegerOutOfRangeIsEmittedThenReported) {
  const AToken* big = parser.NewToken(258, "2147483648", file, 7);
  try {
    parser.EmitInteger(big);
    FAIL() << "no message thrown";
  } catch (const AUsrIO::AStdUsrMsg& m) {
    EXPECT_EQ(ShortTextOf(m), "'2147483648'  :  Value out of range");
    EXPECT_EQ(m.GetFileLocation()->GetLine(), 7u);
  }
  ASSERT_NE(parser.GetOutputHead(), nullptr);
  EXPECT_EQ(parser.GetOutputHead()->GetIntValue(), 2147483647);
  EXPECT_EQ(parser.EmitInteger(parser.NewToken(258, "-12", file, 7))->GetIntValue(), -12);
  EXPECT_EQ(parser.EmitFloat(parser.NewToken(259, "2.5e1", file, 7))->GetFloatValue(), 25.0);
  EXPECT_THROW(parser.EmitFloat(parser.NewToken(259, "1e999", file, 7)), AUsrIO::AStdUsrMsg);
}

// Emitted numbers take exactly strtod's value, and its range report, for
// every kind of text the number patterns produce.
TEST_F(ScriptParser, EmittedFloatsAgreeWithStrtod) {
  const char* const texts[] = {"0.1",
                               "2.5e1",
                               ".75",
                               "5.",
                               "1.25E-3",
                               "123456789012345678901234567890.5",
                               "2.2250738585072014e-308",
                               "4.9e-324",
                               "1e-310",
                               "1e-400",
                               "1.7976931348623157e308",
                               "1e309",
                               "0.000",
                               "9007199254740993.0"};
  for (const char* text : texts) {
    errno = 0;
    const double expected = std::strtod(text, nullptr);
    const bool expectedRange = errno == ERANGE;
    bool reported = false;
    double value = 0;
    try {
      value = parser.EmitFloat(parser.NewToken(259, text, file, 3))->GetFloatValue();
    } catch (const AUsrIO::AStdUsrMsg& m) {
      reported = true;
      EXPECT_EQ(ShortTextOf(m), "'" + std::string(text) + "'  :  Value out of range");
    }
    EXPECT_EQ(reported, expectedRange) << text;
    if (!reported) {
      EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
  }
}

TEST_F(ScriptParser, EmitCharacterAcceptsPrintableAndNewline) {
  EXPECT_NO_THROW(parser.EmitCharacter(parser.NewToken('\n', "\n", file, 2)));
  EXPECT_NO_THROW(parser.EmitCharacter(parser.NewToken('+', "+", file, 2)));
  try {
    parser.EmitCharacter(parser.NewToken('\r', "\r", file, 2));
    FAIL() << "no message thrown";
  } catch (const AUsrIO::AStdUsrMsg& m) {
    EXPECT_EQ(ShortTextOf(m), "'character : 0xd' :  Unexpected character.");
  }
}

TEST_F(ScriptParser, TemplateDocumentationMovesToClosingSemicolon) {
  ADocCommentRecord record{"doc", 1, file, 0, nullptr};
  AToken* keyword = parser.NewToken(kTokClassTemplate, "#class_template", file, 1);
  keyword->InsertComments(&record);
  parser.EmitCopy(keyword);
  parser.EmitCopy(parser.NewToken('=', "=", file, 1));
  AToken* inner = parser.EmitCopy(parser.NewToken(';', ";", file, 2));  // closes the "="
  AToken* closing = parser.EmitCopy(parser.NewToken(';', ";", file, 3));
  EXPECT_EQ(inner->GetFirstComment(), nullptr);
  ASSERT_NE(closing->GetFirstComment(), nullptr);
  EXPECT_EQ(closing->GetFirstComment()->text, "doc");
}

TEST_F(ScriptParser, DocCommentRecords) {
  parser.UpdScannerInput().Set("/// first\n///  second\nx", file, 1);
  EXPECT_EQ(parser.MakeDocComment(parser.NewToken(261, "x", file, 1)), nullptr);  // empty buffer
  parser.EmitCopy(parser.NewToken(261, "before", file, 1));
  parser.EmitCopy(parser.NewToken(261, "last", file, 1));
  while (parser.ScanToken() == kTokPrefixDocLine) parser.AppendCommentText();
  EXPECT_EQ(parser.GetCommentBuffer(), " first\n  second\n");
  const ADocCommentRecord* record = parser.MakeDocComment(parser.GetCurrentToken());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text, " first\n  second\n");
  EXPECT_EQ(record->orderKey, 1);  // sequence number of the last token emitted
  EXPECT_EQ(record->line, 3);
  EXPECT_TRUE(parser.GetCommentBuffer().empty());
}

TEST_F(ScriptParser, LeadingNewlinesOfACommentAreDropped) {
  parser.UpdScannerInput().Set("/**\n\nbody*/", file, 1);
  EXPECT_EQ(parser.ScanToken(), kTokPrefixDocBlock);
  parser.AppendCommentText();
  const ADocCommentRecord* record = parser.MakeDocComment(parser.GetCurrentToken());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text, "body");
  EXPECT_EQ(record->orderKey, 0);  // nothing emitted yet
}

TEST_F(ScriptParser, TokensStayInPlaceWhileTheStoreGrows) {
  // Enough tokens to fill the growing blocks and several of the largest.
  std::vector<AToken*> made;
  for (int i = 0; i < 150000; ++i) made.push_back(parser.NewToken(258, std::to_string(i).c_str(), file, i));
  for (int i = 0; i < 150000; i += 7) {
    ASSERT_EQ(made[i]->GetLine(), i);
    ASSERT_EQ(made[i]->GetText().Str(), std::to_string(i));
  }
}

TEST_F(ScriptParser, StoredTokensOpenNoDeclaration) {
  // A "=" captured into a macro must not take the documentation of the scope.
  AToken* open = parser.EmitCopy(parser.NewToken('=', "=", file, 1));
  ADefinitionRecord* macro = parser.NewDefineRecord(parser.NewToken(261, "M", file, 1));
  parser.PushCapture(macro);
  parser.EmitCopy(parser.NewToken('=', "=", file, 2));
  parser.PopCapture();
  EXPECT_EQ(parser.GetOpenDeclaration(), open);
  // A class template's body does follow its declarations.
  ADefinitionRecord* tmpl = parser.NewRecord(kDefinitionTemplate, parser.NewToken(261, "T", file, 1));
  parser.PushCapture(tmpl);
  AToken* inner = parser.EmitCopy(parser.NewToken('=', "=", file, 3));
  EXPECT_EQ(parser.GetOpenDeclaration(), inner);
  parser.EmitCopy(parser.NewToken(';', ";", file, 3));
  parser.PopCapture();
  EXPECT_EQ(parser.GetOpenDeclaration(), open);
}

}  // namespace
