// The scene container over a loaded fixture model: the graph it builds, the
// model-view definitions it applies to views, the selection, captured
// display states and the model-node file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>
#include <osgDB/ReadFile>
#include <stdexcept>
#include <string>

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/SceneNodes.h"
#include "VynScript/SystemMessages.h"
#include "VynStd/DrawScene.h"
#include "VynStd/ModelViewDefinition.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGNavigation.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/SceneDump.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

using asg::ASGCompositeObject;

// Runs a scene container against small script models and compares the resulting graph, view
// records, selection and files with literal expected values. The fixture owns the drawing scene
// and the container, and its helpers fix the order of work: load the model, update the drawings,
// build the graph under the update lock, then switch to view 2. Tests reach a folder's node by its
// path below Main and read its per-view records. Two tests split the load from the build, to arm a
// failure between them. Small visitors and node subclasses count what a traversal reaches, throw
// on hiding, or record extra display state.
class SceneLoad : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
  }

  /// Loads the model, updates its drawings and builds the graph the way the
  /// application does: view 1 while building, view 2 afterwards.
  void LoadScene(const char* model) {
    // ASSERT_EQ returns from this helper and not from the calling test, so after a failed load
    // nothing is collected or built. The streamed output shows why the load failed.
    ASSERT_EQ(Load(model), "") << output_;
    // The drawings are collected from Main and updated before the build, so the graph is made from
    // drawings that are already up to date.
    drawings_.SetRoot(&Main());
    drawings_.Collect();
    drawings_.Update();
    BuildGraph();
  }
  // Kept apart from loading so that a test can build the same model again, after a release or
  // after a failed build. The inner block ends the lock's scope before the view is switched to 2.
  void BuildGraph() {
    container_.SetCurrentView(1);
    {
      asg::LockGuard guard(container_.GetUpdateLock());
      container_.BuildGraph();
    }
    container_.SetCurrentView(2);
  }
  // Paths are relative to Main: "A.Da" finds Main.A.Da. Null has two meanings: no folder has that
  // path, or the folder has no scene node at present.
  ASGCompositeObject* NodeAt(const char* path) {
    auto* folder = dynamic_cast<VynFolder*>(Main().FindObject(path));
    return folder ? folder->GetSceneNode() : nullptr;
  }
  // Null when the object is missing or is not a T, so callers can also use it to ask which kind of
  // object a path names.
  template <class T>
  T* ObjectAt(const char* path) {
    return dynamic_cast<T*>(Main().FindObject(path));
  }

  // Members are destroyed in reverse order, so the container goes before the drawing scene, and
  // both go before the base class part of the fixture.
  ADrawScene drawings_;
  asg::ASGContainer container_;
};

