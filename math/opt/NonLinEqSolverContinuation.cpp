// The adaptive continuation method and what the variants share: the QR
// factors of the augmented Jacobian, tangents, corrections, the start and
// the end game.
#include "math/opt/NonLinEqSolverContinuation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

#include "math/MathObject.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt {

namespace {

/// Diagonal entries of R at most this in magnitude count as zero.
constexpr double kRankTolerance = 1e-12;
/// A corrector stops when lambda comes this close to 0.
constexpr double kLambdaZero = 1e-10;
/// Corrections with a smaller lambda entry are not limited.
constexpr double kLambdaStep = 1e-8;

}  // namespace

// The base sizes x_ for n unknowns; here it grows by one entry for lambda. Starting at lambda = 1
// puts the start point on the curve, since F(x0) - 1 * F0 is zero.
CNonLinEqSolverContinuationMethod::CNonLinEqSolverContinuationMethod(CNonLinEqWithJac& problem)
    : CNonLinEqSolver(problem), qWork_(n_ + 1, n_ + 1, 0.0) {
  x_.ResizeAndFill(static_cast<int>(n_ + 1), 1, 0.0);
  x_[static_cast<int>(n_)] = 1.0;
}

CNonLinEqSolverContinuationMethod::~CNonLinEqSolverContinuationMethod() = default;

// Factors the transpose of [J, -F0]; its last row is the derivative of H by lambda. That row lets
// the path pass points where J alone is singular: with n = 1, J = 0 and F0 = 2 the column is (0,
// -2), so the rank is still full.
bool CNonLinEqSolverContinuationMethod::FactorizeAugmentedJacobian(const LinAlg::MatrixFC<double>& jacobian,
                                                                   const LinAlg::MatrixFC<double>& f0,
                                                                   LinAlg::MatrixFC<double>& qr,
                                                                   LinAlg::MatrixFC<double>& tau) {
  const int n = static_cast<int>(n_);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) qr(i, j) = jacobian(j, i);
    qr(n, j) = -f0[j];
  }
  if (qr.Geqrf(tau) != 0) {
    error_ = SolverErr::NonLinDecompositionFailed();
    return false;
  }
  int rank = 0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(qr(i, i)) > kRankTolerance) ++rank;
  if (rank < n) {
    error_ = SolverErr::NonLinSingularJacobian();
    return false;
  }
  return true;
}

// The last column of the full Q is orthogonal to the rows of [J, -F0], hence a unit vector along
// the curve. Q goes into qWork_ because CorrectorStep still needs the factors in qr.
bool CNonLinEqSolverContinuationMethod::Tangent(LinAlg::MatrixFC<double>& qr, LinAlg::MatrixFC<double>& tau,
                                                double lambda, LinAlg::MatrixFC<double>& t) {
  const int n = static_cast<int>(n_);
  LinAlg::MatrixFC<double>& q = qWork_;
  qr.Orgqr(tau, q);
  for (int i = 0; i <= n; ++i) t[i] = q(i, n);
  // Picks the direction that moves lambda towards 0: for J = 2, F0 = 2 and lambda = 1, the null
  // vector (0.71, 0.71) becomes (-0.71, -0.71).
  if (lambda * t[n] > 0.0) t.Scale(-1.0);
  return true;
}

bool CNonLinEqSolverContinuationMethod::CorrectorStep(LinAlg::MatrixFC<double>& qr, LinAlg::MatrixFC<double>& tau,
                                                      const LinAlg::MatrixFC<double>& r, LinAlg::MatrixFC<double>& c) {
  // [J, -F0] = R^T Q^T, so the minimum-norm solution of [J, -F0] c = r is
  // c = Q (R^-T r, 0): the triangular solve comes first, then Q.
  const int n = static_cast<int>(n_);
  for (int i = 0; i < n; ++i) c[i] = r[i];
  // The zero is the component along the tangent, so c stands perpendicular to it. For J = 2, F0 =
  // 2 and r = 1 the result is (0.25, -0.25), which the callers subtract.
  c[n] = 0.0;
  qr.Trsm(c, 'L', 'T', 'U', 'N', 1.0, n, 1);
  if (qr.Ormqr(tau, c, 'L', 'N') != 0) {
    error_ = SolverErr::NonLinDecompositionInvalid();
    return false;
  }
  return true;
}

