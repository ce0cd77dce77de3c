// The preprocessor's definitions: macros, path definitions, class templates
// and their parameters, and the call frames of macro calls and template
// instances up to the start of their replay.

#include <algorithm>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/Check.h"
#include "base/TextObject.h"

namespace {

std::optional<uint64_t> LineOf(const AToken* token) { return MessageLine(token->GetLine()); }

const char* FileOf(const AToken* token) { return token->GetFileName().CStr(); }

}  // namespace

std::unique_ptr<ATex::TextObject> AVynScriptParser::FindGlobalSymbol(const ACollectedStr& name) const {
  return globalSymbols_ ? globalSymbols_(name) : nullptr;
}

void AVynScriptParser::CheckRedefinition(const AToken* name) const {
  const ADefinitionRecord* existing = FindDefine(name->GetText());
  if (!existing) existing = FindTemplate(name->GetText());
  if (!existing) existing = FindPath(name->GetText());
  if (existing) {
    const AToken* earlier = existing->nameToken;
    AErrorScanner_DefineRedefinition(name->CStr(), FileOf(name), LineOf(name), FileOf(earlier), LineOf(earlier))
        .Raise();
  }
}

void AVynScriptParser::CheckNewDefinition(const AToken* name) const {
  CheckRedefinition(name);
  if (const std::unique_ptr<ATex::TextObject> global = FindGlobalSymbol(name->GetText()))
    AErrorScanner_DefineUsesGlobalSymbol(name->CStr(), FileOf(name), LineOf(name), global.get()).Report();
}

ADefinitionRecord* AVynScriptParser::AddDefine(AToken* name) {
  CheckNewDefinition(name);
  return NewDefineRecord(name);
}

ADefinitionRecord* AVynScriptParser::AddPath(AToken* name) {
  CheckNewDefinition(name);
  return NewPathRecord(name);
}

ADefinitionRecord* AVynScriptParser::AddTemplate(AToken* name) { return NewTemplateRecord(name); }

ADefinitionRecord* AVynScriptParser::AddTemplateParameter(AToken* type, AToken* name) {
  OSMIRA_DEMAND(!templates_.empty(), "a template parameter without a template");
  ADefinitionRecord* node = NewRecord(kDefinitionParameter, name);
  node->typeToken = type;
  node->released = 1;
  templates_.back()->templateParameters.push_back(node);
  return node;
}

void AVynScriptParser::Undefine(const AToken* name) {
  if (ADefinitionRecord* macro = FindDefine(name->GetText())) {
    ReleaseDefine(macro);
    return;
  }
  if (FindPath(name->GetText()) || FindGlobalSymbol(name->GetText()))
    AErrorScanner_CanNotUndefinePathOrGlobalSymbol(name->CStr(), FileOf(name), LineOf(name)).Raise();
  AErrorScanner_IsNotDefined(name->CStr(), FileOf(name), LineOf(name)).Raise();
}

void AVynScriptParser::OpenCall(ADefinitionRecord* record, ACollectedStr* file, int32_t line) {
  AExpansionFrame frame;
  frame.record = record;
  if (record->kind == kDefinitionTemplate)
    frame.arguments = record->templateParameters;
  else
    frame.arguments.reserve(record->macroParameters.size());
  frame.file = file;
  frame.line = line;
  calls_.push_back(std::move(frame));
}

void AVynScriptParser::BeginArgument() {
  OSMIRA_DEMAND(!calls_.empty(), "no open call frame");
  AExpansionFrame& frame = calls_.back();
  const AToken* definition = frame.record->nameToken;
  if (static_cast<size_t>(frame.count) >= frame.record->macroParameters.size())
    AErrorScanner_TooManyArguments(definition->CStr(), frame.file ? frame.file->CStr() : "", MessageLine(frame.line),
                                   definition->CStr(), FileOf(definition), LineOf(definition))
        .Report();
  ADefinitionRecord* argument =
      NewRecord(kDefinitionMacro, frame.record->macroParameters[static_cast<size_t>(frame.count)]);
  frame.arguments.push_back(argument);
  ++frame.count;
  PushCapture(argument);
}

