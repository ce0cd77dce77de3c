/*
 * Checks the order in which the load steps walk a folder tree and which objects they reach. Fake
 * values and folders append to one shared list when they are called, and the tests compare that
 * list with the expected sequence. The remaining tests look at attributes and handler pointers
 * after a recursive change, above all whether the starting folder itself is included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/FolderLoadSteps.h"
#include "VynScript/MemberAttributes.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;

// Shared by the fakes of all tests in the process, so a test that reads it must clear it first.
std::vector<std::string> g_order;

// A value that notes its evaluation.
class NotedValue : public VynValue {
 public:
  NotedValue(VynFolder* owner, const char* name) : VynValue(owner, ACollectedStr(name), Attrs()) {}
  void Evaluate(TEvaluationMoment, bool) override { g_order.emplace_back(GetName().CStr()); }
};

// A folder that notes the hooks the walks call.
class NotedFolder : public VynFolder {
 public:
  NotedFolder(VynFolder* owner, const char* name) : VynFolder(owner, ACollectedStr(name), Attrs()) {}
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override { return Note("start", moment); }
  bool OnEvaluationMoment(TEvaluationMoment moment) override { return Note("step", moment); }
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override { return Note("end", moment); }

 private:
  // The hooks return false, and the walks must still go on to the remaining folders.
  bool Note(const char* hook, TEvaluationMoment moment) {
    g_order.push_back(std::string(hook) + " " + GetName().CStr() + " " + std::to_string(moment));
    return false;
  }
};

TEST(FolderLoadSteps, EvaluatesTheTreeDepthFirstInMemberOrder) {
  g_order.clear();
  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  // The constructor enters the new object in its owner's member list, so the pointer need not be
  // kept, and the order of these lines is the member order.
  new NotedValue(&root, "x");
  auto* f = new VynFolder(&root, ACollectedStr("F"), Attrs());
  new NotedValue(f, "y");
  new NotedValue(f, "z");
  new NotedValue(&root, "w");
  EvaluateExpressionsOfTree(&root, AMemberAttributes::DesignVar, true);
  // "w" comes last although it belongs to the root directly: F is walked through at its own place
  // in the list, before the members after it.
  EXPECT_EQ(g_order, (std::vector<std::string>{"x", "y", "z", "w"}));
}

TEST(FolderLoadSteps, WalksVisitEachFolderBeforeItsMemberFolders) {
  g_order.clear();
  NotedFolder root(nullptr, "R");
  auto* a = new NotedFolder(&root, "A");
  new NotedFolder(a, "A1");
  new NotedValue(&root, "v");
  new NotedFolder(&root, "B");
  BeginEvaluateExpressions(root, AMemberAttributes::ConfigVar);
  StepEvaluateExpressions(root, AMemberAttributes::DesignVar);
  EndEvaluateExpressions(root, AMemberAttributes::TimeVar);
  // The number is the enumerator of the moment: 3 for ConfigVar, 4 for DesignVar and 5 for
  // TimeVar. "v" leaves no entry, so these walks call hooks on folders and do not evaluate values.
  EXPECT_EQ(g_order,
            (std::vector<std::string>{"start R 3", "start A 3", "start A1 3", "start B 3", "step R 4", "step A 4",
                                      "step A1 4", "step B 4", "end R 5", "end A 5", "end A1 5", "end B 5"}));
}

TEST(FolderLoadSteps, AppearanceReachesTheFolderButInitialisationOnlyItsMembers) {
  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  auto* inner = new VynFolder(&root, ACollectedStr("I"), Attrs());
  auto* value = new NotedValue(inner, "v");
  SetInitialisationRecursive(root, AMemberAttributes::Denied);
  // The starting folder keeps the setting it was built with; the change begins with its members
  // and goes on down to the value in the inner folder.
  EXPECT_EQ(root.GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
  EXPECT_EQ(inner->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
  EXPECT_EQ(value->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
  SetAppearanceRecursive(root, "use J");
  for (const VynObject* o : std::vector<const VynObject*>{&root, inner, value}) {
    // One call sets both things: the text becomes the description and the object is marked as
    // deprecated.
    EXPECT_EQ(o->GetMemberAttributes().GetAppearance(), AMemberAttributes::Deprecated);
    EXPECT_EQ(o->GetMemberAttributes().GetDescription(), "use J");
  }
}

TEST(FolderLoadSteps, ForgettingTheHandlerClearsTheWholeTree) {
  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  auto* inner = new VynFolder(&root, ACollectedStr("I"), Attrs());
  root.SetCurrentHandler(&root.GetExpressionHandler());
  // Both folders point to the root's own handler, so clearing the root alone would leave a pointer
  // behind in the inner folder.
  inner->SetCurrentHandler(&root.GetExpressionHandler());
  ForgetExpressionHandler(root);
  EXPECT_EQ(root.GetCurrentHandler(), nullptr);
  EXPECT_EQ(inner->GetCurrentHandler(), nullptr);
}

}  // namespace
