// Runs the scanner's script cases in cases/scan/ (the case format is in
// tests/support/ScriptCases.h): the text before the block is scanned alone.
// A case gives what the scanner answers, one line per answer:
// `<line> <code> "<text>"` for a token (text with \n, \t, \r, \" and \\
// escapes) or `- <code>` for an ordinary comment; then the message that
// stopped the scan.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/ScriptCases.h"
#include "tests/support/TestPaths.h"

namespace {

const std::string kFolder = osmira::test::SourcePath("tests/VynScript/Parser/cases") + "/scan";

std::string Scan(const osmira::test::ScriptCase& scriptCase) {
  AVynScriptParser parser;
  std::string tokens;
  const std::string thrown = osmira::test::ThrownMessage(
      [&] { tokens = osmira::test::Render(osmira::test::ScanText(parser, scriptCase.text, scriptCase.file)); });
  return tokens + thrown;
}

class ScanCase : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_P(ScanCase, AnswersAsAnnotated) { osmira::test::RunScriptCase(GetParam(), kFolder, {}, Scan); }

INSTANTIATE_TEST_SUITE_P(Files, ScanCase, ::testing::ValuesIn(osmira::test::ScriptCaseFiles(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return osmira::test::ScriptCaseName(info.param);
                         });

}  // namespace
