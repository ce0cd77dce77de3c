/*
 * Evaluates the optimality conditions of the constrained identification problem and finds a Newton
 * direction by eliminating the steps one after another. SolveKKT zeroes Ap_, bp_ and coupling_,
 * lets EliminateStep and AddDesignTerms add a step's share while the model stands at that step,
 * adds the constraint border once through AddExtraConstraints, and ends in the base class's
 * SolveReduced. That last call reads coupling_ to correct the step blocks, so the store must stay
 * untouched until then. Residual and direction share one layout.
 */
#include "mech/KinIdentExtra.h"

#include "base/LogSystem.h"
#include "math/opt/SolverErrVal.h"
#include "mech/KinIdentStepFactor.h"

namespace AMech {

CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints(
    CKinematicModel& model, int numSteps, double tStart, double tEnd)
    : CKinScaleSumDiagWeightedLeastSquareOptProb(model, numSteps, tStart, tEnd, nullptr),
      nE_(static_cast<size_t>(model.GetNumDesignMeasures())),
      factor_(std::make_unique<detail::CIdentStepFactor>(GetStepSize())) {
  mu_.assign(nE_, 0.0);
  c_.assign(nE_, 0.0);
  // The base constructor sized these for the nP_ design parameters alone; the border of nE_
  // constraints needs more room. With nP_ = 3 and nE_ = 2 the reduced matrix is 5 x 5, stored as
  // 25 entries.
  const size_t n = nP_ + nE_;
  Ap_.assign(n * n, 0.0);
  bp_.assign(n, 0.0);
  rowPerm_.assign(n, 0);
  colPerm_.assign(n, 0);
  stepK_.resize(static_cast<size_t>(numSteps));
  G_.GetDimensions() = {int32_t(nE_), int32_t(nP_)};
  U_.GetDimensions() = {int32_t(nE_), int32_t(nP_), int32_t(nP_)};
}

// Defined here because the header only forward-declares CIdentStepFactor, and unique_ptr needs the
// complete type to delete it.
CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::
    ~CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints() = default;

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::EvaluateKKTConditions(double* R) {
  const size_t N = static_cast<size_t>(numSteps_), m = GetStepSize();
  std::fill(R, R + N * m + nP_ + nE_, 0.0);
  scratch1_.Clear();
  Jhp_.Clear();
  G_.Clear();
  model_->SetParameters(p_.data());
  if (numericalDesignJacobians_) IDENT_TRY(UpdateNumericalJacobiansP());
  // The design part follows the N step blocks: nP_ gradient entries, then nE_ constraint values.
  double* design = R + N * m;
  for (int64_t i = 0; i < numSteps_; ++i) {
    model_->BeginStep(static_cast<int>(i));
    SetUpStep(i);
    IDENT_TRY(EvaluateStepKKTConditions(R + static_cast<size_t>(i) * m, i));
    IDENT_TRY(StepObjectiveGradientP(scratch1_, i));
    for (const auto& [key, v] : scratch1_) design[key[0]] += v;
    if (nH_ > 0) {
      Jhp_.Clear();
      IDENT_TRY(HardConstraintJacobianP(Jhp_, i));
      const double* lambda = StepLambda(i);
      // The key is (constraint, parameter), so summing by key[1] applies the transposed Jacobian
      // to this step's multipliers.
      for (const auto& [key, D] : Jhp_) design[key[1]] += lambda[key[0]] * D;
    }
    model_->EndStep(static_cast<int>(i), false, true);
  }
  // The design measures depend on p and not on a step, so they enter once, after the loop.
  G_.Clear();
  IDENT_TRY(model_->GetDesignMeasureParameterJacobian(G_));
  std::fill(c_.begin(), c_.end(), 0.0);
  IDENT_TRY(model_->GetDesignMeasureValues(c_.data()));
  for (const auto& [key, v] : G_) design[key[1]] += mu_[key[0]] * v;
  std::copy(c_.begin(), c_.end(), design + nP_);
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::SolveKKT(double* direction) {
  const size_t N = static_cast<size_t>(numSteps_), m = GetStepSize(), n = nP_ + nE_;
  std::fill(direction, direction + N * m + n, 0.0);
  // SolveReduced factorises Ap_ in place and leaves the solution in bp_, so the previous call's
  // contents must go before new terms are added.
  std::fill(Ap_.begin(), Ap_.end(), 0.0);
  std::fill(bp_.begin(), bp_.end(), 0.0);
  std::fill(coupling_.begin(), coupling_.end(), 0.0);
  model_->SetParameters(p_.data());
  model_->BeginStep(0);
  if (numericalDesignJacobians_) IDENT_TRY(UpdateNumericalJacobiansPIfMoved());
  for (int64_t i = 0; i < numSteps_; ++i) {
    model_->BeginStep(static_cast<int>(i));
    SetUpStep(i);
    IDENT_TRY(EliminateStep(i, direction));
    IDENT_TRY(AddDesignTerms(i));
    model_->EndStep(static_cast<int>(i), true, true);
  }
  IDENT_TRY(AddExtraConstraints());
  return SolveReduced(direction, n, true);
}

// From K_i dx + B_i dp = -r_i follows dx = -K_i^-1 r_i - K_i^-1 B_i dp. The first term goes into
// the direction now; the second waits in coupling_ until dp is known. Putting dx into the design
// equations subtracts B_i^T K_i^-1 B_i from Ap_ and adds B_i^T K_i^-1 r_i to bp_.
t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::EliminateStep(int64_t step, double* direction) {
  const size_t m = GetStepSize(), n = nP_ + nE_;
  IDENT_TRY(EvaluateStepKKTConditions(stepWork_.data(), step));
  CTensor2& K = stepK_[static_cast<size_t>(step)];
  K.Clear();
  IDENT_TRY(StepKKTMatrix(K, step));
  if (solverType_ < 0 || solverType_ > 2) {
    LogSystem::Instance().Write("MATH", "unknown solver selected\n", LOG_ERROR);
    return AMath::SolverErr::KinIndeterminate();
  }
  factor_->Assemble(K);
  // B_i is read before K_i is factorised, so that the back end can
  // factorise and solve in one call; a failed factorisation still wins
  // over a failure of B_i. The back end's own message is not passed on:
  // the caller sees a step it cannot eliminate.
  const t_ErrVal coupling = StepCouplingMatrix(couplingBlock_, step);
  if (!coupling.IsEmpty()) {
    // Factorised here only to decide which status is returned; no solve follows.
    if (!factor_->Factorize(solverType_).IsEmpty()) return AMath::SolverErr::KinIndeterminate();
    return coupling;
  }
  // Column 0 is r_i, column 1 + k is B_i(:, k): one factorisation serves
  // them all.
  double* b = factor_->RightHandSides(1 + nP_);
  std::copy(stepWork_.begin(), stepWork_.end(), b);
  // Columns have length m. With m = 5, the entry (2, 1) goes to (1 + 1) * 5 + 2 = 12. Only stored
  // entries are written, so the others rely on RightHandSides handing out zeroed columns.
  for (const auto& [key, v] : couplingBlock_) b[(1 + static_cast<size_t>(key[1])) * m + key[0]] = v;
  // A solve that fails after a good factorisation leaves nothing usable.
  if (!factor_->FactorizeAndSolve(solverType_).IsEmpty()) return AMath::SolverErr::KinIndeterminate();
  const double* xi = factor_->Solutions();
  double* block = direction + static_cast<size_t>(step) * m;
  for (size_t r = 0; r < m; ++r) block[r] = -xi[r];
  for (const auto& [key, v] : couplingBlock_) bp_[key[1]] += xi[key[0]] * v;
  double* store = coupling_.data() + static_cast<size_t>(step) * nP_ * m;
  // Skips the first m solutions, which belong to r_i, and keeps the nP_ columns that SolveReduced
  // later multiplies by dp.
  std::copy(xi + m, xi + m * (1 + nP_), store);
  // Entry by entry across the parameters: each A_p entry still takes its
  // terms in the order of B_i's entries.
  for (const auto& [key, v] : couplingBlock_) {
    // y starts at row key[0] of the stored columns, and a stride of m moves to the same row for
    // the next parameter.
    const double* y = store + key[0];
    double* row = Ap_.data() + static_cast<size_t>(key[1]) * n;
    for (size_t k = 0; k < nP_; ++k) row[k] -= y[k * m] * v;
  }
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::AddDesignTerms(int64_t step) {
  const size_t n = nP_ + nE_;
  IDENT_TRY(StepObjectiveHessianPP(Hpp_, step));
  Shp_.Clear();
  IDENT_TRY(model_->GetHardConstraintParameterHessian(Shp_));
  IDENT_TRY(StepObjectiveGradientP(gradP_, step));
  Jhp_.Clear();
  IDENT_TRY(HardConstraintJacobianP(Jhp_, step));
  const double* lambda = StepLambda(step);
  // The right-hand side is the negative gradient, hence the minus signs here and the plus signs
  // for the second derivatives below.
  for (const auto& [key, v] : gradP_) bp_[key[0]] -= v;
  for (const auto& [key, v] : Jhp_) bp_[key[1]] -= lambda[key[0]] * v;
  // Rows of Ap_ are n long, not nP_, because the constraint columns sit at the end of each row.
  for (const auto& [key, v] : Hpp_) Ap_[static_cast<size_t>(key[0]) * n + key[1]] += v;
  for (const auto& [key, v] : Shp_) Ap_[static_cast<size_t>(key[1]) * n + key[2]] += lambda[key[0]] * v;
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::AddExtraConstraints() {
  const size_t n = nP_ + nE_;
  std::fill(c_.begin(), c_.end(), 0.0);
  IDENT_TRY(model_->GetDesignMeasureValues(c_.data()));
  G_.Clear();
  IDENT_TRY(model_->GetDesignMeasureParameterJacobian(G_));
  U_.Clear();
  IDENT_TRY(model_->GetDesignMeasureParameterHessian(U_));
  // Linearising c(p + dp) = 0 gives G dp = -c. With nP_ = 3, constraint 1 fills entry 4.
  for (size_t k = 0; k < nE_; ++k) bp_[nP_ + k] = -c_[k];
  for (const auto& [key, v] : G_) {
    const size_t k = static_cast<size_t>(key[0]), j = static_cast<size_t>(key[1]);
    bp_[j] -= mu_[k] * v;
    // G and its transpose form the border, assigned because no other term lands there. For nP_ =
    // 3, nE_ = 2, k = 1 and j = 2 these are entries 22 and 14. The corner between the multipliers
    // stays zero.
    Ap_[(nP_ + k) * n + j] = v;
    Ap_[j * n + nP_ + k] = v;
  }
  for (const auto& [key, v] : U_) Ap_[static_cast<size_t>(key[1]) * n + key[2]] += mu_[key[0]] * v;
  return t_ErrVal();
}

t_ErrVal CKinScaleSumDiagWeightedLeastSquareOptProbExtraConstraints::EvaluateLagrangian(double& L) {
  L = 0.0;
  model_->SetParameters(p_.data());
  for (int64_t i = 0; i < numSteps_; ++i) {
    SetUpStep(i);
    // Overwrites this step's part of Q_ with the model's positions, so evaluating the Lagrangian
    // can change what GetCoordinates returns afterwards.
    model_->GetPositions(StepQ(i));
    stepObjective_ = 0.0;
    IDENT_TRY(EvaluateStepObjective(stepObjective_, i));
    L += stepObjective_;
    std::fill(hardValues_.begin(), hardValues_.end(), 0.0);
    IDENT_TRY(model_->GetHardConstraintValues(hardValues_.data()));
    const double* lambda = StepLambda(i);
    for (size_t j = 0; j < nH_; ++j) L += lambda[j] * hardValues_[j];
  }
  std::fill(c_.begin(), c_.end(), 0.0);
  IDENT_TRY(model_->GetDesignMeasureValues(c_.data()));
  for (size_t k = 0; k < nE_; ++k) L += mu_[k] * c_[k];
  return t_ErrVal();
}

}  // namespace AMech
