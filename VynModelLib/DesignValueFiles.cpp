// "Save design" and "Load design": the design values of a design study in a
// list of name-value pairs, or as assignments to the linked model values
// (".vynset", read back by the modified-values loader).
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/DesignStudy.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileValue.h"
#include "VynScript/MainFolderOps.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "base/FileRead.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

namespace {

// ReadDesignValues keeps one of these per design variable and starts each at kNotFound, so
// whatever no line of the file touches is reported as missing.
enum class ADesignState { kNotFound, kUpdated, kOutsideBounds };

// The extension of the last path element from its last ".", lower case.
bool IsValuesFileName(const std::string& path) {
  // The folder part is cut off first, so a dot in a folder name cannot pass for an extension:
  // "runs.v2/design" leaves "design", which has no dot and gives false.
  const size_t slash = path.find_last_of("/\\");
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = leaf.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = leaf.substr(dot);
  // std::tolower is undefined for negative values, which a plain char beyond ASCII may hold; hence
  // the unsigned char parameter. ".VYNSET" becomes ".vynset" and matches.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".vynset";
}

// The common opening: the progress line, then the path from the argument or
// the dialog; empty when the user cancelled (the cancel line is written).
std::string ChooseDesignFile(VynDesStudy& study, const char* path, bool saving) {
  const char* progress = saving ? "Saving design..." : "Loading design...";
  LogLine(LogChan::SYSTEM.Info, GetCompleteName(&study) + " :  " + progress);
  // A null path and an empty one mean the same: ask with the dialog.
  std::string name = path ? path : "";
  if (name.empty())
    GetScriptDialogHost().ShowOpenFileDialog(name, progress, !saving, "", "", progress, saving ? 6 : 4100,
                                             "All Files (*.*)|*.*||");
  if (name.empty()) LogLine(LogChan::SYSTEM.Info, saving ? "...saving canceled" : "...loading canceled");
  return name;
}

// The type tells the outcomes apart: 5 for a file that could not be opened, 2, 3 and 4 for a
// variable that was updated, not found or out of bounds.
void ReportDesignIssue(VynObject* on, const char* detail, int32_t type) {
  AErrorInDesignStudy_DesignInitializationIssue(on, detail, type).Report();
}

void OnSaveDesign(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  // The operation table hands over a plain VynObject, so the class is checked here.
  // ThrowWrongClass must not return, since study is dereferenced next.
  auto* study = dynamic_cast<VynDesStudy*>(&object);
  if (!study) ThrowWrongClass(ACollectedStr::Get("Save design"));
  study->SaveDesign(path.c_str());
}

void OnLoadDesign(VynObject& object, const ACollectedStr&, const IOsmira::ArgumentList* arguments,
                  const char* context) {
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  auto* study = dynamic_cast<VynDesStudy*>(&object);
  if (!study) ThrowWrongClass(ACollectedStr::Get("Load design"));
  study->LoadDesign(path.c_str());
}

}  // namespace

void RegisterDesignStudyClassOperations() {
  // Makes a repeated call harmless: the two operations are entered only once.
  static bool done = false;
  if (done) return;
  done = true;
  // Static because the table entries are given the addresses of these objects, which must outlive
  // this call.
  static const CDoClassOperationFunction saveDesign(OnSaveDesign);
  static const CDoClassOperationFunction loadDesign(OnLoadDesign);
  RegisterClassOperations(
      "VynDesStudy", {MakeClassOperationEntry("Save design", &saveDesign,
                                              {{"f", "file", "Path of design data file", 1, "design-data-file"}}),
                      MakeClassOperationEntry("Load design", &loadDesign,
                                              {{"f", "file", "Path of design data file", 1, "design-data-file"}})});
}

namespace {
// After the object model's own tables (priority 110).
const AInitRegistration kDesignOperationsRegistered(RegisterDesignStudyClassOperations, 116);
}  // namespace

// Writes one "name value" line per variable, the pairs that ReadDesignValues takes back with >>.
// The number format comes from the stream as SaveDesign set it: 0.5 becomes 5.000000000000000e-01.
void VynDesStudy::WriteDesignList(std::ostream& out) {
  auto* variables = GetDesignVariables();
  variables->Refresh();
  for (size_t i = 0; i < variables->Size(); ++i) {
    VynDesVar* variable = variables->GetAt(i);
    out << variable->GetName().CStr() << ' ' << variable->GetValue() << '\n';
  }
}

// A linked variable is saved under the complete name of the model value it drives. Loading such a
// file therefore sets the model value itself, and Val follows through UpdateDesignVariables.
void VynDesStudy::WriteDesignAssignments(std::ostream& out) {
  const AObjectPrintOptions options = AObjectPrintOptions::ModifiedValuesPreset();
  auto* variables = GetDesignVariables();
  for (size_t i = 0; i < variables->Size(); ++i) {
    VynVarRef* val = variables->GetAt(i)->GetVal();
    // A free design variable has no model value: it is written under its own Val.
    VynValue* target = val->GetLinkedValue() ? val->GetLinkedValue() : val;
    // A fresh stream per value, so the scientific format set on out does not reach PrintValue.
    std::ostringstream text;
    target->PrintValue(text, 0, options, 1);
    out << GetCompleteName(target) << " = " << text.str() << ";\n";
  }
}

