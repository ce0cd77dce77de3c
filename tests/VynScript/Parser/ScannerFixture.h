#pragma once
/// Helpers for scanner tests: scan a text to its end and render tokens.

#include <string>
#include <vector>

#include "VynScript/Parser/VynScriptParser.h"

namespace osmira::test {

/// One scanner answer: the code, and for answers that made a token its text
/// and line.
struct ScannedToken {
  int code = 0;
  bool made = true;
  std::string text;
  int line = 0;
  friend bool operator==(const ScannedToken&, const ScannedToken&) = default;
};

std::string Escape(const std::string& text);
std::string Render(const std::vector<ScannedToken>& tokens);

/// Scans text (as file name, from line 1) up to and including the end token.
std::vector<ScannedToken> ScanText(AVynScriptParser& parser, const std::string& text,
                                   const std::string& fileName = "test.vyn");

}  // namespace osmira::test
