// The length calibration study on the swept arm of
// models/calibration/sweep.vyn: the three operations against the lengths
// calibration_references.py computes from the same geometry, the messages
// of each case with their types and order, the writing through "Set Value"
// and its refusal, and the muscle list's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "VynModelLib/CalibrationStudy.h"
#include "VynModelLib/ModelLibMessages.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynMuscle.h"
#include "VynScript/VynValueClasses.h"
#include "tests/VynModelLib/CalibrationReferences.h"
#include "tests/VynModelLib/support/MechStudyFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

using calibrationtest::kNaN;
using calibrationtest::kReferences;
using calibrationtest::ReferenceRow;

const std::string kFixture = osmira::test::SourcePath("tests/VynModelLib") + "/models/calibration/sweep.vyn";
const char* const kMuscles[] = {"TwoE", "ThreeE", "Pennate"};
// The loaded fibre and tendon lengths, which a case that does not
// calibrate a muscle leaves.
const double kLoaded[][2] = {{0.1, 0.45}, {0.2, 0.45}, {0.08, 0.56}};

const char* const kStudyLine = "nStep = 21;";
const char* const kFiber = "Study.FiberAndTendonLengthAdjustment";
const char* const kTendon = "Study.TendonLengthAdjustment";
const char* const kLigament = "Study.LigamentLengthAdjustment";

using Edits = std::vector<std::pair<std::string, std::string>>;

// One calibration message as printed: its type word, its muscle and its text.
struct Message {
  std::string type, object, text;
  bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Message& m) {
  return os << m.type << " '" << m.object << "' " << m.text;
}

class CalibrationStudyTest : public mechstudytest::MechStudyTest {
 protected:
  std::string LoadVariant(const Edits& edits = {}) {
    std::string text = osmira::test::ReadFile(kFixture);
    for (const auto& [from, to] : edits) text = osmira::test::ReplaceAll(text, from, to);
    return LoadText(text);
  }

  /// Runs the operation; "" or the header of the message it threw. What it
  /// printed is kept in output_.
  std::string Run(const char* path) {
    auto* operation = dynamic_cast<VynOperation*>(Main().FindObject(path));
    EXPECT_NE(operation, nullptr) << path;
    if (operation == nullptr) return "no operation";
    std::string header;
    output_ = CaptureLog([&] { header = loadtest::ThrownHeader([&] { operation->Execute(nullptr); }); });
    return header;
  }

  OsmiraCalibrationStudy* CalibrationStudy() { return dynamic_cast<OsmiraCalibrationStudy*>(Study()); }

  /// The calibration messages of output_ in order.
  std::vector<Message> Messages(const std::string& label = "Muscle calibration :  ") const {
    std::vector<Message> out;
    size_t start = 0;
    while (start < output_.size()) {
      size_t end = output_.find('\n', start);
      if (end == std::string::npos) end = output_.size();
      const std::string line = output_.substr(start, end - start);
      start = end + 1;
      const size_t at = line.find(label);
      if (at == std::string::npos) continue;
      const size_t open = line.rfind("  :   '", at);
      const size_t close = line.find('\'', open + 7);
      out.push_back(
          {line.substr(0, line.find('(')), line.substr(open + 7, close - open - 7), line.substr(at + label.size())});
    }
    return out;
  }

  /// Lf0 and Lt0 of every muscle against the rows of one reference case.
  void ExpectLengths(const std::string& kase) {
    for (int i = 0; i < 3; ++i) {
      const ReferenceRow* row = nullptr;
      for (const ReferenceRow& r : kReferences)
        if (kase == r.kase && std::string(kMuscles[i]) == r.object) row = &r;
      ASSERT_NE(row, nullptr) << kase << " " << kMuscles[i];
      const std::string model = std::string("Model.") + kMuscles[i] + ".M.";
      const double lf0 = std::isnan(row->lf0) ? kLoaded[i][0] : row->lf0;
      const double lt0 = std::isnan(row->lt0) ? kLoaded[i][1] : row->lt0;
      EXPECT_NEAR(Number((model + "Lf0").c_str()), lf0, 1e-12) << kase << " " << kMuscles[i];
      EXPECT_NEAR(Number((model + "Lt0").c_str()), lt0, 1e-12) << kase << " " << kMuscles[i];
    }
  }
};

