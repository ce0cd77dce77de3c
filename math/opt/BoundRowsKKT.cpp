// The fused KKT solve and refinement residual of bound rows.
#include "math/opt/BoundRowsKKT.h"

#include <algorithm>
#include <vector>

namespace AMath::Opt::detail {

using LinAlg::MatrixCCS;

bool HasSingleEntryRows(const MatrixCCS<double>& G) {
  std::vector<int> count(G.GetRows(), 0);
  const int* ri = G.GetRowIndices();
  for (int e = 0; e < G.GetNumberOfElements(); ++e) ++count[ri[e]];
  return std::all_of(count.begin(), count.end(), [](int c) { return c == 1; });
}

namespace {

/// Raw views of the arrays the fused kernels read; the vectors they write
/// are distinct, which lets the compiler keep these in registers.
struct BoundRowsView {
  int n;
  const int* __restrict cs;
  const int* __restrict ri;
  const double* __restrict g;
  const double* __restrict gs;
  const int* __restrict as;
  const int* __restrict ai;
  const double* __restrict av;

  explicit BoundRowsView(const BoundRowsKKT& k)
      : n(k.G.GetCols()),
        cs(k.G.GetColStarts()),
        ri(k.G.GetRowIndices()),
        g(k.G.GetValues()),
        gs(k.Gs.GetValues()),
        as(k.A ? k.A->starts.data() : nullptr),
        ai(k.A ? k.A->index.data() : nullptr),
        av(k.A ? k.A->values.data() : nullptr) {}
};

}  // namespace

void BoundRowsKKT::Solve(double* __restrict bx, double* __restrict by, double* __restrict bz) const {
  const BoundRowsView m(*this);
  const double* __restrict scale = dinv;
  const double* __restrict inverse = kinv;
  double* __restrict scratch = work;
  // bz := bz ./ d, bx += Gs^T bz and, with equality rows, by -= A (bx o kinv).
  for (int j = 0; j < m.n; ++j) {
    double sum = 0.0;
    for (int e = m.cs[j]; e < m.cs[j + 1]; ++e) {
      const int r = m.ri[e];
      bz[r] *= scale[r];
      sum += m.gs[e] * bz[r];
    }
    bx[j] += sum;
    if (m.av)
      scratch[j] = bx[j] * inverse[j];
    else
      bx[j] = -bx[j] * inverse[j];
  }
  if (m.av) {
    // By the rows of A, each row's products in column order.
    const int* __restrict rs = A->rowStarts.data();
    const int* __restrict rc = A->rowIndex.data();
    const double* __restrict rv = A->rowValues.data();
    for (int r = 0; r < A->rows; ++r) {
      double value = by[r];
      for (int e = rs[r]; e < rs[r + 1]; ++e) value -= rv[e] * scratch[rc[e]];
      by[r] = value;
    }
    SmallCholeskySolve(*S, by);
  }
  // bx := -(bx + A^T by) o kinv, then bz += Gs bx.
  for (int j = 0; j < m.n; ++j) {
    if (m.av) {
      double sum = bx[j];
      for (int a = m.as[j]; a < m.as[j + 1]; ++a) sum += m.av[a] * by[m.ai[a]];
      bx[j] = -sum * inverse[j];
    }
    const double xj = bx[j];
    for (int e = m.cs[j]; e < m.cs[j + 1]; ++e) bz[m.ri[e]] += m.gs[e] * xj;
  }
}

void BoundRowsKKT::AddResidual(const double* __restrict bz, const double* __restrict fx, const double* __restrict fy,
                               const double* __restrict fz, double* __restrict rx, double* __restrict ry,
                               double* __restrict rz) const {
  const BoundRowsView m(*this);
  const double* __restrict scale = d;
  for (int j = 0; j < m.n; ++j) {
    const double xj = fx[j];
    if (m.av) {
      double sum = 0.0;
      for (int a = m.as[j]; a < m.as[j + 1]; ++a) sum += m.av[a] * fy[m.ai[a]];
      rx[j] += sum;
    }
    double sum = 0.0;
    for (int e = m.cs[j]; e < m.cs[j + 1]; ++e) sum += m.gs[e] * fz[m.ri[e]];
    rx[j] += sum;
    for (int e = m.cs[j]; e < m.cs[j + 1]; ++e) {
      const int r = m.ri[e];
      rz[r] = bz[r] + m.g[e] * xj;
      rz[r] -= scale[r] * fz[r];
    }
  }
  if (A) A->Mul(fx, ry, 1.0, 1.0);
}

}  // namespace AMath::Opt::detail
