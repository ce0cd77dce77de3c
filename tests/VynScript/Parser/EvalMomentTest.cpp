/*
 * Tests how an expression handler collects values and folder hooks from a folder tree and steps
 * them to its target moment. Folders and expressions with scripted answers write one line per call
 * into a shared log, so a test reads the exact order of pre-hooks, evaluations and post-hooks back
 * as text. The usual path is to build values under a folder, construct a handler, call
 * AttachToOwner, then Update, and compare the log. Attaching must come before Update, since it
 * fills the lists that Update works through. A last, separate test checks the text of the moment
 * catalogue.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/ExpressionHandler.h"
#include "VynScript/Parser/EvalMoment.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValueBasic.h"
#include "tests/VynScript/Parser/ExpressionTestSupport.h"

namespace {

constexpr int32_t kScalar[] = {-2};

using M = AMemberAttributes;

AMemberAttributes Attrs(TEvaluationMoment moment) { return AMemberAttributes(M::Optional, moment, M::Normal); }

/// A folder whose hooks log their calls and answer as told: "pre" answers
/// for OnEvaluationMoment, "post" for ValidateValuesOfMoment, by moment.
class HookFolder : public VynFolder {
 public:
  // The log is borrowed, not owned, so it must outlive the folder.
  HookFolder(VynFolder* owner, const char* name, std::vector<std::string>* log)
      : VynFolder(owner, ACollectedStr(name), Attrs(M::NotDefinedDemand)), log_(log) {}
  bool OnEvaluationMoment(TEvaluationMoment moment) override {
    // The moment is logged as its number, which is why the expectations read 13 for RuntimeVar and
    // 7 for VelVar.
    log_->push_back("pre " + std::string(GetName().CStr()) + " " + std::to_string(moment));
    return preAnswer(moment);
  }
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override {
    log_->push_back("post " + std::string(GetName().CStr()) + " " + std::to_string(moment));
    return postAnswer(moment);
  }
  // By default neither hook reacts, so a folder left alone loses both registrations once an update
  // reaches the target.
  std::function<bool(TEvaluationMoment)> preAnswer = [](TEvaluationMoment) { return false; };
  std::function<bool(TEvaluationMoment)> postAnswer = [](TEvaluationMoment) { return false; };

 private:
  std::vector<std::string>* log_;
};

/// A defining expression that is ready at a fixed moment and logs each
/// evaluation with the moment it was asked for.
class LoggingExpr : public AExpression3Gen {
 public:
  LoggingExpr(const char* name, TEvaluationMoment moment, std::vector<std::string>* log)
      : AExpression3Gen(nullptr, nullptr, nullptr), name_(name), moment_(moment), log_(log) {}
  void Print(std::ostream&) const override {}
  // The moment passed in is ignored and the reason is left unfilled; the tests need only the fixed
  // answer.
  TEvaluationMoment GetEvaluationMoment(AEvalReason&, TEvaluationMoment) override { return moment_; }
  // Logs without producing a result, so the log shows when a value was asked for, not what it
  // computed.
  void Evaluate(TEvaluationMoment moment, bool, bool) override {
    log_->push_back("eval " + name_ + " " + std::to_string(moment));
  }
  // No dependencies are registered, so one value never pulls another and the log order is the
  // handler's own.
  void LookUpDependencies(VynValue*) override {}
  void CircularReferenceCheck(std::vector<VynValue*>&, bool, bool) override {}

 private:
  std::string name_;
  TEvaluationMoment moment_;
  std::vector<std::string>* log_;
};

class ExpressionHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The output mode is shared static state, which TearDown sets back to tagged so that later
    // tests do not inherit plain text.
    exprtest::SetUpMessages();
    VynFolder::RuntimeClass();
    VynFloat::RuntimeClass();
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  // A value of the folder at the moment; with an expression ready at ready.
  VynFloat* Value(VynFolder* folder, const char* name, TEvaluationMoment moment,
                  std::optional<TEvaluationMoment> ready = std::nullopt) {
    auto* value = new VynFloat(folder, ACollectedStr(name), Attrs(moment), kScalar);
    if (ready) {
      // SetExpression gets a raw pointer; the fixture's vector owns the expression and keeps it
      // alive for the whole test.
      expressions.push_back(std::make_unique<LoggingExpr>(name, *ready, &log));
      value->SetExpression(expressions.back().get());
    }
    // Runs after the expression is set, because the expression's ready moment decides how the
    // handler sorts the value.
    value->UpdateValidEvaluationMoment();
    return value;
  }
  // Empties the log as it returns it, so each check sees just the lines since the previous one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  // Members are destroyed in reverse order: root goes first, then the expressions, then the log,
  // so nothing root's tree points to here disappears before it.
  std::vector<std::string> log;
  std::vector<std::unique_ptr<LoggingExpr>> expressions;
  HookFolder root{nullptr, "Main", &log};
};

using Lines = std::vector<std::string>;

TEST_F(ExpressionHandlerTest, SingleMomentHandlerStepsItsTarget) {
  Value(&root, "v", M::RuntimeVar, M::RuntimeVar);
  Value(&root, "atStart", M::ModelSceneVar, M::ModelSceneVar);
  AExpressionHandler handler(M::RuntimeVar, &root, nullptr);
  // Without a previous handler the band is a single step: target 13 gives start 12, and the start
  // itself is not stepped.
  EXPECT_EQ(handler.GetStartMoment(), 12);
  handler.AttachToOwner();
  ASSERT_EQ(handler.GetEvaluatedValues().size(), 1u);
  EXPECT_EQ(handler.GetEvaluatedValues()[0]->GetName().Str(), "v");
  handler.Update();
  EXPECT_EQ(Take(), (Lines{"pre Main 13", "eval v 13", "post Main 13"}));
}

// A previous handler moves the start to 4, so the update steps through 5, 6 and 7.
TEST_F(ExpressionHandlerTest, BandWithPreviousHandlerEvaluatesEachValueOnce) {
  Value(&root, "early", M::TimeVar, M::TimeVar);
  Value(&root, "late", M::VelVar, M::VelVar);
  AExpressionHandler previous(M::DesignVar, &root, nullptr);
  AExpressionHandler handler(M::VelVar, &root, &previous);
  EXPECT_EQ(handler.GetStartMoment(), 4);
  // Answers true at 6 only; one reaction anywhere in the band is enough to keep the hook.
  root.preAnswer = [](TEvaluationMoment m) { return m == M::PosVar; };
  handler.AttachToOwner();
  handler.Update();
  // Both values are evaluated during step 5, between its two hooks, and are asked for the target
  // moment 7 even though one is ready earlier. Steps 6 and 7 run hooks alone.
  EXPECT_EQ(Take(), (Lines{"pre Main 5", "eval early 7", "eval late 7", "post Main 5", "pre Main 6", "post Main 6",
                           "pre Main 7", "post Main 7"}));
  // The post-hook never reacted and was dropped at the target; the pre-hook
  // reacted at 6 and stays.
  EXPECT_EQ(handler.GetPreHooks().size(), 1u);
  EXPECT_TRUE(handler.GetPostHooks().empty());
  handler.Update();
  EXPECT_EQ(Take(), (Lines{"pre Main 5", "eval early 7", "eval late 7", "pre Main 6", "pre Main 7"}));
}

TEST_F(ExpressionHandlerTest, ValuesSortIntoTheirLists) {
  Value(&root, "computed", M::RuntimeVar, M::RuntimeVar);
  Value(&root, "constant", M::RuntimeVar, M::Const);
  Value(&root, "plain", M::RuntimeVar);
  Value(&root, "outside", M::ConfigVar, M::ConfigVar);
  AExpressionHandler handler(M::RuntimeVar, &root, nullptr);
  // The start is exclusive: the value at ConfigVar itself lands in none of the three lists.
  handler.SetStartMoment(M::ConfigVar);
  handler.AttachToOwner();
  // The list depends on the expression: ready inside the band means evaluated, ready before it
  // means early, and no expression means plain.
  ASSERT_EQ(handler.GetEvaluatedValues().size(), 1u);
  ASSERT_EQ(handler.GetEarlyValues().size(), 1u);
  ASSERT_EQ(handler.GetPlainValues().size(), 1u);
  EXPECT_EQ(handler.GetEarlyValues()[0]->GetName().Str(), "constant");
  EXPECT_EQ(handler.GetPlainValues()[0]->GetName().Str(), "plain");
  // Attaching again registers nothing new; after Clear the lists are empty.
  handler.AttachToOwner();
  EXPECT_EQ(handler.GetEvaluatedValues().size(), 1u);
  EXPECT_EQ(handler.GetPreHooks().size(), 1u);
  handler.Clear();
  EXPECT_TRUE(handler.GetEvaluatedValues().empty());
  EXPECT_TRUE(handler.GetPreHooks().empty());
  EXPECT_TRUE(handler.GetPostHooks().empty());
}

// The root has no values of its own here, so no line for Main appears in the log.
TEST_F(ExpressionHandlerTest, OnlyFoldersWithOwnValuesBecomeHooks) {
  auto* a = new HookFolder(&root, "A", &log);
  auto* b = new HookFolder(&root, "B", &log);
  auto* c = new HookFolder(&root, "C", &log);
  Value(a, "x", M::RuntimeVar, M::RuntimeVar);
  Value(b, "y", M::RuntimeVar, M::RuntimeVar);
  Value(c, "z", M::RuntimeVar, M::RuntimeVar);
  // C's pre-hook is the only one that reacts, so it alone survives the update.
  c->preAnswer = [](TEvaluationMoment) { return true; };
  AExpressionHandler handler(M::RuntimeVar, &root, nullptr);
  handler.AttachToOwner();
  handler.Update();
  // A and B answer false at the target and are both dropped; C is not skipped.
  EXPECT_EQ(Take(), (Lines{"pre A 13", "pre B 13", "pre C 13", "eval x 13", "eval y 13", "eval z 13", "post A 13",
                           "post B 13", "post C 13"}));
  ASSERT_EQ(handler.GetPreHooks().size(), 1u);
  EXPECT_EQ(handler.GetPreHooks()[0], c);
  EXPECT_TRUE(handler.GetPostHooks().empty());
}

// An expression that is not ready by the target is still collected, but Update passes over it.
TEST_F(ExpressionHandlerTest, ValueReadyAfterTheTargetStaysUnevaluated) {
  VynFloat* late = Value(&root, "late", M::RuntimeVar, M::NotDefined);
  AExpressionHandler handler(M::RuntimeVar, &root, nullptr);
  handler.AttachToOwner();
  ASSERT_EQ(handler.GetEvaluatedValues().size(), 1u);
  handler.Update();
  EXPECT_EQ(Take(), (Lines{"pre Main 13", "post Main 13"}));
  EXPECT_FALSE(late->IsEvaluated());
  // A mark left set here would make a later evaluation look like a circular dependency.
  EXPECT_FALSE(late->IsBeingEvaluated());
}

// Keeps the list order, so comparing names also checks the order of collection.
std::vector<std::string> NamesOf(const std::vector<VynValue*>& values) {
  std::vector<std::string> names;
  for (const VynValue* value : values) names.emplace_back(value->GetName().Str());
  return names;
}

// A study-like owner whose tree holds a folder without own values and a
// reference to a folder outside it: emptied and filled again, the handler
// must find every value it found the first time.
TEST_F(ExpressionHandlerTest, RefillAfterClearCollectsTheSameValues) {
  auto* study = new HookFolder(&root, "Study", &log);
  auto* inner = new HookFolder(new HookFolder(study, "Outer", &log), "Inner", &log);
  auto* segment = new HookFolder(new HookFolder(&root, "Model", &log), "Seg", &log);
  Value(inner, "v", M::RuntimeVar, M::RuntimeVar);
  Value(segment, "w", M::RuntimeVar, M::RuntimeVar);
  (new VynRefObject(study, ACollectedStr("r"), Attrs(M::NotDefinedDemand), VynFolder::RuntimeClass()))
      ->SetTarget(segment);
  AExpressionHandler handler(M::RuntimeVar, study, nullptr);
  handler.AttachToOwner();
  ASSERT_EQ(NamesOf(handler.GetEvaluatedValues()), (Lines{"v", "w"}));
  // A copy, because Clear empties the handler's own list.
  const std::vector<VynFolder*> hooks = handler.GetPreHooks();
  // The second round starts from a refilled handler, so it also catches leftovers of the refill
  // itself.
  for (int round = 0; round < 2; ++round) {
    handler.Clear();
    handler.AttachToOwner();
    EXPECT_EQ(NamesOf(handler.GetEvaluatedValues()), (Lines{"v", "w"})) << "round " << round;
    EXPECT_EQ(handler.GetPreHooks(), hooks);
    EXPECT_EQ(handler.GetPostHooks(), hooks);
  }
  // Study and Outer hold no values directly, so only Inner and Seg are called.
  handler.Update();
  EXPECT_EQ(Take(), (Lines{"pre Inner 13", "pre Seg 13", "eval v 13", "eval w 13", "post Inner 13", "post Seg 13"}));
}

TEST_F(ExpressionHandlerTest, ClearKeepsTheMarksOfOtherHandlers) {
  auto* a = new HookFolder(&root, "A", &log);
  auto* b = new HookFolder(a, "B", &log);
  Value(&root, "x", M::RuntimeVar, M::RuntimeVar);
  Value(b, "y", M::RuntimeVar, M::RuntimeVar);
  AExpressionHandler whole(M::RuntimeVar, &root, nullptr);
  AExpressionHandler part(M::RuntimeVar, a, nullptr);
  whole.AttachToOwner();
  // Attaching second takes over the marks on A and B, while the root stays marked by the first
  // handler.
  part.AttachToOwner();
  // Must reset only marks that still name this handler: the root's goes to null, those on A and B
  // stay with the other one.
  whole.Clear();
  EXPECT_EQ(root.GetCurrentHandler(), nullptr);
  EXPECT_EQ(a->GetCurrentHandler(), &part);
  EXPECT_EQ(b->GetCurrentHandler(), &part);
  // The other handler is still full and still registered: attaching it
  // again adds nothing.
  part.AttachToOwner();
  EXPECT_EQ(NamesOf(part.GetEvaluatedValues()), (Lines{"y"}));
}

TEST_F(ExpressionHandlerTest, FolderUpdateAttachesOnFirstUse) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs(M::NotDefinedDemand));
  Value(&folder, "v", M::RuntimeVar, M::RuntimeVar);
  // No explicit attach: the folder's own handler fills itself on the first update, and the second
  // evaluates again without collecting the value twice.
  folder.UpdateExpressions();
  EXPECT_EQ(Take(), (Lines{"eval v 13"}));
  folder.UpdateExpressions();
  EXPECT_EQ(Take(), (Lines{"eval v 13"}));
  // Leaves the handler empty, yet the next update attaches afresh and finds the value again.
  folder.ResetExpressionHandler();
  EXPECT_TRUE(folder.GetExpressionHandler().GetEvaluatedValues().empty());
  folder.UpdateExpressions();
  EXPECT_EQ(Take(), (Lines{"eval v 13"}));
}

TEST(AEvalMoment, CatalogueWritesEveryNodeWithItsCodes) {
  std::ostringstream os;
  GetEvalMomentCatalogue().Write(os);
  // A code is the path of child numbers below the root, joined by dots: Runtime is child 2 of
  // Model, itself child 2, hence 2.2. The root's own code is empty, and a node comes before its
  // children.
  EXPECT_EQ(os.str(),
            "Osmira[]\nOsmira.System[0]\nOsmira.Workspace[1]\nOsmira.Model[2]\nOsmira.Model.Const[2.0]\n"
            "Osmira.Model.Config[2.1]\nOsmira.Model.Runtime[2.2]\nOsmira.nullptr[3]\n");
}

}  // namespace
