// A model importing a BVH file while it is constructed: the Header holds the
// file's counts, Data one folder per joint with the offset, channel names,
// scaled motion and its interpolation function; frame ranges, orders and
// files that cannot be used give the messages a user acts on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/VynInputBVH.h"
#include "VynScript/VynFolder.h"
#include "base/TextCodec.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/support/TestPaths.h"

namespace {

// C++ counterpart of the setting RotationScale = pi/180 in the model texts below: a channel value
// of 10 in the file is expected as 10 * kDegree, about 0.1745.
constexpr double kDegree = 3.141592653589793 / 180.0;

// Two joints and an end site over six frames of 1/100 s.
constexpr const char* kSmallFile =
    "HIERARCHY\n"
    "ROOT Hips\n{\n  OFFSET 1 2 3\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
    "  JOINT LeftKnee\n  {\n    OFFSET 0 -4 0.5\n    CHANNELS 2 Xrotation yrotation\n"
    "    End Site\n    {\n      OFFSET 0 -3 0\n    }\n  }\n}\n"
    "MOTION\nFrames: 6\nFrame Time: 0.01\n"
    "0 1 2 10 179 5\n1 2 3 20 -179 6\n2 3 4 30 -178 7\n3 4 5 40 -177 8\n4 5 6 50 -176 9\n5 6 7 60 -175 10\n";

// Gives an empty string both when OSMIRA_REALDATA is unset and when the file does not exist under
// it, so that callers skip on one check instead of failing on machines without the data.
std::string RealFile(const std::string& relative) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) return {};
  const std::string path = std::string(root) + "/" + relative;
  return std::filesystem::exists(path) ? path : std::string();
}

/// The words of the lines an independent parser wrote for file.
std::vector<std::vector<std::string>> SummaryOf(const std::string& file) {
  // The path climbs out of VynModelLib to tests/math/dataio. A summary that cannot be opened ends
  // the loop at once and gives an empty result, which the caller asserts against.
  std::ifstream in(osmira::test::SourcePath("tests/VynModelLib") + "/../math/dataio/bvh_summary.txt");
  std::vector<std::vector<std::string>> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // A "file" line switches collection on for the wanted name and off for any other, and is not
    // stored itself. Element 0 of the result is therefore the line after it, with the frame count
    // as word 2 and the frame time as word 4.
    if (!w.empty() && w[0] == "file")
      inside = w[1] == file;
    else if (inside)
      lines.push_back(w);
  }
  return lines;
}

