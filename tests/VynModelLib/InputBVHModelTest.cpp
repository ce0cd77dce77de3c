// The stick-figure model a BVH input builds: segments, nodes at the scaled
// offsets, the measures' axes and degrees of freedom, the initial positions
// of the segments at a chosen frame (closed form), the channel values the
// BVH output records, and the channel lines the model refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VynModelLib/InputBVHPose.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynVirtualMarkerBVH.h"
#include "VynScript/EnumValue.h"
#include "VynScript/VynFolder.h"
#include "VynStd/OutputFloat.h"
#include "VynStd/OutputFolder.h"
#include "tests/VynModelLib/support/BVHInputFixture.h"

namespace {

// Loads short BVH texts through the fixture's LoadText, or real files through LoadFile, and
// compares the objects found below BVH with values worked out by hand or taken from a reference
// table. A load returns an empty string on success, so tests that expect one assert this before
// they look anything up. Warnings are searched for in output_, which is also printed when a check
// fails. Most tests share the text of SmallFile, whose regular columns allow expected numbers to
// be written as formulas in the frame number. The last test needs real files and is skipped
// without them.
constexpr double kDegree = 3.141592653589793 / 180.0;

// A root with three translations and one rotation, a knee with two
// rotations (its middle axis free) and an end site, over six frames.
std::string SmallFile(const std::string& kneeChannels = "CHANNELS 2 Xrotation yrotation") {
  // In frame f the hips stand at (f, f + 1, f + 2), turned by 10 + 10f degrees about z. The last
  // two columns are the knee's angles, of which x passes from 179 to -179 degrees after frame 0.
  // Another channel line leaves these six columns as they are, however many channels it names.
  return "HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
         "  JOINT Left:Knee\n  {\n    OFFSET 0 -4 0.5\n    " +
         kneeChannels +
         "\n    End Site\n    {\n      OFFSET 0 -3 0\n    }\n  }\n}\n"
         "MOTION\nFrames: 6\nFrame Time: 0.01\n"
         "0 1 2 10 179 5\n1 2 3 20 -179 6\n2 3 4 30 -178 7\n3 4 5 40 -177 8\n4 5 6 50 -176 9\n5 6 7 60 -175 10\n";
}

class InputBVHModelTest : public bvhtest::BVHInputTest {
 protected:
  // The size check comes first because the loop indexes both vectors by the length of actual. When
  // it fails it leaves only this helper, so the calling test goes on with its next statement.
  void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " " << i;
  }
};

