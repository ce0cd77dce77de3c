// The drawings' geometry on its own: the frame drawing's primitives, node
// links, sphere transforms and joint illustrations, each against closed
// forms or against what its rotations must do to the unit axes.
#include <gtest/gtest.h>

#include <cmath>

#include "VynModelLib/Draw/DrawLayouts.h"

namespace {

using drawlayout::Quat;
using drawlayout::Vec3;

// A quaternion as stored turns z onto this direction once normalised.
Vec3 TurnedZ(const Quat& stored) {
  // Quaternions are stored with the scalar part first and need not have length 1, so they are
  // normalised before the matrix is formed. For {0, 1, 0, 1} the length is sqrt(2) and z lands on
  // x. An all-zero quaternion would divide by zero and give NaN, which fails the comparisons.
  const double n =
      std::sqrt(stored[0] * stored[0] + stored[1] * stored[1] + stored[2] * stored[2] + stored[3] * stored[3]);
  const Quat q = {stored[0] / n, stored[1] / n, stored[2] / n, stored[3] / n};
  const auto R = drawlayout::RotationOf(q);
  // The matrix is stored row by row, so elements 2, 5 and 8 are its third column, the image of the
  // z axis.
  return {R[2], R[5], R[8]};
}

// Compares component by component and names the one that differs. Failures are reported at the
// line in this helper, so looping callers set a SCOPED_TRACE to show which case was running. A
// tolerance of 0.0 demands equality.
void ExpectVec(const Vec3& got, const Vec3& want, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

TEST(FrameLayout, PrimitivesOfTheUnitFrame) {
  // With length 1 and thickness 0.015, the head's radius 0.045 is three thicknesses and its height
  // 0.075 is five. Its centre sits one thickness beyond the shaft's end, at 1.015.
  const auto f = drawlayout::LayOutFrame(1.0, 0.015, {1.0, 1.0, 1.0});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The unit vector of axis i: the braces set all components to zero before one becomes 1.
    // Multiplying it by a distance gives the expected position on that axis.
    Vec3 axis{};
    axis[i] = 1.0;
    EXPECT_DOUBLE_EQ(f.shafts[i].radius, 0.015);
    EXPECT_DOUBLE_EQ(f.shafts[i].height, 1.0);
    ExpectVec(f.shafts[i].position, {0.5 * axis[0], 0.5 * axis[1], 0.5 * axis[2]}, 1e-15);
    EXPECT_DOUBLE_EQ(f.heads[i].radius, 0.045);
    EXPECT_DOUBLE_EQ(f.heads[i].height, 0.075);
    ExpectVec(f.heads[i].position, {1.015 * axis[0], 1.015 * axis[1], 1.015 * axis[2]}, 1e-15);
    EXPECT_DOUBLE_EQ(f.labels[i].characterSize, 0.12);
    ExpectVec(f.labels[i].position, {1.09 * axis[0], 1.09 * axis[1], 1.09 * axis[2]}, 1e-15);
    // Shaft and head lie along their axis.
    ExpectVec(TurnedZ(f.shafts[i].orientation), axis, 1e-15);
    ExpectVec(TurnedZ(f.heads[i].orientation), axis, 1e-15);
  }
  EXPECT_DOUBLE_EQ(f.ballRadius, 0.015);
  EXPECT_STREQ(f.labels[0].text, "x");
  EXPECT_STREQ(f.labels[2].text, "z");
  // The orientations are kept as written, not normalised.
  const Quat stored[3] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(f.shafts[i].orientation[k], stored[i][k]);
}

TEST(FrameLayout, AScaledAxisGrowsAloneAndTheBallTakesTheThickest) {
  // T is 0.03 here. The x axis is scaled by 2, so its shaft is 0.06 thick and the ball takes that
  // radius, while the y head keeps the unscaled position F + T = 2.03.
  const double F = 2.0, T = 0.015 * F;
  const auto f = drawlayout::LayOutFrame(F, T, {2.0, 1.0, 1.0});
  EXPECT_DOUBLE_EQ(f.shafts[0].height, 2.0 * f.shafts[1].height);
  EXPECT_DOUBLE_EQ(f.shafts[0].radius, 2.0 * f.shafts[1].radius);
  EXPECT_DOUBLE_EQ(f.heads[0].radius, 2.0 * f.heads[2].radius);
  EXPECT_DOUBLE_EQ(f.labels[0].characterSize, 2.0 * f.labels[1].characterSize);
  EXPECT_DOUBLE_EQ(f.ballRadius, 2.0 * T);
  EXPECT_DOUBLE_EQ(f.heads[1].position[1], F + T);
}

// A link is a solid whose own z axis must point from the origin to the node, with the distance as
// its height and the midpoint as its centre. The cases include both directions along z, where a
// turn built from the cross product with z has no axis.
TEST(NodeLink, LinksRunFromTheOriginToTheNode) {
  const struct {
    const char* name;
    Vec3 origin;
    Vec3 node;
  } kCases[] = {
      {"straight below", {0.0, 0.0, 0.0}, {0.0, 0.0, -0.4}}, {"straight above", {1.0, 2.0, 3.0}, {1.0, 2.0, 3.5}},
      {"sideways", {0.1, -0.2, 0.3}, {0.4, 0.0, 0.3}},       {"oblique", {0.0, 0.0, 0.0}, {-0.3, 0.2, -0.5}},
      {"almost below", {0.0, 0.0, 0.0}, {1e-7, 0.0, -1.0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto link = drawlayout::LayOutNodeLink(c.origin, c.node);
    Vec3 d{};
    for (int i = 0; i < 3; ++i) d[i] = c.node[i] - c.origin[i];
    const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(link.height, L, 1e-15);
    ExpectVec(link.centre,
              {(c.origin[0] + c.node[0]) / 2, (c.origin[1] + c.node[1]) / 2, (c.origin[2] + c.node[2]) / 2}, 1e-15);
    // The orientation is looked at only after the link says it was turned; the assertion ends the
    // test otherwise.
    ASSERT_TRUE(link.turned);
    // This tolerance is wider than the ones above. "Almost below" leans only 1e-7 away from
    // straight down, so a plain half turn is accepted for it as well.
    ExpectVec(TurnedZ(link.orientation), {d[0] / L, d[1] / L, d[2] / L}, 1e-6);
  }
  // Straight below: a half turn about x, exactly.
  const auto below = drawlayout::LayOutNodeLink({0, 0, 0}, {0, 0, -0.4});
  // A quaternion and its negative describe the same rotation. Comparing the components therefore
  // also fixes the sign, which a check of the turned axis would not notice.
  const Quat halfTurn = {0.0, -1.0, 0.0, 0.0};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(below.orientation[k], halfTurn[k]);
}

// Origin and node coincide, so there is no direction to turn towards and no length to divide by.
// The link reports this through its turned flag, and its height is exactly 0.
TEST(NodeLink, ANodeAtTheOriginLeavesTheLinkUnturned) {
  const auto link = drawlayout::LayOutNodeLink({0.2, 0.3, 0.4}, {0.2, 0.3, 0.4});
  EXPECT_FALSE(link.turned);
  EXPECT_EQ(link.height, 0.0);
}

// Where the unit sphere's poles land under a sphere drawing's transform.
TEST(SphereMatrix, OffsetAndAxesFollowTheFrameOrStayGlobal) {
  // The frame stands at p and is turned a quarter about z, so its x axis points along global y.
  // The offset (1, 0, 0) then puts the centre at (1, 3, 3) in frame axes, but at (2, 2, 3) in
  // global axes.
  const double p[3] = {1.0, 2.0, 3.0};
  const double h = std::sqrt(0.5);
  const double quarterZ[4] = {h, 0.0, 0.0, h};
  const struct {
    const char* name;
    bool global;
    Vec3 centre;
    Vec3 xPole;
    Vec3 zPole;
  } kCases[] = {
      // The frame's x (global y) carries the 0.1 semi-axis and the offset.
      {"in frame axes", false, {1.0, 3.0, 3.0}, {1.0, 3.1, 3.0}, {1.0, 3.0, 3.3}},
      {"in global axes", true, {2.0, 2.0, 3.0}, {2.1, 2.0, 3.0}, {2.0, 2.0, 3.3}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The centre shows the offset alone, and the poles add one semi-axis each. The z pole lies 0.3
    // above the centre in both cases, because the turn about z leaves that axis where it is.
    const auto M = drawlayout::SphereMatrix({0.1, 0.2, 0.3}, {1.0, 0.0, 0.0}, p, quarterZ, c.global);
    ExpectVec(drawlayout::TransformPoint(M, {0, 0, 0}), c.centre, 1e-12);
    ExpectVec(drawlayout::TransformPoint(M, {1, 0, 0}), c.xPole, 1e-12);
    ExpectVec(drawlayout::TransformPoint(M, {0, 0, 1}), c.zPole, 1e-12);
  }
  // Without an owner frame the offset is a global position.
  const auto loose = drawlayout::SphereMatrix({1, 1, 1}, {0.0, 2.0, 0.0}, nullptr, nullptr, false);
  // Null position and orientation stand for the missing frame. The pole is the offset plus one
  // unit along z, although the last argument does not ask for global axes.
  ExpectVec(drawlayout::TransformPoint(loose, {0, 0, 1}), {0.0, 2.0, 1.0}, 1e-15);
}

TEST(JointLayout, AutomaticSizesOfARevoluteJoint) {
  const double s = 0.3;
  // An empty set of sizes leaves everything to be derived from s. With s = 0.3, D is 0.048, the
  // three lengths are 2 D = 0.096 and the gaps are 0.04 D = 0.00192.
  const auto sizes = drawlayout::AutomaticSizes({}, s, true);
  EXPECT_NEAR(sizes.D, 0.16 * s, 1e-15);
  EXPECT_NEAR(sizes.L, 0.32 * s, 1e-15);
  EXPECT_NEAR(sizes.L1, 0.32 * s, 1e-15);
  EXPECT_NEAR(sizes.L2, 0.32 * s, 1e-15);
  EXPECT_NEAR(sizes.G1, 0.0064 * s, 1e-15);
  EXPECT_NEAR(sizes.G2, 0.0064 * s, 1e-15);
  const auto kinds = drawlayout::IllustrationsOf(drawlayout::AJointKind::Revolute, false, 2, 0);
  ASSERT_EQ(kinds.count, 1);
  const auto layout =
      drawlayout::LayOutIllustration(kinds.illustrations[0], sizes, {0, 0, 0}, {1, 0, 0, 0}, {0.5, 0, 0}, {1, 0, 0, 0});
  const auto& axle = layout.solids[0];
  ASSERT_EQ(axle.shape, drawlayout::ASolidShape::Cylinder);
  EXPECT_NEAR(axle.size[0], 0.024 * s, 1e-15);
  // The axle spans the three lengths and two gaps, together 0.9728 s, and is 0.008 s longer than
  // their sum.
  EXPECT_NEAR(axle.size[1], 0.9808 * s, 1e-15);
  ExpectVec(axle.centre, {0, 0, 0}, 1e-15);
  // The illustration stands at frame B, its x along the joint's z axis.
  ExpectVec(layout.position, {0.5, 0, 0}, 0.0);
  // Elements 0, 3 and 6 are the first column of the matrix, the image of the illustration's x
  // axis. Solids are placed along that axis, which is why the checks below look at centre[0].
  const auto R = drawlayout::RotationOf(layout.orientation);
  ExpectVec({R[0], R[3], R[6]}, {0, 0, -1}, 1e-6);
  // Sides at the ends of the axle, the centre solid at frame A.
  EXPECT_NEAR(layout.solids[1].centre[0], -sizes.G1 - sizes.L1 / 2 - sizes.L / 2, 1e-15);
  // The second side mirrors the first: half the centre solid, the gap, then half the side's own
  // length. For s = 0.3 that is 0.048 + 0.00192 + 0.048 = 0.09792.
  EXPECT_NEAR(layout.solids[4].centre[0], sizes.L / 2 + sizes.G2 + sizes.L2 / 2, 1e-15);
  EXPECT_EQ(layout.solids[2].shape, drawlayout::ASolidShape::Cylinder);
}

TEST(JointLayout, GivenSizesStayAndTheRestFollowThem) {
  // Fields not set here keep their defaults and count as not given. The given D replaces the one
  // from the size 10, which would be 1.6, and the rest follow it: L is 2 D = 0.1 and G1 is 0.04 D
  // = 0.002. L2 follows the given L1 instead.
  drawlayout::AJointSizes given;
  given.D = 0.05;
  given.L1 = 0.3;
  const auto sizes = drawlayout::AutomaticSizes(given, 10.0, true);
  EXPECT_EQ(sizes.D, 0.05);
  EXPECT_EQ(sizes.L, 0.1);
  EXPECT_EQ(sizes.L1, 0.3);
  EXPECT_EQ(sizes.L2, 0.3);
  EXPECT_NEAR(sizes.G1, 0.002, 1e-17);
  // A joint that is no mechanical object takes D = 0.1.
  EXPECT_EQ(drawlayout::AutomaticSizes({}, 10.0, false).D, 0.1);
  // Nothing to size from: every solid collapses.
  const auto none = drawlayout::AutomaticSizes({}, 0.0, true);
  EXPECT_EQ(none.L2 + none.G2, 0.0);
}

TEST(JointLayout, SlidingGapsKeepTheCentreSolidBetweenTheSides) {
  const struct {
    double x;
    double g1;
    double g2;
    double wantG1;
    double wantG2;
  } kCases[] = {
      {0.2, 0.0, 0.05, 0.0001, 0.2}, {0.2, 0.03, 0.05, 0.03, 0.2},    {-0.3, 0.0, 0.0, 0.3, 0.0001},
      {0.0, 0.0, 0.0, 0.0, 0.0001},  {0.01, 0.0, 0.05, 0.0001, 0.05},
  };
  for (const auto& c : kCases) {
    // The gaps go in and come out through the same variables, so each case works on copies. A
    // positive offset widens the second gap to at least x, a negative one widens the first to at
    // least -x, and the gap on the other side is at least 0.0001. A gap already wide enough stays:
    // x = 0.01 leaves 0.05. At x = 0 the first gap may remain 0.
    double g1 = c.g1, g2 = c.g2;
    drawlayout::GapsFromOffset(c.x, g1, g2);
    EXPECT_EQ(g1, c.wantG1) << c.x;
    EXPECT_EQ(g2, c.wantG2) << c.x;
  }
}

TEST(JointLayout, KindsChooseTheirSolids) {
  using drawlayout::AJointKind;
  using drawlayout::ASolidShape;
  const drawlayout::AJointSizes sizes = drawlayout::AutomaticSizes({}, 1.0, true);
  // The solids of a layout stand in a fixed order: axle, first side, centre, second centre, second
  // side. None marks a place that is not drawn, so a solid keeps its index whatever the kind.
  const struct {
    AJointKind kind;
    int count;
    ASolidShape axle, side1, centre, centre2, side2;
  } kCases[] = {
      {AJointKind::Universal, 2, ASolidShape::Cylinder, ASolidShape::Cylinder, ASolidShape::None, ASolidShape::None,
       ASolidShape::Cylinder},
      {AJointKind::Prismatic, 1, ASolidShape::Box, ASolidShape::Box, ASolidShape::Box, ASolidShape::None,
       ASolidShape::Box},
      {AJointKind::Revolute, 1, ASolidShape::Cylinder, ASolidShape::Cylinder, ASolidShape::Cylinder, ASolidShape::None,
       ASolidShape::Cylinder},
      {AJointKind::TransSpherical, 1, ASolidShape::Box, ASolidShape::Box, ASolidShape::Sphere, ASolidShape::Sphere,
       ASolidShape::Box},
      {AJointKind::Spherical, 1, ASolidShape::None, ASolidShape::None, ASolidShape::Sphere, ASolidShape::Sphere,
       ASolidShape::None},
      {AJointKind::Other, 3, ASolidShape::Box, ASolidShape::None, ASolidShape::None, ASolidShape::None,
       ASolidShape::None},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Some kinds need several illustrations, two for Universal and three for Other. The count is
    // asserted first because it limits the loop over the array, and each illustration must show
    // the same shapes.
    const auto kinds = drawlayout::IllustrationsOf(c.kind, false, 1, 2);
    ASSERT_EQ(kinds.count, c.count);
    for (int i = 0; i < kinds.count; ++i) {
      const auto layout = drawlayout::LayOutIllustration(kinds.illustrations[i], sizes, {0, 0, 0.1}, {1, 0, 0, 0},
                                                         {0, 0, 0}, {1, 0, 0, 0});
      const ASolidShape want[5] = {c.axle, c.side1, c.centre, c.centre2, c.side2};
      for (int k = 0; k < 5; ++k) EXPECT_EQ(layout.solids[k].shape, want[k]) << "illustration " << i << " solid " << k;
    }
  }
}

TEST(JointLayout, BallsSitAtFrameAAndBarsCrossAtFrameB) {
  const auto sizes = drawlayout::AutomaticSizes({}, 1.0, true);
  const auto sph = drawlayout::IllustrationsOf(drawlayout::AJointKind::Spherical, false, 0, 0);
  const auto balls = drawlayout::LayOutIllustration(sph.illustrations[0], sizes, {0.1, 0.2, 0.3}, {1, 0, 0, 0},
                                                    {0, 0, 0}, {1, 0, 0, 0});
  EXPECT_EQ(balls.solids[2].size[0], 0.5 * sizes.D);
  ExpectVec(balls.solids[2].centre, {0.1, 0.2, 0.3}, 1e-15);
  // The second ball sits 0.0001 further along z than the first, so the two do not share a centre.
  ExpectVec(balls.solids[3].centre, {0.1, 0.2, 0.3001}, 1e-15);
  // Three bars, one along each global axis (either way).
  const auto other = drawlayout::IllustrationsOf(drawlayout::AJointKind::Other, false, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const auto bar =
        drawlayout::LayOutIllustration(other.illustrations[i], sizes, {0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0});
    EXPECT_NEAR(bar.solids[0].size[1], 0.3 * sizes.D, 1e-15);
    const auto R = drawlayout::RotationOf(bar.orientation);
    Vec3 axis{};
    axis[i] = 1.0;
    // Only the line of each bar matters, not which way it points, so the signs are dropped before
    // the comparison with the unit axis.
    ExpectVec({std::fabs(R[0]), std::fabs(R[3]), std::fabs(R[6])}, axis, 1e-6);
  }
}

TEST(JointLayout, TheCentreSolidTurnsWithFrameA) {
  // Frame A turned 30 degrees about the joint axis z, frame B unturned: the
  // centre cylinder keeps its length along the axis and turns about it.
  const double t = M_PI / 6.0;
  // A quaternion holds half the angle, so the turn of 30 degrees is written with the cosine and
  // sine of 15.
  const Quat qA = {std::cos(t / 2), 0.0, 0.0, std::sin(t / 2)};
  const auto kinds = drawlayout::IllustrationsOf(drawlayout::AJointKind::Revolute, false, 2, 0);
  const auto sizes = drawlayout::AutomaticSizes({}, 1.0, true);
  const auto layout =
      drawlayout::LayOutIllustration(kinds.illustrations[0], sizes, {0, 0, 0.2}, qA, {0, 0, 0}, {1, 0, 0, 0});
  // The illustration's x runs along -z.
  ExpectVec(layout.relativeA, {-0.2, 0.0, 0.0}, 1e-6);
  // Frame A lies 0.2 above frame B, and the illustration's x points down, which makes its relative
  // position -0.2. The centre solid's orientation is relative to the illustration, so it has to be
  // combined with the layout's own before it can be judged in global axes.
  const auto& centre = layout.solids[2];
  // In global axes (Q then the solid's own turn) its length still runs
  // along z...
  const Quat global = drawlayout::Multiply(layout.orientation, centre.orientation);
  ExpectVec(TurnedZ(global), {0, 0, -1}, 1e-5);
  // ...and its cross-section axes turned by 30 degrees with frame A.
  const auto side =
      drawlayout::LayOutIllustration(kinds.illustrations[0], sizes, {0, 0, 0.2}, {1, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0});
  const auto Ra = drawlayout::RotationOf(global);
  // The same joint with frame A unturned serves as the reference, so the comparison does not
  // depend on where the cylinder's cross-section axes start.
  const auto Rb = drawlayout::RotationOf(drawlayout::Multiply(side.orientation, side.solids[2].orientation));
  // The dot product of the two first columns is the cosine of the angle between the cross-section
  // axes, about 0.866 for 30 degrees.
  const double cosine = Ra[0] * Rb[0] + Ra[3] * Rb[3] + Ra[6] * Rb[6];
  EXPECT_NEAR(cosine, std::cos(t), 1e-5);
}

TEST(EllipsoidMatrix, PrincipalAxesEnterTransposed) {
  // Columns of the principal-axes matrix are the directions: the first
  // semi-axis must land on the first column.
  const double a[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  // The matrix is written row by row, so its columns are (0, 1, 0), (0, 0, 1) and (1, 0, 0). The
  // first semi-axis, 3, goes along y from the centre (1, 1, 1) to (1, 4, 1). Taking the rows as
  // directions would put it at (1, 1, 4), so the test tells the two readings apart.
  const auto M = drawlayout::EllipsoidMatrix({3, 2, 1}, a, {1, 0, 0, 0}, {1, 1, 1});
  ExpectVec(drawlayout::TransformPoint(M, {1, 0, 0}), {1.0, 4.0, 1.0}, 1e-15);
  ExpectVec(drawlayout::TransformPoint(M, {0, 1, 0}), {1.0, 1.0, 3.0}, 1e-15);
  ExpectVec(drawlayout::TransformPoint(M, {0, 0, 1}), {2.0, 1.0, 1.0}, 1e-15);
}

}  // namespace
