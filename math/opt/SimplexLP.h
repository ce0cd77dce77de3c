#pragma once
/// Small dense linear programs: minimise c . x subject to rows of the kinds
/// <=, >= and =, with x >= 0, by a two-phase tableau simplex method.

#include <cstddef>
#include <vector>

namespace AMath {

/// Writes "Unexpected error in system kernel : <routine> : <texts>." to the
/// "SYSTEM" channel at ERROR, one piece at a time; null texts are left out.
void ReportKernelError(const char* routine, const char* text1 = nullptr, const char* text2 = nullptr,
                       const char* text3 = nullptr);

}  // namespace AMath

namespace AMath::Opt {

/// Row kinds of `SolveLP`.
enum LPRowType : int { LP_ROW_LESS = 1, LP_ROW_GREATER = 2, LP_ROW_EQUAL = 3 };

/// Results of `SolveLP` (the first three also of `SimplexSolve`).
enum LPStatus : int {
  LP_OPTIMUM = 0,
  LP_UNBOUNDED = 1,
  LP_INFEASIBLE = -1,
  /// An optimum in which some unknown lies below the negative-value limit.
  LP_OPTIMUM_NEGATIVE = 4,
};

/// The simplex tableau of m rows and n variables: (m + 5) x (n + 5) doubles,
/// zero at first, addressed with 1-based row and column numbers. Row 1 is
/// the objective (maximised, constant in column 1), rows 2 .. m + 1 the
/// constraints (right-hand side, then the negated coefficients), row m + 2
/// the phase-1 objective.
class SimplexTableau {
 public:
  SimplexTableau(int m, int n);
  double& operator()(int row, int col) { return data_[static_cast<std::size_t>(row - 1) * width_ + (col - 1)]; }
  double operator()(int row, int col) const { return data_[static_cast<std::size_t>(row - 1) * width_ + (col - 1)]; }
  int GetRowCount() const { return rows_; }
  int GetRowWidth() const { return width_; }

 private:
  int rows_;
  int width_;
  std::vector<double> data_;
};

/// Minimises costs . x over x >= 0 (n unknowns, m rows; row i holds
/// rows[i * n .. i * n + n - 1], its kind in rowTypes[i], its right-hand
/// side in rhs[i]). Right-hand sides, rows and kinds are changed in place
/// (rows with a negative right-hand side are negated). tolerances: null for
/// (1e-4, 1e-6) with the negative-value limit -1e-5, else the pair (eps1,
/// eps2) with the limit -eps1. x is written only for an optimum.
/// Throws std::runtime_error when a row kind is none of the three.
int SolveLP(int n, int m, int* rowTypes, double* x, double* rhs, const double* costs, double* rows,
            const double* tolerances = nullptr);

/// The two-phase simplex method on a tableau whose rows are ordered: m1 <=
/// rows, then m2 >= rows, then m3 = rows, right-hand sides >= 0. eps1 bounds
/// the pivot-column tests, eps2 the pivot-row test. Returns LP_OPTIMUM,
/// LP_UNBOUNDED or LP_INFEASIBLE; columnVariables[k] (k = 1 .. n) and
/// rowVariables[i] (i = 1 .. m) name the variables of the final tableau
/// (1 .. n unknowns, n + i the slack or surplus of row i). Throws
/// std::runtime_error (after `ReportKernelError`) on inconsistent counts or
/// a negative right-hand side.
int SimplexSolve(SimplexTableau& tableau, int m, int n, int m1, int m2, int m3, double eps1, double eps2,
                 std::vector<int>& columnVariables, std::vector<int>& rowVariables);

}  // namespace AMath::Opt
