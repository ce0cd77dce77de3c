// The actions of the VynScript grammar: statements bind names in the scope
// tree, expressions become nodes in the value slots of their tokens.

#include "VynScript/Parser/VynScriptGrammar.h"

#include <algorithm>
#include <iterator>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/GrammarNodeBuilder.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/ScriptParser.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ParserMessages.h"
#include "VynScript/VynFolder.h"
#include "base/Check.h"

using namespace VynParse;
using VynParse::detail::Throw;

namespace {

// Valid only for a token that an expression action has returned, since Hold put the node into its
// value slot; the cast checks nothing.
AExpression3Gen* NodeOf(const AToken* token) { return static_cast<AExpression3Gen*>(token->GetPointerValue()); }

AToken* Hold(AToken* token, AExpression3Gen* node) {
  token->SetPointerValue(node);
  return token;
}

}  // namespace

AVynScriptGrammar::AVynScriptGrammar(AScriptParser& parser, AScopeStore& store, AGrammarNodeBuilder& nodes)
    : parser_(parser), store_(store), nodes_(nodes) {}

int AVynScriptGrammar::Run() {
  std::fill(std::begin(loans_), std::end(loans_), ALoan());
  cursor_ = nullptr;
  item_ = nullptr;
  onComma_ = false;
  // The builder asks which of the tokens it gets are lent for run numbers.
  struct Lending {
    AGrammarNodeBuilder& nodes;
    // The destructor also runs when an action throws, so nodes_ does not keep a pointer to this
    // grammar after the run.
    ~Lending() { nodes.SetRunItemSource(nullptr); }
  } lending{nodes_};
  nodes_.SetRunItemSource(this);
  return RunGenerated();
}

void AVynScriptGrammar::MoveTo(AToken* token) {
  cursor_ = token;
  onComma_ = false;
  item_ = nullptr;
  itemIndex_ = 0;
  if (cursor_ && cursor_->GetCode() == kTokNumberRun) LendItem();
}

// The loans form a ring: a new loan takes over the oldest slot, and from then on FindRunItem no
// longer knows the token that was there.
void AVynScriptGrammar::LendItem() {
  item_ = ANumberRun::Of(*cursor_)->Lend(itemIndex_);
  lastLoan_ = (lastLoan_ + 1) % std::size(loans_);
  loans_[lastLoan_] = {item_, cursor_, itemIndex_};
}

// In a run of three numbers, items 0 and 1 have a comma after them because a next item exists;
// item 2 has one only if the run ends with a comma.
bool AVynScriptGrammar::CommaFollows() const {
  if (!item_) return cursor_->HasFollowingComma();
  const ANumberRun& run = *ANumberRun::Of(*cursor_);
  return itemIndex_ + 1 < run.Size() || run.HasTrailingComma();
}

// Answers the next token for the generated parser, making the commas and run numbers that the
// output holds without tokens. A run of 1 and 2 with a trailing comma comes out as 1, comma, 2,
// comma in four calls. onComma_ keeps a comma from being delivered twice and lets the fifth call
// go on to the token after the run.
int AVynScriptGrammar::Lex(AToken*& value) {
  if (!cursor_) {
    MoveTo(parser_.GetOutputHead());
  } else if (!onComma_ && CommaFollows()) {
    // The comma the output holds without a token: made as the scanner made
    // it, emitted as it was made.
    lastComma_ = (lastComma_ + 1) % std::size(commas_);
    AToken& comma = commas_[lastComma_];
    if (item_) {
      ANumberRun::Of(*cursor_)->MakeComma(itemIndex_, comma);
    } else {
      static ACollectedStr* const text = &ACollectedStr::Get(",");
      comma = AToken(',', text, cursor_->GetFile(), cursor_->GetLine());
      comma.MakeStreamToken(cursor_->GetSequenceNumber() + 1);
    }
    onComma_ = true;
  } else if (item_ && itemIndex_ + 1 < ANumberRun::Of(*cursor_)->Size()) {
    ++itemIndex_;
    onComma_ = false;
    LendItem();
  } else if (cursor_->GetNext()) {
    MoveTo(cursor_->GetNext());
  }
  value = CurrentToken();
  if (!value) return 0;
  const int32_t code = value->GetCode();
  // Code 0 tells the generated parser that the input has ended; negative codes are folded into it.
  return code <= 0 ? 0 : code;
}

bool AVynScriptGrammar::FindRunItem(const AToken* token, const AToken*& run, uint32_t& index) const {
  for (const ALoan& loan : loans_) {
    if (loan.token != token) continue;
    run = loan.run;
    index = loan.index;
    return true;
  }
  return false;
}

