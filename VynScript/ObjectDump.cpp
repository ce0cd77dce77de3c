// Declaration, value and dump texts of script objects.
#include "VynScript/ObjectDump.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include "VynScript/FolderClassOps.h"
#include "VynScript/OLogStream.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/Parser/TokenPieces.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"
#include "base/StrUtil.h"
#include "base/UsrMsg.h"

namespace {

const ANumberStyle* gApplicationStyle = nullptr;

// The handlers of printing, describing and saving join the class-operation
// tables when the worker is created.
const AInitRegistration kRegisterDumpOperations(RegisterDumpClassOperations, 110);

const char* ClassNameOf(const VynObject& object) {
  const VynRuntimeClass* record = object.GetRuntimeClass();
  return record ? record->ClassName.c_str() : "";
}

// Members that would only clutter a declaration template when commented out.
bool IsViewMember(const ACollectedStr& name) {
  static const char* const kNames[] = {"viewRefFrame", "viewNodes", "viewInertia", "viewJoint"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return std::strcmp(name.CStr(), n) == 0; });
}

bool IsSkipped(const VynObject& member, const AObjectPrintOptions& options) {
  const AMemberAttributes& a = member.GetMemberAttributes();
  return (options.skipDeniedFlag && a.GetInitialisation() == AMemberAttributes::Denied) ||
         (options.skipDeprecatedFlag && a.GetAppearance() == AMemberAttributes::Deprecated) ||
         (options.skipSystemFlag && a.GetAppearance() == AMemberAttributes::System);
}

// Stable: of equal names the earlier member goes first; bytes compare unsigned.
std::vector<VynObject*> SortedByName(const std::vector<VynObject*>& members) {
  std::vector<VynObject*> sorted = members;
  std::stable_sort(sorted.begin(), sorted.end(), [](const VynObject* a, const VynObject* b) {
    return std::strcmp(a->GetName().CStr(), b->GetName().CStr()) < 0;
  });
  return sorted;
}

void WriteTemplateLine(std::ostream& os, int32_t level, const VynRuntimeClass* record, uint64_t k, bool optional,
                       bool anyNumber) {
  WriteIndent(os, level);
  if (optional) os << "//";
  os << record->ClassName;
  if (record == VynValue::RuntimeClass()) {
    os << "/*Use a VynValue-derived class*/ <Insert name" << k << "> = <Insert value or expression>;";
  } else if (record->IsKindOf(VynValue::RuntimeClass())) {
    os << " <Insert name" << k << "> = <Insert value or expression>;";
  } else {
    os << " &<Insert name" << k << "> = <Insert object reference (or full object definition)>;";
  }
  if (anyNumber) os << " You can make any number of these objects!";
  os << "\n" << std::flush;
}

void WriteExpectedMemberTemplates(const VynFolder& folder, std::ostream& os, int32_t level) {
  const AExpectedMembers& expected = folder.GetExpectedMembers();
  for (size_t i = 0; i < expected.GetCount(); ++i) {
    const VynRuntimeClass* record = expected.GetClasses()[i];
    const uint64_t minimum = expected.GetMinimum(i);
    const uint64_t maximum = expected.GetMaximum(i);
    for (uint64_t k = 0; k < minimum; ++k) WriteTemplateLine(os, level, record, k, false, false);
    if (maximum != 0) {
      for (uint64_t k = minimum; k < maximum; ++k) WriteTemplateLine(os, level, record, k, true, false);
    } else {
      WriteTemplateLine(os, level, record, minimum, true, true);
    }
  }
}

// The front end's record of the object's declaration, when the front end made it.
const VynParse::ADeclarationRecord* RecordOf(const VynObject& object) {
  return dynamic_cast<const VynParse::ADeclarationRecord*>(object.GetDeclarationScope());
}

// The number of a token's file among the model files; -1 when not listed.
int32_t FileIndexOf(const VynObject& object, const AToken* token) {
  if (!token) return -1;
  for (const VynObject* o = &object; o; o = o->GetOwner()) {
    const VynParse::ADeclarationRecord* record = RecordOf(*o);
    if (record && !record->GetScopes().empty())
      return record->GetScopes().front()->UpdStore().GetFileIndex(token->GetFileName());
  }
  return -1;
}

void WriteFileLoc(std::ostream& os, const char* format, const VynObject& object, const AToken* token) {
  os << StrUtil::Format(format, FileIndexOf(object, token), token ? token->GetLine() : -1);
}

void WriteLocationsComment(const VynObject& object, std::ostream& os, int32_t level) {
  WriteIndent(os, level + 1);
  os << "/*Object VynScript locations :\n";
  const ANameScope* scope = object.GetDeclarationScope();
  if (!scope || (!scope->GetAssignmentElement() && &object != GetModelRoot())) {
    WriteIndent(os, level + 2);
    os << "OWNER CONSTRUCT : ";
    ATex::MakeFileLocationOf(object.GetDefinitionToken()).Write(os, AUsrIO::GetMessageOutputMode(), 0);
    os << "\n";
  }
  if (const VynParse::ADeclarationRecord* record = RecordOf(object))
    record->PrintLocations(os, level + 1, AUsrIO::GetMessageOutputMode());
  WriteIndent(os, level + 1);
  os << "*/\n";
}

