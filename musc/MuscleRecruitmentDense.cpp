#include "musc/MuscleRecruitmentDense.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/LogSystem.h"
#include "math/opt/MPC.h"
#include "math/opt/SolverErrVal.h"
#include "musc/FreeColumns.h"
#include "musc/IterativeMinMax.h"

namespace AMusc {

namespace SolverErr = AMath::SolverErr;
using V = CMuscleRecruitment::V;
using I = CMuscleRecruitment::I;

namespace {

/// The problem a dense interior-point solver can take. Its system needs a
/// cost or a bound on every unknown; an unrestricted reaction has neither,
/// so such unknowns are eliminated from the equations, and the solver sees
/// the others ("kept") with their weights, terms and bound lists.
struct DenseProblem {
  std::unique_ptr<detail::CFreeColumnElimination> elimination;  ///< null: every unknown kept
  std::vector<int> kept;
  I lbIndices, ubIndices;

  /// The entries of v at the kept unknowns.
  V Select(const V& v) const {
    V selected(static_cast<int>(kept.size()), 1, 0.0);
    for (size_t j = 0; j < kept.size(); ++j) selected[static_cast<int>(j)] = v[kept[j]];
    return selected;
  }
  /// Solution from the solver's x (kept unknowns first, then its own).
  void Store(const V& x, V& solution) const {
    if (elimination) return elimination->Recover(x, solution);
    for (int i = 0; i < solution.GetNumberOfElements(); ++i) solution[i] = x[i];
  }
};

I Renumber(const I& indices, const std::vector<int>& newIndex) {
  I renumbered(indices.GetNumberOfElements(), 1, 0);
  for (int k = 0; k < indices.GetNumberOfElements(); ++k) renumbered[k] = newIndex[indices[k]];
  return renumbered;
}

/// Splits off the unknowns with no entry in `costs` and in neither bound
/// list; false when there are none.
bool Reduce(const CMuscleRecruitment& c, std::initializer_list<const V*> costs, DenseProblem& problem) {
  const int n = c.Model->NumUnknowns;
  std::vector<char> held(n, 0);
  for (int k = 0; k < c.LowerBoundIndices.GetNumberOfElements(); ++k) held[c.LowerBoundIndices[k]] = 1;
  for (int k = 0; k < c.UpperBoundIndices.GetNumberOfElements(); ++k) held[c.UpperBoundIndices[k]] = 1;
  for (const V* cost : costs)
    for (int i = 0; i < n; ++i) held[i] = held[i] || (*cost)[i] != 0.0;
  if (std::find(held.begin(), held.end(), 0) == held.end()) return false;
  std::vector<int> free, newIndex(n, -1);
  for (int i = 0; i < n; ++i) {
    if (!held[i]) {
      free.push_back(i);
      continue;
    }
    newIndex[i] = static_cast<int>(problem.kept.size());
    problem.kept.push_back(i);
  }
  problem.elimination =
      std::make_unique<detail::CFreeColumnElimination>(c.EquilibriumMatrix, c.EquilibriumRhs, free, problem.kept);
  problem.lbIndices = Renumber(c.LowerBoundIndices, newIndex);
  problem.ubIndices = Renumber(c.UpperBoundIndices, newIndex);
  return true;
}

}  // namespace

CMuscleRecruitmentIterativeMinMax::CMuscleRecruitmentIterativeMinMax(CMuscleSystemModel* model, const V& W,
                                                                     const V& lbValues, const I& lbIndices,
                                                                     const V& ubValues, const I& ubIndices,
                                                                     int maxAttempts, double pivotTolerance,
                                                                     double solverTolerance)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices),
      MaxAttempts(maxAttempts),
      PivotTolerance(pivotTolerance),
      SolverTolerance(solverTolerance) {}

CMuscleRecruitmentIterativeMinMax::~CMuscleRecruitmentIterativeMinMax() = default;

t_ErrVal CMuscleRecruitmentIterativeMinMax::Solve() {
  for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
    CIterativeMinMax kernel(Weights, EquilibriumMatrix, EquilibriumRhs, &Model->UnknownKinds);
    kernel.PivotTolerance = PivotTolerance * std::pow(10.0, attempt);
    kernel.SolverTolerance = SolverTolerance;
    if (!kernel.Solve().IsEmpty()) continue;
    Solution.AssignValues(kernel.Solution);
    NumStages = kernel.NumStages;
    return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : t_ErrVal();
  }
  return SolverErr::MusMaxSetbacks();
}

