// The value pieces of message texts: a value's type and shape, and its
// printed data, expression and dependencies with links in the linked mode.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>

#include "VynScript/MessageParts.h"
#include "VynScript/MessagePartsValue.h"
#include "VynScript/Parser/NumberStyle.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "tests/base/HtmlCheck.h"

namespace {

using ATex::ToString;
using Renderings = std::array<std::string, 4>;  // modes 0, 1, 2, 3

constexpr int32_t kScalar[] = {-2};
constexpr int32_t kVector3[] = {3, -2};
constexpr int32_t kOpen[] = {-1, -2};
constexpr int32_t kMatrix33[] = {3, 3, -2};

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::Const, AMemberAttributes::Normal);
}

// An expression that prints a fixed text: names of the tree, a prefix of
// one, longer names and a quoted name.
class PrintedExpr : public AExpression3Gen {
 public:
  PrintedExpr() : AExpression3Gen(nullptr, nullptr, nullptr) {}
  void Print(std::ostream& os) const override {
    os << "Main.Model.Seg.r + Main.Model + Main.Model.Seg.rx + 'Main.Model.Seg.r' + Main.Model.Seg.r.x";
  }
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return AMemberAttributes::Const; }
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}
};

// Main.Model.Seg.r = {1.5, -2, 1e10}, Main.Model.n (an Int), Main.Model.w
// reads r, Main.Model.open has an open shape.
struct Tree {
  Tree() {
    r->GetData()->SetDouble(1.5, 0);
    r->GetData()->SetDouble(-2.0, 1);
    r->GetData()->SetDouble(1e10, 2);
    w->SetExpression(&expression);
    w->AddDependency(r);
  }
  VynFolder main{nullptr, ACollectedStr("Main"), Attributes()};
  VynFolder* model = new VynFolder(&main, ACollectedStr("Model"), Attributes());
  VynFolder* seg = new VynFolder(model, ACollectedStr("Seg"), Attributes());
  VynFloat* r = new VynFloat(seg, ACollectedStr("r"), Attributes(), kVector3);
  VynInt* n = new VynInt(model, ACollectedStr("n"), Attributes(), kScalar);
  VynFloat* w = new VynFloat(model, ACollectedStr("w"), Attributes(), kScalar);
  VynFloat* open = new VynFloat(model, ACollectedStr("open"), Attributes(), kOpen);
  PrintedExpr expression;
};

Tree& TheTree() {
  static Tree* tree = new Tree;  // lives as long as the pieces' test cases
  return *tree;
}

