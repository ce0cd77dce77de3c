// Class templates: the declaration, whose body is captured unexecuted, and
// the instance, which emits a folder declaration and replays the body with
// the instance's arguments.

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/Preprocessor.h"
#include "VynScript/Parser/ScannerMessages.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"

// Takes the collected documentation first and emits the keyword before the discard goes on, so the
// keyword reaches the outer target. The rest of the head lands in the discard, which stays open
// until EndTemplate, and Lex drops newlines until OpenTemplateBody.
void APreprocessor::OpenTemplate(const AToken* keyword, bool documented) {
  templateDoc_ = documented ? parser_.MakeDocComment(keyword) : nullptr;
  parser_.EmitCopy(keyword);
  PushDiscard();
  skipNewlines_ = true;
}

// The name is read back from the discard, where it must be the newest token. The redefinition
// check runs before the new record exists.
void APreprocessor::AddTemplate() {
  AToken* name = parser_.GetLastDiscardedToken();
  parser_.CheckRedefinition(name);
  if (templateDoc_) name->InsertComments(templateDoc_);
  template_ = parser_.AddTemplate(name);
}

void APreprocessor::AddTemplateParameter(AToken* type, AToken* name) {
  templateParameter_ = parser_.AddTemplateParameter(type, name);
}

void APreprocessor::CaptureParameterDefault() { parser_.PushCapture(templateParameter_); }

// The brace goes out before the template becomes the capture target, so the stored body starts
// after it.
void APreprocessor::OpenTemplateBody(const AToken* brace) {
  parser_.EmitCharacter(brace);  // into the declaration's discard
  parser_.PushCapture(template_);
  skipNewlines_ = false;
}

void APreprocessor::EndTemplate() {
  parser_.PopCapture();  // the template
  parser_.PopCapture();  // the declaration's discard
}

// Raises on a bad name before anything is pushed or opened. The discard then swallows the argument
// list until StartInstance.
void APreprocessor::OpenInstance(const AToken* templateName, bool documented) {
  instanceDoc_ = documented ? parser_.MakeDocComment(templateName) : nullptr;
  instanceTemplate_ = templateName;
  ADefinitionRecord* record = static_cast<ADefinitionRecord*>(templateName->GetPointerValue());
  if (!record || record->kind != kDefinitionTemplate)
    AErrorScanner_IsNotDefined(templateName->CStr(), templateName->GetFileName().CStr(),
                               MessageLine(templateName->GetLine()))
        .Raise();
  PushDiscard();
  parser_.OpenCall(record, templateName->GetFile(), templateName->GetLine());
  skipNewlines_ = true;
}

void APreprocessor::SetArgumentSubstitution(bool on) { parser_.SetArgumentSubstitution(on); }

void APreprocessor::SetInstanceArgument(AToken* name) { instanceArgument_ = parser_.SetInstanceArgument(name); }

void APreprocessor::KeepArgumentResult(AToken* value) {
  // The operands and partial results went into the argument as well.
  value->SetNext(nullptr);
  // With first and last on the same unlinked token, an argument such as 2+3 replays as the single
  // token 5. SetInstanceArgument must have run before.
  instanceArgument_->bodyFirst = value;
  instanceArgument_->bodyLast = value;
}

// The order matters: arguments are checked while the call is open, the discard is popped so that
// the header reaches the output, and the expansion starts last so that the body follows the
// header.
void APreprocessor::StartInstance() {
  parser_.CheckArguments();
  PopCapture();  // the instance head's discard
  parser_.EmitInstanceHeader(instanceTemplate_, instanceDoc_, instanceName_);
  parser_.StartExpansion();
  skipNewlines_ = false;
}

void APreprocessor::EndInstance(const AToken* brace, const AToken* semicolon, const AToken* instanceName) {
  parser_.EmitCharacter(brace);
  parser_.EmitCharacter(semicolon);
  parser_.EmitNew(kTokIdentifier, instanceName->CStr(), instanceName);
  parser_.EmitNew('=', "=", instanceName);
}