CMuscleRecruitmentMinMaxAux::CMuscleRecruitmentMinMaxAux(CMuscleSystemModel* model, const V& W, const V& auxQuadratic,
                                                         const V& auxLinear, const V& lbValues, const I& lbIndices,
                                                         const V& ubValues, const I& ubIndices, double tolerance)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices),
      AuxQuadratic(auxQuadratic),
      AuxLinear(auxLinear),
      Tolerance(tolerance) {}

CMuscleRecruitmentMinMaxAux::~CMuscleRecruitmentMinMaxAux() = default;

t_ErrVal CMuscleRecruitmentMinMaxAux::Solve() {
  DenseProblem problem;
  const auto solve = [&](const V& W, const V& Q, const V& L, const V& A, const V& b, const I& lb, const I& ub) {
    if (W.GetNumberOfElements() == 0) return problem.Store(V(), Solution), t_ErrVal();
    AMath::Opt::CMPC_MinMaxQP qp(W, Q, L, A, b, LowerBoundValues, lb, UpperBoundValues, ub);
    qp.SetLogChannel(LogChan::MATH);
    qp.PrimalTol = qp.DualTol = qp.RelGapTol = qp.AbsGapTol = Tolerance;
    const t_ErrVal status = qp.solve();
    if (IsSolverSuccess(status)) problem.Store(qp.x, Solution);
    return status;
  };
  const t_ErrVal status = Reduce(*this, {&Weights, &AuxQuadratic, &AuxLinear}, problem)
                              ? solve(problem.Select(Weights), problem.Select(AuxQuadratic), problem.Select(AuxLinear),
                                      problem.elimination->ReducedMatrix, problem.elimination->ReducedRhs,
                                      problem.lbIndices, problem.ubIndices)
                              : solve(Weights, AuxQuadratic, AuxLinear, EquilibriumMatrix, EquilibriumRhs,
                                      LowerBoundIndices, UpperBoundIndices);
  if (IsSolverSuccess(status)) return t_ErrVal();
  if (UpperBoundIndices.GetNumberOfElements() == 0) return status;
  CMuscleRecruitmentIterativeMinMax fallback(Model, MuscleWeights(), LowerBoundValues, LowerBoundIndices, V(0, 1),
                                             I(0, 1), 3, 1e-6, 1e-6);
  if (!fallback.Solve().IsEmpty()) return status;
  Solution.AssignValues(fallback.Solution);
  return SolverErr::MusInfeasibleUpperBounds();
}

CMuscleRecruitmentLinearQuadratic::CMuscleRecruitmentLinearQuadratic(CMuscleSystemModel* model, const V& quadratic,
                                                                     const V& linear, const V& lbValues,
                                                                     const I& lbIndices, const V& ubValues,
                                                                     const I& ubIndices, double tolerance)
    : CMuscleRecruitmentMinMaxAux(model, V(linear.GetRows(), 1, 0.0), quadratic, linear, lbValues, lbIndices, ubValues,
                                  ubIndices, tolerance) {}

CMuscleRecruitmentLinearQuadratic::~CMuscleRecruitmentLinearQuadratic() = default;

CMuscleRecruitmentPolynomial::CMuscleRecruitmentPolynomial(CMuscleSystemModel* model, const V& W, const V& lbValues,
                                                           const I& lbIndices, const V& ubValues, const I& ubIndices,
                                                           double power, double tolerance)
    : CMuscleRecruitment(model, W, lbValues, lbIndices, ubValues, ubIndices), Power(power), Tolerance(tolerance) {}

CMuscleRecruitmentPolynomial::~CMuscleRecruitmentPolynomial() = default;

namespace {

/// A polynomial problem sum |W_i x_i|^p in unknowns v with x_i = column_i
/// v_i, column_i = tau / W_i (tau for a weightless unknown), tau the size of
/// the weighted unknowns that meet the equations, each equation divided by
/// its largest coefficient: every term, gradient and equation is of order
/// one, and the objective is a uniform multiple of the original.
struct ScaledPolynomialProblem {
  using V = AMath::LinAlg::MatrixFC<double>;
  using I = AMath::LinAlg::MatrixFC<int>;
  std::vector<double> column;
  V weights, A, b, lbValues, ubValues;

  ScaledPolynomialProblem(const V& W, const V& A0, const V& b0, const V& lb0, const I& lb, const V& ub0, const I& ub)
      : weights(W.GetRows(), 1, 0.0) {
    ScalePolynomialProblem(W, A0, b0, column, A, b);
    for (int i = 0; i < W.GetRows(); ++i) weights[i] = W[i] > 0.0 ? 1.0 : 0.0;
    // A bound on x_i is the bound on v_i times 1 / column_i.
    lbValues = Divided(lb0, lb);
    ubValues = Divided(ub0, ub);
  }

