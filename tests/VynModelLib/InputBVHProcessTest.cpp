// The BVH input's model at work on the data: the angles it measures again,
// each the solution nearest the previous frame's, and the positions of the
// virtual markers on its frames, raw and filtered. References: hand values,
// and NumPy/SciPy (bvh_marker_references.py, bvh_pose_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynSeg.h"
#include "VynScript/ObjectNames.h"
#include "VynScript/VynFolder.h"
#include "tests/VynModelLib/support/BVHInputFixture.h"
#include "tests/support/TestPaths.h"

namespace {

#include "tests/VynModelLib/BVHMarkerReferences.inc"

struct BVHPoseReference {
  const char* file;
  int frame;
  int node;
  double x, y, z;
};
#include "tests/VynModelLib/BVHPoseReferences.inc"

constexpr double kDegree = 3.141592653589793 / 180.0;

std::string FixturePath(const char* name) {
  return osmira::test::SourcePath("tests/VynModelLib") + "/models/bvh/" + name;
}

class InputBVHProcessTest : public bvhtest::BVHInputTest {
 protected:
  /// Markers declared in Markers, one per (name, frame path below Main).
  static std::string Markers(const std::vector<std::pair<std::string, std::string>>& markers) {
    std::string text = "    Markers = {\n";
    for (const auto& [name, frame] : markers)
      text += "      VynVirtualMarkerBVH " + name + " = { RefFramePtr = &" + frame + "; };\n";
    return text + "    };\n";
  }
};

TEST_F(InputBVHProcessTest, AnglesAreMeasuredAgainNearestThePreviousFrame) {
  // The file's Euler angles of one orientation flip to the other solution
  // of the z-x-y sequence between the two frames (a + 180, -180 - b,
  // g + 180 degrees): the model keeps the first frame's solution.
  const std::string flip =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 2\nFrame Time: 0.033333\n"
      "-101.86 -80.77 -98.91\n132.67 -81.86 136.80\n";
  struct Case {
    const char* what;
    std::string file;
    const char* members;
    int frames;
    std::vector<double> processedDegrees;  // empty: equal to Motion
  } cases[] = {
      {"branch flip", flip, "", 2, {-101.86, -80.77, -98.91, 132.67 - 180.0, -180.0 + 81.86, 136.80 - 180.0}},
      {"branch flip kept without the fix", flip, "    RotationFixByModelOnOff = Off;\n", 2, {}},
      {"quarter turns about one axis",
       "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 1 Yrotation\n  End Site\n  {\n    OFFSET 1 0 0\n  "
       "}\n}\nMOTION\nFrames: 6\nFrame Time: 0.01\n0\n90\n-179\n-90\n0\n90\n",
       "",
       6,
       {0, 90, 181, 270, 360, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadText(c.file, c.members), "") << output_;
    const std::vector<double> motion = Values("BVH.Data.Hips.Motion");
    const std::vector<double> processed = Values("BVH.Data.Hips.ProcessedMotion");
    ASSERT_EQ(processed.size(), motion.size());
    if (c.processedDegrees.empty()) {
      EXPECT_EQ(processed, motion);
      continue;
    }
    ASSERT_EQ(processed.size(), c.processedDegrees.size());
    for (size_t i = 0; i < processed.size(); ++i) EXPECT_NEAR(processed[i] / kDegree, c.processedDegrees[i], 1e-9) << i;
    // The drivers follow the processed angles.
    EXPECT_EQ(Values("BVH.Data.Hips.FilteredMotion"), processed);
  }
}

TEST_F(InputBVHProcessTest, AnglesCrossingHalfATurnStayContinuous) {
  ASSERT_EQ(LoadFile(FixturePath("markers50.bvh"), "    TranslationScale = 0.01;\n"), "") << output_;
  const std::vector<double> motion = Values("BVH.Data.Hips.Motion");
  const std::vector<double> processed = Values("BVH.Data.Hips.ProcessedMotion");
  ASSERT_EQ(processed.size(), size_t(6 * kMarkerFrames));
  for (int k = 0; k < kMarkerFrames; ++k) {
    EXPECT_NEAR(processed[6 * k + 3], kContinuousRootZ[k], 1e-9) << "frame " << k;
    // The translations and the other two angles are the file's.
    for (int i : {0, 1, 2, 4, 5}) EXPECT_NEAR(processed[6 * k + i], motion[6 * k + i], 1e-7) << k << " " << i;
  }
  const std::vector<double> arm = Values("BVH.Data.Hips.Arm.ProcessedMotion");
  const std::vector<double> armMotion = Values("BVH.Data.Hips.Arm.Motion");
  ASSERT_EQ(arm.size(), armMotion.size());
  // The measure takes its angles from arc cosines: about 1e-8 rad near 0.
  for (size_t i = 0; i < arm.size(); ++i) EXPECT_NEAR(arm[i], armMotion[i], 1e-7) << i;
}

TEST_F(InputBVHProcessTest, MarkersFollowTheirFramesFilteredLikeFiltfilt) {
  const std::string model = "Main.BVH.Model.Hips.";
  ASSERT_EQ(LoadFile(FixturePath("markers50.bvh"),
                     "    TranslationScale = 0.01;\n" + Markers({{"OnHips", model + "Seg"},
                                                                 {"OnArm", model + "Arm.Seg"},
                                                                 {"OnHand", model + "Arm.Seg.End_Site"}})),
            "")
      << output_;
  const char* names[] = {"OnHips", "OnArm", "OnHand"};
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(names[m]);
    const std::string marker = std::string("BVH.Markers.") + names[m] + ".";
    const std::vector<double> pos = Values(marker + "Pos");
    const std::vector<double> filtered = Values(marker + "PosFiltered");
    const std::vector<double> interpolated = Values(marker + "PosInterpol.Data");
    ASSERT_EQ(pos.size(), size_t(3 * kMarkerFrames));
    ASSERT_EQ(filtered.size(), pos.size());
    ASSERT_EQ(interpolated.size(), pos.size());
    for (int k = 0; k < kMarkerFrames; ++k)
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pos[3 * k + c], kMarkerPos[m][0][k][c], 1e-12) << "frame " << k << " axis " << c;
        EXPECT_NEAR(filtered[3 * k + c], kMarkerPos[m][1][k][c], 1e-9) << "frame " << k << " axis " << c;
        // The interpolation holds the filtered rows as columns.
        EXPECT_EQ(interpolated[size_t(c * kMarkerFrames + k)], filtered[size_t(3 * k + c)]) << k << " " << c;
      }
  }
  // A data update poses the model frame by frame and leaves it as it was.
  auto* arm = dynamic_cast<VynSeg*>(Main().FindObject("BVH.Model.Hips.Arm.Seg"));
  auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
  ASSERT_NE(arm, nullptr);
  ASSERT_NE(input, nullptr);
  const std::vector<double> before(arm->GetPosition(), arm->GetPosition() + 3);
  input->UpdateData();
  EXPECT_EQ(std::vector<double>(arm->GetPosition(), arm->GetPosition() + 3), before);
  // Its measures are those of that pose, the first frame's (0, 20, 0) degrees.
  const std::vector<double> angles = Values("BVH.Model.Hips.Arm.Orientation.Pos");
  ASSERT_EQ(angles.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(angles[size_t(k)], k == 1 ? 20 * kDegree : 0.0, 1e-7) << k;
  EXPECT_NEAR(Values("BVH.Markers.OnHand.Pos")[3 * 17 + 1], kMarkerPos[2][0][17][1], 1e-12);
}

