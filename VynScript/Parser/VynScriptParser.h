#pragma once
/// The model parser: one per load. It scans the virtual definitions file,
/// the main file and everything it includes with the model token table, hands
/// tokens to the preprocessor through its token source (which replays macro
/// and class-template expansions), and keeps everything the load produced
/// for as long as the model lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/ScriptParser.h"

class AExpressionPool;
class AGrammarNodeBuilder;

namespace VynParse {
class AGlobalNameScope;
class AScopeStore;
}  // namespace VynParse

namespace ATex {
class TextObject;
}

/// One built-in or load-argument definition of a load.
struct ALoadDefinition {
  enum Kind : int32_t { kDefine = 0, kPath = 1 };
  int32_t kind = kDefine;
  std::string name;
  std::string value;
};

class AVynScriptParser : public AScriptParser {
 public:
  AVynScriptParser();
  ~AVynScriptParser() override;

  /// Files open in one include chain at most, the main file included.
  static constexpr int32_t kMaxIncludeDepth = 200;
  /// Expansions replayed inside one another at most. A macro or class
  /// template that reaches itself again would otherwise expand without end.
  static constexpr int32_t kMaxExpansionDepth = 1000;
  /// Tokens the expansions of one load replay at most, arguments included:
  /// far beyond real models, yet few enough to keep the load in memory.
  static constexpr int32_t kMaxExpandedTokens = 10'000'000;

  /// Answers the complete-name piece of the global object of a name, or none
  /// when no global object has that name. The model root installs it; the
  /// front end itself knows no script objects.
  using GlobalSymbolLookup = std::function<std::unique_ptr<ATex::TextObject>(const ACollectedStr& name)>;
  void SetGlobalSymbolLookup(GlobalSymbolLookup lookup) { globalSymbols_ = std::move(lookup); }

  /// The next token of the scanner input (it becomes the current token, except
  /// for ordinary comments); 0 when there is no text. Reports characters no
  /// pattern accepts as AErrorScanner_Unexpected.
  int32_t ScanToken();
  /// The token source of the preprocessor: tokens of active expansions first,
  /// with parameters replaced, stringized and pasted, then the scanner's.
  int32_t NextPreprocessedToken();
  /// Whether the preprocessor emits plain text itself, outside the grammar's
  /// automaton, where the automaton would only pass it on (on by default;
  /// the output is the same either way).
  void SetDirectEmission(bool on) { directEmission_ = on; }
  bool GetDirectEmission() const { return directEmission_; }
  /// The definition a name token of code 286, 287, 296 or 297 refers to.
  ADefinitionRecord* GetTokenValue() const { return tokenValue_; }

  /// 296 class template, 297 macro, 287/286 path definition whose path
  /// exists/does not, else 261; value is the record (none for 261).
  int32_t ClassifyIdentifier(ADefinitionRecord*& value, const ACollectedStr& name) const;
  ADefinitionRecord* FindTemplate(const ACollectedStr& name) const;
  ADefinitionRecord* NewTemplateRecord(AToken* name);
  /// Whether the resolved path of a path definition exists now.
  bool PathExists(const ADefinitionRecord* path) const;

  /// Reports AErrorScanner_DefineRedefinition when the name is a live macro,
  /// a class template or a path definition.
  void CheckRedefinition(const AToken* name) const;
  /// CheckRedefinition, then a warning AErrorScanner_DefineUsesGlobalSymbol
  /// when a global object has the name.
  void CheckNewDefinition(const AToken* name) const;
  /// A new macro, checked first; its name finds it from now on.
  ADefinitionRecord* AddDefine(AToken* name);
  /// A new path definition, checked first.
  ADefinitionRecord* AddPath(AToken* name);
  /// A new class template; the grammar checks the name first.
  ADefinitionRecord* AddTemplate(AToken* name);
  void AddMacroParameter(ADefinitionRecord* macro, AToken* name) { macro->macroParameters.push_back(name); }
  /// A parameter node of the newest template: a reference parameter when a
  /// type token is given. It receives the captured default value.
  ADefinitionRecord* AddTemplateParameter(AToken* type, AToken* name);
  /// Releases a live macro. Reports AErrorScanner_CanNotUndefinePathOrGlobalSymbol
  /// for a path definition or a global object's name, else AErrorScanner_IsNotDefined.
  void Undefine(const AToken* name);

