#include "mech/KinSolverNewtonRaphson.h"

#include <algorithm>
#include <cmath>

#include "math/LUCompletePivoting.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

namespace {
namespace Err = AMath::SolverErr;
using AMath::LinAlg::LUCompletePivotingSolve;
using AMath::LinAlg::LUDecomposeCompletePivoting;
}  // namespace

CKinSolver_NewtonRaphson::CKinSolver_NewtonRaphson(CKinematicModel& model)
    : CKinematicSolver(model),
      n_(model.GetNumCoordinates()),
      nv_(model.GetNumVelocities()),
      m_(model.GetNumConstraints()),
      mv_(model.GetNumVelocityConstraints()),
      q_(n_, 0.0),
      work_(n_ + m_ + std::max(mv_, nv_), 0.0),
      v_(nv_, 0.0),
      a_(nv_, 0.0),
      phi_(m_, 0.0),
      posJac_(static_cast<size_t>(m_) * n_, 0.0),
      velJac_(static_cast<size_t>(mv_) * nv_, 0.0),
      colPerm_(n_ + m_ + nv_ + mv_, 0),
      rowPerm_(n_ + m_ + nv_ + mv_, 0),
      system_(std::make_unique<CNonLinEqKinModel>(model)),
      posLU_(m_ == n_ ? n_ : 0),
      velLU_(mv_ == nv_ ? nv_ : 0) {
  nonLinEq_ = system_.get();
}

CKinSolver_NewtonRaphson::~CKinSolver_NewtonRaphson() = default;

void CKinSolver_NewtonRaphson::SetPositions(const double* q) {
  CKinematicSolver::SetPositions(q);
  std::copy(q, q + n_, q_.begin());
}

void CKinSolver_NewtonRaphson::SetVelocities(const double* v) {
  CKinematicSolver::SetVelocities(v);
  std::copy(v, v + nv_, v_.begin());
}

void CKinSolver_NewtonRaphson::SetAccelerations(const double* a) {
  CKinematicSolver::SetAccelerations(a);
  std::copy(a, a + nv_, a_.begin());
}

void CKinSolver_NewtonRaphson::GetPositions(double* q) const { std::copy(q_.begin(), q_.end(), q); }
void CKinSolver_NewtonRaphson::GetVelocities(double* v) const { std::copy(v_.begin(), v_.end(), v); }
void CKinSolver_NewtonRaphson::GetAccelerations(double* a) const { std::copy(a_.begin(), a_.end(), a); }

t_ErrVal CKinSolver_NewtonRaphson::Evaluate() {
  t_ErrVal status = model_.GetConstraintValues(phi_.data());
  double e = 0.0, s = 0.0;
  for (double value : phi_) {
    e = std::max(e, std::fabs(value));
    s += std::fabs(value);
  }
  kinError_ = e;
  merit_ = s;
  return status;
}

void CKinSolver_NewtonRaphson::MoveAlongStep(double factor) {
  for (int j = 0; j < n_; ++j) q_[j] += factor * work_[j];
  model_.SetPositions(q_.data());
}

t_ErrVal CKinSolver_NewtonRaphson::FailStepLength(double lambda) {
  PrintMessage("Failed to resolve kinematic constraints (final kin. error = %E)\n", kinError_);
  MoveAlongStep(lambda);
  return Err::KinPositionConstraintsFailed();
}

t_ErrVal CKinSolver_NewtonRaphson::FactorizePositions(int& rank, bool& solved) {
  std::copy(phi_.begin(), phi_.end(), work_.begin());
  if (posJacDirty_) std::fill(posJac_.begin(), posJac_.end(), 0.0);
  posJacDirty_ = true;  // until the sparse factor takes the values out
  if (t_ErrVal status = model_.GetConstraintJacobian(posJac_.data()); !status.IsEmpty()) return status;
  solved = m_ == n_ && posLU_.Factorize(posJac_.data(), pivotTolerance);
  // A solve on a factor KLU accepted fails only on bad arguments.
  if (solved && !posLU_.Solve(work_.data())) return Err::KinOverConstrained();
  if (solved) {
    posJacDirty_ = false;
    ++sparseFactorizations_;
    rank = n_;
  } else {
    rank = LUDecomposeCompletePivoting(posJac_.data(), m_, n_, rowPerm_.data(), colPerm_.data(), pivotRatio,
                                       pivotTolerance);
  }
  return t_ErrVal();
}

