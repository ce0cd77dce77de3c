#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/Parser/ExpressionFunctionLink.h"
#include "VynScript/Parser/ExpressionNodes.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/Parser/TypedData.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValueBasic.h"
#include "tests/VynScript/Parser/DataTestSupport.h"
#include "tests/VynScript/Parser/ExpressionTestSupport.h"

using exprtest::FakeScope;
using exprtest::ThrownText;
using osmira::test::ElementsText;
using osmira::test::ShapeText;

namespace {

constexpr int32_t kScalar[] = {-2};
constexpr int32_t kOpenVector[] = {-1, -2};

using M = AMemberAttributes;

AMemberAttributes Attrs(TEvaluationMoment moment) { return AMemberAttributes(M::Optional, moment, M::Normal); }

/// A function object whose call returns the sum of its Float arguments plus
/// one, at a fixed evaluation moment, with an optional extra dependency.
class FakeFunction : public VynFolder, public AFunctionInterface {
 public:
  FakeFunction(VynFolder* owner, const char* name, TEvaluationMoment moment)
      : VynFolder(owner, ACollectedStr(name), Attrs(moment)), moment_(moment) {
    result_.SetDimensions(kScalar);
  }
  VynObject* GetFunctionObject() override { return this; }
  TEvaluationMoment GetFunctionEvaluationMoment() const override { return moment_; }
  std::vector<ExtraDependency> GetExtraDependencies() const override { return extras; }
  void EvaluateDependencies(TEvaluationMoment, bool, bool) override { ++dependencyEvaluations; }
  void EvaluateMemberTree(TEvaluationMoment, bool) override {}
  const AData* Evaluate(AExpression3Gen*, const std::vector<const AData*>& arguments) override {
    double sum = 1.0;
    for (const AData* a : arguments) {
      double x = 0.0;
      int n = 0;
      if (a->GetDouble(x, 0) != 0 && a->GetInt(n, 0) == 0) x = n;
      sum += x;
    }
    result_.SetDouble(sum, 0);
    return &result_;
  }
  void AddRegisteredDependencies(VynValue*) override {}
  void AddMemberDependencies(std::vector<VynValue*>&, bool) override {}

  std::vector<ExtraDependency> extras;
  int dependencyEvaluations = 0;

