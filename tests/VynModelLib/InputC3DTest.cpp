// A model importing a real motion-capture file while it is constructed: the
// header, events, groups and labels hold the reader's values, the point and
// analog outputs its samples (scaled), and files or settings that cannot be
// used stop the load with a message naming the cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "VynModelLib/C3DImportNames.h"
#include "VynStd/OutputFolder.h"
#include "base/TextCodec.h"
#include "math/dataio/C3DReader.h"
#include "math/dataio/TRCReader.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"
#include "tests/support/TestPaths.h"

namespace {

#include "tests/VynModelLib/C3DFilterReferences.inc"

// Gives the full path under the OSMIRA_REALDATA folder, or an empty string when the variable is
// unset or the file does not exist. Both cases look alike to REAL_FILE_OR_SKIP, which turns the
// empty string into a skipped test rather than a failed one.
std::string RealFile(const std::string& relative) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  if (!root) return {};
  const std::string path = std::string(root) + "/" + relative;
  return std::filesystem::exists(path) ? path : std::string();
}

// The tests share one pattern: LoadInput writes and loads a small model, then DataOf, PointPath,
// NumberAt and IntAt look results up by their path below Main. output_ keeps the text printed by
// the latest load. Data pointers belong to the load they were fetched after, so tests that load
// again repeat the lookups.
class InputC3DTest : public modellibtest::ModelLibModelTest {
 protected:
  /// Loads a model whose Main holds one input C3D of file with the extra
  /// member assignments.
  std::string LoadInput(const std::string& file, const std::string& members) {
    // members must be complete member assignments with their own semicolons and line ends, because
    // the text goes into the object as it stands. An empty string leaves every setting but
    // FileName at its default.
    const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "input_c3d_model.vyn";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream still open at the load could leave the model text partly unwritten.
    std::ofstream(model) << "Main = {\n  VynInputC3D C3D = {\n    FileName = \"" << file << "\";\n"
                         << members << "  };\n};\n";
    std::string header;
    // CaptureOutput returns the printed text, so the thrown message has to leave the inner lambda
    // through the captured header. An empty header means that the load succeeded. Tests of failing
    // loads search header + output_, which finds the cause in either text.
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
    std::filesystem::remove(model);
    return header;
  }

  // Returns null when the object at the path is not a VynValue, so a test can assert on the
  // pointer before it reads elements.
  const AData* DataOf(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    return value ? value->GetData() : nullptr;
  }

  /// The folder of a point, under Markers or ProcessedData.
  std::string PointPath(const std::string& name) {
    // Whether a point counts as a marker depends on the file and the settings, so both folders are
    // tried. Tests that only need the point's data can then ignore that choice.
    for (const char* part : {"C3D.Points.Markers.", "C3D.Points.ProcessedData."})
      if (Main().FindObject((part + name).c_str())) return part + name;
    // This text is no valid path. It is returned instead of an empty string so that a failing
    // lookup names the point in the test's message.
    return "no point " + name;
  }

