/*
 * Drives the unknowns of an identification problem to a point where the KKT residual vanishes. The
 * solver's own vectors are the master copy: Move changes them, and PassOn must follow before the
 * problem is evaluated again. Solve calls Reset and then repeats Iterate, which first judges the
 * step made before, then tests convergence and only then makes the next step. A step is therefore
 * accepted or shortened one iteration after it was made, while direction_ and stepLength still
 * describe it.
 */
#include "mech/KinIdentSolver.h"

#include <algorithm>
#include <cmath>

#include "math/MatrixCCS.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

void CKinematicScaleSolver::SetCoordinates(const double*) { status_ = AMath::SolverErr::KinPositionNotCompleted(); }

CKinScaleSolver_NewtonRaphson::CKinScaleSolver_NewtonRaphson(CKinScaleOptProb& problem)
    : CKinematicScaleSolver(problem),
      nQ_(problem.GetNumCoordinates()),
      nH_(problem.GetNumHardConstraints()),
      nE_(problem.GetNumExtraConstraints()),
      nP_(problem.GetNumDesignParameters()),
      N_(static_cast<size_t>(problem.GetNumSteps())) {
  // direction_ holds one block of nQ_ + nH_ values per step, then nP_ design parameters, then nE_
  // extra multipliers. With N_ = 3, nQ_ = 4, nH_ = 2, nP_ = 2 and nE_ = 1, M_ is 3 * 6 + 2 + 1 =
  // 21.
  M_ = N_ * (nQ_ + nH_) + nP_ + nE_;
  q_.assign(N_ * nQ_, 0.0);
  lambda_.assign(N_ * nH_, 0.0);
  p_.assign(nP_, 0.0);
  direction_.assign(M_, 0.0);
  mu_.assign(nE_, 0.0);
  residual_.assign(M_, 0.0);
  stepLength = initialStepLength;
}

// Unlike the base version this leaves status_ alone, so a converged status stands until Reset.
void CKinScaleSolver_NewtonRaphson::SetCoordinates(const double* q) { std::copy(q, q + q_.size(), q_.begin()); }
void CKinScaleSolver_NewtonRaphson::SetDesignParameters(const double* p) { std::copy(p, p + nP_, p_.begin()); }
void CKinScaleSolver_NewtonRaphson::SetMultipliers(const double* lambda) {
  std::copy(lambda, lambda + lambda_.size(), lambda_.begin());
}
void CKinScaleSolver_NewtonRaphson::SetExtraMultipliers(const double* mu) {
  if (mu)
    std::copy(mu, mu + nE_, mu_.begin());
  else
    std::fill(mu_.begin(), mu_.end(), 0.0);
}
void CKinScaleSolver_NewtonRaphson::GetCoordinates(double* q) const { std::copy(q_.begin(), q_.end(), q); }
void CKinScaleSolver_NewtonRaphson::GetMultipliers(double* lambda) const {
  std::copy(lambda_.begin(), lambda_.end(), lambda);
}
void CKinScaleSolver_NewtonRaphson::GetExtraMultipliers(double* mu) const { std::copy(mu_.begin(), mu_.end(), mu); }
void CKinScaleSolver_NewtonRaphson::GetDesignParameters(double* p) const { std::copy(p_.begin(), p_.end(), p); }

// The unknowns are kept, so Solve starts from whatever the setters or an earlier run left in them.
t_ErrVal CKinScaleSolver_NewtonRaphson::Reset() {
  std::fill(direction_.begin(), direction_.end(), 0.0);
  std::fill(residual_.begin(), residual_.end(), 0.0);
  iterations_ = 0;
  previousSum_ = 0.0;
  stepLength = initialStepLength;
  objective = 0.0;
  status_ = AMath::SolverErr::KinPositionNotCompleted();
  return t_ErrVal();
}

void CKinScaleSolver_NewtonRaphson::PassOn() {
  problem_->SetDesignParameters(p_.data());
  problem_->SetCoordinates(q_.data());
  problem_->SetMultipliers(lambda_.data());
  problem_->SetExtraMultipliers(mu_.data());
}

// With the sizes 4, 2 and N_ = 3, the multipliers of step 1 start at 1 * 6 + 4 = 10 and the design
// parameters at 18. A negative s retraces the last step, provided direction_ has not been replaced
// since.
void CKinScaleSolver_NewtonRaphson::Move(double s) {
  const size_t m = nQ_ + nH_;
  for (size_t i = 0; i < N_; ++i) {
    const double* d = direction_.data() + i * m;
    for (size_t j = 0; j < nQ_; ++j) q_[i * nQ_ + j] += s * d[j];
    for (size_t j = 0; j < nH_; ++j) lambda_[i * nH_ + j] += s * d[nQ_ + j];
  }
  const double* d = direction_.data() + N_ * m;
  for (size_t j = 0; j < nP_; ++j) p_[j] += s * d[j];
  for (size_t j = 0; j < nE_; ++j) mu_[j] += s * d[nP_ + j];
}