ADefinitionRecord* AVynScriptParser::SetInstanceArgument(AToken* name) {
  OSMIRA_DEMAND(!calls_.empty(), "no open call frame");
  AExpansionFrame& frame = calls_.back();
  for (ADefinitionRecord*& entry : frame.arguments) {
    if (entry->nameToken->GetText() != name->GetText()) continue;
    ADefinitionRecord* node = NewRecord(kDefinitionParameter, name);
    node->typeToken = entry->typeToken;
    entry = node;
    PushCapture(node);
    return node;
  }
  AErrorScanner_ArgumentIsNotDeclared(name->CStr(), FileOf(name), LineOf(name)).Raise();
}

void AVynScriptParser::CheckArguments() const {
  OSMIRA_DEMAND(!calls_.empty(), "no open call frame");
  const AExpansionFrame& frame = calls_.back();
  const AToken* definition = frame.record->nameToken;
  const char* file = frame.file ? frame.file->CStr() : "";
  if (frame.record->kind == kDefinitionTemplate) {
    for (const ADefinitionRecord* node : frame.arguments)
      if (!node->bodyFirst)
        AErrorScanner_ObligatoryTemplateArgumentDefinitionExpected(node->nameToken->CStr(), file,
                                                                   MessageLine(frame.line), definition->CStr(),
                                                                   FileOf(definition), LineOf(definition))
            .Report();
    return;
  }
  if (static_cast<size_t>(frame.count) < frame.record->macroParameters.size())
    AErrorScanner_TooFewArguments(definition->CStr(), file, MessageLine(frame.line), definition->CStr(),
                                  FileOf(definition), LineOf(definition))
        .Report();
}

void AVynScriptParser::EmitInstanceHeader(const AToken* templateName, ADocCommentRecord* doc,
                                          const AToken* instanceName) {
  OSMIRA_DEMAND(!calls_.empty(), "no open call frame");
  const AExpansionFrame& frame = calls_.back();
  EmitNew(kTokClassKeyword, "VynFolder", instanceName);
  AToken* name = EmitNew(kTokIdentifier, instanceName->CStr(), instanceName);
  // Copies: the template's records are filed on every instance of it.
  name->InsertComments(CopyDocComments(*frame.record->nameToken));
  if (templateName) name->InsertComments(CopyDocComments(*templateName));
  if (doc) name->InsertComments(doc);
  EmitNew('=', "=", instanceName);
  EmitNew('{', "{", instanceName);
  for (const ADefinitionRecord* node : frame.arguments) {
    if (!node->typeToken) continue;
    EmitNew(kTokIdentifier, node->typeToken->CStr(), instanceName);
    EmitNew('&', "&", instanceName);
    EmitNew(kTokIdentifier, node->nameToken->CStr(), instanceName);
    EmitNew('=', "=", instanceName);
    for (const AToken* t = node->bodyFirst; t; t = t->GetNext()) EmitNew(t->GetCode(), t->CStr(), instanceName);
    EmitNew(';', ";", instanceName);
  }
}

const ADefinitionRecord* AVynScriptParser::FindExpandingDefinition() const {
  const auto isDefinition = [this](const ADefinitionRecord* record) {
    return record->kind == kDefinitionTemplate ||
           std::find(GetDefineTable().begin(), GetDefineTable().end(), record) != GetDefineTable().end();
  };
  if (!calls_.empty() && isDefinition(calls_.back().record)) return calls_.back().record;
  for (auto frame = expansions_.rbegin(); frame != expansions_.rend(); ++frame)
    if (isDefinition(frame->record)) return frame->record;
  return nullptr;
}

void AVynScriptParser::StartExpansion() {
  OSMIRA_DEMAND(!calls_.empty(), "no open call frame");
  if (expansions_.size() >= static_cast<size_t>(kMaxExpansionDepth)) {
    const AExpansionFrame& frame = calls_.back();
    const ADefinitionRecord* definition = FindExpandingDefinition();
    const AToken* name = definition ? definition->nameToken : nullptr;
    AErrorScanner_ExpansionTooDeep(name ? name->CStr() : "", kMaxExpansionDepth, frame.file ? frame.file->CStr() : "",
                                   MessageLine(frame.line), name ? FileOf(name) : "",
                                   name ? LineOf(name) : std::nullopt)
        .Raise();
  }
  expansions_.push_back(std::move(calls_.back()));
  calls_.pop_back();
  ADefinitionRecord* record = expansions_.back().record;
  record->readCursor = record->bodyFirst;
}