// The standard filter runs forward and backward: a marker of a file with
// four to six frames cannot be filtered by its default order 2.
TEST_F(InputBVHProcessTest, MarkersOfAFewFramesNeedAFilterThatFitsThem) {
  const std::string file =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Xposition Yposition Zposition\n"
      "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 6\nFrame Time: 0.01\n"
      "0 0 0\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n";
  const std::string marker = Markers({{"M", "Main.BVH.Model.Hips.Seg"}});
  const std::string header = LoadText(file, marker);
  EXPECT_NE(header.find("the data length must be more than 3 times the filter order"), std::string::npos) << header;
  ASSERT_EQ(LoadText(file, marker + "    MarkerFilter = None;\n"), "") << output_;
  EXPECT_EQ(Values("BVH.Markers.M.PosFiltered"), Values("BVH.Markers.M.Pos"));
  EXPECT_EQ(Values("BVH.Markers.M.Pos")[12], 4.0);
}

TEST_F(InputBVHProcessTest, MarkerWithoutAFrameIsReportedAndGetsNoPositions) {
  ASSERT_EQ(LoadFile(FixturePath("markers50.bvh"), "    MarkerNames = {\"Loose\"};\n"), "") << output_;
  EXPECT_NE(output_.find("A marker does not point to an actual reference frame."), std::string::npos) << output_;
  const std::vector<double> pos = Values("BVH.Markers.Loose.Pos");
  ASSERT_EQ(pos.size(), size_t(3 * kMarkerFrames));
  EXPECT_TRUE(std::all_of(pos.begin(), pos.end(), [](double v) { return v == 0.0; }));
}

// Markers on every segment and every end site of the real files follow an
// independent forward kinematics frame by frame.
TEST_F(InputBVHProcessTest, MarkersOfRealFilesMatchAnIndependentForwardKinematics) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) GTEST_SKIP() << "real BVH files not found (OSMIRA_REALDATA)";
  for (const char* name :
       {"example.bvh", "jumping_jacks.bvh", "test_freebvh.bvh", "test_mocapbank.bvh", "zombie.bvh"}) {
    SCOPED_TRACE(name);
    const std::string file = std::string(root) + "/bvh/" + name;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "real data file bvh/" << name << " not found";
    // A first load names the frames, a second one puts a marker on each.
    ASSERT_EQ(LoadFile(file, ""), "") << output_;
    std::vector<std::pair<std::string, std::string>> markers;
    {
      const auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
      ASSERT_NE(input, nullptr);
      for (const BVHJointRecord& record : input->GetJointRecords()) {
        const VynObject* frame = record.segment ? static_cast<const VynObject*>(record.segment) : record.node;
        markers.emplace_back("M" + std::to_string(markers.size()), frame ? GetCompleteName(frame) : "None");
      }
    }
    ASSERT_EQ(LoadFile(file, Markers(markers)), "") << output_;
    int checked = 0;
    for (const BVHPoseReference& r : kBVHPoseReferences) {
      if (std::string(r.file) != name) continue;
      const std::vector<double> pos = Values("BVH.Markers.M" + std::to_string(r.node) + ".Pos");
      ASSERT_GE(pos.size(), size_t(3 * (r.frame + 1)));
      const double expected[3] = {r.x, r.y, r.z};
      const double scale = std::max(1.0, std::hypot(r.x, r.y, r.z));
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pos[size_t(3 * r.frame + k)], expected[k], 1e-9 * scale)
            << "node " << r.node << " frame " << r.frame;
      ++checked;
    }
    EXPECT_GE(checked, 2 * int(markers.size()));
  }
}

}  // namespace