const char* const kCalibrated = CalibrationMessageTexts::kMuscleCalibrated;
const char* const kNotSupported = CalibrationMessageTexts::kMuscleNotCalibrated;
const char* const kFailed = CalibrationMessageTexts::kCalibrationFailed;
const char* const kInterval = CalibrationMessageTexts::kInsufficientLmtInterval;
const char* const kNoRoom = CalibrationMessageTexts::kNoRoomForTendon;
const char* const kPerpendicular =
    "Pennation angle of the muscle is so large that Rmin value cannot be attained before fiber become perpendicular "
    "earlier. Calibration has set minimum length to fit perpendicular case.";
const char* const kRmaxShort =
    "No value in RmaxMuscleFiber was given for this muscle; to few elements in RmaxMuscleFiber. The last value is "
    "used.";
const char* const kRminShort =
    "No value in RminMuscleFiber was given for this muscle; to few elements in RminMuscleFiber. The last value is "
    "used.";

// The plain model of the fourth muscle is never supported: entry 2, twice.
std::vector<Message> WithPlain(std::vector<Message> messages) {
  messages.push_back({"NOTICE", "Plain", kNotSupported});
  messages.push_back({"NOTICE", "Plain", kNotSupported});
  return messages;
}

struct CalibrationCase {
  const char* name;  // the reference case
  const char* operation;
  Edits edits;
  std::vector<Message> messages;
};

// Every case keeps the model loadable and runs one operation; the lengths
// are the reference case's, the messages exactly these, in this order.
TEST_F(CalibrationStudyTest, CalibratedLengthsAndMessages) {
  const std::string off = "FiberAndTendonLengthAdjustment.CalibrateTendonAtMaxForceOnOff = Off;";
  const std::string ratios = std::string(kStudyLine) + off;
  const CalibrationCase cases[] = {
      {"on",
       kFiber,
       {},
       WithPlain(
           {{"NOTICE", "TwoE", kCalibrated}, {"NOTICE", "ThreeE", kCalibrated}, {"NOTICE", "Pennate", kCalibrated}})},
      {"off",
       kFiber,
       {{kStudyLine, ratios}},
       WithPlain(
           {{"NOTICE", "TwoE", kCalibrated}, {"NOTICE", "ThreeE", kCalibrated}, {"NOTICE", "Pennate", kCalibrated}})},
      {"one_step",
       kFiber,
       {{kStudyLine, "nStep = 1;" + off}},
       WithPlain(
           {{"NOTICE", "TwoE", kCalibrated}, {"NOTICE", "ThreeE", kCalibrated}, {"NOTICE", "Pennate", kCalibrated}})},
      {"equal_ratios",
       kFiber,
       {{kStudyLine, ratios + "RminMuscleFiber = {0.8, 0.8, 0.8, 0.8}; RmaxMuscleFiber = {0.8, 0.8, 0.8, 0.8};"}},
       WithPlain({{"ERROR", "TwoE", kInterval},
                  {"ERROR", "TwoE", kInterval},
                  {"NOTICE", "TwoE", kCalibrated},
                  {"ERROR", "ThreeE", kInterval},
                  {"ERROR", "ThreeE", kInterval},
                  {"NOTICE", "ThreeE", kCalibrated},
                  {"ERROR", "Pennate", kInterval},
                  {"ERROR", "Pennate", kInterval},
                  {"NOTICE", "Pennate", kCalibrated},
                  {"ERROR", "Plain", kInterval}})},
      // 0/0 is never written.
      {"equal_ratios_one_step",
       kFiber,
       {{kStudyLine, "nStep = 1;" + off + "RminMuscleFiber = {0.8}; RmaxMuscleFiber = {0.8};"}},
       {{"ERROR", "TwoE", kInterval},
        {"ERROR", "TwoE", kFailed},
        {"NOTICE", "ThreeE", kRmaxShort},
        {"NOTICE", "ThreeE", kRminShort},
        {"ERROR", "ThreeE", kInterval},
        {"ERROR", "ThreeE", kFailed},
        {"NOTICE", "Pennate", kRmaxShort},
        {"NOTICE", "Pennate", kRminShort},
        {"ERROR", "Pennate", kInterval},
        {"ERROR", "Pennate", kFailed},
        {"NOTICE", "Plain", kRmaxShort},
        {"NOTICE", "Plain", kRminShort},
        {"ERROR", "Plain", kInterval},
        {"NOTICE", "Plain", kNotSupported},
        {"NOTICE", "Plain", kNotSupported}}},
      {"wide_pennation",
       kFiber,
       {{kStudyLine, ratios}, {"Gamma0 = 0.2;", "Gamma0 = 0.6;"}},
       WithPlain({{"NOTICE", "TwoE", kCalibrated},
                  {"NOTICE", "ThreeE", kCalibrated},
                  {"NOTICE", "Pennate", kPerpendicular},
                  {"NOTICE", "Pennate", kCalibrated}})},
      // The square root of a negative number is never written.
      {"short_rmax",
       kFiber,
       {{kStudyLine, ratios + "RmaxMuscleFiber = {1.2, 1.2, 0.15, 1.2};"}},
       WithPlain({{"NOTICE", "TwoE", kCalibrated},
                  {"NOTICE", "ThreeE", kCalibrated},
                  {"ERROR", "Pennate", kInterval},
                  {"ERROR", "Pennate", kFailed}})},
      {"few_ratios",
       kFiber,
       {{kStudyLine, ratios + "RminMuscleFiber = {0.4}; RmaxMuscleFiber = {1.3, 1.1};"}},
       {{"NOTICE", "TwoE", kCalibrated},
        {"NOTICE", "ThreeE", kRminShort},
        {"NOTICE", "ThreeE", kCalibrated},
        {"NOTICE", "Pennate", kRmaxShort},
        {"NOTICE", "Pennate", kRminShort},
        {"NOTICE", "Pennate", kCalibrated},
        {"NOTICE", "Plain", kRmaxShort},
        {"NOTICE", "Plain", kRminShort},
        {"NOTICE", "Plain", kNotSupported},
        {"NOTICE", "Plain", kNotSupported}}},
      {"tendon",
       kTendon,
       {},
       {{"NOTICE", "TwoE", kCalibrated},
        {"NOTICE", "ThreeE", kCalibrated},
        {"NOTICE", "Pennate", kCalibrated},
        {"NOTICE", "Plain", kNotSupported}}},
      {"no_room",
       kTendon,
       {{"Lf0 = 0.1; Lt0 = 0.45;", "Lf0 = 0.8; Lt0 = 0.45;"}, {"Lf0 = 0.08;", "Lf0 = 0.9;"}},
       {{"NOTICE", "TwoE", kNoRoom},
        {"NOTICE", "TwoE", kCalibrated},
        {"NOTICE", "ThreeE", kCalibrated},
        {"NOTICE", "Pennate", kNoRoom},
        {"NOTICE", "Pennate", kCalibrated},
        {"NOTICE", "Plain", kNotSupported}}},
  };
  for (const CalibrationCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadVariant(c.edits), "") << output_;
    ASSERT_EQ(Run(c.operation), "") << output_;
    EXPECT_EQ(Messages(), c.messages) << output_;
    std::string kase = c.name;
    if (kase == "no_room") {
      // The loaded lengths of this variant.
      const double twoE = Number("Model.TwoE.M.Lf0"), pennate = Number("Model.Pennate.M.Lf0");
      for (const ReferenceRow& r : kReferences) {
        if (kase != r.kase) continue;
        const std::string model = std::string("Model.") + r.object + ".M.";
        if (!std::isnan(r.lf0)) EXPECT_NEAR(Number((model + "Lf0").c_str()), r.lf0, 1e-12) << r.object;
        EXPECT_NEAR(Number((model + "Lt0").c_str()), r.lt0, 1e-12) << r.object;
      }
      EXPECT_NE(twoE, 0.8);
      EXPECT_NE(pennate, 0.9);
      EXPECT_EQ(Number("Model.ThreeE.M.Lf0"), 0.2);
      continue;
    }
    ExpectLengths(kase);
  }
}

