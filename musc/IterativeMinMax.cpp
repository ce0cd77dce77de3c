/*
 * Settles the unknowns of C x = d in stages, so that the largest weighted magnitudes become as
 * small as possible, then the next largest. The constructor factors the equations once by pivoted
 * QR. Solve then repeats three steps: a linear program, a ranking of the columns by its
 * multipliers, and ReduceProblem, which fixes columns until an equation runs empty. Solution is
 * numbered by unknown and the reduced matrix by column; Pivots and ColumnMap link the two.
 */
#include "musc/IterativeMinMax.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/LogSystem.h"
#include "math/opt/MPC.h"
#include "math/opt/SolverErrVal.h"
#include "musc/FreeColumns.h"
#include "musc/MuscleSystemModel.h"

namespace AMusc {

using AMath::LinAlg::MatrixFC;
namespace SolverErr = AMath::SolverErr;

CIterativeMinMax::CIterativeMinMax(const V& W, const V& C, const V& d, const std::vector<int>* kinds)
    : Solution(C.GetCols(), 1, 0.0),
      Pivots(C.GetCols(), 1, 0),
      NumRows(C.GetRows()),
      NumColumns(C.GetCols()),
      Status(SolverErr::MusIterativeMinMaxNotRun()),
      C_(C),
      d_(d),
      signs_(C.GetCols(), 1) {
  const int m = NumRows, n = NumColumns;
  if (kinds) {
    for (int u = 0; u < n; ++u) {
      const int kind = (*kinds)[u];
      signs_[u] = kind == NonPositiveReaction ? -1 : (kind == FreeReaction ? 0 : 1);
    }
  }
  ReducedMatrix = std::make_unique<V>(C);
  ReducedRhs = std::make_unique<V>(d);
  ReducedWeights = std::make_unique<V>(n, 1, 0.0);
  ColumnMap.resize(n);
  std::iota(ColumnMap.begin(), ColumnMap.end(), 0);
  if (m > 0 && n > 0) {
    // Pivots comes in as zeros, which in LAPACK leaves geqp3 free to move any column. Ormqr turns
    // the right-hand side into Q^T d, so both sides still state the same equations.
    V tau(std::min(m, n), 1, 0.0);
    ReducedMatrix->Geqp3(Pivots, tau);
    ReducedMatrix->Ormqr(tau, *ReducedRhs, 'L', 'T', m, 1, std::min(m, n));
    // The reflectors of Q sit below the diagonal until Ormqr has used them, so the clearing has to
    // come after it.
    for (int j = 0; j < std::min(m, n); ++j)
      for (int i = j + 1; i < m; ++i) (*ReducedMatrix)(i, j) = 0.0;
    // LAPACK counts pivots from 1, the code below from 0.
    for (int j = 0; j < n; ++j) Pivots[j] -= 1;
  } else {
    // Nothing to solve: every unknown stays at zero.
    ReducedMatrix = std::make_unique<V>();
    ReducedRhs = std::make_unique<V>();
    NumRows = NumColumns = 0;
  }
  for (int j = 0; j < NumColumns; ++j) (*ReducedWeights)[j] = W[Pivots[j]];
}

CIterativeMinMax::~CIterativeMinMax() = default;

t_ErrVal CIterativeMinMax::Solve() {
  RankedColumns ranked;
  V x, y;
  while (ReducedMatrix->GetNumberOfElements() > 0) {
    const bool solved = SolveStage(x, y);
    ++NumStages;
    if (!solved) return Status = SolverErr::MusIterativeMinMaxError();
    RankColumns(y, ranked);
    const int rowsBefore = NumRows;
    ReduceProblem(ranked, x);
    // A stage has to remove an equation. This bounds the loop by the initial row count and turns a
    // stage without progress into an error instead of an endless repeat.
    if (NumRows >= rowsBefore) return Status = SolverErr::MusIterativeMinMaxError();
  }
  return Status = t_ErrVal();
}

bool CIterativeMinMax::RunLinearProgram(const std::vector<int>& columns, const V& A, const V& b, V& x, V& y) const {
  const int k = static_cast<int>(columns.size());
  V weights(k, 1, 0.0);
  bool nonNegative = true;
  for (int j = 0; j < k; ++j) {
    weights[j] = (*ReducedWeights)[columns[j]];
    nonNegative = nonNegative && SignOf(columns[j]) > 0;
  }
  std::unique_ptr<AMath::Opt::CMPC_MinMaxQP> lp;
  if (nonNegative) {
    lp = std::make_unique<AMath::Opt::CMPC_MinMaxQP>(weights, A, b);
  } else {
    // NonPositive reactions get the upper bound 0 and unrestricted ones no
    // bound: a blanket x >= 0 would make a model that needs a pulling
    // reaction infeasible.
    int lower = 0, upper = 0;
    for (const int column : columns) lower += SignOf(column) > 0, upper += SignOf(column) < 0;
    V zeros(k, 1, 0.0), lbValues(lower, 1, 0.0), ubValues(upper, 1, 0.0);
    MatrixFC<int> lbIndices(lower, 1, 0), ubIndices(upper, 1, 0);
    lower = upper = 0;
    for (int j = 0; j < k; ++j) {
      // Bound indices are places in `columns`, not reduced columns. For columns {0, 2, 3} with
      // signs +1, 0, -1 the lower list is {0}, the upper list is {2}, and the middle unknown gets
      // no bound.
      if (SignOf(columns[j]) > 0) lbIndices[lower++] = j;
      if (SignOf(columns[j]) < 0) ubIndices[upper++] = j;
    }
    lp = std::make_unique<AMath::Opt::CMPC_MinMaxQP>(weights, zeros, zeros, A, b, lbValues, lbIndices, ubValues,
                                                     ubIndices);
  }
  lp->SetLogChannel(LogChan::MATH);
  lp->PrimalTol = lp->DualTol = lp->RelGapTol = lp->AbsGapTol = SolverTolerance;
  const t_ErrVal status = lp->solve();
  if (!status.IsEmpty() && !status.IsSameAs(SolverErr::CvxNearlyOptimal())) return false;
  x.CopyFrom(lp->x);
  y.CopyFrom(lp->y);
  return true;
}

bool CIterativeMinMax::SolveStage(V& x, V& y) {
  const int k = NumColumns;
  const V& R = *ReducedMatrix;
  std::vector<int> free, rest;
  for (int j = 0; j < k; ++j) (SignOf(j) == 0 && (*ReducedWeights)[j] == 0.0 ? free : rest).push_back(j);
  if (free.empty()) return RunLinearProgram(rest, R, *ReducedRhs, x, y);
  // Unrestricted reactions without weight are held by nothing: eliminated.
  const detail::CFreeColumnElimination elimination(R, *ReducedRhs, free, rest);
  const int left = elimination.ReducedMatrix.GetRows(), s = static_cast<int>(rest.size());
  V xs(s + 1, 1, 0.0), ys(left, 1, 0.0);
  // With no equations or no rest columns left there is nothing to optimise: xs stays zero, and
  // Recover derives the free columns from that.
  if (left > 0 && s > 0 && !RunLinearProgram(rest, elimination.ReducedMatrix, elimination.ReducedRhs, xs, ys))
    return false;
  x.ResizeAndFill(k + 1, 1, 0.0);
  elimination.Recover(xs, x);
  elimination.Multipliers(ys, y);
  return true;
}

// By the optimality conditions of a linear program, a column's entry of R^T y balances the
// multipliers of its own min/max and bound rows. Those vanish where a row has slack, so a large
// |g_j| marks an unknown held at the maximum or at a bound.
void CIterativeMinMax::RankColumns(const V& y, RankedColumns& ranked) const {
  V g(NumColumns, 1, 0.0);
  ReducedMatrix->Gemv(y, g, 'T', 1.0, 0.0, NumRows, NumColumns);
  Rank(g, ranked);
}

void CIterativeMinMax::Rank(const V& g, RankedColumns& ranked) const {
  ranked.resize(NumColumns);
  for (int j = 0; j < NumColumns; ++j) ranked[j] = {std::fabs(g[j]), j};
  std::sort(ranked.begin(), ranked.end());
}

// Columns keep their storage index for the whole stage; only positions move, and the two position
// arrays stay inverse to each other. A column at position NumRows or beyond is not basic, so
// fixing it leaves the triangle alone.
void CIterativeMinMax::ReduceProblem(const RankedColumns& ranked, const V& x) {
  const int k0 = NumColumns;
  positionColumn_.resize(k0);
  columnPosition_.resize(k0);
  std::iota(positionColumn_.begin(), positionColumn_.end(), 0);
  std::iota(columnPosition_.begin(), columnPosition_.end(), 0);
  V& R = *ReducedMatrix;
  V& r = *ReducedRhs;
  for (auto it = ranked.rbegin(); it != ranked.rend(); ++it) {
    const int c = it->second, p = columnPosition_[c], m = NumRows;
    const double v = x[c];
    for (int i = 0; i < m; ++i) r[i] -= v * R(i, c);
    OnColumnFixed(c, v);
    if (p < m) {
      // After the rotations row m - 1 is zero in the basic columns that stay, so only a nonbasic
      // one can carry that equation. The largest entry is taken to keep the new diagonal away from
      // zero; below PivotTolerance the equation counts as empty and goes.
      DowndateFrom(p);
      const int k = static_cast<int>(positionColumn_.size());
      int best = -1;
      double u = 0.0;
      for (int q = m; q < k; ++q) {
        const double a = std::fabs(R(m - 1, positionColumn_[q]));
        if (a > u) u = a, best = q;
      }
      if (best < 0 || u < PivotTolerance) {
        DropPosition(p, v);
        Rebuild(x);
        return;
      }
      // The entering column goes to position m, and erasing p shifts it to m - 1, the end of the
      // triangle. With m = 2, p = 0 and best = 3 it ends at position 1.
      std::swap(positionColumn_[m], positionColumn_[best]);
      columnPosition_[positionColumn_[m]] = m;
      columnPosition_[positionColumn_[best]] = best;
    }
    DropPosition(p, v);
  }
}

// Without position p, the basic columns behind it reach one row below the diagonal. For m = 4 and
// p = 1, rows 1 and 2 are rotated for position 2, then rows 2 and 3 for position 3. The right-hand
// side must take the same rotations to stay consistent.
void CIterativeMinMax::DowndateFrom(int p) {
  V& R = *ReducedMatrix;
  V& r = *ReducedRhs;
  for (int i = p + 1; i < NumRows; ++i) {
    const int column = positionColumn_[i];
    double cs = 1.0, sn = 0.0;
    V::Rotg(R(i - 1, column), R(i, column), &cs, &sn);
    R.Rot(i - 1, i, cs, sn);
    r.Rot(i - 1, i, cs, sn, 1, 1);
    R(i, column) = 0.0;
  }
}

void CIterativeMinMax::DropPosition(int p, double value) {
  const int c = positionColumn_[p];
  positionColumn_.erase(positionColumn_.begin() + p);
  for (int q = p; q < static_cast<int>(positionColumn_.size()); ++q) columnPosition_[positionColumn_[q]] = q;
  columnPosition_[c] = -1;
  // UnknownOf reads ColumnMap[c], so the value is stored before the column is marked as removed.
  Solution[UnknownOf(c)] = value;
  ColumnMap[c] = -1;
  --NumColumns;
}

void CIterativeMinMax::Rebuild(const V& x) {
  const int m = NumRows - 1, k = static_cast<int>(positionColumn_.size());
  if (m > 0 && m < k) {
    auto R = std::make_unique<V>(m, k, 0.0);
    auto weights = std::make_unique<V>(k, 1, 0.0);
    auto rhs = std::make_unique<V>(m, 1, 0.0);
    std::vector<int> unknowns(k);
    // Copying in position order makes the first m columns upper triangular in storage again.
    for (int j = 0; j < k; ++j) {
      const int column = positionColumn_[j];
      for (int i = 0; i < m; ++i) (*R)(i, j) = (*ReducedMatrix)(i, column);
      (*weights)[j] = (*ReducedWeights)[column];
      unknowns[j] = UnknownOf(column);
    }
    for (int i = 0; i < m; ++i) (*rhs)[i] = (*ReducedRhs)[i];
    // The hook receives column numbers of the old problem, so it runs before anything is replaced.
    OnRebuilt(positionColumn_);
    ReducedMatrix = std::move(R);
    ReducedRhs = std::move(rhs);
    ReducedWeights = std::move(weights);
    ColumnMap.resize(k);
    // Pivots is renumbered together with the columns, so ColumnMap restarts as the identity.
    for (int j = 0; j < k; ++j) ColumnMap[j] = j, Pivots[j] = unknowns[j];
    NumRows = m;
    NumColumns = k;
    return;
  }
  // No equation or no free unknown left. Without equations the free
  // unknowns keep zero, the smallest magnitudes; with them, x is the only
  // point the equations leave.
  if (m > 0)
    for (const int column : positionColumn_) Solution[UnknownOf(column)] = x[column];
  OnRebuilt({});
  ReducedMatrix = std::make_unique<V>();
  ReducedRhs = std::make_unique<V>();
  ReducedWeights = std::make_unique<V>();
  ColumnMap.clear();
  NumRows = NumColumns = 0;
}

void CIterativeMinMax::OnColumnFixed(int, double) {}
void CIterativeMinMax::OnRebuilt(const std::vector<int>&) {}

}  // namespace AMusc
