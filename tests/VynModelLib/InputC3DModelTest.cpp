// The marker model and trajectory chart a motion-capture input builds: one
// driven segment per marker with its measures, drivers and drawings, its
// driver holding the filtered track; a kinematic run over the model puts
// every segment on its filtered position at the frame times; the chart has
// one series per marker over the filtered positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VynModelLib/VynDrawRefFrame.h"
#include "VynModelLib/VynKinEqInterPolDriver.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynStd/Chart.h"
#include "VynStd/ChartSerie.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/OperationBase.h"
#include "base/TextCodec.h"
#include "math/InternParamInterpol.h"
#include "math/dataio/C3DReader.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/math/dataio/C3DFileBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using mechstudytest::MechStudyTest;

// These three constants fix the time axis of the tests: sample k lies at (kFirstFrame + k) /
// kRate, so the track runs from 0.03 s to 0.32 s. Starting at frame 3 keeps sample index and frame
// number apart, so mixing them up shows as a shifted time.
constexpr int kFrames = 30;
constexpr int kFirstFrame = 3;
constexpr float kRate = 100.0f;

/// x, y, z of the generated points at frame k: RASI and L.ASI are seen by
/// cameras, PROC is not (a processed point).
double Coordinate(int point, int k, int c) {
  // This t counts from sample 0 and only shapes the track. The times the model holds start at
  // kFirstFrame / kRate instead.
  const double t = k / static_cast<double>(kRate);
  // Point and axis are folded into one number: point 1, axis 2 gives 5, the z of L.ASI. Everything
  // from 6 up takes the default, so a third point has 10 * k on all axes. The index is the
  // position in the file, so a lone point follows the RASI track whatever its label.
  switch (3 * point + c) {
    case 0:
      return 100.0 + 200.0 * t;
    case 1:
      return 50.0 * std::sin(6.0 * t);
    case 2:
      return 900.0;
    case 3:
      return -100.0 + 500.0 * t * t;
    case 4:
      return 300.0 * t;
    case 5:
      return 800.0 + 40.0 * std::cos(4.0 * t);
    default:
      return 10.0 * k;
  }
}

/// A C3D file of real samples: points RASI, L.ASI and PROC over kFrames
/// frames from kFirstFrame, or the given labels with camera masks.
std::string MakeC3D(const std::vector<std::string>& labels, const std::vector<int>& masks, int frames) {
  osmira::test::C3DFileBuilder b;
  const int points = static_cast<int>(labels.size());
  // The last frame is inclusive, hence the - 1: 30 frames from frame 3 end at 32. A negative scale
  // is how C3D marks samples stored as floating-point numbers rather than integers.
  b.SetLayout(points, 0, 0, kFirstFrame, kFirstFrame + frames - 1, -1.0f, kRate);
  b.AddGroup("POINT", -1);
  b.AddStrings(1, "LABELS", labels, 5);
  b.AddReals(1, "RATE", {kRate});
  std::vector<float> data;
  // C3D stores all points of one frame before the next frame, four numbers per point: x, y, z and
  // the mask word. Mask 3 gives 3 * 256 + 1 = 769, while mask 0 gives 1, a point no camera saw.
  for (int k = 0; k < frames; ++k)
    for (int i = 0; i < points; ++i) {
      // Samples are narrowed to float here, so a test that expects exact values has to apply the
      // same cast to Coordinate.
      for (int c = 0; c < 3; ++c) data.push_back(static_cast<float>(Coordinate(i, k, c)));
      // Camera mask in the high byte, residual 1 (in units of the scale) in the low one.
      data.push_back(static_cast<float>(masks[static_cast<size_t>(i)] * 256 + 1));
    }
  b.SetData(osmira::test::Reals(data));
  return b.Build();
}

// Copies the elements, so the result stays valid after another Load replaces the model. Null data
// gives an empty vector, which is why tests check the size before they index.
std::vector<double> Numbers(const AData* data) {
  if (!data) return {};
  return std::vector<double>(data->GetDoubleData(), data->GetDoubleData() + data->GetNumberOfElements());
}

