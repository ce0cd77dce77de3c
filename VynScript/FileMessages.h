#pragma once
/// The file messages (group FILE): the general error about a file, the
/// failure of a shell execution and the warning about a deprecated file
/// format. Texts, group and numbers are rows of FileMessages.def.

#include <cstdint>
#include <string>

#include "base/MessageClass.h"
#include "base/UsrMsg.h"

class VynObject;
class VynValue;

/// A problem with a file; the explanation says which. The line (0: none) and
/// the column (0: none) follow the file name when the line is above 0.
class AErrorInFile : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()

 public:
  /// Of the given type. A file value with exactly one element names that
  /// element's complete local path; any other object names "FileName".
  AErrorInFile(const VynObject* object, const char* explanation, uint64_t line, int32_t type, uint64_t column = 0);
  /// Type 4 (printed) with noThrow, else 5 (thrown); the file as above.
  AErrorInFile(const VynValue* value, const char* explanation, uint64_t line, bool noThrow, uint64_t column = 0);
  /// The object form for a value, so that a value with a type is no
  /// ambiguous call.
  AErrorInFile(const VynValue* value, const char* explanation, uint64_t line, int32_t type, uint64_t column = 0);
  /// Type 4 with noThrow, else 5; names fileName, or "FileName" when null.
  AErrorInFile(const char* fileName, const char* explanation, uint64_t line, bool noThrow, uint64_t column = 0);

  /// The file an object's messages name: see the object forms above.
  static std::string FindFileName(const VynObject* object);

 private:
  void BuildText(const std::string& fileName, const char* explanation, uint64_t line, uint64_t column);
};

/// A shell execution that failed to start its command (type 4). The command
/// is element 0 of the object's file data; the object is a file value with
/// at least one element, or null.
class AErrorInFile_ShellExec : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()

 public:
  AErrorInFile_ShellExec(const VynObject* object, const char* errorText, const char* arguments,
                         const char* workingDirectory);
};

/// A file in a format that is deprecated for its use (type 3).
class AWarningInFile_DeprecatedFormat : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()

 public:
  AWarningInFile_DeprecatedFormat(const VynObject* object, const char* extension, const char* explanation);
};
