// The C3D reader on the real files of the shared data folder, against the
// values other readers' tests state for them and against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "math/dataio/DataIOErrors.h"
#include "tests/math/dataio/DataIOTestUtil.h"

using namespace AMath::DataIO;
using osmira::test::OpenFile;
using osmira::test::RealDataFile;

namespace {

// Returns null only when the data file is absent, so callers turn null into a skip. A failed open
// or read is recorded with EXPECT and the reader is still handed back, which lets the caller's own
// checks run and report as well.
std::unique_ptr<c3dreader> ReadC3D(const std::string& name) {
  const std::string path = RealDataFile("c3d/" + name);
  if (path.empty()) return nullptr;
  t_ErrVal e;
  auto r = OpenFile<c3dreader>(path, &e);
  EXPECT_TRUE(e.IsEmpty()) << name << ": " << e.what();
  t_ErrVal d = r->ReadAllData(false);
  EXPECT_TRUE(d.IsEmpty()) << name << ": " << d.what();
  return r;
}

// Compares two readers that should hold the same recording. ASSERT macros need a void function and
// leave only this helper, so a caller carries on after a fatal mismatch here. The track and
// channel counts are compared first because the loops index b with the positions of a.
void ExpectSameRecord(const c3dreader& a, const c3dreader& b, float tolerance) {
  ASSERT_EQ(a.pointTracks.size(), b.pointTracks.size());
  ASSERT_EQ(a.analogChannels.size(), b.analogChannels.size());
  EXPECT_EQ(a.firstFrame, b.firstFrame);
  EXPECT_EQ(a.lastFrame, b.lastFrame);
  EXPECT_EQ(a.frameRate, b.frameRate);
  EXPECT_EQ(a.numEvents, b.numEvents);
  for (size_t p = 0; p < a.pointTracks.size(); ++p) {
    const auto &ta = a.pointTracks[p], &tb = b.pointTracks[p];
    EXPECT_EQ(ta.label, tb.label);
    // Checked before the frame loop, which uses one index for both tracks.
    ASSERT_EQ(ta.samples.size(), tb.samples.size());
    for (size_t f = 0; f < ta.samples.size(); ++f) {
      const auto &sa = ta.samples[f], &sb = tb.samples[f];
      // Fatal checks stop at the first differing sample, so one wrong scale or offset does not
      // print a failure for every frame. With a tolerance of 0 the values must be equal, and a NaN
      // on either side fails.
      ASSERT_NEAR(sa.x, sb.x, tolerance) << "point " << p << " frame " << f;
      ASSERT_NEAR(sa.y, sb.y, tolerance) << "point " << p << " frame " << f;
      ASSERT_NEAR(sa.z, sb.z, tolerance) << "point " << p << " frame " << f;
      ASSERT_NEAR(sa.residual, sb.residual, tolerance) << "point " << p << " frame " << f;
      ASSERT_EQ(sa.cameraMask, sb.cameraMask) << "point " << p << " frame " << f;
    }
  }
  for (size_t c = 0; c < a.analogChannels.size(); ++c) {
    EXPECT_EQ(a.analogChannels[c].label, b.analogChannels[c].label);
    ASSERT_EQ(a.analogChannels[c].samples.size(), b.analogChannels[c].samples.size());
    for (size_t s = 0; s < a.analogChannels[c].samples.size(); ++s)
      ASSERT_NEAR(a.analogChannels[c].samples[s], b.analogChannels[c].samples[s], tolerance)
          << "channel " << c << " sample " << s;
  }
}

// The parameter is a bare file name; the tests put the c3d/ folder in front of it.
class Eb015 : public testing::TestWithParam<const char*> {};

// All six files hold one recording in different encodings, so a single set of expected values
// serves each of them.
TEST_P(Eb015, GivesTheSampleValues) {
  // Skips here because ReadC3D would return null for an absent file and the next lines dereference
  // the reader.
  SKIP_WITHOUT(RealDataFile(std::string("c3d/") + GetParam()));
  auto r = ReadC3D(GetParam());
  // Fatal, since the fixed indices below reach point 17 and channel 15.
  ASSERT_EQ(r->numPoints, 26);
  ASSERT_EQ(r->numAnalogChannels, 16);
  EXPECT_FLOAT_EQ(r->frameRate, 50.0f);
  // With 16 channels and 4 samples of each per frame, a frame carries 64 analog values.
  EXPECT_EQ(r->analogValuesPerFrame / r->numAnalogChannels, 4);  // 200 Hz
  EXPECT_EQ(r->pointTracks[0].label, "RFT1");
  EXPECT_EQ(r->analogChannels[15].label, "CH16");
  // The coordinates are multiples of the point scale, 1/12: 3005 / 12 = 250.41667, which lies
  // within 1e-4 of 250.4166. The residuals follow the same step, as in 16 / 12 = 1.3333 and 23 /
  // 12 = 1.91667.
  EXPECT_NEAR(r->pointTracks[0].samples[8].x, 250.4166, 1e-4);
  EXPECT_NEAR(r->pointTracks[17].samples[16].x, 285.0, 1e-4);
  EXPECT_NEAR(r->pointTracks[17].samples[16].y, 222.4166, 1e-4);
  EXPECT_NEAR(r->pointTracks[17].samples[16].z, 564.4166, 1e-4);
  EXPECT_NEAR(r->pointTracks[0].samples[0].residual, 1.3333, 1e-4);
  EXPECT_NEAR(r->pointTracks[14].samples[20].residual, 1.91667, 1e-4);
  EXPECT_NEAR(r->analogChannels[0].samples[0], -26.6599, 1e-3);
  EXPECT_NEAR(r->analogChannels[0].samples[1], -25.8, 1e-4);
  ASSERT_EQ(r->numEvents, 3);
  // Labels are the four stored characters, padding included.
  const char* labels[] = {"RIC ", "RHS ", "RTO "};
  const float times[] = {2.72f, 5.40f, 7.32f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->events[size_t(i)].label, labels[i]);
    EXPECT_NEAR(r->events[size_t(i)].time, times[i], 1e-4);
  }
  const C3DParameter* scale = nullptr;
  // Must be fatal, because scale stays null when the lookup fails and is dereferenced next.
  ASSERT_TRUE(r->FindParameter("POINT", "SCALE", scale).IsEmpty());
  // In C3D a negative scale marks samples stored as reals. The suite covers both storage kinds, so
  // only the magnitude is compared.
  EXPECT_NEAR(std::fabs(scale->RealAt(0)), 0.08333, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(AllStorageFormats, Eb015,
                         testing::Values("Eb015pi.c3d", "Eb015pr.c3d", "Eb015si.c3d", "Eb015sr.c3d", "Eb015vi.c3d",
                                         "Eb015vr.c3d"));

TEST(C3DRealFiles, ProcessorTypesGiveIdenticalRecords) {
  // Each pass compares one storage kind across the three processors: "i" reads Eb015pi, Eb015si
  // and Eb015vi, and "r" reads the matching real files.
  for (const char* kind : {"i", "r"}) {
    auto pc = ReadC3D(std::string("Eb015p") + kind + ".c3d");
    if (!pc) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
    EXPECT_EQ(pc->processorType, 84);
    auto mips = ReadC3D(std::string("Eb015s") + kind + ".c3d");
    auto dec = ReadC3D(std::string("Eb015v") + kind + ".c3d");
    EXPECT_EQ(mips->processorType, 86);
    EXPECT_EQ(dec->processorType, 85);
    // Byte order and float layout must not change any value, hence no tolerance at all.
    ExpectSameRecord(*pc, *mips, 0.0f);
    ExpectSameRecord(*pc, *dec, 0.0f);
  }
}

TEST(C3DRealFiles, IntegerAndRealStorageAgree) {
  auto integer = ReadC3D("Eb015pi.c3d");
  if (!integer) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  auto real = ReadC3D("Eb015pr.c3d");
  EXPECT_EQ(integer->realData, 0);
  EXPECT_EQ(real->realData, 1);
  // Integer files store counts that are multiplied by the scale, while real files store the
  // finished number, so the last digits may differ by rounding. Labels, frame range, rate and
  // camera masks must still match exactly.
  ExpectSameRecord(*integer, *real, 1e-4f);
}

TEST(C3DRealFiles, RelocatedSectionsReadAsTheOriginal) {
  auto original = ReadC3D("Eb015pi.c3d");
  if (!original) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  for (const char* name : {"TESTBPI.c3d", "TESTDPI.c3d"}) {
    // ExpectSameRecord prints only point, frame and channel numbers, so the trace adds which file
    // failed.
    SCOPED_TRACE(name);
    auto moved = ReadC3D(name);
    ExpectSameRecord(*original, *moved, 0.0f);
    // ExpectSameRecord does not look at the parameters, so their count is compared here.
    EXPECT_EQ(moved->parameters.size(), original->parameters.size());
  }
}

TEST(C3DRealFiles, ParameterOffsetsAreFollowed) {
  auto r = ReadC3D("badParameterOffset.c3d");
  if (!r) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  EXPECT_EQ(r->numEvents, 0);
  ASSERT_EQ(r->numPoints, 41);
  EXPECT_EQ(r->numAnalogChannels, 0);
  EXPECT_EQ(r->firstFrame, 1);
  EXPECT_EQ(r->lastFrame, 111);
  EXPECT_FLOAT_EQ(r->frameRate, 250.0f);
  EXPECT_EQ(r->pointTracks[0].label, "Point    1");
  EXPECT_EQ(r->pointTracks[40].label, "Point   41");
  EXPECT_NEAR(r->pointTracks[0].samples[0].x, 168.093002, 1e-5);
  EXPECT_NEAR(r->pointTracks[29].samples[10].y, 731.903015, 1e-5);
  // The last point in the last frame: frames 1 to 111 give sample indices 0 to 110. Reaching it
  // shows that the data was read through to its end.
  EXPECT_NEAR(r->pointTracks[40].samples[110].z, 0.0, 1e-5);
}

TEST(C3DRealFiles, ParameterBeyondTheSectionIsRead) {
  auto r = ReadC3D("parameterOverflow.c3d");
  if (!r) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  const C3DParameter* values = nullptr;
  // Only the lookup is checked; the parameter's contents are not compared.
  EXPECT_TRUE(r->FindParameter("ANALYSIS", "VALUES", values).IsEmpty());
}

TEST(C3DRealFiles, MissingDescriptionLengthByteReads) {
  auto r = ReadC3D("mocap36.c3d");
  if (!r) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  const C3DParameter* p = nullptr;
  // A non-empty error means the parameter was not found, so this file must lack analog labels and
  // still read its points.
  EXPECT_FALSE(r->FindParameter("ANALOG", "LABELS", p).IsEmpty());
  EXPECT_TRUE(r->FindParameter("POINT", "DESCRIPTIONS", p).IsEmpty());
  EXPECT_GT(r->numPoints, 0);
  EXPECT_EQ(r->pointTracks.size(), size_t(r->numPoints));
}

TEST(C3DRealFiles, QualisysCounts) {
  auto r = ReadC3D("Qualisys.c3d");
  if (!r) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  EXPECT_EQ(r->numPoints, 55);
  // The sign is kept in this comparison: negative means real storage.
  EXPECT_NEAR(r->pointScale, -0.0762322545, 1e-8);
  EXPECT_FLOAT_EQ(r->frameRate, 200.0f);
  // 69 channels with 10 samples each make 690 values per frame.
  EXPECT_EQ(r->analogValuesPerFrame, 690);
  EXPECT_EQ(r->analogSamplesPerFrame, 10);
  EXPECT_EQ(r->numAnalogChannels, 69);
  EXPECT_EQ(r->numEvents, 0);
  EXPECT_EQ(r->firstFrame, 705);
  EXPECT_EQ(r->lastFrame, 1044);
  EXPECT_EQ(r->groups.size(), 7u);
  // Both end frames count: 1044 - 705 + 1 = 340 frames, and at 10 samples per frame each channel
  // holds 3400.
  EXPECT_EQ(r->pointTracks[0].samples.size(), 340u);
  EXPECT_EQ(r->analogChannels[0].samples.size(), 3400u);
  const C3DParameter* p = nullptr;
  ASSERT_TRUE(r->FindParameter("MANUFACTURER", "COMPANY", p).IsEmpty());
  EXPECT_EQ(p->Entry(0), "Qualisys");
}

TEST(C3DRealFiles, ForcePlatformType3FileReads) {
  auto r = ReadC3D("FP_Type3.c3d");
  if (!r) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)";
  const C3DParameter* type = nullptr;
  ASSERT_TRUE(r->FindParameter("FORCE_PLATFORM", "TYPE", type).IsEmpty());
  ASSERT_EQ(type->ElementCount(), 2u);
  EXPECT_EQ(type->RealAt(0), 3.0f);
  EXPECT_EQ(type->RealAt(1), 3.0f);
  // Every channel must cover the whole frame range, with frames times samples per frame as its
  // length.
  for (const auto& c : r->analogChannels)
    EXPECT_EQ(c.samples.size(), size_t(r->lastFrame - r->firstFrame + 1) * size_t(r->analogSamplesPerFrame));
}

// Opens an existing recording through a link whose folder and file names are Cyrillic, which
// exercises the UTF-8 to UTF-16 conversion in OpenFile without needing such a name in the data
// folder.
TEST(C3DRealFiles, Utf8FileNameOpens) {
  const std::string source = RealDataFile("c3d/shd01.c3d");
  SKIP_WITHOUT(source);
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("osmira_dataio_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Я могу есть стекло");
  const std::filesystem::path link = dir / "Я могу есть стекло" / "оно мне не вредит.c3d";
  std::filesystem::create_symlink(source, link);
  t_ErrVal e;
  auto r = OpenFile<c3dreader>(link.string(), &e);
  ASSERT_TRUE(e.IsEmpty()) << e.what();
  ASSERT_TRUE(r->ReadAllData(false).IsEmpty());
  // Removes the link but not the file it points to. The checks below use only what the reader
  // already holds.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r->numEvents, 0);
  ASSERT_EQ(r->numPoints, 27);
  EXPECT_EQ(r->numAnalogChannels, 6);
  EXPECT_EQ(r->firstFrame, 91);
  EXPECT_EQ(r->lastFrame, 327);
  EXPECT_FLOAT_EQ(r->frameRate, 250.0f);
  // 4 samples per frame at 250 frames per second give 1000 Hz.
  EXPECT_EQ(r->analogValuesPerFrame / r->numAnalogChannels * 250, 1000);
  EXPECT_EQ(r->pointTracks[0].label, "AbcdeFghijk:RASI");
  EXPECT_EQ(r->pointTracks[26].label, "AbcdeFghijk:LFIN");
}

// One broken file, the stage at which it must fail and the error expected there. The error is kept
// as a function and called only inside the test, so no error object is needed while the parameter
// list is being built.
struct ErrorCase {
  const char* file;
  bool atOpen;
  const t_ErrVal& (*error)();
};

class C3DFileErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(C3DFileErrors, GiveTheirError) {
  const std::string path = RealDataFile(std::string("c3d/") + GetParam().file);
  SKIP_WITHOUT(path);
  t_ErrVal e;
  auto r = OpenFile<c3dreader>(path, &e);
  // A file that fails late must first open without error; e is then replaced by the read error, so
  // the final comparison serves both stages.
  if (!GetParam().atOpen) {
    ASSERT_TRUE(e.IsEmpty()) << e.what();
    e = r->ReadAllData(false);
  } else {
    // The reader must also remember the error that Open returned.
    EXPECT_TRUE(r->lastError.IsSameAs(e));
  }
  EXPECT_STREQ(e.what(), GetParam().error().what());
}

INSTANTIATE_TEST_SUITE_P(RealFiles, C3DFileErrors,
                         testing::Values(ErrorCase{"Empty.c3d", true, Err::FreadFailed},
                                         ErrorCase{"Optotrak.c3d", false, Err::DataReadFailed},
                                         ErrorCase{"bad_parameter_section.c3d", true, Err::ParameterOverlapsData}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "Empty.c3d" becomes "Empty_c3d".
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
