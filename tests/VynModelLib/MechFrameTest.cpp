// Fixed frames and nodes: the poses a loaded model gives its nested nodes
// against SciPy's composition of rotations, the repair of axes that are not
// orthonormal, the owner chain and the answers before the first update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/DrawObject.h"
#include "math/Rotation3x3.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

struct AFramePose {
  const char* path;
  double r[3];
  double axes[9];
  double euler[4];
};

const AFramePose kReferences[] = {
#include "tests/VynModelLib/MechFrameReferences.inc"
};

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

double* Elements(VynObject* value) { return static_cast<VynFloat*>(value)->GetData()->GetDoubleData(); }

class MechFrames : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::EvaluationCounter = 0;
    VynMechObject::DependencyWalkOn = true;
  }

  VynRefFrame* Frame(const char* path) { return VynMechObject::AsRefFrameOrNull(Main().FindObject(path)); }

  // Pose of the frame against the reference; Euler parameters up to sign,
  // which names the same rotation.
  void ExpectPose(const AFramePose& expected) {
    SCOPED_TRACE(expected.path);
    VynRefFrame* frame = Frame(expected.path);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(frame->GetPosition()[i], expected.r[i], 1e-12);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(frame->GetAxes()[i], expected.axes[i], 1e-12);
    const double* e = frame->GetEulerParameters();
    double dot = 0.0;
    for (int i = 0; i < 4; ++i) dot += e[i] * expected.euler[i];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sign * e[i], expected.euler[i], 1e-12);
  }

  // A segment and its node built in code, configured and designed as a
  // load leaves them.
  static void ConfigureAsLoaded(VynSeg* seg, VynRefNode* node) {
    for (VynConfigFolder* folder : {static_cast<VynConfigFolder*>(seg), static_cast<VynConfigFolder*>(node)})
      VynConfigFolder::Configure(folder);
    for (VynConfigFolder* folder : {static_cast<VynConfigFolder*>(seg), static_cast<VynConfigFolder*>(node)})
      folder->UpdateDesign();
  }

  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
};

TEST_F(MechFrames, NestedNodesMatchComposedRotations) {
  ASSERT_EQ(Load("mech_frames.vyn"), "");
  for (const AFramePose& expected : kReferences) ExpectPose(expected);
  // The node's members hold what the accessors give.
  VynRefFrame* knee = Frame("Ground.Hip.Knee");
  EXPECT_EQ(knee->GetPosition(), Elements(Main().FindObject("Ground.Hip.Knee.r")));
  EXPECT_EQ(knee->GetAxes(), Elements(Main().FindObject("Ground.Hip.Knee.Axes")));

  // A sweep of the harness from the reset state gives the same poses.
  mechtest::MechTestStudy study(&Main());
  EXPECT_EQ(study.GetAll().size(), 5u);
  study.ResetToLoadTimePositions();
  study.UpdatePositions();
  study.UpdateVelocities();
  study.UpdateAccelerations();
  for (const AFramePose& expected : kReferences) ExpectPose(expected);

  // The frame's drawings are its own, made by its class: they show the
  // frame but are no drawings the model declared.
  VynRefFrame* ground = Frame("Ground");
  EXPECT_EQ(ground->GetDependencySet(),
            (std::unordered_set<VynObject*>{ground->GetFrameDrawing(), ground->GetNodesDrawing()}));
  std::unordered_set<VynObject*> declared;
  CollectDrawObjects(ground, declared);
  EXPECT_TRUE(declared.empty());

  // An identity ARel copies the owner's pose bit for bit.
  VynRefFrame* ankle = Frame("Ground.Hip.Knee.Ankle");
  EXPECT_EQ(std::memcmp(ankle->GetAxes(), knee->GetAxes(), 9 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(ankle->GetEulerParameters(), knee->GetEulerParameters(), 4 * sizeof(double)), 0);
}

TEST_F(MechFrames, FixedFramesHaveZeroRates) {
  ASSERT_EQ(Load("mech_frames.vyn"), "");
  VynRefFrame* ground = Frame("Ground");
  for (const double* rate :
       {ground->GetVelocity(), ground->GetAcceleration(), ground->GetOmega(), ground->GetOmegaDot()})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rate[i], 0.0);
  // Nodes on a fixed frame inherit them.
  VynRefFrame* toe = Frame("Ground.Toe");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(toe->GetVelocity()[i] + toe->GetAcceleration()[i], 0.0);
}

