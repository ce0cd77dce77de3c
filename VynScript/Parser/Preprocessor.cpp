// The preprocessor's token request, error routine, and the actions of files,
// definitions, macro calls and documentation comments.

#include "VynScript/Parser/Preprocessor.h"

#include <cctype>
#include <string>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/ModelFileAccess.h"
#include "VynScript/Parser/PreprocessorEntry.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "VynScript/Parser/TextUtil.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/Check.h"

// The generated grammar.
int Vppparse(APreprocessor& pp);

namespace {

std::optional<uint64_t> LineOf(const AToken* token, int shift = 0) { return MessageLine(token->GetLine() - shift); }

const char* FileOf(const AToken* token) { return token->GetFileName().CStr(); }

ADefinitionRecord* RecordOf(const AToken* name) { return static_cast<ADefinitionRecord*>(name->GetPointerValue()); }

// The offending input as a syntax error shows it: a blank, a newline and
// other invisible characters in words, any other token as its text.
std::string DescribeToken(const AToken* token) {
  const std::string_view text = token->GetText().Str();
  if (text.size() == 1) {
    const char c = text[0];
    if (c == '\n') return "\\n (new line)";
    if (!std::isprint(static_cast<unsigned char>(c))) return FormatWithChar("character : %#x", c);
    if (c == ' ') return "' ' (space)";
  }
  return std::string(text);
}

}  // namespace

int RunPreprocessor(AVynScriptParser& parser) {
  APreprocessor preprocessor(parser);
  return preprocessor.Run();
}

int APreprocessor::Run() { return Vppparse(*this); }

int APreprocessor::Lex(AToken*& value, const uint8_t* plain) {
  value = parser_.GetCurrentToken();
  if (mainClosed_) return lastCode_ = 0;
  if (pending_) {
    lastCode_ = pending_;
    pending_ = 0;
    return lastCode_;
  }
  if (!parser_.GetDirectEmission()) plain = nullptr;
  for (;;) {
    int code = 0;
    // A newline read and dropped here is never seen again: its slot is
    // given back, which saves a token per line of a big model.
    for (code = parser_.NextPreprocessedToken(); code == '\n' && skipNewlines_; code = parser_.NextPreprocessedToken())
      parser_.DropNewestToken(parser_.GetCurrentToken());
    lastCode_ = code;
    if (code < 1) return lastCode_ = 0;
    // Ordinary comments make no token: the current one is an earlier token.
    AToken* token = parser_.GetCurrentToken();
    value = token;
    // Plain text leaves the automaton in the state it asks from: most of a
    // model never reaches it.
    if (plain && code < kPlainTokenCodes && plain[code] != kPlainNone) {
      PassPlain(plain[code], token);
      continue;
    }
    if (code == kTokMissingPathName || code == kTokPathName || code == kTokTemplateName || code == kTokMacroName)
      token->SetPointerValue(parser_.GetTokenValue());
    return code;
  }
}

void APreprocessor::PassPlain(uint8_t kind, AToken* token) {
  switch (kind) {
    case kPlainEmit:
      parser_.EmitCopy(token);
      break;
    case kPlainCharacter:
      parser_.EmitCharacter(token);
      break;
    case kPlainInteger:
      parser_.EmitInteger(token);
      break;
    case kPlainFloat:
      parser_.EmitFloat(token);
      break;
    default:  // kPlainDrop
      if (token->GetCode() == '\n') parser_.DropNewestToken(token);
      break;
  }
}

void APreprocessor::ReportSyntaxError() {
  const AToken* current = parser_.GetCurrentToken();
  if (const AToken* name = argumentsExpected_) {
    const AToken* definition = RecordOf(name)->nameToken;
    // A newline after the name reports the name's own line.
    const int shift = current->GetCode() == '\n' ? 1 : 0;
    AErrorScanner_ArgumentsExpected(name->CStr(), FileOf(current), LineOf(current, shift), definition->CStr(),
                                    FileOf(definition), LineOf(definition))
        .Report();
  }
  // An ordinary comment makes no token: the current one stands before it.
  const std::string shown = lastCode_ == kTokLineComment    ? "//"
                            : lastCode_ == kTokBlockComment ? "/*"
                                                            : DescribeToken(current);
  AErrorScanner_Unexpected(shown.c_str(), FileOf(current), LineOf(current)).Raise();
  OSMIRA_DEMAND(false, "a thrown message returned");
}

void* APreprocessor::AllocateStack(size_t bytes) {
  stackBlocks_.push_back(std::make_unique<char[]>(bytes));
  return stackBlocks_.back().get();
}

AToken* APreprocessor::Emit(const AToken* token) { return parser_.EmitCopy(token); }

