/*
 * Turns the run-time records of script classes into XML documents by making one throwaway instance
 * per class and walking it. ExportClassML drives the run: for each record ExportClassMLFile makes
 * the instance, WriteClassMLDocument writes head and body, WriteClassMLEnd closes the root
 * element, and the instance is deleted. The global root takes the same writers but is not owned
 * here. The writers stream straight to the output, so the order of the calls is the order of the
 * elements. They share the installed sources and a cached number style, held in plain file-level
 * variables without locking.
 */
#include "VynScript/ClassDocExport.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "VynScript/LibraryRegistry.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/MemberDocumentation.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/PlaceholderClasses.h"
#include "VynScript/RuntimeClass.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/SystemMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "base/CollectedStr.h"
#include "base/ErrorHook.h"
#include "base/StrUtil.h"
#include "base/UsrMsg.h"

const char* const kClassMLNamespace = "urn:osmira:vynclassml";

namespace {

// ClassMLTag builds its tags from this prefix, while many writers spell it out in literals. The
// two must stay equal: the root element, for one, is opened through ClassMLTag and closed by a
// literal.
const char* const kPrefix = "vynclassml";

const AClassMLSources kDefaultSources;
// Never null, as SetClassMLSources puts the defaults back for a null argument, so the writers call
// through it unchecked.
const AClassMLSources* gSources = &kDefaultSources;
const ANumberStyle* gNumberStyle = nullptr;
// Kept apart from the pointer because null is a valid answer of the sources; testing the pointer
// alone would ask them again for every value.
bool gNumberStyleFetched = false;

const ANumberStyle* FindNumberStyle() {
  if (!gNumberStyleFetched) {
    gNumberStyle = gSources->GetFloatNumberStyle();
    gNumberStyleFetched = true;
  }
  return gNumberStyle;
}

/// The folder that holds the instances made for documentation; it lives
/// until the process ends.
VynFolder* GetClassMLRoot() {
  // Made at the first call and held by pointer without a delete, so no destructor of the folder
  // runs at process exit.
  static VynFolder* root =
      new VynFolder(nullptr, ACollectedStr("VynClassMLRoot"),
                    AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
  return root;
}

/// CDATA content: a "]]>" inside would end the section early, so it is split
/// across two sections.
std::string CDataSafe(const std::string& text) {
  std::string out;
  size_t start = 0;
  for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", start)) {
    // The first "]]" stays in the old section, the next "]]>" closes it, and the ">" opens the
    // content of the new one: "a]]>b" becomes "a]]]]><![CDATA[>b", which a reader joins back to
    // "a]]>b".
    out.append(text, start, at - start).append("]]]]><![CDATA[>");
    // Continues behind the three characters just handled, so the inserted text is never searched.
    start = at + 3;
  }
  return out.append(text, start, std::string::npos);
}

const char* ClassNameOf(const VynObject& object) {
  const VynRuntimeClass* record = object.GetRuntimeClass();
  return record ? record->ClassName.c_str() : "";
}

void WriteAcceptedOwners(const VynObject& object, std::ostream& os) {
  const AAcceptedOwners& owners = object.GetAcceptedOwners();
  os << "<vynclassml:AcceptedOwners>\n";
  for (size_t i = 0; i < owners.GetCount(); ++i) {
    os << "<vynclassml:AcceptedOwner>\n"
       << "<vynclassml:ClassName>" << owners.GetClasses()[i]->ClassName << "</vynclassml:ClassName>\n"
       << "<vynclassml:Expectation Derived=\"" << (owners.IsOrDerived(i) ? 1 : 0) << "\" >"
       << owners.GetExpectationText(i) << "</vynclassml:Expectation>\n"
       << "<vynclassml:Description></vynclassml:Description>\n"
       << "</vynclassml:AcceptedOwner>\n";
  }
  os << "</vynclassml:AcceptedOwners>\n";
}

/// The argument lines of an operation: a line end before the first counted
/// slot, then one line per slot whose short name is set.
std::string ArgumentLines(const ClassMLOperation& operation) {
  // A slot with the names "f" and "file", the value name "path" and the description "Input" gives
  // "  -f --file=<path> :  Input"; without a value name the "=<path>" part is left out. An
  // operation with no counted slot gives an empty string, without the leading line end.
  std::string lines;
  for (const ClassMLArgument& slot : operation.arguments) {
    if (slot.shortName.empty()) continue;
    if (lines.empty()) lines += '\n';
    lines += "  -" + slot.shortName + " --" + slot.longName;
    if (!slot.valueName.empty()) lines += "=<" + slot.valueName + ">";
    lines += " :  " + slot.description + "\n";
  }
  return lines;
}

void WriteClassOperations(const VynObject& object, std::ostream& os) {
  const VynRuntimeClass* record = object.GetRuntimeClass();
  os << "<vynclassml:ClassOperations>\n";
  // The table is asked for per object, not per class, since the sources may answer differently for
  // each instance. Without a record there is no class to look documentation up in, and the
  // description stays empty.
  for (const ClassMLOperation& operation : gSources->GetClassOperations(object)) {
    std::string_view text =
        record ? LookupMemberDocumentation(record, operation.name, MemberDocKind::ClassOperation) : "";
    os << "<vynclassml:ClassOperation>\n"
       << "<vynclassml:Name>" << operation.name << "</vynclassml:Name>\n"
       << "<vynclassml:Description>" << XmlEscape(text) << "</vynclassml:Description>\n"
       << "<vynclassml:Arguments><![CDATA[" << CDataSafe(ArgumentLines(operation)) << "]]></vynclassml:Arguments>\n"
       << "</vynclassml:ClassOperation>\n";
  }
  os << "</vynclassml:ClassOperations>\n";
}

void WriteEnumStates(const VynValue& value, std::ostream& os) {
  const VynRuntimeClass* record = value.GetRuntimeClass();
  os << ClassMLTag("EnumStates", true, false) << "\n";
  const AData* data = value.GetData();
  // The state array ends with a null pointer. A value without data, or data without states, still
  // gets the EnumStates element, with nothing inside.
  VynEnumState* const* states = data ? data->GetEnumStates() : nullptr;
  for (; states && *states; ++states) {
    std::string_view name = (*states)->GetName().Str();
    os << ClassMLTag("EnumState", true, false) << "\n"
       << ClassMLTag("Name", true, false) << name << ClassMLTag("Name", false, false) << "\n"
       << ClassMLTag("Description", true, false)
       << XmlEscape(LookupMemberDocumentation(record, name, MemberDocKind::EnumState))
       << ClassMLTag("Description", false, false) << "\n"
       << ClassMLTag("EnumState", false, false) << "\n";
  }
  os << ClassMLTag("EnumStates", false, false) << "\n";
}

void WriteExpectedMembers(const VynFolder& folder, std::ostream& os) {
  const AExpectedMembers& expected = folder.GetExpectedMembers();
  const VynRuntimeClass* record = folder.GetRuntimeClass();
  os << "<vynclassml:ExpectedMembers>\n";
  for (size_t i = 0; i < expected.GetCount(); ++i) {
    const std::string& name = expected.GetClasses()[i]->ClassName;
    // The documentation of an expected member is filed under the name of the expected class, as an
    // expectation has no member name of its own.
    std::string_view text = record ? LookupMemberDocumentation(record, name, MemberDocKind::ExpectedMember) : "";
    os << "<vynclassml:ExpectedMember>\n"
       << "<vynclassml:ClassName>" << name << "</vynclassml:ClassName>\n"
       << "<vynclassml:Expectation Min=\"" << expected.GetMinimum(i) << "\" Max=\"" << expected.GetMaximum(i)
       << "\" SearchLevels=\"" << expected.GetDepth(i) << "\" >" << expected.GetCountRangeText(i)
       << "</vynclassml:Expectation>\n"
       << "<vynclassml:Description>" << XmlEscape(text) << "</vynclassml:Description>\n"
       << "</vynclassml:ExpectedMember>\n";
  }
  os << "</vynclassml:ExpectedMembers>\n";
}

/// The members in declaration order, each member folder's own members
/// following it at once under its dotted path; references are not followed.
void WriteMembersClassML(const VynFolder& folder, const VynObject& reference, const std::string& prefix,
                         std::ostream& os) {
  // The list in the document is flat: a folder's entry is closed before its own members are
  // written. A folder A holding B, which holds C, gives the entries "A", "A.B" and "A.B.C" in this
  // order. The reference stays the outermost object at every depth, so descriptions are looked up
  // relative to the documented class.
  for (const VynObject* member : folder.GetMembers()) {
    const std::string path =
        prefix.empty() ? std::string(member->GetName().Str()) : prefix + "." + std::string(member->GetName().Str());
    os << "<vynclassml:ObjectMember>\n"
       << "<vynclassml:ObjectName>" << path << "</vynclassml:ObjectName>\n";
    WriteClassML(*member, reference, os);
    os << "</vynclassml:ObjectMember>\n";
    // IsFolder guards the static_cast, which checks nothing itself.
    if (member->IsFolder()) WriteMembersClassML(static_cast<const VynFolder&>(*member), reference, path, os);
  }
}

/// The two default-value lines of a value. Its data text is escaped like
/// every other text, so that a string value holding markup characters keeps
/// the document well-formed.
void WriteDefaultValues(const VynValue& value, std::ostream& os) {
  std::string dataText;
  const AData* data = value.GetData();
  if (data) {
    int counter = 0;
    data->PrintElements(dataText, 0, 0, counter, FindNumberStyle(), true);
  }
  // Both missing data and data with zero elements count as empty. DefaultValues then shows the
  // word "Dependent" in quotes, while DefaultValuesData keeps the printed text, which is an empty
  // string when there is no data.
  const bool empty = !data || data->GetNumberOfElements() == 0;
  os << ClassMLTag("DefaultValues", true, false) << (empty ? "\"Dependent\"" : XmlEscape(dataText))
     << ClassMLTag("DefaultValues", false, false) << "\n"
     << ClassMLTag("DefaultValuesData", true, false) << XmlEscape(dataText)
     << ClassMLTag("DefaultValuesData", false, false) << "\n";
}

/// Makes the instance that documents the class, as a member of the
/// documentation root, and lets a folder see every evaluation moment start.
/// A failure is written to log as a message header; whatever was made stays.
VynObject* MakeInstance(const VynRuntimeClass* record, std::ostream& log) {
  // Declared outside the try block so that an instance already made is still returned when a later
  // step throws, for example in a moment start. If CreateObject itself throws, it stays null. The
  // caller deletes the result.
  VynObject* instance = nullptr;
  try {
    ACollectedStr name(record->ClassName.c_str());
    instance = record->CreateObject(
        GetClassMLRoot(), name,
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
    if (instance && instance->IsFolder()) {
      auto* folder = static_cast<VynFolder*>(instance);
      // Runs the moments in ascending order, both ends included, as NextMoment steps through them.
      for (TEvaluationMoment moment = AMemberAttributes::SysConst; moment <= AMemberAttributes::NotDefined;
           moment = NextMoment(moment))
        folder->OnEvaluationMomentStart(moment);
    }
  } catch (const AUsrIO::AStdUsrMsg& message) {
    message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  } catch (...) {
    ASystemMessages::AError_UnknownError message(CurrentExceptionText(), "VynClassML Exporter", "");
    message.WriteHeader(log, AUsrIO::GetMessageOutputMode(), 0);
  }
  return instance;
}

std::string FilePath(const std::string& folder, const std::string& fileName) {
  return (std::filesystem::path(folder) / fileName).string();
}

}  // namespace

std::vector<ClassMLOperation> AClassMLSources::GetClassOperations(const VynObject&) const { return {}; }

void SetClassMLSources(const AClassMLSources* sources) {
  // The cached style belongs to the previous sources, so it is dropped together with them;
  // otherwise later values would print with a style whose owner may be gone.
  gSources = sources ? sources : &kDefaultSources;
  gNumberStyle = nullptr;
  gNumberStyleFetched = false;
}

// Works byte by byte, which leaves UTF-8 sequences whole because their bytes are all above the
// ASCII range. Apply it exactly once to a text: a second pass would turn "&lt;" into "&amp;lt;".
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string ClassMLTag(const char* name, bool opening, bool withNamespace) {
  // The closing form is decided first, so withNamespace has no effect on it.
  if (!opening) return StrUtil::Format("</%s:%s>", kPrefix, name);
  if (withNamespace) return StrUtil::Format("<%s:%s xmlns:%s=\"%s\">", kPrefix, name, kPrefix, kClassMLNamespace);
  return StrUtil::Format("<%s:%s>", kPrefix, name);
}

void WriteClassMLHead(const VynRuntimeClass* record, std::ostream& os) {
  if (!record) return;
  const VynRuntimeClass* parent = record->ParentRuntimeClass ? record->ParentRuntimeClass() : nullptr;
  // A record with a DeclareFactory is "Creatable" whether or not it has a CreateFactory; one with
  // only a CreateFactory is "Abstract", and one with neither is "Hidden".
  const char* type = record->DeclareFactory ? "Creatable" : record->CreateFactory ? "Abstract" : "Hidden";
  // Leaves the Class element open for the body. Whoever calls this with a record must write the
  // end tag afterwards, through WriteClassMLEnd or by hand.
  os << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
     << ClassMLTag("Class", true, true) << "\n"
     << "<vynclassml:ClassName>" << record->ClassName << "</vynclassml:ClassName>\n"
     << "<vynclassml:ClassNameNonNumeric></vynclassml:ClassNameNonNumeric>\n"
     << "<vynclassml:SourceFile></vynclassml:SourceFile>\n"
     << "<vynclassml:ParentClass>" << (parent ? parent->ClassName : std::string()) << "</vynclassml:ParentClass>\n"
     << "<vynclassml:ClassType>" << type << "</vynclassml:ClassType>\n"
     << "<vynclassml:Description></vynclassml:Description>\n";
}

void WriteClassMLDocument(const VynObject& object, std::ostream& os) {
  WriteClassMLHead(object.GetRuntimeClass(), os);
  WriteAcceptedOwners(object, os);
  WriteClassOperations(object, os);
  // IsValue comes first because the cast to VynValue relies on it; the class test then narrows the
  // values to enumerations.
  if (object.IsValue() && object.IsKindOf(RuntimeClassOf(VynTypeTag<VynEnum>{})))
    WriteEnumStates(static_cast<const VynValue&>(object), os);
  if (object.IsFolder()) {
    const auto& folder = static_cast<const VynFolder&>(object);
    WriteExpectedMembers(folder, os);
    os << "<vynclassml:Members>\n";
    WriteMembersClassML(folder, object, std::string(), os);
    os << "</vynclassml:Members>\n";
  }
  // A signature adds its return class and its declared arguments.
  if (const auto* signature = dynamic_cast<const VynMonoFunction*>(&object)) signature->WriteClassML(os);
}

std::ostream& WriteClassMLEnd(const VynObject& object, std::ostream& os) {
  // Mirrors the null check of WriteClassMLHead: an object without a record got no opening tag, so
  // it must get no closing one.
  if (object.GetRuntimeClass()) os << "</vynclassml:Class>\n";
  return os;
}

void WriteClassML(const VynObject& member, const VynObject& reference, std::ostream& os) {
  const AMemberAttributes& attributes = member.GetMemberAttributes();
  std::string description;
  member.GetMemberDocumentation(description, &reference);
  // Escaped here once and written up to twice, as the appearance note and, for a deprecated
  // member, as the deprecation text as well.
  const std::string note = XmlEscape(attributes.GetDescription());
  os << "<vynclassml:ClassName>" << ClassNameOf(member) << "</vynclassml:ClassName>\n"
     << "<vynclassml:Access>" << GetInitialisationName(attributes.GetInitialisation()) << "</vynclassml:Access>\n"
     << "<vynclassml:EvalMoment>" << GetEvaluationMomentName(attributes.GetEvalMoment()) << "</vynclassml:EvalMoment>\n"
     << "<vynclassml:Description>" << XmlEscape(description) << "</vynclassml:Description>\n"
     << "<vynclassml:ObjectAppearanceState>" << GetAppearanceName(attributes.GetAppearance())
     << "</vynclassml:ObjectAppearanceState>\n"
     << "<vynclassml:ObjectAppearanceStateNote>" << note << "</vynclassml:ObjectAppearanceStateNote>\n"
     << "<vynclassml:DeprecationText>"
     << (attributes.GetAppearance() == AMemberAttributes::Deprecated ? note : std::string())
     << "</vynclassml:DeprecationText>\n";
  if (member.IsValue()) WriteDefaultValues(static_cast<const VynValue&>(member), os);
}

void ExportClassMLFile(const VynRuntimeClass* record, const std::string& folder, std::ostream& log) {
  // Made before the file is opened, so problems with the class reach the log even when the file
  // cannot be written.
  VynObject* instance = MakeInstance(record, log);
  const std::string fileName = record->ClassName + ".VynClassML";
  std::ofstream file(FilePath(folder, fileName), std::ios::out | std::ios::trunc);
  if (file.is_open()) {
    log << "saving " << fileName;
    if (instance) {
      log << " :  Object information added.\n";
      WriteClassMLDocument(*instance, file);
      WriteClassMLEnd(*instance, file);
    } else {
      log << "\n";
      // Without an instance there is no object to hand to WriteClassMLEnd, so the end tag is
      // written directly.
      WriteClassMLHead(record, file);
      file << "</vynclassml:Class>\n";
    }
  }
  // Reached on the normal path whether or not the file opened; deleting a null instance does
  // nothing.
  delete instance;
}

void ExportGlobalML(const VynFolder* globalRoot, const std::string& folder, std::ostream&) {
  if (!globalRoot) return;
  std::ofstream file(FilePath(folder, GetCompleteName(globalRoot) + ".VynGlobalML"), std::ios::out | std::ios::trunc);
  if (!file.is_open()) return;
  WriteClassMLDocument(*globalRoot, file);
  WriteClassMLEnd(*globalRoot, file);
}

void ExportClassML(const std::string& folder, std::ostream& log) {
  log << "Saving VynClassML files to '" << folder << "'...\n";
  const ALibraryRegistry& registry = ALibraryRegistry::Instance();
  for (const ALibraryRegistry::ClassSet* set :
       {&registry.GetDeclarable(), &registry.GetAbstract(), &registry.GetInternal()})
    for (const VynRuntimeClass* record : *set) ExportClassMLFile(record, folder, log);
  // Comes after the class files and is skipped inside ExportGlobalML when no global root exists.
  ExportGlobalML(GetGlobalRoot(), folder, log);
  log << "...finished\n";
}
