// The TRC reader on small files written by the test.
#include <gtest/gtest.h>

#include "math/dataio/DataIOErrors.h"
#include "tests/math/dataio/DataIOTestUtil.h"

using namespace AMath::DataIO;
using osmira::test::OpenBytes;

namespace {

// Eight keys, so a matching value line needs eight fields.
const char* kKeys4 =
    "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n";

// Every part brings its own line break, which lets a case replace or shorten a single line of the
// header.
std::string Trc(const std::string& first, const std::string& keys, const std::string& values, const std::string& rest) {
  return first + keys + values + rest;
}

// A marker's name stands over its X column; the two empty fields after it belong to Y and Z.
const std::string kNames = "Frame#\tTime\tKnee\t\t\tHeel Left\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n";
// In the second row the first marker has three empty fields, and the second has a NaN only in X.
const std::string kRows = "1\t0.25\t1\t2\t3\t4\t5\t6\n2\t0.35\t\t\t\tnAn\t1\t2\n";

// The blank line before the rows is optional: MarkerCountComesFromTheNames leaves it out and its
// file opens too.
std::string Valid() {
  return Trc("PathFileType\t4\t(X/Y/Z)\twalk.trc\n", kKeys4, "10\t10\t2\t2\tmm\t10\t1\t2\n", kNames + "\n" + kRows);
}

TEST(TRCCases, ValidFileOpensWithItsParameters) {
  auto r = OpenBytes<c3dreader_trc>(Valid());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  const auto& t = *r->reader;
  EXPECT_EQ(t.version, 4);
  EXPECT_EQ(t.comment, "walk.trc");
  EXPECT_EQ(t.firstFrame, 3);  // 10 × 0.25 = 2.5 rounds away from zero
  // Two frames starting at 3: 3 + 2 - 1.
  EXPECT_EQ(t.lastFrame, 4);
  EXPECT_EQ(t.numPoints, 2);
  EXPECT_EQ(t.pointScale, -1.0f);
  EXPECT_EQ(t.numAnalogChannels, 0);
  const C3DParameter* p = nullptr;
  ASSERT_TRUE(t.FindParameter("TRC_FORMAT", "Comment", p).IsEmpty());
  EXPECT_EQ(p->Entry(0), "walk.trc");
  ASSERT_TRUE(t.FindParameter("TRC_FORMAT", "OrigNumFrames", p).IsEmpty());
  ASSERT_TRUE(t.FindParameter("POINT", "LABELS", p).IsEmpty());
  EXPECT_EQ(p->Entry(1), "Heel Left");
  ASSERT_TRUE(r->reader->ReadAllData(true).IsEmpty());
  const auto& tracks = r->reader->pointTracks;
  EXPECT_EQ(tracks[1].label, "Heel Left");
  EXPECT_EQ(tracks[1].samples[0].z, 6.0f);
  EXPECT_EQ(tracks[0].samples[0].residual, 0.0f);
  EXPECT_EQ(tracks[0].samples[1].residual, -1.0f);  // empty fields
  EXPECT_EQ(tracks[1].samples[1].residual, -1.0f);  // NaN in any case
  // The file gives 1 here, but a NaN in one coordinate makes the whole sample missing and clears
  // the others.
  EXPECT_EQ(tracks[1].samples[1].y, 0.0f);
}

// The error is held as a function and called only when the test runs, so the parameter list, built
// during static initialisation, needs no error object yet.
struct ErrorCase {
  const char* what;
  std::string file;
  const t_ErrVal& (*error)();
};

class TRCErrors : public testing::TestWithParam<ErrorCase> {};

// Some faults show on opening and others only on reading the rows. The test accepts the error from
// either step, but its text must be the expected one.
TEST_P(TRCErrors, Fail) {
  auto r = OpenBytes<c3dreader_trc>(GetParam().file);
  t_ErrVal e = r->error;
  if (e.IsEmpty()) e = r->reader->ReadAllData(false);
  EXPECT_STREQ(e.what(), GetParam().error().what());
}

// The name of a case becomes part of the test name, so it must be unique and made of letters and
// digits only. Most cases change one thing in an otherwise plausible file: FewerRowsThanFrames,
// for example, announces 3 frames while kRows holds 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRCErrors,
    testing::Values(
        ErrorCase{"LowerCaseKey", "pathfiletype\t4\t(X/Y/Z)\tw\n", Err::NotTRC},
        ErrorCase{"TwoAxes", "PathFileType\t4\t(X/Y)\tw\n", Err::TRCUnsupportedFormat},
        ErrorCase{"MisspelledKey",
                  Trc("PathFileType\t4\t(X/Y/Z)\tw\n", "Datarate\tCameraRate\tNumFrames\tNumMarkers\n",
                      "10\t10\t2\t2\n", kNames + kRows),
                  Err::TRCNotCompliant},
        ErrorCase{"Version5KeysAreValues",
                  Trc("PathFileType\t5\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t2\t2\tmm\t10\t1\t2\n", kNames + kRows),
                  Err::TRCNotCompliant},
        ErrorCase{"NameOf100Characters",
                  Trc("PathFileType\t4\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t1\t1\tmm\t10\t1\t1\n",
                      "Frame#\tTime\t" + std::string(100, 'n') + "\n\t\tX1\tY1\tZ1\n1\t0\t1\t2\t3\n"),
                  Err::TRCNotCompliant},
        ErrorCase{"FewerRowsThanFrames",
                  Trc("PathFileType\t4\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t3\t2\tmm\t10\t1\t3\n", kNames + kRows),
                  Err::TRCNotCompliant},
        ErrorCase{"FramesBeyondTheFile",
                  Trc("PathFileType\t4\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t2000000000\t2\tmm\t10\t1\t2\n", kNames + kRows),
                  Err::TRCNotCompliant},
        ErrorCase{"NotANumber",
                  Trc("PathFileType\t4\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t1\t1\tmm\t10\t1\t1\n",
                      "Frame#\tTime\tA\n\t\tX1\tY1\tZ1\n1\t0\t1\tabc\t3\n"),
                  Err::TRCNotCompliant},
        ErrorCase{"Empty", "", Err::FreadFailed}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TRCCases, HeaderVariants) {
  // Version 3 with five keys, values padded, a decimal 010, rows from frame 10 at time 1.0.
  auto v3 = OpenBytes<c3dreader_trc>(Trc("PathFileType\t3\t(X/Y/Z)\tw\n",
                                         "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n",
                                         "100.0\t100\t   010\t1\tmm\n", "Frame#\tTime\tA\n\t\tX1\tY1\tZ1\n") +
                                     "10\t1.0\t1\t2\t3\n" + std::string(9, '\n') + "11\t1.01\t1\t2\t3\n" + [] {
                                       // The rows with values number 1 + 1 + 8 = 10, the frame
                                       // count of the header; nine blank lines stand among them.
                                       std::string rows;
                                       for (int i = 0; i < 8; ++i) rows += "12\t1.02\t1\t2\t3\n";
                                       return rows;
                                     }());
  ASSERT_TRUE(v3->error.IsEmpty()) << v3->error.what();
  // Read as octal, 010 would give 8.
  EXPECT_EQ(v3->reader->numFrames, 10);
  // Derived from rate and time, 100.0 × 1.0, and not from the 10 in the frame column. The last
  // frame is then 100 + 10 - 1.
  EXPECT_EQ(v3->reader->firstFrame, 100);
  EXPECT_EQ(v3->reader->lastFrame, 109);
  EXPECT_EQ(v3->reader->units, "mm");
  const C3DParameter* p = nullptr;
  EXPECT_TRUE(v3->reader->FindParameter("TRC_FORMAT", "Units", p).IsEmpty());
  // A key that the header lacks must not appear as a parameter with some default.
  EXPECT_FALSE(v3->reader->FindParameter("TRC_FORMAT", "OrigDataRate", p).IsEmpty());
  EXPECT_TRUE(v3->reader->ReadAllData(false).IsEmpty());
}

// The row carries nine coordinates, enough for the three names, and the heading line below the
// names stops after X1. Neither that short line nor the 5 in the header may change the count.
TEST(TRCCases, MarkerCountComesFromTheNames) {
  // NumMarkers says 5, three names are given.
  auto r = OpenBytes<c3dreader_trc>(Trc("PathFileType\t4\t(X/Y/Z)\tw\n", kKeys4, "10\t10\t1\t5\tmm\t10\t1\t1\n",
                                        "Frame#\tTime\tA\t\t\tB\t\t\tC\n\t\tX1\n1\t0\t1\t1\t1\t2\t2\t2\t3\t3\t3\n"));
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  EXPECT_EQ(r->reader->numPoints, 3);
  ASSERT_TRUE(r->reader->ReadAllData(false).IsEmpty());
  // The seventh coordinate of the row is the X of the third marker.
  EXPECT_EQ(r->reader->pointTracks[2].samples[0].x, 3.0f);
}

}  // namespace
