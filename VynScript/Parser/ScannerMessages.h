#pragma once
/// The scanner and preprocessor messages besides those of FrontEndMessages.h:
/// wrong "#include", "#define", "#path" and "#undef" statements, macros and
/// class templates called with wrong arguments, and misplaced documentation
/// comments. Every class is located at the file and line where the problem
/// was met and starts its short text with its own pieces; the texts are rows
/// of ScannerMessages.def, the groups and numbers rows of FrontEndMessages.def.

#include <cstdint>
#include <optional>

#include "base/MessageClass.h"
#include "base/UsrMsg.h"

namespace ATex {
class TextObject;
}

// One class per row of ScannerMessages.def; all texts may be null.
#define MSG_FILE(Class, type, shortText, ...)              \
  class Class : public AUsrIO::AStdUsrMsg {                \
    OSMIRA_MESSAGE_CLASS()                                 \
   public:                                                 \
    Class(const char* file, std::optional<uint64_t> line); \
  };
#define MSG_FILE_TOKEN(Class, type, shortText, ...)                          \
  class Class : public AUsrIO::AStdUsrMsg {                                  \
    OSMIRA_MESSAGE_CLASS()                                                   \
   public:                                                                   \
    Class(const char* text, const char* file, std::optional<uint64_t> line); \
  };
#define MSG_FILE_TOKEN_TYPED(Class, prototypeType, shortText, ...)                         \
  class Class : public AUsrIO::AStdUsrMsg {                                                \
    OSMIRA_MESSAGE_CLASS()                                                                 \
   public:                                                                                 \
    Class(const char* text, const char* file, std::optional<uint64_t> line, int32_t type); \
  };
#define MSG_FILE_DEFINITION(Class, shortText, ...)                                                      \
  class Class : public AUsrIO::AStdUsrMsg {                                                             \
    OSMIRA_MESSAGE_CLASS()                                                                              \
   public:                                                                                              \
    Class(const char* name, const char* file, std::optional<uint64_t> line, const char* definitionName, \
          const char* definitionFile, std::optional<uint64_t> definitionLine);                          \
  };
#include "VynScript/Parser/ScannerMessages.def"

/// A documentation comment in a place where none may stand; the kind says
/// which rule it breaks (one of the constants below).
class AErrorScanner_DocCommentError : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  static constexpr int32_t kMalformed = 1;
  static constexpr int32_t kPrefixNotFollowed = 2;
  static constexpr int32_t kPostfixNotFollowing = 3;
  static constexpr int32_t kInsideDefine = 4;

  /// Any other kind leaves the description missing.
  AErrorScanner_DocCommentError(int32_t kind, const char* file, std::optional<uint64_t> line);
};

/// A "#define" of an identifier that is defined already; names the place of
/// the earlier definition.
class AErrorScanner_DefineRedefinition : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_DefineRedefinition(const char* identifier, const char* file, std::optional<uint64_t> line,
                                   const char* earlierFile, std::optional<uint64_t> earlierLine);
};

/// A warning (type 3): a "#define" or "#path" hides the global object of the
/// same name. The caller names the global object with its complete-name
/// piece, since the front end does not know script objects.
class AErrorScanner_DefineUsesGlobalSymbol : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  /// Without a name piece the place of the name shows its kind, "ObjectName".
  AErrorScanner_DefineUsesGlobalSymbol(const char* identifier, const char* file, std::optional<uint64_t> line,
                                       const ATex::TextObject* globalObjectName);
};
