// The readers against the summaries that independent Python readers
// (tests/math/c3d_reference.py, trc_reference.py) wrote of every real file:
// integers must agree exactly, reals to rounding of the sums.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/math/dataio/DataIOTestUtil.h"
#include "tests/support/TestPaths.h"

using namespace AMath::DataIO;
using osmira::test::OpenFile;
using osmira::test::RealDataFile;

namespace {

// 17 significant digits bring any double back unchanged, so printing adds no error to the
// comparison. The longest result, sign, point and exponent included, is about 24 characters.
std::string Num(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Lines are later compared by position, so the order here, all groups and then all parameters, is
// part of the summary's format.
void AddParameters(const c3dreader& r, std::vector<std::string>& out) {
  for (const C3DGroup& g : r.groups) out.push_back("group " + std::to_string(g.id) + " " + g.name);
  for (const C3DParameter& p : r.parameters) {
    std::string dims;
    // Dimensions 4 and 30 give "4x30". A parameter without dimensions prints "-" instead, which
    // keeps the number of tokens the same.
    for (size_t i = 0; i < p.dimensions.size(); ++i) dims += (i ? "x" : "") + std::to_string(p.dimensions[i]);
    double total = 0;
    long long bytes = 0;
    // Text parameters are represented by the sum of their unsigned bytes, printed as an integer;
    // the others by the sum of their values.
    for (uint8_t b : p.bytes) bytes += b;
    for (int16_t v : p.integers) total += v;
    for (float v : p.reals) total += v;
    out.push_back("param " + std::to_string(p.group) + " " + std::to_string(p.type) + " " +
                  (dims.empty() ? "-" : dims) + " " + (p.HasCharData() ? std::to_string(bytes) : Num(total)) + " " +
                  p.name);
  }
}

void AddSamples(const c3dreader& r, std::vector<std::string>& out) {
  for (size_t i = 0; i < r.pointTracks.size(); ++i) {
    const auto& t = r.pointTracks[i].samples;
    double sums[4] = {0, 0, 0, 0};
    int invalid = 0;
    // A residual of exactly -1 marks an invalid sample. Such samples are counted and still enter
    // the sums.
    for (const auto& s : t)
      sums[0] += s.x, sums[1] += s.y, sums[2] += s.z, sums[3] += s.residual, invalid += s.residual == -1.0f;
    // The label goes last, behind a '|', because it may hold blanks that would otherwise split
    // into extra tokens.
    out.push_back("point " + std::to_string(i) + " " + std::to_string(t.size()) + " " + Num(sums[0]) + " " +
                  Num(sums[1]) + " " + Num(sums[2]) + " " + Num(sums[3]) + " " + std::to_string(invalid) + "|" +
                  r.pointTracks[i].label);
    // First, middle and last sample: 5 samples give 0, 2 and 4, while 2 samples give 0 and 1,
    // since the set drops the duplicate. For an empty track size() - 1 wraps to the largest
    // size_t, and the bounds check below rejects that as well as 0.
    std::set<size_t> spots = {0, t.size() / 2, t.size() - 1};
    for (size_t f : spots)
      if (f < t.size())
        out.push_back("spot " + std::to_string(i) + " " + std::to_string(f) + " " + Num(t[f].x) + " " + Num(t[f].y) +
                      " " + Num(t[f].z) + " " + Num(t[f].residual) + " " + std::to_string(t[f].cameraMask));
  }
  for (size_t c = 0; c < r.analogChannels.size(); ++c) {
    const auto& a = r.analogChannels[c].samples;
    double sum = 0;
    for (float v : a) sum += v;
    out.push_back("analog " + std::to_string(c) + " " + std::to_string(a.size()) + " " + Num(sum) + "|" +
                  r.analogChannels[c].label);
    // The same choice of samples as for the points, with the same bounds check for an empty
    // channel.
    std::set<size_t> spots = {0, a.size() / 2, a.size() - 1};
    for (size_t s : spots)
      if (s < a.size()) out.push_back("aspot " + std::to_string(c) + " " + std::to_string(s) + " " + Num(a[s]));
  }
}

// A file that fails to open or read yields a shorter summary ending in an error line, so the
// expected summary can also record a failure and its text.
std::vector<std::string> SummariseC3D(const std::string& path, const std::string& name) {
  std::vector<std::string> out = {"file " + name};
  t_ErrVal e;
  auto r = OpenFile<c3dreader>(path, &e);
  if (!e.IsEmpty()) return out.push_back(std::string("error open ") + e.what()), out;
  out.push_back("header " + std::to_string(r->numPoints) + " " + std::to_string(r->analogValuesPerFrame) + " " +
                std::to_string(r->firstFrame) + " " + std::to_string(r->lastFrame) + " " + Num(r->pointScale) + " " +
                std::to_string(r->dataStartBlock) + " " + std::to_string(r->analogSamplesPerFrame) + " " +
                Num(r->frameRate) + " " + std::to_string(r->numEvents) + " " + std::to_string(r->processorType));
  AddParameters(*r, out);
  // Kept from before the samples are read: reading them must not change the sign convention found
  // on opening. The check below does not end the summary when it fails.
  const int unsignedAtOpen = r->analogUnsigned;
  if (t_ErrVal d = r->ReadAllData(false); !d.IsEmpty())
    return out.push_back(std::string("error data ") + d.what()), out;
  EXPECT_EQ(unsignedAtOpen, r->analogUnsigned) << name;
  out.push_back("unsigned " + std::to_string(r->analogUnsigned));
  AddSamples(*r, out);
  return out;
}

// Opening and reading share one kind of error line here, without naming the stage as the C3D
// summary does.
std::vector<std::string> SummariseTRC(const std::string& path, const std::string& name) {
  std::vector<std::string> out = {"file " + name};
  t_ErrVal e;
  auto r = OpenFile<c3dreader_trc>(path, &e);
  // The reader is used only when opening succeeded; a failure of either step ends up in e.
  if (e.IsEmpty()) e = r->ReadAllData(false);
  if (!e.IsEmpty()) return out.push_back(std::string("error ") + e.what()), out;
  out.push_back("header " + std::to_string(r->numPoints) + " " + std::to_string(r->numFrames) + " " +
                Num(r->frameRate) + " " + std::to_string(r->firstFrame));
  for (size_t m = 0; m < r->pointTracks.size(); ++m) {
    const auto& t = r->pointTracks[m].samples;
    double sums[3] = {0, 0, 0};
    int missing = 0;
    for (const auto& s : t) sums[0] += s.x, sums[1] += s.y, sums[2] += s.z, missing += s.residual == -1.0f;
    out.push_back("marker " + std::to_string(m) + " " + Num(sums[0]) + " " + Num(sums[1]) + " " + Num(sums[2]) + " " +
                  std::to_string(missing) + "|" + r->pointTracks[m].label);
    // The same three spots as for C3D points, without residual and camera mask.
    for (size_t f : std::set<size_t>{0, t.size() / 2, t.size() - 1})
      if (f < t.size())
        out.push_back("spot " + std::to_string(m) + " " + std::to_string(f) + " " + Num(t[f].x) + " " + Num(t[f].y) +
                      " " + Num(t[f].z));
  }
  return out;
}

// A lone "-" passes too, so the mark for missing dimensions is compared as text.
bool IsInteger(const std::string& token) {
  return !token.empty() && token.find_first_not_of("-0123456789") == std::string::npos;
}

/// Lines agree when their texts after '|' are equal, their integer tokens
/// equal and their real tokens within a relative 1e-9.
void ExpectSameLine(const std::string& expected, const std::string& actual) {
  // Without a '|' this is npos, and substr(0, npos) below takes the whole line.
  const size_t bar = expected.find('|');
  ASSERT_EQ(bar == std::string::npos, actual.find('|') == std::string::npos) << expected << "\n" << actual;
  if (bar != std::string::npos) {
    ASSERT_EQ(expected.substr(bar), actual.substr(actual.find('|'))) << expected;
  }
  std::istringstream a(expected.substr(0, bar)), b(actual.substr(0, actual.find('|')));
  std::vector<std::string> ta, tb;
  for (std::string t; a >> t;) ta.push_back(t);
  for (std::string t; b >> t;) tb.push_back(t);
  // Parameter and group names may hold blanks: they end the line.
  ASSERT_EQ(ta.size(), tb.size()) << expected << "\n" << actual;
  for (size_t i = 0; i < ta.size(); ++i) {
    // The expected token decides the kind of comparison. Tokens ending in something other than a
    // digit, such as "nan" or "inf", are compared as text and never reach stod.
    if (IsInteger(ta[i]) || !std::isdigit(static_cast<unsigned char>(ta[i].back()))) {
      ASSERT_EQ(ta[i], tb[i]) << expected << "\n" << actual;
    } else {
      const double x = std::stod(ta[i]), y = std::stod(tb[i]);
      // The tolerance is relative above 1 and absolute below: 2000 may differ by 2e-6, 0.5 by
      // 1e-9. Sums that nearly cancel are therefore not held to a tiny relative error.
      ASSERT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x))) << expected << "\n" << actual;
    }
  }
}

