/*
 * Presents a kinematic model to the nonlinear equation solvers and keeps the state that concrete
 * kinematic solvers build on. The adapter hands unknowns down to the model and brings constraint
 * values and the Jacobian back, so SetUnknowns has to precede an evaluation at a new point. The
 * solver base marks analyses as outdated when their inputs change, and owns the equation solvers
 * that work on the system in nonLinEq_.
 */
#include "mech/KinematicSolver.h"

#include <algorithm>

#include "math/opt/NonLinEqSolverContinuation.h"
#include "math/opt/NonLinEqSolverNewtonRaphson.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

using AMath::SolverErr::KinAccelerationNotCompleted;
using AMath::SolverErr::KinPositionNotCompleted;
using AMath::SolverErr::KinVelocityNotCompleted;

CNonLinEqKinModel::CNonLinEqKinModel(CKinematicModel& model)
    : CNonLinEqWithJac(static_cast<size_t>(model.GetNumConstraints()), static_cast<size_t>(model.GetNumCoordinates()),
                       false, false),
      model_(model) {}

CNonLinEqKinModel::~CNonLinEqKinModel() {
  // Null when no Jacobian was ever allocated, and delete then does nothing.
  delete jacDense_;
  jacDense_ = nullptr;
}

void CNonLinEqKinModel::SetUnknowns(const double* x) {
  std::copy(x, x + n_, unknowns_.begin());
  model_.SetPositions(unknowns_.data());
}

bool CNonLinEqKinModel::EvaluateResidual() { return model_.GetConstraintValues(res_).IsEmpty(); }

bool CNonLinEqKinModel::EvaluateJacobianAnalytically() {
  // Sized here, not with the system: only the nonlinear solvers read a dense
  // Jacobian, and a large model without them must not pay m x n twice.
  if (jacDense_ == nullptr) {
    rowMajor_.assign(m_ * n_, 0.0);
    jacDense_ = new AMath::LinAlg::MatrixFC<double>(m_, static_cast<int>(n_));
  }
  const t_ErrVal status = model_.GetConstraintJacobian(rowMajor_.data());
  double* col = jacDense_->GetData();
  // With 2 constraints and 3 coordinates, entry (0, 1) moves from rowMajor_[1] to col[2]. The copy
  // also runs after a failed model call, so the caller has to go by the return value.
  for (size_t i = 0; i < m_; ++i)
    for (size_t j = 0; j < n_; ++j) col[i + j * m_] = rowMajor_[i * n_ + j];
  return status.IsEmpty();
}

CKinematicSolver::CKinematicSolver(CKinematicModel& model) : model_(model) {}

CKinematicSolver::~CKinematicSolver() {
  for (auto& solver : fallbacks_) solver.reset();
  primary_.reset();
}

void CKinematicSolver::SetTime(double t) {
  model_.SetTime(t);
  posStatus_ = KinPositionNotCompleted();
  velStatus_ = KinVelocityNotCompleted();
  accStatus_ = KinAccelerationNotCompleted();
}

// These three only invalidate the matching status and ignore the values; storing them is up to an
// override.
void CKinematicSolver::SetPositions(const double* /*q*/) { posStatus_ = KinPositionNotCompleted(); }
void CKinematicSolver::SetVelocities(const double* /*v*/) { velStatus_ = KinVelocityNotCompleted(); }
void CKinematicSolver::SetAccelerations(const double* /*a*/) { accStatus_ = KinAccelerationNotCompleted(); }

void CKinematicSolver::AddFallbackSolver(AMath::Opt::CNonLinEqSolver* solver) { fallbacks_.emplace_back(solver); }

void CKinematicSolver::SetPrimarySolver(AMath::Opt::CNonLinEqSolver* solver) {
  // Setting the solver already held must do nothing: reset would delete it and keep the dangling
  // pointer.
  if (solver != primary_.get()) primary_.reset(solver);
}

AMath::Opt::CNonLinEqSolver* CKinematicSolver::CreateFallbackSolver(int type) {
  if (!nonLinEq_) return nullptr;
  using namespace AMath::Opt;
  switch (type) {
    case 0:
      return new CNonLinEqSolverNewtonRaphsonBase(*nonLinEq_);
    case 1:
      return new CNonLinEqSolverNewtonRaphsonRelax(*nonLinEq_);
    case 2:
      return new CNonLinEqSolverNewtonRaphsonGSS(*nonLinEq_);
    case 3:
      return new CNonLinEqSolverContinuationMethodConstStep(*nonLinEq_);
    case 4:
      return new CNonLinEqSolverContinuationMethodConstRoughStep(*nonLinEq_);
    default:
      return nullptr;
  }
}

}  // namespace AMech