// Each test gets its own fixture object, and with it its own dir_. The usual order is to write a
// C3D file if the default does not suit, call Load, then look up objects by their path below Main.
class InputC3DModelTest : public MechStudyTest {
 protected:
  // The base class is set up first. The default file has two points with camera masks and one
  // without, so every test that loads it also covers the point that must be left out. The label
  // L.ASI appears in the model as L_46_ASI, 46 being the character code of the dot.
  void SetUp() override {
    MechStudyTest::SetUp();
    WriteFile("markers.c3d", MakeC3D({"RASI", "L.ASI", "PROC"}, {3, 5, 0}, kFrames));
  }

  // Binary mode keeps newline bytes in the C3D data from being translated. The stream is a
  // temporary that closes at the end of its statement, so the file is complete when the path is
  // returned.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  /// Loads a model file, written beside the C3D file, whose Main holds the
  /// input C3D of file with the extra members, then the extra lines.
  std::string Load(const std::string& members, const std::string& extra = "", const std::string& file = "markers.c3d") {
    // Every call writes over the same model.vyn, so a test can load several variants in turn. The
    // file name goes into the model text as given: a bare name for a file beside the model, or a
    // full path.
    const std::string model = dir_.Path() + "/model.vyn";
    std::ofstream(model) << "Main = {\n  VynInputC3D C3D = {\n    FileName = \"" << file << "\";\n"
                         << members << "  };\n"
                         << extra << "};\n";
    // The header of a thrown error is the result, and an empty string means the load threw
    // nothing. The printed output goes to output_ at the same time, so a failing assertion can
    // show it.
    std::string header;
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model, ""); }); });
    return header;
  }

  // Gives the data of the value itself, not a copy; wrap it in Numbers to keep it beyond the next
  // Load. The path is relative to Main and the result is null where no value is found.
  const AData* DataOf(const std::string& path) {
    const VynValue* value = AsVynValue(Main().FindObject(path.c_str()));
    return value ? value->GetData() : nullptr;
  }

  /// The state an enumeration or switch at path holds.
  std::string State(const std::string& path) {
    // The text has the form "VynEnum Bspline", and the part after the last blank is the state.
    // Without a blank, rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    const std::string text = DataAt(path.c_str());
    return text.substr(text.rfind(' ') + 1);
  }

  /// The names of the members of the folder at path, in order, blank separated.
  std::string MemberNames(const std::string& path) {
    // A missing folder gives a text naming the path instead of an empty string, so it cannot pass
    // for an empty folder and the failure message shows which path was wrong.
    const auto* folder = dynamic_cast<VynFolder*>(Main().FindObject(path.c_str()));
    if (!folder) return "no folder " + path;
    std::string names;
    for (const VynObject* member : folder->GetMembers())
      names += (names.empty() ? "" : " ") + std::string(member->GetName().CStr());
    return names;
  }

  /// Where the reference members of the folder at path lead, in order.
  std::vector<VynObject*> ReferenceTargets(const std::string& path) {
    // Members that are not references are skipped, so the result can be compared directly with the
    // expected targets. The order counts: a joint must name the global frame before the segment.
    std::vector<VynObject*> targets;
    const auto* folder = dynamic_cast<VynFolder*>(Main().FindObject(path.c_str()));
    if (!folder) return targets;
    for (VynObject* member : folder->GetMembers())
      if (member->IsRefObject()) targets.push_back(member->GetReferenceTarget());
    return targets;
  }

  /// The marker's driver data must be its filtered track, one row per axis.
  void ExpectDriverHoldsFilteredTrack(const std::string& marker) {
    // The two arrays are laid out differently: PosFiltered runs frame by frame (x, y, z, x, ...),
    // the driver's Data axis by axis. With 30 frames, y at frame 2 is filtered[7] but Data[32].
    const std::vector<double> filtered = Numbers(DataOf("C3D.Points.Markers." + marker + ".PosFiltered"));
    const AData* data = DataOf("C3D.Model." + marker + ".LinDrv.Data");
    // A failed ASSERT leaves only this helper, not the test that called it; the marker name in the
    // message tells which call failed.
    ASSERT_NE(data, nullptr) << marker;
    ASSERT_EQ(data->GetNumberOfDimensions(), 2) << marker;
    const int frames = static_cast<int>(filtered.size() / 3);
    ASSERT_EQ(data->GetDimension(0), 3) << marker;
    ASSERT_EQ(data->GetDimension(1), frames) << marker;
    // The comparison is exact because the driver must hold the same numbers in another order, not
    // values computed anew.
    for (int k = 0; k < frames; ++k)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(data->GetDoubleData()[c * frames + k], filtered[static_cast<size_t>(3 * k + c)])
            << marker << " frame " << k << " axis " << c;
  }

  // Holds the C3D files, the model file and the text files a run writes next to the model.
  osmira::test::TempDir dir_;
};