// Clearing the entry stops FindRunItem from matching a token that has gone back to its run. A
// token that is not on loan is ignored.
void AVynScriptGrammar::GiveBack(const AToken* token) {
  for (ALoan& loan : loans_) {
    if (loan.token != token) continue;
    ANumberRun::Of(*loan.run)->GiveBack(const_cast<AToken*>(token));
    loan = ALoan();
    return;
  }
}

void AVynScriptGrammar::ReportSyntaxError() {
  const AToken* current = CurrentToken();
  OSMIRA_DEMAND(current, "a syntax error needs a token under the cursor");
  Throw(AError_TokenUnexpected(current));
}

// The blocks live as long as the grammar object, so the caller frees nothing and a thrown message
// leaks nothing.
void* AVynScriptGrammar::AllocateStack(size_t bytes) {
  stackBlocks_.push_back(std::make_unique<char[]>(bytes));
  return stackBlocks_.back().get();
}

void AVynScriptGrammar::EndScript(AToken* end) {
  // mainEnd_ is set by CloseMain, so a script in which no Main was closed ends here with an error.
  if (!mainEnd_) Throw(AError_MainWasNotInitialized(end));
}

void AVynScriptGrammar::CheckMain(AToken* name) { name->Expect("Main"); }

void AVynScriptGrammar::OpenMain(AToken* name, AToken* equals) {
  // A further Main reuses the root scope, so its statements bind in the same scope as those of the
  // first.
  if (!root_) {
    VynFolder* root = store_.GetModelRoot();
    OSMIRA_DEMAND(root, "a load parses with its model root in place");
    root_ = store_.Make<AGlobalNameScope>();
    root_->InitRootScope(name, root, false);
  }
  current_ = pathScope_ = root_;
  name->TakeComments(*equals);
}

void AVynScriptGrammar::CloseMain(AToken* name, AToken* semicolon) {
  name->TakeComments(*semicolon);
  mainEnd_ = semicolon;
}

void AVynScriptGrammar::CheckTemplateOnly(const AToken* token) const {
  if (templateInstances_.empty()) Throw(AError_OnlyAllowedInsideClassTemplate(token));
}

void AVynScriptGrammar::AdoptTemplateScope(VynParse::ANameScope* scope) const {
  if (!templateInstances_.empty()) scope->SetTemplateScope(templateInstances_.back());
}

void AVynScriptGrammar::DeclareFolder(AToken* var, AToken* classToken, AToken* name, AToken* equals) {
  if (var) CheckTemplateOnly(var);
  VynParse::ANameScope::CheckDeclaredName(store_, name);
  auto* scope = store_.Make<AConstructNameScope>();
  scope->SetVarFlag(var != nullptr);
  AdoptTemplateScope(scope);
  // Declared in the old current_; the next line then makes the new scope current, so that the
  // statements of the body bind inside it.
  scope->Declare(current_, classToken, name, kFolderDeclarationFlags);
  pathScope_ = current_ = scope;
  scope->GetRecord()->AddBlockScope(scope);
  name->TakeComments(*classToken);
  name->TakeComments(*equals);
}

AToken* AVynScriptGrammar::CloseFolder(AToken* name, AToken* semicolon) {
  current_ = current_->GetParent();
  name->TakeComments(*semicolon);
  return name;
}

void AVynScriptGrammar::OpenTemplateInstance(AToken* classToken, AToken* name, AToken* equals) {
  DeclareFolder(nullptr, classToken, name, equals);
  // Pushed after DeclareFolder, so the instance's own folder takes the enclosing instance, if
  // there is one, as its template scope and not itself.
  templateInstances_.push_back(current_);
}

AToken* AVynScriptGrammar::CloseTemplateInstance(AToken* name, AToken* semicolon) {
  CloseFolder(name, semicolon);
  templateInstances_.pop_back();
  return name;
}

// Relies on pathScope_ as left by the path just read, so no other path may be bound in between.
void AVynScriptGrammar::ReopenFolder(AToken* pathToken, AToken* equals) {
  VynParse::ANameScope* scope = pathScope_;
  scope->CheckGlobalUse(true);
  scope->SetVarFlag(false);
  AdoptTemplateScope(scope);
  scope->MarkAssigned(ScopeBlock);
  current_ = scope;
  scope->GetRecord()->AddBlockScope(scope);
  pathToken->TakeComments(*equals);
}

AToken* AVynScriptGrammar::CloseReopenedFolder(AToken* pathToken, AToken* semicolon) {
  // For a folder reopened as A.B the parent of B is the path part A, so GetParent would not lead
  // back to the scope the statement stands in.
  current_ = current_->GetEnclosingNamedScope();
  pathToken->TakeComments(*semicolon);
  return pathToken;
}

