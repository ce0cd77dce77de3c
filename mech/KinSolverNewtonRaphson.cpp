/*
 * Solves positions by repeated factorise-and-step passes, then velocities and accelerations by one
 * linear solve apiece. FactorizePositions and DoVelocityAnalysis get the Jacobian by rows or as a
 * dense array, try the sparse factor on square systems and fall back to complete pivoting. The
 * vector work_ carries the right-hand side into a solve and the solution out of it, so its
 * contents matter between calls. The velocity factor, its permutations and its rank stay stored
 * for the acceleration analysis, which must therefore follow a completed velocity analysis.
 */
#include "mech/KinSolverNewtonRaphson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "math/LUCompletePivoting.h"
#include "math/opt/SolverErrVal.h"

namespace AMech {

namespace {
namespace Err = AMath::SolverErr;
using AMath::LinAlg::LUCompletePivotingSolve;
using AMath::LinAlg::LUDecomposeCompletePivoting;
}  // namespace

// The counts are read once, so the model must keep them for the solver's lifetime. The permutation
// arrays have two parts: the first n_ + m_ entries serve the position elimination, the rest the
// velocity one. The sparse factors get size 0 when their system is not square, and are then never
// used.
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
      colPerm_(n_ + m_ + nv_ + mv_, 0),
      rowPerm_(n_ + m_ + nv_ + mv_, 0),
      system_(std::make_unique<CNonLinEqKinModel>(model)),
      posLU_(m_ == n_ ? n_ : 0),
      velLU_(mv_ == nv_ ? nv_ : 0) {
  // The base keeps a raw pointer; system_ owns the object.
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

// The error, the largest absolute value, decides convergence; the merit, the sum of absolute
// values, decides whether a step is accepted. Values 0.3 and -0.4 give error 0.4 and merit 0.7.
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

// Relies on work_ still holding the last Newton step. A negative factor advances, a positive one
// takes part of the step back.
void CKinSolver_NewtonRaphson::MoveAlongStep(double factor) {
  for (int j = 0; j < n_; ++j) q_[j] += factor * work_[j];
  model_.SetPositions(q_.data());
}

// At this point the net move is -lambda times the step, so adding lambda times the step returns to
// the positions before it. The message and the stored error still belong to the rejected
// positions.
t_ErrVal CKinSolver_NewtonRaphson::FailStepLength(double lambda) {
  PrintMessage("Failed to resolve kinematic constraints (final kin. error = %E)\n", kinError_);
  MoveAlongStep(lambda);
  return Err::KinPositionConstraintsFailed();
}

t_ErrVal CKinSolver_NewtonRaphson::DenseFromRows(const CSparseRows* rows, int m, int n, std::vector<double>& dense,
                                                 bool& dirty) {
  const size_t size = static_cast<size_t>(m) * static_cast<size_t>(n);
  // The elimination indexes the array with int offsets: past INT_MAX
  // entries it would address the wrong ones, so such a system is refused as
  // one whose array cannot be had.
  bool allocated = size <= static_cast<size_t>(std::numeric_limits<int>::max());
  try {
    if (allocated && dense.size() != size) {
      dense.assign(size, 0.0);
      dirty = false;
    }
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) {
    PrintMessage("The kinematic system of %i constraints and %i unknowns is too large for a dense elimination.\n", m,
                 n);
    return AMath::Err::InsufficientMemory();
  }
  // A dirty array holds values from an earlier use, and neither the model nor the rows need write
  // every entry, so leftovers would count as Jacobian entries.
  if (dirty) std::fill(dense.begin(), dense.end(), 0.0);
  dirty = true;  // until the sparse factor takes the values out
  if (rows == nullptr) return t_ErrVal();
  // Rows the model did not supply stay zero.
  const int filled = std::min(m, static_cast<int>(rows->starts.size()) - 1);
  for (int i = 0; i < filled; ++i)
    for (int k = rows->starts[i]; k < rows->starts[i + 1]; ++k)
      dense[static_cast<size_t>(i) * n + rows->indices[k]] = rows->values[k];
  return t_ErrVal();
}

t_ErrVal CKinSolver_NewtonRaphson::ReadRows(bool& offered, CSparseRows& rows, int m, int n,
                                            t_ErrVal (CKinematicModel::*read)(CSparseRows&),
                                            const CSparseRows*& found) {
  found = nullptr;
  if (!offered) return t_ErrVal();
  rows.Reset(m, n);
  const t_ErrVal status = (model_.*read)(rows);
  // This answer is no failure: the caller gets an empty status with found null and takes the dense
  // path, now and in later calls. Other errors are passed on.
  if (status.IsSameAs(AMath::Err::FunctionNotAvailable())) {
    offered = false;
    return t_ErrVal();
  }
  if (status.IsEmpty()) found = &rows;
  return status;
}

t_ErrVal CKinSolver_NewtonRaphson::FactorizePositions(int& rank, bool& solved) {
  // The residual is the right-hand side; a sparse solve turns it into the step in place, while the
  // elimination path leaves it for LUCompletePivotingSolve.
  std::copy(phi_.begin(), phi_.end(), work_.begin());
  solved = false;
  const CSparseRows* rows = nullptr;
  if (t_ErrVal status = ReadRows(posRowsOffered_, posRows_, m_, n_, &CKinematicModel::GetConstraintJacobianRows, rows);
      !status.IsEmpty())
    return status;
  if (rows != nullptr) {
    solved = m_ == n_ && posLU_.Factorize(*rows, pivotTolerance);
  } else {
    if (t_ErrVal status = DenseFromRows(nullptr, m_, n_, posJac_, posJacDirty_); !status.IsEmpty()) return status;
    if (t_ErrVal status = model_.GetConstraintJacobian(posJac_.data()); !status.IsEmpty()) return status;
    solved = m_ == n_ && posLU_.Factorize(posJac_.data(), pivotTolerance);
  }
  // A solve on a factor KLU accepted fails only on bad arguments.
  if (solved && !posLU_.Solve(work_.data())) return Err::KinOverConstrained();
  if (solved) {
    if (rows == nullptr) posJacDirty_ = false;  // the dense factorisation left the array zero
    ++sparseFactorizations_;
    rank = n_;
    return t_ErrVal();
  }
  // The sparse factor was not usable, so the rows are spread into the dense array now; without
  // rows the array was already filled above.
  if (rows != nullptr)
    if (t_ErrVal status = DenseFromRows(rows, m_, n_, posJac_, posJacDirty_); !status.IsEmpty()) return status;
  rank =
      LUDecomposeCompletePivoting(posJac_.data(), m_, n_, rowPerm_.data(), colPerm_.data(), pivotRatio, pivotTolerance);
  return t_ErrVal();
}

t_ErrVal CKinSolver_NewtonRaphson::DoPositionAnalysis() {
  std::fill(work_.begin(), work_.end(), 0.0);
  // d is the merit at the last accepted positions. It means nothing on the first pass, which is
  // why the comparisons also ask for i > 0.
  double lambda = initialRelaxation, d = 0.0;
  int i = 0, attempts = 0;
  while (i < iterationLimit) {
    model_.SetPositions(q_.data());
    if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
    if (singleIteration_) {
      lambda = 1.0;
    } else if (merit_ > d && i > 0) {
      // Halves the step by stepping back: after a full step, adding 0.5 of it leaves a net 0.5,
      // adding 0.25 then leaves 0.25. The loop ends once the merit is no larger than before the
      // step.
      do {
        // From 1.0, seventeen halvings reach about 7.6e-6; if the merit is still too large there,
        // the analysis gives up.
        if (lambda < 1e-5) return FailStepLength(lambda);
        lambda /= 2.0;
        MoveAlongStep(lambda);
        if (t_ErrVal status = Evaluate(); !status.IsEmpty()) return status;
      } while (merit_ > d);
    } else if (i > 0) {
      // After an accepted full-length try the damping is relaxed again, for example 0.25, 0.5, 1.
      lambda = std::min(2.0 * lambda, 1.0);
    }
    d = merit_;
    // In single-iteration mode the second pass just evaluates the positions after the one step and
    // leaves, whatever the error is.
    if (singleIteration_ ? i > 0 : kinError_ < tolerance) break;

    int rank = 0;
    bool solved = false;
    if (t_ErrVal status = FactorizePositions(rank, solved); !status.IsEmpty()) return status;
    if (rank == n_) {
      if (attempts > 0) PrintMessage(" - attempt successfull, kinematic analysis continues.\n");
      attempts = 0;
    } else {
      // Deficient passes are counted in a row, since full rank resets the counter. With the limit
      // at 5, the sixth in succession ends the analysis.
      if (attempts >= attemptLimit) return Err::KinIndeterminate();
      ++attempts;
      PrintMessage("Position analysis failed :  %i  independent constraints and %i unknowns\n", rank, n_);
      PrintMessage("    - attemps to continue (attempt no. %i)\n", attempts);
    }
    // A deficient system may still be consistent; then the elimination supplies a step and the
    // iteration goes on, perhaps to positions with full rank.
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
  // Convergence leaves the loop by break with i below the limit, so equality means the iterations
  // ran out.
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
  // With zero velocities the constraint velocities reduce to the part independent of v, the
  // right-hand side of the linear system.
  std::fill(v_.begin(), v_.end(), 0.0);
  model_.SetVelocities(v_.data());
  if (t_ErrVal status = model_.GetConstraintVelocities(work_.data()); !status.IsEmpty()) return status;
  const CSparseRows* rows = nullptr;
  if (t_ErrVal status = ReadRows(velRowsOffered_, velRows_, mv_, nv_, &CKinematicModel::GetVelocityJacobianRows, rows);
      !status.IsEmpty())
    return status;
  if (rows != nullptr) {
    // The choice of factor is remembered, because the acceleration analysis must solve with the
    // same one.
    velSparse_ = mv_ == nv_ && velLU_.Factorize(*rows, pivotTolerance);
    if (!velSparse_)
      if (t_ErrVal status = DenseFromRows(rows, mv_, nv_, velJac_, velJacDirty_); !status.IsEmpty()) return status;
  } else {
    if (t_ErrVal status = DenseFromRows(nullptr, mv_, nv_, velJac_, velJacDirty_); !status.IsEmpty()) return status;
    if (t_ErrVal status = model_.GetVelocityJacobian(velJac_.data()); !status.IsEmpty()) return status;
    velSparse_ = mv_ == nv_ && velLU_.Factorize(velJac_.data(), pivotTolerance);
  }
  int unsolvable = 0;
  if (velSparse_) {
    if (rows == nullptr) velJacDirty_ = false;
    ++sparseFactorizations_;
    velRank_ = nv_;
    if (!velLU_.Solve(work_.data())) return Err::KinOverConstrained();
  } else {
    // Uses the second part of the permutation arrays, so a later position elimination does not
    // overwrite what the acceleration solve needs.
    velRank_ = LUDecomposeCompletePivoting(velJac_.data(), mv_, nv_, rowPerm_.data() + n_ + m_,
                                           colPerm_.data() + n_ + m_, pivotRatio, pivotTolerance);
    // Unlike in the position analysis, missing rank is final here: there is no further iteration
    // that could restore it.
    if (velRank_ < nv_) {
      PrintMessage("Velocity and acceleration analysis failed :  %i  independent constraints and %i unknowns\n",
                   velRank_, nv_);
      return Err::KinIndeterminate();
    }
    unsolvable = LUCompletePivotingSolve(velJac_.data(), mv_, nv_, work_.data(), 1, rowPerm_.data() + n_ + m_,
                                         colPerm_.data() + n_ + m_, velRank_, pivotTolerance);
  }
  if (unsolvable > 0) return Err::KinOverConstrained();
  // The solve gave x with J x = b, while the constraints ask for J v + b = 0. For a constraint q -
  // 3t, b = -3 and J = 1, so x = -3 and v = 3.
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
  // Zero accelerations are set before the right-hand side is read; the velocities stay those of
  // the velocity analysis.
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
  // The model delivers a right-hand side proper, J a = rhs, so the solution is taken without a
  // sign change.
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