TEST_F(InputBVHModelTest, SegmentsNodesAndMeasuresFollowTheChannels) {
  ASSERT_EQ(LoadText(SmallFile(), "    TranslationScale = 0.5;\n"), "") << output_;
  const std::string hips = "BVH.Model.Hips.";
  const std::string kneeName = bvhinput::JointFolderName("Left:Knee");
  const std::string knee = hips + kneeName + ".";
  // The root hangs on the global frame: no node, its OFFSET unused.
  EXPECT_EQ(Main().FindObject("BVH.Model.Hips.Seg.Hips"), nullptr);
  // Offsets are scaled like translations: (0, -4, 0.5) times 0.5 gives (0, -2, 0.25), and the end
  // site's -3 gives -1.5.
  ExpectNear(Values(hips + "Seg." + kneeName + ".sRel"), {0.0, -2.0, 0.25}, "knee node");
  ExpectNear(Values(knee + "Seg.End_Site.sRel"), {0.0, -1.5, 0.0}, "end site node");
  // Numbers 0 to 2 are the translations and 3 to 5 the three rotation slots. The hips' single
  // rotation takes slot 3, which leaves 4 and 5 to be constrained.
  EXPECT_EQ(Values(hips + "DOF.MeasureOrganizer"), (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(Values(hips + "Constraints.MeasureOrganizer"), (std::vector<double>{4, 5}));
  // The knee's two rotations take the outer slots 3 and 5, with the axis that has no channel
  // between them as 4. Each number from 0 to 5 must appear in exactly one of the two lists.
  EXPECT_EQ(Values(knee + "DOF.MeasureOrganizer"), (std::vector<double>{3, 5}));
  EXPECT_EQ(Values(knee + "Constraints.MeasureOrganizer"), (std::vector<double>{0, 1, 2, 4}));
  EXPECT_EQ(Values(hips + "Seg.Mass"), (std::vector<double>{0.0}));
  // The knee's sequence: x, then the free z between x and y.
  const char* axes[] = {"Axis1", "Axis2", "Axis3"};
  const char* kneeAxes[] = {"x", "z", "y"};
  for (int k = 0; k < 3; ++k) {
    VynValue* axis = AsVynValue(Main().FindObject((knee + "Orientation." + axes[k]).c_str()));
    ASSERT_NE(axis, nullptr);
    EXPECT_STREQ(axis->GetData()->GetEnumData()[0]->GetName().CStr(), kneeAxes[k]) << axes[k];
  }
  // The BVH output records the driven measure's values.
  auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
  ASSERT_NE(input, nullptr);
  const std::vector<BVHJointRecord>& records = input->GetJointRecords();
  // The records follow the file's order: hips, knee, end site. The end site has no segment of its
  // own and is tied to the knee's through parentSegment.
  ASSERT_EQ(records.size(), 3u);
  // Compared by address: the record has to hold the model's own Pos object, not one with equal
  // values.
  EXPECT_EQ(records[0].channelValue, Main().FindObject("BVH.Model.Hips.DOF.Pos"));
  EXPECT_EQ(records[1].channelValue, Main().FindObject((knee + "DOF.Pos").c_str()));
  EXPECT_EQ(records[1].parentSegment, records[0].segment);
  EXPECT_EQ(records[2].segment, nullptr);
  EXPECT_EQ(records[2].parentSegment, records[1].segment);
}

TEST_F(InputBVHModelTest, InitialPositionsTakeTheChosenFrame) {
  struct Case {
    const char* members;
    // The frame the pose must come from once the request is limited to the imported range: -1
    // gives 0, and 9 gives 4 when EndFrame is 4.
    int frame;
    // Text expected in the output, or null when the frame number needs no correction.
    const char* warning;
  } cases[] = {
      {"", 0, nullptr},
      {"    InitialPos_FrameNo = 3;\n", 3, nullptr},
      // The older layout keeps the motion channel by channel.
      {"    CompatibilityMode_72 = On;\n    TranslationalDataFilterIndex = -1;\n    RotationalDataFilterIndex = "
       "-1;\n    InitialPos_FrameNo = 3;\n",
       3, nullptr},
      {"    InitialPos_FrameNo = -1;\n", 0, "is lower than the start-frame. First frame is used."},
      {"    StartFrame = 1;\n    EndFrame = 4;\n    InitialPos_FrameNo = 9;\n", 4,
       "is larger than the end-frame. Last frame is used."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    ASSERT_EQ(LoadText(SmallFile(), c.members), "") << output_;
    // The frame number doubles as the hips' x position: for frame 3 they are at (3, 4, 5), turned
    // by 40 degrees.
    const double f = c.frame;
    const double a = (10.0 + 10.0 * f) * kDegree;
    ExpectNear(Values("BVH.Model.Hips.Seg.r0"), {f, f + 1, f + 2}, "hips r0");
    // The matrix of a turn by a about z, listed row by row.
    ExpectNear(Values("BVH.Model.Hips.Seg.Axes0"), {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1},
               "hips Axes0");
    // The knee sits at its offset turned by the hips.
    ExpectNear(Values("BVH.Model.Hips." + bvhinput::JointFolderName("Left:Knee") + ".Seg.r0"),
               {f + 4 * std::sin(a), f + 1 - 4 * std::cos(a), f + 2.5}, "knee r0");
    if (c.warning)
      EXPECT_NE(output_.find(c.warning), std::string::npos) << output_;
    else
      EXPECT_EQ(output_.find("initial positioning"), std::string::npos) << output_;
  }
}

TEST_F(InputBVHModelTest, SixChannelJointsTranslateFromTheParentOrFromTheirOffset) {
  // Hips turned a quarter about z; the knee translated by (1, 2, 3).
  const std::string file =
      "HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
      "  JOINT Knee\n  {\n    OFFSET 0 -4 0.5\n"
      "    CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      "    End Site\n    {\n      OFFSET 0 -3 0\n    }\n  }\n}\n"
      "MOTION\nFrames: 1\nFrame Time: 0.01\n0 0 0 90 1 2 3 0 0 0\n";
  // The hips stand at the origin and their turn maps (x, y, z) to (-y, x, z). The translation (1,
  // 2, 3) alone puts the knee at (-2, 1, 3). Added to the offset (0, -4, 0.5) it is (1, -2, 3.5),
  // which ends at (2, 1, 3.5).
  struct Case {
    const char* members;
    std::vector<double> knee;
  } cases[] = {
      {"", {-2.0, 1.0, 3.0}},
      {"    AddTranslationsToOffsetOnOff = On;\n", {2.0, 1.0, 3.5}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadText(file, c.members), "") << c.members << output_;
    ExpectNear(Values("BVH.Model.Hips.Knee.Seg.r0"), c.knee, c.members);
    // Six channels drive every degree of freedom, so nothing is left to constrain in either
    // setting.
    EXPECT_EQ(Values("BVH.Model.Hips.Knee.Constraints.MeasureOrganizer"), std::vector<double>{}) << c.members;
  }
}

TEST_F(InputBVHModelTest, UnknownOrRepeatedChannelsEndTheLoad) {
  // Case does not distinguish channels, so XROTATION repeats Xrotation and xposition repeats
  // Xposition, while Xrot is not a channel name at all.
  for (const char* channels : {"CHANNELS 2 Xrotation XROTATION", "CHANNELS 1 Xrot", "CHANNELS 2 Xposition xposition"}) {
    const std::string header = LoadText(SmallFile(channels), "");
    // The message is looked for in the returned string and in output_ together, so the test does
    // not depend on which of them carries it.
    EXPECT_NE((header + output_).find("Wrong format of the channels in the BVH file."), std::string::npos)
        << channels << "\n"
        << header << output_;
  }
  // Without the model the same file loads.
  EXPECT_EQ(LoadText(SmallFile("CHANNELS 1 Xrot"), "    ConstructModelOnOff = Off;\n"), "") << output_;
}

// Markers named in MarkerNames join Markers once per distinct name, without
// a frame, and only while the model is built.
TEST_F(InputBVHModelTest, MarkerNamesCreateOneMarkerPerDistinctName) {
  const char* duplicate = "Dublicate marker names found. All marker names must be unique.";
  struct Case {
    const char* members;
    std::vector<std::string> created;
    std::vector<std::string> absent;
    // One warning for each entry whose name has come before: A, A, A, B gives two.
    size_t warnings;
  } cases[] = {
      // Six frames are too few for the standard filter of marker positions.
      {"    MarkerNames = {\"M1\", \"M2\", \"M1\"};\n    MarkerFilter = None;\n", {"M1", "M2"}, {}, 1},
      {"    MarkerNames = {\"A\", \"A\", \"A\", \"B\"};\n    MarkerFilter = None;\n", {"A", "B"}, {}, 2},
      {"    MarkerNames = {\"M1\"};\n    ConstructModelOnOff = Off;\n", {}, {"M1"}, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadText(SmallFile(), c.members), "") << c.members << output_;
    size_t warnings = 0;
    // Counts the occurrences by starting each search one character after the last hit.
    for (size_t at = output_.find(duplicate); at != std::string::npos; at = output_.find(duplicate, at + 1)) ++warnings;
    EXPECT_EQ(warnings, c.warnings) << c.members << output_;
    for (const std::string& name : c.created) {
      auto* marker = dynamic_cast<VynVirtualMarkerBVH*>(Main().FindObject(("BVH.Markers." + name).c_str()));
      ASSERT_NE(marker, nullptr) << c.members << name;
      // These members must exist even though the marker was given nothing but a name.
      for (const char* member : {"RefFramePtr", "Pos", "PosFiltered", "PosInterpol"})
        EXPECT_NE(marker->FindMemberByName(ACollectedStr::Get(member)), nullptr) << name << " " << member;
    }
    for (const std::string& name : c.absent)
      EXPECT_EQ(Main().FindObject(("BVH.Markers." + name).c_str()), nullptr) << c.members << name;
  }
}

// A marker declared in the model's text points at a frame of the model.
TEST_F(InputBVHModelTest, DeclaredMarkersReferToModelFrames) {
  ASSERT_EQ(LoadText(SmallFile(),
                     "    Markers = {\n      VynVirtualMarkerBVH Knee = {\n"
                     "        RefFramePtr = &Main.BVH.Model.Hips.Seg;\n      };\n    };\n    MarkerFilter = None;\n"),
            "")
      << output_;
  auto* marker = dynamic_cast<VynVirtualMarkerBVH*>(Main().FindObject("BVH.Markers.Knee"));
  ASSERT_NE(marker, nullptr) << output_;
  const auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->GetMarkerRecords().size(), 1u);
  EXPECT_EQ(input->GetMarkerRecords()[0].marker, marker);
  // The interpolation runs over the imported frames' times, three rows.
  ExpectNear(Values("BVH.Markers.Knee.PosInterpol.T"), {0.0, 0.01, 0.02, 0.03, 0.04, 0.05}, "marker times");
  // Three coordinates for each of the six frames.
  EXPECT_EQ(Values("BVH.Markers.Knee.PosInterpol.Data").size(), 18u);
  auto* markers = dynamic_cast<VynOutputFolder*>(Main().FindObject("BVH.Markers"));
  ASSERT_NE(markers, nullptr);
  // The markers' outputs are laid out over the frame number, 0 to 5, and not over the time.
  ASSERT_EQ(markers->GetAbscissa()->GetAbscissaOutputs().size(), 1u);
  const AData* frames = markers->GetAbscissa()->GetAbscissaOutputs().front()->GetData();
  ASSERT_EQ(frames->GetNumberOfElements(), 6);
  for (int k = 0; k < 6; ++k) {
    // Starts at -1 so that a value left unwritten fails the comparison, for frame 0 too.
    double v = -1.0;
    frames->GetDouble(v, k);
    EXPECT_EQ(v, double(k)) << "marker frame number " << k;
  }
}

