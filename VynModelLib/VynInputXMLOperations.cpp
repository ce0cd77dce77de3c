// The class operations of the XML input: re-reading the values from the
// file through their XPaths, and writing them back as model text or into the
// kept document. Saving sets only the text a value came from, so child
// elements survive, and writes numbers in the shortest form that reads back
// to the same double.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "VynModelLib/VynInputXML.h"
#include "VynModelLib/VynInputXMLNodes.h"
#include "VynModelLib/XMLInputText.h"
#include "VynScript/ClassOperationTable.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectDumpHost.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "base/InitRegistration.h"
#include "base/LogStream.h"

namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

constexpr const char* kTreeChanged =
    "Unable reread the XML file, XML tree is not the same! Problematic XPath pattern: (";
constexpr const char* kSavingError = "Unexpected errors, VynInputXML cannot update values for saving!\n";

// The path from the argument or, when empty, the file dialog; empty after
// the cancel line when no path results. A final extension is cut and added
// again, so "out" and "out.vyn" both name out.vyn.
std::string ChooseExportFile(std::string path, const char* extension, const char* title, const char* filter) {
  const std::string dotted = std::string(".") + extension;
  if (path.empty())
    GetScriptDialogHost().ShowOpenFileDialog(path, title, false, extension, std::string("*") + dotted, title, 6,
                                             filter);
  if (path.empty()) {
    LogLine(LogChan::SYSTEM.Info, "...saving canceled");
    return {};
  }
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, dotted) == 0) path.resize(path.size() - 4);
  return path + dotted;
}

// The extent a re-read value must keep: the first of its shape.
int32_t FirstExtent(const AData& data) {
  return data.GetNumberOfDimensions() > 0 ? data.GetDimension(0) : data.GetNumberOfElements();
}

void OnReread(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList*, const char*) {
  auto* input = dynamic_cast<VynInputXML*>(&object);
  if (!input) ThrowWrongClass(name);
  input->RereadXMLFile();
}

void OnSaveVyn(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
               const char* context) {
  auto* input = dynamic_cast<VynInputXML*>(&object);
  if (!input) ThrowWrongClass(name);
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  input->SaveAsVynScript(path);
}

void OnSaveXml(VynObject& object, const ACollectedStr& name, const IOsmira::ArgumentList* arguments,
               const char* context) {
  auto* input = dynamic_cast<VynInputXML*>(&object);
  if (!input) ThrowWrongClass(name);
  std::string path;
  GetOperationArgument(arguments, 0, context, path);
  input->SaveAsXML(path);
}

}  // namespace

void RegisterXMLInputClassOperations() {
  static bool done = false;
  if (done) return;
  done = true;
  static const CDoClassOperationFunction reread(OnReread);
  static const CDoClassOperationFunction saveVyn(OnSaveVyn);
  static const CDoClassOperationFunction saveXml(OnSaveXml);
  RegisterClassOperations(
      "VynInputXML",
      {MakeClassOperationEntry("Reread XML file", &reread, {}),
       MakeClassOperationEntry("Save as VynScript", &saveVyn,
                               {{"f", "file", "Path of VynScript export file", 1, "vyn-file"}}),
       MakeClassOperationEntry("Save as XML", &saveXml, {{"f", "file", "Path of an XML export file", 1, "vyn-file"}})});
}

namespace {
// After the object model's own tables (priority 110).
const AInitRegistration kXMLInputOperationsRegistered(RegisterXMLInputClassOperations, 116);
}  // namespace

void VynInputXML::RereadXMLFile() {
  LogLine(LogChan::SYSTEM.Info, "Rereading XML file ...");
  const std::string file = FileNameText();
  std::unique_ptr<xmlDoc, DocFree> doc(xmlinput::ParseFile(file));
  if (!doc) xmlinput::Refuse(this, "Unable to parse XML file for rereading! (" + file + ");\n");
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(file, error);
  uint64_t budget = xmlinput::EntityBudget(error ? 0 : bytes);
  for (const auto& [xpath, value] : attributeTable_) {
    xmlNode* node = xmlinput::SelectFirst(doc.get(), xpath);
    if (!node || node->type != XML_ATTRIBUTE_NODE) xmlinput::Refuse(this, kTreeChanged + xpath + ");\n");
    const std::optional<std::string> text = xmlinput::AttributeText(reinterpret_cast<xmlAttr*>(node), budget);
    if (!text) xmlinput::Refuse(this, xmlinput::kEntityBudgetExceeded);
    UpdateValueFromText(*text, value);
  }
  for (const auto& [xpath, value] : contentTable_) {
    xmlNode* node = xmlinput::SelectFirst(doc.get(), xpath);
    if (!node) xmlinput::Refuse(this, kTreeChanged + xpath + ");\n");
    const xmlNode* text = xmlinput::OwnTextNode(node);
    UpdateValueFromText(text && text->content ? reinterpret_cast<const char*>(text->content) : "", value);
  }
  LogLine(LogChan::SYSTEM.Info, "... Successfully reread (" + file + ");");
}

