// The BVH reader on the real files: against the summary an independent
// Python parser wrote of them (bvh_reference.py) and against the values the
// files' own projects state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "math/dataio/BVHReader.h"
#include "tests/math/dataio/DataIOTestUtil.h"
#include "tests/support/TestPaths.h"

using namespace AMath::DataIO;
using osmira::test::RealDataFile;
using osmira::test::WidePath;

namespace {

const char* const kFiles[] = {"example.bvh", "jumping_jacks.bvh", "test_freebvh.bvh", "test_mocapbank.bvh",
                              "zombie.bvh"};

// A null result means that the data folder was not found, and the test is skipped. A file that is
// there but fails to load is a test failure instead.
std::unique_ptr<CBVHReader> ReadBVH(const std::string& name) {
  const std::string path = RealDataFile("bvh/" + name);
  if (path.empty()) return nullptr;
  auto r = std::make_unique<CBVHReader>(1, 1);
  EXPECT_TRUE(r->Load(WidePath(path))) << name;
  return r;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test body, and var must be declared in that body's scope.
#define READ_OR_SKIP(var, file) \
  auto var = ReadBVH(file);     \
  if (!var) GTEST_SKIP() << "real data folder not found (OSMIRA_REALDATA)"

// Walks with an explicit stack. The children are pushed in reverse so that the first child is
// popped first, which gives the order of the joints in the file. The root must not be null, as it
// is dereferenced at once.
std::vector<const CBVHJoint*> PreOrder(const CBVHJoint* root) {
  std::vector<const CBVHJoint*> out, pending{root};
  while (!pending.empty()) {
    const CBVHJoint* j = pending.back();
    pending.pop_back();
    out.push_back(j);
    for (auto it = j->children.rbegin(); it != j->children.rend(); ++it) pending.push_back(*it);
  }
  return out;
}

/// The summary lines of one file, each split into words.
std::vector<std::vector<std::string>> SummaryOf(const std::string& file) {
  // A line starting with "file" opens a section, which lasts until the next such line. If the
  // summary cannot be opened, the result is empty, and the caller's check on that keeps a missing
  // summary from passing.
  std::ifstream in(osmira::test::SourcePath("tests/math/dataio") + "/bvh_summary.txt");
  std::vector<std::vector<std::string>> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (!w.empty() && w[0] == "file")
      inside = w[1] == file;
    else if (inside)
      lines.push_back(w);
  }
  return lines;
}

// Parses to the nearest double, so values can be compared with EXPECT_EQ as long as the summary
// prints enough digits.
double D(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

class BVHSummary : public ::testing::TestWithParam<const char*> {};

TEST_P(BVHSummary, ReaderMatchesIndependentParser) {
  READ_OR_SKIP(r, GetParam());
  const auto lines = SummaryOf(GetParam());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(r->errorText, nullptr);
  EXPECT_TRUE(r->lineErrors.empty());
  ASSERT_EQ(lines[0][0], "counts");
  EXPECT_EQ(r->jointCount, std::stoull(lines[0][1]));
  EXPECT_EQ(r->declaredFrameCount, std::stoll(lines[0][2]));
  EXPECT_EQ(r->dataLineCount, std::stoull(lines[0][3]));
  // Compared with the declared count, not the data lines: the files listed here are expected to
  // hold at least as many rows as they declare.
  EXPECT_EQ(r->frameCount, std::stoull(lines[0][2]));
  EXPECT_EQ(r->frameTime, D(lines[0][4]));
  ASSERT_NE(r->root, nullptr);
  // Cursor into the summary, advanced in step with the joints. A joint has a "joint" line, then,
  // unless it is an end site, a "channels" line and one "motion" line per channel.
  size_t at = 1;
  for (const CBVHJoint* j : PreOrder(r->root)) {
    ASSERT_LT(at, lines.size());
    const auto& w = lines[at++];
    ASSERT_EQ(w[0], "joint");
    EXPECT_EQ(j->index, std::stoll(w[1]));
    // Two blanks per level of depth: depth 3 gives six.
    EXPECT_EQ(j->indentation, std::string(2 * std::stoul(w[2]), ' ')) << j->name;
    EXPECT_EQ(j->name, w[3]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(j->offset[k], D(w[4 + k])) << j->name;
    if (j->IsEndSite()) {
      EXPECT_TRUE(j->motion.empty());
      continue;
    }
    const auto& ch = lines[at++];
    ASSERT_EQ(ch[0], "channels");
    EXPECT_EQ(j->channels, std::vector<std::string>(ch.begin() + 1, ch.end()));
    ASSERT_EQ(j->motion.size(), r->dataLineCount);
    for (size_t c = 0; c < j->channels.size(); ++c) {
      const auto& m = lines[at++];
      ASSERT_EQ(m[0], "motion");
      double sum = 0.0;
      // Added in frame order from 0.0; floating-point sums depend on the order, and the result is
      // compared exactly. at() throws if a frame has fewer values than the joint has channels.
      for (const auto& frame : j->motion) sum += frame.at(c);
      EXPECT_EQ(sum, D(m[2])) << j->name << " channel " << c;
      EXPECT_EQ(j->motion.front()[c], D(m[3]));
      EXPECT_EQ(j->motion[j->motion.size() / 2][c], D(m[4]));
      EXPECT_EQ(j->motion.back()[c], D(m[5]));
    }
  }
  // Summary lines left over would mean that the reader lost joints at the end of the tree, which
  // the loop alone would not notice.
  EXPECT_EQ(at, lines.size());
}

INSTANTIATE_TEST_SUITE_P(RealFiles, BVHSummary, ::testing::ValuesIn(kFiles));

// Returns the first match in file order, or null if no joint has the name. End sites can share one
// name, so a search for theirs finds just the first.
const CBVHJoint* Find(const CBVHReader& r, const std::string& name) {
  for (const CBVHJoint* j : PreOrder(r.root))
    if (j->name == name) return j;
  return nullptr;
}

TEST(BVHRealFiles, MocapbankStatedValues) {
  READ_OR_SKIP(r, "test_mocapbank.bvh");
  EXPECT_EQ(r->root->name, "Hips");
  EXPECT_EQ(r->frameTime, 0.033333);
  const auto all = PreOrder(r->root);
  std::vector<const CBVHJoint*> joints;
  // The stated joint numbers do not count end sites, so these are filtered out before indexing.
  for (const CBVHJoint* j : all)
    if (!j->IsEndSite()) joints.push_back(j);
  ASSERT_EQ(joints.size(), 19u);
  EXPECT_EQ(joints[17]->name, "RightKnee");
  const CBVHJoint* elbow = Find(*r, "RightElbow");
  ASSERT_TRUE(elbow);
  EXPECT_DOUBLE_EQ(elbow->offset[0], -2.6865);
  EXPECT_DOUBLE_EQ(elbow->offset[1], -25.0857);
  EXPECT_DOUBLE_EQ(elbow->offset[2], 1.2959);
  EXPECT_EQ(Find(*r, "LeftElbow")->channels, (std::vector<std::string>{"Zrotation", "Xrotation", "Yrotation"}));
  double sum = 0.0;
  for (const auto& f : r->root->motion) sum += f[0];
  // The stated sum has four decimals, hence the tolerance; the single values below are compared as
  // doubles.
  EXPECT_NEAR(sum, -19735.9027, 1e-4);
  // Frames and channels count from 0: this is the 23rd data row and the fifth channel.
  EXPECT_DOUBLE_EQ(r->root->motion[22][4], -20.98);  // Hips Xrotation
  EXPECT_DOUBLE_EQ(Find(*r, "Chest")->motion[22][1], 17.65);
  EXPECT_DOUBLE_EQ(Find(*r, "Neck")->motion[22][1], -6.77);
  const CBVHJoint* head = Find(*r, "Head");  // Zrotation Xrotation Yrotation
  EXPECT_DOUBLE_EQ(head->motion[22][2], 8.47);
  EXPECT_DOUBLE_EQ(head->motion[30][1], 1.77);
  EXPECT_DOUBLE_EQ(head->motion[30][2], 13.94);
  EXPECT_DOUBLE_EQ(head->motion[30][0], -7.42);
  // CRLF lines: the hierarchy text keeps none of the carriage returns.
  EXPECT_EQ(r->hierarchyText.find('\r'), std::string::npos);
  // rfind with position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(r->hierarchyText.rfind("HIERARCHY\n", 0), 0u);
}

TEST(BVHRealFiles, FreebvhStatedValues) {
  READ_OR_SKIP(r, "test_freebvh.bvh");
  std::vector<const CBVHJoint*> joints;
  for (const CBVHJoint* j : PreOrder(r->root))
    if (!j->IsEndSite()) joints.push_back(j);
  ASSERT_EQ(joints.size(), 55u);
  EXPECT_EQ(joints[0]->name, "mixamorig:Hips");
  EXPECT_EQ(joints[17]->name, "mixamorig:LeftHandThumb2");
  EXPECT_EQ(joints[22]->name, "mixamorig:LeftHandRing1");
  EXPECT_EQ(joints[30]->name, "mixamorig:RightForeArm");
  // Frame 22, channel 0 of the first joint.
  EXPECT_DOUBLE_EQ(joints[0]->motion[22][0], 4.3314);
  EXPECT_EQ(r->frameTime, 0.0333333);
}

TEST(BVHRealFiles, HierarchyTextHoldsOnlyHierarchyLines) {
  READ_OR_SKIP(r, "example.bvh");
  const std::string& h = r->hierarchyText;
  EXPECT_EQ(h.find("MOTION"), std::string::npos);
  EXPECT_EQ(h.find("Frame"), std::string::npos);
  EXPECT_EQ(h.find("\n\n"), std::string::npos);                          // blank lines are dropped
  EXPECT_NE(h.find("\tOFFSET\t0.00\t0.00\t0.00\n"), std::string::npos);  // tabs kept
  EXPECT_EQ(h.back(), '\n');
}

}  // namespace
