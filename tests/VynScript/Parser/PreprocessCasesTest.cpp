// Runs the preprocessor's script cases in cases/preprocess/ (the case format
// is in tests/support/ScriptCases.h): each is a main model file (files it
// includes live in the subfolders), scanned and preprocessed. Its settings
// are the load definitions, "load: define NAME VALUE" or "load: path NAME
// VALUE" (a path value relative to the case folder). A case gives
//   - the output tokens, one line each: `<place> <code> "<text>"` and a
//     ` doc "<text>"` for each documentation comment filed on the token, where
//     the place is the line in the case file ("end" for the end-of-input
//     tokens after it), or `<file>:<line>` for another file (its path
//     relative to the case folder, `<virtual>` for the virtual definitions
//     file); only when the load succeeds; texts use \n, \t, \r, \" and \\
//     escapes;
//   - the messages printed on standard output;
//   - the message that stopped the load.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/ScriptCases.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFolder = osmira::test::SourcePath("tests/VynScript/Parser/cases") + "/preprocess";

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

std::vector<ALoadDefinition> LoadDefinitions(const osmira::test::ScriptCase& scriptCase) {
  std::vector<ALoadDefinition> definitions;
  for (const std::string& setting : scriptCase.Settings("load")) {
    std::istringstream line(setting);
    std::string kind, name, value;
    line >> kind >> name;
    std::getline(line >> std::ws, value);
    if (kind == "path")
      definitions.push_back({ALoadDefinition::kPath, name, kFolder + "/" + value});
    else
      definitions.push_back({ALoadDefinition::kDefine, name, value});
  }
  return definitions;
}

std::string Preprocess(const osmira::test::ScriptCase& scriptCase) {
  AVynScriptParser parser;
  EXPECT_EQ(parser.OpenMainFile(scriptCase.file), 1);
  std::string tokens;
  testing::internal::CaptureStdout();
  const std::string thrown = osmira::test::ThrownMessage([&] {
    EXPECT_EQ(parser.DoScann(LoadDefinitions(scriptCase)), 0);
    tokens = RenderOutput(parser, scriptCase.file);
  });
  return tokens + testing::internal::GetCapturedStdout() + thrown;
}

class PreprocessCase : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_P(PreprocessCase, OutputsAsAnnotated) { osmira::test::RunScriptCase(GetParam(), kFolder, {"load"}, Preprocess); }

INSTANTIATE_TEST_SUITE_P(Files, PreprocessCase, ::testing::ValuesIn(osmira::test::ScriptCaseFiles(kFolder)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return osmira::test::ScriptCaseName(info.param);
                         });

}  // namespace