// The ligament's slack length is the middle of its range, written over the
// loaded value; the design update carries it into the model's coefficients.
TEST_F(CalibrationStudyTest, LigamentSlackLengthIsTheMiddleOfItsRange) {
  ASSERT_EQ(LoadVariant(), "") << output_;
  ASSERT_EQ(Run(kLigament), "") << output_;
  double expected = kNaN;
  for (const ReferenceRow& r : kReferences)
    if (std::string("ligament") == r.kase) expected = r.lt0;
  EXPECT_NEAR(Number("Model.Lig.M.L0"), expected, 1e-12);
  EXPECT_EQ(Messages("Ligament calibration :  "),
            (std::vector<Message>{{"NOTICE", "Lig", CalibrationMessageTexts::kLigamentCalibrated}}))
      << output_;
  EXPECT_NE(output_.find("Ligament Length Adjustment finished."), std::string::npos) << output_;
  EXPECT_NE(output_.find("Design variables of the calibration model have been updated."), std::string::npos);
}

// "Set Value" keeps the loaded lengths for "Reset Value"; the values that
// depend on them follow every design update.
TEST_F(CalibrationStudyTest, ResetValueRestoresTheLoadedLengths) {
  ASSERT_EQ(LoadVariant(), "") << output_;
  ASSERT_EQ(Run(kFiber), "") << output_;
  ExpectLengths("on");
  auto* lf0 = dynamic_cast<VynValue*>(Main().FindObject("Model.TwoE.M.Lf0"));
  auto* lt0 = dynamic_cast<VynValue*>(Main().FindObject("Model.TwoE.M.Lt0"));
  ASSERT_TRUE(lf0 && lt0);
  EXPECT_TRUE(lf0->IsModified());
  EXPECT_NEAR(Number("Model.LfTwice"), 2.0 * Number("Model.TwoE.M.Lf0"), 1e-15);
  auto* model = dynamic_cast<VynMuscleModel2ELin*>(Main().FindObject("Model.TwoE.M"));
  ASSERT_NE(model, nullptr);
  EXPECT_NEAR(model->GetTendonStiffness(), 600.0 / (Number("Model.TwoE.M.Lt0") * 0.05), 1e-6);
  CaptureLog([&] {
    lf0->DoResetValueOperation();
    lt0->DoResetValueOperation();
    CalibrationStudy()->UpdateDesignVariables();
  });
  EXPECT_FALSE(lf0->IsModified());
  EXPECT_EQ(Number("Model.TwoE.M.Lf0"), 0.1);
  EXPECT_EQ(Number("Model.TwoE.M.Lt0"), 0.45);
  EXPECT_DOUBLE_EQ(Number("Model.LfTwice"), 0.2);
  EXPECT_NEAR(model->GetTendonStiffness(), 600.0 / (0.45 * 0.05), 1e-6);
}

