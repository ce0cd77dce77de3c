// The drag plane, the plane fit against NumPy references (fit_plane_reference.py) and the
// rotation between two directions against Eigen's FromTwoVectors.

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <osg/Plane>
#include <string>
#include <vector>

#include "scene/SceneGeometry.h"

namespace {

#include "tests/scene/FitPlaneReference.inc"

// Points lie flat as x y z, so n is a third of the array, and a set without weights passes a null
// weight pointer.
TEST(FitPlane, MatchesTheWeightedScatterReferences) {
  for (size_t k = 0; k < kFitPlaneReferences.size(); ++k) {
    const FitPlaneReference& r = kFitPlaneReferences[k];
    const size_t n = r.points.size() / 3;
    double plane[4];
    const double* w = r.weights.empty() ? nullptr : r.weights.data();
    ASSERT_TRUE(asg::FitPlane(n, r.points.data(), 3 * sizeof(double), w, sizeof(double), plane));
    // Eigenvectors have no sign of their own.
    const double sign = plane[0] * r.plane[0] + plane[1] * r.plane[1] + plane[2] * r.plane[2] < 0 ? -1.0 : 1.0;
    // One sign is applied to all four entries, since (n, d) and (-n, -d) describe the same plane;
    // flipping the normal alone would move the plane to the other side of the origin.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sign * plane[i], r.plane[i], 1e-9) << "set " << k << " entry " << i;
  }
}

TEST(FitPlane, StridesSkipInterleavedData) {
  // x y z then a weight and a tag per record: the unit square in z = 2.
  const double records[4][5] = {{0, 0, 2, 1, 9}, {1, 0, 2, 1, 9}, {0, 1, 2, 1, 9}, {1, 1, 2, 1, 9}};
  // Both strides are the 40 bytes of a whole record, with the weights starting at its fourth
  // number. Reading the points as packed triples would take weights and tags for coordinates.
  double plane[4];
  ASSERT_TRUE(asg::FitPlane(4, &records[0][0], sizeof records[0], &records[0][3], sizeof records[0], plane));
  const double sign = plane[2] < 0 ? -1.0 : 1.0;
  EXPECT_NEAR(sign * plane[2], 1.0, 1e-12);
  // The plane z = 2 is 0x + 0y + 1z - 2 = 0, hence -2 once the normal points up.
  EXPECT_NEAR(sign * plane[3], -2.0, 1e-12);
}

TEST(FitPlane, DegenerateInput) {
  // Points on one line leave the normal free to turn about that line, so only its unit length and
  // its being perpendicular to (1, 1, 0) are checked.
  const double line[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
  double plane[4] = {7, 7, 7, 7};
  ASSERT_TRUE(asg::FitPlane(4, &line[0][0], sizeof line[0], nullptr, 0, plane));
  EXPECT_NEAR(std::hypot(plane[0], plane[1], plane[2]), 1.0, 1e-12);
  EXPECT_NEAR(plane[0] + plane[1], 0.0, 1e-12);  // perpendicular to the line

  // No points, or weights that are all zero, must answer false and leave the output as it was; the
  // 7 shows that.
  double untouched[4] = {7, 7, 7, 7};
  const double zeros[4] = {0, 0, 0, 0};
  EXPECT_FALSE(asg::FitPlane(0, &line[0][0], sizeof line[0], nullptr, 0, untouched));
  EXPECT_FALSE(asg::FitPlane(4, &line[0][0], sizeof line[0], zeros, sizeof(double), untouched));
  EXPECT_EQ(untouched[0], 7.0);
}

struct TurnCase {
  std::string name;
  Eigen::Vector3d a, b;
};

// RotationBetween writes w first, the order Eigen's constructor takes too, though Eigen stores w
// last.
Eigen::Quaterniond Turn(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  double q[4];
  asg::RotationBetween(q, a.x(), a.y(), a.z(), b.x(), b.y(), b.z());
  return Eigen::Quaterniond(q[0], q[1], q[2], q[3]);
}

TEST(RotationBetween, TurnsOntoTheDirectionAsEigenDoes) {
  const std::vector<TurnCase> cases = {
      {"equal", {0, 0, 1}, {0, 0, 2}},
      {"unequal_lengths", {3, 0, 0}, {0, 0.2, 0}},
      {"unequal_oblique", {0.1, -0.2, 0.05}, {4, 5, -6}},
      {"long_onto_short", {10, 10, 0}, {0, 0.01, 0.01}},
      {"near_opposite_outside_band", {1, 0, 0}, {-1, 0.005, 0}},
  };
  // The last case has a cosine of about -0.9999875, still above the -0.999999 that the opposite
  // band below is tested with, so the ordinary turn is expected there.
  for (const TurnCase& c : cases) {
    const Eigen::Quaterniond q = Turn(c.a, c.b);
    EXPECT_NEAR(q.norm(), 1.0, 1e-12) << c.name;
    const Eigen::Vector3d turned = q * c.a.normalized();
    EXPECT_LT((turned - c.b.normalized()).norm(), 1e-9) << c.name;
    const Eigen::Quaterniond reference = Eigen::Quaterniond::FromTwoVectors(c.a, c.b);
    // q and -q are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(q.dot(reference)), 1.0, 1e-9) << c.name;
  }
}

TEST(RotationBetween, OppositeDirectionsTurnHalfWayRound) {
  struct Opposite {
    Eigen::Vector3d a;
    Eigen::Vector4d wxyz;
  };
  // Every axis perpendicular to a would do for a half turn, so the chosen one is pinned: a x Z
  // normalised, as (1, 0, 0) x (0, 0, 1) = (0, -1, 0), or a x Y when a lies along Z.
  const std::vector<Opposite> cases = {
      {{1, 0, 0}, {0, 0, -1, 0}},  // Z is the least component
      {{0, 2, 0}, {0, 1, 0, 0}},
      {{0, 0, 3}, {0, -1, 0, 0}},  // z is not the least: Y
  };
  for (const Opposite& c : cases) {
    double q[4];
    asg::RotationBetween(q, c.a.x(), c.a.y(), c.a.z(), -c.a.x(), -c.a.y(), -c.a.z());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.wxyz[i], 1e-15) << c.a.transpose();
  }
  // Inside the band round opposite the half turn lands within its width.
  const Eigen::Vector3d a(0.3, -0.4, 0.5);
  Eigen::Vector3d b = -a;
  b.x() += 1e-4;
  ASSERT_LT(a.normalized().dot(b.normalized()), -0.999999);
  const Eigen::Quaterniond q = Turn(a, b);
  EXPECT_NEAR(q.w(), 0.0, 1e-15);
  // The half turn takes a exactly onto -a, which misses b a little. Unit vectors with cosine c lie
  // sqrt(2 - 2c) apart, so 1e-6 short of 1 allows about 0.0014.
  EXPECT_LT((q * a.normalized() - b.normalized()).norm(), std::sqrt(2 * 1e-6));
}

TEST(RotationBetween, ZeroDirectionGivesIdentity) {
  // The nines show that all four entries are written, not just w.
  double q[4] = {9, 9, 9, 9};
  asg::RotationBetween(q, 0, 0, 0, 1, 0, 0);
  EXPECT_EQ(q[0], 1.0);
  EXPECT_EQ(q[1] + q[2] + q[3], 0.0);
}

TEST(ASGPlane, DefaultAndThroughPoint) {
  const asg::ASGPlane flat;
  EXPECT_EQ(flat.GetPlane().asVec4(), osg::Vec4d(0, 1, 0, 0));

  struct Case {
    double normal[3], point[3];
    osg::Vec4d coefficients;
  };
  // The normal is kept as given, so distances scale with its length.
  const Case cases[] = {
      {{0, 0, 2}, {1, 2, 3}, {0, 0, 2, -6}},
      {{1, 1, 0}, {1, 0, 5}, {1, 1, 0, -1}},
      {{-1, 0, 0}, {-4, 7, 7}, {-1, 0, 0, -4}},
  };
  // The last coefficient is minus normal times point: (0, 0, 2) and (1, 2, 3) give -6. Small whole
  // numbers are exact in doubles, so plain equality holds here.
  for (const Case& c : cases) {
    asg::ASGPlane plane;
    plane.Set(c.normal, c.point);
    EXPECT_EQ(plane.GetPlane().asVec4(), c.coefficients);
    EXPECT_EQ(plane.GetPlane().distance(osg::Vec3d(c.point[0], c.point[1], c.point[2])), 0.0);
  }
}

}  // namespace