void VynDesStudy::SaveDesign(const char* path) {
  const std::string name = ChooseDesignFile(*this, path, true);
  if (name.empty()) return;
  VynFileVar* target = NewTempFileVar(name);
  // The file opened is the one the temporary file variable names, while the format is still chosen
  // by the extension of the name the user gave.
  const std::string local(target->GetData()->GetFileName(0).Str());
  std::ofstream out(local, std::ios::out | std::ios::trunc);
  if (!out.is_open()) {
    // Released before the report, so the temporary is gone whatever Report does.
    DeleteTempFileVar(target, false);
    ReportDesignIssue(this, "Failed saving design values to file. The file could not be opened for writing.", 5);
    return;
  }
  out << std::scientific << std::setprecision(15);
  try {
    if (IsValuesFileName(name))
      WriteDesignAssignments(out);
    else
      WriteDesignList(out);
  } catch (...) {
    // The temporary is released on this path too, then the same exception goes on to the caller.
    DeleteTempFileVar(target, false);
    throw;
  }
  // Closing flushes the buffered text, so the file is complete before the temporary file variable
  // is deleted. Only this path passes true.
  out.close();
  DeleteTempFileVar(target, true);
}

void VynDesStudy::LoadDesign(const char* path) {
  const std::string name = ChooseDesignFile(*this, path, false);
  if (name.empty()) return;
  if (IsValuesFileName(name)) {
    // Assignments carry complete names, so they are loaded from the outermost owner and not from
    // the study.
    VynFolder* root = this;
    while (root->GetOwner()) root = root->GetOwner();
    LoadValuesFile(*root, name);
    // The Val members read the loaded model values before they are checked.
    UpdateDesignVariables();
    auto* variables = GetDesignVariables();
    for (size_t i = 0; i < variables->Size(); ++i) {
      VynDesVar* variable = variables->GetAt(i);
      // Both bounds are inclusive. A NaN fails the two comparisons and is therefore logged. The
      // value already stands in the model at this point, so it is only reported, whereas
      // ReadDesignValues refuses such a value beforehand.
      if (variable->GetValue() >= variable->GetMin() && variable->GetValue() <= variable->GetMax()) continue;
      VynVarRef* val = variable->GetVal();
      const VynObject* shown = val->GetLinkedValue() ? static_cast<VynObject*>(val->GetLinkedValue()) : val;
      LogLine(LogChan::SYSTEM.Error, "ERROR: " + GetCompleteName(shown) + " loaded outside valid range !");
    }
    return;
  }
  VynFileVar* source = NewTempFileVar(name);
  const std::string local(source->GetData()->GetFileName(0).Str());
  std::ifstream in;
  // When NonRegularFileReason objects, the stream is never opened and the error branch below
  // handles it like a failed open.
  if (!NonRegularFileReason(local)) in.open(local);
  if (!in.is_open()) {
    DeleteTempFileVar(source, false);
    ReportDesignIssue(this, "Failed loading design values from file. The file could not be opened for reading.", 5);
    return;
  }
  try {
    ReadDesignValues(in);
  } catch (...) {
    DeleteTempFileVar(source, false);
    throw;
  }
  DeleteTempFileVar(source, false);
}

void VynDesStudy::ReadDesignValues(std::istream& in) {
  auto* variables = GetDesignVariables();
  // Must come before states is sized: states[i] and GetAt(i) have to mean the same variable
  // throughout.
  variables->Refresh();
  std::vector<ADesignState> states(variables->Size(), ADesignState::kNotFound);
  int32_t read = 0;
  int32_t unmatched = 0;
  // Names of any length: a name no design variable has only counts as unmatched.
  std::string name;
  double value = 0.0;
  while (in.good()) {
    // The first incomplete pair ends the reading, but earlier pairs stay applied. With "a 1", "b
    // x", "c 2" only a is set, and b and c are reported as not found.
    if (!(in >> name) || !(in >> value)) break;
    // Counted as unmatched until a variable claims the name. A value that is out of bounds still
    // counts as found.
    ++unmatched;
    for (size_t i = 0; i < variables->Size(); ++i) {
      VynDesVar* variable = variables->GetAt(i);
      if (name != variable->GetName().CStr()) continue;
      --unmatched;
      // SetValue does not check bounds, so it is done here, limits included: with Min 0 and Max
      // 10, 10 is taken and 10.5 leaves the old value in place.
      if (variable->GetMin() <= value && value <= variable->GetMax()) {
        variable->SetValue(value);
        states[i] = ADesignState::kUpdated;
        ++read;
      } else {
        states[i] = ADesignState::kOutsideBounds;
      }
    }
  }
  LogLine(LogChan::SYSTEM.Info, "Number of values read :  " + std::to_string(read));
  // This number counts file entries whose name no variable has. Variables missing from the file
  // are reported one by one below.
  LogLine(LogChan::SYSTEM.Info, "Number of design variables not found :  " + std::to_string(unmatched));
  for (size_t i = 0; i < variables->Size(); ++i) {
    VynDesVar* variable = variables->GetAt(i);
    switch (states[i]) {
      case ADesignState::kUpdated:
        ReportDesignIssue(variable, "Design variable's value was updated", 2);
        break;
      case ADesignState::kNotFound:
        ReportDesignIssue(variable, "Design variable was not initialized because it was not found in the file", 3);
        break;
      case ADesignState::kOutsideBounds:
        ReportDesignIssue(variable,
                          "Design variable was not initialized because the value was outside the allowed bounds", 4);
        break;
    }
  }
}
