// Runs the annotated grammar cases in cases/grammar/: each .vyn file is a main
// model file, parsed into name scopes and then constructed into objects under
// a model root "Main". The global objects "GlobalFolder" (with a member folder
// "Sub") and "GlobalOther" exist. The file ends with a block comment that
// starts with the line "/*!---" and holds:
//   - "scopes:" and the scope tree (ScopeDump::Render), when the parse succeeds;
//   - "objects:" and the members of Main (ScopeDump::Objects), when the
//     construction and its check succeed;
//   - the header of the message that stopped the load, verbatim.
// With OSMIRA_UPDATE_CASES=1 in the environment each block is rewritten with
// what the load gave: review the difference before keeping it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/DeclarationRecord.h"
#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NameScope.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScopeDump.h"
#include "tests/VynScript/RegisteredLibraries.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kFolder = std::string(OSMIRA_PARSER_CASES) + "/grammar";

std::vector<std::string> CaseFiles() { return osmira::test::CaseFiles(kFolder, ".vyn"); }

using osmira::test::ReplaceAll;

AMemberAttributes RootAttributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

// Parses and constructs the file; the rendering of what it gave.
std::string Load(const std::string& file) {
  VynFolder globals(nullptr, ACollectedStr("Globals"), RootAttributes());
  auto* global = new VynFolder(&globals, ACollectedStr("GlobalFolder"), RootAttributes());
  new VynFolder(global, ACollectedStr("Sub"), RootAttributes());
  new VynFolder(&globals, ACollectedStr("GlobalOther"), RootAttributes());
  VynFolder main(nullptr, ACollectedStr("Main"), RootAttributes());

  AVynScriptParser parser;
  if (parser.OpenMainFile(file) != 1) return "cannot open\n";
  VynParse::AScopeStore& store = parser.UpdScopes();
  store.SetModelRoot(&main);
  store.SetGlobalLookup([&globals](const ACollectedStr& name) { return globals.FindMemberByName(name); });
  std::string out;
  try {
    EXPECT_EQ(parser.DoScann({}), 0);
    EXPECT_EQ(parser.Parse(), 0);
    ScopeDump dump;
    out += "scopes:\n" + dump.Render(parser.GetRootScope());
    VynParse::AGlobalNameScope* root = parser.GetRootScope();
    root->DoLoad_ConstructTree();
    VynParse::DoLoad_ConstructTreeCheck(root->GetRecord());
    out += "objects:\n" + ScopeDump::Objects(&main);
  } catch (const AUsrIO::AStdUsrMsg& m) {
    std::ostringstream header;
    m.WriteHeader(header, ATex::kModePlain, 0);
    out += header.str();
  }
  return ReplaceAll(out, kFolder, "<cases>");
}

class GrammarCase : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    RegisteredLibraries();
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

TEST_P(GrammarCase, LoadsAsAnnotated) {
  const std::string content = osmira::test::ReadFile(GetParam());
  const std::string marker = "/*!---\n";
  const size_t at = content.rfind(marker);
  const size_t end = content.rfind("*/");
  ASSERT_TRUE(at != std::string::npos && end != std::string::npos && end > at) << "case file without /*!--- block";
  const std::string expected = content.substr(at + marker.size(), end - at - marker.size());
  testing::internal::CaptureStdout();
  const std::string actual = Load(GetParam());
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(actual, expected);
  if (std::getenv("OSMIRA_UPDATE_CASES") && actual != expected)
    std::ofstream(GetParam(), std::ios::binary)
        << content.substr(0, at + marker.size()) << actual << content.substr(end);
}

INSTANTIATE_TEST_SUITE_P(Files, GrammarCase, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
