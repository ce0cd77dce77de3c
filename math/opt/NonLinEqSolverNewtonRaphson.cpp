// The plain Newton solver, the operations the Newton family shares, and the
// steepest-descent step.
#include "math/opt/NonLinEqSolverNewtonRaphson.h"

#include <algorithm>
#include <cmath>

#include "math/opt/SolverErrVal.h"
#include "math/opt/SparseJacobian.h"

namespace AMath::Opt {

CNonLinEqSolverNewtonRaphsonBase::CNonLinEqSolverNewtonRaphsonBase(CNonLinEqWithJac& problem)
    : CNonLinEqSolver(problem) {}

CNonLinEqSolverNewtonRaphsonBase::~CNonLinEqSolverNewtonRaphsonBase() = default;

bool CNonLinEqSolverNewtonRaphsonBase::Solve() { return SolvePlain(); }

// Works on a copy of x_, so the start values survive. Each pass evaluates first and steps
// afterwards, which leaves the residual evaluated at the final iterate on success.
bool CNonLinEqSolverNewtonRaphsonBase::SolvePlain() {
  LinAlg::MatrixFC<double> iterate(x_);
  LinAlg::MatrixFC<double> dq(n_, size_t{1}, 0.0), residual(m_, size_t{1}, 0.0);
  problem_->SetUnknowns(iterate.GetData());
  stepFlag_ = 0;
  for (uint64_t i = 0; i < iterationLimit_; ++i) {
    if (!problem_->EvaluateResidual()) return false;
    CopyResidual(residual);
    problem_->OnIteration();
    // Single-step mode accepts whatever residual the first step produced.
    const bool converged = singleStep_ || ErrorNorm(residual.GetData(), errorMode_) < errorTolerance_;
    if (converged && i > 0) return true;
    // The last pass evaluates without stepping, so a limit of 100 allows 99 steps, and success
    // needs a limit of at least 2.
    if (i + 1 == iterationLimit_) break;
    if (!NewtonStep(iterate, residual, dq)) return false;
    LimitStep(dq);
    iterate.Subtract(dq);
    stepFlag_ = ErrorNorm(dq.GetData(), 0) <= stepTolerance_ ? 1 : 0;
    problem_->SetUnknowns(iterate.GetData());
  }
  error_ = SolverErr::NonLinMaxIterations();
  DumpMatlab(iterate, residual, dq);
  return false;
}

// The iterate is unused because the Jacobian belongs to the problem's current unknowns; callers
// must have set those to the iterate first. Steepest descent overrides this hook and keeps the
// surrounding iteration.
bool CNonLinEqSolverNewtonRaphsonBase::NewtonStep(const LinAlg::MatrixFC<double>&, const LinAlg::MatrixFC<double>& f,
                                                  LinAlg::MatrixFC<double>& dq) {
  return CalcNewtonStep(f, dq);
}

bool CNonLinEqSolverNewtonRaphsonBase::LeastSquaresStep(const LinAlg::MatrixFC<double>&,
                                                        const LinAlg::MatrixFC<double>& f,
                                                        LinAlg::MatrixFC<double>& dq) {
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  // Geqrf overwrites this matrix with R and the reflectors, and Ormqr turns z, a copy of f, into
  // Q^T * f.
  LinAlg::MatrixFC<double> a = problem_->CalcDenseJacobian();
  const int m = static_cast<int>(m_), n = static_cast<int>(n_);
  LinAlg::MatrixFC<double> tau(std::max(1, std::min(m, n)), 1, 0.0), z(f);
  a.Geqrf(tau);
  a.Ormqr(tau, z, 'L', 'T');
  // Solves R * dq = z with the upper n x n triangle, which presumes m >= n. For m = 3 and n = 2
  // the first two entries of z determine dq; the third is the part of the residual no step can
  // remove.
  a.Trsm(z, 'L', 'N', 'U', 'N', 1.0, n, 1);
  std::copy(z.GetData(), z.GetData() + n, dq.GetData());
  return true;
}

bool CNonLinEqSolverNewtonRaphsonBase::LimitStep(LinAlg::MatrixFC<double>& dq) {
  const double largest = ErrorNorm(dq.GetData(), 0);
  if (largest < maximumStep_) return false;
  // One common factor keeps the direction: with a maximum of 1e6 and a largest entry of 4e6, every
  // entry is multiplied by 0.25.
  dq.Scale(maximumStep_ / largest);
  return true;
}

void CNonLinEqSolverNewtonRaphsonBase::DumpMatlab(const LinAlg::MatrixFC<double>& u,
                                                  const LinAlg::MatrixFC<double>& phi,
                                                  const LinAlg::MatrixFC<double>& dq) {
  WriteMatlabDump(u, phi, dq);
}

// ---------------------------------------------------------------------------

CNonLinEqSolverSteepestDescend::CNonLinEqSolverSteepestDescend(CNonLinEqWithJac& problem)
    : CNonLinEqSolverNewtonRaphsonRelax(problem) {}

CNonLinEqSolverSteepestDescend::~CNonLinEqSolverSteepestDescend() = default;

bool CNonLinEqSolverSteepestDescend::NewtonStep(const LinAlg::MatrixFC<double>&, const LinAlg::MatrixFC<double>& f,
                                                LinAlg::MatrixFC<double>& dq) {
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  // J^T * F is the gradient of half the squared residual norm. No linear system is solved, so a
  // singular Jacobian is no obstacle, but the length of dq has no Newton scaling and relies on the
  // relaxation factor. The factors 1.0 and 0.0 overwrite the old dq.
  detail::MultiplyJacobian(*problem_->GetJacobian(), problem_->IsSparse(), f, dq, 'T', 1.0, 0.0);
  return true;
}

}  // namespace AMath::Opt
