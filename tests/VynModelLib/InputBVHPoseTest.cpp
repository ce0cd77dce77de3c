// The stick-figure kinematics of BVH joints: the channel map as a table of
// channel lines, poses in closed form, the per-joint rotations of a real
// file against its published quaternions, and whole skeletons of the real
// files against an independent forward-kinematics computation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "VynModelLib/InputBVHMotion.h"
#include "VynModelLib/InputBVHPose.h"
#include "base/TextCodec.h"
#include "math/Rotation3x3.h"
#include "math/dataio/BVHReader.h"

using AMath::DataIO::CBVHJoint;
using AMath::DataIO::CBVHReader;
using namespace bvhinput;

namespace {

// Checks the pose computation in stages. MapChannels turns channel names into degrees of freedom
// and axes, and ComputeSegmentPose combines that map, one value per channel, an optional offset
// and the parent's pose into a global pose. The first tests compare both with hand values. The
// later ones read real files, where ForwardKinematics hands each pose on to the children, and are
// skipped when a file is missing. This struct is one reference position and has to precede the
// include whose table uses it; its node numbers joints and end sites depth first.
struct BVHPoseReference {
  const char* file;
  int frame;
  int node;
  double x, y, z;
};
#include "BVHPoseReferences.inc"

constexpr double kDeg = 3.141592653589793 / 180.0;

TEST(InputBVHPose, ChannelMapTable) {
  struct Case {
    std::vector<std::string> channels;
    // One entry per channel in file order: 0 to 2 for translations along x, y and z, 3 to 5 for
    // the rotation slots in the order of turning. Zposition before Xposition gives {2, 0}.
    std::vector<int32_t> dofs;
    // The axis of each rotation slot, 0 for x to 2 for z. Axes without a channel fill the
    // remaining slots, so there are three entries even for an empty channel list.
    std::vector<int32_t> axes;
    // The numbers from 0 to 5 that dofs leaves out, ascending.
    std::vector<int32_t> free;
  } cases[] = {
      {{"Zrotation", "Xrotation", "Yrotation"}, {3, 4, 5}, {2, 0, 1}, {0, 1, 2}},
      {{"Xposition", "Yposition", "Zposition", "Zrotation", "Xrotation", "Yrotation"},
       {0, 1, 2, 3, 4, 5},
       {2, 0, 1},
       {}},
      // Two rotations: the free axis goes between them and takes slot 2.
      {{"Zrotation", "Yrotation"}, {3, 5}, {2, 0, 1}, {0, 1, 2, 4}},
      // One rotation: the free axes follow it in ascending order.
      {{"yROTATION"}, {3}, {1, 0, 2}, {0, 1, 2, 4, 5}},
      {{"Zposition", "Xposition"}, {2, 0}, {0, 1, 2}, {1, 3, 4, 5}},
      {{}, {}, {0, 1, 2}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels.size() << " channels, first "
                                    << (c.channels.empty() ? "" : c.channels[0]));
    const std::optional<ChannelMap> map = MapChannels(c.channels);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->dofs, c.dofs);
    EXPECT_EQ(std::vector<int32_t>(map->axes, map->axes + 3), c.axes);
    EXPECT_EQ(FreeDofs(*map), c.free);
  }
  // No map comes back for a name repeated in another case, an unknown word or an axis other than
  // x, y and z.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"Xposition", "XPOSITION"}, {"Xrot"}, {"Zrotation", "Xrotation", "zrotation"}, {"Wrotation"}})
    EXPECT_FALSE(MapChannels(bad)) << bad.back();
}

// Compares as many entries as expected lists, so it serves positions with 3 numbers and
// orientations with 9, row by row. The array behind actual must be at least that long.
void ExpectMatrix(const double* actual, std::initializer_list<double> expected) {
  int k = 0;
  for (const double e : expected) EXPECT_NEAR(actual[k++], e, 1e-15) << "entry " << k - 1;
}