  /// Opens a call frame for the record at the place of invocation.
  void OpenCall(ADefinitionRecord* record, ACollectedStr* file, int32_t line);
  /// The next macro argument of the top call frame becomes the capture
  /// target. Reports AErrorScanner_TooManyArguments past the last parameter.
  void BeginArgument();
  void EndArgument() { PopCapture(); }
  /// Gives the template parameter of that name a value: a new node that
  /// becomes the capture target. Reports AErrorScanner_ArgumentIsNotDeclared.
  ADefinitionRecord* SetInstanceArgument(AToken* name);
  /// Reports AErrorScanner_TooFewArguments for a macro call short of
  /// arguments, AErrorScanner_ObligatoryTemplateArgumentDefinitionExpected for
  /// a template parameter left without a value.
  void CheckArguments() const;
  /// Emits the folder declaration an instance starts with, on the top call
  /// frame, at the place of the instance name.
  void EmitInstanceHeader(const AToken* templateName, ADocCommentRecord* doc, const AToken* instanceName);
  /// Moves the top call frame to the expansion stack and starts replaying it.
  /// Reports AErrorScanner_ExpansionTooDeep beyond kMaxExpansionDepth.
  void StartExpansion();
  std::vector<AExpansionFrame>& UpdCallFrames() { return calls_; }
  const std::vector<AExpansionFrame>& GetExpansions() const { return expansions_; }
  /// Argument substitution of the token source: on normally, off while the
  /// name of a template-instance argument is read.
  void SetArgumentSubstitution(bool on) { argumentSubstitution_ = on; }

  /// The text of the virtual definitions file: " #path NAME \"VALUE\"\n" and
  /// " #define NAME VALUE\n" lines in list order.
  static std::string BuildDefinitionsText(const std::vector<ALoadDefinition>& definitions);
  /// Pushes the virtual definitions file on top of the main file.
  void PushDefinitionsFile(const std::vector<ALoadDefinition>& definitions);
  /// Scans and preprocesses every file into the output list; 0 on success.
  int DoScann(const std::vector<ALoadDefinition>& definitions);

  /// The include action for the string token after "#include": resolves the
  /// name, emits the include-begin token, reads the file and opens it.
  /// Reports AErrorScanner_FileWasNotFound, AErrorScanner_IncludeLoop or
  /// AErrorScanner_IncludeNestingTooDeep at the string token.
  void OpenIncludeFile(const AToken* nameToken);
  /// The end-of-file action: returns to the including file and emits the
  /// include-end token, or after the main file the end-of-input token and the
  /// terminator; the end of the virtual file only returns to the main file.
  /// Answers whether a file remains open.
  bool CloseFile(const AToken* endToken);

  // The grammar and its name scopes belong to the script core, which
  // defines these three: the scanner and the preprocessor need none of them.

  /// The name scopes and declaration records of this load; they live as long
  /// as the parser.
  VynParse::AScopeStore& UpdScopes();
  /// Parses the output token list into name scopes, with expression nodes
  /// made by nodes. 0 on success; syntax and binding errors are thrown.
  int Parse(AGrammarNodeBuilder& nodes);
  /// Parses with the expression tree's nodes, owned by this parser.
  int Parse();
  AExpressionPool& UpdExpressionPool() { return *expressions_; }
  /// The scope of Main after a successful parse; none before.
  VynParse::AGlobalNameScope* GetRootScope() const { return rootScope_; }

 private:
  /// Reports AErrorScanner_ExpansionTooLarge at the outermost expansion.
  void ReportExpansionTooLarge() const;
  int32_t MakeIdentifierToken(const char* start, int length);
  int32_t Deliver(AToken* stored);
  ADefinitionRecord* FindArgument(const AExpansionFrame& frame, const ACollectedStr& name) const;
  std::string JoinArgumentTexts(const ADefinitionRecord* argument) const;
  void ReplayOneToken(int32_t code, const std::string& text, const AToken* location, const AToken* at);

  /// The component of the expansion stack that a depth message names: the
  /// macro or template nearest to the top.
  const ADefinitionRecord* FindExpandingDefinition() const;
  std::unique_ptr<ATex::TextObject> FindGlobalSymbol(const ACollectedStr& name) const;

  GlobalSymbolLookup globalSymbols_;
  ADefinitionRecord* tokenValue_ = nullptr;
  bool argumentSubstitution_ = true;
  bool directEmission_ = true;
  std::vector<ADefinitionRecord*> templates_;
  std::vector<AExpansionFrame> calls_;
  std::vector<AExpansionFrame> expansions_;
  int64_t expandedTokens_ = 0;
  // Made by the first UpdScopes(), which also gives the deleter: the type is
  // complete only in the script core.
  std::unique_ptr<VynParse::AScopeStore, void (*)(VynParse::AScopeStore*)> scopes_{nullptr, nullptr};
  std::unique_ptr<AExpressionPool> expressions_;
  VynParse::AGlobalNameScope* rootScope_ = nullptr;
};
