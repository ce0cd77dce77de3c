#pragma once
/// The sparse LU of a square constraint Jacobian handed over as a dense
/// row-major array: the non-zero pattern is gathered column by column, the
/// symbolic analysis is redone only when the pattern changes, and the
/// factorisation is refused when a pivot falls below the tolerance, so the
/// caller can let the complete-pivoting LU decide rank and consistency.
/// Workspaces are sized at construction; factorising and solving allocate
/// nothing of their own (UMFPACK's numeric object is its own allocation).

#include <vector>

namespace AMech::detail {

class CKinSparseLU {
 public:
  explicit CKinSparseLU(int n);
  ~CKinSparseLU();
  CKinSparseLU(const CKinSparseLU&) = delete;
  CKinSparseLU& operator=(const CKinSparseLU&) = delete;

  /// Factorises the n x n row-major array; false when the factorisation fails
  /// or its smallest pivot magnitude is below the tolerance.
  bool Factorize(const double* dense, double pivotTolerance);
  /// b := A^-1 b with the last successful factorisation.
  bool Solve(double* b);
  /// How often the pattern had to be analysed.
  int GetNumAnalyses() const { return analyses_; }

 private:
  bool Gather(const double* dense);
  void FreeNumeric();

  int n_;
  std::vector<int> colStarts_, rowIndices_;
  std::vector<int> newColStarts_, newRowIndices_;
  std::vector<double> values_;
  std::vector<int> wi_;
  std::vector<double> w_, x_;
  std::vector<double> control_, info_;
  void* symbolic_ = nullptr;
  void* numeric_ = nullptr;
  int analyses_ = 0;
};

}  // namespace AMech::detail
