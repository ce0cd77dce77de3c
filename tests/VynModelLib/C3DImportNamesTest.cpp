// Identifiers from file texts, unique names, label texts and gap filling of
// the motion-capture import, each checked on hand-worked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VynModelLib/C3DImportNames.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// One conversion: the file text, whether trailing blanks are cut first, the search and replace
// pairs, and the identifier that must result.
struct ConvertCase {
  std::string text;
  bool truncate;
  Rows rows;
  std::string expected;
};

// A character that an identifier cannot hold becomes its decimal code between underscores, so '.'
// gives _46_, while a blank gives a single underscore. The byte 0xE9 must come out as 233, which
// needs an unsigned reading; as a signed char it would be -23. A text with nothing left takes the
// name NoName.
TEST(C3DImportNamesTest, ConvertNameCases) {
  const std::vector<ConvertCase> cases = {
      {"1stMarker", true, {}, "_1stMarker"},
      {"L.ASI", true, {}, "L_46_ASI"},
      {"R ASI  ", true, {}, "R_ASI"},
      {"R ASI  ", false, {}, "R_ASI__"},
      {"", true, {}, "NoName"},
      {"    ", true, {}, "NoName"},
      {"LASI", true, {{"ASI", "Asis"}}, "LAsis"},
      // The search resumes one past the removed text: one blank stays.
      {"a  b", true, {{" ", ""}}, "a_b"},
      {"A-B", true, {}, "A_45_B"},
      {std::string("x\xe9"), true, {}, "x_233_"},
      // A replacement starting with its search text ends.
      {"aa", true, {{"a", "ab"}}, "abab"},
      {std::string(300, 'Q'), true, {}, std::string(300, 'Q')},
  };
  for (const ConvertCase& c : cases) {
    c3dimport::ANameRules rules;
    rules.truncateTrailingBlanks = c.truncate;
    // The rows work on the raw text, before characters are converted: "a  b" loses one blank to
    // its row, and the blank that stays then becomes the underscore of "a_b".
    rules.searchAndReplace = c.rows;
    EXPECT_EQ(c3dimport::ConvertName(c.text, rules), c.expected) << "'" << c.text << "'";
  }
}

// A row never ends when its replacement holds the search text at or after the point where the
// search resumes. With A to BA the text grows to BA, BBA and so on, each time with an A still
// ahead. An empty search text matches everywhere. The result is the row's index, counted from
// zero.
TEST(C3DImportNamesTest, RowsThatWouldNeverEndAreFound) {
  EXPECT_EQ(c3dimport::FindEndlessRow({{"A", "B"}, {"", "x"}}), 1u);
  EXPECT_EQ(c3dimport::FindEndlessRow({{"A", "BA"}}), 0u);
  EXPECT_EQ(c3dimport::FindEndlessRow({{"ab", "xxab"}}), 0u);
  // These rows end: in AB the A lies before the resume point, Asis does not contain ASI because
  // case counts, and an empty replacement only shortens the text.
  EXPECT_EQ(c3dimport::FindEndlessRow({{"A", "AB"}, {"ASI", "Asis"}, {" ", ""}}), std::nullopt);
}

TEST(C3DImportNamesTest, MakeUniqueRestartsTheComparison) {
  std::vector<std::string> names;
  for (const char* label : {"RASI", "RASI", "RASI"}) names.push_back(c3dimport::MakeUnique(label, names, "_"));
  EXPECT_EQ(names, (std::vector<std::string>{"RASI", "RASI_1", "RASI_2"}));
  names.clear();
  // The third label passes RASI_1 before it meets RASI and turns into RASI_1 itself. Only a new
  // comparison from the first name notices that clash and moves on to RASI_2.
  for (const char* label : {"RASI_1", "RASI", "RASI"}) names.push_back(c3dimport::MakeUnique(label, names, "_"));
  EXPECT_EQ(names, (std::vector<std::string>{"RASI_1", "RASI", "RASI_2"}));
  EXPECT_EQ(c3dimport::MakeUnique("RASI", {"RASI"}, "__dup"), "RASI__dup1");
}

