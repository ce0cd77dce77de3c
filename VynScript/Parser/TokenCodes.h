#pragma once
/// Token codes of the model front end and the tables the model scanner is
/// built from.

#include <cstdint>
#include <string_view>

#include "VynScript/Parser/PatternLexer.h"

#define X(name, code) inline constexpr int32_t name = code;
#include "VynScript/Parser/TokenCodes.def"
#undef X

/// The scanner's internal code for "one character": the token gets the
/// character's own code. Never a token code.
inline constexpr int32_t kTokSingleCharacter = 513;

/// The {pattern, code} table of model files, ended by a null pattern.
const APatternTableEntry* GetModelTokenTable();
/// The automaton of the model table, built on first use for the process.
const APatternLexer& GetModelLexer();

/// The code of a directive word ("#include" ...), or kTokStringize for any
/// other "#" and name; compared by length and text.
int32_t FindDirectiveCode(std::string_view text);