 private:
  TEvaluationMoment moment_;
  AFloatData result_;
};

class ExpressionTree : public testing::Test {
 protected:
  void SetUp() override {
    exprtest::SetUpMessages();
    // Objects find their class records by type once the classes are made.
    VynFolder::RuntimeClass();
    VynFloat::RuntimeClass();
    VynInt::RuntimeClass();
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  AToken* Tok(int32_t code, const char* text) {
    tokens.push_back(std::make_unique<AToken>(code, text, &ACollectedStr::Get("/m/main.vyn"), 9));
    return tokens.back().get();
  }
  FakeScope* Scope(const char* name, VynObject* object = nullptr) {
    scopes.push_back(std::make_unique<FakeScope>(name, Tok(261, name), object));
    return scopes.back().get();
  }
  AExpression3Gen* Int(int32_t v) {
    auto data = std::make_unique<AIntData>();
    data->SetDimensions(kScalar);
    data->SetInt(v, 0);
    return new AExpressionTerminalValue3Gen(&pool, owner, Tok(258, std::to_string(v).c_str()), std::move(data));
  }
  AExpression3Gen* Float(double v, const char* text) {
    auto data = std::make_unique<AFloatData>();
    data->SetDimensions(kScalar);
    data->SetDouble(v, 0);
    return new AExpressionTerminalValue3Gen(&pool, owner, Tok(259, text), std::move(data));
  }
  AExpression3Gen* Str(const char* v) {
    auto data = std::make_unique<AStringData>();
    data->SetDimensions(kScalar);
    data->SetString(v, 0);
    return new AExpressionTerminalValue3Gen(&pool, owner, Tok(260, v), std::move(data));
  }
  AExpressionVector* Vec(std::initializer_list<AExpression3Gen*> items) {
    auto* v = new AExpressionVector(&pool, owner, Tok('{', "{"));
    for (AExpression3Gen* item : items) v->AddElement(item);
    return v;
  }
  AExpression3Gen* Bin(int32_t op, const char* text, AExpression3Gen* l, AExpression3Gen* r) {
    return new AExpression2Operator3Gen(&pool, owner, Tok(text[0], text), op, l, r);
  }
  AExpressionIdRef3Gen* Id(const char* name, VynObject* object) {
    FakeScope* reference = Scope(name, object);
    reference->parent = mainScope;
    return new AExpressionIdRef3Gen(&pool, owner, reference);
  }
  // name = rhs, declared in Main.
  AExpressionEqual3Gen* Assign(VynObject* target, AExpression3Gen* rhs) {
    FakeScope* declaration = Scope("target", target);
    return new AExpressionEqual3Gen(&pool, declaration, declaration->GetToken(), rhs);
  }
  static std::string Printed(const AExpression3Gen* node) {
    std::ostringstream os;
    node->Print(os);
    return os.str();
  }

  std::vector<std::unique_ptr<AToken>> tokens;
  std::vector<std::unique_ptr<FakeScope>> scopes;
  AExpressionPool pool;
  VynFolder main{nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand)};
  FakeScope* mainScope = Scope("Main", &main);
  FakeScope* owner = Scope("v");
};

TEST_F(ExpressionTree, VectorsPromoteAndStack) {
  struct Case {
    AExpression3Gen* vector;
    int type;
    const char* shape;
    const char* elements;  // null: refused, the shape field then holds the types listed
  };
  const Case cases[] = {
      {Vec({Int(1), Float(2.5, "2.5")}), kAFloatDataCode, "[2]", "1.0 2.5"},
      {Vec({Int(1), Int(2)}), kAIntDataCode, "[2]", "1 2"},
      {Vec({Vec({Int(1), Int(2)}), Vec({Int(3), Int(4)})}), kAIntDataCode, "[2][2]", "1 2 3 4"},
      {Vec({Int(1), Str("s")}), 0, "'VynInt','VynString'", nullptr},
      {Vec({Vec({Int(1), Int(2)}), Vec({Int(3)})}), 0, "'VynInt[2]','VynInt[1]'", nullptr},
  };
  for (const Case& c : cases) {
    const std::string thrown = ThrownText([&] { c.vector->Evaluate(M::Const, true, false); });
    if (!c.elements) {
      EXPECT_EQ(thrown, std::string("Operator '{'  :  Illegal operation for given argument types  :  ") + c.shape);
      continue;
    }
    ASSERT_EQ(thrown, "");
    EXPECT_EQ(c.vector->GetResult()->GetTypeCode(), c.type);
    EXPECT_EQ(ShapeText(*c.vector->GetResult()), c.shape);
    EXPECT_EQ(ElementsText(*c.vector->GetResult()), c.elements);
  }
}

TEST_F(ExpressionTree, PrintForms) {
  auto* x = new VynFloat(&main, ACollectedStr("x"), Attrs(M::Const), kScalar);
  AExpressionIdRef3Gen* linked = Id("x", x);
  linked->LinkIds(false);
  AExpressionIdRef3Gen* unlinked = Id("y", nullptr);
  unlinked->LinkIds(true);
  FakeFunction f(&main, "f", M::Const);
  FakeScope* fScope = Scope("f", &f);
  auto* call = new AExpressionFunction(&pool, owner, fScope);
  call->AddArgument(Int(1));
  call->AddArgument(linked);
  call->LinkIds(false);
  struct Case {
    const AExpression3Gen* node;
    const char* text;
  };
  const Case cases[] = {
      {Int(3), "3 "},
      {linked, "Main.x"},
      {unlinked, "NoLinkedObject( Main.y ) "},
      {Bin(kOpAdd, "+", Int(1), linked), " ( 1  + Main.x ) "},
      {Bin(kOpIndex, "[", linked, Int(0)), "Main.x [ 0  ] "},
      {new AExpression1Operator3Gen(&pool, owner, Tok('-', "-"), kOpNegate, Int(2)), "- ( 2  ) "},
      {Vec({Int(1), Int(2)}), "{ 1 , 2 } "},
      {call, "Main.f( 1 , Main.x) "},
      {Assign(x, Int(4)), "4 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.node), c.text);
}

TEST_F(ExpressionTree, LinkingIdentifiers) {
  VynFolder* folder = new VynFolder(&main, ACollectedStr("Seg"), Attrs(M::NotDefinedDemand));
  EXPECT_EQ(ThrownText([&] { Id("nothing", nullptr)->LinkIds(false); }), "'nothing'  :  Unresolved object");
  EXPECT_EQ(ThrownText([&] { Id("Seg", folder)->LinkIds(true); }), "'Seg'  :  Folder identifier used in expression");
  AExpressionIdRef3Gen* tolerant = Id("later", nullptr);
  EXPECT_EQ(ThrownText([&] { tolerant->LinkIds(true); }), "");
  EXPECT_EQ(tolerant->GetLinkedValue(), nullptr);
  EXPECT_TRUE(tolerant->IsIdRef());
  FakeScope* unknown = Scope("g");
  EXPECT_EQ(ThrownText([&] { AExpressionFunction(nullptr, owner, unknown).LinkIds(false); }),
            "'g'  :  Unresolved function");
  FakeScope* notFunction = Scope("Seg", folder);
  EXPECT_EQ(ThrownText([&] { AExpressionFunction(nullptr, owner, notFunction).LinkIds(false); }),
            "'Seg'  :  VynFunction object expected");
  FakeScope* folderDeclaration = Scope("Seg", folder);
  EXPECT_EQ(ThrownText([&] {
              AExpressionEqual3Gen(nullptr, folderDeclaration, folderDeclaration->GetToken(), Int(1)).LinkIds(false);
            }),
            "'Seg'  :  Expression assignments are not allowed for VynFolder objects");
}

TEST_F(ExpressionTree, AssignmentConvertsIntoTheValue) {
  auto* x = new VynFloat(&main, ACollectedStr("x"), Attrs(M::Const), kOpenVector);
  auto* n = new VynInt(&main, ACollectedStr("n"), Attrs(M::Const), kScalar);
  AExpressionEqual3Gen* toFloat = Assign(x, Vec({Int(1), Int(2), Int(3)}));
  toFloat->LinkIds(false);
  ASSERT_EQ(ThrownText([&] { toFloat->Evaluate(M::Const, true, false); }), "");
  EXPECT_EQ(ElementsText(*x->GetData()), "1.0 2.0 3.0");
  EXPECT_EQ(toFloat->GetResult(), x->GetData());
  AExpressionEqual3Gen* toInt = Assign(n, Float(1.5, "1.5"));
  toInt->LinkIds(false);
  EXPECT_EQ(ThrownText([&] { toInt->Evaluate(M::Const, true, false); }),
            "Operator 'target'  :  Illegal operation for given argument types  :  'VynInt' 'target' 'VynFloat'");
  AExpressionEqual3Gen* wrongShape = Assign(n, Vec({Int(1), Int(2)}));
  wrongShape->LinkIds(false);
  EXPECT_NE(ThrownText([&] { wrongShape->Evaluate(M::Const, true, false); }), "");
}

TEST_F(ExpressionTree, IdentifiersPullTheValuesTheyRead) {
  auto* a = new VynFloat(&main, ACollectedStr("a"), Attrs(M::NotDefinedDemand), kScalar);
  auto* b = new VynFloat(&main, ACollectedStr("b"), Attrs(M::NotDefinedDemand), kScalar);
  AExpressionEqual3Gen* aExpr = Assign(a, Float(2.0, "2.0"));
  AExpressionEqual3Gen* bExpr = Assign(b, Bin(kOpMultiply, "*", Id("a", a), Int(3)));
  a->SetExpression(aExpr);
  b->SetExpression(bExpr);
  for (VynValue* v : {a, b}) v->GetExpression()->LinkIds(false);
  for (VynValue* v : {a, b}) v->DoLoad_LookUpDependencies();
  ASSERT_EQ(b->GetDependencies().size(), 1u);
  EXPECT_EQ(b->GetDependencies()[0], a);
  for (VynValue* v : {a, b}) v->UpdateValidEvaluationMoment();
  b->Evaluate(M::Const, true);
  EXPECT_EQ(ElementsText(*b->GetData()), "6.0");
  EXPECT_EQ(ElementsText(*a->GetData()), "2.0");
}

TEST_F(ExpressionTree, ValueMetAgainDuringItsEvaluationIsCircular) {
  auto* a = new VynFloat(&main, ACollectedStr("a"), Attrs(M::Const), kScalar);
  auto* b = new VynFloat(&main, ACollectedStr("b"), Attrs(M::Const), kScalar);
  a->SetExpression(Assign(a, Id("b", b)));
  b->SetExpression(Assign(b, Bin(kOpAdd, "+", Id("a", a), Int(1))));
  for (VynValue* v : {a, b}) v->GetExpression()->LinkIds(false);
  // The evaluation itself finds the cycle, without the load's checks.
  const std::string thrown = ThrownText([&] { a->Evaluate(M::Const, false); });
  EXPECT_EQ(thrown, "'a'  :  Circular dependency in expression");
}

TEST_F(ExpressionTree, EvaluationMomentsAndCulprits) {
  auto* x = new VynFloat(&main, ACollectedStr("x"), Attrs(M::TimeVar), kScalar);
  auto* y = new VynFloat(&main, ACollectedStr("y"), Attrs(M::TimeVar), kScalar);
  AExpressionIdRef3Gen* xRef = Id("x", x);
  AExpressionIdRef3Gen* yRef = Id("y", y);
  xRef->LinkIds(false);
  yRef->LinkIds(false);
  AEvalReason reason;
  EXPECT_EQ(Vec({xRef, Int(1)})->GetEvaluationMoment(reason, M::SysConst), 5);
  EXPECT_EQ(reason.object, x);
  EXPECT_EQ(reason.kind, AEvalReason::kReferencedObject);
  reason = {};
  EXPECT_EQ(Bin(kOpAdd, "+", xRef, yRef)->GetEvaluationMoment(reason, M::SysConst), 5);
  EXPECT_EQ(reason.object, y);  // a tie names the right operand
  reason = {};
  EXPECT_EQ(Int(1)->GetEvaluationMoment(reason, M::SysConst), 2);
  EXPECT_EQ(reason.kind, AEvalReason::kOwnValue);
  reason = {};
  AExpressionIdRef3Gen* unlinked = Id("z", nullptr);
  EXPECT_EQ(unlinked->GetEvaluationMoment(reason, M::SysConst), kMomentNotComputed);
  EXPECT_EQ(reason.object, nullptr);
  EXPECT_EQ(reason.kind, AEvalReason::kReferencedObject);

  // Calls without arguments report -1; a vector of them reports 0.
  FakeFunction f(&main, "f", M::VelVar);
  FakeFunction g(&main, "g", M::DesignVar);
  auto call = [&](FakeFunction& fn, AExpression3Gen* argument) {
    auto* node = new AExpressionFunction(&pool, owner, Scope(fn.GetName().CStr(), &fn));
    if (argument) node->AddArgument(argument);
    node->LinkIds(false);
    return node;
  };
  reason = {};
  EXPECT_EQ(Vec({call(f, nullptr)})->GetEvaluationMoment(reason, M::SysConst), 0);
  // f(g(x)) imposes f's moment only.
  AExpressionFunction* nested = call(f, call(g, xRef));
  EXPECT_EQ(nested->GetFunctionMoment(), 7);
  EXPECT_EQ(Bin(kOpAdd, "+", Int(1), nested)->GetFunctionMoment(), 7);
  EXPECT_EQ(Int(1)->GetFunctionMoment(), kMomentNone);
  // A later extra dependency of the function names itself.
  f.extras.push_back({&g, AFunctionInterface::ExtraDependency::kMonoFunction, M::ForceVar});
  reason = {};
  EXPECT_EQ(call(f, xRef)->GetEvaluationMoment(reason, M::SysConst), 9);
  EXPECT_EQ(reason.object, &g);
  EXPECT_EQ(reason.kind, AEvalReason::kFunction);
}

TEST_F(ExpressionTree, FunctionCallsEvaluateDependenciesThenCall) {
  FakeFunction f(&main, "f", M::Const);
  auto* node = new AExpressionFunction(&pool, owner, Scope("f", &f));
  node->AddArgument(Float(1.5, "1.5"));
  node->AddArgument(Int(2));
  node->LinkIds(false);
  node->Evaluate(M::Const, true, false);
  EXPECT_EQ(f.dependencyEvaluations, 1);
  EXPECT_EQ(ElementsText(*node->GetResult()), "4.5");
}

TEST_F(ExpressionTree, PreprocessorEvaluation) {
  // The first mention that assigns an expression gives the data.
  FakeScope* reference = Scope("p");
  FakeScope* plain = Scope("p");
  FakeScope* assigning = Scope("p");
  assigning->assigned = Bin(kOpAdd, "+", Int(2), Int(3));
  reference->mentions = {plain, assigning};
  auto* id = new AExpressionIdRef3Gen(&pool, owner, reference);
  AExpression3Gen* sum = Bin(kOpMultiply, "*", id, Int(2));
  sum->EvaluatePreprocessor();
  EXPECT_EQ(ElementsText(*sum->GetResult()), "10");
  EXPECT_EQ(ThrownText([&] { AExpressionIdRef3Gen(nullptr, owner, Scope("q")).EvaluatePreprocessor(); }),
            "'q'  :  Identifier cannot be resolved at preprocessor evaluation moment.");
  // An assignment whose declared object is no value yet shows its right side.
  AExpression3Gen* rhs = Int(7);
  AExpressionEqual3Gen* undeclared = Assign(nullptr, rhs);
  undeclared->EvaluatePreprocessor();
  EXPECT_EQ(undeclared->GetResult(), rhs->GetResult());
}

TEST_F(ExpressionTree, ObjectPointerLiteralsLinkTheirObjects) {
  auto* x = new VynFloat(&main, ACollectedStr("x"), Attrs(M::Const), kScalar);
  FakeScope* named = Scope("x", x);
  auto data = std::make_unique<AObjectPtrData>();
  data->SetDimensions(kScalar);
  static_cast<TObjectPtrData*>(data->GetElements())[0].extra = const_cast<FakeScope*>(named);
  auto* literal = new AExpressionTerminalValue3Gen(&pool, owner, Tok(261, "&x"), std::move(data));
  literal->LinkIds(false);
  EXPECT_EQ(static_cast<const TObjectPtrData*>(literal->GetResult()->GetElements())[0].object, x);
  EXPECT_TRUE(literal->IsTerminalValue());
  EXPECT_TRUE(Bin(kOpIndex, "[", literal, Int(0))->IsIndexOperation());
  EXPECT_FALSE(Bin(kOpAdd, "+", literal, Int(0))->IsIndexOperation());
}

TEST_F(ExpressionTree, CircularCheckCountsWhatTheHeadReads) {
  auto* a = new VynFloat(&main, ACollectedStr("a"), Attrs(M::Const), kScalar);
  auto* b = new VynFloat(&main, ACollectedStr("b"), Attrs(M::Const), kScalar);
  AExpression3Gen* expr = Bin(kOpAdd, "+", Id("b", b), Id("b", b));
  expr->LinkIds(false);
  std::vector<VynValue*> chain{a};
  expr->CircularReferenceCheck(chain, true, false);
  ASSERT_EQ(a->GetDependencies().size(), 1u);
  EXPECT_EQ(a->GetDependencies()[0], b);
}

// A vector holding numeric literals as tokens behaves as the same vector of
// literal nodes: printed form, data, moment and culprit. An item of another
// kind turns the tokens held so far into nodes. Each case lists its items:
// 'i' an integer literal, 'f' a float literal, 'n' and 'g' a negated integer
// and float (a minus node over the literal, held as the minus token with the
// number's token after it), 's' a string, 'v' the vector {1, 2}; the tokens
// of the leading numeric items are held, the rest appended.
TEST_F(ExpressionTree, LiteralItemsHeldAsTokensActAsTheirNodes) {
  struct Item {
    char kind;
    double value;  // as written, without the minus
    const char* text;
  };
  struct Case {
    std::vector<Item> items;
    size_t nodesAfter;  // item nodes the held vector has at the end
  };
  const Case cases[] = {
      {{{'i', 1, "1"}, {'i', -7, "-7"}, {'i', 2147483647, "2147483647"}}, 0},
      {{{'i', 1, "1"}, {'f', 2.5, "2.5"}, {'i', 3, "3"}}, 0},
      {{{'f', 1e-300, "1e-300"}, {'f', 0.5, "0.50"}}, 0},
      {{{'i', 1, "1"}, {'s', 0, "s"}}, 2},
      {{{'i', 1, "1"}, {'f', 2, "2.0"}, {'v', 0, ""}}, 3},
      // Negated items: the integer stays Int, zero keeps its sign as a
      // float, the largest integer's negation fits.
      {{{'n', 3, "3"}, {'n', 0, "0"}, {'n', 2147483647, "2147483647"}, {'i', 4, "4"}}, 0},
      {{{'g', 2.5, "2.5"}, {'g', 0, "0.0"}, {'n', 7, "7"}, {'f', 1e-300, "1e-300"}}, 0},
      {{{'n', 1, "1"}, {'g', 0.25, "0.25"}, {'s', 0, "s"}}, 3},
      {{{'g', 1.5, "1.5"}, {'v', 0, ""}, {'n', 2, "2"}}, 3},
  };
  for (const Case& c : cases) {
    auto* reference = new AExpressionVector(&pool, owner, Tok('{', "{"));
    auto* held = new AExpressionVector(&pool, owner, Tok('{', "{"));
    for (const Item& item : c.items) {
      const bool integer = item.kind == 'i' || item.kind == 'n';
      const bool negated = item.kind == 'n' || item.kind == 'g';
      auto node = [&]() -> AExpression3Gen* {
        switch (item.kind) {
          case 'i':
            return Int(static_cast<int32_t>(item.value));
          case 'f':
            return Float(item.value, item.text);
          case 'n':
          case 'g': {
            AExpression3Gen* number = integer ? Int(static_cast<int32_t>(item.value)) : Float(item.value, item.text);
            return new AExpression1Operator3Gen(&pool, owner, Tok('-', "-"), kOpNegate, number);
          }
          case 's':
            return Str(item.text);
          default:
            return Vec({Int(1), Int(2)});
        }
      };
      reference->AddElement(node());
      if (item.kind != 's' && item.kind != 'v' && held->GetElements().empty()) {
        AToken* number = Tok(integer ? 258 : 259, item.text);
        AToken* token = number;
        if (negated) {
          token = Tok('-', "-");
          token->SetNext(number);
        }
        if (integer) {
          number->SetIntValue(static_cast<int32_t>(item.value));
          token->SetIntValue(static_cast<int32_t>(negated ? -item.value : item.value));
        } else {
          number->SetFloatValue(item.value);
          token->SetFloatValue(negated ? -item.value : item.value);
        }
        ASSERT_TRUE(held->AddLiteral(token));
      } else {
        held->AddElement(node());
      }
    }
    EXPECT_EQ(held->GetElements().size(), c.nodesAfter);
    EXPECT_EQ(held->GetLiteralCount() == 0, c.nodesAfter > 0);
    EXPECT_EQ(Printed(held), Printed(reference));
    AEvalReason heldReason;
    AEvalReason referenceReason;
    EXPECT_EQ(held->GetEvaluationMoment(heldReason, M::SysConst),
              reference->GetEvaluationMoment(referenceReason, M::SysConst));
    EXPECT_EQ(heldReason.object, referenceReason.object);
    EXPECT_EQ(heldReason.kind, referenceReason.kind);
    EXPECT_EQ(held->GetFunctionMoment(), reference->GetFunctionMoment());
    // Evaluated twice: the second time reuses the data of the first.
    for (int pass = 0; pass < 2; ++pass) {
      const std::string thrown = ThrownText([&] { reference->Evaluate(M::Const, true, false); });
      EXPECT_EQ(ThrownText([&] { held->Evaluate(M::Const, true, false); }), thrown);
      if (!thrown.empty()) continue;
      EXPECT_EQ(held->GetResult()->GetTypeCode(), reference->GetResult()->GetTypeCode());
      EXPECT_EQ(ShapeText(*held->GetResult()), ShapeText(*reference->GetResult()));
      EXPECT_EQ(ElementsText(*held->GetResult()), ElementsText(*reference->GetResult()));
    }
    const std::string preprocessed = ThrownText([&] { reference->EvaluatePreprocessor(); });
    EXPECT_EQ(ThrownText([&] { held->EvaluatePreprocessor(); }), preprocessed);
  }
}

// A long sum of strings is joined without making each partial sum; the
// operands that are not single strings are still added as the kernel has
// them, and every node the result is read from holds its own sum.
TEST_F(ExpressionTree, LongStringSumsJoinTheirTerms) {
  struct Case {
    int terms;
    int vectorAt;  // the term that is the string vector {"x", "y"}; -1: none
  };
  const Case cases[] = {{40, -1}, {200, -1}, {200, 0}, {200, 1}, {200, 120}, {200, 199}};
  for (const Case& c : cases) {
    auto term = [&](int i) -> AExpression3Gen* {
      if (i == c.vectorAt) return Vec({Str("x"), Str("y")});
      return Str(std::string(1, static_cast<char>('a' + i % 26)).c_str());
    };
    AExpression3Gen* sum = term(0);
    std::vector<AExpression3Gen*> partial{sum};
    for (int i = 1; i < c.terms; ++i) partial.push_back(sum = Bin(kOpAdd, "+", sum, term(i)));
    ASSERT_EQ(ThrownText([&] { sum->Evaluate(M::Const, true, false); }), "");
    // The closed form: each element the letters in order, the vector's
    // element in its place.
    std::vector<std::string> expected(c.vectorAt >= 0 ? 2 : 1);
    for (size_t e = 0; e < expected.size(); ++e)
      for (int i = 0; i < c.terms; ++i)
        expected[e] += i == c.vectorAt ? (e == 0 ? "x" : "y") : std::string(1, static_cast<char>('a' + i % 26));
    const AData& result = *sum->GetResult();
    ASSERT_EQ(result.GetNumberOfElements(), static_cast<int>(expected.size()));
    for (size_t e = 0; e < expected.size(); ++e)
      EXPECT_EQ(static_cast<const ACollectedStr*>(result.GetElements())[e].Str(), expected[e]);
    // The sum the vector term is added to is read, so it is there in full.
    if (c.vectorAt > 0) {
      const AData* before = partial[static_cast<size_t>(c.vectorAt - 1)]->GetResult();
      ASSERT_NE(before, nullptr);
      EXPECT_EQ(static_cast<const ACollectedStr*>(before->GetElements())[0].Str(),
                expected[0].substr(0, static_cast<size_t>(c.vectorAt)));
    }
    // Evaluated again, the same.
    ASSERT_EQ(ThrownText([&] { sum->Evaluate(M::Const, true, false); }), "");
    EXPECT_EQ(static_cast<const ACollectedStr*>(sum->GetResult()->GetElements())[0].Str(), expected[0]);
  }
}

// A node that counts its lives and can be told to fail in its own
// constructor, after its base registered it with the pool.
class CountedNode : public AExpression3Gen {
 public:
  CountedNode(AExpressionPool* pool, int* alive, bool fail) : AExpression3Gen(pool, nullptr, nullptr), alive_(alive) {
    if (fail) throw std::runtime_error("failed node");
    ++*alive_;
  }
  ~CountedNode() override { --*alive_; }
  void SetLinkedResultForTest(AData* data) { SetLinkedResult(data); }
  void Print(std::ostream&) const override {}
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return kMomentNone; }
  void Evaluate(TEvaluationMoment, bool, bool) override {}
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}

 private:
  int* alive_;
};

// Nodes made in the pool's blocks live until the pool goes, each destroyed
// once; the newest node's room is given back when it is discarded, an older
// one's is not, and a node whose constructor throws is forgotten.
TEST(ExpressionPool, PlacedNodesLiveUntilThePoolGoesAndDieOnce) {
  int alive = 0;
  {
    AExpressionPool pool;
    std::vector<CountedNode*> nodes;
    // Enough to need several blocks.
    for (int i = 0; i < 5000; ++i) nodes.push_back(pool.Make<CountedNode>(&alive, false));
    EXPECT_EQ(alive, 5000);
    EXPECT_EQ(pool.GetCount(), 5000u);

    // The newest gives its room back: the next node takes it.
    CountedNode* newest = nodes.back();
    pool.Discard(newest);
    EXPECT_EQ(alive, 4999);
    CountedNode* again = pool.Make<CountedNode>(&alive, false);
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(newest));

    // An older one is destroyed in place; its room stays taken.
    pool.Discard(nodes[4990]);
    EXPECT_EQ(alive, 4999);
    EXPECT_EQ(pool.GetCount(), 4999u);
    CountedNode* next = pool.Make<CountedNode>(&alive, false);
    EXPECT_NE(static_cast<void*>(next), static_cast<void*>(nodes[4990]));

    // A failed constructor leaves nothing behind, newest or not.
    EXPECT_THROW(pool.Make<CountedNode>(&alive, true), std::runtime_error);
    EXPECT_EQ(pool.GetCount(), 5000u);
    EXPECT_EQ(alive, 5000);

    // A node made elsewhere is not the pool's to discard.
    CountedNode own(nullptr, &alive, false);
    pool.Discard(&own);
    EXPECT_EQ(alive, 5001);

    // Heap nodes given to the pool go with it too.
    new CountedNode(&pool, &alive, false);
    EXPECT_EQ(pool.GetCount(), 5001u);
  }
  EXPECT_EQ(alive, 0);

