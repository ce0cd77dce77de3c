/*
 * Tests references to folders: how linking turns a declaration into a target, which messages it
 * gives, and how name lookups pass through to the target afterwards. The fixture builds a main and
 * a global tree with one declared reference, ref; a test sets the bound field of a scope to choose
 * what the declaration resolves to, links, and then looks at the target. Link reduces the outcome
 * to one string, so that thrown and printed messages can be compared in the same way.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/ScriptMessages.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "base/UsrMsg.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;
using objtest::FakeElement;
using objtest::FakeScope;
using objtest::InstalledRoots;
using objtest::Make;

// Main { Seg { x }, Doc (a VynDoc), v (value), Ref (declared at model.vyn 20) }
// Global { G }
class ReferenceLinking : public testing::Test {
 protected:
  void SetUp() override {
    RegisterScriptMessageClasses([](MessageClass* (*)()) {});
    AUsrIO::SetMessageOutputMode(ATex::kModePlain);
    ref->SetDeclarationScope(&scope, &definition, 0);
  }
  void TearDown() override { AUsrIO::SetMessageOutputMode(ATex::kModeTagged); }

  VynRefObject* MakeRef(const char* name, const VynRuntimeClass* declaredClass) {
    return VynRefObject::CreateForClass(&main, ACollectedStr(name), Attrs(), declaredClass);
  }

  // What linking did: "thrown: <header>", "printed: <header>" or "".
  std::string Link(VynRefObject* reference, bool flag = false) {
    // Only one capture of stdout can be open at a time, so both ways out of this function must end
    // it. When a message is thrown, text captured until then is dropped.
    testing::internal::CaptureStdout();
    try {
      reference->DoLoad_LinkIds(flag);
    } catch (const AUsrIO::AStdUsrMsg& message) {
      testing::internal::GetCapturedStdout();
      std::ostringstream os;
      message.WriteHeader(os, ATex::kModePlain, 0);
      return "thrown: " + os.str();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    return printed.empty() ? "" : "printed: " + printed;
  }

  VynFolder main{nullptr, ACollectedStr("Main"), Attrs()};
  VynFolder global{nullptr, ACollectedStr("Global"), Attrs()};
  // Linking tells a global object from one of the model, so both roots have to be installed before
  // a reference is linked.
  InstalledRoots roots{&main, &global};
  VynFolder* seg = Make<VynFolder>(&main, "Seg");
  VynValue* x = Make<VynValue>(seg, "x");
  VynDoc* doc = Make<VynDoc>(&main, "Doc");
  VynValue* v = Make<VynValue>(&main, "v");
  VynFolder* g = Make<VynFolder>(&global, "G");
  // MakeRef hangs the new reference below main, so this member must be declared after main.
  VynRefObject* ref = MakeRef("Ref", VynFolder::RuntimeClass());
  AToken token{261, "Ref", &ACollectedStr::Get("model.vyn"), 20};
  AToken expression{262, "1", &ACollectedStr::Get("model.vyn"), 21};
  FakeElement definition{&token};
  FakeScope scope;
};

TEST_F(ReferenceLinking, UnlinkedReferenceFindsNothing) {
  EXPECT_TRUE(ref->IsRefObject());
  EXPECT_FALSE(ref->IsRealObject());
  EXPECT_EQ(ref->GetTarget(), nullptr);
  EXPECT_EQ(ref->GetReferenceTarget(), nullptr);
  EXPECT_EQ(ref->FindObject("x"), nullptr);
  EXPECT_EQ(ref->FindMember("x", 1), nullptr);
  // The number is the length of the name in characters. The leading dot sends the search to the
  // owner, main, which works even though the reference has no target.
  EXPECT_EQ(ref->FindMember(".v", 2), v);  // the owner still answers
}

TEST_F(ReferenceLinking, LinksToTheObjectItsInitialiserResolvedTo) {
  scope.bound = seg;
  EXPECT_EQ(Link(ref), "");
  EXPECT_EQ(ref->GetTarget(), seg);
  EXPECT_EQ(ref->GetReferenceTarget(), seg);
  EXPECT_EQ(ref->FindObject("x"), x);
  // A path from the root goes through the reference as if it were a folder: Ref leads to Seg, and
  // x is found there.
  EXPECT_EQ(main.FindMember("Ref.x", 5), x);
}

TEST_F(ReferenceLinking, ReferenceOfABaseClassAcceptsADerivedTarget) {
  scope.bound = doc;
  EXPECT_EQ(Link(ref), "");
  EXPECT_EQ(ref->GetTarget(), doc);
}

TEST_F(ReferenceLinking, CodeMadeOrFlaggedLinksAreLeftAlone) {
  scope.bound = seg;
  // With the flag set, linking returns without a target although the scope has an object ready.
  EXPECT_EQ(Link(ref, true), "");
  EXPECT_EQ(ref->GetTarget(), nullptr);
  // This reference never gets a declaration scope, so there is nothing to link, and that is no
  // error.
  VynRefObject* made = MakeRef("Made", VynFolder::RuntimeClass());
  EXPECT_EQ(Link(made), "");
  EXPECT_EQ(made->GetTarget(), nullptr);
}

TEST_F(ReferenceLinking, TheFiveLinkingMessages) {
  // The target column shows how far linking got. An unresolved name or a non-folder leaves it
  // null. A wrong class is only printed and linking goes on to set the target. The global object
  // and the assigned expression are refused by a throw, but after the target was set.
  struct Case {
    const char* name;
    VynObject* bound;
    const VynRuntimeClass* declaredClass;
    bool assignsExpression;
    std::string outcome;
    VynObject* target;
  };
  const std::string at = "ERROR(SCR.PRS";
  const Case cases[] = {
      {"unresolved", nullptr, VynFolder::RuntimeClass(), false,
       "thrown: " + at + "9) :   model.vyn(20)  :   'Ref'  :  Unresolved object\n", nullptr},
      {"not a folder", v, VynFolder::RuntimeClass(), false,
       "thrown: " + at +
           "16) :   model.vyn(20)  :   'Ref'  :  Reference to non-folder object. 'v' is of class "
           "'VynValue'\n",
       nullptr},
      {"wrong class", seg, VynDoc::RuntimeClass(), false,
       "printed: " + at +
           "17) :   model.vyn(20)  :   'Ref'  :  Reference of class 'VynDoc' cannot refer to an "
           "object of class 'VynFolder'\n",
       seg},
      {"global", g, VynFolder::RuntimeClass(), false,
       "thrown: " + at + "21) :   model.vyn(20)  :   G : Illegal use of a global object\n", g},
      {"assigned expression", seg, VynFolder::RuntimeClass(), true,
       "thrown: " + at +
           "14) :   model.vyn(21)  :   '1'  :  Expression assignments are not allowed for VynFolder "
           "objects\n",
       seg},
  };
  for (const Case& c : cases) {
    VynRefObject* reference = MakeRef(c.name, c.declaredClass);
    FakeScope declaration;
    declaration.bound = c.bound;
    declaration.assignsExpression = c.assignsExpression;
    declaration.expressionToken = &expression;
    reference->SetDeclarationScope(&declaration, &definition, 0);
    EXPECT_EQ(Link(reference), c.outcome) << c.name;
    EXPECT_EQ(reference->GetTarget(), c.target) << c.name;
    // The expression links its own names first, with flag 0.
    EXPECT_EQ(declaration.linkFlags, c.assignsExpression ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << c.name;
  }
}

TEST_F(ReferenceLinking, FoldersLinkTheirMembers) {
  scope.bound = seg;
  // Linking the root is enough: main passes the call on to its members and so reaches ref.
  main.DoLoad_LinkIds(false);
  EXPECT_EQ(ref->GetTarget(), seg);
}

TEST_F(ReferenceLinking, FolderRefusesAnAssignedExpression) {
  FakeScope folderScope;
  folderScope.assignsExpression = true;
  folderScope.expressionToken = &expression;
  seg->SetDeclarationScope(&folderScope, nullptr, 0);
  // Captured to keep printed message text out of the test's output; the exception and the link
  // flags are what count.
  testing::internal::CaptureStdout();
  EXPECT_THROW(seg->DoLoad_LinkIds(false), AUsrIO::AStdUsrMsg);
  testing::internal::GetCapturedStdout();
  // The expression's names were linked, with flag 0, before the folder refused the assignment.
  EXPECT_EQ(folderScope.linkFlags, std::vector<int32_t>{0});
}

TEST_F(ReferenceLinking, SetTargetTakesFoldersOnly) {
  ref->SetTarget(seg);
  EXPECT_EQ(ref->GetTarget(), seg);
  // A value is no folder, so the earlier target seg is replaced by null and not kept.
  ref->SetTarget(v);
  EXPECT_EQ(ref->GetTarget(), nullptr);
  EXPECT_TRUE(ref->GetRedirection().has_value());  // linked, to nothing
  EXPECT_EQ(ref->FindObject("x"), nullptr);
}

TEST_F(ReferenceLinking, LookupsThroughTheReferenceActOnTheTarget) {
  ref->SetTarget(seg);
  std::vector<VynObject*> found;
  ref->CollectObjects(found, "*");
  main.CollectObjectsByName(found, "Ref.?");
  // Both calls append to the same list without clearing it: x comes once from the target's members
  // and once from the pattern below Ref.
  EXPECT_EQ(found, (std::vector<VynObject*>{x, x}));
  EXPECT_EQ(ref->FindMember("Main.v", 6), v);  // handed to the target unchanged
  // This lookup is not redirected, so the target's x stays invisible to it.
  EXPECT_EQ(ref->FindMemberByName(ACollectedStr("x")), nullptr);
}

}  // namespace
