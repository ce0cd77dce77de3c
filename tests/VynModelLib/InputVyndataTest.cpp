// A model reading an object-tree file while it is constructed: the saved
// tree becomes constant members usable by the model, a missing file is
// reported and the model loads, and lines of a read that succeeded reach the
// user as a warning naming the file.
#include <gtest/gtest.h>

#include <string>

#include "VynModelLib/InputVyndata.h"
#include "VynStd/OutputFolder.h"
#include "tests/VynModelLib/support/ModelLibModelTest.h"

namespace {

class InputVyndataTest : public modellibtest::ModelLibModelTest {};

TEST_F(InputVyndataTest, SavedTreeBecomesConstantMembers) {
  ASSERT_EQ(Load("vyndata/input_tree.vyn"), "") << output_;
  EXPECT_NE(dynamic_cast<VynOutputFolder*>(Main().FindObject("Data.Output")), nullptr);
  EXPECT_EQ(DataAt("Data.Output.Pos"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  EXPECT_EQ(DataAt("Data.Output.Inner.Sq"), "VynFloat[4] {1.0, 4.0, 9.0, 16.0}");
  EXPECT_EQ(DataAt("Data.Output.Count"), "VynInt[2] {7, 8}");
  EXPECT_EQ(DataAt("Third"), "VynFloat 3.0");
  for (const char* path : {"Data.Output.Pos", "Data.Output.Inner.Sq", "Data.Output.Count"}) {
    VynObject* object = Main().FindObject(path);
    ASSERT_NE(object, nullptr) << path;
    EXPECT_EQ(object->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const) << path;
  }
}

TEST_F(InputVyndataTest, MissingFileIsReportedAndTheModelLoads) {
  ASSERT_EQ(Load("vyndata/input_missing.vyn"), "") << output_;
  EXPECT_NE(output_.find("Fail to open the file."), std::string::npos) << output_;
  EXPECT_EQ(DataAt("Other"), "VynFloat 3.0");
  EXPECT_EQ(Main().FindObject("Data.Output"), nullptr);
}

TEST_F(InputVyndataTest, SizeLinesOfASuccessfulReadAreAWarning) {
  ASSERT_EQ(Load("vyndata/input_sizes.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Data.Output.x"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  const size_t at = output_.find("The size of ");
  ASSERT_NE(at, std::string::npos) << output_;
  EXPECT_NE(output_.rfind("WARNING", at), std::string::npos) << output_;
  EXPECT_NE(output_.find("sizes.vyndata.h5"), std::string::npos) << output_;
}

}  // namespace
