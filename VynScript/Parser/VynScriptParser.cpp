#include "VynScript/Parser/VynScriptParser.h"

#include <memory>

#include "VynScript/Parser/Expression3Gen.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ModelFileAccess.h"
#include "VynScript/Parser/PreprocessorEntry.h"
#include "VynScript/Parser/TokenCodes.h"
#include "base/StrUtil.h"

AVynScriptParser::AVynScriptParser() : expressions_(std::make_unique<AExpressionPool>()) {}

// Nodes first: they point into the scopes and tokens.
AVynScriptParser::~AVynScriptParser() { expressions_.reset(); }

int32_t AVynScriptParser::ClassifyIdentifier(ADefinitionRecord*& value, const ACollectedStr& name) const {
  if ((value = FindTemplate(name))) return kTokTemplateName;
  if ((value = FindDefine(name))) return kTokMacroName;
  if ((value = FindPath(name))) return PathExists(value) ? kTokPathName : kTokMissingPathName;
  return kTokIdentifier;
}

ADefinitionRecord* AVynScriptParser::FindTemplate(const ACollectedStr& name) const {
  for (ADefinitionRecord* record : templates_)
    if (record->nameToken->GetText() == name) return record;
  return nullptr;
}

ADefinitionRecord* AVynScriptParser::NewTemplateRecord(AToken* name) {
  ADefinitionRecord* record = NewRecord(kDefinitionTemplate, name);
  templates_.push_back(record);
  return record;
}

bool AVynScriptParser::PathExists(const ADefinitionRecord* path) const {
  const ACollectedStr* resolved = path ? path->GetLastBodyText() : nullptr;
  return resolved && ModelPathExists(std::string(resolved->Str()));
}

std::string AVynScriptParser::BuildDefinitionsText(const std::vector<ALoadDefinition>& definitions) {
  std::string text;
  for (const ALoadDefinition& d : definitions) {
    if (d.kind == ALoadDefinition::kPath && !d.name.empty() && !d.value.empty())
      text += StrUtil::Format(" #path %s \"%s\"\n", d.name.c_str(), d.value.c_str());
    else if (d.kind == ALoadDefinition::kDefine && !d.name.empty())
      text += StrUtil::Format(" #define %s %s\n", d.name.c_str(), d.value.c_str());
  }
  return text;
}

void AVynScriptParser::PushDefinitionsFile(const std::vector<ALoadDefinition>& definitions) {
  UpdIncludeTree().PushFile(input_, kVirtualDefinitionsFileName,
                            std::make_shared<const std::string>(BuildDefinitionsText(definitions)), true);
}

int AVynScriptParser::DoScann(const std::vector<ALoadDefinition>& definitions) {
  PushDefinitionsFile(definitions);
  ResetOutputCursor();
  const int result = RunPreprocessor(*this);
  ResetOutputCursor();
  return result;
}

void AVynScriptParser::OpenIncludeFile(const AToken* nameToken) {
  std::string resolved;
  ResolveFileName(nameToken, nameToken->GetFileName(), resolved);
  EmitNew(kTokIncludeBegin, "#include", nameToken);
  const char* file = nameToken->GetFileName().CStr();
  const std::optional<uint64_t> line = MessageLine(nameToken->GetLine());
  std::optional<std::string> text = ReadModelFile(resolved);
  if (!text) {
    AErrorScanner_FileWasNotFound(resolved.c_str(), file, line).Raise();
  }
  if (UpdIncludeTree().GetDepth() >= kMaxIncludeDepth)
    AErrorScanner_IncludeNestingTooDeep(resolved.c_str(), kMaxIncludeDepth, file, line).Raise();
  if (!UpdIncludeTree().PushFile(input_, resolved, std::make_shared<const std::string>(std::move(*text)), false))
    AErrorScanner_IncludeLoop(resolved.c_str(), file, line).Raise();
}

bool AVynScriptParser::CloseFile(const AToken* endToken) {
  const auto ended = UpdIncludeTree().GetCurrent();
  const bool wasVirtual = ended && ended->IsVirtual();
  const bool parentRemains = UpdIncludeTree().PopFile(input_);
  if (wasVirtual) return parentRemains;
  if (parentRemains) {
    EmitNew(kTokIncludeEnd, "EOF", endToken);
  } else {
    EmitNew(kTokEndOfInput, "EOF", endToken);
    EmitNew(0, "nullptr", endToken);
  }
  return parentRemains;
}
