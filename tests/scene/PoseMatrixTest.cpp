// The pose matrices against OpenSceneGraph's own products, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <osg/Matrixd>

#include "scene/PoseMatrix.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal values with equal signs; NaN where the product has NaN.
void ExpectSameEntries(const double* got, const osg::Matrixd& want) {
  for (int i = 0; i < 16; ++i) {
    const double b = want.ptr()[i];
    if (std::isnan(b)) {
      EXPECT_TRUE(std::isnan(got[i])) << i;
      continue;
    }
    EXPECT_EQ(got[i], b) << i;
    EXPECT_EQ(std::signbit(got[i]), std::signbit(b)) << i;
  }
}

osg::Matrixd TurnMoveProduct(const std::array<double, 4>& q, const std::array<double, 3>& p) {
  osg::Matrixd m = osg::Matrixd::rotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  return m;
}

osg::Matrixd ScaleTurnMoveProduct(const std::array<double, 3>& s, const std::array<double, 4>& q,
                                  const std::array<double, 3>& p) {
  osg::Matrixd m = osg::Matrixd::scale(s[0], s[1], s[2]);
  m.postMultRotate(osg::Quat(q[1], q[2], q[3], q[0]));
  m.postMultTranslate(osg::Vec3d(p[0], p[1], p[2]));
  return m;
}