  double NumberAt(const std::string& path) { return loadtest::NumberAt(Main(), path.c_str()); }
  // A failed read is reported here with its path, and the caller still gets a number. EXPECT is
  // used because the ASSERT macros return without a value and so do not compile in a function
  // returning int.
  int IntAt(const std::string& path) {
    const AData* data = DataOf(path);
    // The placeholder remains when there is no data or GetInt reports an error, so the caller's
    // own comparison is unlikely to pass by chance.
    int value = -12345;
    EXPECT_TRUE(data && data->GetInt(value, 0) == 0) << path;
    return value;
  }
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// it would leave just the helper while the test ran on. It also declares the path variable in the
// test's scope, so it cannot be the body of an if without braces.
#define REAL_FILE_OR_SKIP(path, relative)      \
  const std::string path = RealFile(relative); \
  if (path.empty()) GTEST_SKIP() << "real data file " << relative << " not found (OSMIRA_REALDATA)"

TEST_F(InputC3DTest, HeaderEventsGroupsAndLabelsHoldTheReadersValues) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  ASSERT_EQ(LoadInput(file, ""), "") << output_;
  AMath::DataIO::c3dreader reader;
  // A second, independent reader opens the same file and supplies expected values. Open returns a
  // message, and an empty one means success.
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  EXPECT_EQ(loadtest::TextAt(Main(), "C3D.Header.FileType"), "PC");
  EXPECT_EQ(loadtest::TextAt(Main(), "C3D.Header.DataType"), "INT");
  EXPECT_EQ(NumberAt("C3D.Header.VideoFrameRate"), 50.0);
  EXPECT_EQ(NumberAt("C3D.Header.No3DPoints"), 26.0);
  EXPECT_EQ(IntAt("C3D.Header.FirstFrameNo"), 1.0);
  EXPECT_EQ(IntAt("C3D.Header.LastFrameNo"), 450.0);
  EXPECT_EQ(IntAt("C3D.Header.TotalNoAnalogMeas"), reader.analogValuesPerFrame);
  // C3D files store event times as 32-bit floats, which cannot hold 2.72 exactly, hence the
  // tolerance. The frame rate 50 has an exact float value and is compared for equality above.
  EXPECT_NEAR(NumberAt("C3D.Header.Events.RIC.EventTime"), 2.72, 1e-5);
  EXPECT_NEAR(NumberAt("C3D.Header.Events.RTO.EventTime"), 7.32, 1e-5);
  EXPECT_EQ(NumberAt("C3D.Groups.POINT.RATE.Data"), 50.0);
  // The expected ID is taken from the reader's group list, not written as a number, so the check
  // follows what the file assigns.
  for (const auto& group : reader.groups)
    if (group.name == "POINT") EXPECT_EQ(IntAt("C3D.Groups.POINT.ID"), group.id);
  // In a C3D file a parameter refers to its group by the same number with the opposite sign: a
  // group with ID -1 has parameters with ID 1.
  EXPECT_EQ(IntAt("C3D.Groups.POINT.RATE.ID"), -IntAt("C3D.Groups.POINT.ID"));
  EXPECT_NEAR(NumberAt("C3D.Groups.POINT.SCALE.Data"), 0.08333, 1e-5);
  // Character data: dimensions (4, 26) become 26 rows of 4 one-character texts.
  const AData* labels = DataOf("C3D.Groups.POINT.LABELS.Data");
  ASSERT_NE(labels, nullptr);
  ASSERT_EQ(labels->GetNumberOfDimensions(), 2);
  const AMath::DataIO::C3DParameter* labelParameter = nullptr;
  ASSERT_TRUE(reader.FindParameter("POINT", "LABELS", labelParameter).IsEmpty());
  ASSERT_EQ(labelParameter->dimensions.size(), 2u);
  // The reader keeps the file's order, characters per label first and labels second, while the
  // model's data has one row per label. The two dimensions are therefore compared crosswise.
  EXPECT_EQ(labels->GetDimension(0), labelParameter->dimensions[1]);
  EXPECT_EQ(labels->GetDimension(1), labelParameter->dimensions[0]);
  const char* character = nullptr;
  // Index 1 counts through the rows: with 4 characters per row it is row 0, character 1, the F of
  // RFT1. Storing the values in the other order would put a different character here.
  labels->GetString(character, 1);
  EXPECT_STREQ(character, "F");
  const AData* names = DataOf("C3D.PointLabels");
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->GetNumberOfElements(), 26);
  const char* first = nullptr;
  names->GetString(first, 0);
  EXPECT_STREQ(first, "RFT1");
  const AData* analog = DataOf("C3D.AnalogLabels");
  ASSERT_NE(analog, nullptr);
  const char* last = nullptr;
  // Labels are counted from 0, so index 15 is the sixteenth channel.
  analog->GetString(last, 15);
  EXPECT_STREQ(last, "CH16");
}

