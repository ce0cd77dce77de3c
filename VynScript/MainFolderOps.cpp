// The model root's class operations and the loading of value files.
#include "VynScript/MainFolderOps.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/LoadHooks.h"
#include "VynScript/ModifiedValues.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/Parser/ModifiedValueLoader.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "base/LogStream.h"
#include "base/LogSystem.h"

namespace fs = std::filesystem;

bool AskToLoadModifiedValues(VynFolder& modelRoot);

namespace {

const AModelFileSource* gFileSource = nullptr;

// The model root's own files: its main file and the files it included.
class AMainFolderFiles : public AModelFileSource {
 public:
  std::string GetMainFile() const override {
    const VynMainFolder* main = Root();
    return main && main->GetMainFileName() ? main->GetMainFileName() : "";
  }
  std::vector<std::string> GetIncludedFiles() const override {
    const VynMainFolder* main = Root();
    if (!main || main->GetModelFiles().empty()) return {};
    return {main->GetModelFiles().begin() + 1, main->GetModelFiles().end()};
  }
  bool AddProjectFiles(std::vector<SendToFileRecord>& records) const override {
    const VynMainFolder* main = Root();
    const VynSystemFolder* project = main ? main->GetActiveProject() : nullptr;
    return project != nullptr && project->CollectSendToFiles(records);
  }

