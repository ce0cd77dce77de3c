// Numeric work of the multifrontal factorisation: assembly, the blocked
// dense LDL^T kernel of each front, extend-add, and the solves.
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "math/SparseLDLTypes.h"

namespace AMath::SparseLDL {

namespace {

constexpr int kOk = 0, kIncomplete = 1, kNoMemory = 2, kFailed = 3;
constexpr int kPanel = 32;

bool AllZero(const double* block, size_t size) {
  return std::all_of(block, block + size, [](double v) { return v == 0.0; });
}

/// Unblocked LDL^T of the lower triangle of an m x m block; the last
/// diagonal entry is left to the caller's tests.
int FactorUnblocked(double* A, int ld, int m, double tol) {
  int result = kOk;
  for (int k = 0; k + 1 < m; ++k) {
    double* colK = A + static_cast<size_t>(k) * ld;
    const double d = colK[k];
    if (d > tol) {
      for (int r = k + 1; r < m; ++r) colK[r] /= d;
      for (int j = k + 1; j < m; ++j) {
        const double f = d * colK[j];
        if (f == 0.0) continue;
        double* colJ = A + static_cast<size_t>(j) * ld;
        for (int r = j; r < m; ++r) colJ[r] -= f * colK[r];
      }
    } else if (d <= -tol) {
      return kFailed;
    } else {
      // A dropped pivot is only sound when its column is negligible too.
      for (int r = k + 1; r < m; ++r)
        if (std::fabs(colK[r]) > tol) return kFailed;
      colK[k] = 0.0;
      result = kIncomplete;
    }
  }
  return result;
}

/// The panel tests of one pass: pivots below -tol fail; small pivots need a
/// negligible column below the panel; the others scale their column by
/// 1 / sqrt(d).
int TestAndScalePanel(double* A, int ld, int i, int width, double* P, int below, double tol) {
  int result = kOk;
  for (int j = 0; j < width; ++j) {
    const double d = A[(i + j) + static_cast<size_t>(i + j) * ld];
    double* column = P + static_cast<size_t>(j) * ld;
    if (d < -tol) return kFailed;
    if (d < tol) {
      result = kIncomplete;
      if (below > 0 && cblas_dnrm2(below, column, 1) > tol) return kFailed;
    } else {
      cblas_dscal(below, 1.0 / std::sqrt(d), column, 1);
    }
  }
  return result;
}

/// Blocked LDL^T in panels of 32 columns.
int FactorBlocked(double* A, int ld, int m, double tol) {
  int result = kOk;
  for (int i = 0; i < m; i += kPanel) {
    const int s = std::min(i + kPanel, m), width = s - i, below = m - s;
    double* Aii = A + i + static_cast<size_t>(i) * ld;
    double* P = A + s + static_cast<size_t>(i) * ld;
    int step = FactorUnblocked(Aii, ld, width, tol);
    if (step == kFailed) return kFailed;
    if (below > 0)
      cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, CblasUnit, below, width, 1.0, Aii, ld, P, ld);
    const int first = TestAndScalePanel(A, ld, i, width, P, below, tol);
    if (first == kFailed) return kFailed;
    if (below > 0)
      cblas_dsyrk(CblasColMajor, CblasLower, CblasNoTrans, below, width, -1.0, P, ld, 1.0,
                  A + s + static_cast<size_t>(s) * ld, ld);
    const int second = TestAndScalePanel(A, ld, i, width, P, below, tol);
    if (second == kFailed) return kFailed;
    if (step == kIncomplete || first == kIncomplete) result = kIncomplete;
  }
  return result;
}

/// Scatters C's columns at the front's pivots into its diagonal and
/// off-diagonal blocks, merging the ascending row lists.
void Assemble(const SparseMatrix& C, const Front& f, FrontBlocks& b) {
  b.diag.assign(static_cast<size_t>(f.pivots) * f.pivots, 0.0);
  b.off.assign(static_cast<size_t>(f.updates) * f.pivots, 0.0);
  for (int k = 0; k < f.pivots; ++k) {
    const int c = f.pivotCols[k];
    int m = 0, t = 0;
    for (int p = C.colStarts[c]; p < C.colStarts[c + 1]; ++p) {
      const int r = C.rowIndices[p];
      while (m < f.pivots && f.pivotCols[m] < r) ++m;
      if (m < f.pivots && f.pivotCols[m] == r) {
        b.diag[m + static_cast<size_t>(k) * f.pivots] = C.values[p];
        continue;
      }
      while (t < f.updates && f.updateRows[t] < r) ++t;
      if (t < f.updates && f.updateRows[t] == r) b.off[t + static_cast<size_t>(k) * f.updates] = C.values[p];
    }
  }
}

/// Adds a child's update block Uc to its parent's blocks and update block U
/// (lower triangles only).
void ExtendAdd(const Front& child, const double* Uc, const Front& f, FrontBlocks& b, double* U) {
  const int uc = child.updates, q = child.onPivot;
  const std::vector<int>& map = child.map;
  for (int i = 0; i < uc; ++i)
    for (int j = i; j < uc; ++j) {
      const double v = Uc[j + static_cast<size_t>(i) * uc];
      if (i >= q)
        U[map[j] + static_cast<size_t>(map[i]) * f.updates] += v;
      else if (j < q)
        b.diag[map[j] + static_cast<size_t>(map[i]) * f.pivots] += v;
      else
        b.off[map[j] + static_cast<size_t>(map[i]) * f.updates] += v;
    }
}

/// Checks a dropped pivot's column, or scales a kept one by 1 / sqrt(d).
bool ScaleColumns(const FrontBlocks& b, std::vector<double>& X, int p, int u, double tol) {
  for (int k = 0; k < p; ++k) {
    const double d = b.diag[k + static_cast<size_t>(k) * p];
    double* column = X.data() + static_cast<size_t>(k) * u;
    if (std::fabs(d) < tol) {
      for (int t = 0; t < u; ++t)
        if (std::fabs(column[t]) > tol) return false;
    } else {
      cblas_dscal(u, 1.0 / std::sqrt(d), column, 1);
    }
  }
  return true;
}

/// Factorises one front whose children are absorbed; 0, 1 or 3.
int FactorFront(const Front& f, FrontBlocks& b, double* U, double tol) {
  const int p = f.pivots, u = f.updates;
  const int kernel = FactorBlocked(b.diag.data(), p, p, tol);
  if (kernel == kFailed || u == 0) return kernel;
  double* X = b.off.data();
  cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, CblasUnit, u, p, 1.0, b.diag.data(), p, X, u);
  if (!ScaleColumns(b, b.off, p, u, tol)) return kFailed;
  cblas_dsyrk(CblasColMajor, CblasLower, CblasNoTrans, u, p, -1.0, X, u, 1.0, U, u);
  if (!ScaleColumns(b, b.off, p, u, tol)) return kFailed;
  cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasNoTrans, CblasUnit, u, p, 1.0, b.diag.data(), p, X, u);
  return kernel;
}

