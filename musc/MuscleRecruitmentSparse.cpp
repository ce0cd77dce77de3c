/*
 * Turns recruitment problems into convex programs with sparse constraint matrices and solves them,
 * handing failed ones to looser or simpler solves. Constructors gather bounds and model
 * inequalities into one system G x <= h; Solve passes it with the equations to a solver and copies
 * the result into Solution. When the quadratic or polynomial solve fails and there are upper
 * bounds, a strict min/max solve without the muscles' upper bounds takes over, and FallbackFrom
 * keeps the status that led there. MusInfeasibleUpperBounds therefore comes with a filled
 * Solution, one that breaks a muscle's bound. The polynomial criterion can also live from step to
 * step, so its set-up is written to run repeatedly on the same object.
 */
#include "musc/MuscleRecruitmentSparse.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/LogSystem.h"
#include "math/opt/NonlinearObjectives.h"
#include "math/opt/SolverErrVal.h"
#include "musc/CcsBuilder.h"
#include "musc/IterativeMinMaxSparse.h"

namespace AMusc {

namespace SolverErr = AMath::SolverErr;
using V = CMuscleRecruitment::V;
using I = CMuscleRecruitment::I;
using CCS = CMuscleRecruitment::CCS;

namespace {

/// From row `first` on: x[j_k] <= u_k, then -x[i_k] <= -l_k, then G0 x <= h0.
void AddBoundRows(detail::CcsBuilder& G, V& h, int first, const V& ubValues, const I& ubIndices, const V& lbValues,
                  const I& lbIndices, const CCS& G0, const V& h0) {
  // Row counts come from the index lists here but from the value lists in BoundRowCount, so each
  // bound's values and indices must have the same length or the rows no longer fit the matrix.
  const int nub = ubIndices.GetNumberOfElements(), nlb = lbIndices.GetNumberOfElements();
  for (int k = 0; k < nub; ++k) G.Add(first + k, ubIndices[k], 1.0), h[first + k] = ubValues[k];
  first += nub;
  // A lower bound x >= l has to be written as -x <= -l to fit the one-sided system, so both the
  // entry and the right-hand side change sign.
  for (int k = 0; k < nlb; ++k) G.Add(first + k, lbIndices[k], -1.0), h[first + k] = -lbValues[k];
  first += nlb;
  // G0 is stored by columns, so its entries are walked column by column and only the row is
  // shifted. With first = 0, two upper and three lower bounds, row 0 of G0 lands in row 5.
  for (int j = 0; j < G0.GetCols(); ++j)
    for (int e = G0.GetColStarts()[j]; e < G0.GetColStarts()[j + 1]; ++e)
      G.Add(first + G0.GetRowIndices()[e], j, G0.GetValues()[e]);
  for (int r = 0; r < G0.GetRows(); ++r) h[first + r] = h0[r];
}

// Rows that AddBoundRows will fill; the caller sizes the matrix and right-hand side with it
// beforehand, adding any rows of its own.
int BoundRowCount(const V& ubValues, const V& lbValues, const CCS& G0) {
  return ubValues.GetNumberOfElements() + lbValues.GetNumberOfElements() + G0.GetRows();
}

// Gives all four tolerances the same value. A caller that wants a different DualTol, as the
// polynomial solves do, must set it after this call or it is overwritten.
void SetStopping(AMath::Opt::CCvxSolverBase& solver, double tolerance, bool multifrontal, int refinement) {
  solver.SetLogChannel(LogChan::MATH);
  solver.PrimalTol = solver.DualTol = solver.RelGapTol = solver.AbsGapTol = tolerance;
  solver.FactorizationOption = multifrontal ? 1 : 0;
  solver.RefinementSteps = refinement;
}

}  // namespace

CMuscleRecruitmentIterativeMinMax_sparse::CMuscleRecruitmentIterativeMinMax_sparse(
    CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices,
    int maxAttempts, double pivotTolerance, double solverTolerance, bool multifrontalCholesky, int refinementSteps)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices),
      MaxAttempts(maxAttempts),
      RefinementSteps(refinementSteps),
      PivotTolerance(pivotTolerance),
      SolverTolerance(solverTolerance),
      MultifrontalCholesky(multifrontalCholesky),
      KernelInequalityRows(std::make_unique<CCS>(*InequalityRows)),
      KernelInequalityRhs(std::make_unique<V>(*InequalityRowsRhs)) {
  // Rows of very different magnitude (moments next to forces) would make
  // the pivot tolerance mean different things per row.
  const int m = EquilibriumMatrix.GetRows(), n = EquilibriumMatrix.GetCols();
  // Dividing a whole equation by one number leaves its solutions unchanged. The divisor is at
  // least 1, so rows are only ever scaled down and a zero row divides by 1. A row with largest
  // coefficient 250 and right-hand side -500 is divided by 500, giving 0.5 and -1.
  for (int r = 0; r < m; ++r) {
    double s = std::max(1.0, std::fabs(EquilibriumRhs[r]));
    for (int j = 0; j < n; ++j) s = std::max(s, std::fabs(EquilibriumMatrix(r, j)));
    for (int j = 0; j < n; ++j) EquilibriumMatrix(r, j) /= s;
    EquilibriumRhs[r] /= s;
  }
}

