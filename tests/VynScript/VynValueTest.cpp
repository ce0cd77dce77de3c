/*
 * Tests values through their life in a model: taking an expression, collecting dependencies,
 * finding cycles, settling the moment at which they can be evaluated, evaluating, and being reset
 * or set from text. The fixture owns the root folder and the expressions, and Load runs the steps
 * that evaluation relies on; tests of a single step call it directly instead. Cycles are looked
 * for in two ways, over the collected dependencies and over the expressions themselves, the latter
 * with results remembered during an ACircularWalk. The last tests cover AVynUpdateEngine, which
 * keeps a list of object and operation pairs and calls them in passes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/ValueTestSupport.h"
#include "tests/support/MessageTestSupport.h"

namespace {

using namespace valuetest;
using M = AMemberAttributes;

using osmira::test::ThrownHeader;

class VynValueTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // The load steps that come before evaluation, in the pipeline's order.
  void Load() {
    // The look-up has to come first, since the cycle check and the moments work on the
    // dependencies it collects from the expressions. Cycles are ruled out before the moments are
    // computed, because a value's moment is derived from those of its inputs.
    main.DoLoad_LookUpDependencies();
    main.CheckCircularDependencies();
    main.CheckInitialisation();
    main.UpdateValidEvaluationMoment();
  }

  AToken token{261, "x", &ACollectedStr::Get("main.vyn"), 12};
  VynFolder main{nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand)};
  // Values hold plain pointers to their expressions, so the fixture keeps the expressions alive
  // for the length of the test.
  std::vector<std::unique_ptr<AExpression3Gen>> expressions;
  std::vector<std::string> log;

  template <class E, class... Args>
  E* Define(VynValue* value, Args&&... args) {
    // Builds an expression for the value, installs it and keeps the ownership here. The raw
    // pointer is returned so that a test can still set fields such as offset or functionMoment, or
    // read counters later.
    auto expression = std::make_unique<E>(value, std::forward<Args>(args)...);
    E* raw = expression.get();
    value->SetExpression(raw);
    expressions.push_back(std::move(expression));
    return raw;
  }
};

// ---- Valid evaluation moments ----

TEST_F(VynValueTest, ValueWithoutExpressionIsValidAtItsDeclaredMomentOnce) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  AEvalReason reason;
  EXPECT_EQ(a->GetValidEvaluationMoment(reason, M::Const), M::Const);
  EXPECT_EQ(reason.object, a);
  EXPECT_EQ(reason.kind, AEvalReason::kOwnValue);
  // The valid moment was computed and stored by the first call, so a later change of the attribute
  // has no effect on it. The reason is filled only while computing: the second call leaves it at
  // kNone.
  a->GetMemberAttributes().SetEvalMoment(M::TimeVar);  // computed once: not read again
  AEvalReason again;
  EXPECT_EQ(a->GetValidEvaluationMoment(again, M::Const), M::Const);
  EXPECT_EQ(again.kind, AEvalReason::kNone);
}

TEST_F(VynValueTest, ValidMomentIsTheLatestInputAndNamesIt) {
  VynFloat* b = MakeScalar(&main, "b", M::TimeVar);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  VynFloat* a = MakeScalar(&main, "a", M::NotDefinedDemand);
  // The inputs are ready at Const and at TimeVar, and the sum has to wait for the later one.
  Define<SumExpr>(a, std::vector<VynValue*>{c, b});
  Load();
  AEvalReason reason;
  EXPECT_EQ(a->GetValidEvaluationMoment(reason, M::Const), M::TimeVar);
  EXPECT_EQ(a->GetLatestInputMoment(), M::TimeVar);
  EXPECT_EQ(a->GetMemberAttributes().GetEvalMoment(), M::TimeVar);  // NotDefinedDemand takes the inputs' moment
}

// The reason of a dependency later than the expression's own moment: the
// dependency's reason when it filled one, else the dependency with kind 3.
TEST_F(VynValueTest, LaterDependencyGivesTheReason) {
  VynFloat* b = MakeScalar(&main, "b", M::TimeVar);
  VynFloat* a = MakeScalar(&main, "a", M::NotDefinedDemand);
  Define<ConstExpr>(a, 1.0);  // its own moment is Const
  // Added by hand because the constant expression reads nothing. The expression alone would be
  // ready at Const; the dependency moves the value to TimeVar.
  a->AddDependency(b);
  AEvalReason reason;
  EXPECT_EQ(a->GetValidEvaluationMoment(reason, M::Const), M::TimeVar);
  EXPECT_EQ(reason.object, b);
  EXPECT_EQ(reason.kind, AEvalReason::kOwnValue);  // b named itself
}

TEST_F(VynValueTest, ExtraInputsRaiseTheLatestInputMomentOnly) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFolder* study = new VynFolder(&main, ACollectedStr("study"), Attrs(M::DesignVar));
  // An extra input does not delay the evaluation, so the valid moment stays Const. It does count
  // for the latest input moment, which becomes DesignVar and makes the value settable.
  a->AddExtraInput(study);
  AEvalReason reason;
  EXPECT_EQ(a->GetValidEvaluationMoment(reason, M::Const), M::Const);
  EXPECT_EQ(a->GetLatestInputMoment(), M::DesignVar);
  EXPECT_TRUE(a->CanSetValue());  // it reads a design input
}

TEST_F(VynValueTest, ValueDeclaredBeforeItsInputsAreReadyIsAnError) {
  VynFloat* b = MakeScalar(&main, "b", M::TimeVar);
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  ValueElement definition(&token);
  a->SetDeclarationScope(nullptr, &definition, 0);
  Define<SumExpr>(a, std::vector<VynValue*>{b}, nullptr, &token);
  main.DoLoad_LookUpDependencies();
  // The value insists on Const while its input b is ready at TimeVar. A fixed declared moment is
  // not moved to fit the inputs; the conflict is reported, with b named on the second line.
  EXPECT_EQ(ThrownHeader([&] { a->UpdateValidEvaluationMoment(); }),
            "ERROR(SCR.EXP10) :   main.vyn(12)  :   'x'  :  Expression evaluation failed at moment 'Const' : \n"
            "   :  'b' : argument will not be ready for evaluation until moment 'TimeVar'\n");
  // Declared NotDefinedDemand, the same value becomes a TimeVar value.
  VynFloat* c = MakeScalar(&main, "c", M::NotDefinedDemand);
  Define<SumExpr>(c, std::vector<VynValue*>{b});
  c->DoLoad_LookUpDependencies();
  EXPECT_NO_THROW(c->UpdateValidEvaluationMoment());
  EXPECT_EQ(c->GetMemberAttributes().GetEvalMoment(), M::TimeVar);
}

TEST_F(VynValueTest, FunctionMomentRaisesTheDeclaredMoment) {
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  // The function may run no earlier than DesignVar, so the declared moment rises from Const to
  // DesignVar. The valid moment describes the inputs and stays at Const.
  Define<SumExpr>(a, std::vector<VynValue*>{b})->functionMoment = M::DesignVar;
  Load();
  EXPECT_EQ(a->GetMemberAttributes().GetEvalMoment(), M::DesignVar);
  EXPECT_EQ(a->GetValidMoment(), M::Const);
}

// ---- Dependencies and cycles ----

TEST_F(VynValueTest, DependenciesAreKeptOnceInTheOrderFound) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  // The answer is the position in the list. Adding b again gives its old position 0 and leaves the
  // list at two entries.
  EXPECT_EQ(a->AddDependency(b), 0);
  EXPECT_EQ(a->AddDependency(c), 1);
  EXPECT_EQ(a->AddDependency(b), 0);
  ASSERT_EQ(a->GetDependencies().size(), 2u);
  EXPECT_EQ(a->GetDependencies()[1], c);
  a->AddExtraInput(c);  // already a dependency
  EXPECT_TRUE(a->GetExtraInputs().empty());
}

// A folder whose two methods serve as update function and check callback; the counters show how
// often each was called.
struct Counter : VynFolder {
  using VynFolder::VynFolder;
  void Update() { ++calls; }
  void Check() { ++checks; }
  int calls = 0;
  int checks = 0;
};

TEST_F(VynValueTest, UpdateSourceIsTheLastDependencyWithAnUpdateFunction) {
  auto* owner = new Counter(&main, ACollectedStr("owner"), Attrs(M::NotDefinedDemand));
  VynFloat* computed = MakeScalar(owner, "computed", M::PosVar);
  computed->SetUpdateFunction(owner, &Counter::Update);
  VynFloat* plain = MakeScalar(owner, "plain", M::Const);
  VynFloat* a = MakeScalar(owner, "a", M::PosVar);
  a->AddDependencyAndUpdateSource(computed);
  // plain has no update function, so it becomes a dependency but does not displace computed as the
  // update source.
  a->AddDependencyAndUpdateSource(plain);
  EXPECT_EQ(a->GetUpdateSource(), computed);
  a->AddDependencyAndUpdateSource(computed);  // already a dependency: still the source
  EXPECT_EQ(a->GetDependencies().size(), 2u);
  EXPECT_EQ(a->GetUpdateSource(), computed);
}

TEST_F(VynValueTest, CircularDependencyIsReportedWithItsPath) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  Define<SumExpr>(a, std::vector<VynValue*>{b});
  Define<SumExpr>(b, std::vector<VynValue*>{c});
  Define<SumExpr>(c, std::vector<VynValue*>{a});
  // CheckCircularDependencies follows the collected lists, so without this step the three
  // expressions would not yet be connected.
  main.DoLoad_LookUpDependencies();
  EXPECT_EQ(
      ThrownHeader([&] { main.CheckCircularDependencies(); }),
      "ERROR(SCR.PRS7) :     :   'a'  :  Circular dependency in expression\nCircular dependency list : \n'Main.a'\n"
      "'Main.b'\n'Main.c'\n'Main.a'\n");
}

TEST_F(VynValueTest, SharedInputsAreNoCycle) {
  // a reads b and c, both read d: d is met twice but never while visited.
  VynFloat* d = MakeScalar(&main, "d", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  Define<SumExpr>(b, std::vector<VynValue*>{d});
  Define<SumExpr>(c, std::vector<VynValue*>{d});
  Define<SumExpr>(a, std::vector<VynValue*>{b, c});
  main.DoLoad_LookUpDependencies();
  EXPECT_NO_THROW(main.CheckCircularDependencies());
  // State 2 marks a value whose check is finished. When c leads to d a second time, d is done and
  // not on the current path, so it is no cycle.
  EXPECT_EQ(d->GetCircularCheckState(), 2);
}

TEST_F(VynValueTest, CycleAmongValuesNeverLookedUpIsStillFound) {
  // Dependencies added by hand: the states start at -1 (never looked up).
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  a->AddDependency(b);
  b->AddDependency(a);
  EXPECT_EQ(a->GetCircularCheckState(), -1);
  // The first 34 characters are the header up to the name of the value; the path that follows is
  // not compared here.
  EXPECT_EQ(ThrownHeader([&] { a->CheckCircularDependencies(); }).substr(0, 34), "ERROR(SCR.PRS7) :     :   'a'  :  ");
}

TEST_F(VynValueTest, CircularExpressionWalkFindsTheValueInTheChain) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  Define<SumExpr>(a, std::vector<VynValue*>{b});
  Define<SumExpr>(b, std::vector<VynValue*>{a});
  std::vector<VynValue*> chain;
  // No look-up was done, so this walk goes through the expressions and not through the dependency
  // lists. It goes from a to b and meets a again, which is already on the chain.
  EXPECT_EQ(ThrownHeader([&] { a->CheckCircularExpression(chain, false, false); }).substr(0, 20),
            "ERROR(SCR.PRS7) :   ");
}

TEST_F(VynValueTest, CountingWalkVisitsEachValueOnce) {
  VynFloat* d = MakeScalar(&main, "d", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  // An expression without inputs gives d something that counts its visits.
  SumExpr* dExpr = Define<SumExpr>(d, std::vector<VynValue*>{});
  Define<SumExpr>(b, std::vector<VynValue*>{d});
  Define<SumExpr>(c, std::vector<VynValue*>{d});
  Define<SumExpr>(a, std::vector<VynValue*>{b, c});
  std::vector<VynValue*> chain;
  // d is reachable through b and through c, but is counted once. The chain holds just the current
  // path, so it is empty again when the walk ends normally.
  a->CheckCircularExpression(chain, true, false);
  EXPECT_EQ(dExpr->circularChecks, 1);
  EXPECT_TRUE(chain.empty());
}

// A lattice of depth levels with two values each, every value reading both
// values of the next level: 2^depth paths lead from the top to the bottom.
// The bottom values read nothing, or the top left value to close a cycle.
TEST_F(VynValueTest, CircularWalkOfALatticeWalksEachValueOnce) {
  constexpr int kDepth = 40;
  std::vector<VynFloat*> values;
  for (int i = 0; i < 2 * kDepth; ++i) values.push_back(MakeScalar(&main, ("v" + std::to_string(i)).c_str(), M::Const));
  std::vector<SumExpr*> walked;
  for (int level = 0; level < kDepth; ++level)
    for (int side = 0; side < 2; ++side) {
      std::vector<VynValue*> next;
      // Level n owns the values 2n and 2n+1, so its inputs are 2n+2 and 2n+3. Level 0 reads v2 and
      // v3; level 39, with v78 and v79, has no next level and reads nothing.
      if (level + 1 < kDepth) next = {values[2 * level + 2], values[2 * level + 3]};
      walked.push_back(Define<SumExpr>(values[2 * level + side], next));
    }
  std::vector<VynValue*> chain;
  {
    // While this object lives, the calls share what they have found out. The block ends it before
    // the later calls, which therefore walk the lattice anew.
    ACircularWalk walk;
    main.CheckCircularExpression(chain, false, false);  // 2^40 paths: only ends when memoised
  }
  for (const SumExpr* expression : walked) EXPECT_EQ(expression->circularChecks, 1);
  EXPECT_TRUE(chain.empty());

  // A new walk walks again; without an open walk each top-level call is one.
  values[0]->CheckCircularExpression(chain, false, false);
  EXPECT_EQ(walked.back()->circularChecks, 2);
  values[1]->CheckCircularExpression(chain, false, false);
  // The last expression belongs to v79, which can be reached from both top values, so each
  // separate call adds one to its count.
  EXPECT_EQ(walked.back()->circularChecks, 3);
}

TEST_F(VynValueTest, CircularWalkFindsACycleBelowALatticeWithTheSameText) {
  constexpr int kDepth = 40;
  std::vector<VynFloat*> values;
  for (int i = 0; i < 2 * kDepth; ++i) values.push_back(MakeScalar(&main, ("v" + std::to_string(i)).c_str(), M::Const));
  for (int level = 0; level < kDepth; ++level)
    for (int side = 0; side < 2; ++side) {
      std::vector<VynValue*> next{values[0]};  // the bottom closes the cycle
      if (level + 1 < kDepth) next = {values[2 * level + 2], values[2 * level + 3]};
      Define<SumExpr>(values[2 * level + side], next);
    }
  main.DoLoad_LookUpDependencies();
  std::string path;
  // The left value is listed first among the inputs, so the walk goes down v0, v2, v4 and so on to
  // v78, whose input v0 closes the cycle: forty names and then v0 once more.
  for (int level = 0; level < kDepth; ++level) path += "'Main.v" + std::to_string(2 * level) + "'\n";
  const std::string expected =
      "ERROR(SCR.PRS7) :     :   'v0'  :  Circular dependency in expression\nCircular dependency list : \n" + path +
      "'Main.v0'\n";
  std::vector<VynValue*> chain;
  ACircularWalk walk;
  EXPECT_EQ(ThrownHeader([&] { main.CheckCircularExpression(chain, false, false); }), expected);
  // The values left on the way by the failed walk are not taken as being on a
  // later chain: the same walk meets the same cycle, not a false one.
  chain.clear();
  EXPECT_EQ(ThrownHeader([&] { values[0]->CheckCircularExpression(chain, false, false); }), expected);
}

TEST_F(VynValueTest, CircularWalkSeesValuesTheCallerPutOnTheChain) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  VynFloat* c = MakeScalar(&main, "c", M::Const);
  Define<SumExpr>(b, std::vector<VynValue*>{c});
  Define<SumExpr>(c, std::vector<VynValue*>{a});
  std::vector<VynValue*> chain;
  ACircularWalk walk;
  b->CheckCircularExpression(chain, false, false);  // b and c finish: no cycle without a
  chain.push_back(a);                               // a's own walk is the caller's
  // b and c were finished without a cycle while a was not on the chain. Now it is, and c reads a,
  // so the remembered result must not be used for this chain; the same walk has to report the
  // cycle.
  EXPECT_EQ(ThrownHeader([&] { b->CheckCircularExpression(chain, false, false); }).substr(0, 34),
            "ERROR(SCR.PRS7) :     :   'a'  :  ");
}

// ---- Evaluation ----

TEST_F(VynValueTest, EvaluationRunsInDependencyOrderAndOncePerSweep) {
  VynFloat* d = MakeScalar(&main, "d", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::NotDefinedDemand);
  VynFloat* c = MakeScalar(&main, "c", M::NotDefinedDemand);
  VynFloat* a = MakeScalar(&main, "a", M::NotDefinedDemand);
  Define<ConstExpr>(d, 2.0);
  Define<SumExpr>(b, std::vector<VynValue*>{d}, &log)->offset = 1.0;
  Define<SumExpr>(c, std::vector<VynValue*>{b, d}, &log);
  // c stands before b in the inputs of a, yet b is computed first because c reads it. The constant
  // d has no log, so only the three sums appear.
  Define<SumExpr>(a, std::vector<VynValue*>{c, b}, &log);
  Load();
  // Starts a fresh sweep; the marks that make a value run once are counted from here.
  main.BeginEvaluationMoment(M::Const);
  a->Evaluate(M::Const, true);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_DOUBLE_EQ(Scalar(a), 8.0);  // c = 3 + 2, a = 5 + 3
  a->Evaluate(M::Const, true);
  EXPECT_EQ(log.size(), 3u);
  a->Evaluate(M::Const, false);  // without once: every path again, b twice
  // The repeated part reads b, c for the first input of a, then b again for the second, and a
  // last.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a", "b", "c", "b", "a"}));
}

TEST_F(VynValueTest, EarlyEvaluationLeavesTheValueUnevaluated) {
  VynFloat* b = MakeScalar(&main, "b", M::TimeVar);
  VynFloat* a = MakeScalar(&main, "a", M::NotDefinedDemand);
  Define<SumExpr>(a, std::vector<VynValue*>{b}, &log);
  Load();
  ASSERT_EQ(a->GetValidMoment(), M::TimeVar);
  // ConfigVar is earlier than the TimeVar at which the input is ready. With once set the call does
  // nothing, so neither value may count as evaluated.
  a->Evaluate(M::ConfigVar, true);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(a->IsEvaluated());
  EXPECT_FALSE(b->IsEvaluated());
  a->Evaluate(M::ConfigVar, false);  // recomputed for the moment, mark stays clear
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(a->IsEvaluated());
  // At its valid moment the value is computed and marked, and its input b is marked with it.
  a->Evaluate(M::TimeVar, true);
  EXPECT_TRUE(a->IsEvaluated());
  EXPECT_TRUE(b->IsEvaluated());
}

TEST_F(VynValueTest, UpdateFunctionComputesAValueWithoutExpression) {
  auto* owner = new Counter(&main, ACollectedStr("owner"), Attrs(M::NotDefinedDemand));
  VynFloat* a = MakeScalar(owner, "a", M::PosVar);
  a->SetUpdateFunction(owner, &Counter::Update);
  a->SetCheckCallback(owner, &Counter::Check);
  owner->UpdateValidEvaluationMoment();
  // VelVar is not too early for a PosVar value, so the update function runs and the value is
  // marked. The second call finds the mark and does not call it again.
  a->Evaluate(M::VelVar, true);
  a->Evaluate(M::VelVar, true);
  EXPECT_EQ(owner->calls, 1);
  EXPECT_TRUE(a->IsEvaluated());
  // The check callback is separate from evaluation and runs on validation.
  a->ValidateObject();
  EXPECT_EQ(owner->checks, 1);
  EXPECT_EQ(a->GetExpressionToken(), nullptr);  // made in code: no definition token either
}

TEST_F(VynValueTest, ReachingAValueWhileItIsEvaluatedIsACircularDependency) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  // The expression reads its own value and evaluates its sources again while it runs, so
  // evaluation comes back to a before a is finished.
  Define<SumExpr>(a, std::vector<VynValue*>{a})->reevaluateSources = true;
  EXPECT_EQ(ThrownHeader([&] { a->Evaluate(M::Const, false); }).substr(0, 34), "ERROR(SCR.PRS7) :     :   'a'  :  ");
  // The exception leaves the mark standing, and evaluating the value again would meet it. The
  // start of the next moment clears it.
  EXPECT_TRUE(a->IsBeingEvaluated());  // until the driver's next sweep
  a->BeginEvaluationMoment(M::Const);
  EXPECT_FALSE(a->IsBeingEvaluated());
}

// ---- Settable, symbolic dependency, text input, copies ----

TEST_F(VynValueTest, WhichValuesMayBeSet) {
  // A value may be set when it is a design variable itself or reads one. ConfigVar with a constant
  // input is not enough, and a denied initialisation rules it out even for a design variable.
  struct Case {
    const char* name;
    TEvaluationMoment moment;
    TInitialisation initialisation;
    std::optional<TEvaluationMoment> inputMoment;  // none: no input
    bool settable;
  } const cases[] = {
      {"const without inputs", M::Const, M::Optional, std::nullopt, false},
      {"config reading const", M::ConfigVar, M::Optional, M::Const, false},
      {"design variable", M::DesignVar, M::Optional, std::nullopt, true},
      {"const reading a design variable", M::NotDefinedDemand, M::Optional, M::DesignVar, true},
      {"denied design variable", M::DesignVar, M::Denied, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // A new root for each case lets the names v and in be used again without clashing with earlier
    // rows.
    VynFolder folder(nullptr, ACollectedStr("F"), Attrs(M::NotDefinedDemand));
    VynFloat* value = MakeScalar(&folder, "v", c.moment, c.initialisation);
    if (c.inputMoment) {
      Define<SumExpr>(value, std::vector<VynValue*>{MakeScalar(&folder, "in", *c.inputMoment)});
    }
    folder.DoLoad_LookUpDependencies();
    folder.UpdateValidEvaluationMoment();
    // CanSetValue answers with a number, so it is turned into a bool before the comparison.
    EXPECT_EQ(value->CanSetValue() != 0, c.settable) << c.name;
  }
}

TEST_F(VynValueTest, SymbolicDependencyNeedsInputsAfterConfiguration) {
  VynFloat* design = MakeScalar(&main, "design", M::DesignVar);
  VynFloat* constant = MakeScalar(&main, "constant", M::Const);
  VynFloat* a = MakeScalar(&main, "a", M::NotDefinedDemand);
  VynFloat* b = MakeScalar(&main, "b", M::NotDefinedDemand);
  Define<SumExpr>(a, std::vector<VynValue*>{design});
  Define<SumExpr>(b, std::vector<VynValue*>{constant});
  Load();
  EXPECT_TRUE(a->HasSymbolicDependency());
  EXPECT_FALSE(b->HasSymbolicDependency());
  // Being a design variable is not enough: design has no inputs of its own, so it depends on
  // nothing symbolically.
  EXPECT_FALSE(design->HasSymbolicDependency());
}

TEST_F(VynValueTest, ElementFromTextDropsTheExpressionOnlyWhenAccepted) {
  // The temporary vector is gone at the end of this statement, so the pointer to its data may be
  // used only while the constructor runs.
  auto* value = new VynInt(&main, ACollectedStr("i"), Attrs(M::Const), std::vector<int32_t>{-2}.data());
  ConstExpr expression(value, 1.0);
  value->SetExpression(&expression);
  // Text that is no number is refused with 0, and the value keeps its expression and its
  // initialisation kind.
  EXPECT_EQ(value->SetElementFromText("abc", 0, 4), 0);
  EXPECT_EQ(value->GetExpression(), &expression);
  EXPECT_EQ(value->GetCodeInitialisationKind(), 0);
  EXPECT_EQ(value->SetElementFromText("7", 0, 4), 1);
  EXPECT_EQ(value->GetExpression(), nullptr);
  // The accepted text replaces the expression, and the kind becomes the last argument of the call,
  // 4.
  EXPECT_EQ(value->GetCodeInitialisationKind(), 4);
  int number = 0;
  value->GetData()->GetInt(number, 0);
  EXPECT_EQ(number, 7);
}

TEST_F(VynValueTest, ResetRestoresTheSnapshotAndForgetsTheModel) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  a->GetData()->SetDouble(4.0, 0);
  // Taken while the data holds 4.0. The 9.0 written later is what Reset has to throw away.
  a->TakeSnapshot();
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  Define<SumExpr>(a, std::vector<VynValue*>{b});
  valuetest::ValueScope scope;
  a->SetDeclarationScope(&scope, nullptr, 0);
  a->DoLoad_LookUpDependencies();
  a->GetData()->SetDouble(9.0, 0);
  a->Reset();
  EXPECT_DOUBLE_EQ(Scalar(a), 4.0);
  EXPECT_EQ(a->GetExpression(), nullptr);
  EXPECT_TRUE(a->GetDependencies().empty());
  EXPECT_EQ(a->GetDeclarationScope(), nullptr);
  // The state is 0 and not the -1 of a value that was never looked up.
  EXPECT_EQ(a->GetCircularCheckState(), 0);
}

TEST_F(VynValueTest, CloneIsAnOwnerlessCopyAndEqualityComparesData) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFloat* b = MakeScalar(&main, "b", M::Const);
  a->GetData()->SetDouble(2.5, 0);
  // The caller owns the copy. It has no owning value, but its data compares equal to the
  // original's.
  std::unique_ptr<AData> clone = a->CloneData();
  EXPECT_EQ(clone->GetOwner(), nullptr);
  EXPECT_TRUE(clone->IsEqual(*a->GetData()));
  // a holds 2.5 and b still its first content. After b is given 2.5 as well the two are equal,
  // although their names differ.
  EXPECT_FALSE(a->IsEqual(*b));
  b->GetData()->SetDouble(2.5, 0);
  EXPECT_TRUE(a->IsEqual(*b));
}

TEST_F(VynValueTest, OutputLinksTellAnEntryHoldingNullFromNone) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  VynFolder* output = new VynFolder(&main, ACollectedStr("out"), Attrs(M::NotDefinedDemand));
  EXPECT_FALSE(a->HasOutputLink(output));
  a->SetOutputLink(output, nullptr);
  EXPECT_TRUE(a->HasOutputLink(output));
  // A null answer here can mean an entry holding null or no entry, so HasOutputLink has to be
  // asked to tell them apart.
  EXPECT_EQ(a->FindOutputLink(output), nullptr);
  a->SetOutputLink(output, a);
  EXPECT_EQ(a->FindOutputLink(output), a);
}

TEST_F(VynValueTest, AsVynValueAnswersForValuesOnly) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  // The casts hide the real type, so the answer must come from the object itself. A folder and a
  // null pointer both give null.
  EXPECT_EQ(AsVynValue(static_cast<VynObject*>(a)), a);
  EXPECT_EQ(AsVynValue(static_cast<VynObject*>(&main)), nullptr);
  EXPECT_EQ(AsVynValue(static_cast<VynObject*>(nullptr)), nullptr);
}

// ---- Linking and the declaration scope ----

TEST_F(VynValueTest, LinkingTakesTheDeclaredExpression) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  ConstExpr expression(a, 3.0);
  valuetest::ValueScope scope;
  scope.expression = &expression;
  a->SetDeclarationScope(&scope, nullptr, 0);
  // Linking starts at the root and reaches a through its members. The value takes the expression
  // from its scope and hands the flag on to it, which linkFlags records.
  main.DoLoad_LinkIds(true);
  EXPECT_EQ(a->GetExpression(), &expression);
  EXPECT_EQ(expression.linkFlags, std::vector<bool>{true});
  EXPECT_EQ(a->GetExpressionToken(), nullptr);
}

TEST_F(VynValueTest, FolderBodyAssignedToAValueIsRefused) {
  VynFloat* a = MakeScalar(&main, "a", M::Const);
  valuetest::ValueScope scope;
  scope.folderBodyToken = &token;
  // The refusal comes when the scope is set, before linking or evaluation, and points at the token
  // of the folder body.
  EXPECT_EQ(ThrownHeader([&] { a->SetDeclarationScope(&scope, nullptr, 0); }),
            "ERROR(SCR.PRS15) :   main.vyn(12)  :   'x'  :  Folder assignments are not allowed for VynValue object\n");
}

// ---- The update engine ----

TEST(AVynUpdateEngine, RegistersEachOperationOfAnObjectOnce) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand));
  auto* first = new Counter(&main, ACollectedStr("first"), Attrs(M::NotDefinedDemand));
  auto* second = new Counter(&main, ACollectedStr("second"), Attrs(M::NotDefinedDemand));
  AVynUpdateEngine engine;
  engine.Register(first, &Counter::Update);
  engine.Register(first, &Counter::Update);
  engine.Register(first, &Counter::Check);
  engine.Register(second, &Counter::Update);
  // A null operation is registered like others, and its repeat is dropped too. The count is
  // therefore 4: two operations for first, one for second and the null one, which CallAll passes
  // over.
  engine.Register(second, static_cast<void (Counter::*)()>(nullptr));
  engine.Register(second, static_cast<void (Counter::*)()>(nullptr));
  EXPECT_EQ(engine.GetCount(), 4u);
  engine.CallAll();
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(first->checks, 1);
  EXPECT_EQ(second->calls, 1);
}

// An operation that registers the next link of a chain while the engine runs
// its pass: the list grows under the pass (past any capacity it had), and
// every new link runs in the same pass, once.
struct Link : VynFolder {
  using VynFolder::VynFolder;
  // Registers the next link while the engine is still going through its list. The last link has no
  // next and ends the chain.
  void Update() {
    ++calls;
    if (next != nullptr) engine->Register(next, &Link::Update);
  }
  AVynUpdateEngine* engine = nullptr;
  Link* next = nullptr;
  int calls = 0;
};

TEST(AVynUpdateEngine, OperationsRegisteredDuringAPassRunInThatPass) {
  VynFolder main(nullptr, ACollectedStr("Main"), Attrs(M::NotDefinedDemand));
  AVynUpdateEngine engine;
  std::vector<Link*> links;
  for (int i = 0; i < 40; ++i) {
    links.push_back(new Link(&main, ACollectedStr(("link" + std::to_string(i)).c_str()), Attrs(M::NotDefinedDemand)));
    links.back()->engine = &engine;
    // Links each object to the one before it; the engine itself is told only about the first.
    if (i > 0) links[i - 1]->next = links.back();
  }
  engine.Register(links.front(), &Link::Update);
  engine.CallAll();
  EXPECT_EQ(engine.GetCount(), links.size());
  for (const Link* link : links) EXPECT_EQ(link->calls, 1);
  // A second pass runs each once more and registers nothing new.
  engine.CallAll();
  // Each Update registers its next link again in this pass, but the pair is already known, so the
  // list stays at forty entries.
  EXPECT_EQ(engine.GetCount(), links.size());
  for (const Link* link : links) EXPECT_EQ(link->calls, 2);
}

}  // namespace
