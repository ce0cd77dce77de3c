// The object and file path functions in a fixture model loaded by the load
// pipeline: search orders, block layouts and sorted rows.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/VynStd/FnModel.h"

namespace {

class FnObjLoaded : public loadtest::ModelTest {};

TEST_F(FnObjLoaded, SearchesSelectsAndSortsTheModel) {
  ASSERT_EQ(Load("strings_objects.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Found"), "VynObjectPtr[2] {Main.Segs.Seg1.Mass, Main.Segs.Seg2.Mass}");
  EXPECT_EQ(DataAt("Heavy"), "VynObjectPtr[1] {Main.Segs.Seg2.Mass}");
  EXPECT_EQ(DataAt("Deep"), "VynObjectPtr[2] {Main.Segs.Seg1.Mass, Main.Segs.Seg2.Mass}");
  EXPECT_EQ(DataAt("Folders"), "VynObjectPtr[3] {Main.Segs.Seg1, Main.Segs.Seg2, Main.Segs.Seg}");
  EXPECT_EQ(DataAt("Masses"), "VynFloat[2] {1.5, 2.5}");
  EXPECT_EQ(DataAt("Names"), "VynString[2] {\"1.5\", \"2.5\"}");
  EXPECT_EQ(DataAt("ByOrder"), "VynFloat[2] {2.5, 1.5}");
  EXPECT_EQ(DataAt("Descending"), "VynFloat[2] {2.5, 1.5}");
  EXPECT_EQ(DataAt("Where"), "VynString \"trial.c3d\"");
}

}  // namespace
