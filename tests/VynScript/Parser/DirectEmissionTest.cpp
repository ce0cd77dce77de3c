// Plain text that the preprocessor emits without the grammar's automaton must
// come out exactly as the automaton's actions make it: every case model and a
// generated model are loaded both ways and their whole output compared,
// token by token with every field a later stage reads, messages included.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/Parser/FrontEndMessages.h"
#include "VynScript/Parser/NumberRun.h"
#include "VynScript/Parser/TokenCodes.h"
#include "VynScript/Parser/VynScriptParser.h"
#include "base/TextObject.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

// Everything of a token the grammar, the messages and the documentation read.
std::string Describe(const AToken& t) {
  std::ostringstream out;
  out << t.GetSequenceNumber() << ' ' << t.GetCode() << " \"" << osmira::test::Escape(t.CStr()) << "\" "
      << t.GetFileName().Str() << ':' << t.GetLine() << " root " << t.GetRootFileName().Str() << ':' << t.GetRootLine()
      << (t.GetOrigin() ? " copied" : "");
  if (t.GetCode() == kTokInteger) out << " int " << t.GetIntValue();
  if (t.GetCode() == kTokFloat) out << " float " << t.GetFloatValue();
  // Stops at the token's own last comment and not at null, because tokens can share a chain and
  // the records may run on behind that point.
  for (const ADocCommentRecord* c = t.GetFirstComment(); c; c = c == t.GetLastComment() ? nullptr : c->next)
    out << " doc \"" << osmira::test::Escape(c->text) << "\" " << c->line << '/' << c->orderKey;
  return out.str();
}

// What one load leaves behind, as plain strings that outlive the parser. An empty stop means that
// no message ended the load.
struct ALoadResult {
  std::vector<std::string> tokens;
  std::string printed;
  std::string stop;
};

ALoadResult Load(const std::string& mainFile, bool direct) {
  ALoadResult result;
  AVynScriptParser parser;
  parser.SetDirectEmission(direct);
  EXPECT_EQ(parser.OpenMainFile(mainFile), 1);
  // The capture has to be closed again before the next load, since GoogleTest allows only one at a
  // time. For this reason the message is caught here and not left to the caller.
  testing::internal::CaptureStdout();
  try {
    // Defining LOADED selects the #ifdef branch in the generated parts.
    parser.DoScann({{ALoadDefinition::kDefine, "LOADED", "1"}});
  } catch (const AUsrIO::AStdUsrMsg& m) {
    std::ostringstream header;
    m.WriteHeader(header, ATex::kModePlain, 0);
    result.stop = header.str();
  }
  result.printed = testing::internal::GetCapturedStdout();
  // Also runs after a stopped load, so the tokens made up to the message are compared as well. The
  // descriptions must be built here, while the parser still exists.
  ForEachOutputToken(parser.GetOutputHead(), [&](const AToken& t) { result.tokens.push_back(Describe(t)); });
  return result;
}

// Loads both ways; answers the number of output tokens.
size_t ExpectSameBothWays(const std::string& mainFile) {
  const ALoadResult automaton = Load(mainFile, false);
  const ALoadResult direct = Load(mainFile, true);
  EXPECT_EQ(direct.stop, automaton.stop);
  EXPECT_EQ(direct.printed, automaton.printed);
  EXPECT_EQ(direct.tokens.size(), automaton.tokens.size());
  // Bounded by the shorter list, as a difference in length has been reported above and must not
  // lead to reading past the end.
  for (size_t i = 0; i < direct.tokens.size() && i < automaton.tokens.size(); ++i)
    if (direct.tokens[i] != automaton.tokens[i]) {
      // Only the first difference is shown: one missing token shifts all that follow and would
      // make each of them differ.
      ADD_FAILURE() << "first difference at output token " << i << ":\n  direct:    " << direct.tokens[i]
                    << "\n  automaton: " << automaton.tokens[i];
      break;
    }
  return automaton.tokens.size();
}