CMuscleRecruitmentIterativeMinMax_sparse::~CMuscleRecruitmentIterativeMinMax_sparse() = default;

// Each run builds a fresh kernel, so nothing carries over from a failed attempt. The solution and
// NumStages are written only on success; after a failure they keep their earlier values.
t_ErrVal CMuscleRecruitmentIterativeMinMax_sparse::RunKernel(int attempt, const V& ubValues, const I& ubIndices,
                                                             V& solution) {
  CIterativeMinMax_sparse kernel(Weights, *KernelInequalityRows, *KernelInequalityRhs, EquationMatrix(), EquationRhs(),
                                 LowerBoundValues, LowerBoundIndices, ubValues, ubIndices, MultifrontalCholesky,
                                 RefinementSteps);
  // Grows tenfold per attempt: a PivotTolerance of 1e-6 becomes 1e-4 at attempt 2.
  kernel.PivotTolerance = PivotTolerance * std::pow(10.0, attempt);
  kernel.SolverTolerance = SolverTolerance;
  const t_ErrVal status = kernel.Solve();
  if (status.IsEmpty()) {
    solution.AssignValues(kernel.Solution);
    NumStages = kernel.NumStages;
  }
  return status;
}

// Each attempt first tries the full set of upper bounds and, if that looks infeasible, the same
// tolerance without the muscles' bounds. MaxAttempts = 3 gives four attempts, since the count
// starts at 0 and includes the limit.
t_ErrVal CMuscleRecruitmentIterativeMinMax_sparse::Solve() {
  for (int attempt = 0; attempt <= MaxAttempts; ++attempt) {
    const t_ErrVal status = RunKernel(attempt, UpperBoundValues, UpperBoundIndices, Solution);
    if (status.IsEmpty()) return status;
    // An unknown cone status is treated like proven infeasibility: the upper bounds may be the
    // cause, so it is worth trying without them.
    const bool infeasible = status.IsSameAs(SolverErr::ConePrimalInfeasible()) ||
                            status.IsSameAs(SolverErr::ConeDualInfeasible()) ||
                            status.IsSameAs(SolverErr::ConeStatusUnknown());
    // Other failures are answered with a larger pivot tolerance alone, and so is infeasibility
    // when there is no upper bound to drop.
    if (!infeasible || UpperBoundIndices.GetNumberOfElements() == 0) continue;
    V values;
    I indices;
    NonMuscleUpperBounds(values, indices);
    // Equal counts mean that no upper bound belongs to a muscle. Dropping the muscles' bounds
    // would then repeat the same problem, so the infeasible status is final and no further attempt
    // is made.
    if (indices.GetNumberOfElements() == UpperBoundIndices.GetNumberOfElements()) return status;
    if (!RunKernel(attempt, values, indices, Solution).IsEmpty()) continue;
    // The relaxed solution may still respect the dropped bounds, and then it counts as a success.
    // Otherwise the error is returned while Solution holds the relaxed result.
    return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : t_ErrVal();
  }
  return SolverErr::MusMaxSetbacksSparse();
}

