// Nodes on a moving frame along a smooth motion: positions, velocities and
// accelerations against the closed forms of the motion and against central
// differences of the positions, through the harness's sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "VynModelLib/ModelLibStartup.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/VynValueClasses.h"
#include "math/Rotation3x3.h"
#include "tests/VynModelLib/support/MechTestObjects.h"
#include "tests/VynModelLib/support/MechTestStudy.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

using mechtest::ATestMovingFrame;
using Vec = std::array<double, 3>;

AMemberAttributes Attributes() {
  return AMemberAttributes(AMemberAttributes::Optional, AMemberAttributes::NotDefinedDemand, AMemberAttributes::Normal);
}

double* Elements(VynObject* value) { return static_cast<VynFloat*>(value)->GetData()->GetDoubleData(); }

// The motion: origin r(t) = (sin t, cos 2t, 0.3 t^2); rotation by
// theta(t) = 0.7 t + 0.2 t^2 about the fixed unit axis u.
const Vec kAxis = {2.0 / 7.0, 3.0 / 7.0, 6.0 / 7.0};
double Theta(double t) { return 0.7 * t + 0.2 * t * t; }
double ThetaDot(double t) { return 0.7 + 0.4 * t; }
constexpr double kThetaDDot = 0.4;

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Rodrigues' formula for R(t) q and its first two time derivatives.
struct RotatedPoint {
  Vec x, xDot, xDDot;
};
RotatedPoint Rotate(const Vec& q, double t) {
  const double th = Theta(t), w = ThetaDot(t), c = std::cos(th), s = std::sin(th);
  const Vec uq = Cross(kAxis, q);
  const double along = Dot(kAxis, q);
  RotatedPoint p{};
  for (int i = 0; i < 3; ++i) {
    const double value = q[i] * c + uq[i] * s + kAxis[i] * along * (1.0 - c);
    const double dTheta = -q[i] * s + uq[i] * c + kAxis[i] * along * s;
    const double d2Theta = -q[i] * c - uq[i] * s + kAxis[i] * along * c;
    p.x[i] = value;
    p.xDot[i] = w * dTheta;
    p.xDDot[i] = kThetaDDot * dTheta + w * w * d2Theta;
  }
  return p;
}

ATestMovingFrame::Pose PoseAt(double t) {
  ATestMovingFrame::Pose pose{};
  pose.r = {std::sin(t), std::cos(2.0 * t), 0.3 * t * t};
  pose.rDot = {std::cos(t), -2.0 * std::sin(2.0 * t), 0.6 * t};
  pose.rDDot = {-std::sin(t), -4.0 * std::cos(2.0 * t), 0.6};
  for (int j = 0; j < 3; ++j) {
    Vec column{};
    column[j] = 1.0;
    const Vec rotated = Rotate(column, t).x;
    for (int i = 0; i < 3; ++i) pose.axes[3 * i + j] = rotated[i];
  }
  for (int i = 0; i < 3; ++i) {
    pose.omega[i] = ThetaDot(t) * kAxis[i];
    pose.omegaDot[i] = kThetaDDot * kAxis[i];
  }
  AMath::Amatrix2eulerpar(pose.axes.data(), pose.euler.data());
  return pose;
}

