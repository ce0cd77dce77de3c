// The C3D reader on small files made by the test: number conversions, the
// header, the parameter section, names, and the samples.
#include <gtest/gtest.h>

#include <limits>

#include "math/dataio/DataIOErrors.h"
#include "tests/math/dataio/C3DFileBuilder.h"
#include "tests/math/dataio/DataIOTestUtil.h"

using namespace AMath::DataIO;
using osmira::test::C3DFileBuilder;
using osmira::test::Int16s;
using osmira::test::OpenBytes;
using osmira::test::Reals;

namespace {

// Numbers from 1: "P1", "P2" and so on. Labels reach the reader padded to their width, which is
// why tests expect "P2  ".
std::vector<std::string> Names(const char* prefix, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(prefix + std::to_string(i + 1));
  return names;
}

/// POINT (id -1) with LABELS for the points, ANALOG (id -2) with LABELS for the channels.
C3DFileBuilder Basic(int points, int channels, int samples, int frames, float scale) {
  // Frames run from 1 to the given count at rate 100. The sign of scale selects the sample format:
  // positive for 16-bit integers, negative for reals. The analog word takes the values of a whole
  // frame, so 2 channels with 2 samples are stored as 4.
  C3DFileBuilder b;
  b.SetLayout(points, channels * samples, samples, 1, frames, scale, 100.0f);
  b.AddGroup("POINT", -1);
  b.AddStrings(1, "LABELS", Names("P", points), 4);
  // Without channels there is no ANALOG group at all, which the case AnalogWithoutGroup relies on.
  if (channels > 0) {
    b.AddGroup("ANALOG", -2);
    b.AddStrings(2, "LABELS", Names("A", channels), 4);
  }
  return b;
}

TEST(C3DConversions, ProcessorTypes) {
  struct Case {
    uint8_t type;
    std::vector<uint8_t> bytes;
    float expected;
  } cases[] = {{85, {0x80, 0x40, 0, 0}, 1.0f},
               {85, {0, 0, 0, 0}, 0.0f},
               {86, {0x3F, 0x80, 0, 0}, 1.0f},
               {84, {0, 0, 0x80, 0x3F}, 1.0f}};
  // The three processor types store 1.0 differently: type 84 is the host's own little-endian form,
  // type 86 has the bytes reversed, and type 85 swaps the 16-bit halves and has an exponent that
  // makes the swapped bits read as 4.0, so a division by 4 is needed too.
  for (const Case& c : cases) {
    float v;
    std::memcpy(&v, c.bytes.data(), 4);
    EXPECT_TRUE(c3dreader::ConvertReals(&v, 1, c.type).IsEmpty());
    EXPECT_EQ(v, c.expected) << int(c.type);
  }
  c3dreader r;
  int16_t i;
  // Big-endian 256; left unconverted, a little-endian host would read 1.
  const uint8_t mips[] = {0x01, 0x00};
  std::memcpy(&i, mips, 2);
  EXPECT_TRUE(r.ConvertIntegers(&i, 1, 86).IsEmpty());
  EXPECT_EQ(i, 256);
  EXPECT_STREQ(r.ConvertIntegers(&i, 1, 87).what(), Err::UndefinedType().what());
}

// Both members are function pointers, which lambdas without captures convert to. The file is thus
// built when its test runs, not while the table is initialised, and the expected error is looked
// up at that time as well.
struct OpenErrorCase {
  const char* what;
  std::string (*file)();
  const t_ErrVal& (*error)();
};

const OpenErrorCase kOpenErrors[] = {
    {"NotC3D",
     [] {
       std::string f = Basic(1, 0, 0, 1, 1.0f).Build();
       // The second header byte marks a C3D file and must be 0x50, as Build writes it.
       f[1] = 0x51;
       return f;
     },
     Err::NotC3D},
    {"ProcessorType87",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       b.SetProcessor(87);
       return b.Build();
     },
     Err::UndefinedType},
    {"ParameterType3",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       b.AddRaw(1, "ODD", 3, {}, "abc");
       return b.Build();
     },
     Err::UndefinedType},
    {"NineteenEvents",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       // One more than the 18 events that HeaderWordsAreUnsignedAndEventsRead expects to be
       // accepted.
       b.SetWord(151, 19);
       return b.Build();
     },
     Err::BadEventCount},
    {"DimensionsBeyondTheFile",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       // The product of the dimensions, 255 to the tenth power, does not fit in 64 bits, so a size
       // computed by plain multiplication would wrap. The record carries no data for them.
       b.AddRaw(1, "HUGE", 4, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, "");
       return b.Build();
     },
     Err::FreadFailed},
    {"GroupIdsRepeat",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       b.AddGroup("OTHER", -1);
       return b.Build();
     },
     Err::GroupIdsNotUnique},
    {"NoPointLabels",
     [] {
       C3DFileBuilder b;
       b.SetLayout(2, 0, 0, 1, 1, 1.0f, 100.0f);
       b.AddGroup("POINT", -1);
       // A second label block does not stand in for the first: LABELS itself has to exist.
       b.AddStrings(1, "LABELS2", {"A", "B"}, 2);
       return b.Build();
     },
     Err::ParameterNotFound},
    {"AnalogWithoutGroup",
     [] {
       C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
       // Declares two analog values per frame after Basic has left out the ANALOG group.
       b.SetLayout(1, 2, 1, 1, 1, 1.0f, 100.0f);
       return b.Build();
     },
     Err::GroupNotFound},
    {"ParameterRunsIntoData",
     [] {
       // The labels record runs from block 2 into block 3, where the data start.
       C3DFileBuilder b = Basic(200, 0, 0, 1, 1.0f);
       // 200 labels of 4 characters take 800 bytes, so the section fills two blocks and Build
       // would put the data at block 4. Setting word 9 makes Build leave it alone.
       b.SetWord(9, 3);
       return b.Build();
     },
     Err::ParameterOverlapsData},
};

