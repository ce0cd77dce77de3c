// The preprocessor where a case file cannot show it: global objects of the
// model root, the process's current folder, the parser stack limits, where
// expanded tokens lead back to, and definition records across parsers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/TextPieces.h"
#include "base/UsrMsg.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test gets a fresh temporary folder and a parser of its own. The usual order is Open, then
// one scan, then a look at the output: Texts reads what DoScann left behind, while StopMessage
// runs DoScann itself and so takes its place.
class Preprocessor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterFrontEndMessageClasses(); }
  // The tests compare whole messages as plain text. The mode is set through a static call and
  // outlives the test, so TearDown puts the tagged mode back for whatever runs next in the
  // process.
  void SetUp() override { AUsrIO::SetMessageOutputMode(ATex::kModePlain); }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // Writes the main file and opens it in the parser.
  std::string Open(AVynScriptParser& parser, const std::string& text) {
    const std::string main = dir.Path() + "/main.vyn";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(main) << text;
    EXPECT_EQ(parser.OpenMainFile(main), 1);
    return main;
  }

  // The texts of the output tokens, blank-separated, up to the end of input.
  static std::string Texts(const AVynScriptParser& parser) {
    std::string out;
    bool ended = false;
    ForEachOutputToken(parser.GetOutputHead(), [&](const AToken& t) {
      // The flag is updated before the append, so the end token itself is left out along with
      // everything after it.
      ended = ended || t.GetCode() == kTokEndOfInput;
      if (!ended) out += (out.empty() ? "" : " ") + std::string(t.CStr());
    });
    return out;
  }

  // The header of the message the load stops with; empty when it succeeds.
  static std::string StopMessage(AVynScriptParser& parser) {
    // Only AStdUsrMsg is caught; another exception type leaves this function and fails the test.
    try {
      parser.DoScann({});
    } catch (const AUsrIO::AStdUsrMsg& m) {
      std::ostringstream os;
      m.WriteHeader(os, ATex::kModePlain, 0);
      return os.str();
    }
    return "";
  }

  osmira::test::TempDir dir;
};

// The model root answers for global objects; here "pi" is one.
void InstallGlobals(AVynScriptParser& parser) {
  // Must be installed before DoScann. Names other than "pi" give null, so x in the scripts is no
  // global; the text "Global.pi" is what the warning prints as the conflicting object.
  parser.SetGlobalSymbolLookup([](const ACollectedStr& name) -> std::unique_ptr<ATex::TextObject> {
    if (name.Str() != "pi") return nullptr;
    return std::make_unique<ATex::TextString>("Global.pi");
  });
}

TEST_F(Preprocessor, DefineOfAGlobalNameWarnsAndGoesOn) {
  AVynScriptParser parser;
  InstallGlobals(parser);
  const std::string main = Open(parser, "#define pi 3\nx = pi;\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(parser.DoScann({}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING(SCR.SCN8) :   " + main +
                "(1)  :   'pi' : #define- or #path-statement conflicts with predefined global identifier name. \n"
                "  Conflicting object :  Global.pi. The global variable will be inaccessible in the script, because "
                "the preprocessor definition have higher priority. \n");
  EXPECT_EQ(Texts(parser), "x = 3 ;");
}

TEST_F(Preprocessor, UndefOfAGlobalNameIsRefused) {
  AVynScriptParser parser;
  InstallGlobals(parser);
  const std::string main = Open(parser, "x;\n#undef pi\n");
  EXPECT_EQ(StopMessage(parser), "ERROR(SCR.SCN12) :   " + main +
                                     "(2)  :   'pi' : Path or globally predefined identifier name cannot be undefined "
                                     "by #undef.\n");
}

