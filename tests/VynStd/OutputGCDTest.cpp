// Gait-cycle files of a test time study: the header, the constants, the
// foot-off percentages and the resampled sections against numpy.interp
// (gcd_references.py), the side rules, and the errors that stop the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VynScript/VynValueClasses.h"
#include "VynStd/OutputGCD.h"
#include "VynStd/Study.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/StudyTestClasses.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs a small time study from model text and checks the gait-cycle file it leaves behind. The
// fixture fills the placeholders in the text, loads the model, executes the study's operation and
// keeps both the printed output and the header of a thrown message. Sections then splits the file
// by its "!" lines, so that names, order and numbers can be compared with reference samples. The
// test classes are registered during static initialization, before a test can load a model that
// names them. CycleTimes, which gives the sample times of a cycle, is also tested on its own.
const bool kTestClassesRegistered = (studytest::RegisterTestClasses(), true);

// The samples are flat: value l of line i is at i * count + l, so a section with three values per
// line holds 153 numbers for its 51 lines.
struct Reference {
  const char* section;
  int count;
  std::vector<double> samples;
};

// The section names must match those in the written file, because the test looks them up with
// at(), which throws for a name it does not find.
const Reference kReferences[] = {
#include "GcdReferences.inc"
};

// t = 0, 0.1, ..., 1.1; the left cycle 0.1 to 1.1, the right 0.3 to 1.1.
const char* const kModel = R"(
Main = {
  VynTestTimeStudy Study = {
    nStep = 12; dt = 0.1;
    VynVar Knee = 2 * t * t - t;
    VynOutputGCD Gait = {
      FileName = "FILE";
      LeftHeelStrike1 = {0.1}; LeftHeelStrike2 = {1.1}; FOOTOFF
      RightHeelStrike1 = {0.3}; RightHeelStrike2 = {1.1};
      EXTRA
      VynIntVar n = 4;
      VynVec3 C3 = {1.0, 2.0, 3.0};
      Left = { VynVec3 HipAngle = {Main.Study.t, Main.Study.t ^ 2, 1 - Main.Study.t ^ 3}; };
      Right = { VynVar Ankle = Main.Study.t ^ 3; };
      VynVar LeftRight = Main.Study.t;
      Values = {&Main.Study.Knee};
      Header = { ConstSectionSaveOptionsOnOff = Off; };
    };
    VynTestStepOperation Run = {};
  };
};)";

class OutputGCDTest : public loadtest::ModelTest {
 protected:
  /// Loads the model with the foot-off line and extra members, runs it;
  /// "" or the header of the message thrown by the load or the run.
  std::string LoadAndRun(const std::string& footOff, const std::string& extra = "") {
    std::string text = osmira::test::ReplaceAll(kModel, "FILE", File());
    text = osmira::test::ReplaceAll(text, "FOOTOFF", footOff);
    text = osmira::test::ReplaceAll(text, "EXTRA", extra);
    // Comes last, so a replacement can also match text that the placeholders have just brought in.
    if (!replaceFrom_.empty()) text = osmira::test::ReplaceAll(text, replaceFrom_, replaceTo_);
    const std::string model = dir_.Path() + "/gait.vyn";
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before LoadModel reads it.
    std::ofstream(model) << text;
    std::string header;
    output_ =
        loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { app_.LoadModel(nullptr, model, ""); }); });
    // After a failed load there may be no study to run, so the load's message is returned at once.
    if (!header.empty()) return header;
    auto* run = dynamic_cast<VynOperation*>(Main().FindObject("Study.Run"));
    // Appends, so that messages from loading stay in front of those from the run.
    output_ += loadtest::CaptureOutput([&] { header = loadtest::ThrownHeader([&] { run->Execute(nullptr); }); });
    return header;
  }
  std::string File() const { return dir_.Path() + "/gait.gcd"; }

  osmira::test::TempDir dir_;
  std::string replaceFrom_;
  std::string replaceTo_;
};

