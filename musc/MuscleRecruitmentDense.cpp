#include "musc/MuscleRecruitmentDense.h"

#include <cmath>

#include "base/LogSystem.h"
#include "math/opt/MPC.h"
#include "math/opt/SolverErrVal.h"
#include "musc/IterativeMinMax.h"

namespace AMusc {

namespace SolverErr = AMath::SolverErr;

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
  AMath::Opt::CMPC_MinMaxQP qp(Weights, AuxQuadratic, AuxLinear, EquilibriumMatrix, EquilibriumRhs, LowerBoundValues,
                               LowerBoundIndices, UpperBoundValues, UpperBoundIndices);
  qp.SetLogChannel(LogChan::MATH);
  qp.PrimalTol = qp.DualTol = qp.RelGapTol = qp.AbsGapTol = Tolerance;
  const t_ErrVal status = qp.solve();
  if (IsSolverSuccess(status)) {
    for (int i = 0; i < Solution.GetNumberOfElements(); ++i) Solution[i] = qp.x[i];
    return t_ErrVal();
  }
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

t_ErrVal CMuscleRecruitmentPolynomial::Solve() {
  const int n = Model->NumUnknowns;
  AMath::Opt::CMPC_Polynomial solver(Power, V(n, 1, 0.0), Weights, EquilibriumMatrix, EquilibriumRhs, LowerBoundValues,
                                     LowerBoundIndices, UpperBoundValues, UpperBoundIndices);
  solver.SetLogChannel(LogChan::MATH);
  solver.PrimalTol = solver.RelGapTol = solver.AbsGapTol = Tolerance;
  solver.DualTol = Tolerance * std::pow(0.1, Power);
  solver.MeritLineSearch = true;
  const t_ErrVal status = solver.solve();
  if (IsSolverSuccess(status)) {
    for (int i = 0; i < n; ++i) Solution[i] = solver.x[i];
    return t_ErrVal();
  }
  if (UpperBoundIndices.GetNumberOfElements() == 0) return status;
  CMuscleRecruitmentIterativeMinMax fallback(Model, Weights, LowerBoundValues, LowerBoundIndices, V(0, 1), I(0, 1), 3,
                                             1e-6, 1e-6);
  if (!fallback.Solve().IsEmpty()) return status;
  Solution.AssignValues(fallback.Solution);
  return MuscleExceedsUpperBound() ? SolverErr::MusInfeasibleUpperBounds() : status;
}

}  // namespace AMusc