 private:
  static const VynMainFolder* Root() { return dynamic_cast<const VynMainFolder*>(GetModelRoot()); }
};

const AModelFileSource* FileSource() {
  static const AMainFolderFiles kMainFolderFiles;
  return gFileSource ? gFileSource : &kMainFolderFiles;
}

// What the load offers and the close writes.
class AMainFolderValuesFile : public AModifiedValuesFile {
 public:
  bool OfferLoad(VynMainFolder& main) override { return AskToLoadModifiedValues(main); }
  void Load(VynMainFolder& main) override { LoadValuesFile(main, ""); }
  void Save(VynMainFolder& main) override { SaveModifiedValues(main, nullptr); }
};

// Backslashes become "/", the path becomes absolute and loses "." and ".."
// segments, so that equal files compare equal and the common folder is found.
std::string NormalisePath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return path;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  return absolute.lexically_normal().generic_string();
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// File values of the tree: a folder's members before the folder itself.
void CollectFileValueFiles(VynObject& object, std::vector<SendToFileRecord>& records) {
  if (object.IsFolder()) {
    for (VynObject* member : static_cast<VynFolder&>(object).GetMembers()) CollectFileValueFiles(*member, records);
  }
  VynValue* value = AsVynValue(&object);
  const auto* data = value ? dynamic_cast<const AFileData*>(value->GetData()) : nullptr;
  if (!data) return;
  for (int i = 0; i < data->GetNumberOfElements(); ++i) {
    const std::string path(data->GetCompletePath(i).Str());
    if (!path.empty())
      records.push_back({path, std::string(data->GetReference(i).Str()), {}, SendToFileRecord::kFileValue, {}});
  }
}

// The longest folder (ending in "/") that holds every record.
std::string CommonFolder(const std::vector<SendToFileRecord>& records) {
  if (records.empty()) return "";
  std::string prefix = records.front().sourcePath;
  prefix.erase(prefix.find_last_of('/') + 1);
  for (const SendToFileRecord& record : records) {
    while (!prefix.empty() && record.sourcePath.compare(0, prefix.size(), prefix) != 0) {
      prefix.pop_back();
      const size_t slash = prefix.find_last_of('/');
      prefix.erase(slash == std::string::npos ? 0 : slash + 1);
    }
  }
  return prefix;
}

std::vector<std::string> SplitComponents(const std::string& text) {
  std::vector<std::string> components;
  std::string current;
  for (char c : text) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(current);
  return components;
}

void WriteMessageToLog(const AUsrIO::AStdUsrMsg& message) {
  LogStream log(message.GetChannel());
  message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
}

// Values that may be set in the tree: a folder before its members, each
// folder's members from the last to the first.
void CollectValuesOfTree(VynObject& object, std::vector<VynValue*>& values) {
  if (VynValue* value = AsVynValue(&object)) values.push_back(value);
  if (!object.IsFolder()) return;
  const std::vector<VynObject*>& members = static_cast<VynFolder&>(object).GetMembers();
  for (auto it = members.rbegin(); it != members.rend(); ++it) CollectValuesOfTree(**it, values);
}

// A failed load keeps what it set before the failure: the log says which
// values of the file were set and which were not.
void ReportPartialLoad(const std::string& path, const std::vector<VynValue*>& pending, size_t applied, bool parsed) {
  if (!parsed) {
    Log(LogChan::SYSTEM.Error, "...No values from '%s' were applied\n", path.c_str());
    return;
  }
  std::string names;
  for (size_t i = applied; i < pending.size(); ++i) names += (i > applied ? ", " : "") + GetCompleteName(pending[i]);
  Log(LogChan::SYSTEM.Error, "...%zu of %zu values from '%s' were applied; not applied: %s\n", applied, pending.size(),
      path.c_str(), names.c_str());
}

bool LoadValueFileBody(VynFolder& modelRoot, const std::string& path) {
  Log(LogChan::SYSTEM.Info, "Loading and overriding values from : '%s' ...\n", path.c_str());
  bool parsed = false;
  std::vector<VynValue*> pending;
  size_t applied = 0;
  try {
    VynScriptValueInitLoader loader(&modelRoot, GetGlobalRoot(), nullptr, 1);
    loader.LoadFile(path);
    // The last assignment of a value in the file is the one in force.
    std::map<VynValue*, AExpression3Gen*> assigned;
    for (const AValueAssignment& assignment : loader.GetAssignments())
      assigned[assignment.value] = assignment.expression;
    std::vector<VynValue*> values;
    CollectValuesOfTree(modelRoot, values);
    for (VynValue* value : values)
      if (assigned.count(value)) pending.push_back(value);
    parsed = true;
    for (; applied < pending.size(); ++applied) pending[applied]->ApplyLoadedValue(assigned[pending[applied]]);
  } catch (const AUsrIO::AStdUsrMsg& message) {
    WriteMessageToLog(message);
    ReportPartialLoad(path, pending, applied, parsed);
    return false;
  } catch (...) {
    ReportPartialLoad(path, pending, applied, parsed);
    throw;
  }
  Log(LogChan::SYSTEM.Info, "...Values updated\n");
  return true;
}

bool RunValueFileLoad(VynFolder& modelRoot, const std::string& path) {
  if (GetScriptDialogHost().GetDebugMode() == 1) return LoadValueFileBody(modelRoot, path);
  try {
    return LoadValueFileBody(modelRoot, path);
  } catch (const std::exception& failure) {
    ASystemMessages::AError_UnknownError message(failure.what(), "Value-file load controller", "");
    WriteMessageToLog(message);
  } catch (...) {
    ASystemMessages::AError_UnknownError message("unknown exception", "Value-file load controller", "");
    WriteMessageToLog(message);
  }
  LogLine(LogChan::VYNSCRIPT.Error, "Value-file file invalid.");
  return false;
}

VynFolder* AsFolder(VynObject& object, const ACollectedStr& operation) {
  auto* folder = dynamic_cast<VynFolder*>(&object);
  if (!folder) ThrowWrongClass(operation);
  return folder;
}

void OnSendTo(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
              const char* context) {
  std::string destination;
  GetOperationArgument(arguments, 0, nullptr, destination);
  DoSendToOperation(*AsFolder(object, name), destination, context);
}
void OnLoadValues(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  std::string file;
  GetOperationArgument(arguments, 0, nullptr, file);
  DoLoadValuesOperation(*AsFolder(object, name), file, context);
}
void OnResetValues(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList*, const char*) {
  DoResetValuesOperation(*AsFolder(object, name));
}
void OnUpdateValues(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList*, const char*) {
  DoUpdateValuesOperation(*AsFolder(object, name));
}

// A relative argument refers to the folder of the macro file that gave it.
std::string Resolved(const std::string& argument, const char* baseFolder) {
  if (argument.empty() || !baseFolder || !*baseFolder || argument.front() == '/') return argument;
  return std::string(baseFolder) + "/" + argument;
}

}  // namespace

