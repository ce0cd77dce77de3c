#pragma once
/// Parser objects. AParser holds the scanner input every parser reads;
/// AScriptParser owns every token it makes, the output token list with its
/// capture stack, the documentation-comment records, the include tree and
/// the macro and path tables. The model parser (AVynScriptParser) adds the
/// model scanner and the preprocessor's token source.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/DefinitionRecord.h"
#include "VynScript/Parser/IncludeTree.h"
#include "VynScript/Parser/ScannerInput.h"

/// Name of the virtual file that holds the built-in and load-argument definitions.
inline constexpr const char* kVirtualDefinitionsFileName = "System and load argument definitions (Virtual File)";

/// Base of every parser: the text being scanned.
class AParser {
 public:
  virtual ~AParser() = default;
  /// The token the parser is looking at; grammars locate their errors with it.
  virtual AToken* GetCurrentToken() = 0;

  AScannerInput& UpdScannerInput() { return input_; }
  const AScannerInput& GetScannerInput() const { return input_; }

 protected:
  AScannerInput input_;
};

/// Results of ExpandPathDefinitions.
enum APathExpansion : int {
  kPathPlain = 0,      ///< no path definition used
  kPathExpanded = 1,   ///< one path definition expanded
  kPathUnknown = 2,    ///< the name in angle brackets is not defined
  kPathMalformed = 3,  ///< empty, unclosed, or a malformed start
};

class AScriptParser : public AParser {
 public:
  AScriptParser();
  ~AScriptParser() override;
  AScriptParser(const AScriptParser&) = delete;
  AScriptParser& operator=(const AScriptParser&) = delete;

  AToken* GetCurrentToken() override { return current_; }
  /// Runs a whole-file scanner; nothing here.
  virtual void Scan() {}

  /// Reads the main file and makes it the root of the include tree; 0 when it
  /// cannot be read (the caller reports it), else 1.
  int OpenMainFile(const std::string& name);
  /// The include tree's file index of a name; -1 when absent.
  int32_t GetFileIndex(const std::string& name) const { return includeTree_->GetFileIndex(name); }
  void ResetIncludeTree() { includeTree_->Reset(); }
  AIncludeTree2Gen& UpdIncludeTree() { return *includeTree_; }
  const std::shared_ptr<AIncludeTree2Gen>& GetIncludeTree() const { return includeTree_; }

  /// Expands a "<NAME>" path definition in a file name into out.
  APathExpansion ExpandPathDefinitions(std::string& out, const char* text) const;
  /// The file name a token names, relative to the folder of file unless it
  /// uses a path definition. Reports AErrorScanner_PathDefinitionDoesNotExist.
  void ResolveFileName(const AToken* token, const ACollectedStr& file, std::string& out) const;

  /// Token creation in the store; the new token becomes the current token.
  AToken* NewToken(int32_t code, const char* text, ACollectedStr* file, int32_t line);
  AToken* NewToken(int32_t code, const char* text, int length, ACollectedStr* file, int32_t line);
  AToken* NewToken(int32_t code, ACollectedStr* text, ACollectedStr* file, int32_t line);
  /// A relocated copy of the token at file and line, its origin the token.
  AToken* CopyTokenAt(const AToken* token, ACollectedStr* file, int32_t line);
  /// Gives back the store's newest token when it is this one and was never
  /// emitted: a token read and dropped (a newline between statements) then
  /// costs no room. The current token keeps pointing at it until the next
  /// token is made.
  void DropNewestToken(const AToken* token);

  /// Emission into the output list (or the capture target on top). A token
  /// of this parser that was never emitted (a scanned or relocated token) goes
  /// in itself, as its own stream copy; any other token is copied.
  AToken* EmitCopy(const AToken* token);
  AToken* EmitNew(int32_t code, const char* text, const AToken* location);
  /// Emits a single character; reports AErrorScanner_Unexpected unless it is
  /// printable or a newline. A comma scanned right after a number on its
  /// line goes in as the number's following comma (AToken::HasFollowingComma)
  /// and its token is given back; the number is answered then.
  AToken* EmitCharacter(const AToken* token);
  /// Emit a copy with its value parsed; AErrorScanner_ValueOutOfRange (after
  /// emitting) when the literal is out of range.
  AToken* EmitInteger(const AToken* token);
  AToken* EmitFloat(const AToken* token);

  /// Capture targets: a definition record receives what is emitted; a null
  /// target (a discard entry) drops it, remembering the last one.
  void PushCapture(ADefinitionRecord* target) { captures_.push_back(target); }
  void PopCapture() { captures_.pop_back(); }
  bool IsCapturing() const { return !captures_.empty(); }
  /// The capture target on top; none for a discard entry or without capture.
  ADefinitionRecord* GetCaptureTarget() const { return captures_.empty() ? nullptr : captures_.back(); }
  AToken* GetLastDiscardedToken() const { return lastDiscarded_; }

