// The TRC reader on the real files, and the C3D reader against the TRC and
// storage files other programs exported from the same recordings.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "math/dataio/DataIOErrors.h"
#include "tests/math/dataio/DataIOTestUtil.h"

using namespace AMath::DataIO;
using osmira::test::OpenFile;
using osmira::test::RealDataFile;

namespace {

// Returns null both when the file is absent and when it fails to open, but only the second records
// a test failure. A reader whose samples failed to read is still returned, with the failure
// recorded.
template <class Reader>
std::unique_ptr<Reader> ReadFile(const std::string& relative) {
  const std::string path = RealDataFile(relative);
  if (path.empty()) return nullptr;
  t_ErrVal e;
  auto r = OpenFile<Reader>(path, &e);
  EXPECT_TRUE(e.IsEmpty()) << relative << ": " << e.what();
  if (!e.IsEmpty()) return nullptr;
  t_ErrVal d = r->ReadAllData(false);
  EXPECT_TRUE(d.IsEmpty()) << relative << ": " << d.what();
  return r;
}

// A macro because GTEST_SKIP and ASSERT_TRUE must return from the test body itself. The skip comes
// before the assertion, since an absent file gives a null pointer too. It expands to several
// statements, so it needs a braced block.
#define READ_OR_SKIP(var, Reader, file)                                                           \
  auto var = ReadFile<Reader>(file);                                                              \
  if (RealDataFile(file).empty()) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)"; \
  ASSERT_TRUE(var)

// Residual 0 is what the TRC reader gives a measured sample, as against -1 for a missing one.
void ExpectPoint(const C3DPointSample& s, double x, double y, double z, double tol) {
  EXPECT_EQ(s.residual, 0.0f);
  EXPECT_NEAR(s.x, x, tol);
  EXPECT_NEAR(s.y, y, tol);
  EXPECT_NEAR(s.z, z, tol);
}

// The coordinates of a missing sample must be zero, so only the residual tells it from a point at
// the origin.
void ExpectMissing(const C3DPointSample& s) {
  EXPECT_EQ(s.residual, -1.0f);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(s.z, 0.0f);
  EXPECT_EQ(s.cameraMask, 0);
}

TEST(TRCRealFiles, MotekFile) {
  READ_OR_SKIP(r, c3dreader_trc, "trc/T.trc");
  EXPECT_FLOAT_EQ(r->frameRate, 30.0f);
  ASSERT_EQ(r->numPoints, 41);
  EXPECT_EQ(r->pointTracks[0].samples.size(), 89u);
  EXPECT_EQ(r->numAnalogChannels, 0);
  EXPECT_EQ(r->units, "mm");
  EXPECT_EQ(r->pointTracks[1].label, "LBHD");
  // Singles near 171 lie about 1.5e-5 apart, so 1e-4 leaves room for rounding but not for a wrong
  // field.
  EXPECT_NEAR(r->pointTracks[1].samples[3].x, -171.03949, 1e-4);
}

TEST(TRCRealFiles, BlankFieldsAreMissingSamples) {
  READ_OR_SKIP(r, c3dreader_trc, "trc/Knee.trc");
  EXPECT_FLOAT_EQ(r->frameRate, 200.0f);
  ASSERT_EQ(r->numPoints, 71);
  EXPECT_EQ(r->pointTracks[0].samples.size(), 200u);
  EXPECT_NEAR(r->pointTracks[1].samples[83].x, 301.65476, 1e-4);
  // The last of the 71 markers, where blank fields stand at the end of the row.
  ExpectMissing(r->pointTracks[70].samples[82]);
}