void VynInputXML::UpdateValueFromText(const std::string& text, VynValue* value) const {
  const xmlinput::ANumbers numbers = xmlinput::ReadNumbers(text, Text(numberSeparationPattern_));
  AData* data = value->GetData();
  if (numbers.count > 0 && numbers.integer) {
    if (!VynInt::IsInt(value)) xmlinput::Refuse(value, " Reread value does not match object type (found an integer)!");
    if (numbers.count != FirstExtent(*data))
      xmlinput::Refuse(value, " Reread values need to have the same dimensions !");
    data->SetScalarCount(numbers.count);
    std::copy(numbers.ints.begin(), numbers.ints.end(), data->GetIntData());
  } else if (numbers.count > 0) {
    if (!VynFloat::IsFloat(value)) xmlinput::Refuse(value, " Reread value does not match object type (found a float)!");
    if (numbers.count != FirstExtent(*data))
      xmlinput::Refuse(value, " Reread values need to have the same dimensions !");
    std::copy(numbers.doubles.begin(), numbers.doubles.end(), data->GetDoubleData());
  } else {
    if (!dynamic_cast<VynString*>(value))
      xmlinput::Refuse(value, " Reread value does not match object type (found a string)!");
    data->SetString(text.c_str(), 0);
  }
}

void VynInputXML::SaveAsVynScript(std::string path) {
  const std::string file = ChooseExportFile(std::move(path), "vyn", "Saving XML data as VynScript...",
                                            "VynScript (*.vyn)|*.vyn| All Files (*.*)|*.*||");
  if (file.empty() || !contents_) return;
  std::ofstream out(file, std::ios::trunc);
  if (!out) {
    AErrorInFile(file.c_str(), "The file could not be opened for writing.", 0, true).Report();
    return;
  }
  AObjectPrintOptions options;
  options.classNameFlag = 1;
  options.expandFoldersFlag = 1;
  options.dataFlag = 1;
  PrintDeclaration(*contents_, out, 0, options);
}

void VynInputXML::SaveAsXML(std::string path) {
  const std::string file = ChooseExportFile(std::move(path), "xml", "Saving XML data into an XML file...",
                                            "XML file (*.xml)|*.xml| All Files (*.*)|*.*||");
  if (file.empty()) return;
  UpdateValuesForSaving();
  if (xmlSaveFile(file.c_str(), document_.get()) == -1)
    xmlinput::Refuse(this, "Could not save content into an XML file");
  LogLine(LogChan::SYSTEM.Info, "... Successfully saved an XML file (" + file + ");");
}

void VynInputXML::UpdateValuesForSaving() {
  if (!document_) xmlinput::Refuse(GetFileName(), "Unexpected error, VynInputXML has not been initialized!\n");
  xmlDoc* doc = document_.get();
  for (const auto& [xpath, value] : attributeTable_) {
    xmlNode* node = xmlinput::SelectFirst(doc, xpath);
    if (!node || node->type != XML_ATTRIBUTE_NODE || !node->parent) xmlinput::Refuse(this, kSavingError);
    auto* attribute = reinterpret_cast<xmlAttr*>(node);
    const std::string text = ValueToText(value);
    xmlSetNsProp(node->parent, attribute->ns, attribute->name, reinterpret_cast<const xmlChar*>(text.c_str()));
  }
  for (const auto& [xpath, value] : contentTable_) {
    xmlNode* node = xmlinput::SelectFirst(doc, xpath);
    if (!node) xmlinput::Refuse(GetFileName(), kSavingError);
    const std::string text = ValueToText(value);
    // Only the text the value came from changes; child elements stay.
    if (xmlNode* own = xmlinput::OwnTextNode(node))
      xmlNodeSetContent(own, reinterpret_cast<const xmlChar*>(text.c_str()));
    else
      xmlAddChild(node, xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(text.c_str())));
  }
}

std::string VynInputXML::ValueToText(const VynValue* value) const {
  const AData* data = value->GetData();
  if (!data || data->GetNumberOfElements() == 0) return {};
  std::string separation = Text(numberSeparationPattern_);
  if (separation.empty()) separation = " ";  // numbers must stay apart to read back
  const int32_t count = FirstExtent(*data);
  std::string text;
  if (VynFloat::IsFloat(value)) {
    for (int32_t i = 0; i < count; ++i)
      text += (i ? separation : "") + xmlinput::ShortestDoubleText(data->GetDoubleData()[i]);
  } else if (VynInt::IsInt(value)) {
    for (int32_t i = 0; i < count; ++i) text += (i ? separation : "") + std::to_string(data->GetIntData()[i]);
  } else if (const auto* string = dynamic_cast<const VynString*>(value)) {
    text = string->GetText();
  }
  return text;
}
