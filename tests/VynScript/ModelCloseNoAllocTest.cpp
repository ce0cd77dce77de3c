// The closing of a model asks whether values were modified, also after a
// load that ran out of memory; that question must need no memory in
// proportion to the model. This binary replaces the global allocation
// functions so that a test can make every allocation fail.
#include <gtest/gtest.h>

#include <cstdlib>

#include "VynScript/VynMainFolder.h"
#include "tests/VynScript/LoadTestSupport.h"
#include "tests/support/RefusingAllocator.h"

namespace {

class ModelCloseNoAllocTest : public loadtest::ModelTest {};

TEST_F(ModelCloseNoAllocTest, AskingForModifiedValuesAllocatesNothing) {
  ASSERT_EQ(Load("system.vyn"), "") << output_;
  bool modified = true;
  osmira::test::gRefuseAllocations = true;
  try {
    modified = Main().HasModifiedValues();
  } catch (const std::bad_alloc&) {
    osmira::test::gRefuseAllocations = false;
    FAIL() << "the walk allocated";
  }
  osmira::test::gRefuseAllocations = false;
  EXPECT_FALSE(modified);
}

}  // namespace