// In a dump row the figure right after the view number is the node's own visible flag: Dhidden has
// 0 there in both views. A box lists its maximum corner first, then its minimum.
TEST_F(SceneLoad, GraphHasANodePerFolderWithDrawingsUnderMain) {
  LoadScene("tree.vyn");
  ASSERT_TRUE(container_.IsGraphBuilt());
  // The hidden pivot sphere at the origin gives the root and the overlay
  // their box.
  EXPECT_EQ(scenetest::DumpTree(*container_.GetRoot()),
            "asg::ASGCompositeObject group=0 [1:1,1,0,0,1] [2:1,1,0,0,1] box=(1 1 1; -1 -1 -1)\n"
            "  asg::ASGComposite link=Main group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "    asg::ASG3DObject link=Main.A group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "      asg::ASGDrawObjectRigidFormatted link=Main.A.Da group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "    asg::ASGComposite link=Main.Nest group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "      asg::ASG3DObject link=Main.Nest.B group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "        asg::ASGDrawObjectRigidFormatted link=Main.Nest.B.Db group=0 [1:1,1,0,0,1] [2:1,1,0,0,1]\n"
            "        asg::ASGDrawObjectRigidFormatted link=Main.Nest.B.Dhidden group=0 [1:0,1,0,0,1] [2:0,1,0,0,1]\n"
            "  asg::ASGCompositeObject group=0 [1:1,1,0,0,1] [2:1,1,0,0,1] box=(1 1 1; -1 -1 -1)\n"
            "    asg::ASGProjectionOverlayText group=0\n"
            "    asg::ASGGlobalRef group=0\n"
            "    asg::ASGPivotPoint group=0 [1:0,1,0,0,1] [2:0,1,0,0,1] box=(1 1 1; -1 -1 -1)\n"
            "      asg::ASGPrimitiveSphere group=1\n"
            "    asg::ASGTrackball group=0\n");
  // A is a direct member of Main, so the parent of its node is Main's node, which is the model
  // node.
  EXPECT_EQ(container_.GetModelNode(), NodeAt("A")->GetParent());
  EXPECT_EQ(NodeAt("Empty"), nullptr);
  EXPECT_EQ(NodeAt("A.Plain"), nullptr);
  EXPECT_EQ(container_.GetRoot()->GetChild(1), container_.GetOverlayNode());
  EXPECT_TRUE(container_.IsSceneChanged());
  // A node of a primitive below a drawing names the drawing's object.
  ASGCompositeObject* db = NodeAt("Nest.B.Db");
  // The leaf gets a sphere with centre (1, 0, 0) and radius 0.5, hence its box from (1.5, 0.5,
  // 0.5) down to (0.5, -0.5, -0.5).
  auto* primitive = new scenetest::TestLeaf(&container_, db, true, {{1, 0, 0}, 0.5, 1.0});
  db->AddChild(primitive);
  EXPECT_EQ(primitive->GetLinkedObjectName(), "Main.Nest.B.Db");
  // The move belongs to the drawing, so the leaf's own box keeps its values while the drawing's
  // box shifts by 2 in y: 0.5 becomes 2.5 and -0.5 becomes 1.5.
  db->GetTransform()->setMatrix(osg::Matrixd::translate(0, 2, 0));
  // Hides the leaf in view 2 alone. After the refresh the drawing's own visible flag is still 1,
  // but the last figure of its view-2 record has dropped to 0; view 1 stays as it was.
  primitive->SetVisible(false, 2, 0);
  db->RefreshViewState(2);
  // The dump above cached the spheres; a full update would drop them.
  db->InvalidateSpheres();
  // Adds a suffix to the rows of test leaves, which proves that the dump reached the very node
  // added above. Other nodes get an empty string, so their rows are unchanged.
  const auto spheres = [](asg::ASGObject& node) {
    return dynamic_cast<scenetest::TestLeaf*>(&node) ? std::string(" (test leaf)") : std::string();
  };
  EXPECT_EQ(scenetest::DumpTree(*db, spheres),
            "asg::ASGDrawObjectRigidFormatted link=Main.Nest.B.Db group=0 [1:1,1,0,0,1] [2:1,1,0,0,0]"
            " T=(1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1) box=(1.5 2.5 0.5; 0.5 1.5 -0.5)\n"
            "  scenetest::TestLeaf group=1 [1:1,1,0,0,1] [2:0,1,0,0,0] box=(1.5 0.5 0.5; 0.5 -0.5 -0.5) (test leaf)\n");
}

TEST_F(SceneLoad, ReleasingTheGraphUnlinksTheFolders) {
  LoadScene("tree.vyn");
  // Makes sure there was a link to clear; without this the null checks after the release would
  // also pass for a graph that never had the node.
  ASSERT_NE(NodeAt("Nest.B.Db"), nullptr);
  container_.ReleaseGraph();
  EXPECT_FALSE(container_.IsGraphBuilt());
  EXPECT_EQ(NodeAt("Nest.B.Db"), nullptr);
  EXPECT_EQ(NodeAt("A"), nullptr);
  EXPECT_EQ(Main().GetSceneNode(), nullptr);
}

// Geodes that a traversal of the default mask reaches: what the renderer
// would draw.
class DrawnGeodes : public osg::NodeVisitor {
 public:
  DrawnGeodes() : osg::NodeVisitor(TRAVERSE_ACTIVE_CHILDREN) {}
  // Does not call traverse, so the visit ends at the geode. The count is never reset, which is why
  // a second traversal takes a new visitor.
  void apply(osg::Geode&) override { ++count; }
  int count = 0;
};

