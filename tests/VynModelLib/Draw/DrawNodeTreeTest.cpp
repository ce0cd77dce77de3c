// The scene nodes the drawings make, read back from the node tree: the
// primitives of a unit frame in their order and places, the segment's
// ellipsoid and node marks, a posed segment's ellipsoid and spheres against
// NumPy (draw_references.py), the joint solids' automatic sizes, and the
// update modes that build and show one node class alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <osg/MatrixTransform>
#include <osgDB/ReadFile>
#include <osgText/Text>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/Draw/DrawNodes.h"
#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynDrawSphere.h"
#include "VynModelLib/VynDrawStdJoint.h"
#include "VynModelLib/VynJoint.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynStd/DrawObject.h"
#include "VynStd/FnParamSupport.h"
#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveSolids.h"
#include "scene/ASGPrimitiveText.h"
#include "tests/VynModelLib/Draw/DrawModelTest.h"
#include "tests/VynModelLib/support/MechTestStudy.h"

namespace {

#define DRAW_POSED_SEGMENT
#include "tests/VynModelLib/Draw/DrawReferences.inc"
#undef DRAW_POSED_SEGMENT
#define DRAW_POSED_SPHERES
#include "tests/VynModelLib/Draw/DrawReferences.inc"
#undef DRAW_POSED_SPHERES

using V3 = std::array<double, 3>;
using Q4 = std::array<double, 4>;

class DrawNodeTree : public drawtest::DrawModelTest {
 protected:
  void LoadModel(const char* model) {
    ASSERT_NO_FATAL_FAILURE(LoadAtLoadTimePositions(model));
    root_ = std::make_unique<asg::ASGCompositeObject>(&container_, nullptr, false, true);
  }
  void TearDown() override {
    root_.reset();
    study_.reset();
  }

  // The node a drawing makes, owned by the root as the container's graph
  // would own it.
  template <class Node>
  Node* Make(const char* path) {
    auto* node = dynamic_cast<Node*>(Find<VynFolder>(path)->CreateSceneNode(&container_, root_.get(), false));
    if (node) root_->AddChild(node);
    return node;
  }

  asg::ASGContainer container_;
  std::unique_ptr<asg::ASGCompositeObject> root_;
};

// The ten primitives of a frame drawing at F = 1 and ScaleXYZ (1, 1, 1), in
// the order they are children; orientations as stored, not normalised.
TEST_F(DrawNodeTree, UnitFramePrimitivesInOrder) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* frame = Make<asg::ASGDrawRefFrame>("Body.Frame");
  ASSERT_NE(frame, nullptr);
  // Shown at creation, so already built: the primitives are there.
  EXPECT_TRUE(frame->IsLazilyBuilt());
  ASSERT_EQ(frame->GetChildCount(), 10u);