// Shortens c so that subtracting it does not carry lambda past 0 or, for a negative entry, past 1;
// the factor is also capped at h. With lambda = 0.2 and an entry of 0.5, d is 0.4 and lambda lands
// on 0. True means c was scaled.
bool CNonLinEqSolverContinuationMethod::LimitCorrector(double h, double lambda, LinAlg::MatrixFC<double>& c) {
  const double cl = c[static_cast<int>(n_)];
  double d = cl < 0.0 ? (lambda - 1.0) / cl : lambda / cl;
  d = std::min(d, h);
  if (d >= 1.0) return false;
  c.Scale(d);
  return true;
}

// Leaves the problem's unknowns and residual at y, which a following FactorizeHere depends on. The
// last entry of y is lambda.
bool CNonLinEqSolverContinuationMethod::CalcHomotopy(const LinAlg::MatrixFC<double>& y, LinAlg::MatrixFC<double>& h) {
  problem_->SetUnknowns(y.GetData());
  if (!problem_->EvaluateResidual()) {
    error_ = SolverErr::NonLinEvaluationFailed();
    return false;
  }
  const double lambda = y[static_cast<int>(n_)];
  const double* f = problem_->GetResidualData();
  for (size_t i = 0; i < m_; ++i) h[static_cast<int>(i)] = f[i] - lambda * f0_[static_cast<int>(i)];
  return true;
}

bool CNonLinEqSolverContinuationMethod::FactorizeHere(Path& path) {
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  return FactorizeAugmentedJacobian(problem_->CalcDenseJacobian(), f0_, path.qr, path.tau);
}

double CNonLinEqSolverContinuationMethod::Angle(const LinAlg::MatrixFC<double>& a, const LinAlg::MatrixFC<double>& b) {
  double dot = 0.0;
  for (int i = 0; i < a.GetNumberOfElements(); ++i) dot += a[i] * b[i];
  // Both arguments have to be unit vectors. Rounding can push their product just past 1, where
  // acos gives NaN.
  return std::acos(std::clamp(dot, -1.0, 1.0));
}

void CNonLinEqSolverContinuationMethod::TakeUnknowns(LinAlg::MatrixFC<double>& y) const {
  std::copy(problem_->GetUnknowns(), problem_->GetUnknowns() + n_, y.GetData());
}

// Makes the corrected point p the new base point o. Unless H and lambda are both small enough to
// finish, the factors at o are saved for the next tangent and for the return after a rejected
// step.
CNonLinEqSolverContinuationMethod::Outcome CNonLinEqSolverContinuationMethod::AcceptPoint(Path& path,
                                                                                          uint64_t iterationsLeft) {
  path.o.AssignValues(path.p);
  if (!CalcHomotopy(path.o, path.e)) return Outcome::Failed;
  path.err = ErrorNorm(path.e.GetData(), errorMode_);
  if (path.err < errorTolerance_ && path.o[static_cast<int>(n_)] < finalLambda_)
    return Finish(path.o, iterationsLeft) ? Outcome::Solved : Outcome::Failed;
  if (!FactorizeHere(path)) return Outcome::Failed;
  path.SaveFactors();
  return Outcome::GoOn;
}

