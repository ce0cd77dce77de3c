// The tube mesh's angle shortcuts against computing each angle with atan2
// always: the mesh reads the bend angle only through the straight-point
// test and the ring stretch, and the twist only through its whole steps,
// so those must come out bit for bit the same, degenerate inputs included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "scene/TubeMeshAngles.h"

namespace {

using asg::tubemesh::HalfBendAngle;
using asg::tubemesh::RingTwistSteps;

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();

// What the mesh reads from a bend angle.
struct ABendUse {
  bool straight;
  double stretch;
};

ABendUse UseOf(double halfAngle) {
  const double h = halfAngle / 2.0;
  return {!(halfAngle > 1e-4), h <= kPi / 2.0 ? 1.0 / std::cos(h) : 1.0};
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int TwistAlways(double y, double x) {
  const double step = kPi / 6.0;
  double alpha = std::atan2(y, x);
  int t = 0;
  while (alpha > step) {
    alpha -= step;
    ++t;
  }
  while (alpha < -step) {
    alpha += step;
    --t;
  }
  return t;
}

void ExpectBendAsAlways(double cross, double dot) {
  const ABendUse always = UseOf(0.5 * std::atan2(cross, dot));
  const ABendUse shortcut = UseOf(HalfBendAngle(cross, dot));
  EXPECT_EQ(shortcut.straight, always.straight) << "cross " << cross << " dot " << dot;
  EXPECT_TRUE(SameBits(shortcut.stretch, always.stretch))
      << "cross " << cross << " dot " << dot << ": stretch " << shortcut.stretch << " against " << always.stretch;
}

struct APair {
  double a;  // cross, or y
  double b;  // dot, or x
};

// Hand-picked pairs: the cut-off and its neighbours, signed zeros, NaN,
// infinities and subnormals.
const APair kEdgeCases[] = {
    {0.0, 1.0},
    {-0.0, 1.0},
    {0.0, -1.0},
    {0.0, 0.0},
    {0.0, -0.0},
    {1e-17, 1.0},
    {1e-8, 1.0},
    {std::nextafter(1e-8, 1.0), 1.0},
    {std::nextafter(1e-8, 0.0), 1.0},
    {1e-4, 1.0},
    {2e-4, 1.0},
    {1.0, 0.0},
    {1e-17, -1.0},
    {0.5, 1.0},
    {std::nextafter(0.5, 1.0), 1.0},
    {-0.5, 1.0},
    {std::nextafter(-0.5, -1.0), 1.0},
    {1.0, 1.0},
    {-1.0, 1.0},
    {1.0, -1.0},
    {-1.0, -1.0},
    {kNaN, 1.0},
    {1.0, kNaN},
    {kNaN, kNaN},
    {kInf, 1.0},
    {0.0, kInf},
    {kInf, kInf},
    {1.0, -kInf},
    {kDenorm, kDenorm},
    {0.0, kDenorm},
    {kDenorm, 3 * kDenorm},
    {2 * kDenorm, 3 * kDenorm},
    {1e-310, 1e-300},
    {1e-300, 1e-310},
    {1e-300, 1e-292},
};

TEST(TubeMeshAngles, TheBendShortcutChangesNothingTheMeshReads) {
  for (const APair& c : kEdgeCases) ExpectBendAsAlways(c.a, c.b);
  // Unit directions at angles of every size, and pairs straddling the
  // cut-off ratio at several scales of dot.
  for (double angle = 1e-12; angle < kPi; angle *= 1.37) ExpectBendAsAlways(std::sin(angle), std::cos(angle));
  for (double dot : {1.0, 0.999999, 2.0, 1e-3, 1e-200, 3e-308, 1e200}) {
    double cross = 1e-8 * dot;
    for (int i = 0; i < 8; ++i) cross = std::nextafter(cross, 0.0);
    for (int i = 0; i < 16; ++i, cross = std::nextafter(cross, kInf)) ExpectBendAsAlways(cross, dot);
  }
  // The cross of directions that are straight but for rounding.
  std::mt19937_64 random(98);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 2000; ++i) {
    const double a[3] = {unit(random), unit(random), unit(random)};
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double scale = std::ldexp(1.0, -(i % 60));
    const double d[3] = {a[0] / length, a[1] / length, a[2] / length};
    const double b[3] = {d[0] + scale * 1e-3 * unit(random), d[1], d[2]};
    const double c[3] = {d[1] * b[2] - d[2] * b[1], d[2] * b[0] - d[0] * b[2], d[0] * b[1] - d[1] * b[0]};
    ExpectBendAsAlways(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), d[0] * b[0] + d[1] * b[1] + d[2] * b[2]);
  }
}

