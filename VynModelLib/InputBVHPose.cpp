/*
 * Interprets a joint's channel names and turns one frame of values into a position and
 * orientation. MapChannels comes first, and its map feeds both FreeDofs and ComputeSegmentPose.
 * Degrees of freedom 0 to 2 are translations along x, y and z, while 3 to 5 are rotation slots in
 * turning order whose axes the map stores. Poses build on the parent's pose, so a chain has to be
 * computed from the root outwards.
 */
#include "VynModelLib/InputBVHPose.h"

#include <algorithm>
#include <cctype>

#include "base/TextCodec.h"
#include "math/Rotation3x3.h"

namespace bvhinput {

namespace {

// Row-major C = A * B. C must not be the same array as A or B, since it is written while they are
// still being read.
void Multiply3x3(double C[9], const double A[9], const double B[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C[3 * i + j] = A[3 * i] * B[j] + A[3 * i + 1] * B[3 + j] + A[3 * i + 2] * B[6 + j];
}

}  // namespace

// Follows the same steps as ObjectName in the export, so both give a joint the same name; a change
// to one needs the same change in the other.
std::string JointFolderName(const std::string& jointName) {
  if (std::optional<std::string> escaped = TextCodec::EscapeIdentifier(jointName, 0)) return *escaped;
  std::u16string units;
  for (const char c : jointName) units.push_back(char16_t(static_cast<unsigned char>(c)));
  return TextCodec::EscapeWideToAnsi(units, 0);
}

// Channel names match in any letter case; an unknown or repeated name gives no map at all.
std::optional<ChannelMap> MapChannels(const std::vector<std::string>& channels) {
  static const char* const kNames[6] = {"XPOSITION", "YPOSITION", "ZPOSITION", "XROTATION", "YROTATION", "ZROTATION"};
  bool taken[6] = {false, false, false, false, false, false};
  std::vector<int32_t> sequence;
  std::vector<int32_t> translations;
  std::vector<bool> isRotation;
  for (const std::string& channel : channels) {
    std::string upper = channel;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto found = std::find(std::begin(kNames), std::end(kNames), upper);
    if (found == std::end(kNames)) return std::nullopt;
    // The table order makes kind % 3 the axis and kind >= 3 a rotation: YROTATION is kind 4, hence
    // axis 1.
    const auto kind = static_cast<int32_t>(found - std::begin(kNames));
    if (taken[kind]) return std::nullopt;
    taken[kind] = true;
    const int32_t axis = kind % 3;
    isRotation.push_back(kind >= 3);
    (kind >= 3 ? sequence : translations).push_back(axis);
  }
  // Collects the axes without a rotation channel in ascending order, to complete the sequence to
  // three.
  std::vector<int32_t> free;
  for (int32_t axis = 0; axis < 3; ++axis)
    if (!taken[3 + axis]) free.push_back(axis);
  std::vector<int32_t> pool;
  switch (sequence.size()) {
    case 3:
      pool = {3, 4, 5};
      break;
    // The missing axis goes into the middle slot: Z then X becomes the sequence 2, 1, 0. The
    // channels use slots 3 and 5, and slot 4 stays free.
    case 2:
      sequence.insert(sequence.begin() + 1, free[0]);
      pool = {3, 5};
      break;
    // A single rotation takes slot 3 and the other axes follow it, so Y gives 1, 0, 2.
    case 1:
      sequence.insert(sequence.end(), free.begin(), free.end());
      pool = {3};
      break;
    // Reached without rotation channels, as repeats were refused above and more than three cannot
    // occur. The pool stays empty and is not read.
    default:
      sequence = {0, 1, 2};
      break;
  }
  ChannelMap map;
  std::copy(sequence.begin(), sequence.end(), map.axes);
  map.translationCount = static_cast<int32_t>(translations.size());
  size_t nextRotation = 0;
  size_t nextTranslation = 0;
  // Restores the order of the channels, so dofs[i] belongs to channel i. ZPOSITION followed by
  // XROTATION gives 2 and 3.
  for (const bool rotation : isRotation)
    map.dofs.push_back(rotation ? pool[nextRotation++] : translations[nextTranslation++]);
  return map;
}

// Lists in ascending order the degrees of freedom that no channel drives; six mapped channels give
// an empty list.
std::vector<int32_t> FreeDofs(const ChannelMap& map) {
  std::vector<int32_t> free;
  for (int32_t dof = 0; dof < 6; ++dof)
    if (std::find(map.dofs.begin(), map.dofs.end(), dof) == map.dofs.end()) free.push_back(dof);
  return free;
}

// values[i] must belong to map.dofs[i], and offset may be null. The joint's own rotation affects
// its orientation but not its position.
Pose ComputeSegmentPose(const ChannelMap& map, const double* values, const double* offset, const Pose& parent) {
  double t[3] = {0.0, 0.0, 0.0};
  double angles[3] = {0.0, 0.0, 0.0};
  bool hasAngle[3] = {false, false, false};
  for (size_t i = 0; i < map.dofs.size(); ++i) {
    const int32_t dof = map.dofs[i];
    if (dof < 3) {
      t[dof] = values[i];
    } else {
      angles[dof - 3] = values[i];
      hasAngle[dof - 3] = true;
    }
  }
  double R[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
  for (int slot = 0; slot < 3; ++slot) {
    // A slot without a channel contributes no turn.
    if (!hasAngle[slot]) continue;
    double turn[9];
    double product[9];
    AMath::AxisRotationMatrix(turn, angles[slot], map.axes[slot]);
    // Multiplying on the right makes each turn act about the axes already rotated by the earlier
    // slots.
    Multiply3x3(product, R, turn);
    std::copy_n(product, 9, R);
  }
  Pose pose;
  Multiply3x3(pose.orientation, parent.orientation, R);
  // The offset is added before the parent's orientation is applied below, so it is measured in the
  // parent's frame like the translation channels.
  if (offset)
    for (int k = 0; k < 3; ++k) t[k] += offset[k];
  const double* A = parent.orientation;
  for (int k = 0; k < 3; ++k)
    pose.position[k] = parent.position[k] + A[3 * k] * t[0] + A[3 * k + 1] * t[1] + A[3 * k + 2] * t[2];
  return pose;
}

}  // namespace bvhinput