// A length that "Set Value" refuses aborts the operation with the
// variable-link error; nothing after it is calibrated.
TEST_F(CalibrationStudyTest, AnUnsettableLengthAbortsTheOperation) {
  ASSERT_EQ(LoadVariant(), "") << output_;
  auto* lf0 = dynamic_cast<VynValue*>(Main().FindObject("Model.TwoE.M.Lf0"));
  ASSERT_NE(lf0, nullptr);
  lf0->GetMemberAttributes().SetInitialisation(AMemberAttributes::Denied);
  const std::string thrown = Run(kFiber);
  EXPECT_NE(thrown.find("Wrong initialization of 'VynVarRef' linking to value 'Lf0' :  \n  Calibration value error."),
            std::string::npos)
      << thrown;
  EXPECT_EQ(Number("Model.TwoE.M.Lf0"), 0.1);
  EXPECT_EQ(Number("Model.ThreeE.M.Lf0"), 0.2);
  EXPECT_TRUE(Messages().empty()) << output_;
}

// Without MuscleArr every muscle of the study is calibrated, with an empty
// one none, with a list only those, each with its own ratios.
TEST_F(CalibrationStudyTest, MuscleListSelectsTheCalibratedMuscles) {
  struct ListCase {
    const char* name;
    const char* list;
    std::vector<std::string> calibrated;
  } const cases[] = {
      {"default", "", {"TwoE", "ThreeE", "Pennate", "Plain"}},
      {"empty", "MuscleArr = ObjSearch(\"Main.Model.Nothing*\");", {}},
      {"one", "MuscleArr = {&Main.Model.ThreeE}; RminMuscleFiber = {0.5}; RmaxMuscleFiber = {1.2};", {"ThreeE"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadVariant({{kStudyLine, std::string(kStudyLine) + c.list}}), "") << output_;
    ASSERT_EQ(Run(kFiber), "") << output_;
    std::vector<std::string> seen;
    for (const Message& m : Messages())
      if (seen.empty() || seen.back() != m.object) seen.push_back(m.object);
    EXPECT_EQ(seen, c.calibrated) << output_;
    EXPECT_EQ(CalibrationStudy()->GetLmt()->GetData()->GetNumberOfElements(),
              static_cast<int32_t>(c.calibrated.size()));
  }
  // The one listed muscle got the reference lengths.
  EXPECT_NEAR(Number("Model.ThreeE.M.Lf0"), 0.41130252197140793, 1e-12);
  EXPECT_EQ(Number("Model.TwoE.M.Lf0"), 0.1);
}

// A calibration without a preceding analysis has no recorded lengths: every
// muscle and ligament fails and keeps its values.
TEST_F(CalibrationStudyTest, UnrecordedLengthsFailWithoutWriting) {
  ASSERT_EQ(LoadVariant(), "") << output_;
  output_ = CaptureLog([&] {
    CalibrationStudy()->CalibrateMuscleFiberAndTendon(nullptr);
    CalibrationStudy()->CalibrateMuscleTendon(nullptr);
    CalibrationStudy()->CalibrateLigaments(nullptr);
  });
  const std::vector<Message> muscles = Messages();
  ASSERT_EQ(muscles.size(), 8u) << output_;
  for (const Message& m : muscles) EXPECT_EQ(m, (Message{"ERROR", m.object, kFailed}));
  EXPECT_EQ(Messages("Ligament calibration :  "), (std::vector<Message>{{"ERROR", "Lig", kFailed}}));
  EXPECT_EQ(Number("Model.Lig.M.L0"), 0.3);
  ExpectLengths("unchanged");
}

// The ranges of the columns of a row-major series in one pass.
TEST(CalibrationRanges, ColumnsOfASeries) {
  const double series[] = {3.0, -1.0, 2.0, 5.0, -4.0, kNaN, 1.0, 0.0, 7.0};
  std::vector<ACalibrationRange> ranges;
  RecordedRanges(series, 3, 3, ranges);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].lmin, 1.0);
  EXPECT_EQ(ranges[0].lmax, 5.0);
  EXPECT_EQ(ranges[1].lmin, -4.0);
  EXPECT_EQ(ranges[1].lmax, 0.0);
  EXPECT_TRUE(std::isnan(ranges[2].lmin) && std::isnan(ranges[2].lmax));
  RecordedRanges(series, 1, 3, ranges);  // one row: both ends are its value
  EXPECT_EQ(ranges[1].lmin, -1.0);
  EXPECT_EQ(ranges[1].lmax, -1.0);
  RecordedRanges(series, 0, 3, ranges);
  EXPECT_FALSE(ranges[0].recorded);
  RecordedRanges(nullptr, 0, 2, ranges);
  EXPECT_EQ(ranges.size(), 2u);
  EXPECT_FALSE(ranges[1].recorded);
}

}  // namespace