TEST_F(InputC3DModelTest, EveryMarkerBecomesADrivenSegmentOnTheGlobalFrame) {
  ASSERT_EQ(Load("    PointsScaleFactor = 0.001;\n    MarkerRGB = {0.1, 0.2, 0.3};\n"
                 "    MarkerScaleXYZ = {0.01, 0.02, 0.03};\n"),
            "")
      << output_;
  // The processed point gets no model; the markers keep their point order.
  EXPECT_EQ(MemberNames("C3D.Model"), "GlobalRef RASI L_46_ASI");
  EXPECT_NE(dynamic_cast<VynDrawRefFrame*>(Main().FindObject("C3D.Model.GlobalRef.drw")), nullptr);
  EXPECT_NE(dynamic_cast<VynFixedRefFrame*>(Main().FindObject("C3D.Model.GlobalRef")), nullptr);
  VynObject* globalRef = Main().FindObject("C3D.Model.GlobalRef");
  // The point number is also the first argument of Coordinate, so each marker is checked against
  // its own generated track.
  for (int point : {0, 1}) {
    const std::string marker = point == 0 ? "RASI" : "L_46_ASI";
    const std::string m = "C3D.Model." + marker;
    EXPECT_EQ(MemberNames(m), "Seg Rot Lin RotDrv LinDrv") << marker;
    EXPECT_EQ(DataAt((m + ".Seg.Mass").c_str()), "VynFloat 1.0");
    EXPECT_EQ(DataAt((m + ".Seg.Jii").c_str()), "VynFloat[3] {0.0, 0.0, 0.0}");
    EXPECT_EQ(DataAt((m + ".Seg.node.sRel").c_str()), "VynFloat[3] {0.0, 0.0, 0.0}");
    EXPECT_EQ(Numbers(DataOf(m + ".Seg.node.drw.RGB")), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_EQ(Numbers(DataOf(m + ".Seg.node.drw.ScaleXYZ")), (std::vector<double>{0.01, 0.02, 0.03}));
    // The start position comes from the first raw sample, not the filtered one. The expected value
    // repeats the arithmetic in the same order, float first and then the scale in double, since
    // the comparison is exact: x of RASI is 100 * 0.001.
    const std::vector<double> r0 = Numbers(DataOf(m + ".Seg.r0"));
    ASSERT_EQ(r0.size(), 3u);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(r0[static_cast<size_t>(c)], static_cast<float>(Coordinate(point, 0, c)) * 0.001) << marker;
    EXPECT_EQ(Numbers(DataOf(m + ".Seg.Axes0")), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(DataAt((m + ".Rot.Type").c_str()), "VynEnum RotAxesAngles");
    EXPECT_EQ(Numbers(DataOf(m + ".Lin.Ref")), std::vector<double>{0.0});
    // With zero angular velocity and the identity matrix in Axes0, the segment keeps the
    // orientation of the global frame; only its position is driven by data.
    EXPECT_EQ(DataAt((m + ".RotDrv.DriverVel").c_str()), "VynFloat[3] {0.0, 0.0, 0.0}");
    VynObject* seg = Main().FindObject((m + ".Seg").c_str());
    EXPECT_EQ(ReferenceTargets(m + ".Rot"), (std::vector<VynObject*>{globalRef, seg}));
    EXPECT_EQ(ReferenceTargets(m + ".Lin"), (std::vector<VynObject*>{globalRef, seg}));
    EXPECT_EQ(ReferenceTargets(m + ".RotDrv"), std::vector<VynObject*>{Main().FindObject((m + ".Rot").c_str())});
    EXPECT_EQ(ReferenceTargets(m + ".LinDrv"), std::vector<VynObject*>{Main().FindObject((m + ".Lin").c_str())});
    EXPECT_EQ(DataAt((m + ".LinDrv.Type").c_str()), "VynEnum Bspline");
    EXPECT_EQ(DataAt((m + ".LinDrv.BsplineOrder").c_str()), "VynInt 4");
    // Times count from the file's first frame, so sample 0 is at 0.03 s. The test divides by the
    // rate instead of multiplying by 0.01, which could differ in the last bit and fail the exact
    // comparison.
    const std::vector<double> t = Numbers(DataOf(m + ".LinDrv.T"));
    ASSERT_EQ(t.size(), static_cast<size_t>(kFrames));
    for (int k = 0; k < kFrames; ++k)
      EXPECT_EQ(t[static_cast<size_t>(k)], (kFirstFrame + k) / static_cast<double>(kRate)) << k;
    ExpectDriverHoldsFilteredTrack(marker);
    // The driver follows the filtered, not the raw, positions.
    EXPECT_NE(Numbers(DataOf("C3D.Points.Markers." + marker + ".PosFiltered")),
              Numbers(DataOf("C3D.Points.Markers." + marker + ".Pos")));
  }
}

TEST_F(InputC3DModelTest, SwitchesShapeTheModel) {
  // One row per switch: the member text to load, whether a model and a marker drawing must exist,
  // the driver type expected, and whether the input itself sets the B-spline order.
  struct Case {
    std::string members;
    bool model;
    bool drawing;
    std::string type;
    bool bsplineOrderSet;
  };
  const std::vector<Case> cases = {
      {"", true, true, "VynEnum Bspline", true},
      {"    MarkerDrawOnOff = Off;\n", true, false, "VynEnum Bspline", true},
      {"    MarkerInterPolType = PiecewiseLinear;\n", true, true, "VynEnum PiecewiseLinear", false},
      {"    ConstructModelOnOff = Off;\n", false, false, "", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.members), "") << c.members << output_;
    if (!c.model) {
      EXPECT_EQ(Main().FindObject("C3D.Model"), nullptr);
      // Without a model the data is still filtered, and the chart built.
      EXPECT_NE(Numbers(DataOf("C3D.Points.Markers.RASI.PosFiltered")), Numbers(DataOf("C3D.Points.Markers.RASI.Pos")));
      // Both names are searched for as one piece, which checks their order too while allowing the
      // folder to have other members.
      EXPECT_EQ(MemberNames("C3D.Chart.Series").find("RASI L_46_ASI") != std::string::npos, true);
      continue;
    }
    EXPECT_EQ(Main().FindObject("C3D.Model.RASI.Seg.node.drw") != nullptr, c.drawing) << c.members;
    EXPECT_EQ(DataAt("C3D.Model.RASI.LinDrv.Type"), c.type) << c.members;
    // The member exists for every driver type; what differs is whether it was given a value, so
    // its presence alone proves nothing.
    const auto* order = AsVynValue(Main().FindObject("C3D.Model.RASI.LinDrv.BsplineOrder"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetCodeInitialisationKind() == 4, c.bsplineOrderSet) << c.members;
    if (!c.bsplineOrderSet) {
      // The class default stays.
      VynKinEqInterPolDriver fresh(
          nullptr, ACollectedStr::Get("Fresh"),
          AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
      // The default is read from a newly built driver rather than written here as a number, so the
      // test still holds if the class default changes.
      const auto* freshOrder = AsVynValue(fresh.FindMemberByName(ACollectedStr::Get("BsplineOrder")));
      ASSERT_NE(freshOrder, nullptr);
      // The two start values differ on purpose: if neither GetInt call wrote its result, the
      // comparison below would fail instead of passing on equal leftovers.
      int used = -1, byDefault = -2;
      order->GetData()->GetInt(used, 0);
      freshOrder->GetData()->GetInt(byDefault, 0);
      EXPECT_EQ(used, byDefault) << c.members;
    }
  }
  // The chart switch is checked on its own: turning the chart off must leave the model in place.
  ASSERT_EQ(Load("    ConstructChartOnOff = Off;\n"), "") << output_;
  EXPECT_EQ(Main().FindObject("C3D.Chart"), nullptr);
  EXPECT_NE(Main().FindObject("C3D.Model.RASI"), nullptr);
}

TEST_F(InputC3DModelTest, OneFrameHoldsTheMarkerAtItsOnlySample) {
  WriteFile("one.c3d", MakeC3D({"KNEE"}, {1}, 1));
  ASSERT_EQ(Load("    MarkerFilterIndex = -1;\n", "", "one.c3d"), "") << output_;
  // A B-spline of order 4 needs at least four points, so a single sample cannot use the default
  // type. The driver must hold that one value, with the one time 3 / 100 = 0.03 s.
  EXPECT_EQ(DataAt("C3D.Model.KNEE.LinDrv.Type"), "VynEnum ConstantValue");
  EXPECT_NE(AsVynValue(Main().FindObject("C3D.Model.KNEE.LinDrv.BsplineOrder"))->GetCodeInitialisationKind(), 4);
  EXPECT_EQ(Numbers(DataOf("C3D.Model.KNEE.LinDrv.T")), std::vector<double>{kFirstFrame / static_cast<double>(kRate)});
}

// The only point has mask 0, so nothing counts as a marker. The load must still succeed, with the
// global frame drawn and a chart whose series list is empty rather than missing.
TEST_F(InputC3DModelTest, FileWithoutMarkersGivesTheGlobalFrameAndAnEmptyChart) {
  WriteFile("processed.c3d", MakeC3D({"PROC"}, {0}, kFrames));
  ASSERT_EQ(Load("", "", "processed.c3d"), "") << output_;
  EXPECT_EQ(MemberNames("C3D.Model"), "GlobalRef");
  EXPECT_EQ(MemberNames("C3D.Model.GlobalRef").find("drw") != std::string::npos, true);
  const auto* chart = dynamic_cast<VynChart*>(Main().FindObject("C3D.Chart"));
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->GetSeries()->GetSeriesList().empty());
}

TEST_F(InputC3DModelTest, ChartHasOneSeriesPerMarkerOverItsFilteredPositions) {
  ASSERT_EQ(Load(""), "") << output_;
  const auto* chart = dynamic_cast<VynChart*>(Main().FindObject("C3D.Chart"));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(State("C3D.Chart.Style.AutoPosition"), "On");
  EXPECT_EQ(State("C3D.Chart.Style.AutoSizes"), "On");
  EXPECT_EQ(State("C3D.Chart.Style.LinkCursors"), "On");
  // The list must follow the point order of the file, as the names are compared by index.
  const std::vector<VynChartSerie*> series = chart->GetSeries()->GetSeriesList();
  ASSERT_EQ(series.size(), 2u);
  const char* names[] = {"RASI", "L_46_ASI"};
  for (size_t i = 0; i < 2; ++i) {
    VynChartSerie* serie = series[i];
    EXPECT_STREQ(serie->GetName().CStr(), names[i]);
    // The series must refer to the filtered track by expression, not hold copied numbers: x and y
    // on the two abscissas and z as the value.
    const std::string p = std::string("Main.C3D.Points.Markers.") + names[i] + ".PosFiltered";
    EXPECT_EQ(loadtest::TextAt(Main(), ("C3D.Chart.Series." + std::string(names[i]) + ".Abscissa").c_str()), p + "[0]");
    EXPECT_EQ(loadtest::TextAt(Main(), ("C3D.Chart.Series." + std::string(names[i]) + ".Abscissa2").c_str()),
              p + "[1]");
    EXPECT_EQ(loadtest::TextAt(Main(), ("C3D.Chart.Series." + std::string(names[i]) + ".Value").c_str()), p + "[2]");
    EXPECT_EQ(serie->GetValue()->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Denied);
    EXPECT_EQ(serie->GetMemberAttributes().GetInitialisation(), AMemberAttributes::Optional);
    EXPECT_EQ(State("C3D.Chart.Series." + std::string(names[i]) + ".Cursor.Visible"), "On");
  }
}

/// The rows of numbers of a text table, lines of other text left out.
std::vector<std::vector<double>> NumberRows(const std::string& path) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    std::string word;
    // A line counts only if every word is a number. The first word that is not stops the loop, and
    // the row read so far is dropped.
    bool numeric = true;
    while (numeric && words >> word) {
      // strtod stops at the first character it cannot use, so the whole word must be consumed:
      // "0.03" passes, while "0.03," or "t" does not.
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      numeric = end != word.c_str() && *end == '\0';
      row.push_back(v);
    }
    // Blank lines leave the row empty and are skipped, so the row count equals the number of steps
    // written.
    if (numeric && !row.empty()) rows.push_back(row);
  }
  return rows;
}

