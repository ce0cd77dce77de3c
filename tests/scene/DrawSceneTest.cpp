// The drawing-object collection over a loaded fixture model: collection
// order, the update that gives drawings their pose, and the box of what is
// drawn with its fallback to the model node.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VynScript/SwitchValue.h"
#include "VynStd/DrawScene.h"
#include "scene/ASGCompositeObject.h"
#include "scene/ASGContainer.h"
#include "scene/SceneServices.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/scene/SceneTestClasses.h"

namespace {

class DrawSceneLoad : public loadtest::ModelTest {
 protected:
  static void SetUpTestSuite() {
    scenetest::RegisterTestClasses();
    loadtest::PrepareProcess();
    asg::InstallSceneServices();
  }
  void SetUp() override {
    ASSERT_EQ(Load("tree.vyn"), "") << output_;
    drawings_.SetRoot(&Main());
    drawings_.Update();
    da_ = dynamic_cast<VynTestDrawing*>(Main().FindObject("A.Da"));
    db_ = dynamic_cast<VynTestDrawing*>(Main().FindObject("Nest.B.Db"));
    ASSERT_TRUE(da_ && db_);
  }
  std::array<double, 6> Box() {
    double max[3], min[3];
    EXPECT_TRUE(drawings_.GetBoundingBox(max, min));
    return {max[0], max[1], max[2], min[0], min[1], min[2]};
  }

  ADrawScene drawings_;
  VynTestDrawing* da_ = nullptr;
  VynTestDrawing* db_ = nullptr;
};

TEST_F(DrawSceneLoad, CollectsEveryDrawingInMemberOrderAndGivesThemTheirPose) {
  std::string names;
  for (VynDrawObject* drawing : drawings_.GetDrawObjects()) names += std::string(drawing->GetName().Str()) + " ";
  EXPECT_EQ(names, "Da Db Dhidden ");
  EXPECT_NE(da_->GetPosePosition(), nullptr);
  EXPECT_EQ(da_->CountSceneNodes(), 1u);
  // A drawing as the root comes first.
  ADrawScene own;
  own.SetRoot(da_);
  own.Collect();
  ASSERT_EQ(own.GetDrawObjects().size(), 1u);
  EXPECT_EQ(own.GetDrawObjects()[0], da_);
  drawings_.Clear();
  EXPECT_FALSE(drawings_.IsCollected());
  EXPECT_TRUE(drawings_.GetDrawObjects().empty());
}

TEST_F(DrawSceneLoad, BoxIsTheUnionOfVisibleDrawingsWithItsFallbacks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::array<double, 6> inverted{-1e10, -1e10, -1e10, 1e10, 1e10, 1e10};
  // No drawing has a box yet: every visible one counts, none widens.
  EXPECT_EQ(Box(), inverted);
  da_->SetBox({-1, 0, 2}, {1, 3, 2.5});
  db_->SetBox({0, -2, 1}, {4, 1, 2});
  EXPECT_EQ(Box(), (std::array<double, 6>{4, 3, 2.5, -1, -2, 1}));
  db_->SetBox({0, nan, 1}, {40, 1, 2});
  EXPECT_EQ(Box(), (std::array<double, 6>{1, 3, 2.5, -1, 0, 2})) << "a NaN box is skipped";

  // With the owner's container and a built graph, a degenerate union falls
  // back to the model node's box; boxes that are all NaN still count and
  // keep the union as it is.
  asg::ASGContainer container;
  container.SetCurrentView(1);
  container.BuildGraph();
  container.SetCurrentView(2);
  drawings_.SetContainer(&container);
  auto* da = static_cast<VynFolder*>(da_)->GetSceneNode();
  ASSERT_NE(da, nullptr);
  da->AddChild(new scenetest::TestLeaf(&container, da, true, {{1, 2, 3}, 0.5, 1.0}));
  da_->SetBox({nan, 1, 1}, {1, 1, 1});
  EXPECT_EQ(Box(), inverted) << "NaN boxes count, so no fallback";
  da_->SetBox({1, 1, 1}, {1, 1, 1});
  db_->SetBox({1, 1, 1}, {1, 1, 1 + 1e-9});
  EXPECT_EQ(Box(), (std::array<double, 6>{1.5, 2.5, 3.5, 0.5, 1.5, 2.5}));

  // Nothing visible: the graph's box, else the inverted box.
  for (const char* path : {"A.Da", "Nest.B.Db"}) {
    VynSwitchVar* visible = static_cast<VynDrawObject*>(Main().FindObject(path))->GetVisible();
    visible->GetData()->SetAt(visible->GetStates()[0], 0);
    ASSERT_FALSE(visible->IsOn());
  }
  EXPECT_EQ(Box(), (std::array<double, 6>{1.5, 2.5, 3.5, 0.5, 1.5, 2.5}));
  drawings_.SetContainer(nullptr);
  EXPECT_EQ(Box(), inverted);
}

}  // namespace