// Builds the whole program over (x, t), with t in column n. Rows 0 to n-1 hold W x - t <= 0, rows
// n to 2n-1 hold -W x - t <= 0, and the bounds and model inequalities follow. With n = 3, two
// upper bounds, one lower bound and four inequalities there are 13 rows. Solve reads these
// matrices and not the fields behind them, so a later change to Weights, AuxQuadratic or AuxLinear
// does not reach the program.
CMuscleRecruitmentMinMaxAux_sparse::CMuscleRecruitmentMinMaxAux_sparse(CMuscleSystemModel* model, const V& W,
                                                                       const V& auxQuadratic, const V& auxLinear,
                                                                       const V& lbValues, const I& lbIndices,
                                                                       const V& ubValues, const I& ubIndices,
                                                                       double tolerance, bool multifrontalCholesky,
                                                                       int refinementSteps)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices),
      AuxQuadratic(auxQuadratic),
      AuxLinear(auxLinear),
      Tolerance(tolerance),
      MultifrontalCholesky(multifrontalCholesky),
      RefinementSteps(refinementSteps) {
  const int n = model->NumUnknowns;
  const int rows = 2 * n + BoundRowCount(ubValues, lbValues, *InequalityRows);
  detail::CcsBuilder G(rows, n + 1);
  ConstraintRhs = std::make_unique<V>(rows, 1, 0.0);
  for (int i = 0; i < n; ++i) {
    G.Add(i, i, W[i]);
    G.Add(n + i, i, -W[i]);
  }
  AddBoundRows(G, *ConstraintRhs, 2 * n, ubValues, ubIndices, lbValues, lbIndices, *InequalityRows, *InequalityRowsRhs);
  // The -1 in column n ties both halves of |W_i x_i| <= t to the same t. The bound rows from 2n on
  // must stay free of it.
  for (int i = 0; i < 2 * n; ++i) G.Add(i, n, -1.0);
  ConstraintMatrix = std::make_unique<CCS>(G.Build());
  // The objective and [A | 0] over (x, t) are set up here, once: Solve then
  // only builds the solver, as a bare solve of the same problem would.
  detail::CcsBuilder P(n + 1, n + 1);
  // Column n gets no entry, so t has no quadratic cost.
  for (int i = 0; i < n; ++i) P.Add(i, i, AuxQuadratic[i]);
  Quadratic_ = std::make_unique<CCS>(P.Build());
  // Filled with ones and then overwritten for the first n entries, which leaves the last one as
  // the cost 1 of t.
  Linear_ = V(n + 1, 1, 1.0);
  for (int i = 0; i < n; ++i) Linear_[i] = AuxLinear[i];
  const V& A = EquationMatrix();
  EquationsWithT_ = V(A.GetRows(), n + 1, 0.0);
  // The block ends at row A.GetRows() - 1 and column n - 1, which would be -1 for an empty matrix,
  // hence the guard. The last column stays zero because t is in none of the equations.
  if (A.GetRows() > 0 && n > 0) EquationsWithT_.SetBlock(A.GetData(), 0, A.GetRows() - 1, 0, n - 1);
}

CMuscleRecruitmentMinMaxAux_sparse::~CMuscleRecruitmentMinMaxAux_sparse() = default;

