/*
 * Checks t_ErrVal, an exception value whose text may be absent, as copies, moves and assignments
 * pass it around. Sharing is observed through GetShareCount and through the address what()
 * returns, absence of a text through IsEmpty. The last test pins the wording and identity of the
 * process-wide values in AMath::Err.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "math/ErrVal.h"

namespace {

TEST(ErrVal, NullTextIsEmptyAndSaysUninitialised) {
  const t_ErrVal empty(nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(empty.what(), "unintialized t_ErrVal");
  EXPECT_TRUE(t_ErrVal().IsEmpty());
}

// A null text and an empty text differ: IsEmpty asks whether a text was given, not how long it is.
TEST(ErrVal, EmptyTextIsAFailure) {
  const t_ErrVal value("");
  EXPECT_FALSE(value.IsEmpty());
  EXPECT_STREQ(value.what(), "");
}

TEST(ErrVal, CopySharesTheTextAndOutlivesTheOriginal) {
  auto* first = new t_ErrVal("singular matrix");
  const t_ErrVal copy(*first);
  EXPECT_EQ(copy.what(), first->what());  // one shared text, not two copies
  EXPECT_EQ(copy.GetShareCount(), 2);
  delete first;
  EXPECT_STREQ(copy.what(), "singular matrix");
  EXPECT_EQ(copy.GetShareCount(), 1);
}

TEST(ErrVal, MoveLeavesTheSourceEmpty) {
  t_ErrVal source("moved");
  t_ErrVal target(std::move(source));
  EXPECT_TRUE(source.IsEmpty());
  EXPECT_STREQ(target.what(), "moved");

  t_ErrVal assigned("old");
  assigned = std::move(target);
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_STREQ(assigned.what(), "moved");
}

TEST(ErrVal, SelfAssignmentKeepsTheMessage) {
  t_ErrVal value("kept");
  t_ErrVal& alias = value;
  // Both names refer to one object holding the sole share, so releasing the old text before taking
  // the new one would leave nothing to copy.
  value = alias;
  EXPECT_STREQ(value.what(), "kept");
  EXPECT_EQ(value.GetShareCount(), 1);
  value = std::move(alias);
  EXPECT_STREQ(value.what(), "kept");
}

TEST(ErrVal, CopyAssignmentReleasesTheOldMessage) {
  const t_ErrVal a("a");
  t_ErrVal b("b");
  b = a;
  EXPECT_STREQ(b.what(), "a");
  EXPECT_EQ(a.GetShareCount(), 2);
}

TEST(ErrVal, IsThrownAndCaughtByReference) {
  try {
    throw t_ErrVal("hard failure");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "hard failure");
  }
}

TEST(ErrVal, ProcessWideValuesKeepTheirTexts) {
  EXPECT_STREQ(AMath::Err::FilterA0IsZero().what(), "filter coefficient A[0] is zero");
  EXPECT_STREQ(AMath::Err::FilterSteadyStateFailed().what(),
               "Failed to solve linear equations to obtain the steady-state state");
  EXPECT_STREQ(AMath::Err::FunctionIsNotAvailable().what(), "The function is not available");
  EXPECT_STREQ(AMath::Err::DasslSolverFails().what(), "DASSL Solver fails");
  EXPECT_STREQ(AMath::Err::FunctionNotAvailable().what(), "Function not available");
  // Comparing addresses shows that repeated calls hand out one object rather than a fresh value.
  EXPECT_EQ(&AMath::Err::FunctionNotAvailable(), &AMath::Err::FunctionNotAvailable());
}

}  // namespace
