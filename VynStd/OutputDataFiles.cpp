// "Save data" and "Load data": the layout is chosen by the user (saving) or by
// the file (loading); the layouts themselves are in ObjectTree*.
#include "VynStd/OutputDataFiles.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileMessages.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/SystemMessages.h"
#include "VynStd/ObjectTreeFlat.h"
#include "VynStd/ObjectTreeTree.h"
#include "VynStd/ObjectTreeTreeDeprecated.h"
#include "VynStd/OutputFolder.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

namespace {

constexpr const char* kFilter = "VynData (*.vyndata.h5)|*.vyndata.h5|All Files (*.*)|*.*||";
constexpr const char* kExtension = "vyndata.h5";
constexpr const char* kEnding = ".vyndata.h5";
constexpr const char* kDeprecatedLayout =
    "The format of .vyndata.h5 has been redesigned. This file's format is deprecated. Please save the data with the "
    "new format.";

void Line(const std::string& text) { LogLine(LogChan::SYSTEM.Info, text); }

[[noreturn]] void ThrowFileError(const std::string& path, const std::string& text) {
  AErrorInFile message(path.c_str(), text.c_str(), 0, false);
  message.Raise();
}

void WarnFile(const std::string& path, const char* text) { AErrorInFile(path.c_str(), text, 0, true).Report(); }

bool HasEnding(const std::string& path) {
  const std::string ending(kEnding);
  return path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

void ElapsedLine(std::chrono::steady_clock::time_point start) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::ostringstream text;
  text << "Elapsed Time :" << static_cast<double>(ms.count()) * 0.001;
  Line(text.str());
}

int32_t ChooseType(const std::string& typeText) {
  if (typeText == "Flat") return 0;
  if (typeText == "Deep") return 1;
  if (!typeText.empty()) return -1;
  int32_t index = -1;
  std::string current;
  GetScriptDialogHost().ShowComboBoxDialog("Choose Save File's Type", {"Flat structure", "Deep structure"}, current,
                                           index);
  return index == 0 || index == 1 ? index : -1;
}

void OnSaveData(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments, const char* context) {
  std::string path;
  std::string typeText;
  GetOperationArgument(arguments, 0, context, path);
  GetOperationArgument(arguments, 1, nullptr, typeText);
  auto* folder = dynamic_cast<VynOutputFolder*>(&object);
  if (!folder) ThrowWrongClass(ACollectedStr::Get("Save data"));
  SaveOutputData(*folder, path, typeText);
}

void OnLoadData(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments, const char* context) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  auto* folder = dynamic_cast<VynOutputFolder*>(&object);
  if (!folder) ThrowWrongClass(ACollectedStr::Get("Load data"));
  LoadOutputData(*folder, path);
}

// The layout object a file type asks for; throws for an unknown or empty one.
std::unique_ptr<CHDF_VynObject> LayoutForFile(VynOutputFolder& folder, const std::string& path) {
  const std::string type = CHDF_VynObject::ReadFileType(path);
  if (type == "Tree") return std::make_unique<CHDF_VynObject_VynDataTree>(&folder);
  if (type == "Flat") return std::make_unique<CHDF_VynObject_VynDataFlat>(&folder);
  if (type == "TreeDeprecated") {
    auto layout = std::make_unique<CHDF_VynObject_VynDataTree_Deprecated>(&folder);
    ASystemMessages::AError_DeprecatedMessage(path.c_str(), kDeprecatedLayout, 3).Report();
    return layout;
  }
  if (!type.empty())
    ThrowFileError(path, "File format is not right, please make sure you are loading a .vyndata.h5 file.");
  ThrowFileError(path, "The file could not be opened for reading.");
}

}  // namespace

void SaveOutputData(VynOutputFolder& folder, std::string path, const std::string& typeText) {
  Line(GetCompleteName(&folder) + " :  " + "Saving output data file...");
  const int32_t type = ChooseType(typeText);
  if (type == -1) {
    Line("...saving canceled");
    return;
  }
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, "Saving output data file...", false, kExtension, "",
                                             "Saving output data file...", 6, kFilter);
  if (path.empty()) {
    Line("...saving canceled");
    return;
  }
  if (!HasEnding(path)) {
    WarnFile(path, "File extension is not right.\n  Extension '.vyndata.h5' will be added to specified file name.");
    path += kEnding;
  }
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CHDF_VynObject> layout;
  if (type == 0)
    layout = std::make_unique<CHDF_VynObject_VynDataFlat>(&folder);
  else
    layout = std::make_unique<CHDF_VynObject_VynDataTree>(&folder);
  if (layout->Save(path)) {
    Line("...saving succeed.");
    ElapsedLine(start);
    return;
  }
  Line("... saving finished, but getting warning from HDF write.");
  ThrowFileError(path, layout->GetErrorText());
}

void LoadOutputData(VynOutputFolder& folder, std::string path) {
  Line(GetCompleteName(&folder) + " :  " + "Loading output data file...");
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, "Loading output data file...", true, kExtension, "*.vyndata.h5",
                                             "Loading output data file...", 4, kFilter);
  if (path.empty()) {
    Line("...loading canceled");
    return;
  }
  if (!HasEnding(path)) {
    WarnFile(path,
             "File extension is not right, please make sure you are loading a .vyndata.h5 file.\n  Extension will be "
             "added to specified file name.");
    path += kEnding;
  }
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CHDF_VynObject> layout = LayoutForFile(folder, path);
  if (!layout->CanOpen(path))
    ThrowFileError(path, "Failed to load values to file. The file could not be opened for reading.");
  if (!layout->Load(path)) {
    Line("... loading finished, but getting warnings from HDF read.");
    ThrowFileError(path, layout->GetErrorText());
  }
  Line("...loading succeed.");
  ElapsedLine(start);
  folder.GetAbscissa()->SetCountersToLastStep();
}

void RegisterOutputDataClassOperations() {
  static bool done = false;
  if (done) return;
  done = true;
  static const CDoClassOperationFunction saveData(OnSaveData);
  static const CDoClassOperationFunction loadData(OnLoadData);
  RegisterClassOperations(
      "VynOutputFolder",
      {MakeClassOperationEntry(
           "Save data", &saveData,
           {{"f", "file", "Path of data file", 1, "data-file"}, {"t", "type", "Type of output file", 1, "type"}}),
       MakeClassOperationEntry("Load data", &loadData, {{"f", "file", "Path of data file", 1, "data-file"}})});
}

namespace {
// After the object model's own tables (priority 110).
const AInitRegistration kOutputDataRegistered(RegisterOutputDataClassOperations, 115);
}  // namespace
