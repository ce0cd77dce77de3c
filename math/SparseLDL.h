#pragma once
/// The system's own sparse multifrontal factorisation A = L D L^T of a
/// symmetric positive semidefinite matrix: AMD ordering, supernodal fronts,
/// dense front work in BLAS, and full or half solves. A pivot of magnitude
/// below the drop tolerance is set to zero and marks the factor incomplete.
/// The core returns codes: 0 success, 1 incomplete (Factorize only),
/// 2 out of memory, 3 numerical failure.

#include <memory>
#include <vector>

#include "math/MatrixCCS.h"

namespace AMath::SparseLDL {

/// The core's compressed-column matrix: owns its arrays, or borrows those
/// of a MatrixCCS (a view).
struct SparseMatrix {
  int rows = 0;
  int cols = 0;
  const int* colStarts = nullptr;
  const int* rowIndices = nullptr;
  const double* values = nullptr;
  std::vector<int> ownStarts;
  std::vector<int> ownRows;
  std::vector<double> ownValues;

  int Count() const { return colStarts[cols]; }
};

/// A matrix with room for capacity entries (undefined) and zeroed column
/// starts; none when memory runs out.
std::unique_ptr<SparseMatrix> NewSparseMatrix(int rows, int cols, int capacity);
/// A view borrowing the arrays of A.
SparseMatrix ViewOf(const LinAlg::MatrixCCS<double>& A);
/// True when every non-empty column starts at or below its diagonal.
bool IsLowerTriangle(const SparseMatrix& M);
/// Both triangles from a matrix that holds its lower one.
std::unique_ptr<SparseMatrix> ExpandSymmetric(const SparseMatrix& M);
/// (M[:, list])^T, or M^T without a list; rows ascending.
std::unique_ptr<SparseMatrix> TransposeOf(const SparseMatrix& M, const int* list);
/// P M P^T: entry (k, i) = M(p[k], p[i]), rows ascending.
std::unique_ptr<SparseMatrix> PermuteSymmetric(const SparseMatrix& M, const int* p);

struct Front;
struct FrontTree;
struct NumericFactor;

/// The analysis and the current numeric factor of one matrix pattern.
struct Factorization {
  Factorization();
  ~Factorization();
  int n = 0;
  std::vector<int> permutation;  ///< p[k]: original index of pivot k
  std::unique_ptr<FrontTree> tree;
  std::unique_ptr<NumericFactor> numeric;
  double tolerance = 1e-14;
  bool complete = false;
  bool factorised = false;
};

/// Orders (the given permutation, or AMD), analyses the pattern of a matrix
/// holding both triangles with ascending rows and groups the factor's
/// columns into fronts; none on failure.
std::unique_ptr<Factorization> Analyze(const SparseMatrix& M, const int* permutation, double tolerance);
/// Numerical factorisation of M (the analysed pattern): 0, 1, 2 or 3.
int Factorize(Factorization& F, const SparseMatrix& M);
/// Solves in place for nrhs columns of n values: mode 0 A^-1 b, mode 1
/// D^(-1/2) L^-1 P b in the permuted numbering. 0, 2 or 3.
int Solve(Factorization& F, double* values, int nrhs, int mode);
void FreeFactor(std::unique_ptr<Factorization>& F);

/// The holder that connects the core to MatrixCCS, MatrixFC and t_ErrVal.
class FactorObject {
 public:
  /// Analyses A (expanded first when it holds only its lower triangle);
  /// throws "singular matrix" when the analysis fails.
  explicit FactorObject(const LinAlg::MatrixCCS<double>& A);
  ~FactorObject();
  /// Factorises A's current values; a lower-triangle-only A is expanded as
  /// at construction, and a pattern other than the analysed one is refused.
  /// Throws "singular matrix" for a failure.
  void Factorize(const LinAlg::MatrixCCS<double>& A);
  /// Mode 0: every column b of B := A^-1 b; mode 1: D^(-1/2) L^-1 P b.
  void Solve(LinAlg::MatrixFC<double>& B, int mode = 0);
  /// False when the last Factorize set a pivot to zero.
  bool IsComplete() const { return complete_; }

 private:
  std::unique_ptr<Factorization> factorization_;
  int analysedCount_ = 0;
  bool complete_ = false;
};

}  // namespace AMath::SparseLDL