  const struct {
    const char* kind;  // cylinder, cone, sphere or the label's letter
    double radius;
    double height;
    V3 position;
    Q4 orientation;
  } kRows[] = {
      {"cylinder", 0.015, 1.0, {0.5, 0, 0}, {0, 1, 0, 1}},
      {"cylinder", 0.015, 1.0, {0, 0.5, 0}, {0, 0, 1, 1}},
      {"cylinder", 0.015, 1.0, {0, 0, 0.5}, {1, 0, 0, 1}},
      {"cone", 0.045, 0.075, {1.015, 0, 0}, {0, 1, 0, 1}},
      {"cone", 0.045, 0.075, {0, 1.015, 0}, {0, 0, 1, 1}},
      {"cone", 0.045, 0.075, {0, 0, 1.015}, {1, 0, 0, 1}},
      {"sphere", 0.015, 0.0, {0, 0, 0}, {}},
      {"x", 0.12, 0.0, {1.09, 0, 0}, {}},
      {"y", 0.12, 0.0, {0, 1.09, 0}, {}},
      {"z", 0.12, 0.0, {0, 0, 1.09}, {}},
  };
  for (size_t k = 0; k < std::size(kRows); ++k) {
    const auto& row = kRows[k];
    SCOPED_TRACE(k);
    asg::ASGObject* child = frame->GetChild(k);
    const std::string kind = row.kind;
    auto* primitive = dynamic_cast<asg::ASGPrimitive*>(child);
    ASSERT_NE(primitive, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(primitive->GetPosition()[i], row.position[i], 1e-15) << i;
    if (kind == "cylinder" || kind == "cone") {
      auto* round = dynamic_cast<asg::ASGPrimitiveRound*>(child);
      ASSERT_NE(round, nullptr);
      EXPECT_EQ(kind == "cone", dynamic_cast<asg::ASGPrimitiveCone*>(child) != nullptr);
      EXPECT_NEAR(round->GetRadius(), row.radius, 1e-15);
      EXPECT_NEAR(round->GetHeight(), row.height, 1e-15);
      EXPECT_EQ(round->GetOrientation(), row.orientation);
    } else if (kind == "sphere") {
      auto* ball = dynamic_cast<asg::ASGPrimitiveSphere*>(child);
      ASSERT_NE(ball, nullptr);
      ball->Update(true, false, false);
      ASSERT_EQ(ball->GetBoundList().size(), 1u);
      EXPECT_NEAR(ball->GetBoundList()[0].radius, row.radius, 1e-15);
    } else {
      auto* label = dynamic_cast<asg::ASGPrimitiveText*>(child);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->GetText(), kind);
      EXPECT_NEAR(label->GetTextObject()->getCharacterHeight(), row.radius, 1e-6);
    }
  }
}

// Built at creation, the segment node holds ellipsoid, frame drawing and a
// ball and a link per node, even when the graph is made before any drawing
// update (as right after a load); a segment without mass has no ellipsoid.
TEST_F(DrawNodeTree, SegmentNodeRightAfterLoad) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* seg = Make<asg::ASGDrawSeg>("Body.Drawing");
  ASSERT_NE(seg, nullptr);
  ASSERT_NE(seg->GetEllipsoid(), nullptr);
  ASSERT_EQ(seg->GetChildCount(), 6u);
  EXPECT_EQ(seg->GetChild(0), seg->GetEllipsoid());
  EXPECT_EQ(seg->GetChild(1), seg->GetFrameDrawing());
  const auto& marks = seg->GetNodeMarks();
  ASSERT_EQ(marks.nodes.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(seg->GetChild(2 + 2 * k), marks.balls[k]) << k;
    EXPECT_EQ(seg->GetChild(3 + 2 * k), marks.links[k]) << k;
    EXPECT_NEAR(marks.links[k]->GetRadius(), 2 * 0.015 * 1.25 * kSemiAxesSorted[0], 1e-12) << k;
  }
  // The ellipsoid's scale is the segment's semi-axes: a forced update at
  // the load pose gives the sphere those as its extent.
  seg->Update(true, false, false);
  EXPECT_NEAR(seg->GetEllipsoid()->GetBoundList()[0].radius, kSemiAxesSorted[0], 1e-12);
  EXPECT_NEAR(seg->GetFrameDrawing()->GetShafts()[0]->GetHeight(), 1.25 * kSemiAxesSorted[0], 1e-12);

  auto* inertia = Make<asg::ASGDrawSegInertia>("Body.viewInertia");
  ASSERT_NE(inertia, nullptr);
  inertia->LazyBuild();
  ASSERT_NE(inertia->GetEllipsoid(), nullptr);

  auto* empty = Make<asg::ASGDrawSeg>("Empty.Drawing");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetEllipsoid(), nullptr);
  EXPECT_TRUE(empty->GetNodeMarks().nodes.empty());  // NodesVisible Off
  EXPECT_EQ(empty->GetChildCount(), 1u);
}