TEST_F(InputC3DTest, PointAndAnalogOutputsHoldTheScaledSamples) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  // A factor other than 1 makes the scaling visible. Residuals, camera masks and analog samples
  // are compared unscaled below, so the test also notices a factor applied to too much.
  ASSERT_EQ(LoadInput(file, "    PointsScaleFactor = 0.5;\n"), "") << output_;
  AMath::DataIO::c3dreader reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  // Open suffices for the header and parameters. The samples compared below are there once
  // ReadAllData has run.
  ASSERT_TRUE(reader.ReadAllData(false).IsEmpty());
  const AData* names = DataOf("C3D.PointLabels");
  ASSERT_NE(names, nullptr);
  // The index serves both sides: it picks the label in PointLabels and the track in the reader, so
  // labels and tracks must keep the same order.
  for (size_t i : {size_t{0}, size_t{14}, size_t{17}}) {
    const char* name = nullptr;
    names->GetString(name, static_cast<int>(i));
    const std::string folder = PointPath(name);
    const AData* pos = DataOf(folder + ".Pos");
    const AData* residual = DataOf(folder + ".Residual");
    const AData* mask = DataOf(folder + ".CamMask");
    ASSERT_TRUE(pos && residual && mask) << folder;
    // Positions take three values per frame and masks seven, one column per bit, for 450 frames:
    // 1350 and 3150 elements.
    ASSERT_EQ(pos->GetNumberOfElements(), 450 * 3);
    ASSERT_EQ(mask->GetNumberOfElements(), 450 * 7);
    const double* p = pos->GetDoubleData();
    for (size_t k = 0; k < 450; ++k) {
      const auto& s = reader.pointTracks[i].samples[k];
      // Frames are stored one after the other as x, y, z, so frame k starts at 3 * k. Halving a
      // double loses no digits here, which allows comparing for equality.
      ASSERT_EQ(p[3 * k], 0.5 * s.x) << folder << " frame " << k;
      ASSERT_EQ(p[3 * k + 1], 0.5 * s.y);
      ASSERT_EQ(p[3 * k + 2], 0.5 * s.z);
      ASSERT_EQ(residual->GetDoubleData()[k], s.residual);
      // Column b holds bit b of the camera mask as 0 or 1. A mask of 5 gives the row 1, 0, 1, 0,
      // 0, 0, 0.
      for (int b = 0; b < 7; ++b) ASSERT_EQ(mask->GetDoubleData()[7 * k + b], (s.cameraMask >> b) & 1);
    }
  }
  // Element 3 * 8 is x of the ninth frame. The fixed number checks the result without relying on
  // the reader, which the comparisons above use as their source.
  EXPECT_NEAR(DataOf(PointPath("RFT1") + ".Pos")->GetDoubleData()[3 * 8], 0.5 * 250.4166, 1e-3);
  // The analog abscissa counts samples from the first frame number.
  const auto* analog = dynamic_cast<VynOutputFolder*>(Main().FindObject("C3D.Analog"));
  ASSERT_NE(analog, nullptr);
  const AData* abscissa = analog->GetAbscissa()->GetAbscissaOutputs().front()->GetData();
  // 1800 values over 450 frames are 4 analog samples per frame. The count starts at the first
  // frame number, 1, so index 1799 holds 1800.
  ASSERT_EQ(abscissa->GetNumberOfElements(), 1800);
  EXPECT_EQ(abscissa->GetDoubleData()[1799], 1800.0);
  const AData* channel = DataOf("C3D.Analog.Data.CH16");
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->GetNumberOfElements(), 1800);
  // Channel CH16 is entry 15 of the reader's list. PointsScaleFactor must leave it untouched, so
  // the samples are compared without the factor.
  for (size_t s = 0; s < 1800; ++s) ASSERT_EQ(channel->GetDoubleData()[s], reader.analogChannels[15].samples[s]);
  const char* firstChannel = nullptr;
  ASSERT_EQ(DataOf("C3D.AnalogLabels")->GetString(firstChannel, 0), 0);
  const AData* channel0 = DataOf(std::string("C3D.Analog.Data.") + firstChannel);
  ASSERT_NE(channel0, nullptr) << firstChannel;
  EXPECT_NEAR(channel0->GetDoubleData()[0], -26.6599, 1e-3);
}

TEST_F(InputC3DTest, WithoutTheDataSectionOnlyHeaderGroupsAndLabelsExist) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  // The labels and groups come from the parameter section and must survive with the samples
  // switched off.
  ASSERT_EQ(LoadInput(file, "    ReadAllDataOnOff = Off;\n"), "") << output_;
  EXPECT_NE(Main().FindObject("C3D.Groups.POINT.RATE.Data"), nullptr);
  EXPECT_NE(DataOf("C3D.PointLabels"), nullptr);
  // The objects themselves must be missing. DataOf would also give null for an existing object
  // that is not a value, so FindObject is asked directly.
  EXPECT_EQ(Main().FindObject("C3D.Points"), nullptr);
  EXPECT_EQ(Main().FindObject("C3D.Analog"), nullptr);
}

