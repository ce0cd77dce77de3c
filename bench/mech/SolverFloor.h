#pragma once
// What the kinematic benches share to time the sparse solver library alone
// on matrices recorded from a run: the recorded tensor as a compressed-column
// matrix, and the upper triangle MUMPS is given in PARDISO's symmetric mode.
#include <vector>

#include "math/MatrixCCS.h"
#include "mech/SparseTensor.h"

namespace KinBench {

/// An n x n order-2 tensor as a compressed-column matrix.
inline AMath::LinAlg::MatrixCCS<double> CompressedColumns(const AMech::CTensor2& K, size_t n) {
  std::vector<size_t> rows, cols;
  std::vector<double> values;
  for (const auto& [key, v] : K) {
    rows.push_back(static_cast<size_t>(key[0]));
    cols.push_back(static_cast<size_t>(key[1]));
    values.push_back(v);
  }
  return AMath::LinAlg::MatrixCCS<double>(rows.data(), cols.data(), values.data(), n, n, values.size());
}

/// The upper triangle of a symmetric matrix given whole, with a diagonal
/// entry of `diagonal` wherever the matrix has none, as the PARDISO back
/// end hands it to MUMPS: zero-based coordinates (when asked for) and the
/// values in their order.
inline void UpperTriangle(const AMath::LinAlg::MatrixCCS<double>& A, double diagonal, std::vector<int>* rows,
                          std::vector<int>* cols, std::vector<double>& values) {
  const int n = A.GetCols();
  const int* starts = A.GetColStarts();
  const int* index = A.GetRowIndices();
  values.clear();
  auto put = [&](int r, int c, double v) {
    if (rows) rows->push_back(r);
    if (cols) cols->push_back(c);
    values.push_back(v);
  };
  for (int j = 0; j < n; ++j) {
    bool diagonalSeen = false;
    for (int p = starts[j]; p < starts[j + 1]; ++p) {
      if (index[p] < j) continue;
      if (!diagonalSeen && index[p] > j) put(j, j, diagonal);
      diagonalSeen = true;
      put(j, index[p], A.GetValues()[p]);
    }
    if (!diagonalSeen) put(j, j, diagonal);
  }
}

}  // namespace KinBench