  /// False when a bound that was drawn in to kBoundLimit holds v: then v
  /// need not be the optimum of the problem with the bound where it was.
  bool ClippedBoundsFree(const V& v) const {
    return std::all_of(clipped.begin(), clipped.end(), [&](int i) { return std::fabs(v[i]) < 0.5 * kBoundLimit; });
  }

 private:
  // The weighted unknowns are of order one where they meet the equations;
  // a bound of 1 on an unknown whose weight is 1e18 lies at 1e18, and its
  // slack alone stops the interior-point steps. A bound that far out is
  // drawn in: the problem stays convex, so an optimum that leaves it free is
  // the optimum with the bound where it was.
  static constexpr double kBoundLimit = 1e6;

  V Divided(const V& values, const I& indices) {
    V out(values);
    for (int k = 0; k < indices.GetNumberOfElements() && k < values.GetNumberOfElements(); ++k) {
      out[k] = values[k] / column[static_cast<size_t>(indices[k])];
      if (std::fabs(out[k]) > kBoundLimit) {
        out[k] = std::copysign(kBoundLimit, out[k]);
        clipped.push_back(indices[k]);
      }
    }
    return out;
  }

  std::vector<int> clipped;
};

}  // namespace

t_ErrVal CMuscleRecruitmentPolynomial::Solve() {
  DenseProblem problem;
  const auto run = [&](const V& W, const V& A, const V& b, const V& lbValues, const I& lb, const V& ubValues,
                       const I& ub, V& x, bool merit) {
    AMath::Opt::CMPC_Polynomial solver(Power, V(W.GetRows(), 1, 0.0), W, A, b, lbValues, lb, ubValues, ub);
    solver.SetLogChannel(LogChan::MATH);
    solver.PrimalTol = solver.RelGapTol = solver.AbsGapTol = Tolerance;
    solver.DualTol = Tolerance * std::pow(0.1, Power);
    solver.MeritLineSearch = merit;
    const t_ErrVal status = solver.solve();
    if (IsSolverSuccess(status)) x.AssignValues(solver.x);
    return status;
  };
  const auto solve = [&](const V& W, const V& A, const V& b, const I& lb, const I& ub) {
    if (W.GetNumberOfElements() == 0) return problem.Store(V(), Solution), t_ErrVal();
    V x(W.GetRows(), 1, 0.0);
    t_ErrVal status = run(W, A, b, LowerBoundValues, lb, UpperBoundValues, ub, x, true);
    if (!IsSolverSuccess(status)) {
      // Weights far from one make the first steps' gradients dwarf the
      // equations' residuals: the same problem in unknowns of order one,
      // and where weights of very different sizes stop its merit line
      // search, with full steps.
      const ScaledPolynomialProblem scaled(W, A, b, LowerBoundValues, lb, UpperBoundValues, ub);
      V v(W.GetRows(), 1, 0.0);
      for (const bool merit : {true, false}) {
        if (!IsSolverSuccess(
                run(scaled.weights, scaled.A, scaled.b, scaled.lbValues, lb, scaled.ubValues, ub, v, merit)) ||
            !scaled.ClippedBoundsFree(v))
          continue;
        for (int i = 0; i < W.GetRows(); ++i) x[i] = v[i] * scaled.column[static_cast<size_t>(i)];
        status = t_ErrVal();
        break;
      }
    }
    if (IsSolverSuccess(status)) problem.Store(x, Solution);
    return status;
  };
  const t_ErrVal status = Reduce(*this, {&Weights}, problem)
                              ? solve(problem.Select(Weights), problem.elimination->ReducedMatrix,
                                      problem.elimination->ReducedRhs, problem.lbIndices, problem.ubIndices)
                              : solve(Weights, EquilibriumMatrix, EquilibriumRhs, LowerBoundIndices, UpperBoundIndices);
  if (IsSolverSuccess(status)) return t_ErrVal();
  if (UpperBoundIndices.GetNumberOfElements() == 0) return status;
  CMuscleRecruitmentIterativeMinMax fallback(Model, Weights, LowerBoundValues, LowerBoundIndices, V(0, 1), I(0, 1), 3,
                                             1e-6, 1e-6);
  if (!fallback.Solve().IsEmpty()) return status;
  Solution.AssignValues(fallback.Solution);
  return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : status;
}

}  // namespace AMusc
