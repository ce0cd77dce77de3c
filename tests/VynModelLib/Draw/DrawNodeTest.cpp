// A node that leaves its full updates for later while hidden: the update it
// finishes with carries every flag the waiting ones were asked with.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "VynModelLib/Draw/DrawNode.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"

namespace {

// Built from the start, with no drawing: only the waiting is left.
class WaitingNode : public asg::ASGDeferringNode<asg::ASGDrawObject> {
 public:
  WaitingNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent)
      : ASGDeferringNode(container, parent, nullptr, false, true) {
    SetLazilyBuilt(true);
  }
  void Update(bool full, bool flag2, bool flag3) override {
    if (DefersUpdate(full, flag2, flag3)) return;
    ASGDrawObject::Update(full, flag2, flag3);
  }
};

// Notes the flags of each update that reaches it.
class FlagProbe : public asg::ASGCompositeObject {
 public:
  using ASGCompositeObject::ASGCompositeObject;
  void Update(bool full, bool flag2, bool flag3) override { seen.push_back({full, flag2, flag3}); }
  std::vector<std::array<bool, 3>> seen;
};

struct Flags {
  bool flag2, flag3;
};

struct WaitCase {
  const char* name;
  // Asked of the hidden node in a first wait, which is then finished, and
  // in a second wait.
  std::vector<Flags> first, second;
  // What the second wait's update finishes with.
  std::array<bool, 3> finished;
};

const WaitCase kWaitCases[] = {
    {"flag 2 early, then none", {}, {{true, false}, {false, false}, {false, false}}, {true, true, false}},
    {"flag 3 last", {}, {{false, false}, {false, true}}, {true, false, true}},
    {"both, each once", {}, {{false, true}, {false, false}, {true, false}}, {true, true, true}},
    {"an earlier wait's flags are spent", {{true, true}}, {{false, false}, {false, false}}, {true, false, false}},
    {"an earlier wait's flags do not mix in", {{true, false}}, {{false, true}}, {true, false, true}},
};

TEST(DeferringNode, TheFinishedUpdateCarriesEveryFlagOfTheWaitingOnes) {
  for (const WaitCase& c : kWaitCases) {
    for (drawtest::CatchUp route : drawtest::kCatchUps) {
      SCOPED_TRACE(std::string(c.name) + ", " + drawtest::CatchUpName(route));
      asg::ASGContainer container;
      asg::ASGCompositeObject root(&container, nullptr, false, true);
      container.SetCurrentView(1);
      root.SetCurrentView(1);
      auto* node = new WaitingNode(&container, &root);
      root.AddChild(node);
      auto* probe = new FlagProbe(&container, node, false, true);
      node->AddChild(probe);
      // What the node shows: a composite is visible only through its leaves.
      node->AddChild(new asg::ASGPrimitiveSphere(&container, node, true));
      // Shown only in view 0, as a measure's own node.
      node->SetVisible(true, 0, 0);
      node->SetVisible(false, 1, 0);
      ASSERT_FALSE(node->IsVisible(1));
      for (const Flags& f : c.first) root.Update(true, f.flag2, f.flag3);
      if (!c.first.empty()) {
        ASSERT_TRUE(node->IsUpdatePending());
        root.FinishDeferredWork();
      }
      probe->seen.clear();
      for (const Flags& f : c.second) root.Update(true, f.flag2, f.flag3);
      ASSERT_TRUE(node->IsUpdatePending());
      EXPECT_TRUE(probe->seen.empty());
      drawtest::TakeCatchUp(route, node, container, root);
      EXPECT_FALSE(node->IsUpdatePending());
      ASSERT_EQ(probe->seen.size(), 1u);
      EXPECT_EQ(probe->seen[0], c.finished);
    }
  }
}

}  // namespace
