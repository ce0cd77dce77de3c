// The DSS back end: DSS's steps, texts and statuses, with the work done by
// sequential MUMPS on the unsymmetric matrix.
#include <new>

#include "math/MumpsSolver.h"
#include "math/SparseFactor.h"

namespace AMath::ADSS {

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A) : CStatusFactorObject(A.GetCols()) {
  try {
    solver_ = std::make_unique<detail::MumpsSolver>(detail::MumpsSolver::Kind::kUnsymmetric);
    if (solver_->GetCreateStatus() < 0) status_ = Err::CreatingFactorizationError();
  } catch (const std::bad_alloc&) {
    status_ = Err::CreatingFactorizationError();
  }
}

FactorObject::~FactorObject() = default;

t_ErrVal FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  // Structure: the non-zero count is the column start at the column count,
  // and entries go in as (row, column) so that the solve is A x = b.
  if (!solver_ || A.GetRows() != A.GetCols() || A.GetCols() != n_) {
    status_ = Err::CreatingFactorizationError();
    return status_;
  }
  const int count = A.GetColStarts()[A.GetCols()];
  std::vector<int> rows(A.GetRowIndices(), A.GetRowIndices() + count), cols(count);
  for (int j = 0; j < n_; ++j)
    for (int p = A.GetColStarts()[j]; p < A.GetColStarts()[j + 1]; ++p) cols[p] = j;
  if (solver_->Analyze(n_, std::move(rows), std::move(cols), 0) < 0) {
    status_ = Err::ReorderingError();
    return status_;
  }
  if (solver_->Factorize(A.GetValues()) < 0) {
    status_ = Err::NumericalFactorizationError();
    return status_;
  }
  return t_ErrVal();
}

t_ErrVal FactorObject::Solve(const LinAlg::MatrixCCS<double>&, LinAlg::MatrixF<double>& X,
                             const LinAlg::MatrixFC<double>& B) {
  if (X.GetNumberOfElements() < B.GetNumberOfElements()) X.SetSize(B.GetRows(), B.GetCols());
  LinAlg::CopyDoubles(X.GetData(), B.GetData(), B.GetNumberOfElements());
  if (!solver_ || (B.GetCols() > 0 && solver_->Solve(X.GetData(), B.GetCols()) < 0)) {
    status_ = Err::SolutionError();
    return status_;
  }
  return t_ErrVal();
}

}  // namespace AMath::ADSS