TEST_F(InputC3DTest, FilesAndSettingsThatCannotBeUsedStopTheLoad) {
  REAL_FILE_OR_SKIP(bad, "c3d/bad_parameter_section.c3d");
  REAL_FILE_OR_SKIP(good, "c3d/Eb015pi.c3d");
  struct Case {
    std::string file;
    std::string members;
    std::string expected;
  };
  AMath::DataIO::c3dreader reader;
  // The expected text is the reader's own message for this file. The load has to pass it on, and
  // rewording it in the reader needs no change here.
  const std::string badText = reader.Open(TextCodec::Utf8ToWide(bad).value()).what();
  // Replacing A by BA yields a text that again contains A, so repeated replacement would not end.
  // An empty search text matches in every string, also after each replacement. In the last case
  // row 0 is valid, so the message must name row 1, counted from 0.
  const std::vector<Case> cases = {
      {bad, "", badText},
      {good, "    SearchAndReplace = {{\"A\", \"BA\"}};\n", "Row 0 would be replaced without end"},
      {good, "    SearchAndReplace = {{\"A\", \"B\"}, {\"\", \"x\"}};\n", "Row 1 would be replaced without end"},
  };
  for (const Case& c : cases) {
    const std::string header = LoadInput(c.file, c.members);
    EXPECT_NE(header, "") << c.members;
    EXPECT_NE((header + output_).find(c.expected), std::string::npos) << header << output_;
  }
}

TEST_F(InputC3DTest, FilterIndicesSelectTheFilterOfEachSeries) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  struct Case {
    std::string members;
    bool positionsFiltered;
    bool analogFiltered;
  };
  // Index -1 means unfiltered, 0 the standard filter, and 1 the first filter declared inside the
  // object. With no settings, positions are filtered and analog data is not. Marker and processed
  // indices are set together because the point looked at may lie in either folder.
  const std::vector<Case> cases = {
      {"", true, false},
      {"    MarkerFilterIndex = -1;\n    ProcessedDataFilterIndex = -1;\n    AnalogFilterIndex = 0;\n", false, true},
      // A filter declared inside the object follows the standard one.
      {"    VynFunButterworthFilter Slow = { Fc = {2.0}; Fs = 50.0; FilterForwardBackwardOnOff = On; "
       "AutomaticInitialConditionOnOff = On; };\n    MarkerFilterIndex = 1;\n    ProcessedDataFilterIndex = 1;\n",
       true, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadInput(file, c.members), "") << c.members << output_;
    const char* name = nullptr;
    ASSERT_EQ(DataOf("C3D.PointLabels")->GetString(name, 0), 0);
    const std::string folder = PointPath(name);
    const AData* pos = DataOf(folder + ".Pos");
    const AData* filtered = DataOf(folder + ".PosFiltered");
    ASSERT_TRUE(pos && filtered) << folder;
    ASSERT_EQ(filtered->GetNumberOfElements(), pos->GetNumberOfElements());
    // The largest difference over all coordinates decides whether a filter ran. An unfiltered
    // series must equal its source exactly, as any difference above 0 counts as filtered.
    double change = 0.0;
    for (int i = 0; i < pos->GetNumberOfElements(); ++i)
      change = std::max(change, std::abs(pos->GetDoubleData()[i] - filtered->GetDoubleData()[i]));
    EXPECT_EQ(change > 0.0, c.positionsFiltered) << c.members;
    // Smoothing moves the samples by far less than the marker travels.
    EXPECT_LT(change, 100.0) << c.members;
    const char* channel = nullptr;
    ASSERT_EQ(DataOf("C3D.AnalogLabels")->GetString(channel, 0), 0);
    const AData* data = DataOf(std::string("C3D.Analog.Data.") + channel);
    const AData* dataFiltered = DataOf(std::string("C3D.Analog.DataFiltered.") + channel);
    ASSERT_TRUE(data && dataFiltered);
    // One differing sample is enough to show that the analog filter ran; without it, DataFiltered
    // has to repeat Data value for value.
    bool analogChanged = false;
    for (int i = 0; i < data->GetNumberOfElements(); ++i)
      analogChanged = analogChanged || data->GetDoubleData()[i] != dataFiltered->GetDoubleData()[i];
    EXPECT_EQ(analogChanged, c.analogFiltered) << c.members;
    if (folder.find(".Markers.") != std::string::npos) {
      // The marker's interpolation holds the filtered positions, one column per frame.
      const AData* interpol = DataOf(folder + ".PosInterpol.Data");
      ASSERT_NE(interpol, nullptr);
      ASSERT_EQ(interpol->GetNumberOfElements(), filtered->GetNumberOfElements());
      const int frames = filtered->GetNumberOfElements() / 3;
      // The two layouts are transposed: the interpolation stores all x, then all y, then all z,
      // while PosFiltered stores x, y, z per frame. For 450 frames, z of frame 7 is element 907 in
      // the first and 23 in the second.
      EXPECT_EQ(interpol->GetDoubleData()[2 * frames + 7], filtered->GetDoubleData()[3 * 7 + 2]);
    }
  }
}