TEST(TubeMeshAngles, TheShortcutsGiveTheStraightAnswerWithoutTurning) {
  // The shortcut's own answers, so that a change to it shows here and not
  // only as a changed mesh: an exactly straight point has no stretch, a
  // ring turned by 20 degrees takes no step, one turned by 40 one step.
  EXPECT_TRUE(SameBits(HalfBendAngle(0.0, 1.0), 0.0));
  EXPECT_TRUE(SameBits(HalfBendAngle(1e-9, 1.0), 0.0));
  EXPECT_DOUBLE_EQ(HalfBendAngle(1.0, 0.0), kPi / 4.0);
  EXPECT_DOUBLE_EQ(HalfBendAngle(0.0, -1.0), kPi / 2.0);
  EXPECT_TRUE(std::isnan(HalfBendAngle(kNaN, 1.0)));
  const double deg = kPi / 180.0;
  EXPECT_EQ(RingTwistSteps(std::sin(20 * deg), std::cos(20 * deg)), 0);
  EXPECT_EQ(RingTwistSteps(std::sin(40 * deg), std::cos(40 * deg)), 1);
  EXPECT_EQ(RingTwistSteps(std::sin(-100 * deg), std::cos(-100 * deg)), -3);
  EXPECT_EQ(RingTwistSteps(std::sin(170 * deg), std::cos(170 * deg)), 5);
  EXPECT_EQ(RingTwistSteps(kNaN, 1.0), 0);
}

TEST(TubeMeshAngles, TheTwistShortcutTakesTheStepsOfAtan2) {
  for (const APair& c : kEdgeCases)
    EXPECT_EQ(RingTwistSteps(c.a, c.b), TwistAlways(c.a, c.b)) << "y " << c.a << " x " << c.b;
  // Whole circles finely, through the shortcut's edge at atan(0.5) and the
  // steps at every twelfth, on the unit circle and off it (the inputs are
  // dot products of unit vectors, clamped to [-1, 1]).
  for (int i = -20000; i <= 20000; ++i) {
    const double angle = kPi * i / 20000.0;
    for (double r : {1.0, 0.999, 1e-3, 1e-300}) {
      const double y = r * std::sin(angle);
      const double x = r * std::cos(angle);
      EXPECT_EQ(RingTwistSteps(y, x), TwistAlways(y, x)) << "angle " << angle << " radius " << r;
    }
  }
  // Each step line from both sides, closer and closer: far out the signs of
  // the crosses decide, near the line atan2 must; a margin too thin for the
  // rounding of atan2 and of the steps taken off shows as a wrong step here.
  const double step = kPi / 6.0;
  for (int j = -6; j <= 6; ++j) {
    for (double offset = 1e-17; offset < 1e-5; offset *= 1.7) {
      for (double sign : {-1.0, 1.0}) {
        const double angle = j * step + sign * offset;
        for (double r : {1.0, 0.75, 1e-3, 1e-250}) {
          const double y = r * std::sin(angle);
          const double x = r * std::cos(angle);
          EXPECT_EQ(RingTwistSteps(y, x), TwistAlways(y, x)) << "line " << j << " offset " << sign * offset;
        }
      }
    }
    // The neighbours of the line's own point in y.
    double y = std::sin(j * step);
    const double x = std::cos(j * step);
    for (int i = 0; i < 8; ++i) y = std::nextafter(y, -kInf);
    for (int i = 0; i < 16; ++i, y = std::nextafter(y, kInf))
      EXPECT_EQ(RingTwistSteps(y, x), TwistAlways(y, x)) << "line " << j << " y " << y;
  }
  const double edge = std::atan(0.5);
  for (double angle = edge - 1e-12; angle <= edge + 1e-12; angle += 1e-14) {
    EXPECT_EQ(RingTwistSteps(std::sin(angle), std::cos(angle)), TwistAlways(std::sin(angle), std::cos(angle)));
    EXPECT_EQ(RingTwistSteps(-std::sin(angle), std::cos(angle)), TwistAlways(-std::sin(angle), std::cos(angle)));
  }
}

}  // namespace
