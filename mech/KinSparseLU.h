#pragma once
/// The sparse LU of a square constraint Jacobian handed over as a dense
/// row-major array or by rows. The rows' non-zero pattern (the union of every pattern
/// seen) is analysed once and kept while the non-zeros stay inside it: a
/// refactorisation then reads the pattern's entries, counts each row's
/// non-zeros in one contiguous pass and reuses the last pivot order (KLU's
/// refactorisation), which allocates nothing. A fresh pivoting
/// factorisation follows when the pattern grows or a reused pivot gets
/// small; the factorisation is refused when a pivot stays below the
/// tolerance, so the caller can let the complete-pivoting LU decide rank
/// and consistency. Rows handed over sparse bring their own pattern: a new
/// one is analysed, the same one refactorised; nothing of size n x n is ever
/// held.

#include <memory>
#include <vector>

namespace AMech {
struct CSparseRows;
}  // namespace AMech

namespace AMech::detail {

class CKinSparseLU {
 public:
  explicit CKinSparseLU(int n);
  ~CKinSparseLU();
  CKinSparseLU(const CKinSparseLU&) = delete;
  CKinSparseLU& operator=(const CKinSparseLU&) = delete;

  /// Factorises the n x n row-major array; false when the factorisation fails
  /// or its smallest pivot magnitude is below the tolerance. On success the
  /// array is left all zero (ready for the next fill), on failure unchanged.
  bool Factorize(double* dense, double pivotTolerance);
  /// Factorises the n x n rows; false as above. The rows are not changed.
  bool Factorize(const CSparseRows& rows, double pivotTolerance);
  /// b := A^-1 b with the last successful factorisation.
  bool Solve(double* b);
  /// How often a pattern had to be analysed.
  int GetNumAnalyses() const { return analyses_; }

 private:
  /// Moves the pattern's values out of the array (leaving zeros); false, with
  /// the array as it was, when a row has a non-zero outside the pattern.
  bool GatherInPattern(double* dense);
  /// Puts the pattern's values of the first rows back.
  void RestoreRows(double* dense, int rows) const;
  /// Widens the pattern by the array's non-zeros and analyses it.
  bool Analyse(const double* dense);
  /// Analyses the pattern now in rowStarts_ and columns_.
  bool AnalysePattern();
  /// The numeric factor of values_: the last pivot order when its pivots
  /// stay above the tolerance, else a fresh pivoting.
  bool FactorNumeric(double pivotTolerance);
  /// The smallest pivot magnitude of the numeric factor.
  double SmallestPivot() const;
  void FreeNumeric();

  int n_;
  /// The pattern by rows, which UMFPACK takes as the columns of A^T.
  std::vector<int> rowStarts_, columns_;
  std::vector<int> newRowStarts_, newColumns_;
  std::vector<double> values_;
  struct Klu;
  std::unique_ptr<Klu> klu_;
  int analyses_ = 0;
};

}  // namespace AMech::detail
