// Sparse sums and products merged column by column through the sparse
// accumulator, and the dense-times-sparse products of MatrixFC.
#include <cmath>
#include <memory>
#include <vector>

#include "math/MatrixCCS.h"

namespace AMath::LinAlg {

namespace {

/// Whether row r of column j belongs to the kept triangle; uplo 0 keeps
/// everything, another character nothing.
bool InTriangle(int r, int j, char uplo) {
  if (uplo == 'L') return r >= j;
  if (uplo == 'U') return r <= j;
  return uplo == 0;
}

/// Adds value at row r, occupying it first when it is free.
void Accumulate(SPA<double>& spa, int r, double value) {
  if (spa.IsOccupied(r)) {
    spa[r] += value;
  } else {
    spa.Occupy(r);
    spa[r] = value;
  }
}

/// Writes the occupied rows, in list order, as column j from its start on.
void WriteColumn(const SPA<double>& spa, MatrixCCS<double>& M, int j) {
  // The column starts must be final and leave exactly as many slots as rows are occupied. A column
  // starting at 5 with occupied rows 2, 0, 3 fills slots 5 to 7 in that order, unsorted.
  int at = M.GetColStarts()[j];
  for (int k = 0; k < spa.GetNumberOfElements(); ++k, ++at) {
    const int r = spa.GetOccupiedRow(k);
    M.GetRowIndices()[at] = r;
    M.GetValues()[at] = spa[r];
  }
}

}  // namespace

// The first pass only counts the union of both patterns, so the result is allocated once at its
// exact size; the second computes the values. Rows 0, 2 in B's column and 2, 3 in this one give
// three entries, ordered 0, 2, 3. Both passes read B, so it is replaced only at the end.
void MatrixCCS<double>::AddScaled(MatrixCCS& B, double x) const {
  const int n = rows_, m = cols_;
  SPA<double> spa(n);
  std::vector<int> starts(m + 1, 0);
  for (int j = 0; j < m; ++j) {
    spa.LoadColumn(B, j);
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p)
      if (!spa.IsOccupied(rowIndices_[p])) spa.Occupy(rowIndices_[p]);
    starts[j + 1] = starts[j] + spa.GetNumberOfElements();
  }
  MatrixCCS result(n, m, starts[m], starts.data(), nullptr, nullptr);
  for (int j = 0; j < m; ++j) {
    spa.LoadColumn(B, j);
    // A sum that cancels to 0.0 stays stored, since slots were counted from the pattern alone.
    for (int p = colStarts_[j]; p < colStarts_[j + 1]; ++p) Accumulate(spa, rowIndices_[p], x * values_[p]);
    WriteColumn(spa, result, j);
  }
  B.TakeFrom(result);
}

void MatrixCCS<double>::Syrk(MatrixCCS& C, char trans, double alpha, double beta, char uplo, bool reusePattern) const {
  if (reusePattern)
    SyrkReuse(C, trans, alpha, beta, uplo);
  else
    SyrkBuild(C, trans, alpha, beta, uplo);
}

// C(r, j) gets the dot product of columns r and j of G, the transpose for trans 'N' and this
// matrix otherwise. Column r is spread into the accumulator and column j probes it: {0: 2, 3: 1}
// against {0: 5, 1: 4} gives d = 10.
void MatrixCCS<double>::SyrkReuse(MatrixCCS& C, char trans, double alpha, double beta, char uplo) const {
  std::unique_ptr<MatrixCCS> transposed;
  if (trans == 'N') transposed = Transpose();
  const MatrixCCS& G = transposed ? *transposed : *this;
  SPA<double> spa(G.rows_);
  for (int j = 0; j < C.cols_; ++j)
    for (int p = C.colStarts_[j]; p < C.colStarts_[j + 1]; ++p) {
      const int r = C.rowIndices_[p];
      // Skipped entries keep their old value, without the factor beta. A uplo of 0 skips every
      // entry here, whereas InTriangle would keep them all.
      if (!(uplo == 'L' ? r >= j : uplo == 'U' ? r <= j : false)) continue;
      spa.LoadColumn(G, r);
      double d = 0.0;
      for (int q = G.colStarts_[j]; q < G.colStarts_[j + 1]; ++q)
        if (spa.IsOccupied(G.rowIndices_[q])) d += spa[G.rowIndices_[q]] * G.values_[q];
      C.values_[p] = beta * C.values_[p] + d * alpha;
    }
}

