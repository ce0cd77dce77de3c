#pragma once
/// Messages of group SYS: problems not tied to one piece of script text (an
/// unexpected failure caught by the application) and the use of deprecated
/// features.

#include <cstdint>
#include <optional>
#include <string>

#include "base/MessageClass.h"

class VynObject;
class VynObjectGeneral;

namespace ASystemMessages {

/// SYS1, type 5: an exception no specific handler took. The error text is
/// the caught exception's text (CurrentExceptionText); without one the
/// message says "Unknown error". The module text names the activity.
class AError_UnknownError : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_UnknownError(const std::optional<std::string>& errorText, const char* moduleText, const char* additionalText);
  /// Names the class of the object the activity worked on instead.
  AError_UnknownError(const std::optional<std::string>& errorText, const char* moduleText,
                      const VynObjectGeneral* object);

 private:
  void AddDetail();
};

/// SYS2: something outdated was read; the caller gives the type (3 where it
/// is raised), the reading module and an advice text.
class AError_DeprecatedMessage : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_DeprecatedMessage(const char* moduleText, const char* additionalText, int32_t type);
  /// A notice about a deprecated object: the owner prefix and the text.
  AError_DeprecatedMessage(const VynObject* object, const char* text, int32_t type);

 protected:
  /// The base of the object-bound deprecation messages: the owner prefix and
  /// the deprecation detail; the derived class appends its short text.
  AError_DeprecatedMessage(int32_t type, const VynObject* object);
  /// The plain base with the deprecation detail only (a prototype with no
  /// owner prefix).
  explicit AError_DeprecatedMessage(int32_t type);
};

/// SYS3: an object of a class kept only for compatibility.
class AError_DeprecatedClass : public AError_DeprecatedMessage {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_DeprecatedClass(const VynObject* object, const char* additionalText, int32_t type);
  /// Selects the plain base: the catalogue's prototype has no owner prefix.
  struct PlainBase {};
  AError_DeprecatedClass(PlainBase, int32_t type);

 private:
  void AddShortText(const VynObject* object, const char* additionalText);
};

/// SYS4: a member whose attributes mark it as deprecated.
class AError_DeprecatedObject : public AError_DeprecatedMessage {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_DeprecatedObject(const VynObject* object, const char* additionalText, int32_t type);
};

/// SYS5: a reference whose target is marked deprecated; names the target.
class AError_DeprecatedRefObjectTarget : public AError_DeprecatedMessage {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_DeprecatedRefObjectTarget(const VynObject* reference, const char* additionalText, int32_t type);
};

/// SYS6: a changed usage; no code raises it, only its prototype is listed.
class AError_ChangedUsage : public AError_DeprecatedMessage {
  OSMIRA_MESSAGE_CLASS()
 public:
  AError_ChangedUsage(const VynObject* object, const char* additionalText, int32_t type);
};

/// Binds the classes of SystemMessages.def to group SYS and their numbers,
/// in the table's order; called by the script library's message registration.
void RegisterSystemMessageClasses();

}  // namespace ASystemMessages
