// The model scanner and the preprocessor's token source.

#include <array>
#include <memory>
#include <string_view>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/RegularExpression.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"

namespace {

// Identifiers go on through runs of numeric character references.
ARegularExpression_Impl& EntityRun() {
  static const std::unique_ptr<ARegularExpression_Impl> expression(
      ARegularExpression_Impl::Compile("(&#[0-9]+;[_0-9a-zA-Z]*)+"));
  return *expression;
}

// The interned text of each one-character token, so that punctuation and
// newlines cost no hashing.
ACollectedStr* CharacterText(char c) {
  static const std::array<ACollectedStr*, 128> texts = [] {
    std::array<ACollectedStr*, 128> table{};
    for (int i = 0; i < 128; ++i) {
      const char s[1] = {static_cast<char>(i)};
      table[static_cast<size_t>(i)] = &ACollectedStr::Get(std::string_view(s, 1));
    }
    return table;
  }();
  return texts[static_cast<unsigned char>(c) & 127];
}

// Marks the arguments of an ended expansion released. A macro call's argument
// records and a one-token temporary are the frame's own: nothing refers to
// them once it ends (the tokens they held stay in the store), so they are
// handed back for reuse; the temporary is answered, to be taken back once the
// frame is gone. A template's parameter nodes belong to the template.
ADefinitionRecord* ReleaseArguments(AScriptParser& parser, AExpansionFrame& frame) {
  const bool ownsArguments = frame.record->kind == kDefinitionMacro;
  for (ADefinitionRecord* argument : frame.arguments) {
    argument->released = 1;
    if (ownsArguments && argument->kind == kDefinitionMacro) parser.RecycleRecord(argument);
  }
  const bool temporary = frame.record->kind == kDefinitionPath && !frame.record->nameToken;
  return temporary ? frame.record : nullptr;
}

}  // namespace

int32_t AVynScriptParser::MakeIdentifierToken(const char* start, int length) {
  const char* after = start + length;
  if (after[0] == '&' && after[1] == '#') {
    int taken = 0;
    EntityRun().Match(after, taken);
    length += taken;
    input_.SetPosition(after + taken);
  }
  ACollectedStr& name = ACollectedStr::Get(std::string_view(start, static_cast<size_t>(length)));
  const int32_t code = ClassifyIdentifier(tokenValue_, name);
  NewToken(code, &name, input_.GetFile(), input_.GetLine());
  return code;
}

int32_t AVynScriptParser::ScanToken() {
  const APatternLexer& lexer = GetModelLexer();
  if (!input_.HasText()) return 0;
  for (;;) {
    const char* cursor = input_.GetPosition();
    if (cursor >= input_.GetEnd()) {
      NewToken(kTokEndOfInput, "EOF", input_.GetFile(), input_.GetLine());
      return kTokEndOfInput;
    }
    const char* start = nullptr;
    int length = 0;
    const int code = lexer.Match(cursor, start, length);
    if (code < 0) {
      const std::string shown = DescribeText(start, length);
      AErrorScanner_Unexpected(shown.c_str(), input_.GetFileName().CStr(), MessageLine(input_.GetLine())).Raise();
    }
    input_.SetPosition(cursor);
    switch (code) {
      case 0:
        continue;
      case '\n':
        input_.AdvanceLine();
        NewToken('\n', CharacterText(*start), input_.GetFile(), input_.GetLine());
        return '\n';
      case kTokSingleCharacter:
        NewToken(static_cast<unsigned char>(*start), CharacterText(*start), input_.GetFile(), input_.GetLine());
        return static_cast<unsigned char>(*start);
      case kTokString:
        NewToken(kTokString, start + 1, length - 2, input_.GetFile(), input_.GetLine());
        return kTokString;
      case kTokIdentifier:
        return MakeIdentifierToken(start, length);
      case kTokStringize: {
        const int32_t directive = FindDirectiveCode(std::string_view(start, static_cast<size_t>(length)));
        NewToken(directive, start, length, input_.GetFile(), input_.GetLine());
        return directive;
      }
      case kTokLineComment:
      case kTokBlockComment:
      case kTokPrefixDocLine:
      case kTokPostfixDocLine:
      case kTokScopeDocLine:
      case kTokPrefixDocBlock:
      case kTokPostfixDocBlock:
      case kTokScopeDocBlock: {
        const bool line = code == kTokLineComment || code == kTokPrefixDocLine || code == kTokPostfixDocLine ||
                          code == kTokScopeDocLine;
        const bool keep = code != kTokLineComment && code != kTokBlockComment;
        if (line) {
          SkipLineComment(code, cursor, keep);
        } else if (!SkipBlockComment(code, cursor, keep)) {
          // An open documentation comment makes no token; answering its code
          // would hand the previous token over as the comment.
          return kTokBlockComment;
        }
        return code;
      }
      default:
        NewToken(code, start, length, input_.GetFile(), input_.GetLine());
        return code;
    }
  }
}

