// The drawn muscle's shape: tube records of fixture paths against the
// NumPy route of muscle_references.py, the thinned profile, the colour and
// swelling modes, and the degenerate paths that must not give NaN.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "VynModelLib/Draw/MuscleShape.h"
#include "VynModelLib/VynDrawMuscle.h"

namespace {

using drawlayout::AMuscleShapeInput;
using drawlayout::AMuscleShaper;
using Point = std::array<double, 3>;

struct ARecordRef {
  double position[3];
  double colour[3];
  double width;
};

struct AShapeCase {
  const char* name;
  std::vector<Point> points;
  double T0, T1, Lm, amplitude;
  Point belly;
  std::vector<ARecordRef> records;
};

const AShapeCase kShapes[] = {
#define DRAW_MUSCLE_CASES
#include "tests/VynModelLib/Draw/MuscleReferences.inc"
#undef DRAW_MUSCLE_CASES
};

struct AProfileCase {
  double amplitude;
  std::vector<int> kept;
};

const AProfileCase kProfiles[] = {
#define DRAW_PROFILE_CASES
#include "tests/VynModelLib/Draw/MuscleReferences.inc"
#undef DRAW_PROFILE_CASES
};

constexpr Point kTendon{0.70703125, 0.40234375, 0.40234375};

bool AllFinite(const std::vector<asg::TubePoint>& out) {
  for (const auto& r : out) {
    for (double v : r.position)
      if (!std::isfinite(v)) return false;
    for (double v : r.colour)
      if (!std::isfinite(v)) return false;
    if (!std::isfinite(r.width)) return false;
  }
  return true;
}

double MaxWidth(const std::vector<asg::TubePoint>& out) {
  double m = 0.0;
  for (const auto& r : out) m = std::max(m, r.width);
  return m;
}

TEST(MuscleShape, RecordsMatchTheNumPyRoute) {
  AMuscleShaper shaper;
  std::vector<asg::TubePoint> out;
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.name);
    AMuscleShapeInput in;
    in.T0 = c.T0;
    in.T1 = c.T1;
    in.Lm = c.Lm;
    in.amplitude = c.amplitude;
    in.belly = c.belly;
    in.opacity = 0.5;
    shaper.Build(c.points, in, out);
    ASSERT_EQ(out.size(), c.records.size());
    for (size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[i].position[k], c.records[i].position[k], 1e-12);
        EXPECT_NEAR(out[i].colour[k], c.records[i].colour[k], 1e-12);
      }
      EXPECT_EQ(out[i].colour[3], 0.5);
      EXPECT_NEAR(out[i].width, c.records[i].width, 1e-12);
    }
  }
}

TEST(MuscleShape, ProfileKeepsTheSamplesNumPyKeeps) {
  for (const auto& c : kProfiles) {
    SCOPED_TRACE(c.amplitude);
    AMuscleShaper shaper;
    shaper.MakeProfile(c.amplitude);
    std::vector<int> kept;
    for (int k = 0; k < drawlayout::kProfileSamples; ++k)
      if (shaper.GetProfile()[k] >= 0.0) kept.push_back(k);
    EXPECT_EQ(kept, c.kept);
  }
}

// A fibre length of 0 leaves no blend: the colour switches between two
// records at the same place, and nothing is NaN.
TEST(MuscleShape, ZeroFibreLengthSwitchesWithoutBlend) {
  AMuscleShaper shaper;
  std::vector<asg::TubePoint> out;
  AMuscleShapeInput in;
  in.T0 = in.T1 = 0.05;
  in.Lm = 0.0;
  in.amplitude = 0.02;
  const std::vector<Point> points{{0, 0, 0}, {0.3, 0, 0}};
  shaper.Build(points, in, out);
  ASSERT_TRUE(AllFinite(out));
  int switches = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    const bool a = out[i - 1].colour[0] == kTendon[0];
    const bool b = out[i].colour[0] == kTendon[0];
    if (a != b) {
      ++switches;
      // The switch happens at one place.
      EXPECT_NEAR(out[i].position[0], out[i - 1].position[0], 1e-15);
    }
    // Every colour is one of the two: no blend.
    EXPECT_TRUE(b || out[i].colour[0] == in.belly[0]) << i;
  }
  EXPECT_EQ(switches, 2);
}