// A drawing made after the load has had no drawing update when the graph
// asks for its node: it binds its segment first, so the node still gets the
// segment's ellipsoid rather than none.
TEST_F(DrawNodeTree, DrawingWithoutAnUpdateStillMakesTheEllipsoid) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* late = NewMember<VynDrawSeg>(
      Find<VynSeg>("Body"), ACollectedStr::Get("Late"),
      AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal));
  ASSERT_EQ(late->GetSemiAxes(), (V3{0, 0, 0}));
  auto* node = dynamic_cast<asg::ASGDrawSeg*>(late->CreateSceneNode(&container_, root_.get(), false));
  ASSERT_NE(node, nullptr);
  root_->AddChild(node);
  ASSERT_NE(node->GetEllipsoid(), nullptr);
  node->Update(true, false, false);
  EXPECT_NEAR(node->GetEllipsoid()->GetBoundList()[0].radius, kSemiAxesSorted[0], 1e-12);
}

// A node that is built keeps its primitives: a second build makes none.
TEST_F(DrawNodeTree, NodesBuildOnce) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  asg::ASGLazyDrawNode* nodes[] = {Make<asg::ASGDrawSeg>("Body.Drawing"), Make<asg::ASGDrawRefFrame>("Body.Frame"),
                                   Make<asg::ASGDrawRefFrameNodes>("Body.Nodes")};
  for (asg::ASGLazyDrawNode* node : nodes) {
    ASSERT_NE(node, nullptr);
    node->LazyBuild();
    const size_t children = node->GetChildCount();
    EXPECT_GT(children, 0u);
    EXPECT_FALSE(node->LazyBuild());
    EXPECT_EQ(node->GetChildCount(), children);
  }
}

// At a new pose: the ellipsoid maps the unit sphere onto the segment's
// inertia ellipsoid, the links run from the origin to their nodes (the one
// straight below turned a half turn about x at the load pose), and the
// spheres follow the segment or only its position.
TEST_F(DrawNodeTree, PosedSegmentAndSpheres) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_segment.vyn"));
  auto* drawing = Find<VynDrawSeg>("Body.Drawing");
  auto* seg = Make<asg::ASGDrawSeg>("Body.Drawing");
  ASSERT_NE(seg, nullptr);
  drawing->Update();
  seg->Update(true, false, false);
  const auto& marks = seg->GetNodeMarks();
  ASSERT_EQ(marks.nodes.size(), 2u);
  EXPECT_EQ(marks.links[0]->GetOrientation(), (Q4{0, -1, 0, 0}));
  EXPECT_NEAR(marks.links[0]->GetHeight(), 0.4, 1e-15);
  EXPECT_NEAR(marks.links[0]->GetPosition()[2], -0.2, 1e-15);

  auto* segment = Find<VynSeg>("Body");
  segment->SetPosCoords(kPose);
  for (VynObject* member : segment->GetMembers())
    if (auto* node = dynamic_cast<VynRefNode*>(member)) VynRefFrame::UpdatePosAlongOwnerChain(node);
  drawing->Update();
  seg->Update(true, false, false);
  const osg::Matrixd m(seg->GetEllipsoid()->GetPoseMatrix().data());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m(3, i), kCentre[i], 1e-12) << i;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double e = 0.0;
      for (int k = 0; k < 3; ++k) e += m(k, r) * m(k, c);
      EXPECT_NEAR(e, kShape[3 * r + c], 1e-9) << r << " " << c;
    }
  // Each link joins the origin to its node: half its length on each side.
  for (size_t k = 0; k < 2; ++k) {
    const double* n = marks.nodes[k]->GetPosition();
    double length = 0.0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(marks.links[k]->GetPosition()[i], (n[i] + kPose[i]) / 2, 1e-12) << k << " " << i;
      length += (n[i] - kPose[i]) * (n[i] - kPose[i]);
    }
    EXPECT_NEAR(marks.links[k]->GetHeight(), std::sqrt(length), 1e-12) << k;
  }

  const struct {
    const char* path;
    const double* expected;
  } kSpheres[] = {{"Body.TurnedBall", kSphereTurned}, {"Body.Ball", kSphereGlobal}};
  for (const auto& c : kSpheres) {
    SCOPED_TRACE(c.path);
    auto* sphere = Make<asg::ASGDrawSphere>(c.path);
    ASSERT_NE(sphere, nullptr);
    sphere->Update(true, false, false);
    const osg::Matrixd& s = sphere->GetTransform()->getMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(s(i / 4, i % 4), c.expected[i], 1e-12) << i;
  }
}