namespace {

// A listed muscle outside the study that hangs on a segment the study does
// not contain: the load warns about the segment.
TEST_F(CalibrationStudyTest, AListedMuscleOnAForeignSegmentIsReported) {
  const std::string outside =
      "VynFolder Outside = {\n"
      "  VynSeg Stick = { Mass = 1.0; Jii = {0.01, 0.01, 0.01}; r0 = {0.0, 0.0, 1.0}; "
      "VynRefNode P = { sRel = {0.0, 0.0, 0.0}; }; };\n"
      "  VynMuscleViaPoint Far = { VynRefFrame &O = Main.Model.Ground.A; VynRefFrame &I = Main.Outside.Stick.P; "
      "VynMuscleModel2ELin M = { F0 = 600; Lf0 = 0.1; Lt0 = 0.45; Epsilon0 = 0.05; V0 = -1.0; }; };\n"
      "};\n"
      "OsmiraCalibrationStudy Study = {";
  ASSERT_EQ(LoadVariant({{"OsmiraCalibrationStudy Study = {", outside},
                         {kStudyLine, std::string(kStudyLine) + "MuscleArr = {&Main.Outside.Far};"}}),
            "")
      << output_;
  EXPECT_NE(output_.find("A segment appears to be missing in this study. The missing segment :  'Main.Outside.Stick'"),
            std::string::npos)
      << output_;
}

}  // namespace

namespace {

// An empty ratio vector is never read: each muscle takes the default with
// the missing-value message (an element of the empty vector before).
TEST_F(CalibrationStudyTest, AnEmptyRatioVectorFallsBackToTheDefault) {
  ASSERT_EQ(LoadVariant(), "") << output_;
  ASSERT_EQ(Run("Study.Kinematics"), "") << output_;
  auto* rmin = dynamic_cast<VynValue*>(Main().FindObject("Study.RminMuscleFiber"));
  ASSERT_NE(rmin, nullptr);
  const int32_t none[] = {0, -2};
  rmin->GetData()->SetDimensions(none);
  auto* operation = dynamic_cast<OsmiraMusFibAndTenLenCalOpr*>(Main().FindObject(kFiber));
  output_ = CaptureLog([&] { CalibrationStudy()->CalibrateMuscleFiberAndTendon(operation); });
  const std::vector<Message> expected = WithPlain({{"NOTICE", "TwoE", kRminShort},
                                                   {"NOTICE", "TwoE", kCalibrated},
                                                   {"NOTICE", "ThreeE", kRminShort},
                                                   {"NOTICE", "ThreeE", kCalibrated},
                                                   {"NOTICE", "Pennate", kRminShort},
                                                   {"NOTICE", "Pennate", kCalibrated},
                                                   {"NOTICE", "Plain", kRminShort}});
  EXPECT_EQ(Messages(), expected) << output_;
  ExpectLengths("on");
}

}  // namespace