// What the overlay steps of the build add, one row per node: where it sits
// among the overlay's children and in OpenSceneGraph, its parent and its
// view-1 look. Every one is hidden in the views 1 and 2 and draws nothing.
TEST_F(SceneLoad, OverlayStepsAddTheirNodesHiddenInOrder) {
  LoadScene("tree.vyn");
  ASGCompositeObject* overlay = container_.GetOverlayNode();
  ASGCompositeObject* root = container_.GetRoot();
  ASSERT_NE(container_.GetPivotPoint(), nullptr);
  const struct {
    const char* step;
    asg::ASGObject* node;
    // The logical parent is separate from the child list: all four nodes are children of the
    // overlay, yet two have no parent and two name the root.
    ASGCompositeObject* parent;
    // Compared exactly, so the literal's type matters: 0.6f widens to about 0.60000002 and differs
    // from the double 0.6, while 0.5 is the same in both.
    double diffuse;  // view 1
    double opacity;  // view 1
  } rows[] = {
      {"overlay text", container_.GetOverlayText(), nullptr, 0.6f, 1.0},
      {"global frame", container_.GetGlobalFrame(), nullptr, 0.5, 1.0},
      // Coloured for view 1 through the node, in double precision.
      {"pivot point", container_.GetPivotPoint(), root, 0.6, 1.0},
      {"trackball", container_.GetTrackball(), root, 0.6f, 0.6},
  };
  // Checked with ASSERT because the loop below indexes the overlay's children by row number.
  ASSERT_EQ(overlay->GetChildCount(), std::size(rows));
  ASSERT_EQ(root->GetChild(1), overlay) << "the overlay follows the model node";
  container_.EnsureRootNode();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.step);
    ASSERT_NE(row.node, nullptr);
    EXPECT_EQ(overlay->GetChild(i), row.node);
    // The container's child list and the OpenSceneGraph group must agree index by index, since
    // both are addressed with the same i.
    EXPECT_EQ(overlay->GetGroup()->getChild(static_cast<unsigned>(i)), row.node->GetNode());
    EXPECT_EQ(row.node->GetParent(), row.parent);
    EXPECT_FALSE(row.node->IsVisible(1));
    EXPECT_FALSE(row.node->IsVisible(2));
    asg::ASGObject* look = row.node;
    // The pivot point's look is read from its sphere, the primitive below it, while the checks on
    // position, parent and visibility above use the pivot point itself.
    if (row.node == container_.GetPivotPoint()) look = container_.GetPivotPoint()->GetSphere();
    const asg::ViewState* record = nullptr;
    // at(1) throws if the primitive has no record for view 1. A node that is no primitive leaves
    // the pointer null, and the assertion stops before it is dereferenced.
    if (auto* primitive = dynamic_cast<asg::ASGPrimitive*>(look)) record = &primitive->GetViewStateMap().at(1);
    ASSERT_NE(record, nullptr);
    asg::MaterialState material = record->material;
    EXPECT_EQ(material.Diffuse()[0], row.diffuse);
    EXPECT_NEAR(material.GetOpacity(), row.opacity, 1e-12);
  }
  DrawnGeodes drawn;
  overlay->GetNode()->accept(drawn);
  EXPECT_EQ(drawn.count, 0) << "a hidden overlay node draws nothing";
  DrawnGeodes all;
  all.setTraversalMode(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN);
  // A visitor skips nodes whose mask shares no bit with its traversal mask. The override is OR-ed
  // into each node's mask during the test, so even nodes with mask 0 are entered and the hidden
  // geodes are counted.
  all.setNodeMaskOverride(0xFFFFFFFFu);
  overlay->GetNode()->accept(all);
  EXPECT_GE(all.count, 4) << "text, axes, sphere and rings are there to be shown";
}

