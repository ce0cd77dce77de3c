#include "tests/VynScript/Parser/ScannerFixture.h"

#include <gtest/gtest.h>

#include "VynScript/Parser/TokenCodes.h"

namespace osmira::test {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '"' || c == '\\')
      out += '\\', out += c;
    else
      out += c;
  }
  return out;
}

std::string Render(const std::vector<ScannedToken>& tokens) {
  std::string out;
  for (const ScannedToken& t : tokens) {
    if (t.made)
      out += std::to_string(t.line) + " " + std::to_string(t.code) + " \"" + Escape(t.text) + "\"\n";
    else
      out += "- " + std::to_string(t.code) + "\n";
  }
  return out;
}

std::vector<ScannedToken> ScanText(AVynScriptParser& parser, const std::string& text, const std::string& fileName) {
  parser.UpdScannerInput().Set(text.c_str(), &ACollectedStr::Get(fileName), 1);
  std::vector<ScannedToken> tokens;
  for (;;) {
    const AToken* before = parser.GetCurrentToken();
    const int code = parser.ScanToken();
    const AToken* t = parser.GetCurrentToken();
    if (code == kTokLineComment || code == kTokBlockComment) {
      // Ordinary comments make no token.
      EXPECT_EQ(t, before);
      tokens.push_back({code, false, "", 0});
    } else {
      tokens.push_back({code, true, std::string(t->GetText().Str()), t->GetLine()});
      EXPECT_EQ(t->GetCode(), code);
      EXPECT_EQ(t->GetFileName().Str(), fileName);
    }
    if (code == kTokEndOfInput || code == 0) break;
  }
  return tokens;
}

}  // namespace osmira::test
