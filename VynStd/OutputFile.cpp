#include "VynStd/OutputFile.h"

#include <algorithm>
#include <ostream>

#include "VynScript/ClassDocExport.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFileNumbers.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/Study.h"
#include "base/StrUtil.h"

VYN_IMPLEMENT_CLASS(VynOutputFileHeaderFormat)
VYN_IMPLEMENT_CLASS(VynOutputFile)

namespace {

constexpr auto kOptional = AMemberAttributes::Optional;
constexpr auto kConst = AMemberAttributes::Const;
constexpr auto kDesignVar = AMemberAttributes::DesignVar;

constexpr const char* kTitleLine = "---- Osmira Output File ---------------------------------";
constexpr const char* kDeprecatedSaveOptions =
    "The 'ConstSectionSaveOptionsOnOff' switch has been moved to the 'Header' folder (Osmira, version 6.1).";
constexpr const char* kRecordedCopy =
    "Variable '%s' in output file '%s' is an output variable (VynOutputFloat) and cannot be filed. The real "
    "variable '%s' is filed instead.";
constexpr const char* kUnsupportedType =
    "VynOutputFile has attempted to write values of a data type, which is not supported (Only VynFloat and VynInt "
    "are currently supported).";

const std::string kSeparatorLine(58, '-');

VynSwitchVar* NewSwitch(VynFolder* owner, const char* name, const char* state, TEvaluationMoment moment = kDesignVar) {
  VynSwitchVar* member = NewSwitchVarMember({owner, name, kOptional, moment});
  SetStateDefault(member, FindGlobalState(state));
  return member;
}

VynStringVar* NewText(VynFolder* owner, const char* name, const char* text) {
  VynStringVar* member = NewStringVarMember({owner, name, kOptional, kDesignVar});
  member->GetData()->SetString(text, 0);
  return member;
}

bool IsOn(const VynSwitchVar* value) { return value->IsOn(); }

std::string TextOf(const VynString* value) { return value->GetText(); }

int32_t IntOf(const VynInt* value) {
  int number = 0;
  value->GetData()->GetInt(number, 0);
  return number;
}

int32_t ElementCount(const VynValue& value) {
  const AData* data = value.GetData();
  return data ? std::max(data->GetDimensions()->GetElementCount(), 0) : 0;
}

std::vector<std::string> SplitAtDots(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', start)) {
    parts.push_back(name.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(name.substr(start));
  return parts;
}

void StripLeadingBlanks(std::string& text) { text.erase(0, text.find_first_not_of(' ')); }

}  // namespace

// ---- VynOutputFileHeaderFormat ----

VynOutputFileHeaderFormat::VynOutputFileHeaderFormat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                                     bool)
    : VynStyle(owner, name, std::move(attributes)),
      titleSection_(NewSwitch(this, "TitleSectionOnOff", "On")),
      constSection_(NewSwitch(this, "ConstSectionOnOff", "On")),
      constSectionSaveOptions_(NewSwitch(this, "ConstSectionSaveOptionsOnOff", "On")),
      varSection_(NewSwitch(this, "VarSectionOnOff", "On")),
      columnNames_(NewSwitch(this, "ColumnNamesOnOff", "On")),
      linePrefix_(NewText(this, "LinePrefix", "")),
      shortenNames_(NewSwitch(this, "ShortenNamesOnOff", "Off")),
      columnIDString_(NewText(this, "ColumnIDString", "col")) {}

VynOutputFileHeaderFormat::~VynOutputFileHeaderFormat() = default;

// ---- VynOutputFile: construction and the value list ----

