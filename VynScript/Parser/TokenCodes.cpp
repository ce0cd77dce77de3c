/*
 * Expands the .def lists into constant tables at compile time, from which the model lexer is built
 * and directive words are looked up. A new pattern or word therefore belongs in the .def file.
 */
#include "VynScript/Parser/TokenCodes.h"

namespace {

constexpr APatternTableEntry kModelTokenTable[] = {
#define X(pattern, code) {pattern, code},
#include "VynScript/Parser/ModelTokens.def"
#undef X
    {nullptr, 0},
};

struct DirectiveWord {
  std::string_view text;
  int32_t code;
};

constexpr DirectiveWord kDirectiveWords[] = {
#define X(text, code) {text, code},
#include "VynScript/Parser/DirectiveWords.def"
#undef X
};

}  // namespace

const APatternTableEntry* GetModelTokenTable() { return kModelTokenTable; }

const APatternLexer& GetModelLexer() {
  // Initialisation of a local static is thread-safe, so concurrent first callers share one lexer.
  static const std::unique_ptr<APatternLexer> lexer = APatternLexer::Build(kModelTokenTable);
  return *lexer;
}

int32_t FindDirectiveCode(std::string_view text) {
  for (const DirectiveWord& word : kDirectiveWords)
    if (word.text == text) return word.code;
  return kTokStringize;
}
