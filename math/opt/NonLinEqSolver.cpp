/*
 * Common groundwork of the nonlinear solvers: it measures residuals, keeps tolerances, solves the
 * linear system of a Newton step and writes the optional text output. The problem holds the
 * current unknowns, residual and Jacobian, so a derived solver sets the unknowns and evaluates the
 * residual before it asks for a step, which evaluates the Jacobian at those same unknowns. The
 * error mode and its tolerances feed ErrorNorm, whose values also go into the iteration log.
 */
#include "math/opt/NonLinEqSolver.h"

#include <algorithm>
#include <cmath>

#include "base/Check.h"
#include "math/opt/SolverErrVal.h"
#include "math/opt/SparseJacobian.h"

namespace AMath::Opt {

CNonLinEqSolver::CNonLinEqSolver(CNonLinEqWithJac& problem)
    : problem_(&problem),
      m_(problem.GetNumberOfEquations()),
      n_(problem.GetNumberOfUnknowns()),
      x_(n_, size_t{1}, 0.0),
      f0_(m_, size_t{1}, 0.0),
      errorTolerances_(n_, size_t{1}, 1.0),
      residualTolerances_(n_, size_t{1}, 1.0) {
  // The rest of the class relies on this: ErrorNorm and the tolerance copies run over m_ entries
  // of arrays sized by n_.
  OSMIRA_DEMAND(m_ == n_, "the nonlinear solvers need as many equations as unknowns");
}

CNonLinEqSolver::~CNonLinEqSolver() = default;

double CNonLinEqSolver::ErrorNorm(const double* v, int mode) const {
  double norm = 0.0;
  switch (mode) {
    case 0:
      for (size_t i = 0; i < m_; ++i) norm = std::max(norm, std::fabs(v[i]));
      return norm;
    case 1:
      for (size_t i = 0; i < m_; ++i) norm += std::fabs(v[i]);
      return norm;
    case 2:
      for (size_t i = 0; i < m_; ++i) norm += v[i] * v[i];
      // The mean keeps the norm independent of the system size: (3, 4) gives sqrt(25 / 2), about
      // 3.54. An empty system must not divide by zero.
      return m_ == 0 ? 0.0 : std::sqrt(norm / static_cast<double>(m_));
    case 3:
      for (size_t i = 0; i < m_; ++i) norm = std::max(norm, std::fabs(v[i] / errorTolerances_[static_cast<int>(i)]));
      return norm;
    default:
      return 0.0;
  }
}

bool CNonLinEqSolver::Solve() { return false; }

bool CNonLinEqSolver::SetTolerances(int mode, const double* tolerances, int& storedMode,
                                    LinAlg::MatrixFC<double>& stored) {
  storedMode = mode;
  if (mode != 3) return true;
  if (!tolerances) {
    error_ = SolverErr::NonLinToleranceMissing();
    return false;
  }
  std::copy(tolerances, tolerances + m_, stored.GetData());
  // The negated comparison rejects NaN together with zero and negative values; ErrorNorm divides
  // by the error tolerances in mode 3.
  if (std::any_of(tolerances, tolerances + m_, [](double t) { return !(t > 0.0); })) {
    error_ = SolverErr::NonLinToleranceNotPositive();
    return false;
  }
  // Mode 3 norms are already relative to the tolerances, so the limit becomes 1: an entry of 2e-6
  // against a tolerance of 1e-6 counts as 2.
  errorTolerance_ = 1.0;
  return true;
}

bool CNonLinEqSolver::SetErrorTolerance(int mode, const double* tolerances) {
  return SetTolerances(mode, tolerances, errorMode_, errorTolerances_);
}

bool CNonLinEqSolver::SetResidualTolerance(int mode, const double* tolerances) {
  return SetTolerances(mode, tolerances, residualMode_, residualTolerances_);
}

void CNonLinEqSolver::SetLinearSolver(int option) { linearSolver_ = option; }

void CNonLinEqSolver::SetLogLabel(double label) { logLabel_ = label; }

void CNonLinEqSolver::SetErrorToleranceValue(double tolerance) {
  // Mode 3 needs the limit of 1 from SetTolerances, so a scalar must not replace it.
  if (errorMode_ != 3) errorTolerance_ = tolerance;
}

void CNonLinEqSolver::SetStartValues(const double* x) { std::copy(x, x + n_, x_.GetData()); }

bool CNonLinEqSolver::AttachIterationLog(const std::string& fileName) {
  auto file = std::make_unique<std::ofstream>(fileName, std::ios::out | std::ios::trunc);
  if (!file->is_open()) return false;
  // The member is replaced only after a successful open, so a failed call leaves an earlier log
  // attached.
  iterationLog_ = std::move(file);
  return true;
}

bool CNonLinEqSolver::AttachMatlabFile(const std::string& fileName) {
  auto file = std::make_unique<std::ofstream>(fileName, std::ios::out | std::ios::trunc);
  if (!file->is_open()) return false;
  matlab_ = std::move(file);
  return true;
}

void CNonLinEqSolver::LogIteration(size_t iteration, const LinAlg::MatrixFC<double>& residual,
                                   const LinAlg::MatrixFC<double>& unknowns, double factor) {
  if (!iterationLog_) return;
  std::ostream& out = *iterationLog_;
  const double* r = residual.GetData();
  // Fields in order: label, iteration, factor, sum norm, root mean square, largest entry, row
  // count, then unknowns and residual as two fields with a semicolon after each entry.
  out << logLabel_ << "," << iteration << "," << factor << "," << ErrorNorm(r, 1) << "," << ErrorNorm(r, 2) << ","
      << ErrorNorm(r, 0) << "," << residual.GetRows() << ",";
  for (size_t i = 0; i < m_; ++i) out << unknowns[static_cast<int>(i)] << ";";
  out << ",";
  for (size_t i = 0; i < m_; ++i) out << r[i] << ";";
  out << "\n";
}

double CNonLinEqSolver::Norm(const LinAlg::MatrixFC<double>& v) {
  double sum = 0.0;
  for (int i = 0; i < v.GetNumberOfElements(); ++i) sum += v[i] * v[i];
  return std::sqrt(sum);
}

void CNonLinEqSolver::SetUnknownsAndCopyBack(LinAlg::MatrixFC<double>& x) {
  problem_->SetUnknowns(x.GetData());
  // An overridden SetUnknowns may store other values than x, and the solver has to go on from the
  // stored ones.
  std::copy(problem_->GetUnknowns(), problem_->GetUnknowns() + n_, x.GetData());
}

void CNonLinEqSolver::CopyResidual(LinAlg::MatrixFC<double>& f) const {
  std::copy(problem_->GetResidualData(), problem_->GetResidualData() + m_, f.GetData());
}

// The right-hand side is F without a minus sign, so the caller subtracts dq. For F = 2x - 6 at x =
// 5, F is 4, J is 2, dq is 2 and x - dq is the root 3.
bool CNonLinEqSolver::CalcNewtonStep(const LinAlg::MatrixFC<double>& f, LinAlg::MatrixFC<double>& dq) {
  if (!problem_->EvaluateJacobian()) {
    error_ = SolverErr::NonLinJacobianFailed();
    return false;
  }
  LinAlg::Matrix<double>* jacobian = problem_->GetJacobian();
  OSMIRA_DEMAND(jacobian != nullptr, "an evaluated Jacobian must exist");
  if (problem_->IsSparse()) {
    if (!detail::SolveSparse(detail::AsSparse(*jacobian), linearSolver_, dq, f).IsEmpty()) {
      error_ = SolverErr::NonLinDecompositionFailed();
      return false;
    }
    return true;
  }
  if (!lu_) {
    lu_ = std::make_unique<LinAlg::MatrixFC<double>>(m_, n_);
    pivots_ = std::make_unique<LinAlg::MatrixFC<int>>(static_cast<int>(std::max<size_t>(m_, 1)), 1);
  }
  // Getrf factors in place, so it gets a copy and the problem's Jacobian stays intact for
  // WriteMatlabDump.
  lu_->CopyFrom(static_cast<const LinAlg::MatrixFC<double>&>(*jacobian));
  // A singular factor would put infinities into dq and from there NaN into
  // the unknowns: it is a failed decomposition instead.
  if (lu_->Getrf(*pivots_) != 0) {
    error_ = SolverErr::NonLinDecompositionFailed();
    return false;
  }
  // Getrs overwrites its right-hand side with the solution, so dq starts as F and f stays
  // unchanged.
  dq.AssignValues(f);
  lu_->Getrs(dq, *pivots_, 'N');
  const double* d = dq.GetData();
  if (!std::all_of(d, d + n_, [](double v) { return std::isfinite(v); })) {
    error_ = SolverErr::NonLinDecompositionFailed();
    return false;
  }
  return true;
}

void CNonLinEqSolver::WriteMatlabDump(const LinAlg::MatrixFC<double>& u, const LinAlg::MatrixFC<double>& phi,
                                      const LinAlg::MatrixFC<double>& dq) {
  if (!matlab_) return;
  std::ostream& out = *matlab_;
  auto vector = [&out](const char* head, const LinAlg::MatrixFC<double>& v, const char* tail) {
    out << head;
    for (int i = 0; i < v.GetNumberOfElements(); ++i) out << v[i] << ";";
    out << tail << "\n";
  };
  vector("u = [ ", u, "];");
  vector("phi = [ ", phi, " ];");
  vector("dq = [ ", dq, " ];");
  LinAlg::Matrix<double>* jacobian = problem_->GetJacobian();
  if (!jacobian) return;
  const LinAlg::MatrixFC<double> dense = detail::DenseCopy(*jacobian, problem_->IsSparse());
  // Blanks separate columns and a semicolon ends each row: a 2 x 2 identity becomes 1 0;0 1;
  // before the bracket.
  auto rows = [&out, &dense](const char* head) {
    out << head;
    for (int i = 0; i < dense.GetRows(); ++i) {
      for (int j = 0; j < dense.GetCols(); ++j) {
        if (j > 0) out << " ";
        out << dense(i, j);
      }
      out << ";";
    }
    out << "];\n";
  };
  if (!problem_->IsSparse()) {
    rows("J = [ ");
    out.flush();  // a dump is read when something went wrong: keep it whole
    return;
  }
  detail::WriteSparseMatlab(out, detail::AsSparse(*jacobian));
  // Each pair is a heading and a MATLAB expression without a closing semicolon, so running the
  // dump prints the value.
  static const char* const kChecks[][2] = {
      {"disp('  det(J):')", "det(J)"},
      {"disp('  std::min(abs(eig(J))):')", "min(abs(eig(J)))"},
      {"disp('  rank(J):')", "rank(J)"},
      {"disp('  cond(J):')", "cond(J)"},
      {"disp('  norm(phi,1):')", "norm(phi,1)"},
      {"disp('  norm(phi,2):')", "norm(phi,2)"},
      {"disp('  norm(phi,\"inf\"):')", "norm(phi,'inf')"},
  };
  for (const auto& check : kChecks) out << check[0] << "\n" << check[1] << "\n";
  rows("Jd = [ ");
  out.flush();
}

}  // namespace AMath::Opt
