// The BVH input's handling of the reader's motion: the imported frame range
// with its warnings, the rotation channels, scaling, both output layouts and
// the 2·pi and pi jump filters.
#include <gtest/gtest.h>

#include <cmath>

#include "VynModelLib/InputBVHMotion.h"
#include "math/dataio/BVHReader.h"

using AMath::DataIO::CBVHJoint;
using namespace bvhinput;

namespace {

// Calls the motion functions directly on joints built in memory, without a file or a model.
// ComputeFrameRange turns a requested start and end into a range; FillJointMotion then reads these
// frames from a joint, applies the scales, layout and jump filters of MotionSettings, and writes
// to a buffer the caller has sized. The filter tests give angles in degrees, let the rotation
// scale turn them into radians and convert the results back to compare them.
constexpr double kDeg = 3.141592653589793 / 180.0;

// Both ends are inclusive, so 10 to 20 counts 11 frames, and the range never falls below one
// frame. Only requests past the last frame warn: 500 of 100 becomes 99 with a warning, -5 becomes
// 0 without one. An end of -1 asks for the last frame.
TEST(InputBVHMotion, FrameRange) {
  struct Case {
    uint64_t n;
    int64_t start, end;
    uint64_t first, last;
    bool startWarning, endWarning;
  } cases[] = {
      {100, 0, -1, 0, 99, false, false},                                      // all frames
      {100, 10, 20, 10, 20, false, false}, {100, -5, 3, 0, 3, false, false},  // negative start is 0
      {100, 30, 20, 30, 30, false, false},                                    // end below start: one frame
      {100, 500, -1, 99, 99, true, false},                                    // start past the end
      {100, 5, 100, 5, 99, false, true},                                      // end past the end
      {1, 0, -1, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    const FrameRange r = ComputeFrameRange(c.n, c.start, c.end);
    SCOPED_TRACE(testing::Message() << c.n << " " << c.start << " " << c.end);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
    EXPECT_EQ(r.count, c.last - c.first + 1);
    EXPECT_EQ(r.startWarning, c.startWarning);
    EXPECT_EQ(r.endWarning, c.endWarning);
  }
}

TEST(InputBVHMotion, FrameCountMessages) {
  const std::string base = "Number of frames specified in the file does not match the number of data lines. ";
  struct Case {
    // Signed, so a negative count can be passed on: -3 with 5 lines gets the wording for missing
    // frames, while 0 is a limit that skips all 12 lines.
    int64_t declared;
    uint64_t lines;
    std::string text;
  } cases[] = {
      {10, 12, base + "Only the specified 10 frames are used, 2 data lines are skipped."},
      {0, 12, base + "Only the specified 0 frames are used, 12 data lines are skipped."},
      {10, 8, base + "Only 8 frames were found but 10 were specified."},
      {-3, 5, base + "Only 5 frames were found but -3 were specified."},
      {7, 7, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameCountMessage(c.declared, c.lines), c.text);
}

// The axis letter has to be x, y or z: neither Wrotation nor the bare word rotation counts.
TEST(InputBVHMotion, RotationChannelsInAnyCase) {
  EXPECT_EQ(ClassifyChannels({"Xposition", "zrotation", "YROTATION", "Xrotation", "Wrotation", "rotation"}),
            (std::vector<bool>{false, true, true, true, false, false}));
}

// The motion is indexed by frame, then by channel, so each inner vector needs one value per
// channel.
CBVHJoint Joint(std::vector<std::string> channels, std::vector<std::vector<double>> motion) {
  CBVHJoint j;
  j.index = 0;
  j.channels = std::move(channels);
  j.motion = std::move(motion);
  return j;
}

// The range 1 to 2 picks the rows {2, 20} and {3, 30}, which the scales turn into {1, 40} and
// {1.5, 60}. They are stored frame after frame by default and channel after channel with
// channelMajor.
TEST(InputBVHMotion, ScalesAndLaysOutFramesOfTheRange) {
  const CBVHJoint j = Joint({"Xposition", "Zrotation"}, {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
  const FrameRange range = ComputeFrameRange(4, 1, 2);
  MotionSettings s;
  s.translationScale = 0.5;
  s.rotationScale = 2.0;
  // Two frames times two channels. FillJointMotion receives a bare pointer and cannot check this
  // size.
  std::vector<double> out(4);
  FillJointMotion(j, range, s, 0, out.data(), nullptr);
  EXPECT_EQ(out, (std::vector<double>{1.0, 40.0, 1.5, 60.0}));
  s.channelMajor = true;
  FillJointMotion(j, range, s, 0, out.data(), nullptr);
  EXPECT_EQ(out, (std::vector<double>{1.0, 1.5, 40.0, 60.0}));
}

std::vector<double> Degrees(const std::vector<double>& radians) {
  std::vector<double> d;
  for (double r : radians) d.push_back(r / kDeg);
  return d;
}

TEST(InputBVHMotion, TwoPiJumpsAreRemoved) {
  // Degrees in the file, radians in the model.
  struct Case {
    // Each angle is moved by whole turns to lie nearest the previous result, not the previous
    // input: after -170, the 170 becomes -190, and from there both 10 and 730 become -350.
    std::vector<double> in, expected;
  } cases[] = {
      {{179, -179, -178}, {179, 181, 182}},
      {{-170, 170, 10, 730}, {-170, -190, -350, -350}},
      {{0, 1e12, 0}, {0, std::nan(""), 0}},  // far off: bounded, ends near the previous value
  };
  for (const Case& c : cases) {
    std::vector<std::vector<double>> motion;
    for (double v : c.in) motion.push_back({v});
    const CBVHJoint j = Joint({"Zrotation"}, motion);
    MotionSettings s;
    s.rotationScale = kDeg;
    s.fix2Pi = true;
    std::vector<double> out(c.in.size());
    FillJointMotion(j, ComputeFrameRange(c.in.size(), 0, -1), s, 0, out.data(), nullptr);
    const std::vector<double> deg = Degrees(out);
    for (size_t k = 0; k < deg.size(); ++k) {
      // NaN stands for "no exact value": 1e12 degrees is about 1.7e10 radians, where neighbouring
      // doubles lie some 4e-6 apart. It cannot be used for the first entry, since k - 1 is read.
      if (std::isnan(c.expected[k]))
        EXPECT_LE(std::fabs(deg[k] - deg[k - 1]), 180.0) << k;
      else
        EXPECT_NEAR(deg[k], c.expected[k], 1e-9) << k;
    }
  }
}

TEST(InputBVHMotion, PiJumpOfTheFirstAngleFlipsTheSecond) {
  // Frame 1 jumps by 180 degrees in the first and third angle, frame 2 in
  // the first only: the mismatch is reported at frame 2, column 5 + 2.
  const CBVHJoint j = Joint({"Zrotation", "Xrotation", "Yrotation"}, {{10, 20, 30}, {190, 160, 210}, {190, 160, 30}});
  MotionSettings s;
  s.rotationScale = kDeg;
  s.fix1Pi = true;
  std::vector<double> out(9);
  std::optional<JumpMismatch> mismatch;
  FillJointMotion(j, ComputeFrameRange(3, 0, -1), s, 5, out.data(), &mismatch);
  const std::vector<double> deg = Degrees(out);
  // In frame 1 the first angle goes from 190 back to 10, the third from 210 to 30, and the second
  // changes its sign. In frame 2 the third angle is 30 from the start, so it has not jumped along
  // with the first.
  const double expected[] = {10, 20, 30, 10, -160, 30, 10, -160, 30};
  for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(deg[k], expected[k], 1e-9) << k;
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->frame, 2u);
  EXPECT_EQ(mismatch->column, 7u);
}

TEST(InputBVHMotion, BoundedStepsMatchPlainSteps) {
  const double period = 6.283185307179586;
  for (double v : {0.5, 7.0, -20.0, 400.0, -399.0}) {
    // The reference moves one period at a time while that brings it nearer to 1. The comparison is
    // exact, so MoveNear has to round in the same way, even over the 64 steps that 400 needs.
    double plain = v;
    while (std::fabs(plain - 1.0) > std::fabs(plain - 1.0 + period)) plain += period;
    while (std::fabs(plain - 1.0) > std::fabs(plain - 1.0 - period)) plain -= period;
    EXPECT_EQ(MoveNear(v, 1.0, period), plain) << v;
  }
  // Single steps would take about 1.6e14 additions here, so a result within one period is enough.
  EXPECT_NEAR(MoveNear(1e15, 0.0, period), 0.0, period);
}

TEST(InputBVHMotion, JointWithoutTheFramesIsLeftAlone) {
  // One frame of motion for a range of two. Not even the frame that exists is copied, so the
  // buffer keeps both of its -1 marks.
  const CBVHJoint j = Joint({"Xposition"}, {{1}});
  std::vector<double> out(2, -1.0);
  FillJointMotion(j, ComputeFrameRange(2, 0, -1), MotionSettings{}, 0, out.data(), nullptr);
  EXPECT_EQ(out, (std::vector<double>{-1.0, -1.0}));
}

}  // namespace