void AVynScriptGrammar::DeclareValue(AToken* var, AToken* classToken, AToken* name, AToken* equals) {
  if (var) CheckTemplateOnly(var);
  VynParse::ANameScope::CheckDeclaredName(store_, name);
  auto* scope = store_.Make<AConstructNameScope>();
  scope->SetVarFlag(var != nullptr);
  AdoptTemplateScope(scope);
  scope->Declare(current_, classToken, name, kValueDeclarationFlags);
  // Unlike in DeclareFolder, current_ stays as it is, since no statements are bound inside a
  // value; ownerScope_ is the scope its expression nodes are built for.
  pathScope_ = ownerScope_ = scope;
  name->TakeComments(*classToken);
  if (equals) name->TakeComments(*equals);
}

void AVynScriptGrammar::PrepareAssignment(AToken* var, AToken* target, AToken* equals) {
  if (var) CheckTemplateOnly(var);
  VynParse::ANameScope* scope = pathScope_;
  scope->CheckGlobalUse(true);
  scope->SetVarFlag(var != nullptr);
  AdoptTemplateScope(scope);
  scope->MarkAssigned(ScopeExpression);
  // Kept apart from pathScope_, which the right side moves: in a.b = c.d the path ends at d, while
  // ownerScope_ still means b when FinishAssignment runs.
  ownerScope_ = scope;
  if (equals) target->TakeComments(*equals);
}

// Ends a value statement that has no expression, which the null assignment records. The default
// mark is set only when a default token is given, and that needs an open template instance.
void AVynScriptGrammar::FinishDefault(AToken* target, AToken* semicolon, AToken* defaultToken) {
  if (defaultToken) CheckTemplateOnly(defaultToken);
  ownerScope_->SetAssignment(nullptr, nullptr);
  if (defaultToken) ownerScope_->SetDefaultMark();
  target->TakeComments(*semicolon);
  ownerScope_ = nullptr;
}

AToken* AVynScriptGrammar::FinishAssignment(AToken* target, AToken* equals, AToken* expression, AToken* semicolon) {
  AExpression3Gen* assignment = nodes_.NewAssignment(ownerScope_, equals, NodeOf(expression));
  ownerScope_->SetAssignment(assignment, equals);
  ownerScope_ = nullptr;
  target->TakeComments(*semicolon);
  return target;
}

// Throws on both paths. Inside a template instance the message names the innermost instance;
// outside it points at var when present, else at the default token.
void AVynScriptGrammar::RejectDefault(AToken* var, AToken* name, AToken* defaultToken) {
  (void)name;
  if (!templateInstances_.empty())
    Throw(AError_DefaultIsNotAllovedForVynScriptConstructed(templateInstances_.back()->GetNameToken(), defaultToken));
  Throw(AError_OnlyAllowedInsideClassTemplate(var ? var : defaultToken));
}

void AVynScriptGrammar::BindVarName(AToken* name) {
  pathScope_ = VynParse::ANameScope::CreateIdScope(store_, current_, name, ScopePathPart);
}

// The new scope goes to referenceScope_ because the target path that follows overwrites
// pathScope_.
void AVynScriptGrammar::DeclareReference(AToken* classToken, AToken* name, AToken* equals) {
  VynParse::ANameScope::CheckDeclaredName(store_, name);
  referenceScope_ = store_.Make<AConstructRefNameScope>();
  referenceScope_->Declare(current_, classToken, name);
  name->TakeComments(*classToken);
  name->TakeComments(*equals);
}

void AVynScriptGrammar::SetReferenceTarget(AToken* name, AToken* semicolon) {
  VynParse::ANameScope* target = pathScope_;
  target->CheckGlobalUse(true);
  target->MarkReferenced(ScopeBlock);
  referenceScope_->SetTarget(target);
  name->TakeComments(*semicolon);
}

void AVynScriptGrammar::ReportUnexpected(const AToken* token) { Throw(AError_TokenUnexpected(token)); }

void AVynScriptGrammar::ReportClassTemplateInMain(const AToken* token) {
  Throw(AError_ClassTemplateIsNotAllowedInsideMain(token));
}

// Binds the first name of a path in current_; NextComponent then continues from pathScope_. For
// A.B.C, A and B are bound as ScopePathPart and C, the last, as ScopeNamed.
void AVynScriptGrammar::FirstComponent(AToken* name, bool last) {
  pathScope_ = VynParse::ANameScope::CreateIdScope(store_, current_, name, last ? ScopeNamed : ScopePathPart);
}

