#include "console/ConsoleOutput.h"

#include "VynScript/SystemMessages.h"
#include "base/ErrorHook.h"
#include "base/LogStream.h"
#include "base/UsrMsg.h"
#include "console/ScriptApp.h"

namespace IOsmira {

void WriteMessageToLog(const AUsrIO::AUsrMsg& message) {
  LogStream stream(message.GetChannel());
  message.WriteHeader(stream, AUsrIO::GetMessageOutputMode(), 0);
}

void WriteUnknownError(const char* context, const std::string& extra) {
  const ASystemMessages::AError_UnknownError message(CurrentExceptionText(), context, extra.c_str());
  WriteMessageToLog(message);
}

void WriteUnknownError(const char* context, const I2VynObject* object) {
  const std::string name = object ? object->GetCompleteName() : std::string();
  WriteUnknownError(context, name);
}

}  // namespace IOsmira