class C3DOpenErrors : public testing::TestWithParam<OpenErrorCase> {};

TEST_P(C3DOpenErrors, Fail) {
  auto r = OpenBytes<c3dreader>(GetParam().file());
  EXPECT_STREQ(r->error.what(), GetParam().error().what());
  // The error returned by Open must also be kept in the reader.
  EXPECT_TRUE(r->reader->lastError.IsSameAs(r->error));
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, C3DOpenErrors, testing::ValuesIn(kOpenErrors),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(C3DOpen, SecondOpenIsRefusedAlsoAfterAFailure) {
  std::string f = Basic(1, 0, 0, 1, 1.0f).Build();
  // Spoils the marker byte so that the first Open fails. The second must then report the earlier
  // attempt, not the missing path: a reader is used for one file, even after a failure.
  f[1] = 0;
  auto r = OpenBytes<c3dreader>(f);
  EXPECT_FALSE(r->error.IsEmpty());
  EXPECT_STREQ(r->reader->Open(u"/nonexistent.c3d").what(), Err::FileAlreadyOpened().what());
  c3dreader fresh;
  EXPECT_STREQ(fresh.Open(u"/nonexistent/file.c3d").what(), Err::OpenFailed().what());
  c3dreader_trc trc;
  EXPECT_STREQ(trc.Open(u"/nonexistent/file.trc").what(), Err::OpenFailed().what());
}

TEST(C3DOpen, HeaderWordsAreUnsignedAndEventsRead) {
  C3DFileBuilder b = Basic(0, 0, 0, 1, 1.0f);
  // Read as signed, 0xFFFF would be -1. First and last are equal, so the file still declares a
  // single frame.
  b.SetWord(4, 0xFFFF);
  b.SetWord(5, 0xFFFF);
  b.SetWord(151, 18);
  b.SetReal(304, 1.5f);
  // With 0 in byte 376 and 1 in byte 377, event 0 is expected to be displayed and event 1 not.
  b.SetByte(376, 0);
  b.SetByte(377, 1);
  b.SetByte(396, 'H'), b.SetByte(397, 'S');
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  EXPECT_EQ(r->reader->firstFrame, 65535);
  ASSERT_EQ(r->reader->numEvents, 18);
  EXPECT_EQ(r->reader->events[0].time, 1.5f);
  EXPECT_EQ(r->reader->events[0].label, "HS");
  EXPECT_EQ(r->reader->events[0].displayOn, 1);
  EXPECT_EQ(r->reader->events[1].displayOn, 0);
  EXPECT_EQ(r->reader->pointLabelParameters.size(), 0u);
}

TEST(C3DOpen, ParameterSectionFarAwayIsFound) {
  // A first header byte of 128 or more is an unsigned block number.
  C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
  // 130 is 0x82, which a signed char would turn into -126. The section then starts at byte 129 *
  // 512 = 66048, with the data after it.
  b.SetParameterBlock(130);
  b.SetData(Int16s({1, 2, 3, 0}));
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  ASSERT_TRUE(r->reader->ReadAllData(true).IsEmpty());
  EXPECT_EQ(r->reader->pointTracks[0].samples[0].z, 3.0f);
}

TEST(C3DOpen, RecordsAreReadAtTheirOffsets) {
  C3DFileBuilder b;
  b.SetLayout(1, 0, 0, 1, 1, 1.0f, 100.0f);
  b.AddGroup("POINT", -1, "points");
  // The gaps hold filler bytes, so a reader that went on right after a record's contents, instead
  // of following its offset word, would take filler for the next record.
  b.AddGap(7);
  b.AddStrings(1, "LABELS", {"KNEE"}, 4);
  b.AddGap(3);
  b.AddIntegers(1, "USED", {1});
  b.SetLastOffset(-5);  // ends the section after this record
  b.AddIntegers(1, "NEVER", {1});
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  // USED itself is still read, as its offset word is only used to find the next record; NEVER is
  // not reached.
  ASSERT_EQ(r->reader->parameters.size(), 2u);
  EXPECT_EQ(r->reader->groups[0].description.value_or(""), "points");
  EXPECT_EQ(r->reader->parameters[0].Entry(0), "KNEE");
  EXPECT_EQ(r->reader->parameters[1].integers, std::vector<int16_t>{1});
}

TEST(C3DOpen, DuplicateNamesGetNumberedSuffixes) {
  C3DFileBuilder b = Basic(1, 0, 0, 1, 1.0f);
  b.AddGroup("A", -3);
  b.AddGroup("A", -4);
  b.AddGroup("A", -5);
  b.AddIntegers(3, "X", {1});
  b.AddIntegers(4, "X", {1});  // another group: no duplicate
  b.AddIntegers(3, "X", {2});
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  const auto& rd = *r->reader;
  EXPECT_EQ(rd.groups[1].name, "A");
  // One counter runs through the file, groups first and then parameters: the groups take 1 and 2,
  // so the repeated X gets 3. The first holder of a name keeps it.
  EXPECT_EQ(rd.groups[2].name, "A_DUPLICATE_ERR1");
  EXPECT_EQ(rd.groups[3].name, "A_DUPLICATE_ERR2");
  EXPECT_EQ(rd.parameters[1].name, "X");
  EXPECT_EQ(rd.parameters[2].name, "X");
  EXPECT_EQ(rd.parameters[3].name, "X_DUPLICATE_ERR3");
  // One warning per renamed entry, not one per kind.
  ASSERT_EQ(rd.warnings.size(), 3u);
  EXPECT_TRUE(rd.warnings[0].IsSameAs(Err::GroupNamesRenamed()));
  EXPECT_TRUE(rd.warnings[2].IsSameAs(Err::ParameterNamesRenamed()));
  const C3DParameter* p = nullptr;
  // Names are matched with case, so "point" does not find POINT.
  EXPECT_STREQ(rd.FindParameter("point", "LABELS", p).what(), Err::GroupNotFound().what());
  EXPECT_STREQ(rd.FindParameter("POINT", "NONE", p).what(), Err::ParameterNotFound().what());
}

TEST(C3DData, IntegerSamples) {
  C3DFileBuilder b = Basic(2, 0, 0, 1, 0.1f);
  // A point takes four words: x, y, z and one that packs the camera mask in its high byte and the
  // residual in its low byte. 0x0305 gives mask 3 and residual 5 * 0.1 = 0.5. The last word,
  // 0xFF05, is negative as a signed number and marks the point invalid.
  b.SetData(Int16s({1000, -20, 0, 0x0305, 5, 6, 7, int16_t(0xFF05)}));
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  ASSERT_TRUE(r->reader->ReadAllData(true).IsEmpty());
  const auto& s0 = r->reader->pointTracks[0].samples[0];
  EXPECT_FLOAT_EQ(s0.x, 100.0f);
  EXPECT_FLOAT_EQ(s0.y, -2.0f);
  EXPECT_EQ(s0.cameraMask, 3);
  EXPECT_FLOAT_EQ(s0.residual, 0.5f);
  const auto& s1 = r->reader->pointTracks[1].samples[0];
  EXPECT_EQ(s1.cameraMask, 0);
  EXPECT_EQ(s1.residual, -1.0f);
  // An invalid point still has its coordinates scaled: 5 * 0.1 = 0.5.
  EXPECT_FLOAT_EQ(s1.x, 0.5f);
  EXPECT_EQ(r->reader->pointTracks[1].label, "P2  ");  // blanks kept
}

TEST(C3DData, RealSamples) {
  C3DFileBuilder b = Basic(2, 0, 0, 1, -0.1f);
  // The fourth real holds the same packed word as a number: 773 = 3 * 256 + 5. With a negative
  // scale the coordinates are taken as they are, and just the residual is multiplied by the
  // scale's magnitude, 0.1.
  b.SetData(Reals({1.5f, 2.5f, 3.5f, 773.0f, 1, 2, 3, -1.0f}));
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->reader->ReadAllData(false).IsEmpty());
  const auto& s0 = r->reader->pointTracks[0].samples[0];
  EXPECT_EQ(s0.z, 3.5f);
  EXPECT_EQ(s0.cameraMask, 3);
  EXPECT_FLOAT_EQ(s0.residual, 0.5f);
  EXPECT_EQ(r->reader->pointTracks[1].samples[0].residual, -1.0f);
}

