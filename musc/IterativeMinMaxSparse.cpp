/*
 * Runs the staged min/max iteration with bounds and general inequalities held as one sparse block
 * G x <= h, whose last column is t. The base constructor factors the equations first, because the
 * columns of G follow its pivoting. Solve hands both systems to the cone solver and passes the
 * result to the base's ReduceProblem, which calls back into OnColumnFixed and OnRebuilt so that G
 * and h shrink in step with the equations.
 */
#include "musc/IterativeMinMaxSparse.h"

#include "base/LogSystem.h"
#include "math/opt/ConicSolver.h"
#include "math/opt/SolverErrVal.h"
#include "musc/CcsBuilder.h"

namespace AMusc {

namespace SolverErr = AMath::SolverErr;
using Cone = AMath::Opt::CConicSolver<AMath::LinAlg::MatrixCCS<double>, AMath::LinAlg::MatrixFC<double>>;

// The base gets no kinds, and its sign rule plays no part in the Solve below: an unknown is kept
// non-negative only if a lower bound or a general row says so.
CIterativeMinMax_sparse::CIterativeMinMax_sparse(const V& W, const CCS& G0, const V& h0, const V& A, const V& b,
                                                 const V& lbValues, const I& lbIndices, const V& ubValues,
                                                 const I& ubIndices, bool multifrontalCholesky, int refinementSteps)
    : CIterativeMinMax(W, A, b), MultifrontalCholesky(multifrontalCholesky), RefinementSteps(refinementSteps) {
  const int n = A.GetCols(), nub = ubIndices.GetRows(), nlb = lbIndices.GetRows();
  const int general = 2 * n + nub + nlb, rows = general + G0.GetRows();
  // With n = 3, one upper bound, two lower bounds and four rows in G0, rows 0 to 5 are min/max
  // rows, 6 is the upper bound, 7 and 8 are the lower bounds, and 9 to 12 are the caller's.
  NumMinMaxRows = 2 * n;
  // The bound lists are ordered by unknown but the columns of G by pivot, hence a lookup from
  // unknown to list place, with -1 for no bound.
  std::vector<int> ubPosition(n, -1), lbPosition(n, -1);
  for (int k = 0; k < nub; ++k) ubPosition[ubIndices[k]] = k;
  for (int k = 0; k < nlb; ++k) lbPosition[lbIndices[k]] = k;
  InequalityRowsRhs = std::make_unique<V>(rows, 1, 0.0);
  V& h = *InequalityRowsRhs;
  detail::CcsBuilder G(rows, n + 1);
  // The kernel's columns follow the pivoting of the factor: column j is
  // unknown Pivots[j] (the identity when there are no equations).
  const bool factored = NumColumns > 0;
  for (int j = 0; j < n; ++j) {
    const int u = factored ? Pivots[j] : j;
    if (!factored) Pivots[j] = j;
    G.Add(j, j, W[u]);
    G.Add(n + j, j, -W[u]);
    if (ubPosition[u] >= 0) G.Add(2 * n + ubPosition[u], j, 1.0), h[2 * n + ubPosition[u]] = ubValues[ubPosition[u]];
    // A lower bound is negated to fit the <= form: x >= 2 becomes -x <= -2.
    if (lbPosition[u] >= 0)
      G.Add(2 * n + nub + lbPosition[u], j, -1.0), h[2 * n + nub + lbPosition[u]] = -lbValues[lbPosition[u]];
    for (int e = G0.GetColStarts()[u]; e < G0.GetColStarts()[u + 1]; ++e)
      G.Add(general + G0.GetRowIndices()[e], j, G0.GetValues()[e]);
  }
  for (int i = 0; i < 2 * n; ++i) G.Add(i, n, -1.0);
  for (int r = 0; r < G0.GetRows(); ++r) h[general + r] = h0[r];
  InequalityRows = std::make_unique<CCS>(G.Build());
}

CIterativeMinMax_sparse::~CIterativeMinMax_sparse() = default;

t_ErrVal CIterativeMinMax_sparse::Solve() {
  RankedColumns ranked;
  while (ReducedMatrix->GetNumberOfElements() > 0) {
    const int m = NumRows, k = NumColumns;
    // The cost is t alone, and the extra column of A stays zero because t enters no equation.
    V c(k + 1, 1, 0.0), A(m, k + 1, 0.0);
    c[k] = 1.0;
    A.SetBlock(ReducedMatrix->GetData(), 0, m - 1, 0, k - 1);
    Cone cone(c, *InequalityRows, *InequalityRowsRhs, A, *ReducedRhs);
    cone.SetLogChannel(LogChan::MATH);
    cone.PrimalTol = cone.DualTol = cone.RelGapTol = cone.AbsGapTol = SolverTolerance;
    cone.FactorizationOption = MultifrontalCholesky ? 1 : 0;
    cone.RefinementSteps = RefinementSteps;
    const t_ErrVal status = cone.solve();
    ++NumStages;
    if (!status.IsEmpty() && !status.IsSameAs(SolverErr::CvxNearlyOptimal())) return Status = status;
    RankColumns(cone.y, ranked);
    const int rowsBefore = NumRows;
    ReduceProblem(ranked, cone.x);
    if (NumRows >= rowsBefore) return Status = SolverErr::MusIterativeMinMaxError();
  }
  return Status = t_ErrVal();
}

void CIterativeMinMax_sparse::OnColumnFixed(int column, double value) {
  const CCS& G = *InequalityRows;
  V& h = *InequalityRowsRhs;
  for (int e = G.GetColStarts()[column]; e < G.GetColStarts()[column + 1]; ++e)
    if (G.GetRowIndices()[e] >= NumMinMaxRows) h[G.GetRowIndices()[e]] -= value * G.GetValues()[e];
}

void CIterativeMinMax_sparse::OnRebuilt(const std::vector<int>& kept) {
  // A bound or inequality row whose unknowns are all fixed is a constant
  // row the fixed values satisfy. Kept, its slack would be pinned at its
  // right-hand side, often a rounding residue near zero, and the cone
  // solver then stalls on a singular KKT matrix; so it goes. The min/max
  // rows stay: they all hold t.
  const CCS& G = *InequalityRows;
  const V& h = *InequalityRowsRhs;
  const int k = static_cast<int>(kept.size()), tColumn = G.GetCols() - 1;
  // -1 means dropped and 0 means kept until the numbering below replaces it: marks 0, 0, -1, 0
  // become rows 0, 1, -1, 2. Min/max rows come first and all stay, so NumMinMaxRows remains valid.
  std::vector<int> newRow(G.GetRows(), -1);
  for (int i = 0; i < NumMinMaxRows; ++i) newRow[i] = 0;
  for (const int column : kept)
    for (int e = G.GetColStarts()[column]; e < G.GetColStarts()[column + 1]; ++e) newRow[G.GetRowIndices()[e]] = 0;
  int rows = 0;
  for (int i = 0; i < G.GetRows(); ++i)
    if (newRow[i] == 0) newRow[i] = rows++;
  auto rhs = std::make_unique<V>(rows, 1, 0.0);
  for (int i = 0; i < G.GetRows(); ++i)
    if (newRow[i] >= 0) (*rhs)[newRow[i]] = h[i];
  detail::CcsBuilder rebuilt(rows, kept.empty() ? 0 : k + 1);
  for (int j = 0; j < k; ++j)
    for (int e = G.GetColStarts()[kept[j]]; e < G.GetColStarts()[kept[j] + 1]; ++e)
      rebuilt.Add(newRow[G.GetRowIndices()[e]], j, G.GetValues()[e]);
  // Column t goes last again. Its entries lie in min/max rows only, so each has a valid new row.
  if (!kept.empty())
    for (int e = G.GetColStarts()[tColumn]; e < G.GetColStarts()[tColumn + 1]; ++e)
      rebuilt.Add(newRow[G.GetRowIndices()[e]], k, G.GetValues()[e]);
  // G and h refer to the old objects, so the replacement waits until everything has been read.
  InequalityRows = std::make_unique<CCS>(rebuilt.Build());
  InequalityRowsRhs = std::move(rhs);
}

}  // namespace AMusc
