#pragma once
/// The strict min/max iteration: minimise the largest weighted magnitude
/// |w_j x_j| subject to the equations, fix the unknowns that determine it,
/// and minimise the largest of the rest again, until every unknown has a
/// value. The equations live in a column-pivoted QR factor that each stage
/// downdates with Givens rotations; a stage ends by dropping the equation
/// that no longer involves a free unknown.

#include <memory>
#include <utility>
#include <vector>

#include "math/ErrVal.h"
#include "math/MatrixFC.h"

namespace AMusc {

/// (|g_j|, column j) pairs of one stage, sorted by ascending |g_j|.
using RankedColumns = std::vector<std::pair<double, int>>;

/// The dense kernel: equations C x = d and a sign rule per unknown
/// (muscles and NonNegative reactions >= 0, NonPositive ones <= 0,
/// unrestricted reactions free). One kernel serves one attempt.
class CIterativeMinMax {
 public:
  using V = AMath::LinAlg::MatrixFC<double>;

  /// W n x 1, C m0 x n (column-major), d m0 x 1; requires n >= m0. Without
  /// `kinds` (the model's unknown kinds) every unknown is kept non-negative.
  CIterativeMinMax(const V& W, const V& C, const V& d, const std::vector<int>* kinds = nullptr);
  virtual ~CIterativeMinMax();
  CIterativeMinMax(const CIterativeMinMax&) = delete;
  CIterativeMinMax& operator=(const CIterativeMinMax&) = delete;

  /// Runs every stage; empty on success with Solution complete, else
  /// "solver error" with the values fixed so far in Solution.
  virtual t_ErrVal Solve();
  /// Fixes the ranked columns at their values of x, from the most binding
  /// down, until an equation drops; then rebuilds the smaller problem.
  void ReduceProblem(const RankedColumns& ranked, const V& x);

  /// Column j of the reduced problem came from column ColumnMap[j] of the
  /// first factorisation; -1 marks a column removed in the current stage.
  std::vector<int> ColumnMap;
  double PivotTolerance = 1e-6;
  double SolverTolerance = 1e-7;
  V Solution;
  /// The current equations, upper triangular in the first NumRows columns.
  std::unique_ptr<V> ReducedMatrix;
  std::unique_ptr<V> ReducedRhs;
  std::unique_ptr<V> ReducedWeights;
  /// Column c of the first factorisation stands for unknown Pivots[c].
  AMath::LinAlg::MatrixFC<int> Pivots;
  int NumRows = 0;
  int NumColumns = 0;
  t_ErrVal Status;
  /// Linear programs solved so far.
  int NumStages = 0;

 protected:
  /// The unknown that reduced column j stands for.
  int UnknownOf(int column) const { return Pivots[ColumnMap[column]]; }
  /// Sign rule of reduced column j: +1 (>= 0), -1 (<= 0) or 0 (free).
  int SignOf(int column) const { return signs_[UnknownOf(column)]; }
  /// Ranks the columns by |R^T y| for the equation multipliers y.
  void RankColumns(const V& y, RankedColumns& ranked) const;
  /// The pairs (|g_j|, j), sorted.
  void Rank(const V& g, RankedColumns& ranked) const;
  /// The columns of the current stage in position order: the basic ones in
  /// the first NumRows positions, in the order of the triangle.
  const std::vector<int>& Positions() const { return positionColumn_; }
  /// Hooks of the sparse kernel: a column is fixed at v, and the problem is
  /// rebuilt over the columns `kept` (in position order; empty when every
  /// unknown has its value).
  virtual void OnColumnFixed(int column, double value);
  virtual void OnRebuilt(const std::vector<int>& kept);

  V C_;
  V d_;
  std::vector<int> signs_;

 private:
  /// Restores the triangle after basic column at position p leaves.
  void DowndateFrom(int p);
  /// One stage's linear program: x (k values and t) and the multipliers y of
  /// the equations; false when the solver fails.
  bool SolveStage(V& x, V& y);
  /// The program over the given reduced columns, with equations A x = b.
  bool RunLinearProgram(const std::vector<int>& columns, const V& A, const V& b, V& x, V& y) const;
  /// Drops the last equation and rebuilds over the positions left.
  void Rebuild(const V& x);
  void DropPosition(int p, double value);
  std::vector<int> positionColumn_;
  std::vector<int> columnPosition_;
};

}  // namespace AMusc