TEST_F(InputC3DTest, FilterSettingsThatCannotBeUsedStopTheLoad) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  // No filter is declared in these models, so index 0 is the highest valid one and 1 is already
  // rejected. Changing the filter's type requires a cut-off frequency with it, and Fs cannot be
  // set on the standard filter, which takes it from the file's frame rate.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"    MarkerFilterIndex = 1;\n", "The filter index is higher than the number of filters available."},
      {"    AnalogFilterIndex = 3;\n", "The filter index is higher than the number of filters available."},
      {"    Filter = { Type = HighPass; };\n",
       "Filter cut-off frequency(ies) should also be provided when the filter is changed"},
      {"    Filter = { Fs = 100.0; };\n", "Initialization denied"},
  };
  for (const auto& [members, expected] : cases) {
    const std::string header = LoadInput(file, members);
    EXPECT_NE((header + output_).find(expected), std::string::npos) << members << header << output_;
  }
}

TEST_F(InputC3DTest, WeightFunctionsFollowTheResiduals) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  // The second values 2, 3 and 4 differ so that swapped or repeated rows would show in
  // OutputValues.
  ASSERT_EQ(LoadInput(file,
                      "    ConstructWeightFunUsingResidualOnOff = On;\n    WeightOutput = {{0, 2}, {0, 3}, {0, 4}};\n"
                      "    WeightThreshold = 0.5;\n"),
            "")
      << output_;
  const char* name = nullptr;
  ASSERT_EQ(DataOf("C3D.PointLabels")->GetString(name, 3), 0);
  const std::string folder = PointPath(name);
  EXPECT_EQ(DataAt((folder + ".Weight.OutputValues").c_str()), "VynFloat[3][2] {{0.0, 2.0}, {0.0, 3.0}, {0.0, 4.0}}");
  EXPECT_EQ(DataAt((folder + ".Weight.Threshold").c_str()), "VynFloat 0.5");
  const AData* data = DataOf(folder + ".Weight.Data");
  const AData* residual = DataOf(folder + ".Residual");
  ASSERT_TRUE(data && residual);
  ASSERT_EQ(data->GetNumberOfElements(), residual->GetNumberOfElements());
  // The weight function takes the residuals over unchanged; the threshold and output values are
  // stored beside them, not applied to this data.
  for (int k = 0; k < data->GetNumberOfElements(); ++k)
    ASSERT_EQ(data->GetDoubleData()[k], residual->GetDoubleData()[k]) << k;
  const AData* t = DataOf(folder + ".Weight.T");
  ASSERT_NE(t, nullptr);
  // Times are frame numbers divided by the frame rate, and frames count from 1: the first lies at
  // 1 / 50 = 0.02 s, the last at 450 / 50 = 9 s. Counting from 0 would shift every weight by one
  // frame.
  EXPECT_DOUBLE_EQ(t->GetDoubleData()[0], 1.0 / 50.0);
  EXPECT_DOUBLE_EQ(t->GetDoubleData()[449], 450.0 / 50.0);

  // Without WeightOutput each row falls back to {0, 1}. folder is a string of its own and still
  // serves after this new load, unlike the data pointers fetched before it.
  ASSERT_EQ(LoadInput(file, "    ConstructWeightFunUsingResidualOnOff = On;\n"), "") << output_;
  EXPECT_EQ(DataAt((folder + ".Weight.OutputValues").c_str()), "VynFloat[3][2] {{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}");

  // Too few values for three rows is an error, never a read past the end.
  const std::string header =
      LoadInput(file, "    ConstructWeightFunUsingResidualOnOff = On;\n    WeightOutput = {{0, 1}};\n");
  // {{0, 1}} holds two values, whereas three rows of two need six.
  EXPECT_NE((header + output_).find("WeightOutput holds fewer values"), std::string::npos) << header << output_;
}

TEST_F(InputC3DTest, GapFillingBridgesInvalidSamples) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  AMath::DataIO::c3dreader reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  ASSERT_TRUE(reader.ReadAllData(false).IsEmpty());
  // The track count stands for "none found". The outer loop ends as soon as a track with a
  // negative residual, the mark of an invalid sample, has replaced it.
  size_t track = reader.pointTracks.size();
  for (size_t i = 0; i < reader.pointTracks.size() && track == reader.pointTracks.size(); ++i)
    for (const auto& s : reader.pointTracks[i].samples)
      if (s.residual < 0) track = i;
  if (track == reader.pointTracks.size()) GTEST_SKIP() << "no invalid sample in the file";
  ASSERT_EQ(LoadInput(file, "    GapFillUsingResidualsOnOff = On;\n"), "") << output_;
  // auto makes a copy, so FillGaps works on the test's own samples and leaves the reader's track
  // as it was read.
  auto samples = reader.pointTracks[track].samples;
  c3dimport::FillGaps(samples);
  const char* name = nullptr;
  ASSERT_EQ(DataOf("C3D.PointLabels")->GetString(name, static_cast<int>(track)), 0);
  const AData* pos = DataOf(PointPath(name) + ".Pos");
  ASSERT_NE(pos, nullptr);
  // No PointsScaleFactor is set, so x of each frame must equal the filled sample itself, in the
  // gaps as well as between them.
  for (size_t k = 0; k < samples.size(); ++k) ASSERT_EQ(pos->GetDoubleData()[3 * k], samples[k].x) << k;
}

