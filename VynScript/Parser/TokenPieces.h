#pragma once
/// Text pieces and message parts made from scanner tokens: the token's text,
/// its place in the model files, and the token prefix of token-form messages.

#include <string_view>

#include "base/FileLocationOf.h"
#include "base/TextPieces.h"
#include "base/UsrMsg.h"

class AToken;

namespace ATex {

/// The token's text between apostrophes; an empty text without a token.
TokenStringOf MakeTokenStringOf(const AToken* token);
/// The token's file and line; without a token an empty file name and no line.
FileLocationOf MakeFileLocationOf(const AToken* token, std::string_view label = {});

}  // namespace ATex

namespace AUsrIO {

/// Starts the short text with the token's text and "  :  ", as most
/// token-form messages do.
void AddTokenPrefix(AStdUsrMsg& msg, const AToken* token);

}  // namespace AUsrIO
