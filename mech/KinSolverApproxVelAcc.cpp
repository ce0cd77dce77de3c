/*
 * Computes rates in stages that build on one another. The position analysis is delegated to the
 * wrapped solver; the velocity analysis then records the soft values, positions, multipliers and
 * both Jacobians at time t, and the acceleration analysis reuses them without reading them again.
 * Both rate analyses solve at shifted times on the shared model, return to t with one more solve,
 * and store the fitted rates in the problem and in the wrapped solver.
 */
#include "mech/KinSolverApproxVelAcc.h"

#include <algorithm>
#include <cmath>

#include "math/opt/SolverErrVal.h"

namespace AMech {

namespace {
namespace Err = AMath::SolverErr;

bool AllFinite(const double* x, int n) {
  return std::all_of(x, x + n, [](double v) { return std::isfinite(v); });
}
}  // namespace

// The unknowns are x followed by one multiplier per row of A2, with right-hand side [-c; e]. For M
// = I, c = (-1, -3), A2 = (1, 1) and e = 2 the free minimum (1, 3) breaks the constraint; the
// system gives x = (0, 2) with multiplier 1. With no unknowns and no constraints it returns 0 and
// leaves x alone.
int SolveConstrainedLeastSquares(const AMath::LinAlg::MatrixFC<double>& M, const double* c, const double* A2,
                                 const double* e, int nv, int mhv, double* x, CConstrainedLSWork& work) {
  const int size = nv + mhv;
  if (size == 0) return 0;
  if (work.K.GetRows() != size) {
    work.K.ResizeAndFill(size, size, 0.0);
    work.z.ResizeAndFill(size, 1, 0.0);
    work.ipiv.ResizeAndFill(size, 1, 0);
  } else {
    // A reused K still holds the factors of the previous solve, so it is cleared before the new
    // entries go in.
    std::fill(work.K.GetData(), work.K.GetData() + static_cast<size_t>(size) * size, 0.0);
  }
  // Sysv is told to read the lower triangle ('L'), so A2^T above the diagonal is never written.
  for (int j = 0; j < nv; ++j)
    for (int i = j; i < nv; ++i) work.K(i, j) = M(i, j);
  for (int k = 0; k < mhv; ++k)
    for (int j = 0; j < nv; ++j) work.K(nv + k, j) = A2[static_cast<size_t>(k) * nv + j];
  for (int j = 0; j < nv; ++j) work.z(j, 0) = -c[j];
  for (int k = 0; k < mhv; ++k) work.z(nv + k, 0) = e[k];
  const int info = work.K.Sysv(work.z, work.ipiv, 'L', -1, -1, -1, -1, 0, 0, &work.lapack);
  // The multipliers behind the first nv entries are dropped; on failure x keeps its old contents.
  if (info == 0) std::copy(work.z.GetData(), work.z.GetData() + nv, x);
  return info;
}

CKinSolver_ApproximateVelAccAnal::CKinSolver_ApproximateVelAccAnal(CKinSolver_Optimization_NewtonRaphson& wrapped)
    : CKinOptSolver(wrapped.GetModel(), wrapped.GetProblem()),
      wrapped_(wrapped),
      n_(model_.GetNumCoordinates()),
      nv_(model_.GetNumVelocities()),
      mh_(model_.GetNumHardConstraints()),
      ms_(model_.GetNumSoftConstraints()),
      msv_(model_.GetNumSoftVelocityConstraints()),
      mhv_(model_.GetNumHardVelocityConstraints()),
      s0_(ms_, 0.0),
      sPlus_(ms_, 0.0),
      sMinus_(ms_, 0.0),
      sPlus2_(ms_, 0.0),
      sMinus2_(ms_, 0.0),
      ds_(ms_, 0.0),
      dds_(ms_, 0.0),
      qAtT_(n_, 0.0),
      lambdaAtT_(mh_, 0.0),
      zeroRates_(nv_, 0.0),
      A2_(static_cast<size_t>(mhv_) * nv_, 0.0),
      b1_(msv_, 0.0),
      b2_(mhv_, 0.0),
      c1_(msv_, 0.0),
      c2_(mhv_, 0.0),
      rates_(nv_, 0.0),
      A1T_(static_cast<size_t>(nv_), msv_),
      M_(static_cast<size_t>(nv_), nv_),
      r_(static_cast<size_t>(msv_), 1),
      c_(static_cast<size_t>(nv_), 1) {}

CKinSolver_ApproximateVelAccAnal::~CKinSolver_ApproximateVelAccAnal() = default;

t_ErrVal CKinSolver_ApproximateVelAccAnal::DoPositionAnalysis() {
  PrintMessage("CKinSolver_ApproximateVelAccAnal::DoPositionAnalysis():\n");
  if (t_ErrVal status = wrapped_.DoPositionAnalysis(); !status.IsEmpty()) return status;
  posStatus_ = t_ErrVal();
  return posStatus_;
}

// Starts from the positions and multipliers saved at t, whatever tau was solved before, so the
// solves on both sides of t begin from the same guess.
t_ErrVal CKinSolver_ApproximateVelAccAnal::SolveAt(double tau) {
  wrapped_.SetTime(tau);
  wrapped_.SetPositions(qAtT_.data());
  wrapped_.SetMultipliers(lambdaAtT_.data());
  return wrapped_.DoPositionAnalysis();
}

t_ErrVal CKinSolver_ApproximateVelAccAnal::SoftValuesAt(double tau, std::vector<double>& s) {
  std::fill(s.begin(), s.end(), 0.0);
  if (t_ErrVal status = SolveAt(tau); !status.IsEmpty()) return status;
  return model_.GetSoftConstraintValues(s.data());
}

// Expects A1T_, A2_ and r_ to be filled by the caller. Without soft velocity constraints M and c
// are zero, and the hard constraints alone must determine x. A factorisation that succeeds but
// yields infinite or NaN rates counts as a failure too.
bool CKinSolver_ApproximateVelAccAnal::Fit(const double* e, double* x) {
  if (msv_ > 0) {
    A1T_.Syrk(M_, 'N', 1.0, 0.0, 'L');
    A1T_.Gemv(r_, c_, 'N', 1.0, 0.0);
  } else {
    std::fill(M_.GetData(), M_.GetData() + static_cast<size_t>(nv_) * nv_, 0.0);
    std::fill(c_.GetData(), c_.GetData() + nv_, 0.0);
  }
  if (SolveConstrainedLeastSquares(M_, c_.GetData(), A2_.data(), e, nv_, mhv_, x, work_) != 0) return false;
  return AllFinite(x, nv_);
}

t_ErrVal CKinSolver_ApproximateVelAccAnal::DoVelocityAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  const double h = perturbation;
  // Written as a negated comparison so that a NaN step is refused as well.
  if (!(h > 0.0) || !std::isfinite(h)) return Err::KinVelocityNotCompleted();
  // With zero velocities in place, the constraint velocities read below hold just the part that
  // does not depend on the unknown rates.
  problem_.SetVelocities(zeroRates_.data());
  problem_.GetPositions(qAtT_.data());
  problem_.GetMultipliers(lambdaAtT_.data());
  std::fill(s0_.begin(), s0_.end(), 0.0);
  std::fill(b1_.begin(), b1_.end(), 0.0);
  std::fill(b2_.begin(), b2_.end(), 0.0);
  std::fill(A2_.begin(), A2_.end(), 0.0);
  std::fill(A1T_.GetData(), A1T_.GetData() + static_cast<size_t>(nv_) * msv_, 0.0);
  if (t_ErrVal s = model_.GetSoftConstraintValues(s0_.data()); !s.IsEmpty()) return s;
  if (t_ErrVal s = model_.GetSoftConstraintVelocities(b1_.data()); !s.IsEmpty()) return s;
  if (t_ErrVal s = model_.GetHardConstraintVelocities(b2_.data()); !s.IsEmpty()) return s;
  if (t_ErrVal s = model_.GetSoftVelocityJacobian(A1T_.GetData()); !s.IsEmpty()) return s;
  if (t_ErrVal s = model_.GetHardVelocityJacobian(A2_.data()); !s.IsEmpty()) return s;
  // Read before the shifted solves, which change the model's time.
  const double t = model_.GetTime();
  if (t_ErrVal s = SoftValuesAt(t + h, sPlus_); !s.IsEmpty()) return s;
  if (t_ErrVal s = SoftValuesAt(t - h, sMinus_); !s.IsEmpty()) return s;
  // Central difference over 2h: with h = 0.001, values 0.012 and 0.008 give a rate of 2.
  for (int i = 0; i < ms_; ++i) ds_[i] = (sPlus_[i] - sMinus_[i]) / (2.0 * h);
  for (int i = 0; i < msv_; ++i) r_(i, 0) = b1_[i] - ds_[i];
  for (double& v : b2_) v = -v;
  if (!Fit(b2_.data(), rates_.data())) return Err::KinVelocityNotCompleted();
  // The last shifted solve left the model at t - h; positions must be back at t before the rates
  // are stored.
  if (t_ErrVal s = SolveAt(t); !s.IsEmpty()) return s;
  problem_.SetVelocities(rates_.data());
  // The forwarded getters read the wrapped solver's rates: they must be
  // these, not the ones of an earlier exact analysis or zeros.
  wrapped_.SetVelocities(rates_.data());
  velStatus_ = t_ErrVal();
  return velStatus_;
}