TEST_F(InputC3DModelTest, KinematicRunPutsEverySegmentOnItsFilteredPositionAtTheFrameTimes) {
  // The run has one step per frame: from 0.03 to 0.32 in 30 steps, both ends included, the spacing
  // is 0.29 / 29 = 0.01 s. The six decimals of to_string are enough to write both times exactly.
  const std::string study =
      "  VynMechStudy Study = { VynFolder &Model = Main.C3D.Model; Gravity = {0.0, 0.0, -9.81}; tStart = " +
      std::to_string(kFirstFrame / static_cast<double>(kRate)) +
      "; tEnd = " + std::to_string((kFirstFrame + kFrames - 1) / static_cast<double>(kRate)) +
      "; nStep = " + std::to_string(kFrames) + "; Kinematics = { KinematicTol = 1e-12; }; };\n";
  // A piecewise-linear track passes through every filtered sample; the
  // B-spline takes them as control points, so only its ends are met.
  for (const char* type : {"PiecewiseLinear", "Bspline"}) {
    const bool everyFrame = std::string(type) == "PiecewiseLinear";
    ASSERT_EQ(Load("    PointsScaleFactor = 0.001;\n    WriteMarkerDataToFilesOnOff = On;\n    MarkerInterPolType = " +
                       std::string(type) + ";\n",
                   study),
              "")
        << output_;
    // The three output files are added after the usual members, and only because the load switches
    // marker files on; the first test expects the list without them.
    EXPECT_EQ(MemberNames("C3D.Model.RASI"), "Seg Rot Lin RotDrv LinDrv OutputFilePos OutputFileVel OutputFileAcc");
    EXPECT_EQ(DataAt("C3D.Model.RASI.OutputFilePos.Search"), "VynString[1] {\"Main.C3D.Model.RASI.Seg.r\"}");
    EXPECT_EQ(DataAt("C3D.Model.RASI.OutputFileVel.Search"), "VynString[1] {\"Main.C3D.Model.RASI.Seg.rDot\"}");
    EXPECT_EQ(DataAt("C3D.Model.RASI.OutputFileAcc.Search"), "VynString[1] {\"Main.C3D.Model.RASI.Seg.rDDot\"}");
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Kinematics"));
    ASSERT_NE(operation, nullptr);
    std::string thrown;
    // From here on output_ holds the log of the run instead of the output of the load, so later
    // messages show what the run reported.
    output_ = CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    ASSERT_EQ(thrown, "") << output_;
    for (const char* marker : {"RASI", "L_46_ASI"}) {
      // The files lie beside the model file that declares the input.
      for (const char* suffix : {"_pos.txt", "_vel.txt", "_acc.txt"})
        EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/" + marker + suffix)) << marker << suffix;
      const std::vector<std::vector<double>> rows = NumberRows(dir_.Path() + "/" + marker + "_pos.txt");
      const std::vector<double> filtered =
          Numbers(DataOf(std::string("C3D.Points.Markers.") + marker + ".PosFiltered"));
      ASSERT_EQ(rows.size(), static_cast<size_t>(kFrames)) << marker << "\n" << output_;
      for (int k = 0; k < kFrames; ++k) {
        // With the B-spline only frames 0 and 29 are compared; the other samples merely pull the
        // curve towards them.
        if (!everyFrame && k != 0 && k != kFrames - 1) continue;
        const std::vector<double>& row = rows[static_cast<size_t>(k)];
        ASSERT_GE(row.size(), 3u);
        // The first column is the time. The position is counted from the end of the row, so any
        // columns in between do not matter.
        EXPECT_NEAR(row.front(), (kFirstFrame + k) / static_cast<double>(kRate), 1e-12) << marker << " frame " << k;
        // The last three columns are the segment's position.
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(row[row.size() - 3 + static_cast<size_t>(c)], filtered[static_cast<size_t>(3 * k + c)], 1e-9)
              << type << " " << marker << " frame " << k << " axis " << c;
      }
      // The files are removed so that the pass with the next type cannot find those of this one
      // and pass its existence check without writing anything.
      for (const char* suffix : {"_pos.txt", "_vel.txt", "_acc.txt"})
        std::filesystem::remove(dir_.Path() + "/" + marker + suffix);
    }
  }
}

