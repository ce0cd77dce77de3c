// Node, node-set and point-cloud drawings on a small model: the spheres
// at the frames, markers and labels of every third point, the pick text,
// the point copy, and markers that follow a changed Points.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/Draw/PointNodes.h"
#include "VynModelLib/VynDrawNode.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveMarks.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

class PointDrawings : public drawtest::DrawNodeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions("draw_points.vyn"));
    study_->UpdatePositions();
  }
  void TearDown() override { study_.reset(); }
};

TEST_F(PointDrawings, NodeDrawingIsASmallGreySphereOnItsFrame) {
  auto* drawing = Find<VynDrawNode>("Body.N0.Ball");
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetScale(), (std::array<double, 3>{0.025, 0.025, 0.025}));
  EXPECT_EQ(drawing->GetColour(), (std::array<double, 3>{0.65, 0.65, 0.65}));
  auto* node = NodeOf<asg::ASGDrawNode>(drawing);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->GetSphere(), nullptr);
  const auto& p = node->GetSphere()->GetPosition();
  EXPECT_NEAR(p[0], 1.1, 1e-12);
  EXPECT_NEAR(p[1], 2.0, 1e-12);
  EXPECT_NEAR(p[2], 3.0, 1e-12);
}

// The owner and its three declared nodes; the node held by reference is
// left out.
TEST_F(PointDrawings, NodeSetDrawsTheDeclaredNodesOnly) {
  auto* drawing = Find<VynDrawNodes>("Body.Nodes");
  ASSERT_NE(drawing, nullptr);
  auto* node = NodeOf<asg::ASGDrawNodes>(drawing);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node->GetOwnerSphere(), nullptr);
  ASSERT_EQ(node->GetMemberFrames().size(), 3u);
  EXPECT_EQ(node->GetMemberFrames()[0], Find<VynRefFrame>("Body.N0"));
  EXPECT_EQ(node->GetMemberFrames()[2], Find<VynRefFrame>("Body.N2"));
  const auto& p = node->GetMemberSpheres()[1]->GetPosition();
  EXPECT_NEAR(p[1], 2.2, 1e-12);
  // The frame list of the drawing: the owner first, then its nodes.
  ASSERT_EQ(drawing->GetFrames().size(), 4u);
  EXPECT_EQ(drawing->GetFrames()[0], Find<VynRefFrame>("Body"));
}

TEST_F(PointDrawings, CloudMarksAndLabelsEveryThirdPoint) {
  auto* drawing = Find<VynDrawPointCloud>("Body.Cloud");
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetPointCopy().size(), 30u);
  auto* node = NodeOf<asg::ASGDrawPointCloud>(drawing);
  ASSERT_NE(node, nullptr);
  std::vector<size_t> marked;
  for (const auto& [i, marker] : node->GetMarkers()) marked.push_back(i);
  EXPECT_EQ(marked, (std::vector<size_t>{0, 3, 6, 9}));
  std::vector<size_t> labelled;
  for (const auto& [i, label] : node->GetLabels()) labelled.push_back(i);
  EXPECT_EQ(labelled, marked);
  EXPECT_EQ(node->GetPointSet(), nullptr);
  EXPECT_NEAR(node->GetMarkers().at(6)->GetPosition()[0], 6.0, 1e-12);
  // Labels do not take the points' colour changes.
  for (asg::ASGObject* child : node->GetChildren())
    for (const auto& [i, label] : node->GetLabels()) EXPECT_NE(child, static_cast<asg::ASGObject*>(label));
}

TEST_F(PointDrawings, PickTextNamesThePointWhenNamesAreHidden) {
  auto* drawing = Find<VynDrawPointCloud>("Body.Four");
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetPointCopy().size(), 12u);
  auto* node = NodeOf<asg::ASGDrawPointCloud>(drawing);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetMarkers().size(), 4u);
  const std::string base = GetCompleteName(drawing);
  EXPECT_EQ(node->GetLinkedObjectName(node->GetMarkers().at(1)), base + "\nPointName: b");
  EXPECT_EQ(node->GetLinkedObjectName(node->GetMarkers().at(3)), base + "\nPointName not found.");
  EXPECT_TRUE(node->GetLabels().empty());
}

// A new Points moves the markers; a shorter one hides those past its end
// and nothing reads beyond the copy.
TEST_F(PointDrawings, ChangingPointsMovesAndHidesMarkers) {
  auto* drawing = Find<VynDrawPointCloud>("Body.Four");
  auto* node = NodeOf<asg::ASGDrawPointCloud>(drawing);
  ASSERT_NE(node, nullptr);
  const double* storage = drawing->GetPointCopy().data();
  fnparam::SetFloats(*drawing->GetPoints()->GetData(), {2, 3}, std::array{5.0, 0.0, 0.0, 0.0, 7.0, 0.0});
  drawing->RefreshPointCopy();
  node->Update(true, false, false);
  EXPECT_EQ(drawing->GetPointCopy().size(), 6u);
  EXPECT_EQ(drawing->GetPointCopy().data(), storage);
  EXPECT_NEAR(node->GetMarkers().at(0)->GetPosition()[0], 5.0, 1e-12);
  EXPECT_NEAR(node->GetMarkers().at(1)->GetPosition()[1], 7.0, 1e-12);
  EXPECT_TRUE(node->GetMarkers().at(1)->IsVisible(1));
  EXPECT_FALSE(node->GetMarkers().at(2)->IsVisible(1));
  EXPECT_FALSE(node->GetMarkers().at(3)->IsVisible(1));
}

}  // namespace
