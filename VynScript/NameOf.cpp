#include "VynScript/NameOf.h"

#include <ostream>

#include "VynScript/ObjectNames.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/VynFolder.h"
#include "base/TextCodec.h"

namespace ATex {

namespace {

// Names that hold character references get them written as references in
// link targets, so that the host decodes the name exactly once.
bool HoldsReference(const std::string& text) { return ContainsCharacterReference(text); }
std::string Referenced(const std::string& text) { return TextCodec::EncodeEntityChars(text); }

void WriteObjectLink(std::ostream& os, const std::string& complete, const std::string& display) {
  if (!HoldsReference(complete)) {
    os << "<a href=\"about:Osmira -ob " << complete << "\">" << display << "</a>";
    return;
  }
  os << "<a href=\"about:Osmira -ob " << Referenced(complete) << "\">" << display;
  if (HoldsReference(display)) os << " (" << Referenced(display) << ")";
  os << "</a>";
}

std::string Local(const std::string& name) { return name.empty() ? "'No Object'" : "'" + name + "'"; }

}  // namespace

NameOf::NameOf(const VynObject* object) : TextObject1Token("ObjectName") {
  if (!object) {
    completeName_ = displayName_ = "nullptr";
    return;
  }
  completeName_ = ::GetCompleteName(object);
  displayName_ = std::string(object->GetName().Str());
}

NameOf::NameOf(const VynObject* object, const VynObject* scope) : NameOf(object) {
  if (!object || !scope || !scope->GetOwner()) return;
  const std::string scopeName = ::GetCompleteName(scope->GetOwner());
  if (completeName_.starts_with(scopeName) && completeName_.size() >= scopeName.size() + 2)
    displayName_ = completeName_.substr(scopeName.size() + 1);
  else
    displayName_ = completeName_;
}

void NameOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
  } else if (mode == kModeTagged) {
    if (displayName_.empty())
      os << "'No Object'";
    else if (completeName_.empty())
      os << "'" << displayName_ << "'";
    else
      os << "<qv:obj name=\"" << completeName_ << "\">" << displayName_ << "</qv:obj>";
  } else if (IsHtmlMode(mode)) {
    if (displayName_.empty() || completeName_.empty())
      WriteHtmlEscaped(os, Local(displayName_), " ");
    else
      WriteObjectLink(os, completeName_, displayName_);
  } else {
    os << Local(displayName_);
  }
}

void CompleteNameOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
  } else if (mode == kModeTagged) {
    if (completeName_.empty())
      os << "'No Object'";
    else
      os << "<qv:obj name=\"" << completeName_ << "\">" << completeName_ << "</qv:obj>";
  } else if (IsHtmlMode(mode)) {
    WriteObjectLink(os, completeName_, completeName_);
  } else {
    os << Local(completeName_);
  }
}

ModelTreeLinkOf::ModelTreeLinkOf(const VynObject* object, std::string_view linkText) : NameOf(object) {
  if (!linkText.empty()) displayName_ = std::string(linkText);
}

}  // namespace ATex