TEST_F(InputC3DTest, SmallFilesSettleTheFilterAndInterpolationDefaults) {
  // These small files lie in the source tree, so the test runs without OSMIRA_REALDATA.
  const std::string dir = osmira::test::SourcePath("tests/VynModelLib") + "/models/c3d/";
  // Half of 20 Hz does not exceed the default 10 Hz cut-off.
  const std::string header = LoadInput(dir + "rate20.trc", "");
  EXPECT_NE(header.find("The default filter cutoff frequency is too high for the sample frequency in the C3D file. "
                        "Please change it using Fc"),
            std::string::npos)
      << header << output_;
  // A cut-off of 5 Hz lies below half the frame rate, 10 Hz, so the load succeeds. Fs is not given
  // here and must come out as the file's 20 Hz.
  ASSERT_EQ(LoadInput(dir + "rate20.trc", "    Filter = { Fc = {5.0}; };\n"), "") << output_;
  EXPECT_EQ(DataAt("C3D.Filter.Fs"), "VynFloat 20.0");
  // Three frames are too few for the default zero-phase filter: the message
  // names the member that turns it off (Knee is a processed point).
  const std::string tooShort = LoadInput(dir + "three_frames.trc", "");
  EXPECT_NE(
      tooShort.find("The file holds 3 samples, too few for the filter Main.C3D.Filter (filtering forward and "
                    "backward needs more than 3 times the filter order). Set ProcessedDataFilterIndex = -1 to use "
                    "the data unfiltered, or choose another filter."),
      std::string::npos)
      << tooShort << output_;
  // Three frames cannot carry a B-spline of order 4: the order drops to 3,
  // with a notice (unfiltered: too short for the zero-phase filter).
  ASSERT_EQ(LoadInput(dir + "three_frames.trc", "    MarkerFilterIndex = -1;\n    ProcessedDataFilterIndex = -1;\n"),
            "")
      << output_;
  EXPECT_NE(output_.find("The order of the B-spline interpolation cannot exceed the number of data points."),
            std::string::npos)
      << output_;
  // Three points allow at most order 3, which is where the default of 4 ends up.
  EXPECT_EQ(DataAt((PointPath("Knee") + ".PosInterpol.BsplineOrder").c_str()), "VynInt 3");
  // The frame times count from the reader's first frame.
  AMath::DataIO::c3dreader_trc reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(dir + "three_frames.trc").value()).IsEmpty());
  const AData* t = DataOf(PointPath("Knee") + ".PosInterpol.T");
  ASSERT_TRUE(t && t->GetNumberOfElements() == 3);
  // The file runs at 50 Hz, so neighbouring times are 0.02 s apart. Adding firstFrame keeps them
  // on the file's own frame numbers instead of starting at 0.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(t->GetDoubleData()[k], (reader.firstFrame + k) / 50.0, 1e-15);
}

