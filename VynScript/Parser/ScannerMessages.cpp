/*
 * Builds the short and detail texts of the scanner's messages. The rows of ScannerMessages.def are
 * read twice here: first as text constants in the unnamed namespace, then, through the MSG_FILE
 * macros, as the constructors of the table-made classes. Three classes whose short texts fit none
 * of those row shapes are written out at the end and use the constants. Every constructor hands
 * type, file and line to AStdUsrMsg, then adds the short text's pieces in reading order and the
 * detail texts after them.
 */
#include "VynScript/Parser/ScannerMessages.h"

#include <initializer_list>
#include <string_view>

#include "base/FileLocationOf.h"
#include "base/TextPieces.h"

namespace {

// The constants have to exist before the code below, since DocCommentErrorText and the handwritten
// constructors refer to them by name.
#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/Parser/ScannerMessages.def"

// Building a string_view from a null pointer is undefined, and callers may leave out a name or
// file, so null becomes an empty view here.
std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Appends the texts in list order. A row without detail texts expands to an empty list, which adds
// nothing.
void AddTexts(ATex::TextObjectArray& text, std::initializer_list<const char*> texts) {
  for (const char* t : texts) text.AddText(t);
}

// Kind 3, for example, gives kDocCommentPostfixAlone, while 0 or 5 gives null. The caller has to
// cope with that null, as the kind is not checked earlier.
const char* DocCommentErrorText(int32_t kind) {
  switch (kind) {
    case AErrorScanner_DocCommentError::kMalformed:
      return kDocCommentMalformed;
    case AErrorScanner_DocCommentError::kPrefixNotFollowed:
      return kDocCommentPrefixAlone;
    case AErrorScanner_DocCommentError::kPostfixNotFollowing:
      return kDocCommentPostfixAlone;
    case AErrorScanner_DocCommentError::kInsideDefine:
      return kDocCommentInDefine;
    default:
      return nullptr;
  }
}

}  // namespace

// The arguments after Class in the DEFINE line match the constructor's parameters one for one; a
// parameter added here needs its counterpart there, in the header's macro too.
#define MSG_FILE(Class, type, shortText, ...)                                                   \
  Class::Class(const char* file, std::optional<uint64_t> line) : AStdUsrMsg(type, file, line) { \
    UpdShortText().AddText(shortText);                                                          \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                   \
  }                                                                                             \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, std::nullopt);
// The token comes before the row's fixed text, so shortText has to read as the continuation of a
// name.
#define MSG_FILE_TOKEN(Class, type, shortText, ...)                                                               \
  Class::Class(const char* text, const char* file, std::optional<uint64_t> line) : AStdUsrMsg(type, file, line) { \
    UpdShortText().Add(ATex::TokenStringOf(TextOf(text))).AddText(shortText);                                     \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                                     \
  }                                                                                                               \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, std::nullopt);
// Here the caller picks the message type at run time. The row's prototypeType never reaches the
// constructor body; it only fills the last argument of the DEFINE line.
#define MSG_FILE_TOKEN_TYPED(Class, prototypeType, shortText, ...)                             \
  Class::Class(const char* text, const char* file, std::optional<uint64_t> line, int32_t type) \
      : AStdUsrMsg(type, file, line) {                                                         \
    UpdShortText().Add(ATex::TokenStringOf(TextOf(text))).AddText(shortText);                  \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                  \
  }                                                                                            \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, std::nullopt, prototypeType);
// Two places are involved: file and line locate the message itself, while definitionFile and
// definitionLine appear only inside the short text. The pieces read name, shortText,
// definitionName, " : ", location.
#define MSG_FILE_DEFINITION(Class, shortText, ...)                                                           \
  Class::Class(const char* name, const char* file, std::optional<uint64_t> line, const char* definitionName, \
               const char* definitionFile, std::optional<uint64_t> definitionLine)                           \
      : AStdUsrMsg(5, file, line) {                                                                          \
    UpdShortText()                                                                                           \
        .Add(ATex::TokenStringOf(TextOf(name)))                                                              \
        .AddText(shortText)                                                                                  \
        .Add(ATex::TokenStringOf(TextOf(definitionName)))                                                    \
        .AddText(" : ")                                                                                      \
        .Add(ATex::FileLocationOf(TextOf(definitionFile), definitionLine));                                  \
    AddTexts(UpdDetailText(), {__VA_ARGS__});                                                                \
  }                                                                                                          \
  OSMIRA_MESSAGE_CLASS_DEFINE(Class, nullptr, nullptr, std::nullopt, nullptr, nullptr, std::nullopt);
#include "VynScript/Parser/ScannerMessages.def"

AErrorScanner_DocCommentError::AErrorScanner_DocCommentError(int32_t kind, const char* file,
                                                             std::optional<uint64_t> line)
    : AStdUsrMsg(5, file, line) {
  // An unknown kind passes null as the description, together with the name kDocCommentErrorKind.
  UpdShortText()
      .AddText(kDocCommentError)
      .Add(ATex::MessageStringAsToken(DocCommentErrorText(kind), kDocCommentErrorKind));
  UpdDetailText().AddText(kDocCommentDetail);
}
// 0 is none of the four kinds, so a message built with these arguments takes the default branch of
// DocCommentErrorText.
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_DocCommentError, 0, nullptr, std::nullopt);

AErrorScanner_DefineRedefinition::AErrorScanner_DefineRedefinition(const char* identifier, const char* file,
                                                                   std::optional<uint64_t> line,
                                                                   const char* earlierFile,
                                                                   std::optional<uint64_t> earlierLine)
    : AStdUsrMsg(5, file, line) {
  // The message is located at the new definition; the earlier one is named only by this last
  // piece.
  UpdShortText()
      .Add(ATex::TokenStringOf(TextOf(identifier)))
      .AddText(kDefineRedefinition)
      .Add(ATex::FileLocationOf(TextOf(earlierFile), earlierLine));
  AddTexts(UpdDetailText(), {kDefineRedefinitionDetail1, kDefineRedefinitionDetail2, kDefineRedefinitionDetail3});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_DefineRedefinition, nullptr, nullptr, std::nullopt, nullptr, std::nullopt);

AErrorScanner_DefineUsesGlobalSymbol::AErrorScanner_DefineUsesGlobalSymbol(const char* identifier, const char* file,
                                                                           std::optional<uint64_t> line,
                                                                           const ATex::TextObject* globalObjectName)
    : AStdUsrMsg(3, file, line) {
  UpdShortText()
      .Add(ATex::TokenStringOf(TextOf(identifier)))
      .AddText(kDefineUsesGlobalSymbol)
      .AddText(kConflictingObject);
  // Both branches add exactly one piece, because the sentence goes on with kGlobalInaccessible and
  // would have a gap without it.
  if (globalObjectName)
    UpdShortText().Add(globalObjectName);
  else
    UpdShortText().Add(ATex::TextObject1Token("ObjectName"));
  UpdShortText().AddText(kGlobalInaccessible);
  AddTexts(UpdDetailText(),
           {kDefineUsesGlobalSymbolDetail1, kDefineUsesGlobalSymbolDetail2, kDefineUsesGlobalSymbolDetail3,
            kDefineUsesGlobalSymbolDetail4, kDefineUsesGlobalSymbolDetail5});
}
OSMIRA_MESSAGE_CLASS_DEFINE(AErrorScanner_DefineUsesGlobalSymbol, nullptr, nullptr, std::nullopt, nullptr);
