/*
 * Drives AVynScriptParser, and in one test AIncludeTree2Gen directly, through opening, nesting,
 * refusing and closing script files. The scanner only delivers tokens: the helpers here react to
 * an include directive by opening the file, and to an end of input by closing it, until the main
 * file itself is closed. Errors arrive as thrown AUsrIO::AStdUsrMsg objects, whose text and file
 * location are compared. The main file must be open before a definitions file is pushed on top of
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kCases = osmira::test::SourcePath("tests/VynScript/Parser/cases");

// Drives the scanner the way the preprocessor handles files: "#include" and
// its string open the file, each end of file closes one. Answers the files of
// the identifiers met, in order, as "file:line:text".
std::vector<std::string> ScanAllFiles(AVynScriptParser& parser) {
  std::vector<std::string> seen;
  // The bound ends the test when a scan never reaches its end; the files read here need far fewer
  // than 10000 steps.
  for (int guard = 0; guard < 10000; ++guard) {
    const int code = parser.ScanToken();
    const AToken* t = parser.GetCurrentToken();
    if (code == kTokInclude) {
      // Skips whatever stands between the directive and its file name. This inner loop is not
      // counted by guard, so a script used here must have a string after each include.
      while (parser.ScanToken() != kTokString) {
      }
      parser.OpenIncludeFile(parser.GetCurrentToken());
    } else if (code == kTokEndOfInput) {
      // CloseFile answers true while a parent file resumes, and false once the main file has been
      // closed, which ends the scan.
      if (!parser.CloseFile(t)) break;
    } else if (code == kTokIdentifier) {
      // Only the last path part is kept, so the expected lists do not depend on where the source
      // tree lies.
      const std::string file = std::filesystem::path(t->GetFileName().CStr()).filename().string();
      seen.push_back(file + ":" + std::to_string(t->GetLine()) + ":" + t->CStr());
    }
  }
  return seen;
}

struct Reported {
  std::string text;
  std::string file;
  // Stays -1 when the message has no location or its location has no line, which cannot be
  // mistaken for a real line.
  int line = -1;
};

// Catches user messages only; another exception type leaves the function and fails the test by
// itself. When nothing is thrown the test is marked as failed here and an empty record is
// returned.
Reported ScanExpectingError(AVynScriptParser& parser) {
  try {
    ScanAllFiles(parser);
  } catch (const AUsrIO::AStdUsrMsg& m) {
    const auto* where = m.GetFileLocation();
    return {ATex::ToString(m.GetShortText(), ATex::kModePlain), where ? where->GetFileName() : "",
            where && where->GetLine() ? static_cast<int>(*where->GetLine()) : -1};
  }
  ADD_FAILURE() << "no message thrown";
  return {};
}

// A file included twice is scanned twice, so "p" appears two times, yet it gets one index. Indices
// follow the order of first opening: main 0, the part 1, the leaf 2. The virtual file has none and
// answers -1.
TEST(IncludeTree, FileIndicesAndRepeatedOpening) {
  AVynScriptParser parser;
  const std::string main = kCases + "/include/twice_main.vyn";
  ASSERT_EQ(parser.OpenMainFile(main), 1);
  // Pushed on top of the open main file, so its tokens come before the first token of the main
  // file.
  parser.PushDefinitionsFile({{ALoadDefinition::kDefine, "X", "1"}});
  const std::vector<std::string> seen = ScanAllFiles(parser);
  EXPECT_EQ(seen, (std::vector<std::string>{std::string(kVirtualDefinitionsFileName) + ":1:X", "twice_part.vyn:1:p",
                                            "twice_part.vyn:1:p", "leaf.vyn:1:leaf"}));
  const std::string part = kCases + "/include/twice_part.vyn";
  EXPECT_EQ(parser.GetFileIndex(main), 0);
  EXPECT_EQ(parser.GetFileIndex(part), 1);
  EXPECT_EQ(parser.GetFileIndex(kCases + "/include/sub/leaf.vyn"), 2);
  EXPECT_EQ(parser.GetFileIndex(kVirtualDefinitionsFileName), -1);

  // Closing files does not remove them from the tree, so the whole include history can be read
  // after the scan.
  const auto root = parser.GetIncludeTree()->GetRoot();
  ASSERT_EQ(root->GetChildren().size(), 4u);  // the virtual file, then three includes
  EXPECT_TRUE(root->GetChildren()[0]->IsVirtual());
  EXPECT_EQ(root->GetChildren()[0]->GetIndex(), -1);
  EXPECT_EQ(root->GetChildren()[1]->GetIndex(), 1);
  EXPECT_EQ(root->GetChildren()[2]->GetIndex(), -1);  // opened before: keeps index 1
  EXPECT_EQ(root->GetChildren()[2]->GetLineInParent(), 3);
  EXPECT_EQ(root->GetChildren()[3]->GetIndex(), 2);

  parser.ResetIncludeTree();
  EXPECT_EQ(parser.GetFileIndex(main), -1);
}

TEST(IncludeTree, SelfIncludeUnderAnotherSpellingIsALoop) {
  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(kCases + "/include/loop_self.vyn"), 1);
  const Reported r = ScanExpectingError(parser);
  EXPECT_EQ(r.text, "Include file loop  :  " + kCases + "/include/loop_self.vyn");
  EXPECT_EQ(r.file, kCases + "/include/loop_self.vyn");
  EXPECT_EQ(r.line, 3);
}

// The two paths differ on purpose: the text names the file that would be opened a second time,
// while the location names the innermost open file, whose include closes the loop.
TEST(IncludeTree, LoopThroughAChainIsRefusedWhereItCloses) {
  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(kCases + "/include/chain_main.vyn"), 1);
  const Reported r = ScanExpectingError(parser);
  EXPECT_EQ(r.text, "Include file loop  :  " + kCases + "/include/chain_main.vyn");
  EXPECT_EQ(r.file, kCases + "/include/sub/chain_b.vyn");
  EXPECT_EQ(r.line, 4);
}

// The name in the message is the full path, placed in the folder of the including file.
TEST(IncludeTree, MissingIncludeFile) {
  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(kCases + "/include/missing.vyn"), 1);
  const Reported r = ScanExpectingError(parser);
  EXPECT_EQ(r.text, "Cannot open file  :  " + kCases + "/include/not_there.vyn");
  EXPECT_EQ(r.line, 3);
}

// Unlike a missing include, a missing main file is reported by the return value 0 and throws
// nothing. Scanning with no file open is allowed and answers 0.
TEST(IncludeTree, MissingMainFile) {
  AVynScriptParser parser;
  EXPECT_EQ(parser.OpenMainFile(kCases + "/include/nowhere.vyn"), 0);
  EXPECT_EQ(parser.ScanToken(), 0);
}

// Builds a chain longer than the limit, where each file includes the next. The main file counts as
// a level: with a limit of 200, f0 to f199 are open together, and the include inside f199 that
// asks for f200 is refused. The message text spells out 200, so changing kMaxIncludeDepth means
// changing the expected text too.
TEST(IncludeTree, NestingDepthIsBounded) {
  osmira::test::TempDir dir;
  const int files = AVynScriptParser::kMaxIncludeDepth + 5;
  for (int i = 0; i < files; ++i) {
    std::ofstream out(dir.Path() + "/f" + std::to_string(i) + ".vyn");
    out << "#include \"f" << i + 1 << ".vyn\"\n";
  }
  // The last include has a real target, so depth is the only possible reason to stop. The
  // temporary stream closes at the end of the statement, before the parser reads.
  std::ofstream(dir.Path() + "/f" + std::to_string(files) + ".vyn") << "end;\n";
  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(dir.Path() + "/f0.vyn"), 1);
  const Reported r = ScanExpectingError(parser);
  const int last = AVynScriptParser::kMaxIncludeDepth - 1;
  EXPECT_EQ(r.text, "Include files nested too deeply  :  " + dir.Path() + "/f" + std::to_string(last + 1) +
                        ".vyn : more than 200 nested include levels.");
  EXPECT_EQ(r.file, dir.Path() + "/f" + std::to_string(last) + ".vyn");
  EXPECT_EQ(r.line, 1);
}

// Works on the tree and the scanner input without a parser, so the saved position and line can be
// checked exactly.
TEST(IncludeTree, PopReturnsToWhereTheParentStopped) {
  AScannerInput input;
  AIncludeTree2Gen tree;
  ASSERT_TRUE(tree.PushFile(input, "m.vyn", std::make_shared<const std::string>("abc\ndef"), false));
  input.SetPosition(input.GetBegin() + 5);
  input.AdvanceLine();
  ASSERT_TRUE(tree.PushFile(input, "i.vyn", std::make_shared<const std::string>("x"), false));
  EXPECT_EQ(input.GetLine(), 1);
  EXPECT_STREQ(input.GetPosition(), "x");
  // The name m.vyn is still open below i.vyn, so the push is refused even though the text handed
  // over is different.
  EXPECT_FALSE(tree.PushFile(input, "m.vyn", std::make_shared<const std::string>("again"), false));
  EXPECT_STREQ(input.GetPosition(), "x");  // a refused push changes nothing
  // Taken before the pop so that the node can be examined after its file is closed.
  const std::shared_ptr<AIncludeTreeItem2Gen> included = tree.GetRoot()->GetChildren().front();
  EXPECT_TRUE(tree.PopFile(input));
  EXPECT_STREQ(input.GetPosition(), "ef");
  EXPECT_EQ(input.GetLine(), 2);
  EXPECT_STREQ(input.GetFileName().CStr(), "m.vyn");
  // A file read to its end keeps no text; the one being read keeps its own.
  EXPECT_EQ(included->GetText(), nullptr);
  EXPECT_NE(tree.GetRoot()->GetText(), nullptr);
  // The root has no parent to return to: the answer is false, the input loses its file name, and
  // the root node stays but gives up its text.
  EXPECT_FALSE(tree.PopFile(input));
  EXPECT_STREQ(input.GetFileName().CStr(), "");
  EXPECT_EQ(tree.GetRoot()->GetText(), nullptr);
}

// First checks the text built from a definition list, then where that text is scanned in relation
// to the main file.
TEST(VirtualDefinitionsFile, TextAndPlace) {
  const std::vector<ALoadDefinition> list = {{ALoadDefinition::kPath, "P", "/tmp"},
                                             {ALoadDefinition::kDefine, "D", "5"},
                                             {ALoadDefinition::kPath, "Empty", ""},
                                             {ALoadDefinition::kDefine, "", "7"},
                                             {7, "Other", "x"},
                                             {ALoadDefinition::kDefine, "F", ""}};
  // Three of the six entries are dropped: the path with an empty value, the entry with an empty
  // name, and the one of kind 7. A define with an empty value is kept, because defining a name
  // without a value has a meaning of its own.
  EXPECT_EQ(AVynScriptParser::BuildDefinitionsText(list), " #path P \"/tmp\"\n #define D 5\n #define F \n");

  AVynScriptParser parser;
  ASSERT_EQ(parser.OpenMainFile(kCases + "/include/twice_part.vyn"), 1);
  parser.PushDefinitionsFile(list);
  EXPECT_EQ(parser.ScanToken(), kTokPath);
  EXPECT_STREQ(parser.GetCurrentToken()->GetFileName().CStr(), kVirtualDefinitionsFileName);
  while (parser.ScanToken() != kTokEndOfInput) {
  }
  // Records only whether there is any output, which is enough to see whether closing the virtual
  // file starts the output list.
  const size_t emitted = parser.GetOutputHead() ? 1 : 0;
  EXPECT_TRUE(parser.CloseFile(parser.GetCurrentToken()));
  EXPECT_EQ(parser.GetOutputHead() ? 1u : 0u, emitted);  // the virtual file's end emits nothing
  // The main file continues from its very beginning, with its own line count, since nothing of it
  // was scanned before the push.
  EXPECT_EQ(parser.ScanToken(), kTokIdentifier);
  EXPECT_STREQ(parser.GetCurrentToken()->CStr(), "p");
  EXPECT_EQ(parser.GetCurrentToken()->GetLine(), 1);
}

}  // namespace