t_ErrVal CKinSolver_NewtonRaphson::DoPositionAnalysis() {
  std::fill(work_.begin(), work_.end(), 0.0);
  double lambda = initialRelaxation, d = 0.0;
  int i = 0, attempts = 0;
  while (i < iterationLimit) {
    model_.SetPositions(q_.data());
    if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
    if (singleIteration_) {
      lambda = 1.0;
    } else if (merit_ > d && i > 0) {
      do {
        if (lambda < 1e-5) return FailStepLength(lambda);
        lambda /= 2.0;
        MoveAlongStep(lambda);
        if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
      } while (merit_ > d);
    } else if (i > 0) {
      lambda = std::min(2.0 * lambda, 1.0);
    }
    d = merit_;
    if (singleIteration_ ? i > 0 : kinError_ < tolerance) break;

    int rank = 0;
    bool solved = false;
    if (t_ErrVal status = FactorizePositions(rank, solved); !status.IsEmpty()) return status;
    if (rank == n_) {
      if (attempts > 0) PrintMessage(" - attempt successfull, kinematic analysis continues.\n");
      attempts = 0;
    } else {
      if (attempts >= attemptLimit) return Err::KinIndeterminate();
      ++attempts;
      PrintMessage("Position analysis failed :  %i  independent constraints and %i unknowns\n", rank, n_);
      PrintMessage("    - attemps to continue (attempt no. %i)\n", attempts);
    }
    const int unsolvable = solved ? 0
                                  : LUCompletePivotingSolve(posJac_.data(), m_, n_, work_.data(), 1, rowPerm_.data(),
                                                            colPerm_.data(), rank, pivotTolerance);
    if (unsolvable > 0) {
      PrintMessage("Position analysis failed :  %i unsolvable constraint(s) found\n", unsolvable);
      if (rank < n_) {
        PrintMessage("WARNING  :  System is kinematically indeterminate\n");
        return Err::KinIndeterminate();
      }
      return Err::KinOverConstrained();
    }
    MoveAlongStep(-lambda);
    ++i;
  }
  if (i == iterationLimit) {
    PrintMessage("Failed to resolve kinematic constraints. Too many iterations used (final kin. error = %E).\n",
                 kinError_);
    return Err::KinPositionMaxIterations();
  }
  posStatus_ = t_ErrVal();
  return posStatus_;
}

t_ErrVal CKinSolver_NewtonRaphson::DoVelocityAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  std::fill(work_.begin(), work_.end(), 0.0);
  std::fill(v_.begin(), v_.end(), 0.0);
  model_.SetVelocities(v_.data());
  if (t_ErrVal status = model_.GetConstraintVelocities(work_.data()); !status.IsEmpty()) return status;
  if (velJacDirty_) std::fill(velJac_.begin(), velJac_.end(), 0.0);
  velJacDirty_ = true;  // until the sparse factor takes the values out
  if (t_ErrVal status = model_.GetVelocityJacobian(velJac_.data()); !status.IsEmpty()) return status;
  velSparse_ = mv_ == nv_ && velLU_.Factorize(velJac_.data(), pivotTolerance);
  int unsolvable = 0;
  if (velSparse_) {
    velJacDirty_ = false;
    ++sparseFactorizations_;
    velRank_ = nv_;
    if (!velLU_.Solve(work_.data())) return Err::KinOverConstrained();
  } else {
    velRank_ = LUDecomposeCompletePivoting(velJac_.data(), mv_, nv_, rowPerm_.data() + n_ + m_,
                                           colPerm_.data() + n_ + m_, pivotRatio, pivotTolerance);
    if (velRank_ < nv_) {
      PrintMessage("Velocity and acceleration analysis failed :  %i  independent constraints and %i unknowns\n",
                   velRank_, nv_);
      return Err::KinIndeterminate();
    }
    unsolvable = LUCompletePivotingSolve(velJac_.data(), mv_, nv_, work_.data(), 1, rowPerm_.data() + n_ + m_,
                                         colPerm_.data() + n_ + m_, velRank_, pivotTolerance);
  }
  if (unsolvable > 0) return Err::KinOverConstrained();
  for (int j = 0; j < nv_; ++j) v_[j] = -work_[j];
  model_.SetVelocities(v_.data());
  velStatus_ = t_ErrVal();
  return velStatus_;
}

t_ErrVal CKinSolver_NewtonRaphson::DoAccelerationAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  if (!velStatus_.IsEmpty()) return velStatus_;
  std::fill(work_.begin(), work_.end(), 0.0);
  std::fill(a_.begin(), a_.end(), 0.0);
  model_.SetAccelerations(a_.data());
  if (t_ErrVal status = model_.GetAccelerationRHS(work_.data()); !status.IsEmpty()) return status;
  int unsolvable = 0;
  if (velSparse_) {
    if (!velLU_.Solve(work_.data())) return Err::KinOverConstrained();
  } else {
    unsolvable = LUCompletePivotingSolve(velJac_.data(), mv_, nv_, work_.data(), 1, rowPerm_.data() + n_ + m_,
                                         colPerm_.data() + n_ + m_, velRank_, pivotTolerance);
  }
  if (unsolvable > 0) return Err::KinOverConstrained();
  std::copy(work_.begin(), work_.begin() + nv_, a_.begin());
  model_.SetAccelerations(a_.data());
  if (m_ > n_ || mv_ > nv_)
    PrintMessage(
        "WARNING  :  %s. Additional constraints appear to be dependent (%i redundant constraint(s) found), "
        "so analysis completed successfully.\n",
        Err::KinIndeterminate().what(), std::max(m_ - n_, mv_ - nv_));
  accStatus_ = t_ErrVal();
  return accStatus_;
}

}  // namespace AMech
