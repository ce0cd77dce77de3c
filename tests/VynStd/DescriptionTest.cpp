// Descriptions written in the three output-mode families, read back by
// libxml2's HTML parser, and the addresses ResolveURL keeps or places
// beside the model file.

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/FileValue.h"
#include "VynScript/VynValueBasic.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/GlobalRoot.h"
#include "VynStd/ModelViewDefinition.h"
#include "base/PathUtil.h"
#include "base/TextCodec.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

// Fixture for descriptions written without loading a model file. The folder Main and the global
// root are installed by hand, a model view definition named View is made inside Main, and the
// tests fill its description's members before writing it out through the owner.
class DescriptionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::PrepareProcess(); }

  VynDescription* Description() const { return owner_->GetDescription(); }

  // Sets a text member as a model assignment would.
  static void Assign(VynStringVar* member, const char* text) {
    // A text variable has a single element, so the text goes in at index 0.
    member->GetData()->SetString(text, 0);
    member->SetCodeInitialisationKind(3);
  }

  void AssignFiles(const std::vector<const char*>& names) {
    VynFile* files = Description()->GetFiles();
    // One extent, the number of names, with -2 as the closing entry. The extent is set before the
    // loop because SetFileName then addresses the elements 0 to size - 1.
    const int32_t dimensions[] = {static_cast<int32_t>(names.size()), -2};
    files->GetData()->SetDimensions(dimensions);
    for (size_t i = 0; i < names.size(); ++i)
      files->GetData()->SetFileName(ACollectedStr(names[i]), static_cast<int>(i));
    files->SetCodeInitialisationKind(3);
  }

  // Writes through the owner and returns the whole output, so that the tests compare line ends and
  // tabs as well as words.
  std::string Written(ATex::TOutputMode mode) const {
    std::ostringstream os;
    owner_->WriteDescription(os, mode, false);
    return os.str();
  }

  // The order of these members matters. They are built from top to bottom, so both roots exist
  // before roots_ takes their addresses and before owner_ is made inside main_. Destruction runs
  // the other way, so roots_ goes while the two folders still exist.
  VynStdGlobalRoot global_;
  VynFolder main_{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  objtest::InstalledRoots roots_{&main_, &global_};
  VynModelViewDefinition* owner_ = objtest::Make<VynModelViewDefinition>(&main_, "View");
};

// The opening of the table and of a label cell, shared by the two HTML cases below. A change to
// the writer's table markup has to be repeated here.
const std::string kTable = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n";
const std::string kLabel = "<td width=\"160\" valign=\"top\">";

