// The fused KKT solve and refinement residual of bound rows.
#include "math/opt/BoundRowsKKT.h"

#include <algorithm>
#include <vector>

#include "math/opt/KernelClones.h"

namespace AMath::Opt::detail {

using LinAlg::MatrixCCS;

bool HasSingleEntryRows(const MatrixCCS<double>& G) {
  std::vector<int> count(G.GetRows(), 0);
  const int* ri = G.GetRowIndices();
  for (int e = 0; e < G.GetNumberOfElements(); ++e) ++count[ri[e]];
  return std::all_of(count.begin(), count.end(), [](int c) { return c == 1; });
}

void BoundRowsLayout::Build(const MatrixCCS<double>& G) {
  const int m = G.GetRows();
  column.assign(m, -1);
  value.assign(m, 0.0);
  sums.assign(G.GetCols(), 0.0);
  const int* cs = G.GetColStarts();
  const int* ri = G.GetRowIndices();
  for (int j = 0; j < G.GetCols(); ++j)
    for (int e = cs[j]; e < cs[j + 1]; ++e) {
      column[ri[e]] = j;
      value[ri[e]] = G.GetValues()[e];
    }
  runs.clear();
  for (int r = 0; r < m; ++r)
    if (!runs.empty() && column[r] == runs.back().column + runs.back().length &&
        r == runs.back().row + runs.back().length)
      ++runs.back().length;
    else
      runs.push_back({r, column[r], 1});
}

namespace {

/// The arrays the row passes read. The entries of Gs are G's row values
/// times dinv, the products the solver makes Gs of: the passes form them
/// from the rows' values, which lie in row order.
struct BoundRowsView {
  int n;
  int m;
  const BoundRowsLayout::Run* runs;
  int runCount;
  const double* __restrict g;
  double* __restrict sums;