CNonLinEqSolverContinuationMethod::Outcome CNonLinEqSolverContinuationMethod::Start(Path& path) {
  path.o.AssignValues(x_);
  problem_->SetUnknowns(path.o.GetData());
  if (!problem_->EvaluateResidual()) {
    error_ = SolverErr::NonLinEvaluationFailed();
    return Outcome::Failed;
  }
  CopyResidual(f0_);
  const double lambda = path.o[static_cast<int>(n_)];
  // H at the start is F0 - lambda * F0, so no second evaluation is needed; lambda = 1 gives zero.
  for (size_t i = 0; i < m_; ++i) path.e[static_cast<int>(i)] = (1.0 - lambda) * f0_[static_cast<int>(i)];
  path.err = ErrorNorm(path.e.GetData(), errorMode_);
  if (equation_) equation_->UpdF0().AssignValues(f0_);
  if (ErrorNorm(f0_.GetData(), errorMode_) < errorTolerance_) return Outcome::Solved;
  for (CNonLinEqSolverNewtonRaphsonBase* corrector : {first_.get(), second_.get()}) {
    if (!corrector) continue;
    corrector->SetErrorToleranceValue(errorTolerance_);
    corrector->SetMinimumStep(minimumStep_);
    corrector->SetIterationLimit(iterationLimit_);
    corrector->SetMaximumStep(h_);
    corrector->SetErrorTolerance(errorMode_, errorMode_ == 3 ? errorTolerances_.GetData() : nullptr);
  }
  return Outcome::GoOn;
}

// The result divides the step length, so values above 1 shorten it. Twice the nominal angle or
// four times the nominal distance gives 2, and the clamp lets h at most halve or double. An angle
// near pi counts like one near 0.
double CNonLinEqSolverContinuationMethod::CalcDeceleration(double alpha, double delta) const {
  const double f =
      std::max(std::min(alpha, std::numbers::pi - alpha) / nominalAngle_, std::sqrt(delta / nominalDistance_));
  return std::clamp(f, 0.5, 2.0);
}

void CNonLinEqSolverContinuationMethod::LogStep(double alpha, double delta, double kappa, double f, double h,
                                                const Path& path) {
  MathLog() << "alpha: " << alpha << ", delta: " << delta << ", kappa: " << kappa << ", f: " << f << ", h: " << h
            << ", lambda: " << path.o[static_cast<int>(n_)] << ", err: " << path.err << "\n"
            << std::flush;
}

bool CNonLinEqSolverContinuationMethod::RunEndSolver(const LinAlg::MatrixFC<double>& y, EndSolver kind,
                                                     uint64_t iterations) {
  std::unique_ptr<CNonLinEqSolverNewtonRaphsonBase> solver;
  if (kind == EndSolver::Newton)
    solver = std::make_unique<CNonLinEqSolverNewtonRaphsonBase>(*problem_);
  else
    solver = std::make_unique<CNonLinEqSolverNewtonRaphsonGSS>(*problem_);
  solver->SetIterationLimit(iterations);
  // Copies the first n entries only: the end solver works on F, without lambda.
  solver->SetStartValues(y.GetData());
  solver->SetErrorToleranceValue(errorTolerance_);
  solver->SetErrorTolerance(errorMode_, errorMode_ == 3 ? errorTolerances_.GetData() : nullptr);
  const bool solved = solver->Solve();
  if (!solver->GetError().IsEmpty())
    error_ = solver->GetError();
  else if (!solved)
    error_ = SolverErr::NonLinEvaluationFailed();  // the plain solver's one silent failure
  return solved;
}

bool CNonLinEqSolverContinuationMethod::Finish(const LinAlg::MatrixFC<double>& y, uint64_t iterations) {
  problem_->SetUnknowns(y.GetData());
  if (!problem_->EvaluateResidual()) {
    error_ = SolverErr::NonLinEvaluationFailed();
    return false;
  }
  if (ErrorNorm(problem_->GetResidualData(), errorMode_) < errorTolerance_) return true;
  // H is small but lambda * F0 is not: y is near a root, not at one.
  return RunEndSolver(y, EndSolver::Newton, iterations);
}

