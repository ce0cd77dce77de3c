/*
 * Feeds short texts to the data file parser and compares the points and messages that come back. A
 * result holds the parameter values in T, the component values in data, and messages with a type,
 * a line and a text; Messages joins these into one string, so a single comparison covers their
 * number, order and content. The free layout is tested first, where the first data line settles
 * how many values a line has, then a table runs a fixed count. With the parser's second argument
 * true, reading goes on after a short or overlong line and the message has type 4; with false it
 * stops with type 5.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "math/InterpolDataFile.h"

namespace {

using AMath::InterpolDataFile;
using AMath::ParseInterpolDataFile;

/// "type:line:text|" for every message.
std::string Messages(const InterpolDataFile& file) {
  std::string all;
  for (const auto& m : file.messages) all += std::to_string(m.type) + ":" + std::to_string(m.line) + ":" + m.text + "|";
  return all;
}

// The values are stored by component, not by point: the rows (1, 2), (3, 4) and (5, 6) come out as
// 1, 3, 5 followed by 2, 4, 6.
TEST(InterpolDataFile, HeaderCommasAndTrailingWordsAreIgnored) {
  const InterpolDataFile file = ParseInterpolDataFile("time x y\n0 1 2\n1 3 4\n2, 5, 6 end\n", false);
  EXPECT_EQ(Messages(file), "");
  EXPECT_EQ(file.T, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(file.components, 2);
  EXPECT_EQ(file.data, (std::vector<double>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(file.messages.empty(), file.IsRead());
}

TEST(InterpolDataFile, NumberFormsAndLineEnds) {
  // "-1.5e1" is -15, and "2.," is 2 with the comma directly behind its decimal point. Neither the
  // comment line, the trailing note nor the carriage returns may leave a message or a point.
  const InterpolDataFile file = ParseInterpolDataFile("# c\r\n-1.5e1\t+.5\r\n2.,1E-1 // note\r\n", false);
  EXPECT_EQ(Messages(file), "");
  EXPECT_EQ(file.T, (std::vector<double>{-15, 2}));
  EXPECT_EQ(file.data, (std::vector<double>{0.5, 0.1}));
}

TEST(InterpolDataFile, ShortLineIsPaddedWhenReadingGoesOn) {
  const std::string text = "0 1 2\n1 3\n2 5 6\n3 7\n4\n";
  const InterpolDataFile file = ParseInterpolDataFile(text, true);
  EXPECT_EQ(Messages(file),
            "4:2:Unexpected end of line in data file.|4:0:Unexpected end of multiple lines in data file.|");
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(big, 1.7976931348623157e308);
  EXPECT_EQ(file.T, (std::vector<double>{0, 1, 2, 3, 4}));
  // Value k of point i sits at k * 5 + i. Line "1 3" lacks its second value, so entry 5 + 1 = 6 is
  // the padding; line "4" lacks both, which pads entries 4 and 9.
  EXPECT_EQ(file.data, (std::vector<double>{1, 3, 5, 7, big, 2, big, 6, big, big}));

  const InterpolDataFile stopped = ParseInterpolDataFile(text, false);
  EXPECT_EQ(Messages(stopped), "5:2:Unexpected end of line in data file.|");
  EXPECT_FALSE(stopped.IsRead());
  EXPECT_TRUE(stopped.T.empty());
}

TEST(InterpolDataFile, TooManyValuesAreDropped) {
  const InterpolDataFile file = ParseInterpolDataFile("0 1 2\n1 2 3 4 5\n2 3 4 5\n3 4 5 6\n", true);
  EXPECT_EQ(Messages(file),
            "4:2:Too many values on line in data file.|4:0:Too many values on multiple lines in data file.|");
  EXPECT_EQ(file.T, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(file.data, (std::vector<double>{1, 2, 3, 4, 2, 3, 4, 5}));
  EXPECT_EQ(Messages(ParseInterpolDataFile("0 1 2\n1 2 3 4 5\n", false)), "5:2:Too many values on line in data file.|");
}

TEST(InterpolDataFile, CommasSeparatedByBlanksEndTheValues) {
  const InterpolDataFile file = ParseInterpolDataFile("0 5\n1,,2\n3, ,4\n", true);
  EXPECT_EQ(Messages(file), "4:3:Unexpected end of line in data file.|");
  EXPECT_EQ(file.T, (std::vector<double>{0, 1, 3}));
}

TEST(InterpolDataFile, FirstDataLineNeedsAComponent) {
  EXPECT_EQ(Messages(ParseInterpolDataFile("header\n7\n8 9\n", true)),
            "5:3:There appears to be no data point values in the first line containing data, only the parameter value "
            "was found.|");
  // Fixed at the end of the file as well, with or without a last line feed.
  EXPECT_EQ(Messages(ParseInterpolDataFile("7", true)),
            "5:2:There appears to be no data point values in the first line containing data, only the parameter value "
            "was found.|");
}

TEST(InterpolDataFile, SingleDataLineWithoutLineFeedIsOnePoint) {
  for (const char* text : {"0 1 2", "0 1 2\n"}) {
    const InterpolDataFile file = ParseInterpolDataFile(text, false);
    EXPECT_EQ(Messages(file), "") << text;
    // The braces build a vector with the one element 0, not an empty vector.
    EXPECT_EQ(file.T, std::vector<double>{0}) << text;
    EXPECT_EQ(file.data, (std::vector<double>{1, 2})) << text;
  }
}

TEST(InterpolDataFile, NoPoints) {
  for (const char* text : {"", "only words\nand more\n"})
    EXPECT_EQ(Messages(ParseInterpolDataFile(text, true)),
              "5:0:No data points found in file. Each row in data file is a data point that is entered in 'T' and "
              "'Data'|");
}

TEST(InterpolDataFile, ReadsAFileAndReportsAMissingOne) {
  // The process id keeps test processes that run at the same time from sharing the file.
  const std::string path = ::testing::TempDir() + "interpol_" + std::to_string(getpid()) + ".txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read back.
  std::ofstream(path) << "0 1\n0.5 4\n";
  const InterpolDataFile file = AMath::ReadInterpolDataFile(path, false);
  EXPECT_EQ(file.T, (std::vector<double>{0, 0.5}));
  EXPECT_EQ(file.data, (std::vector<double>{1, 4}));
  std::remove(path.c_str());
  const InterpolDataFile missing = AMath::ReadInterpolDataFile(path, false);
  EXPECT_EQ(Messages(missing), "5:0:The data file does not exist.|");
  EXPECT_EQ(missing.messages[0].GetKind(), AMath::FunMsgKind::InFile);
  EXPECT_STREQ(missing.messages[0].GetMember(), "FileName");
}

}  // namespace

namespace {

/// One file read with a fixed number of values per line (time and two
/// components) and lone carriage returns as line ends.
struct FixedLayoutCase {
  const char* name;
  std::string text;
  bool continueOnErrors;
  // T and data are both empty in the cases where the read stops at an error.
  std::vector<double> T;
  std::vector<double> data;
  std::string messages;
};

TEST(InterpolDataFile, FixedLayoutTable) {
  const double big = std::numeric_limits<double>::max();
  // One line of more than 900 characters, to show that neither long gaps between numbers nor long
  // trailing text splits a line. It must give the single point 7 with the values 8 and 9.
  const std::string longLine =
      "7" + std::string(400, ' ') + ",  8" + std::string(300, ' ') + "9 " + std::string(200, 'x') + "\n";
  // Most faults appear twice, once read on and once stopped. In "mixed ends" the empty lines
  // between the points must not become points. In "one value per line" the first line is already
  // short, because the count is fixed beforehand and not taken from that line.
  const std::vector<FixedLayoutCase> cases = {
      {"lf", "time x y\n0 1 2\n1, 3, 4\n2 5 6 % end\n", false, {0, 1, 2}, {1, 3, 5, 2, 4, 6}, ""},
      {"crlf", "time x y\r\n0 1 2\r\n1, 3, 4\r\n2 5 6 % end\r\n", false, {0, 1, 2}, {1, 3, 5, 2, 4, 6}, ""},
      {"lone cr", "time x y\r0 1 2\r1, 3, 4\r2 5 6 % end", false, {0, 1, 2}, {1, 3, 5, 2, 4, 6}, ""},
      {"mixed ends", "0 1 2\r\r\n1 3 4\n\r2 5 6\r", false, {0, 1, 2}, {1, 3, 5, 2, 4, 6}, ""},
      {"long line", "0 1 2\n" + longLine, false, {0, 7}, {1, 8, 2, 9}, ""},
      {"too many",
       "0 1 2\n1 3 4 99\n2 5 6\n",
       true,
       {0, 1, 2},
       {1, 3, 5, 2, 4, 6},
       "4:2:Too many values on line in data file.|"},
      {"too many stops", "0 1 2\n1 3 4 99\n2 5 6\n", false, {}, {}, "5:2:Too many values on line in data file.|"},
      {"short then text",
       "0 1 2\n1 3 \n2 5 6\n",
       true,
       {0, 1, 2},
       {1, 3, 5, 2, big, 6},
       "4:2:Unexpected end of line in data file.|"},
      {"short then text stops", "0 1 2\n1 3 \n2 5 6\n", false, {}, {}, "5:2:Unexpected end of line in data file.|"},
      // A line that ends right after its last number is as short: its
      // values must not run on into the next point.
      {"short at line end",
       "0 1 2\n1 3\n2 5 6\n",
       true,
       {0, 1, 2},
       {1, 3, 5, 2, big, 6},
       "4:2:Unexpected end of line in data file.|"},
      {"short at line end stops", "0 1 2\n1 3\n2 5 6\n", false, {}, {}, "5:2:Unexpected end of line in data file.|"},
      {"short at file end", "0 1 2\n1 3", false, {}, {}, "5:2:Unexpected end of line in data file.|"},
      // 2 + 1 values would make a whole point if read on.
      {"two short lines",
       "0 1 2\n1 3\n2\n",
       true,
       {0, 1, 2},
       {1, 3, big, 2, big, big},
       "4:2:Unexpected end of line in data file.|4:0:Unexpected end of multiple lines in data file.|"},
      {"one value per line", "0\n1 3 4\n", false, {}, {}, "5:1:Unexpected end of line in data file.|"},
  };
  const AMath::InterpolFileLayout layout{3, true};
  for (const FixedLayoutCase& c : cases) {
    const InterpolDataFile file = ParseInterpolDataFile(c.text, c.continueOnErrors, layout);
    EXPECT_EQ(Messages(file), c.messages) << c.name;
    EXPECT_EQ(file.T, c.T) << c.name;
    EXPECT_EQ(file.data, c.data) << c.name;
    // The component count is compared just for the cases that deliver points.
    if (!c.T.empty()) {
      EXPECT_EQ(file.components, 2) << c.name;
    }
  }
}

TEST(InterpolDataFile, NumbersAreThoseOfStrtodInTheCLocale) {
  // The list holds values that are hard to round. 9007199254740993 is 2^53 + 1, halfway between
  // two doubles, and goes to the even neighbour 9007199254740992; 2.2250738585072011e-308 lies
  // just below the smallest normal double, and 4.9e-324 gives the smallest subnormal one.
  const std::vector<std::string> numbers = {"0.1",
                                            "-0.0",
                                            ".5",
                                            "5.",
                                            "+3.25e+2",
                                            "1E-5",
                                            "2.2250738585072011e-308",
                                            "4.9e-324",
                                            "9007199254740993",
                                            "1.7976931348623157e308",
                                            "0.30000000000000004",
                                            "123456789012345678901234567890",
                                            "6.02214076e23"};
  std::string text;
  // Each line has the same time 1, which the parser accepts: it does not check that times
  // increase. With one component per line, data[i] is the number of line i.
  for (const std::string& number : numbers) text += "1 " + number + "\n";
  const InterpolDataFile file = ParseInterpolDataFile(text, false, AMath::InterpolFileLayout{2, false});
  ASSERT_EQ(Messages(file), "");
  ASSERT_EQ(file.data.size(), numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    const double expected = std::strtod(numbers[i].c_str(), nullptr);
    // The bytes are compared because == would take 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&file.data[i], &expected, sizeof expected), 0) << numbers[i];
  }
}

}  // namespace
