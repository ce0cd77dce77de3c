#include <gtest/gtest.h>

#include <vector>

#include "mech/KinSparseLU.h"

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

}  // namespace