// The lambda of y decides how the run ends. With finalLambda_ = 0.001, for example, 0.05 goes to
// the end solver, 0.2 fails as too far away, and 0.0005 goes to Finish unless the iteration limit
// was reached.
bool CNonLinEqSolverContinuationMethod::EndGame(const LinAlg::MatrixFC<double>& y, const char* text, EndSolver kind,
                                                uint64_t iterations, bool limitReached) {
  const double lambda = y[static_cast<int>(n_)];
  if (finalLambda_ < lambda && lambda < 100.0 * finalLambda_) {
    MathLog() << text << "\n" << std::flush;
    return RunEndSolver(y, kind, iterations);
  }
  if (lambda >= 100.0 * finalLambda_) {
    error_ = SolverErr::NonLinLineSearchFailed();
    return false;
  }
  if (limitReached) {
    error_ = SolverErr::NonLinMaxIterations();
    return false;
  }
  return Finish(y, iterations);
}

// On entry e must hold H at p, and c the correction for it. Each pass applies the c computed
// before it, then evaluates and factors at the new p. Using up the passes also returns true; false
// means a failed evaluation, factorization or solve.
bool CNonLinEqSolverContinuationMethod::CorrectAlongNormal(Path& path, double h) {
  const int n = static_cast<int>(n_);
  double residual = ErrorNorm(path.e.GetData(), errorMode_);
  for (uint64_t k = 0; residual > errorTolerance_ && k < correctorLimit_; ++k) {
    path.c.Axpy(path.p, -1.0);
    if (!CalcHomotopy(path.p, path.e)) return false;
    if (std::fabs(path.p[n]) < kLambdaZero) break;
    residual = ErrorNorm(path.e.GetData(), errorMode_);
    if (!FactorizeHere(path) || !CorrectorStep(path.qr, path.tau, path.e, path.c)) return false;
    if (std::fabs(path.c[n]) > kLambdaStep) LimitCorrector(h, path.p[n], path.c);
  }
  return true;
}

// Each iteration predicts p from the accepted point o along the tangent, measures the turn and the
// distance to the curve, corrects p, and then accepts it or retries.
bool CNonLinEqSolverContinuationMethod::Solve() {
  Path path(n_);
  const Outcome start = Start(path);
  if (start != Outcome::GoOn) return start == Outcome::Solved;
  if (!FactorizeHere(path)) return false;
  path.SaveFactors();
  const int n = static_cast<int>(n_);
  double h = h_;
  for (uint64_t i = 0; i < iterationLimit_; ++i) {
    Tangent(path.qr, path.tau, path.o[n], path.t);
    path.p.AssignValues(path.o);
    path.t.Axpy(path.p, h);
    if (!CalcHomotopy(path.p, path.e) || !FactorizeHere(path)) return false;
    Tangent(path.qr, path.tau, path.p[n], path.t2);
    const double alpha = Angle(path.t, path.t2);
    if (!CorrectorStep(path.qr, path.tau, path.e, path.c)) return false;
    const double delta = Norm(path.c);
    // A trial correction that reuses the factors of p: kappa compares the second correction with
    // the first and goes only to the log.
    path.q.AssignValues(path.p);
    path.c.Axpy(path.q, -1.0);
    if (!CalcHomotopy(path.q, path.hq) || !CorrectorStep(path.qr, path.tau, path.hq, path.c2)) return false;
    const double kappa = Norm(path.c2) / delta;
    if (!CorrectAlongNormal(path, h)) return false;
    const double f = CalcDeceleration(alpha, delta);
    // The length changes before the verdict, so a rejected step is retried with half of it and an
    // accepted one passes it on.
    h /= f;
    if (h < minimumStep_)
      return EndGame(path.o, "Continuation: start final iteration.", EndSolver::Newton, iterationLimit_ - i, false);
    if (f >= 2.0) {
      LogStep(alpha, delta, kappa, f, h, path);
      // The factors now belong to a trial point, while the next Tangent call needs those of o.
      path.RestoreFactors();
      continue;
    }
    if (const Outcome next = AcceptPoint(path, iterationLimit_ - i); next != Outcome::GoOn)
      return next == Outcome::Solved;
  }
  error_ = SolverErr::NonLinMaxIterations();
  return false;
}

}  // namespace AMath::Opt