  // Clear empties the pool, which takes new nodes after.
  AExpressionPool pool;
  for (int i = 0; i < 100; ++i) pool.Make<CountedNode>(&alive, false);
  pool.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(pool.GetCount(), 0u);
  pool.Make<CountedNode>(&alive, false);
  EXPECT_EQ(alive, 1);
  pool.Clear();
  EXPECT_EQ(alive, 0);
}

// Every node made in a pool finds that pool, also among the nodes of
// another pool made in turn. Results of pooled nodes are made in the pool's
// room, those of other nodes on the heap; each result goes with its node or
// when replaced. The results hold many elements in storage of their own, so
// one destroyed twice or never shows in the sanitised run.
TEST(ExpressionPool, NodesFindTheirPoolAndOwnTheirResults) {
  int alive = 0;
  auto giveResult = [](AExpression3Gen* node, double first) {
    AFloatData* data = node->MakeOwnedResult<AFloatData>();
    EXPECT_EQ(node->GetResult(), data);
    data->SetScalarCount(64);
    EXPECT_EQ(data->SetFloat(first, 0), 0);
    EXPECT_EQ(data->SetFloat(first + 63, 63), 0);
  };
  auto firstOf = [](const AExpression3Gen* node) {
    return static_cast<const double*>(node->GetResult()->GetElements())[0];
  };
  {
    AExpressionPool one;
    AExpressionPool two;
    std::vector<CountedNode*> ofOne, ofTwo;
    for (int i = 0; i < 3000; ++i) {  // each pool needs many blocks
      ofOne.push_back(one.Make<CountedNode>(&alive, false));
      ofTwo.push_back(two.Make<CountedNode>(&alive, false));
    }
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(&AExpressionPool::Of(ofOne[static_cast<size_t>(i)]), &one) << i;
      ASSERT_EQ(&AExpressionPool::Of(ofTwo[static_cast<size_t>(i)]), &two) << i;
      giveResult(ofOne[static_cast<size_t>(i)], i);
      giveResult(ofTwo[static_cast<size_t>(i)], -i);
    }
    // A second result replaces the first; the values read are the node's own.
    giveResult(ofOne[7], 1e6);
    EXPECT_EQ(firstOf(ofOne[7]), 1e6);
    EXPECT_EQ(firstOf(ofOne[8]), 8.0);
    EXPECT_EQ(firstOf(ofTwo[2999]), -2999.0);
    // A discarded node takes its result along; a linked result replaces an owned one.
    one.Discard(ofOne[100]);
    two.Discard(ofTwo.back());
    AFloatData linked;
    ofOne[5]->SetLinkedResultForTest(&linked);
    EXPECT_EQ(ofOne[5]->GetResult(), &linked);

    // A node of no pool keeps its result on the heap.
    CountedNode own(nullptr, &alive, false);
    giveResult(&own, 3);
    giveResult(&own, 4);
    EXPECT_EQ(firstOf(&own), 4.0);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