void SetModelFileSource(const AModelFileSource* source) { gFileSource = source; }

std::vector<SendToFileRecord> CollectSendToFiles(VynFolder& modelRoot) {
  std::vector<SendToFileRecord> records;
  const AModelFileSource* source = FileSource();
  if (!source->AddProjectFiles(records)) {
    const std::string main = source->GetMainFile();
    if (!main.empty()) {
      records.push_back({main, LeafOf(main), {}, SendToFileRecord::kMainFile, {}});
      const fs::path mainFolder = fs::path(NormalisePath(main)).parent_path();
      // A relative include name refers to the main file's folder.
      for (const std::string& include : source->GetIncludedFiles()) {
        const std::string absolute = NormalisePath((mainFolder / include).string());
        records.push_back({absolute, absolute, {}, SendToFileRecord::kIncludedFile, {}});
      }
    }
    CollectFileValueFiles(modelRoot, records);
  }
  std::vector<SendToFileRecord> unique;
  for (SendToFileRecord& record : records) {
    record.sourcePath = NormalisePath(record.sourcePath);
    bool seen = false;
    for (const SendToFileRecord& kept : unique) seen = seen || kept.sourcePath == record.sourcePath;
    if (!seen) unique.push_back(std::move(record));
  }
  const std::string prefix = CommonFolder(unique);
  for (SendToFileRecord& record : unique) {
    record.relativeText = record.sourcePath.substr(prefix.size());
    record.folderComponents = SplitComponents(record.relativeText);
  }
  return unique;
}

void CopySendToFiles(const std::vector<SendToFileRecord>& records, const std::string& destination) {
  const fs::path root = fs::path(NormalisePath(destination));
  std::string mainTarget;
  for (const SendToFileRecord& record : records) {
    const fs::path target = (root / record.relativeText).lexically_normal();
    const fs::path inside = target.lexically_relative(root);
    LogStream line(LogChan::SYSTEM.Info);
    line << "Copying file : " << record.sourcePath << "  ->  " << target.generic_string();
    if (record.relativeText.empty() || inside.empty() || *inside.begin() == "..") {
      line << " - failed (target outside the destination folder)\n";
      AErrorInFile(record.sourcePath.c_str(), "Target outside the destination folder", 0, true).Report();
      continue;
    }
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    error.clear();
    fs::copy_file(record.sourcePath, target, fs::copy_options::overwrite_existing, error);
    if (!error) {
      line << " - finished\n";
      if (record.kind == SendToFileRecord::kMainFile) mainTarget = target.generic_string();
      continue;
    }
    std::string text = error.message().substr(0, 255);
    for (char& c : text)
      if (c == '\n') c = ' ';
    std::erase(text, '\r');
    Log(LogChan::SYSTEM.Error, " - failed (%s)\n", text.c_str());
    AErrorInFile(record.sourcePath.c_str(), text.c_str(), 0, true).Report();
  }
  if (!mainTarget.empty()) Log(LogChan::SYSTEM.Info, "\nThe main file of the copy is %s\n", mainTarget.c_str());
}

bool LoadValuesFile(VynFolder& modelRoot, const std::string& fileName) {
  const std::string name = fileName.empty() ? GetDefaultValueFileName() : fileName;
  if (name.empty()) return false;
  return RunValueFileLoad(modelRoot, name);
}

