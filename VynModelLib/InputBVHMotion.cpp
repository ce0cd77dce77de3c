/*
 * Selects the frames to import and copies each joint's channels into a caller's array, scaling
 * them and keeping angles continuous from frame to frame. The functions share no state: problems
 * come back as flags, a message or a mismatch record for the caller to report. ComputeFrameRange
 * goes first, since its range sizes the output and drives FillJointMotion.
 */
#include "VynModelLib/InputBVHMotion.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "math/dataio/BVHReader.h"

namespace bvhinput {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

/// Steps up while that brings value nearer, then down likewise.
double StepNear(double value, double reference, double period) {
  while (std::fabs(value - reference) > std::fabs(value - reference + period)) value += period;
  while (std::fabs(value - reference) > std::fabs(value - reference - period)) value -= period;
  // Both comparisons are strict, so a tie stays put and the two loops cannot undo each other. With
  // reference 1 and period 2, the value 7 goes to 5, 3 and then 1.
  return value;
}

}  // namespace

FrameRange ComputeFrameRange(uint64_t framesInFile, int64_t startFrame, int64_t endFrame) {
  FrameRange r;
  // An empty file is treated as one frame, which keeps n - 1 from wrapping round.
  const uint64_t n = std::max<uint64_t>(framesInFile, 1);
  r.first = uint64_t(std::max<int64_t>(startFrame, 0));
  if (r.first >= n) {
    r.startWarning = true;
    r.first = n - 1;
  }
  const uint64_t e = endFrame >= 0 ? uint64_t(endFrame) : n - 1;
  // An end before the start selects a single frame: with 100 frames, start 20 and end 10 give
  // first = last = 20 and a count of 1.
  r.last = std::max(e, r.first);
  if (r.last >= n) {
    r.endWarning = true;
    r.last = n - 1;
  }
  r.count = r.last - r.first + 1;
  return r;
}

std::string FrameCountMessage(int64_t declaredFrames, uint64_t dataLines) {
  const std::string base = "Number of frames specified in the file does not match the number of data lines.";
  const uint64_t declared = uint64_t(declaredFrames);
  if (declared < dataLines)
    return base + " Only the specified " + std::to_string(declaredFrames) + " frames are used, " +
           std::to_string(dataLines - declared) + " data lines are skipped.";
  if (dataLines < declared)
    return base + " Only " + std::to_string(dataLines) + " frames were found but " + std::to_string(declaredFrames) +
           " were specified.";
  return {};
}

std::vector<bool> ClassifyChannels(const std::vector<std::string>& channels) {
  std::vector<bool> rotation(channels.size(), false);
  for (size_t i = 0; i < channels.size(); ++i) {
    std::string upper = channels[i];
    // The cast is needed because toupper is undefined for negative values other than EOF.
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    rotation[i] = upper == "XROTATION" || upper == "YROTATION" || upper == "ZROTATION";
  }
  return rotation;
}

double MoveNear(double value, double reference, double period) {
  // A value far from the reference would take as many steps as periods lie
  // between them: jump most of the way at once, then step as usual.
  const double periods = std::trunc((reference - value) / period);
  // Stops one period short so that StepNear makes the final choice: from 0 towards 1000 with
  // period 10 there are 100 periods, the jump adds 990 and one step follows. The isfinite test
  // keeps infinite or NaN counts out of the jump.
  if (std::isfinite(periods) && std::fabs(periods) > 64) value += (periods - std::copysign(1.0, periods)) * period;
  return StepNear(value, reference, period);
}

// Handles one channel at a time over all frames, so each angle can be compared with the corrected
// angle of the frame before.
void FillJointMotion(const AMath::DataIO::CBVHJoint& joint, const FrameRange& range, const MotionSettings& settings,
                     uint64_t firstColumn, double* out, std::optional<JumpMismatch>* mismatch) {
  const size_t c = joint.channels.size();
  const uint64_t n = range.count;
  // A joint with too few frames leaves out untouched.
  if (joint.motion.size() <= range.last) return;
  const std::vector<bool> rotation = ClassifyChannels(joint.channels);
  // Holds, per frame, how far the pi filter moved the first rotation channel, for use by the later
  // ones. The rotation channels must therefore be processed in order, with r as their running
  // number.
  std::vector<double> shift(n, 0.0);
  // With three channels and two frames, channel 1 of frame 1 lands at 1 * 2 + 1 = 3 channel-major
  // and at 1 * 3 + 1 = 4 frame-major.
  auto at = [&](size_t i, uint64_t k) -> double& { return settings.channelMajor ? out[i * n + k] : out[k * c + i]; };
  int r = 0;
  for (size_t i = 0; i < c; ++i) {
    const auto value = [&](uint64_t k) { return joint.motion[range.first + k][i]; };
    if (!rotation[i]) {
      for (uint64_t k = 0; k < n; ++k) at(i, k) = settings.translationScale * value(k);
      continue;
    }
    if (!settings.fix1Pi && !settings.fix2Pi) {
      for (uint64_t k = 0; k < n; ++k) at(i, k) = settings.rotationScale * value(k);
      ++r;
      continue;
    }
    // The first imported frame is kept as it is and anchors the rest.
    double previous = settings.rotationScale * value(0);
    at(i, 0) = previous;
    for (uint64_t k = 1; k < n; ++k) {
      double angle = settings.rotationScale * value(k);
      // Runs before the pi filter, which then starts from an angle at most pi away. With previous
      // 0.1, the angle 3.2 stays here and the pi step takes it to about 0.058.
      if (settings.fix2Pi) angle = MoveNear(angle, previous, kTwoPi);
      if (settings.fix1Pi) {
        if (r == 0 || r == 2) {
          const double moved = MoveNear(angle, previous, kPi);
          if (r == 0) shift[k] = angle - moved;
          if (r == 2 && shift[k] != 0.0 && std::fabs(angle - moved) < 0.1 && mismatch && !*mismatch)
            *mismatch = JumpMismatch{range.first + k, firstColumn + i};
          angle = moved;
        } else if (shift[k] > 0.001) {
          angle = -angle;
        }
      }
      at(i, k) = angle;
      previous = angle;
    }
    ++r;
  }
}

}  // namespace bvhinput