/// Row k of the pivot part divided by d_k (or sqrt(d_k)); a dropped pivot
/// needs a negligible row.
bool DivideByPivots(const FrontBlocks& b, double* part, int p, int nrhs, double tol, bool root) {
  for (int k = 0; k < p; ++k) {
    const double d = b.diag[k + static_cast<size_t>(k) * p];
    for (int j = 0; j < nrhs; ++j) {
      double& v = part[k + static_cast<size_t>(j) * p];
      if (std::fabs(d) < tol) {
        if (std::fabs(v) > tol) return false;
      } else {
        v /= root ? std::sqrt(d) : d;
      }
    }
  }
  return true;
}

/// Below this many pivots a front's solve steps run as plain loops: on the
/// many tiny fronts of a sparse factor, a BLAS call costs more than its work.
constexpr int kSmallFront = 16;

/// Y -= A X for an m x k block A (leading dimension m) and nrhs columns.
void SubtractProduct(int m, int k, int nrhs, const double* A, const double* X, int ldx, double* Y, int ldy) {
  if (k >= kSmallFront) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, nrhs, k, -1.0, A, m, X, ldx, 1.0, Y, ldy);
    return;
  }
  for (int j = 0; j < nrhs; ++j) {
    const double* x = X + static_cast<size_t>(j) * ldx;
    double* y = Y + static_cast<size_t>(j) * ldy;
    for (int c = 0; c < k; ++c) {
      const double v = x[c];
      const double* a = A + static_cast<size_t>(c) * m;
      for (int r = 0; r < m; ++r) y[r] -= a[r] * v;
    }
  }
}