// Text that is no number gives 0 instead of an error. Results are compared with EXPECT_EQ, so the
// summary needs enough digits to read back as the same double.
double D(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

class InputBVHTest : public modellibtest::ModelLibModelTest {
 protected:
  std::string WriteFixture(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and closed before the path is handed to a load.
    std::ofstream(path) << text;
    return path.string();
  }

  /// Loads a model whose Main holds one input BVH of file with the extra
  /// member assignments; the header of a thrown message, "" when none.
  std::string LoadInput(const std::string& file, const std::string& members) {
    const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "input_bvh_model.vyn";
    // The members land inside the braces of the input object, so each assignment must bring its
    // own semicolon. The file name is pasted between quotes as it is.
    std::ofstream(model) << "Main = {\n  VynInputBVH BVH = {\n    FileName = \"" << file << "\";\n"
                         << members << "  };\n};\n";
    std::string header;
    // The inner lambda returns the thrown header while the outer call returns what was printed; a
    // message may come by either way. output_ is replaced at each load, so it describes the latest
    // one.
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
    std::filesystem::remove(model);
    return header;
  }

  // Flattens the value at a path below Main into one list. For motion stored by frame, channel c
  // of frame k lies at k * channels + c. A path that names no value adds a failure and returns an
  // empty list without ending the test, hence the size assertions before most indexing.
  std::vector<double> Values(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    std::vector<double> out;
    if (!value) {
      ADD_FAILURE() << "no value " << path;
      return out;
    }
    const AData* data = value->GetData();
    for (int i = 0; i < data->GetNumberOfElements(); ++i) {
      double v = 0.0;
      data->GetDouble(v, i);
      out.push_back(v);
    }
    return out;
  }

  /// The number at path, integer or real.
  double NumberAt(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    // A value readable neither as real nor as integer leaves this number in place, which no
    // expectation uses, so the caller's comparison fails.
    double number = -12345.0;
    int integer = 0;
    // The getters answer 0 on success. A real value is thus stored by the first call and stops the
    // chain there; the integer is tried after a failed GetDouble, and its result is copied when
    // GetInt succeeds.
    if (value && value->GetData()->GetDouble(number, 0) != 0 && value->GetData()->GetInt(integer, 0) == 0)
      number = integer;
    EXPECT_NE(value, nullptr) << path;
    return number;
  }
};

TEST_F(InputBVHTest, JointFoldersHoldOffsetsChannelsAndScaledMotion) {
  const std::string file = WriteFixture("small.bvh", kSmallFile);
  ASSERT_EQ(LoadInput(file,
                      "    TranslationScale = 0.01;\n    RotationScale = pi/180;\n"
                      "    ConstructModelOnOff = Off;\n"),
            "")
      << output_;
  // Hips and LeftKnee count as joints; the end site does not, although it gets a folder of its
  // own.
  EXPECT_EQ(NumberAt("BVH.Header.BVHJointsNo"), 2);
  EXPECT_EQ(NumberAt("BVH.Header.FramesNo"), 6);
  EXPECT_EQ(NumberAt("BVH.Header.FramesNoInFile"), 6);
  EXPECT_EQ(NumberAt("BVH.Header.FrameTime"), 0.01);
  EXPECT_DOUBLE_EQ(NumberAt("BVH.Header.VideoFrameRate"), 100.0);
  EXPECT_EQ(Values("BVH.Data.Hips.OFFSET"), (std::vector<double>{1, 2, 3}));
  const std::string knee = "BVH.Data.Hips." + std::string("LeftKnee");
  EXPECT_EQ(Values(knee + ".OFFSET"), (std::vector<double>{0, -4, 0.5}));
  EXPECT_EQ(loadtest::TextAt(Main(), (knee + ".CHANNELS").c_str()), "Xrotation");
  // The space in "End Site" becomes an underscore in the folder name.
  ASSERT_NE(Main().FindObject((knee + ".End_Site.OFFSET").c_str()), nullptr) << "the end site is a folder of its joint";
  // Frame-major rows; translations scaled by 0.01, rotations by degrees,
  // whatever the case of the channel name.
  const std::vector<double> hips = Values("BVH.Data.Hips.Motion");
  // Six frames of four channels. The assertion ends the test before the loop could index past a
  // shorter list.
  ASSERT_EQ(hips.size(), 24u);
  for (int k = 0; k < 6; ++k) {
    // Xposition is k in frame k, so frame 3 gives 0.03. Zrotation is the fourth channel with 10 *
    // (k + 1) degrees, so frame 3 gives 40 degrees in radians.
    EXPECT_DOUBLE_EQ(hips[4 * k + 0], 0.01 * k);
    EXPECT_DOUBLE_EQ(hips[4 * k + 3], 10.0 * (k + 1) * kDegree);
  }
  const std::vector<double> kneeMotion = Values(knee + ".Motion");
  ASSERT_EQ(kneeMotion.size(), 12u);
  // Frame 5, second channel: the column written as "yrotation", whose last value is 10. An
  // unscaled 10 here would mean that the lower-case name was not taken for a rotation.
  EXPECT_DOUBLE_EQ(kneeMotion[2 * 5 + 1], 10 * kDegree);
  // No data filters by default: processed and filtered motion equal Motion,
  // and the interpolation data hold it channel by channel over the times.
  EXPECT_EQ(Values(knee + ".FilteredMotion"), kneeMotion);
  EXPECT_EQ(Values(knee + ".ProcessedMotion"), kneeMotion);
  // The layout turns here from one row per frame to one row per channel: elements 0 to 5 are
  // Xrotation over time, 6 to 11 yrotation.
  const std::vector<double> data = Values(knee + ".MotionFunction.Data");
  ASSERT_EQ(data.size(), 12u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(data[k], kneeMotion[2 * k]);
    EXPECT_EQ(data[6 + k], kneeMotion[2 * k + 1]);
  }
  const std::vector<double> t = Values(knee + ".MotionFunction.T");
  ASSERT_EQ(t.size(), 6u);
  // Times start at 0 and step by the frame time, so the sixth is 5 * 0.01.
  EXPECT_DOUBLE_EQ(t[5], 0.05);
}

TEST_F(InputBVHTest, TwoPiJumpsAreRemovedWhenAsked) {
  const std::string file = WriteFixture("jump.bvh", kSmallFile);
  const std::string knee = "BVH.Data.Hips." + std::string("LeftKnee") + ".Motion";
  ASSERT_EQ(LoadInput(file, "    RotationScale = pi/180;\n    ConstructModelOnOff = Off;\n"), "") << output_;
  // Element 2 is Xrotation of frame 1, because each frame holds two channels. The file steps there
  // from 179 to -179 degrees.
  EXPECT_NEAR(Values(knee)[2], -179 * kDegree, 1e-12) << "no jump filter by default";
  ASSERT_EQ(LoadInput(file,
                      "    RotationScale = pi/180;\n    ConstructModelOnOff = Off;\n"
                      "    Rotation2PiFixOnOff = On;\n"),
            "")
      << output_;
  const std::vector<double> motion = Values(knee);
  // The file holds 179, -179, -178, -177. Adding 360 degrees from the jump onwards gives 181, 182,
  // 183, a curve with steps of one or two degrees.
  const double expected[] = {179, 181, 182, 183};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(motion[2 * k], expected[k] * kDegree, 1e-12) << k;
}

// One row of settings with the frame count and first frame the Header must then show; the last
// frame follows from these two.
struct RangeCase {
  const char* members;
  int frames;
  int first;
  const char* expected;  // a message the load prints or throws; "" for none
};

TEST_F(InputBVHTest, FrameRangesOrdersAndSettingsMessages) {
  const std::string file = WriteFixture("range.bvh", kSmallFile);
  // Frames count from 0 and both ends belong to the range: start 1 and end 3 give three frames,
  // start 2 gives frames 2 to 5. A start beyond the file falls back to frame 5, an end before the
  // start leaves the start frame alone, and an end of 40 leaves the six frames of the file.
  const RangeCase cases[] = {
      {"StartFrame = 2;", 4, 2, ""},
      {"StartFrame = 1; EndFrame = 3;", 3, 1,
       "The order of the B-spline interpolation cannot exceed the number of data points."},
      {"StartFrame = 500;", 1, 5, "Start-frame value is larger than the number of frames. The last frame is selected."},
      {"StartFrame = 3; EndFrame = 1;", 1, 3, ""},
      {"EndFrame = 40;", 6, 0, "End-frame value is larger than the number of frames. The last frame is selected."},
  };
  for (const RangeCase& c : cases) {
    const std::string header = LoadInput(file, std::string("    ConstructModelOnOff = Off;\n    ") + c.members + "\n");
    ASSERT_EQ(header, "") << c.members << output_;
    EXPECT_EQ(NumberAt("BVH.Header.FramesNo"), c.frames) << c.members;
    EXPECT_EQ(NumberAt("BVH.Header.FirstFrameNo"), c.first) << c.members;
    // With StartFrame = 2 this is 2 + 4 - 1 = 5, the last frame of the file.
    EXPECT_EQ(NumberAt("BVH.Header.LastFrameNo"), c.first + c.frames - 1) << c.members;
    // An empty expectation skips the search; it does not prove that the load printed nothing.
    if (*c.expected) {
      EXPECT_NE(output_.find(c.expected), std::string::npos) << c.members << output_;
    }
    // Motion is cut to the range as well: four channels for each selected frame, not for the six
    // in the file.
    EXPECT_EQ(Values("BVH.Data.Hips.Motion").size(), size_t(4 * c.frames)) << c.members;
  }
  // The table above checked the message about the spline order; this load checks its effect. Three
  // frames are three data points, so the order comes down to 3.
  ASSERT_EQ(LoadInput(file, "    ConstructModelOnOff = Off;\n    StartFrame = 1; EndFrame = 3;\n"), "") << output_;
  EXPECT_EQ(NumberAt("BVH.Data.Hips.MotionFunction.BsplineOrder"), 3);
}

TEST_F(InputBVHTest, FilesThatCannotBeUsedStopTheLoadWithTheirCause) {
  // Stops before the frame time, so that each case can leave it out, set it to zero or give a
  // usable one.
  const std::string frames = "MOTION\nFrames: 2\n";
  const std::string hierarchy = "HIERARCHY\nROOT A\n{\n  OFFSET 0 0 0\n  CHANNELS 2 Xposition Zrotation\n}\n";
  // The hierarchy declares two channels, so a complete row needs two numbers and the single one of
  // short.bvh is not enough. slow.bvh is well formed, but 0.0666667 s per frame is about 15 frames
  // per second, too slow for the default filter cutoff.
  const struct {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"noroot.bvh", "HIERARCHY\nMOTION\nFrames: 1\nFrame Time: 0.01\n1 2\n", "The file holds no ROOT joint."},
      {"notime.bvh", hierarchy + frames + "1 2\n3 4\n", "The frame time of the file is missing or not positive."},
      {"zerotime.bvh", hierarchy + frames + "Frame Time: 0\n1 2\n3 4\n",
       "The frame time of the file is missing or not positive."},
      {"short.bvh", hierarchy + frames + "Frame Time: 0.01\n1\n", "has no complete row of data"},
      {"slow.bvh", hierarchy + "MOTION\nFrames: 5\nFrame Time: 0.0666667\n1 2\n1 2\n1 2\n1 2\n1 2\n",
       "The default filter cutoff frequency is too high"},
  };
  for (const auto& c : cases) {
    const std::string header = LoadInput(WriteFixture(c.name, c.text), "    ConstructModelOnOff = Off;\n");
    // Thrown header and printed text are searched together, since the cause may stand in either.
    // The check after it then proves that the load really stopped and did not merely print a
    // warning.
    EXPECT_NE((header + output_).find(c.expected), std::string::npos) << c.name << "\n" << header << output_;
    EXPECT_NE(header, "") << c.name << " loaded";
  }
  // Kept out of the table because the table writes a fixture for each case, while this path must
  // not exist.
  const std::string header = LoadInput("/no/such/file.bvh", "");
  EXPECT_NE((header + output_).find("Cannot find or open BVH file"), std::string::npos) << header << output_;
}

