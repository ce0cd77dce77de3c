/*
 * Connects the matrix classes to the sparse core and turns its failures into exceptions. The
 * constructor analyses the pattern once, Factorize may then run repeatedly on new values, and
 * Solve overwrites its right-hand sides using the latest factor. Solving before a successful
 * Factorize throws.
 */
#include "math/ErrVal.h"
#include "math/SparseLDL.h"

namespace AMath::SparseLDL {

namespace {

constexpr double kDropTolerance = 1e-14;

/// A's view, or its expansion when it holds only its lower triangle.
const SparseMatrix& BothTriangles(const SparseMatrix& view, std::unique_ptr<SparseMatrix>& expanded) {
  // The result refers either to view or to the matrix held by expanded, so the caller must keep
  // both alive while using it.
  if (!IsLowerTriangle(view)) return view;
  expanded = ExpandSymmetric(view);
  if (!expanded) throw t_ErrVal(Err::SingularMatrix());
  return *expanded;
}

}  // namespace

FactorObject::FactorObject(const LinAlg::MatrixCCS<double>& A) {
  const SparseMatrix view = ViewOf(A);
  std::unique_ptr<SparseMatrix> expanded;
  const SparseMatrix& M = BothTriangles(view, expanded);
  factorization_ = Analyze(M, nullptr, kDropTolerance);
  if (!factorization_) throw t_ErrVal(Err::SingularMatrix());
  // Counted after expansion, so a lower triangle and its full form compare equal in Factorize.
  analysedCount_ = M.Count();
}

FactorObject::~FactorObject() { FreeFactor(factorization_); }

void FactorObject::Factorize(const LinAlg::MatrixCCS<double>& A) {
  if (!factorization_) throw t_ErrVal(Err::SingularMatrix());
  const SparseMatrix view = ViewOf(A);
  std::unique_ptr<SparseMatrix> expanded;
  // The same treatment as at construction, so the factor sees both triangles.
  const SparseMatrix& M = BothTriangles(view, expanded);
  if (M.cols != factorization_->n || M.rows != factorization_->n || M.Count() != analysedCount_)
    throw t_ErrVal(Err::PatternDiffers());
  const int result = SparseLDL::Factorize(*factorization_, M);
  // Code 1 is accepted: some pivots were set to zero, which IsComplete() then reports.
  if (result != 0 && result != 1) throw t_ErrVal(Err::SingularMatrix());
  complete_ = factorization_->complete;
}

void FactorObject::Solve(LinAlg::MatrixFC<double>& B, int mode) {
  if (!factorization_ || SparseLDL::Solve(*factorization_, B.GetData(), B.GetCols(), mode) != 0)
    throw t_ErrVal(Err::SingularMatrix());
}

}  // namespace AMath::SparseLDL