t_ErrVal CMuscleRecruitmentMinMaxAux_sparse::Solve() {
  // Cleared first, so that a status from an earlier solve cannot be taken for one of this solve.
  FallbackFrom = t_ErrVal();
  const int n = Model->NumUnknowns;
  AMath::Opt::CNonlinearSolver_QP<CCS, V> qp(*Quadratic_, Linear_, *ConstraintMatrix, *ConstraintRhs, EquationsWithT_,
                                             EquationRhs());
  SetStopping(qp, Tolerance, MultifrontalCholesky, RefinementSteps);
  const t_ErrVal status = qp.solve();
  if (IsSolverSuccess(status)) {
    // qp.x has n + 1 entries with t last; only the unknowns themselves are kept.
    for (int i = 0; i < n; ++i) Solution[i] = qp.x[i];
    return t_ErrVal();
  }
  if (UpperBoundIndices.GetNumberOfElements() == 0) return status;
  V ubValues;
  I ubIndices;
  NonMuscleUpperBounds(ubValues, ubIndices);
  // MuscleWeights() is used instead of Weights because the linear and quadratic criteria pass
  // all-zero weights, which would leave a min/max solve nothing to minimise. Its tolerances are
  // fixed and do not follow Tolerance.
  CMuscleRecruitmentIterativeMinMax_sparse fallback(Model, MuscleWeights(), LowerBoundValues, LowerBoundIndices,
                                                    ubValues, ubIndices, 3, 1e-6, 1e-6, false, RefinementSteps);
  // If the fallback fails too, the caller gets the status of the criterion it asked for, not the
  // fallback's.
  if (!fallback.Solve().IsEmpty()) return status;
  Solution.AssignValues(fallback.Solution);
  FallbackFrom = status;
  return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : t_ErrVal();
}

// With zero weights the first 2n rows all reduce to -t <= 0. The unit cost on t then drives it to
// zero, and only the quadratic and linear terms shape the solution.
CMuscleRecruitmentLinearQuadratic_sparse::CMuscleRecruitmentLinearQuadratic_sparse(
    CMuscleSystemModel* model, const V& quadratic, const V& linear, const V& lbValues, const I& lbIndices,
    const V& ubValues, const I& ubIndices, double tolerance, bool multifrontalCholesky, int refinementSteps)
    : CMuscleRecruitmentMinMaxAux_sparse(model, V(linear.GetRows(), 1, 0.0), quadratic, linear, lbValues, lbIndices,
                                         ubValues, ubIndices, tolerance, multifrontalCholesky, refinementSteps) {}

CMuscleRecruitmentLinearQuadratic_sparse::~CMuscleRecruitmentLinearQuadratic_sparse() = default;

CMuscleRecruitmentPolynomial_sparse::CMuscleRecruitmentPolynomial_sparse(CMuscleSystemModel* model, const V& W,
                                                                         const V& lbValues, const I& lbIndices,
                                                                         const V& ubValues, const I& ubIndices,
                                                                         double power, double tolerance,
                                                                         bool multifrontalCholesky, int refinementSteps)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices),
      Power(power),
      Tolerance(tolerance),
      MultifrontalCholesky(multifrontalCholesky),
      RefinementSteps(refinementSteps),
      boundBuilder_(std::make_unique<detail::CcsBuilder>(0, 0)) {
  // Must run after the base class and Power are set, since it derives the scaled weights and bound
  // rows from them. The builder starts at size 0 by 0 because Prepare resizes it anyway.
  Prepare();
}

CMuscleRecruitmentPolynomial_sparse::~CMuscleRecruitmentPolynomial_sparse() = default;

// A successful renewal moves the criterion out of the model, so KeptCriterion is empty afterwards
// and the caller owns the object. It has to be put back before a later call can renew it again.
std::unique_ptr<CMuscleRecruitment> CMuscleRecruitmentPolynomial_sparse::Make(
    CMuscleSystemModel* model, const V& W, const V& lbValues, const I& lbIndices, const V& ubValues, const I& ubIndices,
    double power, double tolerance, bool multifrontalCholesky, int refinementSteps) {
  auto* kept = dynamic_cast<CMuscleRecruitmentPolynomial_sparse*>(model->KeptCriterion.get());
  // Renew takes no model, so an object tied to another one cannot be reused. A kept criterion of
  // another kind stays where it is.
  if (kept == nullptr || kept->Model != model)
    return std::make_unique<CMuscleRecruitmentPolynomial_sparse>(
        model, W, lbValues, lbIndices, ubValues, ubIndices, power, tolerance, multifrontalCholesky, refinementSteps);
  kept->Renew(W, lbValues, lbIndices, ubValues, ubIndices, power, tolerance, multifrontalCholesky, refinementSteps);
  return std::move(model->KeptCriterion);
}