// A revolute joint's illustration draws its axle 0.024 s thick and
// 0.9808 s long, s the joint's drawing size.
TEST_F(DrawNodeTree, JointSolidsTakeTheAutomaticSizes) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_joints.vyn"));
  auto* joint = Find<VynStdJoint>("Rev");
  joint->ApplyDrawSize();
  const double s = joint->GetDrawSize();
  ASSERT_GT(s, 0.0);
  auto* node = Make<asg::ASGDrawStdJoint>("Rev.viewJoint");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetPlan().count, 1);
  // Shown: a hidden joint drawing leaves its layout until it shows.
  node->SetVisible(true, 1, 0);
  node->Update(true, false, false);
  auto* axle = dynamic_cast<asg::ASGPrimitiveCylinder*>(node->GetIllustration(0)->GetSolids()[0]);
  ASSERT_NE(axle, nullptr);
  EXPECT_NEAR(axle->GetRadius(), 0.024 * s, 1e-15);
  EXPECT_NEAR(axle->GetHeight(), 0.9808 * s, 1e-15);
  EXPECT_NEAR(node->GetIllustration(0)->GetDrawnSizes().D, 0.16 * s, 1e-15);
}

// The graph the program builds holds a node for every drawing: one that
// counted no node of its own (joints, forces, overlay pictures) was left
// out of the scene.
TEST_F(DrawNodeTree, TheGraphHoldsEveryDrawing) {
  const struct {
    const char* model;
    const char* drawing;
  } kCases[] = {
      {"draw_joints.vyn", "Rev.viewJoint"},
      {"draw_force.vyn", "Push.viewForce"},
      {"draw_overlay.vyn", "Defaults"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    ASSERT_NO_FATAL_FAILURE(LoadModel(c.model));
    auto* drawing = Find<VynDrawObject>(c.drawing);
    ASSERT_NE(drawing, nullptr);
    asg::LockGuard guard(container_.GetUpdateLock());
    container_.BuildGraph();
    EXPECT_NE(drawing->GetSceneNode(), nullptr);
    container_.ReleaseGraph();
  }
}

// Two poses of the arm of draw_modes.vyn: position, then Euler parameters.
constexpr double kArmPoses[2][7] = {
    {0.1, -0.2, 0.3, 0.9238795325112867, 0.0, 0.0, 0.3826834323650898},
    {-0.4, 0.25, 0.6, 0.8775825618903728, 0.2590347239999, -0.2590347239999, 0.3062505302303},
};

void PoseArm(VynSeg* arm, const double* q) {
  arm->SetPosCoords(q);
  ++VynMechObject::EvaluationCounter;
  for (VynObject* member : arm->GetMembers())
    if (auto* node = dynamic_cast<VynRefNode*>(member)) VynRefFrame::UpdatePosAlongOwnerChain(node);
}

// A frame drawing never shown has no primitives and is not placed while
// hidden; whichever way it is shown, it then stands at the drawing's pose
// of the last update (OpenSceneGraph's scale, rotate and translate of the
// frame's own position and Euler parameters), not where it was made.
TEST_F(DrawNodeTree, HiddenFrameDrawingIsPlacedByTheUpdateThatShowsIt) {
  enum class Show { kForcedUpdate, kPlainUpdate, kFromTheScene };
  for (Show how : {Show::kForcedUpdate, Show::kPlainUpdate, Show::kFromTheScene}) {
    SCOPED_TRACE(static_cast<int>(how));
    ASSERT_NO_FATAL_FAILURE(LoadModel("draw_modes.vyn"));
    auto* drawing = Find<VynDrawRefFrame>("Arm.Frame");
    auto* arm = Find<VynSeg>("Arm");
    auto* frame = Make<asg::ASGDrawRefFrame>("Arm.Frame");
    ASSERT_TRUE(drawing && arm && frame);
    for (const double* q : kArmPoses) {
      PoseArm(arm, q);
      drawing->Update();
      frame->Update(true, false, false);
    }
    ASSERT_FALSE(frame->IsLazilyBuilt());
    switch (how) {
      case Show::kForcedUpdate:
      case Show::kPlainUpdate:
        fnparam::SetEnumValue(drawing->GetVisible(), 1);
        frame->Update(how == Show::kForcedUpdate, false, false);
        break;
      case Show::kFromTheScene:
        root_->SetVisible(true, 1, 7);
        break;
    }
    ASSERT_TRUE(frame->IsLazilyBuilt());
    EXPECT_TRUE(frame->IsVisible(1));

    const double* p = arm->GetPosition();
    const double* e = arm->GetEulerParameters();
    osg::Matrixd expected =
        osg::Matrixd::rotate(osg::Quat(e[1], e[2], e[3], e[0])) * osg::Matrixd::translate(p[0], p[1], p[2]);
    if (frame->GetScaleWithView()) {
      const double x = container_.GetViewParameters().GetViewScale() * drawing->GetDisplayValue();
      expected = osg::Matrixd::scale(x, x, x) * expected;
    }
    const osg::Matrixd& m = frame->GetTransform()->getMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m(i / 4, i % 4), expected(i / 4, i % 4), 1e-12) << i;
    EXPECT_EQ(frame->GetPosition()[0], p[0]);
  }
}

