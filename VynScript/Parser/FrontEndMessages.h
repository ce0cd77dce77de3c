#pragma once
/// The user messages of the scanner and the parser objects. Each is a message
/// class of its own; build one where the problem is found and Report it. All
/// have type 5 (thrown by Report), so the load stops at the first one.

#include <cstdint>
#include <optional>

#include "base/MessageClass.h"
#include "base/UsrMsg.h"

class AToken;

/// The place a token-form message points to: the token's file and line, and
/// where the macro expansion that made the token started.
AUsrIO::MsgOrigin MakeTokenOrigin(const AToken* token);
/// A scanner line as a message line; none for negative lines.
std::optional<uint64_t> MessageLine(int32_t line);

/// "Cannot open file  :  " and the file.
class AErrorScanner_FileWasNotFound : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_FileWasNotFound(const char* name, const char* file, std::optional<uint64_t> line);
};

/// "Include file loop  :  " and the file that closes the loop.
class AErrorScanner_IncludeLoop : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_IncludeLoop(const char* name, const char* file, std::optional<uint64_t> line);
};

/// A number literal outside the range of its type.
class AErrorScanner_ValueOutOfRange : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_ValueOutOfRange(const char* literal, const char* file, std::optional<uint64_t> line);
};

/// A character (or token) the scanner or a grammar has no rule for.
class AErrorScanner_Unexpected : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_Unexpected(const char* text, const char* file, std::optional<uint64_t> line);
};

/// A file name naming a path definition that does not exist, or malformed.
class AErrorScanner_PathDefinitionDoesNotExist : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_PathDefinitionDoesNotExist(const char* name, const char* file, std::optional<uint64_t> line);
};

/// Include files nested deeper than the scanner allows (SCR.SCN23).
class AErrorScanner_IncludeNestingTooDeep : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_IncludeNestingTooDeep(const char* name, int32_t limit, const char* file, std::optional<uint64_t> line);
};

/// Macro or class-template expansions nested deeper than the preprocessor
/// allows: a definition that reaches itself again (SCR.SCN24).
class AErrorScanner_ExpansionTooDeep : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_ExpansionTooDeep(const char* name, int32_t limit, const char* file, std::optional<uint64_t> line,
                                 const char* definitionFile, std::optional<uint64_t> definitionLine);
};

/// Macro and class-template expansions of one load replaying more tokens in
/// all than the preprocessor allows: definitions that multiply one another
/// would otherwise exhaust memory (SCR.SCN25).
class AErrorScanner_ExpansionTooLarge : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AErrorScanner_ExpansionTooLarge(const char* name, int32_t limit, const char* file, std::optional<uint64_t> line,
                                  const char* definitionFile, std::optional<uint64_t> definitionLine);
};

/// A token whose text is not the one the grammar requires there.
class AError_TokenExpected : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_TokenExpected(const AToken* token, const char* expected);
};

/// Binds the classes of FrontEndMessages.def to their groups and numbers;
/// called by the script library's message registration, in its order.
void RegisterFrontEndMessageClasses();