// A NaN point scale, or a NaN or infinite coordinate of a point that is not
// marked invalid (negative residual), is named in one warning: the scale, or
// the first such frame and point. Invalid points may hold anything.
TEST(C3DData, NonFiniteScaleOrCoordinatesAreWarnedOfOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float scale;
    std::vector<float> reals;  // 2 points x 2 frames, for a real (negative) scale
    std::string warning;
  };
  const Case cases[] = {
      {"finite", -0.1f, {1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, 5, 6, 0}, ""},
      {"invalid point holds NaN", -0.1f, {1, 2, 3, 0, nan, nan, nan, -1, 1, 2, 3, 0, 4, 5, 6, 0}, ""},
      {"NaN in frame 2",
       -0.1f,
       {1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, nan, 6, 0},
       "Frame 2, point 'P2  ': a coordinate is not a finite number, and the point is not marked invalid."},
      {"infinity first",
       -0.1f,
       {inf, 2, 3, 0, 4, 5, 6, 0, 1, 2, nan, 0, 4, 5, 6, 0},
       "Frame 1, point 'P1  ': a coordinate is not a finite number, and the point is not marked invalid."},
      {"NaN scale",
       nan,
       {},
       "The point scale (POINT:SCALE) of the file is not a finite number: no marker position is."},
  };
  for (const Case& c : cases) {
    C3DFileBuilder b = Basic(2, 0, 0, 2, c.scale);
    // NaN is not less than zero, so a file with that scale does not count as real and is given
    // integer samples.
    b.SetData(c.reals.empty() ? Int16s({1, 2, 3, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, 5, 6, 0}) : Reals(c.reals));
    auto r = OpenBytes<c3dreader>(b.Build());
    // Such values do not make the read fail; they are reported afterwards through the warning
    // text. In the "infinity first" case, frame 2 holds a NaN as well, but the message names just
    // the earlier frame.
    ASSERT_TRUE(r->reader->ReadAllData(false).IsEmpty()) << c.what;
    EXPECT_EQ(r->reader->NonFiniteDataWarning(), c.warning) << c.what;
  }
}