TEST_F(InputC3DTest, MarkersAreChosenByCameraMaskIndicesAndLabels) {
  REAL_FILE_OR_SKIP(file, "c3d/Eb015pi.c3d");
  AMath::DataIO::c3dreader reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  ASSERT_TRUE(reader.ReadAllData(false).IsEmpty());
  // The default choice, worked out from the reader: one sample whose mask is neither 0 nor 255
  // makes the whole track a marker. A track with just those two values belongs to the processed
  // data.
  std::vector<bool> seen;
  for (const auto& track : reader.pointTracks)
    seen.push_back(std::any_of(track.samples.begin(), track.samples.end(),
                               [](const auto& s) { return s.cameraMask != 0 && s.cameraMask != 255; }));
  struct Case {
    std::string members;
    std::function<bool(size_t)> isMarker;
  };
  // Indices and labels add up: {2, 7} counts from 0 and RFT1 is the label of point 0, so points 0,
  // 2 and 7 become markers. The camera mask is switched off there, as it would bring in markers of
  // its own.
  const std::vector<Case> cases = {
      {"", [&](size_t i) { return bool(seen[i]); }},
      {"    MarkerUseCamMaskOnOff = Off;\n    MarkerIndices = {2, 7};\n    MarkerLabels = {\"RFT1\"};\n",
       [](size_t i) { return i == 0 || i == 2 || i == 7; }},
      {"    MarkerUseAllPointsOnOff = On;\n    MarkerUseCamMaskOnOff = Off;\n", [](size_t) { return true; }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LoadInput(file, c.members), "") << c.members << output_;
    const AData* names = DataOf("C3D.PointLabels");
    ASSERT_NE(names, nullptr);
    for (int i = 0; i < names->GetNumberOfElements(); ++i) {
      const char* name = nullptr;
      ASSERT_EQ(names->GetString(name, i), 0);
      const bool marker = Main().FindObject((std::string("C3D.Points.Markers.") + name).c_str()) != nullptr;
      const bool processed = Main().FindObject((std::string("C3D.Points.ProcessedData.") + name).c_str()) != nullptr;
      // Unequal flags mean that the point lies in exactly one of the folders; being in both or in
      // neither fails.
      EXPECT_NE(marker, processed) << name;
      EXPECT_EQ(marker, c.isMarker(static_cast<size_t>(i))) << c.members << name;
    }
  }
}

TEST_F(InputC3DTest, StandardFilterIsAZeroPhaseButterworthAtTenHertz) {
  const std::string dir = osmira::test::SourcePath("tests/VynModelLib") + "/models/c3d/";
  // Making all points markers fixes the folder of Wave, so the path below can be written out.
  ASSERT_EQ(LoadInput(dir + "filter50.trc", "    MarkerUseAllPointsOnOff = On;\n"), "") << output_;
  const AData* filtered = DataOf("C3D.Points.Markers.Wave.PosFiltered");
  ASSERT_NE(filtered, nullptr);
  // The count is checked first because the loops index both the data and the reference table
  // kFilteredWave up to kFilterFrames.
  ASSERT_EQ(filtered->GetNumberOfElements(), 3 * kFilterFrames);
  for (int k = 0; k < kFilterFrames; ++k)
    for (int c = 0; c < 3; ++c)
      ASSERT_NEAR(filtered->GetDoubleData()[3 * k + c], kFilteredWave[k][c], 1e-9) << "frame " << k << " axis " << c;
}