TEST_F(MechFrames, OwnerChainUpdatesFromTheBaseFrameOutwards) {
  ASSERT_EQ(Load("mech_frames.vyn"), "");
  VynRefFrame* ground = Frame("Ground");
  VynRefFrame* hip = Frame("Ground.Hip");
  VynRefFrame* knee = Frame("Ground.Hip.Knee");
  EXPECT_EQ(hip->GetBaseFrame(), ground);
  EXPECT_EQ(knee->GetBaseFrame(), ground);
  EXPECT_EQ(knee->GetParentFrame(), hip);
  EXPECT_EQ(ground->GetParentFrame(), nullptr);
  // The fixed frame's position is its Origin: moving it moves the knee
  // only when the hip is updated before the knee.
  const double before[3] = {knee->GetPosition()[0], knee->GetPosition()[1], knee->GetPosition()[2]};
  const double toeBefore = Frame("Ground.Toe")->GetPosition()[0];
  Elements(Main().FindObject("Ground.Origin"))[0] += 1.0;
  EXPECT_EQ(ground->GetPosition()[0], 0.1 + 1.0);
  VynRefFrame::UpdatePosAlongOwnerChain(knee);
  EXPECT_NEAR(knee->GetPosition()[0], before[0] + 1.0, 1e-14);
  EXPECT_EQ(knee->GetPosition()[1], before[1]);
  EXPECT_EQ(Frame("Ground.Toe")->GetPosition()[0], toeBefore);
}

TEST_F(MechFrames, AxesAreRepairedOnlyBeyondTheTolerance) {
  auto* fixed = NewMember<VynFixedRefFrame>(&root_, ACollectedStr::Get("Fixed"), Attributes());
  auto* node = NewMember<VynRefNode>(fixed, ACollectedStr::Get("Node"), Attributes());
  // deviation added to one element of a rotation, warning expected
  const struct {
    double deviation;
    bool repaired;
  } cases[] = {{0.0, false}, {5e-5, false}, {9e-5, false}, {2e-4, true}, {1e-2, true}};
  // A rotation of 0.5 rad about z.
  const double c = std::cos(0.5), s = std::sin(0.5);
  for (const auto& test : cases) {
    for (VynRefFrame* frame : {static_cast<VynRefFrame*>(fixed), static_cast<VynRefFrame*>(node)}) {
      SCOPED_TRACE(std::to_string(test.deviation) + " " + std::string(frame->GetName().Str()));
      const double given[9] = {c, -s + test.deviation, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
      const char* member = frame == fixed ? "Axes" : "ARel";
      std::memcpy(Elements(frame->FindMemberByName(ACollectedStr::Get(member))), given, sizeof given);
      const std::string printed = loadtest::CaptureOutput([&] { frame->UpdateDesign(); });
      const double* result = frame == fixed ? frame->GetAxes() : static_cast<VynRefNode*>(frame)->GetRelativeRotation();
      const std::string warning = "WARNING for " + std::string(frame == fixed ? "Root.Fixed" : "Root.Fixed.Node") +
                                  ": Non-orthogonal axes were adjusted.";
      if (!test.repaired) {
        EXPECT_EQ(std::memcmp(result, given, sizeof given), 0);
        EXPECT_EQ(printed.find("Non-orthogonal"), std::string::npos) << printed;
        continue;
      }
      EXPECT_NE(printed.find(warning), std::string::npos) << printed;
      EXPECT_EQ(printed.find("Non-orthogonal"), printed.rfind("Non-orthogonal")) << printed;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double dot = 0.0;
          for (int k = 0; k < 3; ++k) dot += result[3 * k + i] * result[3 * k + j];
          EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-9);
        }
      // The member keeps what was given.
      EXPECT_EQ(Elements(frame->FindMemberByName(ACollectedStr::Get(member)))[1], given[1]);
    }
  }
}

