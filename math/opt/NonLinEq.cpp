/*
 * Holds a nonlinear system's unknowns and residual, and supplies its Jacobian either from a
 * derived class or by difference quotients. A caller sets the point, evaluates the residual or
 * Jacobian, then fetches the matrix through the getters, which pick sparse or dense, numerical or
 * analytic storage by the same flags as the evaluation. The difference quotients move the shared
 * unknowns and overwrite the shared residual, so the base values are saved first. The continuation
 * equation wraps another system, forwards each point to it and shifts its residual by a multiple
 * of a fixed vector.
 */
#include "math/opt/NonLinEq.h"

#include <algorithm>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <climits>

namespace AMath::Opt {

namespace {

/// A count as an int for the dense matrices; above INT_MAX throws.
size_t CheckedSize(size_t count) {
  if (count > static_cast<size_t>(INT_MAX)) throw boost::numeric::positive_overflow();
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// CProbWithUnknowns

CProbWithUnknowns::CProbWithUnknowns(size_t n) : n_(CheckedSize(n)), unknowns_(n, 0.0) {}

CProbWithUnknowns::~CProbWithUnknowns() = default;

// x must hold at least n_ values; the length is not checked.
void CProbWithUnknowns::SetUnknowns(const double* x) { std::copy(x, x + n_, unknowns_.begin()); }

// An index of n_ or more throws std::out_of_range.
void CProbWithUnknowns::SetUnknown(size_t index, double value) { unknowns_.at(index) = value; }

// ---------------------------------------------------------------------------
// CNonLinEq

CNonLinEq::CNonLinEq(size_t m, size_t n)
    : CProbWithUnknowns(n), m_(CheckedSize(m)), residual_(m, size_t{1}, 0.0), res_(residual_.GetData()) {}

CNonLinEq::~CNonLinEq() = default;

// This default reports failure, so without an override the difference quotients stop at their
// first evaluation.
bool CNonLinEq::EvaluateResidual() { return false; }

bool CNonLinEq::IsValidPoint() { return true; }

void CNonLinEq::SetStepFlag(int flag) { stepFlag_ = flag; }

void CNonLinEq::OnIteration() {}

bool CNonLinEq::EvaluateJacobianAnalytically() { return false; }

// ---------------------------------------------------------------------------
// CNonLinEqWithJac: storage, accessors and finite differences. The Jacobian
// check is in NonLinEqJacobianCheck.cpp.

CNonLinEqWithJac::CNonLinEqWithJac(size_t m, size_t n, bool sparse, bool secondFlag)
    : CNonLinEq(m, n), sparse_(sparse), secondFlag_(secondFlag) {}

CNonLinEqWithJac::~CNonLinEqWithJac() = default;

bool CNonLinEqWithJac::AcceptVector(const LinAlg::MatrixFC<double>&) { return true; }

// Leaves *out untouched when the problem is dense, so callers preset it to null.
void CNonLinEqWithJac::GetSparseJacobian(LinAlg::MatrixCCS<double>** out) {
  if (sparse_) *out = numericalJacobian_ ? numJacSparse_.get() : jacSparse_;
}

void CNonLinEqWithJac::GetDenseJacobian(LinAlg::MatrixFC<double>** out) {
  if (!sparse_) *out = numericalJacobian_ ? numJacDense_.get() : jacDense_;
}

LinAlg::Matrix<double>* CNonLinEqWithJac::GetJacobian(LinAlg::Matrix<double>** out) {
  LinAlg::Matrix<double>* jacobian = nullptr;
  if (sparse_) {
    LinAlg::MatrixCCS<double>* matrix = nullptr;
    GetSparseJacobian(&matrix);
    jacobian = detail::AsMatrix(matrix);
  } else {
    LinAlg::MatrixFC<double>* matrix = nullptr;
    GetDenseJacobian(&matrix);
    jacobian = matrix;
  }
  if (out) *out = jacobian;
  return jacobian;
}

// The getters read the same flag: after changing it, evaluate again before fetching a matrix.
bool CNonLinEqWithJac::EvaluateJacobian() {
  return numericalJacobian_ ? EvaluateJacobianNumerically() : EvaluateJacobianAnalytically();
}

bool CNonLinEqWithJac::EvaluateJacobianNumerically() {
  if (!numJacDense_) numJacDense_ = std::make_unique<LinAlg::MatrixFC<double>>(m_, n_, 0.0);
  // A copy, because every trial point overwrites unknowns_.
  const std::vector<double> x0 = unknowns_;
  SetUnknowns(x0.data());
  if (!EvaluateResidual()) return false;
  // Kept apart from residual_, which the trial evaluations refill.
  const LinAlg::MatrixFC<double> f0(residual_);
  if (!EvaluateDifferenceColumns(x0, f0)) return false;
  // Only the point is restored; residual_ still holds the values of the last trial.
  SetUnknowns(x0.data());
  if (sparse_) {
    // Destroys the previous sparse matrix, so pointers fetched earlier become invalid.
    numJacSparse_.reset();
    numJacSparse_ = detail::SparseFromDense(*numJacDense_);
  }
  return true;
}

// Fills column j by moving unknown j alone, with n_ evaluations for forward and 2 n_ for central
// differences. For f = x^2 at x0 = 3 with h_ = 0.1, forward gives (9.61 - 9) / 0.1 = 6.1, central
// (9.3025 - 8.7025) / 0.1 = 6.
bool CNonLinEqWithJac::EvaluateDifferenceColumns(const std::vector<double>& x0, const LinAlg::MatrixFC<double>& f0) {
  LinAlg::MatrixFC<double>& jac = *numJacDense_;
  const int m = static_cast<int>(m_);
  std::vector<double> x = x0;
  if (!centralDifferences_) {
    for (size_t j = 0; j < n_; ++j) {
      x[j] = x0[j] + h_;
      SetUnknowns(x.data());
      if (!EvaluateResidual()) return false;
      // Reset from x0 rather than by subtracting h_, which could leave a rounding error in later
      // columns.
      x[j] = x0[j];
      for (int i = 0; i < m; ++i) jac(i, static_cast<int>(j)) = (res_[i] - f0[i]) / h_;
    }
    return true;
  }
  std::vector<double> plus(m_);
  for (size_t j = 0; j < n_; ++j) {
    x[j] = x0[j] + 0.5 * h_;
    SetUnknowns(x.data());
    if (!EvaluateResidual()) return false;
    // Saved before the second evaluation overwrites res_.
    std::copy(res_, res_ + m_, plus.begin());
    x[j] = x0[j] - 0.5 * h_;
    SetUnknowns(x.data());
    if (!EvaluateResidual()) return false;
    x[j] = x0[j];
    // The two points lie h_ apart in total, hence the division by h_ and not 2 h_.
    for (int i = 0; i < m; ++i) jac(i, static_cast<int>(j)) = (plus[i] - res_[i]) / h_;
  }
  return true;
}

bool CNonLinEqWithJac::SetDebugFileName(const char* name) {
  debugFileName_ = name ? name : "";
  return true;
}

LinAlg::MatrixFC<double> CNonLinEqWithJac::CalcDenseJacobian() {
  LinAlg::Matrix<double>* jacobian = GetJacobian();
  // Without a Jacobian the result is an m_ x n_ zero matrix, not an error.
  if (!jacobian) return LinAlg::MatrixFC<double>(static_cast<int>(m_), static_cast<int>(n_), 0.0);
  return detail::DenseCopy(*jacobian, sparse_);
}

// ---------------------------------------------------------------------------
// CNonLinContinuationEq

CNonLinContinuationEq::CNonLinContinuationEq(CNonLinEqWithJac& inner)
    : CNonLinEqWithJac(inner.GetNumberOfEquations(), inner.GetNumberOfUnknowns(), inner.IsSparse(),
                       inner.GetSecondFlag()),
      inner_(inner),
      f0_(inner.GetNumberOfEquations(), size_t{1}, 0.0) {}

CNonLinContinuationEq::~CNonLinContinuationEq() = default;

void CNonLinContinuationEq::SetUnknowns(const double* x) {
  // Both copies must move together: the residual comes from inner_, while the difference quotients
  // take their base point from unknowns_.
  CNonLinEqWithJac::SetUnknowns(x);
  inner_.SetUnknowns(x);
}

void CNonLinContinuationEq::SetUnknown(size_t index, double value) {
  CNonLinEqWithJac::SetUnknown(index, value);
  inner_.SetUnknown(index, value);
}

bool CNonLinContinuationEq::EvaluateResidual() {
  const bool ok = inner_.EvaluateResidual();
  const double* inner = inner_.GetResidualData();
  // With inner residual 5, lambda_ = 0.5 and f0_ = 4 this gives 3. The entries are written even
  // when the inner evaluation failed; ok carries that failure to the caller.
  for (size_t i = 0; i < m_; ++i) res_[i] = inner[i] - lambda_ * f0_[static_cast<int>(i)];
  return ok;
}

// The term lambda_ f0_ does not depend on the unknowns, so the inner Jacobian is also this
// equation's.
bool CNonLinContinuationEq::EvaluateJacobianAnalytically() { return inner_.EvaluateJacobian(); }

LinAlg::Matrix<double>* CNonLinContinuationEq::GetJacobian(LinAlg::Matrix<double>** out) {
  // With its own numerical flag set the equation's difference quotients are
  // the current Jacobian; the inner problem's would be stale.
  if (GetNumericalJacobianFlag()) return CNonLinEqWithJac::GetJacobian(out);
  // The analytic route leaves its result in the inner problem, so the matrix is fetched there.
  return inner_.GetJacobian(out);
}

}  // namespace AMath::Opt