// A node-set drawing's marks follow the arm through forced updates whether
// the drawing is shown or not, once it has them: shown after hidden steps,
// and hidden again after it was shown (a node file holds hidden nodes too).
// The hub's place comes from the arm's pose, not from the model.
TEST_F(DrawNodeTree, NodeSetMarksFollowThePoseOnceBuiltShownOrNot) {
  enum class Order { kShownAfterHiddenSteps, kHiddenAfterItWasShown };
  for (Order order : {Order::kShownAfterHiddenSteps, Order::kHiddenAfterItWasShown}) {
    SCOPED_TRACE(static_cast<int>(order));
    ASSERT_NO_FATAL_FAILURE(LoadModel("draw_modes.vyn"));
    auto* drawing = Find<VynDrawRefFrameNodes>("Arm.Marks");
    auto* arm = Find<VynSeg>("Arm");
    auto* node = Make<asg::ASGDrawRefFrameNodes>("Arm.Marks");
    ASSERT_TRUE(drawing && arm && node);
    const auto step = [&](const double* q) {
      PoseArm(arm, q);
      drawing->Update();
      node->Update(true, false, false);
    };
    const auto show = [&](bool on) {
      fnparam::SetEnumValue(drawing->GetVisible(), on ? 1 : 0);
      node->Update(true, false, false);
    };
    if (order == Order::kShownAfterHiddenSteps) {
      for (const double* q : kArmPoses) step(q);
      ASSERT_FALSE(node->IsLazilyBuilt());
      show(true);
      step(kArmPoses[0]);
    } else {
      show(true);
      show(false);
      step(kArmPoses[1]);
      step(kArmPoses[0]);
    }
    ASSERT_TRUE(node->IsLazilyBuilt());
    EXPECT_EQ(node->IsVisible(1), order == Order::kShownAfterHiddenSteps);

    // Both end at the first pose, whose Euler parameters have unit length.
    const double* q = kArmPoses[0];
    const osg::Vec3d origin(q[0], q[1], q[2]);
    const osg::Vec3d hub = osg::Quat(q[4], q[5], q[6], q[3]) * osg::Vec3d(0.2, 0.0, 0.0) + origin;
    const auto& marks = node->GetNodeMarks();
    ASSERT_EQ(marks.balls.size(), 1u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(marks.balls[0]->GetPosition()[i], hub[i], 1e-12) << i;
      EXPECT_NEAR(marks.links[0]->GetPosition()[i], (hub[i] + origin[i]) / 2, 1e-12) << i;
    }
    EXPECT_NEAR(marks.links[0]->GetHeight(), 0.2, 1e-12);
  }
}