// A path no longer than its tendons is drawn all tendon.
TEST(MuscleShape, PathWithinTheTendonsIsAllTendon) {
  const struct {
    double T;
    double length;
  } kCases[] = {{0.1, 0.2}, {0.1, 0.15}, {0.05, 0.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    AMuscleShaper shaper;
    std::vector<asg::TubePoint> out;
    AMuscleShapeInput in;
    in.T0 = in.T1 = c.T;
    in.Lm = 0.05;
    in.amplitude = 0.02;
    const std::vector<Point> points{{0, 0, 0}, {c.length / 2, 0.0, 0}, {c.length, 0, 0}};
    shaper.Build(points, in, out);
    ASSERT_EQ(out.size(), 3u);
    ASSERT_TRUE(AllFinite(out));
    for (const auto& r : out) {
      EXPECT_EQ(r.width, drawlayout::kTendonWidth);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(r.colour[k], kTendon[k]);
    }
  }
}

TEST(MuscleShape, FewerThanTwoPointsGiveNothing) {
  AMuscleShaper shaper;
  std::vector<asg::TubePoint> out{asg::TubePoint{}};
  const std::vector<Point> one{{1, 2, 3}};
  shaper.Build(one, AMuscleShapeInput{}, out);
  EXPECT_TRUE(out.empty());
}

TEST(MuscleModes, ColourFactorAndSwelling) {
  AMuscleDrawValues v;
  v.activity = 0.25;
  v.strength = 300.0;
  v.tendonForce = 150.0;
  v.F0 = 600.0;
  v.Lf0 = 0.1;
  v.maxStress = 250000.0;
  const struct {
    int mode;
    double f;
    double B;
  } kCases[] = {
      {0, 0.0, 1.0},
      {1, 0.75, 0.25},
      {2, 0.5, 0.5},
      {3, 0.25, 0.25},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    EXPECT_DOUBLE_EQ(MuscleColourFactor(c.mode, v), c.f);
    EXPECT_DOUBLE_EQ(MuscleSwelling(c.mode, v, 0.2), c.B);
  }
  // Constant volume: the belly's cross-section times its length stays.
  EXPECT_NEAR(MuscleSwelling(4, v, 0.2), std::sqrt(0.1 / 0.2), 1e-15);
  EXPECT_NEAR(MuscleBaseRadius(v), std::sqrt(600.0 / 250000.0 / M_PI), 1e-15);
}

// Bulging mode 4: doubling the belly length narrows the belly by sqrt 2.
TEST(MuscleModes, ConstantVolumeNarrowsBySqrtTwo) {
  AMuscleDrawValues v;
  v.F0 = 600.0;
  v.Lf0 = 0.12;
  const auto widest = [&](double length) {
    AMuscleShaper shaper;
    std::vector<asg::TubePoint> out;
    AMuscleShapeInput in;
    in.amplitude = 2.0 * MuscleSwelling(4, v, length) * MuscleBaseRadius(v);
    const std::vector<Point> points{{0, 0, 0}, {length, 0, 0}};
    shaper.Build(points, in, out);
    return MaxWidth(out);
  };
  EXPECT_NEAR(MuscleSwelling(4, v, 0.1) / MuscleSwelling(4, v, 0.2), std::sqrt(2.0), 1e-14);
  // The thinned profiles keep a sample near the half-sine's top, not
  // always the same one.
  EXPECT_NEAR(widest(0.1) / widest(0.2), std::sqrt(2.0), 1e-2);
}

}  // namespace