/// The sections of a GCD file: name (without "!") to its lines.
std::map<std::string, std::vector<std::string>> Sections(const std::string& text, std::vector<std::string>& order) {
  std::map<std::string, std::vector<std::string>> sections;
  std::istringstream in(text);
  std::string line, current;
  // The header line has no section of its own; left in, it would be filed under an empty name.
  std::getline(in, line);  // the header line
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '!') {
      current = line.substr(1);
      order.push_back(current);
      // Creates the entry even if no line follows, so an empty section is still found.
      sections[current];
    } else {
      sections[current].push_back(line);
    }
  }
  return sections;
}

TEST_F(OutputGCDTest, SectionsAreTheRecordedSeriesResampledOverEachCycle) {
  // The left cycle runs from 0.1 to 1.1, so a foot-off at 0.7 is (0.7 - 0.1) / 1.0, or 60 percent.
  // The right side sets none and gets no such section.
  ASSERT_EQ(LoadAndRun("LeftFootOff = {0.7};"), "") << output_;
  const std::string text = osmira::test::ReadFile(File());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  ASSERT_EQ(text.rfind("#!DST-2.0 GCD OSMIRA 4.1.1\n", 0), 0u) << text;
  std::vector<std::string> order;
  const auto sections = Sections(text, order);
  // Right is the file's member before Left.
  EXPECT_EQ(order, (std::vector<std::string>{"n", "C3-3", "LeftFootOff", "LeftMainStudyt", "RightMainStudyt",
                                             "RightMainStudyGaitAnkle", "LeftMainStudyGaitHipAngle-3",
                                             "LeftMainStudyKnee", "RightMainStudyKnee"}));
  EXPECT_EQ(sections.at("n"), (std::vector<std::string>{"4 "}));
  EXPECT_EQ(sections.at("C3-3"), (std::vector<std::string>{"1.000000000000000 2.000000000000000 3.000000000000000 "}));
  EXPECT_EQ(sections.at("LeftFootOff"), (std::vector<std::string>{"60.000000000000000"}));
  for (const Reference& reference : kReferences) {
    SCOPED_TRACE(reference.section);
    const std::vector<std::string>& lines = sections.at(reference.section);
    // The model does not set Points, so this is the default number of samples.
    ASSERT_EQ(lines.size(), 51u);
    for (size_t i = 0; i < lines.size(); ++i) {
      std::istringstream values(lines[i]);
      for (int l = 0; l < reference.count; ++l) {
        double value = 0.0;
        ASSERT_TRUE(values >> value) << lines[i];
        // Fifteen decimals are written (half a unit of the last), and t^3 may
        // differ from NumPy's t*t*t in the last bit.
        EXPECT_NEAR(value, reference.samples[i * reference.count + l], 2e-15) << i << ", " << l;
      }
      // Lines of a series end with a space after the last value, unlike the foot-off line above.
      EXPECT_EQ(lines[i].back(), ' ');
    }
  }
  // A name with both sides gets no section and a warning from each side.
  const std::string warning = "The output variable name contains both Left and Right in its complete name.";
  // The second search starts one character after the first hit, so it succeeds only if the warning
  // was printed twice.
  const size_t first = output_.find(warning);
  ASSERT_NE(first, std::string::npos) << output_;
  EXPECT_NE(output_.find(warning, first + 1), std::string::npos) << output_;
}

