/*
 * Moves the model's and the problem's time together and turns the problem's KKT conditions into a
 * square system for a nonlinear solver. SetUnknowns must come before the evaluations, because
 * residual and Jacobian are taken from the state it leaves in the problem. The Jacobian travels
 * from the problem's sparse tensor through triplet arrays into a compressed-column matrix.
 */
#include "mech/KinOptSolver.h"

#include <algorithm>

namespace AMech {

void CKinOptSolver::SetTime(double t) {
  CKinematicSolver::SetTime(t);
  problem_.SetTime(t);
}

CNonLinEqKKTOptProblem::CNonLinEqKKTOptProblem(CKinOptProblem& problem, CKinematicModel& model)
    : CNonLinEqWithJac(static_cast<size_t>(model.GetNumCoordinates()) + model.GetNumHardConstraints(),
                       static_cast<size_t>(model.GetNumCoordinates()) + model.GetNumHardConstraints(), true, false),
      problem_(problem),
      nq_(model.GetNumCoordinates()),
      mh_(model.GetNumHardConstraints()) {
  const int N = static_cast<int>(nq_ + mh_);
  kkt_.GetDimensions() = {N, N};
}

CNonLinEqKKTOptProblem::~CNonLinEqKKTOptProblem() {
  delete jacSparse_;
  jacSparse_ = nullptr;
}

void CNonLinEqKKTOptProblem::SetUnknowns(const double* x) {
  std::copy(x, x + n_, unknowns_.begin());
  problem_.SetPositions(x);
  // Replaces the leading nq_ entries by what the problem reports; the multipliers behind them stay
  // as given in x.
  problem_.GetPositions(unknowns_.data());
  problem_.SetMultipliers(x + nq_);
}

bool CNonLinEqKKTOptProblem::EvaluateResidual() { return problem_.EvaluateKKTResidual(res_).IsEmpty(); }

bool CNonLinEqKKTOptProblem::EvaluateJacobianAnalytically() {
  // The old matrix goes first, so a failed evaluation leaves a null pointer, not the Jacobian of
  // earlier unknowns.
  delete jacSparse_;
  jacSparse_ = nullptr;
  kkt_.Clear();
  if (t_ErrVal status = problem_.EvaluateKKTMatrix(kkt_); !status.IsEmpty()) {
    PrintMessage("%s\n", status.what());
    return false;
  }
  const size_t nnz = kkt_.GetNumberOfEntries();
  rows_.resize(nnz);
  cols_.resize(nnz);
  values_.resize(nnz);
  size_t k = 0;
  for (const auto& [key, v] : kkt_) {
    rows_[k] = static_cast<size_t>(key[0]);
    cols_[k] = static_cast<size_t>(key[1]);
    values_[k++] = v;
  }
  const size_t N = nq_ + mh_;
  jacSparse_ = new AMath::LinAlg::MatrixCCS<double>(rows_.data(), cols_.data(), values_.data(), N, N, nnz);
  return true;
}

}  // namespace AMech
