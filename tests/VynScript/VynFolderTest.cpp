/*
 * Tests how a folder owns, counts, walks and draws its members, and how references enter its
 * graph. An object joins the member list of the owner given to its constructor and leaves it when
 * destroyed; a folder deletes what is still listed when it goes. The tests therefore build small
 * trees from a root without an owner and let the root clean up. Scene nodes come from a fake
 * factory that installs itself globally for as long as it lives, so a test creates it before its
 * folders. Two small helper classes record destruction and refresh calls that could not be seen
 * from outside.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VynScript/ValueIterator.h"
#include "VynScript/VynFolder.h"
#include "VynScript/VynPickI.h"
#include "VynScript/VynRefObject.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/ObjectModelFakes.h"

namespace {

using objtest::Attrs;
using objtest::Make;

// One list for the whole process, since the destructors that write to it have no other way to
// reach a test; a test clears it before use.
std::vector<std::string>& Destroyed() {
  static std::vector<std::string> names;
  return names;
}

// A value that notes its name when it is destroyed.
class NotingValue : public VynValue {
 public:
  using VynValue::VynValue;
  // The name can still be read here, because the base part that holds it is destroyed after this
  // body. The list stores a copy.
  ~NotingValue() override { Destroyed().emplace_back(GetName().Str()); }
};

// A folder with a member that is part of itself rather than on the heap.
class FolderWithPart : public VynFolder {
 public:
  // The base is constructed before part_, so the member list exists by the time the part registers
  // itself with this. That also makes the part the first member.
  explicit FolderWithPart(VynFolder* owner)
      : VynFolder(owner, ACollectedStr("Holder"), Attrs()), part_(this, ACollectedStr("part"), Attrs()) {}

 private:
  NotingValue part_;
};

TEST(VynFolder, MembersAreDeletedInMemberOrder) {
  Destroyed().clear();
  {
    // When the block ends, part_ is destroyed before the base destructor runs and takes itself off
    // the list. The folder then deletes only a, b and c; a part still listed would be deleted
    // although it was never allocated by itself.
    FolderWithPart folder(nullptr);
    new NotingValue(&folder, ACollectedStr("a"), Attrs());
    new NotingValue(&folder, ACollectedStr("b"), Attrs());
    new NotingValue(&folder, ACollectedStr("c"), Attrs());
    EXPECT_EQ(folder.GetMemberCount(), 4u);
  }
  // The embedded part leaves first and is not deleted a second time.
  EXPECT_EQ(Destroyed(), (std::vector<std::string>{"part", "a", "b", "c"}));
}

// A member whose constructor fails after the object was registered.
class FailingFolder : public VynFolder {
 public:
  // The base constructor has already put the object on the owner's list when the body throws. C++
  // then destroys the finished base part, which takes it off again, so the owner keeps no pointer
  // to a dead object.
  explicit FailingFolder(VynFolder* owner) : VynFolder(owner, ACollectedStr("Failing"), Attrs()) {
    throw std::runtime_error("no");
  }
};

TEST(VynFolder, ChangeCounterCountsEveryChangeOfTheList) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynFolder other(nullptr, ACollectedStr("O"), Attrs());
  VynValue* a = Make<VynValue>(&folder, "a");
  VynValue* stranger = Make<VynValue>(&other, "s");
  EXPECT_EQ(folder.GetChangeCounter(), 1);
  folder.RemoveMember(stranger);  // not a member: no change
  EXPECT_EQ(folder.GetChangeCounter(), 1);
  EXPECT_THROW(FailingFolder{&folder}, std::runtime_error);  // added, then removed again
  // One step for the adding and one for the removal, from 1 to 3, although the list ends up as it
  // was.
  EXPECT_EQ(folder.GetChangeCounter(), 3);
  EXPECT_EQ(folder.GetMembers(), std::vector<VynObject*>{a});
  EXPECT_EQ(folder.GetMemberAt(0), a);
  // Fetching a member through GetMemberAt counts as a change too, even though the list stays the
  // same; GetMembers does not count.
  EXPECT_EQ(folder.GetChangeCounter(), 4);
  EXPECT_THROW(folder.GetMemberAt(1), std::out_of_range);
  folder.ClearMembers();
  // The step from 4 to 6 spans two calls, the GetMemberAt that throws and ClearMembers.
  EXPECT_EQ(folder.GetChangeCounter(), 6);
  EXPECT_TRUE(folder.GetMembers().empty());
  // ClearMembers only empties the list and deletes nothing, so the test has to delete the value
  // itself.
  delete a;  // no longer listed: the folder does not see it go
  EXPECT_EQ(folder.GetChangeCounter(), 6);
}

// Holds pointers to counters outside the pick, because the folder deletes the pick and the test
// reads the counts afterwards. The counters must therefore outlive the folder.
class CountingPick : public VynPickI {
 public:
  CountingPick(int* refreshed, int* deleted) : refreshed_(refreshed), deleted_(deleted) {}
  ~CountingPick() override { ++*deleted_; }
  void Refresh() override { ++*refreshed_; }

 private:
  int* refreshed_;
  int* deleted_;
};

TEST(VynFolder, OwnsItsPicks) {
  int refreshed = 0;
  int deleted = 0;
  {
    VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
    // AddPick takes over the bare pointer; the picks must be made with new and not be deleted by
    // the caller.
    folder.AddPick(new CountingPick(&refreshed, &deleted));
    folder.AddPick(new CountingPick(&refreshed, &deleted));
    Make<VynValue>(&folder, "a");
  }
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(refreshed, 0);  // only a wrapped counter refreshes them
}

TEST(VynFolder, IsAncestorOfWalksTheOwnersOnly) {
  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  VynFolder* inner = Make<VynFolder>(&root, "I");
  VynValue* leaf = Make<VynValue>(inner, "l");
  EXPECT_TRUE(IsAncestorOf(&root, leaf));
  EXPECT_TRUE(IsAncestorOf(inner, leaf));
  // An object is not its own ancestor; the walk starts at its owner.
  EXPECT_FALSE(IsAncestorOf(inner, inner));
  EXPECT_FALSE(IsAncestorOf(inner, &root));
  // Null counts as an ancestor, in line with the null owner above the top of each tree.
  EXPECT_TRUE(IsAncestorOf(nullptr, &root));
}

std::vector<std::string> Visit(VynObject* start) {
  std::vector<std::string> names;
  for (VynValue* value : ValuesOf{start}) names.emplace_back(value->GetName().Str());
  return names;
}

TEST(ValueIterator, VisitsValuesInReverseDeclarationOrder) {
  VynFolder root(nullptr, ACollectedStr("R"), Attrs());
  VynValue* x = Make<VynValue>(&root, "x");
  VynFolder* f = Make<VynFolder>(&root, "F");
  Make<VynValue>(f, "y");
  Make<VynValue>(f, "z");
  VynRefObject* ref = VynRefObject::CreateForClass(&root, ACollectedStr("Ref"), Attrs(), VynFolder::RuntimeClass());
  ref->SetTarget(f);  // passed over, not followed
  Make<VynValue>(&root, "w");
  // The walk takes the members from last to first and enters a folder where it meets it: w, then
  // Ref is skipped, then F gives z and y, then x. The folders themselves are not visited.
  // Following Ref would list z and y twice.
  EXPECT_EQ(Visit(&root), (std::vector<std::string>{"w", "z", "y", "x"}));
  // Started on a value, the walk yields just that value.
  EXPECT_EQ(Visit(x), std::vector<std::string>{"x"});

  VynFolder empty(nullptr, ACollectedStr("E"), Attrs());
  Make<VynFolder>(&empty, "Inner");
  // The inner folder holds no value, so the search for the first one must run through it and come
  // out at the end.
  EXPECT_TRUE(ValueIterator::Begin(&empty) == ValueIterator::End());
  EXPECT_FALSE(ValueIterator::Begin(&root) == ValueIterator::End());
}

// ---- Scene nodes ----

// Opaque stand-ins for scene nodes: the object model only passes them on.
struct FakeNode {
  std::string name;
  std::vector<FakeNode*> children;
};

// The cast only carries a FakeNode through the interface under another type. Such a pointer must
// never be used as a real scene node, and AsFake may only be given pointers that came from AsNode.
asg::ASGCompositeObject* AsNode(FakeNode* node) { return reinterpret_cast<asg::ASGCompositeObject*>(node); }
FakeNode* AsFake(asg::ASGCompositeObject* node) { return reinterpret_cast<FakeNode*>(node); }

class FakeSceneFactory : public asg::ASceneNodeFactory {
 public:
  // Registers itself as the one global factory, and the destructor clears that entry again. Two of
  // these alive at once would disturb each other.
  FakeSceneFactory() { asg::SetSceneNodeFactory(this); }
  ~FakeSceneFactory() override { asg::SetSceneNodeFactory(nullptr); }
  asg::ASGCompositeObject* CreateComposite(asg::ASGContainer*, asg::ASGCompositeObject*, bool groupFlag,
                                           VynFolder* linked) override {
    // Nodes are stored through unique_ptr, so the addresses handed out stay valid when the vector
    // grows. A flag is added for each node, so flags[i] belongs to nodes[i].
    nodes.push_back(std::make_unique<FakeNode>(FakeNode{std::string(linked->GetName().Str()), {}}));
    flags.push_back(groupFlag);
    return AsNode(nodes.back().get());
  }
  // Returns the parent, not the child that was added.
  asg::ASGCompositeObject* AddChild(asg::ASGCompositeObject* node, asg::ASGCompositeObject* child) override {
    AsFake(node)->children.push_back(AsFake(child));
    return node;
  }
  // The node kinds of 3-D objects and drawings are not made here.
  asg::ASGCompositeObject* Create3DObject(asg::ASGContainer*, asg::ASGCompositeObject*, bool, VynFolder*) override {
    return nullptr;
  }
  asg::ASGCompositeObject* CreateDrawObjectRigid(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                 VynFolder*) override {
    return nullptr;
  }
  asg::ASGCompositeObject* CreateDrawObjectRigidFormatted(asg::ASGContainer*, asg::ASGCompositeObject*, bool,
                                                          VynFolder*) override {
    return nullptr;
  }
  void SetVisible(asg::ASGCompositeObject*, bool, int32_t, int32_t) override {}
  void SetPosition(asg::ASGCompositeObject*, const double*) override {}
  bool HasUnlinkedDisplayState(const asg::ASGCompositeObject*, int32_t) const override { return false; }
  std::vector<std::unique_ptr<FakeNode>> nodes;
  std::vector<bool> flags;
};

// A folder that draws something, as the drawing classes do.
class DrawingFolder : public VynFolder {
 public:
  using VynFolder::VynFolder;
  // Counts itself on top of what its members count. A plain folder adds nothing of its own, so a
  // count of 0 means that no drawing lies anywhere below.
  uint32_t CountSceneNodes() const override { return 1 + VynFolder::CountSceneNodes(); }
  bool GetChildSceneNodeFlag() const override { return true; }
};

TEST(VynFolder, SceneNodesOnlyForFoldersThatHoldADrawing) {
  // Created before the folders and so destroyed after them, which keeps the nodes they point to
  // alive throughout.
  FakeSceneFactory factory;
  VynFolder root(nullptr, ACollectedStr("Root"), Attrs());
  VynFolder* plain = Make<VynFolder>(&root, "Plain");
  VynFolder* holder = Make<VynFolder>(&root, "Holder");
  new DrawingFolder(holder, ACollectedStr("Drawing"), Attrs());
  Make<VynValue>(holder, "value");
  EXPECT_EQ(plain->CountSceneNodes(), 0u);
  // The one drawing is counted through Holder; Root and Holder add nothing for themselves.
  EXPECT_EQ(root.CountSceneNodes(), 1u);

  asg::ASGCompositeObject* node = root.CreateSceneNode(nullptr, nullptr, false);
  // Three nodes for a count of 1, since each folder on the way down to the drawing needs one:
  // Root, Holder and Drawing. Plain and the value get none.
  ASSERT_EQ(factory.nodes.size(), 3u);
  EXPECT_EQ(AsFake(node)->name, "Root");
  ASSERT_EQ(AsFake(node)->children.size(), 1u);
  EXPECT_EQ(AsFake(node)->children[0]->name, "Holder");
  EXPECT_EQ(AsFake(node)->children[0]->children[0]->name, "Drawing");
  // In order of creation, parent before child. Only the last is true, for Drawing, the one class
  // here that overrides GetChildSceneNodeFlag.
  EXPECT_EQ(factory.flags, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(root.GetSceneNode(), node);
  EXPECT_EQ(plain->GetSceneNode(), nullptr);

  VynFolder lone(nullptr, ACollectedStr("Lone"), Attrs());
  lone.CreateSceneNode(nullptr, nullptr, false);
  // Asked directly, a folder makes its node even without a drawing, so the count rises from 3 to
  // 4. Folders without a drawing are left out only when a parent builds its members.
  EXPECT_EQ(factory.nodes.size(), 4u);
}

TEST(VynFolder, DefaultPoseAndHandlerRange) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  EXPECT_EQ(folder.GetDefaultPosition(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(folder.GetDefaultOrientation(), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(folder.GetDefaultScale(), 1.0);
  EXPECT_EQ(folder.GetExpressionHandler().GetTargetMoment(), AMemberAttributes::RuntimeVar);
  EXPECT_EQ(folder.GetExpressionHandler().GetStartMoment(), AMemberAttributes::ConfigVar);
  EXPECT_EQ(folder.GetExpressionHandler().GetOwner(), &folder);
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_FALSE(folder.IsValue());
  EXPECT_TRUE(folder.IsRealObject());
}

// ---- Scopes, hiding and the reference graph ----

TEST(VynFolder, RegistersItsMembersInItsScopeInMemberOrder) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  VynValue* a = Make<VynValue>(&folder, "a");
  VynFolder* b = Make<VynFolder>(&folder, "b");
  // Called before a scope is set, to show that a missing scope is accepted and the folder can
  // still register later.
  folder.RegisterMembersInScope();  // no scope: nothing to do
  objtest::FakeScope scope;
  folder.SetDeclarationScope(&scope, nullptr, 0);
  folder.RegisterMembersInScope();
  EXPECT_EQ(scope.registered, (std::vector<VynObject*>{a, b}));
  // Registration is also closed once the members are in.
  EXPECT_TRUE(scope.closed);
}

TEST(VynFolder, PlainFolderIsNeverHidden) {
  VynFolder folder(nullptr, ACollectedStr("F"), Attrs());
  Make<VynValue>(&folder, "made in code");
  EXPECT_FALSE(folder.IsHidden());
}

TEST(VynFolder, ReferenceGraphNodeIsMadeOnce) {
  VynFolder model(nullptr, ACollectedStr("Model"), Attrs());
  VynFolder* seg = Make<VynFolder>(&model, "Seg");
  Make<VynValue>(seg, "x");
  VynFolder* inner = Make<VynFolder>(seg, "Inner");
  VynRefObject* ref = VynRefObject::CreateForClass(&model, ACollectedStr("Ref"), Attrs(), VynFolder::RuntimeClass());
  // Ref stands beside Seg and points to it; Seg is complete in the graph before Ref, the later
  // member, is reached.
  ref->SetTarget(seg);
  // A reference back up to the tree's top: its node copies the edges the
  // top has while it is being built.
  VynRefObject* back = VynRefObject::CreateForClass(inner, ACollectedStr("Back"), Attrs(), VynFolder::RuntimeClass());
  back->SetTarget(&model);

  AReferenceGraphNode* node = model.BuildReferenceGraph();
  // A second build returns the existing node, so changes to the tree after the first build do not
  // show up until the node is deleted.
  EXPECT_EQ(model.BuildReferenceGraph(), node);
  // One edge for each of the two members, in member order. Plain values get no edge, as the single
  // edge of Seg shows, although Seg also holds x.
  ASSERT_EQ(node->edges.size(), 2u);
  EXPECT_EQ(node->edges[0], seg->GetReferenceGraphNode());
  EXPECT_EQ(node->edges[1], ref->GetReferenceGraphNode());
  EXPECT_EQ(node->object, &model);
  EXPECT_EQ(node->via, nullptr);

  const AReferenceGraphNode* refNode = ref->GetReferenceGraphNode();
  // A reference gets a node of its own that stands for its target: object is Seg, via names the
  // reference, and the edges are copied from Seg's node.
  EXPECT_EQ(refNode->object, seg);
  EXPECT_EQ(refNode->via, ref);
  EXPECT_EQ(refNode->edges, seg->GetReferenceGraphNode()->edges);
  EXPECT_EQ(seg->GetReferenceGraphNode()->edges, std::vector<AReferenceGraphNode*>{inner->GetReferenceGraphNode()});
  // Back is reached while Seg is still being built, before Model has received its first edge. It
  // copies an empty list that is not filled in later, which also keeps the loop from Model down to
  // Back and up again from running forever.
  EXPECT_TRUE(back->GetReferenceGraphNode()->edges.empty());

  model.DeleteReferenceGraphNode();
  EXPECT_EQ(model.GetReferenceGraphNode(), nullptr);
}

}  // namespace
