/*
 * Checks the small text pieces that show class names, evaluation moments, object names and tree
 * links. A table pairs a factory for each piece with the texts expected in the four output modes,
 * once for its content and once for its kind. Two parameterised tests run over the table: one
 * compares texts and clones, the other parses the HTML. The objects to be named come from one
 * shared tree, built on first use. Separate tests cover the range of the evaluation moments and a
 * name that outlives its object.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>

#include "VynScript/ClassOf.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/NameOf.h"
#include "VynScript/VynFolder.h"
#include "tests/base/HtmlCheck.h"

namespace {

using ATex::ToString;
using Renderings = std::array<std::string, 4>;  // modes 0, 1, 2, 3

// A small model tree: Main.Model.Seg, Main.B&#228;r (a name holding a
// character reference), Other.Part and a nameless top-level folder.
struct Tree {
  static AMemberAttributes Attributes() {
    return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand,
                             AMemberAttributes::Normal);
  }
  // Members are initialised in the order of their declaration, so each owner has to stand above
  // the folders that are given to it: main, then model, then seg.
  VynFolder main{nullptr, ACollectedStr("Main"), Attributes()};
  VynFolder* model = new VynFolder(&main, ACollectedStr("Model"), Attributes());
  VynFolder* seg = new VynFolder(model, ACollectedStr("Seg"), Attributes());
  VynFolder* unnamed = new VynFolder(model, ACollectedStr(""), Attributes());
  VynFolder* bar = new VynFolder(&main, ACollectedStr("B&#228;r"), Attributes());
  VynFolder other{nullptr, ACollectedStr("Other"), Attributes()};
  VynFolder* part = new VynFolder(&other, ACollectedStr("Part"), Attributes());
  // A root with an empty name, so its complete name is empty as well.
  VynFolder nameless{nullptr, ACollectedStr(""), Attributes()};
};

// Built on the first call, which comes from a factory inside a running test. It is therefore not
// built while the case table is initialised, when statics of other source files may not be ready.
Tree& TheTree() {
  static Tree* tree = new Tree;  // lives as long as the pieces' test cases
  return *tree;
}

struct PieceCase {
  const char* name;
  // A factory instead of a finished piece keeps the case copyable, which ValuesIn needs, and gives
  // every test a piece of its own.
  std::function<std::unique_ptr<ATex::TextObject>()> make;
  Renderings content;
  Renderings kind;
};

// gtest finds this function by its name and parameter types and uses it to show a case in its
// messages; otherwise it would print the raw bytes of the struct.
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

// The kind is the same word in all modes; only the quotes differ, plain characters in modes 0 and
// 1 and character references in the two HTML modes.
Renderings KindOf(const std::string& k) {
  return {"'" + k + "'", "'" + k + "'", "&apos;" + k + "&apos;", "&apos;" + k + "&apos;"};
}
// For cases where both HTML modes give the same text. A class name is a link in mode 3 only, so
// those cases spell out all four.
Renderings Link(const std::string& plain, const std::string& tagged, const std::string& link) {
  return {plain, tagged, link, link};
}
std::string ObLink(const std::string& target, const std::string& text) {
  return "<a href=\"about:Osmira -ob " + target + "\">" + text + "</a>";
}

// The text brings its own quotes, so the plain output has two on either side. In mode 2 the outer
// pair is written as character references and the inner pair stays as it is.
const char* const kNoClass = "'No Class Information'";
// The ampersand, number sign and semicolon in the name of bar, each turned into a character
// reference, so that a browser shows the name as it is spelled and not the letter it stands for.
// Being a string object, it has to stand above the table that uses it.
const std::string kBarRef = "B&#38;&#35;228&#59;r";

// A scope shortens a shown name to the part below the scope's owner: Seg seen from Model loses
// Main and reads Model.Seg. An object not below that owner, such as Seg seen from Part or Model
// seen from Seg, keeps its complete name. With no scope, or a top-level one, Seg stands alone. The
// link target is the complete name, however short the shown text.
const PieceCase kCases[] = {
    {"ClassName",
     [] { return std::make_unique<ATex::ClassOf>(VynFolder::RuntimeClass()); },
     {"'VynFolder'", "<qv:cls; name=\"VynFolder\">VynFolder</qv:cls;>", "&apos;VynFolder&apos;",
      "<a href=\"about:Osmira -cl VynFolder\">VynFolder</a>"},
     KindOf("ClassName")},
    {"NoClass",
     [] { return std::make_unique<ATex::ClassOf>(nullptr); },
     {std::string("'") + kNoClass + "'", std::string("<qv:cls; name=\"") + kNoClass + "\">" + kNoClass + "</qv:cls;>",
      std::string("&apos;") + kNoClass + "&apos;",
      std::string("<a href=\"about:Osmira -cl ") + kNoClass + "\">" + kNoClass + "</a>"},
     KindOf("ClassName")},
    {"MomentNotComputed",
     [] { return std::make_unique<ATex::EvalMomentOf>(AEvalMomentCodes::NotDefined); },
     {"'NotDefined'", "'NotDefined'", "&apos;NotDefined&apos;", "&apos;NotDefined&apos;"},
     KindOf("EvaluationMoment")},
    {"MomentDemanded",
     [] { return std::make_unique<ATex::EvalMomentOf>(AEvalMomentCodes::NotDefinedDemand); },
     {"'NotDefinedDemand'", "'NotDefinedDemand'", "&apos;NotDefinedDemand&apos;", "&apos;NotDefinedDemand&apos;"},
     KindOf("EvaluationMoment")},
    {"NameBelowScope", [] { return std::make_unique<ATex::NameOf>(TheTree().seg, TheTree().model); },
     Link("'Model.Seg'", "<qv:obj name=\"Main.Model.Seg\">Model.Seg</qv:obj>", ObLink("Main.Model.Seg", "Model.Seg")),
     KindOf("ObjectName")},
    {"NameWithoutScope", [] { return std::make_unique<ATex::NameOf>(TheTree().seg, nullptr); },
     Link("'Seg'", "<qv:obj name=\"Main.Model.Seg\">Seg</qv:obj>", ObLink("Main.Model.Seg", "Seg")),
     KindOf("ObjectName")},
    {"NameWithTopLevelScope", [] { return std::make_unique<ATex::NameOf>(TheTree().seg, &TheTree().main); },
     Link("'Seg'", "<qv:obj name=\"Main.Model.Seg\">Seg</qv:obj>", ObLink("Main.Model.Seg", "Seg")),
     KindOf("ObjectName")},
    {"NameOutsideScope", [] { return std::make_unique<ATex::NameOf>(TheTree().seg, TheTree().part); },
     Link("'Main.Model.Seg'", "<qv:obj name=\"Main.Model.Seg\">Main.Model.Seg</qv:obj>",
          ObLink("Main.Model.Seg", "Main.Model.Seg")),
     KindOf("ObjectName")},
    {"NameOfScopeOwnerItself", [] { return std::make_unique<ATex::NameOf>(TheTree().model, TheTree().seg); },
     Link("'Main.Model'", "<qv:obj name=\"Main.Model\">Main.Model</qv:obj>", ObLink("Main.Model", "Main.Model")),
     KindOf("ObjectName")},
    {"NoObject", [] { return std::make_unique<ATex::NameOf>(nullptr, nullptr); },
     Link("'nullptr'", "<qv:obj name=\"nullptr\">nullptr</qv:obj>", ObLink("nullptr", "nullptr")),
     KindOf("ObjectName")},
    {"EmptyDisplayName",
     [] { return std::make_unique<ATex::NameOf>(TheTree().unnamed, nullptr); },
     {"'No Object'", "'No Object'", "&apos;No Object&apos;", "&apos;No Object&apos;"},
     KindOf("ObjectName")},
    {"NameWithReference", [] { return std::make_unique<ATex::NameOf>(TheTree().bar, nullptr); },
     Link("'B&#228;r'", "<qv:obj name=\"Main.B&#228;r\">B&#228;r</qv:obj>",
          "<a href=\"about:Osmira -ob Main." + kBarRef + "\">B&#228;r (" + kBarRef + ")</a>"),
     KindOf("ObjectName")},
    {"CompleteName", [] { return std::make_unique<ATex::CompleteNameOf>(TheTree().seg); },
     Link("'Main.Model.Seg'", "<qv:obj name=\"Main.Model.Seg\">Main.Model.Seg</qv:obj>",
          ObLink("Main.Model.Seg", "Main.Model.Seg")),
     KindOf("ObjectName")},
    {"CompleteNameWithReference", [] { return std::make_unique<ATex::CompleteNameOf>(TheTree().bar); },
     Link("'Main.B&#228;r'", "<qv:obj name=\"Main.B&#228;r\">Main.B&#228;r</qv:obj>",
          "<a href=\"about:Osmira -ob Main." + kBarRef + "\">Main.B&#228;r (Main." + kBarRef + ")</a>"),
     KindOf("ObjectName")},
    {"EmptyCompleteName", [] { return std::make_unique<ATex::CompleteNameOf>(&TheTree().nameless); },
     Link("'No Object'", "'No Object'", ObLink("", "")), KindOf("ObjectName")},
    {"CompleteNameOfNoObject", [] { return std::make_unique<ATex::CompleteNameOf>(nullptr); },
     Link("'nullptr'", "<qv:obj name=\"nullptr\">nullptr</qv:obj>", ObLink("nullptr", "nullptr")),
     KindOf("ObjectName")},
    {"TreeLinkWithText", [] { return std::make_unique<ATex::ModelTreeLinkOf>(TheTree().seg, "the segment"); },
     Link("'the segment'", "<qv:obj name=\"Main.Model.Seg\">the segment</qv:obj>",
          ObLink("Main.Model.Seg", "the segment")),
     KindOf("ObjectName")},
    {"TreeLinkWithoutText", [] { return std::make_unique<ATex::ModelTreeLinkOf>(TheTree().seg, ""); },
     Link("'Seg'", "<qv:obj name=\"Main.Model.Seg\">Seg</qv:obj>", ObLink("Main.Model.Seg", "Seg")),
     KindOf("ObjectName")},
};

class ObjectPieceRendering : public testing::TestWithParam<PieceCase> {};

TEST_P(ObjectPieceRendering, RendersEveryModeAndKind) {
  const PieceCase& c = GetParam();
  const std::unique_ptr<ATex::TextObject> piece = c.make();
  for (const ATex::TOutputMode mode : ATex::kOutputModes) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(ToString(*piece, mode, 0), c.content[mode]);
    // The last argument selects the text: 0 gives the content, 1 the kind.
    EXPECT_EQ(ToString(*piece, mode, 1), c.kind[mode]);
  }
  // 9 is none of the four modes, and the piece falls back to the plain text.
  EXPECT_EQ(ToString(*piece, static_cast<ATex::TOutputMode>(9), 0), c.content[0]);
  const std::unique_ptr<ATex::TextObject> copy = piece->Clone();
  ASSERT_TRUE(copy);
  // Dereferenced, both operands give the type of the actual object, so a piece class that merely
  // inherits Clone from another piece class would be caught here.
  EXPECT_EQ(typeid(*copy), typeid(*piece));
  // For names the tagged text holds the complete name as well as the shown one, so a copy that
  // lost either would differ.
  EXPECT_EQ(ToString(*copy, ATex::kModeTagged, 0), c.content[1]);
}

TEST_P(ObjectPieceRendering, HtmlModesParseAsHtml) {
  const std::unique_ptr<ATex::TextObject> piece = GetParam().make();
  for (const ATex::TOutputMode mode : {ATex::kModeHtml, ATex::kModeHtmlLinks})
    for (int kindFlag : {0, 1}) {
      // The table compares with texts written by hand, which could be malformed themselves;
      // parsing finds that independently of them.
      const std::string html = ToString(*piece, mode, kindFlag);
      EXPECT_EQ(osmira::test::HtmlErrors(html), "") << html;
    }
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllObjectPieces, ObjectPieceRendering, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST(EvalMomentName, CoversMinusOneToFourteen) {
  // The moments begin at -1, so the name of a moment stands one place further on: -1 is at index 0
  // and 14 at index 15, the last of sixteen.
  const char* const names[] = {"NotDefinedDemand", "SysConst",      "PreprocVar", "Const",     "ConfigVar", "DesignVar",
                               "TimeVar",          "PosVar",        "VelVar",     "AccVar",    "ForceVar",  "OutputVar",
                               "DesignMeasureVar", "ModelSceneVar", "RuntimeVar", "NotDefined"};
  for (int32_t moment = -1; moment <= 14; ++moment)
    EXPECT_EQ(ATex::EvalMomentName(*EvalMomentFromNumber(moment)), names[moment + 1]);
  // A number from outside never becomes a moment beyond the table; a code
  // forced there by a cast still fails when it is named.
  EXPECT_FALSE(EvalMomentFromNumber(15));
  EXPECT_FALSE(EvalMomentFromNumber(-2));
  EXPECT_THROW(ATex::EvalMomentName(static_cast<TEvaluationMoment>(15)), std::out_of_range);
  EXPECT_THROW(ATex::EvalMomentName(static_cast<TEvaluationMoment>(-2)), std::out_of_range);
}

TEST(EvalMomentOf, MomentOutsideTheTableFailsWhenWrittenOrAsked) {
  // The constructor takes the number without looking it up. The lookup comes with the content,
  // which therefore throws, while the kind below needs no lookup and is still written.
  const ATex::EvalMomentOf piece(static_cast<TEvaluationMoment>(20));
  EXPECT_THROW(ToString(piece, ATex::kModePlain), std::out_of_range);
  EXPECT_THROW(piece.GetText(), std::out_of_range);
  EXPECT_EQ(ToString(piece, ATex::kModePlain, 1), "'EvaluationMoment'");
  EXPECT_EQ(ATex::EvalMomentOf(AEvalMomentCodes::PosVar).GetText(), "PosVar");
}

TEST(NameOf, NamesComeFromTheTreeAtConstruction) {
  VynFolder top(nullptr, ACollectedStr("Top"), Tree::Attributes());
  VynFolder* leaf = new VynFolder(&top, ACollectedStr("Leaf"), Tree::Attributes());
  const ATex::NameOf name(leaf, nullptr);
  // The folder is gone before the piece is read, so the checks hold only if the piece took both
  // names as text when it was made. A piece that kept the pointer would read freed memory here.
  delete leaf;
  EXPECT_EQ(name.GetCompleteName(), "Top.Leaf");
  EXPECT_EQ(ToString(name, ATex::kModePlain), "'Leaf'");
}

}  // namespace
