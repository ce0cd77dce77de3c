#pragma once
/// Messages of group SYS: problems not tied to one piece of script text (an
/// unexpected failure caught by the application) and the use of deprecated
/// features.

#include <cstdint>
#include <optional>
#include <string>

#include "base/MessageClass.h"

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
};

/// Binds the classes of SystemMessages.def to group SYS and their numbers,
/// in the table's order; called by the script library's message registration.
void RegisterSystemMessageClasses();

}  // namespace ASystemMessages