// Column j of P * Q is the sum of P's columns k weighted by Q(k, j). One pass counts the rows, the
// next fills them; both must apply the same triangle tests, or WriteColumn would run into the next
// column.
void MatrixCCS<double>::SyrkBuild(MatrixCCS& C, char trans, double alpha, double beta, char uplo) const {
  std::unique_ptr<MatrixCCS> transposed = Transpose();
  const MatrixCCS& P = trans == 'N' ? *this : *transposed;
  const MatrixCCS& Q = trans == 'N' ? *transposed : *this;
  const int n = Q.cols_;
  // With beta 0, C is never read, so its former shape, pattern and values do not matter.
  const bool withC = beta != 0.0;  // a NaN beta counts as not zero
  SPA<double> spa(n);
  std::vector<int> starts(n + 1, 0);
  for (int j = 0; j < n; ++j) {
    spa.Clear();
    if (withC)
      for (int p = C.colStarts_[j]; p < C.colStarts_[j + 1]; ++p)
        if (InTriangle(C.rowIndices_[p], j, uplo) && !spa.IsOccupied(C.rowIndices_[p])) spa.Occupy(C.rowIndices_[p]);
    for (int q = Q.colStarts_[j]; q < Q.colStarts_[j + 1]; ++q) {
      const int k = Q.rowIndices_[q];
      for (int p = P.colStarts_[k]; p < P.colStarts_[k + 1]; ++p)
        if (InTriangle(P.rowIndices_[p], j, uplo) && !spa.IsOccupied(P.rowIndices_[p])) spa.Occupy(P.rowIndices_[p]);
    }
    starts[j + 1] = starts[j] + spa.GetNumberOfElements();
  }
  MatrixCCS result(n, n, starts[n], starts.data(), nullptr, nullptr);
  for (int j = 0; j < n; ++j) {
    spa.Clear();
    if (withC)
      for (int p = C.colStarts_[j]; p < C.colStarts_[j + 1]; ++p)
        if (InTriangle(C.rowIndices_[p], j, uplo)) Accumulate(spa, C.rowIndices_[p], beta * C.values_[p]);
    for (int q = Q.colStarts_[j]; q < Q.colStarts_[j + 1]; ++q) {
      const int k = Q.rowIndices_[q];
      const double scaled = alpha * Q.values_[q];
      for (int p = P.colStarts_[k]; p < P.colStarts_[k + 1]; ++p)
        if (InTriangle(P.rowIndices_[p], j, uplo)) Accumulate(spa, P.rowIndices_[p], scaled * P.values_[p]);
    }
    WriteColumn(spa, result, j);
  }
  // P or Q refers to this transpose, so it can go only after the last column; its memory is freed
  // before the next transposes.
  transposed.reset();
  // Two transposes leave every column with ascending rows.
  std::unique_ptr<MatrixCCS> sorted = result.Transpose()->Transpose();
  C.TakeFrom(*sorted);
}

template <>
void MatrixFC<double>::GemmSparseRight(const MatrixCCS<double>& B, MatrixFC<double>& C, char transA, char transB,
                                       double alpha, double beta, int m, int n, int, int, int, int, int, int,
                                       int) const {
  const bool plainA = transA == 'N', plainB = transB == 'N';
  if (m < 0) m = plainA ? rows_ : cols_;
  if (n < 0) n = plainB ? B.GetCols() : B.GetRows();
  // m and n only decide this return, which leaves C unscaled; the loops take their bounds from the
  // matrices.
  if (m == 0 || n == 0) return;
  C.Scale(beta);
  const int* starts = B.GetColStarts();
  const int* rows = B.GetRowIndices();
  const double* values = B.GetValues();
  const int length = plainA ? rows_ : cols_;
  // Each stored entry adds a multiple of one column of op(A) to one column of C. B(2, 0) sends
  // column 2 to column 0; with B transposed, column 0 goes to column 2.
  for (int j = 0; j < B.GetCols(); ++j)
    for (int p = starts[j]; p < starts[j + 1]; ++p) {
      const int i = rows[p];
      const double b = values[p];
      const int target = plainB ? j : i, source = plainB ? i : j;
      for (int l = 0; l < length; ++l) C(l, target) += (alpha * (plainA ? (*this)(l, source) : (*this)(source, l))) * b;
    }
}

template <>
void MatrixFC<double>::SyrkIntoSparse(MatrixCCS<double>& C, char trans, double alpha, double beta, char uplo) const {
  const int n = C.GetRows();
  // W starts at zero, so beta has nothing to scale in the dense Syrk; C's share is added below.
  MatrixFC<double> W(n, n, 0.0);
  Syrk(W, trans, alpha, beta, uplo);
  const bool lower = uplo == 'L';
  if (beta != 0.0)
    for (int j = 0; j < C.GetCols(); ++j)
      for (int p = C.GetColStarts()[j]; p < C.GetColStarts()[j + 1]; ++p) {
        const int r = C.GetRowIndices()[p];
        if (lower ? r >= j : uplo == 'U' && r <= j) W(r, j) += beta * C.GetValues()[p];
      }
  // Zeros are stored too: n = 3 gives 6 entries and, for the lower triangle, column starts 0, 3,
  // 5, 6. n * (n + 1) fits an int because W's n * n had to, which limits n to 46340.
  MatrixCCS<double> triangle(n, n, n * (n + 1) / 2, nullptr, nullptr, nullptr);
  int at = 0;
  for (int j = 0; j < n; ++j) {
    for (int r = lower ? j : 0; r < (lower ? n : j + 1); ++r) {
      triangle.GetRowIndices()[at] = r;
      triangle.GetValues()[at++] = W(r, j);
    }
    triangle.GetColStarts()[j + 1] = at;
  }
  C.Assign(triangle);
}

}  // namespace AMath::LinAlg