// Each drawing's own visible flag in the view, "Da Db Dhidden", and the
// selection of view 2.
std::string ViewText(ASGCompositeObject* da, ASGCompositeObject* db, ASGCompositeObject* dh, uint32_t view,
                     const asg::ASGContainer& container) {
  std::string out;
  for (ASGCompositeObject* node : {da, db, dh}) {
    const auto& map = node->GetViewStateMap();
    // A view without a record of its own falls back to view 1, so each of the three nodes needs at
    // least a view-1 record. This lets the same text be formed for view 3.
    auto found = map.find(static_cast<int32_t>(view));
    if (found == map.end()) found = map.find(1);
    out += found->second.visible ? '1' : '0';
  }
  // The selection belongs to the container and not to a view: selecting in view 3 is expected to
  // leave this figure at 0.
  return out + " selected " + std::to_string(container.GetSelection().size());
}

TEST_F(SceneLoad, DefinitionsHideShowAndSelectPerView) {
  const struct {
    const char* definition;
    uint32_t view;
    bool nonLayerSecond;  // the second group element made a plain folder
    // Three flags in the order Da, Db, Dhidden, then the selection count. "010 selected 0" means
    // that just Nest.B.Db is visible and nothing is selected.
    const char* expected;
    const char* selectedA;  // A's shared-material flag in views 2 and 3
  } cases[] = {
      {"HideAll", 2, false, "000 selected 0", "00"},      {"ShowSingle", 2, false, "110 selected 0", "00"},
      {"ShowPerGroup", 2, false, "010 selected 0", "00"}, {"ShortArray", 2, false, "010 selected 0", "00"},
      {"HideSecond", 2, false, "010 selected 0", "00"},   {"HideSecond", 2, true, "100 selected 0", "00"},
      {"HideSecond", 3, false, "010 selected 0", "00"},   {"SelectTwice", 2, false, "110 selected 1", "10"},
      {"SelectTwice", 3, false, "110 selected 0", "01"},  {"ProjectHide", 2, false, "100 selected 0", "00"},
  };
  // The model is loaded again for each case, because a definition changes view records and one
  // case also edits the model itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.definition << " view " << c.view << " non-layer " << c.nonLayerSecond);
    LoadScene("tree.vyn");
    // The cast picks the path: a project definition goes through its own apply call and skips the
    // checks on A's shared-material flag. It releases the graph itself, since continue passes over
    // the release at the end of the loop.
    if (auto* project = ObjectAt<VynProjectModelViewDefinition>(c.definition)) {
      container_.ApplyProjectModelView(project, c.view);
      EXPECT_EQ(ViewText(NodeAt("A.Da"), NodeAt("Nest.B.Db"), NodeAt("Nest.B.Dhidden"), c.view, container_),
                c.expected);
      container_.ReleaseGraph();
      continue;
    }
    auto* definition = ObjectAt<VynModelViewDefinition>(c.definition);
    ASSERT_NE(definition, nullptr);
    if (c.nonLayerSecond) {
      // Replaces the object of the second element with a folder that has no drawings. The element
      // is copied out, changed and written back with SetAt. For HideSecond in view 2 the expected
      // flags turn from 010 to 100.
      AObjectPtrData* sequence = definition->GetDrawGroupSequence()->GetData();
      TObjectPtrData element = sequence->At(1);
      element.object = Main().FindObject("Empty");
      sequence->SetAt(element, 1);
    }
    container_.ApplyModelViewDefinition(definition, c.view);
    EXPECT_EQ(ViewText(NodeAt("A.Da"), NodeAt("Nest.B.Db"), NodeAt("Nest.B.Dhidden"), c.view, container_), c.expected);
    const auto& a = NodeAt("A")->GetViewStateMap();
    std::string shared;
    // The conjunction is evaluated before the conditional operator, so a view without a record
    // yields '0' and at() is not reached for it. SelectTwice gives "10" in view 2 and "01" in view
    // 3.
    for (int32_t view : {2, 3}) shared += a.count(view) && a.at(view).sharedMaterial ? '1' : '0';
    EXPECT_EQ(shared, c.selectedA);
    if (c.view != 2) {
      EXPECT_EQ(ViewText(NodeAt("A.Da"), NodeAt("Nest.B.Db"), NodeAt("Nest.B.Dhidden"), 2, container_),
                "110 selected 0")
          << "the main view is untouched; the drawing the model hides stays hidden";
    }
    container_.ReleaseGraph();
  }
}

