// The iterative min/max kernels: the pivoted QR they start from (against
// scipy.linalg.qr, ref/make_recruitment_refs.py), the Givens downdates of a
// stage, and the edge cases of a stage count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/opt/SolverErrVal.h"
#include "musc/IterativeMinMax.h"
#include "musc/IterativeMinMaxSparse.h"
#include "tests/musc/RecruitmentTestModel.h"

namespace osmira::test {
namespace {

using AMath::LinAlg::MatrixCCS;
using AMath::LinAlg::MatrixFC;
using AMusc::CIterativeMinMax;
using AMusc::RankedColumns;
namespace SolverErr = AMath::SolverErr;

MatrixFC<double> FromRowMajor(int m, int n, const std::vector<double>& values) {
  MatrixFC<double> M(m, n, 0.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) M(i, j) = values[i * n + j];
  return M;
}

TEST(IterativeMinMax, FactorAndRotatedRhsMatchPivotedQr) {
  const RefQr& ref = ReferenceQr();
  const MatrixFC<double> C = FromRowMajor(ref.m, ref.n, ref.C);
  CIterativeMinMax kernel(MatrixFC<double>(ref.n, 1, 1.0), C, Column(ref.d));
  ASSERT_EQ(kernel.NumRows, ref.m);
  ASSERT_EQ(kernel.NumColumns, ref.n);
  for (int j = 0; j < ref.n; ++j) EXPECT_EQ(kernel.Pivots[j], ref.pivots[j]) << "column " << j;
  for (int i = 0; i < ref.m; ++i) {
    for (int j = 0; j < ref.n; ++j)
      EXPECT_NEAR((*kernel.ReducedMatrix)(i, j), ref.R[i * ref.n + j], 1e-12) << "R(" << i << ", " << j << ")";
    EXPECT_NEAR((*kernel.ReducedRhs)[i], ref.Qtd[i], 1e-12) << "Q^T d at " << i;
  }
  // Each column carries the weight of the unknown it stands for.
  MatrixFC<double> W(ref.n, 1, 0.0);
  for (int u = 0; u < ref.n; ++u) W[u] = 1.0 + u;
  CIterativeMinMax weighted(W, C, Column(ref.d));
  for (int j = 0; j < ref.n; ++j) EXPECT_EQ((*weighted.ReducedWeights)[j], 1.0 + ref.pivots[j]);
}

/// Records, whenever a column is about to be fixed, how far the basic
/// columns are from upper triangular and whether the rotated equations still
/// hold at the point the values are taken from.
class ProbeKernel : public CIterativeMinMax {
 public:
  using CIterativeMinMax::CIterativeMinMax;
  std::vector<double> point;  ///< one value per unknown, C x = d
  double belowDiagonal = 0.0;
  double residual = 0.0;
  int probes = 0;

