#pragma once
/// The scanner of the console and macro command language: one command line
/// at a time becomes keyword, identifier, string and integer tokens, each
/// carrying the file and line of the command.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/ScriptParser.h"

/// Token codes of the command scanner.
enum TMacroTokenCode : int32_t {
  kMacroEnd = 0,
  kMacroLineEnd = 10,
  kMacroDot = 46,
  kMacroLoad = 258,
  kMacroOperation = 259,
  kMacroRun = 260,
  kMacroRunMacro = 261,
  kMacroStep = 262,
  kMacroReset = 263,
  kMacroExit = 264,
  kMacroPrint = 265,
  kMacroPrintDown = 266,
  kMacroHelp = 267,
  kMacroString = 268,
  kMacroIdentifier = 269,
  kMacroInteger = 270,
  kMacroClassOperation = 4096,
};

/// The command scanner. Tokens live until the next line is set.
class AMacroParser : public AParser {
 public:
  AMacroParser();
  ~AMacroParser() override;

  AToken* GetCurrentToken() override { return current_; }

  /// Starts a line; its tokens carry file (empty: none) and line.
  void SetLine(const std::string& text, const std::string& file, int32_t line);
  /// Forgets the line: the next token is the end.
  void ResetInput();
  /// Scans the next significant token, which becomes the current token, and
  /// answers its code; 0 at the end of the line, where the current token
  /// stays the last one read. Blanks, comments and characters no pattern
  /// accepts are skipped.
  int32_t NextToken();
  /// The text from the scan position to the end of the line; the scan
  /// position moves to the end.
  std::string TakeRestOfLine();
  /// The code of a keyword the identifier text starts with, else kMacroIdentifier.
  static int32_t ClassifyIdentifier(const char* text);

 private:
  AToken* MakeToken(int32_t code, const char* text, int length);

  std::string line_;
  size_t position_ = 0;
  ACollectedStr* file_ = nullptr;
  int32_t lineNumber_ = -1;
  std::vector<std::unique_ptr<AToken>> tokens_;
  AToken* current_ = nullptr;
};
