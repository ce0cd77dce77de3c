#include <gtest/gtest.h>

#include <vector>

#include "mech/KinSparseLU.h"
#include "mech/KinematicModel.h"

namespace {

using AMech::detail::CKinSparseLU;

/// A x for a row-major 3 x 3 matrix.
std::vector<double> Times(const std::vector<double>& A, const std::vector<double>& x) {
  std::vector<double> b(3, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i] += A[3 * i + j] * x[j];
  return b;
}

void ExpectSolves(CKinSparseLU& lu, std::vector<double> A) {
  const std::vector<double> x{1.0, -2.0, 0.5};
  std::vector<double> b = Times(A, x);
  ASSERT_TRUE(lu.Factorize(A.data(), 1e-16));
  EXPECT_EQ(A, std::vector<double>(9, 0.0));  // left ready for the next fill
  ASSERT_TRUE(lu.Solve(b.data()));
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(b[j], x[j], 1e-14) << j;
}

TEST(KinSparseLU, NonZeroOutsideThePatternIsTakenIn) {
  CKinSparseLU lu(3);
  ExpectSolves(lu, {2, 0, 0, 0, 3, 0, 0, 0, 4});
  ExpectSolves(lu, {2, 0, 0, 0, 5, 0, 0, 0, 4});
  EXPECT_EQ(lu.GetNumAnalyses(), 1);
  // An entry the first pattern lacks: a solve on the old pattern would be wrong.
  ExpectSolves(lu, {2, 0, 1, 0, 5, 0, 7, 0, 4});
  EXPECT_EQ(lu.GetNumAnalyses(), 2);
  // An entry of the pattern turning zero keeps the pattern.
  ExpectSolves(lu, {2, 0, 0, 0, 5, 0, 7, 0, 4});
  EXPECT_EQ(lu.GetNumAnalyses(), 2);
}

TEST(KinSparseLU, SmallPivotIsRefusedAndLeavesTheArray) {
  CKinSparseLU lu(3);
  ExpectSolves(lu, {1, 2, 0, 3, 4, 0, 0, 0, 1});
  const std::vector<double> singular{1, 2, 0, 2, 4, 0, 0, 0, 1};
  std::vector<double> A = singular;
  EXPECT_FALSE(lu.Factorize(A.data(), 1e-16));
  EXPECT_EQ(A, singular);
  const std::vector<double> tiny{1e-20, 0, 0, 0, 1, 0, 0, 0, 1};
  A = tiny;
  EXPECT_FALSE(lu.Factorize(A.data(), 1e-16));
  EXPECT_EQ(A, tiny);
  ExpectSolves(lu, {1, 2, 0, 3, 4, 0, 0, 0, 1});  // and recovers
}

/// The rows of a row-major 3 x 3 matrix; `pattern` marks the entries kept
/// (a kept zero is a structural one).
AMech::CSparseRows Rows(const std::vector<double>& A, const std::vector<int>& pattern) {
  AMech::CSparseRows rows;
  rows.Reset(3, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      if (pattern[3 * i + j] != 0) rows.Add(j, A[3 * i + j]);
    rows.EndRow();
  }
  return rows;
}

void ExpectSolvesRows(CKinSparseLU& lu, const std::vector<double>& A, const std::vector<int>& pattern) {
  const std::vector<double> x{1.0, -2.0, 0.5};
  std::vector<double> b = Times(A, x);
  const AMech::CSparseRows rows = Rows(A, pattern);
  ASSERT_TRUE(lu.Factorize(rows, 1e-16));
  ASSERT_TRUE(lu.Solve(b.data()));
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(b[j], x[j], 1e-14) << j;
}

TEST(KinSparseLU, RowsBringTheirPattern) {
  CKinSparseLU lu(3);
  const std::vector<int> diagonal{1, 0, 0, 0, 1, 0, 0, 0, 1}, wider{1, 0, 1, 0, 1, 0, 1, 0, 1};
  ExpectSolvesRows(lu, {2, 0, 0, 0, 3, 0, 0, 0, 4}, diagonal);
  ExpectSolvesRows(lu, {2, 0, 0, 0, 5, 0, 0, 0, 4}, diagonal);
  EXPECT_EQ(lu.GetNumAnalyses(), 1);
  ExpectSolvesRows(lu, {2, 0, 1, 0, 5, 0, 7, 0, 4}, wider);
  // Zeros the pattern keeps change nothing of it.
  ExpectSolvesRows(lu, {2, 0, 0, 0, 5, 0, 0, 0, 4}, wider);
  EXPECT_EQ(lu.GetNumAnalyses(), 2);
  // A singular matrix, a tiny pivot and rows of another shape are refused,
  // and the next good rows are factorised again.
  EXPECT_FALSE(lu.Factorize(Rows({1, 2, 0, 2, 4, 0, 0, 0, 1}, {1, 1, 0, 1, 1, 0, 0, 0, 1}), 1e-16));
  EXPECT_FALSE(lu.Factorize(Rows({1e-20, 0, 0, 0, 1, 0, 0, 0, 1}, diagonal), 1e-16));
  AMech::CSparseRows shortRows = Rows({2, 0, 0, 0, 3, 0, 0, 0, 4}, diagonal);
  shortRows.starts.pop_back();
  EXPECT_FALSE(lu.Factorize(shortRows, 1e-16));
  ExpectSolvesRows(lu, {1, 2, 0, 3, 4, 0, 0, 0, 1}, {1, 1, 0, 1, 1, 0, 0, 0, 1});
}

}  // namespace
