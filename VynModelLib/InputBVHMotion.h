#pragma once
/// The BVH input's work on the reader's motion that needs no model: the
/// range of imported frames, which channels are rotations, and the copy of a
/// joint's frames into the motion array with scaling and removal of jumps of
/// 2·pi and pi in the rotation channels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AMath::DataIO {
class CBVHJoint;
}

namespace bvhinput {

/// Imported frames first..last (count of them) of a file of n frames, and
/// which of the two range warnings the choice needs.
struct FrameRange {
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t count = 0;
  bool startWarning = false;
  bool endWarning = false;
};

/// first := max(startFrame, 0), clamped to n - 1; last := endFrame (all
/// frames when negative), at least first, clamped to n - 1. n must be at
/// least 1.
FrameRange ComputeFrameRange(uint64_t framesInFile, int64_t startFrame, int64_t endFrame);

/// The file message when the declared frame count and the number of data
/// lines differ (compared as unsigned numbers, so a negative declared count
/// counts as larger than any); empty when they agree.
std::string FrameCountMessage(int64_t declaredFrames, uint64_t dataLines);

/// One flag per channel, set for X/Y/ZROTATION in any case.
std::vector<bool> ClassifyChannels(const std::vector<std::string>& channels);

struct MotionSettings {
  double translationScale = 1.0;
  double rotationScale = 1.0;
  bool fix2Pi = false;
  bool fix1Pi = false;
  /// Channel-major output ([channels][n]) instead of frame-major ([n][channels]).
  bool channelMajor = false;
};

/// Where the pi-jump filter found the third angle not following the first:
/// absolute frame number and data column.
struct JumpMismatch {
  uint64_t frame = 0;
  uint64_t column = 0;
};

/// Writes frames range.first..range.last of joint (which must hold them) into
/// out, count · channels values. firstColumn is the joint's first data
/// column; the first mismatch of the pass is kept in *mismatch when it is
/// still empty.
void FillJointMotion(const AMath::DataIO::CBVHJoint& joint, const FrameRange& range, const MotionSettings& settings,
                     uint64_t firstColumn, double* out, std::optional<JumpMismatch>* mismatch);

/// Moves value by whole steps of period until it lies nearest to reference
/// (the step loop of the jump filters, bounded for far-off values).
double MoveNear(double value, double reference, double period);

}  // namespace bvhinput