// A load never evaluates a marker's PosInterpol, so it holds no
// interpolation tables until the first call. That call gives, bit for bit,
// what a B-spline built over copies of its points at the load gives.
TEST_F(InputC3DModelTest, PosInterpolFirstEvaluatedAfterTheLoadGivesTheNumbersOfTheLoad) {
  ASSERT_EQ(Load(""), "") << output_;
  for (const char* marker : {"RASI", "L_46_ASI"}) {
    const std::string folder = std::string("C3D.Points.Markers.") + marker + ".PosInterpol";
    auto* function = dynamic_cast<VynFunInterpol*>(Main().FindObject(folder.c_str()));
    ASSERT_NE(function, nullptr) << folder;
    // The points are copied before the function is evaluated for the first time, and both vectors
    // outlive the reference spline built from them.
    const std::vector<double> t = Numbers(DataOf(folder + ".T"));
    const std::vector<double> data = Numbers(DataOf(folder + ".Data"));
    ASSERT_EQ(t.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(data.size(), 3 * t.size());
    ASSERT_EQ(DataAt((folder + ".BsplineOrder").c_str()), "VynInt 4");
    // The reference spline has to match the function in order (4) and in values per time (3),
    // otherwise exact equality could not be expected.
    ABsplineInterpol atLoad(kFrames, t.data(), data.data(), 4, 3);
    // Every fourth frame is sampled, at its own time and halfway to the next one. The condition k
    // + 1 < kFrames keeps t[k + 1] in range: the last k is 28, which uses t[29].
    for (int k = 0; k + 1 < kFrames; k += 4)
      for (const double at :
           {t[static_cast<size_t>(k)], 0.5 * (t[static_cast<size_t>(k)] + t[static_cast<size_t>(k) + 1])}) {
        ASSERT_TRUE(atLoad.SetParameter(at));
        // Orders 0, 1 and 2 are the position and its first two derivatives, which a spline of
        // order 4, made of cubic pieces, has everywhere in its range.
        for (int order = 0; order < 3; ++order) {
          double expected[3], got[3];
          ASSERT_TRUE(atLoad.GetOutput(expected, order));
          function->EvaluateDerivative(got, at, order);
          for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], expected[c]) << marker << " t " << at << " order " << order;
        }
      }
  }
}

