/*
 * Builds the texts and places of the scanner's and parser's messages and binds their classes to
 * message groups and numbers. A constructor hands type 5 and its place to AStdUsrMsg, then fills a
 * short text naming the offending item and, in most classes, a longer explanation. Scanner
 * messages get their place as a file and an optional line, while the token form derives it through
 * MakeTokenOrigin. RegisterFrontEndMessageClasses makes the binding from a list kept in a .def
 * file.
 */
#include "VynScript/Parser/FrontEndMessages.h"

#include <memory>
#include <string_view>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "base/FileLocationOf.h"
#include "base/TextPieces.h"

namespace {

// A string_view must not be built from a null pointer, so null becomes empty text here. The
// constructors below rely on this, as their DEFINE lines pass nullptr for names and files.
std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

// Zero is kept as a line. The test has to come before the cast: -1 would otherwise turn into
// 18446744073709551615 and pass for a real line number.
std::optional<uint64_t> MessageLine(int32_t line) {
  if (line < 0) return std::nullopt;
  return static_cast<uint64_t>(line);
}

AUsrIO::MsgOrigin MakeTokenOrigin(const AToken* token) {
  AUsrIO::MsgOrigin origin;
  // Set before the null test, so a null token still gives an origin marked as located, but with no
  // location and no definition place.
  origin.located = true;
  if (!token) return origin;
  // The location is the token's own file and line, and a negative line is left out by MessageLine.
  // The definition fields below take the root file and line instead, which differ from these when
  // the token came out of a macro expansion.
  origin.location = std::make_unique<ATex::FileLocationOf>(token->GetFileName().Str(), MessageLine(token->GetLine()));
  origin.definitionFile = std::string(token->GetRootFileName().Str());
  origin.definitionLine = token->GetRootLine();
  origin.definitionLinePresent = true;
  return origin;
}

// As in the other scanner messages, file and line go to the base as the message's place, while
// name appears only in the text. Swapping the two strings would still compile, since both are
// plain character pointers.
AErrorScanner_FileWasNotFound::AErrorScanner_FileWasNotFound(const char* name, const char* file,
                                                             std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  UpdShortText().AddText("Cannot open file  :  ").Add(ATex::FileNameOf(TextOf(name), std::nullopt));
  UpdDetailText().AddText(
      "The file may not exist, your access permission may be limitted, or it may be locked by another operation or "
      "application (sharing violation).");
}
// The values after the class name follow the constructor's parameters in order: name, file, line.
// A changed parameter list needs the same change in this line, and the constructor must cope with
// these empty values.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_FileWasNotFound, nullptr, nullptr, std::nullopt);

AErrorScanner_IncludeLoop::AErrorScanner_IncludeLoop(const char* name, const char* file, std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  UpdShortText().AddText("Include file loop  :  ").Add(ATex::FileNameOf(TextOf(name), std::nullopt));
  UpdDetailText()
      .AddText("A series of nested include statements return to the same file. ")
      .AddText("This results in an infinite loop during the scanning of the files. ")
      .AddText("The include file that closes the loop is indicated in the message. ");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_IncludeLoop, nullptr, nullptr, std::nullopt);

AErrorScanner_ValueOutOfRange::AErrorScanner_ValueOutOfRange(const char* literal, const char* file,
                                                             std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  // The literal is taken as text and not as a number, so the message can show a value that its
  // type cannot hold.
  UpdShortText().Add(ATex::TokenStringOf(TextOf(literal))).AddText("  :  Value out of range");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_ValueOutOfRange, nullptr, nullptr, std::nullopt);

AErrorScanner_Unexpected::AErrorScanner_Unexpected(const char* text, const char* file, std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  UpdShortText().Add(ATex::TokenStringOf(TextOf(text))).AddText(" :  Unexpected character.");
  UpdDetailText()
      .AddText(
          "This error indicates an VynScript syntax error. It is indicating that VynScript scanner does not have "
          "rules for accepting the character in that place of the code ")
      .AddText("and no other, more particular, error is detected.");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_Unexpected, nullptr, nullptr, std::nullopt);

AErrorScanner_PathDefinitionDoesNotExist::AErrorScanner_PathDefinitionDoesNotExist(const char* name, const char* file,
                                                                                   std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  UpdShortText().Add(ATex::TokenStringOf(TextOf(name))).AddText(" : Path definition does not exist.");
  // This explanation is fixed text: PATHDEFINITION is a sample name, and the name actually looked
  // up appears only in the short text.
  UpdDetailText()
      .AddText("The VynScript scanner is indicating that reference to a non-exisitng path definition was found. ")
      .AddText("For example the following #include-statement")
      .AddText("\n\n")
      .AddText("#include \"<PATHDEFINITION>PathPart2.vyn\" ")
      .AddText("\n\n")
      .AddText("without a previous ")
      .AddText("\n\n")
      .AddText("#path PATHDEFINITION ... ")
      .AddText("\n\n")
      .AddText("will lead to this error. ");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_PathDefinitionDoesNotExist, nullptr, nullptr, std::nullopt);

AErrorScanner_IncludeNestingTooDeep::AErrorScanner_IncludeNestingTooDeep(const char* name, int32_t limit,
                                                                         const char* file, std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  // The wording is "more than" limit, so callers pass the deepest level still allowed, not the one
  // that failed. With a limit of 10 the text reads "more than 10 nested include levels", which
  // fits an include that would open level 11.
  UpdShortText()
      .AddText("Include files nested too deeply  :  ")
      .Add(ATex::FileNameOf(TextOf(name), std::nullopt))
      .AddText(" : more than ")
      .AddInt(limit)
      .AddText(" nested include levels.");
  UpdDetailText()
      .AddText("Include statements may nest files only to a limited depth. ")
      .AddText("The include file that would open one level more is indicated in the message. ");
}
// Here -1 fills the place of the limit, between the null name and the null file.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_IncludeNestingTooDeep, nullptr, -1, nullptr, std::nullopt);

// Two places are involved: file and line become the message's own place, while definitionFile and
// definitionLine are only written into the text. For a name M and a limit of 50 the short text
// says that M's expansion is nested more than 50 levels deep, then on a second line names M again
// with the location of its definition.
AErrorScanner_ExpansionTooDeep::AErrorScanner_ExpansionTooDeep(const char* name, int32_t limit, const char* file,
                                                               std::optional<uint64_t> line, const char* definitionFile,
                                                               std::optional<uint64_t> definitionLine)
    : AStdUsrMsg(5, file, line) {
  UpdShortText()
      .Add(ATex::TokenStringOf(TextOf(name)))
      .AddText(" : Expansion nested more than ")
      .AddInt(limit)
      .AddText(" levels deep.\n  See definition : ")
      .Add(ATex::TokenStringOf(TextOf(name)))
      .AddText(" : ")
      .Add(ATex::FileLocationOf(TextOf(definitionFile), definitionLine));
  UpdDetailText()
      .AddText("The VynScript scanner is indicating that the expansion of a macro or class template reached itself ")
      .AddText("again, directly or through other macros or class templates. Such an expansion would never end. ")
      .AddText("A macro or class template must not be used inside its own definition. ");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_ExpansionTooDeep, nullptr, -1, nullptr, std::nullopt, nullptr, std::nullopt);

// The parameters and layout match AErrorScanner_ExpansionTooDeep, but limit counts replayed tokens
// over all expansions together and not levels. The name is therefore the use that passed the
// total, which need not be the definition that produced most of the tokens.
AErrorScanner_ExpansionTooLarge::AErrorScanner_ExpansionTooLarge(const char* name, int32_t limit, const char* file,
                                                                 std::optional<uint64_t> line,
                                                                 const char* definitionFile,
                                                                 std::optional<uint64_t> definitionLine)
    : AStdUsrMsg(5, file, line) {
  UpdShortText()
      .Add(ATex::TokenStringOf(TextOf(name)))
      .AddText(" : Expansions of the model replay more than ")
      .AddInt(limit)
      .AddText(" tokens.\n  See definition : ")
      .Add(ATex::TokenStringOf(TextOf(name)))
      .AddText(" : ")
      .Add(ATex::FileLocationOf(TextOf(definitionFile), definitionLine));
  UpdDetailText()
      .AddText("The VynScript scanner is indicating that the macros and class templates of the model expand into ")
      .AddText("more tokens in all than one load may hold, usually through definitions that use one another ")
      .AddText("several times over. The use that went past the limit is indicated in the message. ");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_ExpansionTooLarge, nullptr, -1, nullptr, std::nullopt, nullptr, std::nullopt);

AError_TokenExpected::AError_TokenExpected(const AToken* token, const char* expected)
    : AStdUsrMsg(5, MakeTokenOrigin(token)) {
  // The token may be null, as in the DEFINE line below; its text is then shown as empty, and
  // MakeTokenOrigin copes with null as well.
  UpdShortText()
      .Add(ATex::TokenStringOf(token ? token->GetText().Str() : std::string_view()))
      .AddText(" when ")
      .Add(ATex::TokenStringOf(TextOf(expected)))
      .AddText(" was expected");
  UpdDetailText()
      .AddText("This error arise in very particular cases, where VynScript requires a special token,")
      .AddText(" for instance the first object in a main-file must be Main.");
}
OSMIRA_MESSAGE_CLASS_DEFINE(AError_TokenExpected, nullptr, nullptr);

void RegisterFrontEndMessageClasses() {
  ScriptCoreMessageGroups& groups = GetScriptCoreMessageGroups();
// The .def file included next is a list of X(Class, group, number) entries, so X must be defined
// just before it and is dropped right after. An entry X(A, g, 7) becomes
// RegisterMessageClass(A::StaticMessageClass(), groups.g, 7), which means that the group in an
// entry must be the name of a member of ScriptCoreMessageGroups. A new message class is bound here
// only once it has its own entry.
#define X(Class, group, number) RegisterMessageClass(Class::StaticMessageClass(), groups.group, number);
#include "VynScript/Parser/FrontEndMessages.def"
#undef X
}