// The transforms of a joint's illustration and solids, in order.
std::vector<double> JointTransforms(asg::ASGDrawStdJoint& node) {
  std::vector<double> out;
  for (int i = 0; i < node.GetPlan().count; ++i) {
    asg::ASGGeneralJoint* illustration = node.GetIllustration(i);
    const osg::Matrixd& m = illustration->GetTransform()->getMatrix();
    out.insert(out.end(), m.ptr(), m.ptr() + 16);
    for (asg::ASGObject* solid : illustration->GetSolids())
      if (auto* primitive = dynamic_cast<asg::ASGPrimitive*>(solid)) {
        const osg::Matrixd s(primitive->GetPoseMatrix().data());
        out.insert(out.end(), s.ptr(), s.ptr() + 16);
      }
  }
  return out;
}

// A hidden joint drawing leaves its full updates for later: shown from the
// scene, asked for its bounds or exported, it is then laid out bit for bit
// as a node of the same drawing that was shown through the same updates.
// A revolute joint (one illustration) and a joint of the plain class
// (three) on the arm's two poses.
TEST_F(DrawNodeTree, AHiddenJointCatchesUpOnceShownBoundedOrExported) {
  enum class Ask { kShownFromTheScene, kShownOnItsNode, kBounds, kExport };
  for (const char* joint : {"Rev", "Std"})
    for (Ask ask : {Ask::kShownFromTheScene, Ask::kShownOnItsNode, Ask::kBounds, Ask::kExport}) {
      SCOPED_TRACE(std::string(joint) + " " + std::to_string(static_cast<int>(ask)));
      ASSERT_NO_FATAL_FAILURE(LoadModel("draw_joints.vyn"));
      const std::string path = std::string(joint) + ".viewJoint";
      auto* hidden = Make<asg::ASGDrawStdJoint>(path.c_str());
      auto* shown = Make<asg::ASGDrawStdJoint>(path.c_str());
      ASSERT_TRUE(hidden && shown);
      shown->SetVisible(true, 1, 0);
      ASSERT_FALSE(hidden->IsVisible(container_.GetCurrentView()));
      auto* arm = Find<VynSeg>("Arm");
      for (const double* q : kArmPoses) {
        PoseArm(arm, q);
        hidden->Update(true, false, false);
        shown->Update(true, false, false);
        EXPECT_TRUE(hidden->IsUpdatePending());
        EXPECT_FALSE(shown->IsUpdatePending());
      }
      const std::vector<double> expected = JointTransforms(*shown);
      switch (ask) {
        case Ask::kShownFromTheScene:
          root_->SetVisible(true, 1, 4);
          break;
        case Ask::kShownOnItsNode:
          hidden->SetVisible(true, 1, 0);
          break;
        case Ask::kBounds: {
          const auto bounds = hidden->GetBoundingSpheres(false, 0.0);
          const auto reference = shown->GetBoundingSpheres(false, 0.0);
          ASSERT_EQ(bounds.size(), reference.size());
          for (size_t k = 0; k < bounds.size(); ++k) {
            EXPECT_EQ(bounds[k].centre, reference[k].centre) << k;
            EXPECT_EQ(bounds[k].radius, reference[k].radius) << k;
          }
          break;
        }
        case Ask::kExport: {
          std::ostringstream vrml;
          hidden->ExportVRML(vrml);
          break;
        }
      }
      EXPECT_FALSE(hidden->IsUpdatePending());
      EXPECT_EQ(JointTransforms(*hidden), expected);
    }
}