AToken* APreprocessor::EmitCharacter(const AToken* token) { return parser_.EmitCharacter(token); }

AToken* APreprocessor::EmitInteger(const AToken* token) { return parser_.EmitInteger(token); }

AToken* APreprocessor::EmitFloat(const AToken* token) { return parser_.EmitFloat(token); }

AToken* APreprocessor::EmitPathValue(const AToken* name) {
  const ADefinitionRecord* path = RecordOf(name);
  // A path named inside its own value has no value yet.
  if (!path || !path->bodyLast) return parser_.EmitNew(kTokString, "", name);
  return parser_.EmitCopy(path->bodyLast);
}

void APreprocessor::PushDiscard() { parser_.PushCapture(nullptr); }

void APreprocessor::PopCapture() { parser_.PopCapture(); }

void APreprocessor::OpenInclude(const AToken* name) { parser_.OpenIncludeFile(name); }

void APreprocessor::CloseFile(const AToken* end) { parser_.CloseFile(end); }

void APreprocessor::CloseMainFile(const AToken* end) {
  parser_.CloseFile(end);
  mainClosed_ = true;
}

void APreprocessor::AddDefine() { define_ = parser_.AddDefine(parser_.GetLastDiscardedToken()); }

void APreprocessor::AddMacroParameter(AToken* name) { parser_.AddMacroParameter(define_, name); }

void APreprocessor::ReportPathParameter(const AToken* name) {
  const AToken* definition = RecordOf(name)->nameToken;
  AErrorScanner_PathCanNotBeOverridenLocally(name->CStr(), FileOf(name), LineOf(name), definition->CStr(),
                                             FileOf(definition), LineOf(definition))
      .Report();
}

void APreprocessor::CaptureDefineBody() { parser_.PushCapture(define_); }

void APreprocessor::EndDefine() {
  parser_.PopCapture();  // the definition
  parser_.PopCapture();  // the directive's discard
}

void APreprocessor::Undefine(const AToken* name) { parser_.Undefine(name); }

void APreprocessor::AddPath() { path_ = parser_.AddPath(parser_.GetLastDiscardedToken()); }

void APreprocessor::EndPath(const AToken* value) {
  std::string resolved;
  parser_.ResolveFileName(value, parser_.GetScannerInput().GetFileName(), resolved);
  if (!ModelFolderOrReadableFile(resolved))
    AErrorScanner_PathDoesNotExist(resolved.c_str(), FileOf(value), LineOf(value), 4).Report();
  parser_.PushCapture(path_);
  parser_.EmitNew(kTokString, resolved.c_str(), value);
  parser_.PopCapture();
  parser_.PopCapture();  // the directive's discard
}

void APreprocessor::StartMacro(const AToken* name) {
  ADefinitionRecord* macro = RecordOf(name);
  // A name stored as a macro name while the macro was live stays one.
  if (!macro || macro->kind != kDefinitionMacro)
    AErrorScanner_IsNotDefined(name->CStr(), FileOf(name), LineOf(name)).Raise();
  parser_.OpenCall(macro, name->GetFile(), name->GetLine());
  if (!macro->macroParameters.empty()) {
    pending_ = kTokMacroArgsMark;
    argumentsExpected_ = name;
    return;
  }
  pending_ = kTokMacroNoArgsMark;
  parser_.StartExpansion();
}

void APreprocessor::BeginArgument() { parser_.BeginArgument(); }

void APreprocessor::EndArgument() {
  if (!parser_.GetCaptureTarget()->bodyFirst) ReportSyntaxError();
  parser_.EndArgument();
}

void APreprocessor::EndMacroCall() {
  parser_.CheckArguments();
  parser_.StartExpansion();
}

void APreprocessor::AppendComment(const AToken* comment) { parser_.AppendCommentText(comment); }

AToken* APreprocessor::EmitDocumented(const AToken* name) {
  ADocCommentRecord* doc = parser_.MakeDocComment(name);
  AToken* emitted = parser_.EmitCopy(name);
  if (doc) emitted->InsertComments(doc);
  return emitted;
}

void APreprocessor::AttachScopeDoc(const AToken* comment) {
  parser_.AppendCommentText(comment);
  ADocCommentRecord* doc = parser_.MakeDocComment(comment);
  AToken* declaration = parser_.GetOpenDeclaration();
  if (doc && declaration) declaration->InsertComments(doc);
}

void APreprocessor::AttachPostfixDoc(AToken* semicolon) {
  if (ADocCommentRecord* doc = parser_.MakeDocComment(semicolon)) semicolon->InsertComments(doc);
}

void APreprocessor::ReportDocError(int kind, const AToken* at, int lineShift) {
  AErrorScanner_DocCommentError(kind, FileOf(at), LineOf(at, lineShift)).Raise();
}