// Load and the new Power must come before Prepare, which reads both. The old solver is left in
// place; Solve decides whether it can be reused.
void CMuscleRecruitmentPolynomial_sparse::Renew(const V& W, const V& lbValues, const I& lbIndices, const V& ubValues,
                                                const I& ubIndices, double power, double tolerance,
                                                bool multifrontalCholesky, int refinementSteps) {
  Load(W, lbValues, lbIndices, ubValues, ubIndices);
  Power = power;
  Tolerance = tolerance;
  MultifrontalCholesky = multifrontalCholesky;
  RefinementSteps = refinementSteps;
  Prepare();
}

void CMuscleRecruitmentPolynomial_sparse::Prepare() {
  ScaledWeights.ResizeAndFill(Weights.GetRows(), 1, 0.0);
  // Moves the weight inside the power: W = 8 with Power = 3 gives 2, and |2 x|^3 = 8 |x|^3. For a
  // positive Power a zero weight stays zero, which Solve and SolveScaled rely on to recognise
  // weightless unknowns.
  for (int i = 0; i < Weights.GetRows(); ++i) ScaledWeights[i] = std::pow(Weights[i], 1.0 / Power);
  const int rows = BoundRowCount(UpperBoundValues, LowerBoundValues, *InequalityRows);
  boundBuilder_->Restart(rows, Model->NumUnknowns);
  if (!ConstraintRhs) ConstraintRhs = std::make_unique<V>();
  ConstraintRhs->ResizeAndFill(rows, 1, 0.0);
  // There is no t in this program, so the bound rows start at row 0.
  AddBoundRows(*boundBuilder_, *ConstraintRhs, 0, UpperBoundValues, UpperBoundIndices, LowerBoundValues,
               LowerBoundIndices, *InequalityRows, *InequalityRowsRhs);
  if (!ConstraintMatrix) ConstraintMatrix = std::make_unique<CCS>();
  boundBuilder_->BuildInto(*ConstraintMatrix);
}

