// Colour values in loaded models: triples outside [0, 1] are corrected with
// one notice per colour, structures that are not made of triples stop the
// load, and run-time colours are checked again at every update.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

class ColourLoad : public loadtest::ModelTest {};

// Matches may overlap, because the search goes on one character after the last hit: "aa" is found
// twice in "aaa". An empty piece would match at each position, so pass text that is not empty.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// The refused models leave data and notices out of their initialisers. Both are then empty, so no
// value is compared and no correction notice may appear.
struct ColourCase {
  const char* model;
  std::string refusal;                                    // "" when the load succeeds
  std::vector<std::pair<const char*, const char*>> data;  // value, data afterwards
  std::vector<std::string> notices;                       // each printed once, no others
};

// Corrections go by triple, not by value: 'Rows' holds two wrong triples and needs two notices,
// while 'Bounds' with exactly 0 and 1 needs none.
TEST_F(ColourLoad, OutOfRangeColoursAreCorrectedAndWrongShapesRefused) {
  const std::string wrongShape = "  :   'Colours'  :  RGB value structure has wrong dimensions\n";
  const std::string range = "RGB value is out of range :  Values are corrected from ";
  const ColourCase cases[] = {
      {"colours.vyn",
       "",
       {{"Over", "VynFloat[3] {1.0, 0.0, 0.5}"},
        {"NaN", "VynFloat[3] {1.0, 0.25, 0.5}"},
        {"Bounds", "VynFloat[3] {0.0, 0.5, 1.0}"},
        {"Rows", "VynFloat[2][3] {{1.0, 0.5, 0.0}, {0.5, 0.0, 0.5}}"},
        {"Empty", "VynFloat[0] "},
        {"Tensor",
         "VynFloat[2][4][3] {{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}}, "
         "{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}}"}},
       {"'Over'  :  " + range + "{1.2, -0.1, 0.5} to {1, 0, 0.5}\n",
        // The NaN prints as the platform writes it; only the result is fixed.
        "'NaN'  :  " + range, "'Rows'  :  " + range + "{2, 0.5, 0} to {1, 0.5, 0}\n",
        "'Rows'  :  " + range + "{0.5, -3, 0.5} to {0.5, 0, 0.5}\n"}},
      {"colours_scalar.vyn", "ERROR(SET.STY2) :   " + loadtest::ModelPath("colours_scalar.vyn") + "(3)" + wrongShape},
      {"colours_four.vyn", "ERROR(SET.STY2) :   " + loadtest::ModelPath("colours_four.vyn") + "(3)" + wrongShape},
      {"colours_rows3x2.vyn", "ERROR(SET.STY2) :   " + loadtest::ModelPath("colours_rows3x2.vyn") + "(3)" + wrongShape},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(Load(c.model), c.refusal) << output_;
    for (const auto& [path, data] : c.data) EXPECT_EQ(DataAt(path), data) << path;
    // The total closes the gap left by the search for single notices: four are expected for
    // colours.vyn, so a fifth one, say for 'Tensor', fails here.
    EXPECT_EQ(Count(output_, "ERROR(SET.STY1)"), c.notices.size()) << output_;
    for (const std::string& notice : c.notices) EXPECT_EQ(Count(output_, notice), 1u) << notice << "\n" << output_;
  }
}

// The entries run in sequence on one loaded model. The second is in range and must print nothing,
// which shows that the notice of the first is not repeated.
TEST_F(ColourLoad, RunTimeColourIsCheckedAgainAtEveryUpdate) {
  ASSERT_EQ(Load("colours_runtime.vyn"), "") << output_;
  // The pointer is taken once and used for all updates, so the test also relies on the value
  // keeping its data object.
  AData* rgb = AsVynValue(Main().FindObject("Material.RGB"))->GetData();
  const struct {
    double set[3];
    const char* data;
    const char* notice;  // "" for none
  } updates[] = {
      {{1.5, 0.5, 0.25}, "VynFloat[3] {1.0, 0.5, 0.25}", "from {1.5, 0.5, 0.25} to {1, 0.5, 0.25}"},
      {{0.5, 0.5, 0.5}, "VynFloat[3] {0.5, 0.5, 0.5}", ""},
      {{0.5, -2.0, 7.0}, "VynFloat[3] {0.5, 0.0, 1.0}", "from {0.5, -2, 7} to {0.5, 0, 1}"},
  };
  for (const auto& u : updates) {
    SCOPED_TRACE(u.data);
    // The components go directly into the data. The check is expected from UpdateExpressions,
    // which runs inside the capture so that its notice can be compared: 7 becomes 1 and -2 becomes
    // 0.
    for (int k = 0; k < 3; ++k) rgb->SetDouble(u.set[k], k);
    const std::string printed = loadtest::CaptureOutput([&] { Main().UpdateExpressions(); });
    EXPECT_EQ(DataAt("Material.RGB"), u.data);
    EXPECT_EQ(Count(printed, "ERROR(SET.STY1)"), *u.notice ? 1u : 0u) << printed;
    // An empty notice is found in any text, so for the in-range entry the count above is the real
    // test.
    EXPECT_NE(printed.find(u.notice), std::string::npos) << printed;
  }
}

}  // namespace