// Splits the summary into one record per data file. The "file " line is stored as well, because
// the summarising functions emit it as their first line.
std::map<std::string, std::vector<std::string>> ReadSummary(const std::string& file) {
  std::ifstream in(osmira::test::SourcePath("tests/math/dataio") + "/" + file);
  std::map<std::string, std::vector<std::string>> byFile;
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("file ", 0) == 0) current = line.substr(5);
    byFile[current].push_back(line);
  }
  return byFile;
}

TEST(ReferenceSummary, C3DReaderAgreesOnEveryRealFile) {
  const auto summary = ReadSummary("c3d_summary.txt");
  // A summary file that cannot be read gives an empty map; without this check the loop would pass
  // without comparing anything.
  ASSERT_GT(summary.size(), 20u);
  for (const auto& [name, expected] : summary) {
    const std::string path = RealDataFile("c3d/" + name);
    SKIP_WITHOUT(path);
    SCOPED_TRACE(name);
    const std::vector<std::string> actual = SummariseC3D(path, name);
    // The lines are paired by index, so the counts must agree first.
    ASSERT_EQ(expected.size(), actual.size()) << name;
    // A failed assertion leaves only ExpectSameLine, so the remaining lines are still compared and
    // reported.
    for (size_t i = 0; i < expected.size(); ++i) ExpectSameLine(expected[i], actual[i]);
  }
}

TEST(ReferenceSummary, TRCReaderAgreesOnEveryRealFile) {
  const auto summary = ReadSummary("trc_summary.txt");
  ASSERT_GT(summary.size(), 10u);
  for (const auto& [name, expected] : summary) {
    const std::string path = RealDataFile("trc/" + name);
    SKIP_WITHOUT(path);
    SCOPED_TRACE(name);
    const std::vector<std::string> actual = SummariseTRC(path, name);
    ASSERT_EQ(expected.size(), actual.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) ExpectSameLine(expected[i], actual[i]);
  }
}

}  // namespace