  BoundRowsView(const BoundRowsKKT& k, BoundRowsLayout& layout)
      : n(k.G.GetCols()),
        m(k.G.GetRows()),
        runs(layout.runs.data()),
        runCount(static_cast<int>(layout.runs.size())),
        g(layout.value.data()),
        sums(layout.sums.data()) {}
};

/// The layout the kernels were given, or one made here.
BoundRowsLayout& LayoutOf(const BoundRowsKKT& k, BoundRowsLayout& local) {
  if (k.layout) return *k.layout;
  local.Build(k.G);
  return local;
}

}  // namespace

namespace {

/// bz := bz o dinv, then sums := Gs^T bz (each column's products in row
/// order, from zero).
OSMIRA_CLONED_KERNEL void ScaleAndSumColumns(const BoundRowsView& v, const double* __restrict dinv,
                                             double* __restrict bz) {
  // The runs cover every row once (each row holds one entry).
  std::fill(v.sums, v.sums + v.n, 0.0);
  for (int k = 0; k < v.runCount; ++k) {
    const int length = v.runs[k].length;
    const double* __restrict g = v.g + v.runs[k].row;
    const double* __restrict s = dinv + v.runs[k].row;
    double* __restrict z = bz + v.runs[k].row;
    double* __restrict sum = v.sums + v.runs[k].column;
    for (int t = 0; t < length; ++t) {
      z[t] *= s[t];
      sum[t] += (g[t] * s[t]) * z[t];
    }
  }
}

/// bx += sums; then scratch := bx o kinv, or without A bx := -bx o kinv.
OSMIRA_CLONED_KERNEL void AddColumnSums(const BoundRowsView& v, const double* __restrict kinv, double* __restrict bx,
                                        double* __restrict scratch) {
  if (scratch) {
    for (int j = 0; j < v.n; ++j) {
      bx[j] += v.sums[j];
      scratch[j] = bx[j] * kinv[j];
    }
  } else {
    for (int j = 0; j < v.n; ++j) {
      bx[j] += v.sums[j];
      bx[j] = -bx[j] * kinv[j];
    }
  }
}

OSMIRA_CLONED_KERNEL void NegateScaled(int n, const double* __restrict kinv, double* __restrict bx) {
  for (int j = 0; j < n; ++j) bx[j] = -bx[j] * kinv[j];
}

/// bz += Gs bx.
OSMIRA_CLONED_KERNEL void AddRowProducts(const BoundRowsView& v, const double* __restrict dinv,
                                         const double* __restrict bx, double* __restrict bz) {
  for (int k = 0; k < v.runCount; ++k) {
    const int length = v.runs[k].length;
    const double* __restrict g = v.g + v.runs[k].row;
    const double* __restrict s = dinv + v.runs[k].row;
    const double* __restrict x = bx + v.runs[k].column;
    double* __restrict z = bz + v.runs[k].row;
    for (int t = 0; t < length; ++t) z[t] += (g[t] * s[t]) * x[t];
  }
}

/// rx += sums of Gs^T fz; rz := bz + G fx - d o fz.
OSMIRA_CLONED_KERNEL void ResidualRows(const BoundRowsView& v, const double* __restrict d,
                                       const double* __restrict dinv, const double* __restrict bz,
                                       const double* __restrict fx, const double* __restrict fz, double* __restrict rx,
                                       double* __restrict rz) {
  std::fill(v.sums, v.sums + v.n, 0.0);
  for (int k = 0; k < v.runCount; ++k) {
    const int row = v.runs[k].row, length = v.runs[k].length;
    const double* __restrict g = v.g + row;
    const double* __restrict s = dinv + row;
    const double* __restrict x = fx + v.runs[k].column;
    double* __restrict sum = v.sums + v.runs[k].column;
    for (int t = 0; t < length; ++t) {
      sum[t] += (g[t] * s[t]) * fz[row + t];
      rz[row + t] = bz[row + t] + g[t] * x[t];
      rz[row + t] -= d[row + t] * fz[row + t];
    }
  }
  for (int j = 0; j < v.n; ++j) rx[j] += v.sums[j];
}

OSMIRA_CLONED_KERNEL void AddInto(int n, const double* __restrict from, double* __restrict to) {
  for (int j = 0; j < n; ++j) to[j] += from[j];
}

OSMIRA_CLONED_KERNEL void RowProducts(const BoundRowsLayout& layout, const double* __restrict x, double* __restrict y,
                                      double alpha, double beta) {
  const int m = static_cast<int>(layout.value.size());
  if (beta == 0.0)
    std::fill(y, y + m, 0.0);
  else if (beta != 1.0)
    for (int r = 0; r < m; ++r) y[r] *= beta;
  const double* __restrict g = layout.value.data();
  for (const BoundRowsLayout::Run& run : layout.runs)
    for (int t = 0; t < run.length; ++t) y[run.row + t] += g[run.row + t] * (alpha * x[run.column + t]);
}

OSMIRA_CLONED_KERNEL void ColumnProducts(BoundRowsLayout& layout, const double* __restrict x, double* __restrict y,
                                         double alpha, double beta) {
  const int n = static_cast<int>(layout.sums.size());
  double* __restrict sum = layout.sums.data();
  const double* __restrict g = layout.value.data();
  std::fill(sum, sum + n, 0.0);
  for (const BoundRowsLayout::Run& run : layout.runs)
    for (int t = 0; t < run.length; ++t) sum[run.column + t] += g[run.row + t] * x[run.row + t];
  for (int j = 0; j < n; ++j) y[j] = (beta == 0.0 ? 0.0 : beta * y[j]) + alpha * sum[j];
}

}  // namespace

void BoundRowsLayout::Mul(const double* x, double* y, double alpha, double beta) {
  RowProducts(*this, x, y, alpha, beta);
}

void BoundRowsLayout::MulT(const double* x, double* y, double alpha, double beta) {
  ColumnProducts(*this, x, y, alpha, beta);
}

void BoundRowsKKT::Solve(double* bx, double* by, double* bz) const {
  BoundRowsLayout local;
  const BoundRowsView v(*this, LayoutOf(*this, local));
  // bz := bz ./ d, bx += Gs^T bz and, with equality rows, by -= A (bx o kinv).
  ScaleAndSumColumns(v, dinv, bz);
  if (A && !A->values.empty()) {
    AddColumnSums(v, kinv, bx, work);
    A->SubtractMul(work, by);
    SmallCholeskySolve(*S, by);
    // bx := -(bx + A^T by) o kinv.
    A->AddMulT(by, bx);
    NegateScaled(v.n, kinv, bx);
  } else {
    AddColumnSums(v, kinv, bx, nullptr);
  }
  AddRowProducts(v, dinv, bx, bz);
}

void BoundRowsKKT::AddResidual(const double* bz, const double* fx, const double* fy, const double* fz, double* rx,
                               double* ry, double* rz) const {
  BoundRowsLayout local;
  const BoundRowsView v(*this, LayoutOf(*this, local));
  // rx += A^T fy, then rx += Gs^T fz: two column sums, each from zero.
  if (A && !A->values.empty()) {
    std::fill(work, work + v.n, 0.0);
    A->AddMulT(fy, work);
    AddInto(v.n, work, rx);
  }
  ResidualRows(v, d, dinv, bz, fx, fz, rx, rz);
  if (A) A->Mul(fx, ry, 1.0, 1.0);
}

}  // namespace AMath::Opt::detail