TEST(C3DData, ZeroScaleAndShortDataFail) {
  auto zero = OpenBytes<c3dreader>(Basic(1, 0, 0, 1, 0.0f).Build());
  EXPECT_STREQ(zero->reader->ReadAllData(false).what(), Err::ZeroScale().what());
  // The labels are in place although the read failed, so they are assigned before the scale is
  // checked.
  EXPECT_EQ(zero->reader->pointTracks[0].label, "P1  ");
  // 65535 frames declared, one present: refused before the samples are sized.
  C3DFileBuilder b = Basic(1, 0, 0, 65535, 1.0f);
  // Four words make 8 bytes, while 65535 frames would need 524280.
  b.SetData(Int16s({1, 2, 3, 0}));
  auto shortData = OpenBytes<c3dreader>(b.Build());
  EXPECT_STREQ(shortData->reader->ReadAllData(false).what(), Err::DataReadFailed().what());
  EXPECT_TRUE(shortData->reader->pointTracks[0].samples.empty());
}

TEST(C3DData, AnalogCalibration) {
  C3DFileBuilder b = Basic(0, 2, 2, 1, 1.0f);
  b.AddIntegers(2, "OFFSET", {2048, 0});
  b.AddReals(2, "SCALE", {0.5f, 1.0f});
  b.AddReals(2, "GEN_SCALE", {2.0f});
  // Samples are interleaved by channel: 3048 and 2048 belong to the first, 1 and -1 to the second.
  // A value becomes (raw - OFFSET) * SCALE * GEN_SCALE, so (3048 - 2048) * 0.5 * 2 = 1000 and -1 *
  // 1 * 2 = -2.
  b.SetData(Int16s({3048, 1, 2048, -1}));
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->reader->ReadAllData(false).IsEmpty());
  const auto& a = r->reader->analogChannels;
  EXPECT_EQ(r->reader->analogUnsigned, 0);
  EXPECT_EQ(a[0].samples, (std::vector<float>{1000.0f, 0.0f}));
  EXPECT_EQ(a[1].samples, (std::vector<float>{2.0f, -2.0f}));
  EXPECT_EQ(a[1].label, "A2  ");
}