class MechKinematics : public modellibtest::ModelLibModelTest {
 protected:
  void SetUp() override {
    VynMechObject::DependencyWalkOn = true;
    frame_ = NewMember<ATestMovingFrame>(&root_, ACollectedStr::Get("Seg"), Attributes());
    outer_ = NewMember<VynRefNode>(frame_, ACollectedStr::Get("Outer"), Attributes());
    inner_ = NewMember<VynRefNode>(outer_, ACollectedStr::Get("Inner"), Attributes());
    // Outer at p1 turned 90 degrees about x; inner at p2 in the outer's axes.
    const double turn[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    std::copy(std::begin(turn), std::end(turn), Elements(outer_->FindMemberByName(ACollectedStr::Get("ARel"))));
    const Vec p1 = {0.3, -0.1, 0.2}, p2 = {0.05, 0.4, -0.25};
    std::copy(p1.begin(), p1.end(), Elements(outer_->FindMemberByName(ACollectedStr::Get("sRel"))));
    std::copy(p2.begin(), p2.end(), Elements(inner_->FindMemberByName(ACollectedStr::Get("sRel"))));
    // The inner node's point in the frame's axes: p1 + ARel p2.
    local_[VynRefNodeIndex::kOuter] = p1;
    local_[VynRefNodeIndex::kInner] = {p1[0] + p2[0], p1[1] - p2[2], p1[2] + p2[1]};
    for (VynRefNode* node : {outer_, inner_}) node->UpdateConfig();
    for (VynConfigFolder* folder : {static_cast<VynConfigFolder*>(frame_), static_cast<VynConfigFolder*>(outer_),
                                    static_cast<VynConfigFolder*>(inner_)})
      VynConfigFolder::Configure(folder);
    for (VynRefNode* node : {outer_, inner_}) node->UpdateDesign();
    study_ = std::make_unique<mechtest::MechTestStudy>(&root_);
    study_->ResetToLoadTimePositions();
  }

  // The frame is no segment, so the study's levels reach it only through
  // what depends on it: each level is walked from the frame, as a
  // constraint on its nodes would.
  void Sweep(double t) {
    frame_->SetPose(PoseAt(t));
    for (EMechLevel level : {EMechLevel::Pos, EMechLevel::Vel, EMechLevel::Acc}) {
      ++VynMechObject::EvaluationCounter;
      frame_->UpdateLevel(level);
    }
  }
  Vec Position(VynRefNode* node, double t) {
    Sweep(t);
    return {node->GetPosition()[0], node->GetPosition()[1], node->GetPosition()[2]};
  }

  struct VynRefNodeIndex {
    static constexpr int kOuter = 0, kInner = 1;
  };
  VynFolder root_{nullptr, ACollectedStr::Get("Root"), Attributes()};
  ATestMovingFrame* frame_ = nullptr;
  VynRefNode* outer_ = nullptr;
  VynRefNode* inner_ = nullptr;
  std::array<Vec, 2> local_{};
  std::unique_ptr<mechtest::MechTestStudy> study_;
};

TEST_F(MechKinematics, NodeRatesMatchClosedFormsAndDifferences) {
  ASSERT_EQ(study_->GetAll().size(), 3u);
  const VynRefNode* nodes[] = {outer_, inner_};
  for (double t : {0.0, 0.4, 1.3, 2.9}) {
    for (int n = 0; n < 2; ++n) {
      SCOPED_TRACE("t " + std::to_string(t) + " node " + std::to_string(n));
      VynRefNode* node = const_cast<VynRefNode*>(nodes[n]);
      const RotatedPoint s = Rotate(local_[n], t);
      const ATestMovingFrame::Pose pose = PoseAt(t);
      Sweep(t);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(node->GetPosition()[i], pose.r[i] + s.x[i], 1e-13);
        EXPECT_NEAR(node->GetVelocity()[i], pose.rDot[i] + s.xDot[i], 1e-13);
        EXPECT_NEAR(node->GetAcceleration()[i], pose.rDDot[i] + s.xDDot[i], 1e-13);
        EXPECT_EQ(node->GetOmega()[i], pose.omega[i]);
        EXPECT_EQ(node->GetOmegaDot()[i], pose.omegaDot[i]);
      }
      const Vec v = {node->GetVelocity()[0], node->GetVelocity()[1], node->GetVelocity()[2]};
      const Vec a = {node->GetAcceleration()[0], node->GetAcceleration()[1], node->GetAcceleration()[2]};
      const double h1 = 1e-5, h2 = 1e-3;
      const Vec plus1 = Position(node, t + h1), minus1 = Position(node, t - h1);
      const Vec plus2 = Position(node, t + h2), minus2 = Position(node, t - h2), mid = Position(node, t);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i], (plus1[i] - minus1[i]) / (2.0 * h1), 1e-8);
        EXPECT_NEAR(a[i], (plus2[i] - 2.0 * mid[i] + minus2[i]) / (h2 * h2), 1e-5);
      }
    }
  }
}

TEST_F(MechKinematics, NodeAxesComposeTheFrameRotationWithARel) {
  Sweep(1.1);
  const double* frameAxes = frame_->GetAxes();
  const double* inner = inner_->GetAxes();
  // The inner node's ARel is the identity: its axes are the outer node's,
  // the frame's turned 90 degrees about the frame's x axis.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(inner[3 * i + 0], frameAxes[3 * i + 0], 1e-15);
    EXPECT_NEAR(inner[3 * i + 1], frameAxes[3 * i + 2], 1e-15);
    EXPECT_NEAR(inner[3 * i + 2], -frameAxes[3 * i + 1], 1e-15);
  }
  double fromAxes[4];
  AMath::Amatrix2eulerpar(inner, fromAxes);
  const double* e = inner_->GetEulerParameters();
  const double sign = fromAxes[0] * e[0] + fromAxes[1] * e[1] + fromAxes[2] * e[2] + fromAxes[3] * e[3] < 0 ? -1 : 1;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(sign * e[i], fromAxes[i], 1e-14);
}

}  // namespace
