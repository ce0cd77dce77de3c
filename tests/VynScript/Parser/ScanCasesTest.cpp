// Runs the annotated scanner cases in cases/scan/. A case file holds the text
// to scan, then a line "//!---", then what the scanner must answer, one line
// per answer: `<line> <code> "<text>"` for a token (text with \n, \t, \r, \"
// and \\ escapes), `- <code>` for an ordinary comment, or
// `error <line> <short text>` for the message that stops the scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> CaseFiles() {
  return osmira::test::CaseFiles(std::string(OSMIRA_PARSER_CASES) + "/scan", ".vyn");
}

class ScanCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ScanCase, AnswersAsAnnotated) {
  const std::string content = osmira::test::ReadFile(GetParam());
  const std::string marker = "//!---\n";
  const size_t at = content.find(marker);
  ASSERT_NE(at, std::string::npos) << "case file without //!--- line";
  const std::string text = content.substr(0, at);
  const std::string expected = content.substr(at + marker.size());

  AVynScriptParser parser;
  std::string actual;
  try {
    actual = osmira::test::Render(osmira::test::ScanText(parser, text, GetParam()));
  } catch (const AUsrIO::AStdUsrMsg& m) {
    const auto* where = m.GetFileLocation();
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->GetFileName(), GetParam());
    actual = "error " + std::to_string(where->GetLine().value_or(0)) + " " +
             ATex::ToString(m.GetShortText(), ATex::kModePlain) + "\n";
  }
  EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ScanCase, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
