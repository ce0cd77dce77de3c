// Golden rendering of the scanner's tables, so that a changed character in a
// pattern, a code or a directive word shows.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/TokenCodes.h"
#include "tests/VynScript/Parser/ScannerFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

std::string RenderTables() {
  std::string out = "model token table\n";
  // An entry with a null pattern ends the table.
  for (const APatternTableEntry* e = GetModelTokenTable(); e->pattern; ++e)
    out += std::to_string(e->code) + " \"" + osmira::test::Escape(e->pattern) + "\"\n";
  out += "directive words\n";
  // The last three entries are near misses: one letter too many, a capital, and the bare sign.
  // Their results are recorded like the others.
  for (const char* word :
       {"#if", "#var", "#else", "#path", "#endif", "#ifdef", "#undef", "#define", "#import", "#ifndef", "#include",
        "#default", "#argument", "#ifpathexists", "#ifnpathexists", "#class_template", "#includes", "#Include", "#"})
    out += std::string(word) + " " + std::to_string(FindDirectiveCode(word)) + "\n";
  out += "token codes\n";
// The included list expands to one append per code, so a new entry there changes the rendering by
// itself.
#define X(name, code) out += std::string(#name) + " " + std::to_string(name) + "\n";
#include "VynScript/Parser/TokenCodes.def"
#undef X
  return out;
}

TEST(TokenTables, MatchGoldenRendering) {
  // Compared as one text, so the order of sections and entries counts, and an intended table
  // change needs the golden file updated too.
  EXPECT_EQ(RenderTables(),
            osmira::test::ReadFile(osmira::test::SourcePath("tests/VynScript/Parser/golden") + "/token_tables.txt"));
}

}  // namespace
