#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "VynScript/VynFolder.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::InstalledRoots;
using objtest::Make;

// Main
//   Model { Seg { x (value) }, Ref -> Seg, v (value), Loose (unlinked reference) }
//   MainX { }, MainXY { }
//   A { B { } }
//   S { Seg1, Seg, Sag, Sg }
//   Dup (folder), Dup (value)
struct LookupTree {
  VynFolder main{nullptr, ACollectedStr("Main"), objtest::Attrs()};
  InstalledRoots roots{&main, nullptr};
  VynFolder* model = Make<VynFolder>(&main, "Model");
  VynFolder* seg = Make<VynFolder>(model, "Seg");
  VynValue* x = Make<VynValue>(seg, "x");
  VynRefObject* ref = MakeReference(model, "Ref", seg);
  VynValue* v = Make<VynValue>(model, "v");
  VynRefObject* loose = MakeReference(model, "Loose", nullptr);
  VynFolder* mainX = Make<VynFolder>(&main, "MainX");
  VynFolder* mainXY = Make<VynFolder>(&main, "MainXY");
  VynFolder* a = Make<VynFolder>(&main, "A");
  VynFolder* b = Make<VynFolder>(a, "B");
  VynFolder* s = Make<VynFolder>(&main, "S");
  VynFolder* seg1 = Make<VynFolder>(s, "Seg1");
  VynFolder* sSeg = Make<VynFolder>(s, "Seg");
  VynFolder* sag = Make<VynFolder>(s, "Sag");
  VynFolder* sg = Make<VynFolder>(s, "Sg");
  VynFolder* dup = Make<VynFolder>(&main, "Dup");
  VynValue* dupValue = Make<VynValue>(&main, "Dup");

  static VynRefObject* MakeReference(VynFolder* owner, const char* name, VynFolder* target) {
    VynRefObject* reference =
        VynRefObject::CreateForClass(owner, ACollectedStr(name), objtest::Attrs(), VynFolder::RuntimeClass());
    if (target) reference->SetTarget(target);
    return reference;
  }
};

class FolderLookup : public testing::Test {
 protected:
  LookupTree t;
};

TEST_F(FolderLookup, FindMemberFollowsDotsMainAndReferences) {
  struct Case {
    const VynFolder* start;
    const char* path;
    const VynObject* expected;
  };
  const Case cases[] = {
      {t.model, "Seg", t.seg},           {t.seg, ".Ref", t.ref},       // one dot: a member of the owner
      {t.seg, "..MainX", t.mainX},                                     // two dots: the owner's owner
      {&t.main, ".Model", nullptr},                                    // no owner to go up to
      {t.seg, "Main", &t.main},          {t.seg, "Main x", &t.main},   // "Main" ended by a blank
      {t.seg, "Main.A.B", t.b},          {&t.main, "MainX", t.mainX},  // not the root: no "." after "Main"
      {&t.main, "Model.Seg.x", t.x},     {t.model, "Ref.x", t.x},      // through the reference to its target
      {t.model, "Loose.x", nullptr},                                   // an unlinked reference leads nowhere
      {t.model, "v.y", nullptr},                                       // a value has no members
      {t.model, "Seg.nothing", nullptr}, {&t.main, "Dup", t.dup},      // the first of two members of one name
  };
  for (const Case& c : cases) EXPECT_EQ(c.start->FindMember(c.path, std::strlen(c.path)), c.expected) << c.path;
}

TEST_F(FolderLookup, FindMemberUsesOnlyTheGivenLength) {
  EXPECT_EQ(t.main.FindMember("Model.Seg.x", 9), t.seg);
  EXPECT_EQ(t.main.FindMember("Main.Model", 4), &t.main);
}

TEST_F(FolderLookup, MainNeedsAnInstalledRoot) {
  SetScriptTreeRoots(nullptr);
  EXPECT_EQ(t.seg->FindMember("Main", 4), nullptr);
  EXPECT_EQ(t.seg->FindMember("Main.A", 6), nullptr);
}

