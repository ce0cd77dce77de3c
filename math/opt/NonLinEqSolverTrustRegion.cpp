/*
 * Solves F(x) = 0 by repeated steps x <- x - p. Each pass of Solve takes the residual at the
 * iterate, forms a Newton and a Cauchy step there, blends them to fit the radius and lets TryStep
 * accept or drop the result and adapt the radius. Residual and Jacobian belong to the unknowns the
 * problem object currently holds, so it must stand at the iterate whenever a step is formed.
 */
#include "math/opt/NonLinEqSolverTrustRegion.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "math/MathObject.h"
#include "math/opt/SolverErrVal.h"
#include "math/opt/SparseJacobian.h"

namespace AMath::Opt {

namespace {

constexpr double kInitialRadius = 0.5;
constexpr double kLargestRadius = 2.0;
// Used twice: as the ratio below which the radius shrinks, and as the fraction of the step length
// it shrinks to.
constexpr double kShrinkBelow = 0.25;
constexpr double kGrowAbove = 0.75;
// Lower than kShrinkBelow, so a ratio of 0.22 still moves the iterate although the radius shrinks.
constexpr double kAcceptAbove = 0.2;
constexpr double kBlendDecrement = 0.1;
/// A step whose length is the radius within this reached the radius.
constexpr double kOnRadius = 1e-6;

}  // namespace

/// The working vectors of one Solve.
struct CNonLinEqSolverTrustRegion::Work {
  LinAlg::MatrixFC<double> iterate, f, newton, cauchy, p, trial, jp;
};

CNonLinEqSolverTrustRegion::CNonLinEqSolverTrustRegion(CNonLinEqWithJac& problem) : CNonLinEqSolver(problem) {}

CNonLinEqSolverTrustRegion::~CNonLinEqSolverTrustRegion() = default;

bool CNonLinEqSolverTrustRegion::Solve() {
  double radius = kInitialRadius;
  const LinAlg::MatrixFC<double> zeroN(n_, size_t{1}, 0.0), zeroM(m_, size_t{1}, 0.0);
  Work w{x_, zeroM, zeroN, zeroN, zeroN, zeroN, zeroM};
  problem_->SetUnknowns(w.iterate.GetData());
  stepFlag_ = 0;
  for (uint64_t i = 0; i < iterationLimit_; ++i) {
    if (!problem_->EvaluateResidual()) return false;
    CopyResidual(w.f);
    problem_->OnIteration();
    const bool converged = singleStep_ || ErrorNorm(w.f.GetData(), errorMode_) < errorTolerance_;
    if (converged && i > 0) return true;
    // Leaves before a step whose result no later pass could test: a limit of 100 allows 100 tests
    // but only 99 steps.
    if (i + 1 == iterationLimit_) break;
    if (!NewtonStep(w.iterate, w.f, w.newton) || !CauchyStep(w.iterate, w.f, w.cauchy, radius)) return false;
    BlendStep(w, radius);
    if (!TryStep(w, radius)) return false;
    // TryStep leaves the problem at the old iterate, so an accepted step reaches it only here.
    problem_->SetUnknowns(w.iterate.GetData());
  }
  error_ = SolverErr::NonLinMaxIterations();
  DumpMatlab(w.iterate, w.f, w.p);
  return false;
}

void CNonLinEqSolverTrustRegion::BlendStep(Work& w, double radius) {
  w.p.AssignValues(w.newton);
  if (Norm(w.p) <= radius) return;
  // The weights come from repeated subtraction, as binary floating point
  // gives them: 0.9, 0.8, ... about 1.4e-16. They stop at 0, the Cauchy step:
  // a negative weight would step against the Newton direction, uphill when
  // the Newton step is long, and the linear model would still accept it.
  double weight = 1.0;
  // With Newton and Cauchy steps of lengths 2 and 0.5 in one direction and a radius of 1, this
  // stops near weight 0.3 with length 0.95.
  do {
    weight = std::max(0.0, weight - kBlendDecrement);
    for (int i = 0; i < w.p.GetNumberOfElements(); ++i) w.p[i] = weight * w.newton[i] + (1.0 - weight) * w.cauchy[i];
  } while (weight > 0.0 && Norm(w.p) > radius);
}

bool CNonLinEqSolverTrustRegion::TryStep(Work& w, double& radius) {
  const double nu = Norm(w.f);
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  // jp becomes f - J * p, the residual the linear model predicts at the trial point; J must still
  // be the iterate's, hence before the unknowns move.
  w.jp.AssignValues(w.f);
  detail::MultiplyJacobian(*problem_->GetJacobian(), problem_->IsSparse(), w.p, w.jp, 'N', -1.0, 1.0);
  const double predicted = Norm(w.jp);
  w.trial.AssignValues(w.iterate);
  w.p.Axpy(w.trial, -1.0);
  SetUnknownsAndCopyBack(w.trial);
  problem_->SetStepFlag(stepFlag_);
  if (!problem_->EvaluateResidual()) {
    error_ = SolverErr::NonLinLineSearchFailed();
    DumpMatlab(w.iterate, w.f, w.p);
    return false;
  }
  double trialNorm = 0.0;
  for (size_t i = 0; i < m_; ++i) trialNorm += problem_->GetResidualData()[i] * problem_->GetResidualData()[i];
  problem_->SetUnknowns(w.iterate.GetData());
  // trialNorm is already a sum of squares, nu and predicted are norms. With nu = 2, predicted = 1
  // and trialNorm = 2.5 the ratio is 1.5 / 3 = 0.5: step accepted, radius kept.
  const double rho = (nu * nu - trialNorm) / (nu * nu - predicted * predicted);
  const double length = Norm(w.p);
  if (rho < kShrinkBelow)
    radius = kShrinkBelow * length;
  else if (rho > kGrowAbove && std::fabs(length - radius) < kOnRadius)
    radius = std::min(2.0 * radius, kLargestRadius);
  MathLog() << radius << "\n" << std::flush;
  if (rho > kAcceptAbove) {
    w.iterate.AssignValues(w.trial);
    stepFlag_ = ErrorNorm(w.p.GetData(), 0) <= stepTolerance_ ? 1 : 0;
  }
  return true;
}

bool CNonLinEqSolverTrustRegion::NewtonStep(const LinAlg::MatrixFC<double>&, const LinAlg::MatrixFC<double>& f,
                                            LinAlg::MatrixFC<double>& dq) {
  return CalcNewtonStep(f, dq);
}

bool CNonLinEqSolverTrustRegion::CauchyStep(const LinAlg::MatrixFC<double>&, const LinAlg::MatrixFC<double>& f,
                                            LinAlg::MatrixFC<double>& p, double radius) {
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  const LinAlg::Matrix<double>& jacobian = *problem_->GetJacobian();
  detail::MultiplyJacobian(jacobian, problem_->IsSparse(), f, p, 'T', 1.0, 0.0);
  const double gamma = Norm(p);
  if (gamma == 0.0) return true;  // p is already the zero step
  LinAlg::MatrixFC<double> jg(m_, size_t{1}, 0.0);
  detail::MultiplyJacobian(jacobian, problem_->IsSparse(), p, jg, 'N', 1.0, 0.0);
  const double eta = Norm(jg);
  // The unbounded minimum of the linear model along g lies at length gamma^3 / eta^2. With gamma =
  // 1, eta = 2 and radius 0.5, tau is 0.5 and the step has length 0.25.
  const double tau = std::min(1.0, gamma * gamma * gamma / (radius * eta * eta));
  p.Scale(tau * radius / gamma);
  return true;
}

void CNonLinEqSolverTrustRegion::DumpMatlab(const LinAlg::MatrixFC<double>& u, const LinAlg::MatrixFC<double>& phi,
                                            const LinAlg::MatrixFC<double>& dq) {
  WriteMatlabDump(u, phi, dq);
}

}  // namespace AMath::Opt
