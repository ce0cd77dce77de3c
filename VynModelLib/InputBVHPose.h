#pragma once
/// The kinematics of a BVH joint as the stick-figure model sees it: which
/// of the six degrees of freedom (three translations, three angles) each
/// channel drives and about which axes the angles turn, and the pose of a
/// joint's segment from its parent's pose and one frame of channel values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bvhinput {

/// The name of a joint made into an object name: the joint's folders and
/// its node in the parent segment carry it.
std::string JointFolderName(const std::string& jointName);

/// Degrees of freedom 0, 1, 2 are the x, y, z translations, 3, 4, 5 the
/// angles of rotation slots 1, 2, 3.
struct ChannelMap {
  /// One degree of freedom per channel, in channel order.
  std::vector<int32_t> dofs;
  /// The axis (0 x, 1 y, 2 z) of each rotation slot.
  int32_t axes[3] = {0, 1, 2};
  int32_t translationCount = 0;
};

/// Empty when a channel name is unknown or an axis is given twice. Two
/// rotations get the free axis between them, one rotation the two free axes
/// after it, so the sequence always names three distinct axes.
std::optional<ChannelMap> MapChannels(const std::vector<std::string>& channels);

/// The degrees of freedom 0 … 5 that no channel drives, ascending.
std::vector<int32_t> FreeDofs(const ChannelMap& map);

struct Pose {
  double position[3] = {0.0, 0.0, 0.0};
  /// Row-major 3 x 3, global axes of the segment.
  double orientation[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

/// The segment's pose for one frame: values holds one value per channel of
/// map (model units, angles in radians); offset, when given, is added to
/// the translation (the joint's node in the parent). The angles turn about
/// the axes already turned by the slots before them.
Pose ComputeSegmentPose(const ChannelMap& map, const double* values, const double* offset, const Pose& parent);

}  // namespace bvhinput
