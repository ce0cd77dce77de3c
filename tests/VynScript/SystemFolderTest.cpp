/*
 * Checks how folders are searched, walked and extended: picks that list the system folders of an
 * owner, the configuration walk over nested system folders, the global scope's fixed identity, and
 * the naming of added references. Small helper classes make hidden work visible, one by counting
 * list refreshes and one by writing each visited folder to a shared string. Folders with an owner
 * enter that owner's member list, and picks, walks and name checks then read this list in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/PlaceholderClasses.h"
#include "VynScript/SystemFolder.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Make;

using SystemPick = VynPick<VynSystemFolder, VynPick_PickPolicy<VynSystemFolder>>;
using SystemPickOnce = VynPick<VynSystemFolder, VynPickOnce_PickPolicy<VynSystemFolder>>;

/// Counts its refreshes.
template <class Base>
class CountingPick : public Base {
 public:
  using Base::Base;
  // Counts first and then forwards, so the base still fills the list that GetAt reads. A refresh
  // made inside the base constructor would go uncounted, since virtual calls there don't reach
  // this class.
  void Refresh() override {
    ++refreshes;
    Base::Refresh();
  }
  int refreshes = 0;
};

// The target must not be null, because its runtime class is read to build the reference.
VynRefObject* MakeRef(VynFolder* owner, const char* name, VynObject* target) {
  auto* ref = new VynRefObject(owner, ACollectedStr(name), objtest::Attrs(), target->GetRuntimeClass());
  // The constructor was given the class of the target; this stamps the reference object itself as
  // a VynRefObject.
  ref->SetRuntimeClass(VynRefObject::RuntimeClass());
  ref->SetTarget(target);
  return ref;
}

std::vector<std::string> NamesOf(SystemPick* pick) {
  std::vector<std::string> names;
  for (size_t i = 0; i < pick->Size(); ++i) names.emplace_back(pick->GetAt(i)->GetName().Str());
  return names;
}

TEST(VynPickTest, PlainPolicyListsEveryOccurrencePickOnceListsEachObjectOnce) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  // B is no system folder and drops out, while C resolves to its target. The plain pick therefore
  // reads A, A and the other one just A.
  auto* a = Make<VynSystemFolder>(&owner, "A");
  Make<VynFolder>(&owner, "B");
  MakeRef(&owner, "C", a);
  auto* plain = new SystemPick(&owner);
  auto* once = new SystemPickOnce(&owner);
  ASSERT_EQ(plain->Size(), 2u);
  EXPECT_EQ(plain->GetAt(0), a);
  EXPECT_EQ(plain->GetAt(1), a);
  ASSERT_EQ(once->Size(), 1u);
  EXPECT_EQ(once->GetAt(0), a);
  // Index 1 equals the size, the first position past the end, and must throw instead of reading
  // on.
  EXPECT_THROW(once->GetAt(1), std::out_of_range);
  // Refreshing again without a change keeps the list.
  once->Refresh();
  once->Refresh();
  EXPECT_EQ(once->Size(), 1u);
}

TEST(VynPickTest, RefreshesOnlyAfterTheOwnerChanged) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  Make<VynSystemFolder>(&owner, "A");
  auto* pick = new CountingPick<SystemPick>(&owner);
  pick->GetAt(0);
  pick->GetAt(0);
  // The first GetAt fills the list and the second finds the owner unchanged. Adding B below makes
  // the list stale, so the next read brings the count to 2 and the one after it leaves it there.
  EXPECT_EQ(pick->refreshes, 1);
  Make<VynSystemFolder>(&owner, "B");
  EXPECT_EQ(pick->GetAt(1)->GetName().Str(), "B");
  pick->GetAt(1);
  EXPECT_EQ(pick->refreshes, 2);
}

TEST(VynPickTest, IndexOfComparesWholeNames) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  Make<VynSystemFolder>(&owner, "Seg1");
  Make<VynSystemFolder>(&owner, "Seg");
  Make<VynSystemFolder>(&owner, "Seg");
  auto* pick = new SystemPick(&owner);
  // Seg1 comes first on purpose: a prefix match would return 0. Of the two members named Seg, at 1
  // and 2, the first one wins.
  EXPECT_EQ(pick->IndexOf("Seg"), 1);
  EXPECT_EQ(pick->IndexOf("Se"), -1);
  EXPECT_EQ(pick->IndexOf("Seg2"), -1);
  EXPECT_EQ(NamesOf(pick), (std::vector<std::string>{"Seg1", "Seg", "Seg"}));
}

/// A System folder that records where Prepare and ConfigureSystemFolder ran.
class RecordingFolder : public VynSystemFolder {
 public:
  RecordingFolder(VynFolder* owner, const char* name, std::string* log)
      : VynSystemFolder(owner, ACollectedStr(name), objtest::Attrs()), log_(log) {
    // This test class has no runtime class record of its own, so it takes that of the system
    // folder.
    SetRuntimeClass(VynSystemFolder::RuntimeClass());
  }
  void Prepare() override { *log_ += "p:" + std::string(GetName().Str()) + " "; }
  void ConfigureSystemFolder() override {
    *log_ += "c:" + std::string(GetName().Str()) + " ";
    // The base call walks into the sub folders, so the entry has to be written before it for
    // parents to appear ahead of their children.
    VynSystemFolder::ConfigureSystemFolder();
  }

 private:
  std::string* log_;
};

TEST(VynSystemFolderTest, ConfigurationVisitsSystemSubFoldersDepthFirstOnce) {
  std::string log;
  // The log is declared before the root and so outlives the folders that keep its address.
  RecordingFolder root(nullptr, "Root", &log);
  auto* a = new RecordingFolder(&root, "A", &log);
  new RecordingFolder(a, "A1", &log);
  new RecordingFolder(a, "A2", &log);
  auto* plain = Make<VynFolder>(&root, "Plain");
  new RecordingFolder(plain, "Hidden", &log);
  new RecordingFolder(&root, "B", &log);
  MakeRef(&root, "RefToA", a);
  root.ConfigureSystemFolder();
  // Each sub folder is prepared just before it is configured, while the starting folder is only
  // configured. Hidden is absent because its owner is no system folder, and RefToA brings no
  // second visit to A.
  EXPECT_EQ(log, "c:Root p:A c:A p:A1 c:A1 p:A2 c:A2 p:B c:B ");
  log.clear();
  root.PrepareTree();
  // Unlike the configuration walk, PrepareTree includes the folder it is called on.
  EXPECT_EQ(log, "p:Root p:A p:A1 p:A2 p:B ");
}

TEST(VynGlobalBaseTest, IsTheOwnerlessGlobalScopeWithAPathFolder) {
  VynFolder other(nullptr, ACollectedStr("Other"), objtest::Attrs());
  // Owner, name and the Denied rule are passed in only to show that none of them takes effect.
  VynGlobalBase global(&other, ACollectedStr("Ignored"), objtest::Attrs(AMemberAttributes::Denied));
  EXPECT_EQ(global.GetName().Str(), "Global");
  EXPECT_EQ(global.GetOwner(), nullptr);
  EXPECT_EQ(other.GetMemberCount(), 0u);
  EXPECT_EQ(global.GetMemberAttributes().GetInitialisation(), AMemberAttributes::Obligatory);
  EXPECT_EQ(global.GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
  ASSERT_EQ(global.GetMemberCount(), 1u);
  VynFolder* path = global.GetPathFolder();
  EXPECT_EQ(global.GetMembers()[0], path);
  EXPECT_EQ(path->GetName().Str(), "Path");
  EXPECT_EQ(path->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
  EXPECT_EQ(path->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
  EXPECT_EQ(global.GetEnumStatePick()->Size(), 0u);
  EXPECT_EQ(global.GetFunctionPick()->Size(), 0u);
}

struct ReferenceNameCase {
  std::vector<const char*> existing;
  const char* givenName;
  const char* expected;
};

TEST(AddReferenceMemberTest, NamesAreMadeUnique) {
  // A null given name falls back to the target's name. A taken name gets the first free suffix
  // counted from 0: with Pelvis and Pelvis_0 present the result is Pelvis_1. Ref_0 standing before
  // Ref shows that member order doesn't matter.
  const ReferenceNameCase cases[] = {
      {{}, nullptr, "Pelvis"},
      {{"Pelvis", "Pelvis_0"}, nullptr, "Pelvis_1"},
      {{"Ref_0", "Ref"}, "Ref", "Ref_1"},
      {{"Other"}, "Ref", "Ref"},
  };
  for (const ReferenceNameCase& c : cases) {
    VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
    // The target lives in another folder, so its own name takes up none in the folder under test.
    auto* target = Make<VynFolder>(&owner, "Pelvis");
    VynFolder folder(nullptr, ACollectedStr("Folder"), objtest::Attrs());
    for (const char* name : c.existing) Make<VynFolder>(&folder, name);
    ASSERT_TRUE(AddReferenceMember(target, &folder, false, c.givenName));
    auto* ref = folder.GetMembers().back();
    EXPECT_EQ(ref->GetName().Str(), c.expected);
    EXPECT_TRUE(ref->IsRefObject());
    EXPECT_EQ(ref->GetReferenceTarget(), target);
    EXPECT_EQ(ref->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
  }
}

TEST(AddReferenceMemberTest, SecondReferenceToTheSameTargetOnlyWithDuplicates) {
  VynFolder owner(nullptr, ACollectedStr("Owner"), objtest::Attrs());
  auto* target = Make<VynFolder>(&owner, "Seg");
  VynFolder folder(nullptr, ACollectedStr("Folder"), objtest::Attrs());
  EXPECT_TRUE(AddReferenceMember(target, &folder, false));
  // A refusal returns false and leaves the member count at 1.
  EXPECT_FALSE(AddReferenceMember(target, &folder, false));
  EXPECT_EQ(folder.GetMemberCount(), 1u);
  EXPECT_TRUE(AddReferenceMember(target, &folder, true));
  // Allowing duplicates doesn't allow equal names: Seg is taken, so the second reference becomes
  // Seg_0.
  EXPECT_EQ(folder.GetMembers().back()->GetName().Str(), "Seg_0");
}

}  // namespace
