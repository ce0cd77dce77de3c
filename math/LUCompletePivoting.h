#pragma once
/// Gaussian elimination with complete (row and column) pivoting on a
/// row-major m x n array, deciding the numerical rank, and its solve, which
/// checks the equations beyond the rank for consistency and sets the
/// unknowns beyond the rank to zero.

#include <cstddef>

namespace AMath::LinAlg {

/// Factorises A in place (U on and above the diagonal, L's multipliers
/// below). P and Q receive the original index of each row and column; a null
/// permutation disables pivoting in that direction. A pivot is swapped in
/// only when it exceeds pivotFactor * |A(i, i)|. Returns the rank: the step at
/// which the largest remaining magnitude fell below tol.
int LUDecomposeCompletePivoting(double* A, int m, int n, int* P, int* Q, double pivotFactor, double tol);
size_t LUDecomposeCompletePivoting(double* A, size_t m, size_t n, size_t* P, size_t* Q, double pivotFactor, double tol);

/// The same factorisation of a column-major m x n array (A(i, j) at
/// A[j * m + i]), with both permutations: pivots, rank and every bit of the
/// factor are those of the row-major form on the same matrix. Its column
/// scans and swaps run along contiguous entries, which pays on a tall sparse
/// system where most rows have nothing below a pivot.
int LUDecomposeCompletePivotingByColumns(double* A, int m, int n, int* P, int* Q, double pivotFactor, double tol);

/// Solves with the factor for nrhs right-hand sides stored row by row in B
/// (max(m, n) rows); the solution overwrites B. A negative rank counts the
/// diagonal entries of magnitude at least tol. Returns the number of entries
/// beyond the rank that violate the equations (0: consistent).
int LUCompletePivotingSolve(const double* LU, int m, int n, double* B, int nrhs, const int* P, const int* Q, int rank,
                            double tol);
size_t LUCompletePivotingSolve(const double* LU, size_t m, size_t n, double* B, size_t nrhs, const size_t* P,
                               const size_t* Q, size_t rank, double tol);

}  // namespace AMath::LinAlg
