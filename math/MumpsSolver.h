#pragma once
/// The sequential MUMPS direct solver behind the PARDISO and DSS back ends:
/// one matrix in coordinates, analysed once, factorised and solved on request.

#include <cstdint>
#include <memory>
#include <vector>

namespace AMath::detail {

/// One MUMPS instance; every call returns MUMPS's global status INFOG(1)
/// (0 success, below 0 an error).
class MumpsSolver {
 public:
  enum class Kind { kUnsymmetric = 0, kSymmetricPositive = 1, kSymmetric = 2 };

  explicit MumpsSolver(Kind kind);
  MumpsSolver(const MumpsSolver&) = delete;
  MumpsSolver& operator=(const MumpsSolver&) = delete;
  ~MumpsSolver();

  /// The status of creating the instance.
  int GetCreateStatus() const;
  /// Takes the zero-based coordinates of an n x n matrix (for a symmetric
  /// kind one triangle) and the refinement steps, and runs the analysis.
  int Analyze(int n, std::vector<int> rows, std::vector<int> cols, int refinementSteps);
  /// Numerical factorisation of the values in the coordinate order of Analyze.
  int Factorize(const double* values);
  /// Solves A x = b in place for nrhs columns of n values each.
  int Solve(double* rhs, int nrhs);
  /// Factorize followed by Solve in one call of MUMPS (its job 5), with
  /// their results; a failure does not tell which of the two failed. Every
  /// call of MUMPS ends with a walk over its whole instance, which on a
  /// small matrix costs about a sixth of its factorisation: one call saves one.
  int FactorizeAndSolve(const double* values, double* rhs, int nrhs);

  /// MUMPS's INFOG(i) and RINFOG(i), one-based as in its documentation.
  int64_t GetInfoG(int i) const;
  double GetRInfoG(int i) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace AMath::detail
