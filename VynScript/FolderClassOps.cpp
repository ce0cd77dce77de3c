// Class operations of every object and of folders that print, describe and
// save objects.
#include "VynScript/FolderClassOps.h"

#include <sstream>
#include <string>

#include "VynScript/ClassOperationObject.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/DescriptionPage.h"
#include "VynScript/FileValue.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/ModifiedValues.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/UserEditParser.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "base/LogStream.h"
#include "base/TextObject.h"

namespace {

void OnDescription(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList*, const char*) {
  DoObjectDescriptionOperation(object);
}
void OnDump(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList*, const char*) {
  DoDumpOperation(object);
}
void OnDumpAll(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList*, const char*) {
  DoDumpAllOperation(object);
}
// The declared "limit" argument is not read: the dump starts from 300.
void OnFolderDump(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList*, const char*) {
  DoFolderDumpOperation(object);
}
void OnSaveValues(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  std::string file;
  GetOperationArgument(arguments, 0, nullptr, file);
  DoSaveValuesOperation(object, file.c_str(), context);
}

bool ReadTypedValue(const std::string& text, const VynValue& value, AData& data) {
  std::unique_ptr<AData> read = ReadValueTextArgument(value, text);
  if (!read) return false;
  data.CopyFrom(*read);
  return true;
}

}  // namespace

void DoSaveValuesOperation(VynObject& folder, const char* fileArgument, const char* baseFolder) {
  std::string name = fileArgument ? fileArgument : "";
  if (!name.empty() && baseFolder && *baseFolder && name.front() != '/') name = std::string(baseFolder) + "/" + name;
  if (name.empty()) {
    GetScriptDialogHost().ShowOpenFileDialog(name, "Select file for modified values", false, "vynset", "*.vynset",
                                             "Save Modified Values file", 6,
                                             "VynScript (*.vynset)|*.vynset| All Files (*.*)|*.*||");
  }
  if (name.empty()) {
    LogStream(LogChan::SYSTEM.Info) << "...'Saving values' canceled"
                                    << "\n";
    return;
  }
  VynFileVar* target = NewTempFileVar(name);
  const std::string local(target->GetData()->GetFileName(0).Str());
  try {
    SaveModifiedValues(folder, local.c_str());
  } catch (...) {
    DeleteTempFileVar(target, false);
    throw;
  }
  DeleteTempFileVar(target, true);
}

void DoObjectDescriptionOperation(const VynObject& object) {
  std::ostringstream page;
  WriteDescription(object, page, ATex::kModeTagged);
  GetScriptDialogHost().ShowInfo(page.str(), "Object Description");
}

void RegisterDumpClassOperations() {
  static bool done = false;
  if (done) return;
  done = true;
  // The object model announces its entries without handlers on first use;
  // let that happen first, so that it cannot replace the handlers below.
  VynFolder probe(
      nullptr, ACollectedStr::Get("ClassOperationProbe"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  probe.GetClassOperations();
  static const CDoClassOperationFunction description(OnDescription);
  static const CDoClassOperationFunction dump(OnDump);
  static const CDoClassOperationFunction dumpAll(OnDumpAll);
  static const CDoClassOperationFunction folderDump(OnFolderDump);
  static const CDoClassOperationFunction saveValues(OnSaveValues);
  RegisterClassOperations(
      "VynObject", {MakeClassOperationEntry("Object Description", &description), MakeClassOperationEntry("Dump", &dump),
                    MakeClassOperationEntry("Dump All", &dumpAll)});
  RegisterClassOperations(
      "VynFolder",
      {MakeClassOperationEntry("Save Values", &saveValues, {{"f", "file", "Path of value file", 1, "set-value-file"}}),
       MakeClassOperationEntry("Dump", &folderDump,
                               {{"l", "limit", "Limit maximum number of outputs", 3, "data-file"}})});
  RegisterMainFolderClassOperations();
  SetTypedValueParser(ReadTypedValue);
}