TEST_F(InputC3DModelTest, RealFileGivesEveryMarkerItsModelAndSeries) {
  const char* root = std::getenv("OSMIRA_REALDATA");
  // The variable may be unset, and building a string from a null pointer is not allowed, so null
  // is turned into an empty path, which leads to the skip below.
  const std::string file = root ? std::string(root) + "/c3d/Eb015pi.c3d" : std::string();
  if (file.empty() || !std::filesystem::exists(file))
    GTEST_SKIP() << "real data file c3d/Eb015pi.c3d not found (OSMIRA_REALDATA)";
  ASSERT_EQ(Load("    PointsScaleFactor = 0.001;\n", "", file), "") << output_;
  // The same file is read a second time without the model, which gives raw samples to compare the
  // loaded values with.
  AMath::DataIO::c3dreader reader;
  ASSERT_TRUE(reader.Open(TextCodec::Utf8ToWide(file).value()).IsEmpty());
  ASSERT_TRUE(reader.ReadAllData(false).IsEmpty());
  const AData* labels = DataOf("C3D.PointLabels");
  ASSERT_NE(labels, nullptr);
  // Collects the expected member list of the model: the global frame first, then each marker in
  // label order.
  std::string markers = "GlobalRef";
  int checked = 0;
  for (int i = 0; i < labels->GetNumberOfElements(); ++i) {
    const char* name = nullptr;
    ASSERT_EQ(labels->GetString(name, i), 0);
    // Labels without a marker folder are points that are not treated as markers. They are passed
    // over, but i still counts them, as it also indexes the reader's tracks.
    if (!Main().FindObject((std::string("C3D.Points.Markers.") + name).c_str())) continue;
    markers += std::string(" ") + name;
    const std::string m = std::string("C3D.Model.") + name;
    const auto& samples = reader.pointTracks[static_cast<size_t>(i)].samples;
    const std::vector<double> r0 = Numbers(DataOf(m + ".Seg.r0"));
    ASSERT_EQ(r0.size(), 3u) << name;
    EXPECT_EQ(r0[0], samples[0].x * 0.001) << name;
    EXPECT_EQ(r0[1], samples[0].y * 0.001) << name;
    EXPECT_EQ(r0[2], samples[0].z * 0.001) << name;
    const std::vector<double> t = Numbers(DataOf(m + ".LinDrv.T"));
    ASSERT_EQ(t.size(), samples.size()) << name;
    // Here times are the frame number divided by 50, the rate expected for this recording, and
    // again count from the first frame of the file.
    for (size_t k = 0; k < t.size(); ++k) ASSERT_EQ(t[k], (reader.firstFrame + static_cast<double>(k)) / 50.0) << k;
    ExpectDriverHoldsFilteredTrack(name);
    EXPECT_EQ(loadtest::TextAt(Main(), (std::string("C3D.Chart.Series.") + name + ".Value").c_str()),
              std::string("Main.C3D.Points.Markers.") + name + ".PosFiltered[2]");
    ++checked;
  }
  // Without this the loop could skip every label and the test would pass having compared nothing.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(MemberNames("C3D.Model"), markers);
  // Dropping the first 10 characters removes "GlobalRef " with its blank, since the chart has a
  // series for markers only.
  EXPECT_EQ(MemberNames("C3D.Chart.Series").find(markers.substr(10)) != std::string::npos, true)
      << MemberNames("C3D.Chart.Series");
}