TEST(PoseMatrix, TurnMoveIsTheLibrarysRotateThenTranslateForEveryInput) {
  struct Case {
    const char* name;
    std::array<double, 4> q;  // w, x, y, z
    std::array<double, 3> p;
  };
  const Case cases[] = {
      {"identity, no move", {1, 0, 0, 0}, {0, 0, 0}},
      {"tilted, not unit", {0.9, 0.3, -0.2, 0.4}, {-1, 0, 2}},
      {"unit, negative w", {-0.5, 0.5, -0.5, 0.5}, {1, 2, 3}},
      {"negative zeros", {1, -0.0, 0, -0.0}, {-0.0, 0, -0.0}},
      {"identity, moved with a negative zero", {1, 0, 0, 0}, {-0.0, 2, -3}},
      {"zero quaternion", {0, 0, 0, 0}, {4, 5, 6}},
      {"vanishing quaternion", {1e-160, 0, 1e-160, 0}, {0, -1, 0}},
      {"NaN quaternion", {kNaN, 0, 0, 1}, {1, 1, 1}},
      {"NaN position", {0.9, 0.3, -0.2, 0.4}, {kNaN, 0, 1}},
      {"infinite position", {0.9, 0.3, -0.2, 0.4}, {0, kInf, -kInf}},
      {"infinite quaternion", {kInf, 0, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double m[16];
    asg::detail::TurnMoveMatrix(c.q, c.p, m);
    ExpectSameEntries(m, TurnMoveProduct(c.q, c.p));
  }
}

// Solids posed one after another with the same turn share its terms; a
// turn kept from the solid before must never stand for another one.
TEST(PoseMatrix, ScaledPosesInARowTakeTheirOwnTurn) {
  struct Pose {
    std::array<double, 3> s;
    std::array<double, 4> q;
    std::array<double, 3> p;
  };
  const std::array<double, 4> tilted{0.9, 0.3, -0.2, 0.4};
  const std::array<double, 4> other{0.2, -0.7, 0.1, 0.5};
  const Pose poses[] = {
      {{0.5, 0.5, 2}, tilted, {1, 2, 3}},
      {{0.1, 0.1, 0.3}, tilted, {-1, 0, 0.5}},
      {{1, 2, 3}, other, {0, 0, 0}},
      {{0.5, 0.5, 2}, tilted, {1, 2, 3}},
      {{2, 2, 2}, {1, 0, 0, 0}, {0, 1, 0}},
      {{-1, 0.5, 4}, tilted, {0, -0.0, 7}},
      {{1, 1, 1}, {-0.9, -0.3, 0.2, -0.4}, {0, 0, 0}},
      {{0, 1, 1}, {0, 0, 0, 0}, {3, 2, 1}},
      {{1, 1, 1}, {1e-160, 0, 1e-160, 0}, {0, 0, 0}},
      {{0.5, 0.5, 2}, other, {1, 2, 3}},
      // Two turns in turn, as a node's ball and its link, then a third
      // that takes the place of the one used less recently.
      {{1, 1, 1}, tilted, {0, 0, 1}},
      {{1, 1, 1}, other, {0, 0, 1}},
      {{0.3, 0.3, 1}, tilted, {0, 1, 1}},
      {{1, 1, 1}, {0.9, 0.3, -0.2, -0.4}, {0, 0, 1}},
      {{1, 1, 1}, other, {0, 0, 2}},
      {{1, 1, 1}, tilted, {0, 0, 3}},
      {{1, 1, 1}, {0.9, 0.3, -0.2, -0.4}, {0, 0, 4}},
  };
  for (size_t i = 0; i < std::size(poses); ++i) {
    SCOPED_TRACE(i);
    const Pose& pose = poses[i];
    double m[16];
    ASSERT_TRUE(asg::detail::ScaleTurnMoveMatrix(pose.s, pose.q, pose.p, m));
    ExpectSameEntries(m, ScaleTurnMoveProduct(pose.s, pose.q, pose.p));
  }
}

// Negative zeros in the scale and the position are where a shortened
// product goes wrong (the translation and the turn's product add zeros to
// them), and turns the product skips or that have no length where its
// turn terms do.
TEST(PoseMatrix, PosesWithSignedZerosAndOddTurnsAreTheLibrarysProducts) {
  const std::array<double, 4> tilted{0.9, 0.3, -0.2, 0.4};
  const std::array<double, 4> identity{1, 0, 0, 0};
  const std::array<double, 4> turns[] = {
      tilted, identity, {1, -0.0, 0, -0.0}, {0, 0, 0, 0}, {1e-160, 0, 1e-160, 0}, {0, 1, 0, 0}};
  const std::array<double, 3> scales[] = {{0.5, 0.5, 2}, {-0.0, 0.0, -0.0}, {-1, 0.25, 4}, {0, 1e-300, 1e300}};
  const std::array<double, 3> positions[] = {{1, 2, 3}, {0, 0, 0}, {-0.0, -0.0, -0.0}, {-2, 0, 0.5}, {3, -0.0, -1}};
  for (const auto& q : turns)
    for (const auto& s : scales)
      for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << "q " << q[0] << " " << q[1] << " " << q[2] << " " << q[3] << ", s " << s[0]
                                        << " " << s[1] << " " << s[2] << ", p " << p[0] << " " << p[1] << " " << p[2]);
        double m[16];
        ASSERT_TRUE(asg::detail::ScaleTurnMoveMatrix(s, q, p, m));
        ExpectSameEntries(m, ScaleTurnMoveProduct(s, q, p));
      }
}

TEST(PoseMatrix, ANonFinitePoseIsLeftToTheLibrary) {
  const std::array<double, 4> tilted{0.9, 0.3, -0.2, 0.4};
  struct Case {
    std::array<double, 3> s;
    std::array<double, 4> q;
    std::array<double, 3> p;
  };
  const Case cases[] = {
      {{kInf, 1, 1}, {1, 0, 0, 0}, {0, 0, 0}},  {{1, 1, 1}, {1, kNaN, 0, 0}, {0, 0, 0}},
      {{1, 1, 1}, {1, 0, 0, 0}, {0, 0, -kInf}}, {{kInf, 1, 1}, tilted, {0, 0, 0}},
      {{1, 1, 1}, tilted, {0, 0, -kInf}},       {{1, kNaN, 1}, {1, 0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    double m[16];
    EXPECT_FALSE(asg::detail::ScaleTurnMoveMatrix(c.s, c.q, c.p, m));
    EXPECT_FALSE(asg::detail::FinitePose(c.s, c.q, c.p));
  }
}

}  // namespace