TEST(C3DData, UnsignedFormatIsKnownAtOpen) {
  C3DFileBuilder b = Basic(0, 1, 1, 1, 1.0f);
  b.AddStrings(2, "FORMAT", {"UNSIGNED"}, 8);
  // The bits 0xFFFF, which give 65535 when read as unsigned.
  b.SetData(Int16s({-1}));
  auto r = OpenBytes<c3dreader>(b.Build());
  // Checked before any data is read, since callers may ask for the format right after opening.
  EXPECT_EQ(r->reader->analogUnsigned, 1);
  ASSERT_TRUE(r->reader->ReadAllData(false).IsEmpty());
  EXPECT_EQ(r->reader->analogChannels[0].samples[0], 65535.0f);
  // A real file without FORMAT counts as unsigned, an integer one as signed.
  EXPECT_EQ(OpenBytes<c3dreader>(Basic(0, 1, 1, 1, -1.0f).Build())->reader->analogUnsigned, 1);
  EXPECT_EQ(OpenBytes<c3dreader>(Basic(0, 1, 1, 1, 1.0f).Build())->reader->analogUnsigned, 0);
}

TEST(C3DData, ChannelsWithoutLabelsOrCalibrationTakeOffsetZeroScaleOne) {
  C3DFileBuilder b;
  b.SetLayout(0, 3, 1, 1, 1, 1.0f, 100.0f);
  b.AddGroup("ANALOG", -2);
  b.AddStrings(2, "LABELS", {"A"}, 2);
  b.AddIntegers(2, "OFFSET", {});      // too short for its block
  b.AddRaw(2, "SCALE", -1, {1}, "x");  // character data
  b.SetData(Int16s({5, 6, 7}));
  auto r = OpenBytes<c3dreader>(b.Build());
  // Open accepts character data in SCALE; the error appears when the calibration is needed, in
  // ReadAllData.
  ASSERT_TRUE(r->error.IsEmpty());
  EXPECT_STREQ(r->reader->ReadAllData(false).what(), Err::CharForNumeric().what());
  C3DFileBuilder ok;
  ok.SetLayout(0, 3, 1, 1, 1, 1.0f, 100.0f);
  ok.AddGroup("ANALOG", -2);
  ok.AddStrings(2, "LABELS", {"A"}, 2);
  // The same file without the bad SCALE: an empty OFFSET is no error and counts as 0 for the three
  // channels.
  ok.AddIntegers(2, "OFFSET", {});
  ok.SetData(Int16s({5, 6, 7}));
  auto r2 = OpenBytes<c3dreader>(ok.Build());
  ASSERT_TRUE(r2->reader->ReadAllData(false).IsEmpty());
  const auto& a = r2->reader->analogChannels;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].samples[0], 5.0f);
  EXPECT_EQ(a[2].samples[0], 7.0f);
  // A channel beyond the label list gets an empty label instead of making the read fail.
  EXPECT_EQ(a[2].label, "");
}

