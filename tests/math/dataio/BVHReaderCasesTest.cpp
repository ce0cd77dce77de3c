// The BVH reader on small written files: counts, tokens, the hierarchy text
// and every malformed form that must end in a message, never a bad read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "math/dataio/BVHReader.h"
#include "tests/math/dataio/DataIOTestUtil.h"

using namespace AMath::DataIO;

namespace {

// The text is taken by value because fmemopen needs a writable buffer that outlives the stream. A
// zero-length buffer may be refused by fmemopen, so empty text is read from /dev/null instead. The
// stream is closed here, after LoadStream has returned.
std::unique_ptr<CBVHReader> ReadText(std::string text, int separator = 1) {
  auto r = std::make_unique<CBVHReader>(1, separator);
  FILE* f = text.empty() ? std::fopen("/dev/null", "rb") : fmemopen(text.data(), text.size(), "rb");
  r->LoadStream(f);
  std::fclose(f);
  return r;
}

// Two joints with channels and an end site between them.
const char* const kTree =
    "HIERARCHY\n"
    "ROOT Hips\n"
    "{\n"
    "\tOFFSET 1 2 3\n"
    "\tCHANNELS 2 Xposition Zrotation\n"
    "\tEnd Site\n"
    "\t{\n"
    "\t\tOFFSET 0 4 0\n"
    "\t}\n"
    "\tJOINT Knee\n"
    "\t{\n"
    "\t\tOFFSET 0 -5.5 0\n"
    "\t\tCHANNELS 1 Yrotation\n"
    "\t}\n"
    "}\n"
    "MOTION\n";

// Row i holds "i 10*i -i", for example "2 20 -2": three columns, matching the two channels of the
// hips and the one of the knee in kTree.
std::string Rows(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(i) + " " + std::to_string(10 * i) + " " + std::to_string(-i) + "\n";
  return s;
}

TEST(BVHReaderCases, FrameCountFollowsDeclaredAndDataLines) {
  struct Case {
    const char* frames;
    int rows;
    uint64_t frameCount;
  } cases[] = {
      {"Frames: 10\n", 12, 10},   // declared below data: declared wins, joints hold all 12
      {"Frames: 10\n", 8, 8},     // data below declared
      {"", 12, 1},                // no Frames line: the minimum
      {"Frames: -3\n", 5, 5},     // a negative declared count never limits
      {"Frames:\t7xyz\n", 7, 7},  // integer prefix
  };
  for (const Case& c : cases) {
    auto r = ReadText(std::string(kTree) + c.frames + "Frame Time: 0.0083333\n" + Rows(c.rows));
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(r->frameCount, c.frameCount);
    EXPECT_EQ(r->dataLineCount, uint64_t(c.rows));
    EXPECT_EQ(r->frameTime, 0.0083333);
    ASSERT_NE(r->root, nullptr);
    // The joints keep a value for each data line even where frameCount is smaller, as in the first
    // case with 12 rows and 10 declared frames.
    EXPECT_EQ(r->root->motion.size(), size_t(c.rows));
    EXPECT_EQ(r->errorText, nullptr);
  }
}

TEST(BVHReaderCases, TreeColumnsAndHierarchyText) {
  auto r = ReadText(std::string(kTree) + "Frames: 2\nFrame Time: .5\n 1\t\t2   3\n4 5 6\n");
  ASSERT_NE(r->root, nullptr);
  const CBVHJoint& hips = *r->root;
  // End sites are left out of jointCount and carry index -1, so the knee, third in the text, still
  // has index 1.
  EXPECT_EQ(r->jointCount, 2u);
  EXPECT_EQ(r->frameTime, 0.5);
  EXPECT_EQ(hips.channels, (std::vector<std::string>{"Xposition", "Zrotation"}));
  ASSERT_EQ(hips.children.size(), 2u);
  const CBVHJoint& end = *hips.children[0];
  const CBVHJoint& knee = *hips.children[1];
  EXPECT_EQ(end.name, "End_Site");
  EXPECT_EQ(end.index, -1);
  EXPECT_EQ(end.offset[1], 4.0);
  EXPECT_TRUE(end.motion.empty());
  EXPECT_EQ(end.indentation, "  ");
  EXPECT_EQ(knee.index, 1);
  EXPECT_EQ(knee.offset[1], -5.5);
  EXPECT_EQ(knee.parent, &hips);
  // The end site takes no columns: the knee reads column 3.
  EXPECT_EQ(hips.motion, (std::vector<std::vector<double>>{{1, 2}, {4, 5}}));
  EXPECT_EQ(knee.motion, (std::vector<std::vector<double>>{{3}, {6}}));
  EXPECT_EQ(r->hierarchyText,
            "HIERARCHY\nROOT Hips\n{\n\tOFFSET 1 2 3\n\tCHANNELS 2 Xposition Zrotation\n\tEnd Site\n\t{\n"
            "\t\tOFFSET 0 4 0\n\t}\n\tJOINT Knee\n\t{\n\t\tOFFSET 0 -5.5 0\n\t\tCHANNELS 1 Yrotation\n\t}\n}\n");
  // With separator 0 the two words of "End Site" stay joined by a blank; with 1, as above, an
  // underscore takes its place.
  EXPECT_EQ(ReadText(kTree, 0)->root->children[0]->name, "End Site");
}

TEST(BVHReaderCases, ChannelCountDoesNotLimitNames) {
  auto r = ReadText("ROOT A\n{\nOFFSET 0 0 0\nCHANNELS 2 Xposition Yposition Zposition\n}\nFrames: 1\n1 2 3\n");
  // The names on the line decide, not the number before them: with a declared count of 2 the third
  // name still becomes a channel and reads column 3.
  EXPECT_EQ(r->root->channels.size(), 3u);
  EXPECT_EQ(r->root->motion, (std::vector<std::vector<double>>{{1, 2, 3}}));
}

TEST(BVHReaderCases, NumbersReadTheLongestPrefix) {
  struct Case {
    const char* token;
    double value;
  } cases[] = {{"12.5abc", 12.5},   {"-.25", -0.25}, {"+3", 3}, {"1e3", 1000}, {"1e", 1},  {"2.5E-1x", 0.25},
               {"abc", 0},          {"-", 0},        {".", 0},  {"5.", 5},     {"nan", 0}, {"inf", 0},
               {"1e999", HUGE_VAL}, {"0x10", 0}};
  // An exponent without digits is dropped, so "1e" is 1. Hexadecimal, "nan" and "inf" are not
  // recognised, unlike with strtod: "0x10" stops after its leading 0.
  for (const Case& c : cases) EXPECT_EQ(ParseBVHNumber(c.token), c.value) << c.token;
  EXPECT_EQ(ParseBVHInteger("12.9"), 12);
  EXPECT_EQ(ParseBVHInteger("-7x"), -7);
  EXPECT_EQ(ParseBVHInteger("x7"), 0);
  // Values beyond 64 bits saturate instead of wrapping.
  EXPECT_EQ(ParseBVHInteger("99999999999999999999"), INT64_MAX);
}

TEST(BVHReaderCases, ShortRowStopsOnlyItsJoint) {
  // Row 2 is too short for the knee (column 3) but not for the hips.
  auto r = ReadText(std::string(kTree) + "Frames: 3\n1 2 3\n4 5\n7 8 9\n");
  EXPECT_STREQ(r->errorText, CBVHReader::kDataError);
  EXPECT_EQ(r->root->motion, (std::vector<std::vector<double>>{{1, 2}, {4, 5}, {7, 8}}));
  // From the short row on, the knee repeats its last good value: the 9 in row 3 is not taken, yet
  // the motion still has one entry per data line.
  EXPECT_EQ(r->root->children[1]->motion, (std::vector<std::vector<double>>{{3}, {3}, {3}}));
}

TEST(BVHReaderCases, JointsWithoutAnyFrameStayEmpty) {
  // In both cases the knee has no earlier value to repeat, either because there are no rows or
  // because the first row is already too short, so its motion stays empty.
  for (const char* data : {"", "Frames: 1\n1 2\n"}) {
    auto r = ReadText(std::string(kTree) + data);
    SCOPED_TRACE(data);
    EXPECT_EQ(r->frameCount, 1u);
    EXPECT_TRUE(r->root->children[1]->motion.empty());
  }
}

TEST(BVHReaderCases, MalformedLinesAreSkippedAndNamed) {
  struct Case {
    const char* text;
    std::vector<uint64_t> lines;
    std::vector<const char*> texts;
  } cases[] = {
      {"OFFSET 1 2 3\nCHANNELS 1 X\nJOINT A\nEnd Site\n}\nROOT R\n{\n}\n",
       {1, 2, 3, 4},
       {CBVHReader::kBeforeRoot, CBVHReader::kBeforeRoot, CBVHReader::kBeforeRoot, CBVHReader::kBeforeRoot}},
      {"ROOT\nROOT R\n{\nOFFSET 1 2\nJOINT\nEnd\nCHANNELS\n}\nFrames:\nFrame Time:\n", {1, 4, 5, 6, 7, 9, 10}, {}},
  };
  for (const Case& c : cases) {
    auto r = ReadText(c.text);
    SCOPED_TRACE(c.text);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the expected
    // size. An empty texts list means that just the line numbers, counted from 1, are compared.
    ASSERT_EQ(r->lineErrors.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(r->lineErrors[i].line, c.lines[i]);
      if (!c.texts.empty()) {
        EXPECT_STREQ(r->lineErrors[i].text, c.texts[i]);
      }
    }
    ASSERT_NE(r->root, nullptr);
    EXPECT_EQ(r->root->name, "R");
    EXPECT_TRUE(r->root->children.empty());
    // The second case gives OFFSET two numbers; the line is dropped whole, so the offset keeps its
    // zeros instead of taking the 1.
    EXPECT_EQ(r->root->offset[0], 0.0);
  }
  EXPECT_STREQ(ReadText("ROOT R\n{\nOFFSET 1 2\n")->lineErrors.at(0).text, CBVHReader::kTooFewTokens);
}

TEST(BVHReaderCases, DataLinesAnywhereAndBlankLines) {
  // A data line inside the hierarchy counts; blank and blank-only lines do not.
  auto r = ReadText("ROOT R\r\n{\r\n  \t \r\nCHANNELS 1 X\r\n5\r\n}\r\n\r\nFrames: 2\r\n6\r\n");
  EXPECT_EQ(r->dataLineCount, 2u);
  EXPECT_EQ(r->root->motion, (std::vector<std::vector<double>>{{5}, {6}}));
  EXPECT_TRUE(r->lineErrors.empty());
  EXPECT_EQ(r->hierarchyText, "ROOT R\n{\nCHANNELS 1 X\n}\n");
}

TEST(BVHReaderCases, LaterRootReplacesAndCloseBraceStopsAtRoot) {
  // A brace before any root is ignored, and the surplus one after A leaves A current, so B can
  // still be attached. ROOT C then replaces that tree, but the numbering goes on: A is 0, B is 1,
  // C is 2. Columns start afresh, so C reads the 1.
  auto r = ReadText("}\nROOT A\n{\nCHANNELS 1 X\n}\n}\nJOINT B\n{\n}\nROOT C\n{\nCHANNELS 1 Y\n}\n1 2\n");
  ASSERT_NE(r->root, nullptr);
  EXPECT_EQ(r->root->name, "C");
  EXPECT_EQ(r->root->index, 2);
  EXPECT_EQ(r->jointCount, 3u);
  EXPECT_EQ(r->root->motion, (std::vector<std::vector<double>>{{1}}));
}

TEST(BVHReaderCases, NestingDepthIsBounded) {
  std::string text = "ROOT R\n";
  for (size_t i = 0; i < CBVHReader::kMaxDepth + 5; ++i) text += "JOINT J\n";
  auto r = ReadText(text);
  EXPECT_EQ(r->jointCount, CBVHReader::kMaxDepth);
  // The root takes one level, so kMaxDepth - 1 of the kMaxDepth + 5 joints fit and the other 6 are
  // refused, each with its own line error.
  ASSERT_EQ(r->lineErrors.size(), 6u);
  EXPECT_STREQ(r->lineErrors[0].text, CBVHReader::kTooDeep);
}

TEST(BVHReaderCases, FilesWithoutRootOrUnopenable) {
  auto r = ReadText("Frames: 2\n1 2\n3 4\n");
  EXPECT_EQ(r->root, nullptr);
  // Data lines are counted even when no joint exists to receive them.
  EXPECT_EQ(r->dataLineCount, 2u);
  EXPECT_EQ(ReadText("")->frameCount, 1u);
  CBVHReader missing(1, 1);
  EXPECT_FALSE(missing.Load(u"/nonexistent/osmira/none.bvh"));
  EXPECT_STREQ(missing.errorText, CBVHReader::kCannotOpen);
}

}  // namespace