  /// The output list: head, and the end position that is the tail while
  /// emitting and the read cursor while the grammar reads.
  AToken* GetOutputHead() const { return outputHead_; }
  AToken* GetOutputEnd() const { return outputEnd_; }
  void ResetOutputCursor() { outputEnd_ = nullptr; }
  /// Moves the read cursor: to the head first, then along, staying on the last token.
  void NextOutputToken();

  /// Comment readers, from just behind the opener; with keep a comment token
  /// of the code is made. A block comment left open runs to the end of the
  /// text and makes no token: the answer is then false.
  bool SkipBlockComment(int32_t code, const char* position, bool keep);
  void SkipLineComment(int32_t code, const char* position, bool keep);
  /// Appends the current token's text to the comment buffer.
  void AppendCommentText();
  /// Appends the text of a comment token read earlier.
  void AppendCommentText(const AToken* comment);
  /// A record of the buffered comment at the token's place; none when empty.
  ADocCommentRecord* MakeDocComment(const AToken* token);
  const std::string& GetCommentBuffer() const { return commentBuffer_; }
  /// New records with the texts, places and keys of the token's comments, so
  /// that filing them on another token leaves the token's chain alone.
  ADocCommentRecord* CopyDocComments(const AToken& token);
  /// The innermost open declaration ("=" or "#class_template") of the
  /// output; none when no declaration is open.
  AToken* GetOpenDeclaration() const { return declarations_.empty() ? nullptr : declarations_.back(); }

  /// The text an error shows for characters no pattern accepts.
  std::string DescribeText(const char* start, int length) const;

  /// The live macro of that name (constant time through the name's cache).
  ADefinitionRecord* FindDefine(const ACollectedStr& name) const;
  /// The first path definition of that name.
  ADefinitionRecord* FindPath(const ACollectedStr& name) const;
  /// Record makers without checks; the preprocessor checks names first.
  ADefinitionRecord* NewDefineRecord(AToken* name);
  ADefinitionRecord* NewPathRecord(AToken* name);
  /// Marks a macro released; its name no longer finds it.
  void ReleaseDefine(ADefinitionRecord* macro);
  /// Argument, parameter and temporary records: owned, in no table.
  ADefinitionRecord* NewRecord(ADefinitionKind kind, AToken* name);
  /// Takes back an argument or temporary record whose expansion has ended and
  /// that nothing refers to any more; NewRecord hands it out again, so a load
  /// keeps as many of them as expansions nest, not one per macro argument.
  void RecycleRecord(ADefinitionRecord* record);
  const std::vector<ADefinitionRecord*>& GetDefineTable() const { return defines_; }
  const std::vector<ADefinitionRecord*>& GetPathTable() const { return paths_; }

 protected:
  /// Room for one token in the store, to construct it in place.
  void* AllocateToken();
  /// The token as a writable token of this parser's store when it was never
  /// emitted; none otherwise.
  AToken* FindUnemittedToken(const AToken* token) const;
  AToken* AppendOutput(AToken* token);
  /// Whether the comma went into the output as the following comma of the
  /// number before it, its token given back.
  bool FoldComma(const AToken* comma);
  /// Follows the "=" and "#class_template" tokens that open declarations and
  /// the ";" that close them.
  void TrackDeclaration(AToken* token);

  AToken* current_ = nullptr;

 private:
  /// Frees a token block; a large one goes back to the process's block cache.
  struct BlockDeleter {
    bool large = false;
    void operator()(AToken* block) const;
  };
  /// Token store: blocks of tokens that never move, so pointers stay valid.
  /// Blocks grow from a small first one, so short parses stay small and long
  /// loads fault in few, large pages.
  static constexpr size_t kFirstBlockTokens = 1024;
  /// Capacity of the token block of that number.
  static size_t BlockTokens(size_t block);
  static constexpr size_t kLargestBlockBytes = size_t{2} << 20;
  std::vector<std::unique_ptr<AToken, BlockDeleter>> tokenBlocks_;
  size_t tokensInLastBlock_ = 0;
  size_t lastBlockTokens_ = 0;
  AToken* outputHead_ = nullptr;
  AToken* outputEnd_ = nullptr;
  int32_t sequence_ = 0;
  std::vector<ADefinitionRecord*> captures_;
  AToken* lastDiscarded_ = nullptr;
  std::vector<AToken*> declarations_;
  std::string commentBuffer_;
  /// Values of float texts read lately: a model repeats few numbers many
  /// times, and reading one costs more than the rest of its token.
  struct AFloatValue {
    const ACollectedStr* text = nullptr;
    double value = 0;
  };
  static constexpr size_t kFloatValues = 64;
  AFloatValue floatValues_[kFloatValues];
  std::deque<ADocCommentRecord> comments_;
  std::shared_ptr<AIncludeTree2Gen> includeTree_;
  /// Definition records in blocks that never move; a macro call makes one
  /// per argument, so they come in bulk.
  std::vector<std::unique_ptr<ADefinitionRecord[]>> recordBlocks_;
  size_t recordsInLastBlock_ = 0;
  size_t lastRecordBlockSize_ = 0;
  std::vector<ADefinitionRecord*> spareRecords_;
  std::vector<ADefinitionRecord*> defines_;
  std::vector<ADefinitionRecord*> paths_;
};