// Adds the same suite setup to a plain and to a parameterised fixture. The output mode is global,
// so it is switched to plain once before the suite and put back to tagged after it, which keeps
// other suites unaffected.
template <class Base>
class PlainMessages : public Base {
 protected:
  static void SetUpTestSuite() {
    RegisterFrontEndMessageClasses();
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  static void TearDownTestSuite() { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }
};

using DirectEmission = PlainMessages<::testing::TestWithParam<std::string>>;
using DirectEmissionModel = PlainMessages<::testing::Test>;

TEST_P(DirectEmission, CaseLoadsAsThroughTheAutomaton) { ExpectSameBothWays(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, DirectEmission,
                         ::testing::ValuesIn(osmira::test::CaseFiles(
                             osmira::test::SourcePath("tests/VynScript/Parser/cases") + "/preprocess", ".vyn")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // The file's stem becomes the test name, so the case files need
                           // distinct stems made of letters, digits and underscores, as GoogleTest
                           // demands of parameter names.
                           return std::filesystem::path(info.param).stem().string();
                         });

// A model in the shape of a big one: many included files of declarations
// with object-like and function-like macros, nested calls, pasting,
// stringizing, conditions, class template instances and documentation.
TEST_F(DirectEmissionModel, GeneratedModelLoadsAsThroughTheAutomaton) {
  const osmira::test::TempDir dir;
  std::string main =
      "#define SCALE 2.5\n"
      "#define OFFSET(x) (x + 0.125)\n"
      "#define VEC(a, b, c) {a, OFFSET(b), c}\n"
      "#define NAME(p, q) p##q\n"
      "#define TEXT(t) #t\n"
      "#path PARTS \"" +
      dir.Path() +
      "\"\n"
      "/// A segment template.\n"
      "#class_template Seg(Mass = 1, Len = 0.5) {\n"
      "  M = Mass; L = Len * SCALE; // scaled\n"
      "  #if Mass > 2\n  Heavy = 1;\n  #endif\n"
      "};\n";
  for (int f = 0; f < 12; ++f) {
    const std::string id = std::to_string(f);
    std::string part = "/// Part " + id + ".\nAnyFolder Part_" + id + " = {\n  ///^ Scope text.\n";
    for (int u = 0; u < 10; ++u) {
      const std::string n = std::to_string(u);
      // For n = 3 the call expands to {1.0, (3 + 0.125), -2.5} * 2.5, with OFFSET expanded inside
      // VEC.
      part += "  VynVec3 r" + n + " = VEC(1.0, " + n + ", -2.5) * SCALE; // position\n";
      part += "  x" + n + " = VEC((7), OFFSET(" + n + "), [3] + \"s\") / (SCALE - .5e1); /* block */\n";
      // For n = 3, NAME pastes s and 3 to s3, and TEXT turns its argument into a string.
      part += "  VynVar NAME(s, " + n + ") = TEXT(v " + n + ");  ///< After.\n";
    }
    // Mass is the number of the part, so the template's condition Mass > 2 fails for parts 0 to 2
    // and holds for 3 to 11. Both outcomes are thus compared.
    part += "#ifdef LOADED\n  Seg S" + id + "(Mass = " + id + ") = { Extra = \"e\" ; };\n#else\n  Never = 0;\n#endif\n";
    part += "  ' = ^ & . , + - * / ( ) [ ] 'quoted';\n};\n";
    // The unnamed stream closes at the end of the statement, so the part is completely written
    // before a load opens it.
    std::ofstream(dir.Path() + "/part" + id + ".vyn") << part;
    main += "#include \"<PARTS>/part" + id + ".vyn\"\n";
  }
  std::ofstream(dir.Path() + "/main.vyn") << main;
  // Two loads that stop with the same message would still compare equal, so it is first made sure
  // that this model loads to its end.
  EXPECT_EQ(Load(dir.Path() + "/main.vyn", true).stop, "");
  // The lower bound keeps the comparison from passing on an output that is nearly empty.
  EXPECT_GT(ExpectSameBothWays(dir.Path() + "/main.vyn"), 5000u);
}

}  // namespace
