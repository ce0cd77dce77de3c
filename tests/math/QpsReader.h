#pragma once
/// Test support for the interior-point solvers: a reader of the public
/// MPS (linear) and QPS (quadratic, QUADOBJ section) test problems, their
/// conversion to the solvers' form, and the seeded muscle-recruitment
/// problem of the benchmark. tests/math/ref/make_cvxopt_refs.py converts
/// the same way, row for row, for its CVXOPT reference values.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/MatrixCCS.h"
#include "math/MatrixFC.h"

namespace osmira::test {

/// A problem as its file states it.
struct QpsProblem {
  struct Row {
    std::string name;
    char type = 'E';  ///< 'E', 'L' or 'G'
    std::vector<std::pair<int, double>> entries;
    double rhs = 0.0;
    double range = 0.0;
    bool ranged = false;
  };
  std::string name;
  std::vector<std::string> columns;
  std::vector<double> cost;
  /// RHS entry of the objective row as written (collections differ on its sign).
  double objectiveRhs = 0.0;
  /// Q of 1/2 x^T Q x by its lower triangle: (row, column, value), row >= column.
  std::vector<std::pair<std::pair<int, int>, double>> quadratic;
  std::vector<Row> rows;
  std::vector<double> lower;
  std::vector<double> upper;
};

/// Reads a file of the test data folder; MPS sections NAME, ROWS, COLUMNS,
/// RHS, RANGES, BOUNDS (UP, LO, FX, FR, MI, PL), QUADOBJ and ENDATA, a
/// second NAME block adding to the first. Throws std::runtime_error.
QpsProblem ReadQps(const std::string& name);

/// minimise 1/2 x^T H x + c^T x  subject to  G x <= h, A x = b.
/// G rows: the constraint rows in file order (a ">=" row negated, a ranged
/// row as two rows, upper one first), then per column its finite upper and
/// lower bound; A rows: the equality rows in file order, then the fixed
/// columns.
struct SolverForm {
  AMath::LinAlg::MatrixCCS<double> H;  ///< lower triangle
  AMath::LinAlg::MatrixFC<double> c;
  AMath::LinAlg::MatrixCCS<double> G;
  AMath::LinAlg::MatrixFC<double> h;
  AMath::LinAlg::MatrixFC<double> A;
  AMath::LinAlg::MatrixFC<double> b;
};
SolverForm ToSolverForm(const QpsProblem& problem, bool withQuadratic = true);

/// The benchmark's recruitment problem: `muscles` activities in [0, 1],
/// objective sum of squares (H = 2 I), `equations` equilibrium rows, each
/// muscle spanning 1 to 4 of them, loads made from a strictly feasible
/// activity. G = [-I; I], h = [0; 1]. The generator is a 64-bit LCG that
/// make_cvxopt_refs.py repeats exactly.
SolverForm MakeRecruitmentProblem(int muscles, int equations, uint64_t seed);

/// A row of tests/math/ref/CvxoptReference.inc: CVXOPT's objective without
/// the file's constant (NaN when it found no optimum) and its status.
struct CvxoptReference {
  const char* file;
  bool quadratic;
  double objective;
  const char* status;
};
/// The row of a file solved with or without its quadratic part; throws
/// std::out_of_range when the table has none.
const CvxoptReference& FindCvxoptReference(const std::string& file, bool quadratic);

/// 1/2 x^T H x + c^T x for H given by its lower triangle.
double QuadraticObjective(const SolverForm& form, const AMath::LinAlg::MatrixF<double>& x, bool withQuadratic = true);

}  // namespace osmira::test
