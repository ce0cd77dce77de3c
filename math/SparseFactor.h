#pragma once
/// The sparse factorisation back ends: each analyses a sparse matrix's
/// pattern at construction, factorises current values on request and solves
/// for the columns of a dense matrix. The caller chooses the back end.
/// CHOLMOD throws t_ErrVal "singular matrix"; UMFPACK, PARDISO and DSS
/// return t_ErrVal statuses (empty on success). PARDISO and DSS keep their
/// options, texts and summaries and run on the sequential MUMPS solver.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/ErrVal.h"
#include "math/MatrixCCS.h"

struct cholmod_common_struct;
struct cholmod_factor_struct;

namespace AMath {

namespace detail {
class MumpsSolver;
}

/// Base of the sparse factorisation back ends.
class CMathFactorObject : public CMathObject {
 public:
  ~CMathFactorObject() override = default;
};

/// Base of the back ends that report failures as statuses (empty on
/// success) instead of throwing: the order and the last status.
class CStatusFactorObject : public CMathFactorObject {
 public:
  const t_ErrVal& GetStatus() const { return status_; }

 protected:
  explicit CStatusFactorObject(int n) : n_(n) {}
  int n_;
  t_ErrVal status_;
};

namespace CHOLMOD {
/// Sparse Cholesky (L L^T) of a symmetric positive definite matrix given by
/// its lower triangle with ascending rows.
class FactorObject : public CMathFactorObject {
 public:
  explicit FactorObject(const LinAlg::MatrixCCS<double>& A);
  ~FactorObject() override;
  /// Throws "singular matrix" when CHOLMOD reports any problem (also a
  /// matrix that is not positive definite).
  void Factorize(const LinAlg::MatrixCCS<double>& A);
  /// B := the solution of CHOLMOD's system code (0: A x = b; 7: P b; 4: L \ b).
  /// Repeated solves of one size allocate nothing.
  void Solve(LinAlg::MatrixFC<double>& B, int system = 0);

 private:
  struct SolveWork;
  std::unique_ptr<cholmod_common_struct> common_;
  std::unique_ptr<SolveWork> work_;
  cholmod_factor_struct* factor_ = nullptr;
  int n_;
};
}  // namespace CHOLMOD

namespace UMFPACK {
/// Sparse LU of a square matrix. Refactorising on the kept analysis starts
/// with room for the factors the last factorisation needed, takes its
/// blocks from those the object's earlier factors and workspaces left, and
/// the solves use the object's own workspace: once a pattern has been
/// factorised, factorising and solving again allocate nothing.
class FactorObject : public CStatusFactorObject {
 public:
  explicit FactorObject(const LinAlg::MatrixCCS<double>& A);
  ~FactorObject() override;
  t_ErrVal Factorize(const LinAlg::MatrixCCS<double>& A);
  /// Column i of X := A^-1 * column i of B, for every column of B.
  t_ErrVal Solve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixF<double>& X, const LinAlg::MatrixFC<double>& B);

 private:
  struct BlockPool;
  void FreeNumeric();

  void* symbolic_ = nullptr;
  void* numeric_ = nullptr;
  std::unique_ptr<BlockPool> pool_;
  std::vector<double> control_, info_;
  std::vector<int> solveIndices_;
  std::vector<double> solveValues_;
};
}  // namespace UMFPACK

namespace APARDISO {
/// The PARDISO direct solver: symmetric indefinite from the lower triangle
/// (missing diagonal entries supplied with a given value), or unsymmetric.
class FactorObject : public CStatusFactorObject {
 public:
  FactorObject(const LinAlg::MatrixCCS<double>& A, bool symmetric, double diagonalValue, bool bunchKaufman,
               int refinementSteps);
  ~FactorObject() override;
  /// Numerical factorisation of the values prepared at construction.
  t_ErrVal Factorize();
  /// Takes the values of A, whose pattern must be the one given at
  /// construction, and factorises again on the kept analysis.
  t_ErrVal Factorize(const LinAlg::MatrixCCS<double>& A);
  /// X := A^-1 B for every column of B (B unchanged); A is not read.
  t_ErrVal Solve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X, const LinAlg::MatrixFC<double>& B);
  /// Factorize(A) and, when it succeeds, Solve(A, X, B): their status,
  /// solutions, parameters and summaries, in one pass of the solver where
  /// both succeed (PARDISO's phase 23). After a failure X holds nothing
  /// usable.
  t_ErrVal FactorizeAndSolve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                             const LinAlg::MatrixFC<double>& B);
  const std::array<int, 64>& GetParameters() const { return iparm_; }
  int GetSuppliedDiagonalCount() const { return suppliedDiagonal_; }
  /// The compressed rows handed to the solver (in symmetric mode the upper triangle).
  const std::vector<int>& GetRowStarts() const { return rowStarts_; }
  const std::vector<int>& GetColumnIndices() const { return columnIndices_; }

 private:
  void PrepareSymmetric(const LinAlg::MatrixCCS<double>& A);
  void PrepareUnsymmetric(const LinAlg::MatrixCCS<double>& A);
  /// The values of A, whose pattern is the analysed one, in the solver's order.
  void PrepareAgain(const LinAlg::MatrixCCS<double>& A);
  /// The parameters and summary after a factorisation or a solve.
  void TakeFactorizationOutput();
  void TakeSolveOutput();
  /// The phase summary on DEBUG after a failure, on TRACE after success.
  void LogSummary(int phase);

  int matrixType_;
  std::array<int, 64> iparm_{};
  bool symmetric_;
  double diagonalValue_;
  int suppliedDiagonal_ = 0;
  std::vector<int> rowStarts_;
  std::vector<int> columnIndices_;
  std::vector<double> values_;
  /// Place in A's values of each solver entry; -1 for a supplied diagonal.
  std::vector<int> source_;
  int sourceCount_ = -1;  // A's entry count when source_ was made
  std::unique_ptr<detail::MumpsSolver> solver_;
};
}  // namespace APARDISO

namespace ADSS {
/// The DSS direct-solver interface for an unsymmetric matrix; each
/// Factorize redoes structure, ordering and factorisation.
class FactorObject : public CStatusFactorObject {
 public:
  explicit FactorObject(const LinAlg::MatrixCCS<double>& A);
  ~FactorObject() override;
  t_ErrVal Factorize(const LinAlg::MatrixCCS<double>& A);
  /// X := A^-1 B for every column of B.
  t_ErrVal Solve(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixF<double>& X, const LinAlg::MatrixFC<double>& B);

 private:
  std::unique_ptr<detail::MumpsSolver> solver_;
};
}  // namespace ADSS

/// PARDISO object, Factorize, Solve, released on return.
t_ErrVal SolveSparsePardiso(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                            const LinAlg::MatrixFC<double>& B, bool symmetric, double diagonalValue, bool bunchKaufman,
                            int refinementSteps);
/// Symbolic and numeric UMFPACK factorisation and a solve of every column of B.
t_ErrVal SolveSparseUmfpack(const LinAlg::MatrixCCS<double>& A, LinAlg::MatrixFC<double>& X,
                            const LinAlg::MatrixFC<double>& B);

}  // namespace AMath