TEST_F(SceneLoad, CollectedObjectsFollowMemberOrderWithEachLayersObjects) {
  LoadScene("tree.vyn");
  // Kind 0 lists objects depth first, a folder before its members. A layer is followed by the
  // object it refers to, so A appears a second time after GA, and B after GB. Kinds 7 and 8 match
  // nothing in this model.
  const struct {
    int32_t kind;
    const char* expected;
  } cases[] = {
      {0,
       "Main Empty Inner A Da TextFont Plain Nest B Db TextFont Dhidden TextFont GA A GB B HideAll Description "
       "ShowSingle Description "
       "ShowPerGroup Description ShortArray Description HideSecond Description SelectTwice Description "
       "ProjectHide Description "},
      {7, ""},
      {8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<VynObject*> list;
    container_.CollectObjects(&Main(), list, c.kind);
    std::string names;
    // A space follows every name, the last one included, which is why the non-empty expected text
    // ends in a space.
    for (VynObject* object : list) names += std::string(object->GetName().Str()) + " ";
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(SceneLoad, SelectingTwiceInTheMainViewKeepsOneEntry) {
  LoadScene("tree.vyn");
  ASGCompositeObject* a = NodeAt("A");
  container_.Select(a, 2, 0);
  container_.Select(a, 2, 0);
  EXPECT_EQ(container_.GetSelection().size(), 1u);
  EXPECT_TRUE(a->IsMaterialOverride());
  // Deselect reports whether it removed something: false for view 3, true for the first call in
  // view 2, and false again once the entry is gone.
  EXPECT_FALSE(container_.Deselect(a, 3));
  EXPECT_EQ(container_.GetSelection().size(), 1u) << "view 3 leaves the selection alone";
  // A different third argument does not make a second entry for the same node either.
  container_.Select(a, 2, 2);
  EXPECT_EQ(container_.GetSelection().size(), 1u);
  EXPECT_TRUE(container_.Deselect(a, 2));
  EXPECT_FALSE(a->IsMaterialOverride());
  EXPECT_FALSE(container_.Deselect(a, 2));
}

// A primitive whose hiding fails, to make a definition fail part-way: with
// a user message or with any other exception.
class FailingLeaf : public scenetest::TestLeaf {
 public:
  FailingLeaf(asg::ASGContainer* container, ASGCompositeObject* parent, bool userMessage)
      : TestLeaf(container, parent, true), userMessage_(userMessage) {}
  void SetVisible(bool, uint32_t, uint32_t) override {
    // Report() is expected to leave by an exception of its own. If it returned, the throw below
    // would raise the other kind, and the test would find the "failed" line it expects to be
    // absent for a user message.
    if (userMessage_) ASystemMessages::AError_DeprecatedMessage("ScenePrimitive", "primitive refused", 5).Report();
    throw std::runtime_error("primitive refused");
  }

 private:
  bool userMessage_;
};

// The lock is tried from a second thread because a thread that already holds it can take it again,
// so trying it here would prove nothing about others.
bool LockIsFree(asg::ASGContainer& container) {
  auto other = std::async(std::launch::async, [&container] {
    container.Lock();
    container.Unlock();
  });
  return other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST_F(SceneLoad, AFailingDefinitionIsLoggedAndFreesTheLock) {
  for (const bool userMessage : {true, false}) {
    SCOPED_TRACE(userMessage ? "user message" : "other exception");
    LoadScene("tree.vyn");
    ASGCompositeObject* da = NodeAt("A.Da");
    // The leaf hangs below a drawing that HideAll hides, so the exception starts deep inside the
    // call that applies the definition.
    da->AddChild(new FailingLeaf(&container_, da, userMessage));
    auto* definition = ObjectAt<VynModelViewDefinition>("HideAll");
    const std::string printed = loadtest::CaptureOutput([&] { container_.ApplyModelViewDefinition(definition, 2); });
    EXPECT_NE(printed.find("primitive refused"), std::string::npos) << printed;
    // The general failure line is printed for the other exception and not for a user message,
    // which carries its own text. The line naming the model view definition is expected in both
    // cases.
    EXPECT_EQ(printed.find("Setting ModelView Definition failed.") != std::string::npos, !userMessage) << printed;
    EXPECT_NE(printed.find("  Model View Definition\n"), std::string::npos) << printed;
    EXPECT_TRUE(LockIsFree(container_));
    container_.ReleaseGraph();
  }
}

TEST_F(SceneLoad, ADefinitionAppliedWhileBuildingDoesNotBlock) {
  LoadScene("tree.vyn");
  auto* definition = ObjectAt<VynModelViewDefinition>("HideAll");
  auto applied = std::async(std::launch::async, [&] {
    // The same thread holds the update lock and applies the definition, as happens during a build.
    // Applying must therefore not wait for a lock that its own caller holds.
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.ApplyModelViewDefinition(definition, 2);
  });
  ASSERT_EQ(applied.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(ViewText(NodeAt("A.Da"), NodeAt("Nest.B.Db"), NodeAt("Nest.B.Dhidden"), 2, container_), "000 selected 0");
  EXPECT_TRUE(LockIsFree(container_));
}

// A folder node that records its view-2 visibility as a drawing node does.
class StateNode : public asg::ASGComposite {
 public:
  using ASGComposite::ASGComposite;
  // Extends the base record, which already holds the name and the children, with the visibility in
  // view 2. hasVisible2 marks the value as present, so that restoring can tell "hidden" from "not
  // recorded".
  asg::DisplayState CaptureDisplayState() override {
    asg::DisplayState record = ASGComposite::CaptureDisplayState();
    record.visible2 = GetViewState(2).visible;
    record.hasVisible2 = true;
    return record;
  }
  // A record without a view-2 value leaves the visibility alone. The base call then carries the
  // restore on to the nodes below; the test starts at the model node and finds Nest.B hidden
  // afterwards.
  bool RestoreDisplayState(const asg::DisplayState& record, const std::vector<VynObject*>& objects) override {
    if (record.hasVisible2) SetVisible(record.visible2, 2, 0);
    return ASGComposite::RestoreDisplayState(record, objects);
  }
};

class StateNodeFactory : public asg::ASceneNodeFactory {
 public:
  // previous_ is initialised before the body runs, so it holds the factory that was in place
  // before this one. The object must outlive the builds that are to use it; its destructor puts
  // the former factory back.
  StateNodeFactory() : previous_(asg::GetSceneNodeFactory()) { asg::SetSceneNodeFactory(this); }
  ~StateNodeFactory() override { asg::SetSceneNodeFactory(previous_); }
  ASGCompositeObject* CreateComposite(asg::ASGContainer* c, ASGCompositeObject* p, bool g, VynFolder* f) override {
    return Make(c, p, g, f);
  }
  // Returns the parent and not the child that was added.
  ASGCompositeObject* AddChild(ASGCompositeObject* node, ASGCompositeObject* child) override {
    node->AddChild(child);
    return node;
  }
  ASGCompositeObject* Create3DObject(asg::ASGContainer* c, ASGCompositeObject* p, bool g, VynFolder* f) override {
    return Make(c, p, g, f);
  }
  ASGCompositeObject* CreateDrawObjectRigid(asg::ASGContainer* c, ASGCompositeObject* p, bool g,
                                            VynFolder* f) override {
    return Make(c, p, g, f);
  }
  ASGCompositeObject* CreateDrawObjectRigidFormatted(asg::ASGContainer* c, ASGCompositeObject* p, bool g,
                                                     VynFolder* f) override {
    return Make(c, p, g, f);
  }
  // These last three overrides are stubs: the two setters do nothing, and no node is reported as
  // having unlinked display state.
  void SetVisible(ASGCompositeObject*, bool, int32_t, int32_t) override {}
  void SetPosition(ASGCompositeObject*, const double*) override {}
  bool HasUnlinkedDisplayState(const ASGCompositeObject*, int32_t) const override { return false; }

 private:
  // The four create methods all end here, so every node made through this factory is a StateNode,
  // whatever kind was asked for. The link to the folder gives the node the complete name by which
  // records are matched.
  static ASGCompositeObject* Make(asg::ASGContainer* c, ASGCompositeObject* p, bool g, VynFolder* f) {
    auto* node = new StateNode(c, p, false, g);
    node->SetLinkedObject(f);
    return node;
  }
  // Borrowed: it is handed back on destruction and never deleted here.
  asg::ASceneNodeFactory* previous_;
};

TEST_F(SceneLoad, DisplayStatesRoundTripByCompleteNameAcrossARebuild) {
  // Installed before the scene is loaded, because the build asks the current factory for its
  // nodes.
  StateNodeFactory factory;
  LoadScene("tree.vyn");
  NodeAt("Nest.B")->SetVisible(false, 2, 0);
  container_.PushDisplayState();
  ASSERT_EQ(container_.GetDisplayStateHistory().size(), 1u);
  EXPECT_EQ(container_.GetHistoryCursor(), 0);
  // A reference into the container's history. It is read again after the graph has been released
  // and rebuilt, so the history must outlast the graph it was captured from.
  const asg::DisplayState& record = container_.GetDisplayStateHistory().back();
  // Main's two child nodes are A and Nest, in member order; Empty has no node and so leaves no
  // record.
  ASSERT_EQ(record.children.size(), 2u);
  EXPECT_EQ(record.children[1].name, "Main.Nest");
  EXPECT_EQ(record.children[1].children[0].name, "Main.Nest.B");

  container_.ReleaseGraph();
  BuildGraph();
  // The rebuilt node starts out visible, which proves that the hidden state found below comes from
  // the record and was not left over in the model.
  EXPECT_TRUE(NodeAt("Nest.B")->GetViewStateMap().at(2).visible);
  std::vector<VynObject*> objects;
  container_.CollectObjects(&Main(), objects, 0);
  EXPECT_TRUE(container_.GetModelNode()->RestoreDisplayState(record, objects));
  EXPECT_FALSE(NodeAt("Nest.B")->GetViewStateMap().at(2).visible);
  // The drawing below the hidden folder comes back hidden too, while the drawing in the other
  // branch stays visible.
  EXPECT_FALSE(NodeAt("Nest.B.Db")->GetViewStateMap().at(2).visible);
  EXPECT_TRUE(NodeAt("A.Da")->GetViewStateMap().at(2).visible);

  container_.PushDisplayState();
  EXPECT_EQ(container_.GetDisplayStateHistory().size(), 2u);
  container_.ResetDisplayStateHistory();
  EXPECT_TRUE(container_.GetDisplayStateHistory().empty());
  // The cursor is an index into the history: 0 after the first push, -1 when the history is empty.
  EXPECT_EQ(container_.GetHistoryCursor(), -1);
}

class NodeCounter : public osg::NodeVisitor {
 public:
  NodeCounter() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  // The other apply overloads fall back to this one by default, so it sees groups, transforms and
  // geodes alike. Without the traverse call the count would stop at the start node.
  void apply(osg::Node& node) override {
    ++count;
    traverse(node);
  }
  int count = 0;
};

TEST_F(SceneLoad, ModelNodeFileReadsBackWithTheSameNodes) {
  LoadScene("tree.vyn");
  ASSERT_NE(container_.EnsureRootNode(), nullptr);
  EXPECT_EQ(container_.EnsureRootNode(), nullptr) << "the root node is taken once";
  // The process id in the folder name keeps test programs that run at the same time out of each
  // other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("scene_node_file_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "model.osgt").string();
  ASSERT_TRUE(container_.WriteModelNodeFile(file, "osgt"));
  osg::ref_ptr<osg::Node> read = osgDB::readNodeFile(file);
  ASSERT_TRUE(read.valid());
  NodeCounter written, back;
  container_.GetModelNode()->GetGroup()->accept(written);
  read->accept(back);
  EXPECT_EQ(back.count, written.count);
  // The six nodes below Main are A, A.Da, Nest, Nest.B, Nest.B.Db and Nest.B.Dhidden, so 1 + 2 * 6
  // = 13 nodes are written.
  EXPECT_EQ(written.count, 1 + 2 * 6) << "the group, then a transform and a group per node below it";
  // An extension that has no writer is reported by the return value and not by an exception.
  EXPECT_FALSE(container_.WriteModelNodeFile((folder / "model.unknownext").string(), "unknownext"));
  std::filesystem::remove_all(folder);
}

// A folder that cannot make its node stops the build; the folders whose
// nodes were made before must not keep pointers to the freed nodes, and the
// next build of the same model works.
TEST_F(SceneLoad, AFailedBuildLeavesNoFolderPointingAtAFreedNode) {
  // Load is called directly because the failure has to be armed between loading and building,
  // which LoadScene does in one go.
  ASSERT_EQ(Load("frames.vyn"), "") << output_;
  auto* broken = ObjectAt<VynTestFrame>("Broken");
  ASSERT_NE(broken, nullptr);
  broken->SetFailSceneNode(true);
  container_.SetCurrentView(1);
  {
    asg::LockGuard guard(container_.GetUpdateLock());
    // The macro catches the exception inside the block, so the guard is released at the closing
    // brace and the lock can be tested afterwards.
    EXPECT_THROW(container_.BuildGraph(), std::runtime_error);
  }
  EXPECT_FALSE(container_.IsGraphBuilt());
  EXPECT_EQ(container_.GetRoot(), nullptr);
  EXPECT_EQ(Main().GetSceneNode(), nullptr);
  EXPECT_EQ(NodeAt("A"), nullptr);
  EXPECT_EQ(NodeAt("A.Da"), nullptr);
  EXPECT_TRUE(LockIsFree(container_));

  broken->SetFailSceneNode(false);
  // Uses the same container and the same loaded model, so anything left behind by the failed build
  // would show up here.
  BuildGraph();
  ASSERT_NE(NodeAt("A.Da"), nullptr);
  ASSERT_NE(NodeAt("Broken.Db"), nullptr);
  EXPECT_EQ(NodeAt("Broken.Db")->GetLinkedObjectName(), "Main.Broken.Db");
}

// A failure below a folder whose node is not yet in the graph: that node and
// the members' nodes already under it are freed (the leak check of this
// program catches them otherwise), and no folder keeps pointing at them.
TEST_F(SceneLoad, ANestedFailureFreesTheUnattachedNodes) {
  ASSERT_EQ(Load("frames.vyn"), "") << output_;
  auto* nested = ObjectAt<VynTestFrame>("Outer.Nested");
  ASSERT_NE(nested, nullptr);
  nested->SetFailSceneNode(true);
  container_.SetCurrentView(1);
  {
    asg::LockGuard guard(container_.GetUpdateLock());
    EXPECT_THROW(container_.BuildGraph(), std::runtime_error);
  }
  // Covers the failing folder's parent, its sibling that already had a node, and folders outside
  // that branch.
  for (const char* path : {"Outer", "Outer.Made", "Outer.Made.Dm", "A", "Broken.Db"})
    EXPECT_EQ(NodeAt(path), nullptr) << path;
  EXPECT_TRUE(LockIsFree(container_));

  nested->SetFailSceneNode(false);
  // With the failure switched off, the branch that was dropped is built in full, down to the
  // drawing inside the folder that had failed.
  BuildGraph();
  ASSERT_NE(NodeAt("Outer.Nested.Dn"), nullptr);
  EXPECT_EQ(NodeAt("Outer.Made.Dm")->GetLinkedObjectName(), "Main.Outer.Made.Dm");
}

}  // namespace
