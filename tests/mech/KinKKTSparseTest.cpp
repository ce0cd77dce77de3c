#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mech/KinKKTSparse.h"

namespace {

using AMech::CTensor2;
using AMech::detail::CKKTSparseOptions;
using AMech::detail::CKKTSparseSolver;

constexpr int kOrder4 = 4;
using Square4 = std::array<std::array<double, kOrder4>, kOrder4>;

/// The tensor of a dense symmetric matrix's non-zeros.
CTensor2 KKTTensorOf(const Square4& A) {
  CTensor2 K;
  K.GetDimensions() = {kOrder4, kOrder4};
  for (int r = 0; r < kOrder4; ++r)
    for (int c = 0; c < kOrder4; ++c)
      if (A[r][c] != 0.0) K.SetValue({r, c}, A[r][c]);
  return K;
}

class KinKKTSparse : public testing::TestWithParam<int> {};

// Each matrix is solved for a right-hand side made from a solution chosen
// first. The second matrix has as many entries as the first, but couples
// the second and third coordinates instead of the first two: the pattern
// check meets the change only after it has taken a value. The third keeps
// the second's pattern with new values. Values taken into the wrong places
// would miss by order one; PARDISO's supplied diagonal of 1e-12 in the
// multiplier block moves the solution by about that much.
TEST_P(KinKKTSparse, ValuesOfAChangedPatternWithTheSameEntryCountAreNotMixedUp) {
  // [[H, J^T], [J, 0]] with one hard row; H is diagonal plus one coupling.
  const Square4 first{{{4.0, 1.0, 0.0, 1.0}, {1.0, 3.0, 0.0, 2.0}, {0.0, 0.0, 2.0, 0.0}, {1.0, 2.0, 0.0, 0.0}}};
  const Square4 moved{{{4.0, 0.0, 0.0, 1.0}, {0.0, 3.0, 1.5, 2.0}, {0.0, 1.5, 2.0, 0.0}, {1.0, 2.0, 0.0, 0.0}}};
  const Square4 revalued{{{5.0, 0.0, 0.0, -1.0}, {0.0, 2.0, -0.5, 1.0}, {0.0, -0.5, 6.0, 0.0}, {-1.0, 1.0, 0.0, 0.0}}};
  const std::array<double, kOrder4> chosen{0.5, -1.25, 2.0, 3.0};
  CKKTSparseOptions options;
  options.type = GetParam();
  CKKTSparseSolver solver(kOrder4);
  int index = 0;
  for (const Square4* A : {&first, &moved, &revalued}) {
    const CTensor2 K = KKTTensorOf(*A);
    ASSERT_EQ(K.GetNumberOfEntries(), KKTTensorOf(first).GetNumberOfEntries());
    std::array<double, kOrder4> b{}, x{};
    for (int r = 0; r < kOrder4; ++r)
      for (int c = 0; c < kOrder4; ++c) b[r] += (*A)[r][c] * chosen[c];
    solver.Assemble(K);
    ASSERT_TRUE(solver.Solve(options, b.data(), x.data()).IsEmpty());
    for (int i = 0; i < kOrder4; ++i) EXPECT_NEAR(x[i], chosen[i], 1e-10) << "matrix " << index << ", x" << i;
    ++index;
  }
  // A build for the first pattern and one for the moved coupling; new
  // values on a kept pattern build nothing.
  EXPECT_EQ(solver.GetNumPatternBuilds(), 2);
}

INSTANTIATE_TEST_SUITE_P(UmfpackAndPardiso, KinKKTSparse, testing::Values(0, 1));

}  // namespace