TEST_F(DescriptionTest, TitleTableInEachModeFamily) {
  Assign(Description()->GetTitle(), "Gait <fast> & \"slow\"");
  // The title holds an angle bracket pair, an ampersand and quotes, to separate the families. Both
  // HTML modes escape them, while the tagged mode writes its own tags around the title but leaves
  // the title's characters as they are, and the plain mode has neither tags nor escapes.
  const struct {
    ATex::TOutputMode mode;
    std::string expected;
  } cases[] = {
      {ATex::kModeHtml, kTable + "<tr>\n" + kLabel + "<b>Title:        </b><td>" + kLabel +
                            "<b>Gait &lt;fast&gt; &amp; &quot;slow&quot;</b><td></tr>\n</table>\n<br/>"},
      {ATex::kModeHtmlLinks, kTable + "<tr>\n" + kLabel + "<b>Title:        </b><td>" + kLabel +
                                 "<b>Gait &lt;fast&gt; &amp; &quot;slow&quot;</b><td></tr>\n</table>\n<br/>"},
      {ATex::kModeTagged, "<b>Title:        </b>\t<b>Gait <fast> & \"slow\"</b>\t\n<br/>"},
      {ATex::kModePlain, "Title:        Gait <fast> & \"slow\"\n"},
      // Outside the table only through a cast; still written plain.
      {static_cast<ATex::TOutputMode>(7), "Title:        Gait <fast> & \"slow\"\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.mode), c.expected) << c.mode;
}

TEST_F(DescriptionTest, WithoutAnyMemberTheOwnersNameIsTheTitle) {
  // No title is assigned, so the full name in single quotes stands in: folder Main and member View
  // give 'Main.View'.
  EXPECT_EQ(Written(ATex::kModePlain), "Title:        'Main.View'\n");
}

// In the tagged rows the link address is the whole path and the link text its last part. The first
// row carries the label and the later ones seven blanks in its place, so three files give one
// label.
TEST_F(DescriptionTest, BodyTextIsWrittenUnchangedAndFilesGiveOneRowEach) {
  Assign(Description()->GetTitle(), "T");
  Assign(Description()->GetBodyText(), "<i>walk</i> & run");
  AssignFiles({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
  EXPECT_EQ(Written(ATex::kModeTagged),
            "<b>Title:        </b>\t<b>T</b>\t\n<br/>"
            // The line breaks around the body follow the text pieces' own
            // mode, plain here: a line feed each, then an end of line.
            "<b>Description</b>:\n\n<i>walk</i> & run\n\n\n\n\n"
            "<b>File links:</b>\t"
            "<a href=\"/data/a.txt\">a.txt</a>\t\n"
            "       \t<a href=\"/data/b.txt\">b.txt</a>\t\n"
            "       \t<a href=\"/data/c.txt\">c.txt</a>\t\n"
            "<br/>");
}

// The texts of the cells of every table row, as libxml2's HTML parser reads
// the document (it closes each open cell at the next).
std::vector<std::vector<std::string>> Rows(const std::string& html) {
  // Walks the tree depth first with an explicit stack and adds one entry for each tr element, in
  // document order.
  std::vector<std::vector<std::string>> rows;
  // The tree belongs to this function until xmlFreeDoc. Parser messages are silenced because the
  // markup leaves cells open on purpose, and network access is turned off.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    // The children pushed below are never null, so this catches a document without a root element.
    // The result is then an empty list, which fails the caller's comparison instead of crashing.
    if (node == nullptr) continue;
    if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "tr") == 0) {
      rows.emplace_back();
      for (xmlNodePtr cell = node->children; cell; cell = cell->next) {
        // Text between the cells, such as a line break, is not a cell and would shift the columns.
        if (cell->type != XML_ELEMENT_NODE) continue;
        // xmlNodeGetContent returns a string the caller must free, hence the copy into the row
        // first. Entities are already decoded in it, so "Knee &amp; hip" reads as "Knee & hip".
        xmlChar* text = xmlNodeGetContent(cell);
        rows.back().emplace_back(reinterpret_cast<const char*>(text));
        xmlFree(text);
      }
      // A row's own children are not searched further; their text is already in its cells.
      continue;
    }
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = node->children; child; child = child->next) children.push_back(child);
    // Pushed in reverse so that the first child lies on top: children A, B go in as B, A and A is
    // popped first.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  xmlFreeDoc(doc);
  return rows;
}

TEST_F(DescriptionTest, AnHtmlReaderFindsTheTitleAndFileRows) {
  Assign(Description()->GetTitle(), "Knee & hip");
  AssignFiles({"/data/a.txt", "/data/b.txt"});
  using Row = std::vector<std::string>;
  // Four cells come from two texts. The writer puts an opening td after each text where a closing
  // one might be expected, and the parser reads it as an empty cell, giving label, empty, value,
  // empty.
  EXPECT_EQ(Rows(Written(ATex::kModeHtml)), (std::vector<Row>{{"Title:        ", "", "Knee & hip", ""},
                                                              {"File links:", "", "/data/a.txt", ""},
                                                              {"       ", "", "/data/b.txt", ""}}));
}

TEST_F(DescriptionTest, HtmlAndAddressAnswerNullUntilTheModelDefinesThem) {
  EXPECT_FALSE(Description()->HasBodyHTML());
  EXPECT_EQ(Description()->GetBodyHTML(), nullptr);
  EXPECT_FALSE(Description()->GetBodyHTMLWide().has_value());
  EXPECT_FALSE(Description()->GetHTMLURLWide().has_value());
}

// ResolveURL needs the place of a model file, which the hand-made roots above do not give, so this
// test loads a real one.
class DescriptionLoad : public loadtest::ModelTest {};

TEST_F(DescriptionLoad, ResolveUrlKeepsSchemesAndPlacesWwwBesideTheModel) {
  ASSERT_EQ(Load("views/views.vyn"), "") << output_;
  // The cast gives null both for a missing member and for one of another class, and the assertion
  // below stops the test before it is used.
  auto* view = dynamic_cast<VynModelViewDefinition*>(Main().FindObject("View"));
  ASSERT_NE(view, nullptr);
  // The expected folder is derived from the path that was loaded, so the test does not depend on
  // where the models lie.
  const std::string folder = PathUtil::ParentPath(loadtest::ModelPath("views/views.vyn"));
  // Just the WWW address is placed in the model's folder, with its capitals kept. A near miss such
  // as "ww." comes back unchanged, and so does a plain relative path.
  const struct {
    const char* address;
    std::string expected;
  } cases[] = {
      {"http://example.org/a.html", "http://example.org/a.html"},
      {"C:\\models\\help.html", "C:\\models\\help.html"},
      {"x-my.app+1:page", "x-my.app+1:page"},
      {"WWW.Example.org/Help.html", folder + "/WWW.Example.org/Help.html"},
      {"ww.example.org", "ww.example.org"},
      {"1abc:def", "1abc:def"},
      {"help/page.html", "help/page.html"},
  };
  for (const auto& c : cases) {
    const std::u16string wide = *TextCodec::Utf8ToWide(c.address);
    EXPECT_EQ(TextCodec::WideToAnsi(view->GetDescription()->ResolveURL(wide)), c.expected) << c.address;
  }
}

}  // namespace
