// A model reading an object-tree file while it is constructed: the saved
// tree, in each of the three layouts, becomes constant members usable by the
// model; a missing file is reported and the model loads; a dataset that does
// not open stops the load; and lines of a read that succeeded reach the user
// as a warning naming the file. The files come from
// models/vyndata/make_vyndata_fixtures.py (h5py).
#include <gtest/gtest.h>

#include <string>

#include "VynModelLib/InputVyndata.h"
#include "VynScript/VynRefObject.h"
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

TEST_F(InputVyndataTest, FlatFileBuildsTheSameTree) {
  ASSERT_EQ(Load("vyndata/input_flat.vyn"), "") << output_;
  EXPECT_NE(dynamic_cast<VynOutputFolder*>(Main().FindObject("Data.Output")), nullptr);
  EXPECT_EQ(DataAt("Data.Output.Pos"), "VynFloat[4] {1.0, 2.0, 3.0, 4.0}");
  EXPECT_EQ(DataAt("Data.Output.Inner.Sq"), "VynFloat[4] {1.0, 4.0, 9.0, 16.0}");
  EXPECT_EQ(DataAt("Data.Output.Count"), "VynInt[2] {7, 8}");
  EXPECT_EQ(DataAt("Third"), "VynFloat 9.0");
  EXPECT_EQ(Main().FindObject("Data.Output.Inner.Sq")->GetMemberAttributes().GetEvalMoment(), AMemberAttributes::Const);
}

TEST_F(InputVyndataTest, DeprecatedLayoutIsReadWithAWarning) {
  ASSERT_EQ(Load("vyndata/input_deprecated.vyn"), "") << output_;
  EXPECT_NE(output_.find("/vyndata/deprecated.vyndata.h5  :  Deprecated"), std::string::npos) << output_;
  EXPECT_NE(output_.find("The format of .vyndata.h5 has been redesigned. This file's format is deprecated. Please "
                         "save the data with the new format."),
            std::string::npos)
      << output_;
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"Data.Output.Pos", "VynFloat[4] {10.0, 20.0, 30.0, 40.0}"},
      {"Data.Output.F.x", "VynFloat[10] {0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25}"},
      {"Data.Output.Abscissa.t", "VynFloat[4] {0.0, 1.0, 2.0, 3.0}"},  // in the folder's own Abscissa
      {"Data.Output.Count", "VynInt[2] {7, 8}"},
      {"Last", "VynFloat 40.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(DataAt(c.path), c.expected) << c.path;
  // The reference group becomes a reference to F, made once the tree stands.
  auto* reference = dynamic_cast<VynRefObject*>(Main().FindObject("Data.Output.R"));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->GetTarget(), Main().FindObject("Data.Output.F"));
  // The group that carries "FloatLink" is not built as a new tree.
  EXPECT_EQ(Main().FindObject("Data.Output.Inner"), nullptr);
  EXPECT_EQ(Main().FindObject("Data.Output.Sq"), nullptr);
  EXPECT_EQ(dynamic_cast<VynOutputFolder*>(Main().FindObject("Data.Output"))->GetAbscissa(),
            Main().FindObject("Data.Output.Abscissa"));
}

TEST_F(InputVyndataTest, ADatasetThatDoesNotOpenStopsTheLoad) {
  const std::string header = Load("vyndata/input_unopenable.vyn");
  const std::string all = header + output_;
  EXPECT_NE(header.find("VYNDATA file object :  "), std::string::npos) << all;
  EXPECT_NE(all.find("DataSet Pos can not be opened."), std::string::npos) << all;
}

TEST_F(InputVyndataTest, MissingFileIsReportedAndTheModelLoads) {
  ASSERT_EQ(Load("vyndata/input_missing.vyn"), "") << output_;
  // The message gives the input's place in the model and the file.
  EXPECT_NE(output_.find("ERROR(OBJ1) :   " + loadtest::ModelPath("vyndata/input_missing.vyn") +
                         "(3)  :   'Data'  :  Fail to open the file " +
                         loadtest::ModelPath("vyndata/missing.vyndata.h5") + "."),
            std::string::npos)
      << output_;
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