ADefinitionRecord* AVynScriptParser::FindArgument(const AExpansionFrame& frame, const ACollectedStr& name) const {
  for (ADefinitionRecord* argument : frame.arguments) {
    // A reference parameter stays as it is: the body means the member the
    // instance header declares.
    if (argument->kind == kDefinitionParameter && argument->typeToken) continue;
    if (argument->nameToken && argument->nameToken->GetText() == name) return argument;
  }
  return nullptr;
}

std::string AVynScriptParser::JoinArgumentTexts(const ADefinitionRecord* argument) const {
  std::string joined;
  for (const AToken* t = argument->bodyFirst; t; t = t->GetNext()) joined += t->GetText().Str();
  return joined;
}

// Makes a one-token temporary record holding a new token and starts replaying it.
void AVynScriptParser::ReplayOneToken(int32_t code, const std::string& text, const AToken* location, const AToken* at) {
  ADefinitionRecord* temporary = NewRecord(kDefinitionPath, nullptr);
  PushCapture(temporary);
  EmitNew(code, text.c_str(), location);
  PopCapture();
  OpenCall(temporary, at->GetFile(), at->GetLine());
  StartExpansion();
}

int32_t AVynScriptParser::Deliver(AToken* stored) {
  CopyTokenAt(stored, input_.GetFile(), input_.GetLine());
  const int32_t code = stored->GetCode();
  if (code == kTokIdentifier || code == kTokTemplateName || code == kTokMacroName)
    ClassifyIdentifier(tokenValue_, stored->GetText());
  return code;
}

// Named after the outermost use in the model and the definition it calls:
// where a doubling chain starts is where the reader can act.
void AVynScriptParser::ReportExpansionTooLarge() const {
  const AExpansionFrame& outer = expansions_.front();
  const AToken* name = nullptr;
  for (const AExpansionFrame& frame : expansions_) {
    if (frame.record->nameToken) {
      name = frame.record->nameToken;
      break;
    }
  }
  AErrorScanner_ExpansionTooLarge(name ? name->CStr() : "", kMaxExpandedTokens, outer.file ? outer.file->CStr() : "",
                                  MessageLine(outer.line), name ? name->GetFileName().CStr() : "",
                                  name ? MessageLine(name->GetLine()) : std::nullopt)
      .Raise();
}

int32_t AVynScriptParser::NextPreprocessedToken() {
  while (!expansions_.empty()) {
    AExpansionFrame& top = expansions_.back();
    AToken* stored = top.record->readCursor;
    if (!stored) {
      ADefinitionRecord* temporary = ReleaseArguments(*this, top);
      expansions_.pop_back();
      if (temporary) RecycleRecord(temporary);
      continue;
    }
    top.record->readCursor = stored->GetNext();
    if (++expandedTokens_ > kMaxExpandedTokens) ReportExpansionTooLarge();
    if (!argumentSubstitution_) return Deliver(stored);

    const int32_t code = stored->GetCode();
    if (code == kTokIdentifier || code == kTokTemplateName || code == kTokMacroName) {
      ADefinitionRecord* argument = FindArgument(top, stored->GetText());
      if (!argument) return Deliver(stored);
      OpenCall(argument, stored->GetFile(), stored->GetLine());
      StartExpansion();
    } else if (code == kTokStringize) {
      const ADefinitionRecord* argument =
          FindArgument(top, ACollectedStr::Get(std::string_view(stored->GetText().Str()).substr(1)));
      if (!argument) return Deliver(stored);
      ReplayOneToken(kTokString, JoinArgumentTexts(argument), argument->nameToken, stored);
    } else if (code == kTokPaste) {
      const std::string_view text = stored->GetText().Str();
      std::string joined;
      for (size_t from = 0;;) {
        const size_t cut = text.find("##", from);
        const std::string_view part = text.substr(from, cut == std::string_view::npos ? cut : cut - from);
        const ADefinitionRecord* argument = FindArgument(top, ACollectedStr::Get(part));
        joined += argument ? JoinArgumentTexts(argument) : std::string(part);
        if (cut == std::string_view::npos) break;
        from = cut + 2;
      }
      ADefinitionRecord* value = nullptr;
      const int32_t pastedCode = ClassifyIdentifier(value, ACollectedStr::Get(joined));
      ReplayOneToken(pastedCode, joined, stored, stored);
    } else {
      return Deliver(stored);
    }
  }
  return ScanToken();
}
