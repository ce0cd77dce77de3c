// File names in include directives, path values and macro commands: "<NAME>"
// stands for the value of the path definition NAME.

#include <string>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ScriptParser.h"
#include "base/PathUtil.h"

namespace {

enum class State { Start, Normal, AfterSeparator, InsideAngle, AfterExpansion, Copying, AfterLeadingBackslash, Error };

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

APathExpansion AScriptParser::ExpandPathDefinitions(std::string& out, const char* text) const {
  out.clear();
  State state = State::Start;
  std::string name;
  for (const char* p = text; *p && state != State::Error; ++p) {
    const char c = *p;
    switch (state) {
      case State::Start:
        // A leading "/" starts an absolute path here, as a drive letter
        // does elsewhere; a single leading backslash stays malformed.
        if (c == '<')
          state = State::InsideAngle;
        else if (c == '/')
          out += c, state = State::AfterSeparator;
        else if (c == '\\')
          state = State::AfterLeadingBackslash;
        else
          out += c, state = State::Normal;
        break;
      case State::AfterLeadingBackslash:
        // Two backslashes start a network path.
        if (c == '\\')
          out += "\\\\", state = State::Normal;
        else
          state = State::Error;
        break;
      case State::Normal:
        if (c == '<')
          state = State::InsideAngle;
        else if (IsSeparator(c))
          out += c, state = State::AfterSeparator;
        else
          out += c;
        break;
      case State::AfterSeparator:
        if (c == '<')
          state = State::InsideAngle;
        else if (!IsSeparator(c))
          out += c, state = State::Normal;
        break;
      case State::InsideAngle:
        if (c == '>') {
          const ADefinitionRecord* path = FindPath(ACollectedStr::Get(name));
          if (!path) return kPathUnknown;
          const ACollectedStr* value = path->GetLastBodyText();
          if (value) out += value->Str();
          state = State::AfterExpansion;
        } else if (c != '"') {
          name += c;
        }
        break;
      case State::AfterExpansion: {
        // Exactly one separator joins the value and the rest.
        const bool valueEndsWithSeparator = !out.empty() && IsSeparator(out.back());
        if (!valueEndsWithSeparator && !IsSeparator(c))
          out += '\\', out += c;
        else if (!(valueEndsWithSeparator && IsSeparator(c)))
          out += c;
        state = State::Copying;
        break;
      }
      case State::Copying:
        out += c;
        break;
      case State::Error:
        break;
    }
  }
  switch (state) {
    case State::Normal:
    case State::AfterSeparator:
      return kPathPlain;
    case State::AfterExpansion:
    case State::Copying:
      return kPathExpanded;
    default:
      return kPathMalformed;
  }
}

void AScriptParser::ResolveFileName(const AToken* token, const ACollectedStr& file, std::string& out) const {
  std::string expanded;
  const APathExpansion result = ExpandPathDefinitions(expanded, token->CStr());
  if (result == kPathUnknown || result == kPathMalformed) {
    AErrorScanner_PathDefinitionDoesNotExist(token->CStr(), token->GetFileName().CStr(), MessageLine(token->GetLine()))
        .Raise();
  }
  if (result == kPathExpanded) {
    // Used as it stands, only brought to the platform's path form.
    out = PathUtil::Join("", expanded);
    return;
  }
  const bool fromVirtualFile = file.Str() == kVirtualDefinitionsFileName;
  out = PathUtil::Join(fromVirtualFile ? std::string() : PathUtil::ParentPath(std::string(file.Str())), expanded);
}
