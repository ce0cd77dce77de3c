#include "math/opt/SparseJacobian.h"

#include <algorithm>
#include <memory>

#include "math/MatrixCCS.h"
#include "math/SparseFactor.h"
#include "math/opt/SolverErrVal.h"

namespace AMath::Opt::detail {

namespace {

/// The options of the PARDISO one-shot solve of a Newton step.
constexpr double kSuppliedDiagonal = 1e-12;
constexpr bool kBunchKaufman = true;
constexpr int kRefinementSteps = 10;

}  // namespace

void SparseDeleter::operator()(LinAlg::MatrixCCS<double>* matrix) const { delete matrix; }

LinAlg::Matrix<double>* AsMatrix(LinAlg::MatrixCCS<double>* sparse) { return sparse; }

const LinAlg::MatrixCCS<double>& AsSparse(const LinAlg::Matrix<double>& jacobian) {
  return static_cast<const LinAlg::MatrixCCS<double>&>(jacobian);
}

SparsePtr SparseFromDense(const LinAlg::MatrixFC<double>& dense) {
  return SparsePtr(new LinAlg::MatrixCCS<double>(dense));
}

LinAlg::MatrixFC<double> DenseCopy(const LinAlg::Matrix<double>& jacobian, bool sparse) {
  if (sparse) return AsSparse(jacobian).ToDense();
  return static_cast<const LinAlg::MatrixFC<double>&>(jacobian);
}

void MultiplyJacobian(const LinAlg::Matrix<double>& jacobian, bool sparse, const LinAlg::MatrixFC<double>& x,
                      LinAlg::MatrixFC<double>& y, char trans, double alpha, double beta) {
  if (sparse)
    AsSparse(jacobian).Gemv(x, y, trans, alpha, beta);
  else
    static_cast<const LinAlg::MatrixFC<double>&>(jacobian).Gemv(x, y, trans, alpha, beta);
}

bool IsSymmetric(const LinAlg::MatrixCCS<double>& matrix) {
  if (matrix.GetRows() != matrix.GetCols()) return false;
  // A^T and (A^T)^T have ascending rows in every column; A is symmetric when
  // they agree entry by entry. Duplicates or one-sided stored zeros count as
  // unsymmetric, which only costs the faster symmetric factorisation.
  const std::unique_ptr<LinAlg::MatrixCCS<double>> t = matrix.Transpose();
  const std::unique_ptr<LinAlg::MatrixCCS<double>> a = t->Transpose();
  const int cols = matrix.GetCols();
  if (!std::equal(t->GetColStarts(), t->GetColStarts() + cols + 1, a->GetColStarts())) return false;
  const int nnz = t->GetNumberOfElements();
  return std::equal(t->GetRowIndices(), t->GetRowIndices() + nnz, a->GetRowIndices()) &&
         std::equal(t->GetValues(), t->GetValues() + nnz, a->GetValues());
}

t_ErrVal SolveSparse(const LinAlg::MatrixCCS<double>& jacobian, int option, LinAlg::MatrixFC<double>& dq,
                     const LinAlg::MatrixFC<double>& f) {
  switch (option) {
    case 0: {
      // The symmetric-indefinite mode reads one triangle only: an
      // unsymmetric Jacobian is factorised whole, by the unsymmetric mode.
      const bool symmetric = IsSymmetric(jacobian);
      return SolveSparsePardiso(jacobian, dq, f, symmetric, kSuppliedDiagonal, kBunchKaufman, kRefinementSteps);
    }
    case 1:
      return SolveSparseUmfpack(jacobian, dq, f);
    default:
      // Leaving dq as it was would repeat the last step as if it were new.
      return SolverErr::NonLinDecompositionFailed();
  }
}

void WriteSparseMatlab(std::ostream& out, const LinAlg::MatrixCCS<double>& matrix) {
  const int cols = matrix.GetCols(), nnz = matrix.GetNumberOfElements();
  const int* starts = matrix.GetColStarts();
  out << "m = " << matrix.GetRows() << ";\n";
  out << "n = " << cols << ";\n";
  out << "nnz = " << nnz << ";\n";
  out << "Iv = [ ";
  for (int p = 0; p < nnz; ++p) out << matrix.GetRowIndices()[p] + 1 << " ";
  out << "];\n";
  out << "Jv = [ ";
  for (int j = 0; j < cols; ++j)
    for (int p = starts[j]; p < starts[j + 1]; ++p) out << j + 1 << " ";
  out << "];\n";
  out << "Sv = [ ";
  for (int p = 0; p < nnz; ++p) out << matrix.GetValues()[p] << " ";
  out << "];\n";
  out << "J = sparse(Iv, Jv, Sv, m, n, nnz);\n";
}

}  // namespace AMath::Opt::detail
