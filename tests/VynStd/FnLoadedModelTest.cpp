// Built-in functions in fixture models loaded by the load pipeline.

#include <gtest/gtest.h>

#include <string>

#include "tests/VynScript/LoadTestSupport.h"

namespace {

using loadtest::CaptureOutput;
using loadtest::ModelPath;
using loadtest::NumberAt;
using loadtest::TextAt;
using loadtest::ThrownHeader;

class FnLoadedModel : public loadtest::ModelTest {};

TEST_F(FnLoadedModel, FunctionsGiveTheirResults) {
  ASSERT_EQ(Load("functions.vyn"), "");
  EXPECT_EQ(NumberAt(Main(), "Picked"), 10.0);
  EXPECT_EQ(NumberAt(Main(), "Both"), 1.0);
  EXPECT_EQ(NumberAt(Main(), "Count"), 6.0);
  EXPECT_EQ(TextAt(Main(), "Where"), "Main.Seg.Mass");
  EXPECT_EQ(TextAt(Main(), "Nothing"), "<NO NAME AVAILABLE FOR THIS EXPRESSION>");
  EXPECT_EQ(NumberAt(Main(), "Checked"), 2.5);
  EXPECT_EQ(output_.find("expect"), std::string::npos) << output_;
}

TEST_F(FnLoadedModel, AFailedAssertStopsTheLoad) {
  const std::string header = Load("assert_stops.vyn");
  EXPECT_NE(header.find("Checked : 'assert' failed : mass must not be zero"), std::string::npos) << header;
}

// The first model binds a global function to its declaration records; the
// second load links the global tree again after the first model's records
// are gone.
TEST_F(FnLoadedModel, AModelLoadsAfterOneThatNamedAGlobalFunction) {
  ASSERT_EQ(Load("names_global_function.vyn"), "");
  ASSERT_EQ(Load("functions.vyn"), "");
  EXPECT_EQ(NumberAt(Main(), "Picked"), 10.0);
  ASSERT_EQ(Load("names_global_function.vyn"), "");
}

}  // namespace