 protected:
  void OnColumnFixed(int fixed, double) override {
    const V& R = *ReducedMatrix;
    const V& r = *ReducedRhs;
    const std::vector<int>& positions = Positions();
    for (int j = 0; j < NumRows && j < static_cast<int>(positions.size()); ++j)
      for (int i = j + 1; i < NumRows; ++i) belowDiagonal = std::max(belowDiagonal, std::fabs(R(i, positions[j])));
    // The fixed column's share is already on the right-hand side.
    for (int i = 0; i < NumRows; ++i) {
      double sum = -r[i];
      for (const int column : positions)
        if (column != fixed) sum += R(i, column) * point[UnknownOf(column)];
      residual = std::max(residual, std::fabs(sum));
    }
    ++probes;
  }
};

TEST(IterativeMinMax, GivensDowndatesKeepTheFactorTriangular) {
  const int m = 5, n = 9;
  MatrixFC<double> C(m, n, 0.0), d(m, 1, 0.0);
  std::vector<double> x(n);
  uint64_t state = 2024;
  for (int j = 0; j < n; ++j) {
    x[j] = 0.1 + 0.05 * j;
    for (int i = 0; i < m; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      C(i, j) = static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
    }
  }
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) d[i] += C(i, j) * x[j];
  ProbeKernel kernel(MatrixFC<double>(n, 1, 1.0), C, d);
  kernel.point = x;
  // Column 0 (the first basic position) ranks first, then 1, 2, ...: every
  // fix of a basic column rotates the rows behind it and brings a free
  // column in, until none is left and the last equation drops.
  RankedColumns ranked;
  for (int j = n - 1; j >= 0; --j) ranked.push_back({static_cast<double>(n - j), j});
  MatrixFC<double> values(n + 1, 1, 0.0);
  for (int j = 0; j < n; ++j) values[j] = x[kernel.Pivots[j]];
  kernel.ReduceProblem(ranked, values);
  EXPECT_EQ(kernel.probes, m);
  EXPECT_EQ(kernel.belowDiagonal, 0.0);
  EXPECT_LT(kernel.residual, 1e-12);
  // The drop came with no free unknown left: every unknown has its value.
  EXPECT_EQ(kernel.NumRows, 0);
  for (int u = 0; u < n; ++u) EXPECT_NEAR(kernel.Solution[u], x[u], 1e-12) << "unknown " << u;
}

TEST(IterativeMinMax, SquareSystemWithNonNegativeSolutionEndsInOneStage) {
  const MatrixFC<double> C = FromRowMajor(3, 3, {2.0, 1.0, 0.0, 0.5, 3.0, 1.0, 0.0, 1.0, 4.0});
  const std::vector<double> x = {0.2, 0.1, 0.3};
  MatrixFC<double> d(3, 1, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i] += C(i, j) * x[j];
  CIterativeMinMax kernel(MatrixFC<double>(3, 1, 1.0), C, d);
  kernel.SolverTolerance = 1e-10;
  ASSERT_TRUE(kernel.Solve().IsEmpty());
  EXPECT_EQ(kernel.NumStages, 1);
  for (int u = 0; u < 3; ++u) EXPECT_NEAR(kernel.Solution[u], x[u], 1e-8);
  // A negative entry makes the non-negative program infeasible.
  d[0] -= 2.0 * 0.5;
  CIterativeMinMax infeasible(MatrixFC<double>(3, 1, 1.0), C, d);
  EXPECT_TRUE(infeasible.Solve().IsSameAs(SolverErr::MusIterativeMinMaxError()));
}

TEST(IterativeMinMax, NoEquationsGivesZerosWithSuccess) {
  const MatrixFC<double> W(3, 1, 1.0), C(0, 3, 0.0), d(0, 1, 0.0);
  CIterativeMinMax dense(W, C, d);
  EXPECT_TRUE(dense.Status.IsSameAs(SolverErr::MusIterativeMinMaxNotRun()));
  EXPECT_TRUE(dense.Solve().IsEmpty());
  const MatrixCCS<double> G0(0, 3, 0, std::vector<int>(4, 0).data(), nullptr, nullptr);
  const BoundLists b = MakeBounds({{0, 0.0}, {1, 0.0}, {2, 0.0}}, {});
  AMusc::CIterativeMinMax_sparse sparse(W, G0, MatrixFC<double>(0, 1, 0.0), C, d, b.lbValues, b.lbIndices, b.ubValues,
                                        b.ubIndices, false, 1);
  EXPECT_TRUE(sparse.Solve().IsEmpty());
  for (int u = 0; u < 3; ++u) {
    EXPECT_EQ(dense.Solution[u], 0.0);
    EXPECT_EQ(sparse.Solution[u], 0.0);
  }
  EXPECT_EQ(dense.NumStages + sparse.NumStages, 0);
}

TEST(IterativeMinMax, TwoMusclesSharingOneEquationGetOneLevel) {
  // Equal weights, one shared equation and a second one of their own for a
  // third muscle: the first stage levels the pair, nothing more is needed.
  const MatrixFC<double> C = FromRowMajor(2, 3, {1.0, 1.0, 0.0, 0.0, 0.0, 2.0});
  CIterativeMinMax kernel(MatrixFC<double>(3, 1, 1.0), C, Column({0.8, 0.2}));
  kernel.SolverTolerance = 1e-10;
  ASSERT_TRUE(kernel.Solve().IsEmpty());
  EXPECT_NEAR(kernel.Solution[0], 0.4, 1e-8);
  EXPECT_NEAR(kernel.Solution[1], 0.4, 1e-8);
  EXPECT_NEAR(kernel.Solution[2], 0.1, 1e-8);
}

}  // namespace
}  // namespace osmira::test

namespace osmira::test {
namespace {

TEST(IterativeMinMaxSparse, TooSmallPivotToleranceKeepsANearlyDependentEquation) {
  // Once x5 is fixed in the first stage, the last two equations are nearly
  // dependent. With the pivot tolerance 1e-8 the second stays, and the next
  // program, which asks for x4 from a difference of rounding residues, is
  // infeasible; with ten times the tolerance it drops and the kernel ends.
  const double delta = 3e-8;
  MatrixFC<double> C(3, 6, 0.0);
  C(0, 0) = 1.0, C(0, 5) = 1.0;
  C(1, 2) = 1.0, C(1, 3) = 0.8, C(1, 4) = 0.6;
  C(2, 2) = 1.0, C(2, 3) = 0.8, C(2, 4) = 0.6 + delta, C(2, 5) = 1.0;
  const MatrixFC<double> d = Column({2.0, 0.3, 1.3 + 0.5 * delta});
  const BoundLists b = MakeBounds({{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}, {5, 0.0}}, {});
  const MatrixCCS<double> G0(0, 6, 0, std::vector<int>(7, 0).data(), nullptr, nullptr);
  const MatrixFC<double> h0(0, 1, 0.0), W(6, 1, 1.0);
  const struct {
    double pivotTolerance;
    bool solved;
  } cases[] = {{1e-8, false}, {1e-7, true}};
  for (const auto& c : cases) {
    AMusc::CIterativeMinMax_sparse kernel(W, G0, h0, C, d, b.lbValues, b.lbIndices, b.ubValues, b.ubIndices, false, 1);
    kernel.PivotTolerance = c.pivotTolerance;
    kernel.SolverTolerance = 1e-6;
    const t_ErrVal status = kernel.Solve();
    EXPECT_EQ(status.IsEmpty(), c.solved) << c.pivotTolerance << ": " << status.what();
    if (!c.solved) EXPECT_TRUE(status.IsSameAs(SolverErr::ConePrimalInfeasible())) << status.what();
    if (c.solved) {
      EXPECT_NEAR(kernel.Solution[0], 1.0, 1e-5);
      EXPECT_NEAR(kernel.Solution[5], 1.0, 1e-5);
      for (int u = 2; u < 5; ++u) EXPECT_NEAR(kernel.Solution[u], 0.125, 1e-5);
    }
  }
}

}  // namespace
}  // namespace osmira::test
