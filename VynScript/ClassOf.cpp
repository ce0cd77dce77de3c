/*
 * Writes class names and evaluation moments as text pieces in the form the output mode asks for.
 * The kind flag is tested first in both writers, so a request for the kind never touches the
 * record or the moment.
 */
#include "VynScript/ClassOf.h"

#include <ostream>
#include <stdexcept>

#include "VynScript/MemberAttributes.h"
#include "VynScript/RuntimeClass.h"

namespace ATex {

namespace {

// The quoting of the name-like pieces: apostrophes, as entities in HTML.
void WriteQuoted(std::ostream& os, TOutputMode mode, const std::string& text) {
  const char* quote = IsHtmlMode(mode) ? "&apos;" : "'";
  os << quote << text << quote;
}

}  // namespace

void ClassOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind) {
    WriteKind(os, mode);
    return;
  }
  const std::string name = record_ ? record_->ClassName : "'No Class Information'";
  if (mode == kModeTagged)
    os << "<qv:cls; name=\"" << name << "\">" << name << "</qv:cls;>";
  else if (mode == kModeHtmlLinks)
    os << "<a href=\"about:Osmira -cl " << name << "\">" << name << "</a>";
  else
    WriteQuoted(os, mode, name);
}

std::string EvalMomentName(TEvaluationMoment moment) { return GetEvaluationMomentName(moment); }

void EvalMomentOf::Write(std::ostream& os, TOutputMode mode, int kindFlag) const {
  if (kindFlag == kKindFlagShowKind)
    WriteKind(os, mode);
  else
    WriteQuoted(os, mode, GetText());
}

}  // namespace ATex