// Values of the model that read an input's filtered tracks or its marker
// interpolation hold the file's data once the load is done, unfiltered and
// with the default filter (which keeps a constant track), and also inside
// DesignVar(...). two.trc: RASI runs (100 k, 200, 50 k) over the frames
// k = 0..9 at 100 Hz, LASI stays at (10, 20, 30).
TEST_F(InputC3DTest, ModelValuesReadTheFilteredDataAfterTheLoad) {
  const std::string file = osmira::test::SourcePath("tests/VynModelLib") + "/models/c3d/two.trc";
  AMath::DataIO::c3dreader_trc reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  // The interpolation's times count from the reader's first frame.
  const double k = 0.085 * 100.0 - reader.firstFrame;
  const std::string markers = "Main.C.Points.Markers.";
  for (const char* filter : {"    MarkerFilterIndex = -1;\n", ""}) {
    SCOPED_TRACE(*filter ? "unfiltered" : "default filter");
    const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "c3d_values.vyn";
    // The values stand in the same model as the input and refer to its markers, so they can be
    // right only if they are evaluated with the imported data in place. Piecewise linear
    // interpolation reproduces a straight ramp between frames, which gives yI exact expectations.
    std::ofstream(model) << "Main = {\n  VynInputC3D C = {\n    FileName = \"" << file << "\";\n"
                         << "    ConstructModelOnOff = Off;\n    ConstructChartOnOff = Off;\n"
                         << "    MarkerUseAllPointsOnOff = On;\n    MarkerInterPolType = PiecewiseLinear;\n"
                         << filter << "  };\n"
                         << "  VynVar yPF = " << markers << "RASI.PosFiltered[3][0];\n"
                         << "  VynVar yDV = DesignVar(" << markers << "LASI.PosFiltered[3][2]);\n"
                         << "  VynVector yI = " << markers << "RASI.PosInterpol(0.085);\n"
                         << "  VynVector yL = " << markers << "LASI.PosInterpol(0.085);\n"
                         << "};\n";
    std::string header;
    output_ = loadtest::CaptureOutput(
        [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
    std::filesystem::remove(model);
    ASSERT_EQ(header, "") << output_;
    EXPECT_NEAR(NumberAt("yDV"), 30.0, 1e-9);
    const AData* constant = DataOf("yL");
    ASSERT_TRUE(constant && constant->GetNumberOfElements() == 3);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(constant->GetDoubleData()[c], 10.0 * (c + 1), 1e-9) << c;
    // The default filter keeps a constant track but need not keep the ramp, so the values of RASI
    // are checked in the unfiltered run alone.
    if (*filter == '\0') continue;
    // Row 3, column 0 of RASI is x at k = 3: 100 * 3 = 300.
    EXPECT_EQ(NumberAt("yPF"), 300.0);
    const AData* ramp = DataOf("yI");
    ASSERT_TRUE(ramp && ramp->GetNumberOfElements() == 3);
    EXPECT_NEAR(ramp->GetDoubleData()[0], 100.0 * k, 1e-9);
    EXPECT_NEAR(ramp->GetDoubleData()[1], 200.0, 1e-9);
    EXPECT_NEAR(ramp->GetDoubleData()[2], 50.0 * k, 1e-9);
  }
}

// On a real file with the default filter, a model value reading a filtered
// track holds what the track itself holds after the load.
TEST_F(InputC3DTest, ModelValuesReadTheDefaultFilteredRealTrack) {
  REAL_FILE_OR_SKIP(file, "trc/Knee.trc");
  ASSERT_EQ(LoadInput(file, ""), "") << output_;
  const char* label = nullptr;
  ASSERT_EQ(DataOf("C3D.PointLabels")->GetString(label, 1), 0);
  const std::string track = PointPath(label) + ".PosFiltered";
  const AData* filtered = DataOf(track);
  // The sample used below is frame 10, y, at element 3 * 10 + 1 = 31, so the track must reach
  // beyond that.
  ASSERT_TRUE(filtered && filtered->GetNumberOfElements() > 3 * 11);
  // The number is copied out because the next load builds a new model.
  const double expected = filtered->GetDoubleData()[3 * 10 + 1];
  const AData* raw = DataOf(PointPath(label) + ".Pos");
  // If the filter left this sample alone, the final check could not tell filtered data from raw
  // data.
  ASSERT_NE(raw->GetDoubleData()[3 * 10 + 1], expected) << "the filter changes the sample";
  const std::filesystem::path model = std::filesystem::path(testing::TempDir()) / "c3d_real_values.vyn";
  // The input is again named C3D and keeps its default settings, so the track path found in the
  // first load is valid in this model too.
  std::ofstream(model) << "Main = {\n  VynInputC3D C3D = {\n    FileName = \"" << file << "\";\n  };\n"
                       << "  VynVar Sample = Main." << track << "[10][1];\n};\n";
  std::string header;
  output_ = loadtest::CaptureOutput(
      [&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model.string(), ""); }); });
  std::filesystem::remove(model);
  ASSERT_EQ(header, "") << track << output_;
  EXPECT_EQ(NumberAt("Sample"), expected) << track;
}

TEST_F(InputC3DTest, TrcFileLoadsAlike) {
  REAL_FILE_OR_SKIP(file, "trc/Knee.trc");
  ASSERT_EQ(LoadInput(file, ""), "") << output_;
  AMath::DataIO::c3dreader_trc reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  ASSERT_TRUE(reader.ReadAllData(false).IsEmpty());
  EXPECT_EQ(NumberAt("C3D.Header.VideoFrameRate"), reader.frameRate);
  EXPECT_EQ(NumberAt("C3D.Header.No3DPoints"), reader.numPoints);
  const AData* names = DataOf("C3D.PointLabels");
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->GetNumberOfElements(), reader.numPoints);
  const char* name = nullptr;
  // The last label belongs to the last track, so a shift or a lost point in the list would show
  // here.
  names->GetString(name, reader.numPoints - 1);
  const AData* pos = DataOf(PointPath(name) + ".Pos");
  ASSERT_NE(pos, nullptr);
  const auto& samples = reader.pointTracks.back().samples;
  ASSERT_EQ(pos->GetNumberOfElements(), static_cast<int>(3 * samples.size()));
  // Element 3 * k + 2 is z of frame k, compared unscaled since no factor is set.
  for (size_t k = 0; k < samples.size(); ++k) ASSERT_EQ(pos->GetDoubleData()[3 * k + 2], samples[k].z);
}

}  // namespace