TEST(C3DData, LabelBlocksBeyond255) {
  C3DFileBuilder b;
  b.SetLayout(300, 20, 1, 1, 1, 1.0f, 100.0f);
  b.AddGroup("POINT", -1);
  std::vector<std::string> names = Names("P", 300);
  // A dimension is a single byte, so one parameter can hold at most 255 labels and the remaining
  // 45 go to LABELS2.
  b.AddStrings(1, "LABELS", {names.begin(), names.begin() + 255}, 4);
  b.AddStrings(1, "LABELS2", {names.begin() + 255, names.end()}, 4);
  b.AddGroup("ANALOG", -2);
  // The second block starts where the first one ends, here after 16 labels and not after 255.
  // OFFSET2 and SCALE2 go with LABELS2 in the same way, so they apply from channel 16 on.
  b.AddStrings(2, "LABELS", Names("A", 16), 4);
  b.AddStrings(2, "LABELS2", Names("B", 4), 4);
  b.AddReals(2, "OFFSET2", {1, 1, 1, 1});
  b.AddReals(2, "SCALE2", {3, 3, 3, 3});
  std::vector<int16_t> data(300 * 4 + 20, 2);
  b.SetData(Int16s(data));
  auto r = OpenBytes<c3dreader>(b.Build());
  ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
  ASSERT_TRUE(r->reader->ReadAllData(true).IsEmpty());
  EXPECT_EQ(r->reader->pointTracks[255].label, "P256");
  EXPECT_EQ(r->reader->pointTracks[254].label, "P255");
  EXPECT_EQ(r->reader->pointTracks[299].label, "P300");
  EXPECT_EQ(r->reader->analogChannels[16].label, "B1  ");
  // The raw samples are all 2, so channel 16 gives (2 - 1) * 3 = 3, while channel 15 has no
  // calibration and stays at 2.
  EXPECT_EQ(r->reader->analogChannels[16].samples[0], 3.0f);
  EXPECT_EQ(r->reader->analogChannels[15].samples[0], 2.0f);
}

