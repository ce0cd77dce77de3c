#include "VynScript/MessagePartsValue.h"

#include <ostream>
#include <sstream>
#include <string_view>

#include "VynScript/ObjectDump.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/AData.h"
#include "VynScript/Parser/ADimensions.h"
#include "VynScript/VynObject.h"
#include "VynScript/VynValue.h"

namespace ATex {

namespace {

std::string TypeText(const AData* data, const int32_t* extents) {
  if (!data) return {};
  std::string text = data->GetTypeName();
  const ADimensions* shape = extents ? ADimensions::Assign(extents) : data->GetDimensions();
  if (shape) shape->ToString(text);
  return text;
}

const AData* DataOf(const VynObject* object) {
  // The value mark, not the class record: a text piece never logs a failed
  // class lookup of an object made without one.
  return object && object->IsValue() ? static_cast<const VynValue*>(object)->GetData() : nullptr;
}

bool IsSeparator(char c) {
  switch (c) {
    case ' ':
    case ',':
    case '(':
    case ')':
    case '\'':
    case '"':
    case '[':
    case ']':
    case '{':
    case '}':
    case '\n':
    case '\r':
      return true;
    default:
      return false;
  }
}

// A run names an object when it is a kept name or a leading part of one,
// up to one of its points.
bool NamesObject(std::string_view run, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == run) return true;
    if (name.size() > run.size() && name.compare(0, run.size(), run) == 0 && name[run.size()] == '.') return true;
  }
  return false;
}

}  // namespace

ValueTypeOf::ValueTypeOf(const AData* data, const int32_t* extents)
    : TextObject1Token("ValueType"), type_(TypeText(data, extents)) {}

ValueTypeOf::ValueTypeOf(const VynObject* object, const int32_t* extents)
    : TextObject1Token("ValueType"), type_(TypeText(DataOf(object), extents)) {}

void ValueTypeOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
    return;
  }
  const char* quote = IsHtmlMode(mode) ? "&apos;" : "'";
  os << quote << type_ << quote;
}

ValueOf::ValueOf(const AData* data)
    : TextObject1Token("Value"), text_(data ? "<Values (ValueOf::MakeStr(..) for AData is not ready yet)>" : "") {}

ValueOf::ValueOf(const VynObject* object, int32_t printKind, const ANumberStyle* style)
    : TextObject1Token("Value"), printKind_(printKind), style_(style) {
  if (!object) return;
  if (object->IsFolder()) {
    text_ = "{...}";
    return;
  }
  AObjectPrintOptions options;
  options.numberStyle = style_ ? style_ : GetApplicationNumberStyle();
  const bool all = printKind < kData || printKind > kDependencies;
  options.dataFlag = all || printKind == kData;
  options.expressionFlag = all || printKind == kExpression;
  options.dependenciesFlag = all || printKind == kDependencies;
  std::ostringstream printed;
  object->PrintValue(printed, 0, options, 0);
  text_ = printed.str();
  if (object->IsValue() && (printKind == kExpression || printKind == kDependencies))
    for (const VynValue* dependency : static_cast<const VynValue*>(object)->GetDependencies())
      names_.push_back(GetCompleteName(dependency));
}

void ValueOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind)
    WriteKind(os, mode);
  else if (mode == kModeHtml)
    WriteHtmlEscaped(os, text_, " ");
  else if (mode == kModeHtmlLinks)
    WriteLinked(os);
  else
    os << text_;
}

void ValueOf::WriteLinked(std::ostream& os) const {
  const std::string escaped = HtmlEscaped(text_, " ");
  const std::string_view text(escaped);
  size_t begin = 0;
  while (begin < text.size()) {
    const bool separators = IsSeparator(text[begin]);
    size_t end = begin + 1;
    while (end < text.size() && IsSeparator(text[end]) == separators) ++end;
    const std::string_view run = text.substr(begin, end - begin);
    if (!separators && NamesObject(run, names_))
      os << "<a href=\"about:Osmira -ob " << run << "\">" << run << "</a>";
    else
      os << run;
    begin = end;
  }
}

}  // namespace ATex