// The members that show a frame's motion are the frame's own state: what a
// sweep writes is what the model reads, for a segment and a turned node on
// it, and a member that outgrows the state leaves the sweep's buffer alone.
TEST_F(MechFrames, MotionMembersShowWhatTheSweepsWrite) {
  auto* seg = NewMember<VynSeg>(&root_, ACollectedStr::Get("Seg"), Attributes());
  Elements(seg->FindMemberByName(ACollectedStr::Get("Mass")))[0] = 2.0;
  auto* node = NewMember<VynRefNode>(seg, ACollectedStr::Get("Node"), Attributes());
  double* sRel = Elements(node->FindMemberByName(ACollectedStr::Get("sRel")));
  sRel[0] = 0.3, sRel[1] = -0.1, sRel[2] = 0.2;
  AMath::AxisRotationMatrix(Elements(node->FindMemberByName(ACollectedStr::Get("ARel"))), 0.7, 1);
  node->UpdateConfig();
  ConfigureAsLoaded(seg, node);
  mechtest::MechTestStudy study(&root_);
  study.ResetToLoadTimePositions();
  const double q[7] = {0.4, -0.2, 1.1, 0.9, 0.1, -0.3, 0.2}, qd[6] = {1, -2, 3, 0.5, -0.4, 0.3},
               qdd[6] = {-1, 0.5, 2, 0.2, 0.7, -0.6};
  study.SetAllPosCoords(q);
  study.SetAllVelCoords(qd);
  study.SetAllAccCoords(qdd);
  for (VynRefFrame* frame : {static_cast<VynRefFrame*>(seg), static_cast<VynRefFrame*>(node)}) {
    SCOPED_TRACE(frame->GetName().CStr());
    // A node has no omega members: its rates are its owner's.
    const bool isNode = frame == node;
    const struct {
      const char* member;
      const double* written;
      int count;
      bool onNode;
    } rows[] = {{"r", frame->GetPosition(), 3, true},         {"rDot", frame->GetVelocity(), 3, true},
                {"rDDot", frame->GetAcceleration(), 3, true}, {"Axes", frame->GetAxes(), 9, true},
                {"omega", frame->GetOmega(), 3, false},       {"omegaDot", frame->GetOmegaDot(), 3, false}};
    for (const auto& row : rows) {
      if (isNode && !row.onNode) continue;
      SCOPED_TRACE(row.member);
      auto* member = static_cast<VynFloat*>(frame->FindMemberByName(ACollectedStr::Get(row.member)));
      ASSERT_NE(member, nullptr);
      ASSERT_EQ(member->GetData()->GetNumberOfElements(), row.count);
      EXPECT_EQ(std::memcmp(Elements(member), row.written, row.count * sizeof(double)), 0);
    }
    // Nothing stands still: every member above was really written.
    EXPECT_NE(frame->GetAcceleration()[0], 0.0);
    EXPECT_NE(frame->GetOmegaDot()[2], 0.0);
  }
  const double nodeX = node->GetPosition()[0];
  auto* r = static_cast<VynFloat*>(node->FindMemberByName(ACollectedStr::Get("r")));
  r->GetData()->SetDimensions(std::vector<int32_t>{6, ADimensions::kTerminator}.data());
  Elements(r)[0] = 99.0;
  EXPECT_EQ(node->GetPosition()[0], nodeX);
}

// The position sweep reads sRel from the node itself: what the model writes
// into the member after the load moves the node at the next sweep.
TEST_F(MechFrames, ANodeFollowsSRelWrittenAfterTheLoad) {
  auto* seg = NewMember<VynSeg>(&root_, ACollectedStr::Get("Seg"), Attributes());
  Elements(seg->FindMemberByName(ACollectedStr::Get("Mass")))[0] = 2.0;
  auto* node = NewMember<VynRefNode>(seg, ACollectedStr::Get("Node"), Attributes());
  node->UpdateConfig();
  ConfigureAsLoaded(seg, node);
  mechtest::MechTestStudy study(&root_);
  study.ResetToLoadTimePositions();
  double* sRel = Elements(node->FindMemberByName(ACollectedStr::Get("sRel")));
  EXPECT_EQ(node->GetRelativePosition(), sRel);
  const double q[2][7] = {{0.4, -0.2, 1.1, 0.9, 0.1, -0.3, 0.2}, {-0.3, 0.5, 0.2, 0.2, 0.8, 0.1, -0.4}};
  const double rel[2][3] = {{0.5, 0.0, -0.25}, {-0.1, 0.3, 0.7}};
  for (int k = 0; k < 2; ++k) {
    std::copy(rel[k], rel[k] + 3, sRel);
    study.SetAllPosCoords(q[k]);
    const double* R = seg->GetAxes();
    const double* p = seg->GetPosition();
    for (int i = 0; i < 3; ++i) {
      const double s = R[3 * i] * rel[k][0] + R[3 * i + 1] * rel[k][1] + R[3 * i + 2] * rel[k][2];
      EXPECT_EQ(node->GetPosition()[i], p[i] + s) << k << " " << i;
    }
  }
}

TEST_F(MechFrames, FreshFramesAndMisplacedNodes) {
  auto* fixed = NewMember<VynFixedRefFrame>(&root_, ACollectedStr::Get("Fixed"), Attributes());
  auto* node = NewMember<VynRefNode>(fixed, ACollectedStr::Get("Node"), Attributes());
  for (VynRefFrame* frame : {static_cast<VynRefFrame*>(fixed), static_cast<VynRefFrame*>(node)}) {
    const double* e = frame->GetEulerParameters();
    EXPECT_EQ(e[0], 1.0);
    EXPECT_EQ(e[1] * e[1] + e[2] * e[2] + e[3] * e[3], 0.0);
  }
  // A node whose owner is no frame stops the load.
  const std::string refused = Load("node_outside_frame.vyn");
  EXPECT_NE(refused.find("Wrong owner class for 'VynRefNode'"), std::string::npos) << refused;
  auto* stray = NewMember<VynRefNode>(&root_, ACollectedStr::Get("Stray"), Attributes());
  const std::string header = loadtest::ThrownHeader([&] { stray->UpdateConfig(); });
  EXPECT_NE(header.find("Wrong owner class"), std::string::npos) << header;
  EXPECT_EQ(stray->GetParentFrame(), nullptr);
  node->UpdateConfig();
  EXPECT_EQ(node->GetParentFrame(), fixed);
  ASSERT_EQ(node->GetParents().size(), 1u);
  EXPECT_EQ(node->GetParents()[0], fixed);
}

}  // namespace