// Thousands of frames, integer and real: the data section is decoded a
// block of frames at a time and ends in a partial block, and every sample
// must still land in its own track or channel at its own frame.
TEST(C3DData, ManyFramesKeepEverySampleInPlace) {
  constexpr int kPoints = 3, kChannels = 3, kSamples = 2, kFrames = 5001;
  const int16_t offsets[kChannels] = {1, 2, 3};
  const float scales[kChannels] = {1.0f, 2.0f, 0.5f};
  // Runs from -7000 to 8004, so it fits 16 bits, and neighbouring channels, samples and frames
  // differ, so a misplaced sample shows.
  auto analog = [](int f, int s, int c) { return 3 * f + 2 * s + c - 7000; };
  auto invalid = [](int f) { return f % 7 == 3; };
  for (const bool real : {false, true}) {
    SCOPED_TRACE(real ? "real" : "integer");
    C3DFileBuilder b = Basic(kPoints, kChannels, kSamples, kFrames, real ? -0.5f : 0.5f);
    b.AddIntegers(2, "OFFSET", {offsets, offsets + kChannels});
    b.AddReals(2, "SCALE", {scales, scales + kChannels});
    std::vector<int16_t> ints;
    std::vector<float> reals;
    auto put = [&](int v) { real ? reals.push_back(float(v)) : ints.push_back(int16_t(v)); };
    for (int f = 0; f < kFrames; ++f) {
      for (int p = 0; p < kPoints; ++p) {
        put(f + p), put(-f), put(2 * p);
        // Below 200 the low byte cannot spill into the mask: point 0 in frame 205 stores 256 + 5,
        // which reads as mask 1 and residual 5 * 0.5 = 2.5. In the real file the invalid word is
        // stored as the number -251.
        put(invalid(f) ? int16_t(0xFF05) : (p + 1) << 8 | f % 200);
      }
      for (int s = 0; s < kSamples; ++s)
        for (int c = 0; c < kChannels; ++c) put(analog(f, s, c));
    }
    b.SetData(real ? Reals(reals) : Int16s(ints));
    auto r = OpenBytes<c3dreader>(b.Build());
    ASSERT_TRUE(r->error.IsEmpty()) << r->error.what();
    ASSERT_TRUE(r->reader->ReadAllData(true).IsEmpty());
    // Only integer coordinates are scaled. The factors here are powers of two and the values are
    // small, so the products are exact in float and can be compared with ==.
    const float xScale = real ? 1.0f : 0.5f;
    int wrong = 0;
    for (int p = 0; p < kPoints; ++p) {
      const auto& samples = r->reader->pointTracks[size_t(p)].samples;
      ASSERT_EQ(samples.size(), size_t(kFrames));
      for (int f = 0; f < kFrames; ++f) {
        const C3DPointSample& s = samples[size_t(f)];
        const bool ok = s.x == float(f + p) * xScale && s.y == float(-f) * xScale && s.z == float(2 * p) * xScale &&
                        (invalid(f) ? s.cameraMask == 0 && s.residual == -1.0f
                                    : s.cameraMask == p + 1 && s.residual == float(f % 200) * 0.5f);
        // wrong++ runs just for bad samples, so all of them are counted but only the first is
        // printed; a total failure would otherwise print thousands of lines.
        if (!ok && wrong++ == 0) ADD_FAILURE() << "point " << p << " frame " << f;
      }
    }
    for (int c = 0; c < kChannels; ++c) {
      const auto& samples = r->reader->analogChannels[size_t(c)].samples;
      ASSERT_EQ(samples.size(), size_t(kFrames * kSamples));
      for (int f = 0; f < kFrames; ++f)
        for (int s = 0; s < kSamples; ++s) {
          const float expected = float(analog(f, s, c) - offsets[c]) * scales[c];
          // A channel's samples lie one after another across frames: sample 1 of frame 3 is at 3 *
          // 2 + 1 = 7.
          if (samples[size_t(f * kSamples + s)] != expected && wrong++ == 0)
            ADD_FAILURE() << "channel " << c << " frame " << f << " sample " << s;
        }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(C3DData, RepeatedLabelsFailTheCheck) {
  C3DFileBuilder b;
  b.SetLayout(2, 0, 0, 1, 1, 1.0f, 100.0f);
  b.AddGroup("POINT", -1);
  b.AddStrings(1, "LABELS", {"K", "K"}, 1);
  // Two complete points, so the read cannot fail for lack of data. Passing true to ReadAllData
  // asks for the check that labels are unique.
  b.SetData(Int16s({0, 0, 0, 0, 0, 0, 0, 0}));
  auto r = OpenBytes<c3dreader>(b.Build());
  EXPECT_STREQ(r->reader->ReadAllData(true).what(), Err::PointLabelsNotUnique().what());
}

}  // namespace
