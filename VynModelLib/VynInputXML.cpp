// Mirroring an XML document into the model under construction. The stored
// XPaths step from the root through child elements by local name, with the
// position among same-named siblings, so a path selects the very node its
// value came from; a text value reads the element's own first text.
#include "VynModelLib/VynInputXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>

#include "VynModelLib/VynInputXMLNodes.h"
#include "VynModelLib/XMLInputText.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/ScriptTreeRoots.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "base/FileRead.h"
#include "base/TextCodec.h"

VYN_IMPLEMENT_CLASS(VynInputXML)

namespace {
using M = AMemberAttributes;

constexpr const char* kPatternError = "Indexing pattern needs to contain an integer format specifier, i.e. %3d!";
constexpr const char* kNoFile = "File could not be found! Please check the path!";
constexpr const char* kNotParsed = "The document could not be parsed sucessfully! Please provide a valid XML file!";
constexpr const char* kNoRoot = "Could not get the root element of the XML tree!";
constexpr const char* kNoContentName = "ContentVariableName should not be empty to create a content member!";
constexpr const char* kMultipleChildren = "Flattening is not possible due to multiple children!";
constexpr const char* kEmptyLeaf = "Flattening is not possible because of the empty leaf node content!";

std::string NodeText(const xmlNode* node) {
  return node && node->content ? reinterpret_cast<const char*>(node->content) : std::string();
}

std::string Name(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : ""; }

// A value name as an identifier of the model language.
std::string IdentifierOf(const std::string& name) {
  return TextCodec::EscapeIdentifier(name, TextCodec::ESCAPE_REFERENCE).value_or(name);
}
}  // namespace

void VynInputXML::ADocFree::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

VynInputXML::VynInputXML(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDataFileBase(owner, name, std::move(attributes)) {
  NewFileVarMember({this, "FileNameTransformXSL", M::Optional, M::Const});
  NewFileVarMember({this, "FileNameTemporary", M::Optional, M::Const});
  NewFileVarMember({this, "FileNameValidationXSL", M::Optional, M::Const});
  attributeFolderName_ = NewStringVarMember({this, "AttributeFolderName", M::Optional, M::Const});
  contentVariableName_ = NewStringVarMember({this, "ContentVariableName", M::Optional, M::Const});
  contentVariableName_->GetData()->SetString("_Data", 0);
  numberSeparationPattern_ = NewStringVarMember({this, "NumberSeparationPattern", M::Optional, M::Const});
  numberSeparationPattern_->GetData()->SetString(" ", 0);
  indexingPattern_ = NewStringVarMember({this, "IndexingPattern", M::Optional, M::Const});
  indexingPattern_->GetData()->SetString("_%02d", 0);
}

VynInputXML::~VynInputXML() = default;

std::string VynInputXML::Text(const VynStringVar* member) const { return member->GetText(); }

std::string VynInputXML::FileNameText() const {
  AFileData* files = GetFileName()->GetData();
  return files->GetNumberOfElements() > 0 ? std::string(files->GetFileName(0).Str()) : std::string();
}

void VynInputXML::AfterCreate() {
  VynDataFileBase::AfterCreate();
  moment_ = M::DesignVar;
  for (const char* name : {"FileName", "FileNameTransformXSL", "FileNameValidationXSL", "FileNameTemporary",
                           "AttributeFolderName", "ContentVariableName", "NumberSeparationPattern", "IndexingPattern"})
    static_cast<VynValue*>(FindMemberByName(ACollectedStr::Get(name)))->EvaluatePreprocVar();
  Load();
}

void VynInputXML::CheckIndexingPattern() const {
  if (!xmlinput::IsIntegerFormatPattern(Text(indexingPattern_))) xmlinput::Refuse(indexingPattern_, kPatternError);
}

bool VynInputXML::OnEvaluationMomentStart(TEvaluationMoment) {
  CheckIndexingPattern();
  return false;
}

bool VynInputXML::OnEvaluationMoment(TEvaluationMoment) {
  CheckIndexingPattern();
  return false;
}

bool VynInputXML::ValidateValuesOfMoment(TEvaluationMoment moment) {
  CheckIndexingPattern();
  return VynDataFileBase::ValidateValuesOfMoment(moment);
}

void VynInputXML::Load() {
  CheckIndexingPattern();
  const std::string file = FileNameText();
  if (const std::optional<std::string> reason = file.empty() ? std::nullopt : NonRegularFileReason(file))
    xmlinput::Refuse(GetFileName(), "The file " + file + " cannot be read: " + *reason);
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) xmlinput::Refuse(GetFileName(), kNoFile);
  xmlDoc* parsed = xmlinput::ParseFile(file);
  if (!parsed) xmlinput::Refuse(GetFileName(), kNotParsed);
  const uintmax_t bytes = std::filesystem::file_size(file, error);
  entityBudget_ = xmlinput::EntityBudget(error ? 0 : bytes);
  document_.reset(parsed);
  contents_ =
      NewMember<VynFolder>(this, ACollectedStr::Get("Contents"), AMemberAttributes(M::Denied, moment_, M::Normal));
  xmlNode* root = xmlDocGetRootElement(parsed);
  if (!root) xmlinput::Refuse(GetFileName(), kNoRoot);
  MapNodes(root, contents_, "");
  identifiers_.clear();
}