TEST_F(FolderLookup, FindObjectFromEveryKindOfObject) {
  struct Case {
    const VynObject* start;
    const char* path;
    const VynObject* expected;
  };
  const Case cases[] = {
      {t.x, ".x", t.x},                               // a sibling: the member of the owner
      {t.x, "..Ref", t.ref},    {t.x, "x", nullptr},  // a value does not resolve member paths
      {&t.main, ".A", nullptr},                       // a tree root has no owner
      {t.ref, "x", t.x},                              // a reference resolves in its target
      {t.ref, ".v", t.v},                             // and goes up from its own owner
      {t.loose, "x", nullptr},  {t.model, "Ref.x", t.x}, {t.b, "..S.Sag", t.sag},
  };
  for (const Case& c : cases) EXPECT_EQ(c.start->FindObject(c.path), c.expected) << c.path;
}

TEST_F(FolderLookup, DirectAndRecursiveNameLookups) {
  EXPECT_EQ(t.main.FindMemberByName(ACollectedStr("Dup")), t.dup);
  EXPECT_EQ(t.main.FindMemberByName(ACollectedStr("Seg")), nullptr);
  // Depth first: Model.Seg comes before the direct member S.Seg.
  EXPECT_EQ(t.main.FindMemberRecursive(ACollectedStr("Seg")), t.seg);
  EXPECT_EQ(t.main.FindMemberRecursive(ACollectedStr("Sag")), t.sag);
  // The search never crosses a reference.
  EXPECT_EQ(t.ref->FindMemberRecursive(ACollectedStr("x")), nullptr);
  EXPECT_EQ(t.main.IndexOfMember("Dup"), 5);
  EXPECT_EQ(t.main.IndexOfMember("Dup.x"), -1);
  EXPECT_EQ(t.main.IndexOfMember("Nothing"), -1);
  EXPECT_EQ(t.main.IndexOfMember("MainXY", 5), 1);
}

TEST_F(FolderLookup, NamePathsStopAtReferencesUnlessTheyMayCross) {
  const std::deque<std::string> path = {"Model", "Ref", "x"};
  EXPECT_EQ(t.main.FindMemberByPath(path.begin(), path.end()), nullptr);
  EXPECT_EQ(t.main.FindMemberByPathThroughRefs(path.begin(), path.end()), t.x);
  const std::deque<std::string> direct = {"Model", "Seg", "x"};
  EXPECT_EQ(t.main.FindMemberByPath(direct.begin(), direct.end()), t.x);
  const std::deque<std::string> throughValue = {"Model", "v", "x"};
  EXPECT_EQ(t.main.FindMemberByPathThroughRefs(throughValue.begin(), throughValue.end()), nullptr);
  EXPECT_EQ(t.loose->FindMemberByPathThroughRefs(direct.begin() + 2, direct.end()), nullptr);
}

std::vector<std::string> Names(const std::vector<VynObject*>& objects) {
  std::vector<std::string> names;
  for (const VynObject* o : objects) names.emplace_back(o->GetName().Str());
  return names;
}

TEST_F(FolderLookup, WildcardCollectionsInMemberOrder) {
  using List = std::vector<std::string>;
  struct Case {
    const VynFolder* start;
    const char* pattern;
    List expected;
  };
  const Case cases[] = {
      {t.s, "Seg*", {"Seg1"}},  // "*" needs at least one character
      {t.s, "S?g", {"Seg", "Sag"}},
      {t.s, "S*g", {"Seg", "Sag", "Sg"}},
      {t.s, "*", {"Seg1", "Seg", "Sag", "Sg"}},
      {t.s, "seg", {}},  // case-sensitive
      {&t.main, "A.*", {"B"}},
      {t.s, "Main.A.*", {"B"}},
      {t.s, "Main", {"Main"}},
      {&t.main, "Main*", {"MainX", "MainXY"}},  // only "Main." and "Main" start at the root
      {&t.main, "MainX*", {"MainXY"}},
      {&t.main, "Model.Ref.*", {"x"}},
      {t.model, "*.x", {"x", "x"}},  // through Seg and through Ref
      {t.model, "v.*", {}},
      {t.model, "Loose.*", {}},
  };
  for (const Case& c : cases) {
    std::vector<VynObject*> found;
    c.start->CollectObjectsByName(found, c.pattern);
    EXPECT_EQ(Names(found), c.expected) << c.pattern;
  }
}

TEST_F(FolderLookup, CollectObjectsGoesUpAndThroughReferences) {
  std::vector<VynObject*> found;
  t.seg->CollectObjects(found, "..S.S?g");
  t.ref->CollectObjects(found, "*");
  t.x->CollectObjects(found, "*");  // a value collects nothing
  t.main.CollectObjects(found, ".*");
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Seg", "Sag", "x"}));
}

