// The set functions in fixture models loaded by the load pipeline.

#include <gtest/gtest.h>

#include <string>

#include "VynScript/Parser/AData.h"
#include "VynScript/VynFunction.h"
#include "VynScript/VynValue.h"
#include "tests/VynScript/LoadTestSupport.h"

namespace {

// Loads two fixture models through the pipeline and compares the printed data of named values, or
// the message that ends the load, with exact text.
class FnSetLoadedModel : public loadtest::ModelTest {};

TEST_F(FnSetLoadedModel, ValuesHoldSortedSetsWithoutDuplicates) {
  // An empty string from Load means success; otherwise it holds the message.
  ASSERT_EQ(Load("sets.vyn"), "") << output_;
  EXPECT_EQ(DataAt("Union"), "VynInt[4] {1, 2, 3, 5}");
  EXPECT_EQ(DataAt("Nested"), "VynInt[2] {1, 5}");
  EXPECT_EQ(DataAt("Count"), "VynInt 2");
  EXPECT_EQ(DataAt("Zeros"), "VynFloat[2] {0.0, 1.5}");
  EXPECT_EQ(DataAt("Names"), "VynString[3] {\"B\", \"a\", \"b\"}");
  EXPECT_EQ(DataAt("Objects"), "VynObjectPtr[2] {Main.A.Seg, Main.B}");
}

TEST_F(FnSetLoadedModel, ACallNoSignatureAcceptsStopsTheLoadWithTheList) {
  const std::string header = Load("sets_unsupported.vyn");
  auto* function =
      dynamic_cast<VynFunction*>(GetGlobalRoot()->FindMemberByName(ACollectedStr::Get("set_intersection")));
  ASSERT_NE(function, nullptr);
  std::string listing;
  // Taking the list from the registered function keeps the expected text in step with its
  // signatures.
  function->ListSignatures(listing);
  const std::string expected =
      "(4)  :   'set_intersection'  :  Illegal function argument list "
      "'set_intersection'('VynInt[2]').\nSupported function use : \n" +
      listing;
  // A search, not an equality, because the text before the line number "(4)" is left open.
  EXPECT_NE(header.find(expected), std::string::npos) << header;
}

}  // namespace