// The names a list takes one by one are those of the search that compares
// each counter with every earlier name, for lists that mix repeated labels
// with labels that already look like counted ones.
TEST(C3DImportNamesTest, UniqueNamesAgreeWithTheSearchOverEarlierNames) {
  const std::vector<std::vector<std::string>> lists = {
      {"NoName", "NoName", "NoName", "NoName"},
      {"M_2", "M", "M", "M", "M_1", "M"},
      {"M", "M", "M_1", "M_1", "M_1_1", "M"},
      {"A", "B", "A", "A_1", "B", "A", "B_1", "B"},
  };
  for (const std::vector<std::string>& labels : lists) {
    std::vector<std::string> expected;
    for (const std::string& label : labels) {
      std::string name = label;
      // The counter starts at 1 for each label and is appended to the label itself, not to the
      // last candidate. In the second list the third M finds M_1 free no longer and M_2 taken by
      // the first label, so it becomes M_3.
      for (int counter = 1; std::find(expected.begin(), expected.end(), name) != expected.end(); ++counter)
        name = label + "_" + std::to_string(counter);
      expected.push_back(name);
    }
    c3dimport::AUniqueNames names("_");
    std::vector<std::string> taken;
    // Take must also remember the name it hands out, since later labels have to avoid counted
    // names as well as plain ones.
    for (const std::string& label : labels) taken.push_back(names.Take(label));
    EXPECT_EQ(taken, expected);
  }
  // Names already present in a folder are kept clear of.
  c3dimport::AUniqueNames folder("__dup");
  folder.Add("Force");
  folder.Add("Force__dup1");
  EXPECT_EQ(folder.Take("Force"), "Force__dup2");
  EXPECT_EQ(folder.Take("Moment"), "Moment");
}

TEST(C3DImportNamesTest, LabelTextsSpanParametersAndLeaveTheRestEmpty) {
  AMath::DataIO::C3DParameter first;
  first.type = -1;
  first.dimensions = {4, 2};
  const std::string firstData = "AB  C\0xy";
  first.bytes.assign(firstData.begin(), firstData.begin() + 8);
  AMath::DataIO::C3DParameter second;
  second.type = -1;
  second.dimensions = {3, 2};
  const std::string secondData = "DEFGHI";
  second.bytes.assign(secondData.begin(), secondData.end());
  // The first dimension is the width of a text and the second their number, so the four labels run
  // on from the first parameter into the second, each cut at its own parameter's width. Trailing
  // blanks are kept.
  const auto labels = c3dimport::LabelTexts({&first, &second}, 4);
  EXPECT_EQ(labels, (std::vector<std::string>{"AB  ", "C", "DEF", "GHI"}));
  const auto more = c3dimport::LabelTexts({&first}, 3);
  EXPECT_EQ(more, (std::vector<std::string>{"AB  ", "C", ""}));
}

// The three vectors run in parallel, one entry per frame; a negative residual marks the frame as a
// gap.
struct GapCase {
  std::vector<float> x;
  std::vector<float> residual;
  std::vector<float> expected;
};

// A gap of n frames is filled in n + 1 equal steps between its neighbours: from 0 to 3 over two
// frames gives 1 and 2. At either end of the track the nearest measured value is held. When the
// whole track is a gap, its own end samples act as neighbours just outside it: (14 - 2) / 6 = 2,
// hence 4, 6, 8, 10, 12.
TEST(C3DImportNamesTest, FillGapsCases) {
  const std::vector<GapCase> cases = {
      {{0, 9, 9, 3}, {1, -1, -1, 1}, {0, 1, 2, 3}},
      {{9, 9, 5, 6}, {-1, -1, 1, 1}, {5, 5, 5, 6}},
      {{4, 7, 9, 9}, {1, 1, -1, -1}, {4, 7, 7, 7}},
      // A track that is one gap: its first and last samples as they were.
      {{2, 7, 7, 7, 14}, {-1, -1, -1, -1, -1}, {4, 6, 8, 10, 12}},
      {{0, 5, 2, 5, 4}, {1, -1, 1, -1, 1}, {0, 1, 2, 3, 4}},
      {{}, {}, {}},
  };
  for (const GapCase& c : cases) {
    std::vector<AMath::DataIO::C3DPointSample> samples(c.x.size());
    for (size_t k = 0; k < c.x.size(); ++k) {
      samples[k].x = c.x[k];
      // Multiples of x keep the expected values linear while a mix-up of coordinates would still
      // show.
      samples[k].y = 2 * c.x[k];
      samples[k].z = -c.x[k];
      samples[k].residual = c.residual[k];
    }
    c3dimport::FillGaps(samples);
    for (size_t k = 0; k < c.x.size(); ++k) {
      EXPECT_FLOAT_EQ(samples[k].x, c.expected[k]) << "case of " << c.x.size() << " frames, frame " << k;
      EXPECT_FLOAT_EQ(samples[k].y, 2 * c.expected[k]);
      EXPECT_FLOAT_EQ(samples[k].z, -c.expected[k]);
      // Filling leaves the residual negative, so a filled frame can still be told from a measured
      // one.
      EXPECT_EQ(samples[k].residual, c.residual[k]);
    }
  }
}

}  // namespace
