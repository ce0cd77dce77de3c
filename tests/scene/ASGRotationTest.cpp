// The three angle wedges of a rotation: which wedges and labels show, with
// which angle, and how each wedge is turned onto its axis.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <osg/MatrixTransform>
#include <string>
#include <vector>

#include "scene/ASGContainer.h"
#include "scene/ASGPrimitiveText.h"
#include "scene/ASGRotation.h"
#include "scene/ASGWidgetHandles.h"

namespace {

const double kColour[3] = {0.2, 0.6, 0.9};

struct Shown {
  std::vector<bool> wedges, labels;
  std::vector<double> angles;
};

Shown Show(const std::vector<double>& angles) {
  asg::ASGContainer container;
  container.SetCurrentView(2);
  asg::ASGRotation rotation(&container, nullptr, kColour, 0, false, true);
  rotation.SetAngles(angles);
  rotation.SetVisible(true, 1, 0);
  rotation.Update(true, false, false);
  Shown shown;
  for (int i = 0; i < 3; ++i) {
    shown.wedges.push_back(rotation.GetWedge(i)->GetViewStateMap().at(1).visible);
    shown.labels.push_back(rotation.GetLabel(i)->GetViewStateMap().at(1).visible);
    shown.angles.push_back(rotation.GetWedge(i)->GetAngle());
  }
  return shown;
}

TEST(Rotation, OnlyWedgesOfAMeasurableAngleShow) {
  // Angles are about z, y, x in that order; wedges and labels are x, y, z.
  const struct {
    std::vector<double> angles;
    std::vector<bool> shown;
    std::vector<double> wedgeAngles;
  } cases[] = {
      {{0.0, 1.0 / 2000, 1.0}, {true, false, false}, {1.0, 0.0005, 0.0}},
      {{-0.3, 0.001, -0.0009}, {false, true, true}, {-0.0009, 0.001, -0.3}},
      // Two angles: the x wedge has none and stays hidden.
      {{0.5, 0.2}, {false, true, true}, {0.0, 0.2, 0.5}},
      {{}, {false, false, false}, {0.0, 0.0, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angles.size());
    const Shown s = Show(c.angles);
    EXPECT_EQ(s.wedges, c.shown);
    EXPECT_EQ(s.labels, c.shown);
    EXPECT_EQ(s.angles, c.wedgeAngles);
  }
}

TEST(Rotation, WedgesTurnOntoTheirAxesAndLabelsSitBesideThem) {
  asg::ASGContainer container;
  asg::ASGRotation rotation(&container, nullptr, kColour, 0, false, true);
  rotation.SetSize(2.0);
  rotation.SetVisible(true, 1, 0);
  // The wedge's own axis z onto x, -y and z; it opens from its own x axis.
  const Eigen::Vector3d axes[3] = {Eigen::Vector3d::UnitX(), -Eigen::Vector3d::UnitY(), Eigen::Vector3d::UnitZ()};
  const std::vector<std::string> texts = {"x", "y", "z"};
  const double at[3][3] = {{0, 0, -2.2}, {0, 2.2, 0}, {2.2, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    const auto& q = rotation.GetWedge(i)->GetOrientation();
    const Eigen::Quaterniond turn = Eigen::Quaterniond(q[0], q[1], q[2], q[3]).normalized();
    EXPECT_TRUE((turn * Eigen::Vector3d::UnitZ()).isApprox(axes[i], 1e-12)) << i;
    EXPECT_EQ(rotation.GetWedge(i)->GetScale(), 2.0);
    EXPECT_EQ(rotation.GetLabel(i)->GetText(), texts[i]);
    const auto& p = rotation.GetLabel(i)->GetPosition();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], at[i][k], 1e-12) << texts[i];
  }
  // Mode 1 draws nothing.
  asg::ASGRotation none(&container, nullptr, kColour, 1, false, true);
  none.SetVisible(true, 1, 0);
  none.Update(true, false, false);
  EXPECT_EQ(none.GetChildCount(), 0u);
  EXPECT_EQ(none.GetWedge(0), nullptr);
  // A second lazy build makes nothing more.
  EXPECT_FALSE(rotation.LazyBuild());
  EXPECT_EQ(rotation.GetChildCount(), 6u);
}

TEST(Rotation, PoseAppliesTheOffsetsFirst) {
  asg::ASGContainer container;
  asg::ASGRotation rotation(&container, nullptr, kColour, 0, false, true);
  rotation.SetOrientationOffset({std::sqrt(0.5), 0, 0, std::sqrt(0.5)});  // a quarter turn about z
  rotation.SetPositionOffset({1, 0, 0});
  rotation.SetOrientation({std::sqrt(0.5), std::sqrt(0.5), 0, 0});  // a quarter turn about x
  rotation.SetPosition({0, 0, 5});
  rotation.SetVisible(true, 1, 0);
  rotation.Update(true, false, false);
  // (1, 0, 0): about z to (0, 1, 0), shifted to (1, 1, 0), about x to
  // (1, 0, 1), shifted to (1, 0, 6).
  const osg::Vec3d p = osg::Vec3d(1, 0, 0) * rotation.GetTransform()->getMatrix();
  EXPECT_NEAR((p - osg::Vec3d(1, 0, 6)).length(), 0.0, 1e-12);
}

}  // namespace
