#pragma once
/// The sparse side of the nonlinear solvers in one place: Jacobians held as
/// `MatrixCCS<double>` are converted, multiplied and solved only through
/// these helpers, so the solver headers need no more than a declaration.

#include <memory>
#include <ostream>

#include "math/ErrVal.h"
#include "math/MatrixFC.h"

namespace AMath::LinAlg {
template <typename T>
class MatrixCCS;
}

namespace AMath::Opt::detail {

/// Deletes a sparse matrix where its type is complete.
struct SparseDeleter {
  void operator()(LinAlg::MatrixCCS<double>* matrix) const;
};
using SparsePtr = std::unique_ptr<LinAlg::MatrixCCS<double>, SparseDeleter>;

/// The sparse matrix as the common matrix base, and back; null stays null.
LinAlg::Matrix<double>* AsMatrix(LinAlg::MatrixCCS<double>* sparse);
const LinAlg::MatrixCCS<double>& AsSparse(const LinAlg::Matrix<double>& jacobian);

/// A sparse matrix of the entries of `dense` that are not exactly zero.
SparsePtr SparseFromDense(const LinAlg::MatrixFC<double>& dense);

/// A dense copy of a Jacobian held sparse (`sparse` set) or dense.
LinAlg::MatrixFC<double> DenseCopy(const LinAlg::Matrix<double>& jacobian, bool sparse);

/// y := alpha * op(J) * x + beta * y for a Jacobian held sparse or dense;
/// trans 'N' or 'T'.
void MultiplyJacobian(const LinAlg::Matrix<double>& jacobian, bool sparse, const LinAlg::MatrixFC<double>& x,
                      LinAlg::MatrixFC<double>& y, char trans, double alpha, double beta);

/// Whether a sparse matrix is square and equal to its transpose, entry by
/// entry (explicitly stored zeros count as zeros).
bool IsSymmetric(const LinAlg::MatrixCCS<double>& matrix);

/// Solves J * dq = F once with the sparse linear solver `option`: 0 the
/// PARDISO one-shot solve (symmetric indefinite for a symmetric J, else
/// unsymmetric LU of the whole J), 1 the UMFPACK one-shot LU. The status of
/// the back end, empty on success; any other option fails.
t_ErrVal SolveSparse(const LinAlg::MatrixCCS<double>& jacobian, int option, LinAlg::MatrixFC<double>& dq,
                     const LinAlg::MatrixFC<double>& f);

/// The MATLAB triplet form of a sparse matrix: "m = ", "n = ", "nnz = ", the
/// one-based row and column indices "Iv", "Jv", the values "Sv" (column by
/// column) and "J = sparse(Iv, Jv, Sv, m, n, nnz);".
void WriteSparseMatlab(std::ostream& out, const LinAlg::MatrixCCS<double>& matrix);

}  // namespace AMath::Opt::detail