VynOutputFile::VynOutputFile(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynOutputFileBase(owner, name, std::move(attributes), int32_t{kStreamWriter}) {
  values_ = NewObjectPtrArrayMember({this, "Values", kOptional, kConst});
  search_ = NewMember<VynStringArray>({this, "Search", kOptional, kConst});
  format_ = NewIntVarMember({this, "Format", kOptional, kDesignVar});
  sepSign_ = NewText(this, "SepSign", ",");
  sepSpaceAuto_ = NewSwitch(this, "SepSpaceAutoOnOff", "On");
  lineSepSign_ = NewText(this, "LineSepSign", "");
  header_ = NewMember<VynOutputFileHeaderFormat>({this, "Header", kOptional, kDesignVar});
  deprecatedSaveOptions_ = NewSwitch(this, "ConstSectionSaveOptionsOnOff", "On");
  deprecatedSaveOptions_->GetMemberAttributes().SetAppearance(AMemberAttributes::Deprecated, kDeprecatedSaveOptions);
  suppressTimeColumn_ = NewSwitch(this, "SuppressTimeColumnOnOff", "Off");
  GetExpectedMembers().Add(VynValue::RuntimeClass(), 0, 0, 0);
  for (VynValue* value : CollectValuesInTree(this)) optionMembers_.insert(value);
}

VynOutputFile::~VynOutputFile() = default;

void VynOutputFile::Prepare(VynStudy* study, VynOperation* operation) {
  VynOutputFileBase::Prepare(study, operation);
  xml_ = IntOf(format_) == 1;
  VynSwitchVar* saveOptions = header_->GetConstSectionSaveOptions();
  if (!saveOptions->IsDefinedInModel() && deprecatedSaveOptions_->IsDefinedInModel()) {
    saveOptions->GetData()->CopyFrom(*deprecatedSaveOptions_->GetData());
  }
  separator_ = TextOf(sepSign_);
  lineSeparator_ = TextOf(lineSepSign_);
  autoSpacing_ = separator_ == " " && IsOn(sepSpaceAuto_);
  linePrefix_ = TextOf(header_->GetLinePrefix());
  constants_.clear();
  columns_.clear();
  transforms_.clear();
  BuildValueList(study, operation);
  BuildNames();
}

void VynOutputFile::BuildValueList(VynStudy* study, VynOperation*) {
  if (!IsOn(suppressTimeColumn_) && study && study->GetOutput() && study->GetOutput()->GetAbscissa()) {
    for (VynOutputFloat* output : GetOutputFloats(study->GetOutput()->GetAbscissa())) {
      if (VynFloat* source = output->GetSource()) AddColumn(source);
    }
  }
  for (VynValue* value : CollectValuesInTree(this)) AddValue(value);
  const AObjectPtrData* pointers = values_->GetData();
  for (int32_t i = 0; i < ElementCount(*values_); ++i) {
    if (VynValue* value = AsVynValue(pointers->At(i).object)) AddValue(value);
  }
  const AStringData* patterns = search_->GetData();
  for (int32_t i = 0; i < ElementCount(*search_); ++i) {
    const ACollectedStr pattern = patterns->GetElement(i);
    if (pattern.IsEmpty()) continue;
    std::vector<VynObject*> found;
    CollectObjects(found, std::string(pattern.Str()).c_str());
    for (VynObject* object : found) {
      if (VynValue* value = AsVynValue(object)) AddValue(value);
    }
  }
}

void VynOutputFile::AddValue(VynValue* value) {
  VynStudy* study = GetStudy();
  const bool isFloat = value->IsKindOf(VynFloat::RuntimeClass());
  if (isFloat && study && study->IsOwnOutput(value)) {
    columns_.push_back(value);
    return;
  }
  if (isFloat && value->IsKindOf(VynOutputFloat::RuntimeClass())) {
    VynFloat* source = static_cast<VynOutputFloat*>(value)->GetSource();
    const std::string text = StrUtil::Format(kRecordedCopy, GetCompleteName(value).c_str(), GetTargetFileName().c_str(),
                                             GetCompleteName(source).c_str());
    VynErrorInObject_IncompleteCppCodedError(this, text.c_str(), 3).Report();
    if (source) columns_.push_back(source);
    return;
  }
  if (!IsOn(header_->GetConstSectionSaveOptions()) && optionMembers_.count(value) != 0) return;
  constants_.push_back(value);
}

void VynOutputFile::BuildNames() {
  columnNames_.clear();
  constantNames_.clear();
  for (const VynValue* column : columns_) {
    const int32_t count = ElementCount(*column);
    const std::string name = GetCompleteName(column);
    if (count == 1) {
      columnNames_.push_back(name);
      continue;
    }
    for (int32_t i = 0; i < count; ++i) columnNames_.push_back(name + column->GetData()->IndexText(i));
  }
  for (const VynValue* constant : constants_) constantNames_.push_back(GetCompleteName(constant));
  std::vector<std::string> all = constantNames_;
  all.insert(all.end(), columnNames_.begin(), columnNames_.end());
  std::vector<std::string> shortened = ShortenNames(all);
  const auto split = shortened.begin() + static_cast<std::ptrdiff_t>(constantNames_.size());
  shortConstantNames_.assign(shortened.begin(), split);
  shortColumnNames_.assign(split, shortened.end());
}

std::vector<std::string> ShortenNames(const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> parts;
  parts.reserve(names.size());
  size_t smallest = std::string::npos;
  for (const std::string& name : names) {
    parts.push_back(SplitAtDots(name));
    smallest = std::min(smallest, parts.back().size());
  }
  if (names.empty()) return {};
  std::vector<bool> common(smallest, true);
  for (size_t p = 0; p < smallest; ++p) {
    for (const auto& components : parts) common[p] = common[p] && components[p] == parts.front()[p];
  }
  std::vector<std::string> shortened;
  shortened.reserve(names.size());
  for (const auto& components : parts) {
    std::string text;
    for (size_t p = 0; p < components.size(); ++p) {
      if (p < smallest && common[p]) continue;
      if (!text.empty()) text += '.';
      text += components[p];
    }
    shortened.push_back(std::move(text));
  }
  return shortened;
}

// ---- Writing ----

std::string VynOutputFile::GetConstantText(const VynValue& value) const {
  std::string text;
  if (ElementCount(value) == 0) return text;
  int counter = 0;
  value.GetData()->PrintElements(text, 0, 0, counter, GetOutputNumberStyle(GetNumberFormat()), true);
  return text;
}

void VynOutputFile::WriteHeader(std::ostream& os) {
  if (xml_) {
    WriteXmlHeader(os);
  } else {
    WriteTextHeader(os);
  }
}

void VynOutputFile::WriteTextHeader(std::ostream& os) const {
  const std::string& lp = linePrefix_;
  const bool shorten = IsOn(header_->GetShortenNames());
  const auto& constantNames = shorten ? shortConstantNames_ : constantNames_;
  const auto& columnNames = shorten ? shortColumnNames_ : columnNames_;
  bool anySection = false;
  if (IsOn(header_->GetTitleSection())) {
    os << lp << kTitleLine << '\n';
    os << lp << "Study: " << GetCompleteName(GetStudy()) << '\n';
    os << lp << "Operation: " << GetCompleteName(GetOperation()) << '\n';
    anySection = true;
  }
  if (IsOn(header_->GetConstSection())) {
    os << lp << kSeparatorLine << '\n' << lp << "Constants (Name = Value): " << '\n';
    for (size_t i = 0; i < constants_.size(); ++i) {
      os << lp << constantNames[i] << " = " << GetConstantText(*constants_[i]) << '\n';
    }
    anySection = true;
  }
  if (IsOn(header_->GetVarSection())) {
    os << lp << kSeparatorLine << '\n' << lp << "Variables (Column# Name): " << '\n';
    const std::string id = TextOf(header_->GetColumnIDString());
    for (size_t i = 0; i < columnNames.size(); ++i) os << lp << id << i << "  " << columnNames[i] << '\n';
    anySection = true;
  }
  if (anySection) os << lp << kSeparatorLine << '\n';
  if (IsOn(header_->GetColumnNames())) {
    for (size_t i = 0; i < columnNames.size(); ++i) os << (i > 0 ? separator_ : "") << columnNames[i];
    os << lineSeparator_ << '\n';
  }
}

void VynOutputFile::WriteXmlHeader(std::ostream& os) const {
  const bool shorten = IsOn(header_->GetShortenNames());
  const auto& constantNames = shorten ? shortConstantNames_ : constantNames_;
  const auto& columnNames = shorten ? shortColumnNames_ : columnNames_;
  os << "<?xml version=\"1.0\" encoding=\"utf-8\"?><OsmiraOutput>\n";
  if (IsOn(header_->GetConstSection())) {
    for (size_t i = 0; i < constants_.size(); ++i) {
      os << "<VynValue name=\"" << XmlEscape(constantNames[i]) << "\">" << XmlEscape(GetConstantText(*constants_[i]))
         << "</VynValue>\n";
    }
  }
  os << "<table>\n";
  if (IsOn(header_->GetColumnNames())) {
    os << "<tr>";
    for (const std::string& name : columnNames) os << "<th>" << XmlEscape(name) << "</th>";
    os << "</tr>\n";
  }
}

void VynOutputFile::WriteRow(std::ostream& os) {
  if (xml_) os << "<tr>";
  bool first = true;
  for (size_t c = 0; c < columns_.size(); ++c) WriteColumnValues(os, *columns_[c], c, first);
  os << (xml_ ? "</tr>" : lineSeparator_) << '\n';
}

void VynOutputFile::WriteColumnValues(std::ostream& os, const VynValue& column, size_t columnIndex, bool& first) const {
  const AData* data = column.GetData();
  const bool isFloat = column.IsKindOf(VynFloat::RuntimeClass());
  if (!data || (!isFloat && !column.IsKindOf(VynInt::RuntimeClass()))) {
    VynErrorInObject_IncompleteCppCodedError(this, kUnsupportedType, 5).Raise();
  }
  const int32_t count = ElementCount(column);
  const std::vector<Transform>* transforms = columnIndex < transforms_.size() ? &transforms_[columnIndex] : nullptr;
  const bool transformed = transforms && transforms->size() == static_cast<size_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    std::string text;
    if (isFloat) {
      double number = 0.0;
      data->GetDouble(number, i);
      if (transformed && (*transforms)[i]) number = (*transforms)[i](number);
      text = FormatOutputNumber(GetNumberFormat(), number);
      if (autoSpacing_ && !xml_) StripLeadingBlanks(text);
    } else {
      int number = 0;
      data->GetInt(number, i);
      text = (number >= 0 && !autoSpacing_ && !xml_ ? " " : "") + std::to_string(number);
    }
    if (xml_) {
      os << "<td>" << text << "</td>";
    } else {
      os << (first ? "" : separator_) << text;
    }
    first = false;
  }
}

void VynOutputFile::WriteEnd(std::ostream& os) {
  if (xml_) os << "</table>\n</OsmiraOutput>\n";
}