void AVynScriptGrammar::NextComponent(AToken* name, bool last) {
  pathScope_ = VynParse::ANameScope::CreateIdScope(store_, pathScope_, name, last ? ScopeNamed : ScopePathPart);
}

AToken* AVynScriptGrammar::IntLiteral(AToken* token) {
  return Hold(token, nodes_.NewInteger(ownerScope_, token, token->GetIntValue()));
}

AToken* AVynScriptGrammar::FloatLiteral(AToken* token) {
  return Hold(token, nodes_.NewFloat(ownerScope_, token, token->GetFloatValue()));
}

AToken* AVynScriptGrammar::StringLiteral(AToken* token) { return Hold(token, nodes_.NewString(ownerScope_, token)); }

AToken* AVynScriptGrammar::AddressOf(AToken* ampersand, AToken* pathToken) {
  VynParse::ANameScope* target = pathScope_;
  target->CheckGlobalUse(true);
  target->MarkReferenced(ScopeExpression);
  return Hold(ampersand, nodes_.NewObjectPointer(ownerScope_, pathToken, target));
}

AToken* AVynScriptGrammar::NewVector(AToken* brace, AToken* first) {
  return Hold(brace, nodes_.NewVector(ownerScope_, brace, NodeOf(first)));
}

// Returns the vector's token so that the next element joins the same node: {1,2,3} is NewVector
// with 1, then two calls here.
AToken* AVynScriptGrammar::AppendElement(AToken* vector, AToken* element) {
  nodes_.AppendElement(NodeOf(vector), NodeOf(element));
  return vector;
}

// The scope of the called name must be taken from pathScope_ before the arguments are read, since
// a path among them moves it.
AToken* AVynScriptGrammar::NewCall(AToken* pathToken) {
  return Hold(pathToken, nodes_.NewCall(ownerScope_, pathToken, pathScope_));
}

AToken* AVynScriptGrammar::AppendArgument(AToken* call, AToken* argument) {
  nodes_.AppendArgument(NodeOf(call), NodeOf(argument));
  return call;
}

AToken* AVynScriptGrammar::Negate(AToken* minus, AToken* operand) {
  return Hold(minus, nodes_.NewUnary(ownerScope_, minus, AGrammarNodeBuilder::kNegation, NodeOf(operand)));
}

// The result replaces the operand's node on the operand token; NodeOf reads the old node before
// Hold overwrites it.
AToken* AVynScriptGrammar::Transpose(AToken* quote, AToken* operand) {
  return Hold(operand, nodes_.NewUnary(ownerScope_, quote, AGrammarNodeBuilder::kTranspose, NodeOf(operand)));
}

// The operator token carries the result, so in 2+3*4 the node of * is read from its token as the
// right operand of +.
AToken* AVynScriptGrammar::Binary(int32_t op, AToken* opToken, AToken* left, AToken* right) {
  return Hold(opToken, nodes_.NewBinary(ownerScope_, opToken, op, NodeOf(left), NodeOf(right)));
}

// The result stays on the indexed token, so in a[1][2] the second call wraps the node the first
// one left there.
AToken* AVynScriptGrammar::Index(AToken* indexed, AToken* bracket, AToken* index) {
  return Hold(indexed,
              nodes_.NewBinary(ownerScope_, bracket, AGrammarNodeBuilder::kIndex, NodeOf(indexed), NodeOf(index)));
}

AToken* AVynScriptGrammar::IdReference(AToken* pathToken) {
  VynParse::ANameScope* target = pathScope_;
  target->CheckGlobalUse(true);
  target->MarkReferenced(ScopeExpression);
  return Hold(pathToken, nodes_.NewIdReference(ownerScope_, pathToken, target));
}

// The parser's members that reach into the grammar and its name scopes.

VynParse::AScopeStore& AVynScriptParser::UpdScopes() {
  // Made on first use and kept, so later parses work on the same store.
  if (!scopes_) scopes_ = {new VynParse::AScopeStore, [](VynParse::AScopeStore* store) { delete store; }};
  return *scopes_;
}

int AVynScriptParser::Parse(AGrammarNodeBuilder& nodes) {
  VynParse::AScopeStore& scopes = UpdScopes();
  scopes.SetFileIndexLookup([this](const ACollectedStr& file) { return GetFileIndex(std::string(file.Str())); });
  AVynScriptGrammar grammar(*this, scopes, nodes);
  const int result = grammar.Run();
  // Reached only when Run returns; a thrown message leaves rootScope_ as it was. The root scope
  // was made by the store, so it outlives the local grammar.
  rootScope_ = grammar.GetRootScope();
  return result;
}

int AVynScriptParser::Parse() {
  AExpressionTreeBuilder nodes(*expressions_);
  return Parse(nodes);
}