TEST(TRCRealFiles, UnnamedMarkersComeFromTheWidestRow) {
  READ_OR_SKIP(r, c3dreader_trc, "trc/10002-20130626160334-Unnamed.trc");
  EXPECT_FLOAT_EQ(r->frameRate, 400.0f);
  ASSERT_EQ(r->numPoints, 10);
  // The made-up labels count from 1, the tracks from 0.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r->pointTracks[size_t(i)].label, "Unlabel#" + std::to_string(i + 1));
  const auto& t = r->pointTracks;
  ASSERT_EQ(t[0].samples.size(), 882u);
  // No marker is seen in frames 0 to 10. The first appears at 11, and the other nine stay missing
  // at least up to 25.
  for (size_t f = 0; f <= 10; ++f)
    for (size_t p = 0; p < 10; ++p) ExpectMissing(t[p].samples[f]);
  // Singles near 1362 are about 1.2e-4 apart, so rounding alone may cost 6e-5 of the tolerance.
  ExpectPoint(t[0].samples[11], 19.91857, 1362.18750, -124.33382, 1e-4);
  for (size_t f = 11; f <= 25; ++f)
    for (size_t p = 1; p < 10; ++p) ExpectMissing(t[p].samples[f]);
  ExpectPoint(t[0].samples[356], -37.94589, 909.69788, -160.10370, 1e-4);
  ExpectPoint(t[1].samples[356], -161.65665, 1223.79883, -198.66595, 1e-4);
  // Markers 0, 1 and 4 are missing while 2, 3 and 9 are present: a gap must not shift the values
  // of later markers to earlier tracks.
  for (size_t p : {0, 1, 4}) ExpectMissing(t[p].samples[540]);
  ExpectPoint(t[2].samples[540], 832.84674, 1561.89258, -699.47595, 1e-4);
  ExpectPoint(t[3].samples[540], -1985.56189, 362.87326, -248.83156, 1e-4);
  ExpectPoint(t[9].samples[540], -26.17541, 526.26477, -348.95346, 1e-4);
  ExpectPoint(t[0].samples[881], -799.76202, 801.21472, -391.54608, 1e-4);
  ExpectPoint(t[3].samples[881], -1837.97595, -1082.82910, -1182.05762, 1e-4);
  for (size_t p : {1, 2, 4, 5, 6, 7, 8, 9}) ExpectMissing(t[p].samples[881]);
}

TEST(TRCRealFiles, NaNInAnyCaseIsMissing) {
  READ_OR_SKIP(r, c3dreader_trc, "trc/dataWithNaNsOfDifferentCases.trc");
  ASSERT_EQ(r->numPoints, 14);
  EXPECT_EQ(r->pointTracks[0].samples.size(), 5u);
  size_t missing = 0;
  for (const auto& t : r->pointTracks)
    for (const auto& s : t.samples) missing += s.residual == -1.0f;
  EXPECT_GT(missing, 0u);
}

TEST(TRCRealFiles, OtherLayoutsRead) {
  for (const char* name : {"trc/dataWithEformat.trc", "trc/dataWithBlanksForMissingMarkers.trc",
                           "trc/exampleFormat.trc", "trc/gait10dof18musc_walk_CRLF_line_ending.trc"}) {
    SCOPED_TRACE(name);
    // The first absent file skips the whole test, including the names still to come.
    READ_OR_SKIP(r, c3dreader_trc, name);
    EXPECT_GT(r->numPoints, 0);
  }
}

TEST(TRCRealFiles, GaitMatchesItsC3D) {
  READ_OR_SKIP(trc, c3dreader_trc, "trc/Gait.trc");
  READ_OR_SKIP(c3d, c3dreader, "c3d/Gait.c3d");
  EXPECT_EQ(trc->numMarkers, 33);
  ASSERT_EQ(trc->numPoints, 33);
  EXPECT_FLOAT_EQ(trc->frameRate, 100.0f);
  EXPECT_FLOAT_EQ(c3d->frameRate, 100.0f);
  ASSERT_EQ(c3d->numPoints, 33);
  ASSERT_EQ(trc->pointTracks[0].samples.size(), 487u);
  ASSERT_EQ(c3d->pointTracks[0].samples.size(), 487u);
  // The lengths are checked for the whole recording, the coordinates for the first 49 of its 487
  // frames.
  for (size_t p = 0; p < 33; ++p)
    for (size_t f = 0; f < 49; ++f) {
      const auto &a = trc->pointTracks[p].samples[f], &b = c3d->pointTracks[p].samples[f];
      ASSERT_NEAR(a.x, b.x, 1e-4) << p << " " << f;
      ASSERT_NEAR(a.y, b.y, 1e-4) << p << " " << f;
      ASSERT_NEAR(a.z, b.z, 1e-4) << p << " " << f;
    }
}

/// Half a unit of the fifth significant digit of v (the export's precision),
/// and a few single-precision steps for the export's rounding of a single.
double FiveDigits(double v) {
  // For 1234.5 the exponent is 3 - 4 = -1, which gives 0.05 plus about 0.0012; for 0.025 it is -2
  // - 4 = -6, which gives 5e-7 plus 2.5e-8. Zero has no logarithm and gets a fixed tolerance.
  return v == 0.0 ? 1e-6 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 4) + 1e-6 * std::fabs(v);
}