TEST_F(Preprocessor, PathTestsLeaveTheCurrentFolderAlone) {
  std::filesystem::create_directory(dir.Path() + "/data");
  AVynScriptParser parser;
  // The folder "data" was made beside the main file, so the relative name has to be found from
  // there. It is tested once as a literal and once through the path macro.
  Open(parser,
       "#path DATA \"data\"\n"
       "#ifpathexists \"data\"\nfolder;\n#endif\n"
       "#ifnpathexists DATA\nwrong;\n#endif\n");
  // Taken after Open and just before the scan, so a difference can only come from DoScann.
  const std::filesystem::path before = std::filesystem::current_path();
  testing::internal::CaptureStdout();
  EXPECT_EQ(parser.DoScann({}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the folder was found
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(Texts(parser), "folder ;");
}

TEST_F(Preprocessor, ParserStackGrowsToItsLimit) {
  // Each open block holds two entries of the parser stack.
  const auto nested = [](int depth) { return std::string(depth, '{') + "\n" + std::string(depth, '}') + "\n"; };
  {
    AVynScriptParser parser;
    Open(parser, nested(4000));
    EXPECT_EQ(StopMessage(parser), "");
    EXPECT_EQ(parser.GetOutputHead()->GetCode(), '{');
  }
  AVynScriptParser parser;
  const std::string main = Open(parser, nested(6000));
  EXPECT_EQ(StopMessage(parser), "ERROR(SCR.SCN6) :   " + main + "(1)  :   '{' :  Unexpected character.\n");
}

TEST_F(Preprocessor, ExpandedTokensLeadBackToTheirDefinition) {
  AVynScriptParser parser;
  const std::string main = Open(parser, "#define V 7\n\nx = V;\n");
  ASSERT_EQ(parser.DoScann({}), 0);
  // The output is x, =, 7, so two steps from the head reach the expanded token. Its own line is 3,
  // where V is used; its root line is 1, where V is defined.
  const AToken* seven = parser.GetOutputHead()->GetNext()->GetNext();
  ASSERT_STREQ(seven->CStr(), "7");
  EXPECT_EQ(seven->GetLine(), 3);
  EXPECT_EQ(seven->GetRootFileName().Str(), main);
  EXPECT_EQ(seven->GetRootLine(), 1);
  EXPECT_EQ(seven->GetIntValue(), 7);
}

TEST_F(Preprocessor, RedefinedMacroGetsANewRecord) {
  AVynScriptParser parser;
  Open(parser, "#define A 1\n#undef A\n#define A 2\nx = A;\n");
  ASSERT_EQ(parser.DoScann({}), 0);
  // #undef keeps the old record and marks it released, and the second #define appends another. The
  // size is asserted first because the lines below index both.
  ASSERT_EQ(parser.GetDefineTable().size(), 2u);
  EXPECT_EQ(parser.GetDefineTable()[0]->released, 1);
  EXPECT_EQ(parser.GetDefineTable()[1]->released, 0);
  EXPECT_EQ(parser.FindDefine(ACollectedStr::Get("A")), parser.GetDefineTable()[1]);
  EXPECT_EQ(Texts(parser), "x = 2 ;");
}

TEST_F(Preprocessor, MacrosOfAnEarlierParserAreGone) {
  {
    AVynScriptParser first;
    Open(first, "#define EARLIER 1\n");
    ASSERT_EQ(first.DoScann({}), 0);
  }
  AVynScriptParser second;
  Open(second, "#ifdef EARLIER\nstale;\n#else\nfresh;\n#endif\n");
  ASSERT_EQ(second.DoScann({}), 0);
  EXPECT_EQ(Texts(second), "fresh ;");
}

TEST_F(Preprocessor, IncludedFilesJoinTheIncludeTree) {
  std::ofstream(dir.Path() + "/part.vyn") << "p;\n";
  AVynScriptParser parser;
  const std::string main = Open(parser, "#include \"part.vyn\"\n#include \"part.vyn\"\n");
  ASSERT_EQ(parser.DoScann({{ALoadDefinition::kDefine, "D", "1"}}), 0);
  EXPECT_EQ(parser.GetFileIndex(main), 0);
  EXPECT_EQ(parser.GetFileIndex(dir.Path() + "/part.vyn"), 1);
  EXPECT_EQ(parser.GetFileIndex(kVirtualDefinitionsFileName), -1);
  // The file is expanded at both #include lines yet has the one index 1. Each inclusion ends in an
  // EOF token, whose code differs from kTokEndOfInput, or Texts would have stopped at the first.
  EXPECT_EQ(Texts(parser), "#include p ; EOF #include p ; EOF");
}

}  // namespace