t_ErrVal CMuscleRecruitmentPolynomial_sparse::Solve() {
  FallbackFrom = t_ErrVal();
  const int n = Model->NumUnknowns;
  // A solver of the last solve's sizes is renewed: it then solves as a new
  // one would, without building its storage and K's analysis again.
  if (!solver_ ||
      !solver_->Renew(Power, ScaledWeights, *ConstraintMatrix, *ConstraintRhs, EquationMatrix(), EquationRhs()))
    solver_ = std::make_unique<AMath::Opt::CNonlinearSolver_Polynomial<CCS, V>>(
        Power, ScaledWeights, *ConstraintMatrix, *ConstraintRhs, EquationMatrix(), EquationRhs());
  AMath::Opt::CNonlinearSolver_Polynomial<CCS, V>& solver = *solver_;
  SetStopping(solver, Tolerance, MultifrontalCholesky, RefinementSteps);
  // Set after SetStopping, which would otherwise replace it. The dual tolerance tightens with the
  // power: Tolerance = 1e-6 and Power = 3 give 1e-9.
  solver.DualTol = Tolerance * std::pow(0.1, Power);
  solver.MeritLineSearch = true;
  // Only a strictly convex criterion has one solution, which a solve from
  // the last step's solution then reaches as a fresh solve does; with a
  // weightless unknown the two might stop at different points of a face.
  const bool unique =
      std::all_of(ScaledWeights.GetData(), ScaledWeights.GetData() + n, [](double w) { return w > 0.0; });
  // Assigned on every solve, null included, because a renewed solver could otherwise still point
  // to the start of an earlier step. The pointer is borrowed from the model, which keeps
  // ownership.
  solver.WarmStart = unique ? Model->RecruitmentStart.get() : nullptr;
  const t_ErrVal status = solver.solve();
  if (IsSolverSuccess(status)) {
    for (int i = 0; i < n; ++i) Solution[i] = solver.x[i];
    return t_ErrVal();
  }
  // Weights far from one make the first steps' gradients dwarf the
  // equations' residuals, and the line search finds no step: the same
  // problem in unknowns of order one is solved before anything else.
  if (IsSolverSuccess(SolveScaled())) return t_ErrVal();
  // From here on, failures report the status of the first, unscaled solve; the scaled attempt's
  // status is dropped.
  if (UpperBoundIndices.GetNumberOfElements() == 0) return status;
  V ubValues;
  I ubIndices;
  NonMuscleUpperBounds(ubValues, ubIndices);
  CMuscleRecruitmentIterativeMinMax_sparse fallback(Model, Weights, LowerBoundValues, LowerBoundIndices, ubValues,
                                                    ubIndices, 3, 1e-6, 1e-6, false, RefinementSteps);
  if (!fallback.Solve().IsEmpty()) return status;
  Solution.AssignValues(fallback.Solution);
  FallbackFrom = status;
  return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : t_ErrVal();
}

t_ErrVal CMuscleRecruitmentPolynomial_sparse::SolveScaled() {
  const int n = Model->NumUnknowns;
  const V& A = EquationMatrix();
  const V& b = EquationRhs();
  std::vector<double> column;
  V scaledA, scaledB, unit(n, 1, 0.0);
  ScalePolynomialProblem(ScaledWeights, A, b, column, scaledA, scaledB);
  // Substituting x_i = column_i v_i turns each weighted term into the same multiple of
  // |v_i|^Power, so the weights become 1, or 0 for a weightless unknown.
  for (int i = 0; i < n; ++i) unit[i] = ScaledWeights[i] > 0.0 ? 1.0 : 0.0;
  // Works on a copy, since ConstraintMatrix must keep describing the unscaled problem.
  CCS scaledG(*ConstraintMatrix);
  const int* starts = scaledG.GetColStarts();
  double* values = scaledG.GetValues();
  // G x = (G diag(column)) v, so each column is multiplied by its factor and the right-hand side
  // stays as it is. A bound row x <= 3 with column = 0.02 becomes 0.02 v <= 3. A matrix without
  // column starts has nothing to scale.
  for (int i = 0; starts && i < n; ++i)
    for (int k = starts[i]; k < starts[i + 1]; ++k) values[k] *= column[static_cast<size_t>(i)];
  // Weights of very different sizes leave the weak unknowns' gradients far
  // below the strong ones' in the first steps, which the merit line search
  // cannot pass: the full steps then reach the optimum.
  t_ErrVal status;
  for (const bool merit : {true, false}) {
    // A new solver per pass, so the full-step pass starts without the state of the failed one, and
    // solver_ keeps the unscaled problem.
    AMath::Opt::CNonlinearSolver_Polynomial<CCS, V> scaled(Power, unit, scaledG, *ConstraintRhs, scaledA, scaledB);
    SetStopping(scaled, Tolerance, MultifrontalCholesky, RefinementSteps);
    scaled.DualTol = Tolerance * std::pow(0.1, Power);
    scaled.MeritLineSearch = merit;
    status = scaled.solve();
    if (!IsSolverSuccess(status)) continue;
    // Back to the original unknowns. Solution is written only here, so two failed passes leave it
    // untouched for the fallback.
    for (int i = 0; i < n; ++i) Solution[i] = scaled.x[i] * column[static_cast<size_t>(i)];
    return t_ErrVal();
  }
  return status;
}

}  // namespace AMusc
