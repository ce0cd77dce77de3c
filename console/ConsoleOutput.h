#pragma once
/// How the worker tells the user about failures it contains: user messages
/// are written to their own log channel (never thrown), other failures
/// become the unknown-error message naming the activity.

#include <string>

namespace AUsrIO {
class AUsrMsg;
}

namespace IOsmira {

class I2VynObject;

/// Writes the message's header to its channel at its level, whatever its type.
void WriteMessageToLog(const AUsrIO::AUsrMsg& message);
/// Inside a handler: writes the unknown-error message built from the failure
/// being handled, for the activity (context) and an extra text.
void WriteUnknownError(const char* context, const std::string& extra);
/// The same, naming an object as the extra.
void WriteUnknownError(const char* context, const I2VynObject* object);

}  // namespace IOsmira