TEST_F(OutputGCDTest, FootOffMustLieInsideItsCycle) {
  struct Case {
    const char* members;
    const char* line;  // the percentage line, or null for the error
  };
  // Both heel strikes belong to the cycle: 0.1 gives 0 percent and 1.1 gives 100. On the right,
  // 0.5 gives (0.5 - 0.3) / 0.8, or 25. The failing cases lie only 1e-9 outside, so a tolerance of
  // that size would let them through.
  const Case cases[] = {
      {"LeftFootOff = {0.1};", "!LeftFootOff\n0.000000000000000\n"},
      {"LeftFootOff = {1.1};", "!LeftFootOff\n100.000000000000000\n"},
      {"RightFootOff = {0.5};", "!RightFootOff\n25.000000000000000\n"},
      {"LeftFootOff = {0.099999999};", nullptr},
      {"LeftFootOff = {1.100000001};", nullptr},
      {"RightFootOff = {0.299999999};", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    // Each case loads the model again and writes to the same path, so the file must be read before
    // the next case.
    const std::string header = LoadAndRun(c.members);
    const std::string text = osmira::test::ReadFile(File());
    if (c.line) {
      ASSERT_EQ(header, "") << output_;
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
      continue;
    }
    // The message may arrive as the thrown header or in the printed output, so both are searched.
    EXPECT_NE((header + output_)
                  .find("The value for toe off must be inside the interval of HeelStrike1 and "
                        "HeelStrike2"),
              std::string::npos)
        << header << output_;
    // What came before the error stays in the file.
    EXPECT_EQ(text.rfind("#!DST-2.0 GCD OSMIRA 4.1.1\n!n\n4 \n", 0), 0u) << text;
  }
}

TEST_F(OutputGCDTest, PointsSetsTheSamplesAndHeelStrikesMustLieInTheRecordedTimes) {
  struct Case {
    const char* from;
    const char* to;
    bool fails;
  };
  // The recorded times run from 0 to 1.1, so 1.2 lies after the last and -0.1 before the first.
  // With Points = 5 the left cycle is cut into four steps of 0.25: 0.1, 0.35, 0.6, 0.85, 1.1.
  const Case cases[] = {
      {"Header = {", "Points = 5; Header = {", false},
      {"RightHeelStrike2 = {1.1};", "RightHeelStrike2 = {1.2};", true},
      {"LeftHeelStrike1 = {0.1};", "LeftHeelStrike1 = {-0.1};", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    replaceFrom_ = c.from;
    replaceTo_ = c.to;
    const std::string header = LoadAndRun("");
    const std::string text = osmira::test::ReadFile(File());
    if (!c.fails) {
      ASSERT_EQ(header, "") << output_;
      std::vector<std::string> order;
      const auto sections = Sections(text, order);
      EXPECT_EQ(sections.at("LeftMainStudyt"),
                (std::vector<std::string>{"0.100000000000000 ", "0.350000000000000 ", "0.600000000000000 ",
                                          "0.850000000000000 ", "1.100000000000000 "}));
      continue;
    }
    EXPECT_NE((header + output_).find("Time, 't', has an invalid value for this interpolation"), std::string::npos)
        << header << output_;
    // Holds for the wrong right heel strike too: the left time section is missing although the
    // left cycle is valid.
    EXPECT_EQ(text.find("!LeftMainStudyt"), std::string::npos) << text;
  }
}

TEST_F(OutputGCDTest, OnlyATimeStudyCanEndTheFile) {
  ASSERT_EQ(LoadAndRun(""), "") << output_;
  auto* file = dynamic_cast<VynOutputGCD*>(Main().FindObject("Study.Gait"));
  ASSERT_NE(file, nullptr);
  // Preparing with null arguments takes the study away from a file object that has just worked.
  // The header line is written before the study is needed, so it is all that the new file holds.
  file->Prepare(nullptr, nullptr);
  const std::string path = dir_.Path() + "/none.gcd";
  const std::string header =
      loadtest::ThrownHeader([&] { file->WriteFile(VynOutputFileBase::kWriteWhole, path.c_str()); });
  EXPECT_NE(header.find("GCD files can only be saved from studies with time-dependences, i.e. VynTimeStudy and "
                        "derived"),
            std::string::npos)
      << header;
  EXPECT_EQ(osmira::test::ReadFile(path), "#!DST-2.0 GCD OSMIRA 4.1.1\n");
}

TEST(GcdCycleTimes, TheLastSampleIsTheSecondHeelStrikeExactly) {
  // Sample i is first + i * (last - first) / (count - 1), so sample 25 is 0.6. The ends are
  // compared exactly: a last sample rounded just above 1.1 would lie outside the recorded times.
  const std::vector<double> times = CycleTimes(0.1, 1.1, 51);
  ASSERT_EQ(times.size(), 51u);
  EXPECT_EQ(times.front(), 0.1);
  EXPECT_EQ(times.back(), 1.1);
  EXPECT_EQ(times[25], 0.1 + 25 * (1.1 - 0.1) / 50);
  // With one sample the divisor count - 1 would be 0; the result is the first heel strike alone. A
  // count of 0 gives an empty list.
  EXPECT_EQ(CycleTimes(0.2, 0.4, 1), (std::vector<double>{0.2}));
  EXPECT_TRUE(CycleTimes(0.2, 0.4, 0).empty());
}

}  // namespace
