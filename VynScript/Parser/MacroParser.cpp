#include "VynScript/Parser/MacroParser.h"

#include "VynScript/Parser/PatternLexer.h"

namespace {

const APatternTableEntry kCommandPatterns[] = {
    {"[ \t]+", 0},
    {"//[^\n]*", 0},
    {"[\n\r]", kMacroLineEnd},
    {"([_a-zA-Z][_0-9a-zA-Z]*)", kMacroIdentifier},
    {"([_a-zA-Z][_0-9a-zA-Z]*)([.][_a-zA-Z][_0-9a-zA-Z]*)+", kMacroIdentifier},
    {"\"[^\"\t\n]*\"", kMacroString},
    {"[0-9]+", kMacroInteger},
    {".", kMacroDot},
    {nullptr, 0},
};

// The first entry can never match an identifier; it only keeps code 0 free.
const APatternTableEntry kKeywordPatterns[] = {
    {"\"[^\"\t\n]*\"", kMacroString},
    {"load", kMacroLoad},
    {"operation", kMacroOperation},
    {"classoperation", kMacroClassOperation},
    {"run", kMacroRun},
    {"runmacro", kMacroRunMacro},
    {"step", kMacroStep},
    {"reset", kMacroReset},
    {"exit", kMacroExit},
    {"print", kMacroPrint},
    {"printdown", kMacroPrintDown},
    {"help", kMacroHelp},
    {nullptr, 0},
};

const APatternLexer& CommandLexer() {
  static const std::unique_ptr<APatternLexer> lexer = APatternLexer::Build(kCommandPatterns);
  return *lexer;
}

const APatternLexer& KeywordLexer() {
  static const std::unique_ptr<APatternLexer> lexer = APatternLexer::Build(kKeywordPatterns);
  return *lexer;
}

}  // namespace

AMacroParser::AMacroParser() = default;
AMacroParser::~AMacroParser() = default;

void AMacroParser::SetLine(const std::string& text, const std::string& file, int32_t line) {
  line_ = text;
  position_ = 0;
  file_ = file.empty() ? nullptr : &ACollectedStr::Get(file);
  lineNumber_ = line;
  tokens_.clear();
  current_ = nullptr;
}

void AMacroParser::ResetInput() {
  line_.clear();
  position_ = 0;
}

int32_t AMacroParser::ClassifyIdentifier(const char* text) {
  const char* cursor = text;
  const int code = KeywordLexer().MatchCode(cursor);
  return code > 0 && code != kMacroString ? code : kMacroIdentifier;
}

AToken* AMacroParser::MakeToken(int32_t code, const char* text, int length) {
  tokens_.push_back(std::make_unique<AToken>(code, text, length, file_, lineNumber_));
  current_ = tokens_.back().get();
  return current_;
}

int32_t AMacroParser::NextToken() {
  const APatternLexer& lexer = CommandLexer();
  while (position_ < line_.size()) {
    const char* cursor = line_.c_str() + position_;
    const char* start = nullptr;
    int length = 0;
    const int code = lexer.Match(cursor, start, length);
    position_ = static_cast<size_t>(cursor - line_.c_str());
    if (code <= 0) continue;
    if (code == kMacroString) {
      MakeToken(kMacroString, start + 1, length - 2);
      return kMacroString;
    }
    if (code == kMacroIdentifier) {
      const std::string text(start, static_cast<size_t>(length));
      const int32_t classified = ClassifyIdentifier(text.c_str());
      MakeToken(classified, start, length);
      return classified;
    }
    MakeToken(code, start, length);
    return code;
  }
  // The current token stays the last one read, so an error at the end of a
  // line names the word it followed.
  return kMacroEnd;
}

std::string AMacroParser::TakeRestOfLine() {
  std::string rest = position_ < line_.size() ? line_.substr(position_) : std::string();
  position_ = line_.size();
  return rest;
}