t_ErrVal CKinSolver_ApproximateVelAccAnal::DoAccelerationAnalysis() {
  if (!posStatus_.IsEmpty()) return posStatus_;
  // A completed velocity analysis is required because A1T_, A2_, s0_, qAtT_ and lambdaAtT_ are
  // taken over from it.
  if (!velStatus_.IsEmpty()) return velStatus_;
  const double h = perturbation;
  if (!(h > 0.0) || !std::isfinite(h)) return Err::KinAccelerationNotCompleted();
  problem_.SetAccelerations(zeroRates_.data());
  std::fill(c1_.begin(), c1_.end(), 0.0);
  std::fill(c2_.begin(), c2_.end(), 0.0);
  if (t_ErrVal s = model_.GetSoftAccelerationRHS(c1_.data()); !s.IsEmpty()) return s;
  if (t_ErrVal s = model_.GetHardAccelerationRHS(c2_.data()); !s.IsEmpty()) return s;
  const double t = model_.GetTime();
  if (t_ErrVal s = SoftValuesAt(t + 2.0 * h, sPlus2_); !s.IsEmpty()) return s;
  if (t_ErrVal s = SoftValuesAt(t - 2.0 * h, sMinus2_); !s.IsEmpty()) return s;
  // Second difference with spacing 2h, hence the divisor (2h)^2. For s = t^2 around t = 0 and h =
  // 0.001 the outer values are 4e-6 each, giving 8e-6 / 4e-6 = 2.
  for (int i = 0; i < ms_; ++i) dds_[i] = (sPlus2_[i] + sMinus2_[i] - 2.0 * s0_[i]) / (4.0 * h * h);
  // c1_ is already a right-hand side, so the fit aims at A1 a = dds + c1; for the same reason c2_
  // is passed on without the sign change b2_ needed.
  for (int i = 0; i < msv_; ++i) r_(i, 0) = -dds_[i] - c1_[i];
  if (!Fit(c2_.data(), rates_.data())) return Err::KinAccelerationNotCompleted();
  if (t_ErrVal s = SolveAt(t); !s.IsEmpty()) return s;
  problem_.SetAccelerations(rates_.data());
  wrapped_.SetAccelerations(rates_.data());
  accStatus_ = t_ErrVal();
  return accStatus_;
}

}  // namespace AMech