TEST(InputBVHPose, ClosedFormPoses) {
  Pose parent;
  parent.position[0] = 1.0;
  // Axis 2 is z. This quarter turn maps (x, y, z) to (-y, x, z), which the positions expected on
  // this parent follow.
  AMath::AxisRotationMatrix(parent.orientation, 90 * kDeg, 2);
  const double offset[3] = {0.0, 2.0, 0.0};

  // A quarter turn about x on a parent turned a quarter about z, at the
  // offset expressed in the parent's axes.
  const Pose turned =
      ComputeSegmentPose(*MapChannels({"Xrotation"}), std::vector<double>{90 * kDeg}.data(), offset, parent);
  // The offset (0, 2, 0) turns into (-2, 0, 0), and the parent's own (1, 0, 0) is added to it.
  ExpectMatrix(turned.position, {-1.0, 0.0, 0.0});
  // The parent's matrix times the local one; the opposite order would give another matrix.
  ExpectMatrix(turned.orientation, {0, 0, 1, 1, 0, 0, 0, 1, 0});

  // Two rotations: the inserted middle slot has no angle; the second turns
  // about the axis the first moved.
  const Pose two = ComputeSegmentPose(*MapChannels({"Zrotation", "Yrotation"}),
                                      std::vector<double>{90 * kDeg, 90 * kDeg}.data(), nullptr, Pose());
  // Values are counted by channel, not by slot: the y angle is the second value although its
  // degree of freedom is 5.
  ExpectMatrix(two.orientation, {0, -1, 0, 0, 0, 1, -1, 0, 0});
  ExpectMatrix(two.position, {0, 0, 0});

  // Translations with and without the node's offset added.
  const ChannelMap six = *MapChannels({"Xposition", "Yposition", "Zposition", "Zrotation", "Xrotation", "Yrotation"});
  const std::vector<double> values{1.0, 2.0, 3.0, 0.0, 0.0, 0.0};
  // The translation (1, 2, 3) turns into (-2, 1, 3) before the parent's x adds 1. In the next line
  // the offset joins before the turn, so (1, 4, 3) becomes (-4, 1, 3) and x ends at -3.
  ExpectMatrix(ComputeSegmentPose(six, values.data(), nullptr, parent).position, {-1.0, 1.0, 3.0});
  ExpectMatrix(ComputeSegmentPose(six, values.data(), offset, parent).position, {-3.0, 1.0, 3.0});
}

// An empty string stands for an unset variable as well as a missing file, so callers need a single
// check to skip.
std::string RealFile(const std::string& name) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) return {};
  const std::string path = std::string(root) + "/bvh/" + name;
  return std::filesystem::exists(path) ? path : std::string();
}

// Angles are scaled because the poses are computed in radians; translations keep the file's units.
// A frame the joint does not have makes at() throw.
std::vector<double> InRadians(const CBVHJoint& joint, size_t frame) {
  std::vector<double> values = joint.motion.at(frame);
  const std::vector<bool> rotation = ClassifyChannels(joint.channels);
  for (size_t i = 0; i < values.size(); ++i)
    if (rotation[i]) values[i] *= kDeg;
  return values;
}

// Searches depth first and returns the first joint of that name, or null. The pointer leads into
// the tree passed in and is good only as long as that tree exists.
const CBVHJoint* FindJoint(const CBVHJoint& joint, const std::string& name) {
  if (joint.name == name) return &joint;
  for (const CBVHJoint* child : joint.children)
    if (const CBVHJoint* found = FindJoint(*child, name)) return found;
  return nullptr;
}