void WriteObjectXmlHead(const VynObject& object, std::ostream& os, int32_t level) {
  WriteIndent(os, level);
  os << "<Obj "
     << "type = \"" << ClassNameOf(object) << "\" "
     << "name = \"" << object.GetName().CStr() << "\" "
     << ">\n";
}

}  // namespace

// ---- Options ----

AObjectPrintOptions AObjectPrintOptions::DumpPreset() {
  AObjectPrintOptions options;
  options.completeNameFlag = 1;
  options.dataFlag = 1;
  options.numberStyle = GetApplicationNumberStyle();
  return options;
}

AObjectPrintOptions AObjectPrintOptions::DumpAllPreset() {
  AObjectPrintOptions options = DumpPreset();
  options.expandFoldersFlag = 1;
  return options;
}

AObjectPrintOptions AObjectPrintOptions::ModifiedValuesPreset() { return DumpAllPreset(); }

AObjectPrintOptions AObjectPrintOptions::AssignmentPreset() {
  AObjectPrintOptions options;
  options.expandFoldersFlag = 1;
  options.dataFlag = 1;
  options.templatesFlag = 1;
  options.skipDeprecatedFlag = 1;
  options.skipSystemFlag = 1;
  options.skipDeniedFlag = 1;
  options.commentOptionalFlag = 1;
  // The settings root answers no style here; doubles still need one.
  options.numberStyle = GetApplicationNumberStyle();
  return options;
}

const ANumberStyle* GetApplicationNumberStyle() {
  static const AGeneralNumberStyle kDefault(8);
  return gApplicationStyle ? gApplicationStyle : &kDefault;
}

void SetApplicationNumberStyle(const ANumberStyle* style) { gApplicationStyle = style; }

// ---- Declarations ----

void PrintDeclarationHead(const VynObject& object, std::ostream& os, int32_t level,
                          const AObjectPrintOptions& options) {
  if (options.classNameFlag) os << ClassNameOf(object) << " ";
  if (level == 0 && options.completeNameFlag)
    os << GetCompleteName(&object);
  else
    os << object.GetName().CStr();
  os << " = ";
}

std::string PrintValueText(const VynObject& object, int32_t level, const AObjectPrintOptions& options,
                           int32_t closingFlag) {
  std::ostringstream text;
  object.PrintValue(text, level, options, closingFlag);
  return text.str();
}

std::ostream& PrintDeclaration(const VynObject& object, std::ostream& os, int32_t level,
                               const AObjectPrintOptions& options) {
  WriteIndent(os, level);
  if (!options.commentOptionalFlag || object.GetMemberAttributes().GetInitialisation() != AMemberAttributes::Optional) {
    PrintDeclarationHead(object, os, level, options);
    object.PrintValue(os, level + 1, options, 1);
    os << ";\n";
  } else if (!IsViewMember(object.GetName())) {
    AObjectPrintOptions inner = options;
    inner.commentOptionalFlag = 0;
    const std::string text = PrintValueText(object, level + 1, inner, 1);
    std::ostringstream head;
    PrintDeclarationHead(object, head, level, options);
    if (text.find('\n') != std::string::npos)
      os << "/*" << head.str() << text << ";*/\n";
    else
      os << "//" << head.str() << text << ";\n";
  }
  if (options.locationsFlag) WriteLocationsComment(object, os, level);
  os.flush();
  return os;
}

std::ostream& PrintAssignment(const VynObject& object, std::ostream& os, int32_t level) {
  WriteIndent(os, level);
  os << ClassNameOf(object) << " "
     << "<ObjectName>"
     << " = ";
  object.PrintValue(os, level, AObjectPrintOptions::AssignmentPreset(), 1);
  os << ";"
     << "\n";
  return os;
}

// ---- Value parts of the three object kinds ----

void VynFolder::PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                           int32_t closingFlag) const {
  if (!options.expandFoldersFlag && level != 0) {
    os << "{...}";
    return;
  }
  os << "\n";
  WriteIndent(os, level);
  os << "{\n";
  const std::vector<VynObject*> members = options.sortFlag ? SortedByName(GetMembers()) : GetMembers();
  for (const VynObject* member : members) {
    if (!IsSkipped(*member, options)) PrintDeclaration(*member, os, level + 1, options);
  }
  if (options.templatesFlag) WriteExpectedMemberTemplates(*this, os, level + 1);
  if (closingFlag) {
    WriteIndent(os, level);
    os << "}";
  }
}