// A marker's interpolation takes the input's type; only a B-spline gets an
// order, so every other type loads and runs through the frames' positions.
TEST_F(InputBVHModelTest, MarkersLoadWithEveryInterpolationType) {
  for (const char* type : {"PiecewiseLinear", "Bezier", "ConstantValue", "Bspline"}) {
    ASSERT_EQ(LoadText(SmallFile(), std::string("    InterPolType = ") + type +
                                        ";\n    Markers = {\n      VynVirtualMarkerBVH Top = {\n"
                                        "        RefFramePtr = &Main.BVH.Model.Hips.Seg;\n      };\n    };\n"
                                        "    MarkerFilter = None;\n"),
              "")
        << type << output_;
    ExpectNear(Values("BVH.Markers.Top.PosInterpol.T"), {0.0, 0.01, 0.02, 0.03, 0.04, 0.05}, type);
  }
}

// One expected global position. The node is an index into the joint records, which include the end
// sites, and file is a bare name without its folder. The struct has to stand before the include,
// whose table is built from it.
struct BVHPoseReference {
  const char* file;
  int frame;
  int node;
  double x, y, z;
};
#include "BVHPoseReferences.inc"

TEST_F(InputBVHModelTest, RealFilesPlaceEverySegmentLikeAnIndependentForwardKinematics) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) GTEST_SKIP() << "real BVH files not found (OSMIRA_REALDATA)";
  for (const char* name :
       {"example.bvh", "jumping_jacks.bvh", "test_freebvh.bvh", "test_mocapbank.bvh", "zombie.bvh"}) {
    const std::string file = std::string(root) + "/bvh/" + name;
    // GTEST_SKIP returns from the test, so the first missing file also ends the check of the files
    // after it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "real data file bvh/" << name << " not found";
    ASSERT_EQ(LoadFile(file, ""), "") << name << output_;
    const auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
    ASSERT_NE(input, nullptr);
    const std::vector<BVHJointRecord>& records = input->GetJointRecords();
    int checked = 0;
    for (const BVHPoseReference& r : kBVHPoseReferences) {
      // r0 is the initial position, taken from frame 0 when InitialPos_FrameNo is not set, so
      // entries for other frames cannot be compared with it.
      if (std::string(r.file) != name || r.frame != 0) continue;
      ASSERT_LT(size_t(r.node), records.size()) << name;
      const BVHJointRecord& record = records[size_t(r.node)];
      // End sites have a record but no segment, hence no r0.
      if (!record.segment) continue;
      const VynValue* r0 = AsVynValue(record.segment->FindMemberByName(ACollectedStr::Get("r0")));
      ASSERT_NE(r0, nullptr);
      const double expected[3] = {r.x, r.y, r.z};
      // The tolerance grows with the distance from the origin: 1e-9 up to a distance of 1, but
      // 1e-7 at 100.
      const double scale = std::max(1.0, std::hypot(r.x, r.y, r.z));
      for (int k = 0; k < 3; ++k) {
        double v = 0.0;
        r0->GetData()->GetDouble(v, k);
        EXPECT_NEAR(v, expected[k], 1e-9 * scale) << name << " node " << r.node;
      }
      ++checked;
    }
    // As many positions must have been compared as the file has joints, so a table that lacks
    // entries for a file fails here instead of passing with nothing checked.
    EXPECT_EQ(double(checked), Values("BVH.Header.BVHJointsNo")[0]) << name;
  }
}

}  // namespace