void ResetAllValues(VynFolder& modelRoot) {
  std::vector<VynValue*> values;
  CollectValuesOfTree(modelRoot, values);
  for (VynValue* value : values)
    if (value->IsModified()) value->RestoreKeptCopy();
}

bool AskToLoadModifiedValues(VynFolder& /*modelRoot*/) {
  AScriptDialogHost& host = GetScriptDialogHost();
  // A run without a user never waits for an answer.
  if (host.IsNonInteractive()) return false;
  const std::string name = GetDefaultValueFileName();
  if (name.empty()) return false;
  const std::string question =
      "Project information in the model associates a file of modified values from a "
      "previous session\nFile: " +
      name + "\n\nDo you want to load these values ?\n";
  return host.ShowMessageBox(question, kBoxYesNo) == kAnswerYes;
}

void OfferModifiedValues(VynFolder& modelRoot) {
  if (!AskToLoadModifiedValues(modelRoot)) return;
  LoadValuesFile(modelRoot, "");
  modelRoot.UpdateExpressions();
}

void DoSendToOperation(VynFolder& modelRoot, const std::string& destination, const char* baseFolder) {
  Log(LogChan::SYSTEM.Info, "%s :  Send model to ...\n", GetCompleteName(&modelRoot).c_str());
  std::string folder = Resolved(destination, baseFolder);
  if (folder.empty()) GetScriptDialogHost().ShowFolderDialog("Select 'Send to' destination directory", folder);
  if (folder.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...'Send to' canceled");
    return;
  }
  CopySendToFiles(CollectSendToFiles(modelRoot), folder);
  LogLine(LogChan::SYSTEM.Info, "...'Send model to' finished.");
}

void DoLoadValuesOperation(VynFolder& modelRoot, const std::string& fileName, const char* baseFolder) {
  std::string name = Resolved(fileName, baseFolder);
  if (name.empty()) {
    GetScriptDialogHost().ShowOpenFileDialog(name, "Select file for modified values", true, "vynset", "*.vynset",
                                             "Load Modified Values file", 6,
                                             "VynScript (*.vynset)|*.vynset| All Files (*.*)|*.*||");
  }
  if (name.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...'Loading values' canceled");
    return;
  }
  VynFileVar* file = NewTempFileVar(name);
  const std::string local(file->GetData()->GetFileName(0).Str());
  LoadValuesFile(modelRoot, local);
  DeleteTempFileVar(file, false);
}

void DoResetValuesOperation(VynFolder& modelRoot) {
  if (GetScriptDialogHost().ShowMessageBox("Do you want to reset all edited values?", kBoxOkCancel) != kAnswerOk)
    return;
  ResetAllValues(modelRoot);
}

void DoUpdateValuesOperation(VynFolder& modelRoot) {
  Log(LogChan::SYSTEM.Info, "Updating expressions...\n");
  modelRoot.UpdateExpressions();
  Log(LogChan::SYSTEM.Info, "...Finished updating expressions\n");
}

void RegisterMainFolderClassOperations() {
  static AMainFolderValuesFile valuesFile;
  VynMainFolder::SetModifiedValuesFile(&valuesFile);
  static const CDoClassOperationFunction sendTo(OnSendTo);
  static const CDoClassOperationFunction loadValues(OnLoadValues);
  static const CDoClassOperationFunction resetValues(OnResetValues);
  static const CDoClassOperationFunction updateValues(OnUpdateValues);
  RegisterClassOperations(
      "VynMainFolder",
      {MakeClassOperationEntry("Send to", &sendTo, {{"s", "sendTodir", "Destination directory", 1, "<dir-name>"}}),
       MakeClassOperationEntry("Load Values", &loadValues, {{"f", "file", "Path of value file", 1, "set-value-file"}}),
       MakeClassOperationEntry("Reset Values", &resetValues), MakeClassOperationEntry("Update Values", &updateValues)});
}
