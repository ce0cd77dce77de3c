/*
 * Turns a token into message pieces, testing for a null token before reading it. Callers may
 * therefore pass null and still get a valid piece, with empty text or without a line.
 */
#include "VynScript/Parser/TokenPieces.h"

#include "VynScript/Parser/AToken.h"
#include "VynScript/Parser/FrontEndMessages.h"

namespace ATex {

TokenStringOf MakeTokenStringOf(const AToken* token) {
  return TokenStringOf(token ? token->GetText().Str() : std::string_view());
}

FileLocationOf MakeFileLocationOf(const AToken* token, std::string_view label) {
  if (!token) return FileLocationOf({}, std::nullopt, label);
  return FileLocationOf(token->GetFileName().Str(), MessageLine(token->GetLine()), label);
}

}  // namespace ATex

namespace AUsrIO {

void AddTokenPrefix(AStdUsrMsg& msg, const AToken* token) { msg.AddPrefix(ATex::MakeTokenStringOf(token)); }

}  // namespace AUsrIO