TEST_F(InputC3DModelTest, StudyFiltersAgainWhenTheFilterChangesAfterTheLoad) {
  // The cut-off is a reference to Main.Cut, so it can be changed after the load. The
  // piecewise-linear type lets the run be compared at every frame.
  const std::string members =
      "    PointsScaleFactor = 0.001;\n    MarkerInterPolType = PiecewiseLinear;\n"
      "    WriteMarkerDataToFilesOnOff = On;\n    Filter = { Fc = {Main.Cut}; };\n";
  // Builds the lines after the input: the variable Cut with the given start value and a study with
  // one step per frame. Its model is the whole input, Main.C3D, not just the Model folder inside
  // it.
  const auto studyOf = [](const std::string& cut) {
    return "  VynVar Cut = DesignVar(" + cut +
           ");\n  VynMechStudy Study = { VynFolder &Model = Main.C3D; Gravity = {0.0, 0.0, -9.81}; tStart = " +
           std::to_string(kFirstFrame / static_cast<double>(kRate)) +
           "; tEnd = " + std::to_string((kFirstFrame + kFrames - 1) / static_cast<double>(kRate)) +
           "; nStep = " + std::to_string(kFrames) + "; Kinematics = { KinematicTol = 1e-12; }; };\n";
  };
  // What a model loaded with the lower cut-off holds.
  ASSERT_EQ(Load(members, studyOf("5.0")), "") << output_;
  // Kept as a copy, since the next Load replaces the model these numbers came from.
  const std::vector<double> expected = Numbers(DataOf("C3D.Points.Markers.RASI.PosFiltered"));

  ASSERT_EQ(Load(members, studyOf("10.0")), "") << output_;
  // The two cut-offs must give different tracks, otherwise the comparison after the run would hold
  // even if nothing had been filtered again.
  ASSERT_NE(Numbers(DataOf("C3D.Points.Markers.RASI.PosFiltered")), expected);
  // Only the variable is changed and no new load follows, so any new filtering has to come from
  // running the operation.
  AsVynValue(Main().FindObject("Cut"))->GetData()->SetDouble(5.0, 0);
  auto* operation = dynamic_cast<VynOperation*>(Main().FindObject("Study.Kinematics"));
  ASSERT_NE(operation, nullptr);
  std::string thrown;
  output_ = CaptureLog([&] { thrown = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
  ASSERT_EQ(thrown, "") << output_;
  const std::vector<double> filtered = Numbers(DataOf("C3D.Points.Markers.RASI.PosFiltered"));
  ASSERT_EQ(filtered.size(), expected.size());
  // First the track itself is compared with the one loaded at 5.0, then the driver's copy of it;
  // both must have been renewed, as the driver holds its own array.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(filtered[i], expected[i], 1e-12) << i;
  ExpectDriverHoldsFilteredTrack("RASI");
  // The run itself followed the new tracks.
  const std::vector<std::vector<double>> rows = NumberRows(dir_.Path() + "/RASI_pos.txt");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kFrames)) << output_;
  // Position columns are again counted from the end, using the width of the first row for all
  // rows. This shows that the segment moved along the new track, not just that the stored data
  // changed.
  for (int k = 0; k < kFrames; ++k)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(rows[static_cast<size_t>(k)][rows[0].size() - 3 + static_cast<size_t>(c)],
                  expected[static_cast<size_t>(3 * k + c)], 1e-9)
          << "frame " << k << " axis " << c;
}

}  // namespace