t_ErrVal CKinScaleSolver_NewtonRaphson::EvaluateResidual(const char* label) {
  std::fill(residual_.begin(), residual_.end(), 0.0);
  CKinematicModel& model = problem_->GetModel();
  model.BeginProgress(label, static_cast<int>(problem_->GetNumSteps() + problem_->GetNumDesignParameters()));
  t_ErrVal status = problem_->EvaluateKKTConditions(residual_.data());
  if (!status.IsEmpty()) return status;
  model.EndProgress(nullptr);
  maxAbsResidual = AMath::LinAlg::MaxAbs(residual_.data(), static_cast<int>(M_));
  sumAbsResidual = AMath::LinAlg::SumAbs(residual_.data(), static_cast<int>(M_));
  return t_ErrVal();
}

t_ErrVal CKinScaleSolver_NewtonRaphson::ControlStepLength() {
  if (sumAbsResidual <= previousSum_) {
    // A length of 0.25 becomes 0.5, and 0.6 is capped at 1.
    stepLength = 2.0 * stepLength < 1.0 ? 2.0 * stepLength : 1.0;
    return t_ErrVal();
  }
  PrintMessage("Previous AbsSumKinError before decrease of step length: %f\n", previousSum_);
  // The unknowns stand at x0 + stepLength * direction_, x0 being the last accepted point. Going
  // back by the halved length lands at that same length from x0: from 1 back by 0.5 to 0.5, then
  // by 0.25 to 0.25. Starting at 1, the length drops below 1e-6 after 20 halvings.
  while (sumAbsResidual > previousSum_) {
    if (stepLength < 1e-6) {
      PrintMessage("Failed to resolve kinematic constraints. Newton relaxation too small. (final kin. error = %E)\n",
                   maxAbsResidual);
      for (size_t k = 0; k < M_; ++k)
        if (std::fabs(residual_[k]) > tolerance)
          PrintMessage("Constraint no. %li above error tolerance %lf, error = %.13lf.\n", static_cast<long>(k),
                       tolerance, std::fabs(residual_[k]));
      // Back to the last accepted point.
      Move(-stepLength);
      PassOn();
      return AMath::SolverErr::KinScalePositionFailed();
    }
    stepLength *= 0.5;
    Move(-stepLength);
    PassOn();
    t_ErrVal status = EvaluateResidual("Evaluating KKT conditions while decreasing step length");
    if (!status.IsEmpty()) {
      PrintMessage("%s\n", status.what());
      return AMath::SolverErr::KinScalePositionFailed();
    }
  }
  return t_ErrVal();
}

t_ErrVal CKinScaleSolver_NewtonRaphson::Iterate() {
  PassOn();
  t_ErrVal status = EvaluateResidual("Evaluating KKT conditions");
  if (!status.IsEmpty()) {
    PrintMessage("%s\n", status.what());
    return AMath::SolverErr::KinScalePositionFailed();
  }
  // The first iteration has no earlier sum to compare with.
  if (iterations_ > 0) IDENT_TRY(ControlStepLength());
  previousSum_ = sumAbsResidual;
  CKinematicModel& model = problem_->GetModel();
  model.BeginProgress("Evaluating the objective function", static_cast<int>(problem_->GetNumSteps()));
  // Evaluated before the convergence test so that a converged return also carries the objective of
  // its final point.
  IDENT_TRY(problem_->EvaluateObjective(objective, 1));
  model.EndProgress(nullptr);
  if (tolerance > maxAbsResidual) {
    status_ = t_ErrVal();
    return t_ErrVal();
  }
  model.BeginProgress("Calculating a new search direction", 0);
  status = problem_->SolveKKT(direction_.data());
  model.EndProgress(nullptr);
  if (!status.IsEmpty()) return status;
  // The residual norms and the objective keep describing the point before this move until the next
  // Iterate.
  Move(stepLength);
  PassOn();
  ++iterations_;
  return t_ErrVal();
}

t_ErrVal CKinScaleSolver_NewtonRaphson::Solve() {
  Reset();
  // Convergence is tested before a step is made, so the last permitted step goes untested: with a
  // limit of 1, a start that has not converged moves once and ends with the iteration-limit error.
  for (size_t k = 0; k < iterationLimit; ++k) {
    IDENT_TRY(Iterate());
    if (status_.IsEmpty()) return t_ErrVal();
  }
  return AMath::SolverErr::KinScalePositionMaxIterations();
}

}  // namespace AMech