void VynValue::PrintValue(std::ostream& os, int32_t level, const AObjectPrintOptions& options,
                          int32_t /*closingFlag*/) const {
  bool first = true;
  const auto separate = [&] {
    if (!first) os << ";  = ";
    first = false;
  };
  if (options.dataFlag) {
    separate();
    if (const AData* data = GetData()) {
      std::string text;
      int counter = 0;
      data->PrintElements(text, level, 0, counter, options.numberStyle, true);
      os << text;
    }
  }
  if (options.expressionFlag) {
    separate();
    if (GetExpression())
      GetExpression()->Print(os);
    else
      os << (HasUpdateFunction() || GetUpdateSource() ? "UpdateFunction " : "NoExpression ");
  }
  if (options.dependenciesFlag) {
    separate();
    const auto dependencies = GetDependencies();
    if (dependencies.empty()) {
      os << "const";
    } else {
      os << "f ( " << GetCompleteName(dependencies[0]);
      for (size_t i = 1; i < dependencies.size(); ++i) os << " , " << GetCompleteName(dependencies[i]);
      os << " )";
    }
  }
}

void VynRefObject::PrintValue(std::ostream& os, int32_t /*level*/, const AObjectPrintOptions& /*options*/,
                              int32_t /*closingFlag*/) const {
  const VynObject* target = GetRedirection() ? *GetRedirection() : nullptr;
  if (!target)
    os << "Object not found";
  else
    os << GetCompleteName(target);
}

// ---- Dumps ----

int32_t DumpObject(const VynObject& object, std::ostream& os, int32_t& limit, int32_t& count,
                   const AObjectPrintOptions& options) {
  ++count;
  PrintDeclaration(object, os, 0, options);
  if (!object.IsFolder()) return 0;
  for (const VynObject* member : static_cast<const VynFolder&>(object).GetMembers()) {
    if (DumpObject(*member, os, limit, count, options) != 0) return -1;
    AScriptDialogHost& host = GetScriptDialogHost();
    if (limit <= 0 || count < limit || host.IsNonInteractive()) continue;
    std::string current;
    int32_t answer = -1;
    host.ShowComboBoxDialog("Dump seems to be very long", {"Show more...", "Cancel", "Show all"}, current, answer);
    if (answer == 1 || answer == -1) {
      os << "Dump classoperation canceled" << std::endl;
      return -1;
    }
    if (answer == 0) count = 0;
    if (answer == 2) limit = 0;
  }
  return 0;
}

void DumpXml(const VynObject& object, std::ostream& os, int32_t level, int32_t flag) {
  WriteObjectXmlHead(object, os, level);
  const VynParse::ADeclarationRecord* record = RecordOf(object);
  if (object.IsRefObject()) {
    WriteIndent(os, level + 1);
    const auto* element = dynamic_cast<const VynParse::ANameScope*>(object.GetDefinitionElement());
    if (element) {
      WriteFileLoc(os, "<FileLoc loc = \"CONS\" file = \"%i\" line = \"%i\"/>\n", object, object.GetDefinitionToken());
      element->XmlFileLocation(os, level + 1, flag);
      element->XmlComments(os, level + 1, flag);
    } else {
      WriteFileLoc(os, "<FileLoc loc=\"OWNER\" file=\"%i\" line=\"%i\"/>\n", object, object.GetDefinitionToken());
    }
    return;
  }
  const ANameScope* scope = object.GetDeclarationScope();
  if (!scope || (!scope->GetAssignmentElement() && &object != GetModelRoot())) {
    WriteIndent(os, level + 1);
    WriteFileLoc(os, "<FileLoc loc = \"OWNER\" file = \"%i\" line = \"%i\"/>\n", object, object.GetDefinitionToken());
  }
  if (record) record->XmlLocations(os, level, flag);
  if (object.IsValue()) {
    WriteIndent(os, level + 1);
    os << "<Val>"
       << "NOT GIVEN YET!"
       << "</Val>\n";
  } else if (object.IsFolder()) {
    for (const VynObject* member : static_cast<const VynFolder&>(object).GetMembers()) {
      DumpXml(*member, os, level + 1, flag);
      DumpXmlEnd(os, level + 1);
    }
  }
}

void DumpXmlEnd(std::ostream& os, int32_t level) {
  WriteIndent(os, level);
  os << "</Obj>\n";
}

// ---- Class-operation handlers ----

void DoDumpOperation(const VynObject& object) {
  LogStream log(LogChan::VYNSCRIPT.Info);
  PrintDeclaration(object, log, 0, AObjectPrintOptions::DumpPreset());
}

void DoDumpAllOperation(const VynObject& object) {
  LogStream log(LogChan::VYNSCRIPT.Info);
  PrintDeclaration(object, log, 0, AObjectPrintOptions::DumpAllPreset());
}

void DoFolderDumpOperation(const VynObject& folder) {
  OLogStream log("VYNSCRIPT", 3);
  log << "\n";
  int32_t limit = 300;
  int32_t count = 0;
  DumpObject(folder, log, limit, count, AObjectPrintOptions::DumpPreset());
}
