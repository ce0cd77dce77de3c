// Runs the annotated preprocessor cases in cases/preprocess/: each .vyn file
// there is a main model file (files it includes live in the subfolders). It
// ends with a block comment that starts with the line "/*!---" and holds:
//   - optional lines "load: define NAME VALUE" or "load: path NAME VALUE"
//     (a path value relative to the case folder), the load definitions;
//   - the output tokens, one line each: `<place> <code> "<text>"` and a
//     ` doc "<text>"` for each documentation comment filed on the token, where
//     the place is the line in the case file ("end" for the end-of-input
//     tokens after it), or `<file>:<line>` for another
//     file (its path relative to the case folder, `<virtual>` for the virtual
//     definitions file); only when the load succeeds;
//   - the messages printed on standard output, verbatim;
//   - the header of the message that stopped the load, verbatim.
// Texts use \n, \t, \r, \" and \\ escapes; the case folder's path shows as
// "<cases>". With OSMIRA_UPDATE_CASES=1 in the environment each block is
// rewritten with what the load gave: review the difference before keeping it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFolder = std::string(OSMIRA_PARSER_CASES) + "/preprocess";

std::vector<std::string> CaseFiles() { return osmira::test::CaseFiles(kFolder, ".vyn"); }

using osmira::test::ReplaceAll;

std::string Place(const AToken& token, const std::string& mainFile) {
  const std::string file(token.GetFileName().Str());
  // The end of the main file moves with the expectations written above it.
  if (file == mainFile && (token.GetCode() == 0 || token.GetCode() == 269)) return "end";
  if (file == mainFile) return std::to_string(token.GetLine());
  if (file == kVirtualDefinitionsFileName) return "<virtual>:" + std::to_string(token.GetLine());
  return ReplaceAll(file, kFolder + "/", "") + ":" + std::to_string(token.GetLine());
}

std::string RenderOutput(const AVynScriptParser& parser, const std::string& mainFile) {
  std::string out;
  // Commas and numbers held without tokens of their own read as their tokens.
  ForEachOutputToken(parser.GetOutputHead(), [&](const AToken& t) {
    out += Place(t, mainFile) + " " + std::to_string(t.GetCode()) + " \"" + osmira::test::Escape(t.CStr()) + "\"";
    for (const ADocCommentRecord* c = t.GetFirstComment(); c; c = c == t.GetLastComment() ? nullptr : c->next)
      out += " doc \"" + osmira::test::Escape(c->text) + "\"";
    out += "\n";
  });
  return out;
}

std::vector<ALoadDefinition> LoadDefinitions(std::string& expected) {
  std::vector<ALoadDefinition> definitions;
  const std::string prefix = "load: ";
  while (expected.compare(0, prefix.size(), prefix) == 0) {
    const size_t end = expected.find('\n');
    std::istringstream line(expected.substr(prefix.size(), end - prefix.size()));
    std::string kind, name, value;
    line >> kind >> name;
    std::getline(line >> std::ws, value);
    if (kind == "path")
      definitions.push_back({ALoadDefinition::kPath, name, kFolder + "/" + value});
    else
      definitions.push_back({ALoadDefinition::kDefine, name, value});
    expected.erase(0, end + 1);
  }
  return definitions;
}

class PreprocessCase : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_P(PreprocessCase, OutputsAsAnnotated) {
  const std::string content = osmira::test::ReadFile(GetParam());
  const std::string marker = "/*!---\n";
  const size_t at = content.rfind(marker);
  const size_t end = content.rfind("*/");
  ASSERT_TRUE(at != std::string::npos && end != std::string::npos && end > at) << "case file without /*!--- block";
  std::string expected = content.substr(at + marker.size(), end - at - marker.size());
  const std::vector<ALoadDefinition> definitions = LoadDefinitions(expected);

  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(GetParam()), 1);
  std::string actual;
  testing::internal::CaptureStdout();
  try {
    EXPECT_EQ(parser.DoScann(definitions), 0);
    actual = RenderOutput(parser, GetParam());
    actual += testing::internal::GetCapturedStdout();
  } catch (const AUsrIO::AStdUsrMsg& m) {
    actual = testing::internal::GetCapturedStdout();
    std::ostringstream header;
    m.WriteHeader(header, ATex::kModePlain, 0);
    actual += header.str();
  }
  actual = ReplaceAll(actual, kFolder, "<cases>");
  EXPECT_EQ(actual, expected);
  if (std::getenv("OSMIRA_UPDATE_CASES") && actual != expected) {
    std::string loads = content.substr(at + marker.size(), end - at - marker.size());
    loads.resize(loads.size() - expected.size());
    std::ofstream(GetParam(), std::ios::binary)
        << content.substr(0, at + marker.size()) << loads << actual << content.substr(end);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PreprocessCase, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