/// Y -= A^T X for an m x k block A (leading dimension m) and nrhs columns.
void SubtractTransposedProduct(int m, int k, int nrhs, const double* A, const double* X, int ldx, double* Y, int ldy) {
  if (k >= kSmallFront) {
    cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, k, nrhs, m, -1.0, A, m, X, ldx, 1.0, Y, ldy);
    return;
  }
  for (int j = 0; j < nrhs; ++j) {
    const double* x = X + static_cast<size_t>(j) * ldx;
    double* y = Y + static_cast<size_t>(j) * ldy;
    for (int c = 0; c < k; ++c) {
      const double* a = A + static_cast<size_t>(c) * m;
      double sum = 0.0;
      for (int r = 0; r < m; ++r) sum += a[r] * x[r];
      y[c] -= sum;
    }
  }
}

/// X := L^-1 X (or L^-T X) for the unit lower triangle of a p x p block.
void SolveUnitLower(const double* L, int p, int nrhs, double* X, bool transposed) {
  if (p >= kSmallFront) {
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, transposed ? CblasTrans : CblasNoTrans, CblasUnit, p, nrhs, 1.0,
                L, p, X, p);
    return;
  }
  for (int j = 0; j < nrhs; ++j) {
    double* x = X + static_cast<size_t>(j) * p;
    for (int c = 0; c < p; ++c) {
      const int k = transposed ? p - 1 - c : c;
      const double* column = L + static_cast<size_t>(k) * p;
      if (transposed) {
        double sum = 0.0;
        for (int r = k + 1; r < p; ++r) sum += column[r] * x[r];
        x[k] -= sum;
      } else {
        const double v = x[k];
        for (int r = k + 1; r < p; ++r) x[r] -= column[r] * v;
      }
    }
  }
}

/// Per front, where its pivot and update parts start in the solve's
/// workspace (in values per right-hand side).
void SetSolveOffsets(const FrontTree& tree, NumericFactor& numeric) {
  const size_t count = tree.order.size();
  numeric.pivOffset.assign(count + 1, 0);
  numeric.updOffset.assign(count + 1, 0);
  for (size_t idx = 0; idx < count; ++idx) {
    numeric.pivOffset[idx + 1] = numeric.pivOffset[idx] + tree.order[idx]->pivots;
    numeric.updOffset[idx + 1] = numeric.updOffset[idx] + tree.order[idx]->updates;
  }
}

/// The largest extent of the update-block stack over the factorisation,
/// in the same order as its loop.
size_t UpdateStackSize(const FrontTree& tree) {
  size_t top = 0, peak = 0;
  for (size_t idx = tree.order.size(); idx-- > 0;) {
    const Front& f = *tree.order[idx];
    const size_t size = static_cast<size_t>(f.updates) * f.updates;
    peak = std::max(peak, top + size);
    for (const Front* child : f.children) top -= static_cast<size_t>(child->updates) * child->updates;
    top += size;
  }
  return peak;
}

}  // namespace