bool VynInputXML::IsNameFree(VynFolder* folder, const std::string& name) const {
  if (!folder->FindMemberByName(ACollectedStr::Get(name))) return true;
  const std::string text = "The XML node " + name + " is left out: the folder already holds a member of that name.";
  VynErrorInObject_IncompleteCppCodedError(folder, text.c_str(), 3).Report();
  return false;
}

void VynInputXML::CheckFlattening(xmlNode* node) const {
  if (!Text(contentVariableName_).empty()) return;
  if (node->type == XML_TEXT_NODE) xmlinput::Refuse(GetFileName(), kNoContentName);
  const xmlNode* child = node->children;
  if (!child || child->type != XML_TEXT_NODE) return;
  if (child->next) xmlinput::Refuse(GetFileName(), kMultipleChildren);
  if (xmlinput::IsBlankText(child)) xmlinput::Refuse(GetFileName(), kEmptyLeaf);
}

void VynInputXML::MapNodes(xmlNode* first, VynFolder* folder, const std::string& parentPath) {
  const bool flattening = Text(contentVariableName_).empty();
  const std::string pattern = Text(indexingPattern_);
  xmlinput::ASiblingWalk walk(first, parentPath);
  for (xmlNode* node = first; node; node = node->next) {
    if (node->type == XML_CDATA_SECTION_NODE || node->type == XML_DTD_NODE) continue;
    const xmlinput::ASiblingWalk::AStep step = walk.Visit(node);
    CheckFlattening(node);
    if (node->type == XML_TEXT_NODE) {
      if (xmlinput::IsBlankText(node)) continue;
      if (VynValue* value = CreateValueFromText(NodeText(node), Text(contentVariableName_), folder))
        contentTable_.emplace(step.xpath, value);
      continue;
    }
    xmlNode* child = node->children;
    if (flattening && child && child->type == XML_TEXT_NODE && !xmlinput::IsBlankText(child)) {
      if (VynValue* value = CreateValueFromText(NodeText(child), Name(node), folder))
        contentTable_.emplace(step.xpath, value);
      continue;
    }
    const std::string name = step.index == -1 ? Name(node) : Name(node) + xmlinput::FormatIndex(pattern, step.index);
    if (!IsNameFree(folder, name)) continue;
    auto* sub =
        NewMember<VynFolder>(folder, ACollectedStr::Get(name), AMemberAttributes(M::Denied, moment_, M::Normal));
    // An entity reference's children belong to the entity's declaration,
    // not to this place of the tree.
    if (node->type != XML_ENTITY_REF_NODE) MapNodes(child, sub, step.xpath);
    if (node->type == XML_ELEMENT_NODE && node->properties) MapAttributes(node, sub, step.xpath);
  }
}

void VynInputXML::MapAttributes(xmlNode* node, VynFolder* folder, const std::string& elementPath) {
  VynFolder* target = folder;
  const std::string attributeFolder = Text(attributeFolderName_);
  if (!attributeFolder.empty() && IsNameFree(folder, attributeFolder))
    target = NewMember<VynFolder>(folder, ACollectedStr::Get(attributeFolder),
                                  AMemberAttributes(M::Denied, moment_, M::Normal));
  VynFolder* global = GetGlobalRoot();
  for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    std::string name = reinterpret_cast<const char*>(attribute->name);
    if (global && global->FindMemberByName(ACollectedStr::Get(name)))
      name += xmlinput::FormatIndex(Text(indexingPattern_), 0);
    const std::optional<std::string> text = xmlinput::AttributeText(attribute, entityBudget_);
    if (!text) xmlinput::Refuse(GetFileName(), xmlinput::kEntityBudgetExceeded);
    if (VynValue* value = CreateValueFromText(*text, name, target))
      attributeTable_.emplace(xmlinput::ASiblingWalk::AttributePath(elementPath, attribute), value);
  }
}

VynValue* VynInputXML::CreateValueFromText(const std::string& text, const std::string& name, VynFolder* folder) {
  // Most values share a few names ("_Data", repeated attributes): each is
  // escaped once per load.
  auto known = identifiers_.find(name);
  if (known == identifiers_.end()) known = identifiers_.emplace(name, IdentifierOf(name)).first;
  const std::string& identifier = known->second;
  if (!IsNameFree(folder, identifier)) return nullptr;
  const AMemberAttributes attributes(M::Optional, moment_, M::Normal);
  const ACollectedStr interned = ACollectedStr::Get(identifier);
  const xmlinput::ANumbers numbers = xmlinput::ReadNumbers(text, Text(numberSeparationPattern_));
  if (numbers.count > 0 && numbers.integer) {
    auto* value = NewMember<VynInt>(folder, interned, attributes);
    value->GetData()->SetScalarCount(numbers.count);
    std::copy(numbers.ints.begin(), numbers.ints.end(), value->GetData()->GetIntData());
    return value;
  }
  if (numbers.count > 0) {
    auto* value = NewMember<VynFloat>(folder, interned, attributes);
    value->GetData()->SetScalarCount(numbers.count);
    std::copy(numbers.doubles.begin(), numbers.doubles.end(), value->GetData()->GetDoubleData());
    return value;
  }
  auto* value = NewMember<VynString>(folder, interned, attributes);
  static constexpr int32_t kScalar[] = {ADimensions::kTerminator};
  value->GetData()->SetDimensions(kScalar);
  value->GetData()->SetString(text.c_str(), 0);
  return value;
}