// A container without a viewer is never switched to a view and stays at 0.
// There too the pieces of a drawing hidden after its first refresh, and
// those of a joint drawing made hidden (laid out all the same), are not
// drawn, as their records of view 0 say. The records are there from the
// first refresh on: asking whether the pieces show makes none in mid-run.
TEST_F(DrawNodeTree, HiddenPiecesAreNotDrawnInAViewNobodySwitchedTo) {
  const struct {
    const char* model;
    const char* path;
    bool hiddenAfterTheFirstRefresh;
  } kCases[] = {
      {"draw_segment.vyn", "Body.Frame", true},
      {"draw_joints.vyn", "Rev.viewJoint", false},
      {"draw_joints.vyn", "Std.viewJoint", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    ASSERT_NO_FATAL_FAILURE(LoadModel(c.model));
    ASSERT_EQ(container_.GetCurrentView(), 0u);
    auto* node = Make<asg::ASGCompositeObject>(c.path);
    ASSERT_NE(node, nullptr);
    node->Update(true, false, false);
    std::vector<std::pair<asg::ASGPrimitive*, std::vector<int32_t>>> first;
    drawtest::CollectRecords(node, first);
    ASSERT_FALSE(first.empty());
    if (c.hiddenAfterTheFirstRefresh) {
      auto* drawing = Find<VynDrawRefFrame>(c.path);
      ASSERT_NE(drawing, nullptr);
      fnparam::SetEnumValue(drawing->GetVisible(), 0);
      node->Update(true, false, false);
    }
    EXPECT_FALSE(node->IsVisible(0));
    std::vector<std::pair<asg::ASGPrimitive*, std::vector<int32_t>>> now;
    drawtest::CollectRecords(node, now);
    EXPECT_EQ(now, first);
    for (const auto& [piece, views] : now) {
      const auto record = piece->GetViewStateMap().find(0);
      ASSERT_NE(record, piece->GetViewStateMap().end());
      EXPECT_FALSE(record->second.visible);
      EXPECT_FALSE(piece->GetAppliedState().visible);
      EXPECT_EQ(piece->GetTransform()->getNodeMask(), 0u);
    }
  }
}

// A joint drawing updated at one pose and then another draws, bit for bit,
// as a drawing updated at the second pose alone: a prismatic joint's gaps
// follow its offset, and its axle and sides take the new gaps. Each kind,
// both ways through the arm's poses.
TEST_F(DrawNodeTree, AJointPosedAgainDrawsAsOnePosedOnce) {
  for (const char* joint : {"Rev", "RevRef", "Pri", "Uni", "Sph", "Std"})
    for (int first : {0, 1}) {
      SCOPED_TRACE(std::string(joint) + " from pose " + std::to_string(first));
      ASSERT_NO_FATAL_FAILURE(LoadModel("draw_joints.vyn"));
      const std::string path = std::string(joint) + ".viewJoint";
      auto* arm = Find<VynSeg>("Arm");
      auto* posedTwice = Make<asg::ASGDrawStdJoint>(path.c_str());
      ASSERT_NE(posedTwice, nullptr);
      posedTwice->SetVisible(true, 1, 0);
      PoseArm(arm, kArmPoses[first]);
      posedTwice->Update(true, false, false);
      const asg::ASGGeneralJoint& illustration = *posedTwice->GetIllustration(0);
      const drawlayout::AJointSizes before = illustration.GetDrawnSizes();
      PoseArm(arm, kArmPoses[1 - first]);
      posedTwice->Update(true, false, false);
      if (std::string(joint) == "Pri") {
        // Else the case would not show the sizes taken again.
        EXPECT_NE(illustration.GetDrawnSizes().G1, before.G1);
        EXPECT_NE(illustration.GetDrawnSizes().G2, before.G2);
      }
      auto* posedOnce = Make<asg::ASGDrawStdJoint>(path.c_str());
      ASSERT_NE(posedOnce, nullptr);
      posedOnce->SetVisible(true, 1, 0);
      posedOnce->Update(true, false, false);
      EXPECT_EQ(JointTransforms(*posedTwice), JointTransforms(*posedOnce));
    }
}

// Every transform's matrix in the order a visitor meets them, as drawn:
// OpenSceneGraph's own product for the node (a solid may draw with a
// matrix it keeps elsewhere than the transform's own).
class DrawnMatrices : public osg::NodeVisitor {
 public:
  DrawnMatrices() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
  void apply(osg::MatrixTransform& node) override {
    osg::Matrixd drawn;
    node.computeLocalToWorldMatrix(drawn, this);
    matrices.push_back(drawn);
    if (drawn != node.getMatrix()) ++notOwn;
    traverse(node);
  }
  std::vector<osg::Matrixd> matrices;
  int notOwn = 0;
};

// The node file written at a step holds every transform where it is drawn
// at that step, the solids of segments, frames and joints included, which
// draw with matrices they keep; read back, the file gives the same
// matrices bit for bit (the binary form keeps every bit).
TEST_F(DrawNodeTree, ANodeFileHoldsEveryTransformWhereItIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_node_file.vyn"));
  auto* arm = Find<VynSeg>("Arm");
  ASSERT_NE(arm, nullptr);
  container_.SetCurrentView(1);
  asg::LockGuard guard(container_.GetUpdateLock());
  ASSERT_TRUE(container_.BuildGraph());
  ASSERT_NE(container_.EnsureRootNode(), nullptr);
  std::vector<VynDrawObject*> drawings;
  GetDrawObjectsInTree(&Main(), drawings);
  for (const double* q : kArmPoses) {
    PoseArm(arm, q);
    for (VynDrawObject* d : drawings) static_cast<ADrawObject*>(d)->Update();
    container_.SetFullUpdate(true);
    container_.UpdateRoot(true, false, false);
    container_.SetFullUpdate(false);
  }
  osg::Group* graph = container_.GetModelNode()->GetGroup();
  DrawnMatrices before;
  graph->accept(before);
  EXPECT_GT(before.notOwn, 0) << "no solid draws with a matrix of its own: the case is not reached";

  const auto folder = std::filesystem::temp_directory_path() / ("draw_node_file_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "model.osgb").string();
  ASSERT_TRUE(container_.WriteModelNodeFile(file, "osgb"));
  osg::ref_ptr<osg::Node> read = osgDB::readNodeFile(file);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(read.valid());
  DrawnMatrices drawn, written;
  graph->accept(drawn);
  read->accept(written);
  EXPECT_EQ(drawn.matrices, before.matrices) << "writing the file moved something";
  ASSERT_EQ(written.matrices.size(), drawn.matrices.size());
  EXPECT_GT(drawn.matrices.size(), 20u);
  for (size_t i = 0; i < drawn.matrices.size(); ++i)
    EXPECT_TRUE(std::equal(drawn.matrices[i].ptr(), drawn.matrices[i].ptr() + 16, written.matrices[i].ptr()))
        << "transform " << i;
  container_.ReleaseGraph();
}

// Mode 7 reaches the frame drawings, 2 the segment and node-set drawings,
// 4 the joint drawings: each builds and shows its own nodes and leaves the
// others as they were.
TEST_F(DrawNodeTree, ModesBuildAndShowTheirOwnNodesAlone) {
  ASSERT_NO_FATAL_FAILURE(LoadModel("draw_modes.vyn"));
  auto* frame = Make<asg::ASGDrawRefFrame>("Arm.Frame");
  auto* marks = Make<asg::ASGDrawRefFrameNodes>("Arm.Marks");
  auto* joint = Make<asg::ASGDrawStdJoint>("Rev.viewJoint");
  ASSERT_TRUE(frame && marks && joint);
  ASSERT_FALSE(frame->IsLazilyBuilt());
  ASSERT_FALSE(marks->IsLazilyBuilt());
  ASSERT_FALSE(joint->GetIllustration(0)->IsVisible(1));

  const struct {
    uint32_t mode;
    bool frameBuilt, marksBuilt, jointShown;
  } kSteps[] = {
      {4, false, false, true},
      {7, true, false, true},
      {2, true, true, true},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.mode);
    root_->SetVisible(true, 1, step.mode);
    EXPECT_EQ(frame->IsLazilyBuilt(), step.frameBuilt);
    EXPECT_EQ(marks->IsLazilyBuilt(), step.marksBuilt);
    EXPECT_EQ(joint->GetIllustration(0)->IsVisible(1), step.jointShown);
    if (step.frameBuilt) EXPECT_TRUE(frame->GetShafts()[0]->IsVisible(1));
    if (step.marksBuilt) {
      ASSERT_EQ(marks->GetNodeMarks().balls.size(), 1u);
      EXPECT_TRUE(marks->GetNodeMarks().balls[0]->IsVisible(1));
    }
  }
}

}  // namespace