TEST(TRCRealFiles, Walking5MarkersMatchTheExport) {
  READ_OR_SKIP(trc, c3dreader_trc, "trc/std_walking5_markers.trc");
  READ_OR_SKIP(c3d, c3dreader, "c3d/walking5.c3d");
  ASSERT_EQ(c3d->numPoints, 40);
  ASSERT_EQ(trc->numPoints, 40);
  ASSERT_EQ(c3d->pointTracks[0].samples.size(), 1103u);
  ASSERT_EQ(trc->pointTracks[0].samples.size(), 112u);
  for (size_t row = 0; row < 112; ++row) {
    // The export holds every tenth frame and then the last one: rows 0 to 110 are frames 0 to
    // 1100, and row 111 is frame 1102 where the step of ten would give 1110, beyond the 1103
    // frames.
    const size_t frame = row == 111 ? 1102 : row * 10;
    for (size_t p = 0; p < 40; ++p) {
      // The C3D labels keep their blank padding.
      const std::string& label = c3d->pointTracks[p].label;
      // A label of blanks only gives npos, and npos + 1 wraps to 0, so the result is an empty
      // string.
      EXPECT_EQ(trc->pointTracks[p].label, label.substr(0, label.find_last_not_of(' ') + 1));
      const auto &a = trc->pointTracks[p].samples[frame == 1102 ? 111 : row], &b = c3d->pointTracks[p].samples[frame];
      // Both readers must call the same samples missing; the coordinates of a missing sample are
      // then not compared.
      ASSERT_EQ(a.residual == -1.0f, b.residual == -1.0f) << p << " " << frame;
      if (b.residual == -1.0f) continue;
      ASSERT_NEAR(a.x, b.x, FiveDigits(b.x)) << p << " " << frame;
      ASSERT_NEAR(a.y, b.y, FiveDigits(b.y)) << p << " " << frame;
      ASSERT_NEAR(a.z, b.z, FiveDigits(b.z)) << p << " " << frame;
    }
  }
}

TEST(TRCRealFiles, Walking5AnalogMatchesTheExport) {
  READ_OR_SKIP(c3d, c3dreader, "c3d/walking5.c3d");
  // Only the C3D file can skip this test. When it is present and the export is not, the test
  // fails.
  std::ifstream sto(RealDataFile("reference/std_walking5_analog.sto"));
  ASSERT_TRUE(sto);
  std::string line;
  // Skips the header. Without an "endheader" line this runs to the end of the file, and the column
  // count below fails.
  while (std::getline(sto, line) && line != "endheader") {
  }
  std::getline(sto, line);
  std::istringstream names(line);
  std::vector<std::string> columns;
  for (std::string n; names >> n;) columns.push_back(n);
  // The time and 12 analog channels.
  ASSERT_EQ(columns.size(), 13u);
  size_t rows = 0;
  while (std::getline(sto, line)) {
    std::istringstream in(line);
    double time;
    if (!(in >> time)) continue;
    // Rounds because time * 2000 may land just below a whole number, where truncation would pick
    // the sample before. A time of 0.0125 gives sample 25.
    const size_t sample = size_t(std::lround(time * 2000.0));
    for (size_t c = 1; c < columns.size(); ++c) {
      double expected;
      in >> expected;
      // Column 0 is the time, so column c belongs to channel c - 1.
      const auto& channel = c3d->analogChannels[c - 1];
      // The label is cut at its first blank, since the column names were split at blanks; a label
      // without one is taken whole.
      ASSERT_EQ(channel.label.substr(0, channel.label.find(' ')), columns[c]);
      ASSERT_LT(sample, channel.samples.size());
      // The tolerance is purely relative, so an expected 0 must be met exactly.
      EXPECT_NEAR(channel.samples[sample], expected, 1e-9 * std::fabs(expected)) << columns[c] << " " << sample;
    }
    ++rows;
  }
  // Also makes sure that the loop compared something.
  EXPECT_EQ(rows, 10u);
}

struct TRCErrorCase {
  const char* file;
  const t_ErrVal& (*error)();
};

class TRCFileErrors : public testing::TestWithParam<TRCErrorCase> {};

// The error must come from opening alone, as no samples are read here. A file that opens leaves e
// empty, and the texts then differ.
TEST_P(TRCFileErrors, GiveTheirError) {
  const std::string path = RealDataFile(std::string("trc/") + GetParam().file);
  SKIP_WITHOUT(path);
  t_ErrVal e;
  auto r = OpenFile<c3dreader_trc>(path, &e);
  EXPECT_STREQ(e.what(), GetParam().error().what());
}

// Test names may not hold a dot, so the file name is cut to five characters: "Trunc" and "Empty".
// A further file needs a different beginning of five letters or digits.
INSTANTIATE_TEST_SUITE_P(RealFiles, TRCFileErrors,
                         testing::Values(TRCErrorCase{"Truncated.trc", Err::TRCNotCompliant},
                                         TRCErrorCase{"Empty.trc", Err::FreadFailed}),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 5); });

}  // namespace