TEST_F(FolderLookup, RecursiveCollectionStopsAtTheMaximumDepth) {
  struct Case {
    int32_t maximumDepth;
    size_t count;
  };
  // "x" lies two levels down; "Seg" at levels 1 (S.Seg) and 2 (Model.Seg).
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {-1, 1}};
  for (const Case& c : cases) {
    std::vector<VynObject*> found;
    t.main.CollectObjectsRecursive(found, "x", c.maximumDepth, 0);
    EXPECT_EQ(found.size(), c.count) << c.maximumDepth;
  }
  std::vector<VynObject*> segs;
  t.main.CollectObjectsRecursive(segs, "Seg", -1, 0);
  EXPECT_EQ(segs, (std::vector<VynObject*>{t.seg, t.sSeg}));
  // "Main.A" from every folder of the tree: once per folder visited.
  std::vector<VynObject*> rooted;
  t.a->CollectObjectsRecursive(rooted, "Main.A", -1, 0);
  EXPECT_EQ(rooted, (std::vector<VynObject*>{t.a, t.a}));
}

// A large folder answers from its index; the answers must equal those of
// the member list whatever happened to the list.
TEST(FolderIndex, LargeFolderAnswersLikeItsMemberList) {
  VynFolder big(nullptr, ACollectedStr("Big"), objtest::Attrs());
  std::vector<VynFolder*> made;
  for (int i = 0; i < 100; ++i) made.push_back(Make<VynFolder>(&big, ("m" + std::to_string(i)).c_str()));
  VynFolder* lateTwin = Make<VynFolder>(&big, "m5");
  EXPECT_EQ(big.FindMemberByName(ACollectedStr("m5")), made[5]);
  EXPECT_EQ(big.FindMember("m99", 3), made[99]);

  delete made[5];  // the later member of that name takes its place
  EXPECT_EQ(big.FindMemberByName(ACollectedStr("m5")), lateTwin);
  delete made[7];
  EXPECT_EQ(big.FindMember("m7", 2), nullptr);
  EXPECT_EQ(big.FindMember("m8", 2), made[8]);

  VynFolder* added = Make<VynFolder>(&big, "late");
  EXPECT_EQ(big.FindMember("late", 4), added);

  // A replaced entry is what lookups see, also when it is written after a lookup.
  VynObject*& entry = big.GetMemberAt(0);
  VynObject* first = entry;
  entry = added;
  EXPECT_EQ(big.FindMember("m0", 2), nullptr);
  entry = first;
  EXPECT_EQ(big.FindMember("m0", 2), made[0]);
}

// The index grows through several sizes while members of repeated names
// come and go; each answer must be the first member of that name in the
// list, as a scan of the list finds it.
TEST(FolderIndex, GrowingFolderWithRepeatedNamesAnswersLikeAScan) {
  VynFolder big(nullptr, ACollectedStr("Big"), objtest::Attrs());
  auto scan = [&](const std::string& name) -> VynObject* {
    for (VynObject* member : big.GetMembers())
      if (member->GetName().Str() == name) return member;
    return nullptr;
  };
  auto expectLikeScan = [&](const char* when) {
    for (int k = 0; k < 1300; ++k) {  // names 1000 to 1299 are never made
      const std::string name = "n" + std::to_string(k);
      ASSERT_EQ(big.FindMember(name.c_str(), name.size()), scan(name)) << when << ": " << name;
      ASSERT_EQ(big.FindMemberByName(ACollectedStr(name.c_str())), scan(name)) << when << ": " << name;
    }
  };
  std::vector<VynFolder*> made;
  for (int i = 0; i < 2500; ++i) {
    made.push_back(Make<VynFolder>(&big, ("n" + std::to_string(i % 1000)).c_str()));
    // A look-up now and then catches the index up in steps of every size.
    if (i % 97 == 0) EXPECT_EQ(big.FindMember("n0", 2), made[0]);
  }
  expectLikeScan("filled");
  // Firsts of their names and later twins, in and out of the indexed part.
  for (int i : {0, 3, 1003, 999, 2003, 1500, 42}) {
    delete made[static_cast<size_t>(i)];
    made[static_cast<size_t>(i)] = nullptr;
  }
  for (int i = 0; i < 40; ++i) Make<VynFolder>(&big, ("n" + std::to_string(i * 31)).c_str());
  expectLikeScan("after removals and additions");
}

}  // namespace
