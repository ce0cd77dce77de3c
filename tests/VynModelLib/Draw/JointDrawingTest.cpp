// Joint drawings read from the joints of draw_joints.vyn: which frame moves
// the centre solid (Ref swaps them), the kind and count of illustrations,
// the sizes a full update hands over, and the automatic sizes that stay
// the drawing's own even after the joint filled in its share.
#include <gtest/gtest.h>

#include <memory>

#include "VynModelLib/Draw/JointDrawing.h"
#include "VynModelLib/VynDrawStdJoint.h"
#include "VynModelLib/VynJoint.h"
#include "VynModelLib/VynRefFrame.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

using drawlayout::AJointKind;

class JointDrawing : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
    ASSERT_EQ(Load("draw_joints.vyn"), "") << output_;
    study_ = std::make_unique<mechtest::MechTestStudy>(&Main());
    study_->ResetToLoadTimePositions();
  }
  void TearDown() override { study_.reset(); }

  VynStdJoint* Joint(const char* name) { return dynamic_cast<VynStdJoint*>(Main().FindObject(name)); }
  const VynRefFrame* Frame(const char* path) { return VynMechObject::AsRefFrameOrNull(Main().FindObject(path)); }

  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(JointDrawing, KindsFramesAndAxesOfEachJoint) {
  const struct {
    const char* joint;
    AJointKind kind;
    int count;
    const char* frameA;
    const char* frameB;
    int axis;
  } kCases[] = {
      {"Rev", AJointKind::Revolute, 1, "Arm", "Ground", 2},
      {"RevRef", AJointKind::Revolute, 1, "Ground", "Arm", 2},
      {"Pri", AJointKind::Prismatic, 1, "Arm.Hub", "Ground", 0},
      {"Uni", AJointKind::Universal, 2, "Arm", "Ground", 0},
      {"Sph", AJointKind::Spherical, 1, "Arm", "Ground", 0},
      {"Std", AJointKind::Other, 3, "Arm", "Ground", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.joint);
    VynStdJoint* joint = Joint(c.joint);
    ASSERT_NE(joint, nullptr);
    const auto plan = drawlayout::PlanJointDrawing(*joint->GetJointDrawing());
    EXPECT_EQ(plan.kind, c.kind);
    ASSERT_EQ(plan.count, c.count);
    EXPECT_EQ(plan.illustrations[0].frameA, Frame(c.frameA));
    EXPECT_EQ(plan.illustrations[0].frameB, Frame(c.frameB));
    EXPECT_EQ(plan.illustrations[0].kinds.axis, c.axis);
  }
  // The universal joint's second illustration runs along Axis2.
  EXPECT_EQ(drawlayout::PlanJointDrawing(*Joint("Uni")->GetJointDrawing()).illustrations[1].kinds.axis, 1);
}

TEST_F(JointDrawing, RevoluteSizesAreAutomaticEvenAfterTheJointFilledThemIn) {
  VynStdJoint* joint = Joint("Rev");
  joint->ApplyDrawSize();  // what the scene services do after a load
  const VynDrawStdJoint& drawing = *joint->GetJointDrawing();
  const double s = joint->GetDrawSize();
  ASSERT_GT(s, 0.0);
  const auto plan = drawlayout::PlanJointDrawing(drawing);
  const auto sizes = drawlayout::DrawnSizes(drawing, drawlayout::HandedSizes(plan, drawing, 0.0));
  const auto layout = drawlayout::LayOutJointIllustration(plan.illustrations[0], sizes);
  EXPECT_NEAR(layout.solids[0].size[0], 0.024 * s, 1e-15);
  EXPECT_NEAR(layout.solids[0].size[1], 0.9808 * s, 1e-15);
  // Centred at frame B's position.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layout.position[i], Frame("Ground")->GetPosition()[i]);
}

TEST_F(JointDrawing, PrismaticGapsFollowTheSlide) {
  const VynDrawStdJoint& drawing = *Joint("Pri")->GetJointDrawing();
  const auto plan = drawlayout::PlanJointDrawing(drawing);
  const auto first = drawlayout::LayOutJointIllustration(plan.illustrations[0], drawlayout::AJointSizes{});
  EXPECT_NEAR(first.relativeA[0], 0.2, 1e-15);
  const auto handed = drawlayout::HandedSizes(plan, drawing, first.relativeA[0]);
  EXPECT_EQ(handed.G2, 0.2);
  EXPECT_EQ(handed.G1, 0.0001);
  // A revolute joint keeps its gaps whatever the offset.
  const VynDrawStdJoint& rev = *Joint("Rev")->GetJointDrawing();
  EXPECT_EQ(drawlayout::HandedSizes(drawlayout::PlanJointDrawing(rev), rev, 0.2).G2, 0.0);
}

TEST_F(JointDrawing, BoundingBoxIsACubeOfTheSizesAtTheFirstFrame) {
  // The load hands the joints their share of the drawing scale, so the
  // sizes the box is made of are the members as they stand after it:
  // a cube of edge L2 + L1 + L + G1 + G2 about the first frame.
  const struct {
    const char* joint;
    const char* firstFrame;
  } cases[] = {{"Rev", "Ground"}, {"Pri", "Ground"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joint);
    VynDrawStdJoint* drawing = Joint(c.joint)->GetJointDrawing();
    const double edge = drawing->GetL2() + drawing->GetL1() + drawing->GetL() + drawing->GetG1() + drawing->GetG2();
    double lo[3] = {1e10, 1e10, 1e10}, hi[3] = {-1e10, -1e10, -1e10};
    drawing->GetBoundingBox(lo, hi);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(lo[i], Frame(c.firstFrame)->GetPosition()[i] - 0.5 * edge);
      EXPECT_DOUBLE_EQ(hi[i], Frame(c.firstFrame)->GetPosition()[i] + 0.5 * edge);
    }
  }
  // A size the model gives stays as given; the box only widens a box it is handed.
  VynDrawStdJoint* given = Joint("Pri")->GetJointDrawing();
  EXPECT_EQ(given->GetG2(), 0.05);
  double lo[3] = {-1e10, -1e10, -1e10}, hi[3] = {1e10, 1e10, 1e10};
  given->GetBoundingBox(lo, hi);
  EXPECT_EQ(lo[0], -1e10);
  EXPECT_EQ(hi[0], 1e10);
  EXPECT_EQ(Joint("Rev")->GetJointDrawing()->GetRGBValue()[0], 0.65);
}

}  // namespace