TEST_F(InputBVHTest, DeclaredFrameCountDifferingFromTheDataIsReported) {
  const std::string file =
      WriteFixture("extra.bvh",
                   "HIERARCHY\nROOT A\n{\n  OFFSET 0 0 0\n  CHANNELS 1 Xposition\n}\nMOTION\nFrames: 4\n"
                   "Frame Time: 0.01\n1\n2\n3\n4\n5\n6\n");
  // The mismatch is reported but does not stop the load: of six rows the declared four are kept
  // and 6 - 4 = 2 are skipped.
  ASSERT_EQ(LoadInput(file, "    ConstructModelOnOff = Off;\n"), "") << output_;
  EXPECT_NE(output_.find("Number of frames specified in the file does not match the number of data lines. Only the "
                         "specified 4 frames are used, 2 data lines are skipped."),
            std::string::npos)
      << output_;
  EXPECT_EQ(Values("BVH.Data.A.Motion"), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(InputBVHTest, PiJumpOfTheFirstAngleWithoutOneOfTheThirdIsReportedWithItsPlace) {
  // Frame 1 turns the first angle by 180 degrees and leaves the third alone.
  const std::string file = WriteFixture(
      "flip.bvh",
      "HIERARCHY\nROOT A\n{\n  OFFSET 0 0 0\n  CHANNELS 4 Xposition Zrotation Xrotation Yrotation\n}\nMOTION\n"
      "Frames: 3\nFrame Time: 0.01\n0 0 10 0\n0 180 10 0\n0 180 10 0\n");
  // The header stays empty although the text looked for below begins with "Error": the unmatched
  // jump is printed and the import goes on with the filtered motion.
  ASSERT_EQ(LoadInput(file,
                      "    ConstructModelOnOff = Off;\n    RotationScale = pi/180;\n"
                      "    Rotation1PiFixOnOff = On;\n"),
            "")
      << output_;
  EXPECT_NE(output_.find("Error in Euler angle discontinuity filtering. Jumps in third angle do not match jumps in "
                         "first angle."),
            std::string::npos)
      << output_;
  const std::vector<double> motion = Values("BVH.Data.A.Motion");
  ASSERT_EQ(motion.size(), 12u);
  // Four channels per frame put Zrotation of frame 1 at element 5 and Xrotation at element 6. The
  // file's 180 and 10 degrees become 0 and -10; the tolerance covers rounding when pi is
  // subtracted.
  EXPECT_NEAR(motion[4 + 1], 0.0, 1e-12) << "the first angle is moved back by pi";
  EXPECT_NEAR(motion[4 + 2], -10 * kDegree, 1e-12) << "the second angle changes sign with it";
}

/// A root of one translation and one rotation channel over 20 frames of
/// 1/100 s, both far from smooth so that a low-pass filter changes them.
std::string NoisyFile() {
  std::string text =
      "HIERARCHY\nROOT A\n{\n  OFFSET 0 0 0\n  CHANNELS 2 Xposition Zrotation\n}\nMOTION\nFrames: 20\n"
      "Frame Time: 0.01\n";
  // Gives the rows -1 0, 1 1, -1 2, 1 0 and so on: the translation flips sign at every frame, the
  // rotation repeats 0, 1, 2.
  for (int k = 0; k < 20; ++k) text += std::to_string(k % 2 ? 1.0 : -1.0) + " " + std::to_string(k % 3) + "\n";
  return text;
}

TEST_F(InputBVHTest, DataFiltersActOnTheirChannelKindOnly) {
  const std::string file = WriteFixture("noisy.bvh", NoisyFile());
  // The filter is declared inside the input object, which is why the reference reads
  // Main.BVH.Smooth. Its Fs of 100 agrees with the frame time of 0.01 s.
  ASSERT_EQ(LoadInput(file,
                      "    ConstructModelOnOff = Off;\n"
                      "    VynFunButterworthFilter Smooth = { Fc = {5.0}; Fs = 100.0; };\n"
                      "    TranslationalDataFilter = &Main.BVH.Smooth;\n"),
            "")
      << output_;
  const std::vector<double> motion = Values("BVH.Data.A.Motion");
  const std::vector<double> filtered = Values("BVH.Data.A.FilteredMotion");
  ASSERT_EQ(filtered.size(), 40u);
  double change = 0.0;
  for (int k = 0; k < 20; ++k) {
    // Absolute differences are summed because the signal alternates, and signed ones could cancel
    // out. The limit of 1.0 below lies far above rounding noise.
    change += std::fabs(filtered[2 * k] - motion[2 * k]);
    EXPECT_EQ(filtered[2 * k + 1], motion[2 * k + 1]) << "rotation channels have no filter, frame " << k;
  }
  EXPECT_GT(change, 1.0) << "the translation channel is filtered";
  const std::vector<double> data = Values("BVH.Data.A.MotionFunction.Data");
  // The interpolation is built on the filtered motion, not on the raw one. Its first 20 elements
  // are the translation channel.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(data[k], filtered[2 * k]);
}

TEST_F(InputBVHTest, CompatibilityModeKeepsChannelRowsAndFiltersByIndex) {
  const std::string file = WriteFixture("noisy72.bvh", NoisyFile());
  const std::string compatible = "    ConstructModelOnOff = Off;\n    CompatibilityMode_72 = On;\n";
  ASSERT_EQ(LoadInput(file, compatible), "") << output_;
  const std::vector<double> motion = Values("BVH.Data.A.Motion");
  ASSERT_EQ(motion.size(), 40u);
  // In the frame-major layout element 1 would be the rotation of frame 0, which is 0 in this file;
  // the value 1 therefore tells the two layouts apart.
  EXPECT_EQ(motion[1], 1.0) << "channel-major: the second frame of Xposition";
  EXPECT_EQ(Main().FindObject("BVH.Data.A.ProcessedMotion"), nullptr);
  // Index 0 is the standard filter for both kinds.
  const std::vector<double> filtered = Values("BVH.Data.A.FilteredMotion");
  EXPECT_NE(filtered, motion);
  // An index of -1 switches the filter of that kind off, so the filtered motion equals the raw one
  // exactly.
  ASSERT_EQ(
      LoadInput(file, compatible + "    TranslationalDataFilterIndex = -1;\n    RotationalDataFilterIndex = -1;\n"), "")
      << output_;
  EXPECT_EQ(Values("BVH.Data.A.FilteredMotion"), Values("BVH.Data.A.Motion"));
  const std::string header = LoadInput(file, compatible + "    RotationalDataFilterIndex = 3;\n");
  EXPECT_NE((header + output_).find("The filter index higher than the number of available filters in this object"),
            std::string::npos)
      << header << output_;
}

TEST_F(InputBVHTest, SaveAsVynScriptWritesAModelTextThatLoadsTheSameValues) {
  const std::string file = WriteFixture("save.bvh", kSmallFile);
  ASSERT_EQ(LoadInput(file, "    ConstructModelOnOff = Off;\n"), "") << output_;
  // Both lists are copied out now, because the second load below replaces the model they are read
  // from.
  const std::vector<double> offset = Values("BVH.Data.Hips.LeftKnee.OFFSET");
  const std::vector<double> motion = Values("BVH.Data.Hips.Motion");
  auto* input = dynamic_cast<VynInputBVH*>(Main().FindObject("BVH"));
  ASSERT_NE(input, nullptr);
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "bvh_export";
  std::filesystem::create_directories(dir);
  bool saved = false;
  const std::string log =
      loadtest::CaptureOutput([&] { saved = input->SaveAsVynScript((dir / "saved.vyn").string()); });
  ASSERT_TRUE(saved) << log;
  // The log line names the input by its complete name.
  EXPECT_NE(log.find("Main.BVH :  Saving BVH data as VynScript..."), std::string::npos) << log;
  for (const char* name : {"saved.vyn", "saved.Header.vyn", "saved.Groups.vyn"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_EQ(Values("BVH.Data.Hips.Motion"), motion) << "the export leaves the imported data alone";
  const std::filesystem::path model = dir / "uses_saved.vyn";
  // The saved file holds members and not a whole model, so the include stands inside the braces of
  // Main. LoadInput cannot serve here, as it would write an input object that reads the BVH file
  // again.
  std::ofstream(model) << "Main = {\n#include \"" << (dir / "saved.vyn").string() << "\"\n};\n";
  std::string header;
  output_ = loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
  ASSERT_EQ(header, "") << output_;
  // The export keeps its joints under Groups where the import has them under Data, so the paths
  // differ while the values must be equal.
  EXPECT_EQ(Values("BVH.Groups.Hips.LeftKnee.OFFSET"), offset);
  EXPECT_EQ(Values("BVH.Groups.Hips.Motion"), motion);
  std::filesystem::remove_all(dir);
}

// Each joint folder, in the order of the file, against the summary an
// independent parser wrote of every real file: names, offsets, channels and
// the sum, first, middle and last value of every channel.
class InputBVHRealFile : public InputBVHTest, public ::testing::WithParamInterface<const char*> {};

/// The joint folders below folder in pre-order, with their dotted paths.
void CollectJointFolders(VynFolder* folder, const std::string& path,
                         std::vector<std::pair<VynFolder*, std::string>>& out) {
  for (VynObject* member : folder->GetMembers()) {
    auto* joint = dynamic_cast<VynFolder*>(member);
    // A joint is recognised by its OFFSET member, which end sites have too. Anything else is
    // passed over together with whatever lies below it.
    if (!joint || !joint->FindMemberByName(ACollectedStr::Get("OFFSET"))) continue;
    const std::string jointPath = path + "." + joint->GetName().CStr();
    // Storing the joint before descending gives parent before child, the order of the file. The
    // cursor through the summary lines depends on it.
    out.emplace_back(joint, jointPath);
    CollectJointFolders(joint, jointPath, out);
  }
}

TEST_P(InputBVHRealFile, DataFoldersEqualAnIndependentParser) {
  const std::string file = RealFile(std::string("bvh/") + GetParam());
  if (file.empty()) GTEST_SKIP() << "real data file bvh/" << GetParam() << " not found (OSMIRA_REALDATA)";
  const auto lines = SummaryOf(GetParam());
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(LoadInput(file, "    ConstructModelOnOff = Off;\n"), "") << output_;
  EXPECT_EQ(NumberAt("BVH.Header.FramesNo"), D(lines[0][2]));
  EXPECT_EQ(NumberAt("BVH.Header.FrameTime"), D(lines[0][4]));
  auto* data = dynamic_cast<VynFolder*>(Main().FindObject("BVH.Data"));
  ASSERT_NE(data, nullptr);
  std::vector<std::pair<VynFolder*, std::string>> joints;
  CollectJointFolders(data, "BVH.Data", joints);
  size_t at = 1, rotationCount = 0;
  const size_t frames = size_t(D(lines[0][2]));
  for (const auto& [joint, path] : joints) {
    ASSERT_LT(at, lines.size());
    const auto& w = lines[at++];
    ASSERT_EQ(w[0], "joint");
    // -1 marks an end site: its offset is compared, but it has no motion and does not enter the
    // joint count compared at the end.
    if (w[1] != "-1") {
      ++rotationCount;
      // The summary keeps the name as the file spells it, so it goes through the same kind of
      // escaping as a folder name before the comparison.
      EXPECT_EQ(std::string(joint->GetName().CStr()), *TextCodec::EscapeIdentifier(w[3], 0));
    }
    EXPECT_EQ(Values(path + ".OFFSET"), (std::vector<double>{D(w[4]), D(w[5]), D(w[6])})) << path;
    // End sites have no channel lines in the summary. Reading on here would put the cursor out of
    // step for the joints that follow.
    if (w[1] == "-1") continue;
    const auto& ch = lines[at++];
    // The first word of the line is not a channel, hence one less than its word count.
    const size_t c = ch.size() - 1;
    const std::vector<double> motion = Values(path + ".Motion");
    ASSERT_EQ(motion.size(), c * frames) << path;
    for (size_t i = 0; i < c; ++i) {
      const auto& m = lines[at++];
      double sum = 0.0;
      // The sum is compared exactly, and floating-point sums depend on their order, so the frames
      // must be added from first to last.
      for (size_t k = 0; k < frames; ++k) sum += motion[k * c + i];
      EXPECT_EQ(sum, D(m[2])) << path << " channel " << i;
      EXPECT_EQ(motion[i], D(m[3]));
      // The middle frame comes from integer division: 455 frames give frame 227.
      EXPECT_EQ(motion[(frames / 2) * c + i], D(m[4]));
      EXPECT_EQ(motion[(frames - 1) * c + i], D(m[5]));
    }
  }
  // Lines left over would mean that the import lost a joint the other parser found.
  EXPECT_EQ(at, lines.size());
  EXPECT_EQ(NumberAt("BVH.Header.BVHJointsNo"), double(rotationCount));
}

// Each name needs its own block in bvh_summary.txt; with the data file present, a name without one
// fails the test instead of skipping it.
const char* const kRealFiles[] = {"example.bvh", "jumping_jacks.bvh", "test_freebvh.bvh", "test_mocapbank.bvh",
                                  "zombie.bvh"};
INSTANTIATE_TEST_SUITE_P(RealFiles, InputBVHRealFile, ::testing::ValuesIn(kRealFiles));

TEST_F(InputBVHTest, MocapbankHipsMatchTheFilesProject) {
  const std::string file = RealFile("bvh/test_mocapbank.bvh");
  if (file.empty()) GTEST_SKIP() << "real data file bvh/test_mocapbank.bvh not found (OSMIRA_REALDATA)";
  // No extra settings are given, so unlike the tests above this load leaves ConstructModelOnOff at
  // its default.
  ASSERT_EQ(LoadInput(file, ""), "") << output_;
  EXPECT_EQ(NumberAt("BVH.Header.BVHJointsNo"), 19);
  EXPECT_EQ(NumberAt("BVH.Header.FramesNo"), 455);
  const std::vector<double> hips = Values("BVH.Data.Hips.Motion");
  ASSERT_EQ(hips.size(), 455u * 6);
  double sum = 0.0;
  // Six channels per frame, so the step of 6 adds up the first channel alone.
  for (size_t k = 0; k < 455; ++k) sum += hips[6 * k];
  EXPECT_NEAR(sum, -19735.9027, 1e-4);
  // Fifth channel of frame 22, element 136 of the list.
  EXPECT_NEAR(hips[6 * 22 + 4], -20.98, 1e-12);
}

}  // namespace
