/*
 * Guards the table of solver failures, in which an entry is recognised by identity and not by its
 * text. One test compares the rendered table with a golden file, so changed texts, names or order
 * show up as a difference. The others check that entries with equal texts stay distinct and that
 * copies still match their origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "math/opt/SolverErrVal.h"
#include "tests/math/NonLinTestSystems.h"

namespace {

namespace Err = AMath::SolverErr;

TEST(SolverErrVal, TableRendersAsTheGoldenFile) {
  std::ostringstream rendered;
  // One line for each entry: its name, a tab, and the text in quotes.
  Err::ForEach([&](const char* id, const t_ErrVal& value) { rendered << id << "\t\"" << value.what() << "\"\n"; });
  std::ifstream golden(osmira::test::MathTestDir() + "/golden/SolverErrValues.txt");
  ASSERT_TRUE(golden) << "golden file missing";
  std::ostringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(rendered.str(), expected.str());
}

TEST(SolverErrVal, EveryRowIsItsOwnFailureEvenWithTheSameText) {
  std::set<const t_ErrVal*> seen;
  int rows = 0;
  Err::ForEach([&](const char*, const t_ErrVal& value) {
    ++rows;
    EXPECT_FALSE(value.IsEmpty());
    seen.insert(&value);
    // Compares each entry with the rest of the table in both directions, leaving out only itself,
    // which is told by its address.
    Err::ForEach([&](const char*, const t_ErrVal& other) {
      if (&other != &value) {
        EXPECT_FALSE(value.IsSameAs(other)) << value.what();
      }
    });
  });
  EXPECT_EQ(static_cast<int>(seen.size()), rows);
  // Same text, different failures: the per-form copies of the interior-point solvers.
  EXPECT_STREQ(Err::NlpSparseMaxLineSearch().what(), Err::NlpDenseMaxLineSearch().what());
  EXPECT_FALSE(Err::NlpSparseMaxLineSearch().IsSameAs(Err::NlpDenseMaxLineSearch()));
}

TEST(SolverErrVal, CopiesAreRecognisedByIdentityNotByText) {
  const t_ErrVal returned = Err::NonLinMaxIterations();  // what a solver hands back
  EXPECT_TRUE(returned.IsSameAs(Err::NonLinMaxIterations()));
  // Equal text built by hand must not match: the identity comes from the table entry and travels
  // with copies of it.
  const t_ErrVal lookalike("Reached maximum number of iteration without converging.");
  EXPECT_STREQ(lookalike.what(), returned.what());
  EXPECT_FALSE(lookalike.IsSameAs(Err::NonLinMaxIterations()));
  EXPECT_FALSE(t_ErrVal().IsSameAs(Err::NonLinMaxIterations()));
  // Repeated calls return a reference to the same object.
  EXPECT_EQ(&Err::CvxNearlyOptimal(), &Err::CvxNearlyOptimal());
}

TEST(SolverErrVal, GoldenRatioIsTheLineSearchRatio) {
  EXPECT_NEAR(Err::GoldenRatio(), 0.6180339887, 1e-10);
  EXPECT_DOUBLE_EQ(Err::GoldenRatio(), 0.5 * (std::sqrt(5.0) - 1.0));
}

}  // namespace
