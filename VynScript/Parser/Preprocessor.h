#pragma once
/// The preprocessor: the actions of the generated directive grammar
/// (Preprocessor.y) over one model parser, and the grammar's token request
/// and error routine. The grammar decides what a token means; these actions
/// emit, capture, define, include, evaluate and replay.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AToken;
class AVynScriptParser;
struct ADefinitionRecord;
struct ADocCommentRecord;

/// What the token request does itself with a token that the automaton, in
/// the state it asks from, would only pass to the output: shift it, reduce it
/// to an item whose action emits or drops it, and come back to that state.
enum APlainToken : uint8_t {
  kPlainNone = 0,  ///< the automaton reads it
  kPlainDrop,      ///< a newline or ordinary comment
  kPlainEmit,
  kPlainCharacter,
  kPlainInteger,
  kPlainFloat,
};
/// Token codes a state's table of plain tokens covers; larger codes are none.
inline constexpr int kPlainTokenCodes = 320;

class APreprocessor {
 public:
  explicit APreprocessor(AVynScriptParser& parser) : parser_(parser) {}
  APreprocessor(const APreprocessor&) = delete;
  APreprocessor& operator=(const APreprocessor&) = delete;

  /// Runs the grammar over the parser's token source; 0 on acceptance.
  int Run();

  // The grammar's token request and error routine.
  /// The next token code: a pending mark first, newlines dropped while
  /// skipping is on; 0 at the end of input. The token is stored in value.
  /// plain (kPlainTokenCodes entries, or none) is the table of the state the
  /// automaton asks from: tokens it marks are emitted or dropped here, as the
  /// automaton's actions would, and the request reads on.
  int Lex(AToken*& value, const uint8_t* plain);
  /// Reports the current token as unexpected (AErrorScanner_Unexpected), or a
  /// macro that needs arguments without them (AErrorScanner_ArgumentsExpected).
  [[noreturn]] void ReportSyntaxError();
  /// Parser stack blocks; they live as long as the preprocessor, so a thrown
  /// message leaves nothing behind.
  void* AllocateStack(size_t bytes);

  // Emission.
  AToken* Emit(const AToken* token);
  AToken* EmitCharacter(const AToken* token);
  AToken* EmitInteger(const AToken* token);
  AToken* EmitFloat(const AToken* token);
  /// A path name stands for a copy of its definition's string token.
  AToken* EmitPathValue(const AToken* name);
  void PushDiscard();
  void PopCapture();

  // Files.
  void OpenInclude(const AToken* name);
  void CloseFile(const AToken* end);
  void CloseMainFile(const AToken* end);

  // "#define", "#undef", "#path".
  void AddDefine();
  void AddMacroParameter(AToken* name);
  /// A path name where a parameter is expected:
  /// AErrorScanner_PathCanNotBeOverridenLocally.
  void ReportPathParameter(const AToken* name);
  void CaptureDefineBody();
  void EndDefine();
  void Undefine(const AToken* name);
  void AddPath();
  /// Resolves the value, tests it (a printed AErrorScanner_PathDoesNotExist
  /// when nothing is there) and stores it as the definition's string.
  void EndPath(const AToken* value);

  // Macro invocations.
  /// Opens the call; injects the mark of a macro with or without parameters.
  void StartMacro(const AToken* name);
  void OpenArguments() { argumentsExpected_ = nullptr; }
  void BeginArgument();
  /// Reports the token after an empty argument as unexpected.
  void EndArgument();
  void EndMacroCall();

  // Conditions: values are tokens of codes 258, 259 and 260 in the discard.
  AToken* Arithmetic(int op, const AToken* left, const AToken* right);
  AToken* Negate(const AToken* operand);
  AToken* Concatenate(const AToken* left, const AToken* right);
  int Compare(int op, const AToken* left, const AToken* right) const;
  int CompareTexts(int op, const AToken* left, const AToken* right) const;
  static int Truth(const AToken* value);
  /// Pops the discard of the condition and injects the true or false mark.
  void EndCondition(int truth);
  /// The same for "#ifpathexists" (wanted) and "#ifnpathexists" (not wanted)
  /// with a string expression.
  void EndPathCondition(const AToken* path, bool wanted);

  // Documentation comments.
  void AppendComment(const AToken* comment);
  /// Emits the name with the collected prefix documentation filed on it.
  AToken* EmitDocumented(const AToken* name);
  void AttachScopeDoc(const AToken* comment);
  void AttachPostfixDoc(AToken* semicolon);
  /// AErrorScanner_DocCommentError of the kind at the token, lines moved up
  /// by lineShift.
  void ReportDocError(int kind, const AToken* at, int lineShift = 0);

  // Class templates.
  void OpenTemplate(const AToken* keyword, bool documented);
  void AddTemplate();
  void AddTemplateParameter(AToken* type, AToken* name);
  void CaptureParameterDefault();
  void OpenTemplateBody(const AToken* brace);
  void EndTemplate();
  void OpenInstance(const AToken* templateName, bool documented);
  void SetInstanceName(const AToken* name) { instanceName_ = name; }
  void SetArgumentSubstitution(bool on);
  void SetInstanceArgument(AToken* name);
  /// An evaluated argument keeps only its result token.
  void KeepArgumentResult(AToken* value);
  void StartInstance();
  /// Emits the replay's closing "}" and ";", then the instance name and "="
  /// that reopen the instance for the block the model text adds.
  void EndInstance(const AToken* brace, const AToken* semicolon, const AToken* instanceName);

 private:
  /// Emits or drops a plain token as its grammar action does.
  void PassPlain(uint8_t kind, AToken* token);

  AVynScriptParser& parser_;
  /// A mark the next token request answers before reading on; 0 for none.
  int pending_ = 0;
  /// The code the token request answered last.
  int lastCode_ = 0;
  bool skipNewlines_ = false;
  bool mainClosed_ = false;
  /// The macro whose "(" is expected next.
  const AToken* argumentsExpected_ = nullptr;
  ADefinitionRecord* define_ = nullptr;
  ADefinitionRecord* path_ = nullptr;
  ADefinitionRecord* template_ = nullptr;
  ADefinitionRecord* templateParameter_ = nullptr;
  ADefinitionRecord* instanceArgument_ = nullptr;
  ADocCommentRecord* templateDoc_ = nullptr;
  ADocCommentRecord* instanceDoc_ = nullptr;
  const AToken* instanceTemplate_ = nullptr;
  const AToken* instanceName_ = nullptr;
  std::vector<std::unique_ptr<char[]>> stackBlocks_;
};
