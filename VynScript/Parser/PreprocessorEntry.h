#pragma once
/// The entry of the preprocessor grammar, which reads every token through the
/// parser's token source and emits the output list. DoScann calls it once.

class AVynScriptParser;

/// Runs the preprocessor over the parser's scanner input; 0 on acceptance.
int RunPreprocessor(AVynScriptParser& parser);