int Factorize(Factorization& F, const SparseMatrix& M) {
  try {
    F.numeric.reset();
    F.factorised = false;
    const FrontTree& tree = *F.tree;
    auto numeric = std::make_unique<NumericFactor>();
    numeric->blocks.resize(tree.order.size());
    {
      auto C = PermuteSymmetric(M, F.permutation.data());
      if (!C) return kNoMemory;
      for (const Front* f : tree.order) Assemble(*C, *f, numeric->blocks[f->index]);
    }
    // Reverse pre-order finishes each subtree just before its root, so the
    // children's update blocks are the top of one stack when it comes.
    std::vector<double> stack(UpdateStackSize(tree));
    std::vector<size_t> offsetOf(tree.order.size(), 0);
    size_t top = 0;
    bool incomplete = false;
    for (int idx = static_cast<int>(tree.order.size()) - 1; idx >= 0; --idx) {
      const Front& f = *tree.order[idx];
      FrontBlocks& b = numeric->blocks[idx];
      const size_t size = static_cast<size_t>(f.updates) * f.updates;
      double* U = stack.data() + top;
      std::fill(U, U + size, 0.0);
      size_t from = top;
      for (const Front* child : f.children) {
        from -= static_cast<size_t>(child->updates) * child->updates;
        ExtendAdd(*child, stack.data() + offsetOf[child->index], f, b, U);
      }
      const int result = FactorFront(f, b, U, F.tolerance);
      if (result == kFailed) return kFailed;
      if (result == kIncomplete) incomplete = true;
      if (from != top) std::copy(U, U + size, stack.data() + from);
      offsetOf[idx] = from;
      top = from + size;
    }
    SetSolveOffsets(tree, *numeric);
    F.numeric = std::move(numeric);
    F.factorised = true;
    F.complete = !incomplete;
    return incomplete ? kIncomplete : kOk;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

int Solve(Factorization& F, double* values, int nrhs, int mode) {
  if (!F.factorised || !F.numeric) return kFailed;
  try {
    const FrontTree& tree = *F.tree;
    NumericFactor& numeric = *F.numeric;
    const std::vector<FrontBlocks>& blocks = numeric.blocks;
    const int count = static_cast<int>(tree.order.size()), n = F.n;
    const double tol = F.tolerance;
    // One workspace for every front's pivot and update parts, kept between
    // solves: many tiny fronts made per-front vectors the dominant cost.
    numeric.pivWork.resize(numeric.pivOffset[count] * nrhs);
    numeric.updWork.resize(numeric.updOffset[count] * nrhs);
    const auto piv = [&](int idx) { return numeric.pivWork.data() + numeric.pivOffset[idx] * nrhs; };
    const auto upd = [&](int idx) { return numeric.updWork.data() + numeric.updOffset[idx] * nrhs; };
    for (const Front* f : tree.order) {
      double* part = piv(f->index);
      for (int j = 0; j < nrhs; ++j)
        for (int k = 0; k < f->pivots; ++k)
          part[k + static_cast<size_t>(j) * f->pivots] =
              values[F.permutation[f->pivotCols[k]] + static_cast<size_t>(j) * n];
    }
    for (int idx = count - 1; idx >= 0; --idx) {
      const Front& f = *tree.order[idx];
      const int p = f.pivots, u = f.updates;
      double* pivPart = piv(idx);
      double* updPart = upd(idx);
      std::fill(updPart, updPart + static_cast<size_t>(u) * nrhs, 0.0);
      for (const Front* child : f.children) {
        const double* from = upd(child->index);
        for (int j = 0; j < nrhs; ++j)
          for (int t = 0; t < child->updates; ++t) {
            const double v = from[t + static_cast<size_t>(j) * child->updates];
            if (t < child->onPivot)
              pivPart[child->map[t] + static_cast<size_t>(j) * p] += v;
            else
              updPart[child->map[t] + static_cast<size_t>(j) * u] += v;
          }
      }
      if (u > 0 && !AllZero(pivPart, static_cast<size_t>(p) * nrhs))
        SubtractProduct(u, p, nrhs, blocks[idx].off.data(), pivPart, p, updPart, u);
    }
    for (int idx = 0; idx < count; ++idx) {
      const int p = tree.order[idx]->pivots;
      SolveUnitLower(blocks[idx].diag.data(), p, nrhs, piv(idx), false);
      if (!DivideByPivots(blocks[idx], piv(idx), p, nrhs, tol, mode == 1)) return kFailed;
      if (mode != 1) SolveUnitLower(blocks[idx].diag.data(), p, nrhs, piv(idx), true);
    }
    if (mode == 1) {
      for (const Front* f : tree.order) {
        const double* part = piv(f->index);
        for (int j = 0; j < nrhs; ++j)
          for (int k = 0; k < f->pivots; ++k)
            values[f->pivotCols[k] + static_cast<size_t>(j) * n] = part[k + static_cast<size_t>(j) * f->pivots];
      }
      return kOk;
    }
    for (int idx = 0; idx < count; ++idx) {
      const Front& f = *tree.order[idx];
      const int p = f.pivots, u = f.updates;
      double* pivPart = piv(idx);
      if (f.parent) {
        const int pi = f.parent->index;
        const double* parentPiv = piv(pi);
        const double* parentUpd = upd(pi);
        double* updPart = upd(idx);
        for (int j = 0; j < nrhs; ++j)
          for (int t = 0; t < u; ++t)
            updPart[t + static_cast<size_t>(j) * u] =
                t < f.onPivot ? parentPiv[f.map[t] + static_cast<size_t>(j) * f.parent->pivots]
                              : parentUpd[f.map[t] + static_cast<size_t>(j) * f.parent->updates];
        if (!AllZero(updPart, static_cast<size_t>(u) * nrhs))
          SubtractTransposedProduct(u, p, nrhs, blocks[idx].off.data(), updPart, u, pivPart, p);
      }
      for (int j = 0; j < nrhs; ++j)
        for (int k = 0; k < p; ++k)
          values[F.permutation[f.pivotCols[k]] + static_cast<size_t>(j) * n] = pivPart[k + static_cast<size_t>(j) * p];
    }
    return kOk;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
}

}  // namespace AMath::SparseLDL
