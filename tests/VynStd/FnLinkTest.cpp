// The link functions: model-tree links, definition links and the fixed
// answers for expressions that name no value.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "tests/VynStd/FnModel.h"

namespace {

using fntest::MakeData;

// Checks the HTML links that the link functions build for model objects and for definitions in the
// model file. The table compares whole texts over a fixed object tree. The definition test takes
// its result apart instead, because the path of the model file is not known beforehand. The last
// test calls the function directly with pointers that lead to no object, after a call that did
// produce a link.
struct Case {
  const char* declarations;
  const char* expected;
};

class FnLink : public ::testing::TestWithParam<Case> {};

TEST_P(FnLink, GivesTheExpectedText) {
  fntest::FnModel model;
  const std::string tree = "VynFolder Model = { VynFolder Seg = { VynVar Mass = 2.0; }; };\n";
  EXPECT_EQ(model.Result(tree + GetParam().declarations), GetParam().expected) << GetParam().declarations;
}

// Without a label, or with an empty one, the object's own name is shown, and an array of labels
// supplies its first element. A label does not help an expression that has no link:
// VynScriptLinkOf(2.0, "x") still gives the fixed text.
const Case kCases[] = {
    {"VynString r = OsmiraLinkOf(Model.Seg.Mass);",
     "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg.Mass\">Mass</a>\""},
    {"VynString r = OsmiraLinkOf(Model.Seg.Mass, \"the mass\");",
     "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg.Mass\">the mass</a>\""},
    {"VynString r = OsmiraLinkOf(Model.Seg.Mass, \"\");",
     "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg.Mass\">Mass</a>\""},
    {"VynString r = OsmiraLinkOf(Model.Seg.Mass, {\"first\", \"second\"});",
     "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg.Mass\">first</a>\""},
    {"VynString r = OsmiraLinkOf(&Model.Seg);", "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg\">Seg</a>\""},
    {"VynObjectPtr p = &Model.Seg; VynString r = OsmiraLinkOf(p);",
     "VynString \"<a href=\"about:Osmira -ob Main.Model.Seg\">Seg</a>\""},
    {"VynString r = OsmiraLinkOf({&Model, &Model.Seg});",
     "VynString \"<MULTIPLE LINKS AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = OsmiraLinkOf(2 * Model.Seg.Mass);", "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = OsmiraLinkOf(\"text\");", "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = OsmiraLinkOf(3);", "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\""},
    {"VynString r = VynScriptLinkOf(2.0, \"x\");", "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FnLink, ::testing::ValuesIn(kCases));

// The link names the model file and the line of the definition.
TEST(FnLinkDefinition, LinksToTheFileAndLine) {
  const std::string result = fntest::FnModel().Result(
      "VynFolder Model = {\n"
      "  VynVar Mass = 2.0;\n"
      "};\n"
      "VynString r = VynScriptLinkOf(Model.Mass);");
  // VynString "<a href=\"about:Osmira -ed &quot;<path>:3&quot;\"><leaf>(3)</a>"
  const std::string head = "VynString \"<a href=\"about:Osmira -ed &quot;/";
  ASSERT_EQ(result.rfind(head, 0), 0u) << result;
  const size_t end = result.find(":3&quot;\">");
  ASSERT_NE(end, std::string::npos) << result;
  // The head ends with the slash that opens the path, so the start is moved back by one and the
  // length grows by one to keep it. This requires an absolute path and ensures that the search for
  // the last slash succeeds.
  const std::string path = result.substr(head.size() - 1, end - head.size() + 1);
  const std::string leaf = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(leaf.substr(leaf.size() - 4), ".vyn") << result;
  EXPECT_EQ(result.substr(end), ":3&quot;\">" + leaf + "(3)</a>\"") << result;
  // A label replaces the file name and line number as the visible text, while the target keeps its
  // line.
  const std::string labelled = fntest::FnModel().Result(
      "VynFolder Model = {\n"
      "  VynVar Mass = 2.0;\n"
      "};\n"
      "VynString r = VynScriptLinkOf(Model.Mass, \"where\");");
  EXPECT_NE(labelled.find(":3&quot;\">where</a>"), std::string::npos) << labelled;
}

// An empty pointer array names nothing: never the text of an earlier call.
TEST(FnLinkData, AnEmptyPointerArrayHasNoLink) {
  fntest::FnModel model;
  // Has to come first, so that there is an earlier link text which the calls below could wrongly
  // return.
  ASSERT_NE(model.Result("VynFolder Seg = {}; VynString r = OsmiraLinkOf(&Seg);").find("Seg</a>"), std::string::npos);
  auto empty = MakeData<AObjectPtrData, TObjectPtrData>({0}, {});
  EXPECT_EQ(fntest::Call("OsmiraLinkOf", {empty.get()}), "VynString \"<NO LINK AVAILABLE FOR THIS EXPRESSION>\"");
  auto none = MakeData<AObjectPtrData, TObjectPtrData>({}, {TObjectPtrData{}});
  // Checks just that the earlier name is absent, and leaves the exact text for a pointer to no
  // object open.
  EXPECT_EQ(fntest::Call("OsmiraLinkOf", {none.get()}).find("Seg"), std::string::npos);
}

}  // namespace