TEST(InputBVHPose, JointRotationsOfTheExampleFile) {
  const std::string file = RealFile("example.bvh");
  if (file.empty()) GTEST_SKIP() << "real data file bvh/example.bvh not found (OSMIRA_REALDATA)";
  CBVHReader reader(1, 1);
  ASSERT_TRUE(reader.Load(TextCodec::Utf8ToWide(file).value()));
  // Published local rotations (w, x, y, z) of frames 0 and 1.
  const std::map<std::string, std::array<std::array<double, 4>, 2>> expected{
      {"Hips", {{{0.131166, -0.0117277, -0.982546, -0.131386}, {0.108987, -0.0197806, -0.987099, -0.115613}}}},
      {"Chest", {{{0.919631, 0.357174, -0.160325, 0.0316445}, {0.916321, 0.373837, -0.140206, 0.0307345}}}},
      {"Neck", {{{0.925643, 0.372106, 0.0256287, 0.0637533}, {0.926374, 0.370617, 0.0248438, 0.0620981}}}},
      {"LeftUpArm", {{{0.639614, -0.120021, -0.165798, 0.740945}, {0.677778, 0.00159328, -0.117437, 0.725826}}}},
      {"LeftLowLeg", {{{0.894013, 0.411485, 0.106536, 0.141674}, {0.8647, 0.490346, 0.0719332, 0.081736}}}},
      {"RightFoot", {{{0.978238, -0.207485, 0, 0}, {0.974507, -0.224356, 0, 0}}}},
  };
  for (const auto& [name, frames] : expected) {
    const CBVHJoint* joint = FindJoint(*reader.root, name);
    ASSERT_NE(joint, nullptr) << name;
    for (size_t f = 0; f < 2; ++f) {
      // With no offset and a default parent the result is the joint's local rotation alone, which
      // is what the published values describe.
      const Pose pose = ComputeSegmentPose(*MapChannels(joint->channels), InRadians(*joint, f).data(), nullptr, Pose());
      double e[4];
      AMath::Amatrix2eulerpar(pose.orientation, e);
      // A quaternion and its negative describe the same rotation, so the signs are matched by w
      // before the components are compared.
      const double sign = e[0] * frames[f][0] < 0 ? -1.0 : 1.0;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(sign * e[k], frames[f][k], 1e-5) << name << " frame " << f << " " << k;
    }
  }
}

/// Global positions of every joint and end site, depth first: the root by
/// its channels alone, other joints with three channels at their offset.
void ForwardKinematics(const CBVHJoint& joint, const Pose& parent, bool isRoot, size_t frame, std::vector<Pose>& out) {
  Pose pose;
  if (joint.IsEndSite()) {
    // An end site has no channels, so the empty map needs no values: it takes its parent's
    // orientation and sits at its offset.
    pose = ComputeSegmentPose(ChannelMap(), nullptr, joint.offset, parent);
  } else {
    const std::optional<ChannelMap> map = MapChannels(joint.channels);
    // A failure leaves only this call, before the pose is stored, so the list comes out shorter
    // and the size check in the test fails as well.
    ASSERT_TRUE(map) << joint.name;
    // Four or more channels bring their own translation, so the offset is left out for them, as it
    // is for the root.
    const bool atOffset = !isRoot && joint.channels.size() < 4;
    pose = ComputeSegmentPose(*map, InRadians(joint, frame).data(), atOffset ? joint.offset : nullptr, parent);
  }
  // Stored before the children are visited, so that the index in the list equals the node number
  // in the reference table.
  out.push_back(pose);
  for (const CBVHJoint* child : joint.children) ForwardKinematics(*child, pose, false, frame, out);
}

TEST(InputBVHPose, RealSkeletonsMatchAnIndependentForwardKinematics) {
  // Grouped so that each file is read once and each of its frames is posed once for all nodes.
  std::map<std::string, std::map<int, std::vector<const BVHPoseReference*>>> byFile;
  for (const BVHPoseReference& r : kBVHPoseReferences) byFile[r.file][r.frame].push_back(&r);
  ASSERT_EQ(byFile.size(), 5u);
  for (const auto& [name, frames] : byFile) {
    const std::string file = RealFile(name);
    if (file.empty()) GTEST_SKIP() << "real data file bvh/" << name << " not found (OSMIRA_REALDATA)";
    CBVHReader reader(1, 1);
    ASSERT_TRUE(reader.Load(TextCodec::Utf8ToWide(file).value())) << name;
    for (const auto& [frame, nodes] : frames) {
      std::vector<Pose> poses;
      ForwardKinematics(*reader.root, Pose(), true, size_t(frame), poses);
      // Must hold before node numbers are used as indices, and shows that the table covers as many
      // nodes as the skeleton has.
      ASSERT_EQ(poses.size(), nodes.size()) << name;
      for (const BVHPoseReference* r : nodes) {
        const double expected[3] = {r->x, r->y, r->z};
        // Makes the tolerance relative for distant nodes, 5e-8 at a distance of 50, but never
        // smaller than 1e-9.
        const double scale = std::max(1.0, std::hypot(r->x, r->y, r->z));
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(poses[size_t(r->node)].position[k], expected[k], 1e-9 * scale)
              << name << " frame " << frame << " node " << r->node;
      }
    }
  }
}

}  // namespace
