#include "VynScript/FileMessages.h"

#include "VynScript/FileValue.h"
#include "VynScript/MessageParts.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynValue.h"
#include "base/FileLocationOf.h"

namespace {

#define MSG_TEXT(id, text) constexpr const char* id = text;
#include "VynScript/FileMessages.def"

int32_t TypeOf(bool noThrow) { return noThrow ? 4 : 5; }

// The message is placed at the object's definition; its short text starts
// with the file, not with the object's name.
AUsrIO::MsgOrigin FileOrigin(const VynObject* object) {
  if (object == nullptr) return {};
  AUsrIO::MsgOrigin origin = MakeOwnerOrigin(object);
  origin.prefix.reset();
  return origin;
}

}  // namespace

AErrorInFile::AErrorInFile(const VynObject* object, const char* explanation, uint64_t line, int32_t type,
                           uint64_t column)
    : AStdUsrMsg(type, FileOrigin(object)) {
  BuildText(FindFileName(object), explanation, line, column);
}

AErrorInFile::AErrorInFile(const VynValue* value, const char* explanation, uint64_t line, bool noThrow, uint64_t column)
    : AStdUsrMsg(TypeOf(noThrow), FileOrigin(value)) {
  BuildText(FindFileName(value), explanation, line, column);
}

AErrorInFile::AErrorInFile(const VynValue* value, const char* explanation, uint64_t line, int32_t type, uint64_t column)
    : AErrorInFile(static_cast<const VynObject*>(value), explanation, line, type, column) {}

AErrorInFile::AErrorInFile(const char* fileName, const char* explanation, uint64_t line, bool noThrow, uint64_t column)
    : AStdUsrMsg(TypeOf(noThrow)) {
  BuildText(fileName != nullptr ? fileName : kPrototypeFileName, explanation, line, column);
}

std::string AErrorInFile::FindFileName(const VynObject* object) {
  // Read without materialising: a message must not fill a temporary copy.
  const AFileData* data = FindFileValueData(object);
  if (data == nullptr || data->GetNumberOfElements() != 1) return kPrototypeFileName;
  return std::string(data->At(0).completeLocalPath.Str());
}

void AErrorInFile::BuildText(const std::string& fileName, const char* explanation, uint64_t line, uint64_t column) {
  UpdShortText()
      .AddText(kProblemWithFile)
      .Add(ATex::FileLocationOf(fileName, line, column, ""))
      .AddText(kFileSeparator)
      .Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationKind));
  AddTexts(UpdDetailText(), {kFileDetail1, kFileDetail2, kFileDetail3, kFileDetail4});
}

OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFile, static_cast<const char*>(nullptr), nullptr, 0, true);

AErrorInFile_ShellExec::AErrorInFile_ShellExec(const VynObject* object, const char* errorText, const char* arguments,
                                               const char* workingDirectory)
    : AStdUsrMsg(4, FileOrigin(object)) {
  UpdShortText()
      .AddText(kShellExecFailed)
      .Add(ATex::MessageStringAsToken(errorText, kShellErrorKind))
      .AddText(kLineEnd)
      .AddText(kCommandLabel);
  const AFileData* data = FindFileValueData(object);
  if (data != nullptr && data->GetNumberOfElements() > 0)
    UpdShortText().Add(ATex::FileNameOf(data->At(0).completeLocalPath.Str(), std::nullopt));
  UpdShortText()
      .AddText(kBlank)
      .Add(ATex::MessageStringAsToken(arguments, kArgumentKind))
      .AddText(kLineEnd)
      .AddText(kWorkingDirectoryLabel)
      .Add(ATex::FileNameOf(workingDirectory != nullptr ? workingDirectory : "", std::nullopt))
      .AddText(kLineEnd);
  AddTexts(UpdDetailText(), {kShellExecDetail1, kShellExecDetail2});
}

OSMIRA_MESSAGE_CLASS_DEFINE(AErrorInFile_ShellExec, nullptr, nullptr, nullptr, nullptr);

AWarningInFile_DeprecatedFormat::AWarningInFile_DeprecatedFormat(const VynObject* object, const char* extension,
                                                                 const char* explanation)
    : AStdUsrMsg(3, FileOrigin(object)) {
  UpdShortText()
      .AddText(kDeprecatedFormat)
      .Add(ATex::MessageStringAsToken(extension, kExtensionKind))
      .AddText(kFileSeparator)
      .Add(ATex::MessageStringAsToken(explanation, kAdditionalExplanationMessageKind));
  AddTexts(UpdDetailText(), {kDeprecatedDetail1, kDeprecatedDetail2, kLineEnd, kLineEnd, kDeprecatedDetail3});
}

OSMIRA_MESSAGE_CLASS_DEFINE(AWarningInFile_DeprecatedFormat, nullptr, nullptr, nullptr);
