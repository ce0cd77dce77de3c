#pragma once
/// The actions of the generated VynScript grammar (VynScriptGrammar.y) over
/// one model parser: the parse state (current, path, owner and reference
/// scope, the rewind point, the template-instance stack), name binding
/// through the scopes of VynParse and expression nodes through a node builder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/GrammarNodeBuilder.h"
#include "VynScript/Parser/NameScope.h"

class AScriptParser;

class AVynScriptGrammar : public ARunItemSource {
 public:
  /// Reads the parser's output token list; scopes and records go into store.
  AVynScriptGrammar(AScriptParser& parser, VynParse::AScopeStore& store, AGrammarNodeBuilder& nodes);
  AVynScriptGrammar(const AVynScriptGrammar&) = delete;
  AVynScriptGrammar& operator=(const AVynScriptGrammar&) = delete;

  /// Parses the whole list: 0 when the end was accepted, 1 when aborted, 2
  /// when the stack outgrew its limit. Syntax errors are thrown
  /// (AError_TokenUnexpected at the token under the read cursor).
  int Run();
  /// The root scope of Main; none before the first Main block.
  VynParse::AGlobalNameScope* GetRootScope() const { return root_; }

  // The generated parser's token request, error routine and stack blocks.
  int Lex(AToken*& value);
  [[noreturn]] void ReportSyntaxError();
  void* AllocateStack(size_t bytes);
  int RunGenerated();

  // Statements.
  void BeginScript() { mainEnd_ = nullptr; }
  void EndScript(AToken* end);
  void CheckMain(AToken* name);
  void OpenMain(AToken* name, AToken* equals);
  void CloseMain(AToken* name, AToken* semicolon);
  void OpenTemplateInstance(AToken* classToken, AToken* name, AToken* equals);
  AToken* CloseTemplateInstance(AToken* name, AToken* semicolon);
  void ReopenFolder(AToken* pathToken, AToken* equals);
  AToken* CloseReopenedFolder(AToken* pathToken, AToken* semicolon);
  void DeclareFolder(AToken* var, AToken* classToken, AToken* name, AToken* equals);
  AToken* CloseFolder(AToken* name, AToken* semicolon);
  void DeclareValue(AToken* var, AToken* classToken, AToken* name, AToken* equals);
  void PrepareAssignment(AToken* var, AToken* target, AToken* equals);
  void FinishDefault(AToken* target, AToken* semicolon, AToken* defaultToken);
  AToken* FinishAssignment(AToken* target, AToken* equals, AToken* expression, AToken* semicolon);
  /// #default after a declaration: never allowed.
  [[noreturn]] void RejectDefault(AToken* var, AToken* name, AToken* defaultToken);
  /// The name of #var Name ...: a path of one component.
  void BindVarName(AToken* name);
  void DeclareReference(AToken* classToken, AToken* name, AToken* equals);
  void SetReferenceTarget(AToken* name, AToken* semicolon);
  [[noreturn]] void ReportUnexpected(const AToken* token);
  [[noreturn]] void ReportClassTemplateInMain(const AToken* token);

  // The look-ahead after "=".
  void SetRewindPoint(AToken* equals) { rewindPoint_ = equals; }
  void Rewind() { MoveTo(rewindPoint_); }

  // Paths.
  void UpOneLevel(const AToken* dot) { pathScope_ = current_->UpOneLevel(dot); }
  void UpOneMoreLevel(const AToken* dot) { pathScope_ = pathScope_->UpOneLevel(dot); }
  void CheckRelativePath() { pathScope_->CheckGlobalUse(false); }
  void FirstComponent(AToken* name, bool last);
  void NextComponent(AToken* name, bool last);

  // Expressions: each returns the token that now holds the node.
  AToken* IntLiteral(AToken* token);
  AToken* FloatLiteral(AToken* token);
  AToken* StringLiteral(AToken* token);
  AToken* AddressOf(AToken* ampersand, AToken* pathToken);
  AToken* NewVector(AToken* brace, AToken* first);
  AToken* AppendElement(AToken* vector, AToken* element);
  AToken* NewCall(AToken* pathToken);
  AToken* AppendArgument(AToken* call, AToken* argument);
  AToken* Negate(AToken* minus, AToken* operand);
  AToken* Transpose(AToken* quote, AToken* operand);
  AToken* Binary(int32_t op, AToken* opToken, AToken* left, AToken* right);
  AToken* Index(AToken* indexed, AToken* bracket, AToken* index);
  AToken* IdReference(AToken* pathToken);

  // The tokens lent for the numbers of runs.
  bool FindRunItem(const AToken* token, const AToken*& run, uint32_t& index) const override;
  void GiveBack(const AToken* token) override;

 private:
  VynParse::ANameScope* NewScope(bool reference);
  void CheckTemplateOnly(const AToken* token) const;
  void AdoptTemplateScope(VynParse::ANameScope* scope) const;

  AScriptParser& parser_;
  VynParse::AScopeStore& store_;
  AGrammarNodeBuilder& nodes_;
  /// The token under the read cursor: the comma that follows the cursor's
  /// token (or its run's number) without a token of its own, when the cursor
  /// stands on it; the lent token of the run's number; else the token.
  AToken* CurrentToken() { return onComma_ ? &commas_[lastComma_] : item_ ? item_ : cursor_; }
  /// Puts the cursor on a token of the output list (on its first number
  /// when it is a run token).
  void MoveTo(AToken* token);
  /// Lends the token of the cursor run's number itemIndex_.
  void LendItem();
  bool CommaFollows() const;

  AToken* cursor_ = nullptr;
  /// The cursor's number when cursor_ is a run token, and its lent token.
  uint32_t itemIndex_ = 0;
  AToken* item_ = nullptr;
  /// Whether the cursor stands on the comma after cursor_'s token.
  bool onComma_ = false;
  /// Commas made for the reader. No action reads a comma's value, so a few
  /// serve: a message names the newest one at once.
  AToken commas_[4];
  size_t lastComma_ = 0;
  /// The latest lent tokens with their run token and number. The builder
  /// asks about a literal read a token or two ago; a token lent earlier
  /// simply stays the item's token.
  struct ALoan {
    const AToken* token = nullptr;
    const AToken* run = nullptr;
    uint32_t index = 0;
  };
  ALoan loans_[8];
  size_t lastLoan_ = 0;
  AToken* rewindPoint_ = nullptr;
  AToken* mainEnd_ = nullptr;
  VynParse::AGlobalNameScope* root_ = nullptr;
  VynParse::ANameScope* current_ = nullptr;
  VynParse::ANameScope* pathScope_ = nullptr;
  VynParse::ANameScope* ownerScope_ = nullptr;
  VynParse::AConstructRefNameScope* referenceScope_ = nullptr;
  std::vector<VynParse::ANameScope*> templateInstances_;
  std::vector<std::unique_ptr<char[]>> stackBlocks_;
};
