// The writer of modified-values files.
#include "VynScript/ModifiedValues.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "VynScript/FileMessages.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/DataText.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/ValueIterator.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynMainFolder.h"
#include "VynScript/VynValue.h"
#include "base/FileWrite.h"
#include "base/LogSystem.h"
#include "base/StrUtil.h"

namespace {

AValueFileQuery& DefaultQuery() {
  static AValueFileQuery query;
  return query;
}

// The folder part of the name, after a root name "\\" and "/" both separate.
void CreateFolderOf(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

// A string or file element is written between quotes as it is, so a text
// with a quote, a tab or a line break would not read back as it was.
bool CanBeWritten(const VynValue& value) {
  const AData* data = value.GetData();
  if (!data || (data->GetTypeCode() != kAStringDataCode && data->GetTypeCode() != kAFileDataCode)) return true;
  for (int32_t i = 0; i < data->GetNumberOfElements(); ++i) {
    std::string text;
    data->ElementToString(text, i, nullptr, true);
    if (text.size() < 2 || !CanQuoteText(std::string_view(text).substr(1, text.size() - 2))) return false;
  }
  return true;
}

constexpr const char* kNotWritable =
    "Value not saved: a string element holds a double quote, a tab or a line break, which a value file cannot "
    "hold.";

}  // namespace

void SetDefaultValueFileQuery(AValueFileQuery query) { DefaultQuery() = std::move(query); }

std::string GetDefaultValueFileName() {
  if (DefaultQuery()) return DefaultQuery()();
  auto* main = dynamic_cast<VynMainFolder*>(GetModelRoot());
  const char* name = main ? main->GetValueInitFileName() : nullptr;
  return name ? name : "";
}

size_t CountModifiedValues(VynObject& object) {
  size_t count = 0;
  for (VynValue* value : ValuesOf{&object})
    if (value->IsModified()) ++count;
  return count;
}

void SaveModifiedValues(VynObject& object, const char* fileName) {
  std::string name = fileName ? fileName : "";
  if (name.empty()) name = GetDefaultValueFileName();
  if (name.empty()) return;
  Log(LogChan::SYSTEM.Info, "Saving modified values to '%s'\n", name.c_str());
  CreateFolderOf(name);
  std::string contents;
  const AObjectPrintOptions options = AObjectPrintOptions::ModifiedValuesPreset();
  for (VynValue* value : ValuesOf{&object}) {
    if (!value->IsModified()) continue;
    if (!CanBeWritten(*value)) {
      VynErrorInObject_IncompleteCppCodedError(value, kNotWritable, 3).Report();
      continue;
    }
    std::ostringstream text;
    value->PrintValue(text, 0, options, 1);
    contents += StrUtil::Format("%s = %s;\n", GetCompleteName(value).c_str(), text.str().c_str());
  }
  // Written beside the old file and renamed over it: a full disk leaves the
  // old values file as it was.
  if (const std::optional<std::string> failure = ReplaceFileContents(name, contents)) {
    const std::string explanation = "File could not be written (" + *failure + "); an existing file is left as it was";
    AErrorInFile(name.c_str(), explanation.c_str(), 0, true).Report();
  }
}

void SaveModifiedValuesOnClose(VynFolder& modelRoot) {
  if (CountModifiedValues(modelRoot) == 0) return;
  if (GetDefaultValueFileName().empty()) return;
  LogLine(LogChan::SYSTEM.Info, "\nSaving modified values...");
  SaveModifiedValues(modelRoot, nullptr);
}