struct PieceCase {
  const char* name;
  std::function<std::unique_ptr<ATex::TextObject>()> make;
  Renderings content;
  Renderings kind;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

Renderings KindOf(const std::string& k) {
  return {"'" + k + "'", "'" + k + "'", "&apos;" + k + "&apos;", "&apos;" + k + "&apos;"};
}
Renderings Quoted(const std::string& type) {
  return {"'" + type + "'", "'" + type + "'", "&apos;" + type + "&apos;", "&apos;" + type + "&apos;"};
}
Renderings Same(const std::string& text) { return {text, text, text, text}; }
std::string ObLink(const std::string& name) { return "<a href=\"about:Osmira -ob " + name + "\">" + name + "</a>"; }

template <class P, class... Args>
std::function<std::unique_ptr<ATex::TextObject>()> Make(Args... args) {
  return [=] { return std::make_unique<P>(args...); };
}

const std::string kNotReady = "<Values (ValueOf::MakeStr(..) for AData is not ready yet)>";
const std::string kNotReadyEscaped = "&lt;Values (ValueOf::MakeStr(..) for AData is not ready yet)&gt;";
const std::string kPrinted =
    "Main.Model.Seg.r + Main.Model + Main.Model.Seg.rx + 'Main.Model.Seg.r' + Main.Model.Seg.r.x";
const std::string kPrintedEscaped =
    "Main.Model.Seg.r + Main.Model + Main.Model.Seg.rx + &apos;Main.Model.Seg.r&apos; + Main.Model.Seg.r.x";
const std::string kPrintedLinked = ObLink("Main.Model.Seg.r") + " + " + ObLink("Main.Model") +
                                   " + Main.Model.Seg.rx + &apos;Main.Model.Seg.r&apos; + Main.Model.Seg.r.x";

const PieceCase kCases[] = {
    {"TypeOfVectorData", [] { return std::make_unique<ATex::ValueTypeOf>(TheTree().r->GetData()); },
     Quoted("VynFloat[3]"), KindOf("ValueType")},
    {"TypeWithGivenShape", [] { return std::make_unique<ATex::ValueTypeOf>(TheTree().r->GetData(), kMatrix33); },
     Quoted("VynFloat[3][3]"), KindOf("ValueType")},
    {"TypeOfScalarObject", [] { return std::make_unique<ATex::ValueTypeOf>(static_cast<VynObject*>(TheTree().n)); },
     Quoted("VynInt"), KindOf("ValueType")},
    {"TypeOfOpenShape", [] { return std::make_unique<ATex::ValueTypeOf>(static_cast<VynObject*>(TheTree().open)); },
     Quoted("VynFloat[ ]"), KindOf("ValueType")},
    {"TypeOfFolder", [] { return std::make_unique<ATex::ValueTypeOf>(static_cast<VynObject*>(TheTree().seg)); },
     Quoted(""), KindOf("ValueType")},
    {"TypeOfNoData", [] { return std::make_unique<ATex::ValueTypeOf>(static_cast<const AData*>(nullptr)); }, Quoted(""),
     KindOf("ValueType")},
    {"ValueOfData",
     [] { return std::make_unique<ATex::ValueOf>(TheTree().r->GetData()); },
     {kNotReady, kNotReady, kNotReadyEscaped, kNotReadyEscaped},
     KindOf("Value")},
    {"ValueOfNoData", [] { return std::make_unique<ATex::ValueOf>(static_cast<const AData*>(nullptr)); }, Same(""),
     KindOf("Value")},
    {"ValueOfFolder", [] { return std::make_unique<ATex::ValueOf>(TheTree().seg, ATex::ValueOf::kAll); }, Same("{...}"),
     KindOf("Value")},
    {"ValueOfNoObject",
     [] { return std::make_unique<ATex::ValueOf>(static_cast<const VynObject*>(nullptr), ATex::ValueOf::kAll); },
     Same(""), KindOf("Value")},
    {"ValueData", [] { return std::make_unique<ATex::ValueOf>(TheTree().r, ATex::ValueOf::kData); },
     Same("{1.5, -2.0, 1e+10}"), KindOf("Value")},
    {"ValueDataInAGivenStyle",
     [] {
       static const AGeneralNumberStyle kOneDigit(1);
       return std::make_unique<ATex::ValueOf>(TheTree().r, ATex::ValueOf::kData, &kOneDigit);
     },
     Same("{2.0, -2.0, 1e+10}"), KindOf("Value")},
    {"ValueExpressionLinksNames",
     [] { return std::make_unique<ATex::ValueOf>(TheTree().w, ATex::ValueOf::kExpression); },
     {kPrinted, kPrinted, kPrintedEscaped, kPrintedLinked},
     KindOf("Value")},
    {"ValueDependencies",
     [] { return std::make_unique<ATex::ValueOf>(TheTree().w, ATex::ValueOf::kDependencies); },
     {"f ( Main.Model.Seg.r )", "f ( Main.Model.Seg.r )", "f ( Main.Model.Seg.r )",
      "f ( " + ObLink("Main.Model.Seg.r") + " )"},
     KindOf("Value")},
    {"ValueAllThreeKeepsNoNames", [] { return std::make_unique<ATex::ValueOf>(TheTree().r, ATex::ValueOf::kAll); },
     Same("{1.5, -2.0, 1e+10};  = NoExpression ;  = const"), KindOf("Value")},
};

class ValuePieceRendering : public testing::TestWithParam<PieceCase> {};

TEST_P(ValuePieceRendering, RendersEveryModeAndKind) {
  const PieceCase& c = GetParam();
  const std::unique_ptr<ATex::TextObject> piece = c.make();
  for (const ATex::TOutputMode mode : ATex::kOutputModes) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(ToString(*piece, mode, 0), c.content[mode]);
    EXPECT_EQ(ToString(*piece, mode, 1), c.kind[mode]);
  }
  const std::unique_ptr<ATex::TextObject> copy = piece->Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(typeid(*copy), typeid(*piece));
  EXPECT_EQ(ToString(*copy, ATex::kModeHtmlLinks, 0), c.content[3]);
}

TEST_P(ValuePieceRendering, HtmlModesParseAsHtml) {
  const std::unique_ptr<ATex::TextObject> piece = GetParam().make();
  for (const ATex::TOutputMode mode : {ATex::kModeHtml, ATex::kModeHtmlLinks})
    for (int kindFlag : {0, 1}) {
      const std::string html = ToString(*piece, mode, kindFlag);
      EXPECT_EQ(osmira::test::HtmlErrors(html), "") << html;
    }
}

INSTANTIATE_TEST_SUITE_P(AllValuePieces, ValuePieceRendering, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST(ValuePieces, TextsAndKeptNames) {
  const ATex::ValueTypeOf type(TheTree().r->GetData(), kMatrix33);
  EXPECT_EQ(type.GetText(), "VynFloat[3][3]");
  const ATex::ValueOf dependencies(TheTree().w, ATex::ValueOf::kDependencies);
  EXPECT_EQ(dependencies.GetText(), "f ( Main.Model.Seg.r )");
  EXPECT_EQ(dependencies.GetLinkedNames(), std::vector<std::string>{"Main.Model.Seg.r"});
  EXPECT_TRUE(ATex::ValueOf(TheTree().w, ATex::ValueOf::kData).GetLinkedNames().empty());
  EXPECT_TRUE(ATex::ValueOf(TheTree().w, ATex::ValueOf::kAll).GetLinkedNames().empty());
}

TEST(ValuePieces, ValueTypeListOfMessages) {
  ATex::TextObjectArray text;
  AddValueTypeList(text, {TheTree().r->GetData(), TheTree().n->GetData(), nullptr});
  EXPECT_EQ(ToString(text, ATex::kModePlain), "'VynFloat[3]','VynInt',''");
  EXPECT_EQ(ToString(text, ATex::kModePlain, 1), "'ValueType','ValueType','ValueType'");
}

}  // namespace
